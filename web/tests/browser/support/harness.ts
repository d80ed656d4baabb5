import { fileURLToPath } from "node:url";
import type { BrowserContext } from "playwright-core";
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

/** How long the harness page's first load may take: the dev server transforms every module then. */
export const FIRST_LOAD_MS = 150_000;

/**
 * Loads the harness page once in its own tab, so that the dev server has transformed the
 * interface's modules before any test times a page load; on a busy machine that first load
 * takes far longer than any later one.
 */
export async function loadHarnessOnce(context: BrowserContext, url: string): Promise<void> {
  const page = await context.newPage();
  await page.goto(url, { timeout: FIRST_LOAD_MS });
  await page.locator("#root > *").first().waitFor({ state: "attached", timeout: FIRST_LOAD_MS });
  await page.close();
}
