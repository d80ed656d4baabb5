import { afterAll, beforeAll } from "vitest";
import type { Page } from "playwright-core";
import { launchChromium, type Browser, type LaunchOptions } from "./chromium";
import {
  invoke,
  openAppPage,
  signIn,
  startTestHost,
  type TestHost,
  type TestHostOptions,
} from "./testhost";

export interface AppSession {
  readonly host: TestHost;
  readonly browser: Browser;
  /** Runs a command on the host with the browser's session, to seed data or read it back. */
  invoke: <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
  /** A new page of the signed-in browser on `path`, once the frame is up; `prepare` runs first. */
  openPage: (path: string, prepare?: (page: Page) => unknown) => Promise<Page>;
}

/**
 * A test host and a browser signed in to it, started before the tests of the suite this is called
 * in and stopped after them.
 */
export function useAppSession(
  options: { host?: TestHostOptions; browser?: LaunchOptions } = {},
): AppSession {
  let host: TestHost | undefined;
  let browser: Browser | undefined;

  beforeAll(async () => {
    host = await startTestHost(options.host);
    browser = await launchChromium(options.browser);
    await signIn(browser.context, host);
  });

  afterAll(async () => {
    await browser?.close();
    await host?.stop();
  });

  const session: AppSession = {
    get host() {
      if (!host) throw new Error("the test host has not started");
      return host;
    },
    get browser() {
      if (!browser) throw new Error("the browser has not started");
      return browser;
    },
    invoke: (cmd, args = {}) => invoke(session.browser.context.request, session.host, cmd, args),
    openPage: (path, prepare) => openAppPage(session.browser.context, session.host, path, prepare),
  };
  return session;
}
