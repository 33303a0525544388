"""Roads of the drawing page's tools that ask for points: "Cắt nhanh mặt cắt ngang" (Công cụ >
Tuyến đường) cut across two 3D lines by three clicks, and again by three points typed "X,Y" at its
prompts, each section judged in the saved drawing by its ground line (ezdxf) against the crossings
and heights worked here from the section's own rule."""
import os

import ezdxf

from roadlib import DrawingPage, Fail, aside, md5, road
from road_route import drawing_menu

PAGE = 'Bình đồ'
# Two 3D lines running north (east, north, height at both ends); the frame's corners keep the view.
LINES3D = [((10.0, -50.0, 12.0), (10.0, 50.0, 12.0)), ((20.0, -50.0, 15.0), (20.0, 50.0, 15.0))]
FRAME = [(-60.0, -80.0), (240.0, -80.0), (240.0, 240.0), (-60.0, 240.0)]


def write_plan(path):
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    for a, b in LINES3D:
        msp.add_line(a, b, dxfattribs={'layer': 'Duong3D'})
    msp.add_lwpolyline(FRAME, close=True, dxfattribs={'layer': 'Khung'})
    doc.saveas(path)


def expected_ground(first, second, place):
    """The ground line the section from `first` to `second` (east, north) draws at `place`: the
    crossings with the 3D lines at 5 units a metre both ways above the datum of its rule."""
    (e1, n1), (e2, n2) = first, second
    pts = []
    for (a, b) in LINES3D:
        # the north-running line at east a[0]: where the section crosses it
        if (e1 - a[0]) * (e2 - a[0]) < 0:
            t = (a[0] - e1) / (e2 - e1)
            n = n1 + t * (n2 - n1)
            if min(a[1], b[1]) <= n <= max(a[1], b[1]):
                s = ((a[0] - e1) ** 2 + (n - n1) ** 2) ** 0.5
                pts.append((s, a[2]))
    pts.sort()
    lo, hi = min(h for _, h in pts), max(h for _, h in pts)
    rng = 5 * (hi - lo)
    f = lo - int(lo) + (3 if rng <= 20 else 2 if rng <= 40 else 1 if rng <= 60 else 0.5)
    datum = round(lo - f)
    if datum > lo:
        datum = int(lo) - 1
    x0, y0 = place
    return [(round(x0 + 5 * (s - pts[0][0]), 3), round(y0 + 5 * (h - datum), 3)) for s, h in pts]


def near(line, want, tol):
    return len(line) == len(want) and all(abs(a - c) <= tol and abs(b - d) <= tol for (a, b), (c, d) in zip(line, want))


def ground_lines(path):
    return [[(round(x, 3), round(y, 3)) for x, y in e.get_points('xy')]
            for e in ezdxf.readfile(path).modelspace().query('LWPOLYLINE POLYLINE')
            if e.dxf.layer == 'TN_Th_Nhien']


@road('drawing_quick_section_clicks_and_typed_points')
def drawing_quick_section_clicks_and_typed_points(r):
    src = os.path.join(r.work, 'mcn.dxf')
    write_plan(src)
    m0 = md5(src)
    r.start()
    r.open_document(PAGE, src)
    page = DrawingPage(r)
    to_screen = page.mapping()
    problems = []

    # the tool chosen from the menu, its three points typed north first ("X,Y" as the status bar
    # gives them) where the keyboard is: nothing is clicked first
    typed = [(0.0, 5.0), (30.0, 5.0), (100.0, 180.0)]   # east, north
    before = r.dialog_keys()
    drawing_menu(r, page, 10, 8)
    r.sleep(1.2)
    for e, n in typed:
        r.type('%g,%g' % (n, e))
        r.key('Return')
        r.sleep(0.6)
    said = r.command_line()
    boxes = r.answer(before, timeout=1.0)
    empty = [b for b in boxes if not b.strip()]
    r.note_boxes('the typed section', [b for b in boxes if b.strip()])
    r.key('Escape')
    r.sleep(0.4)

    # three clicks as soon as the tool is chosen again, as a user makes them: the first end,
    # the second end, the place; a box that came up meanwhile is read and answered afterwards
    clicked = [(0.0, 0.0), (30.0, 0.0), (100.0, 100.0)]
    before = r.dialog_keys()
    drawing_menu(r, page, 10, 8)
    r.sleep(1.2)
    for e, n in clicked:
        r.click_xy(*to_screen(e, n))
        r.sleep(0.5)
    boxes = r.answer(before, timeout=1.0)
    # the section's sampling may say the drawing holds no data for a terrain model (it has
    # only the 3D lines); a box of no words is none of the tool's
    empty += [b for b in boxes if not b.strip()]
    if empty:
        problems.append('the tool opened %d box(es) without a word' % len(empty))
    r.note_boxes('the clicked section', [b for b in boxes if b.strip()])
    r.sleep(0.8)
    r.key('Escape', 'Escape')
    boxes, changed = r.ctrl_s(src, m0, 8)
    if not changed:
        raise Fail('mcn.dxf unchanged after Ctrl+S%s' % aside(boxes))
    got = ground_lines(src)
    want_clicked = expected_ground(*clicked)
    want_typed = expected_ground(*typed)
    # clicks land within a pixel or so of their drawing points (a pixel is about 0.3 units here)
    if not any(near(g, want_clicked, 1.0) for g in got):
        problems.append('no ground line of the clicked section %s (the drawing has %s)' % (want_clicked, got))
    if want_typed not in got:
        problems.append('no ground line of the typed section %s (the drawing has %s; the command line read "%s")'
                        % (want_typed, got, said))
    if len(got) != 2:
        problems.append('%d ground lines, not 2' % len(got))
    if problems:
        raise Fail('"Cắt nhanh mặt cắt ngang": ' + '; '.join(problems))
    return ('"Cắt nhanh mặt cắt ngang" opened no box without a word; the section of three clicks and that of three points typed '
            '"X,Y" at its prompts saved in mcn.dxf with the ground lines %s and %s' % (want_clicked, want_typed))
