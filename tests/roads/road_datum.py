"""Roads of the datum windows.

The common-point window ("BẢNG TỌA ĐỘ SONG TRÙNG", the drawing page's "Chuyển bản vẽ, Google
Earth" > "Chuyển các hệ tọa độ phẳng"), placed clear of the ribbon: a ".sl" of common points
opened with "Mở", a point typed into the grid, the table saved with "Lưu tên khác" and fitted with
"Tính chuyển"; the saved table must hold every point and the typed one, and the report's
parameters, errors and residuals must be those of a least squares done here (numpy). A number
typed wrong is refused at Enter and by the run, an empty file by "Mở", each with its message read,
and nothing typed is lost.

The conversion page ("Chuyển tọa độ"): VN2000 plane points of a file and one typed, on a 3° zone
of a province's meridian, converted to WGS-84 latitude and longitude; the saved job holds every
point, its result file agrees with PROJ's cs2cs, and the job reopened in a new start converts the
same."""
import math
import os
import re
import subprocess

import ezdxf
import numpy as np

from roadlib import DrawingPage, Fail, aside, num, read_text, road

DRAWING_PAGE = 'Bình đồ'
WINDOW = 'BẢNG TỌA ĐỘ SONG TRÙNG'

# Common points: system 1 (X north, Y east) and system 2 by a similarity with a small
# rotation, a scale and a shift, and a few millimetres of misfit each.
SYS1 = [('M1', 2323100.250, 585200.125), ('M2', 2323480.500, 585310.750), ('M3', 2323350.000, 585720.375),
        ('M4', 2322990.875, 585640.000)]
TYPED = ('M5', 2323200.000, 585450.000)
MISFIT = [(0.004, -0.003), (-0.002, 0.005), (0.003, 0.001), (-0.005, -0.002), (0.001, -0.004)]


def to_system2(i, x, y):
    a, m = math.radians(12.5 / 3600), 1.0000125
    dx, dy = x - 2323000, y - 585000
    return (1000.0 + m * (math.cos(a) * dx - math.sin(a) * dy) + MISFIT[i][0],
            2000.0 + m * (math.cos(a) * dy + math.sin(a) * dx) + MISFIT[i][1])


def points():
    out = []
    for i, (n, x, y) in enumerate(SYS1 + [TYPED]):
        x2, y2 = to_system2(i, x, y)
        out.append((n, x, y, round(x2, 3), round(y2, 3)))
    return out


def helmert(pts):
    """The least-squares similarity of system 1 onto system 2, about the centroid of system 1:
    X2 = Xo + C dX - D dY, Y2 = Yo + C dY + D dX; its unknowns, residuals (fitted minus given)
    and unit-weight error."""
    P = np.array([p[1:] for p in pts], dtype=float)
    xt, yt = P[:, 0].mean(), P[:, 1].mean()
    dX, dY = P[:, 0] - xt, P[:, 1] - yt
    n = len(pts)
    A = np.zeros((2 * n, 4))
    b = np.zeros(2 * n)
    A[0::2] = np.column_stack([np.ones(n), np.zeros(n), dX, -dY])
    A[1::2] = np.column_stack([np.zeros(n), np.ones(n), dY, dX])
    b[0::2], b[1::2] = P[:, 2], P[:, 3]
    u, *_ = np.linalg.lstsq(A, b, rcond=None)
    v = A @ u - b
    m0 = math.sqrt(float(v @ v) / (2 * n - 4))
    Q = np.linalg.inv(A.T @ A)
    C, D = u[2], u[3]
    m2 = C * C + D * D
    # the rotation's and the scale's errors from those of C and D, the rotation's in seconds
    q_phi = (D * D * Q[2, 2] - 2 * C * D * Q[2, 3] + C * C * Q[3, 3]) / (m2 * m2)
    q_m = (C * C * Q[2, 2] + 2 * C * D * Q[2, 3] + D * D * Q[3, 3]) / m2
    err = [m0 * math.sqrt(Q[0, 0]), m0 * math.sqrt(Q[1, 1]), m0 * math.sqrt(q_phi) * 180 * 3600 / math.pi,
           m0 * math.sqrt(q_m)]
    return u, v[0::2], v[1::2], m0, err


def write_sl(path, pts):
    with open(path, 'w', newline='', encoding='utf-8') as f:
        for i, (n, x, y, x2, y2) in enumerate(pts):
            f.write('%d\t%s\t%.3f\t%.3f\t%.3f\t%.3f\r\n' % (i + 1, n, x, y, x2, y2))


def write_drawing(path):
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    # x east, y north
    msp.add_line((585200.125, 2323100.250), (585310.750, 2323480.500))
    msp.add_line((585720.375, 2323350.000), (585640.000, 2322990.875))
    doc.saveas(path)


def window(r):
    w = r.window(WINDOW, 8)
    if w is None:
        raise Fail('"Chuyển các hệ tọa độ phẳng" shows no window "%s"' % WINDOW)
    r.sleep(0.6)
    return w


def open_window(r):
    """The window from the drawing page's ribbon: it must leave the page tabs and the ribbon's
    buttons in reach (the window stays on top of the main window)."""
    DrawingPage(r).ribbon_menu('Chuyển bản vẽ, Google Earth', 'Chuyển các hệ tọa độ phẳng')
    w = window(r)
    # the window's place: that of what it shows (its own node gives none)
    parts = [r.extents(n) for n in r.findall(w, role=['tool bar', 'table', 'push button'], maxn=20, into=False)]
    if not parts:
        raise Fail('the window "%s" shows nothing' % WINDOW)
    wx, wy = min(p[0] for p in parts), min(p[1] for p in parts)
    ww, wh = max(p[0] + p[2] for p in parts) - wx, max(p[1] + p[3] for p in parts) - wy
    covered = []
    for n in r.findall(r.mw(), role='page tab', maxn=20) + [r.button('Chuyển bản vẽ, Google Earth')]:
        try:
            x, y, tw, th = r.extents(n)
        except NotImplementedError:  # a tab the tree gives no place
            continue
        if n.name.strip() and x < wx + ww and wx < x + tw and y < wy + wh and wy < y + th:
            covered.append(n.name)
    if covered:
        r.shot('window-placed')
        raise Fail('the window "%s" covers %s of the main window' % (WINDOW, ', '.join('"%s"' % c for c in covered)))
    return w


