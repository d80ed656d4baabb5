// The commands the tool screens send, one operation each; arguments pass through unchanged.
import { invoke } from "../../platform";

export const toolService = {
  startResizeImages: (args: { input_folder: string; output_folder: string; max_width: number }) =>
    invoke<null>("start_resize_images", { ...args }),
  removeDuplicateFiles: (args: { input_folder: string }) =>
    invoke<null>("remove_duplicate_files", { ...args }),
  createMerchExcel: (args: { input_folder: string; copilot_key: string }) =>
    invoke<null>("create_merch_excel", { ...args }),
  queryProducts: (args: { search_term: string }) => invoke("query_products", { ...args }),
  getAllAiPrompts: () => invoke("get_all_ai_prompts"),
};
