#!/usr/bin/python3
"""Dense reference of a free (or constrained) plane network, with numpy.

Input (argv[1]), one record per line:
  P <number> <x> <y> <kind> <theta>   kind: 0 new, 1 base point (free) or
                                      fixed point (constrained); theta: the
                                      base point's direction (rad)
  MODE <position|direction|constrained> <iterate 0|1>
  A <left> <middle> <right> <measured seconds> <weight>
  D <from> <to> <measured metres> <weight>
  Z <from> <to> <measured seconds> <weight>
Free networks: every point unknown; each Gauss-Newton step is the
least-squares step subject to the datum conditions on the base points
(shifts, rotation, and scale without distances; by positions, or projected
on each base point's direction), as exact constraints (the bordered system).
With every point a base point located by positions, distances measured and
no azimuth the step is the minimum-norm one, -pinv(N) b (an azimuth makes
the rotation condition a constraint of its own). Without iteration (a design) the cofactors are
those at the given coordinates.
Output: "X <number> <x> <y> <qxx> <qyy>" per unknown point, "PVV <pvv>",
"R <redundancy>", and "S <a> <b> <qS> <qA>" (the cofactor quadratic forms
of the side length and azimuth) for every pair sharing an observation.
"""
import sys
import numpy as np

RHO = 206264.806247096363
pts, obs, mode, iterate = {}, [], "position", True
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == "P":
        pts[int(f[1])] = [float(f[2]), float(f[3]), int(f[4]), float(f[5])]
    elif f[0] == "MODE":
        mode, iterate = f[1], f[2] == "1"
    else:
        obs.append((f[0], [int(v) for v in f[1:-2]], float(f[-2]), float(f[-1])))

free = mode != "constrained"
unknown = sorted(p for p in pts if free or pts[p][2] == 0)
col = {p: 2 * k for k, p in enumerate(unknown)}
u = 2 * len(unknown)
x = {p: np.array(pts[p][:2]) for p in pts}
base = [p for p in sorted(pts) if pts[p][2] == 1]
if free and not base:
    sys.exit("a free network needs base points")
has_distance = any(o[0] == "D" for o in obs)
has_azimuth = any(o[0] == "Z" for o in obs)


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

        def dgrad(a, b):
            d = x[b] - x[a]
            return RHO * np.array([-d[1], d[0]]) / (d @ d)

        if kind == "D":
            a, b = ids
            d = x[b] - x[a]
            s = np.hypot(*d)
            put(a, -d / s)
            put(b, d / s)
            l[r] = s - val
        elif kind == "Z":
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


def datum():
    """The condition rows on the coordinates centred on the base points."""
    c = np.mean([x[p] for p in base], axis=0)
    X = {p: x[p] - c for p in pts}
    R = np.sqrt(sum(X[p] @ X[p] for p in base))
    kinds = [1, 2, 3] + ([4] if not has_distance else [])
    rows = []
    for k in kinds:
        if k >= 3 and R == 0:
            continue
        d = np.zeros(u)
        for p in base:
            i = col[p]
            Xp, Yp = X[p]
            if mode == "position":
                d[i:i + 2] = {1: (1 / np.sqrt(len(base)), 0), 2: (0, 1 / np.sqrt(len(base))),
                              3: (Yp / R, -Xp / R), 4: (Xp / R, Yp / R)}[k]
            else:
                s, co = np.sin(pts[p][3]), np.cos(pts[p][3])
                U, V = Xp * co + Yp * s, Xp * s - Yp * co
                d[i:i + 2] = {1: (s * s, -s * co), 2: (-s * co, co * co),
                              3: (U * s / R, -U * co / R), 4: (V * s / R, -V * co / R)}[k]
        rows.append(d)
    return np.array(rows), len(kinds)


def cofactors(N):
    """Q and the step operator: pinv, the bordered inverse, or the inverse."""
    if not free:
        return np.linalg.inv(N)
    D, _ = datum()
    # The conditions are then exactly the datum defect (shifts and rotation).
    if mode == "position" and len(base) == len(pts) and has_distance and not has_azimuth:
        return np.linalg.pinv(N)
    m = D.shape[0]
    K = np.block([[N, D.T], [D, np.zeros((m, m))]])
    return np.linalg.pinv(K)[:u, :u]


w = np.array([o[3] for o in obs])
for it in range(100 if iterate else 0):
    A, l = design()
    N = (A.T * w) @ A
    dx = -cofactors(N) @ ((A.T * w) @ l)
    for p in unknown:
        x[p] = x[p] + dx[col[p]:col[p] + 2]
    if np.max(np.abs(dx)) < 1e-11:
        break
A, l = design()
N = (A.T * w) @ A
Q = cofactors(N)
d_count = datum()[1] if free else 0
print("PVV %.17g" % (l @ (w * l)))
print("R %d" % (len(obs) - u + d_count))
for p in unknown:
    c = col[p]
    print("X %d %.10f %.10f %.17g %.17g" % (p, x[p][0], x[p][1], Q[c, c], Q[c + 1, c + 1]))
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
    print("S %d %d %.17g %.17g" % (a, b, f @ Q @ f, g @ Q @ g))
