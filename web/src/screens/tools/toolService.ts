// The commands the tool screens send, one operation each; arguments pass through unchanged.
import { invoke, invokeNamed, type CommandArgs, type CommandName } from "../../platform";

export const toolService = {
  startResizeImages: (args: { input_folder: string; output_folder: string; max_width: number }) =>
    invoke("start_resize_images", { ...args }),
  removeDuplicateFiles: (args: { input_folder: string }) =>
    invoke("remove_duplicate_files", { ...args }),
  createMerchExcel: (args: { input_folder: string; copilot_key: string }) =>
    invoke("create_merch_excel", { ...args }),
  // Both of these fail at the back end as the placeholder screen has always sent them: the search
  // lacks the dates the command requires, and the table has no command of the second name.
  queryProducts: (args: { search_term: string }) =>
    invoke("query_products", { ...args } as CommandArgs<"query_products">),
  getAllAiPrompts: () => invokeNamed("get_all_ai_prompts" as CommandName),
};
