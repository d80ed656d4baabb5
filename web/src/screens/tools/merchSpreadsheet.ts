// The Merch spreadsheet job: optional resize and duplicate removal, then the spreadsheet.
import {
  COPILOT_KEY_NAMES,
  readCopilotKey,
  writeCopilotKey,
  type CopilotKeyName,
} from "../../platform/storeKeys";
import { toolService } from "./toolService";
import { logFailure, loggedAs } from "../../state/failures";

/** The width the designs are resized to before the spreadsheet is made. */
export const MERCH_RESIZE_WIDTH = 4500;

export interface SpreadsheetJob {
  folder: string;
  copilotKey: string;
  resize: boolean;
  removeDuplicates: boolean;
}

/**
 * Each step starts only after the previous one answered: run side by side on one folder, the
 * duplicate removal could delete an image the resize is still writing. A failed resize or
 * duplicate removal does not stop the spreadsheet; the spreadsheet's own failure is the job's.
 */
export async function runSpreadsheetJob(job: SpreadsheetJob, ops = toolService): Promise<void> {
  const folder = job.folder;
  if (job.resize) {
    await ops
      .startResizeImages({
        input_folder: folder,
        output_folder: folder,
        max_width: MERCH_RESIZE_WIDTH,
      })
      .catch(loggedAs("start_resize_images"));
  }
  if (job.removeDuplicates) {
    await ops
      .removeDuplicateFiles({ input_folder: folder })
      .catch(loggedAs("remove_duplicate_files"));
  }
  await ops.createMerchExcel({ input_folder: folder, copilot_key: job.copilotKey });
}

/** The five stored keys, in the order of their names; an absent or unreadable key is empty. */
export function readStoredCopilotKeys(): Promise<string[]> {
  return Promise.all(
    COPILOT_KEY_NAMES.map((name) =>
      readCopilotKey(name).catch((error: unknown) => {
        logFailure("read", name, error);
        return "";
      }),
    ),
  );
}

/**
 * Stores keys one write after another, so that quick typing cannot leave an older value in
 * the credential store when two writes overtake each other.
 */
export class CopilotKeyWriter {
  private chain: Promise<void> = Promise.resolve();

  write(name: CopilotKeyName, value: string): Promise<void> {
    this.chain = this.chain.then(() => writeCopilotKey(name, value).catch(loggedAs("store", name)));
    return this.chain;
  }
}
