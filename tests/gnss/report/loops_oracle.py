#!/usr/bin/python3
# Independent loop enumeration for the GNSS loop tests.
# Input file 1: baselines, one per line "T1 T2 DX DY DZ DH" (DH "nan" when missing).
# Input file 2: loops as the program found them, one per line, corners in order.
# Output: "T a b c" per triangle (3-cliques of networkx, sorted names),
#         "Q a b c d" per 4-point set holding a 4-cycle (sorted names),
#         "V i DX DY DZ DS Ca DH" per variant of loop i of file 2, in nested
#         order (side 1 slowest), signed in the loop direction with numpy.
import sys, itertools
import networkx as nx
import numpy as np

base = []
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 6:
        base.append((f[0], f[1], np.array([float(f[2]), float(f[3]), float(f[4])]), float(f[5])))

G = nx.Graph()
for a, b, _, _ in base:
    if a != b:
        G.add_edge(a, b)

for c in nx.enumerate_all_cliques(G):
    if len(c) == 3:
        print("T", *sorted(c))
    elif len(c) > 3:
        break

quads = set()
for a in G.nodes:
    nb = sorted(G.neighbors(a))
    for b, c in itertools.combinations(nb, 2):
        for d in set(G.neighbors(b)) & set(G.neighbors(c)):
            if d != a:
                quads.add(tuple(sorted((a, b, c, d))))
for q in sorted(quads):
    print("Q", *q)

for i, line in enumerate(open(sys.argv[2])):
    corners = line.split()
    n = len(corners)
    sides = []
    for k in range(n):
        s, e = corners[k], corners[(k + 1) % n]
        meas = []
        for a, b, v, h in base:
            if a == s and b == e:
                meas.append((v, h))
            elif a == e and b == s:
                meas.append((-v, -h))
        sides.append(meas)
    for choice in itertools.product(*sides):
        vs = np.array([c[0] for c in choice])
        d = vs.sum(axis=0)
        ca = np.sqrt((vs ** 2).sum(axis=1)).sum()
        hs = [c[1] for c in choice]
        dh = float("nan") if any(np.isnan(h) for h in hs) else sum(hs)
        print("V", i, repr(d[0]), repr(d[1]), repr(d[2]), repr(float(np.linalg.norm(d))), repr(float(ca)), repr(dh))
