import { describe, expect, it } from "vitest";
import {
  newTemplateRows,
  PRODUCT_TYPES,
  selectedTypeCount,
  setChecked,
  setChoice,
  setPrice,
  storedTemplateRows,
  templateSettings,
  type TemplateRow,
} from "../../src/screens/settings/merchTemplate";
import { createdAtDate } from "../../src/screens/profiles/createdAt";
import { present } from "../present";

const update = (rows: TemplateRow[], key: string, change: (row: TemplateRow) => TemplateRow) =>
  rows.map((r) => (r.key === key ? change(r) : r));

const parse = (text: string) => JSON.parse(text) as Record<string, Record<string, unknown>>;
const tshirt = (text: string) => present(parse(text).STANDARD_TSHIRT, "the STANDARD_TSHIRT member");

describe("Merch upload template JSON", () => {
  it("writes a new template with one selected tumbler: both halves, fourteen types in order", () => {
    let rows = update(newTemplateRows(), "TUMBLER", (r) => setChecked(r, true));
    rows = update(rows, "TUMBLER", (r) => setChoice(r, "lightColor", "black", true));
    const { dark_design_setting, light_design_setting } = templateSettings(rows);
    const dark = parse(dark_design_setting);
    const light = parse(light_design_setting);

    const keys = PRODUCT_TYPES.map((t) => t.key);
    expect(Object.keys(dark)).toEqual(keys);
    expect(Object.keys(light)).toEqual(keys);
    const offer = {
      US: {
        currency: "USD",
        status: "DRAFT",
        asin: null,
        id: null,
        deleteReasonType: null,
        price: "21.99",
      },
    };
    expect(JSON.stringify(dark.TUMBLER)).toBe(
      JSON.stringify({
        dimensions: { FIT: [], COLOR: ["black"] },
        assets: {},
        artworkInstructions: {},
        marketplaceData: offer,
      }),
    );
    expect(JSON.stringify(light.TUMBLER)).toBe(
      JSON.stringify({
        dimensions: { FIT: [], COLOR: [] },
        assets: {},
        artworkInstructions: {},
        marketplaceData: offer,
      }),
    );
    for (const half of [dark, light]) {
      expect(half.STANDARD_TSHIRT).toEqual({
        dimensions: { FIT: ["men", "women"], COLOR: [] },
        assets: {},
        artworkInstructions: {},
        marketplaceData: {},
      });
    }
    expect(dark_design_setting).not.toMatch(/\s/);
  });

  it("clears fits, colours and the offer when a type is unticked", () => {
    let rows = update(newTemplateRows(), "STANDARD_TSHIRT", (r) => setChecked(r, true));
    rows = update(rows, "STANDARD_TSHIRT", (r) => setChoice(r, "darkColor", "navy", true));
    const row = setChecked(present(rows[0], "the first row"), false);
    expect(row.design.dimension).toEqual({ fit: [], lightColor: [], darkColor: [] });
    expect(row.design.marketplaceData).toEqual({});
    expect(tshirt(templateSettings([row]).dark_design_setting).dimensions).toEqual({
      FIT: [],
      COLOR: [],
    });
  });

  it("reads a stored template and writes it back unchanged, key order included", () => {
    const member = (color: string[], market: object) => ({
      dimensions: { FIT: ["men"], COLOR: color },
      assets: { front: "x" },
      artworkInstructions: {},
      marketplaceData: market,
    });
    const us = {
      US: {
        currency: "USD",
        price: "17.99",
        status: "DRAFT",
        asin: null,
        id: null,
        deleteReasonType: null,
      },
    };
    const dark = JSON.stringify({
      TUMBLER: member(["black"], {}),
      STANDARD_TSHIRT: member(["navy", "black"], us),
    });
    const light = JSON.stringify({
      TUMBLER: member(["white"], {}),
      STANDARD_TSHIRT: member(["white"], us),
    });

    const rows = storedTemplateRows(dark, light);
    expect(rows.map((r) => [r.key, r.checked, r.design.dimension.darkColor])).toEqual([
      ["TUMBLER", false, ["white"]],
      ["STANDARD_TSHIRT", true, ["white"]],
    ]);
    expect(templateSettings(rows)).toEqual({
      dark_design_setting: dark,
      light_design_setting: light,
    });

    // A price change keeps the stored offer's key order.
    const repriced = templateSettings(update(rows, "STANDARD_TSHIRT", (r) => setPrice(r, "19.5")));
    expect(Object.entries(tshirt(repriced.dark_design_setting).marketplaceData as object)).toEqual([
      [
        "US",
        {
          currency: "USD",
          price: "19.5",
          status: "DRAFT",
          asin: null,
          id: null,
          deleteReasonType: null,
        },
      ],
    ]);
    expect(JSON.stringify(tshirt(repriced.light_design_setting).marketplaceData)).toBe(
      '{"US":{"currency":"USD","price":"19.5","status":"DRAFT","asin":null,"id":null,"deleteReasonType":null}}',
    );
  });

  it("drops members that name no product type and survives halves that are not JSON", () => {
    const rows = storedTemplateRows('{"HAT":{},"VNECK":{"marketplaceData":{"US":{}}}}', "not json");
    expect(rows.map((r) => [r.key, r.checked, r.design.dimension])).toEqual([
      ["VNECK", true, { fit: [], lightColor: [], darkColor: [] }],
    ]);
    expect(storedTemplateRows("[1]", null)).toEqual([]);
  });

  it("ticks a colour once and clears it", () => {
    let row = setChoice(
      present(newTemplateRows()[0], "the first row"),
      "lightColor",
      "black",
      true,
    );
    row = setChoice(row, "lightColor", "black", true);
    row = setChoice(row, "lightColor", "navy", true);
    expect(row.design.dimension.lightColor).toEqual(["black", "navy"]);
    expect(setChoice(row, "lightColor", "black", false).design.dimension.lightColor).toEqual([
      "navy",
    ]);
  });

  it.each([
    [
      "two with an offer, one with none",
      '{"A":{"marketplaceData":{"US":{}}},"B":{"marketplaceData":{}},"C":{"marketplaceData":{"DE":1}}}',
      2,
    ],
    ["none selected", '{"A":{"marketplaceData":{}}}', 0],
    [
      "an offer that is not an object",
      '{"A":{"marketplaceData":[1]},"B":{"marketplaceData":"US"}}',
      0,
    ],
    ["text that is not JSON", "{", 0],
    ["no text", null, 0],
  ])("counts selected types: %s", (_, setting, count) => {
    expect(selectedTypeCount(setting)).toBe(count);
  });
});

describe("profile creation date", () => {
  it.each([
    ["2024-12-31T23:30:00", "31/12/2024"],
    ["2024-01-05 00:00:00.123", "05/01/2024"],
    [null, ""],
    ["yesterday", ""],
  ])("%s shows %s", (stored, shown) => {
    expect(createdAtDate(stored)).toBe(shown);
  });
});
