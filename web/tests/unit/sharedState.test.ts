import { createElement } from "react";
import { renderToString } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  changeAIKey,
  changeAntidetect,
  INITIAL_SETTING_STATE,
  isEmptySetting,
  loadData,
  settingReducer,
  SettingProvider,
  useSettingContext,
} from "../../src/state/settings";
import { subscribeToasts, toast, type ToastItem } from "../../src/state/toastStore";

describe("settings state", () => {
  it("loadData replaces every field from the get_setting answer keys", () => {
    const state = settingReducer(
      INITIAL_SETTING_STATE,
      loadData({
        open_api_key: "o",
        anthropic_api_key: "a",
        gemini_api_key: "g",
        deepseek_api_key: "d",
        perperplexity_api_key: "p",
        flux_pro_api_key: null,
        genlogin_url: "http://gen",
        gologin_url: null,
        gpm_url: "http://gpm",
        multilogin_url: "",
      }),
    );
    expect(state).toEqual({
      aiKey: {
        openaiApiKey: "o",
        anthropicApiKey: "a",
        geminiApiKey: "g",
        deepseekApiKey: "d",
        perperplexityApiKey: "p",
        fluxProApiKey: null,
      },
      antidetect: {
        genLoginUrl: "http://gen",
        goLoginUrl: null,
        gpmUrl: "http://gpm",
        multiLoginUrl: "",
      },
    });
    expect(isEmptySetting(state.aiKey.fluxProApiKey)).toBe(true);
  });

  it("changeAIKey and changeAntidetect merge only the given fields", () => {
    let state = settingReducer(INITIAL_SETTING_STATE, changeAIKey({ geminiApiKey: "g" }));
    state = settingReducer(state, changeAntidetect({ gpmUrl: "http://127.0.0.1:19995" }));
    expect(state.aiKey).toEqual({ ...INITIAL_SETTING_STATE.aiKey, geminiApiKey: "g" });
    expect(state.antidetect).toEqual({
      ...INITIAL_SETTING_STATE.antidetect,
      gpmUrl: "http://127.0.0.1:19995",
    });
  });

  it("useSettingContext outside a SettingProvider stops the screen with its message", () => {
    const Reader = () => {
      useSettingContext();
      return null;
    };
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderToString(createElement(Reader))).toThrow(
      "useSettingContext must be used within a SettingProvider",
    );
    expect(renderToString(createElement(SettingProvider, null, createElement(Reader)))).toBe("");
  });
});

describe("toast list", () => {
  afterEach(() => vi.useRealTimers());

  it("holds one toast at a time; a new toast replaces the shown one at once", () => {
    vi.useFakeTimers();
    let shown: ToastItem[] = [];
    const stop = subscribeToasts((t) => (shown = t));
    const first = toast({ title: "Một" });
    const second = toast({ title: "Hai", description: "mô tả", duration: 2000 });
    expect(shown).toEqual([
      { id: second.id, title: "Hai", description: "mô tả", duration: 2000, open: true },
    ]);
    expect(first.id).not.toBe(second.id);
    second.update({ title: "Ba" });
    expect(shown[0]?.title).toBe("Ba");
    second.dismiss();
    expect(shown[0]?.open).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(shown).toEqual([]);
    stop();
  });
});
