#!/usr/bin/python3
"""Dense least-squares reference of a plane network, with numpy.

Input (argv[1]), one record per line:
  P <number> <x> <y> <fixed 0|1>
  A <left> <middle> <right> <measured seconds> <weight>
  D <from> <to> <measured metres> <weight>
  Z <from> <to> <measured seconds> <weight>
Output: "X <number> <x> <y> <mx> <my>" per new point, "M0 <m0>", and
"S <a> <b> <mS> <mA>" for every pair of points that share an observation.
"""
import sys
import numpy as np

RHO = 206264.806247096363
pts, obs = {}, []
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == "P":
        pts[int(f[1])] = [float(f[2]), float(f[3]), f[4] == "1"]
    else:
        obs.append((f[0], [int(v) for v in f[1:-2]], float(f[-2]), float(f[-1])))

new = sorted(p for p in pts if not pts[p][2])
col = {p: 2 * k for k, p in enumerate(new)}
u = 2 * len(new)
x = {p: np.array(pts[p][:2]) for p in pts}


def az(a, b):
    d = x[b] - x[a]
    return np.arctan2(d[1], d[0]) % (2 * np.pi)


def wrap(s):
    return (s + 648000.0) % 1296000.0 - 648000.0


def design():
    A = np.zeros((len(obs), u))
    l = np.zeros(len(obs))
    for r, (kind, ids, val, _) in enumerate(obs):
        def put(p, g):
            if p in col:
                A[r, col[p]] += g[0]
                A[r, col[p] + 1] += g[1]
        if kind == "D":
            a, b = ids
            d = x[b] - x[a]
            s = np.hypot(*d)
            put(a, -d / s)
            put(b, d / s)
            l[r] = s - val
        else:
            def dgrad(a, b):
                d = x[b] - x[a]
                q = d @ d
                return RHO * np.array([-d[1], d[0]]) / q  # d(az a->b)/d(b)
            if kind == "Z":
                a, b = ids
                g = dgrad(a, b)
                put(a, -g)
                put(b, g)
                l[r] = wrap(az(a, b) * RHO - val)
            else:
                L, M, R = ids
                gr, gl = dgrad(M, R), dgrad(M, L)
                put(R, gr)
                put(L, -gl)
                put(M, -gr + gl)
                l[r] = wrap(((az(M, R) - az(M, L)) % (2 * np.pi)) * RHO - val)
    return A, l


w = np.array([o[3] for o in obs])
previous = np.inf
for it in range(50):
    A, l = design()
    N = (A.T * w) @ A
    dx = -np.linalg.solve(N, (A.T * w) @ l)
    for p in new:
        x[p] = x[p] + dx[col[p]:col[p] + 2]
    step = np.max(np.abs(dx))
    # Converged, or down to the rounding of the coordinates.
    if step < 1e-11 or (step < 1e-8 and step >= previous):
        break
    previous = step
A, l = design()
N = (A.T * w) @ A
Q = np.linalg.inv(N)
m0 = np.sqrt(l @ (w * l) / (len(obs) - u))
print("M0 %.15g" % m0)
for p in new:
    c = col[p]
    print("X %d %.10f %.10f %.15g %.15g" % (p, x[p][0], x[p][1], m0 * np.sqrt(Q[c, c]), m0 * np.sqrt(Q[c + 1, c + 1])))
pairs = set()
for kind, ids, _, _ in obs:
    for i in ids:
        for j in ids:
            if i < j and (kind != "A" or ids[1] in (i, j)):
                pairs.add((i, j))
for a, b in sorted(pairs):
    d = x[b] - x[a]
    s = np.hypot(*d)
    c, sn = d / s
    f = np.zeros(u)
    g = np.zeros(u)
    for p, sign in ((a, -1), (b, 1)):
        if p in col:
            f[col[p]:col[p] + 2] = sign * np.array([c, sn])
            g[col[p]:col[p] + 2] = sign * RHO * np.array([-sn, c]) / s
    print("S %d %d %.15g %.15g" % (a, b, m0 * np.sqrt(f @ Q @ f), m0 * np.sqrt(g @ Q @ g)))
