"""Roads of the companion drawing converter Vostel: a surveyor's plan converted on its page
"Chuyển bản vẽ" between coordinate systems (one plan, or two chosen with "Nhiều tệp"), written as
KML and KMZ on "CAD sang KML", a KML drawn into a plan and saved, the page's system kept for the
next start, and what the window refuses. Each is judged by the files left on disk, read by ezdxf,
PROJ's cs2cs and the files' own text. `vostel(r)` turns a road's helpers to Vostel's window."""
import glob
import os
import re
import subprocess
import xml.etree.ElementTree as ET
import zipfile

import ezdxf

import pyatspi

from roadlib import Fail, Road, aside, md5, read_text, road


class VostelRoad(Road):
    """A road on Vostel's window: its main window is the one titled "VOSTEL ..."."""
    PROGRAM = 'Vostel'
    TITLE = 'VOSTEL'

    def start(self, *files):
        self.stop()
        self.starts += 1
        out = open(os.path.join(self.work, 'vostel-%d.out' % self.starts), 'w')
        self.proc = subprocess.Popen([os.path.join(self.bin, 'Vostel'), *files], cwd=self.bin,
                                     stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        self.log('started Vostel, pid', self.proc.pid)
        mw = self.wait_until('the main window', self._started, 40)
        if mw is None:
            raise Fail('no Vostel window 40 s after the start')
        self.sleep(0.8)
        return mw

    def _started(self):
        if self.proc.poll() is not None:
            raise Fail('Vostel exited at its start (code %s)' % self.proc.returncode)
        mw = self.main_window()
        return mw if mw is not None and self.find(mw, role='page tab', name='Chuyển bản vẽ') else None

    def app(self):
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == self.PROGRAM:
                return a
        return None

    def main_window(self):
        for w in self.windows():
            rn = self.role_name(w)
            if rn and rn[0] == 'frame' and rn[1].upper().startswith(self.TITLE):
                return w
        return None

    def dialogs(self):
        out = []
        for w in self.windows():
            rn = self.role_name(w)
            if rn and (rn[0] in ('dialog', 'alert', 'file chooser')
                       or (rn[0] in ('frame', 'window') and not rn[1].upper().startswith(self.TITLE))):
                out.append(w)
        return out


def vostel(r):
    """The road's helpers for Vostel's window in place of Brelko's."""
    r.__class__ = VostelRoad
    return r


# ---- the plan and the independent conversion ---------------------------------------------------

# A surveyor's plan near Hà Nội in VN2000, central meridian 105°, zone 3° (east, north).
PLAN_POINTS = [(505123.456, 2326234.567), (507890.125, 2327001.875), (503456.789, 2324567.891)]
PLAN_TEXTS = [('M1', (505200.0, 2326300.0)), ('M2', (507950.5, 2327050.25)), ('CT-05', (503500.0, 2324600.0))]


def write_plan(path):
    doc = ezdxf.new('R2000')
    doc.layers.add('RANH')
    doc.layers.add('MOC')
    msp = doc.modelspace()
    msp.add_line((504000.0, 2325000.0), (506500.0, 2326800.0), dxfattribs={'layer': 'RANH'})
    msp.add_lwpolyline([(504100.0, 2325100.0), (505100.5, 2325400.25), (505800.0, 2326900.0), (504300.0, 2326600.0)],
                       close=True, dxfattribs={'layer': 'RANH'})
    for e, n in PLAN_POINTS:
        msp.add_point((e, n), dxfattribs={'layer': 'MOC'})
    for text, (e, n) in PLAN_TEXTS:
        msp.add_text(text, dxfattribs={'layer': 'MOC', 'height': 2.0, 'insert': (e, n)})
    msp.add_circle((506000.0, 2325500.0), 25.0, dxfattribs={'layer': 'RANH'})
    doc.saveas(path)


def points_of(e):
    """The points of an entity that a conversion moves, (east, north)."""
    t = e.dxftype()
    if t == 'LINE':
        return [(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]
    if t == 'LWPOLYLINE':
        return [(p[0], p[1]) for p in e.get_points('xy')]
    if t == 'POLYLINE':
        return [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
    if t == 'POINT':
        return [(e.dxf.location.x, e.dxf.location.y)]
    if t in ('TEXT', 'INSERT'):
        return [(e.dxf.insert.x, e.dxf.insert.y)]
    if t in ('CIRCLE', 'ARC'):
        return [(e.dxf.center.x, e.dxf.center.y)]
    return []


# VN2000's seven parameters to WGS-84 (EPSG's "VN-2000 to WGS 84 (2)", a coordinate-frame
# rotation, X' = X + rz Y - ry Z) as the position-vector rotations +towgs84 takes: each negated.
VN2000_TOWGS84 = '-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278'


def tmerc(lon0, k0, towgs84=None):
    s = '+proj=tmerc +lat_0=0 +lon_0=%r +k=%r +x_0=500000 +y_0=0 +ellps=WGS84' % (lon0, k0)
    return s + (' +towgs84=' + towgs84 if towgs84 else ' +towgs84=0,0,0')


def cs2cs(src, dst, pts, fmt='%.6f'):
    """PROJ's cs2cs over (a, b) pairs; its (a, b) results."""
    text = ''.join('%.9f %.9f 0\n' % p for p in pts)
    out = subprocess.run(['cs2cs', '-f', fmt, *src.split(), '+to', *dst.split()], input=text,
                         capture_output=True, text=True, timeout=30)
    if out.returncode != 0:
        raise Fail('script: cs2cs failed: %s' % out.stderr.strip())
    res = []
    for ln in out.stdout.splitlines():
        f = ln.split()
        res.append((float(f[0]), float(f[1])))
    if len(res) != len(pts):
        raise Fail('script: cs2cs gave %d points for %d' % (len(res), len(pts)))
    return res


# ---- steps on the window ------------------------------------------------------------------------

def combo_items(r, combo):
    """The item texts of a combo box (its list is its child, in the tree whether open or not)."""
    for c in combo:
        rn = r.role_name(c)
        if rn and rn[0] == 'list':
            return [(x.name or '') for x in c]
    return []


def choose(r, combo, item):
    """A combo box's item: the box opened with a click and the item reached with the arrow keys
    from the one shown (the open list's items have no place on the screen in the tree)."""
    items = combo_items(r, combo)
    if item not in items:
        raise Fail('the box "%s" offers no "%s" (it offers %s)' % (combo.name, item, items))
    at = items.index(combo.name) if combo.name in items else 0
    r.press(combo)
    r.sleep(0.5)
    steps = items.index(item) - at
    r.key(*(['Down'] * steps if steps > 0 else ['Up'] * -steps), delay=0.1)
    r.key('Return')
    if not r.wait_until('the box to show "%s"' % item, lambda: combo.name == item, 4):
        raise Fail('the box shows "%s" after "%s" was chosen' % (combo.name, item))
    r.sleep(0.3)


def fill(r, field, text):
    r.click_xy(*r.center(field))
    r.key('ctrl+a', 'BackSpace')
    r.type(text)
    if r.text_of(field) != text:
        raise Fail('the box reads "%s" after "%s" was typed' % (r.text_of(field), text))


def group(r, title):
    g = r.wait_find(r.mw, 6, role='panel', name=title)
    if g is None:
        raise Fail('the page shows no group "%s"' % title)
    return g


def set_system(r, title, system, degrees, minutes, zone):
    """A group of "Chuyển bản vẽ" ("Hệ tọa độ cũ" or "Hệ tọa độ mới") set to a system, a central
    meridian and a zone."""
    g = group(r, title)
    combo = r.findall(g, role='combo box', maxn=2)[0]
    if combo.name != system:
        choose(r, combo, system)
    g = group(r, title)
    edits = [t for t in r.findall(g, role='text', maxn=6) if r.extents(t)[2] < 80]
    edits.sort(key=lambda t: r.extents(t)[0])
    if len(edits) < 2:
        raise Fail('"%s" shows no central meridian boxes' % title)
    fill(r, edits[0], degrees)
    fill(r, edits[1], minutes)
    radio = r.find(g, role='radio button', name=zone)
    if radio is None:
        raise Fail('"%s" has no "%s"' % (title, zone))
    r.press(radio)


def run_button(r):
    b = r.button('F9')
    if b is None:
        raise Fail('the page shows no run button')
    return b


def new_files(folder, before, pattern='*'):
    return sorted(set(glob.glob(os.path.join(folder, pattern))) - before)


def convert_plan(r, old, new, suffix_pattern):
    """The plan opened from the command line, "Chuyển bản vẽ" set to `old` and `new` (system,
    degrees, minutes, zone), run; the path of the drawing it wrote and its source."""
    src = os.path.join(r.work, 'ban_ve.dxf')
    write_plan(src)
    r.start(src)
    if not r.wait_until('the plan in the title', lambda: 'ban_ve.dxf' in r.title(), 10):
        raise Fail('ban_ve.dxf did not open (title "%s")' % r.title())
    r.page('Chuyển bản vẽ')
    set_system(r, 'Hệ tọa độ cũ', *old)
    set_system(r, 'Hệ tọa độ mới', *new)
    r.shot('chuyen_ban_ve')
    before = set(glob.glob(os.path.join(r.work, '*')))
    boxes = r.answered(lambda: r.press(run_button(r)), words=('Không', 'No'), timeout=8, first=20)
    r.note_boxes('the run', [b.replace('\n', ' ') for b in boxes], 90)
    r.run_boxes = boxes
    made = new_files(r.work, before, '*.dxf')
    if len(made) != 1:
        raise Fail('the run wrote %s, not one new drawing%s' % ([os.path.basename(m) for m in made],
                                                                ' (it said: %s)' % ' / '.join(boxes) if boxes else ''))
    if not re.search(suffix_pattern, os.path.basename(made[0])):
        raise Fail('the run wrote %s, not a name ending as %s' % (os.path.basename(made[0]), suffix_pattern))
    return src, made[0]


def judge_conversion(src, out, src_crs, dst_crs):
    """ezdxf reads `out`, audit clean, every entity of `src` there (type, layer, order), every
    moved point within 1 mm of cs2cs; a summary."""
    try:
        doc = ezdxf.readfile(out)
    except Exception as e:
        raise Fail('ezdxf cannot read %s: %s' % (os.path.basename(out), e))
    auditor = doc.audit()
    if auditor.has_errors:
        raise Fail('%s: ezdxf\'s audit finds %d errors: %s' % (os.path.basename(out), len(auditor.errors),
                                                              '; '.join(str(e.message) for e in auditor.errors[:3])))
    want = list(ezdxf.readfile(src).modelspace())
    got = list(doc.modelspace())
    kinds = lambda es: [(e.dxftype(), e.dxf.layer) for e in es]
    if kinds(got) != kinds(want):
        raise Fail('%s holds %s, not the entities of the plan %s' % (os.path.basename(out), kinds(got), kinds(want)))
    pts, moved = [], []
    for w, g in zip(want, got):
        a, b = points_of(w), points_of(g)
        if len(a) != len(b):
            raise Fail('%s: a %s has %d points, not %d' % (os.path.basename(out), w.dxftype(), len(b), len(a)))
        pts += a
        moved += b
    exp = cs2cs(src_crs, dst_crs, pts)
    worst = max(((abs(m[0] - x[0]) ** 2 + abs(m[1] - x[1]) ** 2) ** 0.5, p, m, x) for p, m, x in zip(pts, moved, exp))
    if worst[0] > 0.001:
        raise Fail('%s: the point (%.3f, %.3f) went to (%.4f, %.4f), cs2cs gives (%.4f, %.4f): %.1f mm apart'
                   % (os.path.basename(out), *worst[1], *worst[2], *worst[3], worst[0] * 1000))
    texts = [e.dxf.text for e in got if e.dxftype() == 'TEXT']
    if texts != [t for t, _ in PLAN_TEXTS]:
        raise Fail('%s: the texts are %s, not %s' % (os.path.basename(out), texts, [t for t, _ in PLAN_TEXTS]))
    return '%d entities, %d points, the worst %.3f mm from cs2cs' % (len(got), len(pts), worst[0] * 1000)


@road('companion_dxf_vn2000_to_wgs84_utm')
def companion_dxf_vn2000_to_wgs84_utm(r):
    r = vostel(r)
    src, out = convert_plan(r, ('Hệ tọa độ VN2000', '105', '00', 'Múi 3°'), ('Hệ tọa độ WGS-84', '105', '00', 'Múi 6°'),
                            r'_WGS84_10500\.dxf$')
    said = judge_conversion(src, out, tmerc(105.0, 0.9999, VN2000_TOWGS84), tmerc(105.0, 0.9996))
    return ('the plan in VN2000 105° zone 3° converted to WGS-84 UTM 105° zone 6° on "Chuyển bản vẽ": %s holds %s'
            % (os.path.basename(out), said))


@road('companion_dxf_vn2000_to_utm1975')
def companion_dxf_vn2000_to_utm1975(r):
    r = vostel(r)
    src, out = convert_plan(r, ('Hệ tọa độ VN2000', '105', '00', 'Múi 3°'), ('UTM trước 1975', '105', '00', 'Múi 6°'),
                            r'_UTM_10500\.dxf$')
    # through WGS-84: VN2000's set, then WGS-84 to the Everest datum's (shifts only)
    utm75 = ('+proj=tmerc +lat_0=0 +lon_0=105 +k=0.9996 +x_0=500000 +y_0=0 +a=6377276.345 +f=0.003324449296662885 '
             '+towgs84=198,881,317')
    said = judge_conversion(src, out, tmerc(105.0, 0.9999, VN2000_TOWGS84), utm75)
    return ('the plan in VN2000 105° zone 3° converted to UTM before 1975, 105° zone 6°, on "Chuyển bản vẽ": %s holds %s'
            % (os.path.basename(out), said))


@road('companion_dxf_vn2000_meridian')
def companion_dxf_vn2000_meridian(r):
    r = vostel(r)
    src, out = convert_plan(r, ('Hệ tọa độ VN2000', '105', '00', 'Múi 3°'), ('Hệ tọa độ VN2000', '105', '45', 'Múi 3°'),
                            r'_10545\.dxf$')
    said = judge_conversion(src, out, tmerc(105.0, 0.9999), tmerc(105.75, 0.9999))
    return ('the plan in VN2000 105° moved to the central meridian 105°45\' on "Chuyển bản vẽ": %s holds %s'
            % (os.path.basename(out), said))


# ---- the plan as KML, and KML into a plan ------------------------------------------------------

KML_NS = '{http://www.opengis.net/kml/2.2}'


def placemarks(path):
    """(name, [(lon, lat), ...]) of every placemark of a KML file (or of the KML inside a KMZ),
    in its order."""
    if path.lower().endswith('.kmz'):
        with zipfile.ZipFile(path) as z:
            kmls = [n for n in z.namelist() if n.lower().endswith('.kml')]
            if len(kmls) != 1:
                raise Fail('%s holds %s, not one KML document' % (os.path.basename(path), z.namelist()))
            root = ET.fromstring(z.read(kmls[0]))
    else:
        root = ET.parse(path).getroot()
    out = []
    for pm in root.iter(KML_NS + 'Placemark'):
        name = pm.findtext(KML_NS + 'name') or ''
        pts = []
        for c in pm.iter(KML_NS + 'coordinates'):
            for tup in (c.text or '').split():
                f = tup.split(',')
                pts.append((float(f[0]), float(f[1])))
        out.append((name.strip(), pts))
    return out


@road('companion_dxf_to_kml')
def companion_dxf_to_kml(r):
    return plan_to_google_earth(r, 'KML')


@road('companion_dxf_to_kmz')
def companion_dxf_to_kmz(r):
    return plan_to_google_earth(r, 'KMZ')


def plan_on_cad_to_kml(r, write):
    """Vostel started with the plan `write` makes (ban_ve.dxf), "CAD sang KML" in front in VN2000
    105° zone 3°, the result not to be opened in a globe viewer: the plan's path."""
    src = os.path.join(r.work, 'ban_ve.dxf')
    write(src)
    r.start(src)
    if not r.wait_until('the plan in the title', lambda: 'ban_ve.dxf' in r.title(), 10):
        raise Fail('ban_ve.dxf did not open (title "%s")' % r.title())
    r.page('CAD sang KML')
    set_system(r, 'Hệ tọa độ bản vẽ', 'Hệ tọa độ VN2000', '105', '00', '3°')
    ge = r.find(r.mw(), role='check box', contains='Luôn mở Google Earth')
    if ge is not None and ge.getState().contains(pyatspi.STATE_CHECKED):
        r.press(ge)
    return src


def plan_to_google_earth(r, kind):
    """The plan written on "CAD sang KML" as `kind` ("KML" or "KMZ"), judged."""
    r = vostel(r)
    ext = '.' + kind.lower()
    src = plan_on_cad_to_kml(r, write_plan)
    kml = r.find(r.mw(), role='radio button', name=kind)
    if kml is None:
        raise Fail('"CAD sang KML" offers no "%s"' % kind)
    r.press(kml)
    r.shot('cad_sang_kml')
    before = set(glob.glob(os.path.join(r.work, '*')))
    boxes = r.answered(lambda: r.press(run_button(r)), timeout=3)
    r.note_boxes('the run', boxes, 90)
    out = os.path.join(r.work, 'ban_ve' + ext)
    if not r.wait_file_change(out, None, 20):
        raise Fail('the run wrote no ban_ve%s (it wrote %s%s)' % (ext, [os.path.basename(m) for m in new_files(r.work, before)],
                                                                    aside(boxes)))
    try:
        marks = placemarks(out)
    except (ET.ParseError, zipfile.BadZipFile) as e:
        raise Fail('ban_ve%s holds no readable KML: %s' % (ext, e))
    plan = list(ezdxf.readfile(src).modelspace())
    if len(marks) != len(plan):
        raise Fail('ban_ve%s holds %d placemarks for the plan\'s %d entities: %s'
                   % (ext, len(marks), len(plan), [m[0] for m in marks]))
    geo = '+proj=longlat +datum=WGS84'
    worst, n = 0.0, 0
    names = []
    for e, (name, pts) in zip(plan, marks):
        if e.dxftype() == 'TEXT':
            names.append(name)
        if e.dxftype() in ('TEXT', 'POINT', 'LINE', 'LWPOLYLINE'):
            want = points_of(e)
            if e.dxftype() == 'LWPOLYLINE' and e.closed:
                want = want + want[:1]
            if len(pts) != len(want):
                raise Fail('ban_ve%s: the placemark "%s" of a %s has %d points, not %d' % (ext, name, e.dxftype(), len(pts), len(want)))
            exp = cs2cs(tmerc(105.0, 0.9999, VN2000_TOWGS84), geo, want, '%.11f')
            for (lon, lat), (elon, elat), p in zip(pts, exp, want):
                d = max(abs(lon - elon), abs(lat - elat))
                if d > 1e-8:
                    raise Fail('ban_ve%s: the placemark "%s" of the %s at (%.3f, %.3f) is at %.10f, %.10f; cs2cs gives '
                               '%.10f, %.10f (%.1e° apart)' % (ext, name, e.dxftype(), *p, lon, lat, elon, elat, d))
                worst, n = max(worst, d), n + 1
    if names != [t for t, _ in PLAN_TEXTS]:
        raise Fail('ban_ve%s names the texts %s, not %s' % (ext, names, [t for t, _ in PLAN_TEXTS]))
    return ('the plan (VN2000 105° zone 3°) written as %s on "CAD sang KML": %d placemarks for its %d entities, the '
            'texts named %s, %d coordinates within %.1e° of cs2cs' % (kind, len(marks), len(plan), names, n, worst))


# Survey marks near Hà Nội as a GPS gives them (WGS-84 longitude, latitude), and a track.
KML_MARKS = [('GPS01', (105.0512345678, 21.0296543210)), ('GPS02', (105.0623456789, 21.0387654321)),
             ('Mốc 3', (105.0434567891, 21.0178765432))]
KML_TRACK = [(105.0500000000, 21.0300000000), (105.0550000000, 21.0320000000), (105.0600000000, 21.0310000000)]


def write_kml(path):
    pms = ''.join('<Placemark><name>%s</name><Point><coordinates>%.10f,%.10f,0</coordinates></Point></Placemark>\n'
                  % (n, lon, lat) for n, (lon, lat) in KML_MARKS)
    line = ' '.join('%.10f,%.10f,0' % p for p in KML_TRACK)
    with open(path, 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document>\n'
                '<name>moc</name>\n%s<Placemark><name>Tuyến 1</name><LineString><coordinates>%s</coordinates>'
                '</LineString></Placemark>\n</Document></kml>\n' % (pms, line))


def kml_drawn_and_saved(r, src, out, shot):
    """`src` drawn from the tool bar's "KML" in VN2000 105° zone 3° into a new drawing and saved with
    "Ghi thành" as `out`: the drawing as ezdxf reads it, its audit clean."""
    name, saved = os.path.basename(src), os.path.basename(out)
    r.start()
    r.page('CAD sang KML')
    set_system(r, 'Hệ tọa độ bản vẽ', 'Hệ tọa độ VN2000', '105', '00', '3°')
    d, before = r.dialog_of_button('KML')
    r.fill_file_dialog(d, src)
    boxes = r.answer(before, words=('Có', 'Yes'), timeout=3, first=10)
    r.note_boxes('the import', boxes, 60)
    if not r.wait_until('the drawing to be offered for saving', lambda: enabled(r.button('Ghi thành')), 8):
        raise Fail('"Ghi thành" is not offered after %s was drawn%s' % (name, aside(boxes)))
    r.shot(shot)
    d, before = r.dialog_of_button('Ghi thành')
    r.fill_file_dialog(d, out)
    r.note_boxes('saving', r.answer(before, timeout=1.5))
    if not r.wait_file_change(out, None, 10):
        raise Fail('"Ghi thành" wrote no %s' % saved)
    try:
        doc = ezdxf.readfile(out)
    except Exception as e:
        raise Fail('ezdxf cannot read %s: %s' % (saved, e))
    auditor = doc.audit()
    if auditor.has_errors:
        raise Fail('%s: ezdxf\'s audit finds %d errors' % (saved, len(auditor.errors)))
    return doc


@road('companion_kml_into_dxf')
def companion_kml_into_dxf(r):
    r = vostel(r)
    src = os.path.join(r.work, 'moc.kml')
    write_kml(src)
    doc = kml_drawn_and_saved(r, src, os.path.join(r.work, 'moc_nhap.dxf'), 'kml_drawn')
    ents = list(doc.modelspace())
    r.log('entities:', [(e.dxftype(), e.dxf.layer, points_of(e), getattr(e.dxf, 'text', None)) for e in ents])
    texts = [e for e in ents if e.dxftype() == 'TEXT']
    lines = [e for e in ents if e.dxftype() in ('LWPOLYLINE', 'POLYLINE', 'LINE')]
    names = [dxf_unicode(e.dxf.text) for e in texts]
    if names != [n for n, _ in KML_MARKS]:
        raise Fail('moc_nhap.dxf names the marks %s, not %s' % (names, [n for n, _ in KML_MARKS]))
    if len(ents) != len(KML_MARKS) + 1 or len(lines) != 1:
        raise Fail('moc_nhap.dxf holds %s for the KML\'s %d marks and one track'
                   % ([e.dxftype() for e in ents], len(KML_MARKS)))
    vn2000 = tmerc(105.0, 0.9999, VN2000_TOWGS84)
    geo = '+proj=longlat +datum=WGS84'
    worst = 0.0
    for what, got, lonlat in (('the mark texts', [points_of(e)[0] for e in texts], [p for _, p in KML_MARKS]),
                              ('the track', points_of(lines[0]), KML_TRACK)):
        if len(got) != len(lonlat):
            raise Fail('moc_nhap.dxf: %s has %d points, not %d' % (what, len(got), len(lonlat)))
        exp = cs2cs(geo, vn2000, lonlat)
        back = cs2cs(vn2000, geo, got, '%.11f')
        for g, x, b, ll in zip(got, exp, back, lonlat):
            d = ((g[0] - x[0]) ** 2 + (g[1] - x[1]) ** 2) ** 0.5
            dd = max(abs(b[0] - ll[0]), abs(b[1] - ll[1]))
            if d > 0.001 or dd > 1e-8:
                raise Fail('moc_nhap.dxf: %s: %.10f, %.10f was drawn at (%.4f, %.4f), cs2cs gives (%.4f, %.4f): '
                           '%.1f mm, %.1e° apart' % (what, *ll, *g, *x, d * 1000, dd))
            worst = max(worst, d)
    return ('moc.kml drawn from the tool bar\'s "KML" in VN2000 105° zone 3° and saved with "Ghi thành": '
            'moc_nhap.dxf holds the marks %s and the track of %d points, each within %.2f mm (1e-8°) of cs2cs'
            % (names, len(KML_TRACK), worst * 1000))


def dxf_unicode(text):
    """A DXF text with its \\U+XXXX escapes read."""
    return re.sub(r'\\U\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), text)


# ---- what the window refuses --------------------------------------------------------------------

def open_from_tool_bar(r, path):
    """"Mở" of the tool bar, `path` typed into its dialog; the boxes that follow, answered."""
    d, before = r.dialog_of_button('Mở')
    r.fill_file_dialog(d, path)
    return r.answer(before, words=('OK', 'Đồng ý', 'Có'), timeout=3, first=8)


def enabled(n):
    try:
        return n.getState().contains(pyatspi.STATE_ENABLED)
    except Exception:
        return False


def folder_state(folder):
    return {f: md5(os.path.join(folder, f)) for f in os.listdir(folder) if os.path.isfile(os.path.join(folder, f))
            and not f.endswith(('.txt', '.out', '.log', '.png', '.stderr'))}


@road('companion_refuses_no_dxf_and_no_meridian')
def companion_refuses_no_dxf_and_no_meridian(r):
    r = vostel(r)
    bad = os.path.join(r.work, 'so_lieu.dxf')
    with open(bad, 'w', encoding='utf-8') as f:
        f.write('STT,X,Y,H\n1,2326234.567,505123.456,12.5\n2,2327001.875,507890.125,13.1\n')
    plan = os.path.join(r.work, 'ban_ve.dxf')
    write_plan(plan)
    start = folder_state(r.work)
    r.start()
    said = []

    # a point list named .dxf: a message, nothing shown, nothing written
    boxes = open_from_tool_bar(r, bad)
    if not boxes:
        r.shot('no_dxf')
        raise Fail('opening so_lieu.dxf (a point list, no DXF) said nothing (title "%s")' % r.title())
    said.append('opening so_lieu.dxf: "%s"' % boxes[0][:80])
    r.page('Chuyển bản vẽ')
    if enabled(run_button(r)):
        raise Fail('"Tính chuyển" is offered with no drawing open')
    boxes = r.answered(lambda: r.key('F9'), timeout=3)
    said.append('with no drawing "Tính chuyển" is greyed and F9 %s'
                % ('says "%s"' % boxes[0][:80] if boxes else 'does nothing'))

    # the plan open, the new system's central meridian left empty: refused, nothing written
    boxes = open_from_tool_bar(r, plan)
    if boxes or not r.wait_until('the plan in the title', lambda: 'ban_ve.dxf' in r.title(), 10):
        raise Fail('ban_ve.dxf did not open (title "%s")%s' % (r.title(), aside(boxes)))
    g = group(r, 'Hệ tọa độ mới')
    edits = sorted((t for t in r.findall(g, role='text', maxn=6) if r.extents(t)[2] < 80), key=lambda t: r.extents(t)[0])
    fill(r, edits[0], '')
    boxes = r.answered(lambda: r.press(run_button(r)), words=('OK', 'Không', 'No'), timeout=3, first=10)
    if not boxes or 'Đã chuyển xong' in boxes[0]:
        raise Fail('"Tính chuyển" with no central meridian for the new system %s'
                   % ('said nothing' if not boxes else 'converted: "%s"' % boxes[0]))
    said.append('the run with no new meridian: "%s"' % boxes[0][:90])
    r.sleep(0.5)
    now = folder_state(r.work)
    if now != start:
        changed = sorted(f for f in set(now) | set(start) if now.get(f) != start.get(f))
        raise Fail('after the refusals the folder changed: %s' % changed)
    return '; '.join(said) + '; the folder holds so_lieu.dxf and ban_ve.dxf as they were and nothing else'


@road('companion_batch_two_plans_to_new_meridian')
def companion_batch_two_plans_to_new_meridian(r):
    """Two plans chosen with "Nhiều tệp" and converted with one run: each written in the new
    system, each whole."""
    r = vostel(r)
    folder = os.path.join(r.work, 'khu_a')
    os.makedirs(folder)
    srcs = [os.path.join(folder, n) for n in ('to_1.dxf', 'to_2.dxf')]
    for s_ in srcs:
        write_plan(s_)
    start = {s_: md5(s_) for s_ in srcs}
    r.start()
    r.page('Chuyển bản vẽ')
    set_system(r, 'Hệ tọa độ mới', 'Hệ tọa độ VN2000', '105', '45', 'Múi 3°')
    d, before = r.dialog_of_button('Nhiều tệp')
    # Qt's dialog takes several names in quotes, in the folder it is told
    r.fill_file_dialog(d, folder)
    r.sleep(0.8)
    # in the plans' own folder both are taken in its list of files: the first clicked, then all
    # the folder's plans with Ctrl+A (the name field's quoted names select only the first)
    tree = r.wait_find(d, 6, role='tree', name='Tệp')  # Qt's dialog reads in Vietnamese
    if tree is None:
        raise Fail('script: the file dialog shows no list of files')
    for k, s_ in enumerate(srcs):
        cell = r.wait_find(tree, 6, role=['table cell', 'tree item', 'list item'], name=os.path.basename(s_))
        if cell is None:
            raise Fail('the file dialog of "Nhiều tệp" does not list %s' % os.path.basename(s_))
        if not k:
            # the dialog's first click in the list may only bring the list the focus
            r.click_xy(*r.center(cell))
            r.sleep(0.8)
            r.click_xy(*r.center(cell))
            r.sleep(0.3)
    r.key('ctrl+a')
    r.sleep(0.5)
    r.shot('batch_names')
    ok = r.find(d, role='push button', name='Mở')
    if ok is None:
        raise Fail('the file dialog of "Nhiều tệp" has no "Mở"')
    r.press(ok)
    if not r.wait_until('the file dialog to close', lambda: r.role_name(d) is None or not r.showing(d), 8):
        raise Fail('the file dialog of "Nhiều tệp" stays open after "Mở"')
    r.note_boxes('the choice', r.answer(before, timeout=2))
    if not r.wait_until('the run offered', lambda: enabled(run_button(r)), 6):
        raise Fail('"Tính chuyển" is not offered after two plans were chosen with "Nhiều tệp"')
    boxes = r.answered(lambda: r.press(run_button(r)), words=('Không', 'No', 'OK'), timeout=4)
    outs = [os.path.join(folder, n) for n in ('to_1_10545.dxf', 'to_2_10545.dxf')]
    if not r.wait_until('both drawings written', lambda: all(os.path.exists(o) for o in outs), 20):
        raise Fail('the batch wrote %s%s' % (sorted(f for f in os.listdir(folder) if f.endswith('.dxf')), aside(boxes)))
    r.sleep(1.0)
    said = [judge_conversion(s_, o, tmerc(105.0, 0.9999), tmerc(105.75, 0.9999)) for s_, o in zip(srcs, outs)]
    changed = [os.path.basename(s_) for s_ in srcs if md5(s_) != start[s_]]
    if changed:
        raise Fail('the batch changed its sources %s' % changed)
    r.note_boxes('the run', boxes, 80)
    return ('"Nhiều tệp" chose to_1.dxf and to_2.dxf, one run wrote to_1_10545.dxf (%s) and to_2_10545.dxf (%s); '
            'the sources as they were' % tuple(said))


@road('companion_kml_import_refuses_broken_file')
def companion_kml_import_refuses_broken_file(r):
    """A KML cut off in the middle of its first placemark: the import says so, draws nothing and
    writes nothing."""
    r = vostel(r)
    bad = os.path.join(r.work, 'hong.kml')
    with open(bad, 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document>'
                '<Placemark><name>GPS01</name><Point><coordinates>105.05')
    start = folder_state(r.work)
    r.start()
    r.page('CAD sang KML')
    d, before = r.dialog_of_button('KML')
    r.fill_file_dialog(d, bad)
    if not r.wait_until('the file dialog to close', lambda: r.role_name(d) is None or not r.showing(d), 8):
        raise Fail('the file dialog of "KML" stays open')
    boxes = r.answer(before, words=('OK', 'Không', 'No'), timeout=3, first=10)
    if not boxes:
        raise Fail('importing hong.kml (cut off) said nothing')
    if any('Đặt lại tọa độ' in b_ or 'Có hoặc Không' in b_ for b_ in boxes):
        raise Fail('importing hong.kml (cut off) offered to draw it: "%s"' % boxes[-1][:120])
    if enabled(run_button(r)) and 'Vẽ' in ' '.join(n.name or '' for n in r.findall(r.mw(), role='label', maxn=80)):
        raise Fail('after hong.kml was refused the page waits to draw its objects')
    r.sleep(0.5)
    if folder_state(r.work) != start:
        raise Fail('importing hong.kml changed the folder')
    return 'importing hong.kml (cut off) said: "%s"; nothing drawn, nothing written' % ' / '.join(b_[:90] for b_ in boxes)


def run_kml(r, out, kind='KML'):
    """"CAD sang KML" run as `kind` onto `out` (an older one replaced when asked); its boxes."""
    radio = r.find(r.mw(), role='radio button', name=kind)
    if radio is None:
        raise Fail('"CAD sang KML" offers no "%s"' % kind)
    r.press(radio)
    ge = r.find(r.mw(), role='check box', contains='Luôn mở Google Earth')
    if ge is not None and ge.getState().contains(pyatspi.STATE_CHECKED):
        r.press(ge)
    old = md5(out) if os.path.exists(out) else None
    boxes = r.answered(lambda: r.press(run_button(r)), words=('Có', 'Yes', 'OK'), timeout=3)
    if not r.wait_file_change(out, old, 20):
        raise Fail('the run wrote no new %s%s' % (os.path.basename(out), aside(boxes)))
    return boxes


def ini_keys(path):
    keys, section = {}, ''
    for ln in read_text(path).splitlines():
        ln = ln.strip()
        if ln.startswith('[') and ln.endswith(']'):
            section = ln[1:-1]
        elif '=' in ln:
            k, v = ln.split('=', 1)
            keys[(section, k.strip())] = v.strip()
    return keys


@road('companion_kml_system_kept_for_the_next_start')
def companion_kml_system_kept_for_the_next_start(r):
    """The page's system WGS-84 UTM zone 6° kept in brelko.ini (its other settings whole) and in
    force at the next start: the plan's KML then is again that of UTM 105°, judged by cs2cs."""
    r = vostel(r)
    ini = os.path.join(r.bin, 'brelko.ini')
    with open(ini, 'w', encoding='utf-8') as f:
        f.write('[brelko]\nSkinName=BLACK\nSkinActive=1\n[Khac]\nGhiChu=giu nguyen\n')
    before_keys = ini_keys(ini)
    src = os.path.join(r.work, 'ban_ve.dxf')
    write_plan(src)
    out = os.path.join(r.work, 'ban_ve.kml')
    r.start(src)
    if not r.wait_until('the plan in the title', lambda: 'ban_ve.dxf' in r.title(), 10):
        raise Fail('ban_ve.dxf did not open (title "%s")' % r.title())
    r.page('CAD sang KML')
    set_system(r, 'Hệ tọa độ bản vẽ', 'Hệ tọa độ WGS-84', '105', '00', '6°')
    run_kml(r, out)
    keys = ini_keys(ini)
    lost = {k: v for k, v in before_keys.items() if keys.get(k) != v}
    if lost:
        raise Fail('brelko.ini lost or changed %s after the run' % lost)
    if keys.get(('brelko', 'Hetoado_KML')) != '1':
        raise Fail('brelko.ini keeps the system as %r, not 1 (WGS-84)' % keys.get(('brelko', 'Hetoado_KML')))
    first = md5(out)
    os.remove(out)
    # the next start: nothing set on the page
    r.start(src)
    if not r.wait_until('the plan in the title', lambda: 'ban_ve.dxf' in r.title(), 10):
        raise Fail('ban_ve.dxf did not open at the second start (title "%s")' % r.title())
    r.page('CAD sang KML')
    r.shot('second_start')
    run_kml(r, out)
    marks = placemarks(out)
    texts = [(n, pts) for n, pts in marks if n in [t for t, _ in PLAN_TEXTS]]
    if len(texts) != len(PLAN_TEXTS):
        raise Fail('the second KML names %s, not the plan\'s texts' % [n for n, _ in marks])
    exp = cs2cs(tmerc(105.0, 0.9996), '+proj=longlat +datum=WGS84', [p for _, p in PLAN_TEXTS], '%.11f')
    for (n, pts), e in zip(texts, exp):
        d = max(abs(pts[0][0] - e[0]), abs(pts[0][1] - e[1]))
        if d > 1e-8:
            raise Fail('at the second start "%s" is at %.10f, %.10f; WGS-84 UTM 105° zone 6° (cs2cs) puts it at '
                       '%.10f, %.10f: the system chosen before was not kept' % (n, *pts[0], *e))
    return ('WGS-84 zone 6° chosen and run: brelko.ini holds Hetoado_KML=1 with its skin and other section whole; '
            'at the next start the KML is again that of UTM 105° zone 6° (texts within 1e-8° of cs2cs)%s'
            % (', the same bytes' if md5(out) == first else ''))


@road('companion_kml_by_common_points_refused_without_points')
def companion_kml_by_common_points_refused_without_points(r):
    """"TĐ phẳng theo địa vật" (a plane tied by common points) with no common point typed: each of
    two runs says there are too few points, in a box over the common-point table (kept on top) that
    can be answered; no KML, KMZ or GPX is written."""
    r = vostel(r)
    src = os.path.join(r.work, 'ban_ve.dxf')
    write_plan(src)
    start = folder_state(r.work)
    r.start(src)
    if not r.wait_until('the plan in the title', lambda: 'ban_ve.dxf' in r.title(), 10):
        raise Fail('ban_ve.dxf did not open (title "%s")' % r.title())
    r.page('CAD sang KML')
    g = group(r, 'Hệ tọa độ bản vẽ')
    choose(r, r.findall(g, role='combo box', maxn=2)[0], 'TĐ phẳng theo địa vật')
    ge = r.find(r.mw(), role='check box', contains='Luôn mở Google Earth')
    if ge is not None and ge.getState().contains(pyatspi.STATE_CHECKED):
        r.press(ge)
    said = []
    for k in range(2):
        boxes = r.answered(lambda: r.press(run_button(r)), words=('OK', 'Đồng ý', 'Không', 'No'), timeout=3, first=10)
        r.shot('common_points_%d' % k)
        if not boxes:
            raise Fail('run %d with "TĐ phẳng theo địa vật" and no common point said nothing' % (k + 1))
        said.append(boxes[0][:90])
        r.sleep(0.5)
    now = folder_state(r.work)
    if now != start:
        raise Fail('the runs with no common point changed the folder: %s'
                   % sorted(f for f in set(now) | set(start) if now.get(f) != start.get(f)))
    return 'two runs with no common point said "%s" and "%s"; nothing written' % tuple(said)


# ---- texts of two lines as labels ----------------------------------------------------------------

# Multi-line texts of a plan, with the lines a reader of the drawing sees in each.
TWO_LINE_TEXTS = [('M1\\Pdòng hai', (505200.0, 2326300.0), 'M1\ndòng hai'),
                  ('{\\fArial|b1|i0;Cống}\\Psố 2', (507950.5, 2327050.25), 'Cống\nsố 2')]


def write_two_line_plan(path):
    doc = ezdxf.new('R2000')
    doc.layers.add('MOC')
    msp = doc.modelspace()
    for text, (e, n), _ in TWO_LINE_TEXTS:
        msp.add_mtext(text, dxfattribs={'layer': 'MOC', 'char_height': 2.0, 'insert': (e, n)})
    msp.add_line((504000.0, 2325000.0), (506500.0, 2326800.0), dxfattribs={'layer': 'MOC'})
    doc.saveas(path)


@road('companion_two_line_text_kml_kmz')
def companion_two_line_text_kml_kmz(r):
    """A plan whose survey marks are labelled by texts of two lines (MTEXT "M1\\Pdòng hai"),
    written on "CAD sang KML" as KML and then as KMZ: in each file the mark's placemark is named
    by the two lines, apart, as the file's own text holds them."""
    r = vostel(r)
    plan_on_cad_to_kml(r, write_two_line_plan)
    want = [w for _, _, w in TWO_LINE_TEXTS]
    said = []
    for kind in ('KML', 'KMZ'):
        ext = '.' + kind.lower()
        radio = r.find(r.mw(), role='radio button', name=kind)
        if radio is None:
            raise Fail('"CAD sang KML" offers no "%s"' % kind)
        r.press(radio)
        r.shot('two_lines_' + kind.lower())
        out = os.path.join(r.work, 'ban_ve' + ext)
        boxes = r.answered(lambda: r.press(run_button(r)), timeout=3)
        r.note_boxes('the %s run' % kind, boxes, 90)
        if not r.wait_file_change(out, None, 20):
            raise Fail('the run wrote no ban_ve%s%s' % (ext, aside(boxes)))
        try:
            names = [n for n, pts in placemarks(out) if len(pts) == 1]
        except (ET.ParseError, zipfile.BadZipFile) as e:
            raise Fail('ban_ve%s holds no readable KML: %s' % (ext, e))
        if names != want:
            raise Fail('ban_ve%s names the two-line texts %s, not %s' % (ext, names, want))
        said.append('%s %s' % (kind, names))
    return 'the plan\'s texts of two lines written on "CAD sang KML": ' + '; '.join(said)



@road('companion_two_line_label_into_dxf')
def companion_two_line_label_into_dxf(r):
    """A KML whose marks are named by two lines (as both programs write a text of two lines),
    drawn from the tool bar's "KML" and saved with "Ghi thành": each name is a text of two lines in
    the drawing, as ezdxf reads it."""
    r = vostel(r)
    src = os.path.join(r.work, 'hai_dong.kml')
    marks = [('M1\ndòng hai', KML_MARKS[0][1]), ('Cống\nsố 2', KML_MARKS[1][1])]
    pms = ''.join('<Placemark><name>%s</name><Point><coordinates>%.10f,%.10f,0</coordinates></Point></Placemark>\n'
                  % (n.replace('\n', '&#10;' if k else '\n'), lon, lat) for k, (n, (lon, lat)) in enumerate(marks))
    with open(src, 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document>\n'
                '<name>hai_dong</name>\n%s</Document></kml>\n' % pms)
    doc = kml_drawn_and_saved(r, src, os.path.join(r.work, 'hai_dong.dxf'), 'two_line_labels_drawn')
    texts = [(e.dxftype(), dxf_unicode(e.plain_text())) for e in doc.modelspace().query('TEXT MTEXT')]
    if sorted(t for _, t in texts) != sorted(n for n, _ in marks):
        raise Fail('hai_dong.dxf holds the texts %s, not the two-line names %s' % (texts, [n for n, _ in marks]))
    return ('hai_dong.kml (names of two lines, one written with a line break, one with &#10;) drawn and saved: '
            'hai_dong.dxf holds %s' % texts)


@road('companion_dxf_typed_meridian_kept')
def companion_dxf_typed_meridian_kept(r):
    """The old group's meridian typed (106°, not its province Hà Nội's 105°) before the new group's
    system is chosen: the run keeps it, names the drawing after the new system's meridian and says
    both systems with the meridians it used."""
    r = vostel(r)
    src, out = convert_plan(r, ('Hệ tọa độ VN2000', '106', '00', 'Múi 3°'), ('Hệ tọa độ WGS-84', '105', '00', 'Múi 6°'),
                            r'_WGS84_10500\.dxf$')
    said = judge_conversion(src, out, tmerc(106.0, 0.9999, VN2000_TOWGS84), tmerc(105.0, 0.9996))
    used = "Hệ tọa độ VN2000, kinh tuyến trục 106°00', múi 3° → Hệ tọa độ WGS-84, kinh tuyến trục 105°00', múi 6°"
    if not any(used in b for b in r.run_boxes):
        raise Fail('the run did not say the systems it used ("%s"): %s' % (used, ' / '.join(r.run_boxes) or 'nothing'))
    return ('106°00\' typed for the plan\'s VN2000, then WGS-84 UTM 105° zone 6° chosen on "Chuyển bản vẽ": %s holds %s, '
            'and the run said "%s"' % (os.path.basename(out), said, used))
