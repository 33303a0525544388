"""Roads of the plane network page ("Bình sai mặt bằng") with the network data builder: a network
the builder makes from coordinates and a typed figure, adjusted from the page and judged against
the points it came from and an independent least squares of the written file; and a coordinate
list ".xyh" opened with Ctrl+O on the page, which goes to the builder and leaves the network
document, its a-priori errors and its side files as they were."""
import math
import os

import numpy as np

from roadlib import DrawingPage, Fail, num, read_text, road
from road_plane_foreign import sections

PAGE = 'Bình sai mặt bằng'
BUILDER = 'TÍNH CHUYỂN TỌA ĐỘ X Y THÀNH TỆP SỐ LIỆU BSMB'

# The builder's network: 3 known and 4 new points, no angle at a known point, 6 angles and 8
# sides (left, station, right; from, to).
KNOWN = {'A': (2326500.0, 585500.0), 'B': (2326800.0, 586300.0), 'C': (2325700.0, 586400.0)}
NEW = {'N1': (2326300.0, 585900.0), 'N2': (2326550.0, 586150.0), 'N3': (2326050.0, 586250.0),
       'N4': (2325900.0, 585750.0)}
ANGLES = [('A', 'N1', 'N2'), ('N1', 'N2', 'B'), ('N2', 'N3', 'C'), ('N3', 'N4', 'A'), ('N4', 'N1', 'N3'),
          ('B', 'N2', 'N1')]
SIDES = [('A', 'N1'), ('N1', 'N2'), ('N2', 'B'), ('N2', 'N3'), ('N3', 'C'), ('N3', 'N4'), ('N4', 'A'),
         ('N1', 'N3')]