def press_in(r, w, name, widest=False):
    """The window's push button `name` (of two alike, the widest: the run button beside the
    models, not the title bar's item) pressed."""
    bs = r.findall(w, role='push button', name=name)
    if not bs:
        raise Fail('the window has no "%s"' % name)
    bs.sort(key=lambda b: -r.extents(b)[2])
    r.press(bs[0] if widest else bs[-1])


def open_sl(r, w, path, words=('Có', 'Yes', 'OK', 'Đồng ý')):
    """"Mở", `path` typed into its dialog; the boxes that follow answered with `words`."""
    before = r.dialog_keys()
    press_in(r, w, 'Mở')
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('"Mở" of the common-point window opens no dialog')
    r.fill_file_dialog(d, path)
    boxes = r.answer(before, words=words, timeout=2.0)
    r.sleep(0.6)
    return boxes


def table(r, w):
    t = r.find(w, role='table')
    if t is None:
        raise Fail('the common-point window shows no grid')
    return t


def rows_of(t):
    """The grid's data rows (name, X1, Y1, name, X2, Y2), trailing empty rows left out."""
    T = t.queryTable()
    rows = [[(T.getAccessibleAt(i, c).name or '').strip() for c in range(6)] for i in range(min(T.nRows, 40))]
    while rows and not any(rows[-1]):
        rows.pop()
    return rows


def type_cell(r, t, row, col, value, key='Tab'):
    """`value` typed over a cell of the grid (data row, column of rows_of), then `key`."""
    cell = t.queryTable().getAccessibleAt(row, col)
    r.click_xy(*r.center(cell))
    r.sleep(0.3)
    r.type(value)
    if key:
        r.key(key)
        r.sleep(0.4)


def type_point(r, t, row, p):
    n, x, y, x2, y2 = p
    for col, v in ((0, n), (1, '%.3f' % x), (2, '%.3f' % y), (3, n), (4, '%.3f' % x2), (5, '%.3f' % y2)):
        type_cell(r, t, row, col, v)


def sl_lines(path):
    """A saved ".sl": its lines with text, each a list of its tab-separated fields."""
    return [ln.split('\t') for ln in read_text(path).splitlines() if ln.strip()]


def judge_sl(path, pts):
    have = sl_lines(path)
    want = [[str(i + 1), n, '%.3f' % x, '%.3f' % y, '%.3f' % x2, '%.3f' % y2] for i, (n, x, y, x2, y2) in enumerate(pts)]
    if have != want:
        raise Fail('%s reads %s, not %s' % (os.path.basename(path), have, want))


def rtf_rows(path):
    """The rows of an RTF report's tables, each the plain texts of its cells."""
    with open(path, encoding='utf-8', errors='replace') as f:
        s = f.read()

    def plain(x):
        x = re.sub(r'\\u-?\d+ ?\??', '', x)
        x = re.sub(r"\\'[0-9a-fA-F]{2}", '', x)
        x = re.sub(r'\\[a-zA-Z]+-?\d* ?', '', x)
        return x.replace('{', '').replace('}', '').strip()
    rows = []
    for row in s.split('\\row'):
        cells = [plain(c) for c in row.split('\\cell')][:-1]
        if len(cells) >= 4:
            rows.append(cells)
    return rows, s


def residual_problems(rows, pts, vx, vy):
    """The report's residual rows (number, name, vX, vY, vS) against numpy's, fitted minus given,
    within the last figure printed."""
    res = [c for c in rows if len(c) >= 5 and c[-4] in [p[0] for p in pts]]
    if [c[-4] for c in res] != [p[0] for p in pts]:
        return ['residuals of %s, not of %s' % ([c[-4] for c in res], [p[0] for p in pts])]
    return ['%s residual %s %s, not %.4f %.4f' % (c[-4], c[-3], c[-2], a, b)
            for c, a, b in zip(res, vx, vy) if abs(num(c[-3]) - a) > 0.51e-4 or abs(num(c[-2]) - b) > 0.51e-4]


def judge_report(path, pts):
    """The report's parameters, their errors, m0 and the residuals against numpy's least squares,
    each within the last figure the report prints."""
    rows, raw = rtf_rows(path)
    u, vx, vy, m0, err = helmert(pts)
    C, D = u[2], u[3]
    want = {'Xo': (u[0], err[0], 1e-7), 'Yo': (u[1], err[1], 1e-7),
            'phi': (math.degrees(math.atan(D / C)) * 3600, err[2], 1e-7), 'm': (math.hypot(C, D), err[3], 1e-7)}
    params = {}
    for cells in rows:
        if len(cells) >= 4 and cells[-3] in ('Xo', 'Yo', 'm') or (len(cells) >= 4 and 'phi' in cells[-3]):
            params['phi' if 'phi' in cells[-3] else cells[-3]] = (num(cells[-2].rstrip('"')), num(cells[-1]))
    problems = []
    for k, (value, error, tol) in want.items():
        have = params.get(k)
        if have is None:
            problems.append('no %s' % k)
            continue
        if have[0] is None or abs(have[0] - value) > tol * 1.01:
            problems.append('%s %s, not %.7f' % (k, have[0], value))
        if have[1] is None or abs(have[1] - error) > 1.01e-10 + 1e-9 * abs(error):
            problems.append('its error %s, not %.10f' % (have[1], error))
    got_m0 = re.search(r'\\li1134\\plain\\fs26 Sai s[^\n]*?:\s+(-?\d+\.\d+)', raw)
    if got_m0 is None or abs(float(got_m0.group(1)) - m0) > 0.51e-4:
        problems.append('m0 %s, not %.4f' % (got_m0.group(1) if got_m0 else None, m0))
    problems += residual_problems(rows, pts, vx, vy)
    if problems:
        raise Fail('the report %s: %s' % (os.path.basename(path), '; '.join(problems)))
    return u, m0


