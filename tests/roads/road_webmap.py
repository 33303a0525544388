"""Roads of the map page ("Google maps"): the coordinate grid's file saved under one kind and read
again after a restart, the ribbon then saying that kind, a VN2000 X typed where a latitude belongs
refused, and the grid's points put on the map and written as KML; judged by the files left on
disk (the grid's file and its settings, the KML read with ElementTree)."""
import os
import xml.etree.ElementTree as ET

import road_datum
from road_companion import choose
from roadlib import Fail, read_text, road

PAGE = 'Google maps'
KINDS = [' VN2000 (XY)', ' VN2000 (BL)', ' WGS84  (XY)', ' WGS84  (BL)']
KML_NS = '{http://www.opengis.net/kml/2.2}'
# A WGS-84 point of Hà Nội as packed angles (DDDMMSS.s) and in degrees
P1 = ('P1', '210142.6', '1055115.1', 21 + 1 / 60 + 42.6 / 3600, 105 + 51 / 60 + 15.1 / 3600)
# A VN2000 X and Y typed as that kind's latitude and longitude: 233°64'12.5" is no angle
P2 = ('P2', '2336412.5', '1055115.1')


def map_page(r):
    """The page, its map tab in front (the page opens on its drawing tab)."""
    r.page(PAGE)
    r.sleep(0.8)
    tabs = sorted(r.findall(r.mw(), role='page tab', name=PAGE), key=lambda t: r.extents(t)[1])
    if len(tabs) < 2:
        raise Fail('the page "%s" shows no map tab' % PAGE)
    r.press(tabs[-1])
    r.sleep(2.0)


def kind_box(r):
    for c in r.findall(r.mw(), role='combo box', maxn=60):
        if c.name in KINDS:
            return c
    raise Fail('the ribbon shows no coordinate kind box')


def grid(r):
    t = r.wait_find(r.mw, 6, role='table')
    if t is None:
        raise Fail('the map page shows no coordinate grid')
    return t


def type_cell(r, row, col, value, key='Tab'):
    """`value` typed over a cell of the grid (data row and column from 0, the row numbers not
    counted: 0 the name, 1 and 2 the coordinates), then `key`."""
    road_datum.type_cell(r, grid(r), row, col, value, key)


def file_menu(r, downs, path):
    """"Thao tác tệp", the item `downs` rows down (the menu is walked with the keys), its file
    dialog filled with `path`; the boxes that follow, answered."""
    b = r.button('Thao tác tệp')
    if b is None:
        raise Fail('the ribbon shows no "Thao tác tệp"')
    before = r.dialog_keys()
    r.press(b)
    r.sleep(0.6)
    r.key(*(['Down'] * downs), delay=0.12)
    r.key('Return')
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('"Thao tác tệp" item %d opens no file dialog' % downs)
    r.fill_file_dialog(d, path)
    r.wait_until('the file dialog to close', lambda: r.role_name(d) is None or not r.showing(d), 6)
    return r.answer(before, timeout=1.5)


def placemarks(path):
    root = ET.parse(path).getroot()
    out = []
    for pm in root.iter(KML_NS + 'Placemark'):
        for c in pm.iter(KML_NS + 'coordinates'):
            for tup in (c.text or '').split():
                f = tup.split(',')
                out.append(((pm.findtext(KML_NS + 'name') or '').strip(), float(f[0]), float(f[1])))
    return out


@road('webmap_grid_kind_after_restart')
def webmap_grid_kind_after_restart(r):
    saved = os.path.join(r.work, 'diem_wgs.txt')
    r.start()
    map_page(r)
    choose(r, kind_box(r), KINDS[3])
    type_cell(r, 0, 0, P1[0])
    type_cell(r, 0, 1, P1[1])
    type_cell(r, 0, 2, P1[2])
    r.note_boxes('saving', file_menu(r, 4, saved))
    if not os.path.exists(saved):
        raise Fail('"Lưu tệp tọa độ tên khác" wrote no diem_wgs.txt')
    side = os.path.splitext(saved)[0] + '.ini'
    if not os.path.exists(side) or 'IDHetoado = 3' not in read_text(side):
        raise Fail('the grid\'s settings beside it do not keep the kind " WGS84  (BL)": %s'
                   % (read_text(side)[:200] if os.path.exists(side) else 'no diem_wgs.ini'))

    # a restart: the ribbon starts on its first kind; the file read brings its own
    r.start()
    map_page(r)
    r.note_boxes('opening', file_menu(r, 2, saved))
    r.sleep(0.8)
    r.shot('reopened')
    head = [(grid(r).queryTable().getColumnHeader(c).name if grid(r).queryTable().getColumnHeader(c) else '')
            for c in (1, 2)]
    if kind_box(r).name != KINDS[3]:
        raise Fail('after a restart, diem_wgs.txt (saved under "%s") read back shows the grid headed %s while the '
                   'ribbon says "%s"' % (KINDS[3].strip(), head, kind_box(r).name.strip()))

    # a row for the next point (Enter on the last one's Y), a VN2000 X typed as its latitude:
    # refused at Enter, the cursor stays
    type_cell(r, 0, 2, P1[2], key='Return')
    r.sleep(0.6)
    type_cell(r, 1, 0, P2[0])
    type_cell(r, 1, 1, P2[1], key=None)
    said = r.answered(lambda: r.key('Return'), timeout=2.0)
    if not any('64' in b and 'phút' in b for b in said):
        raise Fail('Enter on a latitude typed as %s said %s, not that its minutes are 64' % (P2[1], said or 'nothing'))
    type_cell(r, 1, 2, P2[2])
    b = r.button('Chèn điểm')
    if b is None:
        raise Fail('the page shows no "Chèn điểm"')
    r.note_boxes('putting the points', r.answered(lambda: r.press(b), timeout=1.0))
    kml = os.path.join(r.work, 'diem_wgs.kml')
    r.note_boxes('the KML', file_menu(r, 6, kml))
    if not os.path.exists(kml):
        raise Fail('"Xuất sang định dạng Google Earth KML" wrote no diem_wgs.kml')
    marks = placemarks(kml)
    bad = [m for m in marks if abs(m[2]) > 90 or abs(m[1]) > 180]
    if bad:
        raise Fail('diem_wgs.kml holds %s: a latitude past 90°' % bad)
    mine = [m for m in marks if m[0] == P1[0]]
    if len(mine) != 1 or abs(mine[0][2] - P1[3]) > 1e-9 or abs(mine[0][1] - P1[4]) > 1e-9:
        raise Fail('diem_wgs.kml holds %s, not %s at %.9f %.9f' % (marks, P1[0], P1[3], P1[4]))
    return ('diem_wgs.txt saved under "%s", read again after a restart: the ribbon says "%s" with the grid; %s typed '
            'as a latitude was refused ("%s"), and diem_wgs.kml holds %s at %.7f, %.7f and nothing past 90°'
            % (KINDS[3].strip(), kind_box(r).name.strip(), P2[1], said[0][:50], P1[0], P1[3], P1[4]))
