// Memory and time of showing print-size designs: headless Chromium against kestrune-testhost.
//
//   node bench/thumbnails_bench.mjs [BUILD_BIN] [DESIGNS]
//
// BENCH_SCREENS="dominant colours" (comma-separated) runs only the screens named.
// Makes one 4500x5400 design and copies it DESIGNS times (100 by default), then runs three
// screens twice, each run in a fresh test host and a fresh browser:
//   - "whole files": every local-file request the page makes is answered with the whole file,
//     as the page asked before thumbnails (the request's size is dropped on its way out);
//   - "thumbnails": the page's own requests, answered by the host's thumbnails.
// Screens: the folder detail of all designs (every row scrolled into view), the import preview
// of them (every cell of the first page scrolled into view) and "Lấy màu Dominant" on them.
// For each it prints the peak resident memory (VmHWM) of the page's renderer processes and of
// the test host, and the time the colour reading took.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { printDesignCopies, statusKb as peakKb, waitFor } from "./print_design.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(repo, "web", "package.json"));
const { chromium } = require("playwright-core");

const bin = resolve(process.argv[2] ?? join(repo, "build", "bin"));
const count = Number(process.argv[3] ?? 100);
const chromiumPath = process.env.KESTRUNE_CHROMIUM ?? "/usr/bin/chromium";

// The renderer processes of the browser whose profile is `profile`.
function rendererPids(profile) {
  const pids = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const cmd = readFileSync(`/proc/${name}/cmdline`, "utf8");
      if (cmd.includes("--type=renderer") && cmd.includes(profile)) pids.push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}

async function startHost(work) {
  const dir = mkdtempSync(join(work, "host-"));
  mkdirSync(join(dir, "data"));
  const info = join(dir, "info.json");
  const child = spawn(join(bin, "kestrune-testhost"), ["--info-file", info], {
    env: {
      ...process.env,
      XDG_DATA_HOME: join(dir, "data"),
      XDG_CACHE_HOME: join(dir, "cache"),
      DATABASE_URL: join(dir, "kestrune.sqlite"),
    },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const { url, token } = await waitFor("the test host", () => {
    try {
      return JSON.parse(readFileSync(info, "utf8"));
    } catch {
      return undefined;
    }
  });
  return { url: url.replace(/\/$/, ""), token, child };
}

async function run(mode, screen, designs, work) {
  const host = await startHost(work);
  const profile = mkdtempSync(join(work, "chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
    viewport: { width: 1350, height: 780 },
  });
  try {
    const page = await context.newPage();
    if (mode === "whole files")
      await page.route(/\/__file\/[^?]*\?size=/, async (route) => {
        const whole = route.request().url().replace(/\?.*$/, "");
        await route.fulfill({ response: await route.fetch({ url: whole }) });
      });
    await page.goto(`${host.url}/?token=${host.token}`);
    const invoke = async (cmd, args) => {
      const res = await context.request.post(`${host.url}/__invoke`, { data: { cmd, args } });
      return (await res.json()).value;
    };
    let seconds = null;
    if (screen === "folder detail") {
      const id = await invoke("import_designs", {
        import_name: "Bench",
        import_path: dirname(designs[0]),
        design_params: designs.map((d, i) => ({ images: [d], title: `Design ${i + 1}`, color: "#ffffff" })),
        import_process_id: 0,
      });
      await page.goto(`${host.url}/import_processes/${id}`);
      await page.locator("[data-screen=folder-detail]").waitFor({ timeout: 600_000 });
    } else {
      await context.request.post(`${host.url}/__test/dialog`, { data: [dirname(designs[0])] });
      await page.goto(`${host.url}/import`);
      await page.getByRole("button", { name: "Chọn folder" }).click();
      await page.getByText("Import từ thư mục").waitFor({ timeout: 600_000 });
    }
    // Every image the screen holds, brought into view and drawn.
    await waitFor("the first image", () => page.locator("img").count().then((n) => n > 0 || undefined));
    const images = await page.locator("img").count();
    for (let i = 0; i < images; i++) {
      const image = page.locator("img").nth(i);
      await image.scrollIntoViewIfNeeded();
      await waitFor("an image", () =>
        image.evaluate((e) => (e.complete && e.naturalWidth > 0) || undefined),
      );
    }
    if (screen === "dominant colours") {
      const started = performance.now();
      // Clicked from the page itself: the reading keeps the page too busy for a driven click.
      await page.evaluate(() =>
        [...document.querySelectorAll("button")]
          .find((b) => b.textContent?.startsWith("Lấy màu Dominant"))
          ?.click(),
      );
      await page.getByRole("button", { name: "Lấy màu Dominant 100%" }).waitFor({ timeout: 1_200_000 });
      seconds = (performance.now() - started) / 1000;
    }
    const renderer = Math.max(0, ...rendererPids(profile).map(peakKb));
    return { mode, screen, images, renderer, host: peakKb(host.child.pid), seconds };
  } finally {
    await context.close();
    host.child.kill("SIGTERM");
    rmSync(profile, { recursive: true, force: true });
  }
}

const work = mkdtempSync(join(tmpdir(), "kestrune-thumbs-bench-"));
try {
  const folder = join(work, "designs");
  const designs = printDesignCopies(folder, count);
  const mb = (kb) => `${(kb / 1024).toFixed(0)} MB`;
  console.log(`${count} designs of 4500x5400 pixels`);
  console.log("screen            | page asks for | images | renderer peak | host peak | colours");
  const screens = process.env.BENCH_SCREENS?.split(",") ?? [
    "folder detail",
    "import preview",
    "dominant colours",
  ];
  for (const screen of screens) {
    for (const mode of ["whole files", "thumbnails"]) {
      const r = await run(mode, screen, designs, work);
      console.log(
        `${screen.padEnd(17)} | ${mode.padEnd(13)} | ${String(r.images).padStart(6)} | ` +
          `${mb(r.renderer).padStart(13)} | ${mb(r.host).padStart(9)} | ` +
          (r.seconds === null ? "" : `${r.seconds.toFixed(1)} s`),
      );
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
