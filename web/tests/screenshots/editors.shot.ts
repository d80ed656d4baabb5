// Screenshots of the editors in a 600-pixel window (and the mockup editor at 1280 × 800), for
// looking at by eye like screens.shot.ts; each shot also checks that nothing is wider than the
// window and, for the mockup editor, that "Lưu" is in view.
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "../browser/support/chromium";
import { pngImage } from "../browser/support/png";
import { useAppSession } from "../browser/support/session";
import { queueDialogAnswers, testHostMissing } from "../browser/support/testhost";
import { present } from "../present";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the editor screenshots: ${missing}`);

const HEIGHT = 800;

describe.skipIf(missing !== null)("editor screenshots", () => {
  const session = useAppSession();
  const { invoke } = session;
  const outDir =
    process.env.KESTRUNE_SCREENSHOT_DIR ?? mkdtempSync(join(tmpdir(), "kestrune-screenshots-"));
  let files = "";
  let folderId = 0;
  let productId = 0;

  beforeAll(async () => {
    mkdirSync(outDir, { recursive: true });
    files = mkdtempSync(join(tmpdir(), "kestrune-shot-editors-"));
    const design = join(files, "design.png");
    writeFileSync(design, pngImage(400, 400, [0x1e, 0x42, 0x9f]));
    writeFileSync(join(files, "shirt.png"), pngImage(1200, 1500, [230, 230, 230]));
    folderId = await invoke<number>("import_designs", {
      import_name: "Editors",
      import_path: files,
      import_process_id: 0,
      design_params: ["Vintage mountain sunrise hiking tee", "Cat"].map((title) => ({
        images: [design],
        title,
        color: "#1e429f",
      })),
    });
    const products = await invoke<{ id: number }[]>("get_products_by_import_process", {
      import_process_id: folderId,
    });
    productId = present(products[0], "the first product").id;
  });

  async function open(path: string, width: number): Promise<Page> {
    return session.openPage(path, (p) => p.setViewportSize({ width, height: HEIGHT }));
  }

  async function shoot(page: Page, name: string): Promise<void> {
    await page.waitForTimeout(300);
    writeFileSync(join(outDir, `${name}.png`), await page.screenshot());
    const overflow = await page.evaluate(
      () => document.documentElement.scrollWidth - window.innerWidth,
    );
    expect(overflow, `${name} is wider than the window`).toBeLessThanOrEqual(0);
  }

  it("the product detail's Merch tab at 600 px", async () => {
    const page = await open(`/products/${productId}`, 600);
    await page.locator(".market-tab input:not([disabled])").first().waitFor();
    await shoot(page, "product-detail-600");
    await page.close();
  });

  it("the folder's Merch listing cards at 600 px", async () => {
    await invoke("plugin:store|set", {
      key: "DISPLAY_PRODUCTS_LIST",
      value: "DISPLAY_PRODUCT_METADATA_MERCH",
    });
    const page = await open(`/import_processes/${folderId}`, 600);
    await page.locator(".metadata-card").first().waitFor();
    await shoot(page, "listing-cards-600");
    await page.close();
  });

  it.each([
    [1280, "mockup-editor-1280"],
    [600, "mockup-editor-600"],
  ])("the mockup editor with a tall photo at %i px", async (width, name) => {
    const page = await open("/mockup_settings/new", width);
    await queueDialogAnswers(session.browser.context.request, session.host, [
      join(files, "shirt.png"),
    ]);
    const slot = page.getByRole("group", { name: "Mock 1", exact: true });
    await slot.getByRole("button", { name: "Chọn file" }).click();
    await page.locator(".crop-canvas canvas.upper-canvas").waitFor();
    await shoot(page, name);
    const save = present(
      await page.getByRole("button", { name: "Lưu", exact: true }).boundingBox(),
      "the save button",
    );
    expect(save.y + save.height, `"Lưu" is below the window`).toBeLessThanOrEqual(HEIGHT);
    expect(save.x + save.width, `"Lưu" is past the right edge`).toBeLessThanOrEqual(width);
    await page.close();
  });
});
