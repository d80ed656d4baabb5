// The frame and the shared widgets in a real browser, over the harness page's fake transport.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { ViteDevServer } from "vite";
import { chromiumMissing, launchChromium, type Browser } from "./support/chromium";
import { FIRST_LOAD_MS, loadHarnessOnce, startHarness } from "./support/harness";
import { eventually } from "./support/wait";
import { present } from "../present";

const missing = chromiumMissing();
if (missing) console.warn(`Skipping browser tests: ${missing}`);

describe.skipIf(missing !== null)("frame and widgets over a fake transport", () => {
  // Unset when starting them failed; the suite then closes only what it started.
  let browser: Browser | undefined;
  let server: ViteDevServer | undefined;
  let base: string;
  let page: Page;

  beforeAll(async () => {
    const started = await startHarness();
    server = started.server;
    base = started.url;
    browser = await launchChromium();
    await loadHarnessOnce(browser.context, `${base}/`);
    page = await browser.context.newPage();
  }, FIRST_LOAD_MS + 60_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  const open = async (path: string) => {
    await page.goto(base + path);
    await page.locator("#root > *").first().waitFor({ state: "attached" });
  };
  const activeTargets = () =>
    page
      .locator('.sidebar-link[data-active="true"]')
      .evaluateAll((els) => els.map((e) => e.getAttribute("data-target")));
  const calls = () =>
    page.evaluate(
      () => (window as unknown as { __calls: { cmd: string; args: unknown }[] }).__calls,
    );
  const reports = () =>
    page.evaluate(() => (window as unknown as { __reports: unknown[] }).__reports);

  it.each([
    ["/", "home", ["/"]],
    ["/home", "home", []],
    ["/spy_tool", "home", []],
    ["/products", "product-list", ["/products"]],
    ["/products/42", "product-detail", ["/products"]],
    ["/ai_prompts/new", "prompt-editor", ["/ai_prompts"]],
    ["/mockup_settings/3", "mockup-edit", ["/mockup_settings"]],
    ["/setting?tab=ai", "settings", ["/setting"]],
    ["/import_processes/7/import/", "import-add", []],
    ["/import_processes/7", "folder-detail", []],
    ["/excel_generators", "merch-excel", []],
  ])("%s shows the %s screen and marks %j active", async (path, screen, active) => {
    await open(path);
    await eventually(() => page.locator(`[data-screen="${screen}"]`).count()).toBe(1);
    await eventually(() => activeTargets()).toEqual(active);
  });

  it("sidebar icon links are named, and show the name as a tooltip on hover", async () => {
    await open("/");
    for (const name of ["Trang chủ", "Danh sách Prompt", "Thiết lập"]) {
      await page.locator(".sidebar").getByRole("link", { name, exact: true }).hover();
      await page.getByRole("tooltip", { name }).waitFor();
    }
  });

  it("a path with no route shows the sidebar and an empty content area", async () => {
    await open("/no/such/place");
    await eventually(() => page.locator(".sidebar").count()).toBe(1);
    // An absence, read once the frame around the content area is drawn.
    expect(await page.locator("[data-screen]").count()).toBe(0);
  });

  it("sidebar links navigate and carry the active mark", async () => {
    await open("/");
    await page.locator('.sidebar-link[data-target="/ai_prompts"]').click();
    await page.locator('[data-screen="prompt-list"]').waitFor();
    expect(page.url()).toBe(`${base}/ai_prompts`);
    await eventually(() => page.locator("h1").textContent()).toBe("Danh sách Prompt");
    await eventually(() => activeTargets()).toEqual(["/ai_prompts"]);
    await page.locator('.sidebar-link[data-target="/"]').click();
    await page.locator('[data-screen="home"]').waitFor();
    await eventually(() => activeTargets()).toEqual(["/"]);
  });

  it("the start of the interface reads the platform and shows the window, and the watchdog checks the server", async () => {
    await open("/");
    await page.waitForFunction(() =>
      (window as unknown as { __calls: { cmd: string }[] }).__calls.some(
        (c) => c.cmd === "plugin:http|fetch",
      ),
    );
    const all = await calls();
    expect(all.slice(0, 2).map((c) => c.cmd)).toEqual(["plugin:os|platform", "plugin:window|show"]);
    expect(all.find((c) => c.cmd === "plugin:http|fetch")?.args).toEqual({
      url: "http://127.0.0.1:59978/api/v1/connect",
      method: "GET",
      headers: { Connection: "close" },
      timeout_ms: 2000,
    });
    await eventually(() => page.locator(".app").getAttribute("data-upload-api-available")).toBe(
      "false",
    );
  });

  it("a second toast replaces the shown one at once", async () => {
    await open("/?widget=toasts");
    await page.evaluate(() => {
      const w = window as unknown as {
        __toast: (t: { title: string; description?: string }) => void;
      };
      w.__toast({ title: "Thứ nhất" });
      w.__toast({ title: "Thứ hai", description: "Mô tả" });
    });
    await page.locator(".toast-title", { hasText: "Thứ hai" }).waitFor();
    // "At once": read as soon as the second shows, the first is already gone.
    expect(await page.locator(".toast").count()).toBe(1);
    await eventually(() => page.locator(".toast-description").textContent()).toBe("Mô tả");
  });

  it("a toast closes after 5000 ms unless it sets its own time", async () => {
    const shared = page;
    page = await present(browser, "the browser").context.newPage();
    await page.clock.install();
    await open("/?widget=toasts");
    const show = (duration?: number) =>
      page.evaluate((d) => {
        const w = window as unknown as {
          __toast: (t: { title: string; duration?: number }) => void;
        };
        w.__toast(d === null ? { title: "Mặc định" } : { title: "Riêng", duration: d });
      }, duration ?? null);
    const openToasts = () => page.locator('.toast[data-state="open"]').count();
    try {
      // The clock stands still from here and moves only as far as the test moves it.
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 5_000);
      await show();
      await page.locator(".toast").waitFor();
      await page.clock.runFor(4_900);
      // An absence: the fake clock has not reached the closing time yet.
      expect(await openToasts()).toBe(1);
      await page.clock.runFor(200);
      await eventually(openToasts).toBe(0);
      await show(2_000);
      await page.locator('.toast[data-state="open"]').waitFor();
      await page.clock.runFor(2_100);
      await eventually(openToasts).toBe(0);
    } finally {
      // The clock is the whole browser context's: the shared page needs it running.
      await page.clock.resume();
    }
    await page.close();
    page = shared;
  });

  it("the command loader: data on open, reload on a dependency change, error keeps data, refetch", async () => {
    await open("/?widget=loader");
    const out = page.locator("[data-loader]");
    const state = async () => ({
      text: await out.textContent(),
      loading: await out.getAttribute("data-loading"),
      error: await out.getAttribute("data-error"),
    });
    await page.waitForFunction(
      () => document.querySelector("[data-loader]")?.getAttribute("data-loading") === "false",
    );
    await eventually(state).toEqual({ text: "1", loading: "false", error: "" });
    await page.getByRole("button", { name: "next" }).click();
    await page.waitForFunction(
      () => document.querySelector("[data-loader]")?.getAttribute("data-error") !== "",
    );
    await eventually(state).toEqual({ text: "1", loading: "false", error: "lỗi thử" });
    await page.getByRole("button", { name: "refetch" }).click();
    await page.waitForFunction(() => document.querySelector("[data-loader]")?.textContent === "2");
    await eventually(state).toEqual({ text: "2", loading: "false", error: "" });
  });

  const rowsShown = () => page.locator("tbody tr[data-row]").count();
  const footer = () => page.locator(".pager-status").textContent();
  const disabled = (label: string) =>
    page.getByRole("button", { name: label, exact: true }).isDisabled();

  it("owner-paged: 26 rows show 25, then 1 on page 2; typed pages out of range change nothing", async () => {
    await open("/?widget=table-owner-26");
    const pagerButtons = async () => [
      await disabled("Back"),
      await disabled("Newest"),
      await disabled("Next"),
      await disabled("Oldest"),
    ];
    await eventually(rowsShown).toBe(25);
    await eventually(footer).toBe("1 / 2");
    await eventually(pagerButtons).toEqual([true, true, false, false]);
    await page.getByRole("button", { name: "Next", exact: true }).click();
    await eventually(rowsShown).toBe(1);
    await eventually(footer).toBe("2 / 2");
    await eventually(pagerButtons).toEqual([false, false, true, true]);
    await page.getByRole("button", { name: "Newest", exact: true }).click();
    await eventually(footer).toBe("1 / 2");
    for (const typed of ["3", "0"]) {
      await page.locator(".page-field").fill(typed);
      // An absence: a page out of range leaves the pager where it is.
      expect(await footer()).toBe("1 / 2");
    }
    await page.locator(".page-field").fill("2");
    await eventually(footer).toBe("2 / 2");
    await eventually(rowsShown).toBe(1);
  });

  it("self-paged: 11 rows show 10, then 1", async () => {
    await open("/?widget=table-self-11");
    await eventually(rowsShown).toBe(10);
    await page.getByRole("button", { name: "Oldest", exact: true }).click();
    await eventually(rowsShown).toBe(1);
    await eventually(() => page.locator("tbody td").first().textContent()).toBe("11");
  });

  it("header menu sorts over all rows and hides a column", async () => {
    await open("/?widget=table-self-11");
    await page.getByRole("button", { name: /^ID/ }).click();
    await page.getByRole("menuitem", { name: "Giảm dần" }).click();
    await eventually(() => page.locator("tbody td").first().textContent()).toBe("11");
    await page.getByRole("button", { name: /^Name/ }).click();
    await page.getByRole("menuitem", { name: "Ẩn" }).click();
    await eventually(() => page.locator("thead th").allTextContents()).toEqual([
      expect.stringMatching(/^ID/),
      "Actions",
    ]);
  });

  it("an empty table shows one empty row across all columns", async () => {
    await open("/?widget=table-empty");
    await eventually(() =>
      page.locator("tbody tr[data-empty-row] td").getAttribute("colspan"),
    ).toBe("3");
    await eventually(footer).toBe("1 / 1");
  });

  it.each([
    [639, false],
    [640, true],
    [1024, true],
  ])("at %i px wide the first and last page buttons show: %s", async (width, shown) => {
    await open("/?widget=table-owner-26");
    await page.setViewportSize({ width, height: 780 });
    try {
      const visible = (label: string) =>
        page.getByRole("button", { name: label, exact: true }).isVisible();
      // The page steps stay in every window; once they show, the pager is drawn.
      await eventually(() => visible("Back")).toBe(true);
      await eventually(() => visible("Next")).toBe(true);
      await eventually(() => visible("Newest")).toBe(shown);
      await eventually(() => visible("Oldest")).toBe(shown);
    } finally {
      await page.setViewportSize({ width: 1350, height: 780 });
    }
  });

  it("product table: backgrounds by the rule, and a chosen colour sends one update", async () => {
    await open("/?widget=product-table");
    const thumbs = page.locator(".product-thumb");
    await eventually(() => thumbs.nth(0).evaluate((e) => getComputedStyle(e).backgroundColor)).toBe(
      "rgb(255, 255, 255)",
    );
    await eventually(() => thumbs.nth(1).evaluate((e) => getComputedStyle(e).backgroundColor)).toBe(
      "rgb(255, 255, 255)",
    );
    // A 36-pixel cell asks the shell for a thumbnail of its own size, never the whole file.
    const ratio = await page.evaluate(() => window.devicePixelRatio);
    await eventually(() => page.locator("img").first().getAttribute("src")).toMatch(
      new RegExp(`^/__file/%2Ftmp%2Fa\\.png\\?size=${Math.ceil(36 * ratio)}&v=[\\w-]+$`),
    );
    await eventually(() => page.locator(".color-swatch").first().getAttribute("data-color")).toBe(
      "",
    );
    await page.locator(".color-swatch").first().click();
    await page.locator('[data-swatch="#e3a008"]').click();
    await eventually(() => page.locator(".color-swatch").first().getAttribute("data-color")).toBe(
      "#e3a008",
    );
    const updates = async () =>
      (await calls()).filter((c) => c.cmd === "update_products_design_color");
    await eventually(updates).toEqual([
      { cmd: "update_products_design_color", args: { product_ids: [11], design_color: "#e3a008" } },
    ]);
    await eventually(() => page.locator("thead th").allTextContents()).toEqual([
      "",
      expect.stringMatching(/^Ảnh/),
      expect.stringMatching(/^Tên design\/sản phẩm/),
      expect.stringMatching(/^Merch/),
      expect.stringMatching(/^Teepublic/),
      expect.stringMatching(/^Tiktokshop/),
      expect.stringMatching(/^Redbubble/),
      expect.stringMatching(/^TiktokShop/),
      expect.stringMatching(/^Color/),
      "",
    ]);
  });

  it("AI panel for TEEPUBLIC: prompt 7 chosen, box cleared, Tạo stores the choices and hands over the texts", async () => {
    await open("/?widget=ai-panel");
    await eventually(() => page.getByPlaceholder("Nhập support tags").inputValue()).toBe("a,b");
    await page.getByTestId("ai-prompt-picker").click();
    await page.getByPlaceholder("Tìm kiếm prompt...").fill("7");
    await page.getByRole("option", { name: "TeePublic riêng" }).click();
    await eventually(() => page.getByTestId("ai-prompt-picker").textContent()).toContain(
      "TeePublic riêng",
    );
    await page.getByPlaceholder("Nhập title").fill("Tiêu đề mới");
    await page.getByLabel("Tự động lưu").uncheck();
    await page.getByRole("button", { name: "Tạo", exact: true }).click();
    await page.locator("[data-panel-hidden]").waitFor();
    const stored = () =>
      page.evaluate(() => (window as unknown as { __store: Record<string, unknown> }).__store);
    await eventually(stored).toEqual({
      aiPromptAutoSave: "false",
      teePublicAiPromptDefaultId: "7",
    });
    await eventually(reports).toEqual([
      { title: "Tiêu đề mới", description: "D", main_tag: "m", supporting_tags: ["a", "b"] },
    ]);
    await eventually(async () => (await calls()).map((c) => c.cmd)).toEqual([
      "query_ai_prompts",
      "plugin:store|set",
      "plugin:store|set",
      "plugin:store|save",
    ]);
  });

  it("Merch template picker with no template 1 shows an empty label and reports 1", async () => {
    await open("/?widget=merch-picker");
    await page.waitForFunction(
      () => (window as unknown as { __calls: unknown[] }).__calls.length > 0,
    );
    await eventually(() =>
      page.getByTestId("merch-template-picker").locator(".picker-label").textContent(),
    ).toBe("");
    await eventually(reports).toEqual([1]);
    await page.getByTestId("merch-template-picker").click();
    await page.getByPlaceholder("Tìm kiếm cài đặt Merch...").fill("không có");
    await page.getByText("Không tìm thấy cài đặt.").waitFor();
    await page.getByPlaceholder("Tìm kiếm cài đặt Merch...").fill("ba");
    await page.getByRole("option", { name: "Mẫu ba" }).click();
    await eventually(reports).toEqual([1, 3]);
  });

  it("profile picker reports the empty choice, then the chosen manager profile id", async () => {
    await open("/?widget=profile-picker");
    await eventually(() => page.getByTestId("profile-picker").textContent()).toContain(
      "Lựa chọn antidetect profile...",
    );
    await page.getByTestId("profile-picker").click();
    await page.getByRole("option", { name: "[gpmlogin] Hồ sơ B" }).click();
    await eventually(() => page.getByTestId("profile-picker").textContent()).toContain(
      "[gpmlogin] Hồ sơ B",
    );
    await eventually(reports).toEqual(["", "gpm-b"]);
    await eventually(
      async () => (await calls()).find((c) => c.cmd === "query_antidetect_profiles")?.args,
    ).toEqual({
      search_term: "genlogin",
    });
  });
});
