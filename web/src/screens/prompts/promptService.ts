// The AI prompt commands, under the names the prompt screens use.
import { invoke } from "../../platform";

export type { AiPrompt } from "../../platform";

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
  getAiPrompt: (promptId: number) => invoke("get_ai_prompt", { prompt_id: promptId }),
  createAiPrompt: (fields: PromptFields) => invoke("create_ai_prompt", { ...fields }),
  updateAiPrompt: (promptId: number, fields: PromptFields) =>
    invoke("update_ai_prompt", { prompt_id: promptId, ...fields }),
  testAiPrompt: (promptId: number, testTitle: string) =>
    invoke("test_ai_prompt", {
      prompt_id: promptId,
      test_title: testTitle,
      additional_info: "",
    }),
  deleteAiPrompt: (promptId: number) => invoke("delete_ai_prompt", { prompt_id: promptId }),
};
