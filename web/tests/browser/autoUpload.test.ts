// The auto-upload panel on the real back end: the profile starts in a stand-in GPM Login, the
// batch command runs in the host and uploads through the stand-in upload server.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumMissing } from "./support/chromium";
import { absentManagerBase, startGpmStandIn, type ManagerStandIn } from "./support/managers";
import { importTeepublicFolder } from "./support/folders";
import { pngImage } from "./support/png";
import { useAppSession } from "./support/session";
import {
  recordCommands,
  startStandIn,
  testHostMissing,
  type SentCommand,
  type StandIn,
} from "./support/testhost";
import { eventually } from "./support/wait";
import { present } from "../present";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the auto-upload tests: ${missing}`);

describe.skipIf(missing !== null)("auto-upload panel on the real back end", () => {
  const managers: Record<string, string> = {};
  let gpm: ManagerStandIn | undefined;
  let upload: StandIn | undefined;
  let files = "";
  beforeAll(async () => {
    gpm = await startGpmStandIn([{ id: "gpm-shop", name: "Shop GPM" }]);
    managers.KESTRUNE_GPMLOGIN_BASE = gpm.base;
    managers.KESTRUNE_GENLOGIN_BASE = await absentManagerBase();
    managers.KESTRUNE_OMNILOGIN_BASE = await absentManagerBase();
    files = mkdtempSync(join(tmpdir(), "kestrune-autoupload-"));
  });
  const session = useAppSession({ host: { env: managers } });
  const { invoke } = session;
  beforeAll(async () => {
    upload = await startStandIn();
  });
  afterAll(async () => {
    await upload?.stop();
    await gpm?.stop();
    if (files) rmSync(files, { recursive: true, force: true });
  });

  it("a TeePublic run uploads each listed design, then the tag stops pulsing, counts them and offers the quick re-run", async () => {
    const design = join(files, "design.png");
    writeFileSync(design, pngImage(8, 8, [255, 255, 255]));
    const [id] = await importTeepublicFolder(invoke, {
      note: "Run",
      files,
      design,
      titles: ["Alpha", "Beta"],
      supportingTags: "cat,pet",
    });
    await invoke("sync_antidetect_profiles", { antidetect_name: "gpm" });
    await invoke("plugin:store|set", {
      key: "DISPLAY_PRODUCTS_LIST",
      value: "DISPLAY_PRODUCT_LIST",
    });

    let sent: SentCommand[] = [];
    const page = await session.openPage(`/import_processes/${id}`, (p) => {
      sent = recordCommands(p);
    });
    const teepublicTag = page.locator('[data-tag="Teepublic"]');
    await teepublicTag.filter({ hasText: "Teepublic 0" }).waitFor();
    await page.getByTestId("auto-upload").waitFor();
    await page.getByRole("button", { name: "Autoupload" }).click();
    await page.getByTestId("profile-picker").click();
    await page.getByRole("option", { name: "[gpm] Shop GPM" }).click();
    await page.getByRole("button", { name: "Upload sản phẩm" }).click();

    // The run has ended once the folder's record has been read again after the batch answered.
    await teepublicTag.filter({ hasText: "Teepublic 2" }).waitFor({ timeout: 20_000 });
    await eventually(() => teepublicTag.locator("svg.pulse").count()).toBe(0);
    await page.locator('[data-quick="teepublic"]', { hasText: "Shop GPM" }).waitFor();

    const uploads = (await present(upload, "the upload stand-in").requests()).filter(
      (r) => r.path === "/api/v1/upload_teepublic",
    );
    expect(uploads).toHaveLength(2);
    expect(sent.find((c) => c.cmd === "upload_import_process_to_teepublic")?.args).toMatchObject({
      import_process_id: id,
      port: "9222",
      driver_path: "/opt/driver",
      antidetect_profile_id: "gpm-shop",
      number_of_upload_product: 5,
    });
    expect(present(gpm, "the GPM stand-in").requests()).toEqual(
      expect.arrayContaining(["GET /api/v3/profiles/start/gpm-shop"]),
    );
    const record = await invoke<{ uploading_teepublic: boolean | null }>("get_import_process", {
      import_process_id: id,
    });
    expect(record.uploading_teepublic).not.toBe(true);
    await page.close();
  });

  it("a TikTok Shop run asks for a clone product instead of a number of products", async () => {
    const design = join(files, "tiktok.png");
    writeFileSync(design, pngImage(8, 8, [0, 0, 0]));
    const id = await invoke<number>("import_designs", {
      import_name: "TikTok",
      import_path: files,
      import_process_id: 0,
      design_params: [{ images: [design], title: "Gamma", color: "#000000" }],
    });
    await invoke("sync_antidetect_profiles", { antidetect_name: "gpm" });
    let sent: SentCommand[] = [];
    const page = await session.openPage(`/import_processes/${id}`, (p) => {
      sent = recordCommands(p);
    });
    await page.getByTestId("auto-upload").waitFor();
    await page.getByRole("button", { name: "Autoupload" }).click();
    const dialog = page.getByRole("dialog");
    const count = dialog.getByLabel("So san pham upload");
    const clone = dialog.getByLabel("Chọn clone product");
    const choose = async (market: string) => {
      await dialog.getByRole("combobox", { name: "Chọn thị trường" }).click();
      await page.getByRole("option", { name: market, exact: true }).click();
    };
    await count.waitFor();
    for (const [market, counted] of [
      ["TiktokShop", false],
      ["Merch", true],
      ["Redbubble", true],
      ["TiktokShop", false],
    ] as const) {
      await choose(market);
      await eventually(() => count.count()).toBe(counted ? 1 : 0);
      await eventually(() => clone.count()).toBe(counted ? 0 : 1);
    }
    await page.getByTestId("profile-picker").click();
    await page.getByRole("option", { name: "[gpm] Shop GPM" }).click();
    await page.getByRole("button", { name: "Upload sản phẩm" }).click();
    await eventually(
      () => sent.find((c) => c.cmd === "upload_import_process_to_tiktokshop")?.args,
    ).toMatchObject({
      import_process_id: id,
      antidetect_profile_id: "gpm-shop",
      clone_url: "https://seller-us.tiktok.com/product/create",
    });
    await page.close();
  });
});
