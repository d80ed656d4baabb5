#!/usr/bin/env python3
"""Runs every command of the command table through kestrune-invoke with two builds and compares
what each build did.

usage: tests/differential/differential.py BEFORE_BIN AFTER_BIN [options]

BEFORE_BIN and AFTER_BIN are two build/bin folders. Each build runs the same table of cases
(tests/differential/cases.py: valid, edge and invalid arguments for every command) one after the
other on a catalogue and files made from the same seed, in a fresh temporary HOME, XDG folders
and DATABASE_URL. Both sides use the same paths, so no path needs rewriting; the first side's
folder is moved aside before the second starts. After each case it records:
  - the exit code, standard output and standard error of kestrune-invoke;
  - a dump of every table of the catalogue (rows sorted);
  - every file under the run's folder (bytes hashed; PNG pixels hashed apart; spreadsheets by
    their members);
  - the requests the stand-in servers received: the AI services and the profile managers
    (tests/differential/standins.py, moved there with KESTRUNE_<PEER>_BASE) and the upload
    server (kestrune-upload of BEFORE_BIN on its fixed port 59978, for both sides).
Timestamps and temporary folder names are replaced by placeholders on both sides alike.

The stand-ins listen on fixed loopback ports, so the run happens in a network namespace of its
own: the script starts itself again under `unshare -n` (bringing up `lo`) unless it already runs
in one (--in-namespace). Run it as a user that may do that (root, or with `unshare -rn`).

Output: one line per case that differs, a unified diff of each part that differs, and a summary
(commands, cases, identical, different). Exit status 0 only when every case is identical and
every command of both tables has cases; 1 otherwise; 2 for a usage error.

Run it with the same folder twice (BEFORE_BIN = AFTER_BIN) to see which parts are not
reproducible on this machine.
"""

import argparse
import difflib
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cases as case_table  # noqa: E402
import files as run_files  # noqa: E402
from standins import StandIns  # noqa: E402

UPLOAD_PORT = 59978
CASE_DEADLINE_S = 600
CATALOGUE = "catalogue.sqlite"

TIME = re.compile(r"\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:?\d{2})?")
DATE = re.compile(r"\b\d{4}-\d{2}-\d{2}\b")
# The settings keys are stored encrypted with a random nonce under a random master key.
CIPHERTEXT = re.compile(r"enc:v1:[A-Za-z0-9+/=_-]+")
# A file written under a hidden temporary name first (".name.XXXXXX") and renamed.
TEMP_NAME = re.compile(r"(/\.[^/\s]+)\.[A-Za-z0-9]{6}(?=[:\s'\"]|$)")


def normaliser(root):
    temp = re.compile(re.escape(os.path.join(root, "tmp")) + r"/[^/\s\"']+")

    def normalise(text):
        text = temp.sub("<TMP>", text)
        text = CIPHERTEXT.sub("<ENCRYPTED>", text)
        text = TEMP_NAME.sub(r"\1.<RANDOM>", text)
        text = TIME.sub("<TIME>", text)
        return DATE.sub("<DATE>", text)

    return normalise