def typed_saved_fitted(r, page):
    pts = points()
    src = os.path.join(r.work, 'diem_trung.sl')
    write_sl(src, pts[:4])
    dwg = os.path.join(r.work, 'Plan.dxf')
    write_drawing(dwg)
    r.start()
    r.open_document(DRAWING_PAGE, dwg)
    if page != DRAWING_PAGE:
        r.page(page)
    w = open_window(r)
    r.note_boxes('opening', open_sl(r, w, src))
    t = table(r, w)
    shown = rows_of(t)
    if len(shown) != 4 or [x[0] for x in shown] != [p[0] for p in pts[:4]]:
        raise Fail('after "Mở" of diem_trung.sl the grid shows %s' % shown)
    type_point(r, t, 4, pts[4])
    r.shot('typed')
    saved = os.path.join(r.work, 'da_luu.sl')
    r.save_from_button(w, saved, button='Lưu tên khác')
    judge_sl(saved, pts)
    report = os.path.join(r.work, 'da_luu.rtf')
    boxes = r.answered(lambda: press_in(r, w, 'Tính chuyển', widest=True), timeout=2.0)
    r.note_boxes('the run', boxes)
    if not r.wait_file_change(report, None, 10):
        r.shot('after-run')
        raise Fail('"Tính chuyển" wrote no da_luu.rtf beside the saved table%s' % (' (%s)' % ' / '.join(boxes) if boxes else ''))
    u, m0 = judge_report(report, pts)
    return ('from the ribbon of "%s": diem_trung.sl of 4 points opened with "Mở", a 5th typed into the grid, saved '
            'with "Lưu tên khác" as da_luu.sl with all 5, and "Tính chuyển" reported the Helmert fit of numpy (Xo '
            '%.4f, Yo %.4f, m0 %.4f) with its errors and residuals in da_luu.rtf' % (page, u[0], u[1], m0))


@road('datum_common_points_typed_saved_fitted')
def datum_common_points_typed_saved_fitted(r):
    return typed_saved_fitted(r, DRAWING_PAGE)



def setup(r, n_open):
    """The drawing opened, the window shown from the ribbon, diem_trung.sl of the first `n_open`
    points opened with "Mở": the window, its grid and the points."""
    pts = points()
    src = os.path.join(r.work, 'diem_trung.sl')
    write_sl(src, pts[:n_open])
    dwg = os.path.join(r.work, 'Plan.dxf')
    write_drawing(dwg)
    r.start()
    r.open_document(DRAWING_PAGE, dwg)
    w = open_window(r)
    r.note_boxes('opening', open_sl(r, w, src))
    t = table(r, w)
    if [x[0] for x in rows_of(t)] != [p[0] for p in pts[:n_open]]:
        raise Fail('after "Mở" of diem_trung.sl the grid shows %s' % rows_of(t))
    return w, t, pts


def grid_holds(r, t, want, what):
    shown = rows_of(t)
    if shown != want:
        r.shot('grid')
        raise Fail('%s the grid shows %s, not %s' % (what, shown, want))


@road('datum_common_points_refuses_non_number')
def datum_common_points_refuses_non_number(r):
    w, t, pts = setup(r, 4)
    n, x, y, x2, y2 = pts[4]
    bad = '%.3f' % x
    bad = bad[:3] + 'o' + bad[4:]   # a letter o typed for a nought
    row = [n, bad, '%.3f' % y, n, '%.3f' % x2, '%.3f' % y2]
    type_cell(r, t, 4, 0, n)
    # Enter on the X being typed checks it
    type_cell(r, t, 4, 1, bad, key=None)
    boxes = r.answered(lambda: r.key('Return'), timeout=3.0)
    if not any('nhập không đúng số thực' in b for b in boxes):
        raise Fail('Enter on an X typed as "%s" said %s, not that it is no number' % (bad, boxes or 'nothing'))
    for col, v in ((2, row[2]), (3, row[3]), (4, row[4]), (5, row[5])):
        type_cell(r, t, 4, col, v)
    want = [[p[0], '%.3f' % p[1], '%.3f' % p[2], p[0], '%.3f' % p[3], '%.3f' % p[4]] for p in pts[:4]] + [row]
    grid_holds(r, t, want, 'typed,')
    report = os.path.join(r.work, 'diem_trung.rtf')
    run = r.answered(lambda: press_in(r, w, 'Tính chuyển', widest=True), timeout=3.0)
    if not any('Bảng số liệu các điểm trùng có lỗi' in b for b in run):
        raise Fail('"Tính chuyển" with an X typed as "%s" said %s, not "Bảng số liệu các điểm trùng có lỗi"'
                   % (bad, run or 'nothing'))
    if os.path.exists(report):
        raise Fail('"Tính chuyển" refused the table and still wrote diem_trung.rtf')
    r.shot('refused')
    grid_holds(r, t, want, 'after the refused run')
    saved = os.path.join(r.work, 'da_luu.sl')
    r.save_from_button(w, saved, button='Lưu tên khác')
    have = sl_lines(saved)
    want_lines = [[str(i + 1)] + v[:3] + v[4:] for i, v in enumerate(want)]
    if have != want_lines:
        raise Fail('da_luu.sl reads %s, not %s' % (have, want_lines))
    return ('an X typed as "%s": Enter said "%s", "Tính chuyển" said "%s" and wrote no report; the grid kept every '
            'cell typed and "Lưu tên khác" saved them all in da_luu.sl' % (bad, boxes[0][:60], run[0][:60]))


