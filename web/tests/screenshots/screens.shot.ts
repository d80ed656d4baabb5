// Screenshots of the busiest screens at 1280 × 800, and of the table screens also at 1024 and
// 600 pixels wide, against kestrune-testhost with a few seeded rows, for looking at by eye: `npm run screenshots` (inside a private network namespace, like
// the browser suite). The pictures go to $KESTRUNE_SCREENSHOT_DIR, or a fresh folder under the
// system's temporary directory; they are not kept in the repository.
// Each shot also checks what can be checked without eyes: nothing wider than the window, and
// every button drawn by the shared button widget (or a widget library's styled trigger).
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "../browser/support/chromium";
import { pngImage } from "../browser/support/png";
import { useAppSession } from "../browser/support/session";
import { testHostMissing } from "../browser/support/testhost";
import { present } from "../present";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the screenshots: ${missing}`);

const WIDTH = 1280;
const HEIGHT = 800;
const NARROW_WIDTHS = [1024, 600];
// One unbroken word: nowhere for the browser to break the line by itself.
const LONG_URL = "https://example.com/reference?ids=".padEnd(200, "0123456789");

describe.skipIf(missing !== null)("screenshots at 1280 × 800", () => {
  const session = useAppSession();
  const { invoke } = session;
  const outDir =
    process.env.KESTRUNE_SCREENSHOT_DIR ?? mkdtempSync(join(tmpdir(), "kestrune-screenshots-"));
  let productId = 0;
  let blackDesignId = 0;
  let folderId = 0;

  beforeAll(async () => {
    mkdirSync(outDir, { recursive: true });
    const files = mkdtempSync(join(tmpdir(), "kestrune-shot-designs-"));
    const colours: [number, number, number][] = [
      [255, 255, 255],
      [0, 0, 0],
      [0xe0, 0x24, 0x24],
      [0x1e, 0x42, 0x9f],
    ];
    // Square, portrait and landscape designs, so a picture drawn out of proportion shows.
    const sizes: [number, number][] = [
      [120, 120],
      [100, 120],
      [160, 80],
    ];
    const design_params = Array.from({ length: 30 }, (_, i) => {
      const path = join(files, `design-${i}.png`);
      const [width, height] = present(sizes[i % sizes.length], "a size");
      writeFileSync(
        path,
        pngImage(width, height, present(colours[i % colours.length], "a colour")),
      );
      const title =
        i === 0 ? `Retro sunset ${"supercalifragilistic".repeat(4)} tee` : `Design number ${i + 1}`;
      return { images: [path], title, color: ["#ffffff", "#000000", "#e02424", "#1e429f"][i % 4] };
    });
    const folder = (folderId = await invoke<number>("import_designs", {
      import_name: "Screenshots",
      import_path: files,
      design_params,
      import_process_id: 0,
    }));
    await invoke("plugin:store|set", {
      key: "DISPLAY_PRODUCTS_LIST",
      value: "DISPLAY_PRODUCT_LIST",
    });
    execFileSync("sqlite3", [
      session.host.databaseFile,
      "INSERT INTO antidetect_profiles (profile_id, name, created_at, antidetect_name, antidetect_profile_id) " +
        "VALUES (0, 'Shop with a long profile name', '2026-01-02 03:04:05', 'genlogin', 'gl-0001')",
    ]);
    await invoke("create_merch_upload_setting", {
      name: "Summer template",
      dark_design_setting: "{}",
      light_design_setting: "{}",
    });
    const products = await invoke<{ id: number; link: string }[]>(
      "get_products_by_import_process",
      { import_process_id: folder },
    );
    productId = present(products[0], "the first product").id;
    blackDesignId = present(
      products.find((p) => p.link.endsWith("/design-1.png")),
      "the black design",
    ).id;
    await invoke("create_ai_prompt", {
      prompt: `${LONG_URL} Write a listing for the design title given.`,
      output_json_format: '{"title":""}',
      additional_info: "",
      llm: "openai",
      model: "gpt-4o",
      platform: "MERCH",
      name: "Prompt with a link",
    });
  });

  async function open(path: string, width = WIDTH): Promise<Page> {
    const page = await session.openPage(path);
    await page.setViewportSize({ width, height: HEIGHT });
    return page;
  }

  async function shoot(page: Page, name: string, width = WIDTH): Promise<void> {
    await page.waitForTimeout(300);
    writeFileSync(join(outDir, `${name}.png`), await page.screenshot());
    const overflow = await page.evaluate(
      () => document.documentElement.scrollWidth - window.innerWidth,
    );
    expect(overflow, `${name} is wider than the window`).toBeLessThanOrEqual(0);
    const bare = await page.evaluate(() =>
      [...document.querySelectorAll("button")]
        .filter((b) => b.className === "")
        .map((b) => b.outerHTML.slice(0, 120)),
    );
    expect(bare, `${name} has buttons without a look of their own`).toEqual([]);
    const offScreen = await page.evaluate(
      (width) =>
        [...document.querySelectorAll("button, a, th")]
          .filter((e) => {
            const r = e.getBoundingClientRect();
            // A control inside a table's own scroll box is reached by scrolling that box.
            return r.width > 0 && r.right > width && !e.closest(".data-table-scroll");
          })
          .map((e) => e.textContent),
      width,
    );
    expect(offScreen, `${name} has controls past the right edge`).toEqual([]);
  }

  it("the product list", async () => {
    const page = await open("/products");
    await page.locator("[data-row]").first().waitFor();
    await shoot(page, "product-list");
    await page.close();
  });

  it("the prompt list with a prompt that starts with a 200-character URL", async () => {
    const page = await open("/ai_prompts");
    await page.getByText("Prompt with a link").waitFor();
    await shoot(page, "prompt-list");
    await page.close();
  });

  it("the AI dialog of the Merch tab", async () => {
    const page = await open(`/products/${productId}`);
    await page.locator(".market-tab input:not([disabled])").first().waitFor();
    await page.getByRole("button", { name: "Thêm" }).click();
    await page.getByRole("menuitem", { name: "Chọn AI Prompt" }).click();
    await page.getByRole("dialog").waitFor();
    await shoot(page, "ai-dialog");
    await page.close();
  });

  it("the RedBubble tab of a black design, before a colour is chosen", async () => {
    const page = await open(`/products/${blackDesignId}`);
    await page.getByRole("tab", { name: "RedBubble" }).click();
    await page
      .locator(".market-tab .design-preview img")
      .evaluate((e: HTMLImageElement) => e.decode());
    await shoot(page, "redbubble-tab");
    await page.close();
  });

  it("the folder's Merch listing cards and their captions", async () => {
    await invoke("plugin:store|set", {
      key: "DISPLAY_PRODUCTS_LIST",
      value: "DISPLAY_PRODUCT_METADATA_MERCH",
    });
    try {
      const page = await open(`/import_processes/${folderId}`);
      await page.locator(".card-caption", { hasText: "(120x120)" }).first().waitFor();
      await shoot(page, "listing-cards");
      await page.close();
    } finally {
      await invoke("plugin:store|set", {
        key: "DISPLAY_PRODUCTS_LIST",
        value: "DISPLAY_PRODUCT_LIST",
      });
    }
  });

  const TABLE_SCREENS: [string, () => string, (page: Page) => Promise<void>][] = [
    ["product-list", () => "/products", (page) => page.locator("[data-row]").first().waitFor()],
    [
      "folder-detail",
      () => `/import_processes/${folderId}`,
      (page) => page.locator("[data-row]").first().waitFor(),
    ],
    [
      "profiles",
      () => "/antidetect_profiles",
      (page) => page.locator("[data-row]").first().waitFor(),
    ],
    [
      "settings",
      () => "/setting",
      async (page) => {
        await page.getByRole("tab", { name: "Merch" }).click();
        await page.locator("[data-row]").first().waitFor();
      },
    ],
  ];

  it.each(NARROW_WIDTHS)("the table screens at %i px", async (width) => {
    for (const [name, path, ready] of TABLE_SCREENS) {
      const page = await open(path(), width);
      await ready(page);
      await shoot(page, `${name}-${width}`, width);
      await page.close();
    }
  });

  it("the Merch spreadsheet tool", async () => {
    const page = await open("/merch");
    await page.getByText("Tạo File Excel Chạy Auto").waitFor();
    await shoot(page, "merch-spreadsheet");
    await page.close();
    console.info(`screenshots in ${outDir}`);
  });
});
