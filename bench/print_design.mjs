// What the benchmarks of print-size designs share: the design itself, peak memory of a
// process, and waiting for a condition.
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { crc32, deflateSync } from "node:zlib";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body) >>> 0);
  return Buffer.concat([length, body, crc]);
}

// A transparent print as an RGBA PNG: a coloured badge with lettering bars, the rest
// see-through.
export function printDesign(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const stride = 1 + width * 4;
  const raw = Buffer.alloc(height * stride);
  const r2 = (width * 0.4) ** 2;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = y * stride + 1 + x * 4;
      const inBadge = (x - width / 2) ** 2 + (y - height * 0.4) ** 2 <= r2;
      const inBars = y > height * 0.8 && y < height * 0.9 && x % 300 < 220;
      if (inBadge) raw.set([0x2e, 0x9e, 0x4f, 255], at);
      else if (inBars) raw.set([0xd0, 0x21, 0x2a, 255], at);
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 1 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// A field of /proc/<pid>/status in kB (VmHWM, VmRSS); 0 once the process is gone.
export function statusKb(pid, field = "VmHWM") {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    return Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

export async function waitFor(what, probe, ms = 600_000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== undefined && value !== false) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// `count` copies of one 4500x5400 design in `folder` (made here), in name order.
export function printDesignCopies(folder, count) {
  mkdirSync(folder);
  const design = join(folder, "design-000.png");
  writeFileSync(design, printDesign(4500, 5400));
  const designs = Array.from({ length: count }, (_, i) => {
    const path = join(folder, `design-${String(i + 1).padStart(3, "0")}.png`);
    copyFileSync(design, path);
    return path;
  });
  rmSync(design);
  return designs;
}
