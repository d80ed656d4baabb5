import { useEffect, useState } from "react";
import { invoke, store } from "../platform";
import { StoreKey, type StoreKeyName } from "../platform/storeKeys";
import { useAIPromptContext, type PromtData } from "../listings/AIPromptContext";
import { AiPromptPicker, type AiPrompt } from "./AiPromptPicker";
import { widgetTexts as T } from "./texts";
import { Button } from "./Button";
import { logFailure, loggedAs } from "../state/failures";

export type Marketplace = "MERCH" | "TEEPUBLIC" | "REDBUBBLE" | "TIKTOK_SHOP" | "AMAZON";

interface Field {
  label: string;
  placeholder: string;
  key: string;
  multiline?: boolean;
}

const FIELDS: Partial<Record<Marketplace, Field[]>> = {
  MERCH: [
    { label: T.panelTitle, placeholder: T.panelTitlePlaceholder, key: "title" },
    { label: T.panelBullet1, placeholder: T.panelBullet1Placeholder, key: "bullet_1" },
    { label: T.panelBullet2, placeholder: T.panelBullet2Placeholder, key: "bullet_2" },
    { label: T.panelBrand, placeholder: T.panelBrandPlaceholder, key: "brand" },
    {
      label: T.panelDescription,
      placeholder: T.panelDescriptionPlaceholder,
      key: "section",
      multiline: true,
    },
  ],
  TEEPUBLIC: [
    { label: T.panelTitle, placeholder: T.panelTitlePlaceholder, key: "title" },
    { label: T.panelMainTags, placeholder: T.panelMainTagsPlaceholder, key: "main_tag" },
    {
      label: T.panelSupportTags,
      placeholder: T.panelSupportTagsPlaceholder,
      key: "supporting_tags",
    },
    { label: T.panelDescription, placeholder: T.panelDescriptionPlaceholder, key: "description" },
  ],
  REDBUBBLE: [
    { label: T.panelTitle, placeholder: T.panelTitlePlaceholder, key: "title" },
    { label: T.panelTags, placeholder: T.panelTagsPlaceholder, key: "tags" },
    { label: T.panelDescription, placeholder: T.panelDescriptionPlaceholder, key: "description" },
  ],
};

export const DEFAULT_PROMPT_KEY: Partial<Record<Marketplace, StoreKeyName>> = {
  MERCH: StoreKey.merchAiPromptDefaultId,
  TEEPUBLIC: StoreKey.teePublicAiPromptDefaultId,
  REDBUBBLE: StoreKey.redbubbleAiPromptDefaultId,
};

/** A list of tags shows as its items joined with commas. */
function fieldText(value: PromtData[string]): string {
  if (Array.isArray(value)) return value.join(",");
  return value ?? "";
}

export interface AiGenerationPanelProps {
  platform: Marketplace;
  onShowChange: (show: boolean) => void;
  onSave: (data: PromtData) => void;
}

/** Edits generated listing texts and remembers the chosen prompt as the marketplace's default. */
export function AiGenerationPanel({ platform, onShowChange, onSave }: AiGenerationPanelProps) {
  const { state, dispatch } = useAIPromptContext();
  const [prompts, setPrompts] = useState<AiPrompt[]>([]);

  useEffect(() => {
    invoke("query_ai_prompts").then(
      (list) => setPrompts(Array.isArray(list) ? list : []),
      loggedAs("query_ai_prompts"),
    );
  }, []);

  const setField = (key: string, value: string) =>
    dispatch({ type: "setPromtData", payload: { ...state.promtData, [key]: value } });

  const create = async () => {
    try {
      await store.set(StoreKey.aiPromptAutoSave, state.isCheckAutoSave ? "true" : "false");
      const defaultKey = DEFAULT_PROMPT_KEY[platform];
      if (defaultKey) await store.set(defaultKey, state.aiPromptId);
      await store.save();
    } catch (error) {
      logFailure("store", error);
      return;
    }
    onShowChange(false);
    onSave(state.promtData);
  };

  return (
    <div className="ai-panel" data-platform={platform}>
      <label className="field-label">{T.panelPromptLabel}</label>
      <AiPromptPicker prompts={prompts} />
      {(FIELDS[platform] ?? []).map((f) => (
        <div key={f.key} className="field">
          <label className="field-label" htmlFor={`ai-${f.key}`}>
            {f.label}
          </label>
          {f.multiline ? (
            <textarea
              id={`ai-${f.key}`}
              rows={6}
              placeholder={f.placeholder}
              value={fieldText(state.promtData[f.key])}
              onChange={(e) => setField(f.key, e.target.value)}
            />
          ) : (
            <input
              id={`ai-${f.key}`}
              placeholder={f.placeholder}
              value={fieldText(state.promtData[f.key])}
              onChange={(e) => setField(f.key, e.target.value)}
            />
          )}
        </div>
      ))}
      <label className="checkbox">
        <input
          type="checkbox"
          checked={state.isCheckAutoSave}
          onChange={(e) => dispatch({ type: "setIsCheckAutoSave", payload: e.target.checked })}
        />
        {T.panelAutoSave}
      </label>
      <div className="buttons">
        <Button onClick={() => onShowChange(false)}>{T.panelCancel}</Button>
        <Button variant="primary" onClick={() => void create()}>
          {T.panelCreate}
        </Button>
      </div>
    </div>
  );
}
