#!/usr/bin/python3
"""shapely finding what the double slope between two road edges finds: for every
long tick of edge A, the nearest crossing of its line with edge B. Prints the
seconds taken and the number of crossings.

usage: shapely_crossings.py vertices"""
import math
import warnings
import sys
import time

from shapely.geometry import LineString
from shapely.strtree import STRtree

warnings.simplefilter("ignore")

n = int(sys.argv[1])
a = [(3.0 * i, 3 * math.sin(i * 0.01)) for i in range(n)]
b = [(3.0 * i, 8 + 3 * math.sin(i * 0.013)) for i in range(n)]

t0 = time.perf_counter()
segments = [LineString([b[j], b[j + 1]]) for j in range(n - 1)]
tree = STRtree(segments)
lines, origins = [], []
for k in range(n - 1):
    (x0, y0), (x1, y1) = a[k], a[k + 1]
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    for i in range(2, int(length) + 1, 2):
        qx, qy = x0 + i * ux, y0 + i * uy
        # the tick's line, both ways, past edge B (it lies within 12 of A here)
        lines.append(LineString([(qx + 100 * uy, qy - 100 * ux), (qx - 100 * uy, qy + 100 * ux)]))
        origins.append((qx, qy))
found = 0
for (qx, qy), line in zip(origins, lines):
    best = None
    for seg in tree.query(line):
        h = seg.intersection(line)
        if h.is_empty or h.geom_type != "Point":
            continue
        d = math.hypot(h.x - qx, h.y - qy)
        if best is None or d < best:
            best = d
    found += best is not None
print("%.6f %d" % (time.perf_counter() - t0, found))
