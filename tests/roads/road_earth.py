"""Roads of the drawing's exchange with Google Earth and GPS: a window selection exported to KML
from the ribbon, a package of GDAL's LIBKML driver drawn and saved, survey point blocks written as
GPX, a whole-drawing transform undone and saved; each file read back by GDAL, gpsbabel or ezdxf
and its places checked against PROJ."""
import os
import re
import subprocess

import ezdxf
import pyatspi

from roadlib import Fail, md5, road

PAGE = 'Bình đồ'
FORM = 'Google Earth KML/KMZ, Garmin GPX'
FORM_START = 'Google Earth KML/KMZ, '  # the form by its title's start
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


def checked(n):
    return n.getState().contains(pyatspi.STATE_CHECKED)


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
    f = r.window(FORM_START, prefix=True)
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
    return r.answered(lambda: r.press(run), 2)


def export_selection(r, kml, old, when):
    """"Lựa chọn đối tượng" from the ribbon, a window around the middle line of three, a right
    click, the form run to KML; the file changed."""
    # "Xuất bản vẽ sang Google Earth ..." is the menu's fourth row, "Lựa chọn đối tượng" its first
    ribbon_earth_menu(r, 4)
    r.key('Right', 'Return')
    r.sleep(0.8)
    if 'Chọn đối tượng bản vẽ chuyển sang Google' not in r.command_line():
        r.shot('menu')
        raise Fail('script: the selection did not start (the command line reads "%s")' % r.command_line())
    # a window from the bottom right to the top left around the middle line alone, a right click
    x, y, w, h = drawing_view(r)
    cx, cy = x + w / 2, y + h / 2
    r.click_xy(cx + 0.4 * w, cy + 0.1 * h)
    r.sleep(0.4)
    r.click_xy(cx - 0.4 * w, cy - 0.1 * h)
    r.sleep(0.6)
    said = r.command_line()
    if 'Đã chọn 1 đối tượng' not in said:
        r.shot('selected')
        raise Fail('script: the window did not select the middle line (the command line reads "%s")' % said)
    r.xdo('click', '3')
    r.sleep(0.8)
    try:
        boxes = run_form(r, 'KML')
    except Fail as e:
        raise Fail('%s: %s' % (when, e))
    r.note_boxes('the run', boxes)
    if not r.wait_file_change(kml, old, 10):
        r.shot('after-run')
        raise Fail('%s: the run wrote no Plan.kml beside the drawing' % when)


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
    want = to_wgs84(lines[1])
    r.start()
    r.open_document(PAGE, src)
    errs = []
    # first as the drawing's first command, then after another drawing command (a LINE begun and
    # cancelled), which sets up the drawing page's own tools
    for when in ('the selection as the first command', 'the selection after a LINE command'):
        if errs:
            line = r.find(r.mw(), role='push button', pred=lambda n: (n.description or '').split(' (')[0] == 'Đường')
            if line is None:
                raise Fail('script: no LINE button on the drawing page')
            r.press(line)
            r.sleep(0.5)
            r.key('Escape', 'Escape')
            r.sleep(0.3)
            r.page(PAGE)
        if os.path.exists(kml):
            os.remove(kml)
        export_selection(r, kml, None, when)
        feats = ogr_features(kml)
        if len(feats) != 1:
            raise Fail('%s: GDAL reads %d features in Plan.kml, not the one line selected: %s' % (when, len(feats), feats))
        kind, pts = feats[0]
        if kind != 'LINESTRING' or len(pts) != 2:
            raise Fail('%s: the feature is a %s of %d points, not the selected line' % (when, kind, len(pts)))
        err = max(max(abs(p[0] - q[0]), abs(p[1] - q[1])) for p, q in zip(pts, want))
        if err > 1e-8:
            raise Fail('%s: the line lies %.2e degrees from PROJ\'s place of the middle line' % (when, err))
        errs.append(err)
    return ('a window selection of 1 of 3 lines, as the first command and after a LINE command, went through '
            'the form into Plan.kml: GDAL reads that line alone, within %.1e degrees of PROJ' % max(errs))


