#!/usr/bin/env python3
"""Mockup rendering against ImageMagick, in interleaved rounds.

Usage: bench/mockups_bench.py [--products N] [--rounds N] [--old BIN_DIR]

`kestrune-bench-mockups --make` generates the inputs under $TMPDIR/kestrune-bench-mockups (five
2400x2400 JPEG template photos, one 1800x2100 RGBA PNG design per product) and the five boxes;
this script stores them in a catalogue as one template and N products of one import process.
Contenders, each a process of its own:
  kestrune          `create_mockup_images_for_import_process` through `kestrune-invoke`
  ImageMagick       `kestrune-bench-mockups --imagemagick`: one convert-im6.q16 per box
  kestrune before   (with --old) the same command through another build's `kestrune-invoke`
Each round runs every contender once, in random order, the catalogue restored before each;
medians over the rounds of the wall time, the CPU time (user + system) and the bytes written.
"Cores busy" is CPU time over wall time.
"""
import argparse
import json
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
from pathlib import Path

from timing import timed

ROOT = Path(__file__).resolve().parent.parent
BIN = ROOT / "build" / "bin"


def tree(folder):
    files = [f for f in folder.rglob("*.png")]
    return len(files), sum(f.stat().st_size for f in files)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--products", type=int, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--old")
    args = parser.parse_args()

    work = Path(os.environ.get("TMPDIR", "/tmp")) / "kestrune-bench-mockups"
    work.mkdir(parents=True, exist_ok=True)
    made = subprocess.run([str(BIN / "kestrune-bench-mockups"), "--make", str(args.products),
                           str(work)], check=True, capture_output=True, text=True)
    boxes = [dict(zip(("x", "y", "width", "height", "angle"), map(int, line.split())),
                  enable=True) for line in made.stdout.splitlines()]
    templates = [str(work / "inputs" / f"template-{i + 1}.jpg") for i in range(len(boxes))]

    catalogue = work / "catalogue.sqlite"
    pristine = work / "catalogue-pristine.sqlite"
    for f in (catalogue, pristine):
        f.unlink(missing_ok=True)
    env = dict(os.environ, DATABASE_URL=str(catalogue), XDG_DATA_HOME=str(work / "data"))
    subprocess.run([str(BIN / "kestrune-invoke"), "--migrate"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    created = subprocess.run(
        [str(BIN / "kestrune-invoke"), "create_mockup_setting",
         json.dumps({"name_value": "Bench", "group_str_value": "G",
                     "background_color_value": "#FFFFFF", "crop_list": boxes,
                     "file_list": templates})],
        env=env, check=True, capture_output=True, text=True)
    mockup_id = json.loads(created.stdout.splitlines()[-1])["id"]  # after the path line
    db = sqlite3.connect(catalogue)
    with db:
        db.execute("INSERT INTO import_processes (id, note, import_path) VALUES (1, 'bench', '/')")
        for i in range(args.products):
            design = str(work / "inputs" / f"design-{i}.png")
            db.execute("INSERT INTO products (id, title, link, design_color) VALUES (?, ?, ?, ?)",
                       (i + 1, f"Product {i}", design, "#000000"))
            db.execute("INSERT INTO images (product_id, url, is_featured) VALUES (?, ?, 1)",
                       (i + 1, design))
            db.execute("INSERT INTO product_import_processes (import_process_id, product_id) "
                       "VALUES (1, ?)", (i + 1,))
    # The catalogue is in write-ahead-log mode: the rows reach the file itself, which is copied
    # next, only when the last connection closes.
    db.close()
    shutil.copy(catalogue, pristine)

    out = work / "out"

    def command(bin_dir):
        request = json.dumps({"import_process_id": 1, "group": "G", "mockup_id": mockup_id,
                              "output_path": str(out)})
        return [str(Path(bin_dir) / "kestrune-invoke"), "create_mockup_images_for_import_process",
                request]

    contenders = {
        "kestrune": command(BIN),
        "ImageMagick": [str(BIN / "kestrune-bench-mockups"), "--imagemagick",
                        str(args.products), str(work), str(out)],
    }
    if args.old:
        contenders["kestrune before"] = command(args.old)

    print(f"{args.products} products x {len(boxes)} boxes, {args.rounds} rounds, "
          f"{len(os.sched_getaffinity(0))} cores, "
          f"load {' '.join(open('/proc/loadavg').read().split()[:3])}")
    figures = {c: {"wall": [], "cpu": [], "bytes": []} for c in contenders}
    for _ in range(args.rounds):
        order = list(contenders)
        random.shuffle(order)
        for contender in order:
            shutil.rmtree(out, ignore_errors=True)
            out.mkdir()
            shutil.copy(pristine, catalogue)
            wall, cpu = timed(contenders[contender], env)
            files, size = tree(out)
            if files != args.products * len(boxes):
                raise SystemExit(f"{contender} wrote {files} files")
            figures[contender]["wall"].append(wall)
            figures[contender]["cpu"].append(cpu)
            figures[contender]["bytes"].append(size)
    median = {c: {k: statistics.median(v) for k, v in f.items()} for c, f in figures.items()}
    base = median["ImageMagick"]
    for contender, m in median.items():
        walls = " ".join(f"{w:.1f}" for w in figures[contender]["wall"])
        print(f"  {contender:16s} wall {m['wall']:7.2f} s ({walls})  cpu {m['cpu']:7.2f} s"
              f"  cores busy {m['cpu'] / m['wall']:4.1f}  {m['bytes'] / 1e6:8.2f} MB"
              f"   vs ImageMagick: wall {m['wall'] / base['wall']:.3f}x"
              f"  size {m['bytes'] / base['bytes']:.3f}x")
    print(f"load at the end {' '.join(open('/proc/loadavg').read().split()[:3])}")


if __name__ == "__main__":
    main()
