#!/usr/bin/env python3
"""Design resizing against ImageMagick's mogrify, in interleaved rounds.

Usage: bench/png_bench.py [--rounds N] [--one-core] [--old BIN_DIR] [--sets flat,textured,...]

Each set is a folder of generated designs (made once by `kestrune-bench-images --make` under
$TMPDIR/kestrune-bench-png), all with transparent surroundings: "flat" and "textured" (two
1000x1200 designs each, the same artwork without and with grain), "large" (three 6000x7200
textured ones), "rough" (three 6000x7200 designs with heavy grain, worn-through specks and a
smaller motif in a wider transparent surround) and "rough-small" (one such design of 4000x4800).
"rough-small" is resized to 3000 wide, the others to 4500: `start_resize_images` through
`kestrune-invoke`, `mogrify -filter Lanczos -resize WIDTHx`, and, with --old, the
`kestrune-invoke` of another build (a folder holding it and its modules). Each
round runs every contender once, in random order; the figures are medians over the rounds:
wall time, CPU time (user + system of the process and its children) and bytes written.
--one-core pins every contender to one processor (taskset), which also limits ImageMagick's
OpenMP threads.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
from pathlib import Path

from timing import timed

ROOT = Path(__file__).resolve().parent.parent
BIN = ROOT / "build" / "bin"
# name: (kind of design, how many, width, height, width resized to)
SETS = {
    "flat": ("flat", 2, 1000, 1200, 4500),
    "textured": ("textured", 2, 1000, 1200, 4500),
    "large": ("textured", 3, 6000, 7200, 4500),
    "rough": ("rough", 3, 6000, 7200, 4500),
    "rough-small": ("rough", 1, 4000, 4800, 3000),
}


def folder_bytes(folder):
    return sum(f.stat().st_size for f in folder.iterdir())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--one-core", action="store_true")
    parser.add_argument("--old")
    parser.add_argument("--sets", default=",".join(SETS))
    args = parser.parse_args()

    work = Path(os.environ.get("TMPDIR", "/tmp")) / "kestrune-bench-png"
    work.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, DATABASE_URL=str(work / "catalogue.sqlite"))
    pin = ["taskset", "-c", str(sorted(os.sched_getaffinity(0))[-1])] if args.one_core else []

    def resize_command(bin_dir):
        def run(source, out, target):
            request = ('{"input_folder": "%s", "output_folder": "%s", "max_width": %d}'
                       % (source, out, target))
            return pin + [str(Path(bin_dir) / "kestrune-invoke"), "start_resize_images", request]
        return run

    def mogrify(source, out, target):
        files = sorted(str(f) for f in source.iterdir() if f.suffix == ".png")
        return (pin + ["mogrify", "-path", str(out), "-filter", "Lanczos", "-resize", f"{target}x"]
                + files)

    contenders = {"kestrune": resize_command(BIN), "mogrify": mogrify}
    if args.old:
        contenders["kestrune before"] = resize_command(args.old)

    load_before = open("/proc/loadavg").read().split()[:3]
    print(f"{args.rounds} rounds, {len(os.sched_getaffinity(0))} cores"
          f"{', one core each' if args.one_core else ''}, load {' '.join(load_before)}")
    for name in args.sets.split(","):
        kind, count, width, height, target = SETS[name]
        source = work / f"{name}-{width}x{height}"
        subprocess.run([str(BIN / "kestrune-bench-images"), "--make", kind, str(count),
                        str(width), str(height), str(source)], check=True)
        figures = {c: {"wall": [], "cpu": [], "bytes": []} for c in contenders}
        for _ in range(args.rounds):
            order = list(contenders)
            random.shuffle(order)
            for contender in order:
                out = work / "out"
                shutil.rmtree(out, ignore_errors=True)
                out.mkdir()
                wall, cpu = timed(contenders[contender](source, out, target), env)
                figures[contender]["wall"].append(wall)
                figures[contender]["cpu"].append(cpu)
                figures[contender]["bytes"].append(folder_bytes(out))
        print(f"{name}: {count} {kind} designs {width}x{height} -> {target} wide")
        median = {c: {k: statistics.median(v) for k, v in f.items()} for c, f in figures.items()}
        base = median["mogrify"]
        for contender, m in median.items():
            walls = " ".join(f"{w:.2f}" for w in figures[contender]["wall"])
            print(f"  {contender:16s} wall {m['wall']:8.2f} s ({walls})  cpu {m['cpu']:8.2f} s"
                  f"  {m['bytes'] / 1e6:9.3f} MB   vs mogrify: wall {m['wall'] / base['wall']:.3f}x"
                  f"  cpu {m['cpu'] / base['cpu']:.3f}x  size {m['bytes'] / base['bytes']:.4f}x")
    print(f"load at the end {' '.join(open('/proc/loadavg').read().split()[:3])}")


if __name__ == "__main__":
    main()