def libkml_package(r, name):
    """A KMZ written by GDAL's LIBKML driver (doc.kml linking layers/*.kml): two points and a line
    near Hà Nội; the features' names and places."""
    csv = os.path.join(r.work, 'plan.csv')
    with open(csv, 'w') as f:
        f.write('WKT,name\n"POINT (105.82 21.0)",M1\n"POINT (105.821 21.001)",M2\n'
                '"LINESTRING (105.82 21.0,105.821 21.001,105.822 21.0)",Tuyen\n')
    kmz = os.path.join(r.work, name)
    p = subprocess.run(['ogr2ogr', '-f', 'LIBKML', kmz, csv, '-oo', 'GEOM_POSSIBLE_NAMES=WKT'],
                       capture_output=True, text=True, timeout=30)
    if p.returncode != 0 or not os.path.exists(kmz):
        raise Fail('script: ogr2ogr -f LIBKML failed: %s' % p.stderr.strip()[:200])
    return kmz


def to_vn2000(points):
    """Drawing (x east, y north) of WGS84 (lon, lat) by PROJ."""
    out = subprocess.run(['cct', '-d', '6', '-I'] + VN2000_HANOI.split(),
                         input=''.join('%.10f %.10f 0\n' % p for p in points), capture_output=True, text=True,
                         timeout=20).stdout
    return [tuple(float(v) for v in ln.split()[:2]) for ln in out.splitlines() if ln.strip()]


def dxf_contents(path):
    """The vertex lists of the polylines and lines and the texts (TEXT, MTEXT, attributes) of a DXF."""
    doc = ezdxf.readfile(path)
    lines, texts = [], []
    for e in doc.modelspace():
        t = e.dxftype()
        if t == 'LWPOLYLINE':
            lines.append([(p[0], p[1]) for p in e.get_points('xy')])
        elif t == 'POLYLINE':
            lines.append([(v.dxf.location.x, v.dxf.location.y) for v in e.vertices])
        elif t == 'LINE':
            lines.append([(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)])
        elif t == 'TEXT':
            texts.append(e.dxf.text)
        elif t == 'MTEXT':
            texts.append(e.plain_text())
        elif t == 'INSERT':
            texts.extend(a.dxf.text for a in e.attribs)
    return lines, texts


def save_drawing(r, path, old):
    """Ctrl+S on the drawing page, its boxes answered; the file changed."""
    r.page(PAGE)
    boxes, changed = r.ctrl_s(path, old, 8)
    r.note_boxes('Ctrl+S', boxes)
    if not changed:
        r.shot('after-save')
        raise Fail('%s is byte for byte unchanged after Ctrl+S (the window says "%s")' % (
            os.path.basename(path), r.title()))


@road('drawing_import_libkml_kmz')
def import_libkml_kmz(r):
    src = os.path.join(r.work, 'Plan.dxf')
    doc = ezdxf.new('R2000')
    doc.modelspace().add_line((585000, 2323000), (585100, 2323100))
    doc.saveas(src)
    m0 = md5(src)
    kmz = libkml_package(r, 'survey.kmz')
    r.start()
    r.open_document(PAGE, src)
    before = r.dialog_keys()
    # "Nhập định dạng Google Earth(KMZ/KML), Garmin (GPX)": the menu's fifth row
    ribbon_earth_menu(r, 5)
    r.key('Return')
    d = r.new_dialog(before, 6)
    if d is None:
        raise Fail('the import opens no file dialog')
    r.fill_file_dialog(d, kmz)
    boxes = r.answer(before, timeout=1.5)
    f = r.window(FORM_START, prefix=True)
    if f is None:
        raise Fail('no form "%s" after the package was chosen%s' % (FORM, ' (%s)' % ' / '.join(boxes) if boxes else ''))
    draw = r.find(f, role='push button', name='✎')
    if draw is None:
        raise Fail('the form has no "Vẽ đối tượng lên CAD" button')
    boxes += r.answered(lambda: r.press(draw), 2)
    r.note_boxes('the import', boxes)
    # the import names the drawing after the package (survey.dxf beside it): Ctrl+S writes that
    r.page(PAGE)
    saved = os.path.join(r.work, 'survey.dxf')
    save_drawing(r, saved, None)
    name = os.path.basename(saved)
    if md5(src) != m0:
        raise Fail('Ctrl+S after the import wrote over the source drawing Plan.dxf')
    lines, texts = dxf_contents(saved)
    want = to_vn2000([(105.82, 21.0), (105.821, 21.001), (105.822, 21.0)])
    found = [ln for ln in lines if len(ln) == 3
             and max(max(abs(p[0] - q[0]), abs(p[1] - q[1])) for p, q in zip(ln, want)) < 0.001]
    problems = []
    if not found:
        problems.append('no polyline of the line "Tuyen" within 1 mm of PROJ (lines: %s)' % [len(x) for x in lines])
    missing = [n for n in ('M1', 'M2') if not any(n in t for t in texts)]
    if missing:
        problems.append('no text of %s (texts: %s)' % (', '.join(missing), texts[:8]))
    if problems:
        raise Fail('%s saved after the import of a LIBKML package: ' % name + '; '.join(problems))
    return 'the LIBKML package drawn through the form and saved: ezdxf finds the line within 1 mm of PROJ and the names %s' % ', '.join(('M1', 'M2'))


