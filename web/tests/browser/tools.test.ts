// Tool and placeholder screens against kestrune-testhost: folders chosen through the host's
// picker queue, real files resized and de-duplicated, absent peers' commands scripted in the page.
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import { pngImage } from "./support/png";
import {
  queueDialogAnswers,
  recordCommands,
  scriptCommands,
  testHostMissing,
  type ScriptedAnswer,
  type SentCommand,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the tool screen tests: ${missing}`);

const RED: [number, number, number] = [0xe0, 0x24, 0x24];
const JOB_COMMANDS = ["start_resize_images", "remove_duplicate_files", "create_merch_excel"];
const ANSWER_NULL: ScriptedAnswer = { ok: true, value: null };

/** The commands of the tool jobs among everything the page sent. */
const jobs = (sent: SentCommand[]) => sent.filter((c) => JOB_COMMANDS.includes(c.cmd));
const pngWidth = (file: string) => readFileSync(file).readUInt32BE(16);

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe.skipIf(missing !== null)("tool screens against the test host", () => {
  const session = useAppSession();
  const { invoke, openPage } = session;
  let files: string;
  let folderCount = 0;

  beforeAll(() => {
    files = mkdtempSync(join(tmpdir(), "kestrune-tools-"));
  });

  afterAll(() => {
    if (files) rmSync(files, { recursive: true, force: true });
  });

  const queuePicks = (...answers: (string | string[] | null)[]) =>
    queueDialogAnswers(session.browser.context.request, session.host, answers);

  /** A new folder holding the given files. */
  function folderWith(contents: Record<string, Buffer>): string {
    const dir = join(files, `folder-${++folderCount}`);
    mkdirSync(dir);
    for (const [name, data] of Object.entries(contents)) writeFileSync(join(dir, name), data);
    return dir;
  }

  const log = (page: Page) => page.getByLabel("Logs").inputValue();

  describe("Merch spreadsheet", () => {
    const keyField = (page: Page) => page.getByPlaceholder("Nhập Copilot Key");
    const createButton = (page: Page) => page.getByRole("button", { name: "Tạo File Excel" });

    async function chooseFolders(page: Page, folders: string[]) {
      await queuePicks(folders);
      await page.getByLabel("Input folder", { exact: true }).click();
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        folders.join(","),
      );
    }

    it("keeps a typed key in the credential store only and offers it when the screen opens again", async () => {
      const page = await openPage("/merch");
      await page.getByRole("button", { name: "Copilot Keys" }).click();
      await page.getByLabel("Key 3").fill("k");
      await page.getByRole("button", { name: "Lưu" }).click();
      await eventually(() => invoke("plugin:secrets|get", { name: "copilotkey3" })).toBe("k");
      await page.close();

      const settingsFile = join(session.host.dataDir, ".settings.json");
      const stored = existsSync(settingsFile)
        ? (JSON.parse(readFileSync(settingsFile, "utf8")) as object)
        : {};
      expect(Object.keys(stored).filter((k) => k.startsWith("copilotkey"))).toEqual([]);
      expect(Object.values(stored)).not.toContain("k");

      const reopened = await openPage("/merch");
      await eventually(() => keyField(reopened).inputValue()).toBe("");
      await reopened.getByRole("combobox", { name: "Chọn từ danh sách Copilot Keys" }).click();
      await reopened.getByRole("option", { name: "Copilot Key 3" }).waitFor();
      await eventually(() => reopened.getByRole("option").allTextContents()).toEqual([
        "Chọn key",
        "Copilot Key 3",
      ]);
      await reopened.getByRole("option", { name: "Copilot Key 3" }).click();
      await eventually(() => keyField(reopened).inputValue()).toBe("k");
      await reopened.close();
    });

    it.each([
      ["an empty key", "", ["/designs/a"], "Vui lòng nhập Copilot key trước khi bắt đầu!!!"],
      ["a key but no folder", "sk-1", [], "Thêm Input Folder trước khi tiến hành tạo file!!!"],
    ])("with %s sends nothing", async (_, key, folders, message) => {
      const page = await openPage("/merch");
      const sent = recordCommands(page);
      if (folders.length > 0) await chooseFolders(page, folders);
      await keyField(page).fill(key);
      await createButton(page).click();
      await eventually(() => log(page)).toBe(message);
      // An absence: a job would have been sent by now.
      await page.waitForTimeout(300);
      expect(jobs(sent)).toEqual([]);
      await page.close();
    });

    it("runs resize, duplicate removal and the spreadsheet one after another on the first folder", async () => {
      const resized = deferred<ScriptedAnswer>();
      const page = await openPage("/merch", (p) =>
        scriptCommands(p, {
          start_resize_images: () => resized.promise,
          remove_duplicate_files: () => ANSWER_NULL,
          create_merch_excel: () => ANSWER_NULL,
        }),
      );
      const sent = recordCommands(page);
      await chooseFolders(page, ["/designs/first", "/designs/second"]);
      await keyField(page).fill("sk-1");
      await createButton(page).click();

      // The log names the spreadsheet at once; nothing else starts while the resize runs.
      await eventually(() => log(page)).toBe("Đang tạo file tại /designs/first/merch.xlsx");
      // An absence: a second job would have been sent by now.
      await page.waitForTimeout(300);
      expect(jobs(sent).map((c) => c.cmd)).toEqual(["start_resize_images"]);

      // A failed resize does not stop the chain.
      resized.resolve({ ok: false, error: "resize failed" });
      await eventually(() => log(page)).toBe(
        "Tạo file Excel thành công! \n Folder /designs/first/merch.xlsx",
      );
      expect(jobs(sent)).toEqual([
        {
          cmd: "start_resize_images",
          args: {
            input_folder: "/designs/first",
            output_folder: "/designs/first",
            max_width: 4500,
          },
        },
        { cmd: "remove_duplicate_files", args: { input_folder: "/designs/first" } },
        {
          cmd: "create_merch_excel",
          args: { input_folder: "/designs/first", copilot_key: "sk-1" },
        },
      ]);
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        "",
      );
      await page.close();
    });

    it.each<[string, string[], ScriptedAnswer, string[], string]>([
      [
        "both switches cleared",
        ["Resize ảnh đồng thời", "Xoá file trùng nhau"],
        ANSWER_NULL,
        ["create_merch_excel"],
        "Tạo file Excel thành công! \n Folder /designs/c/merch.xlsx",
      ],
      [
        "resize cleared",
        ["Resize ảnh đồng thời"],
        ANSWER_NULL,
        ["remove_duplicate_files", "create_merch_excel"],
        "Tạo file Excel thành công! \n Folder /designs/c/merch.xlsx",
      ],
      [
        "a failing spreadsheet",
        [],
        { ok: false, error: "no products_with_design.csv" },
        ["start_resize_images", "remove_duplicate_files", "create_merch_excel"],
        "Đang tạo file tại /designs/c/merch.xlsx",
      ],
    ])("with %s", async (_, cleared, spreadsheet, commands, finalLog) => {
      const page = await openPage("/merch", (p) =>
        scriptCommands(p, {
          start_resize_images: () => ANSWER_NULL,
          remove_duplicate_files: () => ANSWER_NULL,
          create_merch_excel: () => spreadsheet,
        }),
      );
      const sent = recordCommands(page);
      for (const name of cleared) await page.getByLabel(name).uncheck();
      await chooseFolders(page, ["/designs/c"]);
      await keyField(page).fill("sk-2");
      await createButton(page).click();
      await eventually(() => jobs(sent).map((c) => c.cmd)).toEqual(commands);
      if (!spreadsheet.ok)
        await page
          .locator(".toast-title", { hasText: "Có lỗi xảy ra. Vui lòng thử lại!" })
          .waitFor();
      await eventually(() => log(page)).toBe(finalLog);
      await page.close();
    });
  });

  describe("image resizer", () => {
    it.each([
      ["into the input folder when the output is left alone", false],
      ["into another output folder", true],
    ])("resizes %s", async (_, otherOutput) => {
      const input = folderWith({ "wide.png": pngImage(200, 100, RED) });
      const output = otherOutput ? folderWith({}) : input;
      const page = await openPage("/image_resize");
      const sent = recordCommands(page);
      await eventually(() =>
        page.getByLabel("Kích thước chiều rộng của ảnh (px)").inputValue(),
      ).toBe("4500");
      await queuePicks([input]);
      await page.getByRole("button", { name: "Chọn folder: Input folder" }).click();
      await eventually(() => page.getByLabel("Output folder", { exact: true }).inputValue()).toBe(
        input,
      );
      if (otherOutput) {
        await queuePicks([output]);
        await page.getByRole("button", { name: "Chọn folder: Output folder" }).click();
        await eventually(() => page.getByLabel("Output folder", { exact: true }).inputValue()).toBe(
          output,
        );
      }
      await page.getByLabel("Kích thước chiều rộng của ảnh (px)").fill("50");
      await page.getByRole("button", { name: "Resize" }).click();

      await eventually(() => log(page)).toBe(
        `Resize ảnh thành công! Folder ${output}\nThành công: 1 file, lỗi: 0 file`,
      );
      expect(jobs(sent)).toEqual([
        {
          cmd: "start_resize_images",
          args: { input_folder: input, output_folder: output, max_width: 50 },
        },
      ]);
      expect(pngWidth(join(output, "wide.png"))).toBe(50);
      if (otherOutput) expect(pngWidth(join(input, "wide.png"))).toBe(200);
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        "",
      );
      await eventually(() => page.getByLabel("Output folder", { exact: true }).inputValue()).toBe(
        "",
      );
      await page.close();
    });

    it("tells how far a folder of 20 designs has come while it runs, then how many succeeded and failed", async () => {
      const designs: Record<string, Buffer> = { "damaged.png": Buffer.from("not an image") };
      for (let i = 1; i < 20; i++) designs[`design-${i}.png`] = pngImage(40, 20, RED);
      const input = folderWith(designs);
      const page = await openPage("/image_resize");
      // The job's answer is held until the page has shown how far the job came, so however fast
      // the host works, the page cannot reach the end first.
      const progressShown = deferred<null>();
      await page.route("**/__invoke", async (route) => {
        const body = route.request().postDataJSON() as SentCommand | null;
        if (body?.cmd !== "start_resize_images") return route.fallback();
        const response = await route.fetch({ timeout: 0 });
        await progressShown.promise;
        return route.fulfill({ response });
      });
      await queuePicks([input]);
      await page.getByRole("button", { name: "Chọn folder: Input folder" }).click();
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        input,
      );
      await page.getByLabel("Kích thước chiều rộng của ảnh (px)").fill("10");
      const resize = page.getByRole("button", { name: "Resize" });
      await resize.click();

      await eventually(() => log(page)).toMatch(/^Đang resize\.\.\. \d+\/20 file/);
      expect(await resize.isDisabled()).toBe(true);
      progressShown.resolve(null);
      await eventually(() => log(page)).toBe(
        `Resize ảnh thành công! Folder ${input}\nThành công: 19 file, lỗi: 1 file`,
      );
      expect(pngWidth(join(input, "design-7.png"))).toBe(10);
      await page.close();
    });

    it("asks for a folder first, and leaves the busy state when the back end refuses the run", async () => {
      const page = await openPage("/image_resize");
      const sent = recordCommands(page);
      const resize = page.getByRole("button", { name: "Resize" });
      await resize.click();
      await eventually(() => log(page)).toBe("Thêm Input Folder trước khi tiến hành resize!!!");
      expect(jobs(sent)).toEqual([]);

      const input = folderWith({ "wide.png": pngImage(200, 100, RED) });
      const output = join(files, "missing-output");
      await queuePicks([input]);
      await page.getByRole("button", { name: "Chọn folder: Input folder" }).click();
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        input,
      );
      await queuePicks([output]);
      await page.getByRole("button", { name: "Chọn folder: Output folder" }).click();
      await eventually(() => page.getByLabel("Output folder", { exact: true }).inputValue()).toBe(
        output,
      );
      await resize.click();
      await page.locator(".toast-title", { hasText: "Có lỗi xảy ra. Vui lòng thử lại!" }).waitFor();
      // What failed in Vietnamese, then the back end's own words.
      await eventually(() => page.locator(".toast-description").textContent()).toBe(
        "Không resize được ảnh trong folder.",
      );
      await eventually(() => page.locator(".toast-cause").textContent()).toContain(
        "Failed to save resized image",
      );
      await eventually(() => resize.isEnabled()).toBe(true);
      expect(jobs(sent).map((c) => c.args.output_folder)).toEqual([output]);
      // The run stopped at its one design, and the log keeps how far it came.
      await eventually(() => log(page)).toBe(
        "Đang resize... 1/1 file\nThành công: 0 file, lỗi: 1 file",
      );
      expect(pngWidth(join(input, "wide.png"))).toBe(200);
      await page.close();
    });

    it("refuses a width that is not a whole number of pixels in range, and starts nothing", async () => {
      const input = folderWith({ "wide.png": pngImage(200, 100, RED) });
      const page = await openPage("/image_resize");
      const sent = recordCommands(page);
      await queuePicks([input]);
      await page.getByRole("button", { name: "Chọn folder: Input folder" }).click();
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        input,
      );
      const width = page.getByLabel("Kích thước chiều rộng của ảnh (px)");
      // Typed key by key, as a seller types: "12ab" must not become 12.
      for (const typed of ["12ab", "", "4500.5", "12e3", "-4500", "0", "16385", "99999999999"]) {
        await width.fill("");
        await width.pressSequentially(typed);
        await page.getByRole("button", { name: "Resize" }).click();
        await eventually(() => log(page)).toBe(
          `Chiều rộng "${typed}" không hợp lệ: hãy nhập số nguyên từ 1 đến 16384 px. Chưa resize ảnh nào.`,
        );
      }
      // The refusal is told before anything could be sent, so nothing was.
      expect(jobs(sent)).toEqual([]);
      expect(pngWidth(join(input, "wide.png"))).toBe(200);
      await eventually(() => page.getByRole("button", { name: "Resize" }).isEnabled()).toBe(true);
      await page.close();
    });
  });

  describe("duplicate remover", () => {
    it("removes the duplicates of the first of three chosen folders only", async () => {
      const twins = () =>
        folderWith({ "a.png": pngImage(4, 4, RED), "b.png": pngImage(4, 4, RED) });
      const chosen = [twins(), twins(), twins()];
      const page = await openPage("/remove_duplicate_files");
      const sent = recordCommands(page);
      await queuePicks(chosen);
      await page.getByRole("button", { name: "Chọn folder: Input folder" }).click();
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        chosen.join(","),
      );
      await page.getByRole("button", { name: "Tìm và xoá file trùng nhau" }).click();

      await eventually(() => log(page)).toBe(
        `Xoá các files trùng nhau thành công! Folder ${chosen[0]}`,
      );
      expect(jobs(sent)).toEqual([
        { cmd: "remove_duplicate_files", args: { input_folder: chosen[0] } },
      ]);
      expect(chosen.map((dir) => readdirSync(dir).length)).toEqual([1, 2, 2]);
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        "",
      );
      await eventually(() =>
        page.getByRole("button", { name: "Tìm và xoá file trùng nhau" }).isEnabled(),
      ).toBe(true);
      await page.close();
    });

    it("asks for a folder first", async () => {
      const page = await openPage("/remove_duplicate_files");
      const sent = recordCommands(page);
      await page.getByRole("button", { name: "Tìm và xoá file trùng nhau" }).click();
      await eventually(() => log(page)).toBe("Thêm Input Folder trước khi tiến hành xoá!!!");
      expect(jobs(sent)).toEqual([]);
      await page.close();
    });
  });

  describe("placeholder screens", () => {
    const commandsOf = (sent: SentCommand[]) => sent.filter((c) => !c.cmd.startsWith("plugin:"));

    it("the designs screen searches by the keyword alone and keeps its actions disabled", async () => {
      let sent: SentCommand[] = [];
      const page = await openPage("/designs", (p) => {
        sent = recordCommands(p);
      });
      await eventually(() => commandsOf(sent)).toEqual([
        { cmd: "get_all_ai_prompts", args: {} },
        { cmd: "query_products", args: { search_term: "" } },
      ]);
      await page.getByLabel("Tìm theo tên design").fill("it's o'k");
      await page.getByPlaceholder("Nhập tag").fill("cats");
      await page.getByRole("button", { name: "Tìm kiếm" }).click();
      await page.getByRole("button", { name: "Sau" }).click();
      await eventually(() => commandsOf(sent).slice(2)).toEqual([
        { cmd: "query_products", args: { search_term: "it''s o'k" } },
        { cmd: "query_products", args: { search_term: "it''s o'k" } },
      ]);
      await eventually(() => page.locator("[data-counter]").textContent()).toBe(
        "Hiển thị 200 - 400 design (0 products)",
      );
      for (const name of ["Tạo mockup", "Upload sản phẩm"]) {
        await eventually(() => page.getByRole("button", { name }).isDisabled()).toBe(true);
      }
      await page.getByRole("button", { name: "Đồng bộ danh sách / Import" }).click();
      await page.locator('[data-screen="import"]').waitFor({ state: "attached" });
      await page.close();
    });

    it("the Printerval screen shows the chosen folders and sends no command", async () => {
      const page = await openPage("/printerval");
      const sent = recordCommands(page);
      await queuePicks(["/designs/p1", "/designs/p2"]);
      await page.getByRole("button", { name: "Tạo file Excel" }).click();
      await eventually(() => page.locator("[data-output]").textContent()).toBe(
        "Output /designs/p1,/designs/p2",
      );
      await eventually(() => page.getByLabel("Input folder", { exact: true }).inputValue()).toBe(
        "/designs/p1,/designs/p2",
      );
      expect(commandsOf(sent)).toEqual([]);
      await page.close();
    });
  });
});
