"""Roads of the coordinate page ("Tọa độ"): a staff point file, a polar point file and a traverse,
each with its lines among thousands of empty lines, opened from the page's own file commands (the
"Tệp" tab's "Các định dạng"), a value typed into the grid, the project saved with "Ghi tệp tên
khác" under a new name, the saved file judged by its own text (every value, the typed one, no
flood), and the file opened again in a new start. The grids' rows are judged too: those of the
file's lines, not of its flood."""
import math
import os
import subprocess

from roadlib import Fail, num, read_text, road, shown_menu_item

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


# ---- projects typed into the page's grids and computed with "Tính tọa độ"

KINDS = ['Tính tọa độ điểm mia', 'Tính tọa độ tim tuyến', 'Tính tọa độ trắc ngang', 'Tính tọa độ cọc hai bên',
         'Tính tọa độ cưc', 'Tính chuyền tọa độ']


def choose_kind(r, kind):
    """The ribbon's kind button (named after the kind shown), its menu, the item `kind`."""
    b = r.wait_until('the kind button', lambda: next((x for x in (r.button(k, timeout=0.3) for k in KINDS) if x), None), 8)
    if b is None:
        raise Fail('the ribbon shows no kind button')
    x, y, w, h = r.extents(b)
    r.click_xy(x + w - 6, y + h - 6)  # its arrow
    item = r.wait_until('"%s" in the kind menu' % kind, lambda: shown_menu_item(r, kind), 4)
    if item is None:
        r.key('Escape')
        raise Fail('the kind menu shows no "%s"' % kind)
    r.press(item)
    r.sleep(0.8)


def type_cells(r, t, row, values):
    """Each value typed into its cell of the grid's data row `row` (from 0), each cell clicked
    first, each ended by Enter; a cell that does not show its value is typed again."""
    for c, v in enumerate(values):
        for _ in range(3):
            cell = t.queryTable().getAccessibleAt(row, c)
            r.click_xy(*r.center(cell))
            r.sleep(0.3)
            r.key('ctrl+a')
            r.type(v)
            r.key('Return')
            r.sleep(0.5)
            if (t.queryTable().getAccessibleAt(row, c).name or '').strip() == v:
                break
        else:
            raise Fail('script: the cell %d, %d does not take "%s"' % (row, c, v))


def compute_naming(r, path, title):
    """"Tính tọa độ" on a project never saved: the dialog `title` asks for its file, `path` is
    typed; the run's boxes are told."""
    try:
        d, before = r.dialog_of_button('Tính tọa độ', 'the ribbon')
    except Fail:
        raise Fail('"Tính tọa độ" on a new project asks for no file name')
    if r.role_name(d)[1] != title:
        texts = r.dialog_text(d)
        r.key('Return')
        raise Fail('"Tính tọa độ" on a new project shows "%s" (%s), not the dialog "%s"' % (r.role_name(d)[1], texts, title))
    r.fill_file_dialog(d, path)
    r.note_boxes('computing', r.answer(before, timeout=2))


TRAVERSE_ROWS = [['B', '0', '0'], ['S', '100', '0'], ['N', '900000', '50'], ['N2', '1000000.0', '40'],
                 ['N3', '2000000', '30']]

NUMPY_TRAVERSE = r"""
import sys, numpy as np
def packed(t):
    t = t.strip(); whole, _, frac = t.partition('.'); whole = whole.rjust(5, '0')
    return np.radians(int(whole[:-4]) + int(whole[-4:-2]) / 60 + float(whole[-2:] + ('.' + frac if frac else '')) / 3600)
rows = [l.split() for l in sys.stdin.read().splitlines()]
(xb, yb), (xs, ys) = [tuple(map(float, r[1:3])) for r in rows[:2]]
for r in rows[2:]:
    a = np.arctan2(yb - ys, xb - xs) + packed(r[1])
    x, y = xs + float(r[2]) * np.cos(a), ys + float(r[2]) * np.sin(a)
    print('%s %.6f %.6f' % (r[0], x, y))
    xb, yb, xs, ys = xs, ys, x, y
"""


