"""Roads of the settlement window ("Vẽ biểu đồ lún" on the levelling network's ribbon): a cycle
height file (".dca") opened from the window's own "Mở" menu, a height typed into its benchmark
grid, the table saved with "Lưu" under a new name, the file judged by its own text and opened
again in a new start."""
import os

from roadlib import Fail, num, read_text, road

PAGE = 'Bình sai độ cao'
WINDOW = 'VẼ BIỂU ĐỒ LÚN'
PROJECT = 'Nhà A'
DATES = ['01/03/2021', '01/04/2021', '01/05/2021']
MISSING = '99999999'
BENCHMARKS = [('M1', '10.000', '9.995', '9.991'),
              ('M2', '11.000', '10.990', '10.980'),
              ('M3', MISSING, '9.800', '9.796')]
TYPED = '10.985'   # M2's second height, typed over 10.990
TYPED_AT = (1, 2)  # its place in the grid: row M2, the column of the second cycle


def dca_rows(path):
    """The project line, the dates and {name: [heights]} of a ".dca", as its text gives them."""
    lines = read_text(path).splitlines()
    if len(lines) < 2:
        raise Fail('%s holds %d lines' % (os.path.basename(path), len(lines)))
    dates = [x.strip() for x in lines[1].split('\t') if x.strip()]
    rows = {}
    for line in lines[2:]:
        f = [x.strip() for x in line.split('\t')]
        f = [x for x in f if x]
        if f:
            rows[f[0]] = f[1:]
    return lines[0].strip(), dates, rows


def open_window(r):
    """The levelling page's "Vẽ biểu đồ lún": the settlement window in front."""
    return r.tool_window(PAGE, 'Vẽ biểu đồ lún', WINDOW)


def benchmark_grid(r, w):
    """The grid whose first column holds the benchmarks' names."""
    for t in r.findall(w, role='table', maxn=6, into=False):
        T = t.queryTable()
        for i in range(min(T.nRows, 6)):
            if (T.getAccessibleAt(i, 0).name or '').strip() == 'M1':
                return t
    raise Fail('the settlement window shows no grid of the benchmarks M1 ...')


def shown(r, w):
    T = benchmark_grid(r, w).queryTable()
    out = {}
    for i in range(T.nRows):
        n = (T.getAccessibleAt(i, 0).name or '').strip()
        if n:
            out[n] = [(T.getAccessibleAt(i, c).name or '').strip() for c in range(1, min(T.nColumns, 1 + len(DATES)))]
    return out


def cell_text(r, w, row, col):
    return (benchmark_grid(r, w).queryTable().getAccessibleAt(row, col).name or '').strip()


def open_dca(r, w, path):
    """"Mở" > "Mở tệp số liệu độ lún", the file typed into the dialog."""
    r.open_from_menu_button(w, 'Mở tệp số liệu độ lún', path)


def judge(path, want):
    """Every line of the saved ".dca" against what the table holds."""
    project, dates, rows = dca_rows(path)
    name = os.path.basename(path)
    problems = []
    if project != PROJECT:
        problems.append('the project reads "%s"' % project)
    if dates != DATES:
        problems.append('the dates read %s' % dates)
    for bench, values in want.items():
        have = rows.get(bench)
        if have is None:
            problems.append('no %s' % bench)
        elif [num(v) for v in have] != [num(v) for v in values]:
            problems.append('%s reads %s, not %s' % (bench, have, values))
    extra = sorted(set(rows) - set(want))
    if extra:
        problems.append('benchmarks %s that were not in the table' % extra)
    if problems:
        raise Fail(name + ': ' + '; '.join(problems))


@road('settlement_heights_typed_saved_reopened')
def settlement_heights_typed_saved_reopened(r):
    src = os.path.join(r.work, 'do_lun.dca')
    with open(src, 'w', encoding='utf-8', newline='') as f:
        f.write(PROJECT + '\r\n')
        f.write(''.join('\t' + d for d in DATES) + '\r\n')
        for b in BENCHMARKS:
            f.write(''.join('\t' + x for x in b) + '\r\n')
    r.start()
    w = open_window(r)
    open_dca(r, w, src)
    got = shown(r, w)
    want_open = {b[0]: ['' if x == MISSING else x for x in b[1:]] for b in BENCHMARKS}
    if {k: [num(x) for x in v] for k, v in got.items()} != {k: [num(x) for x in v] for k, v in want_open.items()}:
        r.shot('opened')
        raise Fail('the grid shows %s, not %s' % (got, want_open))

    # M2's second height, typed over
    row, col = TYPED_AT
    cell = benchmark_grid(r, w).queryTable().getAccessibleAt(row, col)
    r.click_xy(*r.center(cell))
    r.sleep(0.4)
    r.type(TYPED)
    r.key('Return')
    r.sleep(0.6)
    typed = cell_text(r, w, row, col)
    if num(typed) != num(TYPED):
        r.shot('typed')
        raise Fail('script: M2 cycle 2 reads "%s" after typing %s' % (typed, TYPED))

    # "Lưu" asks for the name: a new one, in the height form
    target = os.path.join(r.work, 'da_sua.dca')
    r.save_from_button(w, target)
    want = {b[0]: list(b[1:]) for b in BENCHMARKS}
    want['M2'][col - 1] = TYPED
    judge(target, want)

    # a new start: the saved table opens as it was saved
    r.start()
    w = open_window(r)
    open_dca(r, w, target)
    again = cell_text(r, w, row, col)
    if num(again) != num(TYPED):
        raise Fail('reopened, M2 cycle 2 reads "%s", not %s' % (again, TYPED))
    got = shown(r, w)
    want_open['M2'][col - 1] = TYPED
    if {k: [num(x) for x in v] for k, v in got.items()} != {k: [num(x) for x in v] for k, v in want_open.items()}:
        raise Fail('reopened, the grid shows %s' % got)
    return ('a height file of 3 benchmarks over 3 cycles opened from "Mở", M2 cycle 2 typed as %s, saved with '
            '"Lưu" as da_sua.dca with the project, every date and every height, and reopened the same' % TYPED)
