#!/usr/bin/python3
"""Section points of a terrain model computed apart, with shapely.

Input file: lines "V x y z" (vertices, 1-based in order), "T a b c" (triangles),
"S cx cy ex ey" (section lines in the model's axes: east, north).
Output: per section one line "k s1 h1 s2 h2 ..." - the crossings of the section
line, from 0.5 m after its centre to its end, with every triangle edge (each edge
once), sorted by offset from the centre, heights linear along the edge.
"""
import sys
import warnings

from shapely.geometry import LineString, Point
from shapely.strtree import STRtree
from shapely.ops import substring


def main():
    vs, edges, secs = [None], set(), []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == "V":
            vs.append(tuple(float(t) for t in f[1:4]))
        elif f[0] == "T":
            a, b, c = (int(t) for t in f[1:4])
            for p, q in ((a, b), (b, c), (c, a)):
                edges.add((min(p, q), max(p, q)))
        elif f[0] == "S":
            secs.append(tuple(float(t) for t in f[1:5]))
    edges = sorted(edges)
    # from a local origin, as a surveyor's software would, for the millimetres
    ox, oy = vs[1][0], vs[1][1]
    geoms = [LineString([(vs[p][0] - ox, vs[p][1] - oy), (vs[q][0] - ox, vs[q][1] - oy)]) for p, q in edges]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        tree = STRtree(geoms)
    # shapely 1.8 answers indices through query_items, 2.x through query
    query = getattr(tree, "query_items", None) or tree.query
    for k, (cx, cy, ex, ey) in enumerate(secs):
        full = LineString([(cx - ox, cy - oy), (ex - ox, ey - oy)])
        if full.length <= 1.0:
            print(k)
            continue
        cut = substring(full, 0.5, full.length)
        pts = []
        for i in query(cut):
            g = geoms[i]
            x = cut.intersection(g)
            if x.is_empty or x.geom_type != "Point":
                continue
            p, q = edges[i]
            za, zb = vs[p][2], vs[q][2]
            t = Point(g.coords[0]).distance(x) / g.length
            s = Point(cx - ox, cy - oy).distance(x)
            pts.append((s, za + t * (zb - za)))
        pts.sort()
        # the same point through two edges meeting at a vertex: once
        out = []
        for s, h in pts:
            if out and abs(out[-1][0] - s) < 1e-5:
                continue
            out.append((s, h))
        print(k, " ".join("%.9f %.9f" % sh for sh in out))


if __name__ == "__main__":
    main()
