import { useEffect, useState, type ReactNode } from "react";
import { http, shell } from "../platform";
import {
  INITIAL_UPLOAD_STATUS,
  UploadServerContext,
  type UploadServerStatus,
} from "../state/uploadServer";
import { UploadWatchdog } from "./watchdog";

/** Runs the watchdog for the life of the window and offers its status to every screen. */
export function UploadServerProvider({
  platform,
  children,
}: {
  platform: Promise<string>;
  children: ReactNode;
}) {
  const [status, setStatus] = useState<UploadServerStatus>(INITIAL_UPLOAD_STATUS);
  useEffect(() => {
    const watchdog = new UploadWatchdog({
      fetch: http.fetch,
      execute: shell.execute,
      platform: () => platform,
      log: (...parts) => console.log(...parts),
      onChange: setStatus,
      setInterval: (fn, ms) => window.setInterval(fn, ms),
      clearInterval: (handle) => window.clearInterval(handle as number),
    });
    watchdog.start();
    return () => watchdog.stop();
  }, [platform]);
  return <UploadServerContext.Provider value={status}>{children}</UploadServerContext.Provider>;
}
