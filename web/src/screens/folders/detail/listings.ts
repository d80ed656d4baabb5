// What differs between the four listing views: the record fields a card edits, the commands
// it reads and saves with, and how an AI answer maps onto its texts.
import type { FolderProduct, ListingTexts, MetadataDisplay, MetadataRow, UploadFlag } from "./model";

type StoredRecord = Record<string, unknown> & { id?: number; product_id?: number };
type AiAnswer = Record<string, unknown>;

export interface ListingKind {
  flag: UploadFlag;
  read: string;
  create: string;
  update: string;
  toggle: string;
  /** The key the toggle command reads the new state from. */
  toggleKey: string;
  generate: string;
  promptId: number;
  /** Card fields and the record field each is read from. */
  fields: Record<string, string>;
  saveArgs: (texts: ListingTexts) => Record<string, unknown>;
  fromAi: (answer: AiAnswer) => Record<string, string>;
  withImages: boolean;
}

const text = (value: unknown): string => {
  if (Array.isArray(value)) return value.join(",");
  return typeof value === "string" ? value : value == null ? "" : String(value);
};

const s = (texts: ListingTexts, key: string) => text(texts[key]);

export const LISTING_KINDS: Record<MetadataDisplay, ListingKind> = {
  DISPLAY_PRODUCT_METADATA_MERCH: {
    flag: "merch_uploaded",
    read: "get_merch_metadata_by_import_progress_id",
    create: "create_merch_metadata",
    update: "update_merch_metadata",
    toggle: "toggle_merch_uploaded",
    toggleKey: "merch_uploaded",
    generate: "gen_merch_metadata",
    promptId: 1,
    fields: { title: "title", bullet1: "bullet1", bullet2: "bullet2", description: "description", brand: "brand" },
    saveArgs: (t) => ({
      title_value: s(t, "title"), bullet1: s(t, "bullet1"), bullet2: s(t, "bullet2"),
      description: s(t, "description"), brand: s(t, "brand"),
    }),
    fromAi: (a) => ({
      title: text(a.title), bullet1: text(a.bullet_1), bullet2: text(a.bullet_2), brand: text(a.brand),
      description: text(a.section),
    }),
    withImages: false,
  },
  DISPLAY_PRODUCT_METADATA_TEEPUBLIC: {
    flag: "teepublic_uploaded",
    read: "get_teepublic_metadata_by_import_progress_id",
    create: "create_teepublic_metadata",
    update: "update_teepublic_metadata",
    toggle: "toggle_teepublic_uploaded",
    toggleKey: "teepublic_uploaded",
    generate: "gen_teepublic_metadata",
    promptId: 2,
    fields: { title: "title", description: "description", mainTags: "main_tag", supportTags: "supporting_tags" },
    saveArgs: (t) => ({
      title: s(t, "title"), description: s(t, "description"), main_tag: s(t, "mainTags"),
      supporting_tags: s(t, "supportTags"), print_on_front: false, width: 0, height: 0,
    }),
    fromAi: (a) => ({
      title: text(a.title), mainTags: text(a.main_tag), supportTags: text(a.supporting_tags),
      description: text(a.description),
    }),
    withImages: false,
  },
  DISPLAY_PRODUCT_METADATA_REDBUBBLE: {
    flag: "redbubble_uploaded",
    read: "get_redbubble_metadata_by_import_progress_id",
    create: "create_redbubble_metadata",
    update: "update_redbubble_metadata",
    toggle: "toggle_redbubble_uploaded",
    toggleKey: "redbubble_uploaded",
    generate: "gen_redbubble_metadata",
    promptId: 3,
    fields: { title: "title", description: "description", tags: "tags" },
    saveArgs: (t) => ({ title: s(t, "title"), tags: s(t, "tags"), description: s(t, "description") }),
    fromAi: (a) => ({ title: text(a.title), tags: text(a.tags), description: text(a.description) }),
    withImages: false,
  },
  DISPLAY_PRODUCT_METADATA_TIKTOKSHOP: {
    flag: "tiktokshop_uploaded",
    read: "get_tiktokshop_metadata_by_import_progress_id",
    create: "create_tiktokshop_metadata",
    update: "update_tiktokshop_metadata",
    toggle: "toggle_tiktokshop_uploaded",
    // The TikTok Shop toggle command reads its state under this key.
    toggleKey: "teepublic_uploaded",
    generate: "gen_tiktokshop_metadata",
    promptId: 8,
    fields: { title: "title", category: "category", brand: "brand", product_description_generator: "product_description_generator" },
    saveArgs: (t) => ({
      title: s(t, "title"), category: s(t, "category"), brand: s(t, "brand"),
      product_description_generator: s(t, "product_description_generator"),
    }),
    fromAi: (a) => ({
      title: text(a.title), brand: text(a.brand), category: text(a.category),
      product_description_generator: text(a.product_description_generator),
    }),
    withImages: true,
  },
};

export function isMetadataDisplay(value: string): value is MetadataDisplay {
  return value in LISTING_KINDS;
}

/** The listing texts of a stored record, or empty texts with id 0 when there is none. */
export function textsOf(kind: ListingKind, record: StoredRecord | undefined): ListingTexts {
  const texts: ListingTexts = { id: typeof record?.id === "number" ? record.id : 0 };
  for (const [field, source] of Object.entries(kind.fields)) texts[field] = text(record?.[source]);
  return texts;
}

/** One row per product, in product order, with the first stored record of that product. */
export function buildRows(kind: ListingKind, products: FolderProduct[], records: StoredRecord[]): MetadataRow[] {
  return products.map((p) => {
    const row: MetadataRow = {
      id: p.id,
      name: p.title ?? "",
      link: p.link ?? "",
      designColor: p.design_color,
      metadata: textsOf(kind, records.find((r) => r.product_id === p.id)),
    };
    row[kind.flag] = p[kind.flag] === true;
    if (kind.withImages) row.images = Array.isArray(p.images) ? p.images : [];
    return row;
  });
}
