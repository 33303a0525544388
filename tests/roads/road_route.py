"""Roads of the route set-up on the drawing page: a centreline of three legs closed by two circular
curves, with the apex lines that curve closing draws on layer "Noidinh", picked by a window from
"Thiết lập tuyến" and judged by the route's own files (".Aline", ".tdtim") against the geometry
worked here."""
import math
import os

from roadlib import DrawingPage, Fail, aside, md5, read_text, road

R = 200.0           # both curves
STEP = 20.0         # the dialog's "Khoảng cách giữa các cọc"
APEX = [(0.0, 0.0), (0.0, 400.0), (300.0, 800.0), (300.0, 1200.0)]   # east, north


def unit(a, b):
    d = math.hypot(b[0] - a[0], b[1] - a[1])
    return (b[0] - a[0]) / d, (b[1] - a[1]) / d


def centreline():
    """The route as elements [('LINE', p, q) | ('ARC', centre, p, q, ccw)] from its start, and the
    curves' (TĐ, P, TC) chainages."""
    els, curves, at = [], [], APEX[0]
    chain = 0.0
    for i in range(1, len(APEX) - 1):
        u, v = unit(APEX[i - 1], APEX[i]), unit(APEX[i], APEX[i + 1])
        turn = math.atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1])
        t = R * math.tan(abs(turn) / 2)
        td = (APEX[i][0] - t * u[0], APEX[i][1] - t * u[1])
        tc = (APEX[i][0] + t * v[0], APEX[i][1] + t * v[1])
        s = 1 if turn > 0 else -1   # left turn: centre on the left
        c = (td[0] - s * u[1] * R, td[1] + s * u[0] * R)
        els.append(('LINE', at, td))
        chain += math.dist(at, td)
        arc = R * abs(turn)
        curves.append((chain, chain + arc / 2, chain + arc))
        els.append(('ARC', c, td, tc, turn > 0))
        chain += arc
        at = tc
    els.append(('LINE', at, APEX[-1]))
    chain += math.dist(at, APEX[-1])
    return els, curves, chain


def place(els, p):
    """(chainage, distance off the route) of point p (east, north) on the elements."""
    best, chain = None, 0.0
    for e in els:
        if e[0] == 'LINE':
            a, b = e[1], e[2]
            L = math.dist(a, b)
            u = ((b[0] - a[0]) / L, (b[1] - a[1]) / L)
            s = max(0.0, min(L, (p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1]))
            q = (a[0] + s * u[0], a[1] + s * u[1])
            cand = (math.dist(p, q), chain + s)
        else:
            c, a, b, ccw = e[1], e[2], e[3], e[4]
            a0, a1, ap = (math.atan2(x[1] - c[1], x[0] - c[0]) for x in (a, b, p))
            sweep = (a1 - a0) % (2 * math.pi) if ccw else (a0 - a1) % (2 * math.pi)
            into = (ap - a0) % (2 * math.pi) if ccw else (a0 - ap) % (2 * math.pi)
            into = min(into, sweep)
            L = R * sweep
            cand = (abs(math.dist(p, c) - R), chain + R * into)
        if best is None or cand[0] < best[0]:
            best = cand
        chain += L
    return best[1], best[0]


def write_plan(path, els):
    """The drawing as curve closing leaves it: legs cut at the curves, the arcs, and the apex lines
    from each curve's ends to its apex on layer "Noidinh"."""
    import ezdxf
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    doc.layers.add('Timtuyen')
    doc.layers.add('Noidinh')
    apexes = iter(APEX[1:-1])
    for e in els:
        if e[0] == 'LINE':
            msp.add_line(e[1], e[2], dxfattribs={'layer': 'Timtuyen'})
        else:
            c, a, b, ccw = e[1], e[2], e[3], e[4]
            s, t = (math.degrees(math.atan2(x[1] - c[1], x[0] - c[0])) for x in (a, b))
            msp.add_arc(c, R, s if ccw else t, t if ccw else s, dxfattribs={'layer': 'Timtuyen'})
            v = next(apexes)
            msp.add_line(a, v, dxfattribs={'layer': 'Noidinh'})
            msp.add_line(v, b, dxfattribs={'layer': 'Noidinh'})
    doc.saveas(path)


