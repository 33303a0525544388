#!/usr/bin/python3
"""Dense least-squares reference of a levelling network, with numpy.

Input (argv[1]), one record per line:
  M constrained|free          the method
  W length|setups             weights 1000/L (L in metres) or 1/N
  P <name> <height m> <0|1>   a point; 1: fixed (constrained) or base (free)
  O <from> <to> <dh m> <L km or N>
  U <name>                    a base point left out of the datum (free)
Units as the adjustment computes: centimetres (constrained), millimetres
(free). The free network with two or more base points has every point
unknown and the datum "sum of the corrections of the stable base points = 0"
as a pseudo-observation of weight 1000.
Output (metres): "H <name> <height>", "MH <name> <error>" per unknown,
"MD <i> <error>" per observation, "PVV <pvv>" (cm^2 or mm^2), "M0 <m0>".
"""
import sys
import numpy as np

method, weighting = "constrained", "length"
points, order, obs, unstable = {}, [], [], set()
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
    elif f[0] == "U":
        unstable.add(f[1])

scale = 100.0 if method == "constrained" else 1000.0
fixed = [p for p in order if points[p][1]]
free_all = method == "free" and len(fixed) > 1
unknown = [p for p in order if free_all or not points[p][1]]
col = {p: k for k, p in enumerate(unknown)}
H0 = {p: points[p][0] * scale if points[p][1] else 0.0 for p in order}

m, n = len(obs), len(unknown)
# The normal equations line by line (a dense design matrix of a large network
# would cost more than the solution).
N = np.zeros((n, n))
u = np.zeros(n)
rows = []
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
    rows.append((coef, l, p))
s = np.zeros(n)
if free_all:
    for q in fixed:
        if q not in unstable:
            s[col[q]] = 1.0
    N = N + 1000.0 * np.outer(s, s)
x = -np.linalg.solve(N, u)
pvv = 1000.0 * float(s @ x) ** 2
for coef, l, p in rows:
    v = l + sum(c * x[i] for i, c in coef)
    pvv += p * v * v
redundancy = m - (len(order) - 1 if method == "free" else n)
m0 = np.sqrt(abs(pvv) / redundancy)
Q = np.linalg.inv(N)
to_m = 1.0 / scale
m0_m = m0 * to_m
for p in order:
    h = H0[p] + (x[col[p]] if p in col else 0.0)
    print("H %s %.17g" % (p, h * to_m))
for p in unknown:
    print("MH %s %.17g" % (p, m0_m * np.sqrt(Q[col[p], col[p]])))
for r, (a, b, dh, w) in enumerate(obs):
    q = 0.0
    if a in col:
        q += Q[col[a], col[a]]
    if b in col:
        q += Q[col[b], col[b]]
    if a in col and b in col:
        q -= 2 * Q[col[a], col[b]]
    print("MD %d %.17g" % (r + 1, m0_m * np.sqrt(abs(q))))
print("PVV %.17g" % pvv)
print("M0 %.17g" % m0_m)
