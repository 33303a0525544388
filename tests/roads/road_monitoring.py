"""Roads of the displacement window ("Vẽ Biểu đồ CDN" on the plane network's ribbon): a ".cdn"
whose points stand above a flood of empty lines opened from the window's own "Mở" menu, a
coordinate typed into its grid, the table saved with "Lưu" under a new name, the file read back
by its own text and opened again in a new start."""
import os

from roadlib import Fail, num, read_text, road

PAGE = 'Bình sai mặt bằng'
WINDOW = 'VẼ BIỂU ĐỒ CHUYỂN DỊCH NGANG'
HEADER = '\t\t\tCK 1\t\tCK 2\t\tCK 3'
POINTS = [('P1', '100.000', '200.000', '100.010', '200.000', '100.020', '200.010'),
          ('P2', '150.000', '250.000', '150.004', '250.003', '150.008', '250.006'),
          ('P3', '120.000', '210.000', '120.001', '210.002', '120.003', '210.004')]
TYPED = '100.015'  # P1's cycle 2 X, typed over 100.010
EMPTY_LINES = 3000


def cdn_rows(path):
    """{name: [values]} of a ".cdn"'s point lines, as its text gives them."""
    rows = {}
    for line in read_text(path).splitlines():
        f = [x.strip() for x in line.split('\t')]
        if f and f[0] in ('P1', 'P2', 'P3'):
            rows[f[0]] = [x for x in f[1:] if x]
    return rows


def open_window(r):
    """The plane network page's "Vẽ Biểu đồ CDN": the displacement window in front."""
    return r.tool_window(PAGE, 'Vẽ Biểu đồ CDN', WINDOW)


def grid(r, w):
    for t in r.findall(w, role='table', maxn=4, into=False):
        return t
    raise Fail('the displacement window shows no grid')


def names(r, w):
    T = grid(r, w).queryTable()
    out = []
    for i in range(T.nRows):
        n = (T.getAccessibleAt(i, 0).name or '').strip()
        if n:
            out.append(n)
    return out, T.nRows


def open_cdn(r, w, path):
    """"Mở" > "Mở tệp số liệu chuyển dịch ngang", the file typed into the dialog."""
    r.open_from_menu_button(w, 'Mở tệp số liệu chuyển dịch ngang', path)


@road('displacement_table_typed_saved_reopened')
def displacement_table_typed_saved_reopened(r):
    src = os.path.join(r.work, 'quan_trac.cdn')
    with open(src, 'w', newline='') as f:
        f.write(HEADER + '\r\n')
        for p in POINTS:
            f.write('\t'.join(p) + '\r\n')
        f.write('\r\n' * EMPTY_LINES)
    r.start()
    w = open_window(r)
    open_cdn(r, w, src)
    shown, rows = names(r, w)
    if shown != [p[0] for p in POINTS]:
        r.shot('opened')
        raise Fail('the grid shows the points %s, not %s' % (shown, [p[0] for p in POINTS]))
    if rows > 100:
        raise Fail('the grid holds %d rows for 3 points among %d empty lines' % (rows, EMPTY_LINES))

    # P1's cycle 2 X (column 3: name, cycle 1 X, Y, cycle 2 X), typed over
    t = grid(r, w)
    cell = t.queryTable().getAccessibleAt(0, 3)
    r.click_xy(*r.center(cell))
    r.sleep(0.4)
    r.type(TYPED)
    r.key('Return')
    r.sleep(0.6)
    got = (grid(r, w).queryTable().getAccessibleAt(0, 3).name or '').strip()
    if num(got) != num(TYPED):
        r.shot('typed')
        raise Fail('script: P1 cycle 2 X reads "%s" after typing %s' % (got, TYPED))

    # "Lưu" asks for the name: a new one
    target = os.path.join(r.work, 'da_sua.cdn')
    r.save_from_button(w, target)
    saved = cdn_rows(target)
    want = {p[0]: list(p[1:]) for p in POINTS}
    want['P1'][2] = TYPED
    problems = []
    for name, values in want.items():
        have = saved.get(name)
        if have is None:
            problems.append('no %s' % name)
        elif [num(v) for v in have] != [num(v) for v in values]:
            problems.append('%s reads %s, not %s' % (name, have, values))
    if problems:
        raise Fail('da_sua.cdn: ' + '; '.join(problems))
    blank = sum(1 for ln in read_text(target).splitlines() if not ln.strip())
    if blank > 30:
        raise Fail('da_sua.cdn holds %d empty lines for 3 points' % blank)

    # a new start: the saved table opens as it was saved
    r.start()
    w = open_window(r)
    open_cdn(r, w, target)
    shown, _ = names(r, w)
    if shown != [p[0] for p in POINTS]:
        raise Fail('reopened, da_sua.cdn shows the points %s' % shown)
    got = (grid(r, w).queryTable().getAccessibleAt(0, 3).name or '').strip()
    if num(got) != num(TYPED):
        raise Fail('reopened, P1 cycle 2 X reads "%s", not %s' % (got, TYPED))
    return ('3 points among %d empty lines opened from "Mở" into %d rows, P1 cycle 2 X typed as %s, saved '
            'with "Lưu" as da_sua.cdn with every value, and reopened the same' % (EMPTY_LINES, rows, TYPED))
