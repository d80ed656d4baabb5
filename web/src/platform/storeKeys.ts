// Keys of the interface's store file ".settings.json", with the value each reads as when
// absent. The interface stores only text values.
import { secrets, store } from "./index";

export const StoreKey = {
  folderDisplay: "folderDisplay",
  displayProductsList: "DISPLAY_PRODUCTS_LIST",
  aiPromptAutoSave: "aiPromptAutoSave",
  merchAiPromptDefaultId: "merchAiPromptDefaultId",
  teePublicAiPromptDefaultId: "teePublicAiPromptDefaultId",
  redbubbleAiPromptDefaultId: "redbubbleAiPromptDefaultId",
} as const;

export type StoreKeyName = (typeof StoreKey)[keyof typeof StoreKey];

export const FOLDER_DISPLAY_VALUES = ["id-desc", "id-asc", "note-asc", "note-desc"] as const;
export type FolderDisplay = (typeof FOLDER_DISPLAY_VALUES)[number];

export const PRODUCT_LIST_DISPLAY_VALUES = [
  "DISPLAY_PRODUCT_LIST",
  "DISPLAY_PRODUCT_METADATA_MERCH",
  "DISPLAY_PRODUCT_METADATA_TEEPUBLIC",
  "DISPLAY_PRODUCT_METADATA_REDBUBBLE",
  "DISPLAY_PRODUCT_METADATA_TIKTOKSHOP",
] as const;
export type ProductListDisplay = (typeof PRODUCT_LIST_DISPLAY_VALUES)[number];

export const STORE_DEFAULTS: Record<StoreKeyName, string> = {
  folderDisplay: "note-asc",
  DISPLAY_PRODUCTS_LIST: "DISPLAY_PRODUCT_LIST",
  aiPromptAutoSave: "false",
  merchAiPromptDefaultId: "0",
  teePublicAiPromptDefaultId: "0",
  redbubbleAiPromptDefaultId: "0",
};

/** The stored text of a key, or its default when the key is absent or holds no text. */
export async function readStoreText(key: StoreKeyName): Promise<string> {
  const value = await store.get(key);
  return typeof value === "string" ? value : STORE_DEFAULTS[key];
}

/** Anything but the text "true" is off. */
export function isAutoSaveOn(value: string | null | undefined): boolean {
  return value === "true";
}

export const COPILOT_KEY_NAMES = [
  "copilotkey1",
  "copilotkey2",
  "copilotkey3",
  "copilotkey4",
  "copilotkey5",
] as const;
export type CopilotKeyName = (typeof COPILOT_KEY_NAMES)[number];

/**
 * A Copilot key lives in the credential store. A clear value that an older version left in
 * the store file is moved there on first read and removed from the file.
 */
export async function readCopilotKey(name: CopilotKeyName): Promise<string> {
  const kept = await secrets.get(name);
  if (typeof kept === "string" && kept !== "") return kept;
  const legacy = await store.get(name);
  if (typeof legacy === "string" && legacy !== "") {
    await secrets.set(name, legacy);
    await store.delete(name);
    await store.save();
    return legacy;
  }
  return "";
}

export async function writeCopilotKey(name: CopilotKeyName, value: string): Promise<void> {
  await secrets.set(name, value);
}
