// The Merch upload template: the editor's rows and the JSON form the back end stores. Each
// template is two halves with one member per product type; the halves differ only in the
// garment colours, so one row of the editor carries both colour lists.

export interface ProductType {
  key: string;
  name: string;
  fits: readonly string[];
  colors: readonly string[];
  price: string;
}

const TSHIRT_COLORS = [
  "asphalt",
  "baby_blue",
  "black",
  "brown",
  "cranberry",
  "dark_heather",
  "grass",
  "heather_blue",
  "heather_grey",
  "kelly_green",
  "lemon",
  "navy",
  "olive",
  "orange",
  "pink",
  "purple",
  "red",
  "royal",
  "silver",
  "slate",
  "white",
] as const;
const BASIC_COLORS = ["black", "dark_heather", "heather_grey", "navy", "royal"] as const;

export const PRODUCT_TYPES: readonly ProductType[] = [
  {
    key: "STANDARD_TSHIRT",
    name: "STANDARD TSHIRT",
    fits: ["men", "women", "youth"],
    price: "17.99",
    colors: [
      ...TSHIRT_COLORS,
      "dark_green",
      "burgundy",
      "golden_yellow",
      "purple_heather",
      "red_heather",
      "olive_heather",
      "pink_heather",
      "sapphire",
    ],
  },
  {
    key: "PREMIUM_TSHIRT",
    name: "PREMIUM TSHIRT",
    fits: ["men", "women"],
    colors: TSHIRT_COLORS,
    price: "18.99",
  },
  {
    key: "VNECK",
    name: "VNECK",
    fits: ["women"],
    price: "23.99",
    colors: [
      "baby_blue",
      "black",
      "dark_heather",
      "forest_green",
      "heather_grey",
      "navy",
      "pink",
      "purple",
      "red",
      "sapphire",
    ],
  },
  {
    key: "TANK_TOP",
    name: "TANK TOP",
    fits: ["men", "women"],
    price: "18.99",
    colors: [
      "black",
      "dark_heather",
      "heather_grey",
      "navy",
      "neon_pink",
      "purple",
      "red",
      "royal",
      "sapphire",
      "white",
    ],
  },
  {
    key: "STANDARD_LONG_SLEEVE",
    name: "STANDARD LONG SLEEVE",
    fits: ["unisex"],
    colors: BASIC_COLORS,
    price: "25.99",
  },
  {
    key: "RAGLAN",
    name: "RAGLAN",
    fits: ["men", "women"],
    price: "23.99",
    colors: [
      "black_athletic_heather",
      "black_white",
      "dark_heather_white",
      "navy_athletic_heather",
      "navy_white",
      "red_white",
      "royal_blue_white",
    ],
  },
  {
    key: "STANDARD_SWEATSHIRT",
    name: "STANDARD SWEATSHIRT",
    fits: ["unisex"],
    colors: BASIC_COLORS,
    price: "31.99",
  },
  {
    key: "STANDARD_PULLOVER_HOODIE",
    name: "STANDARD PULLOVER HOODIE",
    fits: ["unisex"],
    price: "33.99",
    colors: [
      ...BASIC_COLORS,
      "asphalt",
      "burgundy",
      "sage_green",
      "kelly_green",
      "purple",
      "bright_pink",
      "dusty_blue",
      "dark_green",
      "red",
      "lemon",
    ],
  },
  {
    key: "ZIP_HOODIE",
    name: "ZIP_HOODIE PULLOVER HOODIE",
    fits: ["unisex"],
    price: "33.99",
    colors: [
      "black",
      "dark_heather",
      "forest_green",
      "heather_grey",
      "navy",
      "purple",
      "red",
      "royal",
    ],
  },
  { key: "POP_SOCKET", name: "POP SOCKET", fits: [], colors: ["black"], price: "14.99" },
  {
    key: "PHONE_CASE_APPLE_IPHONE",
    name: "PHONE CASE APPLE IPHONE",
    fits: [],
    colors: ["white"],
    price: "17.99",
  },
  { key: "TOTE_BAG", name: "TOTE BAG", fits: [], colors: ["white"], price: "18.99" },
  { key: "THROW_PILLOW", name: "THROW PILLOW", fits: [], colors: ["white"], price: "19.99" },
  {
    key: "TUMBLER",
    name: "TUMBLER",
    fits: [],
    colors: ["black", "brushed_steel", "white"],
    price: "21.99",
  },
];

const TYPES_BY_KEY = new Map(PRODUCT_TYPES.map((t) => [t.key, t]));

export const productType = (key: string): ProductType | undefined => TYPES_BY_KEY.get(key);

/** Only these offer a fit choice: more than one fit, none of them "unisex". */
export const offersFitChoice = (type: ProductType): boolean =>
  type.fits.length > 1 && !type.fits.includes("unisex");

export type JsonObject = { [key: string]: unknown };

export interface TemplateRow {
  key: string;
  name: string;
  checked: boolean;
  design: {
    dimension: { fit: string[]; lightColor: string[]; darkColor: string[] };
    assets: JsonObject;
    artworkInstructions: JsonObject;
    marketplaceData: JsonObject;
  };
}

const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const objectOr = (value: unknown): JsonObject => (isObject(value) ? value : {});
const textsOr = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];

const isSelected = (marketplaceData: JsonObject) => Object.keys(marketplaceData).length > 0;

