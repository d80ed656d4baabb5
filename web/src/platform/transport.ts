// The page reaches the back end through one request/reply shape, whatever carries it:
// request {"cmd", "args"}, reply {"ok": true, "value"} or {"ok": false, "error"}.

export type Args = Record<string, unknown>;

export interface BridgeRequest {
  cmd: string;
  args: Args;
}

export type BridgeReply = { ok: true; value: unknown } | { ok: false; error: unknown };

export interface Transport {
  send(request: BridgeRequest): Promise<BridgeReply>;
}

interface WebkitHandler {
  postMessage(message: unknown): Promise<unknown>;
}

function webkitHandler(): WebkitHandler | undefined {
  const w = globalThis as unknown as {
    webkit?: { messageHandlers?: { kestrune?: WebkitHandler } };
  };
  return w.webkit?.messageHandlers?.kestrune;
}

function asReply(raw: unknown): BridgeReply {
  const data = typeof raw === "string" ? (JSON.parse(raw) as unknown) : raw;
  if (data !== null && typeof data === "object" && "ok" in data) {
    const r = data as { ok: unknown; value?: unknown; error?: unknown };
    return r.ok === true
      ? { ok: true, value: r.value ?? null }
      : { ok: false, error: r.error ?? null };
  }
  return { ok: false, error: "malformed reply" };
}

/**
 * The desktop window: a script message handler that answers each message with a reply. Both go
 * as JSON text, which crosses between the page and the window in one piece.
 */
export class DesktopTransport implements Transport {
  constructor(private readonly handler: WebkitHandler) {}
  async send(request: BridgeRequest): Promise<BridgeReply> {
    return asReply(await this.handler.postMessage(JSON.stringify(request)));
  }
}

/** The test host: the same requests as HTTP POSTs to /__invoke on the page's own origin. */
export class LoopbackTransport implements Transport {
  constructor(private readonly endpoint = "/__invoke") {}
  async send(request: BridgeRequest): Promise<BridgeReply> {
    const res = await fetch(this.endpoint, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      credentials: "same-origin",
      body: JSON.stringify(request),
    });
    if (!res.ok) return { ok: false, error: `HTTP ${res.status}` };
    return asReply(await res.json());
  }
}

export type FakeHandler = (args: Args) => unknown;

/** Thrown by a fake handler to fail its command with `value`, as the back end fails one. */
export class CommandFailure extends Error {
  constructor(readonly value: unknown) {
    super("command failed");
  }
}

/**
 * In-process stand-in for unit tests and the widget harness: answers from a table of
 * handlers (a handler that throws rejects with the thrown value, or with the value of a
 * CommandFailure) and records every call.
 */
export class FakeTransport implements Transport {
  readonly calls: BridgeRequest[] = [];
  constructor(private readonly handlers: Record<string, FakeHandler> = {}) {}

  on(cmd: string, handler: FakeHandler): this {
    this.handlers[cmd] = handler;
    return this;
  }

  async send(request: BridgeRequest): Promise<BridgeReply> {
    this.calls.push(request);
    const handler = this.handlers[request.cmd];
    if (!handler) return { ok: false, error: `command ${request.cmd} not found` };
    try {
      return { ok: true, value: (await handler(request.args)) ?? null };
    } catch (error) {
      return { ok: false, error: error instanceof CommandFailure ? error.value : error };
    }
  }
}

let current: Transport | undefined;

/** The desktop bridge when the window offers it, otherwise the test host's loopback. */
export function detectTransport(): Transport {
  const handler = webkitHandler();
  return handler ? new DesktopTransport(handler) : new LoopbackTransport();
}

export function setTransport(transport: Transport): void {
  current = transport;
}

export function getTransport(): Transport {
  current ??= detectTransport();
  return current;
}
