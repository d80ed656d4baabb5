import { useEffect, useEffectEvent, useMemo, useState } from "react";
import { Link } from "react-router";
import { invoke } from "../../../platform";
import { isEmptySetting, useSettingContext } from "../../../state/settings";
import {
  AIPromptProvider,
  INITIAL_AI_PROMPT_STATE,
  useAIPromptContext,
} from "../../../listings/AIPromptContext";
import { AiPromptPicker, type AiPrompt } from "../../../widgets/AiPromptPicker";
import { Modal } from "../../../widgets/Modal";
import { Select } from "../../../widgets/Select";
import { Icon } from "../../../widgets/icons";
import { IconButton } from "../../../widgets/IconButton";
import { AI_MARKETS, detailTexts as T } from "./texts";
import { Button } from "../../../widgets/Button";
import { loggedAs } from "../../../state/failures";

export interface BulkAiRequest {
  platform: string;
  aiPromptId: number;
  additionalInfo: string;
}

function BulkAiForm({
  prompts,
  onCancel,
  onCreate,
}: {
  prompts: AiPrompt[];
  onCancel: () => void;
  onCreate: (r: BulkAiRequest) => void;
}) {
  const { state } = useAIPromptContext();
  const [platform, setPlatform] = useState<string>("merch");
  const [info, setInfo] = useState("");
  return (
    <div className="bulk-ai">
      <div className="field">
        <label>{T.marketLabel}</label>
        <Select
          label={T.marketLabel}
          placeholder={T.marketPlaceholder}
          value={platform}
          options={AI_MARKETS}
          onChange={setPlatform}
        />
      </div>
      <div className="field">
        <div className="label-row">
          <label>{T.aiPrompt}</label>
          <Link to="/ai_prompts">{T.seeMore}</Link>
        </div>
        <AiPromptPicker prompts={prompts} />
      </div>
      <div className="field">
        <label htmlFor="bulk-ai-info">{T.aiExtra}</label>
        <textarea
          id="bulk-ai-info"
          rows={6}
          placeholder={T.aiExtraPlaceholder}
          value={info}
          onChange={(e) => setInfo(e.target.value)}
        />
      </div>
      <div className="buttons">
        <Button onClick={onCancel}>{T.cancel}</Button>
        <Button
          variant="primary"
          onClick={() =>
            onCreate({ platform, aiPromptId: parseInt(state.aiPromptId, 10), additionalInfo: info })
          }
        >
          {T.aiButton}
        </Button>
      </div>
    </div>
  );
}

/** The sparkles button and its dialog; warns first when no AI key is set. */
export function BulkAiButton({
  busy,
  onCreate,
}: {
  busy: boolean;
  onCreate: (r: BulkAiRequest) => void;
}) {
  const { state: settings } = useSettingContext();
  const [open, setOpen] = useState(false);
  const [keyAlert, setKeyAlert] = useState(false);
  const [prompts, setPrompts] = useState<AiPrompt[]>([]);
  const initial = useMemo(() => ({ ...INITIAL_AI_PROMPT_STATE, aiPromptId: "1" }), []);
  const k = settings.aiKey;
  const noKey = [
    k.openaiApiKey,
    k.anthropicApiKey,
    k.geminiApiKey,
    k.deepseekApiKey,
    k.perperplexityApiKey,
  ].every(isEmptySetting);

  // The key warning opens once the bulk AI dialog is up, so that it is the top dialog and the one
  // that assistive technology sees; opened together, each would hide the other.
  // Only the opening of the dialog raises the warning, not a later change of the keys.
  const warnOfMissingKey = useEffectEvent(() => {
    if (noKey) setKeyAlert(true);
  });
  useEffect(() => {
    if (open) warnOfMissingKey();
  }, [open]);

  const show = () => {
    setOpen(true);
    invoke("query_ai_prompts").then(
      (list) => setPrompts(Array.isArray(list) ? list : []),
      loggedAs("query_ai_prompts"),
    );
  };

  return (
    <>
      <IconButton label={T.aiButton} icon={Icon.sparkles} busy={busy} onClick={show} />
      <Modal open={open} onOpenChange={setOpen} title={T.aiButton}>
        <AIPromptProvider initialState={initial}>
          <BulkAiForm
            prompts={prompts}
            onCancel={() => setOpen(false)}
            onCreate={(r) => {
              setOpen(false);
              onCreate(r);
            }}
          />
        </AIPromptProvider>
      </Modal>
      <Modal open={keyAlert} onOpenChange={setKeyAlert} title={T.aiKeyTitle}>
        <p>{T.aiKeyText}</p>
        <Link className="button primary" to="/setting">
          {T.aiKeyButton}
        </Link>
      </Modal>
    </>
  );
}
