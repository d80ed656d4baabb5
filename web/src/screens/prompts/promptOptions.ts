// Providers, models, marketplaces and answer templates the prompt editor offers.
import type { SelectOption } from "../../widgets/Select";

export const LLM_OPTIONS: SelectOption[] = [
  { value: "openai", label: "Open AI" },
  { value: "gemini", label: "Google Gemini AI" },
  { value: "claude", label: "Claude AI" },
  { value: "perplexity", label: "Perplexity AI" },
  { value: "deepseek", label: "Deepseek AI" },
];

const sameLabel = (value: string): SelectOption => ({ value, label: value });

export const MODEL_OPTIONS: Record<string, SelectOption[]> = {
  openai: [
    { value: "gpt-3.5-turbo", label: "GPT 3.5 Turbo" },
    { value: "o1-preview", label: "o1 Preview" },
    { value: "o1-mini", label: "o1 Mini" },
    { value: "o1-pro", label: "o1 Pro" },
    { value: "chatgpt-4o-latest", label: "GPT 4o latest" },
    { value: "gpt-4o-mini", label: "GPT 4o mini" },
    { value: "gpt-4o", label: "GPT 4o" },
    { value: "gpt-4", label: "GPT 4" },
    { value: "gpt-4-turbo", label: "GPT 4 Turbo" },
    { value: "o3-mini", label: "GPT o3 Mini" },
    { value: "gpt-4.5", label: "GPT 4.5" },
  ],
  gemini: [
    { value: "gemini-1.5-flash-latest", label: "Gemini 1.5 Flash Latest" },
    { value: "gemini-1.5-pro", label: "Gemini 1.5 Pro" },
    { value: "gemini-1.5-flash-8b", label: "Gemini 1.5 Flash 8B" },
    { value: "gemini-2.0-flash-exp", label: "Gemini 2.0 Flash EXP" },
    { value: "gemini-2.0-flash-lite", label: "Gemini 2.0 Flash Lite" },
    { value: "gemini-2.5-pro-preview-03-25", label: "Gemini 2.5 Pro Preview" },
  ],
  claude: [
    { value: "claude-3-7-sonnet-latest", label: "Claude 3.7 Sonnet" },
    { value: "claude-3-5-sonnet-latest", label: "Claude 3.5 Sonnet" },
    { value: "claude-3-opus-latest", label: "Claude 3 Opus" },
    { value: "claude-3-sonnet-20240229", label: "Claude 3 Sonnet" },
    { value: "claude-3-5-haiku-latest", label: "Claude 3 Haiku" },
  ],
  deepseek: [{ value: "deepseek-chat", label: "Deepkeek" }],
  perplexity: [
    sameLabel("llama-3.1-sonar-small-128k-online"),
    { value: "llama-3.1-sonar-large-128k-online", label: "llama-3.1-sonar-large-128k-onlinene" },
    sameLabel("llama-3.1-sonar-huge-128k-online"),
    sameLabel("llama-3.1-sonar-small-128k-chat"),
    sameLabel("llama-3.1-sonar-large-128k-chat"),
  ],
};

/**
 * The models offered for a provider. A model kept from another provider (a provider change keeps
 * the model until one is picked) is offered too, last and under its own value, so the select shows
 * what a save would send.
 */
export function modelOptions(llm: string, model: string): SelectOption[] {
  const offered = MODEL_OPTIONS[llm] ?? [];
  if (model === "" || offered.some((o) => o.value === model)) return offered;
  return [...offered, { value: model, label: model }];
}

export const PLATFORM_OPTIONS: SelectOption[] = [
  { value: "MERCH", label: "Merch" },
  { value: "TEEPUBLIC", label: "TeePublic" },
  { value: "REDBUBBLE", label: "Redbubble" },
  { value: "TIKTOK_SHOP", label: "Tiktokshop" },
];

/** The answer fields each marketplace expects, in the order the AI is asked for them. */
export const ANSWER_KEYS: Record<string, readonly string[]> = {
  MERCH: ["title", "brand", "bullet_1", "bullet_2", "section"],
  REDBUBBLE: ["title", "tags", "description"],
  TEEPUBLIC: ["title", "main_tag", "supporting_tags", "description"],
  TIKTOK_SHOP: ["title", "category", "brand", "product_description_generator"],
  AMAZON: ["title", "keywords", "description"],
};

/** The compact JSON answer template of a marketplace, or undefined when it has none. */
export function answerTemplate(platform: string): string | undefined {
  const keys = ANSWER_KEYS[platform.toUpperCase()];
  return keys ? JSON.stringify(Object.fromEntries(keys.map((k) => [k, ""]))) : undefined;
}

export interface ResultField {
  key: string;
  label: (text: string) => string;
  rows?: number;
}

const fixed = (label: string) => () => label;
const counted = (label: string, limit: string) => (text: string) =>
  `${label} (${text.length}${limit})`;

/** The read-only view of a test answer, by marketplace. */
export const RESULT_FIELDS: Record<string, ResultField[]> = {
  MERCH: [
    { key: "title", label: counted("Title", "/60"), rows: 3 },
    { key: "bullet_1", label: counted("Bullet 1", "/256"), rows: 2 },
    { key: "bullet_2", label: counted("Bullet 2", "/256"), rows: 2 },
    { key: "brand", label: fixed("Brand") },
    { key: "section", label: fixed("Section") },
  ],
  TEEPUBLIC: [
    { key: "title", label: fixed("Title"), rows: 3 },
    { key: "main_tag", label: fixed("Main Tags"), rows: 3 },
    { key: "supporting_tags", label: fixed("Support Tags"), rows: 3 },
    { key: "description", label: fixed("Description") },
  ],
  REDBUBBLE: [
    { key: "title", label: fixed("Title"), rows: 3 },
    { key: "tags", label: fixed("Tags"), rows: 6 },
    { key: "description", label: fixed("Description") },
  ],
  TIKTOK_SHOP: [
    { key: "title", label: counted("Title", " / 255") },
    { key: "category", label: fixed("category") },
    { key: "brand", label: fixed("brand") },
    {
      key: "product_description_generator",
      label: fixed("product description generator"),
      rows: 5,
    },
  ],
  AMAZON: [
    { key: "title", label: fixed("Title") },
    { key: "keywords", label: fixed("Keywords") },
    { key: "description", label: fixed("Description") },
  ],
};
