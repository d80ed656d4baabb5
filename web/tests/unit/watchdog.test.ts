import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HttpAnswer, ProgramName } from "../../src/platform";
import {
  CHECK_INTERVAL_MS,
  isCheckSuccess,
  nextStatus,
  UploadWatchdog,
} from "../../src/frame/watchdog";
import { INITIAL_UPLOAD_STATUS, type UploadServerStatus } from "../../src/state/uploadServer";

describe("upload-server check success rule", () => {
  it.each([
    [200, "", true],
    [200, "   ", true],
    [200, '{"status":"ok"}', true],
    [204, "", true],
    [200, "null", true],
    [200, "<html>up</html>", false],
    [200, "OK", false],
    [299, "not json", false],
    [404, "Not Found", true],
    [404, "", true],
    [500, "<html>error</html>", true],
    [301, "moved", true],
  ])("status %i with body %j counts as success: %s", (status, body, ok) => {
    expect(isCheckSuccess({ status, body })).toBe(ok);
  });
});

describe("upload-server status transitions", () => {
  const failing = (n: number): UploadServerStatus => ({
    uploadAPIAvailable: false,
    startingServer: true,
    failedAttempts: n,
  });
  it.each([
    [
      "success at start",
      INITIAL_UPLOAD_STATUS,
      "success",
      { uploadAPIAvailable: true, startingServer: false, failedAttempts: 0 },
      false,
    ],
    ["first failure", INITIAL_UPLOAD_STATUS, "failure", failing(1), false],
    ["eleventh failure", failing(10), "failure", failing(11), false],
    ["twelfth failure restarts", failing(11), "failure", failing(0), true],
    [
      "success after failures",
      failing(7),
      "success",
      { uploadAPIAvailable: true, startingServer: false, failedAttempts: 0 },
      false,
    ],
    [
      "failure while available keeps startingServer",
      { uploadAPIAvailable: true, startingServer: false, failedAttempts: 0 },
      "failure",
      { uploadAPIAvailable: false, startingServer: false, failedAttempts: 1 },
      false,
    ],
  ] as const)("%s", (_name, before, outcome, after, restart) => {
    expect(nextStatus(before, outcome)).toEqual({ status: after, restart });
  });
});

interface Harness {
  watchdog: UploadWatchdog;
  statuses: UploadServerStatus[];
  logs: string[];
  runs: ProgramName[];
  answer: { next: () => Promise<HttpAnswer> };
  finishServer: () => void;
}

function harness(platform = "linux", killFails = false): Harness {
  const statuses: UploadServerStatus[] = [];
  const logs: string[] = [];
  const runs: ProgramName[] = [];
  const answer = {
    next: (): Promise<HttpAnswer> => Promise.reject(new Error("connection refused")),
  };
  let finishServer = () => {};
  const watchdog = new UploadWatchdog({
    fetch: () => answer.next(),
    execute: (name) => {
      runs.push(name);
      if (name === "bin/api/kestrune-upload") {
        return new Promise((resolve) => (finishServer = () => resolve({ code: 0, signal: null })));
      }
      return killFails
        ? Promise.reject(new Error("cannot start"))
        : Promise.resolve({ code: 0, signal: null });
    },
    platform: () => Promise.resolve(platform),
    log: (first) => logs.push(String(first)),
    onChange: (s) => statuses.push(s),
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
  });
  return { watchdog, statuses, logs, runs, answer, finishServer: () => finishServer() };
}

describe("upload-server watchdog with a fake clock", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("checks at once and every 10 s, and a server that answers is available", async () => {
    const h = harness();
    let calls = 0;
    h.answer.next = () => (calls++, Promise.resolve({ status: 200, body: "{}" }));
    h.watchdog.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toBe(1);
    expect(h.watchdog.current()).toEqual({
      uploadAPIAvailable: true,
      startingServer: false,
      failedAttempts: 0,
    });
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 3);
    expect(calls).toBe(4);
    h.watchdog.stop();
  });

  it("kills and restarts once after 12 failures (120 s), then clears startingServer when the program ends", async () => {
    const h = harness();
    h.watchdog.start();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 10);
    expect(h.runs).toEqual([]);
    expect(h.watchdog.current()).toMatchObject({
      uploadAPIAvailable: false,
      startingServer: true,
      failedAttempts: 11,
    });
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 2);
    expect(h.runs).toEqual(["pkill", "bin/api/kestrune-upload"]);
    expect(h.logs.filter((l) => l === "failedAttempts")).toHaveLength(13);
    expect(h.logs).toEqual(
      expect.arrayContaining([
        "Starting Upload API",
        "Upload API Checking Running Port",
        "Terminating all kestrune-upload processes",
        "All kestrune-upload processes terminated",
        "All processes terminated",
        "Restart kestrune-upload",
      ]),
    );
    expect(h.watchdog.current().startingServer).toBe(true);
    // The checks go on while the restarted program runs.
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 5);
    expect(h.watchdog.current()).toMatchObject({ startingServer: true, failedAttempts: 6 });
    h.finishServer();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.watchdog.current().startingServer).toBe(false);
    expect(h.logs.at(-1)).toBe("Upload API Restarted");
    h.watchdog.stop();
  });

  it("restarts again after twelve more failures", async () => {
    const h = harness();
    h.watchdog.start();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 11);
    h.finishServer();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 12);
    expect(h.runs).toEqual([
      "pkill",
      "bin/api/kestrune-upload",
      "pkill",
      "bin/api/kestrune-upload",
    ]);
    h.watchdog.stop();
  });

  it("a kill that cannot start does not stop the restart", async () => {
    const h = harness("linux", true);
    h.watchdog.start();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 11);
    expect(h.runs).toEqual(["pkill", "bin/api/kestrune-upload"]);
    expect(h.logs).toContain("No kestrune-upload processes found or error occurred:");
    expect(h.logs).not.toContain("All kestrune-upload processes terminated");
    h.watchdog.stop();
  });

  it("uses taskkill on win32", async () => {
    const h = harness("win32");
    h.watchdog.start();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 11);
    expect(h.runs).toEqual(["taskkill", "bin/api/kestrune-upload"]);
    h.watchdog.stop();
  });

  it("one success between failures resets the count", async () => {
    const h = harness();
    let n = 0;
    h.answer.next = () =>
      ++n === 6 ? Promise.resolve({ status: 404, body: "x" }) : Promise.reject(new Error("down"));
    h.watchdog.start();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 15);
    expect(h.runs).toEqual([]);
    expect(h.watchdog.current().failedAttempts).toBe(10);
    h.watchdog.stop();
  });

  it("a 2xx answer that is not JSON turns an available server unavailable", async () => {
    const h = harness();
    let body = "";
    h.answer.next = () => Promise.resolve({ status: 200, body });
    h.watchdog.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.watchdog.current().uploadAPIAvailable).toBe(true);
    body = "hello";
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
    expect(h.watchdog.current()).toEqual({
      uploadAPIAvailable: false,
      startingServer: false,
      failedAttempts: 1,
    });
    h.watchdog.stop();
  });
});
