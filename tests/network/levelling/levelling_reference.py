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


class Network:
    def __init__(self, path):
        self.method, self.weighting = "constrained", "length"
        self.points, self.order, self.obs, self.unstable = {}, [], [], set()
        for line in open(path):
            f = line.split()
            if not f:
                continue
            if f[0] == "M":
                self.method = f[1]
            elif f[0] == "W":
                self.weighting = f[1]
            elif f[0] == "P":
                self.points[f[1]] = (float(f[2]), f[3] == "1")
                self.order.append(f[1])
            elif f[0] == "O":
                self.obs.append((f[1], f[2], float(f[3]), float(f[4])))
            elif f[0] == "U":
                self.unstable.add(f[1])
        self.scale = 100.0 if self.method == "constrained" else 1000.0
        self.fixed = [p for p in self.order if self.points[p][1]]
        free_all = self.method == "free" and len(self.fixed) > 1
        self.unknown = [p for p in self.order if free_all or not self.points[p][1]]
        self.col = {p: k for k, p in enumerate(self.unknown)}
        self.H0 = {p: self.points[p][0] * self.scale if self.points[p][1] else 0.0 for p in self.order}
        self.datum = np.zeros(len(self.unknown))
        if free_all:
            for q in self.fixed:
                if q not in self.unstable:
                    self.datum[self.col[q]] = 1.0

    def normal_equations(self):
        """N, [pl] and the rows (coefficients, l, p), line by line: a dense
        design matrix of a large network would cost more than the solution."""
        n = len(self.unknown)
        N = np.zeros((n, n))
        u = np.zeros(n)
        rows = []
        for a, b, dh, w in self.obs:
            p = 1000.0 / (w * 1000.0) if self.weighting == "length" else 1.0 / w
            l = self.H0[b] - self.H0[a] - dh * self.scale
            coef = [(self.col[a], -1.0)] if a in self.col else []
            if b in self.col:
                coef.append((self.col[b], 1.0))
            for i, ci in coef:
                u[i] += p * ci * l
                for j, cj in coef:
                    N[i, j] += p * ci * cj
            rows.append((coef, l, p))
        return N + 1000.0 * np.outer(self.datum, self.datum), u, rows


def main(path):
    net = Network(path)
    N, u, rows = net.normal_equations()
    col = net.col
    x = -np.linalg.solve(N, u)
    pvv = 1000.0 * float(net.datum @ x) ** 2
    for coef, l, p in rows:
        v = l + sum(c * x[i] for i, c in coef)
        pvv += p * v * v
    redundancy = len(net.obs) - (len(net.order) - 1 if net.method == "free" else len(net.unknown))
    m0 = np.sqrt(abs(pvv) / redundancy) / net.scale
    Q = np.linalg.inv(N)
    for p in net.order:
        h = net.H0[p] + (x[col[p]] if p in col else 0.0)
        print("H %s %.17g" % (p, h / net.scale))
    for p in net.unknown:
        print("MH %s %.17g" % (p, m0 * np.sqrt(Q[col[p], col[p]])))
    for r, (a, b, dh, w) in enumerate(net.obs):
        q = 0.0
        if a in col:
            q += Q[col[a], col[a]]
        if b in col:
            q += Q[col[b], col[b]]
        if a in col and b in col:
            q -= 2 * Q[col[a], col[b]]
        print("MD %d %.17g" % (r + 1, m0 * np.sqrt(abs(q))))
    print("PVV %.17g" % pvv)
    print("M0 %.17g" % m0)


if __name__ == "__main__":
    main(sys.argv[1])
