#!/usr/bin/python3
"""The dense numpy solution of a levelling network, timed.

Reads the network file of tests/network/levelling/levelling_reference.py,
forms the normal equations and prints the seconds numpy takes to solve them
("SOLVE <s>") and to invert them for the accuracy ("INVERT <s>").
"""
import sys
import time
import numpy as np

method, weighting = "constrained", "length"
points, order, obs = {}, [], []
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == "M":
        method = f[1]
    elif f[0] == "W":
        weighting = f[1]
    elif f[0] == "P":
        points[f[1]] = (float(f[2]), f[3] == "1")
        order.append(f[1])
    elif f[0] == "O":
        obs.append((f[1], f[2], float(f[3]), float(f[4])))
scale = 100.0
unknown = [p for p in order if not points[p][1]]
col = {p: k for k, p in enumerate(unknown)}
H0 = {p: points[p][0] * scale if points[p][1] else 0.0 for p in order}
n = len(unknown)
N = np.zeros((n, n))
u = np.zeros(n)
for a, b, dh, w in obs:
    p = 1000.0 / (w * 1000.0) if weighting == "length" else 1.0 / w
    l = H0[b] - H0[a] - dh * scale
    coef = [(col[a], -1.0)] if a in col else []
    if b in col:
        coef.append((col[b], 1.0))
    for i, ci in coef:
        u[i] += p * ci * l
        for j, cj in coef:
            N[i, j] += p * ci * cj
t = time.perf_counter()
x = np.linalg.solve(N, -u)
print("SOLVE %.6f" % (time.perf_counter() - t))
t = time.perf_counter()
Q = np.linalg.inv(N)
print("INVERT %.6f" % (time.perf_counter() - t))