def dxf_texts(path):
    """Every text of the drawing, those of block references and their attributes included."""
    import ezdxf

    def walk(entities, depth):
        out = []
        for e in entities:
            t = e.dxftype()
            if t == 'TEXT':
                out.append(e.dxf.text)
            elif t == 'MTEXT':
                out.append(e.plain_text())
            elif t == 'INSERT' and depth < 4:
                out += [a.dxf.text for a in e.attribs]
                out += walk(e.virtual_entities(), depth + 1)
        return out
    return [t.strip() for t in walk(ezdxf.readfile(path).modelspace(), 0)]


def aline_kinds(path):
    return [ln.strip() for ln in read_text(path).splitlines() if ln.strip() in ('LINE', 'PLINE', 'ARC')]


def tdtim_rows(path):
    """[(chainage, north, east, name)] of a ".tdtim" (north first, as the dialog's default)."""
    out = []
    for ln in read_text(path).splitlines():
        f = ln.split('\t')
        if len(f) >= 4:
            try:
                out.append((float(f[1]), float(f[2]), float(f[3]), '\t'.join(f[4:]).strip()))
            except ValueError:
                pass
    return out


def set_up_route(r, page, src, via='dialog'):
    """The window pick started from "Thiết lập tuyến" of the ribbon and its "Chọn tuyến" (or from
    Công cụ > Tuyến đường > "Chọn tuyến" with via='menu'), a window over the whole route with its
    apex lines, the start clicked at the first leg's end with chainage 0; the .Aline written."""
    if via == 'menu':
        drawing_menu(r, page, 10, 0)
    else:
        before = r.dialog_keys()
        page.ribbon_menu('Tuyến', 'Thiết lập tuyến')
        d = r.new_dialog(before, 8)
        if d is None or 'Thiết lập tuyến' not in (r.role_name(d) or ('', ''))[1]:
            raise Fail('"Thiết lập tuyến" opens no dialog of that name')
        pick = r.wait_find(d, 4, role='push button', name='Chọn tuyến')
        if pick is None:
            raise Fail('the "Thiết lập tuyến" dialog has no "Chọn tuyến"')
        r.press(pick)
        if not r.wait_until('the dialog to close', lambda: not r.showing(d), 5):
            raise Fail('"Chọn tuyến" leaves the dialog open')
    r.sleep(0.5)
    to_screen = page.mapping()
    x, y, w, h = page.view()
    r.click_xy(x + 4, y + 4)
    r.click_xy(x + w - 4, y + h - 4)
    r.sleep(0.3)
    before = r.dialog_keys()
    r.xdo('click', '3')
    r.sleep(0.6)
    boxes = r.answer(before, timeout=0.8)
    if boxes:
        raise Fail('after the window pick: "%s"' % ' / '.join(boxes))
    aline = os.path.splitext(src)[0] + '.Aline'
    r.click_xy(*to_screen(*APEX[0]))
    # the view's own value box ("Nhập lý trình điểm đầu:") takes the chainage
    r.sleep(0.8)
    r.type('0')
    r.key('Return')
    if not r.wait_file_change(aline, None, 5):
        # a second question (the first curve's TĐ) left to its default
        r.key('Escape')
        if not r.wait_file_change(aline, None, 4):
            boxes = r.answer(before, timeout=0.8)
            raise Fail('no plan.Aline after the start click%s' % (
                ' ("%s")' % ' / '.join(boxes) if boxes else ' (the window pick did not start)'))
        r.notes.append('a second question after the start chainage was left with Escape')
    r.xdo('click', '3')
    r.sleep(0.4)
    return aline


