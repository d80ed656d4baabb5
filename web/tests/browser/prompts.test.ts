// AI prompt list and editor against kestrune-testhost; test answers scripted in the page.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { chromiumMissing } from "./support/chromium";
import {
  recordCommands,
  scriptCommands,
  testHostMissing,
  type ScriptedAnswer,
} from "./support/testhost";
import { useAppSession } from "./support/session";
import { eventually } from "./support/wait";

const missing = chromiumMissing() ?? testHostMissing();
if (missing) console.warn(`Skipping the prompt screen tests: ${missing}`);

interface StoredPrompt {
  id: number;
  name: string;
  platform: string;
  llm: string;
  model: string;
  output_json_format: string | null;
}

describe.skipIf(missing !== null)("AI prompt screens against the test host", () => {
  const session = useAppSession();
  const { invoke, openPage } = session;

  const seedPrompt = (name: string, prompt: string, platform = "MERCH") =>
    invoke<StoredPrompt>("create_ai_prompt", {
      prompt,
      output_json_format: "{}",
      additional_info: "",
      llm: "openai",
      model: "gpt-4o",
      platform,
      name,
    });

  const rowOf = (page: Page, id: number) =>
    page
      .locator("[data-row]")
      .filter({ has: page.locator("td:nth-child(2)", { hasText: new RegExp(`^${id}$`) }) });

  it("lists prompts with a 100-character preview, keeps 1–3 and deletes another without asking", async () => {
    const long = await seedPrompt("Long", "p".repeat(150));
    const page = await openPage("/ai_prompts");
    const sent = recordCommands(page);
    await rowOf(page, long.id).waitFor();
    for (const id of [1, 2, 3]) {
      // An absence, read once the rows are drawn.
      expect(await rowOf(page, id).getByRole("button", { name: "Xóa" }).count()).toBe(0);
      await eventually(() =>
        rowOf(page, id).getByRole("link", { name: "Sửa" }).getAttribute("href"),
      ).toBe(`/ai_prompts/${id}`);
    }
    await eventually(() => rowOf(page, long.id).locator("td:nth-child(5)").textContent()).toBe(
      `${"p".repeat(100)}...`,
    );

    const reloaded = page.waitForEvent("load");
    await rowOf(page, long.id).getByRole("button", { name: "Xóa" }).click();
    await reloaded;
    expect(sent.find((c) => c.cmd === "delete_ai_prompt")?.args).toEqual({ prompt_id: long.id });
    await rowOf(page, 1).waitFor();
    await eventually(() => rowOf(page, long.id).count()).toBe(0);
    await page.close();
  });

  it("creates prompts with the marketplace's answer template and the chosen provider", async () => {
    const page = await openPage("/ai_prompts/new");
    const sent = recordCommands(page);
    await eventually(() => page.locator("h1").textContent()).toBe("Tạo mới AI Prompt");
    await page.getByPlaceholder("Nhập tên sản phẩm").fill("Tee writer");
    await page.getByPlaceholder("Nhập prompt").fill("Write a listing");
    await page.getByRole("combobox", { name: "Metadata" }).click();
    await page.getByRole("option", { name: "TeePublic" }).click();
    await page.getByRole("button", { name: "Tạo", exact: true }).click();
    await page.locator(".toast-title", { hasText: "Tạo AI Prompt thành công!" }).waitFor();

    // A provider changed without picking a model keeps the model; "Tạo" again makes another prompt.
    await page.getByRole("combobox", { name: "LLM" }).click();
    await page.getByRole("option", { name: "Claude AI" }).click();
    // The select shows the model a save sends, also when the new provider does not offer it.
    await eventually(() => page.getByRole("combobox", { name: "Model" }).textContent()).toContain(
      "gpt-3.5-turbo",
    );
    await page.getByRole("button", { name: "Tạo", exact: true }).click();
    await eventually(() => sent.filter((c) => c.cmd === "create_ai_prompt").length).toBe(2);

    // The second create was sent, not yet answered: the catalogue is read until it holds both.
    const stored = async () =>
      (await invoke<StoredPrompt[]>("query_ai_prompts"))
        .filter((p) => p.name === "Tee writer")
        .sort((a, b) => a.id - b.id)
        .map((p) => [p.platform, p.llm, p.model, p.output_json_format]);
    const template = '{"title":"","main_tag":"","supporting_tags":"","description":""}';
    await eventually(stored).toEqual([
      ["TEEPUBLIC", "openai", "gpt-3.5-turbo", template],
      ["TEEPUBLIC", "claude", "gpt-3.5-turbo", template],
    ]);

    // An unsaved prompt cannot be tried.
    await page
      .getByPlaceholder("Nhập tiêu đề thiết mẫu để kiểm tra kết quả AI từ Prompt")
      .fill("Cat mom");
    await page.getByRole("button", { name: "Test" }).click();
    // An absence: a test of the unsaved prompt would have been sent by now.
    await page.waitForTimeout(300);
    expect(sent.some((c) => c.cmd === "test_ai_prompt")).toBe(false);
    await eventually(() => page.getByRole("button", { name: "Test" }).isEnabled()).toBe(true);
    await page.close();
  });

  it("keeps a lower-case platform and saves the matching template on update", async () => {
    const prompt = await seedPrompt("Lower", "text", "merch");
    const page = await openPage(`/ai_prompts/${prompt.id}`);
    await eventually(() => page.locator("h1").textContent()).toBe("Sửa AI Prompt");
    await eventually(() => page.getByPlaceholder("Nhập tên sản phẩm").inputValue()).toBe("Lower");
    await eventually(() =>
      page.getByRole("combobox", { name: "Metadata" }).textContent(),
    ).toContain("Merch");
    await page.getByRole("button", { name: "Cập nhật" }).click();
    await page.locator(".toast-title", { hasText: "Cập nhật AI Prompt thành công!" }).waitFor();
    await expect(
      invoke<StoredPrompt>("get_ai_prompt", { prompt_id: prompt.id }),
    ).resolves.toMatchObject({
      platform: "merch",
      model: "gpt-4o",
      output_json_format: '{"title":"","brand":"","bullet_1":"","bullet_2":"","section":""}',
    });
    await page.close();
  });

  it.each<[string, ScriptedAnswer, string | null, string]>([
    ["an answer", { ok: true, value: { title: "Cat Mom", tags: ["a", "b"] } }, null, "Cat Mom"],
    ["an empty answer", { ok: true, value: {} }, "Có lỗi xảy ra! Vuil lòng thử lại", ""],
    ["a failure", { ok: false, error: "no key" }, "Có lỗi xảy ra. Vui lòng thử lại!", ""],
  ])("tests a saved prompt: %s", async (_, answer, toastText, shownTitle) => {
    const prompt = await seedPrompt("Tried", "text", "REDBUBBLE");
    const page = await openPage(`/ai_prompts/${prompt.id}`, (p) =>
      scriptCommands(p, { test_ai_prompt: () => answer }),
    );
    const sent = recordCommands(page);
    await eventually(() => page.getByRole("button", { name: "Test" }).isDisabled()).toBe(true);
    await page.getByText("Nhập tiêu đề thiết kế để có thể kiểm tra prompt").waitFor();
    await page
      .getByPlaceholder("Nhập tiêu đề thiết mẫu để kiểm tra kết quả AI từ Prompt")
      .fill("Cat mom");
    await page.getByRole("button", { name: "Test" }).click();
    await eventually(() => sent.find((c) => c.cmd === "test_ai_prompt")?.args).toEqual({
      prompt_id: prompt.id,
      test_title: "Cat mom",
      additional_info: "",
    });
    if (toastText) await page.locator(".toast-title", { hasText: toastText }).waitFor();
    else await eventually(() => page.getByLabel("Tags").inputValue()).toBe("a,b");
    await eventually(() => page.getByLabel("Title", { exact: true }).inputValue()).toBe(shownTitle);
    await eventually(() => page.getByRole("button", { name: "Test" }).isEnabled()).toBe(true);
    await page.close();
  });
});
