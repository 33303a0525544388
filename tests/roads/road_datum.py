"""Roads of the datum windows. The common-point window ("BẢNG TỌA ĐỘ SONG TRÙNG", the drawing page's
"Chuyển bản vẽ, Google Earth" > "Chuyển các hệ tọa độ phẳng"): a ".sl" of common points opened
with "Mở", a point typed into the grid, the table saved with "Lưu tên khác" and fitted with
"Tính chuyển"; the saved table must hold every point and the typed one, and the report's
parameters and residuals must be those of a least squares done here (numpy)."""
import math
import os
import re

import ezdxf
import numpy as np

from roadlib import DrawingPage, Fail, num, read_text, road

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
    DrawingPage(r).ribbon_menu('Chuyển bản vẽ, Google Earth', 'Chuyển các hệ tọa độ phẳng')
    return window(r)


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
    res = [c for c in rows if len(c) >= 5 and c[-4] in [p[0] for p in pts]]
    if [c[-4] for c in res] != [p[0] for p in pts]:
        problems.append('residuals of %s, not of %s' % ([c[-4] for c in res], [p[0] for p in pts]))
    else:
        for c, a, b in zip(res, vx, vy):
            if abs(num(c[-3]) - a) > 0.51e-4 or abs(num(c[-2]) - b) > 0.51e-4:
                problems.append('%s residual %s %s, not %.4f %.4f' % (c[-4], c[-3], c[-2], a, b))
    if problems:
        raise Fail('the report %s: %s' % (os.path.basename(path), '; '.join(problems)))
    return u, m0


@road('datum_common_points_typed_saved_fitted')
def datum_common_points_typed_saved_fitted(r):
    pts = points()
    src = os.path.join(r.work, 'diem_trung.sl')
    write_sl(src, pts[:4])
    dwg = os.path.join(r.work, 'Plan.dxf')
    write_drawing(dwg)
    r.start()
    r.open_document(DRAWING_PAGE, dwg)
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
    return ('diem_trung.sl of 4 points opened with "Mở", a 5th typed into the grid, saved with "Lưu tên khác" as '
            'da_luu.sl with all 5, and "Tính chuyển" reported the Helmert fit of numpy (Xo %.4f, Yo %.4f, m0 %.4f) '
            'with its errors and residuals in da_luu.rtf' % (u[0], u[1], m0))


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
