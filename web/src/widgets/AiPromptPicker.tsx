import { useAIPromptContext } from "../listings/AIPromptContext";
import type { AiPrompt } from "../platform";

export type { AiPrompt };
import { SearchPicker } from "./SearchPicker";
import { widgetTexts as T } from "./texts";

/** Chooses a stored prompt into the surrounding context's `aiPromptId`. */
export function AiPromptPicker({ prompts }: { prompts: AiPrompt[] }) {
  const { state, dispatch } = useAIPromptContext();
  const chosen = prompts.find((p) => String(p.id) === state.aiPromptId);
  // Each entry's value is its id, so the search text is matched against the id text.
  const items = prompts.map((p) => ({
    key: String(p.id),
    label: p.name,
    match: String(p.id),
  }));
  return (
    <SearchPicker
      items={items}
      selectedKey={state.aiPromptId}
      buttonLabel={chosen ? chosen.name : T.promptPickerEmpty}
      searchPlaceholder={T.promptPickerSearch}
      emptyText={T.promptPickerNone}
      onSelect={(key) => dispatch({ type: "setAiPromptId", payload: key })}
      testId="ai-prompt-picker"
    />
  );
}
