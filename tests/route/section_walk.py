#!/usr/bin/python3
"""Section points of a point set walked apart: scipy's Delaunay triangulation
of the points, the crossings of each section line with its edges, and the
section's end point where the triangulation covers it.

Input file: lines "V x y z" (points, in the model's axes: east, north) and
"S cx cy ex ey" (section lines from the centre to the end).
Output: per section one line "k in|out s1 h1 s2 h2 ...": whether the end
lies in the triangulation, then the crossings from 0.5 m after the centre to
the end (a point met twice within 1e-5 m once), sorted by offset, heights
linear along the edge, and last the end point itself when it lies inside.
"""
import sys

import numpy as np
from scipy.spatial import Delaunay


def main():
    pts, secs = [], []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == "V":
            pts.append([float(t) for t in f[1:4]])
        elif f[0] == "S":
            secs.append([float(t) for t in f[1:5]])
    p = np.array(pts)
    # from a local origin, for the millimetres of grid coordinates
    o = p[0, :2].copy()
    xy = p[:, :2] - o
    tri = Delaunay(xy)
    edges = set()
    for a, b, c in tri.simplices:
        for u, v in ((a, b), (b, c), (c, a)):
            edges.add((min(u, v), max(u, v)))
    e = np.array(sorted(edges))
    A, B = xy[e[:, 0]], xy[e[:, 1]]
    zA, zB = p[e[:, 0], 2], p[e[:, 1], 2]
    for k, (cx, cy, ex, ey) in enumerate(secs):
        C = np.array([cx, cy]) - o
        E = np.array([ex, ey]) - o
        d = E - C
        L = float(np.hypot(*d))
        r = B - A
        den = d[0] * r[:, 1] - d[1] * r[:, 0]
        ok = np.abs(den) > 1e-15
        w = A - C
        with np.errstate(divide="ignore", invalid="ignore"):
            t = (w[:, 0] * r[:, 1] - w[:, 1] * r[:, 0]) / den
            u = (w[:, 0] * d[1] - w[:, 1] * d[0]) / den
        keep = ok & (t * L >= 0.5) & (t <= 1 + 1e-12) & (u >= -1e-9) & (u <= 1 + 1e-9)
        found = sorted(zip((t[keep] * L).tolist(), (zA[keep] + u[keep] * (zB[keep] - zA[keep])).tolist()))
        out = []
        for s, h in found:
            if out and abs(out[-1][0] - s) < 1e-5:
                continue
            out.append((s, h))
        simplex = int(tri.find_simplex(E.reshape(1, 2))[0])
        inside = simplex >= 0
        if inside:
            T = tri.transform[simplex]
            b = T[:2].dot(E - T[2])
            bary = np.append(b, 1 - b.sum())
            h = float(bary.dot(p[tri.simplices[simplex], 2]))
            if not out or abs(out[-1][0] - L) >= 1e-5:
                out.append((L, h))
        print(k, "in" if inside else "out", " ".join("%.9f %.9f" % sh for sh in out))


if __name__ == "__main__":
    main()
