"""Roads of the coordinate page ("Tọa độ"): a staff point file, a polar point file and a traverse,
each with its lines among thousands of empty lines, opened from the page's own file commands (the
"Tệp" tab's "Các định dạng"), a value typed into the grid, the project saved with "Ghi tệp tên
khác" under a new name, the saved file judged by its own text (every value, the typed one, no
flood), and the file opened again in a new start. The grids' rows are judged too: those of the
file's lines, not of its flood."""
import os

from roadlib import Fail, num, read_text, road

PAGE = 'Tọa độ'
EMPTY_LINES = 3000
MAX_ROWS = 100  # the grids' rows after such a file: its lines', not the flood's


def fields(line):
    return line.replace('\t', ' ').split()


def same(a, b):
    """Two lines' fields alike, numbers by value."""
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        nx, ny = num(x), num(y)
        if (nx is None or ny is None) and x != y:
            return False
        if nx is not None and ny is not None and abs(nx - ny) > 1e-9:
            return False
    return True


def write_flooded(path, lines, flood_before):
    """The lines with CR LF, a flood of empty lines before the lines of `flood_before` and at the
    end."""
    with open(path, 'w', newline='', encoding='utf-8') as f:
        for i, ln in enumerate(lines):
            if i in flood_before:
                f.write('\r\n' * EMPTY_LINES)
            f.write(ln + '\r\n')
        f.write('\r\n' * EMPTY_LINES)


def open_from_file_tab(r, command, path):
    """"Tệp" > the page's own format `command`, the file typed into its dialog."""
    d, before = r.file_tab_dialog(command)
    r.fill_file_dialog(d, path)
    r.note_boxes('opening', r.answer(before, timeout=1.5))
    base = os.path.basename(path)
    if not r.wait_until('the title', lambda: base in r.title(), 10):
        raise Fail('%s did not open (title "%s")' % (base, r.title()))
    r.sleep(0.8)


def grid(r, first_column):
    """The page's grid whose first column is headed `first_column`."""
    t = r.wait_until('the grid "%s"' % first_column, lambda: r.tables().get(first_column), 8)
    if t is None:
        raise Fail('the page shows no grid with a column "%s" (it shows %s)' % (first_column, sorted(r.tables())))
    return t


def rows_of(t, ncols):
    """The grid's rows (their first `ncols` cells, of the first MAX_ROWS rows: a flood's rows are
    counted, not read), trailing empty rows left out, and its row count."""
    T = t.queryTable()
    n = T.nRows
    rows = [[(T.getAccessibleAt(i, c).name or '').strip() for c in range(ncols)] for i in range(min(n, MAX_ROWS))]
    while rows and not any(rows[-1]):
        rows.pop()
    return rows, n


def type_into(r, t, row, col, value):
    """`value` typed over the cell (row, col) of a grid in view, then Enter."""
    cell = t.queryTable().getAccessibleAt(row, col)
    r.click_xy(*r.center(cell))
    r.sleep(0.4)
    r.type(value)
    r.key('Return')
    r.sleep(0.6)


def judge_saved(path, want, what):
    """The saved file's lines with text against `want` (lists of fields), in order; its empty
    lines few."""
    text = read_text(path)
    have = [fields(ln) for ln in text.splitlines() if ln.strip()]
    problems = []
    if len(have) != len(want) or not all(same(a, b) for a, b in zip(have, want)):
        problems.append('its lines read %s, not %s' % (have[:12], want))
    blank = sum(1 for ln in text.splitlines() if not ln.strip())
    if blank > 10:
        problems.append('it holds %d empty lines' % blank)
    if problems:
        raise Fail('%s: %s' % (what, '; '.join(problems)))


# ---- staff points: layout 1 (".sla"), the known points, then a station and its points

STAFF_COMMAND = 'Tệp số liệu tính toạ độ điểm mia nhập thủ công'
STAFF = ['K1 1000.000 2000.000 10.000', 'K2 1100.000 2000.000 11.000', 'K1 K2 1.450',
         'P1 1.500 25.340 123.4530 90.1520 NHA', 'P2 1.500 30.100 140.0000 89.5900 COT']
STAFF_TYPED = '1100.250'  # K2's X, typed over 1100.000


def staff_known(r):
    rows, n = rows_of(grid(r, 'Tên điểm gốc'), 4)
    return rows, n


def staff_obs(r):
    rows, n = rows_of(grid(r, 'Trạm máy'), 7)
    return rows, n


