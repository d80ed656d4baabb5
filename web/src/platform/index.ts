// The one door between the interface and everything outside the page: named commands and
// the shell's own services. Screens use these functions, never a transport directly.
import { getTransport, type Args } from "./transport";

export {
  setTransport,
  getTransport,
  FakeTransport,
  CommandFailure,
  LoopbackTransport,
  DesktopTransport,
} from "./transport";
export type { Args, Transport, BridgeReply, BridgeRequest } from "./transport";

/** Runs a named command; resolves with its answer or rejects with the error value. */
export async function invoke<T = unknown>(cmd: string, args: Args = {}): Promise<T> {
  const reply = await getTransport().send({ cmd, args });
  if (reply.ok) return reply.value as T;
  throw reply.error;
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
  fetch: (request: HttpRequest) => invoke<HttpAnswer>("plugin:http|fetch", { ...request }),
};

export interface ExitStatus {
  code: number | null;
  signal: number | null;
}

/** Names the runner accepts; their arguments are fixed on the shell's side. */
export type ProgramName = "pkill" | "taskkill" | "bin/api/kestrune-upload";

export const shell = {
  execute: (name: ProgramName) => invoke<ExitStatus>("plugin:shell|execute", { name }),
};

export const os = {
  platform: () => invoke<string>("plugin:os|platform"),
};

export const appWindow = {
  show: () => invoke<null>("plugin:window|show"),
};

export const path = {
  appDataDir: () => invoke<string>("plugin:path|app_data_dir"),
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
  }) => invoke<string | string[] | null>("plugin:dialog|open", { ...options }),
  save: (options: { title?: string; default_path?: string; filters?: DialogFilter[] }) =>
    invoke<string | null>("plugin:dialog|save", { ...options }),
};

export const store = {
  get: (key: string) => invoke("plugin:store|get", { key }),
  set: (key: string, value: unknown) => invoke<null>("plugin:store|set", { key, value }),
  delete: (key: string) => invoke<boolean>("plugin:store|delete", { key }),
  entries: () => invoke<Record<string, unknown>>("plugin:store|entries"),
  save: () => invoke<null>("plugin:store|save"),
};

export const secrets = {
  get: (name: string) => invoke<string | null>("plugin:secrets|get", { name }),
  set: (name: string, value: string) => invoke<null>("plugin:secrets|set", { name, value }),
  delete: (name: string) => invoke<null>("plugin:secrets|delete", { name }),
};

export const fs = {
  writeFile: (name: string, dataBase64: string) =>
    invoke<string>("plugin:fs|write_file", { name, data_base64: dataBase64 }),
};

/** An address the page can show for a file on the user's disk (served by the shell). */
export function convertFileSrc(filePath: string): string {
  return `/__file/${encodeURIComponent(filePath)}`;
}