@road('route_setup_window_pick_apex_lines')
def route_setup_window_pick_apex_lines(r):
    els, curves, length = centreline()
    src = os.path.join(r.work, 'plan.dxf')
    write_plan(src, els)
    r.start()
    r.open_document('Bình đồ', src)
    page = DrawingPage(r)
    aline = set_up_route(r, page, src)
    kinds = aline_kinds(aline)
    want = [e[0] for e in els]
    if kinds != want:
        raise Fail('plan.Aline holds %s, not the route\'s %s' % (kinds, want))
    # the stakes, written by the ribbon's own command
    tdtim = os.path.splitext(src)[0] + '.tdtim'
    said = r.answered(lambda: page.ribbon_menu('Tuyến', 'Ghi lý trình, tọa độ tim tuyến tệp (*.tdtim)'), 4)
    if not os.path.exists(tdtim):
        raise Fail('no plan.tdtim%s' % aside(said))
    rows = tdtim_rows(tdtim)
    problems = []
    for lt, north, east, name in rows:
        at, off = place(els, (east, north))
        if off > 0.001 or abs(at - lt) > 0.001:
            problems.append('%s at %.3f lies %.3f m off the route at %.3f' % (name, lt, off, at))
    want = sorted({round(k * STEP, 3) for k in range(int(length // STEP) + 1)}
                  | {round(c, 3) for cv in curves for c in cv} | {round(length, 3)})
    got = [round(x[0], 3) for x in rows]
    if got != want:
        missing = [x for x in want if not any(abs(x - g) < 0.002 for g in got)]
        extra = [g for g in got if not any(abs(x - g) < 0.002 for x in want)]
        if missing or extra or len(got) != len(want):
            problems.append('%d stakes, not %d (missing %s, not on the route\'s rule %s)'
                            % (len(got), len(want), missing[:6], extra[:6]))
    if problems:
        raise Fail('plan.tdtim: ' + '; '.join(problems[:4]))
    return '%d elements in plan.Aline, %d stakes in plan.tdtim to %.3f m, each on the curves' % (
        len(kinds), len(rows), length)


def drawing_menu(r, page, top, item_index):
    """An item of the drawing window's own "Công cụ" menu, reached by the keys (its menus are not
    in the accessibility tree): `top` steps up from the menu's end to the submenu, then
    `item_index` down in it."""
    b = r.button('Công cụ')
    if b is None:
        raise Fail('no "Công cụ" on the drawing page')
    r.press(b)
    r.sleep(0.6)
    r.key(*(['Up'] * top), delay=0.08)
    r.key('Right')
    r.sleep(0.5)
    r.key(*(['Down'] * item_index), delay=0.08)
    r.key('Return')


@road('route_curve_table_ctrl_s')
def route_curve_table_ctrl_s(r):
    els, curves, length = centreline()
    src = os.path.join(r.work, 'plan.dxf')
    write_plan(src, els)
    r.start()
    r.open_document('Bình đồ', src)
    page = DrawingPage(r)
    set_up_route(r, page, src, via='menu')
    before = r.dialog_keys()
    drawing_menu(r, page, 10, 15)   # Tuyến đường > Chèn bảng đường cong
    d = r.new_dialog(before, 6)
    if d is None:
        raise Fail('"Chèn bảng đường cong" opens nothing')
    place_at = r.wait_find(d, 4, role='push button', name='Chọn vị trí chèn')
    if place_at is None:
        raise Fail('the curve table "%s" has no "Chọn vị trí chèn"' % r.role_name(d)[1])
    r.press(place_at)
    r.sleep(1.0)
    x, y, w, h = page.view()
    r.click_xy(x + w * 0.2, y + h * 0.6)
    r.sleep(1.0)
    said, changed = r.ctrl_s(src, md5(src), 6)
    if not changed:
        raise Fail('plan.dxf unchanged after Ctrl+S%s' % aside(said))
    got = dxf_texts(src)
    want = []
    for i, (td, mid, tc) in enumerate(curves):
        k = tc - td
        half = k / R / 2
        want.append(['D%d' % (i + 1), 'Km%d+%07.3f' % (mid // 1000, mid % 1000), '%.3f' % R,
                     '%.3f' % (R * math.tan(half)), '%.3f' % (R * (1 / math.cos(half) - 1)), '%.3f' % k])
    missing = [t for row in want for t in row if t not in got]
    if missing:
        raise Fail('the saved drawing lacks the curve table\'s %s (its texts: %s)' % (missing, got[:40]))
    return 'the curve table of %s saved in plan.dxf with %s' % (', '.join(w[0] for w in want), '; '.join(' '.join(w[1:]) for w in want))


def plane(E, N):
    """The ground the point blocks give: a tilted plane, so every height on it is exact."""
    return 100.0 + 0.01 * E + 0.02 * N


def point_at(els, chain):
    """(east, north) at `chain` along the elements."""
    at = 0.0
    for e in els:
        if e[0] == 'LINE':
            a, b = e[1], e[2]
            L = math.dist(a, b)
            if chain <= at + L + 1e-9:
                s = (chain - at) / L
                return a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1])
        else:
            c, a, b, ccw = e[1], e[2], e[3], e[4]
            a0, a1 = (math.atan2(x[1] - c[1], x[0] - c[0]) for x in (a, b))
            sweep = (a1 - a0) % (2 * math.pi) if ccw else (a0 - a1) % (2 * math.pi)
            L = R * sweep
            if chain <= at + L + 1e-9:
                t = a0 + (chain - at) / R * (1 if ccw else -1)
                return c[0] + R * math.cos(t), c[1] + R * math.sin(t)
        at += L
    return els[-1][2]


def add_point_blocks(path):
    """Survey point blocks ("POINT", its height in "ELEV") on a 20 m grid over the route and 100 m
    beyond each side."""
    import ezdxf
    doc = ezdxf.readfile(path)
    blk = doc.blocks.new('POINT')
    blk.add_point((0, 0))
    blk.add_attdef('ELEV', (1, 1), dxfattribs={'height': 1.0})
    doc.layers.add('Diem')
    msp = doc.modelspace()
    for i in range(-6, 22):
        for j in range(-6, 67):
            E, N = i * 20.0 + (j % 2) * 7.0, j * 20.0
            ref = msp.add_blockref('POINT', (E, N, plane(E, N)), dxfattribs={'layer': 'Diem'})
            ref.add_auto_attribs({'ELEV': '%.3f' % plane(E, N)})
    doc.saveas(path)


def read_blocks(path):
    """The lines of a table file: a count line, then that many rows, repeated."""
    return [ln.rstrip('\r') for ln in read_text(path).splitlines()]


def dpf_tables(path):
    lines = read_blocks(path)
    n = int(lines[0])
    stakes = [ln.split('\t') for ln in lines[1:1 + n]]
    rest = lines[1 + n:]
    curves = []
    if rest and rest[0].strip():
        m = int(rest[0])
        curves = [ln.split('\t') for ln in rest[1:1 + m]]
    return stakes, curves


def dcf_sides(path):
    """{stake: (left rows, right rows)} of a ".dcf": name, count, rows, count, rows."""
    lines = read_blocks(path)
    out, i = {}, 0
    while i < len(lines):
        name = lines[i].strip()
        if not name:
            i += 1
            continue
        nl = int(lines[i + 1])
        left = [ln.split('\t') for ln in lines[i + 2:i + 2 + nl]]
        j = i + 2 + nl
        nr = int(lines[j])
        right = [ln.split('\t') for ln in lines[j + 1:j + 1 + nr]]
        out[name] = (left, right)
        i = j + 1 + nr
    return out


@road('route_profile_sections_from_point_blocks')
def route_profile_sections_from_point_blocks(r):
    els, curves, length = centreline()
    src = os.path.join(r.work, 'plan.dxf')
    write_plan(src, els)
    add_point_blocks(src)
    r.start()
    r.page('Trắc dọc trắc ngang')   # the page the run hands its tables to
    r.open_document('Bình đồ', src)
    page = DrawingPage(r)
    set_up_route(r, page, src, via='menu')
    base = os.path.splitext(src)[0]
    before = r.dialog_keys()
    drawing_menu(r, page, 10, 16)   # Tuyến đường > Tính toán nội suy trắc dọc, trắc ngang
    if not r.wait_file_change(base + '.dcf', None, 15):
        boxes = r.answer(before, timeout=1)
        raise Fail('the run wrote no plan.dcf%s' % aside(boxes))
    r.sleep(1.0)
    boxes = r.answer(before, timeout=1.5)
    problems = []
    if boxes:
        problems.append('the run says "%s"' % ' / '.join(b[:160] for b in boxes))
    stakes, rows = dpf_tables(base + '.dpf')
    off = []
    for f in stakes:
        E, N = point_at(els, float(f[1]))
        if abs(float(f[2]) - plane(E, N)) > 0.0015:
            off.append('%s at %s has height %s, the ground %.3f' % (f[0], f[1], f[2], plane(E, N)))
    want = []
    for i, (td, mid, tc) in enumerate(curves):
        a = 180 - math.degrees((tc - td) / R)
        want.append((i, mid, a))
    if len(rows) != len(want):
        problems.append('plan.dpf has %d curve rows, not %d' % (len(rows), len(want)))
    for f, (i, mid, a) in zip(rows, want):
        ok = len(f) == 8 and f[0] in ('P', 'T') and f[7].strip() == 'D%d' % (i + 1)
        if ok:
            try:
                d, m, s = int(f[2]), int(f[3]), float(f[4])
                ok = (0 <= m < 60 and 0 <= s < 60 and abs(d + m / 60 + s / 3600 - a) < 0.02 / 3600
                      and abs(float(f[1]) - mid) < 0.001 and abs(float(f[5]) - R) < 0.001 and float(f[6]) == 0)
            except ValueError:
                ok = False
        if not ok:
            d = int(a)
            m = int((a - d) * 60)
            problems.append('curve row %s, not D%d at %.3f with %d %02d %05.2f in degree, minute and second fields, '
                            'R %.3f, L 0' % (f, i + 1, mid, d, m, (a - d - m / 60) * 3600, R))
    if off:
        problems.append('%d of %d stakes off the ground (%s)' % (len(off), len(stakes), '; '.join(off[:2])))
    sides = dcf_sides(base + '.dcf')
    if len(sides) != len(stakes):
        problems.append('plan.dcf has %d sections for %d stakes' % (len(sides), len(stakes)))
    short = []
    for name, lr in sides.items():
        for side in lr:
            d = [abs(float(x[0])) for x in side if x and x[0].strip()]
            # the pieces of a side are rounded to the centimetre each
            if not d or min(abs(sum(d) - 50), abs(max(d) - 50)) > 0.005 * len(d) + 1e-6:
                short.append(name)
    if short:
        problems.append('sections short of 50 m: %s' % short[:6])
    for f in (ln.split('\t') for ln in read_blocks(base + '.tdcn')):
        if len(f) >= 4 and f[1].strip():
            N, E, h = float(f[1]), float(f[2]), float(f[3])
            if abs(h - plane(E, N)) > 0.0015:
                problems.append('section point %s at %.3f, %.3f has height %.3f, the ground %.3f'
                                % (f[0], N, E, h, plane(E, N)))
                break
    if problems:
        raise Fail('; '.join(problems[:5]))
    return '%d stakes on the ground, curve rows %s, %d sections 50 m a side, no message' % (
        len(stakes), ' | '.join(' '.join(x.strip() for x in f) for f in rows), len(sides))


@road('route_menu_pick_apex_lines')
def route_menu_pick_apex_lines(r):
    """The same window pick from the drawing window's own menu: the centreline is the legs and
    the curves, never the apex lines beside them."""
    els, curves, length = centreline()
    src = os.path.join(r.work, 'plan.dxf')
    write_plan(src, els)
    r.start()
    r.open_document('Bình đồ', src)
    aline = set_up_route(r, DrawingPage(r), src, via='menu')
    kinds = aline_kinds(aline)
    want = [e[0] for e in els]
    if kinds != want:
        raise Fail('plan.Aline holds %s, not the route\'s %s' % (kinds, want))
    return '%d elements in plan.Aline: %s' % (len(kinds), ' '.join(kinds))