@road('coordinates_staff_points_typed_saved_reopened')
def coordinates_staff_points_typed_saved_reopened(r):
    src = os.path.join(r.work, 'diem_mia.sla')
    write_flooded(src, STAFF, {2, 4})
    r.start()
    r.page(PAGE)
    open_from_file_tab(r, STAFF_COMMAND, src)
    known, kn = staff_known(r)
    obs, on = staff_obs(r)
    r.log('known', known, kn, 'obs', obs, on)
    r.shot('opened')
    if kn > MAX_ROWS or on > MAX_ROWS:
        raise Fail('the grids hold %d and %d rows for 2 known points and 3 observation lines among %d empty '
                   'lines' % (kn, on, 3 * EMPTY_LINES))
    if [k[0] for k in known] != ['K1', 'K2'] or [num(x) for x in known[1][1:4]] != [1100.0, 2000.0, 11.0]:
        raise Fail('the known points read %s' % known)
    names = [o[0] for o in obs]
    if names != ['*', 'P1', 'P2'] or obs[0][1:3] != ['K1', 'K2']:
        raise Fail('the observations read %s' % obs)
    type_into(r, grid(r, 'Tên điểm gốc'), 1, 1, STAFF_TYPED)
    got = staff_known(r)[0][1][1]
    if num(got) != num(STAFF_TYPED):
        r.shot('typed')
        raise Fail('script: K2 X reads "%s" after typing %s' % (got, STAFF_TYPED))

    target = os.path.join(r.work, 'da_sua.sla')
    r.save_as(target)
    want = [fields(x) for x in STAFF]
    want[1][1] = STAFF_TYPED
    judge_saved(target, want, 'da_sua.sla')

    r.start()
    r.page(PAGE)
    open_from_file_tab(r, STAFF_COMMAND, target)
    known2, _ = staff_known(r)
    obs2, _ = staff_obs(r)
    if [k[0] for k in known2] != ['K1', 'K2'] or num(known2[1][1]) != num(STAFF_TYPED):
        raise Fail('reopened, da_sua.sla shows the known points %s' % known2)
    if obs2 != obs:
        raise Fail('reopened, da_sua.sla shows the observations %s' % obs2)
    return ('2 known points and a station of 2 points among %d empty lines opened from "%s" into %d and %d rows, '
            'K2 X typed as %s, saved with "Ghi tệp tên khác" as da_sua.sla with every value, and reopened the '
            'same' % (3 * EMPTY_LINES, STAFF_COMMAND, kn, on, STAFF_TYPED))


# ---- polar points (".xyh": name, X, Y, H and a note a line) and a traverse (".slg": the
# orientation point and the station by their coordinates, then each point's angle and distance);
# the traverse keeps a row for each of its lines, so its flood ends the file

PROJECTS = {
    'polar': dict(command='Tệp số liệu X Y H tính toạ độ cực', file='diem_cuc.xyh', saved='da_sua.xyh',
                  lines=['P1 1000.000 2000.000 10.000 MOC 1', 'P2 1100.000 2050.000 11.500 NHA',
                         'P3 1200.000 2100.000 12.250'],
                  flood_before={1, 2}, cell=(1, 2), typed='2050.750', what="P2's Y"),
    'traverse': dict(command='Tệp số liệu góc cạnh tính chuyền tạo độ', file='chuyen.slg', saved='da_sua.slg',
                     lines=['K1 1000.000 2000.000', 'K2 1100.000 2000.000', 'P1 125.3020 150.250',
                            'P2 180.0000 120.500'],
                     flood_before=set(), cell=(2, 2), typed='150.375', what="P1's distance"),
}


def project_grid(r, first_name):
    """The page's grid whose first row starts with `first_name`."""
    def one():
        for t in r.tables().values():
            T = t.queryTable()
            if T.nRows > 0 and (T.getAccessibleAt(0, 0).name or '').strip() == first_name:
                return t
        return None
    t = r.wait_until('the grid of %s' % first_name, one, 8)
    if t is None:
        raise Fail('the page shows no grid starting with %s (its grids: %s)' % (first_name, sorted(r.tables())))
    return t


def project_typed_saved_reopened(r, kind):
    p = PROJECTS[kind]
    lines = [fields(x) for x in p['lines']]
    # the grid's cells: name and three values, then the note (the rest of the line)
    ncols = min(5, max(len(f) for f in lines))
    want = [f[:4] + [' '.join(f[4:])] if len(f) > 4 else f + [''] * (ncols - len(f)) for f in lines]
    src = os.path.join(r.work, p['file'])
    write_flooded(src, p['lines'], p['flood_before'])
    r.start()
    r.page(PAGE)
    open_from_file_tab(r, p['command'], src)
    first = lines[0][0]
    t = project_grid(r, first)
    rows, n = rows_of(t, ncols)
    r.log(kind, rows, n)
    r.shot('opened')
    if n > MAX_ROWS:
        raise Fail('the grid holds %d rows for %d lines among %d empty lines'
                   % (n, len(lines), EMPTY_LINES * (len(p['flood_before']) + 1)))
    if len(rows) != len(want) or not all(same(a, b) for a, b in zip(rows, want)):
        raise Fail('the grid reads %s, not %s' % (rows, want))
    row, col = p['cell']
    type_into(r, t, row, col, p['typed'])
    got = rows_of(project_grid(r, first), ncols)[0][row][col]
    if num(got) != num(p['typed']):
        r.shot('typed')
        raise Fail('script: %s reads "%s" after typing %s' % (p['what'], got, p['typed']))

    target = os.path.join(r.work, p['saved'])
    r.save_as(target)
    lines[row][col] = p['typed']
    judge_saved(target, lines, p['saved'])

    r.start()
    r.page(PAGE)
    open_from_file_tab(r, p['command'], target)
    rows2, _ = rows_of(project_grid(r, first), ncols)
    want[row][col] = p['typed']
    if len(rows2) != len(want) or not all(same(a, b) for a, b in zip(rows2, want)):
        raise Fail('reopened, %s shows %s, not %s' % (p['saved'], rows2, want))
    return ('%d lines among %d empty lines opened from "%s" into %d rows, %s typed as %s, saved with '
            '"Ghi tệp tên khác" as %s with every value, and reopened the same'
            % (len(lines), EMPTY_LINES * (len(p['flood_before']) + 1), p['command'], n, p['what'], p['typed'],
               p['saved']))


@road('coordinates_polar_points_typed_saved_reopened')
def coordinates_polar_points_typed_saved_reopened(r):
    return project_typed_saved_reopened(r, 'polar')


@road('coordinates_traverse_typed_saved_reopened')
def coordinates_traverse_typed_saved_reopened(r):
    return project_typed_saved_reopened(r, 'traverse')
