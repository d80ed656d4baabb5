// Settings screen and Merch upload templates against kestrune-testhost.
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing, launchChromium, type Browser } from "./support/chromium";
import {
  HIDE_LIBCRYPTO,
  invoke as invokeOn,
  openAppPage,
  recordCommands,
  scriptCommands,
  signIn,
  startTestHost,
  testHostMissing,
  type ScriptedAnswer,
  type SentCommand,
  type TestHost,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";
import { present } from "../present";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the settings screen tests: ${missing}`);

type Setting = Record<string, string | number | null>;

interface Template {
  id: number;
  name: string;
  dark_design_setting: string;
  light_design_setting: string;
}

const PRODUCT_TYPE_KEYS = [
  "STANDARD_TSHIRT",
  "PREMIUM_TSHIRT",
  "VNECK",
  "TANK_TOP",
  "STANDARD_LONG_SLEEVE",
  "RAGLAN",
  "STANDARD_SWEATSHIRT",
  "STANDARD_PULLOVER_HOODIE",
  "ZIP_HOODIE",
  "POP_SOCKET",
  "PHONE_CASE_APPLE_IPHONE",
  "TOTE_BAG",
  "THROW_PILLOW",
  "TUMBLER",
];
const SETTING_KEYS = [
  "open_api_key",
  "anthropic_api_key",
  "gemini_api_key",
  "deepseek_api_key",
  "perperplexity_api_key",
  "flux_pro_api_key",
  "gpm_url",
  "genlogin_url",
  "gologin_url",
  "multilogin_url",
];
const FOR_LIGHT_DESIGNS = "Chọn màu nền cho thiết kế trắng - sáng:";
const FOR_DARK_DESIGNS = "Chọn màu nền cho thiết kế đen - tối:";

/** Parsed and written again: equal texts mean equal values with the same key order. */
const normalised = (text: string) => JSON.stringify(JSON.parse(text));

describe.skipIf(missing !== null)("settings screen against the test host", () => {
  const session = useAppSession();
  const { invoke, openPage } = session;

  const updates = (sent: SentCommand[]) =>
    sent.filter((c) => c.cmd === "update_setting").map((c) => c.args);

  /** The database file and its write-ahead log, as stored on disk. */
  const databaseBytes = () =>
    [session.host.databaseFile, `${session.host.databaseFile}-wal`]
      .filter(existsSync)
      .map((f) => readFileSync(f).toString("latin1"))
      .join("");

  it("stores each key and address change at once, in order, with all ten settings, and never shows a key", async () => {
    const before = await invoke<Setting>("get_setting");
    const page = await openPage("/setting");
    const sent = recordCommands(page);
    const logged: string[] = [];
    page.on("console", (message) => logged.push(message.text()));

    const key = page.getByLabel("Open API Key");
    await eventually(() => key.isEnabled()).toBe(true);
    await eventually(() => key.getAttribute("type")).toBe("password");
    await key.pressSequentially("abc");
    await page.getByRole("tab", { name: "Antidetect" }).click();
    const gpm = page.getByLabel("GPM", { exact: true });
    await eventually(() => gpm.inputValue()).toBe(before.gpm_url);
    await gpm.fill("");
    await gpm.pressSequentially("10.0.0.9");
    await eventually(() => updates(sent).length).toBe(12);

    const sentKeys = SETTING_KEYS;
    expect(
      updates(sent).every(
        (args) => Object.keys(args).sort().join() === [...sentKeys].sort().join(),
      ),
    ).toBe(true);
    expect(updates(sent).slice(0, 3)).toEqual(
      ["a", "ab", "abc"].map((typed) => ({
        ...pick(before, sentKeys),
        open_api_key: typed,
      })),
    );
    expect(
      updates(sent)
        .slice(4)
        .map((args) => args.gpm_url),
    ).toEqual(["1", "10", "10.", "10.0", "10.0.", "10.0.0", "10.0.0.", "10.0.0.9"]);
    expect(updates(sent)[11]).toEqual({
      ...pick(before, sentKeys),
      open_api_key: "abc",
      gpm_url: "10.0.0.9",
    });

    await eventually(() => invoke<Setting>("get_setting").then((s) => s.gpm_url)).toBe("10.0.0.9");
    expect(pick(await invoke<Setting>("get_setting"), sentKeys)).toEqual({
      ...pick(before, sentKeys),
      open_api_key: "abc",
      gpm_url: "10.0.0.9",
    });
    expect(databaseBytes()).not.toContain("abc");
    expect(logged.filter((line) => line.includes("abc"))).toEqual([]);
    await page.close();
  });

  it.each<[string, ScriptedAnswer]>([
    ["no settings row", { ok: true, value: null }],
    ["a failed read", { ok: false, error: "database is locked" }],
  ])("keeps the fields disabled and sends nothing after %s", async (_, answer) => {
    let answered = () => {};
    const read = new Promise<void>((done) => (answered = done));
    const page = await openPage("/setting", (p) =>
      scriptCommands(p, {
        get_setting: () => (answered(), answer),
      }),
    );
    const sent = recordCommands(page);
    await read;
    // An absence: the answer gets time to enable the fields, which it must not.
    await page.waitForTimeout(300);
    for (const label of [
      "Open API Key",
      "Gemini API Key",
      "Claude API Key",
      "perplexity API Key",
      "Deepseek API Key",
    ]) {
      expect(await page.getByLabel(label).isDisabled()).toBe(true);
    }
    await page.getByRole("tab", { name: "Antidetect" }).click();
    await page.getByLabel("Genlogin").waitFor();
    expect(await page.getByLabel("Genlogin").isDisabled()).toBe(true);
    expect(updates(sent)).toEqual([]);
    await page.close();
  });

  const openMerchTab = async () => {
    const page = await openPage("/setting");
    const sent = recordCommands(page);
    await page.getByRole("tab", { name: "Merch" }).click();
    await page.getByRole("heading", { name: "Merch Setting" }).waitFor();
    return { page, sent };
  };

  const templateRow = (page: Page, name: string) =>
    page
      .locator("[data-row]")
      .filter({ has: page.locator("td:nth-child(2)", { hasText: new RegExp(`^${name}$`) }) });

  const productType = (page: Page, name: string) => page.getByRole("group", { name, exact: true });

  it("saves a new template with one tumbler in both halves, fourteen types in order", async () => {
    const { page } = await openMerchTab();
    await page.getByRole("button", { name: "Thêm mới" }).click();
    await page.getByRole("heading", { name: "Tạo mới cài đặt Merch" }).waitFor();
    await page.getByPlaceholder("Nhập tên").fill("T");
    const tumbler = productType(page, "TUMBLER");
    await tumbler.getByRole("checkbox", { name: "TUMBLER" }).check();
    await tumbler
      .getByRole("group", { name: FOR_LIGHT_DESIGNS })
      .getByRole("checkbox", { name: "black", exact: true })
      .check();
    await eventually(() => tumbler.getByPlaceholder("Nhập giá").inputValue()).toBe("21.99");
    await page.getByRole("button", { name: "Lưu" }).click();

    await templateRow(page, "T").waitFor();
    await eventually(() => templateRow(page, "T").locator("td:nth-child(3)").textContent()).toBe(
      "1",
    );
    const stored = present(
      (await invoke<Template[]>("query_merch_upload_settings")).find((t) => t.name === "T"),
      "the stored template T",
    );
    const dark = JSON.parse(stored.dark_design_setting) as Record<string, unknown>;
    const light = JSON.parse(stored.light_design_setting) as Record<string, unknown>;
    expect(Object.keys(dark)).toEqual(PRODUCT_TYPE_KEYS);
    expect(Object.keys(light)).toEqual(PRODUCT_TYPE_KEYS);
    const offer =
      '{"US":{"currency":"USD","status":"DRAFT","asin":null,"id":null,"deleteReasonType":null,"price":"21.99"}}';
    expect(JSON.stringify(dark.TUMBLER)).toBe(
      `{"dimensions":{"FIT":[],"COLOR":["black"]},"assets":{},"artworkInstructions":{},"marketplaceData":${offer}}`,
    );
    expect(JSON.stringify(light.TUMBLER)).toBe(
      `{"dimensions":{"FIT":[],"COLOR":[]},"assets":{},"artworkInstructions":{},"marketplaceData":${offer}}`,
    );
    for (const half of [dark, light]) {
      expect(JSON.stringify(half.STANDARD_TSHIRT)).toBe(
        '{"dimensions":{"FIT":["men","women"],"COLOR":[]},"assets":{},"artworkInstructions":{},"marketplaceData":{}}',
      );
    }
    await page.close();
  });

  it("opens the seeded Standard Tshirt with its colours and saves it unchanged", async () => {
    const before = await invoke<Template>("get_merch_upload_setting", {
      merch_upload_setting_id: 1,
    });
    const { page, sent } = await openMerchTab();
    await eventually(() =>
      templateRow(page, "Standard Tshirt").locator("td:nth-child(3)").textContent(),
    ).toBe("1");
    await templateRow(page, "Standard Tshirt").getByRole("button", { name: "Sửa" }).click();
    await page.getByRole("heading", { name: "Cập nhật Standard Tshirt" }).waitFor();
    const tshirt = productType(page, "STANDARD TSHIRT");
    const forLight = tshirt.getByRole("group", { name: FOR_LIGHT_DESIGNS });
    await forLight.getByRole("checkbox", { name: "black", exact: true }).waitFor();
    const ticked = await forLight
      .getByRole("checkbox")
      .evaluateAll((boxes) =>
        boxes
          .filter((b) => (b as HTMLInputElement).checked)
          .map((b) => b.getAttribute("aria-label")),
      );
    expect(ticked.sort()).toEqual(["asphalt", "black", "dark_heather", "navy", "slate"]);
    // A swatch shows only its colour: the colour name is the checkbox's name, not text on the screen.
    await eventually(() => forLight.innerText()).toBe(FOR_LIGHT_DESIGNS);
    await eventually(() =>
      tshirt
        .getByRole("group", { name: FOR_DARK_DESIGNS })
        .getByRole("checkbox", { checked: true })
        .count(),
    ).toBeGreaterThan(0);

    await page.getByRole("button", { name: "Lưu" }).click();
    await page.getByRole("heading", { name: "Merch Setting" }).waitFor();
    await eventually(() => sent.some((c) => c.cmd === "update_merch_upload_setting")).toBe(true);
    const after = await invoke<Template>("get_merch_upload_setting", {
      merch_upload_setting_id: 1,
    });
    expect(normalised(after.dark_design_setting)).toBe(normalised(before.dark_design_setting));
    expect(normalised(after.light_design_setting)).toBe(normalised(before.light_design_setting));
    expect(after.name).toBe("Standard Tshirt");

    // After an edit, "Thêm mới" starts from an empty template again.
    await page.getByRole("button", { name: "Thêm mới" }).click();
    await page.getByRole("heading", { name: "Tạo mới cài đặt Merch" }).waitFor();
    await eventually(() => page.getByPlaceholder("Nhập tên").inputValue()).toBe("");
    await eventually(() =>
      page
        .getByRole("group")
        .filter({ has: page.getByRole("checkbox", { checked: true }) })
        .count(),
    ).toBe(0);
    await page.close();
  });

  it("deletes a template without asking and reads the list again", async () => {
    const doomed = await invoke<Template>("create_merch_upload_setting", {
      name: "Doomed",
      dark_design_setting: "not json",
      light_design_setting: "{}",
    });
    const { page } = await openMerchTab();
    await eventually(() =>
      templateRow(page, "Doomed").locator("td:nth-child(3)").textContent(),
    ).toBe("0");
    // Counted from here: the list's first reading is not one the delete causes.
    const sent = recordCommands(page);
    await templateRow(page, "Doomed").getByRole("button", { name: "Xóa" }).click();
    await eventually(() => templateRow(page, "Doomed").count()).toBe(0);
    expect(sent.find((c) => c.cmd === "delete_merch_upload_setting")?.args).toEqual({
      merch_upload_setting_id: doomed.id,
    });
    await eventually(() => sent.filter((c) => c.cmd === "query_merch_upload_settings").length).toBe(
      1,
    );
    await page.close();
  });
});

function pick(record: Setting, keys: string[]): Setting {
  return Object.fromEntries(keys.map((k) => [k, record[k] ?? null]));
}

describe.skipIf(missing !== null || !existsSync(HIDE_LIBCRYPTO))(
  "settings screen in a launch that cannot read the keys",
  () => {
    let browser: Browser | undefined;
    beforeAll(async () => {
      browser = await launchChromium();
    });
    afterAll(async () => {
      await browser?.close();
    });
    const context = () => present(browser, "the browser").context;

    const KEYS: Setting = {
      open_api_key: "sk-open",
      gemini_api_key: "g-key",
      deepseek_api_key: "ds-key",
      anthropic_api_key: "sk-ant",
      perperplexity_api_key: "pplx",
    };
    const KEY_LABELS = [
      "Open API Key",
      "Gemini API Key",
      "Claude API Key",
      "perplexity API Key",
      "Deepseek API Key",
    ];

    /** A test host on `dir`, whose file keyring lies there too, for the length of `use`. */
    async function launch<T>(
      dir: string,
      env: Record<string, string>,
      during: (host: TestHost) => Promise<T>,
    ): Promise<T> {
      const host = await startTestHost({
        dir,
        env: {
          DBUS_SESSION_BUS_ADDRESS: "disabled:",
          SECRET_BACKEND: "file",
          SECRET_FILE_TEST_PATH: join(dir, "keyring"),
          SECRET_FILE_TEST_PASSWORD: "test-password",
          ...env,
        },
      });
      try {
        await signIn(context(), host);
        return await during(host);
      } finally {
        await host.stop();
      }
    }

    it.each<[string, Record<string, string>]>([
      ["a failing credential store", { SECRET_FILE_TEST_PASSWORD: "" }],
      ["libcrypto hidden", { LD_PRELOAD: HIDE_LIBCRYPTO }],
    ])(
      "says so, locks the key fields, and a keystroke costs no key of the next launch (%s)",
      async (_, failing) => {
        const dir = mkdtempSync(join(tmpdir(), "kestrune-keys-"));
        try {
          await launch(dir, {}, (host) =>
            invokeOn(context().request, host, "update_setting", {
              ...KEYS,
              flux_pro_api_key: null,
              gpm_url: "before",
              genlogin_url: "",
              gologin_url: "",
              multilogin_url: "",
            }),
          );

          await launch(dir, failing, async (host) => {
            const page = await openAppPage(context(), host, "/setting");
            const sent = recordCommands(page);
            await page
              .getByRole("alert")
              .filter({ hasText: "Không thể đọc hoặc lưu API Key" })
              .waitFor();
            for (const label of KEY_LABELS)
              await eventually(() => page.getByLabel(label).isDisabled()).toBe(true);

            await page.getByRole("tab", { name: "Antidetect" }).click();
            const gpm = page.getByLabel("GPM", { exact: true });
            await eventually(() => gpm.inputValue()).toBe("before");
            await gpm.press("End");
            await gpm.pressSequentially("!");
            await eventually(() =>
              invokeOn<Setting>(context().request, host, "get_setting").then((s) => s.gpm_url),
            ).toBe("before!");
            const updates = sent.filter((c) => c.cmd === "update_setting").map((c) => c.args);
            expect(updates).toHaveLength(1);
            expect(Object.keys(updates[0] ?? {}).filter((key) => key in KEYS)).toEqual([]);
            await page.close();
          });

          const next = await launch(dir, {}, (host) =>
            invokeOn<Setting>(context().request, host, "get_setting"),
          );
          expect(pick(next, Object.keys(KEYS))).toEqual(KEYS);
          expect(next.keys_unavailable).toBeNull();
          expect(existsSync(join(dir, "data", "kestrune", ".settings-master-key"))).toBe(false);
        } finally {
          rmSync(dir, { recursive: true, force: true });
        }
      },
    );
  },
);
