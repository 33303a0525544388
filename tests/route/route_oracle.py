"""Independent checks of the route geometry.

fresnel <A2> <l>...          : x(l), y(l) of the clothoid A² from scipy.special.fresnel
route <file>                 : the largest distance between the stakes of the file and
                               the route integrated from its curvature diagram

The route file holds "start <ch>", "point <X> <Y>" for the start point, one
"apex <X> <Y> <R> <L>" per apex, "end <X> <Y>", then "stake <L> <X> <Y> <XL> <YL> <XR> <YR>"
lines. X north, Y east, azimuths clockwise from north. Only numpy and scipy
are used: the tangent lengths come from the exact clothoid, the positions
from quadrature of the heading.
"""
import sys
import numpy as np
from scipy.special import fresnel
from scipy.integrate import quad


def clothoid(A2, l):
    a = np.sqrt(A2 * np.pi)
    S, C = fresnel(l / a)
    return a * C, a * S


def azimuth(p, q):
    return np.arctan2(q[1] - p[1], q[0] - p[0]) % (2 * np.pi)


def heading(h, k0, k1, length):
    """The heading u metres into an element whose curvature runs from k0 to k1."""
    return lambda u: h + k0 * u + (k1 - k0) * u * u / (2 * length)


def advance(head, u):
    dx = quad(lambda v: np.cos(head(v)), 0, u, epsabs=1e-12, epsrel=1e-13, limit=200)[0]
    dy = quad(lambda v: np.sin(head(v)), 0, u, epsabs=1e-12, epsrel=1e-13, limit=200)[0]
    return np.array([dx, dy])


def route_check(path):
    start = 0.0
    apexes = []
    stakes = []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "start":
                start = float(w[1])
            elif w[0] in ("point", "end"):
                apexes.append((float(w[1]), float(w[2]), 0.0, 0.0))
            elif w[0] == "apex":
                apexes.append(tuple(float(v) for v in w[1:5]))
            elif w[0] == "stake":
                stakes.append([float(v) for v in w[1:8]])
    # Elements (length, curvature at start, curvature at end), signed: + right.
    elements = []
    prev_T = 0.0
    for i in range(1, len(apexes) - 1):
        p0, p1, p2 = apexes[i - 1], apexes[i], apexes[i + 1]
        a_in = azimuth(p0, p1)
        a_out = azimuth(p1, p2)
        turn = (a_out - a_in + np.pi) % (2 * np.pi) - np.pi
        alpha = abs(turn)
        sign = 1.0 if turn > 0 else -1.0
        R, L = p1[2], p1[3]
        if L > 0:
            xL, yL = clothoid(R * L, L)
            tau = L / (2 * R)
            t = xL - R * np.sin(tau)
            p = yL - R * (1 - np.cos(tau))
            T = np.tan(alpha / 2) * (R + p) + t
        else:
            T = R * np.tan(alpha / 2)
        d01 = np.hypot(p1[0] - p0[0], p1[1] - p0[1])
        elements.append((d01 - prev_T - T, 0.0, 0.0))
        if L > 0:
            elements.append((L, 0.0, sign / R))
            elements.append((R * alpha - L, sign / R, sign / R))
            elements.append((L, sign / R, 0.0))
        else:
            elements.append((R * alpha, sign / R, sign / R))
        prev_T = T
    pe, pl = apexes[-1], apexes[-2]
    elements.append((np.hypot(pe[0] - pl[0], pe[1] - pl[1]) - prev_T, 0.0, 0.0))

    # Heading and position at the start of every element.
    heading0 = azimuth(apexes[0], apexes[1])
    starts = []
    s0, h, pos = 0.0, heading0, np.array(apexes[0][:2])
    for length, k0, k1 in elements:
        starts.append((s0, h, pos.copy(), length, k0, k1))
        head = heading(h, k0, k1, length)
        pos = pos + advance(head, length)
        h = head(length)
        s0 += length

    worst = 0.0
    for L, X, Y, XL, YL, XR, YR in stakes:
        s = L - start
        e = max(i for i, st in enumerate(starts) if st[0] <= s + 1e-9)
        es, eh, ep, length, k0, k1 = starts[e]
        u = s - es
        head = heading(eh, k0, k1, length)
        c = ep + advance(head, u)
        hh = head(u)
        left = c + 50.0 * np.array([np.cos(hh - np.pi / 2), np.sin(hh - np.pi / 2)])
        right = c + 50.0 * np.array([np.cos(hh + np.pi / 2), np.sin(hh + np.pi / 2)])
        for a, b in ((c, (X, Y)), (left, (XL, YL)), (right, (XR, YR))):
            worst = max(worst, float(np.hypot(a[0] - b[0], a[1] - b[1])))
    print("%.9f %d" % (worst, len(stakes)))


if __name__ == "__main__":
    if sys.argv[1] == "fresnel":
        A2 = float(sys.argv[2])
        for l in sys.argv[3:]:
            x, y = clothoid(A2, float(l))
            print("%.12f %.12f" % (x, y))
    else:
        route_check(sys.argv[2])