def catalogue_dump(path, normalise):
    """Every table's schema and sorted rows; read from a copy so the run's file is not touched."""
    if not os.path.exists(path):
        return "(no catalogue file)"
    scratch = tempfile.mkdtemp(prefix="dump-")
    try:
        copy = os.path.join(scratch, "c.sqlite")
        for suffix in ("", "-wal"):
            if os.path.exists(path + suffix):
                shutil.copyfile(path + suffix, copy + suffix)
        con = sqlite3.connect(copy)
        con.text_factory = lambda b: b.decode("utf-8", "replace")
        lines = []
        tables = con.execute("SELECT type, name, sql FROM sqlite_master ORDER BY type, name").fetchall()
        for kind, name, sql in tables:
            lines.append("%s %s: %s" % (kind, name, " ".join((sql or "").split())))
        for kind, name, sql in tables:
            if kind != "table" or (sql or "").upper().startswith("CREATE VIRTUAL"):
                continue
            try:
                rows = con.execute('SELECT * FROM "%s"' % name.replace('"', '""')).fetchall()
            except sqlite3.DatabaseError as error:
                lines.append("%s: cannot read: %s" % (name, error))
                continue
            shown = sorted(normalise(json.dumps([v.hex() if isinstance(v, bytes) else v for v in row],
                                                ensure_ascii=False)) for row in rows)
            lines.append("-- %s (%d rows)" % (name, len(rows)))
            lines += ["%s %s" % (name, row) for row in shown]
        con.close()
        return "\n".join(lines)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def journal_mode(path):
    """The catalogue file's own journal mode, from its header (bytes 18 and 19)."""
    try:
        with open(path, "rb") as handle:
            head = handle.read(20)
        return {(1, 1): "rollback journal", (2, 2): "write-ahead log"}.get((head[18], head[19]), repr(head[18:20]))
    except OSError:
        return "(no catalogue file)"


class UploadServer:
    """The repository's stand-in upload server on its fixed port; its stdin is our pipe."""

    def __init__(self, program, log_dir):
        self.program = program
        self.log_dir = log_dir
        self.process = None

    def start(self, env):
        os.makedirs(self.log_dir, exist_ok=True)
        self.process = subprocess.Popen([self.program, "--port", str(UPLOAD_PORT)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=open(os.path.join(self.log_dir, "upload.err"), "w"),
                                        env=env, cwd=self.log_dir)
        ready = self.process.stdout.readline().decode()
        if "listening" not in ready:
            raise RuntimeError("the upload stand-in did not start: " + ready)
        threading.Thread(target=self.process.stdout.read, daemon=True).start()

    def control(self, method, path, body=None):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (UPLOAD_PORT, path), method=method,
                                         data=None if body is None else json.dumps(body).encode())
        with urllib.request.urlopen(request, timeout=30) as reply:
            return reply.read()

    def set_rules(self, rules):
        self.control("PUT", "/__control/rules", rules or [])

    def take_requests(self):
        log = json.loads(self.control("GET", "/__control/log"))
        self.control("DELETE", "/__control/log")
        return log

    def stop(self):
        if self.process:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def base_environment(run_dir, standins):
    home = os.path.join(run_dir, "home")
    # Nothing of the caller's own session: no settings of ours, no keyring or display to reach.
    dropped = ("KESTRUNE_", "DATABASE_URL", "DBUS_", "DISPLAY", "WAYLAND_", "XDG_")
    env = {k: v for k, v in os.environ.items() if not k.startswith(dropped)}
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_RUNTIME_DIR": os.path.join(run_dir, "runtime"),
        "TMPDIR": os.path.join(run_dir, "tmp"),
        "DATABASE_URL": os.path.join(run_dir, CATALOGUE),
        "TZ": "UTC",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    })
    env.update(standins.environment())
    for key in ("XDG_RUNTIME_DIR", "TMPDIR", "HOME"):
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    return env


def changes(before, after):
    """The lines a case removed ("-") and added ("+"), so that one early difference does not
    show again in every later case."""
    old, new = set(before.splitlines()), set(after.splitlines())
    return "\n".join(["- " + line for line in sorted(old - new)] + ["+ " + line for line in sorted(new - old)])


def sorted_answer(stdout):
    """The answer line with its list in a stable order, for a list whose order is not defined."""
    lines = stdout.split("\n")
    for i in range(len(lines) - 1, -1, -1):
        if lines[i].strip():
            try:
                value = json.loads(lines[i])
            except ValueError:
                return stdout
            if isinstance(value, list):
                lines[i] = json.dumps(sorted(value, key=lambda v: json.dumps(v, sort_keys=True)),
                                      ensure_ascii=False, separators=(",", ":"))
            return "\n".join(lines)
    return stdout


