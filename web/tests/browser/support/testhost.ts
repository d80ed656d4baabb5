import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import type { APIRequestContext, BrowserContext, Page } from "playwright-core";

const repoRoot = resolve(fileURLToPath(new URL("../../../..", import.meta.url)));
export const BUILD_BIN = process.env.KESTRUNE_BUILD_BIN ?? join(repoRoot, "build", "bin");
export const TESTHOST = join(BUILD_BIN, "kestrune-testhost");
export const UPLOAD_STAND_IN = join(BUILD_BIN, "kestrune-upload");
/** Preloaded into a host (LD_PRELOAD), makes it run as where libcrypto cannot be loaded. */
export const HIDE_LIBCRYPTO = join(BUILD_BIN, "kestrune-test-hide-libcrypto.so");
export const UPLOAD_PORT = 59978;

/** Why the test-host suite cannot run here, or null when it can. */
export function testHostMissing(): string | null {
  const absent = [TESTHOST, UPLOAD_STAND_IN].filter((p) => !existsSync(p));
  return absent.length ? `not built yet: ${absent.join(", ")}` : null;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitFor<T>(
  what: string,
  probe: () => T | undefined | Promise<T | undefined>,
  ms = 15_000,
): Promise<T> {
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
    socket.once("connect", () => {
      socket.destroy();
      done(true);
    });
    socket.once("error", () => done(false));
  });
}

async function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child) return;
  // Read through a call: the child may end while the race below waits.
  const running = () => child.exitCode === null && child.signalCode === null;
  if (!running()) return;
  const ended = new Promise((r) => child.once("exit", r));
  child.kill("SIGTERM");
  await Promise.race([ended, sleep(3000)]);
  if (running()) child.kill("SIGKILL");
}

export interface TestHost {
  url: string;
  token: string;
  /** The application data directory (where ".settings.json" lives), ending in "/". */
  dataDir: string;
  /** The host's SQLite file, to seed rows no command writes or to read stored bytes. */
  databaseFile: string;
  stop(): Promise<void>;
}

export interface TestHostOptions {
  /** Extra environment, such as the KESTRUNE_*_BASE addresses of stand-in peers. */
  env?: Record<string, string>;
  /**
   * The directory of an earlier launch to start on again, with its database and application
   * data; it is left in place when the host stops. A fresh one, removed at stop, by default.
   */
  dir?: string;
}

/** The session cookie that opening the address with the token sets. */
async function sessionCookie(url: string, token: string): Promise<string> {
  const res = await fetch(`${url}/?token=${token}`, { redirect: "manual" });
  const cookie = res.headers.get("set-cookie");
  if (!cookie) throw new Error(`the test host set no session cookie (HTTP ${res.status})`);
  return cookie.split(";")[0] ?? "";
}

