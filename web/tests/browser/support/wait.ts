// A page draws in its own time, and later still on a busy machine: an assertion about what it
// shows reads it again until the expectation holds, up to a deadline, instead of reading once.
import { expect } from "vitest";

/** How long a page gets to show what a test expects; ample for a heavily loaded machine. */
export const PAGE_DEADLINE_MS = 20_000;

/** `expect` on a value read from the page again and again until it matches or the deadline passes. */
export function eventually<T>(read: () => T | Promise<T>) {
  return expect.poll(read, { timeout: PAGE_DEADLINE_MS });
}
