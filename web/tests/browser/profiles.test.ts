// Antidetect profiles screen against kestrune-testhost, with the browser in UTC+7. The
// profile managers are absent here: their probes and syncs are answered in the page.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { openAppPage, recordCommands, scriptCommands, testHostMissing, type ScriptedAnswer, type SentCommand } from "./support/testhost";
import { useAppSession } from "./support/session";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the profiles screen tests: ${missing}`);

const OMNI_PROBE = "http://127.0.0.1:35353/profiles";
const NO_MANAGER_TITLE = "GPM, Genlogin chưa được khởi động. Vui lòng khởi động để có thể đồng bộ Antidetect Profile";
const SYNC_TITLE = "Đồng bộ danh sách profile từ GPM, Genlogin, Omnilogin";

type Setting = Record<string, unknown>;

describe.skipIf(missing !== null)("profiles screen against the test host", () => {
  const session = useAppSession({ browser: { timezoneId: "Asia/Ho_Chi_Minh" } });
  const { invoke } = session;

  /** No command writes a profile with a chosen creation time, so the row goes in by hand. */
  const seedProfile = (name: string, manager: string, managerId: string, createdAt: string) =>
    execFileSync("sqlite3", [session.host.databaseFile,
      "INSERT INTO antidetect_profiles (profile_id, name, created_at, antidetect_name, antidetect_profile_id) " +
      `VALUES (0, '${name}', '${createdAt}', '${manager}', '${managerId}')`]);

  const clearProfiles = () => execFileSync("sqlite3", [session.host.databaseFile, "DELETE FROM antidetect_profiles"]);

  const setAddresses = async (genlogin: string, gpm: string) => {
    const s = await invoke<Setting>("get_setting");
    await invoke("update_setting", { ...s, genlogin_url: genlogin, gpm_url: gpm });
  };

  const openProfiles = async (script: Record<string, (args: Record<string, unknown>) => ScriptedAnswer>) => {
    let sent: SentCommand[] = [];
    const page = await openAppPage(session.browser.context, session.host, "/antidetect_profiles", async (p) => {
      sent = recordCommands(p);
      await scriptCommands(p, script);
    });
    return { page, sent };
  };

  const rowOf = (page: Page, name: string) =>
    page.locator("[data-row]").filter({ has: page.locator("td:nth-child(3)", { hasText: new RegExp(`^${name}$`) }) });

  it("shows the date part of the stored UTC time, whatever the browser's zone", async () => {
    clearProfiles();
    seedProfile("Late", "gpm", "gpm-late", "2024-12-31 23:30:00");
    const { page } = await openProfiles({ ping: () => ({ ok: true, value: false }) });
    await expect(page.evaluate(() => new Date().getTimezoneOffset())).resolves.toBe(-420);
    const row = rowOf(page, "Late");
    await expect(row.locator("td").allTextContents()).resolves.toEqual(
      ["", expect.stringMatching(/^\d+$/), "Late", "gpm", "gpm-late", "31/12/2024", "BậtXoá"],
    );
    await page.close();
  });

  it("with no manager running, syncs from the top button and shows only the managers that answered", async () => {
    clearProfiles();
    await setAddresses("", "http://127.0.0.1:19995");
    const { page, sent } = await openProfiles({
      ping: () => ({ ok: false, error: "not implemented: ping" }),
      sync_antidetect_profiles: (args) => {
        if (args.antidetect_name !== "gpm") return { ok: false, error: "manager not running" };
        seedProfile("From GPM", "gpm", "gpm-1", "2025-02-03 04:05:06");
        return { ok: true, value: null };
      },
    });
    await page.getByText(NO_MANAGER_TITLE).waitFor();
    const emptyStateSync = page.locator(".profiles-empty").getByRole("button", { name: "Đồng bộ" });
    await expect(emptyStateSync.isDisabled()).resolves.toBe(true);
    for (const manager of ["Genlogin", "GPM", "Omni"]) {
      await expect(page.getByRole("button", { name: manager, exact: true }).isDisabled()).resolves.toBe(true);
    }
    // An empty GenLogin address is not probed.
    expect(sent.filter((c) => c.cmd === "ping").map((c) => c.args.url).sort()).toEqual(
      ["http://127.0.0.1:19995", OMNI_PROBE],
    );

    await page.locator(".screen-bar").getByRole("button", { name: "Đồng bộ" }).click();
    await rowOf(page, "From GPM").waitFor();
    await page.locator(".toast-title", { hasText: "Đồng bộ thành công GPM Profiles!" }).waitFor();
    expect(sent.filter((c) => c.cmd === "sync_antidetect_profiles").map((c) => c.args.antidetect_name).sort())
      .toEqual(["genlogin", "gpm", "omnilogin"]);
    await page.waitForTimeout(300);
    await expect(page.locator(".toast-title").allTextContents()).resolves.toEqual(["Đồng bộ thành công GPM Profiles!"]);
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
    await expect(page.getByRole("button", { name: "Genlogin", exact: true }).isEnabled()).resolves.toBe(true);
    await expect(page.getByRole("button", { name: "GPM", exact: true }).isDisabled()).resolves.toBe(true);
    await page.locator(".profiles-empty").getByRole("button", { name: "Đồng bộ" }).click();
    await expect.poll(() => sent.filter((c) => c.cmd === "sync_antidetect_profiles").length).toBe(3);
    await page.close();
  });

  it("starts a profile in its manager and removes one without asking", async () => {
    clearProfiles();
    seedProfile("Keep", "genlogin", "gl-7", "2025-01-01 00:00:00");
    seedProfile("Drop", "gpm", "gpm-9", "2025-01-02 00:00:00");
    const { page, sent } = await openProfiles({
      ping: () => ({ ok: true, value: false }),
      start_antidetect_profile: () => ({ ok: true, value: { port: "9222", driver_path: "/opt/driver" } }),
    });
    await rowOf(page, "Keep").getByRole("button", { name: "Bật" }).click();
    await rowOf(page, "Keep").getByRole("button", { name: "Đang bật" }).waitFor();
    expect(sent.find((c) => c.cmd === "start_antidetect_profile")?.args).toEqual({ antidetect_profile_id: "gl-7" });

    await rowOf(page, "Drop").getByRole("button", { name: "Xoá" }).click();
    await expect.poll(() => rowOf(page, "Drop").count()).toBe(0);
    expect(sent.find((c) => c.cmd === "delete_antidetect_profile")?.args).toEqual({ antidetect_profile_id: "gpm-9" });
    await expect(rowOf(page, "Keep").getByRole("button", { name: "Đang bật" }).count()).resolves.toBe(1);
    await page.close();
  });
});
