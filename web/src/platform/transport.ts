// The page reaches the back end through one request/reply shape, whatever carries it:
// request {"cmd", "args"}, reply {"ok": true, "value"} or {"ok": false, "error"}. A request that
// names its call ("call") hears the back end's events about it while it runs.

export type Args = Record<string, unknown>;

export interface BridgeRequest {
  cmd: string;
  args: Args;
  call?: string;
}

export type BridgeReply = { ok: true; value: unknown } | { ok: false; error: unknown };

/** An event of the back end, about the call it names. */
export interface BackendEvent {
  event: string;
  call?: string;
  [key: string]: unknown;
}

export type EventListener = (event: BackendEvent) => void;

export interface EventSubscription {
  /** Stops listening once every event the back end sent before this was called has been heard. */
  close(): Promise<void>;
}

export interface Transport {
  send(request: BridgeRequest): Promise<BridgeReply>;
  /** Hears the back end's events from now on; a transport without events hears none. */
  listen?(listener: EventListener): EventSubscription;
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
  /**
   * The window dispatches each event as "kestrune:event" on the page's window. It hands them over
   * in the order it sends them, a call's events before its reply, so all have come by then.
   */
  listen(listener: EventListener): EventSubscription {
    const heard = (e: Event) => listener((e as CustomEvent<BackendEvent>).detail);
    window.addEventListener(DESKTOP_EVENT, heard);
    return {
      close: () => {
        window.removeEventListener(DESKTOP_EVENT, heard);
        return Promise.resolve();
      },
    };
  }
}

const DESKTOP_EVENT = "kestrune:event";

/** How long one request for the test host's events may wait for one. */
const EVENT_WAIT_MS = 8000;
/** The pause before asking again after a request for events failed. */
const EVENT_RETRY_MS = 500;

interface NumberedEvents {
  next: number;
  events: (BackendEvent & { seq: number })[];
}

/**
 * The test host: the same requests as HTTP POSTs to /__invoke on the page's own origin. Its events
 * are numbered; the page asks /__events for those after the last it has heard, and the host holds
 * the request until there is one, so an event heard late is never lost.
 */
export class LoopbackTransport implements Transport {
  private readonly listeners = new Set<EventListener>();
  private nextEvent = 0;
  private polling = false;

  constructor(
    private readonly endpoint = "/__invoke",
    private readonly eventsEndpoint = "/__events",
  ) {}

  listen(listener: EventListener): EventSubscription {
    this.listeners.add(listener);
    void this.poll();
    return {
      // The host has every event of a call before its reply: one look without waiting hears them.
      close: async () => {
        await this.fetchEvents(0);
        this.listeners.delete(listener);
      },
    };
  }

  private async poll(): Promise<void> {
    if (this.polling) return;
    this.polling = true;
    try {
      while (this.listeners.size > 0) {
        if (!(await this.fetchEvents(EVENT_WAIT_MS))) {
          await new Promise((resume) => setTimeout(resume, EVENT_RETRY_MS));
        }
      }
    } finally {
      this.polling = false;
    }
  }

  /** Hears the events after the last heard, each once and in order; false when the host did not answer. */
  private async fetchEvents(waitMs: number): Promise<boolean> {
    try {
      const res = await fetch(`${this.eventsEndpoint}?from=${this.nextEvent}&wait_ms=${waitMs}`, {
        credentials: "same-origin",
      });
      if (!res.ok) return false;
      const numbered = (await res.json()) as NumberedEvents;
      for (const event of numbered.events) {
        if (event.seq < this.nextEvent) continue;
        this.nextEvent = event.seq + 1;
        for (const listener of [...this.listeners]) listener(event);
      }
      this.nextEvent = Math.max(this.nextEvent, numbered.next);
      return true;
    } catch {
      return false;
    }
  }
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
  private readonly listeners = new Set<EventListener>();
  constructor(private readonly handlers: Record<string, FakeHandler> = {}) {}

  listen(listener: EventListener): EventSubscription {
    this.listeners.add(listener);
    return {
      close: () => {
        this.listeners.delete(listener);
        return Promise.resolve();
      },
    };
  }

  /** Sends an event to the page as the back end would. */
  emit(event: BackendEvent): void {
    for (const listener of [...this.listeners]) listener(event);
  }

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
