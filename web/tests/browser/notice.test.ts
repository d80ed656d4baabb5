// The maker's notice on the home dashboard, on the harness page with the notice server stubbed.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { ViteDevServer } from "vite";
import { chromiumMissing, launchChromium, type Browser } from "./support/chromium";
import { FIRST_LOAD_MS, loadHarnessOnce, startHarness } from "./support/harness";
import { eventually } from "./support/wait";
import { present } from "../present";

const missing = chromiumMissing();
if (missing) console.warn(`Skipping the notice tests: ${missing}`);

const NOTICE = "http://notice.test/noti";

describe.skipIf(missing !== null)("home notice banner", () => {
  // Unset when starting them failed; the suite then closes only what it started.
  let browser: Browser | undefined;
  let server: ViteDevServer | undefined;
  let base: string;

  beforeAll(async () => {
    const started = await startHarness();
    server = started.server;
    base = started.url;
    browser = await launchChromium();
    await loadHarnessOnce(browser.context, `${base}/`);
  }, FIRST_LOAD_MS + 60_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  /** The home screen with the notice server answering `record` (or failing when null). */
  async function homeWithNotice(
    record: object | null,
  ): Promise<{ page: Page; headers: Record<string, string>[] }> {
    const page = await present(browser, "the browser").context.newPage();
    const headers: Record<string, string>[] = [];
    const cors = {
      "Access-Control-Allow-Origin": "*",
      "Access-Control-Allow-Headers": "Content-Type",
    };
    await page.route(NOTICE, (route) => {
      if (route.request().method() === "OPTIONS")
        return route.fulfill({ status: 204, headers: cors });
      headers.push(route.request().headers());
      if (record === null) return route.fulfill({ status: 500, body: "down" });
      return route.fulfill({
        status: 200,
        contentType: "application/json",
        body: JSON.stringify(record),
        headers: cors,
      });
    });
    await page.goto(`${base}/`);
    await page.locator(".counters").waitFor();
    await eventually(() => headers.length).toBeGreaterThan(0);
    return { page, headers };
  }

  const notice = (change: object) => ({
    title: "Bản mới",
    description: "Có bản cập nhật",
    link: "https://example.com/tai",
    link_text: "Tải về",
    show: true,
    type: "info",
    ...change,
  });

  it.each([
    ["show false", notice({ show: false })],
    ["an empty title", notice({ title: "" })],
    ["a failed request", null],
  ])("with %s no banner shows", async (_, record) => {
    const { page } = await homeWithNotice(record);
    // An absence: the answer gets time to draw a banner that must not come.
    await page.waitForTimeout(300);
    expect(await page.locator("[data-notice]").count()).toBe(0);
    await page.close();
  });

  it("an info notice offers its web link as an anchor for the system browser", async () => {
    const { page, headers } = await homeWithNotice(notice({}));
    const banner = page.locator('[data-notice="info"]');
    await banner.waitFor();
    expect(headers[0]?.["content-type"]).toBe("application/json");
    await eventually(() => banner.locator(".alert-title").textContent()).toBe("Bản mới");
    await eventually(() => banner.locator(".alert-text").textContent()).toBe("Có bản cập nhật");
    const link = banner.getByRole("link", { name: "Tải về" });
    await eventually(() => link.getAttribute("href")).toBe("https://example.com/tai");
    await eventually(() => link.getAttribute("target")).toBe("_blank");
    await page.close();
  });

  it("a warning's own path opens inside the application in the warning style", async () => {
    const { page } = await homeWithNotice(
      notice({ type: "warning", link: "/setting", link_text: "Mở" }),
    );
    const banner = page.locator('[data-notice="warning"]');
    await banner.waitFor();
    await eventually(() => banner.getAttribute("class")).toContain("alert-warning");
    await banner.getByRole("link", { name: "Mở" }).click();
    await page.locator('[data-screen="settings"]').waitFor();
    expect(new URL(page.url()).pathname).toBe("/setting");
    await page.close();
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "/setting"])(
    "an info link %j is offered as no link at all",
    async (link) => {
      const { page } = await homeWithNotice(notice({ link }));
      await page.locator('[data-notice="info"]').waitFor();
      // An absence, read once the banner that would hold the link is drawn.
      expect(await page.locator('[data-notice="info"] a').count()).toBe(0);
      await page.close();
    },
  );
});
