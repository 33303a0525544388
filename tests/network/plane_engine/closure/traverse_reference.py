#!/usr/bin/python3
# Closure of a traverse between two fixed directions, recomputed with numpy:
# reads the fixed points A, B, C, D (X Y), the angles at B..C (radians) and
# the sides B..C (metres) from stdin, one "key values..." line each, and
# prints W (seconds), fx, fy, fs (m) and [S] (m).
import sys
import numpy as np

data = {}
for line in sys.stdin:
    parts = line.split()
    if parts:
        data[parts[0]] = np.array([float(v) for v in parts[1:]])

A, B, C, D = data["A"], data["B"], data["C"], data["D"]
angles, sides = data["angles"], data["sides"]

def azimuth(p, q):
    return np.arctan2(q[1] - p[1], q[0] - p[0]) % (2 * np.pi)

# Azimuths along the traverse and the angular misclosure, spread evenly.
start, end = azimuth(A, B), azimuth(C, D)
raw = start + np.cumsum(angles + np.pi)
W = np.angle(np.exp(1j * (raw[-1] - end)))
corrected = raw - W / len(angles) * np.arange(1, len(angles) + 1)
# Sides leave B along the corrected azimuths of B..(the station before C).
az = corrected[:-1]
dx, dy = sides * np.cos(az), sides * np.sin(az)
fx, fy = B[0] + dx.sum() - C[0], B[1] + dy.sum() - C[1]
print(W * 180 / np.pi * 3600, fx, fy, np.hypot(fx, fy), sides.sum())
