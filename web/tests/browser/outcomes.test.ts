// Screens tell the seller what really happened, against kestrune-testhost: the AI services and
// the profile managers are addresses where nothing answers, so every AI request and every
// profile start fails; the catalogue holds only the prompts a fresh one has.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumMissing } from "./support/chromium";
import { lockCatalogue } from "./support/catalogue";
import { absentManagerBase } from "./support/managers";
import { pngImage } from "./support/png";
import { openAppPage, recordCommands, scriptCommands, testHostMissing } from "./support/testhost";
import { useAppSession } from "./support/session";
import { recordToasts, shownToasts } from "./support/toasts";
import { eventually } from "./support/wait";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the outcome tests: ${missing}`);

const PEER_BASES = [
  "KESTRUNE_GENLOGIN_BASE",
  "KESTRUNE_GPMLOGIN_BASE",
  "KESTRUNE_OMNILOGIN_BASE",
  "KESTRUNE_OPENAI_BASE",
  "KESTRUNE_ANTHROPIC_BASE",
  "KESTRUNE_GEMINI_BASE",
  "KESTRUNE_DEEPSEEK_BASE",
  "KESTRUNE_PERPLEXITY_BASE",
];

interface Product {
  id: number;
  title: string;
}
interface Image {
  id: number;
  url: string;
}

describe.skipIf(missing !== null)("screens tell true outcomes against the test host", () => {
  const env: Record<string, string> = {};
  let files = "";
  let design = "";
  let template = "";
  beforeAll(async () => {
    for (const name of PEER_BASES) env[name] = await absentManagerBase();
    files = mkdtempSync(join(tmpdir(), "kestrune-outcomes-"));
    design = join(files, "design.png");
    template = join(files, "template.png");
    writeFileSync(design, pngImage(8, 6, [255, 255, 255]));
    writeFileSync(template, pngImage(40, 40, [0, 0, 255]));
  });
  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });
  const session = useAppSession({ host: { env } });
  const { invoke } = session;

  beforeAll(async () => {
    const s = await invoke<Record<string, unknown>>("get_setting");
    await invoke("update_setting", {
      ...s,
      open_api_key: "sk-test",
      anthropic_api_key: "sk-test",
      gemini_api_key: "sk-test",
      deepseek_api_key: "sk-test",
      perperplexity_api_key: "sk-test",
      flux_pro_api_key: "",
      genlogin_url: "",
      gologin_url: "",
      multilogin_url: "",
      gpm_url: "",
    });
    // No command writes a profile by itself; the uploads pick this one.
    execFileSync("sqlite3", [
      session.host.databaseFile,
      "INSERT INTO antidetect_profiles (profile_id, name, created_at, antidetect_name, antidetect_profile_id) " +
        "VALUES (0, 'Shop A', '2025-01-01 00:00:00', 'genlogin', '17')",
    ]);
  });

  async function seedFolder(note: string): Promise<[number, Product]> {
    const id = await invoke<number>("import_designs", {
      import_name: note,
      import_path: files,
      design_params: [{ images: [design], title: note, color: "#ffffff" }],
      import_process_id: 0,
    });
    const products = await invoke<Product[]>("get_products_by_import_process", {
      import_process_id: id,
    });
    const product = products[0];
    if (!product) throw new Error("the import made no product");
    return [id, product];
  }

  const setView = (value: string) =>
    invoke("plugin:store|set", { key: "DISPLAY_PRODUCTS_LIST", value });

  const open = (path: string) =>
    openAppPage(session.browser.context, session.host, path, recordToasts);

  it("a bulk AI run that wrote nothing says so instead of a success", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id] = await seedFolder("Bulk none");
    const page = await open(`/import_processes/${id}`);
    await page.getByTestId("product-count").filter({ hasText: "1" }).waitFor();
    await page.getByRole("button", { name: "Tạo thông tin bằng AI", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Tạo thông tin bằng AI" });
    await dialog.getByRole("button", { name: "Tạo thông tin bằng AI" }).click();
    await expect
      .poll(() => shownToasts(page), { timeout: 30_000 })
      .toContain("Không tạo được thông tin nào");
    // An absence: the finished run gets time to show a success toast, which it must not.
    await sleep(300);
    expect(await shownToasts(page)).not.toContain("Tạo thông tin thành công!");
    await expect(
      invoke<unknown[]>("get_merch_metadata_by_import_progress_id", { import_process_id: id }),
    ).resolves.toEqual([]);
    await page.close();
  });

  it("a bulk AI run over a folder whose products all have listings says there was nothing to generate", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id, product] = await seedFolder("Bulk listed");
    await invoke("create_merch_metadata", { product_id: product.id, title_value: "Hand written" });
    const page = await open(`/import_processes/${id}`);
    await page.getByTestId("product-count").filter({ hasText: "1" }).waitFor();
    await page.getByRole("button", { name: "Tạo thông tin bằng AI", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Tạo thông tin bằng AI" });
    await dialog.getByRole("button", { name: "Tạo thông tin bằng AI" }).click();
    await eventually(() => shownToasts(page)).toContain("Không có sản phẩm nào cần tạo thông tin");
    // An absence: the finished run gets time to blame the AI, which it must not.
    await sleep(300);
    expect(await shownToasts(page)).not.toContain("Không tạo được thông tin nào");
    const rows = await invoke<{ title: string }[]>("get_merch_metadata_by_import_progress_id", {
      import_process_id: id,
    });
    expect(rows.map((r) => r.title)).toEqual(["Hand written"]);
    await page.close();
  });

  it("a placeholder answer for a missing prompt never overwrites a card's listing", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_TIKTOKSHOP");
    const [id, product] = await seedFolder("Placeholder");
    await invoke("create_tiktokshop_metadata", {
      product_id: product.id,
      title: "Real title",
      brand: "Real brand",
      category: "Real category",
      product_description_generator: "Real description",
    });
    const page = await open(`/import_processes/${id}`);
    const sent = recordCommands(page);
    const card = page.locator("[data-row]").first();
    await card.locator("textarea", { hasText: "Real title" }).waitFor();
    await card.getByRole("button", { name: "AI", exact: true }).click();
    await expect
      .poll(() => shownToasts(page), { timeout: 30_000 })
      .toContain("Không tìm thấy AI Prompt");
    await card.locator("textarea", { hasText: "Real title" }).waitFor();
    // An absence: the answered card gets time to send a save, which it must not.
    await sleep(300);
    expect(sent.filter((c) => c.cmd === "update_tiktokshop_metadata")).toEqual([]);
    const rows = await invoke<{ title: string }[]>(
      "get_tiktokshop_metadata_by_import_progress_id",
      { import_process_id: id },
    );
    expect(rows.map((r) => r.title)).toEqual(["Real title"]);
    await page.close();
  });

  it("a card's mockup that cannot be written is a failure and keeps the earlier mockups", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_TIKTOKSHOP");
    const [id, product] = await seedFolder("Mockup fails");
    const made = await invoke<{ id: number }>("create_mockup_setting", {
      name_value: "Blue",
      background_color_value: "#1D2951",
      group_str_value: "Outcomes",
      crop_list: [{ enable: true, x: 0, y: 0, width: 20, height: 20, angle: 0 }],
      file_list: [template],
    });
    const output = join(files, "out");
    await invoke("create_product_mockup", {
      product_id: product.id,
      mockup_id: made.id,
      output_path: output,
      mockup_group_name: "Outcomes",
    });
    const images = () => invoke<Image[]>("get_product_images", { product_id: product.id });
    const earlier = await images();
    expect(earlier.length).toBe(2);

    // A file where the output folder should be: no run folder can be made under it.
    const blocked = join(files, "blocked");
    writeFileSync(blocked, "a file");
    await invoke("update_mockup_setting_to_import_process", {
      import_process_id: id,
      group_name: "Outcomes",
      mockup_id: made.id,
      output_folder: blocked,
    });
    const page = await open(`/import_processes/${id}`);
    const card = page.locator("[data-row]").first();
    await card.getByRole("button", { name: "Tạo mockup" }).click();
    const dialog = page.getByRole("dialog", { name: "Tạo mockup" });
    await dialog
      .locator("#mockup-folder")
      .and(page.locator(`[value="${blocked}"]`))
      .waitFor();
    await dialog.getByRole("button", { name: "Tạo", exact: true }).click();
    await expect.poll(() => shownToasts(page), { timeout: 30_000 }).toContain("Lỗi khi tạo mockup");
    // An absence: the failed run gets time to show a success toast, which it must not.
    await sleep(300);
    expect(await shownToasts(page)).not.toContain("Tạo mockup thanh cong");
    await expect(images()).resolves.toEqual(earlier);
    await page.close();
  });

  it("a product tab's generation with a failing AI service says it failed and opens nothing", async () => {
    const [, product] = await seedFolder("Tab fails");
    const page = await open(`/products/${product.id}`);
    const generate = page.getByRole("button", { name: "Tạo thông tin bằng AI", exact: true });
    await generate.and(page.locator(":enabled")).waitFor();
    await generate.click();
    await expect
      .poll(() => shownToasts(page), { timeout: 30_000 })
      .toContain("Tạo thông tin bằng AI không thành công");
    await generate.and(page.locator(":enabled")).waitFor();
    // An absence: the failed generation gets time to open a dialog, which it must not.
    await sleep(300);
    expect(await page.getByRole("dialog").count()).toBe(0);
    await page.close();
  });

  it.each([
    ["a profile its manager cannot start", null, "Upload sản phẩm không thành công"],
    ["a design the upload server refuses", "Design bị từ chối", "Upload sản phẩm không thành công"],
  ] as const)("a TeePublic upload with %s says it was not uploaded", async (_, refusal, title) => {
    const [, product] = await seedFolder(`Upload ${refusal ?? "start"}`);
    await invoke("create_teepublic_metadata", {
      product_id: product.id,
      title: "Cat",
      description: "D",
      main_tag: "m",
      supporting_tags: "a, b",
      color: "#ffffff",
      print_on_front: false,
      width: 0,
      height: 0,
    });
    const page = await openAppPage(
      session.browser.context,
      session.host,
      `/products/${product.id}`,
      async (p) => {
        await recordToasts(p);
        // The refusal comes from the upload server, which only a run with a started profile
        // reaches; it is answered here as the command passes it on.
        if (refusal !== null)
          await scriptCommands(p, { upload_teepublic: () => ({ ok: false, error: refusal }) });
      },
    );
    await page.getByRole("tab", { name: "TeePublic" }).click();
    const upload = page.getByRole("button", { name: "Upload", exact: true });
    await upload.and(page.locator(":enabled")).click();
    const dialog = page.getByRole("dialog");
    await page.getByTestId("profile-picker").click();
    await page.getByRole("option", { name: "[genlogin] Shop A" }).click();
    await dialog.getByRole("button", { name: "Upload sản phẩm" }).click();
    await expect.poll(() => shownToasts(page), { timeout: 30_000 }).toContain(title);
    if (refusal !== null) await page.locator(".toast-cause", { hasText: refusal }).waitFor();
    const stored = await invoke<{ teepublic_uploaded: boolean }>("get_product", {
      product_id: product.id,
    });
    expect(stored.teepublic_uploaded).toBe(false);
    await page.close();
  });

  it("a double click on Tạo makes one prompt; a later press makes the next", async () => {
    const name = "Pressed once";
    const page = await open("/ai_prompts/new");
    await page.locator("#prompt-name").fill(name);
    const create = page.getByRole("button", { name: "Tạo", exact: true });
    await create.dblclick();
    await eventually(() => shownToasts(page)).toContain("Tạo AI Prompt thành công!");
    await create.and(page.locator(":enabled")).waitFor();
    await create.click();
    const named = async () =>
      (await invoke<{ name: string }[]>("query_ai_prompts")).filter((p) => p.name === name).length;
    await eventually(named).toBeGreaterThanOrEqual(2);
    // An absence: a third prompt from the double click would have been stored by now.
    await sleep(300);
    await expect(named()).resolves.toBe(2);
    await page.close();
  });

  /** Runs `edit` while another program holds the catalogue's write lock. */
  async function whileLocked(edit: () => Promise<void>) {
    const lock = await lockCatalogue(session.host.databaseFile);
    try {
      await edit();
    } finally {
      await lock.release();
    }
  }

  const SAVE_FAILED = "Chưa lưu được thay đổi";

  it("a new prompt the locked catalogue refuses is told, stays typed and can be saved again", async () => {
    const name = "Refused prompt";
    const page = await open("/ai_prompts/new");
    const field = page.locator("#prompt-name");
    await field.fill(name);
    const create = page.getByRole("button", { name: "Tạo", exact: true });
    await whileLocked(async () => {
      await create.click();
      await eventually(() => shownToasts(page)).toContain(SAVE_FAILED);
      await page.locator(".toast-cause", { hasText: "database is locked" }).waitFor();
    });
    await create.and(page.locator(":enabled")).waitFor();
    expect(await field.inputValue()).toBe(name);
    const named = async () =>
      (await invoke<{ name: string }[]>("query_ai_prompts")).filter((p) => p.name === name).length;
    await expect(named()).resolves.toBe(0);
    await create.click();
    await eventually(named).toBe(1);
    await page.close();
  });

  it("a folder name the locked catalogue refuses is told and stays in the open dialog", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id] = await seedFolder("Old name");
    const page = await open(`/import_processes/${id}`);
    await page.locator(".detail-title", { hasText: "Old name" }).waitFor();
    await page.getByRole("button", { name: "Tên Folder", exact: true }).click();
    const field = page.locator("#folder-name");
    await field.fill("New name");
    await whileLocked(async () => {
      await page.getByRole("button", { name: "Lưu", exact: true }).click();
      await eventually(() => shownToasts(page)).toContain(SAVE_FAILED);
    });
    expect(await field.inputValue()).toBe("New name");
    const stored = await invoke<{ note: string }>("get_import_process", { import_process_id: id });
    expect(stored.note).toBe("Old name");
    await page.close();
  });

  it("a Merch listing edit the locked catalogue refuses is told and stays on screen", async () => {
    const [, product] = await seedFolder("Locked listing");
    await invoke("create_merch_metadata", { product_id: product.id, title_value: "Old title" });
    const page = await open(`/products/${product.id}`);
    const field = page.getByPlaceholder("Nhập title");
    await eventually(() => field.inputValue()).toBe("Old title");
    await whileLocked(async () => {
      await field.fill("New title");
      await eventually(() => shownToasts(page)).toContain(SAVE_FAILED);
    });
    expect(await field.inputValue()).toBe("New title");
    const row = await invoke<{ title: string }>("get_merch_metadata", { product_id: product.id });
    expect(row.title).toBe("Old title");
    await page.close();
  });

  it("Bật on a profile whose manager is gone says it did not start and gives the button back", async () => {
    const page = await open("/antidetect_profiles");
    const row = page.locator("[data-row]", { hasText: "Shop A" });
    await row.getByRole("button", { name: "Bật", exact: true }).click();
    await eventually(() => shownToasts(page)).toContain("Không thể khởi động profile!");
    await row.getByRole("button", { name: "Bật", exact: true }).waitFor();
    await eventually(() => row.getByRole("button", { name: "Đang bật" }).count()).toBe(0);
    await page.close();
  });

  it("focus goes back to the button that opened a dialog when it closes", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const [id] = await seedFolder("Focus");
    const page = await open(`/import_processes/${id}`);
    const opener = page.getByRole("button", { name: "Tên Folder", exact: true });
    await opener.click();
    await page.getByRole("dialog").waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await eventually(() =>
      page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
    ).toBe("Tên Folder");
    await page.close();
  });
});

describe.skipIf(missing !== null)("an area that fails to load", () => {
  const session = useAppSession();

  it("keeps the sidebar, says so, and loads on a retry", async () => {
    const page = await openAppPage(session.browser.context, session.host, "/ai_prompts");
    await page.locator("[data-screen=prompt-list]").waitFor();
    let failing = true;
    let refused = 0;
    await page.route("**/assets/*.js", (route) => {
      if (!failing) return route.fallback();
      refused += 1;
      return route.abort();
    });
    await page.locator('.sidebar a[data-target="/antidetect_profiles"]').click();
    await page.locator("[data-screen=area-failed]").waitFor();
    expect(refused).toBeGreaterThan(0);
    await eventually(() => page.locator(".sidebar a").count()).toBeGreaterThan(0);
    await page.getByText("Không thể hiển thị mục này").waitFor();

    failing = false;
    await page.getByRole("button", { name: "Thử lại" }).click();
    await page.locator("[data-screen=profiles]").waitFor();
    await eventually(() => page.locator("[data-screen=area-failed]").count()).toBe(0);
    await page.close();
  });
});
