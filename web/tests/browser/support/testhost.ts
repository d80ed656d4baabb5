import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = resolve(fileURLToPath(new URL("../../../..", import.meta.url)));
export const BUILD_BIN = process.env.KESTRUNE_BUILD_BIN ?? join(repoRoot, "build", "bin");
export const TESTHOST = join(BUILD_BIN, "kestrune-testhost");
export const UPLOAD_STAND_IN = join(BUILD_BIN, "kestrune-upload");
export const UPLOAD_PORT = 59978;

/** Why the test-host suite cannot run here, or null when it can. */
export function testHostMissing(): string | null {
  const absent = [TESTHOST, UPLOAD_STAND_IN].filter((p) => !existsSync(p));
  return absent.length ? `not built yet: ${absent.join(", ")}` : null;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitFor<T>(what: string, probe: () => T | undefined | Promise<T | undefined>, ms = 15_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export function portOpen(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = connect({ host: "127.0.0.1", port });
    socket.once("connect", () => (socket.destroy(), done(true)));
    socket.once("error", () => done(false));
  });
}

async function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((r) => child.once("exit", r));
  child.kill("SIGTERM");
  await Promise.race([ended, sleep(3000)]);
  if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
}

export interface TestHost {
  url: string;
  token: string;
  stop(): Promise<void>;
}

/** The test host on a fresh database and application data directory. */
export async function startTestHost(): Promise<TestHost> {
  const dir = mkdtempSync(join(tmpdir(), "kestrune-testhost-"));
  const dataHome = join(dir, "data");
  mkdirSync(dataHome);
  const infoFile = join(dir, "info.json");
  const child = spawn(TESTHOST, ["--info-file", infoFile], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, DATABASE_URL: join(dir, "kestrune.sqlite") },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const info = await waitFor("the test host's info file", () => {
    if (child.exitCode !== null) throw new Error(`kestrune-testhost exited with ${child.exitCode}`);
    try {
      const parsed = JSON.parse(readFileSync(infoFile, "utf8")) as { url?: string; token?: string };
      return parsed.url && parsed.token ? { url: parsed.url.replace(/\/$/, ""), token: parsed.token } : undefined;
    } catch {
      return undefined;
    }
  });
  return {
    ...info,
    async stop() {
      await stop(child);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export interface StandIn {
  /** Makes the stand-in answer GET /api/v1/connect with this status and body from now on. */
  scriptConnect(status: number, body: string): Promise<void>;
  stop(): Promise<void>;
}

/**
 * The stand-in upload server on 127.0.0.1:59978. Its answers are scripted through its
 * control interface (tools/kestrune-upload/README.md); this is the only place that knows it.
 */
export async function startStandIn(): Promise<StandIn> {
  if (await portOpen(UPLOAD_PORT)) throw new Error(`port ${UPLOAD_PORT} is already in use`);
  const child = spawn(UPLOAD_STAND_IN, [], { stdio: ["ignore", "ignore", "inherit"] });
  await waitFor("the stand-in upload server", async () => ((await portOpen(UPLOAD_PORT)) ? true : undefined));
  const base = `http://127.0.0.1:${UPLOAD_PORT}`;
  return {
    async scriptConnect(status, body) {
      const res = await fetch(`${base}/__control/answers`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ method: "GET", path: "/api/v1/connect", status, body }),
      });
      if (!res.ok) throw new Error(`scripting the stand-in failed: HTTP ${res.status}`);
    },
    async stop() {
      await stop(child);
      await waitFor("port 59978 to close", async () => ((await portOpen(UPLOAD_PORT)) ? undefined : true));
    },
  };
}