@road('datum_common_points_refuses_empty_file')
def datum_common_points_refuses_empty_file(r):
    w, t, pts = setup(r, 4)
    type_point(r, t, 4, pts[4])
    want = [[p[0], '%.3f' % p[1], '%.3f' % p[2], p[0], '%.3f' % p[3], '%.3f' % p[4]] for p in pts]
    grid_holds(r, t, want, 'typed,')
    empty = os.path.join(r.work, 'rong.sl')
    open(empty, 'w').close()
    # a question to save the table is answered No: the table is still on the screen
    boxes = open_sl(r, w, empty, words=('Không', 'No', 'OK', 'Đồng ý'))
    r.shot('empty-opened')
    if not boxes:
        raise Fail('"Mở" of an empty rong.sl said nothing')
    grid_holds(r, t, want, '"Mở" of an empty rong.sl said %s, and' % boxes)
    saved = os.path.join(r.work, 'da_luu.sl')
    r.save_from_button(w, saved, button='Lưu tên khác')
    judge_sl(saved, pts)
    if os.path.getsize(empty) != 0:
        raise Fail('rong.sl was written to')
    return ('"Mở" of an empty rong.sl said "%s"; the grid kept its 5 points, the typed one too, and "Lưu tên khác" '
            'saved them all' % ' / '.join(b[:80] for b in boxes))


# ---- the coordinate conversion page ("Chuyển tọa độ"): VN2000 plane coordinates of a 3° zone
# on a province's meridian converted into WGS-84 latitude and longitude

CONVERSION_PAGE = 'Chuyển tọa độ'
MERIDIAN = (107, 45)   # Đà Nẵng's
# VN2000 plane (X north, Y east, H) near Đà Nẵng
VN_POINTS = [('P1', 1774512.345, 548321.678, 12.345), ('P2', 1776010.250, 551200.125, 8.500),
             ('P3', 1772990.875, 546640.000, 25.125)]
VN_TYPED = ('P4', 1775555.555, 549999.999, 3.250)
# VN2000's datum in PROJ's towgs84 form (position vector: the rotations of the coordinate frame
# form turned round)
VN2000_TOWGS84 = '-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278'


def cs2cs_wgs84(points, meridian):
    """(lat, lon, h) in degrees of VN2000 (X north, Y east, H) by PROJ's cs2cs."""
    lon0 = meridian[0] + meridian[1] / 60.0
    src = ('+proj=tmerc +lat_0=0 +lon_0=%.10f +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84 +towgs84=%s +units=m'
           % (lon0, VN2000_TOWGS84))
    out = subprocess.run(['cs2cs', '-f', '%.12f'] + src.split() + ['+to', '+proj=longlat', '+datum=WGS84'],
                         input=''.join('%.4f %.4f %.4f\n' % (y, x, h) for _, x, y, h in points),
                         capture_output=True, text=True, timeout=20).stdout
    res = []
    for ln in out.splitlines():
        f = ln.split()
        if len(f) >= 2:
            res.append((float(f[1]), float(f[0])))
    return res


