// What the seller is told when the upload server does not take a product, on the real back end:
// profiles start in a stand-in GPM Login, and the stand-in upload server answers as scripted.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumMissing } from "./support/chromium";
import { absentManagerBase, startGpmStandIn, type ManagerStandIn } from "./support/managers";
import { importTeepublicFolder } from "./support/folders";
import { pngImage } from "./support/png";
import { useAppSession } from "./support/session";
import { startStandIn, testHostMissing, type StandIn } from "./support/testhost";
import { recordToasts, shownToasts } from "./support/toasts";
import { eventually } from "./support/wait";
import { present } from "../present";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the upload outcome tests: ${missing}`);

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe.skipIf(missing !== null)("upload outcomes against the stand-in upload server", () => {
  const managers: Record<string, string> = {};
  let gpm: ManagerStandIn | undefined;
  let server: StandIn | undefined;
  let files = "";
  beforeAll(async () => {
    gpm = await startGpmStandIn([{ id: "gpm-shop", name: "Shop GPM" }]);
    managers.KESTRUNE_GPMLOGIN_BASE = gpm.base;
    managers.KESTRUNE_GENLOGIN_BASE = await absentManagerBase();
    managers.KESTRUNE_OMNILOGIN_BASE = await absentManagerBase();
    files = mkdtempSync(join(tmpdir(), "kestrune-upload-outcomes-"));
    writeFileSync(join(files, "design.png"), pngImage(8, 8, [255, 255, 255]));
  });
  const session = useAppSession({ host: { env: managers } });
  const { invoke } = session;
  beforeAll(async () => {
    server = await startStandIn();
    await invoke("sync_antidetect_profiles", { antidetect_name: "gpm" });
    await invoke("plugin:store|set", {
      key: "DISPLAY_PRODUCTS_LIST",
      value: "DISPLAY_PRODUCT_LIST",
    });
  });
  afterAll(async () => {
    await server?.stop();
    await gpm?.stop();
    if (files) rmSync(files, { recursive: true, force: true });
  });

  /** A folder of products with TeePublic listings; answers its id and the product ids. */
  const seedFolder = (note: string, titles: string[]) =>
    importTeepublicFolder(invoke, {
      note,
      files,
      design: join(files, "design.png"),
      titles,
      supportingTags: "cat, pet",
    });

  const teepublicUploaded = async (productId: number) =>
    (await invoke<{ teepublic_uploaded: boolean }>("get_product", { product_id: productId }))
      .teepublic_uploaded;

  const uploadRequests = async () =>
    (await present(server, "the upload stand-in").requests()).filter(
      (r) => r.path === "/api/v1/upload_teepublic",
    ).length;

  it.each([
    ["already marked uploaded by an earlier upload", true],
    ["not marked yet", false],
  ])(
    "a single upload the server answers with HTTP 500 fails with the server's status, the product %s",
    async (_, marked) => {
      const [, [productId]] = await seedFolder(`Single ${String(marked)}`, ["Solo"]);
      if (productId === undefined) throw new Error("the import made no product");
      if (marked)
        execFileSync("sqlite3", [
          session.host.databaseFile,
          `UPDATE products SET teepublic_uploaded = 1 WHERE id = ${productId}`,
        ]);
      await present(server, "the upload stand-in").script({
        path: "/api/v1/upload_teepublic",
        status: 500,
        body: "Internal upload error",
        content_type: "text/plain",
        times: 1,
      });
      const sentBefore = await uploadRequests();

      const page = await session.openPage(`/products/${productId}`, recordToasts);
      await page.getByRole("tab", { name: "TeePublic" }).click();
      await page
        .getByRole("button", { name: "Upload", exact: true })
        .and(page.locator(":enabled"))
        .click();
      await page.getByTestId("profile-picker").click();
      await page.getByRole("option", { name: "[gpm] Shop GPM" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Upload sản phẩm" }).click();

      await eventually(() => shownToasts(page)).toContain("Upload sản phẩm không thành công");
      await page.locator(".toast-cause", { hasText: "HTTP 500" }).waitFor();
      await page.locator(".toast-cause", { hasText: "Internal upload error" }).waitFor();
      expect(await uploadRequests()).toBe(sentBefore + 1);
      // An absence: the failed upload gets time to show a success, which it must not.
      await sleep(300);
      expect(await shownToasts(page)).not.toContain("Upload sản phẩm thành công!");
      await expect(teepublicUploaded(productId)).resolves.toBe(marked);
      await page.close();
    },
  );

  it("a folder run whose every upload the server refused says that it uploaded none", async () => {
    const [id, productIds] = await seedFolder("Refused run", ["Alpha", "Beta"]);
    await present(server, "the upload stand-in").script({
      path: "/api/v1/upload_teepublic",
      body: { success: false, message: "Design bị từ chối" },
      times: 2,
    });
    const sentBefore = await uploadRequests();

    const page = await session.openPage(`/import_processes/${id}`, recordToasts);
    const teepublicTag = page.locator('[data-tag="Teepublic"]');
    await teepublicTag.filter({ hasText: "Teepublic 0" }).waitFor();
    await page.getByTestId("auto-upload").waitFor();
    await page.getByRole("button", { name: "Autoupload" }).click();
    await page.getByTestId("profile-picker").click();
    await page.getByRole("option", { name: "[gpm] Shop GPM" }).click();
    await page.getByRole("button", { name: "Upload sản phẩm" }).click();

    await eventually(() => shownToasts(page)).toContain("Không đăng được sản phẩm nào (0/2)");
    await page.locator(".toast-cause", { hasText: "Design bị từ chối" }).waitFor();
    expect(await uploadRequests()).toBe(sentBefore + 2);
    await teepublicTag.filter({ hasText: "Teepublic 0" }).waitFor();
    for (const productId of productIds)
      await expect(teepublicUploaded(productId)).resolves.toBe(false);
    await page.close();
  });
});
