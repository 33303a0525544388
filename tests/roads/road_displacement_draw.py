"""A road of the displacement window's "Vẽ biểu đồ": the diagrams of a ".cdn" drawn into the plane
network page's drawing, saved; one "Hoàn tác" takes the whole drawing back and one "Làm lại" puts
it back, each state saved as a DXF and judged by its own entities (ezdxf)."""
import collections
import os

import ezdxf

from roadlib import Fail, road
import road_monitoring as M

# the window's scale "Tỷ lệ : 1/0.2" (mm of drawing a mm of displacement): a metre is 5000 units
UNITS_A_METRE = 5000.0


def entities(path):
    """(kind, layer, what it is) of every model-space entity, rounded to a micrometre of drawing."""
    out = []
    for e in ezdxf.readfile(path).modelspace():
        t = e.dxftype()
        if t == 'LINE':
            what = tuple(round(v, 6) for v in (*e.dxf.start, *e.dxf.end))
        elif t == 'TEXT':
            what = e.dxf.text
        elif t == 'LWPOLYLINE':
            what = tuple(round(v, 6) for p in e.get_points('xy') for v in p)
        else:
            what = ''
        out.append((t, e.dxf.layer, what))
    return out


def paths(path):
    """Each diagram's path (the polyline of the "Bieudo" layer) as offsets from its first vertex."""
    out = []
    for e in ezdxf.readfile(path).modelspace().query('LWPOLYLINE[layer=="Bieudo"]'):
        p = list(e.get_points('xy'))
        out.append([(x - p[0][0], y - p[0][1]) for x, y in p])
    return out


def expected_paths():
    """From the file's own values: a point's cycle k lies at (ΔY, ΔX) from cycle 1, scaled."""
    out = []
    for p in M.POINTS:
        v = [float(x) for x in p[1:]]
        x1, y1 = v[0], v[1]
        out.append([((v[2 * k + 1] - y1) * UNITS_A_METRE, (v[2 * k] - x1) * UNITS_A_METRE) for k in range(len(v) // 2)])
    return out


def same_paths(got, want):
    if len(got) != len(want):
        return False
    key = lambda ps: [(round(x, 3), round(y, 3)) for x, y in ps]
    return sorted(key(g) for g in got) == sorted(key(w) for w in want)


@road('displacement_diagrams_drawn_undone_saved')
def displacement_diagrams_drawn_undone_saved(r):
    src = os.path.join(r.work, 'quan_trac.cdn')
    with open(src, 'w', newline='') as f:
        f.write(M.HEADER + '\r\n')
        for p in M.POINTS:
            f.write('\t'.join(p) + '\r\n')
    r.start()
    w = M.open_window(r)
    M.open_cdn(r, w, src)
    b = r.find(w, role=['push button', 'toggle button'], name='Vẽ biểu đồ')
    if b is None:
        raise Fail('the displacement window has no "Vẽ biểu đồ"')
    r.note_boxes('"Vẽ biểu đồ"', r.answered(lambda: r.press(b), 2))
    if not r.wait_until('the drawing named after the table', lambda: 'quan_trac.dwg' in r.title(), 8):
        r.shot('drawn')
        raise Fail('"Vẽ biểu đồ" drew nothing (the window says "%s")' % r.title())
    # the window stays on top of the ribbon's quick bar: it goes to the task bar
    r.xdo('search', '--onlyvisible', '--name', M.WINDOW, 'windowminimize', '--sync', '%1')
    r.sleep(0.8)

    drawn = os.path.join(r.work, 've_bieu_do.dxf')
    r.save_as(drawn)
    first = entities(drawn)
    kinds = collections.Counter(t for t, _, _ in first)
    got = paths(drawn)
    if not same_paths(got, expected_paths()):
        raise Fail('ve_bieu_do.dxf: the diagrams\' paths are %s, not %s (from the file\'s values)' % (got, expected_paths()))
    titles = sorted(x for t, layer, x in first if layer == 'Text_Tieude')
    if len(titles) != len(M.POINTS) or not all(t.endswith(' ' + p[0]) for t, p in zip(titles, M.POINTS)):
        raise Fail('ve_bieu_do.dxf: the diagrams\' titles are %s' % titles)

    # one "Hoàn tác": the whole drawing goes, not its last object
    undo = r.button('Hoàn tác', timeout=4)
    if undo is None:
        raise Fail('no "Hoàn tác"')
    r.press(undo)
    r.sleep(1.0)
    undone = os.path.join(r.work, 'hoan_tac.dxf')
    r.save_as(undone)
    left = entities(undone)
    if left:
        raise Fail('after one "Hoàn tác" hoan_tac.dxf still holds %d of the %d objects drawn' % (len(left), len(first)))

    # one "Làm lại": all of it back
    redo = r.button('Làm lại', timeout=4)
    if redo is None:
        raise Fail('no "Làm lại"')
    r.press(redo)
    r.sleep(1.0)
    again = os.path.join(r.work, 'lam_lai.dxf')
    r.save_as(again)
    back = entities(again)
    if collections.Counter(back) != collections.Counter(first):
        missing = collections.Counter(first) - collections.Counter(back)
        raise Fail('after "Làm lại" lam_lai.dxf holds %d objects, not the %d drawn (%d differ)'
                   % (len(back), len(first), sum(missing.values())))
    return ('the diagrams of 3 points over 3 cycles drawn with "Vẽ biểu đồ" (%s), their paths as the file\'s '
            'values give them; one "Hoàn tác" left an empty drawing, one "Làm lại" the same %d objects'
            % (', '.join('%d %s' % (n, k) for k, n in sorted(kinds.items())), len(first)))
