#!/usr/bin/python3
"""The big and hostile inputs that once made readers slow or greedy, made anew.

Each case builds its file in its own words (names, places, orders and
encodings of its own) at n, 2n and 4n items and reads it through a fuzz
target's replay program of the plain build (the reader as the program calls
it, and what the program does with what it read), one process a read, pinned
to one core under /usr/bin/time. It prints the processor seconds (user and
system, which a loaded machine stretches less than the wall clock's), the
peak resident memory above the replay's own (a one-line input), that peak as
a multiple of the file, and each doubling's time ratio; it flags a doubling
over 2.5 times as long (the longer run above 0.3 s), a peak above 8 times
the file (a peak under 16 MB is not flagged: the program's own rooms move by
that much), a run past the limit and a crash.

    bench/readers/big_inputs.py [--build build/default] [--core 6] [--only REGEX]
                                [--scale 1] [--timeout 120] [--repeat 1]

--scale multiplies every n (0.25 for a quick look). The inputs are written
to a temporary folder, one at a time, and removed once read.
"""

import argparse
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import zipfile

# ---------------------------------------------------------------- the inputs

KML_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<kml xmlns="http://www.opengis.net/kml/2.2">\n<Document>\n<name>khảo sát Bình Dương</name>\n')
KML_TAIL = '</Document>\n</kml>\n'


def kml_points(n):
    # named points, numbered downwards, around Thủ Dầu Một, CRLF line ends
    out = io.StringIO()
    out.write(KML_HEAD.replace("\n", "\r\n"))
    out.write('<Folder><name>Mốc đo vẽ</name>\r\n')
    for i in range(n, 0, -1):
        lon = 106.6 + (i * 7919 % 100000) * 1e-6
        lat = 10.95 + (i * 104729 % 100000) * 1e-6
        out.write('<Placemark><name>Cọc Đông-%d</name><Point><coordinates>%.6f,%.6f,%d</coordinates>'
                  '</Point></Placemark>\r\n' % (i, lon, lat, i % 37))
    out.write('</Folder>\r\n' + KML_TAIL.replace("\n", "\r\n"))
    return out.getvalue().encode("utf-8")


def kml_points_utf16(n):
    # the same points in UTF-16 with its mark, as some exporters write them
    text = kml_points(n).decode("utf-8").replace('encoding="UTF-8"', 'encoding="UTF-16"')
    return text.encode("utf-16")