def answer_of(stdout):
    lines = [line for line in stdout.splitlines() if line.strip()]
    try:
        return json.loads(lines[-1]) if lines else None
    except ValueError:
        return None


def request_text(requests, normalise, volatile_headers=("content-length", "host")):
    shown = []
    for r in requests:
        r = dict(r)
        r["headers"] = {k: v for k, v in sorted((r.get("headers") or {}).items()) if k not in volatile_headers}
        shown.append(normalise(json.dumps(r, ensure_ascii=False, sort_keys=True)))
    # Requests of one case may be sent from several threads: compared as a set, in a stable order.
    return "\n".join(sorted(shown))


def run_case(case, args_text, env, bin_dir, run_dir):
    invoke = os.path.join(bin_dir, "kestrune-invoke")
    argv = [invoke, case.command] + ([args_text] if args_text is not None else [])
    lock = None
    if case.hold_write_lock:
        lock = sqlite3.connect(os.path.join(run_dir, CATALOGUE), timeout=60, isolation_level=None)
        lock.execute("BEGIN IMMEDIATE")
    try:
        done = subprocess.run(argv, env=dict(env, **case.env), cwd=run_dir, capture_output=True,
                              timeout=CASE_DEADLINE_S)
        return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "no answer within %d s" % CASE_DEADLINE_S, "", ""
    finally:
        if lock is not None:
            lock.execute("ROLLBACK")
            lock.close()


def run_side(label, bin_dir, run_dir, table, upload_program, seed, log, pixels_only=False):
    """Runs every case with one build; returns one record (a dict of texts) per case."""
    if os.path.exists(run_dir):
        shutil.rmtree(run_dir)
    os.makedirs(run_dir)
    f = run_files.make_files(os.path.join(run_dir, "files"), seed)
    cases = table(f)
    normalise = normaliser(run_dir)
    standins = StandIns()
    standins.start()
    env = base_environment(run_dir, standins)
    upload = UploadServer(upload_program, os.path.join(os.path.dirname(run_dir), "upload-" + label))
    upload.start(env)
    catalogue = os.path.join(run_dir, CATALOGUE)
    # The catalogue is compared by its dump; the master key of the settings keys is random.
    key_file = os.path.relpath(os.path.join(env["XDG_DATA_HOME"], "kestrune"), run_dir)
    skip = [CATALOGUE, CATALOGUE + "-wal", CATALOGUE + "-shm", CATALOGUE + "-journal", "runtime",
            key_file + "/.settings-master-key"]
    records = []
    captured = {}

    def file_state():
        return run_files.snapshot(run_dir, skip, normalise, pixels_only)

    try:
        migrate = subprocess.run([os.path.join(bin_dir, "kestrune-invoke"), "--migrate"], env=env, cwd=run_dir,
                                 capture_output=True, timeout=CASE_DEADLINE_S)
        records.append({
            "case": "kestrune-invoke --migrate",
            "exit": str(migrate.returncode),
            "stdout": normalise(migrate.stdout.decode("utf-8", "replace")),
            "stderr": normalise(migrate.stderr.decode("utf-8", "replace")),
            "catalogue file": journal_mode(catalogue),
            "catalogue": catalogue_dump(catalogue, normalise),
            "files": file_state(),
        })
        dump, files_now = records[0]["catalogue"], records[0]["files"]
        for number, case in enumerate(cases, 1):
            args = case.args(captured) if callable(case.args) else case.args
            args_text = case.raw_args if case.raw_args is not None else json.dumps(args, ensure_ascii=False)
            if case.sql_before:
                con = sqlite3.connect(catalogue, timeout=60)
                con.executescript(case.sql_before)
                con.close()
            upload.set_rules(case.upload_rules)
            code, out, err = run_case(case, args_text, env, bin_dir, run_dir)
            upload.set_rules([])
            answer = answer_of(out) if code == 0 else None
            if case.unordered_answer:
                out = sorted_answer(normalise(out))
            new_dump, new_files = catalogue_dump(catalogue, normalise), file_state()
            if case.capture and answer is not None:
                try:
                    captured[case.capture[0]] = case.capture[1](answer)
                except (KeyError, TypeError):
                    pass
            shown_args = args_text if len(args_text) < 300 else args_text[:300] + "... (%d characters)" % len(args_text)
            records.append({
                "case": "#%d %s [%s%s] %s" % (number, case.command, case.kind, ": " + case.note if case.note else "",
                                              shown_args),
                "command": case.command,
                "kind": case.kind,
                "exit": str(code),
                "stdout": normalise(out),
                "stderr": normalise(err),
                "catalogue changes": changes(dump, new_dump),
                "files written": changes(files_now, new_files),
                "stand-in requests": request_text(standins.take_requests(), normalise),
                "upload server requests": request_text(upload.take_requests(), normalise),
            })
            dump, files_now = new_dump, new_files
            log("%s: %d/%d %s" % (label, number, len(cases), case.command))
        records.append({"case": "state after the last case", "catalogue": dump, "files": files_now,
                        "catalogue file": journal_mode(catalogue)})
    finally:
        upload.stop()
        standins.stop()
    return records, cases


