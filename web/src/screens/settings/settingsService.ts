// The settings and Merch template commands, under the names the settings screens use.
import { invoke } from "../../platform";
import type { SettingState } from "../../state/settings";

export type { MerchUploadSetting } from "../../platform";

export interface MerchTemplateFields {
  name: string;
  dark_design_setting: string;
  light_design_setting: string;
}

/** All ten arguments of `update_setting`; the back end writes every column on every call. */
export function updateSettingArgs(state: SettingState) {
  const { aiKey, antidetect } = state;
  return {
    open_api_key: aiKey.openaiApiKey,
    anthropic_api_key: aiKey.anthropicApiKey,
    gemini_api_key: aiKey.geminiApiKey,
    deepseek_api_key: aiKey.deepseekApiKey,
    perperplexity_api_key: aiKey.perperplexityApiKey,
    flux_pro_api_key: aiKey.fluxProApiKey,
    // The addresses are required texts; a key left null stays null.
    gpm_url: antidetect.gpmUrl ?? "",
    genlogin_url: antidetect.genLoginUrl ?? "",
    gologin_url: antidetect.goLoginUrl ?? "",
    multilogin_url: antidetect.multiLoginUrl ?? "",
  };
}

export const settingsService = {
  getSetting: () => invoke("get_setting"),
  updateSetting: (state: SettingState) => invoke("update_setting", updateSettingArgs(state)),
  queryMerchSetting: () => invoke("query_merch_upload_settings"),
  getMerchSetting: (id: number) =>
    invoke("get_merch_upload_setting", { merch_upload_setting_id: id }),
  createMerchSetting: (fields: MerchTemplateFields) =>
    invoke("create_merch_upload_setting", { ...fields }),
  updateMerchSetting: (id: number, fields: MerchTemplateFields) =>
    invoke("update_merch_upload_setting", {
      merch_upload_setting_id: id,
      ...fields,
    }),
  deleteMerchSetting: (id: number) =>
    invoke("delete_merch_upload_setting", { merch_upload_setting_id: id }),
};