/** The test host on a fresh database and application data directory. */
export async function startTestHost(options: TestHostOptions = {}): Promise<TestHost> {
  const dir = options.dir ?? mkdtempSync(join(tmpdir(), "kestrune-testhost-"));
  const dataHome = join(dir, "data");
  mkdirSync(dataHome, { recursive: true });
  const infoFile = join(dir, "info.json");
  // An earlier launch's file names a host that is gone.
  rmSync(infoFile, { force: true });
  const databaseFile = join(dir, "kestrune.sqlite");
  const cacheHome = join(dir, "cache");
  const child = spawn(TESTHOST, ["--info-file", infoFile], {
    env: {
      ...process.env,
      ...options.env,
      XDG_DATA_HOME: dataHome,
      XDG_CACHE_HOME: cacheHome,
      DATABASE_URL: databaseFile,
    },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const info = await waitFor("the test host's info file", () => {
    if (child.exitCode !== null) throw new Error(`kestrune-testhost exited with ${child.exitCode}`);
    try {
      const parsed = JSON.parse(readFileSync(infoFile, "utf8")) as { url?: string; token?: string };
      return parsed.url && parsed.token
        ? { url: parsed.url.replace(/\/$/, ""), token: parsed.token }
        : undefined;
    } catch {
      return undefined;
    }
  });
  const cookie = await sessionCookie(info.url, info.token);
  const res = await fetch(`${info.url}/__invoke`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Cookie: cookie },
    body: JSON.stringify({ cmd: "plugin:path|app_data_dir", args: {} }),
  });
  const reply = (await res.json()) as { ok: boolean; value?: string };
  if (!reply.ok || typeof reply.value !== "string")
    throw new Error("the test host named no data directory");
  return {
    ...info,
    dataDir: reply.value,
    databaseFile,
    async stop() {
      await stop(child);
      if (!options.dir) rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** Opening the address with the token sets the host's session cookie in the browser. */
export async function signIn(context: BrowserContext, host: TestHost): Promise<void> {
  const page = await context.newPage();
  await page.goto(`${host.url}/?token=${host.token}`);
  await page.close();
}

/** Runs a command on the host with the browser's session, to seed data or read it back. */
export async function invoke<T = unknown>(
  request: APIRequestContext,
  host: TestHost,
  cmd: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const res = await request.post(`${host.url}/__invoke`, { data: { cmd, args } });
  if (!res.ok()) throw new Error(`${cmd}: HTTP ${res.status()}`);
  const reply = (await res.json()) as { ok: boolean; value?: unknown; error?: unknown };
  if (!reply.ok) throw new Error(`${cmd} was rejected: ${JSON.stringify(reply.error)}`);
  return reply.value as T;
}

/** Queues answers for the next file and folder pickers, oldest first (null cancels). */
export async function queueDialogAnswers(
  request: APIRequestContext,
  host: TestHost,
  answers: (string | string[] | null)[],
): Promise<void> {
  const res = await request.post(`${host.url}/__test/dialog`, { data: answers });
  if (!res.ok()) throw new Error(`queueing picker answers failed: HTTP ${res.status()}`);
}

export interface SentCommand {
  cmd: string;
  args: Record<string, unknown>;
}

/** Every command the page sends from now on, read from its requests to /__invoke. */
export function recordCommands(page: Page): SentCommand[] {
  const sent: SentCommand[] = [];
  page.on("request", (request) => {
    if (request.method() !== "POST" || new URL(request.url()).pathname !== "/__invoke") return;
    const body = request.postDataJSON() as SentCommand | null;
    // Only the command and its arguments: a long job's request also names its call.
    if (body) sent.push({ cmd: body.cmd, args: body.args });
  });
  return sent;
}

export type ScriptedAnswer = { ok: true; value: unknown } | { ok: false; error: unknown };

/**
 * Answers chosen commands in the page itself, as a peer that is absent here would; every
 * other command goes to the host. The script may wait before answering.
 */
export async function scriptCommands(
  page: Page,
  script: Record<
    string,
    (args: Record<string, unknown>) => ScriptedAnswer | Promise<ScriptedAnswer>
  >,
): Promise<void> {
  await page.route("**/__invoke", async (route) => {
    const body = route.request().postDataJSON() as SentCommand | null;
    const answer = body ? script[body.cmd] : undefined;
    if (!body || !answer) return route.fallback();
    return route.fulfill({
      status: 200,
      contentType: "application/json",
      body: JSON.stringify(await answer(body.args)),
    });
  });
}

export interface StandInRequest {
  method: string;
  path: string;
  params: Record<string, string>;
  body: string;
}

/** One scripted answer of the stand-in upload server (tools/kestrune-upload/README.md). */
export interface StandInRule {
  path: string;
  method?: "GET" | "POST";
  status?: number;
  body?: unknown;
  content_type?: string;
  times?: number;
}

export interface StandIn {
  /** Makes the stand-in answer GET /api/v1/connect with this status and body from now on. */
  scriptConnect(status: number, body: string): Promise<void>;
  /** Puts the rule in front of the stand-in's others, so it answers from now on. */
  script(rule: StandInRule): Promise<void>;
  /** The API requests it received so far, oldest first. */
  requests(): Promise<StandInRequest[]>;
  stop(): Promise<void>;
}

/**
 * The stand-in upload server on 127.0.0.1:59978. Its answers are scripted through its
 * control interface (tools/kestrune-upload/README.md); this is the only place that knows it.
 */
export async function startStandIn(): Promise<StandIn> {
  if (await portOpen(UPLOAD_PORT)) throw new Error(`port ${UPLOAD_PORT} is already in use`);
  const child = spawn(UPLOAD_STAND_IN, [], { stdio: ["ignore", "ignore", "inherit"] });
  await waitFor("the stand-in upload server", async () =>
    (await portOpen(UPLOAD_PORT)) ? true : undefined,
  );
  const base = `http://127.0.0.1:${UPLOAD_PORT}`;
  const script = async (rule: StandInRule) => {
    const res = await fetch(`${base}/__control/answers`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(rule),
    });
    if (!res.ok) throw new Error(`scripting the stand-in failed: HTTP ${res.status}`);
  };
  return {
    scriptConnect: (status, body) =>
      script({ method: "GET", path: "/api/v1/connect", status, body }),
    script,
    async requests() {
      const res = await fetch(`${base}/__control/log`);
      if (!res.ok) throw new Error(`reading the stand-in's log failed: HTTP ${res.status}`);
      return (await res.json()) as StandInRequest[];
    },
    async stop() {
      await stop(child);
      await waitFor("port 59978 to close", async () =>
        (await portOpen(UPLOAD_PORT)) ? undefined : true,
      );
    },
  };
}

/** A new page of the signed-in browser on `path`, once the frame is up; `prepare` runs first. */
export async function openAppPage(
  context: BrowserContext,
  host: TestHost,
  path: string,
  prepare?: (page: Page) => unknown,
): Promise<Page> {
  const page = await context.newPage();
  await prepare?.(page);
  await page.goto(host.url + path);
  await page.locator(".app").waitFor({ state: "attached" });
  return page;
}
