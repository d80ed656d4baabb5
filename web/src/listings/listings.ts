// The shape of a marketplace listing, declared once for every screen that edits one: the
// commands that read, save, toggle, generate and upload it, the save argument and AI answer
// field behind each of its texts, and the arguments every full save carries beside them. The
// command names and save keys are checked against the back end's listing sets in the command
// map, so a wrong one does not compile.
import type { Args, CommandName, ListingSets } from "../platform";

export type ListingMarket = "merch" | "teepublic" | "redbubble" | "tiktokshop";
/** The keys a save of the market's listing may carry. */
export type SaveKey<M extends ListingMarket = ListingMarket> = ListingSets[M]["saveKey"];
/** The arguments of a save of the market's listing. */
export type SaveArgs<M extends ListingMarket = ListingMarket> = Partial<
  Record<SaveKey<M>, unknown>
>;
export type UploadFlag =
  "merch_uploaded" | "teepublic_uploaded" | "redbubble_uploaded" | "tiktokshop_uploaded";

/** The longest Merch title the marketplace takes. */
export const MERCH_TITLE_LIMIT = 60;

export interface ListingField<A extends string = string> {
  /** The name the editors give the text. */
  key: string;
  /** The stored record's field it is read from. */
  record: string;
  /** The save argument it is sent as. */
  arg: A;
  /** The AI answer's field it is filled from. */
  ai: string;
}

export interface ListingCommands {
  /** Reads the listings of a folder's products. */
  readByFolder: CommandName;
  /** Reads the listing of one product; absent where no screen reads it alone. */
  readByProduct?: CommandName;
  create: CommandName;
  update: CommandName;
  toggle: CommandName;
  generate: CommandName;
  upload?: CommandName;
}

export interface ListingSchema {
  market: ListingMarket;
  flag: UploadFlag;
  commands: ListingCommands;
  /** The key the toggle command reads the new state from. */
  toggleKey: string;
  /** The stored AI prompt used when no other is chosen. */
  promptId: number;
  fields: readonly ListingField[];
  /** Arguments a save of the whole listing carries beside its texts. */
  fixedArgs: Args;
  /** Whether the listing view shows the product's images. */
  withImages: boolean;
  /**
   * What the generate command answers, by AI answer field, when it finds no prompt or no
   * product: texts that must never reach a listing.
   */
  placeholder: Readonly<Record<string, string | readonly string[]>>;
}

/** A listing the product screen also edits on its own: it reads one product's record and uploads. */
export interface ProductListingSchema extends ListingSchema {
  commands: ListingCommands & Required<Pick<ListingCommands, "readByProduct" | "upload">>;
}

/** A text saved under its own name, under its record's name, or under a name of its own. */
function field<A extends string>(key: A, ai: string): ListingField<A>;
function field<A extends string>(key: string, ai: string, record: A): ListingField<A>;
function field<A extends string>(key: string, ai: string, record: string, arg: A): ListingField<A>;
function field(key: string, ai: string, record = key, arg = record): ListingField {
  return { key, record, arg, ai };
}

/** A listing as declared for its market: commands and save keys as the market's set names them. */
type Declared<M extends ListingMarket, Roles extends keyof ListingCommands> = Omit<
  ListingSchema,
  "market" | "commands" | "fields" | "fixedArgs"
> & {
  market: M;
  commands: Pick<ListingSets[M]["commands"], Roles & keyof ListingSets[M]["commands"]>;
  fields: readonly ListingField<SaveKey<M>>[];
  fixedArgs: SaveArgs<M>;
};

type FolderRoles = "readByFolder" | "create" | "update" | "toggle" | "generate";

