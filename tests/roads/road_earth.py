"""Roads of the drawing's exchange with Google Earth and GPS: a window selection exported to KML
from the ribbon, read back by GDAL and checked against PROJ."""
import os
import re
import subprocess

import ezdxf
import pyatspi

from roadlib import Fail, road

PAGE = 'Bình đồ'
FORM = 'Google Earth KML/KMZ, Garmin GPX'
# VN2000 of Hà Nội's meridian in a 3° zone (the export form's default) to WGS84, PROJ's pipeline
VN2000_HANOI = ('+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84 '
                '+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 '
                '+z=-111.45032835 +rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 '
                '+convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84')


def to_wgs84(points):
    """(lon, lat) of drawing points (x east, y north) by PROJ."""
    out = subprocess.run(['cct', '-d', '10'] + VN2000_HANOI.split(),
                         input=''.join('%.4f %.4f 0\n' % p for p in points), capture_output=True, text=True,
                         timeout=20).stdout
    return [tuple(float(v) for v in ln.split()[:2]) for ln in out.splitlines() if ln.strip()]


def ogr_features(path):
    """[(geometry type, [(lon, lat)])] of every layer of a KML/KMZ/GPX, read by ogrinfo."""
    out = subprocess.run(['ogrinfo', '-ro', '-al', '-q', path], capture_output=True, text=True, timeout=30).stdout
    feats = []
    for m in re.finditer(r'^\s*(POINT|LINESTRING|POLYGON|MULTILINESTRING)\s*Z?\s*\(+([^A-Za-z]*?)\)+\s*$', out, re.M):
        pts = []
        for pair in m.group(2).replace('(', '').replace(')', '').split(','):
            v = pair.split()
            pts.append((float(v[0]), float(v[1])))
        feats.append((m.group(1), pts))
    return feats


def window(r, name, timeout=8):
    """A top-level window of the program by its title (the export form is a tool window)."""
    def one():
        for w in r.windows():
            rn = r.role_name(w)
            if rn and rn[1] == name:
                return w
        return None
    return r.wait_until('the window "%s"' % name, one, timeout)


def checked(n):
    return n.getState().contains(pyatspi.STATE_CHECKED)


def prompt(r):
    """The drawing page's command line texts."""
    return ' | '.join(t for t in (r.text_of(n) for n in r.findall(r.mw(), role='text', maxn=30)) if t)


def drawing_view(r):
    """The drawing view: the widest filler below the ribbon, taller than a third of the window."""
    best = None
    _, my, _, mh = r.extents(r.mw())
    for f in r.findall(r.mw(), role='filler', maxn=300):
        x, y, w, h = r.extents(f)
        if h > mh / 3 and h < mh * 0.8 and (best is None or w * h < best[2] * best[3]) and w > 400:
            best = (x, y, w, h)
    if best is None:
        raise Fail('script: no drawing view on the page')
    return best


def open_drawing(r, path):
    r.page(PAGE)
    r.open_file(path)
    base = os.path.basename(path)
    if not r.wait_until('the title', lambda: base in r.title(), 10):
        raise Fail('%s did not open (title "%s")' % (base, r.title()))
    r.sleep(1.0)


def ribbon_earth_menu(r, down):
    """"Chuyển bản vẽ, Google Earth" on the ribbon, the item `down` rows down (its menus are not in
    the tree: walked with the keys), Right into a submenu or Return."""
    b = r.wait_find(r.mw, 8, role='push button', contains='Chuyển bản vẽ, Goo')
    if b is None:
        raise Fail('no "Chuyển bản vẽ, Google Earth" on the ribbon of "%s"' % PAGE)
    r.press(b)
    r.sleep(0.6)
    r.key(*(['Down'] * down), delay=0.12)


def run_form(r, fmt):
    """The export form: the format chosen, the viewer not opened, ▶ pressed; the boxes' texts."""
    f = window(r, FORM)
    if f is None:
        raise Fail('no form "%s" after the selection was ended' % FORM)
    radio = r.find(f, role='radio button', name=fmt)
    if radio is None:
        raise Fail('the form has no choice "%s"' % fmt)
    r.press(radio)
    opener = r.find(f, role='check box', name='Mở Google Earth')
    if opener is not None and checked(opener):
        r.press(opener)
    if not checked(radio):
        raise Fail('script: "%s" is not chosen' % fmt)
    run = r.find(f, role='push button', name='▶')
    if run is None:
        raise Fail('the form has no run button')
    before = r.dialog_keys()
    r.press(run)
    return r.answer(before, timeout=2)


@road('drawing_selection_kml')
def selection_kml(r):
    src = os.path.join(r.work, 'Plan.dxf')
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    lines = [((585000.0, 2323000.0 + 100 * i), (585100.0, 2323000.0 + 100 * i)) for i in range(3)]
    for a, b in lines:
        msp.add_line(a, b)
    doc.saveas(src)
    kml = os.path.join(r.work, 'Plan.kml')
    r.start()
    open_drawing(r, src)
    # "Xuất bản vẽ sang Google Earth ..." is the menu's fourth row, "Lựa chọn đối tượng" its first
    ribbon_earth_menu(r, 4)
    r.key('Right', 'Return')
    r.sleep(0.8)
    if 'Chọn đối tượng bản vẽ chuyển sang Google' not in prompt(r):
        r.shot('menu')
        raise Fail('script: the selection did not start (the command line reads "%s")' % prompt(r))
    # a window from the bottom right to the top left around the middle line alone, a right click
    x, y, w, h = drawing_view(r)
    cx, cy = x + w / 2, y + h / 2
    r.click_xy(cx + 0.4 * w, cy + 0.1 * h)
    r.sleep(0.4)
    r.click_xy(cx - 0.4 * w, cy - 0.1 * h)
    r.sleep(0.6)
    said = prompt(r)
    if 'Đã chọn 1 đối tượng' not in said:
        r.shot('selected')
        raise Fail('script: the window did not select the middle line (the command line reads "%s")' % said)
    r.xdo('click', '3')
    r.sleep(0.8)
    boxes = run_form(r, 'KML')
    if boxes:
        r.notes.append('the run said: ' + ' / '.join(b[:100] for b in boxes))
    if not r.wait_file_change(kml, None, 10):
        r.shot('after-run')
        raise Fail('the run wrote no Plan.kml beside the drawing')
    feats = ogr_features(kml)
    want = to_wgs84(lines[1])
    if len(feats) != 1:
        raise Fail('GDAL reads %d features in Plan.kml, not the one line selected: %s' % (len(feats), feats))
    kind, pts = feats[0]
    if kind != 'LINESTRING' or len(pts) != 2:
        raise Fail('the feature is a %s of %d points, not the selected line' % (kind, len(pts)))
    err = max(max(abs(p[0] - q[0]), abs(p[1] - q[1])) for p, q in zip(pts, want))
    if err > 1e-8:
        raise Fail('the line lies %.2e degrees from PROJ\'s place of the middle line' % err)
    return 'the window selection of 1 of 3 lines went through the form into Plan.kml: GDAL reads that line alone, within %.1e degrees of PROJ' % err