@road('coordinates_traverse_round_angles_typed_computed')
def coordinates_traverse_round_angles_typed_computed(r):
    """A new traverse of right and round angles typed (900000 is 90°, 1000000.0 is 100°), computed
    with "Tính tọa độ" under the name asked for, the ".xy" judged against numpy."""
    r.start()
    r.page(PAGE)
    choose_kind(r, 'Tính chuyền tọa độ')
    radio = r.wait_find(r.mw(), 5, role='radio button', name='Tính riêng tọa độ')
    if radio is None:
        raise Fail('no "Tính riêng tọa độ"')
    r.press(radio)
    t = grid(r, 'Tên điểm')
    for i, row in enumerate(TRAVERSE_ROWS):
        type_cells(r, t, i, row)
    r.shot('typed')
    target = os.path.join(r.work, 'chuyen.slg')
    compute_naming(r, target, 'Ghi tệp số liệu góc cạnh')
    xy = os.path.join(r.work, 'chuyen.xy')
    if not r.wait_file_change(xy, None, 10):
        raise Fail('the run wrote no chuyen.xy beside chuyen.slg')
    want = subprocess.run(['/usr/bin/python3', '-c', NUMPY_TRAVERSE], input='\n'.join(' '.join(x) for x in TRAVERSE_ROWS),
                          capture_output=True, text=True, timeout=60).stdout.split('\n')
    want = {f[0]: (float(f[1]), float(f[2])) for f in (w.split() for w in want) if f}
    have = {}
    for ln in read_text(xy).splitlines():
        f = ln.split()
        if len(f) >= 4:
            have[f[3]] = (float(f[1]), float(f[2]))
    off = []
    for name, (x, y) in want.items():
        if name not in have:
            off.append('%s missing' % name)
        elif math.hypot(have[name][0] - x, have[name][1] - y) > 0.0005:
            off.append('%s at (%.4f, %.4f) where numpy has (%.4f, %.4f)' % (name, have[name][0], have[name][1], x, y))
    if off:
        raise Fail('chuyen.xy: ' + '; '.join(off))
    # the project saved for the run holds the rows typed, not the next name the grid proposed
    saved = [fields(ln) for ln in read_text(target).splitlines() if ln.strip()]
    if saved != TRAVERSE_ROWS:
        raise Fail('chuyen.slg holds %s, not the rows typed %s' % (saved, TRAVERSE_ROWS))
    return ('a traverse of the angles %s typed into a new project, saved as chuyen.slg with the rows typed and no '
            'proposed one, its chuyen.xy within 0.5 mm of numpy (N at %.4f, %.4f)'
            % (', '.join(x[1] for x in TRAVERSE_ROWS[2:]), have['N'][0], have['N'][1]))


APEX_ROWS = [['D0', '1000', '2000'], ['D1', '1100', '2000', '0', '0'], ['D2', '1100', '2100', '0', '0']]
ROUTE_FILES = ['.tdd', '.tdt', '.bdc', '.ytc', '.dpf', '.asc', 'T.ofs', 'P.ofs', '.rtf']


def strays(folder):
    """The route files of the unnamed apex project found in `folder` and below."""
    out = []
    for root, _, files in os.walk(folder):
        out += [os.path.join(root, f) for f in files if f.startswith('Toadodinh')]
    return out


