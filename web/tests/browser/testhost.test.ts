// The real interface against kestrune-testhost (the back end's dispatcher and shell services
// over loopback HTTP) and the stand-in upload server.
import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import {
  portOpen,
  startStandIn,
  testHostMissing,
  UPLOAD_PORT,
  type StandIn,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the test-host browser tests: ${missing}`);

describe.skipIf(missing !== null)("interface against the test host", () => {
  const session = useAppSession();
  let standIn: StandIn | undefined;

  afterEach(async () => {
    await standIn?.stop();
    standIn = undefined;
  });

  async function openPage(path: string, fakeClock = false): Promise<Page> {
    const page = await session.browser.context.newPage();
    if (fakeClock) await page.clock.install();
    await page.goto(session.host.url + path);
    await page.locator(".app").waitFor({ state: "attached" });
    return page;
  }

  /** The runner's log (every program the page asked to run), read with the page's session. */
  const runs = async () =>
    (await (
      await session.browser.context.request.get(`${session.host.url}/__test/runs`)
    ).json()) as { name: string; args: unknown }[];

  const status = (page: Page) =>
    page.locator(".app").evaluate((e) => ({
      available: e.getAttribute("data-upload-api-available"),
      starting: e.getAttribute("data-starting-server"),
    }));

  const waitStatus = (page: Page, available: "true" | "false") =>
    page.waitForFunction(
      (a) => document.querySelector(".app")?.getAttribute("data-upload-api-available") === a,
      available,
    );

  it("sidebar routes work on the real host, and a deep path reloads", async () => {
    const page = await openPage("/products/12");
    await page.locator('[data-screen="product-detail"]').waitFor({ state: "attached" });
    await page.reload();
    await page.locator('[data-screen="product-detail"]').waitFor({ state: "attached" });
    for (const [target, screen] of [
      ["/setting", "settings"],
      ["/antidetect_profiles", "profiles"],
      ["/", "home"],
    ] as const) {
      await page.locator(`.sidebar-link[data-target="${target}"]`).click();
      await page.locator(`[data-screen="${screen}"]`).waitFor({ state: "attached" });
      await eventually(() =>
        page.locator('.sidebar-link[data-active="true"]').getAttribute("data-target"),
      ).toBe(target);
    }
    await page.close();
  });

  it("the page file itself opens the home screen, as the desktop window loads it", async () => {
    const page = await openPage("/index.html");
    await page.locator('[data-screen="home"]').waitFor({ state: "attached" });
    expect(new URL(page.url()).pathname).toBe("/");
    await eventually(() =>
      page.locator('.sidebar-link[data-active="true"]').getAttribute("data-target"),
    ).toBe("/");
    await page.close();
  });

  it("requests in the bridge's form round-trip through the page's origin with its session", async () => {
    const page = await openPage("/");
    const send = (cmd: string) =>
      page.evaluate(async (name) => {
        const res = await fetch("/__invoke", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          credentials: "same-origin",
          body: JSON.stringify({ cmd: name, args: {} }),
        });
        return (await res.json()) as unknown;
      }, cmd);
    await expect(send("plugin:os|platform")).resolves.toEqual({ ok: true, value: "linux" });
    await expect(send("no_such_command")).resolves.toEqual({
      ok: false,
      error: "command no_such_command not found",
    });
    await page.close();
  });

  it("the watchdog marks a running stand-in available", async () => {
    standIn = await startStandIn();
    const page = await openPage("/");
    await waitStatus(page, "true");
    await eventually(() => status(page)).toEqual({ available: "true", starting: "false" });
    const pill = page.locator(".upload-pill");
    await eventually(() => pill.isEnabled()).toBe(true);
    await eventually(() => pill.locator(".spin").count()).toBe(0);
    await page.close();
  });

  it.each([
    [404, "Not Found"],
    [404, ""],
    [200, ""],
  ])("an answer of %i with body %j keeps the server available", async (code, body) => {
    standIn = await startStandIn();
    await standIn.scriptConnect(code, body);
    const page = await openPage("/", true);
    await waitStatus(page, "true");
    await page.clock.runFor(10_000);
    // An absence: the checks' answers get time to mark the server unavailable, which they must not.
    await page.waitForTimeout(500);
    await expect(status(page)).resolves.toEqual({ available: "true", starting: "false" });
    await page.close();
  });

  it("a 200 answer whose body is not JSON turns the server unavailable", async () => {
    standIn = await startStandIn();
    const page = await openPage("/", true);
    await waitStatus(page, "true");
    await standIn.scriptConnect(200, "<html>upload server</html>");
    await page.clock.runFor(10_000);
    await waitStatus(page, "false");
    await page.close();
  });

  it("with the port closed, 120 s of checks kill and restart the server once", async () => {
    if (await portOpen(UPLOAD_PORT))
      throw new Error(`port ${UPLOAD_PORT} is in use by another process`);
    const before = (await runs()).length;
    const page = await openPage("/", true);
    const failures: string[] = [];
    page.on("console", (m) => {
      if (m.text().startsWith("failedAttempts")) failures.push(m.text());
    });
    await page.clock.runFor(120_000);
    await eventually(() => failures.length).toBe(13);
    const ran = async () => (await runs()).slice(before).map((r) => r.name);
    await eventually(ran).toEqual(["pkill", "bin/api/kestrune-upload"]);
    // An absence: no further failed check and no second restart come.
    await page.waitForTimeout(1000);
    expect(failures).toHaveLength(13);
    await expect(ran()).resolves.toEqual(["pkill", "bin/api/kestrune-upload"]);
    await page.close();
  });
});