def table_commands(bin_dir):
    """The command names of a build's table, from its command map program."""
    program = os.path.join(bin_dir, "kestrune-commands-ts")
    text = subprocess.run([program], capture_output=True, check=True, timeout=120).stdout.decode()
    # Only the Commands interface: the map goes on with other declarations (the listing sets).
    body = text.split("export interface Commands {", 1)[1].split("\n}\n", 1)[0]
    return re.findall(r"^  (\w+): \{", body, re.M)


def unified(part, before, after):
    return "".join(difflib.unified_diff(before.splitlines(True), after.splitlines(True),
                                        "before/" + part, "after/" + part, n=2))


def compare(before, after, out):
    identical = different = 0
    differing_commands = set()
    for b, a in zip(before, after):
        parts = [p for p in b if p not in ("case", "command", "kind") and b.get(p) != a.get(p)]
        if b["case"] != a["case"]:
            parts.insert(0, "case")
        if not parts:
            identical += 1
            continue
        different += 1
        differing_commands.add(b.get("command", b["case"]))
        out.write("\n=== DIFFERENT %s\n    (parts: %s)\n" % (b["case"], ", ".join(parts)))
        for part in parts:
            out.write(unified(part, (b.get(part) or "") + "\n", (a.get(part) or "") + "\n"))
    return identical, different, differing_commands