@road('coordinates_new_apex_project_asks_where_its_route_files_go')
def coordinates_new_apex_project_asks_where_its_route_files_go(r):
    """A new project of the route-apex kind typed and computed: "Tính tọa độ" asks for the file,
    nothing lands in the working folder, the route files land beside the file named, and the
    centreline's stakes lie on the apex lines at their chainages."""
    r.start()
    r.page(PAGE)
    choose_kind(r, 'Tính tọa độ tim tuyến')
    t = grid(r, 'Tên đỉnh')
    for i, row in enumerate(APEX_ROWS):
        type_cells(r, t, i, row)
    r.shot('typed')
    target = os.path.join(r.work, 'tuyen', 'tuyen.tdd')
    os.makedirs(os.path.dirname(target), exist_ok=True)
    stray = strays(r.bin) + strays(os.path.join(r.work, 'home'))
    try:
        compute_naming(r, target, 'Ghi tệp số liệu tọa độ đỉnh')
    except Fail as e:
        r.sleep(2)
        stray = strays(r.bin) + strays(os.path.join(r.work, 'home'))
        raise Fail('%s%s' % (e, '; it wrote %s into the working folder' % ', '.join(sorted(os.path.basename(x) for x in stray))
                              if stray else ''))
    tdt = os.path.join(r.work, 'tuyen', 'tuyen.tdt')
    if not r.wait_file_change(tdt, None, 10):
        raise Fail('the run wrote no tuyen.tdt beside tuyen.tdd')
    r.sleep(1)
    stray = strays(r.bin) + strays(os.path.join(r.work, 'home'))
    if stray:
        raise Fail('the run also wrote %s into the working folder' % ', '.join(sorted(stray)))
    missing = [s for s in ROUTE_FILES if not os.path.exists(os.path.join(r.work, 'tuyen', 'tuyen' + s))]
    if missing:
        raise Fail('beside tuyen.tdd the run wrote no %s' % ', '.join('tuyen' + s for s in missing))
    # each stake on the apex lines, at its chainage along them
    pts = [(float(x[1]), float(x[2])) for x in APEX_ROWS]
    stakes = 0
    for ln in read_text(tdt).splitlines():
        f = ln.split()
        if len(f) < 4:
            continue
        ch, X, Y = float(f[1]), float(f[2]), float(f[3])
        leg = 0 if ch <= 100 else 1
        (x0, y0), (x1, y1) = pts[leg], pts[leg + 1]
        d = ch - 100 * leg
        wx, wy = x0 + (x1 - x0) * d / 100, y0 + (y1 - y0) * d / 100
        if math.hypot(X - wx, Y - wy) > 0.001:
            raise Fail('tuyen.tdt: the stake at %.3f lies at (%.3f, %.3f), off the apex lines' % (ch, X, Y))
        stakes += 1
    if stakes < 11:
        raise Fail('tuyen.tdt holds %d stakes for 200 m at 20 m' % stakes)
    return ('"Tính tọa độ" on a new apex project asked "Ghi tệp số liệu tọa độ đỉnh", nothing landed in the working '
            'folder, the %d route files landed beside tuyen.tdd, and its %d stakes lie on the apex lines'
            % (len(ROUTE_FILES), stakes))


@road('coordinates_kind_chosen_over_results_shows_its_grid_and_title')
def coordinates_kind_chosen_over_results_shows_its_grid_and_title(r):
    """A traverse computed, its results in front; the route-apex kind chosen from the ribbon then
    shows the apex grid, its caption and its own file in the title; the apexes typed there are
    computed under the name asked for, and the files are the apex project's."""
    src = os.path.join(r.work, 'chuyen.slg')
    with open(src, 'w', newline='', encoding='utf-8') as f:
        f.write('B 0 0 10\r\nS 100 0 10\r\nN 900000 50 0.5\r\n')
    r.start()
    r.page(PAGE)
    open_from_file_tab(r, PROJECTS['traverse']['command'], src)
    r.note_boxes('computing', r.answered(lambda: r.press(r.button('Tính tọa độ'))))
    if not r.wait_file_change(os.path.join(r.work, 'chuyen.xyz'), None, 10):
        raise Fail('the traverse wrote no chuyen.xyz')
    if not r.wait_until('the results in front', lambda: r.find(r.mw(), role='page tab', name='Kết quả tọa độ'), 5):
        raise Fail('no results tab after the traverse run')
    r.sleep(1)
    choose_kind(r, 'Tính tọa độ tim tuyến')
    r.shot('switched')
    shown = r.wait_until('the apex grid', lambda: r.tables().get('Tên đỉnh'), 5)
    title = r.title()
    problems = []
    if shown is None:
        problems.append('the page shows the grids %s, not the apex grid' % sorted(r.tables()))
    if not r.find(r.mw(), role='page tab', name='Tính tọa độ tim tuyến'):
        problems.append('no data tab captioned "Tính tọa độ tim tuyến"')
    if not title.startswith('Toadodinh.tdd'):
        problems.append('the title reads "%s", not the apex project\'s' % title)
    if problems:
        raise Fail('the route-apex kind chosen over the traverse results: ' + '; '.join(problems))
    for i, row in enumerate(APEX_ROWS):
        type_cells(r, shown, i, row)
    target = os.path.join(r.work, 'tuyen.tdd')
    compute_naming(r, target, 'Ghi tệp số liệu tọa độ đỉnh')
    if not r.wait_file_change(os.path.join(r.work, 'tuyen.tdt'), None, 10):
        raise Fail('the apex run wrote no tuyen.tdt')
    names = [ln.split()[0] for ln in read_text(target).splitlines() if len(ln.split()) >= 3][:3]
    if names != [x[0] for x in APEX_ROWS]:
        raise Fail('tuyen.tdd holds the apexes %s, not %s' % (names, [x[0] for x in APEX_ROWS]))
    return ('with the traverse results in front, "Tính tọa độ tim tuyến" showed the apex grid, its caption and '
            'the title "%s"; the apexes typed there were saved as tuyen.tdd and computed beside it' % title)
