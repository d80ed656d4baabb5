// Folder detail screen, its listing views and its auto-upload panel against kestrune-testhost:
// the commands the page sends read from its /__invoke requests, absent peers scripted.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { drawn } from "./support/drawn";
import { importFolder } from "./support/folders";
import { pngImage } from "./support/png";
import {
  recordCommands,
  scriptCommands,
  startStandIn,
  testHostMissing,
  type SentCommand,
  type StandIn,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually, PAGE_DEADLINE_MS } from "./support/wait";
import { present } from "../present";
import { answerWhenReleased } from "./support/released";
import { recordToasts, shownToasts } from "./support/toasts";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the folder detail tests: ${missing}`);

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function until(what: string, probe: () => boolean, ms = PAGE_DEADLINE_MS): Promise<void> {
  const end = Date.now() + ms;
  while (!probe()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

interface Product {
  id: number;
  title: string;
  link: string;
}

describe.skipIf(missing !== null)("folder detail screen against the test host", () => {
  const session = useAppSession();
  const { invoke } = session;
  let files: string;
  let design: string;

  beforeAll(() => {
    files = mkdtempSync(join(tmpdir(), "kestrune-folder-"));
    design = join(files, "design.png");
    writeFileSync(design, pngImage(8, 6, [255, 255, 255]));
  });

  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  /** A folder of `count` designs; answers its id and its products in the screen's order. */
  const seedFolder = (note: string, count: number) =>
    importFolder<Product>(invoke, note, files, Array<string>(count).fill(design), "#ffffff");

  const setView = (value: string) =>
    invoke("plugin:store|set", { key: "DISPLAY_PRODUCTS_LIST", value });

  async function openFolder(
    id: number,
    query = "",
    prepare?: (page: Page) => Promise<unknown>,
  ): Promise<[Page, SentCommand[]]> {
    const page = await session.browser.context.newPage();
    await prepare?.(page);
    const sent = recordCommands(page);
    await page.goto(`${session.host.url}/import_processes/${id}${query}`);
    await page.locator("[data-screen=folder-detail]").waitFor();
    return [page, sent];
  }

  const named = (sent: SentCommand[], cmd: string) => sent.filter((c) => c.cmd === cmd);
  const stored = async (id: number) =>
    invoke<{ product_id: number; title: string }[]>("get_merch_metadata_by_import_progress_id", {
      import_process_id: id,
    });

  it("shows on the resize button how far the folder has come, then how many succeeded and failed", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const own = mkdtempSync(join(files, "resize-"));
    const contents: [string, Buffer | string][] = [
      ["a.png", pngImage(40, 30, [255, 255, 255])],
      ["b.png", pngImage(30, 40, [0, 0, 0])],
      ["damaged.png", "not an image"],
    ];
    const designs = contents.map(([name, data]) => {
      writeFileSync(join(own, name), data);
      return join(own, name);
    });
    const id = await invoke<number>("import_designs", {
      import_name: "Resize",
      import_path: own,
      design_params: designs.map((path, i) => ({
        images: [path],
        title: `Resize ${i + 1}`,
        color: "#ffffff",
      })),
      import_process_id: 0,
    });
    // The job's answer is held until the button has shown how far the job came, so however
    // fast the host works, the page cannot reach the end first.
    let release = () => {};
    const progressShown = new Promise<null>((resolve) => (release = () => resolve(null)));
    const [page] = await openFolder(id, "", async (p) => {
      await recordToasts(p);
      await p.route("**/__invoke", async (route) => {
        const body = route.request().postDataJSON() as SentCommand | null;
        if (body?.cmd !== "start_resize_images_by_import_process_id") return route.fallback();
        const response = await route.fetch({ timeout: 0 });
        await progressShown;
        return route.fulfill({ response });
      });
    });
    await page.getByTestId("product-count").filter({ hasText: "3" }).waitFor();
    const button = page.getByRole("button", { name: "Resize ảnh", exact: true });
    await button.click();
    await eventually(() => button.textContent()).toMatch(/^[0-3]\/3$/);
    release();
    await page
      .locator(".toast-description", { hasText: "Thành công: 2 file, lỗi: 1 file" })
      .waitFor();
    await eventually(() => shownToasts(page)).toContain("Resize ảnh hoàn tất");
    await button.and(page.locator("[aria-busy=false]")).waitFor();
    await page.close();
  }, 60_000);

  it("removes watermarks in parallel groups of 3 through tooltip-named icon buttons", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id, products] = await seedFolder("Seven", 7);
    const standIn = await startStandIn();
    try {
      const [page, sent] = await openFolder(id);
      const answers: { ok: boolean; error?: unknown }[] = [];
      page.on("response", async (res) => {
        if (
          (res.request().postDataJSON() as SentCommand | null)?.cmd ===
          "remove_watermark_for_products"
        )
          answers.push((await res.json()) as { ok: boolean; error?: unknown });
      });
      await page.getByTestId("product-count").filter({ hasText: "7" }).waitFor();
      for (const name of ["Tạo mockup", "Xoá watermark", "Resize ảnh"]) {
        await eventually(() => page.getByRole("button", { name, exact: true }).count()).toBe(1);
      }
      await page.getByRole("button", { name: "Xoá watermark", exact: true }).click();
      await until(
        "three watermark requests",
        () => named(sent, "remove_watermark_for_products").length === 3,
      );
      const groups = named(sent, "remove_watermark_for_products").map(
        (c) => c.args.product_ids as number[],
      );
      expect(groups.map((g) => g.length)).toEqual([3, 3, 1]);
      expect(groups.flat()).toEqual(products.map((p) => p.id));
      await until("the three answers", () => answers.length === 3, 30_000);
      await page
        .getByRole("button", { name: "Xoá watermark", exact: true })
        .and(page.locator("[aria-busy=false]"))
        .waitFor();
      // Every group reaches the back end, and through it the upload server.
      expect(answers.filter((a) => !a.ok)).toEqual([]);
      const removals = (await standIn.requests()).filter(
        (r) => r.path === "/api/v1/remove_watermark",
      );
      expect(removals).toHaveLength(7);
      const after = await invoke<{ removed_watermark: boolean }[]>(
        "get_products_by_import_process",
        { import_process_id: id },
      );
      expect(after.every((p) => p.removed_watermark)).toBe(true);
      await page.close();
    } finally {
      await standIn.stop();
    }
  });

  it("shows each product's own design through a thumbnail of the size drawn, captioned with the design's size", async () => {
    const red = join(files, "red-print.png");
    const blue = join(files, "blue-print.png");
    writeFileSync(red, pngImage(900, 1080, [0xd0, 0x21, 0x2a]));
    writeFileSync(blue, pngImage(1080, 900, [0x1e, 0x42, 0x9f]));
    const id = await invoke<number>("import_designs", {
      import_name: "Prints",
      import_path: files,
      design_params: [
        { images: [red], title: "Red print", color: "#ffffff" },
        { images: [blue], title: "Blue print", color: "#ffffff" },
      ],
      import_process_id: 0,
    });
    const products = await invoke<Product[]>("get_products_by_import_process", {
      import_process_id: id,
    });
    const idOf = (link: string) => products.find((p) => p.link === link)?.id;
    const cases: [string, number[], string][] = [
      [red, [0xd0, 0x21, 0x2a], "900x1080"],
      [blue, [0x1e, 0x42, 0x9f], "1080x900"],
    ];

    /** A thumbnail's address: the file, the size asked and the screen's reading of its files. */
    const thumbnailOf = (link: string, side: number) =>
      expect.stringMatching(
        new RegExp(`^/__file/${encodeURIComponent(link)}\\?size=${side}&v=[\\w-]+$`),
      ) as string;

    await setView("DISPLAY_PRODUCT_LIST");
    let [page] = await openFolder(id);
    const ratio = await page.evaluate(() => window.devicePixelRatio);
    for (const [link, rgb] of cases) {
      const cell = page.locator(`img[src^="/__file/${encodeURIComponent(link)}?"]`);
      await eventually(() => drawn(cell)).toEqual({
        src: thumbnailOf(link, Math.ceil(36 * ratio)),
        shorterSide: Math.ceil(36 * ratio),
        rgb,
      });
    }
    await page.close();

    await setView("DISPLAY_PRODUCT_METADATA_MERCH");
    [page] = await openFolder(id);
    for (const [link, rgb, size] of cases) {
      const card = page.locator(`.metadata-card[data-product-id="${idOf(link)}"]`);
      await eventually(() => drawn(card.locator(".card-design img"))).toEqual({
        src: thumbnailOf(link, Math.ceil(220 * ratio)),
        shorterSide: Math.ceil(220 * ratio),
        rgb,
      });
      await card.locator(".card-caption", { hasText: `${link} (${size})` }).waitFor();
    }
    await page.close();
  });

  it("keeps the chosen view in the store and opens the folder on it again", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id] = await seedFolder("Views", 2);
    const [page] = await openFolder(id);
    await page.getByRole("combobox", { name: "Chọn hiển thị" }).click();
    await page.getByRole("option", { name: "Danh sách Mockups" }).click();
    await page
      .locator('[data-display="DISPLAY_PRODUCT_METADATA_TIKTOKSHOP"] .metadata-card')
      .first()
      .waitFor();
    await expect(invoke("plugin:store|get", { key: "DISPLAY_PRODUCTS_LIST" })).resolves.toBe(
      "DISPLAY_PRODUCT_METADATA_TIKTOKSHOP",
    );
    await page.reload();
    await page
      .locator('[data-display="DISPLAY_PRODUCT_METADATA_TIKTOKSHOP"] .metadata-card')
      .first()
      .waitFor();
    await page.close();
  });

  it("a filter that leaves fewer pages moves a later page to the last one, and the address follows", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_MERCH");
    const [id, products] = await seedFolder("Filtered", 60);
    for (const p of products.slice(0, 3))
      await invoke("toggle_merch_uploaded", { product_id: p.id, merch_uploaded: true });
    const [page] = await openFolder(id, "?page=1");
    await page.locator(".pager-status", { hasText: "2 / 3" }).waitFor();
    await page.getByRole("button", { name: "Lọc (60 kết quả)" }).click();
    await page.getByRole("combobox", { name: "Lọc (" }).click();
    await page.getByRole("option", { name: "Merch đã upload" }).click();
    await page.getByRole("button", { name: "Lọc (3 kết quả)" }).waitFor();
    await page.keyboard.press("Escape");
    await page.locator(".pager-status", { hasText: "1 / 1" }).waitFor();
    await page.waitForURL(/[?&]page=0(&|$)/);
    const shown = async () =>
      (
        await page
          .locator(".metadata-card")
          .evaluateAll((els) => els.map((e) => Number(e.getAttribute("data-product-id"))))
      ).sort();
    await eventually(shown).toEqual(
      products
        .slice(0, 3)
        .map((p) => p.id)
        .sort(),
    );
    await page.close();
  });

  it("the missing AI key warning over the bulk AI dialog is the one dialog assistive technology sees", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id] = await seedFolder("No keys", 1);
    const [page] = await openFolder(id);
    await page.getByTestId("product-count").filter({ hasText: "1" }).waitFor();
    await page.getByRole("button", { name: "Tạo thông tin bằng AI", exact: true }).click();
    await page.getByRole("dialog", { name: "Thiếu cài đặt AI API Key" }).waitFor();
    await eventually(() => page.getByRole("dialog").count()).toBe(1);
    await page.getByRole("dialog").getByRole("button", { name: "Close" }).click();
    await page.getByRole("dialog", { name: "Tạo thông tin bằng AI" }).waitFor();
    await eventually(() => page.getByRole("dialog").count()).toBe(1);
    await page.close();
  });

  describe("Merch listing saves", () => {
    const titleField = (page: Page) => page.getByPlaceholder("Nhập title").first();

    it("creates the record on the first pause and updates it on the next", async () => {
      await setView("DISPLAY_PRODUCT_METADATA_MERCH");
      const [id] = await seedFolder("Merch one", 1);
      const [page, sent] = await openFolder(id);
      await titleField(page).pressSequentially("Hello");
      await until("the create", () => named(sent, "create_merch_metadata").length === 1);
      await eventually(async () => (await stored(id)).length).toBe(1);
      await titleField(page).press("End");
      await titleField(page).pressSequentially("!");
      await until("the update", () => named(sent, "update_merch_metadata").length === 1);
      await eventually(async () => (await stored(id)).map((r) => r.title)).toEqual(["Hello!"]);
      expect(named(sent, "create_merch_metadata").map((c) => c.args.title_value)).toEqual([
        "Hello",
      ]);
      await page.close();
    });

    it("a save that comes while the create is unanswered waits for it and then updates", async () => {
      await setView("DISPLAY_PRODUCT_METADATA_MERCH");
      const [id] = await seedFolder("Merch held", 1);
      const events: string[] = [];
      const [page, sent] = await openFolder(id, "", async (p) => {
        await p.route("**/__invoke", async (route) => {
          const cmd = (route.request().postDataJSON() as SentCommand | null)?.cmd;
          if (cmd === "create_merch_metadata") {
            await sleep(2000);
            events.push("create answered");
          }
          if (cmd === "update_merch_metadata") events.push("update sent");
          return route.fallback();
        });
      });
      await titleField(page).press("A");
      await until("the create", () => named(sent, "create_merch_metadata").length === 1);
      await titleField(page).press("B");
      await until("the update", () => events.includes("update sent"));
      expect(events).toEqual(["create answered", "update sent"]);
      await eventually(async () => (await stored(id)).map((r) => r.title)).toEqual(["AB"]);
      expect(named(sent, "create_merch_metadata")).toHaveLength(1);
      expect(named(sent, "update_merch_metadata")).toHaveLength(1);
      await page.close();
    });
  });

  it("a redraw after a filter change keeps the saved text and record, so the next pause updates", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_MERCH");
    const [id] = await seedFolder("Redraw", 2);
    const [page, sent] = await openFolder(id);
    const title = page.getByPlaceholder("Nhập title").first();
    const created = page.waitForResponse(
      (res) =>
        (res.request().postDataJSON() as SentCommand | null)?.cmd === "create_merch_metadata",
    );
    await title.fill("Hi");
    await created;
    // Filtering every row out and back in draws the cards anew from their rows.
    await page.getByRole("button", { name: "Lọc (2 kết quả)" }).click();
    await page.getByRole("combobox", { name: "Lọc (" }).click();
    await page.getByRole("option", { name: "Merch đã upload" }).click();
    await page.locator(".metadata-card").first().waitFor({ state: "detached" });
    await page.getByRole("combobox", { name: "Lọc (" }).click();
    await page.getByRole("option", { name: "Tất cả" }).click();
    await page.locator(".metadata-card").first().waitFor();
    await page.keyboard.press("Escape");
    const card = page.locator(".metadata-card", {
      has: page.locator('input[placeholder="Nhập title"]:not([value=""])'),
    });
    await eventually(() => card.getByPlaceholder("Nhập title").inputValue()).toBe("Hi");
    await card.getByPlaceholder("Nhập title").fill("Hi!");
    await until("the update", () => named(sent, "update_merch_metadata").length === 1);
    expect(named(sent, "create_merch_metadata")).toHaveLength(1);
    await eventually(async () => (await stored(id)).map((r) => r.title)).toEqual(["Hi!"]);
    await page.close();
  });

  it("warns about a Merch title over 60 characters and still saves it", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_MERCH");
    const [id] = await seedFolder("Long title", 1);
    const [page, sent] = await openFolder(id);
    const long = "x".repeat(61);
    await page.getByPlaceholder("Nhập title").fill(long);
    await page.getByText("Title phải có độ dài không lớn hơn 60 ký tự.").waitFor();
    await eventually(() => page.getByText("Title (61/60)").count()).toBe(1);
    await until("the save", () => named(sent, "create_merch_metadata").length === 1);
    expect(named(sent, "create_merch_metadata")[0]?.args.title_value).toBe(long);
    await page.close();
  });

  it("the TikTok Shop view ignores typing, saves AI texts, and shows 6 thumbnails and a + tile", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_TIKTOKSHOP");
    const images = Array.from({ length: 9 }, () => design);
    const id = await invoke<number>("import_designs", {
      import_name: "Tiktok",
      import_path: files,
      design_params: [{ images, title: "Nine", color: "#000000" }],
      import_process_id: 0,
    });
    const [page, sent] = await openFolder(id, "", (p) =>
      scriptCommands(p, {
        gen_tiktokshop_metadata: () => ({
          ok: true,
          value: {
            title: "AI name",
            brand: "AI brand",
            category: "Tops",
            product_description_generator: "Soft",
          },
        }),
      }),
    );
    await page.locator(".thumbnail").first().waitFor();
    await eventually(() => page.locator(".thumbnail").count()).toBe(6);
    await eventually(() => page.locator(".thumbnail-more").textContent()).toBe("+3");
    await page.getByPlaceholder("Category").pressSequentially("abc");
    // An absence: typing gets time to show and save, which it must not.
    await sleep(800);
    expect(await page.getByPlaceholder("Category").inputValue()).toBe("");
    expect(sent.filter((c) => c.cmd.endsWith("_tiktokshop_metadata"))).toEqual([]);
    await page.getByRole("button", { name: "AI", exact: true }).click();
    await until("the save", () => named(sent, "create_tiktokshop_metadata").length === 1);
    expect(named(sent, "gen_tiktokshop_metadata")[0]?.args).toMatchObject({
      ai_prompt_id: 8,
      additional_info: "",
    });
    expect(named(sent, "create_tiktokshop_metadata")[0]?.args).toMatchObject({
      title: "AI name",
      brand: "AI brand",
      category: "Tops",
      product_description_generator: "Soft",
    });
    await eventually(() => page.getByPlaceholder("Category").inputValue()).toBe("Tops");
    await page.close();
  });

  describe("a card's AI answer", () => {
    const HAND = {
      title_value: "Hand title",
      bullet1: "Hand bullet 1",
      bullet2: "Hand bullet 2",
      description: "Hand section",
      brand: "Hand brand",
    };
    const TITLE_ONLY = { title: "AI title", bullet_1: "", bullet_2: "", section: "", brand: "" };
    const kept = {
      bullet1: HAND.bullet1,
      bullet2: HAND.bullet2,
      description: HAND.description,
      brand: HAND.brand,
    };

    /** A folder of one product whose Merch listing was written by hand. */
    async function handWritten(note: string): Promise<[number, number]> {
      await setView("DISPLAY_PRODUCT_METADATA_MERCH");
      const [id, products] = await seedFolder(note, 1);
      const productId = present(products[0], "the product").id;
      await invoke("create_merch_metadata", { product_id: productId, ...HAND });
      return [id, productId];
    }

    const merchListing = async (productId: number) =>
      invoke<Record<string, unknown> | null>("get_merch_metadata", { product_id: productId });

    it("replaces the texts it gives and keeps the ones it leaves empty", async () => {
      const [id, productId] = await handWritten("Partial answer");
      const [page] = await openFolder(id, "", (p) =>
        scriptCommands(p, { gen_merch_metadata: () => ({ ok: true, value: TITLE_ONLY }) }),
      );
      const title = page.getByPlaceholder("Nhập title");
      await eventually(() => title.inputValue()).toBe("Hand title");
      await page.getByRole("button", { name: "AI", exact: true }).click();
      await eventually(() => title.inputValue()).toBe("AI title");
      await eventually(() => merchListing(productId)).toMatchObject({ title: "AI title", ...kept });
      expect(await page.getByPlaceholder("Nhập brand").inputValue()).toBe("Hand brand");
      expect(await page.getByPlaceholder("Nhập section").inputValue()).toBe("Hand section");
      await page.close();
    });

    it("that comes after the seller typed in the card is held, not saved, until the seller applies it", async () => {
      const [id, productId] = await handWritten("Typed meanwhile");
      const late = answerWhenReleased(TITLE_ONLY);
      const [page, sent] = await openFolder(id, "", async (p) => {
        await recordToasts(p);
        await scriptCommands(p, { gen_merch_metadata: late.answer });
      });
      const title = page.getByPlaceholder("Nhập title");
      await eventually(() => title.inputValue()).toBe("Hand title");
      await page.getByRole("button", { name: "AI", exact: true }).click();
      await until("the generation request", () => named(sent, "gen_merch_metadata").length === 1);
      await title.fill("Typed meanwhile");
      await eventually(async () => (await merchListing(productId))?.title).toBe("Typed meanwhile");

      late.release();
      const applyButton = page.getByRole("button", { name: "Áp dụng thông tin AI" });
      await applyButton.waitFor();
      await eventually(() => shownToasts(page)).toContain("Thông tin AI chưa được áp dụng");
      // An absence: the held answer gets time to be saved or shown, which it must not.
      await sleep(800);
      expect(sent.filter((c) => JSON.stringify(c.args).includes("AI title"))).toEqual([]);
      expect(await title.inputValue()).toBe("Typed meanwhile");
      expect((await merchListing(productId))?.title).toBe("Typed meanwhile");

      await applyButton.click();
      await eventually(() => merchListing(productId)).toMatchObject({ title: "AI title", ...kept });
      await eventually(() => title.inputValue()).toBe("AI title");
      await applyButton.waitFor({ state: "detached" });
      await page.close();
    });

    it("asked in the Merch view goes into no other view's listing, and waits for the Merch card", async () => {
      const [id, productId] = await handWritten("Other view");
      const late = answerWhenReleased(TITLE_ONLY);
      const [page, sent] = await openFolder(id, "", async (p) => {
        await recordToasts(p);
        await scriptCommands(p, { gen_merch_metadata: late.answer });
      });
      const chooseView = async (name: string, display: string) => {
        await page.getByRole("combobox", { name: "Chọn hiển thị" }).click();
        await page.getByRole("option", { name }).click();
        await page.locator(`[data-display="${display}"] .metadata-card`).waitFor();
      };
      const title = page.getByPlaceholder("Nhập title");
      await eventually(() => title.inputValue()).toBe("Hand title");
      await page.getByRole("button", { name: "AI", exact: true }).click();
      await until("the generation request", () => named(sent, "gen_merch_metadata").length === 1);
      await chooseView("Danh sách Metadata TeePublic", "DISPLAY_PRODUCT_METADATA_TEEPUBLIC");

      late.release();
      await eventually(() => shownToasts(page)).toContain("Thông tin AI chưa được áp dụng");
      // An absence: the answer gets time to reach the TeePublic card or any listing.
      await sleep(800);
      expect(await title.inputValue()).toBe("");
      expect(sent.filter((c) => /^(create|update)_/.test(c.cmd))).toEqual([]);

      await chooseView("Danh sách Metadata Merch", "DISPLAY_PRODUCT_METADATA_MERCH");
      await eventually(() => title.inputValue()).toBe("Hand title");
      await page.getByRole("button", { name: "Áp dụng thông tin AI" }).click();
      await eventually(() => merchListing(productId)).toMatchObject({ title: "AI title", ...kept });
      await eventually(() => title.inputValue()).toBe("AI title");
      await expect(invoke("get_teepublic_metadata", { product_id: productId })).resolves.toBeNull();
      await page.close();
    });
  });

  it("opens on the address page and never renames another product when the page changes", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_REDBUBBLE");
    const [id, products] = await seedFolder("Many", 76);
    const [page, sent] = await openFolder(id, "?page=2");
    const cards = page.locator(".metadata-card");
    await eventually(() =>
      cards.evaluateAll((els) => els.map((e) => Number(e.getAttribute("data-product-id")))),
    ).toEqual(products.slice(50, 75).map((p) => p.id));

    const first = present(products[50], "the 51st product");
    await page.getByLabel("Design Name").first().fill("Renamed");
    await page.getByRole("button", { name: "Back" }).click();
    await page.waitForURL(/page=1/);
    await until("the title save", () => named(sent, "update_product_title").length > 0);
    // An absence: a rename of another product would have been sent by now.
    await sleep(600);
    expect(named(sent, "update_product_title").map((c) => c.args)).toEqual([
      { product_id: first.id, new_title: "Renamed" },
    ]);
    // The rename was sent, perhaps not yet answered.
    const renamed = async () =>
      (await invoke<Product[]>("get_products_by_import_process", { import_process_id: id }))
        .filter((p) => p.title === "Renamed")
        .map((p) => p.id);
    await eventually(renamed).toEqual([first.id]);
    await page.close();
  });

  describe("auto-upload panel", () => {
    let standIn: StandIn | undefined;
    afterAll(async () => {
      await standIn?.stop();
    });

    const PROFILE = {
      id: 1,
      name: "Shop A",
      antidetect_profile_id: "abc",
      antidetect_name: "genlogin",
    };

    async function openWithScript(
      id: number,
      batch: (attempt: number) => string | null,
    ): Promise<[Page, SentCommand[]]> {
      let attempts = 0;
      return openFolder(id, "", async (p) => {
        await p.clock.install();
        await scriptCommands(p, {
          query_antidetect_profiles: () => ({ ok: true, value: [PROFILE] }),
          start_antidetect_profile: () => ({
            ok: true,
            value: { port: "9222", driver_path: null },
          }),
          upload_import_process_to_teepublic: () => {
            const error = batch(attempts++);
            return error === null ? { ok: true, value: null } : { ok: false, error };
          },
        });
      });
    }

    async function startRun(page: Page) {
      await page.getByRole("button", { name: "Autoupload" }).click();
      await page.getByTestId("profile-picker").click();
      await page.getByRole("option", { name: "[genlogin] Shop A" }).click();
      await page.getByRole("button", { name: "Upload sản phẩm" }).click();
    }

    it("is absent while the upload server is unavailable and shows with the next successful check", async () => {
      await setView("DISPLAY_PRODUCT_LIST");
      const [id] = await seedFolder("Panel", 1);
      const [page] = await openWithScript(id, () => null);
      await page.getByTestId("product-count").filter({ hasText: "1" }).waitFor();
      // An absence: the first failed check gets time to show a panel that must not come.
      await sleep(300);
      expect(await page.getByTestId("auto-upload").count()).toBe(0);
      standIn = await startStandIn();
      await page.clock.runFor(10_000);
      await page.getByTestId("auto-upload").waitFor();
      // In a narrow window the panel moves under the counters instead of off the edge.
      await page.setViewportSize({ width: 600, height: 800 });
      const box = await page.getByRole("button", { name: "Autoupload" }).boundingBox();
      expect(box && box.x >= 0 && box.x + box.width <= 600).toBe(true);
      await page.close();
    });

    it("retries a failed batch three times, 60 s apart, without starting the profile again", async () => {
      standIn ??= await startStandIn();
      const [id] = await seedFolder("Retry", 2);
      const [page, sent] = await openWithScript(id, () => "boom");
      await page.getByTestId("auto-upload").waitFor();
      let answered = 0;
      page.on("requestfinished", (request) => {
        const cmd = (request.postDataJSON() as SentCommand | null)?.cmd;
        if (cmd === "upload_import_process_to_teepublic") answered += 1;
      });
      const batches = () => named(sent, "upload_import_process_to_teepublic").length;
      try {
        // The clock stands still from here, so that only the test's steps count towards the
        // 60 s and not how long the machine takes between them.
        await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 5_000);
        await startRun(page);
        await until("the first try", () => batches() === 1);
        for (const expected of [2, 3, 4]) {
          // The next try is timed from the failed answer, so the clock moves only after it.
          await until(`answer ${expected - 1}`, () => answered === expected - 1);
          await page.clock.runFor(59_000);
          // An absence: no try may come before the full 60 s.
          await sleep(200);
          expect(batches()).toBe(expected - 1);
          await page.clock.runFor(1_000);
          await until(`try ${expected}`, () => batches() === expected);
        }
        await page
          .locator(".toast-title", { hasText: "Tải lên thất bại sau nhiều lần thử." })
          .waitFor();
        await page.clock.runFor(120_000);
        // An absence: no fifth try comes.
        await sleep(200);
        expect(batches()).toBe(4);
      } finally {
        // The clock is the whole browser context's: the suite's later pages need it running.
        await page.clock.resume();
      }
      expect(named(sent, "start_antidetect_profile").map((c) => c.args)).toEqual([
        { antidetect_profile_id: "abc" },
      ]);
      for (const call of named(sent, "upload_import_process_to_teepublic")) {
        expect(call.args).toMatchObject({
          import_process_id: id,
          port: "9222",
          driver_path: "",
          antidetect_name: "",
          antidetect_profile_id: "abc",
          number_of_upload_product: 5,
        });
      }
      await page.close();
    });

    it("ends at once on the account limit", async () => {
      standIn ??= await startStandIn();
      const [id] = await seedFolder("Limit", 1);
      const [page, sent] = await openWithScript(id, () => "Account đạt giới hạn");
      await page.getByTestId("auto-upload").waitFor();
      await startRun(page);
      await page
        .locator(".toast-title", { hasText: "Tài khoản đạt giới hạn đăng sản phẩm hằng ngày!" })
        .waitFor();
      await page.clock.runFor(240_000);
      // An absence: no second batch comes after the limit.
      await sleep(200);
      expect(named(sent, "upload_import_process_to_teepublic")).toHaveLength(1);
      await page.close();
    });
  });
});
