// The one door between the interface and everything outside the page: named commands and
// the shell's own services. Screens use these functions, never a transport directly.
import type { Commands } from "./commands";
import { getTransport, type Args, type BackendEvent, type BridgeReply } from "./transport";

export {
  setTransport,
  getTransport,
  FakeTransport,
  CommandFailure,
  LoopbackTransport,
  DesktopTransport,
} from "./transport";
export type {
  Args,
  Transport,
  BridgeReply,
  BridgeRequest,
  BackendEvent,
  EventListener,
  EventSubscription,
} from "./transport";

export type * from "./commands";

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K]["args"];
export type CommandAnswer<K extends CommandName> = Commands[K]["answer"];

/** The arguments after the command's name: optional when the command needs no key. */
export type CommandArgsParam<K extends CommandName> =
  Record<string, never> extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

function answerOf(reply: BridgeReply): unknown {
  if (reply.ok) return reply.value;
  throw reply.error;
}

async function send<T>(cmd: string, args: Args): Promise<T> {
  return answerOf(await getTransport().send({ cmd, args })) as T;
}

/** Runs a command of the back end's table; resolves with its answer or rejects with the error value. */
export function invoke<K extends CommandName>(
  cmd: K,
  ...[args]: CommandArgsParam<K>
): Promise<CommandAnswer<K>> {
  return send<CommandAnswer<K>>(cmd, args ?? {});
}

/** How far a long job over a folder's files has come, as the back end tells it. */
export interface JobProgress {
  found: number;
  done: number;
  succeeded: number;
  failed: number;
  /** The file at hand; empty before the first and once finished. */
  current: string;
  finished: boolean;
}

let callsNamed = 0;

function newCallId(): string {
  const random =
    typeof crypto !== "undefined" && "randomUUID" in crypto
      ? crypto.randomUUID()
      : Math.random().toString(36).slice(2);
  return `${random}-${++callsNamed}`;
}

function asProgress(event: BackendEvent): JobProgress {
  const count = (key: string) => (typeof event[key] === "number" ? event[key] : 0);
  return {
    found: count("found"),
    done: count("done"),
    succeeded: count("succeeded"),
    failed: count("failed"),
    current: typeof event.current === "string" ? event.current : "",
    finished: event.finished === true,
  };
}

/**
 * Runs a long job's command as `invoke` does, telling `onProgress` how far the job has come while
 * it runs. When this settles, every report the back end sent has been given to `onProgress`.
 */
export async function invokeWithProgress<K extends CommandName>(
  cmd: K,
  args: CommandArgs<K>,
  onProgress: (progress: JobProgress) => void,
): Promise<CommandAnswer<K>> {
  const transport = getTransport();
  const call = newCallId();
  const subscription = transport.listen?.((event) => {
    if (event.event === "progress" && event.call === call) onProgress(asProgress(event));
  });
  let reply: BridgeReply;
  try {
    reply = await transport.send({ cmd, args, call });
  } finally {
    await subscription?.close();
  }
  return answerOf(reply);
}

/**
 * Runs a command whose name is chosen at run time among the table's (a marketplace's listing
 * commands, say); the caller vouches for the arguments and the answer's shape.
 */
export function invokeNamed(cmd: CommandName, args: Args = {}): Promise<unknown> {
  return send<unknown>(cmd, args);
}

/** Runs one of the shell's own services (`plugin:…`), whose types are declared beside it. */
function service<T>(cmd: `plugin:${string}`, args: Args = {}): Promise<T> {
  return send<T>(cmd, args);
}

export interface HttpAnswer {
  status: number;
  body: string;
}

export interface HttpRequest {
  url: string;
  method?: "GET" | "POST";
  headers?: Record<string, string>;
  body?: string;
  timeout_ms?: number;
}

export const http = {
  fetch: (request: HttpRequest) => service<HttpAnswer>("plugin:http|fetch", { ...request }),
};

export interface ExitStatus {
  code: number | null;
  signal: number | null;
}

/** Names the runner accepts; their arguments are fixed on the shell's side. */
export type ProgramName = "pkill" | "taskkill" | "bin/api/kestrune-upload";

export const shell = {
  execute: (name: ProgramName) => service<ExitStatus>("plugin:shell|execute", { name }),
};

