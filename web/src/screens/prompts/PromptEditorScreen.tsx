import { useEffect, useRef, useState } from "react";
import { useLocation, useParams } from "react-router";
import { toast } from "../../state/toastStore";
import { Select } from "../../widgets/Select";
import { Screen } from "../../widgets/Screen";
import { NewAIPromptProvider, useNewAIPrompt, type MetadataState } from "./NewAIPromptContext";
import {
  ANSWER_KEYS,
  answerTemplate,
  LLM_OPTIONS,
  modelOptions,
  PLATFORM_OPTIONS,
  RESULT_FIELDS,
} from "./promptOptions";
import { aiPromptService, type PromptFields } from "./promptService";
import { promptsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { onEnter } from "../../widgets/enterKey";
import { loggedAs, reportFailure, SAVE_FAILED, useBusyAttempt } from "../../state/failures";
import { SPINNER } from "../../widgets/icons";

/** The fields of a test answer that the marketplace's view shows; missing ones show empty. */
export function answerFields(answer: Record<string, unknown>, platform: string): MetadataState {
  const keys = ANSWER_KEYS[platform.toUpperCase()] ?? [];
  return Object.fromEntries(
    keys.map((k) => {
      const value = answer[k];
      if (typeof value === "string") return [k, value];
      if (Array.isArray(value)) return [k, value.join(",")];
      if (typeof value === "number" || typeof value === "boolean") return [k, String(value)];
      return [k, value == null ? "" : JSON.stringify(value)];
    }),
  );
}

const isEmptyObject = (value: unknown) =>
  typeof value === "object" &&
  value !== null &&
  !Array.isArray(value) &&
  Object.keys(value).length === 0;

function TestBlock() {
  const {
    id,
    commonState,
    setCommonState,
    aiPlatformState,
    setAiPlatformState,
    platform,
    setMetadataState,
  } = useNewAIPrompt();
  const [testing, runTesting] = useBusyAttempt();
  const sample = commonState.sampleTitle;

  const runTest = async () => {
    if (id === 0) return;
    const tested = await runTesting(
      "test_ai_prompt",
      () => aiPromptService.testAiPrompt(id, sample),
      { title: T.testFailed, what: T.testFailedWhat },
    );
    if (!tested.ok) return;
    const answer = tested.value;
    if (isEmptyObject(answer)) toast({ title: T.emptyAnswer });
    else
      setMetadataState(
        answerFields(
          typeof answer === "object" && answer !== null ? (answer as Record<string, unknown>) : {},
          platform,
        ),
      );
  };

  return (
    <div className="test-block">
      <div className="field">
        <label className="field-label" htmlFor="prompt-sample">
          {T.sampleTitle} {T.sampleExample}
        </label>
        <textarea
          id="prompt-sample"
          rows={4}
          placeholder={T.samplePlaceholder}
          value={sample}
          onChange={(e) => setCommonState((c) => ({ ...c, sampleTitle: e.target.value }))}
        />
        {sample === "" && <p className="field-hint">{T.sampleHint}</p>}
      </div>
      <div className="field">
        <span className="field-label">{T.llm}</span>
        <Select
          label={T.llm}
          placeholder={T.llmPlaceholder}
          value={aiPlatformState.llm}
          options={LLM_OPTIONS}
          onChange={(llm) => setAiPlatformState((s) => ({ ...s, llm }))}
        />
      </div>
      <div className="field">
        <span className="field-label">{T.model}</span>
        <Select
          label={T.model}
          placeholder={T.modelPlaceholder}
          value={aiPlatformState.model}
          options={modelOptions(aiPlatformState.llm, aiPlatformState.model)}
          onChange={(model) => setAiPlatformState((s) => ({ ...s, model }))}
        />
      </div>
      <div className="buttons">
        <Button
          variant="primary"
          disabled={sample === "" || testing}
          onClick={() => void runTest()}
        >
          {testing ? SPINNER : null}
          {T.test}
        </Button>
      </div>
    </div>
  );
}

function ResultBlock() {
  const { platform, setPlatform, metadataState } = useNewAIPrompt();
  const shown = platform.toUpperCase();
  return (
    <div className="result-block">
      <Select
        label={T.metadataLabel}
        placeholder={T.metadataPlaceholder}
        value={shown}
        options={PLATFORM_OPTIONS}
        onChange={setPlatform}
      />
      {(RESULT_FIELDS[shown] ?? []).map((f) => {
        const text = metadataState?.[f.key] ?? "";
        return (
          <div key={f.key} className="field">
            <label className="field-label" htmlFor={`result-${f.key}`}>
              {f.label(text)}
            </label>
            <textarea id={`result-${f.key}`} rows={f.rows ?? 1} readOnly value={text} />
          </div>
        );
      })}
    </div>
  );
}

function PromptEditor() {
  const { id: routeId } = useParams();
  const editing = routeId !== undefined && routeId !== "0";
  const {
    setId,
    platform,
    setPlatform,
    commonState,
    setCommonState,
    aiPlatformState,
    setAiPlatformState,
  } = useNewAIPrompt();

  useEffect(() => {
    if (!editing) return;
    aiPromptService.getAiPrompt(parseInt(routeId, 10)).then((p) => {
      if (!p) return;
      setId(p.id);
      setPlatform(p.platform);
      setCommonState((c) => ({
        ...c,
        title: p.name,
        description: p.additional_info ?? "",
        prompt: p.prompt ?? "",
      }));
      setAiPlatformState({ llm: p.llm, model: p.model });
    }, loggedAs("get_ai_prompt"));
  }, [editing, routeId, setId, setPlatform, setCommonState, setAiPlatformState]);

  // A second press while the first save is on its way sends nothing: one press, one prompt.
  const saving = useRef(false);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    if (saving.current) return;
    saving.current = true;
    setBusy(true);
    const template = answerTemplate(platform);
    const fields: PromptFields = {
      prompt: commonState.prompt,
      ...(template !== undefined ? { output_json_format: template } : {}),
      additional_info: commonState.description,
      llm: aiPlatformState.llm,
      model: aiPlatformState.model,
      platform,
      name: commonState.title,
    };
    try {
      if (editing) {
        await aiPromptService.updateAiPrompt(parseInt(routeId, 10), fields);
        toast({ title: T.updated, duration: 1000 });
      } else {
        await aiPromptService.createAiPrompt(fields);
        toast({ title: T.created });
      }
    } catch (error) {
      reportFailure(editing ? "update_ai_prompt" : "create_ai_prompt", error, SAVE_FAILED);
    } finally {
      saving.current = false;
      setBusy(false);
    }
  };

  return (
    <Screen name="prompt-editor">
      <div className="screen-bar">
        <h1 className="screen-heading">{editing ? T.editHeading : T.newHeading}</h1>
        <Button
          variant="primary"
          disabled={busy}
          onClick={(event) => {
            // The second click of a double click is the same press.
            if (event.detail > 1) return;
            void save();
          }}
        >
          {editing ? T.update : T.create}
        </Button>
      </div>
      <div className="prompt-editor">
        <div className="prompt-main">
          <div className="field">
            <label className="field-label" htmlFor="prompt-name">
              {T.name}
            </label>
            <input
              id="prompt-name"
              placeholder={T.namePlaceholder}
              value={commonState.title}
              onChange={(e) => setCommonState((c) => ({ ...c, title: e.target.value }))}
              onKeyDown={onEnter(() => void save())}
            />
          </div>
          <div className="field">
            <label className="field-label" htmlFor="prompt-text">
              {T.prompt}
            </label>
            <textarea
              id="prompt-text"
              rows={12}
              placeholder={T.promptPlaceholder}
              value={commonState.prompt}
              onChange={(e) => setCommonState((c) => ({ ...c, prompt: e.target.value }))}
            />
          </div>
          <TestBlock />
        </div>
        <ResultBlock />
      </div>
    </Screen>
  );
}

export function PromptEditorScreen() {
  // A fresh editor state each time an editor route is opened.
  const { key } = useLocation();
  return (
    <NewAIPromptProvider key={key}>
      <PromptEditor />
    </NewAIPromptProvider>
  );
}
