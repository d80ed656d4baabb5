// The commands the tool screens send, one operation each; arguments pass through unchanged.
import {
  invoke,
  invokeNamed,
  invokeWithProgress,
  type CommandArgs,
  type CommandName,
  type JobProgress,
} from "../../platform";

type OnProgress = (progress: JobProgress) => void;
const ignore: OnProgress = () => {};

export const toolService = {
  startResizeImages: (
    args: { input_folder: string; output_folder: string; max_width: number },
    onProgress: OnProgress = ignore,
  ) => invokeWithProgress("start_resize_images", { ...args }, onProgress),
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