def survey_points_drawing(path, points):
    """A DXF of the program's survey point blocks: POINT with its number, height and description
    attributes on layer Diem, one insert a point (name, east, north, height text)."""
    doc = ezdxf.new('R2000')
    doc.layers.add('Diem')
    blk = doc.blocks.new('POINT')
    blk.add_circle((0, 0), 0.5, dxfattribs={'layer': 'Diem'})
    for k, tag in enumerate(('POINT', 'ELEV', 'DESC')):
        blk.add_attdef(tag, (1, -k * 1.5), dxfattribs={'height': 1, 'layer': 'Diem'})
    msp = doc.modelspace()
    for name, x, y, h in points:
        ins = msp.add_blockref('POINT', (x, y), dxfattribs={'layer': 'Diem'})
        ins.add_auto_attribs({'POINT': name, 'ELEV': h, 'DESC': 'coc'})
    doc.saveas(path)


@road('drawing_gpx_survey_points')
def gpx_survey_points(r):
    src = os.path.join(r.work, 'Points.dxf')
    points = [('1', 585000.0, 2323000.0, '12.345'), ('2', 585040.0, 2323030.0, '9.800'),
              ('3', 585080.0, 2323010.0, '7.050')]
    survey_points_drawing(src, points)
    gpx = os.path.join(r.work, 'Points.gpx')
    r.start()
    r.open_document(PAGE, src)
    # "Xuất bản vẽ sang Google Earth ..." > "Toàn bộ bản vẽ", the submenu's second row
    ribbon_earth_menu(r, 4)
    r.key('Right', 'Down', 'Return')
    boxes = run_form(r, 'GPX')
    r.note_boxes('the run', boxes)
    if not r.wait_file_change(gpx, None, 10):
        r.shot('after-run')
        raise Fail('the run wrote no Points.gpx beside the drawing')
    want = to_wgs84([(x, y) for _, x, y, _ in points])
    problems = []
    # gpsbabel's own GPX of what it read
    p = subprocess.run(['gpsbabel', '-i', 'gpx', '-f', gpx, '-o', 'gpx', '-F', '-'], capture_output=True, text=True,
                       timeout=30)
    if p.returncode != 0:
        raise Fail('gpsbabel refuses Points.gpx: %s' % p.stderr.strip()[:200])
    wpts = re.findall(r'<wpt lat="([-0-9.]+)" lon="([-0-9.]+)">(.*?)</wpt>', p.stdout, re.S)
    got = []
    for lat, lon, body in wpts:
        ele = re.search(r'<ele>([-0-9.]+)</ele>', body)
        name = re.search(r'<name>([^<]*)</name>', body)
        got.append((name.group(1) if name else '', float(lon), float(lat), float(ele.group(1)) if ele else None,
                    '<time>' in body))
    if len(got) != len(points):
        problems.append('gpsbabel reads %d waypoints, not one for each of the %d points: %s' % (
            len(got), len(points), [(g[0], g[3]) for g in got]))
    else:
        for (name, _, _, h), (lon, lat), g in zip(points, want, got):
            if g[0] != name or g[3] is None or abs(g[3] - float(h)) > 0.0005:
                problems.append('point %s is the waypoint "%s" at ele %s, not at %s' % (name, g[0], g[3], h))
            if max(abs(g[1] - lon), abs(g[2] - lat)) > 1e-8:
                problems.append('point %s lies %.1e degrees from PROJ' % (name, max(abs(g[1] - lon), abs(g[2] - lat))))
    if any(g[4] for g in got):
        problems.append('waypoints carry a time the drawing does not hold')
    # GDAL: the waypoints layer
    o = subprocess.run(['ogrinfo', '-ro', '-q', gpx, 'waypoints'], capture_output=True, text=True, timeout=30)
    n = len(re.findall(r'^OGRFeature\(waypoints\)', o.stdout, re.M))
    eles = [float(v) for v in re.findall(r'^\s*ele \(Real\) = ([-0-9.]+)', o.stdout, re.M)]
    if n != len(points) or sorted(eles) != sorted(float(h) for _, _, _, h in points):
        problems.append('GDAL reads %d waypoints at heights %s' % (n, eles))
    if problems:
        raise Fail('Points.gpx: ' + '; '.join(problems))
    return '3 survey point blocks exported through the form: gpsbabel and GDAL read one waypoint each, its height as ele, no time, within 1e-8 degrees of PROJ'


