import { BrowserRouter } from "react-router";
import { AppRoutes } from "./routes";
import { Sidebar } from "./Sidebar";
import { Toaster } from "./Toaster";
import { UploadServerProvider } from "./UploadServerStatus";
import { useUploadServerStatus } from "../state/uploadServer";
import { Suspense, type ReactNode } from "react";

/** Marks the page with the upload-server status so tests and tools can read it. */
function StatusMarks({ children }: { children: ReactNode }) {
  const status = useUploadServerStatus();
  return (
    <div
      className="app"
      data-upload-api-available={status.uploadAPIAvailable}
      data-starting-server={status.startingServer}
    >
      {children}
    </div>
  );
}

/**
 * The frame every screen stands in: watchdog around the router, then the toast region.
 * The frame appears together with its first screen once that screen's area has loaded; later
 * visits are router transitions, which keep the current screen up until the next has loaded.
 */
export function App({ platform }: { platform: Promise<string> }) {
  return (
    <UploadServerProvider platform={platform}>
      <Suspense fallback={null}>
        <StatusMarks>
          <BrowserRouter>
            <Sidebar />
            <AppRoutes />
          </BrowserRouter>
          <Toaster />
        </StatusMarks>
      </Suspense>
    </UploadServerProvider>
  );
}
