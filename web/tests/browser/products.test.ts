// Product list and product detail against kestrune-testhost: products seeded through an
// import, the commands the page sends read from its /__invoke requests, rows read back
// through the host.
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import {
  invoke as hostInvoke,
  recordCommands,
  scriptCommands,
  testHostMissing,
  type SentCommand,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually, PAGE_DEADLINE_MS } from "./support/wait";
import { present } from "../present";
import { answerWhenReleased } from "./support/released";
import { recordToasts, shownToasts } from "./support/toasts";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the product screen tests: ${missing}`);

const ISO_UTC = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function until<T>(
  what: string,
  probe: () => T | undefined,
  ms = PAGE_DEADLINE_MS,
): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = probe();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(25);
  }
}

const named = <T extends SentCommand>(sent: T[], ...cmds: string[]) =>
  sent.filter((c) => cmds.includes(c.cmd));

describe.skipIf(missing !== null)("product screens against the test host", () => {
  const session = useAppSession();
  const { openPage } = session;
  let folderId = 0;
  let seq = 0;

  beforeAll(async () => {
    folderId = await invoke<number>("import_designs", {
      import_name: "Shop",
      import_path: "/designs",
      design_params: [],
      import_process_id: 0,
    });
  });

  function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}) {
    return hostInvoke<T>(session.browser.context.request, session.host, cmd, args);
  }

  /** A fresh product of its own (no marketplace rows yet). */
  async function seedProduct(color = "#1e429f"): Promise<number> {
    seq += 1;
    const title = `Design ${seq}`;
    await invoke("import_designs", {
      import_name: "Shop",
      import_path: "/designs",
      import_process_id: folderId,
      design_params: [{ images: [`/designs/${seq}.png`], title, color }],
    });
    const products = await invoke<{ id: number; title: string }[]>(
      "get_products_by_import_process",
      { import_process_id: folderId },
    );
    return present(
      products.find((p) => p.title === title),
      `the product ${title}`,
    ).id;
  }

  /** Opens a product on a marketplace tab and waits until the tab's row has been read. */
  async function openTab(
    id: number,
    tab: "Merch" | "TeePublic" | "RedBubble",
    prepare?: (page: Page) => unknown,
  ) {
    const page = await openPage(`/products/${id}`, prepare);
    const sent = recordCommands(page);
    if (tab !== "Merch") await page.getByRole("tab", { name: tab }).click();
    await page.locator(".market-tab input:not([disabled])").first().waitFor();
    return { page, sent };
  }

  it("searches with the button only: first quote doubled, no tags, one calendar year up to now", async () => {
    await seedProduct();
    const page = await openPage("/products");
    await page.locator("[data-row]").first().waitFor();
    // Counted from here: the list's first reading is no search.
    const sent = recordCommands(page);
    const field = page.getByPlaceholder("Nhập tên design mà bạn muốn tìm kiếm");
    await eventually(() => page.evaluate(() => document.activeElement?.id)).toBe("product-search");
    await field.fill("it's o'clock");
    await field.press("Enter");
    // An absence: a search on Enter would have been sent by now.
    await sleep(400);
    expect(named(sent, "query_products")).toEqual([]);

    const clickedAt = Date.now();
    await page.getByRole("button", { name: "Tìm kiếm" }).click();
    const query = await until("query_products", () => named(sent, "query_products")[0]);
    const seenAt = Date.now();
    expect(query.args).toMatchObject({ search_term: "it''s o'clock", tag_ids: [] });
    const { from_created_at: from, to_created_at: to } = query.args as {
      from_created_at: string;
      to_created_at: string;
    };
    expect(from).toMatch(ISO_UTC);
    expect(to).toMatch(ISO_UTC);
    // "Now" is when the button was pressed: between the click and the query's arrival here.
    expect(Date.parse(to)).toBeGreaterThanOrEqual(clickedAt - 1_000);
    expect(Date.parse(to)).toBeLessThanOrEqual(seenAt + 1_000);
    expect(from).toBe(`${Number(to.slice(0, 4)) - 1}${to.slice(4)}`);
    await page.close();
  });

  it("a search from a later page that finds fewer pages shows the last page", async () => {
    await invoke("import_designs", {
      import_name: "Many",
      import_path: "/designs",
      import_process_id: 0,
      design_params: Array.from({ length: 30 }, (_, i) => ({
        images: [`/designs/many-${i}.png`],
        title: `Many ${i}`,
        color: "#ffffff",
      })),
    });
    await invoke("import_designs", {
      import_name: "Needle",
      import_path: "/designs",
      import_process_id: 0,
      design_params: [
        { images: ["/designs/needle.png"], title: "Needle in the list", color: "#ffffff" },
      ],
    });
    const page = await openPage("/products");
    await page.locator("[data-row]").first().waitFor();
    await page.getByRole("button", { name: "Next" }).click();
    await page.locator(".pager-status", { hasText: /^2 \/ / }).waitFor();
    await page.getByPlaceholder("Nhập tên design mà bạn muốn tìm kiếm").fill("Needle");
    await page.getByRole("button", { name: "Tìm kiếm" }).click();
    await page.locator(".pager-status", { hasText: "1 / 1" }).waitFor();
    await eventually(() => page.locator("[data-row]").allTextContents()).toEqual([
      expect.stringContaining("Needle in the list"),
    ]);
    await page.close();
  });

  it("shows the empty state only when nothing is listed without a keyword", async () => {
    const page = await openPage("/products", (p) =>
      scriptCommands(p, { query_products: () => ({ ok: true, value: [] }) }),
    );
    await page.getByText("Danh sách design trống,").waitFor();
    await page.getByPlaceholder("Nhập tên design mà bạn muốn tìm kiếm").fill("nothing");
    await page.getByRole("button", { name: "Tìm kiếm" }).click();
    await page.getByText("Danh sách design trống,").waitFor({ state: "detached" });
    // An absence, read once the empty state that holds the link is gone.
    expect(await page.getByRole("link", { name: "Tạo folder mới" }).count()).toBe(0);
    await page.close();
  });

  it("sends the Thông tin title on every keystroke and the header follows it", async () => {
    const id = await seedProduct();
    const page = await openPage(`/products/${id}`);
    const sent = recordCommands(page);
    await page.locator("h1", { hasText: `Design ${seq}` }).waitFor();
    await page.getByRole("button", { name: "Thông tin", exact: true }).click();
    const field = page.getByPlaceholder("Nhập title");
    await field.fill("");
    await field.pressSequentially("Cat");
    await until("three title saves", () =>
      named(sent, "update_products").length === 4 ? true : undefined,
    );
    expect(named(sent, "update_products").map((c) => c.args)).toEqual(
      ["", "C", "Ca", "Cat"].map((t) => ({ product_ids: [id], new_title: t })),
    );
    await eventually(() => page.locator("h1").textContent()).toBe("Cat");
    await page.close();
  });

  it("makes three fast Redbubble keystrokes one save, 500 ms after the last", async () => {
    const id = await seedProduct();
    const { page, sent } = await openTab(id, "RedBubble", (p) => p.clock.install());
    const saves = () => named(sent, "create_redbubble_metadata", "update_redbubble_metadata");
    try {
      // The page's clock stands still from here and moves only as far as the test moves it.
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 5_000);
      const field = page.getByPlaceholder("Nhập title");
      // Each keystroke comes 300 ms after the one before: inside the quiet time, which starts anew.
      for (const key of ["a", "b", "c"]) {
        if (key !== "a") await page.clock.runFor(300);
        await field.press(key);
      }
      await page.clock.runFor(499);
      // An absence: 499 ms after the last keystroke nothing may have been saved yet.
      await sleep(300);
      expect(saves()).toEqual([]);
      await page.clock.runFor(1);
      const save = await until("the save", () => named(sent, "create_redbubble_metadata")[0]);
      expect(save.args).toEqual({
        product_id: id,
        title: "abc",
        tags: "",
        description: "",
        width: 0,
        height: 0,
      });
      await page.clock.runFor(2_000);
      // An absence: no second save follows.
      await sleep(300);
      expect(saves()).toHaveLength(1);
    } finally {
      // The clock is the whole browser context's: the suite's later pages need it running.
      await page.clock.resume();
    }
    await page.close();
  });

  it("warns about a 61-character Merch title and saves it all the same", async () => {
    const id = await seedProduct();
    const { page } = await openTab(id, "Merch");
    const title = "x".repeat(61);
    await page.getByPlaceholder("Nhập title").fill(title);
    await page.getByText("Title phải có độ dài không lớn hơn 60 ký tự.").waitFor();
    await page.getByText("Design title * (61/60)").waitFor();
    const row = await pollRow(id, (r) => r?.title === title);
    expect(row).toMatchObject({ title });
    await page.close();
  });

  async function pollRow(id: number, done: (row: Record<string, unknown> | null) => boolean) {
    const end = Date.now() + 10_000;
    for (;;) {
      const row = await invoke<Record<string, unknown> | null>("get_merch_metadata", {
        product_id: id,
      });
      if (done(row)) return row;
      if (Date.now() > end) throw new Error(`the Merch row never matched: ${JSON.stringify(row)}`);
      await sleep(100);
    }
  }

  it("waits for an unanswered Merch create and then updates the row it made", async () => {
    const id = await seedProduct();
    const { page, sent } = await openTab(id, "Merch", (p) =>
      p.route("**/__invoke", async (route) => {
        const body = route.request().postDataJSON() as SentCommand | null;
        if (body?.cmd !== "create_merch_metadata") return route.fallback();
        const response = await route.fetch();
        await sleep(2000);
        return route.fulfill({ response });
      }),
    );
    const field = page.getByPlaceholder("Nhập title");
    await field.pressSequentially("a");
    await until("the create", () => named(sent, "create_merch_metadata")[0]);
    await field.pressSequentially("b");
    await until("the update", () => named(sent, "update_merch_metadata")[0]);
    const saves = named(sent, "create_merch_metadata", "update_merch_metadata");
    const empty = {
      bullet1: "",
      bullet2: "",
      description: "",
      brand: "",
      color: "",
      design_width: 0,
      design_height: 0,
    };
    expect(saves.map((c) => [c.cmd, c.args])).toEqual([
      ["create_merch_metadata", { product_id: id, title_value: "a", ...empty }],
      ["update_merch_metadata", { product_id: id, title_value: "ab", ...empty }],
    ]);
    await pollRow(id, (r) => r?.title === "ab");
    const rows = await invoke<{ product_id: number }[]>(
      "get_merch_metadata_by_import_progress_id",
      { import_process_id: folderId },
    );
    expect(rows.filter((r) => r.product_id === id)).toHaveLength(1);
    await page.close();
  });

  it("sends a scheduled save when the tab is left before its quiet time", async () => {
    const id = await seedProduct();
    const { page, sent } = await openTab(id, "RedBubble");
    await page.getByPlaceholder("Nhập Tags").fill("cat,dog");
    await page.getByRole("tab", { name: "Merch" }).click();
    const save = await until("the save", () => named(sent, "create_redbubble_metadata")[0]);
    expect(save.args).toMatchObject({ product_id: id, tags: "cat,dog" });
    await page.close();
  });

  it.each([
    [
      "RedBubble",
      "gen_redbubble_metadata",
      { title: "T", tags: ["a", "b"], description: "D" },
      "create_redbubble_metadata",
      { title: "T", tags: "a,b", description: "D" },
    ],
    [
      "TeePublic",
      "gen_teepublic_metadata",
      { title: "T", main_tag: "m", supporting_tags: ["a", "b"], description: "D" },
      "create_teepublic_metadata",
      { title: "T", main_tag: "m", supporting_tags: "a, b", description: "D" },
    ],
    [
      "Merch",
      "gen_merch_metadata",
      { title: "T", brand: "B", bullet_1: "1", bullet_2: "2", section: "S" },
      "create_merch_metadata",
      {
        title_value: "T",
        brand: "B",
        bullet1: "1",
        bullet2: "2",
        description: "S",
        color: "#1e429f",
      },
    ],
  ] as const)(
    "applies a %s generation at once when auto-save is on",
    async (tab, gen, answer, save, args) => {
      await invoke("plugin:store|set", { key: "aiPromptAutoSave", value: "true" });
      const id = await seedProduct();
      const { page, sent } = await openTab(id, tab, (p) =>
        scriptCommands(p, { [gen]: () => ({ ok: true, value: answer }) }),
      );
      await page.getByRole("button", { name: "Tạo thông tin bằng AI" }).click();
      const saved = await until("the save", () => named(sent, save)[0]);
      expect(saved.args).toEqual({ product_id: id, ...args });
      expect(named(sent, gen)[0]?.args).toEqual({
        product_id: id,
        ai_prompt_id: { Merch: 1, TeePublic: 2, RedBubble: 3 }[tab],
        additional_info: "",
      });
      await eventually(() => page.getByPlaceholder("Nhập title").inputValue()).toBe("T");
      await invoke("plugin:store|set", { key: "aiPromptAutoSave", value: "false" });
      await page.close();
    },
  );

  // Each tab's listing written by hand, and an AI answer that gives a title alone.
  const LATE_ANSWER = {
    Merch: {
      market: "merch",
      generate: "gen_merch_metadata",
      read: "get_merch_metadata",
      create: "create_merch_metadata",
      written: { title_value: "Hand title", brand: "Hand kept" },
      kept: ["brand", "#merch-brand"],
      answer: { title: "AI title", bullet_1: "", bullet_2: "", section: "", brand: "" },
    },
    TeePublic: {
      market: "teepublic",
      generate: "gen_teepublic_metadata",
      read: "get_teepublic_metadata",
      create: "create_teepublic_metadata",
      written: { title: "Hand title", main_tag: "Hand kept" },
      kept: ["main_tag", "#teepublic-mainTags"],
      answer: { title: "AI title", description: "", main_tag: "", supporting_tags: [] },
    },
    RedBubble: {
      market: "redbubble",
      generate: "gen_redbubble_metadata",
      read: "get_redbubble_metadata",
      create: "create_redbubble_metadata",
      written: { title: "Hand title", tags: "Hand kept" },
      kept: ["tags", "#redbubble-tags"],
      answer: { title: "AI title", description: "", tags: [] },
    },
  } as const;

  it.each([
    ["TeePublic", "false", "leaves the tab and comes back"],
    ["Merch", "true", "stays"],
    ["RedBubble", "true", "leaves the tab and comes back"],
  ] as const)(
    "a late %s answer (auto-save %s; the seller %s) is not saved over a title typed meanwhile, and the seller can apply it",
    async (tab, autoSave, meanwhile) => {
      await invoke("plugin:store|set", { key: "aiPromptAutoSave", value: autoSave });
      const t = LATE_ANSWER[tab];
      const id = await seedProduct();
      await invoke(t.create, { product_id: id, ...t.written });
      const stored = () => invoke<Record<string, unknown> | null>(t.read, { product_id: id });
      const late = answerWhenReleased(t.answer);
      const { page, sent } = await openTab(id, tab, async (p) => {
        await recordToasts(p);
        await scriptCommands(p, { [t.generate]: late.answer });
      });
      const title = page.locator(`#${t.market}-title`);
      await eventually(() => title.inputValue()).toBe("Hand title");
      await page.getByRole("button", { name: "Tạo thông tin bằng AI" }).click();
      await until("the generation request", () => named(sent, t.generate)[0]);
      const elsewhere = tab === "Merch" ? "TeePublic" : "Merch";
      if (meanwhile !== "stays") {
        await page.getByRole("tab", { name: elsewhere }).click();
        await page.getByRole("tab", { name: tab }).click();
        await eventually(() => title.inputValue()).toBe("Hand title");
      }
      await title.fill("Typed meanwhile");
      await eventually(async () => (await stored())?.title).toBe("Typed meanwhile");

      late.release();
      const applyButton = page.getByRole("button", { name: "Áp dụng thông tin AI" });
      await applyButton.waitFor();
      await eventually(() => shownToasts(page)).toContain("Thông tin AI chưa được áp dụng");
      // An absence: the held answer gets time to be saved or shown, which it must not.
      await sleep(500);
      expect(sent.filter((c) => JSON.stringify(c.args).includes("AI title"))).toEqual([]);
      expect((await stored())?.title).toBe("Typed meanwhile");
      expect(await title.inputValue()).toBe("Typed meanwhile");

      await applyButton.click();
      await eventually(async () => {
        const row = await stored();
        return [row?.title, row?.[t.kept[0]]];
      }).toEqual(["AI title", "Hand kept"]);
      await eventually(() => title.inputValue()).toBe("AI title");
      expect(await page.locator(t.kept[1]).inputValue()).toBe("Hand kept");
      await applyButton.waitFor({ state: "detached" });
      await invoke("plugin:store|set", { key: "aiPromptAutoSave", value: "false" });
      await page.close();
    },
  );

  it("uploads to Merch with the tab colour's background: none gives Dark, a dark colour gives Light", async () => {
    // The product's own colour (#1e429f) alone would give Light.
    const id = await seedProduct("#1e429f");
    const { page, sent } = await openTab(id, "Merch", (p) =>
      scriptCommands(p, {
        query_antidetect_profiles: () => ({
          ok: true,
          value: [
            { id: 5, name: "Shop A", antidetect_profile_id: "gl-1", antidetect_name: "genlogin" },
          ],
        }),
        query_merch_upload_settings: () => ({ ok: true, value: [{ id: 1, name: "Default" }] }),
        upload_merch: () => ({ ok: true, value: null }),
      }),
    );
    await page.getByPlaceholder("Nhập title").fill("Cat");
    const upload = async () => {
      await page.getByRole("button", { name: "Upload", exact: true }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByText("Chọn cài đặt đăng sản phẩm").waitFor();
      await eventually(() =>
        dialog.getByRole("button", { name: "Upload sản phẩm" }).isDisabled(),
      ).toBe(true);
      await page.getByTestId("profile-picker").click();
      await page.getByRole("option", { name: "[genlogin] Shop A" }).click();
      await dialog.getByRole("button", { name: "Upload sản phẩm" }).click();
      await page
        .getByRole("button", { name: "Upload", exact: true })
        .and(page.locator(":enabled"))
        .waitFor();
    };
    await upload();
    await page.locator('.color-swatch[data-color="#1e429f"]').click();
    await page.locator('[data-swatch="#233876"]').click();
    await upload();
    const uploads = named(sent, "upload_merch").map((c) => c.args);
    expect(uploads).toEqual(
      ["Dark", "Light"].map((bg) => ({
        antidetect_profile_id_value: "gl-1",
        product_id_value: id,
        design_url: `/designs/${seq}.png`,
        merch_upload_setting_id: 1,
        bg_color: bg,
      })),
    );
    expect(named(sent, "update_products_design_color").map((c) => c.args)).toEqual([
      { product_ids: [id], design_color: "#233876" },
    ]);
    await page.close();
  });

  it("the AI dialog's Tạo leaves every tab field its dialog field leaves empty, and saves nothing when all are", async () => {
    const id = await seedProduct();
    const written = {
      product_id: id,
      title_value: "Hand title",
      bullet1: "Hand bullet 1",
      bullet2: "Hand bullet 2",
      description: "Hand section",
      brand: "Hand brand",
      design_link: "",
      color: "#1e429f",
      design_width: 4500,
      design_height: 5400,
    };
    await invoke("create_merch_metadata", written);
    const stored = () => invoke<Record<string, unknown>>("get_merch_metadata", { product_id: id });
    const before = await stored();
    const { page, sent } = await openTab(id, "Merch");
    await eventually(() => page.locator("#merch-title").inputValue()).toBe("Hand title");
    const openDialog = async () => {
      await page.getByRole("button", { name: "Thêm" }).click();
      await page.getByRole("menuitem", { name: "Chọn AI Prompt" }).click();
      return page.getByRole("dialog");
    };

    let dialog = await openDialog();
    await dialog.getByRole("button", { name: "Tạo", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    // An absence: an empty dialog gets time to save or change a field, which it must not.
    await sleep(500);
    expect(named(sent, "update_merch_metadata", "create_merch_metadata")).toEqual([]);
    await expect(stored()).resolves.toEqual(before);
    expect(await page.locator("#merch-bullet1").inputValue()).toBe("Hand bullet 1");

    dialog = await openDialog();
    await dialog.locator("#ai-title").fill("Typed in the dialog");
    await dialog.getByRole("button", { name: "Tạo", exact: true }).click();
    const saved = await until("the save", () => named(sent, "update_merch_metadata")[0]);
    expect(saved.args).toMatchObject({
      title_value: "Typed in the dialog",
      bullet1: "Hand bullet 1",
      bullet2: "Hand bullet 2",
      description: "Hand section",
      brand: "Hand brand",
    });
    await eventually(() => page.locator("#merch-title").inputValue()).toBe("Typed in the dialog");
    await eventually(() => page.locator("#merch-brand").inputValue()).toBe("Hand brand");
    await page.close();
  });

  it("saves what the user edited in the AI dialog, not the generated texts", async () => {
    const id = await seedProduct();
    const { page, sent } = await openTab(id, "Merch", (p) =>
      scriptCommands(p, {
        gen_merch_metadata: () => ({
          ok: true,
          value: { title: "Gen", brand: "B", bullet_1: "1", bullet_2: "2", section: "S" },
        }),
      }),
    );
    await page.getByRole("button", { name: "Tạo thông tin bằng AI" }).click();
    const dialog = page.getByRole("dialog");
    const title = dialog.locator("#ai-title");
    await eventually(() => title.inputValue()).toBe("Gen");
    await title.fill("Edited");
    await dialog.getByRole("button", { name: "Tạo", exact: true }).click();
    const saved = await until("the save", () => named(sent, "create_merch_metadata")[0]);
    expect(saved.args).toMatchObject({
      title_value: "Edited",
      brand: "B",
      bullet1: "1",
      bullet2: "2",
      description: "S",
    });
    await eventually(() => page.getByPlaceholder("Nhập title").inputValue()).toBe("Edited");
    await page.close();
  });
});
