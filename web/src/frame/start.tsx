import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { appWindow, os } from "../platform";
import { App } from "./App";
import "../styles.css";

/** Start of the interface: read the platform name once, show the window, mount the frame. */
export function startInterface(root: HTMLElement): void {
  const platform = os.platform().catch((error: unknown) => {
    console.error("plugin:os|platform", error);
    return "";
  });
  appWindow.show().catch((error: unknown) => console.error("plugin:window|show", error));
  createRoot(root).render(
    <StrictMode>
      <App platform={platform} />
    </StrictMode>,
  );
}
