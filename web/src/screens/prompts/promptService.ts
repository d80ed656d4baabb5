// The AI prompt commands, under the names the prompt screens use.
import { invoke } from "../../platform";

export interface AiPrompt {
  id: number;
  name: string | null;
  prompt: string | null;
  output_json_format: string | null;
  additional_info: string | null;
  llm: string | null;
  model: string | null;
  platform: string | null;
  [field: string]: unknown;
}

export interface PromptFields {
  prompt: string;
  output_json_format?: string;
  additional_info: string;
  llm: string;
  model: string;
  platform: string;
  name: string;
}

export const aiPromptService = {
  getAiPrompt: (promptId: number) =>
    invoke<AiPrompt | null>("get_ai_prompt", { prompt_id: promptId }),
  createAiPrompt: (fields: PromptFields) => invoke<AiPrompt>("create_ai_prompt", { ...fields }),
  updateAiPrompt: (promptId: number, fields: PromptFields) =>
    invoke<AiPrompt>("update_ai_prompt", { prompt_id: promptId, ...fields }),
  testAiPrompt: (promptId: number, testTitle: string) =>
    invoke("test_ai_prompt", {
      prompt_id: promptId,
      test_title: testTitle,
      additional_info: "",
    }),
  deleteAiPrompt: (promptId: number) => invoke("delete_ai_prompt", { prompt_id: promptId }),
};
