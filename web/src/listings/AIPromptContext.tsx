import {
  createContext,
  useContext,
  useEffect,
  useReducer,
  type Dispatch,
  type ReactNode,
} from "react";

/** Generated listing texts of one marketplace, keyed as the generation commands answer. */
export type PromtData = Record<string, string | string[] | null | undefined>;

export interface AIPromptState {
  productId: number;
  isShowExpand: boolean;
  promtData: PromtData;
  isCheckAutoSave: boolean;
  aiPromptId: string;
}

export const INITIAL_AI_PROMPT_STATE: AIPromptState = {
  productId: 0,
  isShowExpand: false,
  promtData: {},
  isCheckAutoSave: false,
  aiPromptId: "",
};

export type AIPromptAction =
  | { type: "init"; payload: AIPromptState }
  | { type: "setAiPromptId"; payload: string }
  | { type: "setPromtData"; payload: PromtData }
  | { type: "setIsCheckAutoSave"; payload: boolean }
  | { type: "setIsShowExpand"; payload: boolean };

export function aiPromptReducer(state: AIPromptState, action: AIPromptAction): AIPromptState {
  switch (action.type) {
    case "init":
      return action.payload;
    case "setAiPromptId":
      return { ...state, aiPromptId: action.payload };
    case "setPromtData":
      return { ...state, promtData: action.payload };
    case "setIsCheckAutoSave":
      return { ...state, isCheckAutoSave: action.payload };
    case "setIsShowExpand":
      return { ...state, isShowExpand: action.payload };
  }
}

interface AIPromptContextValue {
  state: AIPromptState;
  dispatch: Dispatch<AIPromptAction>;
}

export const AIPromptContext = createContext<AIPromptContextValue | null>(null);

/** Takes the owner's initial state again every time the owner hands one over. */
export function AIPromptProvider({
  initialState,
  children,
}: {
  initialState?: AIPromptState;
  children: ReactNode;
}) {
  const [state, dispatch] = useReducer(aiPromptReducer, initialState ?? INITIAL_AI_PROMPT_STATE);
  useEffect(() => {
    if (initialState) dispatch({ type: "init", payload: initialState });
  }, [initialState]);
  return (
    <AIPromptContext.Provider value={{ state, dispatch }}>{children}</AIPromptContext.Provider>
  );
}

export function useAIPromptContext(): AIPromptContextValue {
  const value = useContext(AIPromptContext);
  if (!value) throw new Error("useAIPromptContext must be used within an AIPromptProvider");
  return value;
}
