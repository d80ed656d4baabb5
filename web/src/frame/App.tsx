import { BrowserRouter } from "react-router";
import { AppRoutes } from "./routes";
import { Sidebar } from "./Sidebar";
import { Toaster } from "./Toaster";
import { UploadServerProvider, useUploadServerStatus } from "./UploadServerStatus";
import type { ReactNode } from "react";

/** Marks the page with the upload-server status so tests and tools can read it. */
function StatusMarks({ children }: { children: ReactNode }) {
  const status = useUploadServerStatus();
  return (
    <div className="app" data-upload-api-available={status.uploadAPIAvailable} data-starting-server={status.startingServer}>
      {children}
    </div>
  );
}

/** The frame every screen stands in: watchdog around the router, then the toast region. */
export function App({ platform }: { platform: Promise<string> }) {
  return (
    <UploadServerProvider platform={platform}>
      <StatusMarks>
        <BrowserRouter>
          <Sidebar />
          <AppRoutes />
        </BrowserRouter>
        <Toaster />
      </StatusMarks>
    </UploadServerProvider>
  );
}
