#!/usr/bin/env python3
"""The year search of a large catalogue against the sqlite3 shell on the same 22 columns.

Usage: bench/answer_stream_bench.py CATALOGUE.sqlite [ROUNDS] [OLD-KESTRUNE-INVOKE]

Each round runs every contender once, in a random order (the machine is often shared), and the
figures are medians over the rounds:
  - piped (a plain shell pipe) into a full JSON parse (node's JSON.parse, the same for both
    sides), wall time;
  - written to /dev/null, wall time;
  - the first byte of the answer on a pipe (its "["; our search prints its term on a line first);
  - peak resident memory (kestrune-invoke and the sqlite3 shell), and the answer's size;
  - the test host's peak resident memory before and after answering the search over HTTP.
The catalogue comes from bench/make_catalogue.sh. An older kestrune-invoke, when given, runs as a
third contender.
"""
import json
import os
import random
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")
COLUMNS = ("id, product_sku, original_product_id, link, title, description, created_at, user_id, "
           "updated_at, deleted_at, design_id, price, sale_price, regular_price, feature_image_id, "
           "design_color, product_type, teepublic_uploaded, merch_uploaded, redbubble_uploaded, "
           "tiktokshop_uploaded, removed_watermark")
FROM, TO = "2024-12-31T00:00:00.000Z", "2025-12-31T00:00:00.000Z"
ARGS = json.dumps({"search_term": "", "from_created_at": FROM, "to_created_at": TO, "tag_ids": []})
SQL = (f"SELECT {', '.join('p.' + c for c in COLUMNS.split(', '))} FROM products AS p "
       f"INNER JOIN products_fts AS f ON p.id = f.rowid WHERE p.created_at >= '{FROM}' AND "
       f"p.created_at <= '{TO}' ORDER BY p.created_at DESC")
PARSE = "let t='';process.stdin.setEncoding('utf8');process.stdin.on('data',d=>t+=d);" \
        "process.stdin.on('end',()=>{const s=t.trimEnd();const v=JSON.parse(s.slice(s.lastIndexOf('\\n[')+1));" \
        "console.log(v.length)})"


def command(kind, catalogue, old):
    if kind == "sqlite3":
        return ["sqlite3", "-json", catalogue, SQL]
    return [old if kind == "old" else os.path.join(BIN, "kestrune-invoke"), "query_products", ARGS]


def run_piped(argv, env):
    """Wall time of `argv | node parse` (a plain shell pipe), and the parsed row count."""
    pipeline = " ".join(shlex.quote(a) for a in argv) + " | node -e " + shlex.quote(PARSE)
    start = time.monotonic()
    out = subprocess.run(["bash", "-c", pipeline], env=env, stdout=subprocess.PIPE, check=True)
    return time.monotonic() - start, int(out.stdout)


def first_byte(argv, env):
    """Time until the answer's first byte ("[") arrives on a pipe; the rest is read and dropped."""
    start = time.monotonic()
    producer = subprocess.Popen(argv, stdout=subprocess.PIPE, env=env)
    first = None
    while block := producer.stdout.read1(1 << 20):
        if first is None and b"[" in block:
            first = time.monotonic() - start
    producer.wait()
    return first


def run_to_null(argv, env):
    """Wall time, peak resident memory (KiB, measured by GNU time), bytes written."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + argv, stdout=out,
                       env=env, check=True)
        seconds = time.monotonic() - start
        size = out.seek(0, os.SEEK_END)
        kib = int(peak.read().split()[-1])
    return seconds, kib, size


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def test_host(catalogue, env):
    """The test host's peak memory before and after answering the search twice over HTTP."""
    info = tempfile.mktemp(suffix=".json")
    host = subprocess.Popen([os.path.join(BIN, "kestrune-testhost"), "--info-file", info],
                            env=env, stdout=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists(info) and os.path.getsize(info) > 0:
                break
            time.sleep(0.05)
        details = json.load(open(info))
        opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor())
        opener.open(details["url"] + "?token=" + details["token"]).read()
        before = peak_kib(host.pid)
        body = json.dumps({"cmd": "query_products", "args": json.loads(ARGS)}).encode()
        sizes = []
        for _ in range(2):
            request = urllib.request.Request(details["url"] + "__invoke", data=body,
                                             headers={"Content-Type": "application/json"})
            with opener.open(request) as answer:
                size = 0
                while chunk := answer.read(1 << 20):
                    size += len(chunk)
                sizes.append(size)
        return before, peak_kib(host.pid), sizes[-1]
    finally:
        host.kill()
        host.wait()
        os.unlink(info)


def main():
    catalogue = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    old = sys.argv[3] if len(sys.argv) > 3 else None
    env = dict(os.environ, DATABASE_URL=catalogue,
               XDG_DATA_HOME=tempfile.mkdtemp(prefix="kestrune-bench-"))
    kinds = ["kestrune", "sqlite3"] + (["old"] if old else [])
    piped = {k: [] for k in kinds}
    first = {k: [] for k in kinds}
    null = {k: [] for k in kinds}
    peak = {k: [] for k in kinds}
    size = {}
    rows = {}
    for _ in range(rounds):
        order = kinds[:]
        random.shuffle(order)
        for k in order:
            seconds, count = run_piped(command(k, catalogue, old), env)
            piped[k].append(seconds)
            rows[k] = count
            first[k].append(first_byte(command(k, catalogue, old), env))
            seconds, kib, written = run_to_null(command(k, catalogue, old), env)
            null[k].append(seconds)
            peak[k].append(kib)
            size[k] = written
    load = open("/proc/loadavg").read().split()[:3]
    print(f"catalogue {catalogue}: {rows['kestrune']} rows (sqlite3: {rows['sqlite3']}), "
          f"{rounds} rounds, {os.cpu_count()} cores, load {' '.join(load)}")
    med = lambda xs: statistics.median(xs)
    names = {"kestrune": "kestrune-invoke query_products", "sqlite3": "sqlite3 -json, 22 columns",
             "old": "kestrune-invoke before streaming"}
    for k in kinds:
        print(f"  {names[k]:34s} pipe+parse {med(piped[k]) * 1e3:8.1f} ms   /dev/null "
              f"{med(null[k]) * 1e3:8.1f} ms   first byte {med(first[k]) * 1e3:8.1f} ms   "
              f"peak {med(peak[k]) / 1024:6.1f} MB   answer {size[k] / 2**20:6.1f} MiB")
    ours, theirs = "kestrune", "sqlite3"
    print(f"  ratio pipe+parse {med(piped[ours]) / med(piped[theirs]):.3f}x (target <= 1.0)   "
          f"/dev/null {med(null[ours]) / med(null[theirs]):.3f}x   "
          f"first byte {med(first[ours]) / med(first[theirs]):.3f}x (target <= 2)   "
          f"peak / answer {med(peak[ours]) * 1024 / size[ours]:.3f} (target <= 2)")
    before, after, body = test_host(catalogue, env)
    print(f"  test host peak memory: {before / 1024:.1f} MB before, {after / 1024:.1f} MB after "
          f"two searches over HTTP of {body / 2**20:.1f} MiB each (growth "
          f"{(after - before) / 1024:.1f} MB)")


if __name__ == "__main__":
    main()