def in_own_namespace(argv):
    """Starts this script again in a network namespace of its own, with the loopback up."""
    script = os.path.abspath(__file__)
    inner = "ip link set lo up && exec %s %s --in-namespace %s" % (
        sys.executable, script, " ".join("'%s'" % a.replace("'", "'\\''") for a in argv))
    return subprocess.call(["unshare", "-n", "bash", "-c", inner])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before_bin")
    parser.add_argument("after_bin")
    parser.add_argument("--seed", type=int, default=20261218, help="seed of the generated files")
    parser.add_argument("--upload-server", help="the upload stand-in program (default: BEFORE_BIN/kestrune-upload)")
    parser.add_argument("--work", help="keep both sides' folders and what each case recorded (records-*.json) "
                        "here (default: a temporary folder, removed)")
    parser.add_argument("--only", help="run only the commands whose name matches this regular expression")
    parser.add_argument("--png-pixels-only", action="store_true",
                        help="compare PNG files by their size, type and pixels, not their bytes (for builds whose "
                        "PNG encoder differs)")
    parser.add_argument("--quiet", action="store_true", help="no progress lines on standard error")
    parser.add_argument("--in-namespace", action="store_true", help="already inside `unshare -n`")
    opts = parser.parse_args()
    if not opts.in_namespace:
        return in_own_namespace(sys.argv[1:])

    before_bin, after_bin = os.path.abspath(opts.before_bin), os.path.abspath(opts.after_bin)
    for folder in (before_bin, after_bin):
        if not os.access(os.path.join(folder, "kestrune-invoke"), os.X_OK):
            print("no kestrune-invoke in %s" % folder, file=sys.stderr)
            return 2
    upload_program = os.path.abspath(opts.upload_server or os.path.join(before_bin, "kestrune-upload"))
    work = os.path.abspath(opts.work) if opts.work else tempfile.mkdtemp(prefix="kestrune-differential-")
    os.makedirs(work, exist_ok=True)
    run_dir = os.path.join(work, "run")

    def log(text):
        if not opts.quiet:
            print(text, file=sys.stderr, flush=True)

    def table(f):
        chosen = case_table.build_cases(f)
        if opts.only:
            chosen = [c for c in chosen if re.search(opts.only, c.command)]
        return chosen

    out = sys.stdout
    tables = {side: table_commands(folder) for side, folder in (("before", before_bin), ("after", after_bin))}
    sample = case_table.build_cases(run_files.make_files(os.path.join(work, "sample-files"), opts.seed))
    shutil.rmtree(os.path.join(work, "sample-files"), ignore_errors=True)
    covered = {c.command for c in sample}
    problems = []
    if tables["before"] != tables["after"]:
        problems.append("the command tables differ:\n" + unified("commands", "\n".join(tables["before"]) + "\n",
                                                                    "\n".join(tables["after"]) + "\n"))
    for side, names in tables.items():
        missing = sorted(set(names) - covered)
        if missing:
            problems.append("commands of the %s table without cases: %s" % (side, ", ".join(missing)))
    for side, names in tables.items():
        for command in sorted(set(names)):
            kinds = {c.kind for c in sample if c.command == command}
            if not {"valid", "invalid"} <= kinds and command in covered:
                problems.append("%s: %s lacks a valid or an invalid case" % (side, command))

    # A --work folder of an earlier run: its sides give way to this run's.
    for kept in ("before", "after"):
        shutil.rmtree(os.path.join(work, kept), ignore_errors=True)
    started = time.monotonic()
    before, cases = run_side("before", before_bin, run_dir, table, upload_program, opts.seed, log,
                               opts.png_pixels_only)
    os.rename(run_dir, os.path.join(work, "before"))
    after, _ = run_side("after", after_bin, run_dir, table, upload_program, opts.seed, log, opts.png_pixels_only)
    os.rename(run_dir, os.path.join(work, "after"))
    identical, different, differing = compare(before, after, out)
    if opts.work:
        for side, records in (("before", before), ("after", after)):
            with open(os.path.join(work, "records-%s.json" % side), "w") as handle:
                json.dump(records, handle, ensure_ascii=False, indent=1)

    commands = sorted({c.command for c in cases} & set(tables["after"]))
    out.write("\n=== SUMMARY\n")
    for problem in problems:
        out.write("problem: %s\n" % problem)
    out.write("commands in the table: %d (before), %d (after)\n" % (len(tables["before"]), len(tables["after"])))
    out.write("commands of the table run: %d\n" % len(commands))
    out.write("cases: %d (each side; plus the migration step)\n" % len(cases))
    by_kind = {k: sum(1 for c in cases if c.kind == k) for k in ("valid", "edge", "invalid")}
    out.write("  valid %(valid)d, edge %(edge)d, invalid %(invalid)d\n" % by_kind)
    out.write("identical: %d\n" % identical)
    out.write("different: %d\n" % different)
    if differing:
        out.write("commands with differences: %s\n" % ", ".join(sorted(differing)))
    out.write("time: %.0f s\n" % (time.monotonic() - started))
    if opts.work:
        out.write("folders kept in %s\n" % work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if different == 0 and not problems else 1


if __name__ == "__main__":
    sys.exit(main())
