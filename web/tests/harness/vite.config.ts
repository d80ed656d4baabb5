import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// Serves the widget harness: every path answers the harness page, which runs the real
// interface code on an in-page fake transport.
const here = fileURLToPath(new URL(".", import.meta.url));
export default defineConfig({
  root: here,
  appType: "spa",
  plugins: [react()],
  // The home notice is asked of this address; the browser tests answer it with page.route.
  define: { "import.meta.env.VITE_KESTRUNE_NOTICE_BASE": JSON.stringify("http://notice.test") },
  server: {
    host: "127.0.0.1",
    strictPort: false,
    fs: { allow: [fileURLToPath(new URL("../..", import.meta.url))] },
  },
  logLevel: "error",
  clearScreen: false,
});
