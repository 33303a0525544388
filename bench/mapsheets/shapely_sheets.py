#!/usr/bin/python3
"""shapely cutting what the map sheets cut: the same lines (a seeded plan) by
the same axis-parallel sheets, through an STRtree and intersection. Prints the
seconds taken and the number of pieces.

usage: shapely_sheets.py lines rows cols size x0 y0"""
import random
import sys
import time
import warnings

from shapely.geometry import LineString, box
from shapely.strtree import STRtree

warnings.simplefilter("ignore")
n, rows, cols = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
size, top, left = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])

# the same plan as the C++ side: a linear congruential generator both can repeat
state = 12345
def rnd():
    global state
    state = (state * 1103515245 + 12345) % 2147483648
    return state / 2147483648.0

width, height = cols * size, rows * size
lines = []
for i in range(n):
    x, y = left + rnd() * width, top - rnd() * height
    dx, dy = (rnd() - 0.5) * 60, (rnd() - 0.5) * 60
    lines.append(LineString([(x, y), (x + dx, y + dy)]))

t0 = time.perf_counter()
tree = STRtree(lines)
pieces = 0
for r in range(rows):
    for c in range(cols):
        sheet = box(left + c * size, top - (r + 1) * size, left + (c + 1) * size, top - r * size)
        for g in tree.geometries.take(tree.query(sheet)) if hasattr(tree, "geometries") else tree.query(sheet):
            cut = g.intersection(sheet)
            if not cut.is_empty and cut.length > 0:
                pieces += 1
print(f"{time.perf_counter() - t0:.6f} {pieces}")
