import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { appWindow, os } from "../platform";
import { App } from "./App";
import "../styles.css";
import { logFailure, loggedAs } from "../state/failures";

/**
 * The window opens the page file itself ("/index.html"); the interface starts at its home
 * route instead, so that "/" is what the router and the sidebar see.
 */
function startAtHome(): void {
  if (window.location.pathname === "/index.html") {
    window.history.replaceState(null, "", "/" + window.location.search + window.location.hash);
  }
}

/** Start of the interface: read the platform name once, show the window, mount the frame. */
export function startInterface(root: HTMLElement): void {
  startAtHome();
  const platform = os.platform().catch((error: unknown) => {
    logFailure("plugin:os|platform", error);
    return "";
  });
  appWindow.show().catch(loggedAs("plugin:window|show"));
  createRoot(root).render(
    <StrictMode>
      <App platform={platform} />
    </StrictMode>,
  );
}
