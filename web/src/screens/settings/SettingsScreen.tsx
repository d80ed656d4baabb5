import { useEffect, useRef, useState } from "react";
import {
  changeAIKey,
  changeAntidetect,
  loadData,
  settingReducer,
  useSettingContext,
  type AiKeys,
  type AntidetectUrls,
  type SettingAction,
} from "../../state/settings";
import { useCommand } from "../../state/useCommand";
import { Screen } from "../../widgets/Screen";
import { MerchSettingProvider, useMerchSetting } from "./MerchSettingContext";
import { MerchTemplateEditor } from "./MerchTemplateEditor";
import { MerchTemplateList } from "./MerchTemplateList";
import { settingsService } from "./settingsService";
import { settingsTexts as T } from "./texts";
import "./settings.css";
import { Button } from "../../widgets/Button";
import { loggedAs } from "../../state/failures";
import type { KeysUnavailable } from "../../platform";

type Tab = "aiKey" | "antidetect" | "merch";

const TABS: { tab: Tab; label: string }[] = [
  { tab: "aiKey", label: T.tabAiKey },
  { tab: "antidetect", label: T.tabAntidetect },
  { tab: "merch", label: T.tabMerch },
];

const AI_KEY_FIELDS: { field: keyof AiKeys; label: string }[] = [
  { field: "openaiApiKey", label: T.openaiKey },
  { field: "geminiApiKey", label: T.geminiKey },
  { field: "anthropicApiKey", label: T.claudeKey },
  { field: "perperplexityApiKey", label: T.perplexityKey },
  { field: "deepseekApiKey", label: T.deepseekKey },
];

const ADDRESS_FIELDS: { field: keyof AntidetectUrls; label: string }[] = [
  { field: "gpmUrl", label: T.gpmUrl },
  { field: "genLoginUrl", label: T.genloginUrl },
];

/**
 * The settings state with every change stored at once. Fields stay disabled until the row
 * has been read: a change typed earlier would send empty texts for every other setting.
 * Changes are sent one after another, so the last one typed is the one that stays. Keys that
 * this launch of the back end cannot read arrive empty: they are never sent, so a change of
 * another setting cannot store the empty text over them.
 */
function useStoredSettings() {
  const { state, dispatch } = useSettingContext();
  const latest = useRef(state);
  const sending = useRef<Promise<unknown>>(Promise.resolve());
  const [loaded, setLoaded] = useState(false);
  const [keysUnavailable, setKeysUnavailable] = useState<KeysUnavailable | null>(null);
  const setting = useCommand("get_setting");

  const apply = (action: SettingAction) => {
    latest.current = settingReducer(latest.current, action);
    dispatch(action);
    return latest.current;
  };

  const answer = setting.data;
  useEffect(() => {
    if (!answer) return;
    latest.current = settingReducer(latest.current, loadData(answer));
    dispatch(loadData(answer));
    setKeysUnavailable(answer.keys_unavailable ?? null);
    setLoaded(true);
  }, [answer, dispatch]);

  const change = (action: SettingAction) => {
    const next = apply(action);
    const unreadable = keysUnavailable?.keys ?? [];
    sending.current = sending.current.then(() =>
      settingsService
        .updateSetting(next, unreadable)
        .then(undefined, loggedAs("update_setting failed")),
    );
  };

  return { state, loaded, keysUnavailable, change };
}

function SettingField({
  id,
  label,
  value,
  masked,
  disabled,
  onChange,
}: {
  id: string;
  label: string;
  value: string | null;
  masked: boolean;
  disabled: boolean;
  onChange: (value: string) => void;
}) {
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        type={masked ? "password" : "text"}
        autoComplete={masked ? "new-password" : "off"}
        value={value ?? ""}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      />
    </div>
  );
}

function MerchTab() {
  const { view } = useMerchSetting();
  return view === "list" ? <MerchTemplateList /> : <MerchTemplateEditor />;
}

export function SettingsScreen() {
  const [tab, setTab] = useState<Tab>("aiKey");
  const { state, loaded, keysUnavailable, change } = useStoredSettings();

  return (
    <Screen name="settings" heading={T.heading}>
      <div className="settings-layout">
        <nav className="settings-menu" role="tablist" aria-orientation="vertical">
          {TABS.map(({ tab: t, label }) => (
            <Button
              key={t}
              role="tab"
              aria-selected={tab === t}
              variant="plain"
              className={tab === t ? "settings-tab active" : "settings-tab"}
              onClick={() => setTab(t)}
            >
              {label}
            </Button>
          ))}
        </nav>
        <div className="settings-panel" role="tabpanel">
          {tab === "aiKey" && keysUnavailable && (
            <div className="settings-notice" role="alert">
              <p>{T.keysUnavailable}</p>
              <p>
                {T.keysUnavailableReason}
                {keysUnavailable.reason}
              </p>
            </div>
          )}
          {tab === "aiKey" &&
            AI_KEY_FIELDS.map(({ field, label }) => (
              <SettingField
                key={field}
                id={`setting-${field}`}
                label={label}
                value={state.aiKey[field]}
                masked
                disabled={!loaded || keysUnavailable !== null}
                onChange={(value) => change(changeAIKey({ [field]: value }))}
              />
            ))}
          {tab === "antidetect" &&
            ADDRESS_FIELDS.map(({ field, label }) => (
              <SettingField
                key={field}
                id={`setting-${field}`}
                label={label}
                value={state.antidetect[field]}
                masked={false}
                disabled={!loaded}
                onChange={(value) => change(changeAntidetect({ [field]: value }))}
              />
            ))}
          {tab === "merch" && (
            <MerchSettingProvider>
              <MerchTab />
            </MerchSettingProvider>
          )}
        </div>
      </div>
    </Screen>
  );
}
