import { describe, expect, it } from "vitest";
import cases from "../../../tests/data/background_cases.json";
import { backgroundClass, backgroundFor } from "../../src/listings/backgroundRule";

describe("background rule", () => {
  it.each(cases.rrggbb)(
    "$color → $background (shared with the back end)",
    ({ color, background }) => {
      expect(backgroundFor(color)).toBe(background);
    },
  );

  it.each(cases.invalid)("%j is not #rrggbb and answers #000000", (text) => {
    expect(backgroundFor(text)).toBe("#000000");
  });

  it("treats an absent colour as empty text", () => {
    expect(backgroundFor(null)).toBe("#000000");
    expect(backgroundFor(undefined)).toBe("#000000");
  });

  it.each([
    ["#1e429f", "Light"],
    ["#FFFFFF", "Dark"],
    ["", "Dark"],
  ] as const)("single uploads are told %s → %s", (color, cls) => {
    expect(backgroundClass(color)).toBe(cls);
  });
});
