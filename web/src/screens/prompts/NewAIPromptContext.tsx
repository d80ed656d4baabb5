import {
  createContext,
  useContext,
  useState,
  type Dispatch,
  type ReactNode,
  type SetStateAction,
} from "react";

export interface CommonState {
  /** The prompt's name. */
  title: string;
  /** The prompt's additional info; kept and saved, not edited here. */
  description: string;
  prompt: string;
  /** A design title to try the prompt on; never stored. */
  sampleTitle: string;
}

export interface AiPlatformState {
  llm: string;
  model: string;
}

export type MetadataState = Record<string, string>;

interface NewAIPromptValue {
  id: number;
  setId: Dispatch<SetStateAction<number>>;
  platform: string;
  setPlatform: Dispatch<SetStateAction<string>>;
  commonState: CommonState;
  setCommonState: Dispatch<SetStateAction<CommonState>>;
  aiPlatformState: AiPlatformState;
  setAiPlatformState: Dispatch<SetStateAction<AiPlatformState>>;
  metadataState: MetadataState | null;
  setMetadataState: Dispatch<SetStateAction<MetadataState | null>>;
}

const NewAIPromptContext = createContext<NewAIPromptValue | null>(null);

export function NewAIPromptProvider({ children }: { children: ReactNode }) {
  const [id, setId] = useState(0);
  const [platform, setPlatform] = useState("MERCH");
  const [commonState, setCommonState] = useState<CommonState>({
    title: "",
    description: "",
    prompt: "",
    sampleTitle: "",
  });
  const [aiPlatformState, setAiPlatformState] = useState<AiPlatformState>({
    llm: "openai",
    model: "gpt-3.5-turbo",
  });
  const [metadataState, setMetadataState] = useState<MetadataState | null>(null);
  return (
    <NewAIPromptContext.Provider
      value={{
        id,
        setId,
        platform,
        setPlatform,
        commonState,
        setCommonState,
        aiPlatformState,
        setAiPlatformState,
        metadataState,
        setMetadataState,
      }}
    >
      {children}
    </NewAIPromptContext.Provider>
  );
}

export function useNewAIPrompt(): NewAIPromptValue {
  const value = useContext(NewAIPromptContext);
  if (!value) throw new Error("useNewAIPrompt must be used within a NewAIPromptProvider");
  return value;
}
