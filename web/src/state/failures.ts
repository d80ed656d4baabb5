// Where a failed command goes: the log, and a toast where the screen tells the seller about it.
import { useCallback, useState } from "react";
import { failureToast } from "./toastStore";
import { stateTexts } from "./texts";

/** How a screen tells the seller of a failure: its own title, then what did not happen. */
export interface FailureNotice {
  title: string;
  what: string;
}

export type Outcome<T> = { ok: true; value: T } | { ok: false };

/** A save that did not reach the catalogue; what the seller typed stays on screen. */
export const SAVE_FAILED: FailureNotice = {
  title: stateTexts.saveFailed,
  what: stateTexts.saveFailedWhat,
};

/** Logs a failure under `label`, with any details that tell the cases apart before the cause. */
export function logFailure(label: string, ...details: unknown[]): void {
  console.error(label, ...details);
}

/** A rejection handler that logs under `label`: `promise.catch(loggedAs("cmd"))`. */
export const loggedAs =
  (label: string, ...details: unknown[]) =>
  (error: unknown): void =>
    logFailure(label, ...details, error);

/** A rejection handler for a save: logs under `label` and tells the seller it was not saved. */
export const unsavedAs =
  (label: string) =>
  (error: unknown): void =>
    reportFailure(label, error, SAVE_FAILED);

/** Logs a failure and, when the screen names a notice, shows it with the cause. */
export function reportFailure(label: string, error: unknown, notice?: FailureNotice): void {
  logFailure(label, error);
  if (notice) failureToast(notice.title, notice.what, error);
}

/** Runs `work`; a failure is reported under `label` and answers `{ ok: false }`. */
export async function attempt<T>(
  label: string,
  work: () => Promise<T>,
  notice?: FailureNotice,
): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await work() };
  } catch (error) {
    reportFailure(label, error, notice);
    return { ok: false };
  }
}

/** A busy flag around attempted work: set while the work runs, cleared once it answered. */
export function useBusyAttempt(): [
  boolean,
  <T>(label: string, work: () => Promise<T>, notice?: FailureNotice) => Promise<Outcome<T>>,
] {
  const [busy, setBusy] = useState(false);
  const run = useCallback(
    async <T>(label: string, work: () => Promise<T>, notice?: FailureNotice) => {
      setBusy(true);
      const outcome = await attempt(label, work, notice);
      setBusy(false);
      return outcome;
    },
    [],
  );
  return [busy, run];
}
