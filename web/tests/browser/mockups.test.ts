// Mockup template list and editor against kestrune-testhost. The template commands are
// answered in the page where a test needs their answer; the commands the page sent, the
// photo copies in the application data directory and the canvas are what the tests read.
// The folder's and the cards' mockup dialogs run the real mockup commands on the host, and the
// tests read the images and the folder's choice the catalogue keeps.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { pngImage } from "./support/png";
import {
  queueDialogAnswers,
  recordCommands,
  scriptCommands,
  testHostMissing,
  type SentCommand,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { recordToasts, shownToasts } from "./support/toasts";
import { eventually } from "./support/wait";
import { present } from "../present";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the mockup screen tests: ${missing}`);

const UNTOUCHED = { enable: false, x: 0, y: 0, width: 0, height: 0, angle: 0 };
const UUID = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

interface SentTemplate {
  mockup_id?: number;
  name_value: string;
  background_color_value: string;
  group_str_value: string;
  crop_list: (typeof UNTOUCHED)[];
  file_list: string[];
}

const storedTemplate = (id: number, files: string[], boxes: (typeof UNTOUCHED)[]) => ({
  id,
  name: "Mug set",
  group_name: "mugs",
  background_color: "#1e429f",
  crop_coordinates: JSON.stringify(boxes),
  mockup_files: JSON.stringify(files),
  created_at: "2024-12-31T23:30:00",
  updated_at: "2024-12-31T23:30:00",
});

describe.skipIf(missing !== null)("mockup template screens against the test host", () => {
  const session = useAppSession();
  const { openPage } = session;
  let files: string;
  let photos: Record<"photo.final.JPG" | "photo" | "mug.png", Buffer>;

  beforeAll(() => {
    files = mkdtempSync(join(tmpdir(), "kestrune-mockups-"));
    // Content, not the name, tells the local-file display that these are images.
    photos = {
      "photo.final.JPG": pngImage(1200, 800, [200, 30, 30]),
      photo: pngImage(300, 600, [30, 200, 30]),
      "mug.png": pngImage(900, 900, [30, 30, 200]),
    };
    for (const [name, bytes] of Object.entries(photos)) writeFileSync(join(files, name), bytes);
  });

  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  const slot = (page: Page, n: number) =>
    page.getByRole("group", { name: `Mock ${n}`, exact: true });

  async function choosePhoto(page: Page, n: number, name: string) {
    await queueDialogAnswers(session.browser.context.request, session.host, [join(files, name)]);
    await slot(page, n).getByRole("button", { name: "Chọn file" }).click();
    await slot(page, n).getByText(name, { exact: true }).waitFor();
  }

  const canvas = (page: Page) => page.locator(".crop-canvas canvas.upper-canvas");

  /** Waits until the canvas shows a photo of this height (in canvas pixels). */
  const canvasHeight = (page: Page, height: number) =>
    eventually(async () => (await canvas(page).boundingBox())?.height).toBe(height);

  const sentTemplate = (sent: SentCommand[], cmd: string, nth = 0) =>
    sent.filter((c) => c.cmd === cmd)[nth]?.args as SentTemplate | undefined;

  const boxField = (page: Page, label: string) =>
    page.getByLabel(label, { exact: true }).inputValue();

  const photoCopies = () =>
    readdirSync(session.host.dataDir).filter((n) => new RegExp(`^${UUID}\\.`).test(n));

  it("a file that is no picture leaves the slot empty and says so", async () => {
    writeFileSync(join(files, "notes.txt"), "not a picture\n");
    const page = await openPage("/mockup_settings/new");
    await queueDialogAnswers(session.browser.context.request, session.host, [
      join(files, "notes.txt"),
    ]);
    await slot(page, 2).getByRole("button", { name: "Chọn file" }).click();
    await page.locator(".toast-title", { hasText: "File không phải là ảnh" }).waitFor();
    await eventually(() => page.locator(".toast-description").textContent()).toContain("notes.txt");
    // Absences, read once the toast has told of the refused file.
    expect(await slot(page, 2).getByText("notes.txt").count()).toBe(0);
    expect(await slot(page, 2).getByRole("button", { name: "Sửa Mock 2" }).count()).toBe(0);
    await page.close();
  });

  it("saves a new template: ten untouched boxes and a copy of each photo under a new UUID name", async () => {
    const before = photoCopies();
    const page = await openPage("/mockup_settings/new", (p) =>
      scriptCommands(p, {
        create_mockup_setting: () => ({ ok: true, value: storedTemplate(9, [], []) }),
      }),
    );
    const sent = recordCommands(page);
    await eventually(() => page.locator("h1").textContent()).toBe("Tạo mới Mockup");
    await eventually(() => page.locator(".color-swatch").getAttribute("data-color")).toBe(
      "#ffffff",
    );
    await page.getByLabel("Tên Mock").fill("Tees");
    await page.getByLabel("Group").fill("shirts");

    await choosePhoto(page, 1, "photo.final.JPG");
    await canvasHeight(page, 400);
    await eventually(() => page.getByText("Đang sửa mock 1 (1200px x 1200px)").count()).toBe(1);
    // Another slot's photo waits behind its edit icon while slot 1 is edited.
    await choosePhoto(page, 3, "photo");
    // The editor does not move to slot 3: read once its photo's name is shown.
    expect(await page.getByText("Đang sửa mock 1 (1200px x 1200px)").count()).toBe(1);
    expect(await boxField(page, "X")).toBe("");

    await page.getByRole("button", { name: "Lưu", exact: true }).click();
    await page.waitForURL(`${session.host.url}/mockup_settings`);
    const args = sentTemplate(sent, "create_mockup_setting");
    expect(args).toMatchObject({
      name_value: "Tees",
      background_color_value: "#FFFFFF",
      group_str_value: "shirts",
    });
    expect(args?.crop_list).toEqual(Array.from({ length: 10 }, () => UNTOUCHED));
    expect(args?.file_list).toHaveLength(2);
    const [jpg, plain] = present(args, "the sent template").file_list;
    expect(jpg).toMatch(new RegExp(`^${escaped(session.host.dataDir)}${UUID}\\.JPG$`));
    expect(plain).toMatch(new RegExp(`^${escaped(session.host.dataDir)}${UUID}\\.photo$`));
    expect(readFileSync(present(jpg, "the first file")).equals(photos["photo.final.JPG"])).toBe(
      true,
    );
    expect(readFileSync(present(plain, "the second file")).equals(photos["photo"])).toBe(true);
    expect(photoCopies().filter((n) => !before.includes(n))).toHaveLength(2);
    await page.close();
  });

  it("keeps a moved box with its photo: the only photo, in slot 2, sends its box first", async () => {
    const page = await openPage("/mockup_settings/new", (p) =>
      scriptCommands(p, {
        create_mockup_setting: () => ({ ok: true, value: storedTemplate(9, [], []) }),
      }),
    );
    const sent = recordCommands(page);
    await choosePhoto(page, 2, "photo.final.JPG");
    await eventually(() => page.getByText("Đang sửa mock 2 (1200px x 1200px)").count()).toBe(1);
    // A 1200 × 800 photo is shown 600 × 400; the 200 × 200 box starts at the top-left corner.
    await canvasHeight(page, 400);
    const at = present(await canvas(page).boundingBox(), "the canvas box");
    await page.mouse.move(at.x + 100, at.y + 100);
    await page.mouse.down();
    await page.mouse.move(at.x + 200, at.y + 150, { steps: 5 });
    await page.mouse.move(at.x + 300, at.y + 200, { steps: 5 });
    await page.mouse.up();
    await eventually(() => boxField(page, "X")).toBe("200");
    await eventually(() => boxField(page, "Y")).toBe("100");
    await eventually(() => boxField(page, "Width")).toBe("200");
    // An absence, read once the box fields show the moved box.
    expect(await page.getByLabel("Angle", { exact: true }).count()).toBe(0);

    await page.getByRole("button", { name: "Lưu", exact: true }).click();
    await page.waitForURL(`${session.host.url}/mockup_settings`);
    const args = sentTemplate(sent, "create_mockup_setting");
    expect(args?.crop_list).toEqual([
      { enable: true, x: 200, y: 100, width: 200, height: 200, angle: 0 },
      ...Array.from({ length: 9 }, () => UNTOUCHED),
    ]);
    expect(args?.file_list).toHaveLength(1);
    await page.close();
  });

  it("reopens a template without its unreadable photo and box, and saves new copies each time", async () => {
    const dir = mkdtempSync(join(tmpdir(), "kestrune-stored-"));
    const storedJpg = join(dir, "photo.final.JPG");
    const storedMug = join(dir, "mug.png");
    const stored = [storedJpg, join(dir, "gone.png"), storedMug];
    writeFileSync(storedJpg, photos["photo.final.JPG"]);
    writeFileSync(storedMug, photos["mug.png"]);
    const box = (x: number) => ({ enable: true, x, y: 10, width: 150, height: 120, angle: 30 });
    const boxes = [box(11), box(22), box(33), ...Array.from({ length: 7 }, () => UNTOUCHED)];
    const page = await openPage("/mockup_settings/7", (p) =>
      scriptCommands(p, {
        get_mockup_setting: () => ({ ok: true, value: storedTemplate(7, stored, boxes) }),
        update_mockup: () => ({ ok: true, value: storedTemplate(7, [], []) }),
      }),
    );
    const sent = recordCommands(page);
    await slot(page, 2).getByText("mug.png", { exact: true }).waitFor();
    await eventually(() =>
      slot(page, 1).getByText("photo.final.JPG", { exact: true }).count(),
    ).toBe(1);
    // An absence, read once the slots show the stored photos' names.
    expect(await slot(page, 3).getByRole("button", { name: "Sửa Mock 3" }).count()).toBe(0);
    await eventually(() => page.locator("h1").textContent()).toBe("Mug set");
    await eventually(() => page.locator(".color-swatch").getAttribute("data-color")).toBe(
      "#1e429f",
    );
    await eventually(() => page.getByLabel("Group").inputValue()).toBe("mugs");
    await eventually(() => page.getByText("Đang sửa mock 1 (1200px x 1200px)").count()).toBe(1);
    await canvasHeight(page, 400);
    await eventually(() => boxField(page, "X")).toBe("11");
    await eventually(() => boxField(page, "Angle")).toBe("30");

    await slot(page, 2).getByRole("button", { name: "Sửa Mock 2" }).click();
    await eventually(() => page.getByText("Đang sửa mock 2 (1200px x 1200px)").count()).toBe(1);
    await canvasHeight(page, 600);
    await eventually(() => boxField(page, "X")).toBe("33");

    // The heading follows the name as it is typed.
    await page.getByLabel("Tên Mock").fill("Mug set 2");
    await eventually(() => page.locator("h1").textContent()).toBe("Mug set 2");
    for (const nth of [0, 1]) {
      await page.getByRole("button", { name: "Lưu", exact: true }).click();
      await eventually(() => sentTemplate(sent, "update_mockup", nth)).toBeDefined();
    }
    const [first, second] = [
      present(sentTemplate(sent, "update_mockup", 0), "the first save"),
      present(sentTemplate(sent, "update_mockup", 1), "the second save"),
    ];
    expect(first).toMatchObject({
      mockup_id: 7,
      name_value: "Mug set 2",
      background_color_value: "#1e429f",
      group_str_value: "mugs",
    });
    expect(first.crop_list).toEqual([
      box(11),
      box(33),
      ...Array.from({ length: 8 }, () => UNTOUCHED),
    ]);
    expect(second.crop_list).toEqual(first.crop_list);
    for (const list of [first.file_list, second.file_list]) {
      expect(list).toHaveLength(2);
      expect(
        readFileSync(present(list[0], "the first file")).equals(photos["photo.final.JPG"]),
      ).toBe(true);
      expect(readFileSync(present(list[1], "the second file")).equals(photos["mug.png"])).toBe(
        true,
      );
    }
    expect(new Set([...first.file_list, ...second.file_list, ...stored]).size).toBe(7);
    // The editor stays open on a stored template.
    expect(new URL(page.url()).pathname).toBe("/mockup_settings/7");
    rmSync(dir, { recursive: true, force: true });
    await page.close();
  });

  it("shows the busy state while photos are copied; a failed copy sends nothing", async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((r) => (release = r));
    const page = await openPage("/mockup_settings/new", (p) =>
      scriptCommands(p, {
        "plugin:fs|write_file": async () => (await held, { ok: false, error: "disk full" }),
      }),
    );
    const sent = recordCommands(page);
    await choosePhoto(page, 1, "photo");
    await page.getByRole("button", { name: "Lưu", exact: true }).click();
    const busy = page.getByRole("button", { name: "Đang lưu mockup setting..." });
    await busy.waitFor();
    await eventually(() => busy.isDisabled()).toBe(true);
    release();
    await page.getByRole("button", { name: "Lưu", exact: true }).waitFor();
    await eventually(() => page.getByRole("button", { name: "Lưu", exact: true }).isEnabled()).toBe(
      true,
    );
    expect(sent.some((c) => c.cmd === "create_mockup_setting")).toBe(false);
    expect(new URL(page.url()).pathname).toBe("/mockup_settings/new");
    await page.close();
  });

  it('lists templates; "Xoá" deletes without asking and reads the list again, "Sửa" opens the editor', async () => {
    const rows = [
      storedTemplate(4, [], []),
      { ...storedTemplate(5, [], []), name: "Tote", group_name: "bags" },
    ];
    const page = await openPage("/mockup_settings", (p) =>
      scriptCommands(p, {
        query_mockup_settings: () => ({ ok: true, value: rows }),
        delete_mockup: () => ({ ok: true, value: null }),
        get_mockup_setting: () => ({ ok: true, value: null }),
      }),
    );
    await eventually(() => page.locator("h1").textContent()).toBe("Danh sách Mockup");
    const row = page.locator("[data-row]").filter({ hasText: "Tote" });
    await row.waitFor();
    // Counted from here: the first reading of the list is not one of the commands the delete sends.
    const sent = recordCommands(page);
    await eventually(() => row.locator("td").allTextContents()).toEqual([
      "5",
      "Tote",
      "bags",
      "",
      "SửaXoá",
    ]);
    await eventually(() => row.locator(".color-swatch").getAttribute("data-color")).toBe("#1e429f");
    await row.getByRole("button", { name: "Xoá" }).click();
    await eventually(() => sent.map((c) => c.cmd)).toEqual([
      "delete_mockup",
      "query_mockup_settings",
    ]);
    expect(sent[0]?.args).toEqual({ mockup_id: 5 });

    const loaded = page.waitForEvent("load");
    await row.getByRole("button", { name: "Sửa" }).click();
    await loaded;
    expect(new URL(page.url()).pathname).toBe("/mockup_settings/5");
    await page.close();
  });
});

interface SeededProduct {
  id: number;
  title: string;
}
interface StoredImage {
  id: number;
  url: string;
}

describe.skipIf(missing !== null)("the mockup dialogs of a folder against the test host", () => {
  const session = useAppSession();
  const { invoke } = session;
  let files = "";
  let output = "";
  let design = "";
  let photo = "";

  beforeAll(() => {
    files = mkdtempSync(join(tmpdir(), "kestrune-mockup-dialogs-"));
    output = join(files, "out");
    design = join(files, "design.png");
    photo = join(files, "tee.png");
    writeFileSync(design, pngImage(8, 6, [255, 255, 255]));
    writeFileSync(photo, pngImage(40, 40, [0, 0, 255]));
  });
  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  /**
   * A folder whose one white design (background class "#000000") already has a mockup, made on
   * the group "Tees", whose only template is for designs of the other class.
   */
  async function seedFolderWithMockup(
    note: string,
  ): Promise<{ folder: number; product: SeededProduct; images: StoredImage[] }> {
    const folder = await invoke<number>("import_designs", {
      import_name: note,
      import_path: files,
      design_params: [{ images: [design], title: note, color: "#ffffff" }],
      import_process_id: 0,
    });
    const [product] = await invoke<SeededProduct[]>("get_products_by_import_process", {
      import_process_id: folder,
    });
    if (!product) throw new Error("the import made no product");
    const template = await invoke<{ id: number }>("create_mockup_setting", {
      name_value: "Navy tee",
      background_color_value: "#1D2951",
      group_str_value: "Tees",
      crop_list: [{ enable: true, x: 0, y: 0, width: 20, height: 20, angle: 0 }],
      file_list: [photo],
    });
    await invoke("create_product_mockup", {
      product_id: product.id,
      mockup_id: template.id,
      output_path: output,
      mockup_group_name: "",
    });
    const images = await invoke<StoredImage[]>("get_product_images", { product_id: product.id });
    expect(images).toHaveLength(2);
    return { folder, product, images };
  }

  const setView = (value: string) =>
    invoke("plugin:store|set", { key: "DISPLAY_PRODUCTS_LIST", value });
  const open = (path: string, prepare?: (page: Page) => unknown) =>
    session.openPage(path, async (page) => {
      await recordToasts(page);
      await prepare?.(page);
    });
  const storedChoice = async (folder: number) => {
    const record = await invoke<Record<string, unknown>>("get_import_process", {
      import_process_id: folder,
    });
    return [record.mockup_group_name, record.mockup_id, record.mockup_output_folder];
  };

  it("the folder's Tạo waits for a template or group and a folder; a group without a template for the designs keeps every mockup and says so", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const { folder, product, images } = await seedFolderWithMockup("Folder dialog");
    await invoke("update_mockup_setting_to_import_process", {
      import_process_id: folder,
      group_name: "Tees",
      mockup_id: 0,
      output_folder: output,
    });
    const page = await open(`/import_processes/${folder}`);
    const sent = recordCommands(page);
    await page.getByTestId("product-count").filter({ hasText: "1" }).waitFor();
    await page.getByRole("button", { name: "Tạo mockup" }).click();
    const dialog = page.getByRole("dialog", { name: "Tạo mockup" });
    const create = dialog.getByRole("button", { name: "Tạo", exact: true });
    await create.and(page.locator(":disabled")).waitFor();

    await dialog.getByRole("combobox", { name: "Chọn nhóm các mockup" }).click();
    await page.getByRole("option", { name: "Tees", exact: true }).click();
    await dialog
      .getByRole("combobox", { name: "Chọn nhóm các mockup" })
      .filter({ hasText: "Tees" })
      .waitFor();
    // Still no folder: a press of the disabled button sends nothing and changes nothing.
    await create.click({ force: true });
    expect(await create.isDisabled()).toBe(true);

    await queueDialogAnswers(session.browser.context.request, session.host, [output]);
    await dialog.getByRole("button", { name: "Chọn folder" }).click();
    await dialog
      .locator("#mockup-folder")
      .and(page.locator(`[value="${output}"]`))
      .waitFor();
    // An absence, read once the later folder choice shows: the press above sent no command.
    expect(sent.map((c) => c.cmd)).not.toContain("update_mockup_setting_to_import_process");
    await expect(storedChoice(folder)).resolves.toEqual(["Tees", 0, output]);

    await create.and(page.locator(":enabled")).click();
    await expect.poll(() => shownToasts(page), { timeout: 30_000 }).toContain("Lỗi khi tạo mockup");
    await eventually(() => page.locator(".toast-cause").textContent()).toContain(
      "has no template for designs of background class #000000",
    );
    await expect(invoke("get_product_images", { product_id: product.id })).resolves.toEqual(images);
    await page.close();
  });

  it("a folder run that draws only some designs says how many, and the others keep their mockups", async () => {
    await setView("DISPLAY_PRODUCT_LIST");
    const { folder, product, images } = await seedFolderWithMockup("Folder partly");
    // A black design is of the class the group's template is for.
    const dark = join(files, "dark.png");
    writeFileSync(dark, pngImage(8, 6, [0, 0, 0]));
    await invoke("import_designs", {
      import_name: "Folder partly",
      import_path: files,
      design_params: [{ images: [dark], title: "Dark", color: "#000000" }],
      import_process_id: folder,
    });
    const page = await open(`/import_processes/${folder}`);
    await page.getByTestId("product-count").filter({ hasText: "2" }).waitFor();
    await page.getByRole("button", { name: "Tạo mockup" }).click();
    const dialog = page.getByRole("dialog", { name: "Tạo mockup" });
    await dialog.getByRole("combobox", { name: "Chọn nhóm các mockup" }).click();
    await page.getByRole("option", { name: "Tees", exact: true }).click();
    await queueDialogAnswers(session.browser.context.request, session.host, [output]);
    await dialog.getByRole("button", { name: "Chọn folder" }).click();
    await dialog
      .getByRole("button", { name: "Tạo", exact: true })
      .and(page.locator(":enabled"))
      .click();
    await expect
      .poll(() => shownToasts(page), { timeout: 30_000 })
      .toContain("Đã tạo mockup cho 1/2 design");
    await expect(invoke("get_product_images", { product_id: product.id })).resolves.toEqual(images);
    await page.close();
  });

  it("a card's dialog starts from the folder's choice even when it loads after the card; no template for the design keeps its mockups and says why", async () => {
    await setView("DISPLAY_PRODUCT_METADATA_TIKTOKSHOP");
    const { folder, product, images } = await seedFolderWithMockup("Card dialog");
    await invoke("update_mockup_setting_to_import_process", {
      import_process_id: folder,
      group_name: "Tees",
      mockup_id: 0,
      output_folder: output,
    });
    // The folder's record answers only once its card is drawn.
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    const page = await open(`/import_processes/${folder}`, (p) =>
      scriptCommands(p, {
        get_import_process: async (args) => {
          await released;
          return { ok: true, value: await invoke("get_import_process", args) };
        },
      }),
    );
    const card = page.locator("[data-row]").first();
    await card.getByRole("button", { name: "Tạo mockup" }).waitFor();
    release();
    await page.locator("h1", { hasText: "Card dialog" }).waitFor();

    await card.getByRole("button", { name: "Tạo mockup" }).click();
    const dialog = page.getByRole("dialog", { name: "Tạo mockup" });
    await dialog
      .locator("#mockup-folder")
      .and(page.locator(`[value="${output}"]`))
      .waitFor();
    await dialog
      .getByRole("button", { name: "Tạo", exact: true })
      .and(page.locator(":enabled"))
      .click();
    await expect.poll(() => shownToasts(page), { timeout: 30_000 }).toContain("Lỗi khi tạo mockup");
    await eventually(() => page.locator(".toast-cause").textContent()).toContain(
      "has no template for designs of background class #000000",
    );
    await expect(invoke("get_product_images", { product_id: product.id })).resolves.toEqual(images);
    await page.close();
  });
});
