// Antidetect profiles screen against kestrune-testhost, with the browser in UTC+7. The syncs
// run on the real back end against a stand-in GPM Login (GenLogin and OmniLogin absent); the
// other tests answer the probes in the page.
import { execFileSync } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { recordToasts, shownToasts } from "./support/toasts";
import {
  openAppPage,
  recordCommands,
  scriptCommands,
  testHostMissing,
  type ScriptedAnswer,
  type SentCommand,
} from "./support/testhost";
import { absentManagerBase, startGpmStandIn, type ManagerStandIn } from "./support/managers";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the profiles screen tests: ${missing}`);

const OMNI_PROBE = "http://127.0.0.1:35353/profiles";
const NO_MANAGER_TITLE =
  "GPM, Genlogin chưa được khởi động. Vui lòng khởi động để có thể đồng bộ Antidetect Profile";
const SYNC_TITLE = "Đồng bộ danh sách profile từ GPM, Genlogin, Omnilogin";

type Setting = Record<string, unknown>;

describe.skipIf(missing !== null)("profiles screen against the test host", () => {
  // The managers' addresses are fixed when the host starts: GenLogin and OmniLogin on ports
  // nothing listens on, GPM on a port where a stand-in starts when a test wants it running.
  const managers: Record<string, string> = {};
  let absentGenlogin = "";
  let absentGpm = "";
  let gpm: ManagerStandIn | undefined;
  beforeAll(async () => {
    absentGenlogin = await absentManagerBase();
    absentGpm = await absentManagerBase();
    managers.KESTRUNE_GENLOGIN_BASE = absentGenlogin;
    managers.KESTRUNE_GPMLOGIN_BASE = absentGpm;
    managers.KESTRUNE_OMNILOGIN_BASE = await absentManagerBase();
  });
  afterAll(async () => {
    await gpm?.stop();
  });
  const session = useAppSession({
    host: { env: managers },
    browser: { timezoneId: "Asia/Ho_Chi_Minh" },
  });
  const { invoke } = session;

  /** No command writes a profile with a chosen creation time, so the row goes in by hand. */
  const seedProfile = (name: string, manager: string, managerId: string, createdAt: string) =>
    execFileSync("sqlite3", [
      session.host.databaseFile,
      "INSERT INTO antidetect_profiles (profile_id, name, created_at, antidetect_name, antidetect_profile_id) " +
        `VALUES (0, '${name}', '${createdAt}', '${manager}', '${managerId}')`,
    ]);

  const clearProfiles = () =>
    execFileSync("sqlite3", [session.host.databaseFile, "DELETE FROM antidetect_profiles"]);

  const setAddresses = async (genlogin: string, gpm: string) => {
    const s = await invoke<Setting>("get_setting");
    await invoke("update_setting", { ...s, genlogin_url: genlogin, gpm_url: gpm });
  };

  const openProfiles = async (
    script: Record<string, (args: Record<string, unknown>) => ScriptedAnswer>,
  ) => {
    let sent: SentCommand[] = [];
    const page = await openAppPage(
      session.browser.context,
      session.host,
      "/antidetect_profiles",
      async (p) => {
        sent = recordCommands(p);
        await scriptCommands(p, script);
      },
    );
    return { page, sent };
  };

  const rowOf = (page: Page, name: string) =>
    page
      .locator("[data-row]")
      .filter({ has: page.locator("td:nth-child(3)", { hasText: new RegExp(`^${name}$`) }) });

  it("shows the date part of the stored UTC time, whatever the browser's zone", async () => {
    clearProfiles();
    seedProfile("Late", "gpm", "gpm-late", "2024-12-31 23:30:00");
    const { page } = await openProfiles({ ping: () => ({ ok: true, value: false }) });
    await eventually(() => page.evaluate(() => new Date().getTimezoneOffset())).toBe(-420);
    const row = rowOf(page, "Late");
    await eventually(() => row.locator("td").allTextContents()).toEqual([
      "",
      expect.stringMatching(/^\d+$/),
      "Late",
      "gpm",
      "gpm-late",
      "31/12/2024",
      "BậtXoá",
    ]);
    await page.close();
  });

  /** Opens the screen on the real back end; answers the page, its commands and a count of sync answers. */
  const openReal = async () => {
    let sent: SentCommand[] = [];
    let syncAnswers = 0;
    const page = await openAppPage(
      session.browser.context,
      session.host,
      "/antidetect_profiles",
      async (p) => {
        sent = recordCommands(p);
        await recordToasts(p);
        p.on("response", (res) => {
          if (
            (res.request().postDataJSON() as SentCommand | null)?.cmd === "sync_antidetect_profiles"
          )
            syncAnswers += 1;
        });
      },
    );
    return { page, sent, syncAnswers: () => syncAnswers };
  };

  it("with no manager running, syncs from the top button and shows no success", async () => {
    clearProfiles();
    await setAddresses("", absentGpm);
    const { page, sent, syncAnswers } = await openReal();
    await page.getByText(NO_MANAGER_TITLE).waitFor();
    const emptyStateSync = page.locator(".profiles-empty").getByRole("button", { name: "Đồng bộ" });
    await eventually(() => emptyStateSync.isDisabled()).toBe(true);
    for (const manager of ["Genlogin", "GPM", "Omni"]) {
      await eventually(() =>
        page.getByRole("button", { name: manager, exact: true }).isDisabled(),
      ).toBe(true);
    }
    // An empty GenLogin address is not probed.
    await eventually(() =>
      sent
        .filter((c) => c.cmd === "ping")
        .map((c) => c.args.url)
        .sort(),
    ).toEqual([absentGpm, OMNI_PROBE].sort());

    await page.locator(".screen-bar").getByRole("button", { name: "Đồng bộ" }).click();
    await eventually(syncAnswers).toBe(3);
    expect(
      sent
        .filter((c) => c.cmd === "sync_antidetect_profiles")
        .map((c) => c.args.antidetect_name)
        .sort(),
    ).toEqual(["genlogin", "gpm", "omnilogin"]);
    // An absence: the answers get time to show a toast or a row, which they must not.
    await page.waitForTimeout(500);
    await expect(shownToasts(page)).resolves.toEqual([]);
    expect(await page.locator("[data-row]").count()).toBe(0);
    await page.close();
  });

  it("with GPM running and GenLogin and OmniLogin absent, shows the GPM sync only and lists its profiles", async () => {
    clearProfiles();
    gpm = await startGpmStandIn(
      [
        { id: "gpm-1", name: "From GPM" },
        { id: "gpm-2", name: "Second GPM" },
      ],
      { base: absentGpm },
    );
    await setAddresses(absentGenlogin, gpm.base);
    const { page, sent, syncAnswers } = await openReal();
    await page
      .getByRole("button", { name: "GPM", exact: true })
      .and(page.locator(":enabled"))
      .waitFor();
    await page.getByText(SYNC_TITLE).waitFor();
    for (const manager of ["Genlogin", "Omni"]) {
      await eventually(() =>
        page.getByRole("button", { name: manager, exact: true }).isDisabled(),
      ).toBe(true);
    }

    await page.locator(".screen-bar").getByRole("button", { name: "Đồng bộ" }).click();
    await rowOf(page, "From GPM").waitFor();
    await rowOf(page, "Second GPM").waitFor();
    await eventually(syncAnswers).toBe(3);
    expect(
      sent
        .filter((c) => c.cmd === "sync_antidetect_profiles")
        .map((c) => c.args.antidetect_name)
        .sort(),
    ).toEqual(["genlogin", "gpm", "omnilogin"]);
    await eventually(() => shownToasts(page)).toContain("Đồng bộ thành công GPM Profiles!");
    // An absence: the failed syncs get time to show a toast, which they must not.
    await page.waitForTimeout(500);
    await expect(shownToasts(page)).resolves.toEqual(["Đồng bộ thành công GPM Profiles!"]);
    expect(gpm.requests()).toContain("GET /api/v3/profiles");
    await page.close();
  });

  it("marks each manager that answers its probe and offers the sync in the empty state", async () => {
    clearProfiles();
    await setAddresses("http://127.0.0.1:55550", "http://127.0.0.1:19995");
    const { page, sent } = await openProfiles({
      ping: (args) => ({ ok: true, value: args.url === "http://127.0.0.1:55550" }),
      sync_antidetect_profiles: () => ({ ok: false, error: "manager not running" }),
    });
    await page.getByText(SYNC_TITLE).waitFor();
    await eventually(() =>
      page.getByRole("button", { name: "Genlogin", exact: true }).isEnabled(),
    ).toBe(true);
    await eventually(() =>
      page.getByRole("button", { name: "GPM", exact: true }).isDisabled(),
    ).toBe(true);
    await page.locator(".profiles-empty").getByRole("button", { name: "Đồng bộ" }).click();
    await eventually(() => sent.filter((c) => c.cmd === "sync_antidetect_profiles").length).toBe(3);
    await page.close();
  });

  it("starts a profile in its manager and removes one without asking", async () => {
    clearProfiles();
    seedProfile("Keep", "genlogin", "gl-7", "2025-01-01 00:00:00");
    seedProfile("Drop", "gpm", "gpm-9", "2025-01-02 00:00:00");
    const { page, sent } = await openProfiles({
      ping: () => ({ ok: true, value: false }),
      start_antidetect_profile: () => ({
        ok: true,
        value: { port: "9222", driver_path: "/opt/driver" },
      }),
    });
    await rowOf(page, "Keep").getByRole("button", { name: "Bật" }).click();
    await rowOf(page, "Keep").getByRole("button", { name: "Đang bật" }).waitFor();
    expect(sent.find((c) => c.cmd === "start_antidetect_profile")?.args).toEqual({
      antidetect_profile_id: "gl-7",
    });

    await rowOf(page, "Drop").getByRole("button", { name: "Xoá" }).click();
    await eventually(() => rowOf(page, "Drop").count()).toBe(0);
    expect(sent.find((c) => c.cmd === "delete_antidetect_profile")?.args).toEqual({
      antidetect_profile_id: "gpm-9",
    });
    await eventually(() =>
      rowOf(page, "Keep").getByRole("button", { name: "Đang bật" }).count(),
    ).toBe(1);
    await page.close();
  });
});
