// Home dashboard, folder list and import screen against kestrune-testhost: data seeded and
// read back through the host's commands, pickers answered through the host's dialog queue.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { drawn } from "./support/drawn";
import { pngFromPixels, pngImage } from "./support/png";
import {
  queueDialogAnswers,
  recordCommands,
  scriptCommands,
  testHostMissing,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the folder screen tests: ${missing}`);

const BLUE: [number, number, number] = [0x1e, 0x42, 0x9f];
const RED: [number, number, number] = [0xe0, 0x24, 0x24];
const WHITE: [number, number, number] = [255, 255, 255];

describe.skipIf(missing !== null)("folder screens against the test host", () => {
  const session = useAppSession();
  const { invoke } = session;
  let files: string;

  beforeAll(() => {
    files = mkdtempSync(join(tmpdir(), "kestrune-import-"));
  });

  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  async function openPage(path: string, prepare?: (page: Page) => unknown): Promise<Page> {
    const page = await session.browser.context.newPage();
    await prepare?.(page);
    await page.goto(session.host.url + path);
    await page.locator(".app").waitFor({ state: "attached" });
    return page;
  }

  const cardTitles = (page: Page) => page.locator(".folder-card-title").allTextContents();

  /** A folder made the way an import makes one, optionally marked deleted. */
  async function seedFolder(note: string, deleted = false): Promise<number> {
    const id = await invoke<number>("import_designs", {
      import_name: note,
      import_path: `/designs/${note}`,
      design_params: [],
      import_process_id: 0,
    });
    if (deleted) await invoke("delete_import_processes", { import_process_id: id });
    return id;
  }

  describe("with five folders", () => {
    const ids: Record<string, number> = {};
    beforeAll(async () => {
      // Created out of name order, so that the id order and the name order differ.
      for (const [note, deleted] of [
        ["Gamma", false],
        ["Delta", true],
        ["beta shop", false],
        ["Zeta", true],
        ["Beta", false],
      ] as const) {
        ids[note] = await seedFolder(note, deleted);
      }
    });

    it("counts, filters, searches case-sensitively, and keeps the chosen sort in the store over a reload", async () => {
      const page = await openPage("/");
      await page.locator(".folder-card").first().waitFor();
      await eventually(() => page.locator(".folder-count").textContent()).toBe("5 folders");
      // With no stored choice the folders are in name order.
      await eventually(() => cardTitles(page)).toEqual(["Beta", "beta shop", "Gamma"]);
      await page.getByRole("button", { name: "Đã xoá" }).click();
      await eventually(() => cardTitles(page)).toEqual(["Delta", "Zeta"]);
      await eventually(() => page.locator(".folder-card.deleted").count()).toBe(2);
      await page.getByRole("button", { name: "Active" }).click();

      await page.getByRole("button", { name: "Hiển thị" }).click();
      await page.getByPlaceholder("Nhập folder name").fill("beta");
      await eventually(() => cardTitles(page)).toEqual(["beta shop"]);
      await page.getByPlaceholder("Nhập folder name").fill("");
      await page.getByRole("combobox", { name: "Sắp xếp" }).click();
      await page.getByRole("option", { name: "Cũ nhất" }).click();
      await eventually(() => cardTitles(page)).toEqual(["Gamma", "beta shop", "Beta"]);
      await expect(invoke("plugin:store|get", { key: "folderDisplay" })).resolves.toBe("id-asc");

      await page.reload();
      await page.locator(".folder-card").first().waitFor();
      await eventually(() => cardTitles(page)).toEqual(["Gamma", "beta shop", "Beta"]);
      await page.close();
    });

    it("cards ask their three counts and show them; Redbubble stays 0", async () => {
      const page = await openPage("/", (p) =>
        scriptCommands(p, {
          count_uploaded_merch_by_import_progress_id: (a) => ({
            ok: true,
            value: a.import_process_id === ids.Beta ? 4 : 1,
          }),
          count_uploaded_teepublic_by_import_progress_id: () => ({ ok: true, value: 2 }),
        }),
      );
      const sent = recordCommands(page);
      await invoke("plugin:store|set", { key: "folderDisplay", value: "note-asc" });
      // Only what the reloaded page asks counts; the first load may still be asking meanwhile.
      page.once("framenavigated", () => void sent.splice(0));
      await page.reload();
      const beta = page.locator(`.folder-card[data-folder-id="${ids.Beta}"]`);
      await page.waitForFunction(
        () => document.querySelector(".folder-card .tag")?.textContent === "Merch 4",
      );
      await eventually(() => beta.locator(".tag").allTextContents()).toEqual([
        "Merch 4",
        "Teepublic 2",
        "Redbubble 0",
      ]);
      await eventually(() => beta.locator(".folder-card-count").textContent()).toBe("0 design");
      await eventually(() => beta.getAttribute("href")).toBe(`/import_processes/${ids.Beta}`);
      const countsFor = (cmd: string) =>
        sent
          .filter((c) => c.cmd === cmd)
          .map((c) => c.args.import_process_id)
          .sort();
      const active = [ids.Beta, ids["beta shop"], ids.Gamma].sort();
      for (const cmd of [
        "count_products_by_import_progress_id",
        "count_uploaded_merch_by_import_progress_id",
        "count_uploaded_teepublic_by_import_progress_id",
      ]) {
        await eventually(() => countsFor(cmd)).toEqual(active);
      }
      await page.close();
    });

    it("the folder list shows every folder and opens one from its row menu", async () => {
      const page = await openPage("/import_processes");
      await page.locator("[data-row]").first().waitFor();
      await eventually(() => page.locator("h1").textContent()).toBe("Quản lý import");
      await eventually(() => page.locator("[data-row]").count()).toBe(5);
      await page.locator(`[data-row-menu="${ids.Delta}"]`).click();
      await page.getByRole("menuitem", { name: "Chi tiết" }).click();
      await page.waitForURL(`${session.host.url}/import_processes/${ids.Delta}`);
      await page.close();
    });
  });

  it("the home screen draws nothing until the sort choice is read, and warns of missing keys and profiles", async () => {
    let release: () => void = () => {};
    const storeRead = new Promise<void>((r) => (release = r));
    const page = await openPage("/", async (p) => {
      await p.route("**/__invoke", async (route) => {
        const body = route.request().postDataJSON() as { cmd: string };
        if (body.cmd === "plugin:store|get") await storeRead;
        if (body.cmd === "query_antidetect_profiles") {
          return route.fulfill({
            status: 200,
            contentType: "application/json",
            body: JSON.stringify({ ok: true, value: [] }),
          });
        }
        return route.fallback();
      });
    });
    await eventually(() => page.locator('[data-screen="home"]').count()).toBe(1);
    // An absence: the held sort choice gets time to let something draw that must not.
    await page.waitForTimeout(500);
    expect(await page.locator('[data-screen="home"] *').count()).toBe(0);
    release();
    await page.getByText("Thiếu cài đặt AI API Key").waitFor();
    await page.getByText("Đồng bộ danh sách profile từ GPM, Genlogin, Omnilogin").waitFor();
    await eventually(() => page.getByRole("link", { name: "Cài đặt" }).getAttribute("href")).toBe(
      "/setting",
    );
    await eventually(() => page.getByRole("link", { name: "Đồng bộ" }).getAttribute("href")).toBe(
      "/antidetect_profiles",
    );
    await eventually(() => page.locator(".counter").allTextContents()).toEqual([
      "0 designs",
      "0 Teepublic Uploaded",
      "0 Merch Uploaded",
      "0 Redbubble Uploaded",
    ]);
    // No upload server runs here: the pill is disabled and shows the start-up spinner.
    const pill = page.getByRole("button", {
      name: "Kestrune Upload (GPM, Omnilogin, Genlogin v.131)",
    });
    await eventually(() => pill.isDisabled()).toBe(true);
    await eventually(() => pill.locator(".spin").count()).toBe(1);
    await page.close();
  });

  it.each([
    ["no answer", null, true],
    ["only the Flux Pro key", { flux_pro_api_key: "flux-key", open_api_key: null }, true],
    ["the Gemini key", { gemini_api_key: "gem-key" }, false],
  ])("with %s from the settings the AI key alert shows: %s", async (_, answer, shown) => {
    let answered = () => {};
    const read = new Promise<void>((done) => (answered = done));
    const page = await openPage("/", (p) =>
      scriptCommands(p, { get_setting: () => (answered(), { ok: true, value: answer }) }),
    );
    await page.locator(".counters").waitFor();
    const alert = page.getByText("Thiếu cài đặt AI API Key");
    if (shown) {
      await alert.waitFor();
    } else {
      await read;
      // An absence: the answer gets time to draw an alert that must not come.
      await page.waitForTimeout(300);
      expect(await alert.count()).toBe(0);
    }
    await page.close();
  });

  /** The import screen with a source picked: the picker answers `path`. */
  async function pickSource(page: Page, path: string, source: "Folder" | "CSV" = "Folder") {
    if (source === "CSV") {
      await page.getByRole("combobox", { name: "Nguồn" }).click();
      await page.getByRole("option", { name: "CSV" }).click();
    }
    await queueDialogAnswers(session.browser.context.request, session.host, [path]);
    await page.getByRole("button", { name: "Chọn folder" }).click();
    await page.getByText("Import từ thư mục").waitFor();
  }

  const itemTitles = (page: Page) =>
    page
      .locator("[data-preview-item]")
      .evaluateAll((els) => els.map((e) => e.getAttribute("data-preview-item")));

  it("imports a folder of designs: colours are required, titles are edited in bulk, the folder opens", async () => {
    const dir = join(files, "pets");
    rmSync(dir, { recursive: true, force: true });
    mkdirSync(dir);
    writeFileSync(join(dir, "cat.png"), pngImage(8, 8, WHITE));
    writeFileSync(join(dir, "dog.png"), pngImage(8, 8, WHITE));
    const page = await openPage("/import", (p) =>
      // The scan's own order is not fixed; answer it backwards to show the grid sorts it.
      p.route("**/__invoke", async (route) => {
        const body = route.request().postDataJSON() as { cmd: string };
        if (body.cmd !== "import_product_from_folder") return route.fallback();
        const res = await route.fetch();
        const reply = (await res.json()) as { ok: boolean; value: { title: string }[] };
        reply.value.sort((a, b) => b.title.localeCompare(a.title));
        return route.fulfill({ response: res, body: JSON.stringify(reply) });
      }),
    );
    const sent = recordCommands(page);
    await eventually(() => page.locator("h1").textContent()).toBe("Tạo folder");
    await eventually(() =>
      page.getByText("Import Thiết kế / Sản phẩm từ file CSV / Folder").count(),
    ).toBe(1);
    await page.getByPlaceholder("Nhập tên folder").fill("Summer");
    await pickSource(page, dir);
    await eventually(() => itemTitles(page)).toEqual(["cat", "dog"]);

    const confirm = page.getByRole("button", { name: "Xác nhận lưu 2 sản phẩm" });
    await confirm.click();
    await page.locator(".toast-title", { hasText: "Lỗi!" }).waitFor();
    await eventually(() => page.locator(".toast-description").textContent()).toBe(
      "Lấy màu chủ đạo của thiết kế hoặc đặt màu",
    );
    expect(sent.some((c) => c.cmd === "import_designs")).toBe(false);

    await page.getByRole("button", { name: "Sửa title" }).click();
    await page.getByLabel("Thêm từ cuối tên design").fill("Tee");
    await page.getByRole("button", { name: "Lưu" }).click();
    await page.getByRole("button", { name: "Đặt màu" }).click();
    await page.getByRole("dialog").locator(".color-swatch").click();
    await page.locator('[data-swatch="#1e429f"]').click();
    await page.getByRole("button", { name: "Lưu" }).click();
    await eventually(() => itemTitles(page)).toEqual([" cat Tee", " dog Tee"]);

    await confirm.click();
    await page.waitForURL(/\/import_processes\/\d+$/);
    await page.locator(".toast-title", { hasText: "Import thành công!" }).waitFor();
    const id = Number(new URL(page.url()).pathname.split("/").pop());
    expect(id).toBeGreaterThan(0);
    await expect(
      invoke<{ note: string }>("get_import_process", { import_process_id: id }),
    ).resolves.toMatchObject({ note: "Summer", import_path: dir });
    const products = await invoke<{ title: string; design_color: string }[]>(
      "get_products_by_import_process",
      { import_process_id: id },
    );
    expect(products.map((p) => [p.title, p.design_color]).sort()).toEqual([
      [" cat Tee", "#1e429f"],
      [" dog Tee", "#1e429f"],
    ]);
    await page.close();
  });

  it.each([
    ["Design", true],
    ["Product", false],
  ] as const)(
    "adding %ss to a folder: designs go into it, products into a new folder",
    async (kind, intoFolder) => {
      const folderId = await seedFolder(`Autumn ${kind}`);
      const dir = join(files, `add-${kind}`);
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, "leaf.png"), pngImage(4, 4, WHITE));
      const page = await openPage(`/import_processes/${folderId}/import/`);
      const sent = recordCommands(page);
      await page.locator("h1", { hasText: `Thêm design vào folder Autumn ${kind}` }).waitFor();
      await eventually(() =>
        page.getByText("Thêm thiết kế / Sản phẩm từ file CSV / Folder").count(),
      ).toBe(1);
      await eventually(() => page.getByLabel("Tên folder").inputValue()).toBe(`Autumn ${kind}`);
      await eventually(() => page.getByLabel("Tên folder").isEditable()).toBe(false);
      if (kind === "Product") {
        await page.getByRole("combobox", { name: "Loại" }).click();
        await page.getByRole("option", { name: "Product" }).click();
      }
      await eventually(() => page.getByText(`Import ${kind} từ Folder`).count()).toBe(1);
      await pickSource(page, dir);
      if (kind === "Design") {
        await page.getByRole("button", { name: "Đặt màu" }).click();
        await page.getByRole("button", { name: "Lưu" }).click();
      }
      await page.getByRole("button", { name: "Xác nhận lưu 1 sản phẩm" }).click();
      await page.waitForURL(/\/import_processes\/\d+$/);
      const id = Number(new URL(page.url()).pathname.split("/").pop());
      expect(id === folderId).toBe(intoFolder);
      const products = await invoke<{ title: string; design_color: string }[]>(
        "get_products_by_import_process",
        { import_process_id: id },
      );
      expect(products.map((p) => [p.title, p.design_color])).toEqual([
        ["leaf", intoFolder ? "#ffffff" : ""],
      ]);
      const command = sent.find(
        (c) => c.cmd === (intoFolder ? "import_designs" : "import_products"),
      );
      expect(command?.args).toMatchObject({ import_name: "", import_path: dir });
      if (intoFolder) expect(command?.args.import_process_id).toBe(folderId);
      await page.close();
    },
  );

  it("a double click on the confirm button imports once", async () => {
    const dir = join(files, "twice");
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, "fox.png"), pngImage(4, 4, WHITE));
    const page = await openPage("/import", (p) =>
      // A folder of real size takes a while to import; the second click comes meanwhile.
      p.route("**/__invoke", async (route) => {
        if ((route.request().postDataJSON() as { cmd: string }).cmd === "import_designs")
          await new Promise((r) => setTimeout(r, 400));
        return route.fallback();
      }),
    );
    const sent = recordCommands(page);
    await page.getByPlaceholder("Nhập tên folder").fill("Clicked twice");
    await pickSource(page, dir);
    await page.getByRole("button", { name: "Đặt màu" }).click();
    await page.getByRole("button", { name: "Lưu" }).click();
    await page.getByRole("button", { name: "Xác nhận lưu 1 sản phẩm" }).dblclick();
    await page.waitForURL(/\/import_processes\/\d+$/);
    // An absence: a second import would have been sent by now.
    await page.waitForTimeout(800);
    expect(sent.filter((c) => c.cmd === "import_designs")).toHaveLength(1);
    const folders = await invoke<[{ note: string }, number][]>("query_import_processes", {});
    expect(folders.filter(([f]) => f.note === "Clicked twice")).toHaveLength(1);
    await page.close();
  });

  it.each(["Design", "Product"] as const)(
    "an import of %ss that the database refuses stays on the preview with the edits",
    async (kind) => {
      const dir = join(files, `refused-${kind}`);
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, "bee.png"), pngImage(4, 4, WHITE));
      const page = await openPage("/import");
      if (kind === "Product") {
        await page.getByRole("combobox", { name: "Loại" }).click();
        await page.getByRole("option", { name: "Product" }).click();
      }
      await pickSource(page, dir);
      await page.getByRole("button", { name: "Sửa title" }).click();
      await page.getByLabel("Thêm từ cuối tên design").fill("Kept");
      await page.getByRole("button", { name: "Lưu" }).click();
      if (kind === "Design") {
        await page.getByRole("button", { name: "Đặt màu" }).click();
        await page.getByRole("button", { name: "Lưu" }).click();
      }
      const refuse =
        "CREATE TRIGGER refuse_imports BEFORE INSERT ON import_processes BEGIN SELECT RAISE(ABORT, 'disk refused'); END";
      execFileSync("sqlite3", [session.host.databaseFile, refuse]);
      try {
        await page.getByRole("button", { name: "Xác nhận lưu 1 sản phẩm" }).click();
        await page.locator(".toast-title", { hasText: "Lỗi!" }).waitFor();
      } finally {
        execFileSync("sqlite3", [session.host.databaseFile, "DROP TRIGGER refuse_imports"]);
      }
      // An absence: no navigation and no success toast follow the refusal.
      await page.waitForTimeout(300);
      expect(new URL(page.url()).pathname).toBe("/import");
      expect(await page.locator(".toast-title").allTextContents()).toEqual(["Lỗi!"]);
      await eventually(() => itemTitles(page)).toEqual([" bee Kept"]);
      await eventually(() =>
        page.getByRole("button", { name: "Xác nhận lưu 1 sản phẩm" }).isEnabled(),
      ).toBe(true);
      await page.close();
    },
  );

  it("going back to the form keeps the bulk title texts for the next choice", async () => {
    const dir = join(files, "again");
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, "owl.png"), pngImage(4, 4, WHITE));
    const page = await openPage("/import");
    await pickSource(page, dir);
    await page.getByRole("button", { name: "Sửa title" }).click();
    await page.getByLabel("Thêm từ đầu tên design").fill("Night");
    await page.getByRole("button", { name: "Lưu" }).click();
    await eventually(() => itemTitles(page)).toEqual(["Night owl "]);
    await page.getByRole("button", { name: "Quay lại" }).click();
    await page.locator("h1", { hasText: "Tạo folder" }).waitFor();
    await pickSource(page, dir);
    await eventually(() => itemTitles(page)).toEqual(["owl"]);
    await page.getByRole("button", { name: "Sửa title" }).click();
    await eventually(() => page.getByLabel("Thêm từ đầu tên design").inputValue()).toBe("Night");
    await page.close();
  });

  it("reads each design's dominant colour from its image", async () => {
    const dir = join(files, "colours");
    mkdirSync(dir, { recursive: true });
    // Mostly blue with a white band, mostly red with a white band: the larger area wins.
    writeFileSync(join(dir, "a.png"), pngImage(400, 300, BLUE, WHITE, 100));
    writeFileSync(join(dir, "b.png"), pngImage(30, 20, RED, WHITE, 5));
    const page = await openPage("/import");
    await pickSource(page, dir);
    await page.getByRole("button", { name: "Lấy màu Dominant 0%" }).click();
    await page.getByRole("button", { name: "Lấy màu Dominant 100%" }).waitFor();
    await eventually(() =>
      page
        .locator("[data-preview-item]")
        .evaluateAll((els) => els.map((e) => e.getAttribute("data-color"))),
    ).toEqual(["#1e429f", "#e02424"]);
    await page.close();
  });

  it("reads the same dominant colours from the back end's thumbnails as from the whole files", async () => {
    const dir = join(files, "print-size");
    mkdirSync(dir, { recursive: true });
    const W = 1500;
    const H = 1800;
    const inCircle = (x: number, y: number, cx: number, cy: number, r: number) =>
      (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
    // A flat design: a navy field with a yellow sun and red lettering bars.
    writeFileSync(
      join(dir, "flat.png"),
      pngFromPixels(W, H, (x, y) => {
        if (inCircle(x, y, 750, 700, 420)) return [0xf5, 0xc5, 0x18, 255];
        if (y > 1300 && y < 1500 && x % 120 < 90) return [0xd0, 0x21, 0x2a, 255];
        return [0x1b, 0x26, 0x4f, 255];
      }),
    );
    // A gradient sky (dark blue to a lighter blue) behind an orange mountain.
    writeFileSync(
      join(dir, "gradient.png"),
      pngFromPixels(W, H, (x, y) => {
        if (y > 1100 - Math.abs(x - 750) * 0.8) return [0xe8, 0x6a, 0x17, 255];
        const t = y / H;
        return [Math.round(20 + 20 * t), Math.round(40 + 30 * t), Math.round(110 + 40 * t), 255];
      }),
    );
    // A transparent print: a green badge with a soft edge and a black outline, nothing around.
    writeFileSync(
      join(dir, "transparent.png"),
      pngFromPixels(W, H, (x, y) => {
        const d = Math.hypot(x - 750, y - 900);
        if (d <= 480) return [0x2e, 0x9e, 0x4f, 255];
        if (d <= 500) return [0, 0, 0, 255];
        if (d <= 510) return [0, 0, 0, Math.round((255 * (510 - d)) / 10)];
        return [0, 0, 0, 0];
      }),
    );
    const colours = async (wholeFiles: boolean) => {
      const page = await openPage("/import", async (p) => {
        if (!wholeFiles) return;
        // Today's way, for comparison: the page is given each whole file instead.
        await p.route(/\/__file\/[^?]*\?size=/, async (route) => {
          const whole = route.request().url().replace(/\?.*$/, "");
          await route.fulfill({ response: await route.fetch({ url: whole }) });
        });
      });
      const asked: string[] = [];
      page.on("request", (r) => {
        if (r.url().includes("/__file/")) asked.push(new URL(r.url()).search);
      });
      await pickSource(page, dir);
      await page.getByRole("button", { name: "Lấy màu Dominant 0%" }).click();
      await page.getByRole("button", { name: "Lấy màu Dominant 100%" }).waitFor();
      const found = await page
        .locator("[data-preview-item]")
        .evaluateAll((els) =>
          els.map((e) => [e.getAttribute("data-preview-item"), e.getAttribute("data-color")]),
        );
      await page.close();
      return { found, asked };
    };
    const fromThumbnails = await colours(false);
    const fromWholeFiles = await colours(true);
    expect(fromThumbnails.found).toEqual(fromWholeFiles.found);
    expect(fromThumbnails.found).toEqual([
      ["flat", "#1b264f"],
      ["gradient", "#e86a17"],
      ["transparent", "#2e9e4f"],
    ]);
    // Each colour was read from a thumbnail of at least 64,000 pixels, not from the file.
    expect(fromThumbnails.asked).toContainEqual(expect.stringMatching(/^\?size=253&v=/));
  });

  it("shows and measures a design written again between two choices of its folder as it is now", async () => {
    const dir = join(files, "rewritten");
    mkdirSync(dir, { recursive: true });
    const design = join(dir, "tee.png");
    const DARK: [number, number, number] = [0x14, 0x14, 0x14];
    writeFileSync(design, pngImage(1500, 1800, DARK));
    const page = await openPage("/import");
    const cell = page.locator('[data-preview-item="tee"]');
    /** The middle pixel of the preview as drawn, once its image has loaded. */
    const shown = async () => (await drawn(cell.locator("img"))).rgb;
    const measure = async () => {
      await page.getByRole("button", { name: /^Lấy màu Dominant/ }).click();
      await page.getByRole("button", { name: "Lấy màu Dominant 100%" }).waitFor();
    };

    await pickSource(page, dir);
    await eventually(shown).toEqual(DARK);
    await measure();
    await eventually(() => cell.getAttribute("data-color")).toBe("#141414");

    // The seller exports the design again under its name, with the old file's times kept.
    const { atime, mtime } = statSync(design);
    writeFileSync(design, pngImage(1500, 1800, WHITE));
    utimesSync(design, atime, mtime);

    await page.getByRole("button", { name: "Quay lại" }).click();
    await page.locator("h1", { hasText: "Tạo folder" }).waitFor();
    await pickSource(page, dir);
    await eventually(shown).toEqual(WHITE);
    await measure();
    await eventually(() => cell.getAttribute("data-color")).toBe("#ffffff");
    await page.close();
  });

  it("resizes the designs one after another and stops at the first failure", async () => {
    const dir = join(files, "resize");
    mkdirSync(dir, { recursive: true });
    for (const name of ["x1", "x2", "x3"])
      writeFileSync(join(dir, `${name}.png`), pngImage(4, 4, WHITE));
    const asked: string[] = [];
    let running = 0;
    let most = 0;
    const page = await openPage("/import", (p) =>
      scriptCommands(p, {
        start_resize_images_by_local_link: async (a) => {
          asked.push(String(a.local_link));
          most = Math.max(most, ++running);
          await new Promise((r) => setTimeout(r, 200));
          running -= 1;
          return asked.length === 2
            ? { ok: false, error: "not implemented: start_resize_images_by_local_link" }
            : { ok: true, value: null };
        },
      }),
    );
    await pickSource(page, dir);
    await page.getByRole("button", { name: "Resize" }).click();
    await page.waitForFunction(() => !document.querySelector(".toolbar .spin"));
    // An absence: no third resize and no toast come after the failure.
    await page.waitForTimeout(300);
    expect(asked).toEqual([join(dir, "x1.png"), join(dir, "x2.png")]);
    expect(most).toBe(1);
    expect(await page.locator(".toast").count()).toBe(0);
    await page.close();
  });

  it.each([
    [61, [], "1 2 3", 3, 1],
    [200, [3, "next"], "1 … 3 4 5 … 7", 4, 30],
  ] as const)(
    "%i items from a CSV list page as the pager says",
    async (count, clicks, marks, page_, onPage) => {
      const image = join(files, "one.png");
      writeFileSync(image, pngImage(4, 4, WHITE));
      const csv = join(files, `list-${count}.csv`);
      const rows = Array.from(
        { length: count },
        (_, i) => `item ${String(i + 1).padStart(3, "0")},${image},#ffffff`,
      );
      writeFileSync(csv, ["title,image,color", ...rows].join("\n") + "\n");
      const page = await openPage("/import");
      await pickSource(page, csv, "CSV");
      await eventually(() => page.locator("[data-preview-item]").count()).toBe(30);
      for (const click of clicks) {
        if (click === "next") await page.getByRole("button", { name: "Trang sau" }).click();
        else await page.locator(`[data-page-mark="${click}"]`).click();
      }
      if (clicks.length === 0) await page.locator('[data-page-mark="3"]').click();
      await eventually(() =>
        page
          .locator("[data-page-mark]")
          .evaluateAll((els) => els.map((e) => e.textContent).join(" ")),
      ).toBe(marks);
      await eventually(() =>
        page.locator('[aria-current="page"][data-page-mark]').textContent(),
      ).toBe(String(page_));
      await eventually(() => page.locator("[data-preview-item]").count()).toBe(onPage);
      // A page moved to from the pager under the grid starts at the top.
      await page.locator('[data-page-mark="1"]').click();
      await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      await eventually(() => page.evaluate(() => window.scrollY)).toBeGreaterThan(0);
      await page.getByRole("button", { name: "Trang sau" }).click();
      await eventually(() => page.evaluate(() => window.scrollY)).toBe(0);
      await page.close();
    },
  );
});
