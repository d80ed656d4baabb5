// Every picture of a design file is drawn in the file's own proportions, whole, inside its box,
// on every screen that shows one, against kestrune-testhost: a portrait and a landscape design
// whose drawn boxes (what the browser paints of the image, object-fit included) are measured.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { pngImage } from "./support/png";
import { queueDialogAnswers, testHostMissing } from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the picture proportion tests: ${missing}`);

// The names carry the sizes, so the page can tell from an address what a picture's file is.
const PORTRAIT = "portrait-450x540.png";
const LANDSCAPE = "landscape-640x320.png";
const BOTH = [LANDSCAPE, PORTRAIT];
/** How far the drawn proportions may stray from the file's (a thumbnail's sides are rounded). */
const TOLERANCE = 0.02;

/**
 * One line per drawn picture of a design file: its file's name, then "true" when the browser
 * paints it whole in the file's proportions inside its box, else what it paints.
 */
function drawnPictures(page: Page): Promise<string[]> {
  return page.evaluate((tolerance) => {
    const px = (value: string) => parseFloat(value) || 0;
    return [...document.querySelectorAll("img")]
      .filter((img) => new URL(img.src, location.href).pathname.startsWith("/__file/"))
      .map((img) => {
        const path = decodeURIComponent(new URL(img.src, location.href).pathname);
        const name = path.slice(path.lastIndexOf("/") + 1);
        const [, fw = "0", fh = "0"] = /-(\d+)x(\d+)\.png$/.exec(name) ?? [];
        const rect = img.getBoundingClientRect();
        // A picture the screen hides is not drawn at all.
        if (rect.width === 0 || rect.height === 0) return null;
        if (!img.complete || img.naturalWidth === 0) return `${name} not loaded`;
        const s = getComputedStyle(img);
        const boxW =
          rect.width -
          px(s.paddingLeft) -
          px(s.paddingRight) -
          px(s.borderLeftWidth) -
          px(s.borderRightWidth);
        const boxH =
          rect.height -
          px(s.paddingTop) -
          px(s.paddingBottom) -
          px(s.borderTopWidth) -
          px(s.borderBottomWidth);
        const nw = img.naturalWidth;
        const nh = img.naturalHeight;
        // The size the image content is painted at inside the element's content box.
        const contain = Math.min(boxW / nw, boxH / nh);
        const scale: Record<string, number> = {
          contain,
          cover: Math.max(boxW / nw, boxH / nh),
          none: 1,
          "scale-down": Math.min(contain, 1),
        };
        const factor = scale[s.objectFit];
        const [w, h] = factor === undefined ? [boxW, boxH] : [nw * factor, nh * factor];
        const off = Math.abs(w / h / (Number(fw) / Number(fh)) - 1);
        const whole = w <= boxW + 0.5 && h <= boxH + 0.5;
        return off <= tolerance && whole
          ? `${name} true`
          : `${name} drawn ${w.toFixed(1)}×${h.toFixed(1)} in ${boxW.toFixed(1)}×${boxH.toFixed(1)}`;
      })
      .filter((line) => line !== null)
      .sort();
  }, TOLERANCE);
}

const truly = (names: string[]) => names.map((name) => `${name} true`);

describe.skipIf(missing !== null)("pictures drawn in their own proportions", () => {
  const session = useAppSession();
  const { invoke, openPage } = session;
  let files = "";
  let folderId = 0;
  let products: { id: number; link: string }[] = [];

  beforeAll(async () => {
    files = mkdtempSync(join(tmpdir(), "kestrune-proportions-"));
    writeFileSync(join(files, PORTRAIT), pngImage(450, 540, [0x1e, 0x42, 0x9f]));
    writeFileSync(join(files, LANDSCAPE), pngImage(640, 320, [0xe0, 0x24, 0x24]));
    const images = (first: string, second: string) => [join(files, first), join(files, second)];
    folderId = await invoke<number>("import_designs", {
      import_name: "Proportions",
      import_path: files,
      // Each design also has the other picture, so a card's carousel shows both.
      design_params: [
        { images: images(PORTRAIT, LANDSCAPE), title: "Portrait", color: "#1e429f" },
        { images: images(LANDSCAPE, PORTRAIT), title: "Landscape", color: "#e02424" },
      ],
      import_process_id: 0,
    });
    products = await invoke<{ id: number; link: string }[]>("get_products_by_import_process", {
      import_process_id: folderId,
    });
  });
  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  const setView = (value: string) =>
    invoke("plugin:store|set", { key: "DISPLAY_PRODUCTS_LIST", value });
  const folder = (view: string) => async () => {
    await setView(view);
    return `/import_processes/${folderId}`;
  };

  /** Each screen that draws design pictures: its name, its address, and how to make it draw them. */
  const SCREENS: [string, () => string | Promise<string>, ((page: Page) => Promise<unknown>)?][] = [
    ["the product list", () => "/products"],
    ["the folder's product table", folder("DISPLAY_PRODUCT_LIST")],
    ["the folder's Merch cards", folder("DISPLAY_PRODUCT_METADATA_MERCH")],
    ["the folder's TikTok Shop carousels", folder("DISPLAY_PRODUCT_METADATA_TIKTOKSHOP")],
    [
      "the import preview",
      () => "/import",
      async (page) => {
        await queueDialogAnswers(session.browser.context.request, session.host, [files]);
        await page.getByRole("button", { name: "Chọn folder" }).click();
      },
    ],
  ];

  /** What a screen draws, named, so that a failure says which screen it was. */
  const drawnOn = async (screen: string, page: Page) => ({
    screen,
    drawn: [...new Set(await drawnPictures(page))],
  });

  it.each([1350, 600])("on the list, folder and import screens at %i pixels", async (width) => {
    for (const [screen, path, reach] of SCREENS) {
      const page = await openPage(await path());
      await page.setViewportSize({ width, height: 900 });
      await reach?.(page);
      await eventually(() => drawnOn(screen, page)).toEqual({ screen, drawn: truly(BOTH) });
      await page.close();
    }
  });

  it.each([1350, 600])("on a product's tabs and its details at %i pixels", async (width) => {
    for (const { id, link } of products) {
      const drawn = truly([link.slice(link.lastIndexOf("/") + 1)]);
      const page = await openPage(`/products/${id}`);
      await page.setViewportSize({ width, height: 900 });
      for (const tab of ["Merch", "TeePublic", "RedBubble"]) {
        await page.getByRole("tab", { name: tab }).click();
        await eventually(() => drawnOn(tab, page)).toEqual({ screen: tab, drawn });
      }
      await page.getByRole("button", { name: "Thông tin", exact: true }).click();
      await eventually(() => drawnOn("Thông tin", page)).toEqual({ screen: "Thông tin", drawn });
      await page.close();
    }
  });
});
