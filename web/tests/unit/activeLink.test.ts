import { describe, expect, it } from "vitest";
import { isLinkActive } from "../../src/frame/activeLink";

const LINKS = [
  "/",
  "/antidetect_profiles",
  "/ai_prompts",
  "/mockup_settings",
  "/products",
  "/setting",
];

describe("sidebar active link", () => {
  it.each([
    ["/", ["/"]],
    ["/?tab=1", ["/"]],
    ["/#top", ["/"]],
    ["/home", []],
    ["/spy_tool", []],
    ["/products", ["/products"]],
    ["/products/42", ["/products"]],
    ["/products/42?x=/setting", ["/products"]],
    ["/ai_prompts/new", ["/ai_prompts"]],
    ["/mockup_settings/3#canvas", ["/mockup_settings"]],
    ["/setting", ["/setting"]],
    ["/antidetect_profiles", ["/antidetect_profiles"]],
    // A substring anywhere in the path counts, not only a prefix.
    ["/x/products", ["/products"]],
    ["/import_processes/7", []],
    ["/no/such/route", []],
  ] as const)("on %s the active links are %j", (path, active) => {
    expect(LINKS.filter((link) => isLinkActive(link, path))).toEqual(active);
  });
});
