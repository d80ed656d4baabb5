// A stand-in GPM Login profile manager on 127.0.0.1 for the browser suites: it answers the
// manager's profile list, start and close requests the way the manager does, and keeps every
// request it received. The test host is pointed at it with KESTRUNE_GPMLOGIN_BASE.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";

export interface ManagerProfile {
  id: string;
  name: string;
}

export interface ManagerStandIn {
  /** "http://127.0.0.1:PORT", the manager's base address. */
  readonly base: string;
  /** "METHOD target" of every request so far, oldest first. */
  requests(): string[];
  stop(): Promise<void>;
}

/** The address of a port nothing listens on, for a manager that is not running. */
export async function absentManagerBase(): Promise<string> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  await new Promise((done) => server.close(done));
  return `http://127.0.0.1:${port}`;
}

/**
 * A running GPM Login with `profiles`, on `base` when given (an address from
 * `absentManagerBase`, so the host can be pointed at it before it runs); a started profile
 * answers `debugPort` as its remote-debugging address. With `listFails` its profile list answers
 * that status with an error page instead.
 */
export async function startGpmStandIn(
  profiles: ManagerProfile[],
  options: { base?: string; debugPort?: number; listFails?: number } = {},
): Promise<ManagerStandIn> {
  const debugPort = options.debugPort ?? 9222;
  const received: string[] = [];
  const server: Server = createServer((req, res) => {
    const target = req.url ?? "/";
    received.push(`${req.method} ${target}`);
    const path = target.split("?")[0] ?? "";
    const reply = (body: unknown) => {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify(body));
    };
    if (path === "/api/v3/profiles" && options.listFails !== undefined) {
      res.writeHead(options.listFails, { "Content-Type": "text/html" });
      res.end("<html><body>Internal Server Error</body></html>");
      return;
    }
    if (path === "/api/v3/profiles") {
      reply({
        success: true,
        message: "",
        data: profiles.map((p) => ({
          id: p.id,
          name: p.name,
          browser_type: "chromium",
          profile_path: `/profiles/${p.id}`,
        })),
      });
      return;
    }
    if (path.startsWith("/api/v3/profiles/close/")) {
      reply({ success: true, message: "ok" });
      return;
    }
    if (path.startsWith("/api/v3/profiles/start/")) {
      reply({
        success: true,
        message: "ok",
        data: {
          remote_debugging_address: `127.0.0.1:${debugPort}`,
          profile_id: path.slice("/api/v3/profiles/start/".length),
          browser_location: "/opt/browser",
          driver_path: "/opt/driver",
        },
      });
      return;
    }
    res.writeHead(404, { "Content-Type": "application/json" });
    res.end("{}");
  });
  const wanted = options.base ? Number(new URL(options.base).port) : 0;
  await new Promise<void>((done) => server.listen(wanted, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    requests: () => [...received],
    stop: () =>
      new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
