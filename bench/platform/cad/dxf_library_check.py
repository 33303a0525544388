# Every sample drawing of the librecad-data package, read by us and written as
# R12, R2000 and R2007 (dxf_convert), must pass ezdxf's audit and hold what it
# held (tests/fixtures/platform/cad/ezdxf_compare.py), and GDAL must count the
# same features per layer in our R2000 and R2007 writes as in the source.
# Takes minutes, so it runs here and not in ctest:
#   /usr/bin/python3 bench/platform/cad/dxf_library_check.py build/default/bench/dxf_convert [jobs]
# Prints one line a failing drawing and a summary; exit 1 when any failed.
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
COMPARE = os.path.join(HERE, "..", "..", "..", "tests", "fixtures", "platform", "cad", "ezdxf_compare.py")
LIBRARY = "/usr/share/librecad"
TARGETS = ("R12", "R2000", "R2007")
ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")


def ogr_counts(path):
    r = subprocess.run(["ogrinfo", "--config", "DXF_ENCODING", "UTF-8", "-ro", "-al", path],
                       capture_output=True, text=True, errors="replace", timeout=300)
    counts = {}
    for line in r.stdout.splitlines():
        if line.startswith("  Layer (String) = "):
            name = ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), line[19:])
            # as our writer has it: the signs a table name may not hold become "_"
            name = name[:1] + re.sub(r'[<>/\\":;?*=`]', "_", name[1:]) if name.startswith("*") else \
                re.sub(r'[<>/\\":;?*=`]', "_", name)
            counts[name] = counts.get(name, 0) + 1
    return r.returncode, counts


def check(args):
    try:
        return check_one(*args)
    except Exception as e:  # one drawing's trouble is reported, the rest go on
        return args[1], [f"check failed: {e}"]


def check_one(convert, source, out_dir):
    problems = []
    pairs = []
    base = os.path.join(out_dir, re.sub(r"[^A-Za-z0-9]+", "_", os.path.relpath(source, LIBRARY)))
    for t in TARGETS:
        ours = f"{base}.{t}.dxf"
        r = subprocess.run([convert, source, ours, t], capture_output=True, text=True, timeout=300)
        if r.returncode == 1:
            return source, [f"not read: {r.stderr.strip()}"]
        if r.returncode != 0:
            problems.append(f"{t}: not written: {r.stderr.strip()}")
            continue
        pairs += [source, ours]
    if pairs:
        r = subprocess.run(["/usr/bin/python3", COMPARE] + pairs, capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            problems.append("compare failed: " + r.stderr.strip().splitlines()[-1] if r.stderr.strip() else "?")
        else:
            for k, a in enumerate(json.loads(r.stdout)):
                t = os.path.basename(pairs[2 * k + 1]).split(".")[-2]
                for e in a["errors"]:
                    problems.append(f"{t}: audit: {e}")
                for d in a["differences"][:5]:
                    problems.append(f"{t}: {d}")
    code, theirs = ogr_counts(source)
    if code == 0:
        for t in ("R2000", "R2007"):
            ours = f"{base}.{t}.dxf"
            if os.path.exists(ours):
                c, mine = ogr_counts(ours)
                if mine != theirs:
                    diff = {k: (theirs.get(k), mine.get(k)) for k in set(theirs) | set(mine) if theirs.get(k) != mine.get(k)}
                    problems.append(f"{t}: GDAL counts (source, ours) differ: {diff}")
    for t in TARGETS:
        try:
            os.remove(f"{base}.{t}.dxf")
        except OSError:
            pass
    return source, problems


def main():
    convert = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    files = sorted(glob.glob(os.path.join(LIBRARY, "**", "*.dxf"), recursive=True))
    if not files:
        print("no sample drawings: install librecad-data")
        return 2
    failed = 0
    with tempfile.TemporaryDirectory() as out, ProcessPoolExecutor(jobs) as pool:
        for source, problems in pool.map(check, [(convert, f, out) for f in files]):
            if problems:
                failed += 1
                print(os.path.relpath(source, LIBRARY) + ": " + " | ".join(problems), flush=True)
    print(f"{len(files) - failed} of {len(files)} drawings kept whole in R12, R2000 and R2007")
    return 1 if failed else 0


sys.exit(main())
