// Tables in windows of every width, against kestrune-testhost: a name column keeps its minimum,
// each cell's buttons stay inside their cell, and the page itself never scrolls sideways (a
// table too wide for the window scrolls inside its own box).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { pngImage } from "./support/png";
import { useAppSession } from "./support/session";
import { testHostMissing } from "./support/testhost";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the layout tests: ${missing}`);

const WIDTHS = [1280, 1024, 800, 600];
const HEIGHT = 800;

interface TableScreen {
  name: string;
  /** The screen's path; a function when it needs a seeded id. */
  path: () => string;
  /** The header of the column that must stay readable, and its least width in pixels. */
  column: string;
  minWidth: number;
  /** Brings the table up once the page has opened. */
  open?: (page: Page) => Promise<void>;
}

describe.skipIf(missing !== null)("tables in narrow windows", () => {
  const session = useAppSession();
  const { invoke } = session;
  let files = "";
  let folderId = 0;

  beforeAll(async () => {
    files = mkdtempSync(join(tmpdir(), "kestrune-layout-"));
    const design = join(files, "design.png");
    writeFileSync(design, pngImage(8, 8, [255, 255, 255]));
    folderId = await invoke<number>("import_designs", {
      import_name: "Layout",
      import_path: files,
      import_process_id: 0,
      design_params: ["Vintage mountain sunrise hiking tee", "Cat"].map((title) => ({
        images: [design],
        title,
        color: "#ffffff",
      })),
    });
    await invoke("plugin:store|set", {
      key: "DISPLAY_PRODUCTS_LIST",
      value: "DISPLAY_PRODUCT_LIST",
    });
    // No command writes a profile without its manager running, so the row goes in by hand.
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
  });

  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  const SCREENS: TableScreen[] = [
    { name: "product list", path: () => "/products", column: "Tên design/sản phẩm", minWidth: 200 },
    {
      name: "folder detail",
      path: () => `/import_processes/${folderId}`,
      column: "Tên design/sản phẩm",
      minWidth: 200,
    },
    {
      name: "profiles",
      path: () => "/antidetect_profiles",
      column: "Profile Name",
      minWidth: 140,
    },
    {
      name: "Merch templates",
      path: () => "/setting",
      column: "Name",
      minWidth: 160,
      open: (page) => page.getByRole("tab", { name: "Merch" }).click(),
    },
  ];

  /** Buttons of the first row that reach past the cell they sit in. */
  const clippedButtons = (page: Page) =>
    page
      .locator("tbody tr[data-row]")
      .first()
      .evaluate((row) =>
        [...row.querySelectorAll("td")].flatMap((cell) => {
          const box = cell.getBoundingClientRect();
          return [...cell.querySelectorAll("button")]
            .filter((b) => b.getBoundingClientRect().right > box.right + 0.5)
            .map((b) => b.textContent);
        }),
      );

  const pageOverflow = (page: Page) =>
    page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);

  for (const screen of SCREENS) {
    it.each(WIDTHS)(`${screen.name} at %i px`, async (width) => {
      const page = await session.openPage(screen.path(), (p) =>
        p.setViewportSize({ width, height: HEIGHT }),
      );
      await screen.open?.(page);
      await page.locator("tbody tr[data-row]").first().waitFor();
      const header = page.getByRole("columnheader", { name: screen.column, exact: true });
      await eventually(async () => (await header.boundingBox())?.width ?? 0).toBeGreaterThanOrEqual(
        screen.minWidth,
      );
      await eventually(() => clippedButtons(page)).toEqual([]);
      await eventually(() => pageOverflow(page)).toBeLessThanOrEqual(0);
      await page.close();
    });
  }
});
