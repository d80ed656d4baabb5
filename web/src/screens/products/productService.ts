// The product commands the product screens send, under the names the screens use.
import { invoke, type CommandName } from "../../platform";
import type { ProductListingSchema } from "../../listings/listings";
import { useCommand } from "../../state/useCommand";

export type { Product } from "../../platform";

export type MetadataRow = Record<string, unknown>;

export interface ProductQuery {
  search_term: string;
  from_created_at: string;
  to_created_at: string;
  tag_ids: number[];
}

/** The search sends the keyword with its first single quote doubled. */
export function searchTermOf(keyword: string): string {
  return keyword.replace("'", "''");
}

/** Products created in the calendar year that ends now, as UTC ISO text. */
export function productQuery(
  keyword: string,
  tagId: number | null,
  now: Date = new Date(),
): ProductQuery {
  const from = new Date(now.getTime());
  from.setUTCFullYear(now.getUTCFullYear() - 1);
  return {
    search_term: searchTermOf(keyword),
    from_created_at: from.toISOString(),
    to_created_at: now.toISOString(),
    tag_ids: tagId === null ? [] : [tagId],
  };
}

/** A listing's stored record for one product, read when the tab is shown and again when its product changes. */
export function useListingRecord(schema: ProductListingSchema, productId: number) {
  return useCommand<CommandName, MetadataRow | null>(
    schema.commands.readByProduct,
    { product_id: productId },
    [productId],
  );
}

export const productService = {
  getProducts: (query: ProductQuery) => invoke("query_products", { ...query }),
  updateTitle: (productId: number, title: string) =>
    invoke("update_products", { product_ids: [productId], new_title: title }),
  updateDesignColor: (productId: number, color: string) =>
    invoke("update_products_design_color", { product_ids: [productId], design_color: color }),
};
