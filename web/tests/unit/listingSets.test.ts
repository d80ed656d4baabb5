// The listings' command names and save keys are typed by the command map's listing sets: the
// type check of the web build (`tsc -b`) fails on each line marked `@ts-expect-error` unless that
// line is wrong, so a wrong name or key cannot compile.
import { describe, expect, it } from "vitest";
import type { ListingSets } from "../../src/platform";
import { LISTINGS, type SaveArgs } from "../../src/listings/listings";

type UpdateOf<M extends keyof ListingSets> = ListingSets[M]["commands"]["update"];

describe("listing command sets", () => {
  it("refuses another listing's command and an unknown save key at compile time", () => {
    const update: UpdateOf<"merch"> = "update_merch_metadata";
    // @ts-expect-error TeePublic's update is not Merch's
    const otherUpdate: UpdateOf<"merch"> = "update_teepublic_metadata";
    const save: SaveArgs<"merch"> = { product_id: 7, title_value: "Cat" };
    // @ts-expect-error Merch saves its title under `title_value`
    const wrongKey: SaveArgs<"merch"> = { product_id: 7, title: "Cat" };
    expect(LISTINGS.merch.commands.update).toBe(update);
    expect([otherUpdate, save, wrongKey]).toHaveLength(3);
  });
});