def kml_lines_layers(n):
    # each line in a folder of its own, with a style of its own
    out = io.StringIO()
    out.write('\ufeff' + KML_HEAD)
    for i in range(n):
        out.write('<Style id="s%x"><LineStyle><color>ff%06x</color><width>%d</width></LineStyle></Style>\n'
                  % (i, (i * 2654435761) & 0xffffff, 1 + i % 4))
    for i in range(n):
        x = 107.05 + (i % 500) * 1e-4
        y = 16.03 + (i // 500) * 1e-4
        out.write('<Folder><name>Tuyến ống %05x</name><Placemark><name>đoạn %d</name><styleUrl>#s%x</styleUrl>'
                  '<LineString><coordinates>%.5f,%.5f %.5f,%.5f %.5f,%.5f</coordinates></LineString>'
                  '</Placemark></Folder>\n' % (i, i, i, x, y, x + 5e-5, y, x + 5e-5, y + 5e-5))
    out.write(KML_TAIL)
    return out.getvalue().encode("utf-8")


def kml_long_line_text(n):
    # one line of n vertices, short integer degrees as the hostile file had
    out = io.StringIO()
    out.write(KML_HEAD + '<Placemark><name>ranh giới</name><LineString><coordinates>')
    for i in range(n):
        out.write('%d,%d ' % (100 + i % 9, 10 + i % 7))
    out.write('</coordinates></LineString></Placemark>\n' + KML_TAIL)
    return out.getvalue().encode("ascii", "ignore")


def kml_long_line(n):
    return kml_long_line_text(n)


def kmz_long_line(n):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("doc.kml", kml_long_line_text(n))
    return buf.getvalue()


def kmz_of(member):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("doc.kml", member)
    return buf.getvalue()


def kmz_blanks(n):
    # a package of a few hundred KB whose document is n blanks: no XML
    return kmz_of(b" " * n)


def kmz_feeds(n):
    # the same of line feeds, every one a line of its own
    return kmz_of(b"\n" * n)


def day_dates(n, d, m, y, form):
    # n dates a day apart from d/m/y (months of 28 days), each as form(d, m, y) writes it
    dates = []
    for k in range(n):
        dates.append(form(d, m, y))
        d += 1
        if d > 28:
            d, m = 1, m + 1
        if m > 12:
            m, y = 1, y + 1
    return dates


def dca_short_dates(n):
    # one benchmark on n dates written short (d/m/yy), heights of one decimal
    dates = day_dates(n, 1, 1, 70, lambda d, m, y: "%d/%d/%02d" % (d, m, y % 100))
    return ("CT\n" + "\t".join(dates) + "\nM1\t" + "\t".join("%.1f" % (10 + 0.1 * (k % 3)) for k in range(n))
            + "\n").encode("utf-8")


def lun_one_benchmark(n):
    # n cycles of one benchmark, its settlements in mm from the second cycle
    text = dca_short_dates(n).decode("utf-8").split("\n")
    return (text[0] + "\n" + text[1] + "\nM1\t" + "\t".join("%d" % -(k % 5) for k in range(n - 1)) + "\n").encode("utf-8")


def sl_long_axes(n):
    # n axes of a hundred points each
    out = io.StringIO()
    for a in range(n):
        out.write("Truc %d\n" % a)
        for p in range(100):
            out.write("P%d\t%.1f\t%d\n" % (p, -0.5 * (p % 7), p * 5))
    return out.getvalue().encode("utf-8")


def lun_cycles(n):
    # a settlement file of n cycles (dates) and 12 benchmarks, dates d-m-yy
    dates = day_dates(n, 3, 2, 1990, lambda d, m, y: "%d-%d-%02d" % (d, m, y % 100))
    rows = ["Chung cư Tân Phú", "%d %d" % (12, n), "\t" + "\t".join(dates)]
    for b in range(12):
        rows.append("LK%02d\t" % (b + 1) + "\t".join("%.2f" % (-0.01 * ((k * (b + 3)) % 997)) for k in range(n)))
    return ("\n".join(rows) + "\n").encode("utf-8")


def dca_dates(n):
    # one benchmark read on n dates (dd/mm/yyyy), heights falling slowly
    dates = day_dates(n, 1, 1, 1970, lambda d, m, y: "%02d/%02d/%d" % (d, m, y))
    text = ("Kho Cái Mép\r\n\t" + "\t".join(dates) + "\r\n\tMK-9\t" +
            "\t".join("%.4f" % (25.5 - 1e-5 * k) for k in range(n)) + "\r\n")
    return text.encode("utf-8")


def dca_dates_utf16(n):
    return dca_dates(n).decode("utf-8").encode("utf-16")


def sl_axes(n):
    # n axes of 8 points each, axis names in words
    out = io.StringIO()
    for a in range(n):
        out.write("Trục %s-%d\n" % ("ĐT" if a % 2 else "NB", a))
        for p in range(8):
            out.write("T%d.%d\t%.1f\t%d\n" % (a, p, -0.7 * p - (a % 5) * 0.1, 15 * p))
    return out.getvalue().encode("utf-8")


def cdn_header(n):
    # a ".cdn" of n cycles and 30 points, cycles named in words
    head = "\t\t\t" + "\t\t".join("Chu kỳ %d" % (k + 1) for k in range(n))
    rows = [head]
    for p in range(30):
        rows.append("Q%d\t" % p + "\t".join("%.3f\t%.3f" % (1200 + p + k * 1e-4, 560 - p + k * 2e-4)
                                              for k in range(n)))
    return ("\n".join(rows) + "\n").encode("utf-8")


def to_cp1258(text):
    # the Vietnamese Windows code page: a letter it lacks is written as its
    # base letter and a combining tone mark
    cache = {}

    def one(ch):
        if ch not in cache:
            try:
                cache[ch] = ch.encode("cp1258")
            except UnicodeEncodeError:
                d = unicodedata.normalize("NFD", ch)
                tones = "".join(c for c in d if c in "\u0300\u0301\u0303\u0309\u0323")
                base = unicodedata.normalize("NFC", "".join(c for c in d if c not in tones))
                cache[ch] = (base + tones).encode("cp1258")
        return cache[ch]
    return b"".join(one(ch) for ch in text)


def cdn_header_1258(n):
    # the same table in the Vietnamese Windows code page
    return to_cp1258(cdn_header(n).decode("utf-8"))


def cdn_huge_values(n):
    # values beyond every integer: each row a different kind
    vals = ["9.3e18", "-9.3e18", "1e300", "-1e300", "1.8e308", "9223372036854775807", "4e19", "nan", "inf"]
    rows = ["\t\t\tCK A\t\tCK B\t\tCK C"]
    for i in range(n):
        v = vals[i % len(vals)]
        w = vals[(i * 5 + 2) % len(vals)]
        rows.append("H%d\t%s\t%s\t%s\t%s\t1\t2" % (i, v, w, w, v))
    return ("\n".join(rows) + "\n").encode("utf-8")


def markers_csv(n):
    out = io.StringIO()
    for i in range(n):
        out.write("Điểm GPS %d;%.6f;%.6f;%s;%s;false;true;%d;%d;%d;\n"
                  % (n - i, 20.8 + i % 1000 * 1e-4, 106.6 + i // 1000 * 1e-4,
                     "PGpsBlue.png" if i % 3 else "", "TRUE" if i % 2 else "False", i % 5, -1, i % 9))
    return out.getvalue().encode("utf-8")


def map_points_empty(n):
    return b"7 M7 1235000.25 602000.75\n" + b"\n" * n


def dxf_pickup(n_lines, n_texts):
    # a DXF of centre lines and section texts on layers of its own names
    out = io.StringIO()
    w = out.write
    w("0\nSECTION\n2\nENTITIES\n")
    for i in range(n_lines):
        x = 40.0 * i
        w("0\nLINE\n8\nTIM_CAT\n10\n%.3f\n20\n0\n11\n%.3f\n21\n30\n" % (x, x))
    for i in range(n_texts):
        x = 40.0 * (i // 4)
        kind = i % 4
        t = ["C%d" % (i // 4), "K%d+%02d" % (i // 400, i // 4 % 100), "%.2f" % (5 + i % 13 * 0.1), "D%d" % i][kind]
        w("0\nTEXT\n8\nCHU_MC\n10\n%.3f\n20\n%.3f\n40\n2.5\n1\n%s\n" % (x + kind, -5.0 - kind, t))
    w("0\nENDSEC\n0\nEOF\n")
    return out.getvalue().encode("ascii")


def dxf_centre_lines(n):
    return dxf_pickup(n, 4)


def dxf_texts(n):
    return dxf_pickup(4, n)


def h_rows(n):
    # a levelling network's height differences: from, to, dh, length
    out = io.StringIO()
    for i in range(n):
        out.write("MC%d\tMC%d\t%.4f\t%.3f\n" % (n - i, n - i + 1, ((i * 31) % 2001 - 1000) * 1e-4, 0.3 + i % 50 * 0.01))
    return out.getvalue().encode("utf-8")


def h_pairs(n):
    # the plane heights file: name and height
    out = io.StringIO()
    for i in range(n):
        out.write("Đ%d %.3f\n" % (i * 3 + 1, 4.5 + (i % 997) * 0.01))
    return out.getvalue().encode("utf-8")


def h_run_rows(n):
    # the adjustment run's heights: point names of its own, every seventh
    # height unreadable, the run's own points among them now and then
    out = io.StringIO()
    for i in range(n):
        name = ("A1", "a2", " B 3")[i % 3] if i % 1000 == 0 else "GPS-%d" % (n - i)
        out.write("%s\t%s\n" % (name, "x" if i % 7 == 3 else "%.3f" % (2.5 + i % 89 * 0.1)))
    return out.getvalue().encode("utf-8")


def hh_rows(n):
    out = io.StringIO()
    out.write("Nhà máy nước\n15/06/2022\nSTT Tên H\n")
    for i in range(n):
        out.write("%d\tM-%d\t%.4f\n" % (i + 1, n - i, 12.0 + (i % 333) * 1e-3))
    return out.getvalue().encode("utf-8")


def aline_arcs(n):
    return b"ARC\r\n" * n


def sta_rows(n):
    out = io.StringIO()
    for i in range(n):
        out.write("%.2f %.1f\n" % (12500 - i * 0.01, (i % 40) * 0.5))
    return out.getvalue().encode("ascii")


def ntd_stake(n):
    out = io.StringIO()
    out.write("SYMBOLS\nPOLE KM3 3000 7.25 0 0 3.14159265358979\n")
    for i in range(n):
        out.write("TARGET%s %.2f %.3f x\n" % ("L" if i % 2 else "R", 0.01 * (i // 2 + 1), 7.0 + (i % 89) * 0.003))
    return out.getvalue().encode("ascii")


def dcfx_stake(n):
    out = io.StringIO()
    out.write("POLE\tKM5\t5000\t3.10\t1650000\t0\t0\tNO\t0\tcầu\n")
    for i in range(n):
        out.write("%s\t\t%.2f\t%.3f\n" % ("L" if i % 2 else "R", 0.01 * (i // 2 + 1), 3.0 + (i % 71) * 0.004))
    return out.getvalue().encode("utf-8")


# an arc element, short enough to be staked, whose radius, transition,
# angles or points are far out: (radius, transition, angle in, angle out,
# length, start, end, centre)
HOSTILE_ARCS = [
    ("1e-9", "9999", "1.5", "4.7", "19999", "0 0", "1e-9 1e-9", "0 1e-9"),
    ("1e12", "19000", "0.3", "0.30000001", "19999", "5 5", "19000 5", "5 -1e12"),
    ("7", "1e308", "1e-300", "6.28", "150", "0 0", "7 7", "0 7"),
    ("0.001", "19998", "-1e15", "1e15", "19999", "1e15 -1e15", "-1e15 1e15", "0 0"),
    ("3", "0.5", "nan", "inf", "19999", "0 0", "3 3", "0 3"),
    ("-2", "9000", "4.71", "1.57", "18000", "-9e17 9e17", "9e17 -9e17", "1 1"),
]


def aline_hostile(k):
    bk, ln, ga, gb, le, p0, p1, c = HOSTILE_ARCS[k]
    lines = ["LINE", "10\t0", "0", "0", "0", "0", "A", "10", "0", "0\t0", "10\t0",
             "ARC", p1, bk, ln, ga, gb, "Đ%d" % k, le, "10", p0, p1, p1, c]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


# name, replay target, builder, n, what the issue found before
CASES = [
    ("kml_points_both", "kmz_drawing", kml_points, 50000, "200,000 named points 28.5 s"),
    ("kml_points_vostel", "companion_import", kml_points, 200000, "200,000 named points 28.5 s"),
    ("kml_points_table", "fill_placemarks", kml_points, 200000, "200,000 named points 28.5 s"),
    ("kml_points_map", "webmap_kmz", kml_points, 200000, "200,000 named points 28.5 s"),
    ("kml_points_utf16_both", "kmz_drawing", kml_points_utf16, 15000, "200,000 named points 28.5 s"),
    ("kml_layers_both", "kmz_drawing", kml_lines_layers, 25000, "100,000 lines on own layers 21 s"),
    ("kml_layers_vostel", "companion_import", kml_lines_layers, 100000, "100,000 lines on own layers 21 s"),
    ("kml_long_line_vostel", "companion_import", kml_long_line, 2500000, "10^7 vertices (40 MB) 1.26 GB"),
    ("kml_long_line_map", "webmap_kmz", kml_long_line, 2500000, "10^7 vertices (40 MB) 1.26 GB"),
    ("kmz_long_line_both", "kmz_drawing", kmz_long_line, 500000, "its 39 KB KMZ 1.4 GB"),
    ("kmz_long_line_map", "webmap_kmz", kmz_long_line, 500000, "its 39 KB KMZ 1.4 GB"),
    ("kmz_blanks_map", "webmap_kmz", kmz_blanks, 64 << 20, "250 MiB of blanks 764 MB"),
    ("kmz_blanks_both", "kmz_drawing", kmz_blanks, 64 << 20, "250 MiB of blanks 764 MB"),
    ("kmz_blanks_points", "fill_placemarks", kmz_blanks, 64 << 20, "250 MiB of blanks, one copy"),
    ("kmz_feeds_map", "webmap_kmz", kmz_feeds, 64 << 20, "250 MiB of line feeds 1.8 GB"),
    ("kmz_feeds_both", "kmz_drawing", kmz_feeds, 64 << 20, "250 MiB of line feeds 1.8 GB"),
    ("lun_cycles", "settlement_file", lun_cycles, 10000, "10,000 cycles 4.2 s"),
    ("dca_short_dates", "settlement_file", dca_short_dates, 50000, "50,000 dates (550 KB) 203 MB"),
    ("lun_one_benchmark", "settlement_file", lun_one_benchmark, 20000, "20,000 cycles 88 MB"),
    ("sl_long_axes", "settlement_file", sl_long_axes, 1000, "1,000 axes 114 MB"),
    ("dca_dates", "settlement_file", dca_dates, 100000, "100,000 dates 96.5 s, 932 MB"),
    ("dca_dates_utf16", "settlement_file", dca_dates_utf16, 100000, "100,000 dates 96.5 s, 932 MB"),
    ("sl_axes", "settlement_file", sl_axes, 2000, "2,000 axes 79 s"),
    ("cdn_cycles", "cdn", cdn_header, 20000, "20,000 cycles 24 s"),
    ("cdn_cycles_1258", "cdn", cdn_header_1258, 20000, "20,000 cycles 24 s"),
    ("cdn_huge_values", "cdn", cdn_huge_values, 20000, "values beyond int64: UB"),
    ("map_markers", "webmap_markers", markers_csv, 200000, "200,000 markers 6.0 s"),
    ("map_points_empty", "webmap_point_file", map_points_empty, 10000000, "10^7 empty lines 3.0 GB"),
    ("pickup_centre_lines", "profile_section_pickup", dxf_centre_lines, 50000, "50,000 centre lines 6.4 s"),
    ("pickup_texts", "profile_section_pickup", dxf_texts, 200000, "200,000 texts 22.7 s"),
    ("h_network_rows", "plane_heights", h_pairs, 200000, "height differences 200,000 rows 63 s"),
    ("h_run_rows", "engine_heights", h_run_rows, 200000, "height differences 200,000 rows 63 s"),
    ("hh_cycle_rows", "cycle_height_file", hh_rows, 200000, "height differences 200,000 rows 63 s"),
    ("aline_arcs", "aline", aline_arcs, 1000000, "10^6 ARC lines (4 MB) 1.88 GB"),
    ("sta_rows", "chainage_file", sta_rows, 1000000, "10^6 rows (10 MB) 956 MB"),
    ("ntd_one_stake", "stake_ntd", ntd_stake, 250000, "one stake of 10^6 points (13 MB) 601 MB"),
    ("dcfx_one_stake", "stake_dcfx", dcfx_stake, 250000, "one stake of 10^6 points (13 MB) 601 MB"),
]
HOSTILE = [("aline_transition", "aline", aline_hostile, list(range(len(HOSTILE_ARCS))), "102 bytes 52.8 s")]


def run(exe, path, core, timeout):
    cmd = ["taskset", "-c", str(core), "/usr/bin/time", "-f", "%e %U %S %M", exe, path]
    try:
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, None, "limit"
    last = p.stderr.decode(errors="replace").strip().splitlines()[-1:] or [""]
    m = re.match(r"([\d.]+) ([\d.]+) ([\d.]+) (\d+)$", last[0])
    status = "" if p.returncode == 0 else "crash %d" % p.returncode
    if not m:
        return None, None, status or "no figures"
    # the processor's seconds, user and system: a loaded machine stretches
    # the wall clock's, not these
    return float(m.group(2)) + float(m.group(3)), int(m.group(4)) / 1024.0, status


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/default")
    ap.add_argument("--core", default="6")
    ap.add_argument("--only", default="")
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--repeat", type=int, default=1, help="reads of each input; the least time is kept")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="big-inputs-")
    base_cache = {}
    print("%-22s %-22s %9s %9s %8s %9s %6s %6s  %s" % ("case", "target", "n", "file MB", "s", "peak MB",
                                                          "xfile", "t2x", "flags / before"))
    try:
        rows = [(c[0], c[1], c[2], [int(c[3] * args.scale) * k for k in (1, 2, 4)], c[4], True) for c in CASES]
        # the hostile inputs are variants (n numbers them), not doublings
        rows += [(h[0], h[1], h[2], h[3], h[4], False) for h in HOSTILE]
        for name, target, make, ns, before, doubling in rows:
            if args.only and not re.search(args.only, name):
                continue
            exe = os.path.join(args.build, "tests", "fuzz_%s_replay" % target)
            if target not in base_cache:
                small = os.path.join(tmp, "base")
                with open(small, "wb") as f:
                    f.write(b"x\n")
                base_cache[target] = min(run(exe, small, args.core, 60)[1] or 0 for _ in range(3))
            prev = None
            for n in ns:
                path = os.path.join(tmp, name)
                data = make(n)
                with open(path, "wb") as f:
                    f.write(data)
                size = len(data) / 2**20
                del data
                secs, peak, status = run(exe, path, args.core, args.timeout)
                for _ in range(args.repeat - 1):
                    if status:
                        break
                    s2, p2, status = run(exe, path, args.core, args.timeout)
                    if s2 is not None:
                        secs, peak = min(secs, s2), max(peak, p2)
                os.remove(path)
                above = None if peak is None else max(0.0, peak - base_cache[target])
                ratio = "" if prev is None or secs is None else "%.2f" % (secs / max(prev, 1e-3))
                flags = [status] if status else []
                if secs is not None and prev is not None and secs > 0.3 and secs / max(prev, 1e-3) > 2.5:
                    flags.append("time")
                if above is not None and above > 16 and above > 8 * size:
                    flags.append("memory")
                print("%-22s %-22s %9d %9.2f %8s %9s %6s %6s  %s" % (
                    name, target, n, size, "-" if secs is None else "%.2f" % secs,
                    "-" if above is None else "%.1f" % above,
                    "-" if above is None else "%.1f" % (above / max(size, 1e-6)), ratio,
                    " ".join(flags) or before if n == ns[0] else " ".join(flags)), flush=True)
                prev = secs if doubling else None
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