@road('drawing_transform_undo_save')
def transform_undo_save(r):
    src = os.path.join(r.work, 'Plan.dxf')
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    lines = [((585000.0, 2323000.0 + 100 * i), (585100.0, 2323000.0 + 100 * i)) for i in range(3)]
    for a, b in lines:
        msp.add_line(a, b)
    doc.saveas(src)
    m0 = md5(src)
    r.start()
    r.open_document(PAGE, src)
    # "Chuyển hệ tọa độ bản vẽ": the menu's second row; its panel's defaults (Hà Nội to Hải Phòng)
    ribbon_earth_menu(r, 2)
    r.key('Return')
    label = r.wait_find(r.mw, 6, role='label', name='Tính chuyển')
    if label is None:
        raise Fail('"Chuyển hệ tọa độ bản vẽ" shows no panel with "Tính chuyển"')
    lx, ly, lw, lh = r.extents(label)
    run = None
    for b in r.findall(r.mw(), role='push button', maxn=400):
        x, y, w, h = r.extents(b)
        if abs((x + w / 2) - (lx + lw / 2)) < lw and 0 <= ly - (y + h) < 20:
            run = b
    if run is None:
        raise Fail('script: no run button above "Tính chuyển"')
    boxes = r.answered(lambda: r.press(run), 2)
    r.note_boxes('the transform', boxes)
    moved = r.wait_until('the drawing renamed by the transform', lambda: 'Plan.dxf' not in r.title(), 8)
    if not moved:
        r.shot('after-transform')
        raise Fail('script: the transform did not run (the window says "%s")' % r.title())
    r.notes.append('transformed as "%s"' % r.title().split(' - ')[0])
    # the drawing view takes the keys: a click on an empty place of it, the pick it starts cancelled
    x, y, w, h = drawing_view(r)
    r.click_xy(x + w * 0.1, y + h * 0.5)
    r.key('Escape', 'Escape')
    r.key('ctrl+z')
    r.sleep(1.0)
    r.note_boxes('Ctrl+S', r.answered(lambda: r.key('ctrl+s')))
    r.sleep(2.0)
    others = sorted(f for f in os.listdir(r.work) if f.lower().endswith('.dxf') and f != 'Plan.dxf')
    problems = []
    if others:
        problems.append('Ctrl+S after the undo wrote %s' % ', '.join(others))
    if r.title().split(' - ')[0] != 'Plan.dxf':
        problems.append('after the undo the window names the drawing "%s"' % r.title().split(' - ')[0])
    got = sorted(([e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y]
                  for e in ezdxf.readfile(src).modelspace().query('LINE')))
    want = sorted([a[0], a[1], b[0], b[1]] for a, b in lines)
    if len(got) != len(want) or any(abs(p - q) > 0.0005 for g, w in zip(got, want) for p, q in zip(g, w)):
        problems.append('Plan.dxf holds the lines %s, not the source coordinates' % got)
    if problems:
        raise Fail('; '.join(problems))
    r.notes.append('Plan.dxf %s' % ('written again' if md5(src) != m0 else 'left as it was: nothing to save'))
    return 'the transform undone with Ctrl+Z and saved with Ctrl+S: Plan.dxf keeps its name and the source coordinates, no other drawing written'
