// The sync toasts of the profiles screen against kestrune-testhost: a toast tells what the sync
// read from the manager the back end asks and stored, whatever the settings' addresses say and
// whenever the manager stopped. GenLogin and OmniLogin are absent; GPM is a stand-in started per
// case.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { openAppPage, testHostMissing } from "./support/testhost";
import { absentManagerBase, startGpmStandIn, type ManagerStandIn } from "./support/managers";
import { useAppSession } from "./support/session";
import { recordToasts, shownToasts } from "./support/toasts";
import { eventually } from "./support/wait";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the profile sync toast tests: ${missing}`);

const GPM_DONE = "Đồng bộ thành công GPM Profiles!";

describe.skipIf(missing !== null)("profile sync toasts against the test host", () => {
  const managers: Record<string, string> = {};
  let gpmBase = "";
  let running: ManagerStandIn[] = [];
  beforeAll(async () => {
    gpmBase = await absentManagerBase();
    managers.KESTRUNE_GPMLOGIN_BASE = gpmBase;
    managers.KESTRUNE_GENLOGIN_BASE = await absentManagerBase();
    managers.KESTRUNE_OMNILOGIN_BASE = await absentManagerBase();
  });
  afterEach(async () => {
    await Promise.all(running.map((m) => m.stop()));
    running = [];
  });
  const session = useAppSession({ host: { env: managers } });

  const startGpm = async (base?: string) => {
    const gpm = await startGpmStandIn([{ id: "gpm-1", name: "From GPM" }], base ? { base } : {});
    running.push(gpm);
    return gpm;
  };

  const setGpmAddress = async (gpmUrl: string) => {
    const s = await session.invoke<Record<string, unknown>>("get_setting");
    await session.invoke("update_setting", { ...s, genlogin_url: "", gpm_url: gpmUrl });
  };

  const profileNames = async () =>
    (
      await session.invoke<{ name: string }[]>("query_antidetect_profiles", {
        search_term: "",
        antidetect_platform: "",
      })
    ).map((p) => p.name);

  /** Opens the screen with every toast title it shows recorded, however briefly it stays. */
  const openScreen = () =>
    openAppPage(session.browser.context, session.host, "/antidetect_profiles", recordToasts);

  /** Presses "Đồng bộ" and waits until all three syncs have been decided. */
  const syncAndSettle = async (page: Page) => {
    await page.locator(".screen-bar").getByRole("button", { name: "Đồng bộ" }).click();
    await page.locator('.screen-bar[data-syncs-settled="3"]').waitFor();
  };

  /** Syncs and reads the toasts once the decided syncs have had time to show theirs. */
  const toastsAfterSync = async (page: Page) => {
    await syncAndSettle(page);
    // An absence: the settled syncs get time to show a toast that must not be there.
    await sleep(300);
    return shownToasts(page);
  };

  const gpmStatus = (page: Page) => page.getByRole("button", { name: "GPM", exact: true });

  it("shows no GPM success when the manager stopped after the screen opened", async () => {
    await session.invoke("delete_antidetect_profile", { antidetect_profile_id: "gpm-1" });
    const gpm = await startGpm(gpmBase);
    await setGpmAddress(gpm.base);
    const page = await openScreen();
    await gpmStatus(page).and(page.locator(":enabled")).waitFor();
    await gpm.stop();
    running = [];

    expect(await toastsAfterSync(page)).not.toContain(GPM_DONE);
    await expect(profileNames()).resolves.not.toContain("From GPM");
    await page.close();
  });

  it("shows no GPM success when the settings' address is another live server", async () => {
    await session.invoke("delete_antidetect_profile", { antidetect_profile_id: "gpm-1" });
    const elsewhere = await startGpm();
    await setGpmAddress(elsewhere.base);
    const page = await openScreen();
    await gpmStatus(page).and(page.locator(":enabled")).waitFor();

    expect(await toastsAfterSync(page)).not.toContain(GPM_DONE);
    await expect(profileNames()).resolves.not.toContain("From GPM");
    await page.close();
  });

  it("tells that the GPM sync failed when the manager answers its list with HTTP 500", async () => {
    await session.invoke("delete_antidetect_profile", { antidetect_profile_id: "gpm-1" });
    const gpm = await startGpmStandIn([{ id: "gpm-1", name: "From GPM" }], {
      base: gpmBase,
      listFails: 500,
    });
    running.push(gpm);
    await setGpmAddress(gpm.base);
    const page = await openScreen();
    await gpmStatus(page).and(page.locator(":enabled")).waitFor();

    await syncAndSettle(page);
    await eventually(() => shownToasts(page)).toContain("Đồng bộ GPM Profiles không thành công");
    await page.locator(".toast-cause", { hasText: "HTTP 500" }).waitFor();
    expect(gpm.requests()).toContain("GET /api/v3/profiles");
    expect(await shownToasts(page)).not.toContain(GPM_DONE);
    await expect(profileNames()).resolves.not.toContain("From GPM");
    await page.close();
  });

  it("shows the GPM success for a running manager whose address is not in the settings", async () => {
    await session.invoke("delete_antidetect_profile", { antidetect_profile_id: "gpm-1" });
    const gpm = await startGpm(gpmBase);
    await setGpmAddress("");
    const page = await openScreen();
    await page.locator(".screen-bar").waitFor();
    await eventually(() => gpmStatus(page).isDisabled()).toBe(true);

    await syncAndSettle(page);
    await eventually(() => shownToasts(page)).toContain(GPM_DONE);
    await page.locator("[data-row]", { hasText: "From GPM" }).waitFor();
    expect(gpm.requests()).toContain("GET /api/v3/profiles");
    await page.close();
  });
});
