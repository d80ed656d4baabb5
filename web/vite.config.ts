import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// Absolute asset paths: a deep route such as /products/7 is answered with index.html, and
// its scripts must still load from the root, in the desktop scheme and the test host alike.
export default defineConfig({
  base: "/",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
  },
});
