import { fileURLToPath } from "node:url";
import { createServer, type ViteDevServer } from "vite";

/** Starts the widget harness on 127.0.0.1 and answers its base address. */
export async function startHarness(): Promise<{ url: string; server: ViteDevServer }> {
  const server = await createServer({
    configFile: fileURLToPath(new URL("../../harness/vite.config.ts", import.meta.url)),
    server: { port: 0, host: "127.0.0.1" },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === "string") throw new Error("harness did not start");
  return { url: `http://127.0.0.1:${address.port}`, server };
}
