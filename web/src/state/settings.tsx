import { createContext, useContext, useReducer, type Dispatch, type ReactNode } from "react";

export interface AiKeys {
  openaiApiKey: string | null;
  anthropicApiKey: string | null;
  geminiApiKey: string | null;
  deepseekApiKey: string | null;
  perperplexityApiKey: string | null;
  fluxProApiKey: string | null;
}

export interface AntidetectUrls {
  genLoginUrl: string | null;
  goLoginUrl: string | null;
  gpmUrl: string | null;
  multiLoginUrl: string | null;
}

export interface SettingState {
  aiKey: AiKeys;
  antidetect: AntidetectUrls;
}

/** The `get_setting` answer keys the state is filled from. */
export interface SettingAnswer {
  open_api_key?: string | null;
  anthropic_api_key?: string | null;
  gemini_api_key?: string | null;
  deepseek_api_key?: string | null;
  perperplexity_api_key?: string | null;
  flux_pro_api_key?: string | null;
  genlogin_url?: string | null;
  gologin_url?: string | null;
  gpm_url?: string | null;
  multilogin_url?: string | null;
}

export const INITIAL_SETTING_STATE: SettingState = {
  aiKey: {
    openaiApiKey: "",
    anthropicApiKey: "",
    geminiApiKey: "",
    deepseekApiKey: "",
    perperplexityApiKey: "",
    fluxProApiKey: "",
  },
  antidetect: { genLoginUrl: "", goLoginUrl: "", gpmUrl: "", multiLoginUrl: "" },
};

export type SettingAction =
  | { type: "loadData"; payload: SettingAnswer }
  | { type: "changeAIKey"; payload: Partial<AiKeys> }
  | { type: "changeAntidetect"; payload: Partial<AntidetectUrls> };

export const loadData = (payload: SettingAnswer): SettingAction => ({ type: "loadData", payload });
export const changeAIKey = (payload: Partial<AiKeys>): SettingAction => ({
  type: "changeAIKey",
  payload,
});
export const changeAntidetect = (payload: Partial<AntidetectUrls>): SettingAction => ({
  type: "changeAntidetect",
  payload,
});

const orNull = (value: string | null | undefined): string | null => value ?? null;

export function settingReducer(state: SettingState, action: SettingAction): SettingState {
  switch (action.type) {
    case "loadData": {
      const a = action.payload;
      return {
        aiKey: {
          openaiApiKey: orNull(a.open_api_key),
          anthropicApiKey: orNull(a.anthropic_api_key),
          geminiApiKey: orNull(a.gemini_api_key),
          deepseekApiKey: orNull(a.deepseek_api_key),
          perperplexityApiKey: orNull(a.perperplexity_api_key),
          fluxProApiKey: orNull(a.flux_pro_api_key),
        },
        antidetect: {
          genLoginUrl: orNull(a.genlogin_url),
          goLoginUrl: orNull(a.gologin_url),
          gpmUrl: orNull(a.gpm_url),
          multiLoginUrl: orNull(a.multilogin_url),
        },
      };
    }
    case "changeAIKey":
      return { ...state, aiKey: { ...state.aiKey, ...action.payload } };
    case "changeAntidetect":
      return { ...state, antidetect: { ...state.antidetect, ...action.payload } };
  }
}

/** A field tested for content: null and "" are both empty. */
export const isEmptySetting = (value: string | null | undefined): boolean => !value;

interface SettingContextValue {
  state: SettingState;
  dispatch: Dispatch<SettingAction>;
}

const SettingContext = createContext<SettingContextValue | null>(null);

export function SettingProvider({ children }: { children: ReactNode }) {
  const [state, dispatch] = useReducer(settingReducer, INITIAL_SETTING_STATE);
  return <SettingContext.Provider value={{ state, dispatch }}>{children}</SettingContext.Provider>;
}

export function useSettingContext(): SettingContextValue {
  const value = useContext(SettingContext);
  if (!value) throw new Error("useSettingContext must be used within a SettingProvider");
  return value;
}