function parseObject(text: string | null | undefined): JsonObject | null {
  try {
    const value: unknown = JSON.parse(text ?? "");
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

/** The fourteen product types, none selected; a T-shirt offers men's and women's fits. */
export function newTemplateRows(): TemplateRow[] {
  return PRODUCT_TYPES.map((type) => ({
    key: type.key,
    name: type.name,
    checked: false,
    design: {
      dimension: {
        fit: type.key === "STANDARD_TSHIRT" ? ["men", "women"] : [],
        lightColor: [],
        darkColor: [],
      },
      assets: {},
      artworkInstructions: {},
      marketplaceData: {},
    },
  }));
}

/**
 * Rows of a stored template, in the key order of its `dark_design_setting`; members that
 * name no known product type are dropped. The light half only adds its colours.
 */
export function storedTemplateRows(
  darkSetting: string | null,
  lightSetting: string | null,
): TemplateRow[] {
  const dark = parseObject(darkSetting) ?? {};
  const light = parseObject(lightSetting) ?? {};
  return Object.entries(dark).flatMap(([key, value]): TemplateRow[] => {
    const type = productType(key);
    if (!type) return [];
    const entry = objectOr(value);
    const dimensions = objectOr(entry.dimensions);
    const marketplaceData = objectOr(entry.marketplaceData);
    return [
      {
        key,
        name: type.name,
        checked: isSelected(marketplaceData),
        design: {
          dimension: {
            fit: textsOr(dimensions.FIT),
            lightColor: textsOr(dimensions.COLOR),
            darkColor: textsOr(objectOr(objectOr(light[key]).dimensions).COLOR),
          },
          assets: objectOr(entry.assets),
          artworkInstructions: objectOr(entry.artworkInstructions),
          marketplaceData,
        },
      },
    ];
  });
}

/**
 * A selected type's US offer: always in dollars, a draft, with no listing ids. A stored offer
 * keeps its key order; a new one gets the order below.
 */
function usOffer(existing: unknown, price: string): JsonObject {
  return {
    ...objectOr(existing),
    currency: "USD",
    status: "DRAFT",
    asin: null,
    id: null,
    deleteReasonType: null,
    price,
  };
}

const usPrice = (row: TemplateRow): string | undefined => {
  const price = objectOr(row.design.marketplaceData.US).price;
  return typeof price === "string" ? price : typeof price === "number" ? String(price) : undefined;
};

/** The price field's text: the US offer's price, empty when the type has none. */
export const shownPrice = (row: TemplateRow): string => usPrice(row) ?? "";

export function setChecked(row: TemplateRow, checked: boolean): TemplateRow {
  if (checked) {
    const price = productType(row.key)?.price ?? "";
    return {
      ...row,
      checked,
      design: { ...row.design, marketplaceData: { US: usOffer(undefined, price) } },
    };
  }
  return {
    ...row,
    checked,
    design: {
      ...row.design,
      dimension: { fit: [], lightColor: [], darkColor: [] },
      marketplaceData: {},
    },
  };
}

export function setPrice(row: TemplateRow, price: string): TemplateRow {
  const marketplaceData = {
    ...row.design.marketplaceData,
    US: usOffer(row.design.marketplaceData.US, price),
  };
  return { ...row, design: { ...row.design, marketplaceData } };
}

/** Ticking appends a choice once; clearing removes it. */
export function toggleChoice(list: readonly string[], value: string, on: boolean): string[] {
  if (on) return list.includes(value) ? [...list] : [...list, value];
  return list.filter((v) => v !== value);
}

export type Choice = "fit" | "lightColor" | "darkColor";

export function setChoice(
  row: TemplateRow,
  choice: Choice,
  value: string,
  on: boolean,
): TemplateRow {
  const dimension = {
    ...row.design.dimension,
    [choice]: toggleChoice(row.design.dimension[choice], value, on),
  };
  return { ...row, design: { ...row.design, dimension } };
}

function marketplaceDataToStore(row: TemplateRow): JsonObject {
  const data = row.design.marketplaceData;
  if (!isSelected(data)) return {};
  const price = usPrice(row) ?? productType(row.key)?.price ?? "";
  return { ...data, US: usOffer(data.US, price) };
}

function half(rows: readonly TemplateRow[], colors: (row: TemplateRow) => string[]): string {
  const members: JsonObject = {};
  for (const row of rows) {
    members[row.key] = {
      dimensions: { FIT: row.design.dimension.fit, COLOR: colors(row) },
      assets: row.design.assets,
      artworkInstructions: row.design.artworkInstructions,
      marketplaceData: marketplaceDataToStore(row),
    };
  }
  return JSON.stringify(members);
}

/**
 * Both stored halves. Garments ticked for white and light designs go to the half the uploads
 * send for a design whose background class is Dark, and the other way round.
 */
export function templateSettings(rows: readonly TemplateRow[]) {
  return {
    dark_design_setting: half(rows, (row) => row.design.dimension.lightColor),
    light_design_setting: half(rows, (row) => row.design.dimension.darkColor),
  };
}

/** Selected product types in a stored half; 0 when the text is not a JSON object. */
export function selectedTypeCount(setting: string | null | undefined): number {
  const members = parseObject(setting);
  if (!members) return 0;
  return Object.values(members).filter((value) =>
    isSelected(objectOr(objectOr(value).marketplaceData)),
  ).length;
}
