// One publishing run: start the profile, then the marketplace's batch command, retried after
// failures that are neither the account limit nor a lost browser.
import type { Args, CommandName } from "../../../platform";
import { detailTexts as T } from "./texts";

export type UploadMarket = "merch" | "teepublic" | "redbubble" | "tiktokshop";

export const BATCH_COMMANDS: Record<UploadMarket, CommandName> = {
  merch: "upload_import_process_to_merch",
  teepublic: "upload_import_process_to_teepublic",
  redbubble: "upload_import_process_to_redbubble",
  tiktokshop: "upload_import_process_to_tiktokshop",
};

export const ACCOUNT_LIMIT = "Account đạt giới hạn";
export const BROWSER_LOST = "Lỗi kết nối với Antidetect Profile";
export const MAX_RETRIES = 3;
export const RETRY_DELAY_MS = 60_000;

export interface RunSettings {
  importProcessId: number;
  market: UploadMarket;
  profileId: string;
  merchUploadSettingId: number;
  cloneUrl: string;
  numberOfUploadProduct: number | null;
}

export interface RunServices {
  invoke: (cmd: CommandName, args: Args) => Promise<unknown>;
  toast: (title: string, description?: string, cause?: string) => void;
  log: (...parts: unknown[]) => void;
  wait: (ms: number) => Promise<void>;
}

interface StartedProfile {
  port?: unknown;
  driver_path?: unknown;
}

/** Starts the profile; answers the started profile, or null after telling the user it did not start. */
export async function startProfile(
  services: RunServices,
  profileId: string,
): Promise<StartedProfile | null> {
  try {
    const answer = (await services.invoke("start_antidetect_profile", {
      antidetect_profile_id: profileId,
    })) as StartedProfile | null;
    if (answer && answer.port !== undefined && answer.port !== null) return answer;
  } catch (error) {
    services.log("start_antidetect_profile", error);
  }
  services.toast(T.profileFailed);
  return null;
}

/** What a run that went to its end answers: the products it sent and how many were taken. */
interface RunTally {
  tried: number;
  uploaded: number;
  reason: string | null;
}

const isTally = (answer: unknown): answer is RunTally =>
  typeof answer === "object" &&
  answer !== null &&
  typeof (answer as RunTally).tried === "number" &&
  typeof (answer as RunTally).uploaded === "number";

/** A run that uploaded fewer products than it sent says how many; a whole run stays silent. */
function tellShortRun(services: RunServices, answer: unknown): void {
  if (!isTally(answer) || answer.uploaded >= answer.tried) return;
  services.toast(
    T.runShort(answer.uploaded, answer.tried),
    T.runShortWhat,
    answer.reason ?? undefined,
  );
}

/** Sends the batch until it answers, ends for a known reason, or has failed four times. */
export async function runBatchWithRetries(
  services: RunServices,
  run: RunSettings,
  profile: StartedProfile,
): Promise<void> {
  const args = {
    import_process_id: run.importProcessId,
    port: profile.port,
    antidetect_name: "",
    antidetect_profile_id: run.profileId,
    driver_path: typeof profile.driver_path === "string" ? profile.driver_path : "",
    merch_upload_setting_id: run.merchUploadSettingId,
    clone_url: run.cloneUrl,
    number_of_upload_product: run.numberOfUploadProduct,
  };
  for (let retries = 0; ;) {
    try {
      tellShortRun(services, await services.invoke(BATCH_COMMANDS[run.market], args));
      return;
    } catch (error) {
      const stop =
        error === ACCOUNT_LIMIT
          ? T.accountLimit
          : error === BROWSER_LOST
            ? T.browserFailed
            : retries >= MAX_RETRIES
              ? T.runFailed
              : null;
      if (stop !== null) {
        services.toast(stop);
        return;
      }
      retries += 1;
      services.log("Retrying... Attempt ", retries);
      await services.wait(RETRY_DELAY_MS);
    }
  }
}