def packed_to_degrees(text):
    """A packed DDDMMSS.sss... angle in degrees."""
    v = float(text)
    sign = -1 if v < 0 else 1
    v = abs(v)
    d = int(v // 10000)
    m = int((v - d * 10000) // 100)
    sec = v - d * 10000 - m * 100
    return sign * (d + m / 60.0 + sec / 3600.0)


def combo_pick(r, combo, text):
    """A combo box's item chosen: the popup opened, the item's first letters typed, Enter."""
    r.press(combo)
    r.sleep(0.5)
    r.type(text)
    r.key('Return')
    r.sleep(0.6)


def conversion_controls(r):
    """The page's system and kind combos and meridian boxes of the old (0) and new (1) side, by
    their places (the old side above the new)."""
    mw = r.mw()
    combos = [c for c in r.findall(mw, role='combo box', maxn=60) if r.extents(c)[0] < 600]
    combos.sort(key=lambda c: (r.extents(c)[1], r.extents(c)[0]))
    return combos


def set_field(r, n, text):
    r.click_xy(*r.center(n))
    r.key('ctrl+a')
    r.type(text)
    r.key('Tab')
    r.sleep(0.4)


def set_old_zone(r, meridian):
    """The old side: a 3° zone on `meridian` (degrees, minutes) typed into its boxes."""
    mw = r.mw()
    radios = sorted([b for b in r.findall(mw, role='radio button', name='3 độ')], key=lambda b: r.extents(b)[1])
    if not radios:
        raise Fail('the page shows no "3 độ"')
    r.press(radios[0])
    r.sleep(0.4)
    boxes = sorted([t for t in r.findall(mw, role='text', name='Hệ tọa độ cũ')], key=lambda t: r.extents(t)[0])
    if len(boxes) != 2:
        raise Fail('script: the old side shows %d meridian boxes' % len(boxes))
    set_field(r, boxes[0], str(meridian[0]))
    set_field(r, boxes[1], '%02d' % meridian[1])
    boxes = sorted([t for t in r.findall(r.mw(), role='text', name='Hệ tọa độ cũ')], key=lambda t: r.extents(t)[0])
    got = [r.text_of(b) for b in boxes]
    if got != [str(meridian[0]), '%02d' % meridian[1]]:
        raise Fail('script: the old meridian reads %s after typing %s' % (got, meridian))


def file_run(r, source, target):
    """"Tính chuyển tệp": `source` into its open dialog, `target` into its save dialog; the boxes
    that follow answered and returned."""
    d, before = r.dialog_of_button('Tính chuyển tệp', where='the ribbon')
    r.fill_file_dialog(d, source)
    r.wait_until('the first dialog closed', lambda: r.role_name(d) is None or not r.showing(d), 6)
    r.sleep(0.5)
    d2 = r.new_dialog(before, 8)
    if d2 is None:
        raise Fail('"Tính chuyển tệp" asks for no result file')
    r.fill_file_dialog(d2, target)
    # the run's one box, "Đã tính chuyển ...", comes when the file is written
    boxes = r.answer(before, timeout=1.0, first=10, rounds=1, words=('Có', 'OK', 'Đồng ý'))
    if not r.wait_file_change(target, None, 10):
        raise Fail('"Tính chuyển tệp" wrote no %s%s' % (os.path.basename(target), ' (%s)' % ' / '.join(boxes) if boxes else ''))
    return boxes


def judge_results(path, pts, meridian):
    """The result file's lines (number, name, B, L, ...) against PROJ's, within 1e-8 degrees."""
    lines = [ln.split('\t') for ln in read_text(path).splitlines() if ln.strip()]
    want = cs2cs_wgs84(pts, meridian)
    if [f[1] if len(f) > 1 else None for f in lines] != [p[0] for p in pts]:
        raise Fail('%s holds %s, not the points %s' % (os.path.basename(path), lines, [p[0] for p in pts]))
    worst = 0.0
    for f, (lat, lon), p in zip(lines, want, pts):
        b, l = packed_to_degrees(f[2]), packed_to_degrees(f[3])
        e = max(abs(b - lat), abs(l - lon))
        worst = max(worst, e)
        if e > 1e-8:
            raise Fail('%s: %s at B %s L %s, PROJ at %.10f %.10f (%.1e degrees apart)'
                       % (os.path.basename(path), p[0], f[2], f[3], lat, lon, e))
    return worst


@road('datum_conversion_vn2000_to_wgs84_typed_saved_reopened')
def datum_conversion_vn2000_to_wgs84(r):
    src = os.path.join(r.work, 'diem.xyh')
    with open(src, 'w', newline='', encoding='utf-8') as f:
        for n, x, y, h in VN_POINTS:
            f.write('%s %.3f %.3f %.3f\r\n' % (n, x, y, h))
    pts = VN_POINTS + [VN_TYPED]
    r.start()
    r.page(CONVERSION_PAGE)
    r.open_file(src)
    r.sleep(1.0)
    combos = conversion_controls(r)
    combo_pick(r, combos[4], 'WGS')
    combos = conversion_controls(r)
    if (combos[4].name, combos[5].name) != ('WGS 84 toàn cầu', 'Tọa độ trắc địa BL'):
        raise Fail('script: the new side reads %s, %s' % (combos[4].name, combos[5].name))
    set_old_zone(r, MERIDIAN)
    t = r.wait_until('the grid', lambda: r.find(r.mw(), role='table'), 5)
    n, x, y, h = VN_TYPED
    for col, v in ((0, n), (1, '%.3f' % x), (2, '%.3f' % y), (3, '%.3f' % h)):
        type_cell(r, t, 3, col, v)
    r.shot('typed')
    run = r.button('Tính chuyển')
    r.note_boxes('the run', r.answered(lambda: r.press(run), timeout=1.0))
    saved = os.path.join(r.work, 'da_luu.xyh')
    r.save_as(saved)
    have = [ln.split() for ln in read_text(saved).splitlines() if ln.strip()]
    names = [f[1] if len(f) > 1 else None for f in have]
    if names != [p[0] for p in pts] or not all(
            len(f) >= 5 and all(abs(num(a) - b) < 1e-9 for a, b in zip(f[2:5], p[1:])) for f, p in zip(have, pts)):
        raise Fail('da_luu.xyh reads %s, not the points %s' % (have, pts))
    result = os.path.join(r.work, 'da_luu_KQ.txt')
    r.note_boxes('the file run', file_run(r, saved, result))
    worst = judge_results(result, pts, MERIDIAN)

    # reopened as a file given to the program at its start, with its side file of settings
    r.start(saved)
    if not r.wait_until('the title', lambda: 'da_luu.xyh' in r.title(), 10):
        raise Fail('da_luu.xyh given at the start did not open (title "%s")' % r.title())
    r.page(CONVERSION_PAGE)
    again = os.path.join(r.work, 'lai_KQ.txt')
    file_run(r, saved, again)
    if read_text(again) != read_text(result):
        raise Fail('reopened, da_luu.xyh converts into %s, not %s' % (read_text(again)[:300], read_text(result)[:300]))
    return ('3 VN2000 points of diem.xyh and a 4th typed, on a 3° zone of %d°%02d\', converted to WGS-84 and saved '
            'with "Ghi tệp tên khác" as da_luu.xyh with all 4; "Tính chuyển tệp" gave B L within %.1e degrees of '
            'cs2cs; given to a new start it converts the same' % (MERIDIAN[0], MERIDIAN[1], worst))


# ---- the conversion page's common-point job: a ".sl" of common points and points to convert

JOB_COMMAND = 'Tệp tính chuyển giữa các hệ TĐ phẳng (*.sl) '  # its caption ends in a blank
TO_CONVERT = [('C1', 2323150.000, 585400.000), ('C2', 2323400.125, 585600.250)]


def page_grids(r):
    """The conversion page's two grids, the common points' (the upper) and the points to convert."""
    ts = r.findall(r.mw(), role='table', maxn=12, into=False)
    ts.sort(key=lambda t: r.extents(t)[1])
    if len(ts) != 2:
        raise Fail('the common-point job shows %d grids, not the common points and the points to convert' % len(ts))
    return ts


def helmert_apply(u, pts, x, y):
    P = np.array([p[1:3] for p in pts], dtype=float)
    dx, dy = x - P[:, 0].mean(), y - P[:, 1].mean()
    return u[0] + u[2] * dx - u[3] * dy, u[1] + u[2] * dy + u[3] * dx


def judge_job_report(path, pts, converted):
    """The job's report: the parameters and their errors of numpy's fit, and each converted point
    where numpy's fit puts it (the report's 3 decimals)."""
    rows, raw = rtf_rows(path)
    u, vx, vy, m0, err = helmert(pts)
    C, D = u[2], u[3]
    want = {'Xo': (u[0], err[0]), 'Yo': (u[1], err[1]), 'phi': (math.degrees(math.atan(D / C)) * 3600, err[2]),
            'm': (math.hypot(C, D), err[3])}
    problems = []
    for k, (value, error) in want.items():
        row = next((c for c in rows if (('phi' in c[-3]) if k == 'phi' else c[-3] == k)), None)
        if row is None:
            problems.append('no %s' % k)
            continue
        have, have_err = num(row[-2].rstrip('"')), num(row[-1])
        if have is None or abs(have - value) > 1.01e-7:
            problems.append('%s %s, not %.7f' % (k, row[-2], value))
        if have_err is None or abs(have_err - error) > 1.01e-10 + 1e-9 * abs(error):
            problems.append('%s error %s, not %.10f' % (k, row[-1], error))
    problems += residual_problems(rows, pts, vx, vy)
    for n, x, y in converted:
        X, Y = helmert_apply(u, pts, x, y)
        row = next((c for c in rows if len(c) >= 5 and c[-5] == n), None)
        if row is None or abs(num(row[-2]) - X) > 0.51e-3 or abs(num(row[-1]) - Y) > 0.51e-3:
            problems.append('%s converted to %s, not %.3f %.3f' % (n, row[-2:] if row else None, X, Y))
    if problems:
        raise Fail('the report %s: %s' % (os.path.basename(path), '; '.join(problems)))
    return u


@road('datum_conversion_common_point_job_fitted_saved')
def datum_conversion_common_point_job(r):
    pts = points()
    job = os.path.join(r.work, 'chuyen.sl')
    with open(job, 'w', newline='', encoding='utf-8') as f:
        for i, (n, x, y, x2, y2) in enumerate(pts[:4]):
            f.write('%d\t%s\t%.3f\t%.3f\t%.3f\t%.3f\r\n' % (i + 1, n, x, y, x2, y2))
        for i, (n, x, y) in enumerate(TO_CONVERT):
            f.write('%d\t%s\t%.3f\t%.3f\r\n' % (i + 1, n, x, y))
    r.start()
    r.page(CONVERSION_PAGE)
    d, before = r.file_tab_dialog(JOB_COMMAND)
    r.fill_file_dialog(d, job)
    r.note_boxes('opening', r.answer(before, timeout=1.5))
    if not r.wait_until('the title', lambda: 'chuyen.sl' in r.title(), 10):
        raise Fail('chuyen.sl did not open (title "%s")' % r.title())
    r.sleep(0.8)
    common, _ = page_grids(r)
    # a 5th common point: a row inserted below the last one, typed into
    T = common.queryTable()
    r.click_xy(*r.center(T.getAccessibleAt(T.nRows - 1, 0)))
    r.sleep(0.3)
    insert = r.button('Chèn dòng')
    if insert is None:
        raise Fail('the ribbon shows no "Chèn dòng"')
    r.press(insert)
    r.sleep(0.8)
    common, _ = page_grids(r)
    if common.queryTable().nRows != 5:
        r.shot('inserted')
        raise Fail('"Chèn dòng" on the last common point leaves %d rows, not 5' % common.queryTable().nRows)
    n, x, y, x2, y2 = pts[4]
    for col, v in ((0, n), (1, '%.3f' % x), (2, '%.3f' % y), (4, n), (5, '%.3f' % x2), (6, '%.3f' % y2)):
        type_cell(r, common, 4, col, v)
    r.shot('typed')
    run = r.button('Tính chuyển')
    r.note_boxes('the run', r.answered(lambda: r.press(run), timeout=1.5))
    # saved on the page's data tab, then reported: the report shows in front of the page
    saved = os.path.join(r.work, 'da_luu.sl')
    r.save_as(saved)
    have = [[f.strip() for f in ln.split('\t')] for ln in read_text(saved).splitlines() if ln.strip()]
    want = ([[str(i + 1), p[0], '%.3f' % p[1], '%.3f' % p[2], '%.3f' % p[3], '%.3f' % p[4]] for i, p in enumerate(pts)]
            + [[str(i + 1), p[0], '%.3f' % p[1], '%.3f' % p[2]] for i, p in enumerate(TO_CONVERT)])
    if len(have) != len(want) or not all(a[:2] == b[:2] and len(a) >= len(b) and
                                         all(abs(num(x) - num(y)) < 1e-9 for x, y in zip(a[2:len(b)], b[2:]))
                                         for a, b in zip(have, want)):
        raise Fail('da_luu.sl reads %s, not %s' % (have, want))
    report = os.path.join(r.work, 'da_luu.rtf')
    b = r.button('Xuất báo cáo kết quả')
    if b is None:
        raise Fail('the ribbon shows no "Xuất báo cáo kết quả"')
    r.note_boxes('the report', r.answered(lambda: r.press(b), timeout=1.5))
    if not r.wait_file_change(report, None, 10):
        raise Fail('"Xuất báo cáo kết quả" wrote no da_luu.rtf beside the saved job')
    u = judge_job_report(report, pts, TO_CONVERT)
    return ('chuyen.sl of 4 common points and 2 to convert opened from "%s", a 5th common point typed into a row '
            'inserted with "Chèn dòng", "Tính chuyển", "Ghi tệp tên khác" and "Xuất báo cáo kết quả": da_luu.rtf gives numpy\'s Helmert fit '
            '(Xo %.4f, Yo %.4f) with its errors, its residuals and the 2 points where it puts them, and '
            'da_luu.sl holds all 7 points' % (JOB_COMMAND.strip(), u[0], u[1]))


# ---- the systems chosen on the conversion page stay those of the job when a file opens

# VN2000 plane points near Hà Nội (east, north) on its 105° meridian, 3° zone
HANOI_PLAN = [(505123.456, 2326234.567), (507890.125, 2327001.875), (503456.789, 2324567.891), (506000.0, 2325500.0)]


def pick_zone(r, side, name):
    """The zone radio `name` ("3 độ" or "6 độ") of the old (0) or new (1) side, pressed."""
    radios = sorted([b for b in r.findall(r.mw(), role='radio button', name=name)], key=lambda b: r.extents(b)[1])
    if len(radios) < 2:
        raise Fail('script: the page shows %d "%s"' % (len(radios), name))
    r.press(radios[side])
    r.sleep(0.4)


def system_names(r):
    combos = conversion_controls(r)
    return combos[0].name, combos[4].name


def judge_plan(path, src_crs, dst_crs, version):
    """ezdxf reads `path` audit clean, in the DXF version `version`, every line end and point
    where cs2cs puts it within 1 mm; a summary."""
    doc = ezdxf.readfile(path)
    if doc.audit().has_errors:
        raise Fail('ezdxf\'s audit finds errors in %s' % os.path.basename(path))
    if doc.dxfversion != version:
        raise Fail('%s is written as %s, not as %s, the version of the drawing it was made from'
                   % (os.path.basename(path), doc.dxfversion, version))
    got = []
    for e in doc.modelspace():
        if e.dxftype() == 'LINE':
            got += [(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]
        elif e.dxftype() == 'POINT':
            got.append((e.dxf.location.x, e.dxf.location.y))
    want = [HANOI_PLAN[0], HANOI_PLAN[1], HANOI_PLAN[2], HANOI_PLAN[3]]
    if len(got) != len(want):
        raise Fail('%s holds %d points, not the plan\'s %d' % (os.path.basename(path), len(got), len(want)))
    out = subprocess.run(['cs2cs', '-f', '%.6f'] + src_crs.split() + ['+to'] + dst_crs.split(),
                         input=''.join('%.6f %.6f 0\n' % p for p in want), capture_output=True, text=True,
                         timeout=20).stdout.split('\n')
    worst = 0.0
    for g, w, ln in zip(got, want, out):
        f = ln.split()
        d = math.hypot(g[0] - float(f[0]), g[1] - float(f[1]))
        worst = max(worst, d)
        if d > 0.001:
            raise Fail('%s: the point (%.3f, %.3f) went to (%.4f, %.4f), cs2cs gives (%s, %s): %.1f m apart'
                       % (os.path.basename(path), w[0], w[1], g[0], g[1], f[0], f[1], d))
    return worst


@road('datum_conversion_drawing_keeps_systems')
def datum_conversion_drawing_keeps_systems(r):
    src = os.path.join(r.work, 'hanoi_vn2000.dxf')
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    msp.add_line(HANOI_PLAN[0], HANOI_PLAN[1])
    msp.add_line(HANOI_PLAN[2], HANOI_PLAN[3])
    doc.saveas(src)
    r.start()
    r.page(CONVERSION_PAGE)
    # VN2000 of Hà Nội (105°00', 3°) to WGS 84 UTM (6°), chosen on the page
    combo_pick(r, conversion_controls(r)[4], 'WGS')
    set_old_zone(r, (105, 0))
    pick_zone(r, 1, '6 độ')
    if system_names(r) != ('VN2000 quốc gia', 'WGS 84 toàn cầu'):
        raise Fail('script: the systems read %s' % (system_names(r),))
    d, before = r.file_tab_dialog('Tệp định dạng Autocad dxf')
    r.fill_file_dialog(d, src)
    opened = r.answer(before, timeout=1.0, first=8, rounds=1)
    r.note_boxes('opening', [b.replace('\n', ' ') for b in opened])
    r.shot('drawing-opened')
    if system_names(r) != ('VN2000 quốc gia', 'WGS 84 toàn cầu'):
        raise Fail('opening hanoi_vn2000.dxf turned the systems chosen (VN2000 quốc gia to WGS 84 toàn cầu) into %s to %s'
                   % system_names(r))
    said = ' / '.join(opened)
    if 'dxfhãy' in said:
        raise Fail('the drawing\'s message runs the name into its advice: "%s"' % said[:160])
    boxes = r.answered(lambda: r.press(r.button('Tính chuyển')), timeout=1.0, first=10)
    r.note_boxes('the run', boxes)
    out = os.path.join(r.work, 'hanoi_vn2000_WGS.dxf')
    if not r.wait_file_change(out, None, 10):
        raise Fail('the run wrote no hanoi_vn2000_WGS.dxf (it wrote %s%s)' % (
            sorted(os.path.basename(f) for f in os.listdir(r.work) if f.endswith('.dxf')), aside(boxes)))
    worst = judge_plan(out, '+proj=tmerc +lat_0=0 +lon_0=105 +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84 +towgs84=' +
                       VN2000_TOWGS84, '+proj=utm +zone=48 +datum=WGS84', 'AC1015')
    return ('VN2000 105°00\' 3° to WGS 84 UTM 6° chosen, then hanoi_vn2000.dxf (R2000) opened from the File page: the '
            'systems stayed, and the run wrote hanoi_vn2000_WGS.dxf as R2000 with every point within %.3f mm of '
            'cs2cs' % (worst * 1000))


# WGS-84 latitudes and longitudes in decimal degrees near Hà Nội (name, B, L, h)
GPS_POINTS = [('G1', 21.0285, 105.8542, 12.0), ('G2', 21.0351, 105.8123, 9.5), ('G3', 20.9987, 105.7901, 15.25)]


def dialog_filter(r, d, starts):
    """The file dialog's type box set to its entry starting with `starts`."""
    for combo in r.findall(d, role='combo box', maxn=10):
        items = []
        for c in combo:
            rn = r.role_name(c)
            if rn and rn[0] == 'list':
                items = [(x.name or '') for x in c]
        hit = [i for i, t in enumerate(items) if t.startswith(starts)]
        if not hit:
            continue
        at = items.index(combo.name) if combo.name in items else 0
        r.press(combo)
        r.sleep(0.5)
        steps = hit[0] - at
        r.key(*(['Down'] * steps if steps > 0 else ['Up'] * -steps), delay=0.1)
        r.key('Return')
        r.sleep(0.5)
        if not combo.name.startswith(starts):
            raise Fail('the file dialog\'s type box shows "%s" after "%s..." was chosen' % (combo.name, starts))
        return
    raise Fail('the file dialog offers no type "%s..."' % starts)


@road('datum_conversion_point_file_keeps_systems')
def datum_conversion_point_file_keeps_systems(r):
    src = os.path.join(r.work, 'diem_gps.blh')
    with open(src, 'w', newline='', encoding='utf-8') as f:
        for n, b, l, h in GPS_POINTS:
            f.write('%s %.4f %.4f %.2f\r\n' % (n, b, l, h))
    r.start()
    r.page(CONVERSION_PAGE)
    # WGS 84 latitudes and longitudes in degrees to VN2000 plane of Hà Nội (105°00', 3°)
    combo_pick(r, conversion_controls(r)[0], 'WGS')
    combo_pick(r, conversion_controls(r)[1], 'Tọa độ tr')
    combo_pick(r, conversion_controls(r)[3], 'DDD.')
    chosen = ('WGS 84 toàn cầu', 'VN2000 quốc gia')
    if system_names(r) != chosen or conversion_controls(r)[3].name != 'DDD.xxx...(˚)':
        raise Fail('script: the page reads %s, input %s' % (system_names(r), conversion_controls(r)[3].name))
    # Ctrl+O, the same-system entry of the dialog (the one that lists every point file), the file
    before = r.dialog_keys()
    r.key('ctrl+o')
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('Ctrl+O opens no dialog')
    dialog_filter(r, d, 'Định dạng tính chuyển tọa độ cùng hệ XY')
    r.fill_file_dialog(d, src)
    r.note_boxes('opening', r.answer(before, timeout=1.0))
    if not r.wait_until('the title', lambda: 'diem_gps' in r.title(), 8):
        raise Fail('diem_gps.blh did not open (title "%s")' % r.title())
    r.sleep(0.8)
    r.shot('opened')
    if system_names(r) != chosen:
        raise Fail('opening diem_gps.blh turned the systems chosen (%s to %s) into %s to %s' % (chosen + system_names(r)))
    boxes = sorted([t for t in r.findall(r.mw(), role='text', name='Hệ tọa độ mới')], key=lambda t: r.extents(t)[0])
    meridian = [r.text_of(b) for b in boxes[:2]]
    if meridian != ['105', '00']:
        raise Fail('the new side, VN2000 of Hà Nội, reads the meridian %s' % meridian)
    result = os.path.join(r.work, 'diem_gps_KQ.txt')
    r.note_boxes('the file run', file_run(r, src, result))
    lines = [ln.split('\t') for ln in read_text(result).splitlines() if ln.strip()]
    if [f[1] if len(f) > 1 else None for f in lines] != [p[0] for p in GPS_POINTS]:
        raise Fail('%s holds %s, not the points %s' % (os.path.basename(result), lines, [p[0] for p in GPS_POINTS]))
    dst = '+proj=tmerc +lat_0=0 +lon_0=105 +k=0.9999 +x_0=500000 +y_0=0 +ellps=WGS84 +towgs84=' + VN2000_TOWGS84
    out = subprocess.run(['cs2cs', '-f', '%.6f', '+proj=longlat', '+datum=WGS84', '+to'] + dst.split(),
                         input=''.join('%.10f %.10f %.3f\n' % (l, b, h) for _, b, l, h in GPS_POINTS),
                         capture_output=True, text=True, timeout=20).stdout.splitlines()
    worst = 0.0
    for f, ln, p in zip(lines, out, GPS_POINTS):
        e, n = (float(v) for v in ln.split()[:2])
        dist = math.hypot(num(f[2]) - n, num(f[3]) - e)
        worst = max(worst, dist)
        if dist > 0.0011:
            raise Fail('%s: %s at X %s Y %s, cs2cs at %.3f %.3f (%.3f m apart)' % (os.path.basename(result), p[0], f[2], f[3], n, e, dist))
    return ('WGS 84 B L in degrees to VN2000 of Hà Nội chosen, diem_gps.blh opened with Ctrl+O under the same-system '
            'entry: the systems and the meridian 105°00\' stayed, and "Tính chuyển tệp" gave X Y within %.1f mm of '
            'cs2cs' % (worst * 1000))
