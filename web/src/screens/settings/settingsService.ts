// The settings and Merch template commands, under the names the settings screens use.
import { invoke, type CommandArgs } from "../../platform";
import type { SettingState } from "../../state/settings";

export type { MerchUploadSetting } from "../../platform";

export interface MerchTemplateFields {
  name: string;
  dark_design_setting: string;
  light_design_setting: string;
}

/**
 * The arguments of `update_setting`: all ten, except the keys named in `unreadable`, which this
 * launch could not read and so has no value of to send.
 */
export function updateSettingArgs(state: SettingState, unreadable: readonly string[] = []) {
  const { aiKey, antidetect } = state;
  const all: CommandArgs<"update_setting"> = {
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
  const sent = Object.entries(all).filter(([key]) => !unreadable.includes(key));
  return Object.fromEntries(sent) as CommandArgs<"update_setting">;
}

export const settingsService = {
  getSetting: () => invoke("get_setting"),
  updateSetting: (state: SettingState, unreadable: readonly string[] = []) =>
    invoke("update_setting", updateSettingArgs(state, unreadable)),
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
