// What a seller meets every day on the screens, against kestrune-testhost: Enter in a dialog,
// tooltips after a dialog, the RedBubble tab's first background, and card captions in narrow
// boxes.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { importFolder } from "./support/folders";
import { pngImage } from "./support/png";
import { recordCommands, testHostMissing } from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the keyboard and drawing tests: ${missing}`);

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

interface Product {
  id: number;
  link: string;
}

describe.skipIf(missing !== null)("keyboard and drawing against the test host", () => {
  const session = useAppSession();
  const { invoke, openPage } = session;
  let files = "";

  beforeAll(() => {
    files = mkdtempSync(join(tmpdir(), "kestrune-screens-"));
  });
  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  /** A folder of the given design files (each a black 8 × 6 picture); answers its id. */
  async function seedFolder(note: string, names: string[]): Promise<[number, Product[]]> {
    const paths = names.map((name) => join(files, name));
    for (const path of paths) {
      mkdirSync(join(path, ".."), { recursive: true });
      writeFileSync(path, pngImage(8, 6, [0, 0, 0]));
    }
    return importFolder<Product>(invoke, note, files, paths, "#000000");
  }
  const setView = (value: string) =>
    invoke("plugin:store|set", { key: "DISPLAY_PRODUCTS_LIST", value });
  const openFolder = async (id: number) => {
    const page = await openPage(`/import_processes/${id}`);
    await page.locator("[data-screen=folder-detail]").waitFor();
    return page;
  };
  const folderNote = async (id: number) =>
    (await invoke<{ note: string }>("get_import_process", { import_process_id: id })).note;

  it("Enter saves the folder name, an Enter that ends a composition does not, Escape never does", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id] = await seedFolder("Before", ["rename.png"]);
    const page = await openFolder(id);
    const sent = recordCommands(page);
    const renames = () => sent.filter((c) => c.cmd === "update_import_progress");
    const dialog = page.getByRole("dialog");
    const field = page.locator("#folder-name");

    await page.getByRole("button", { name: "Tên Folder", exact: true }).click();
    await field.fill("Đổi bằng Enter");
    // Vietnamese typing commits its composed letters with an Enter of its own.
    await field.dispatchEvent("keydown", { key: "Enter", isComposing: true, bubbles: true });
    await field.press("Enter");
    await dialog.waitFor({ state: "detached" });
    await eventually(() => folderNote(id)).toBe("Đổi bằng Enter");
    await page.getByRole("heading", { name: "Đổi bằng Enter" }).waitFor();

    await page.getByRole("button", { name: "Tên Folder", exact: true }).click();
    await field.fill("Không lưu");
    await field.press("Escape");
    await dialog.waitFor({ state: "detached" });
    // An absence: a rename sent by Escape would have been recorded by now.
    await sleep(300);
    expect(renames().map((c) => c.args.title)).toEqual(["Đổi bằng Enter"]);
    expect(await folderNote(id)).toBe("Đổi bằng Enter");
    await page.close();
  });

  const storedPromptNames = async () =>
    (await invoke<{ name: string }[]>("query_ai_prompts")).map((p) => p.name);
  const storedTemplateNames = async () =>
    (await invoke<{ name: string }[]>("query_merch_upload_settings")).map((t) => t.name);

  it.each<[string, string, (page: Page) => Promise<unknown>, string, () => Promise<string[]>]>([
    ["the prompt editor", "/ai_prompts/new", async () => {}, "#prompt-name", storedPromptNames],
    [
      "the Merch template editor",
      "/setting",
      async (page) => {
        await page.getByRole("tab", { name: "Merch" }).click();
        await page.getByRole("button", { name: "Thêm mới" }).click();
      },
      "#merch-template-name",
      storedTemplateNames,
    ],
  ])("Enter in the name field of %s saves it", async (_, path, reach, field, stored) => {
    const page = await openPage(path);
    await reach(page);
    const name = `Enter ${path}`;
    await page.locator(field).fill(name);
    await page.locator(field).press("Enter");
    await eventually(stored).toContain(name);
    await page.close();
  });

  it("Enter in a key field closes the key dialog", async () => {
    const page = await openPage("/excel_generators");
    await page.getByRole("button", { name: "Copilot Keys" }).click();
    await page.getByLabel("Key 2").fill("k");
    await page.getByLabel("Key 2").press("Enter");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await page.close();
  });

  it("a button's tooltip shows when Tab brings the focus, not when a dialog closed by Escape gives it back", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id] = await seedFolder("Tooltips", ["tooltip.png"]);
    const page = await openFolder(id);
    const opener = page.getByRole("button", { name: "Tạo mockup", exact: true });
    await opener.click();
    await page.getByRole("dialog").waitFor();
    // The pointer leaves, as a seller's hand does for the keyboard.
    await page.mouse.move(0, 0);
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await eventually(() =>
      page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
    ).toBe("Tạo mockup");
    // An absence: a tooltip given to the returned focus shows at once.
    await sleep(300);
    expect(await page.getByRole("tooltip").count()).toBe(0);

    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Tab");
    await page.getByRole("tooltip", { name: "Tạo mockup" }).waitFor();
    await page.close();
  });

  it("the RedBubble tab first shows a black design on white, the background black gets", async () => {
    const [, [product]] = await seedFolder("Dark", ["dark-design.png"]);
    const page = await openPage(`/products/${product?.id ?? 0}`);
    await page.getByRole("tab", { name: "RedBubble" }).click();
    const preview = page.locator('.market-tab[data-tab="redbubble"] .design-preview');
    await eventually(() =>
      preview.evaluate((e) => {
        const img = e.querySelector("img");
        return {
          background: getComputedStyle(e).backgroundColor,
          drawn: img !== null && img.complete && img.naturalWidth > 0,
        };
      }),
    ).toEqual({ background: "rgb(255, 255, 255)", drawn: true });
    await page.close();
  });

  it.each([1350, 1100, 800])(
    "at %i pixels a card caption breaks between words, and inside a word only after _ or / when it is wider than the box",
    async (width) => {
      await setView("DISPLAY_PRODUCT_METADATA_MERCH");
      const [id] = await seedFolder(`Captions ${width}`, [
        "thiet_ke_mua_he/Trung Thu 164.png",
        "a_design_name_that_is_much_longer_than_its_card_box_in_every_window_2024.png",
      ]);
      const page = await openFolder(id);
      await page.setViewportSize({ width, height: 800 });
      const captions = page.locator(".card-caption > span");
      await eventually(() => captions.filter({ hasText: "(8x6)" }).count()).toBe(2);
      /** Where a caption's lines break wrongly, read from where each of its letters is drawn. */
      const faults = () =>
        captions.evaluateAll((spans) =>
          spans.flatMap((span) => {
            const box = span.getBoundingClientRect().width;
            const letters: { c: string; top: number; width: number }[] = [];
            const walker = document.createTreeWalker(span, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              const text = node.textContent ?? "";
              for (let i = 0; i < text.length; i++) {
                const range = document.createRange();
                range.setStart(node, i);
                range.setEnd(node, i + 1);
                const rect = range.getBoundingClientRect();
                letters.push({ c: text.charAt(i), top: rect.top, width: rect.width });
              }
            }
            const found: string[] = [];
            if (span.scrollWidth > span.clientWidth + 1) found.push(`wider than its box`);
            let word: typeof letters = [];
            for (const letter of [...letters, { c: " ", top: 0, width: 0 }]) {
              if (!/\s/.test(letter.c)) {
                word.push(letter);
                continue;
              }
              const text = word.map((l) => l.c).join("");
              const wide = word.reduce((sum, l) => sum + l.width, 0) > box;
              word.forEach((l, i) => {
                const before = word[i - 1];
                if (!before || Math.abs(l.top - before.top) < 2) return;
                if (!wide) found.push(`${text} breaks though it fits`);
                else if (!"_/".includes(before.c)) found.push(`${text} breaks after ${before.c}`);
              });
              word = [];
            }
            return found;
          }),
        );
      await eventually(faults).toEqual([]);
      // The long name is wider than every box, so its caption does take more than one line.
      const long = captions.filter({ hasText: "a_design_name" });
      await eventually(() =>
        long.evaluate(
          (e) => e.getBoundingClientRect().height > 2 * parseFloat(getComputedStyle(e).fontSize),
        ),
      ).toBe(true);
      await page.close();
    },
  );
});
