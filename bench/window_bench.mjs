// Memory and time of showing print-size designs in the desktop window (build/bin/kestrune,
// WebKitGTK) under a virtual X display, for one or more builds in the same run.
//
//   node bench/window_bench.mjs NAME=BUILD_BIN [NAME=BUILD_BIN ...]
//   e.g. node bench/window_bench.mjs after=build/bin before=/work/wt/rss-before/build/bin
//
// Needs xvfb-run. Environment: BENCH_DESIGNS (100), BENCH_ROUNDS (rounds of every screen, 1),
// BENCH_SCREENS ("folder detail,import preview,dominant colours"), BENCH_CAP_MB (8000: a run
// whose window and web processes together hold more is stopped, so that a build that keeps
// every decoded design cannot take the machine's memory), BENCH_TIMEOUT_S (900 per run).
//
// Makes one 4500x5400 RGBA design and copies it BENCH_DESIGNS times. Every run starts the
// window on a fresh database, data and cache directory, with KESTRUNE_TEST_SCRIPT naming a
// script that drives the page from inside (the window runs it before the page's own and prints
// the page's console, on standard error, where the script logs what it measured); the script
// answers the folder picker with the designs' folder; BENCH_LOG names a file that keeps all the
// windows' output. Screens:
//   - "folder detail": the designs imported as one folder (a command), its detail screen, every
//     image scrolled into view and drawn;
//   - "import preview": the import screen, "Chọn folder", every image of the preview drawn;
//   - "dominant colours": the preview as above, then "Lấy màu Dominant" until it shows 100%;
//     the time is from the click to then, measured in the page.
// Rounds run the builds in turn, so that each build sees the same conditions. Peaks are VmHWM
// read from /proc/<pid>/status at the end of a run: the web processes (WebKitWebProcess, the
// largest one and the sum over all of them) and kestrune itself. Prints one line per run and
// the medians, and the load average at the start and the end.
import { spawn } from "node:child_process";
import { appendFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { printDesignCopies, sleep, statusKb } from "./print_design.mjs";

const builds = process.argv.slice(2).map((arg) => {
  const [name, bin] = arg.includes("=") ? arg.split("=") : ["build", arg];
  return { name, app: join(resolve(bin), "kestrune") };
});
if (builds.length === 0) builds.push({ name: "build", app: resolve("build/bin/kestrune") });
const count = Number(process.env.BENCH_DESIGNS ?? 100);
const rounds = Number(process.env.BENCH_ROUNDS ?? 1);
const capKb = Number(process.env.BENCH_CAP_MB ?? 8000) * 1024;
const timeoutMs = Number(process.env.BENCH_TIMEOUT_S ?? 900) * 1000;
const screens = process.env.BENCH_SCREENS?.split(",") ?? [
  "folder detail",
  "import preview",
  "dominant colours",
];

// Runs in the page, before the page's own script. Keeps the window's message handler, puts a
// stand-in before it that answers the folder picker, then drives the screen and logs figures.
function pageScript(config) {
  const log = (kind, value) => console.log(`BENCH ${JSON.stringify({ kind, value })}`);
  const real = window.webkit.messageHandlers.kestrune;
  let pageSendsText = true;
  const handler = {
    postMessage(message) {
      // Builds since the bridge's text messages send each request as JSON text, earlier ones as
      // an object; the script's own calls go the way the page's went.
      pageSendsText = typeof message === "string";
      const request = pageSendsText ? JSON.parse(message) : message;
      if (request.cmd === "plugin:dialog|open")
        return Promise.resolve({ ok: true, value: config.folder });
      return real.postMessage(message);
    },
  };
  try {
    Object.defineProperty(window.webkit.messageHandlers, "kestrune", { value: handler });
  } catch (error) {
    log("error", `cannot stand in for the message handler: ${error}`);
  }
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (what, probe, ms = config.timeoutMs) => {
    const end = performance.now() + ms;
    for (;;) {
      const value = probe();
      if (value) return value;
      if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
      await pause(50);
    }
  };
  const call = async (cmd, args) => {
    const request = { cmd, args };
    const raw = await real.postMessage(pageSendsText ? JSON.stringify(request) : request);
    const reply = typeof raw === "string" ? JSON.parse(raw) : raw;
    if (!reply.ok) throw new Error(`${cmd}: ${JSON.stringify(reply.error)}`);
    return reply.value;
  };
  const go = (path) => {
    history.pushState(null, "", path);
    dispatchEvent(new PopStateEvent("popstate", { state: null }));
  };
  const button = (test) => [...document.querySelectorAll("button")].find((b) => test(b.textContent ?? ""));
  const drawAll = async () => {
    await until("the first image", () => document.images.length > 0);
    let broken = 0;
    for (let i = 0; i < document.images.length; i++) {
      const image = document.images[i];
      image.scrollIntoView({ block: "center" });
      await until("an image", () => image.complete);
      if (image.naturalWidth === 0) broken += 1;
    }
    return { images: document.images.length, broken };
  };
  async function run() {
    await until("the page", () => document.querySelector("button"), 120_000);
    log("ready", true);
    if (config.screen === "folder detail") {
      const id = await call("import_designs", {
        import_name: "Bench",
        import_path: config.folder,
        design_params: config.designs.map((d, i) => ({ images: [d], title: `Design ${i + 1}`, color: "#ffffff" })),
        import_process_id: 0,
      });
      go(`/import_processes/${id}`);
      await until("the folder detail", () => document.querySelector("[data-screen=folder-detail]"));
    } else {
      go("/import");
      const choose = await until("Chọn folder", () => button((t) => t.trim() === "Chọn folder"));
      choose.click();
      await until("the preview", () => document.body.innerText.includes("Import từ thư mục"));
    }
    const drawn = await drawAll();
    log("drawn", drawn);
    if (config.screen === "dominant colours") {
      const started = performance.now();
      button((t) => t.startsWith("Lấy màu Dominant")).click();
      await until("100%", () => {
        const b = button((t) => t.startsWith("Lấy màu Dominant"));
        return b && !b.disabled && b.textContent.trim() === "Lấy màu Dominant 100%";
      });
      const seconds = (performance.now() - started) / 1000;
      const colours = {};
      for (const cell of document.querySelectorAll("[data-preview-item]")) {
        const colour = cell.getAttribute("data-color") ?? "";
        colours[colour] = (colours[colour] ?? 0) + 1;
      }
      log("colours", { seconds, colours });
    }
    log("done", true);
  }
  addEventListener("DOMContentLoaded", () => run().catch((error) => log("error", String(error))));
}

// The process ids under `root`, with their names.
function descendants(root) {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const comm = stat.slice(stat.indexOf("(") + 1, close);
      const parent = Number(stat.slice(close + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(name), comm });
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const queue = [root];
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()) ?? []) {
      found.push(child);
      queue.push(child.pid);
    }
  }
  return found;
}

