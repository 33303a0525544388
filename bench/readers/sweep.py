#!/usr/bin/python3
"""Every reader of outside input on big inputs made from its seeds.

For each fuzz target's replay program (the plain build's tests/fuzz_<reader>_replay)
and each of its seeds, inputs of n, 2n, 4n and 8n bytes are made in a few
forms, each read once by a process of its own pinned to one core under
/usr/bin/time: its seconds and its peak resident memory above the program's
own (the replay of the seed itself), against the input's size.

    bench/readers/sweep.py [--build build/default] [--only REGEX] [--mb 1]
                           [--cores 12,13] [--timeout 30] [--forms rows,empty]

Forms (an input's size is reached by repeating, then cut at a line's end):
  rows      the seed's first line once, then its other lines over and over
  whole     the whole seed over and over
  empty     the seed, then empty lines
  keyword   the first word of each of the seed's lines, alone on its line
  longline  the seed's longest line's words over and over on one line
  names     the seed's rows over and over, each copy's words made new
            (so names, layers, dates and cycles are all distinct)
A seed with bytes that are not text gets the whole form only.

A row is flagged "time" where a doubling took over 2.5 times as long (the
longer run above 0.2 s), "memory" where the peak above the program's own
passed 8 times the input, "limit" where a run passed the time limit, and
"crash" where the reader died. The generated inputs live in a temporary
folder, removed at the end.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

FORMS = ["rows", "whole", "empty", "keyword", "longline", "names"]


def is_text(data):
    if b"\0" in data[:4096]:
        return False
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return sum(b < 9 or 13 < b < 32 for b in data) == 0


def renamed(line, k):
    # every run of digits and every word of letters gets the copy's number
    return re.sub(rb"([A-Za-z_]+|[0-9]+)", lambda m: b"%d" % (int(m.group(1)) + k) if m.group(1)[:1].isdigit()
                  else m.group(1) + b"%d" % k, line)


def generate(form, seed, size):
    """The bytes of one input of about size bytes, or None if the form has nothing to repeat."""
    lines = seed.splitlines(keepends=True)
    if not lines:
        return None
    if lines[-1][-1:] not in (b"\n", b"\r"):
        lines[-1] += b"\n"
    out = bytearray()
    if form == "whole":
        unit = seed
        out += unit * max(1, size // max(1, len(unit)))
    elif form == "rows":
        if len(lines) < 2:
            return None
        body = b"".join(lines[1:])
        out += lines[0] + body * max(1, size // len(body))
    elif form == "empty":
        out += seed + b"\n" * max(0, size - len(seed))
    elif form == "keyword":
        words = [l.split()[0] + b"\n" for l in lines if l.split()]
        if not words:
            return None
        unit = b"".join(words)
        out += unit * max(1, size // len(unit))
    elif form == "longline":
        longest = max(lines, key=len).rstrip(b"\r\n")
        if not longest.strip():
            return None
        unit = longest + b" "
        out += unit * max(1, size // len(unit))
        out += b"\n"
    elif form == "names":
        if len(lines) < 2:
            return None
        out += lines[0]
        k = 0
        while len(out) < size:
            for l in lines[1:]:
                out += renamed(l, k)
            k += 1
    return bytes(out)


def run(replay, path, core, timeout):
    """(seconds, peak KB, outcome) of one read of path."""
    cmd = ["/usr/bin/time", "-f", "%e %M", "taskset", "-c", str(core), replay, path]
    try:
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8"))
    except subprocess.TimeoutExpired:
        return timeout, 0, "limit"
    last = p.stderr.decode(errors="replace").strip().splitlines()[-1:] or ["0 0"]
    m = re.match(r"([0-9.]+) ([0-9]+)", last[0])
    sec, kb = (float(m.group(1)), int(m.group(2))) if m else (0.0, 0)
    return sec, kb, "ok" if p.returncode == 0 else "crash"


def series(job):
    reader, replay, seedpath, form, mb, core, timeout, tmp = job
    seed = open(seedpath, "rb").read()
    _, base, _ = run(replay, seedpath, core, timeout)
    rows = []
    for k in range(4):
        data = generate(form, seed, int(mb * 1e6) << k)
        if data is None:
            return None
        path = os.path.join(tmp, "%s.%s.%s.%d%s" % (reader, os.path.basename(seedpath), form, k,
                                                     os.path.splitext(seedpath)[1]))
        with open(path, "wb") as f:
            f.write(data)
        sec, kb, outcome = run(replay, path, core, timeout)
        os.remove(path)
        rows.append((len(data), sec, kb, outcome))
        if outcome != "ok":
            break
    flags = []
    for (s0, t0, _, _), (s1, t1, _, _) in zip(rows, rows[1:]):
        if t1 > 0.2 and t1 > 2.5 * max(t0, 0.01) * (s1 / s0) / 2:
            flags.append("time")
            break
    for size, _, kb, outcome in rows:
        if outcome == "ok" and (kb - base) * 1024 > 8 * size and kb - base > 16 * 1024:
            flags.append("memory")
            break
    flags += sorted({o for *_, o in rows if o != "ok"})
    return reader, os.path.basename(seedpath), form, base, rows, flags


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/default")
    ap.add_argument("--seeds", default="tests/fuzz/seeds")
    ap.add_argument("--only", default="", help="readers whose name matches this pattern")
    ap.add_argument("--mb", type=float, default=1.0, help="size of the smallest input, MB")
    ap.add_argument("--cores", default="12", help="cores to pin to, one series on each at once")
    ap.add_argument("--timeout", type=float, default=30.0)
    ap.add_argument("--forms", default=",".join(FORMS))
    ap.add_argument("--seeds-each", type=int, default=2, help="largest seeds of each reader to use")
    ap.add_argument("--flagged", action="store_true", help="print the flagged series only")
    a = ap.parse_args()
    cores = [c for c in a.cores.split(",") if c]
    tmp = tempfile.mkdtemp(prefix="reader_sweep.")
    jobs = []
    for reader in sorted(os.listdir(a.seeds)):
        if a.only and not re.search(a.only, reader):
            continue
        replay = os.path.join(a.build, "tests", "fuzz_%s_replay" % reader)
        if not os.access(replay, os.X_OK):
            print("no replay program for %s" % reader, file=sys.stderr)
            continue
        folder = os.path.join(a.seeds, reader)
        seeds = sorted((os.path.join(folder, s) for s in os.listdir(folder)), key=os.path.getsize,
                       reverse=True)[:a.seeds_each]
        for s in seeds:
            text = is_text(open(s, "rb").read())
            for form in a.forms.split(","):
                if text or form == "whole":
                    jobs.append([reader, replay, s, form, a.mb, None, a.timeout, tmp])
    print("%-26s %-24s %-8s %s" % ("reader", "seed", "form", "input MB / seconds / peak MB above the base, n 2n 4n 8n"))
    try:
        free = list(cores)
        with concurrent.futures.ThreadPoolExecutor(len(cores)) as pool:
            pending = {}
            queue = list(jobs)
            while queue or pending:
                while queue and free:
                    job = queue.pop(0)
                    job[5] = free.pop()
                    pending[pool.submit(series, tuple(job))] = job[5]
                done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for f in done:
                    free.append(pending.pop(f))
                    r = f.result()
                    if r is None:
                        continue
                    reader, seed, form, base, rows, flags = r
                    if a.flagged and not flags:
                        continue
                    cells = "  ".join("%.1f/%.2f/%.0f" % (s / 1e6, t, max(0, kb - base) / 1024) for s, t, kb, _ in rows)
                    print("%-26s %-24.24s %-8s %s  %s" % (reader, seed, form, cells, " ".join(flags).upper()),
                          flush=True)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
