// The folder's listing views: which listing each view edits, and the card rows built from the
// folder's products and their stored listings.
import { aiTexts, LISTINGS, recordTexts, type ListingSchema } from "../../../listings/listings";
import type { FolderProduct, ListingTexts, MetadataDisplay, MetadataRow } from "./model";

export type StoredRecord = Record<string, unknown> & { id?: number; product_id?: number };

export const LISTING_KINDS: Record<MetadataDisplay, ListingSchema> = {
  DISPLAY_PRODUCT_METADATA_MERCH: LISTINGS.merch,
  DISPLAY_PRODUCT_METADATA_TEEPUBLIC: LISTINGS.teepublic,
  DISPLAY_PRODUCT_METADATA_REDBUBBLE: LISTINGS.redbubble,
  DISPLAY_PRODUCT_METADATA_TIKTOKSHOP: LISTINGS.tiktokshop,
};

/** A stored or generated value as a card shows it; a list of tags becomes one text. */
const text = (value: unknown): string => {
  if (Array.isArray(value)) return value.join(",");
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return value == null ? "" : JSON.stringify(value);
};

export function isMetadataDisplay(value: string): value is MetadataDisplay {
  return value in LISTING_KINDS;
}

/**
 * The card texts an AI answer gives. A text the answer leaves empty (a prompt that does not ask
 * for it) is left out, so the card keeps its own.
 */
export function textsOfAnswer(
  kind: ListingSchema,
  answer: Readonly<Record<string, unknown>>,
): Record<string, string> {
  const given: Record<string, string> = {};
  for (const [key, value] of Object.entries(aiTexts(kind, answer, text)))
    if (value !== "") given[key] = value;
  return given;
}

/** The listing texts of a stored record, or empty texts with id 0 when there is none. */
export function textsOf(kind: ListingSchema, record: StoredRecord | undefined): ListingTexts {
  return { id: typeof record?.id === "number" ? record.id : 0, ...recordTexts(kind, record, text) };
}

/** One row per product, in product order, with the first stored record of that product. */
export function buildRows(
  kind: ListingSchema,
  products: FolderProduct[],
  records: StoredRecord[],
): MetadataRow[] {
  return products.map((p) => {
    const row: MetadataRow = {
      id: p.id,
      name: p.title ?? "",
      link: p.link ?? "",
      designColor: p.design_color,
      metadata: textsOf(
        kind,
        records.find((r) => r.product_id === p.id),
      ),
    };
    row[kind.flag] = p[kind.flag];
    if (kind.withImages) row.images = Array.isArray(p.images) ? p.images : [];
    return row;
  });
}
