// A scripted answer that comes only when the test lets it, as from a slow peer: the test does
// what it needs meanwhile, then releases the answer, instead of guessing a delay.
import type { ScriptedAnswer } from "./testhost";

export interface Released {
  /** The script entry for `scriptCommands`: waits for `release`, then answers `value`. */
  answer: () => Promise<ScriptedAnswer>;
  release: () => void;
}

export function answerWhenReleased(value: unknown): Released {
  let release = () => {};
  const released = new Promise<void>((resolve) => {
    release = resolve;
  });
  return {
    answer: async () => {
      await released;
      return { ok: true, value };
    },
    release: () => release(),
  };
}