export const LISTINGS: {
  merch: ProductListingSchema;
  teepublic: ProductListingSchema;
  redbubble: ProductListingSchema;
  tiktokshop: ListingSchema;
} = {
  merch: {
    market: "merch",
    flag: "merch_uploaded",
    commands: {
      readByFolder: "get_merch_metadata_by_import_progress_id",
      readByProduct: "get_merch_metadata",
      create: "create_merch_metadata",
      update: "update_merch_metadata",
      toggle: "toggle_merch_uploaded",
      generate: "gen_merch_metadata",
      upload: "upload_merch",
    },
    toggleKey: "merch_uploaded",
    promptId: 1,
    fields: [
      field("title", "title", "title", "title_value"),
      field("bullet1", "bullet_1"),
      field("bullet2", "bullet_2"),
      field("description", "section"),
      field("brand", "brand"),
    ],
    fixedArgs: {},
    withImages: false,
    placeholder: {
      title: "Title",
      bullet_1: "Bullet 1",
      bullet_2: "Bullet 2",
      section: "Section",
      brand: "Brand",
    },
  } satisfies Declared<"merch", FolderRoles | "readByProduct" | "upload">,
  teepublic: {
    market: "teepublic",
    flag: "teepublic_uploaded",
    commands: {
      readByFolder: "get_teepublic_metadata_by_import_progress_id",
      readByProduct: "get_teepublic_metadata",
      create: "create_teepublic_metadata",
      update: "update_teepublic_metadata",
      toggle: "toggle_teepublic_uploaded",
      generate: "gen_teepublic_metadata",
      upload: "upload_teepublic",
    },
    toggleKey: "teepublic_uploaded",
    promptId: 2,
    fields: [
      field("title", "title"),
      field("description", "description"),
      field("mainTags", "main_tag", "main_tag"),
      field("supportTags", "supporting_tags", "supporting_tags"),
    ],
    fixedArgs: { print_on_front: false, width: 0, height: 0 },
    withImages: false,
    placeholder: {
      title: "Title",
      description: "Description",
      main_tag: "Main Tags",
      supporting_tags: [],
    },
  } satisfies Declared<"teepublic", FolderRoles | "readByProduct" | "upload">,
  redbubble: {
    market: "redbubble",
    flag: "redbubble_uploaded",
    commands: {
      readByFolder: "get_redbubble_metadata_by_import_progress_id",
      readByProduct: "get_redbubble_metadata",
      create: "create_redbubble_metadata",
      update: "update_redbubble_metadata",
      toggle: "toggle_redbubble_uploaded",
      generate: "gen_redbubble_metadata",
      upload: "upload_redbubble",
    },
    toggleKey: "redbubble_uploaded",
    promptId: 3,
    fields: [field("title", "title"), field("tags", "tags"), field("description", "description")],
    fixedArgs: {},
    withImages: false,
    placeholder: { title: "Title", description: "Description", tags: [] },
  } satisfies Declared<"redbubble", FolderRoles | "readByProduct" | "upload">,
  tiktokshop: {
    market: "tiktokshop",
    flag: "tiktokshop_uploaded",
    commands: {
      readByFolder: "get_tiktokshop_metadata_by_import_progress_id",
      create: "create_tiktokshop_metadata",
      update: "update_tiktokshop_metadata",
      toggle: "toggle_tiktokshop_uploaded",
      generate: "gen_tiktokshop_metadata",
    },
    // The TikTok Shop toggle command reads its state under this key.
    toggleKey: "teepublic_uploaded",
    promptId: 8,
    fields: [
      field("title", "title"),
      field("category", "category"),
      field("brand", "brand"),
      field("product_description_generator", "product_description_generator"),
    ],
    fixedArgs: {},
    withImages: true,
    placeholder: {
      title: "Title",
      category: "Description",
      brand: "Keywords",
      product_description_generator: "Keywords",
    },
  } satisfies Declared<"tiktokshop", FolderRoles>,
};

/** The save arguments of the listing's texts alone, each under its argument name. */
export function textArgs(schema: ListingSchema, texts: Readonly<Record<string, unknown>>): Args {
  const args: Args = {};
  for (const f of schema.fields) args[f.arg] = texts[f.key];
  return args;
}

/** The arguments of a save of the whole listing: its texts and the fixed arguments. */
export function listingSaveArgs(
  schema: ListingSchema,
  texts: Readonly<Record<string, unknown>>,
): Args {
  return { ...textArgs(schema, texts), ...schema.fixedArgs };
}

/** Each text of an AI answer under the editors' name, made text by `asText`. */
export function aiTexts(
  schema: ListingSchema,
  answer: Readonly<Record<string, unknown>>,
  asText: (value: unknown, field: ListingField) => string,
): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const f of schema.fields) texts[f.key] = asText(answer[f.ai], f);
  return texts;
}

/** Each text of a stored record under the editors' name, made text by `asText`. */
export function recordTexts(
  schema: ListingSchema,
  record: Readonly<Record<string, unknown>> | undefined,
  asText: (value: unknown) => string,
): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const f of schema.fields) texts[f.key] = asText(record?.[f.record]);
  return texts;
}

/** A generated value as one comparable text; a list of tags is its items joined. */
const generatedText = (value: unknown): string =>
  Array.isArray(value) ? value.join(",") : typeof value === "string" ? value : "";

/**
 * What a generate command's answer holds: the placeholder texts of a prompt or product the back
 * end could not find, no text at all (the AI service failed or wrote nothing), or listing texts.
 */
export function generatedKind(
  schema: ListingSchema,
  answer: unknown,
): "placeholder" | "empty" | "texts" {
  if (answer === null || typeof answer !== "object") return "empty";
  const record = answer as Readonly<Record<string, unknown>>;
  const fields = Object.keys(schema.placeholder);
  if (fields.every((f) => generatedText(record[f]) === generatedText(schema.placeholder[f])))
    return "placeholder";
  if (schema.fields.every((f) => generatedText(record[f.ai]) === "")) return "empty";
  return "texts";
}