export const os = {
  platform: () => service<string>("plugin:os|platform"),
};

export const antidetect = {
  /** Where the back end reads a profile manager's list; null for a name it does not know. */
  profileListUrl: (name: string) =>
    service<string | null>("plugin:antidetect|profile_list_url", { name }),
};

export const appWindow = {
  show: () => service<null>("plugin:window|show"),
};

export const path = {
  appDataDir: () => service<string>("plugin:path|app_data_dir"),
};

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export const dialog = {
  open: (options: {
    directory: boolean;
    multiple: boolean;
    title?: string;
    filters?: DialogFilter[];
  }) => service<string | string[] | null>("plugin:dialog|open", { ...options }),
  save: (options: { title?: string; default_path?: string; filters?: DialogFilter[] }) =>
    service<string | null>("plugin:dialog|save", { ...options }),
};

export const store = {
  get: (key: string) => service<unknown>("plugin:store|get", { key }),
  set: (key: string, value: unknown) => service<null>("plugin:store|set", { key, value }),
  delete: (key: string) => service<boolean>("plugin:store|delete", { key }),
  entries: () => service<Record<string, unknown>>("plugin:store|entries"),
  save: () => service<null>("plugin:store|save"),
};

export const secrets = {
  get: (name: string) => service<string | null>("plugin:secrets|get", { name }),
  set: (name: string, value: string) => service<null>("plugin:secrets|set", { name, value }),
  delete: (name: string) => service<null>("plugin:secrets|delete", { name }),
};

export const fs = {
  writeFile: (name: string, dataBase64: string) =>
    service<string>("plugin:fs|write_file", { name, data_base64: dataBase64 }),
};

/**
 * One reading of files on the user's disk. A web view keeps every image it loaded for as long as
 * the page lives and shows it again for the same address, whatever the file holds by then, and
 * the window's page lives as long as the program. So a screen reads the files it shows under a
 * reading of its own, taken when it opens (or when it reads its list again), and a design
 * written again since the last reading shows as it is now.
 */
export type FileReading = string;

// Unique across pages too, since a reloaded page counts its readings from the start again.
const pageMark = Math.random().toString(36).slice(2, 10);
let readings = 0;

export function newFileReading(): FileReading {
  readings += 1;
  return `${pageMark}-${readings.toString(36)}`;
}

/**
 * An address the page can show for a file on the user's disk (served by the shell), as the file
 * was at `reading`. With `drawnSize`, the largest CSS size the image is drawn at, the shell
 * answers a thumbnail whose shorter side covers that size at the screen's pixel ratio (a
 * print-size design decodes to about 100 MB); without it, the file itself.
 */
export function convertFileSrc(filePath: string, reading: FileReading, drawnSize?: number): string {
  if (drawnSize !== undefined) return thumbnailSrc(filePath, reading, drawnSize * pixelRatio());
  return `${fileAddress(filePath)}?v=${reading}`;
}

/**
 * The address of a thumbnail of a file on the user's disk whose shorter side is `minSide`
 * pixels, made by the shell; the file itself when it is no larger than that.
 */
export function thumbnailSrc(filePath: string, reading: FileReading, minSide: number): string {
  return `${fileAddress(filePath)}?size=${Math.max(1, Math.ceil(minSide))}&v=${reading}`;
}

function fileAddress(filePath: string): string {
  return `/__file/${encodeURIComponent(filePath)}`;
}

function pixelRatio(): number {
  const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio;
  return Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}

/** The header of a thumbnail answer that gives the size of the image it was made from. */
export const SOURCE_SIZE_HEADER = "X-Source-Size";

/**
 * The size of the image behind a local-file address the page has drawn: read from the shell's
 * answer for a thumbnail, otherwise the drawn image's own size.
 */
export async function sourceSize(image: HTMLImageElement): Promise<[number, number]> {
  const own: [number, number] = [image.naturalWidth, image.naturalHeight];
  if (!image.src.includes("?size=")) return own;
  try {
    const res = await fetch(image.src, { method: "HEAD" });
    const match = /^(\d+)x(\d+)$/.exec(res.headers.get(SOURCE_SIZE_HEADER) ?? "");
    return match ? [Number(match[1]), Number(match[2])] : own;
  } catch {
    return own;
  }
}
