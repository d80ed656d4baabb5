import { BrowserRouter } from "react-router";
import { AppRoutes } from "./routes";
import { Sidebar } from "./Sidebar";
import { Toaster } from "./Toaster";
import { UploadServerProvider } from "./UploadServerStatus";

/** The frame every screen stands in: watchdog around the router, then the toast region. */
export function App({ platform }: { platform: Promise<string> }) {
  return (
    <UploadServerProvider platform={platform}>
      <BrowserRouter>
        <Sidebar />
        <AppRoutes />
      </BrowserRouter>
      <Toaster />
    </UploadServerProvider>
  );
}