const isWeb = (p) => p.comm.startsWith("WebKitWebProces");

async function run(build, screen, folder, designs, work) {
  const dir = mkdtempSync(join(work, "run-"));
  const script = join(dir, "bench.js");
  const config = { screen, folder, designs, timeoutMs };
  writeFileSync(script, `(${pageScript.toString()})(${JSON.stringify(config)});\n`);
  // Line-buffered output, so that what the program prints arrives while it runs.
  const child = spawn("xvfb-run", ["-a", "-s", "-screen 0 1400x900x24", "stdbuf", "-oL", build.app], {
    env: {
      ...process.env,
      XDG_DATA_HOME: join(dir, "data"),
      XDG_CACHE_HOME: join(dir, "cache"),
      DATABASE_URL: join(dir, "kestrune.sqlite"),
      KESTRUNE_TEST_SCRIPT: script,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const events = {};
  let output = "";
  const consoleLines = [];
  const read = (data) => {
    if (process.env.BENCH_LOG) appendFileSync(process.env.BENCH_LOG, data);
    output += data.toString();
    let newline;
    while ((newline = output.indexOf("\n")) >= 0) {
      const line = output.slice(0, newline);
      output = output.slice(newline + 1);
      if (line.includes("CONSOLE")) consoleLines.push(line);
      const at = line.indexOf("BENCH {");
      if (at < 0) continue;
      try {
        const { kind, value } = JSON.parse(line.slice(at + 6));
        events[kind] = value;
      } catch {
        // a line cut by the console's own formatting
      }
    }
  };
  child.stdout.on("data", read);
  child.stderr.on("data", read);
  let exited = false;
  child.on("exit", () => (exited = true));
  const result = { build: build.name, screen, web: 0, webAll: 0, app: 0, stopped: "" };
  const end = Date.now() + timeoutMs;
  try {
    for (;;) {
      await sleep(250);
      const procs = descendants(child.pid);
      const app = procs.find((p) => p.comm === "kestrune");
      const web = procs.filter(isWeb);
      const resident = [app, ...web].filter(Boolean).reduce((s, p) => s + statusKb(p.pid, "VmRSS"), 0);
      if (events.done || events.error || exited || resident > capKb || Date.now() > end) {
        if (resident > capKb) result.stopped = `over ${capKb / 1024} MB`;
        else if (events.error) result.stopped = events.error;
        else if (exited) result.stopped = "the window exited";
        else if (!events.done) result.stopped = "timed out";
        const peaks = web.map((p) => statusKb(p.pid));
        result.web = Math.max(0, ...peaks);
        result.webAll = peaks.reduce((s, kb) => s + kb, 0);
        result.webProcesses = peaks.length;
        result.app = app ? statusKb(app.pid) : 0;
        break;
      }
    }
  } finally {
    await stop(child);
    rmSync(dir, { recursive: true, force: true });
  }
  // A run that did not finish shows what the page said last.
  if (result.stopped) result.console = consoleLines.slice(-5);
  Object.assign(result, events.drawn ?? {});
  result.seconds = events.colours?.seconds ?? null;
  result.colours = events.colours?.colours ?? null;
  return result;
}

// Ends the window (and what it started) by their ids, then the virtual display.
async function stop(child) {
  const under = descendants(child.pid);
  const app = under.find((p) => p.comm === "kestrune");
  if (app) process.kill(app.pid, "SIGTERM");
  for (let i = 0; i < 40 && child.exitCode === null; i++) await sleep(250);
  for (const p of [...descendants(child.pid), ...under]) {
    try {
      process.kill(p.pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  if (child.exitCode === null) child.kill("SIGKILL");
}

const median = (values) => {
  const sorted = values.filter((v) => v !== null).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const mb = (kb) => `${(kb / 1024).toFixed(0)} MB`;
const load = () => loadavg().map((l) => l.toFixed(1)).join(" ");

const work = mkdtempSync(join(tmpdir(), "kestrune-window-bench-"));
try {
  const folder = join(work, "designs");
  const designs = printDesignCopies(folder, count);
  console.log(`${count} designs of 4500x5400 pixels; load average at start ${load()}`);
  console.log("screen           | build    | images | web (largest) | web (all)  | kestrune | colours");
  const results = [];
  for (const screen of screens) {
    for (let round = 0; round < rounds; round++) {
      for (const build of builds) {
        const r = await run(build, screen, folder, designs, work);
        results.push(r);
        console.log(
          `${screen.padEnd(16)} | ${build.name.padEnd(8)} | ${String(r.images ?? "-").padStart(6)} | ` +
            `${mb(r.web).padStart(13)} | ${mb(r.webAll).padStart(10)} | ${mb(r.app).padStart(8)} | ` +
            (r.seconds === null ? "" : `${r.seconds.toFixed(1)} s `) +
            (r.colours ? JSON.stringify(r.colours) : "") +
            (r.stopped ? ` STOPPED: ${r.stopped}` : "") +
            (r.broken ? ` (${r.broken} images not drawn)` : ""),
        );
        for (const line of r.console ?? []) console.log(`    ${line}`);
      }
    }
  }
  if (rounds > 1) {
    console.log("medians:");
    for (const screen of screens)
      for (const build of builds) {
        const mine = results.filter((r) => r.screen === screen && r.build === build.name);
        const seconds = median(mine.map((r) => r.seconds));
        console.log(
          `${screen.padEnd(16)} | ${build.name.padEnd(8)} | web (largest) ${mb(median(mine.map((r) => r.web)))}` +
            ` | web (all) ${mb(median(mine.map((r) => r.webAll)))} | kestrune ${mb(median(mine.map((r) => r.app)))}` +
            (seconds === null ? "" : ` | colours ${seconds.toFixed(1)} s`),
        );
      }
  }
  console.log(`load average at end ${load()}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
