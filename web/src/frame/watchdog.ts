// Upload-server watchdog: asks the local upload server for /api/v1/connect every 10 s and,
// after 12 failed checks in a row, ends every server process and starts the program again.
import type { ExitStatus, HttpAnswer, HttpRequest, ProgramName } from "../platform";
import { INITIAL_UPLOAD_STATUS, type UploadServerStatus } from "../state/uploadServer";

export const CHECK_INTERVAL_MS = 10_000;
export const CHECK_TIMEOUT_MS = 2_000;
export const FAILURES_BEFORE_RESTART = 12;
export const CONNECT_URL = "http://127.0.0.1:59978/api/v1/connect";

function isJson(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

/**
 * Whether an answer that arrived in time counts as the server being up: any non-2xx status
 * does; a 2xx only with an empty body or a JSON body.
 */
export function isCheckSuccess(answer: HttpAnswer): boolean {
  if (answer.status < 200 || answer.status > 299) return true;
  return answer.body.trim() === "" || isJson(answer.body);
}

export type CheckOutcome = "success" | "failure";

/** The next status after one check, and whether this check starts a restart. */
export function nextStatus(
  status: UploadServerStatus,
  outcome: CheckOutcome,
): { status: UploadServerStatus; restart: boolean } {
  if (outcome === "success") {
    return {
      status: { uploadAPIAvailable: true, startingServer: false, failedAttempts: 0 },
      restart: false,
    };
  }
  const failedAttempts = status.failedAttempts + 1;
  if (failedAttempts >= FAILURES_BEFORE_RESTART) {
    return {
      status: { uploadAPIAvailable: false, startingServer: true, failedAttempts: 0 },
      restart: true,
    };
  }
  return { status: { ...status, uploadAPIAvailable: false, failedAttempts }, restart: false };
}

export interface WatchdogDeps {
  fetch: (request: HttpRequest) => Promise<HttpAnswer>;
  execute: (name: ProgramName) => Promise<ExitStatus>;
  /** The platform name read once at start ("win32" on Windows). */
  platform: () => Promise<string>;
  log: (...parts: unknown[]) => void;
  onChange: (status: UploadServerStatus) => void;
  setInterval: (fn: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
}

export class UploadWatchdog {
  private status: UploadServerStatus = { ...INITIAL_UPLOAD_STATUS };
  private timer: unknown;
  private stopped = false;

  constructor(private readonly deps: WatchdogDeps) {}

  current(): UploadServerStatus {
    return this.status;
  }

  start(): void {
    this.stopped = false;
    void this.check();
    this.timer = this.deps.setInterval(() => void this.check(), CHECK_INTERVAL_MS);
  }

  stop(): void {
    this.stopped = true;
    if (this.timer !== undefined) this.deps.clearInterval(this.timer);
    this.timer = undefined;
  }

  private set(status: UploadServerStatus): void {
    this.status = status;
    if (!this.stopped) this.deps.onChange(status);
  }

  /** One check; checks never wait for each other or for a restart. */
  async check(): Promise<void> {
    let outcome: CheckOutcome;
    try {
      const answer = await this.deps.fetch({
        url: CONNECT_URL,
        method: "GET",
        headers: { Connection: "close" },
        timeout_ms: CHECK_TIMEOUT_MS,
      });
      outcome = isCheckSuccess(answer) ? "success" : "failure";
      if (outcome === "success") this.deps.log(answer);
    } catch {
      outcome = "failure";
    }
    if (this.stopped) return;
    if (outcome === "failure") this.deps.log("failedAttempts", this.status.failedAttempts);
    const next = nextStatus(this.status, outcome);
    this.set(next.status);
    if (next.restart) {
      this.deps.log("Starting Upload API");
      void this.restart();
    }
  }

  private async restart(): Promise<void> {
    const { log, execute } = this.deps;
    log("Upload API Checking Running Port");
    let platform: string;
    try {
      platform = await this.deps.platform();
    } catch {
      platform = "";
    }
    if (platform === "win32") {
      try {
        await execute("taskkill");
      } catch {
        // A kill that cannot run does not stop the restart.
      }
    } else {
      log("Terminating all kestrune-upload processes");
      try {
        await execute("pkill");
        log("All kestrune-upload processes terminated");
      } catch (error) {
        log("No kestrune-upload processes found or error occurred:", error);
      }
    }
    log("All processes terminated");
    log("Restart kestrune-upload");
    try {
      await execute("bin/api/kestrune-upload");
    } catch (error) {
      log("Restart kestrune-upload failed:", error);
    }
    this.set({ ...this.status, startingServer: false });
    log("Upload API Restarted");
  }
}
