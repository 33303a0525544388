"""Roads of the terrain model on the drawing page: survey point blocks made a surface, a breakline
drawn with "Thêm đường" by clicks on two of the points, and the model the save leaves beside the
drawing ("Vertex", "Triangle", "TinEdit") judged by its own text."""
import os

import ezdxf

from road_route import drawing_menu
from roadlib import DrawingPage, Fail, aside, road

E0, N0 = 584050.0, 2300000.0
# The breakline's ends, a survey point exactly on its line between them, and one a nanometre beside
# it (east of it; 15 digits keep the nanometre at these eastings), with the points around them.
A, M, B = (E0, N0 + 10), (E0, N0 + 50), (E0, N0 + 90)
BESIDE = (E0 + 1e-9, N0 + 70)
AROUND = [(E0 - 40, N0 + 5), (E0 + 40, N0 + 5), (E0 - 45, N0 + 50), (E0 + 42, N0 + 48), (E0 - 40, N0 + 95),
          (E0 + 40, N0 + 95), (E0 - 15, N0 + 30), (E0 + 18, N0 + 62), (E0 - 20, N0 + 75), (E0 + 15, N0 + 25)]


def write_points(path):
    doc = ezdxf.new('R2000')
    block = doc.blocks.new('POINT')
    block.add_circle((0, 0), 0.3)
    block.add_attdef('POINT', (0.5, 0.5))
    block.add_attdef('ELEV', (0.5, -0.5))
    msp = doc.modelspace()
    for k, (e, n) in enumerate([A, M, B, BESIDE] + AROUND):
        ref = msp.add_blockref('POINT', (e, n))
        ref.add_attrib('POINT', str(k + 1), (e + 0.5, n + 0.5))
        ref.add_attrib('ELEV', '%.3f' % (10 + 0.01 * (n - N0) + 0.02 * (e - E0)), (e + 0.5, n - 0.5))
    doc.saveas(path)


def read_model(folder, base):
    """The vertices (east, north) and the triangles (vertex numbers from 1) of the saved model."""
    def lines(kind):
        path = os.path.join(folder, base + '.' + kind)
        if not os.path.exists(path):
            raise Fail('the save left no %s.%s' % (base, kind))
        with open(path, encoding='cp1258', errors='replace') as f:
            return f.read().splitlines()[1:]
    vertices = [tuple(float(v) for v in ln.split()[:2]) for ln in lines('Vertex') if len(ln.split()) == 3]
    triangles = [tuple(int(v) for v in ln.split()[:3]) for ln in lines('Triangle') if len(ln.split()) == 7]
    return vertices, triangles


@road('terrain_breakline_beside_a_point')
def terrain_breakline_beside_a_point(r):
    """A breakline clicked from one survey point to another, through a point exactly on its line and
    past one a nanometre beside it: in the saved model its two pieces are edges, split at the point
    on it and not at the one beside it."""
    src = os.path.join(r.work, 'mat.dxf')
    write_points(src)
    r.start()
    r.open_document('Bình đồ', src)
    page = DrawingPage(r)
    # Công cụ > Bề mặt (eleven up from the menu's end): "Vẽ bề mặt", then "Thêm đường"
    said = r.answered(lambda: drawing_menu(r, page, 11, 1), 4)
    r.sleep(1.0)
    r.shot('surface_drawn')
    to_screen = page.mapping()
    said += r.answered(lambda: drawing_menu(r, page, 11, 9), 2)
    r.sleep(0.6)
    for p in (A, B):
        r.click_xy(*(int(round(c)) for c in to_screen(*p)))
        r.sleep(0.6)
    r.shot('breakline_drawn')
    r.xdo('click', '3')
    r.sleep(0.8)
    boxes, saved = r.ctrl_s(src, None, 10)
    tin = os.path.join(r.work, 'mat.Triangle')
    if not r.wait_file_change(tin, None, 6):
        raise Fail('Ctrl+S left no mat.Triangle beside the drawing%s' % aside(said + boxes))
    vertices, triangles = read_model(r.work, 'mat')
    with open(os.path.join(r.work, 'mat.TinEdit'), encoding='cp1258', errors='replace') as f:
        breaklines = [ln.split()[1:] for ln in f.read().splitlines() if ln.startswith('BREAKLINE')]
    if len(breaklines) != 1:
        raise Fail('mat.TinEdit holds %d breaklines, not the one clicked%s' % (len(breaklines), aside(said + boxes)))
    ends = [(float(breaklines[0][0]), float(breaklines[0][1])), (float(breaklines[0][3]), float(breaklines[0][4]))]
    if sorted(ends) != sorted([A, B]):
        raise Fail('the breakline runs %s, not from %s to %s (the clicks did not land on the points)' % (ends, A, B))

    def number(p):
        for k, v in enumerate(vertices[:-1]):   # the last line is the open slot
            if abs(v[0] - p[0]) < 1e-10 and abs(v[1] - p[1]) < 1e-10:
                return k + 1
        raise Fail('the model has no vertex at %s' % (p,))
    a, m, b, beside = number(A), number(M), number(B), number(BESIDE)
    edges = set()
    for t in triangles:
        for i in range(3):
            edges.add(frozenset((t[i], t[(i + 1) % 3])))
    missing = [name for name, e in (('A-M', (a, m)), ('M-B', (m, b))) if frozenset(e) not in edges]
    through = [name for name, e in (('M-beside', (m, beside)), ('beside-B', (beside, b))) if frozenset(e) in edges]
    if missing:
        raise Fail('the saved model lacks the breakline piece(s) %s; it has %s (split at the point a nanometre '
                   'beside the line)' % (missing, through))
    return ('the breakline %s-%s clicked on the surface of %d points: the saved model has its pieces A-M and M-B '
            'as edges (%d triangles), the point 1e-9 m beside it left beside it' % (A, B, len(vertices) - 1,
                                                                                  len(triangles)))