def write_tnmb(path):
    lines = []
    for name, (x, y) in list(KNOWN.items()) + list(NEW.items()):
        lines.append('\t'.join([name, '%.3f' % x, '%.3f' % y, '0.000'] + (['*'] if name in KNOWN else [])))
    lines.append('Goc')
    lines += ['\t'.join(a) for a in ANGLES]
    lines.append('Canh')
    lines += ['\t'.join(s) for s in SIDES]
    with open(path, 'w', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')


def ini_keys(path):
    keys = {}
    if os.path.exists(path):
        for line in read_text(path).splitlines():
            k, sep, v = line.partition('=')
            if sep:
                keys[k.strip()] = v.strip()
    return keys


def dms(v):
    """Packed DDDMMSS.s to radians."""
    v = float(v)
    d = int(v // 10000)
    m = int((v - d * 10000) // 100)
    return math.radians(d + m / 60 + (v - d * 10000 - m * 100) / 3600)


def az(p, q):
    return math.atan2(q[1] - p[1], q[0] - p[0]) % (2 * math.pi)


R_EARTH = 6371000.0
K0 = 0.9999  # the VN-2000 3-degree zone the builder's side file names ("Caichinhcanhtheo KTtruc=1")


def grid_scale(P, Q):
    """A side's scale on the transverse Mercator plane at its mean offset from the meridian."""
    ym = (P[1] + Q[1]) / 2 - 500000.0
    return K0 * (1 + ym * ym / (2 * R_EARTH ** 2))


def arc_to_chord(P, Q):
    """The arc-to-chord correction (rad) of the direction P -> Q, y from the false easting."""
    return (P[0] - Q[0]) * (2 * (P[1] - 500000.0) + (Q[1] - 500000.0)) / (6 * R_EARTH ** 2)


def least_squares(known, angles, sides, start, k_of, chord=lambda s, l, r: 0.0):
    """The new points by Gauss-Newton from `start`: angles (back, station, fore, radians; less
    chord(station, back, fore) on the grid) and sides (from, to, metres; times k_of(p, q) on the
    grid), known points fixed."""
    names = sorted(start)
    idx = {p: i for i, p in enumerate(names)}
    X = np.array([c for p in names for c in start[p]], dtype=float)

    def at(p):
        return (X[2 * idx[p]], X[2 * idx[p] + 1]) if p in idx else known[p]

    for _ in range(20):
        A, L, W = [], [], []
        for b, s, f, ang in angles:
            row = np.zeros(len(X))
            for p, q, sign in ((s, f, 1), (s, b, -1)):
                P, Q = at(p), at(q)
                dx, dy = Q[0] - P[0], Q[1] - P[1]
                r2 = dx * dx + dy * dy
                if q in idx:
                    row[2 * idx[q]] += sign * -dy / r2
                    row[2 * idx[q] + 1] += sign * dx / r2
                if p in idx:
                    row[2 * idx[p]] += sign * dy / r2
                    row[2 * idx[p] + 1] += sign * -dx / r2
            calc = (az(at(s), at(f)) - az(at(s), at(b))) % (2 * math.pi)
            A.append(row)
            L.append((ang - chord(at(s), at(b), at(f)) - calc + math.pi) % (2 * math.pi) - math.pi)
            W.append((206264.806 / 5.0) ** 2)
        for a, b, d in sides:
            P, Q = at(a), at(b)
            dx, dy = Q[0] - P[0], Q[1] - P[1]
            r = math.hypot(dx, dy)
            row = np.zeros(len(X))
            if b in idx:
                row[2 * idx[b]] += dx / r
                row[2 * idx[b] + 1] += dy / r
            if a in idx:
                row[2 * idx[a]] -= dx / r
                row[2 * idx[a] + 1] -= dy / r
            A.append(row)
            L.append(d * k_of(P, Q) - r)
            W.append(1 / 0.005 ** 2)
        A, L, Wm = np.array(A), np.array(L), np.diag(W)
        dX = np.linalg.solve(A.T @ Wm @ A, A.T @ Wm @ L)
        X += dX
        if np.max(np.abs(dX)) < 1e-7:
            break
    return {p: at(p) for p in names}


def result_points(path):
    """name -> (X, Y) of an ".xyh" result: name, X, Y, ... per line."""
    out = {}
    for line in read_text(path).splitlines():
        f = line.split()
        if len(f) >= 3 and num(f[1]) is not None and num(f[2]) is not None:
            out[f[0].upper()] = (num(f[1]), num(f[2]))
    return out


def open_builder(r, path):
    """"Tính ngược" > "Tạo số liệu BSMB từ tệp tọa độ XYH" on the page's ribbon: with the builder's
    table empty it asks for the file first; then the builder in front."""
    r.page(PAGE)
    before = r.dialog_keys()
    DrawingPage(r).ribbon_menu('Tính ngược', 'Tạo số liệu BSMB từ tệp tọa độ XYH')
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('"Tạo số liệu BSMB từ tệp tọa độ XYH" asks for no file')
    r.fill_file_dialog(d, path)
    w = r.window(BUILDER, 8)
    if w is None:
        raise Fail('the builder "%s" does not show' % BUILDER)
    r.sleep(0.8)
    return w


@road('plane_builder_network_adjusts')
def plane_builder_network_adjusts(r):
    src = os.path.join(r.work, 'luoi_tn.tnmb')
    write_tnmb(src)
    r.start()
    w = open_builder(r, src)
    b = r.find(w, role=['push button', 'toggle button'], name='Tạo tệp BSMB')
    if b is None:
        raise Fail('the builder shows no "Tạo tệp BSMB"')
    r.note_boxes('"Tạo tệp BSMB"', r.answered(lambda: r.press(b), 2))
    mb = os.path.join(r.work, 'luoi_tn.mb')
    if not r.wait_until('the written network', lambda: os.path.exists(mb), 8):
        raise Fail('"Tạo tệp BSMB" wrote no luoi_tn.mb')
    if not r.wait_until('the network on the page', lambda: 'luoi_tn' in r.title(), 8):
        raise Fail('the page did not open luoi_tn.mb (title "%s")' % r.title())
    r.main_active()
    run = r.button('Bình sai', timeout=4)
    if run is None:
        raise Fail('the page\'s ribbon shows no "Bình sai"')
    boxes = r.answered(lambda: r.press(run), 3, words=('Không', 'No', 'Đồng ý', 'OK'), rounds=4)
    xyh = os.path.join(r.work, 'luoi_tn.xyh')
    if not r.wait_until('the adjusted coordinates', lambda: os.path.exists(xyh), 20):
        r.shot('after-run')
        raise Fail('"Bình sai" wrote no luoi_tn.xyh%s' % (' (it said: %s)' % ' / '.join(b[:300] for b in boxes)
                                                        if boxes else ''))
    r.note_boxes('"Bình sai"', boxes)
    got = result_points(xyh)

    # The file's own observations, adjusted by numpy: the grid scale of its distances is the
    # written side over the plane side of the points it came from.
    s = sections(mb)
    known = {f[0].upper(): (num(f[1]), num(f[2])) for f in s.get('td', []) if len(f) >= 3}
    angles = [(f[0].upper(), f[1].upper(), f[2].upper(), dms(f[3])) for f in s.get('g', []) if len(f) >= 4]
    sides = [(f[0].upper(), f[1].upper(), num(f[2])) for f in s.get('c', []) if len(f) >= 3]
    if sorted(known) != sorted(KNOWN) or len(angles) != len(ANGLES) or len(sides) != len(SIDES):
        raise Fail('luoi_tn.mb holds %d known points, %d angles and %d sides, not 3, 6 and 8'
                   % (len(known), len(angles), len(sides)))
    start = {p: (x + 3.0, y - 2.0) for p, (x, y) in NEW.items()}
    ref = least_squares(known, angles, sides, start, grid_scale,
                        lambda S, L, R: arc_to_chord(S, L) - arc_to_chord(S, R))
    problems = []
    for p, (x, y) in NEW.items():
        if p not in got:
            problems.append('%s missing' % p)
            continue
        gx, gy = got[p]
        rx, ry = ref[p]
        if abs(gx - rx) > 0.002 or abs(gy - ry) > 0.002:
            problems.append('%s at %.4f %.4f, numpy %.4f %.4f' % (p, gx, gy, rx, ry))
        if abs(gx - x) > 0.01 or abs(gy - y) > 0.01:
            problems.append('%s at %.4f %.4f, the builder\'s point %.3f %.3f' % (p, gx, gy, x, y))
    if problems:
        raise Fail('luoi_tn.xyh: ' + '; '.join(problems))
    worst = max(max(abs(got[p][0] - ref[p][0]), abs(got[p][1] - ref[p][1])) for p in NEW)
    return ('the builder\'s network of 3 known and 4 new points (no angle at a known point) written by '
            '"Tạo tệp BSMB" and adjusted with "Bình sai": luoi_tn.xyh within %.1f mm of numpy\'s least '
            'squares of luoi_tn.mb and within 10 mm of the builder\'s points' % (worst * 1000))


XYH = [('N1', 2326300.0, 585900.0, False), ('N2', 2326550.0, 586150.0, False), ('N3', 2326050.0, 586250.0, False),
       ('N4', 2325900.0, 585750.0, False), ('A', 2326500.0, 585500.0, True), ('B', 2326800.0, 586300.0, True),
       ('C', 2325700.0, 586400.0, True)]


def write_xyh(path):
    """A coordinate list as the adjustment writes it: name, X, Y, H, a "*" on the known points."""
    with open(path, 'w', newline='') as f:
        for n, x, y, k in XYH:
            f.write('%s   %.3f  %.3f     0.000%s\r\n' % (n, x, y, ' *' if k else ''))


def builder_save_as(r, w, path):
    """The builder's "Ghi tệp" menu (the arrow of the button) > "Ghi tệp sang tên khác", the name
    typed into its dialog."""
    b = r.find(w, role=['push button', 'toggle button'], name='Ghi tệp')
    if b is None:
        raise Fail('the builder shows no "Ghi tệp"')
    x, y, bw, bh = r.extents(b)
    r.click_xy(x + bw - 5, y + bh / 2)
    from roadlib import shown_menu_item
    it = r.wait_until('"Ghi tệp sang tên khác"', lambda: shown_menu_item(r, 'Ghi tệp sang tên khác'), 4)
    if it is None:
        r.key('Escape')
        raise Fail('the builder\'s "Ghi tệp" offers no "Ghi tệp sang tên khác"')
    before = r.dialog_keys()
    r.press(it)
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('"Ghi tệp sang tên khác" asks for no name')
    r.fill_file_dialog(d, path)
    r.answer(before, timeout=1.5)
    if not r.wait_file_change(path, None, 8):
        raise Fail('"Ghi tệp sang tên khác" wrote no %s' % os.path.basename(path))


@road('plane_xyh_ctrl_o_goes_to_the_builder')
def plane_xyh_ctrl_o_goes_to_the_builder(r):
    xyh = os.path.join(r.work, 'toado.xyh')
    write_xyh(xyh)
    with open(xyh, 'rb') as f:
        xyh_bytes = f.read()
    r.start()
    r.page(PAGE)
    r.open_file(xyh)
    w = r.window(BUILDER, 6)
    if w is None:
        r.note_boxes('Ctrl+O of toado.xyh', r.answer(r.dialog_keys() and [], timeout=1.0))
    problems = []
    if w is None:
        problems.append('the builder did not show the list')
    else:
        listed = os.path.join(r.work, 'danh_sach.tnmb')
        builder_save_as(r, w, listed)
        rows = [l.split('\t') for l in read_text(listed).splitlines() if l.strip()]
        got = [(f[0], num(f[1]), num(f[2]), len(f) > 4 and f[4] == '*') for f in rows if len(f) >= 3]
        want = [(n, x, y, k) for n, x, y, k in XYH]
        if got != want:
            problems.append('the builder holds %s, not the list %s' % (got, want))
        # closed (Esc), as the builder is a window of the main one
        r.xdo('search', '--onlyvisible', '--name', BUILDER, 'windowactivate', '--sync', '%1')
        r.key('Escape')
        r.wait_until('the builder closed', lambda: r.window(BUILDER, 0.5) is None, 5)
        r.sleep(0.6)
    # The page's own document, saved under a new name: as it was before the open.
    saved = os.path.join(r.work, 'sau.mb')
    r.save_as(saved)
    s = sections(saved)
    ini = ini_keys(os.path.join(r.work, 'sau.ini'))
    if s.get('td'):
        problems.append('the saved network holds known points %s' % s['td'])
    name = ini.get('Tencongtrinh', '')
    if any(n in name for n, _, _, _ in XYH[:2]):
        problems.append('its project name is "%s", a line of the list' % name)
    for key, want in (('Saisogoc', '5.0'), ('Saisocanh_a', '0.3'), ('Saisocanh_b', '0.2')):
        if ini.get(key) != want:
            problems.append('its %s is "%s", not the page\'s "%s"' % (key, ini.get(key), want))
    if os.path.exists(os.path.join(r.work, 'toado.ini')):
        problems.append('a side file toado.ini was written beside the list')
    with open(xyh, 'rb') as f:
        if f.read() != xyh_bytes:
            problems.append('toado.xyh changed on disk')
    if problems:
        raise Fail('Ctrl+O of toado.xyh on the plane page: ' + '; '.join(problems))
    return ('Ctrl+O of toado.xyh on the plane page showed the builder with its 7 points (saved as danh_sach.tnmb, '
            'the 3 known marked); the page\'s network saved as sau.mb kept a project name of no list line, its empty known points and '
            'its a-priori errors 5.0", 0.3 cm, 0.2 ppm; no toado.ini, toado.xyh unchanged')
