// The product commands the product screens send, under the names the screens use.
import { invoke, type Args } from "../../platform";
import { useCommand } from "../../frame/useCommand";
import type { ProductRow } from "../../widgets/ProductTable";

export interface Product extends ProductRow {
  description: string | null;
  [field: string]: unknown;
}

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
export function productQuery(keyword: string, tagId: number | null, now: Date = new Date()): ProductQuery {
  const from = new Date(now.getTime());
  from.setUTCFullYear(now.getUTCFullYear() - 1);
  return {
    search_term: searchTermOf(keyword),
    from_created_at: from.toISOString(),
    to_created_at: now.toISOString(),
    tag_ids: tagId === null ? [] : [tagId],
  };
}

const byProduct = (productId: number) => ({ product_id: productId });

type MetadataReader = "get_merch_metadata" | "get_teepublic_metadata" | "get_redbubble_metadata";

/** A tab's metadata row, read when the tab is shown and again when its product changes. */
function useMetadataV1(cmd: MetadataReader, productId: number) {
  return useCommand<MetadataRow | null>(cmd, byProduct(productId), [productId]);
}

export const productService = {
  getProducts: (query: ProductQuery) => invoke<Product[]>("query_products", { ...query }),
  getProductById: (productId: number) => invoke<Product | null>("get_product", { product_id: productId }),
  updateTitle: (productId: number, title: string) =>
    invoke<null>("update_products", { product_ids: [productId], new_title: title }),
  updateDesignColor: (productId: number, color: string) =>
    invoke<null>("update_products_design_color", { product_ids: [productId], design_color: color }),

  getMetadataMerchV1: (productId: number) => useMetadataV1("get_merch_metadata", productId),
  updateMetadataMerch: (args: Args) => invoke<MetadataRow>("update_merch_metadata", args),
  createMetadataMerch: (args: Args) => invoke<MetadataRow>("create_merch_metadata", args),
  genMetadataMerch: (productId: number, promptId: number) =>
    invoke<MetadataRow>("gen_merch_metadata", { product_id: productId, ai_prompt_id: promptId, additional_info: "" }),

  getMetadataTeePublicV1: (productId: number) => useMetadataV1("get_teepublic_metadata", productId),
  updateMetadataTeePublic: (args: Args) => invoke<MetadataRow>("update_teepublic_metadata", args),
  createMetadataTeePublic: (args: Args) => invoke<MetadataRow>("create_teepublic_metadata", args),
  genMetadataTeePublic: (productId: number, promptId: number) =>
    invoke<MetadataRow>("gen_teepublic_metadata", { product_id: productId, ai_prompt_id: promptId, additional_info: "" }),

  getMetadataRedbubbleV1: (productId: number) => useMetadataV1("get_redbubble_metadata", productId),
  updateMetadataRedbubble: (args: Args) => invoke<MetadataRow>("update_redbubble_metadata", args),
  createMetadataRedbubble: (args: Args) => invoke<MetadataRow>("create_redbubble_metadata", args),
  genMetadataRedbubble: (productId: number, promptId: number) =>
    invoke<MetadataRow>("gen_redbubble_metadata", { product_id: productId, ai_prompt_id: promptId, additional_info: "" }),

  uploadMerch: (args: Args) => invoke<null>("upload_merch", args),
  uploadTeePublic: (args: Args) => invoke<null>("upload_teepublic", args),
  uploadRedbubble: (args: Args) => invoke<null>("upload_redbubble", args),
};

