"""Road of "Tạo khung bản vẽ" with a graticule spacing finer than a sheet's coordinates can tell
apart: the 1:1000000 sheet over a plan is drawn with its frame, and its graticule is cut (no line
lies on the frame's edge nor on another), as the saved DXF shows (ezdxf)."""
import os

from road_companion import combo_items
from road_mapsheets import set_area, sheets, standard_form, untick
from roadlib import Fail, road

# a plan of a few lines in sheet F-48 (drawing x east, y north, VN2000 metres)
PLAN = [((440000.0, 2340000.0), (460000.0, 2360000.0)),
        ((440000.0, 2360000.0), (460000.0, 2340000.0))]
AREA = ((2400000, 400000), (2300000, 500000))
SPACING = "0.00000000000000004'"   # minutes


def choose(r, combo, item):
    """A combo box's item, reached with the arrow keys from the one shown in its list, opened by
    a click on its arrow (the box can be typed in: Return in it would press the form's default
    button)."""
    items = combo_items(r, combo)
    if item not in items:
        raise Fail('the box "%s" offers no "%s" (it offers %s)' % (combo.name, item, items))
    at = items.index(combo.name) if combo.name in items else 0
    x, y, w, h = r.extents(combo)
    r.click_xy(x + w - 6, y + h // 2)
    r.sleep(0.5)
    steps = items.index(item) - at
    r.key(*(['Down'] * steps if steps > 0 else ['Up'] * -steps), delay=0.1)
    r.key('Return')
    if not r.wait_until('the box to show "%s"' % item, lambda: combo.name == item, 4):
        raise Fail('the box shows "%s" after "%s" was chosen' % (combo.name, item))
    r.sleep(0.3)


@road('mapsheets_graticule_finer_than_coordinates_cut')
def mapsheets_graticule_finer_than_coordinates_cut(r):
    d = standard_form(r, PLAN)
    scale = [c for c in r.findall(d, role='combo box', maxn=20) if (c.name or '') == '1000' and r.showing(c)]
    if not scale:
        raise Fail('the form shows no scale box at 1000')
    choose(r, scale[0], '1000000')
    # the scale's spacing (30') in its box, typed over with the finer one
    spacing = [t for t in r.findall(d, role='text', maxn=300) if (r.text_of(t) or '').strip() == "30'" and r.showing(t)]
    if len(spacing) != 1:
        raise Fail('the form shows %d boxes reading 30\' after 1:1000000 was chosen, not the spacing box' % len(spacing))
    r.click_xy(*r.center(spacing[0]))
    r.key('ctrl+a', 'BackSpace')
    r.type(SPACING)
    r.key('Tab')
    r.sleep(0.3)
    typed = (r.text_of(spacing[0]) or '').strip()
    if not typed.startswith(SPACING):
        raise Fail('the spacing box reads "%s" after %s was typed' % (typed, SPACING))
    untick(r, d, 'Tách khung tên riêng, K/C')
    untick(r, d, 'Đóng hộp thoại sau khi tạo khung')
    set_area(r, d, AREA)
    make = r.find(d, role='push button', name='Tạo khung')
    if make is None:
        raise Fail('the form has no "Tạo khung"')
    boxes = r.answered(lambda: r.press(make), 3)
    r.note_boxes('the sheet', boxes)
    r.shot('drawn')
    out = os.path.join(r.work, 'luoi_min.dxf')
    r.save_as(out)
    ms, names = sheets(out)
    if names != ['F-48']:
        raise Fail('luoi_min.dxf holds the sheets %s, not F-48' % names)
    frame = [e for e in ms if e.dxf.layer == 'Manh_F-48_KhungN' and e.dxftype() == 'LWPOLYLINE']
    if not frame:
        raise Fail('luoi_min.dxf holds no frame of F-48 on Manh_F-48_KhungN')
    grid = [e for e in ms if e.dxf.layer == 'Manh_F-48_KhungT' and e.dxftype() == 'LINE']
    ends = {}
    for e in grid:
        key = (round(e.dxf.start.x, 3), round(e.dxf.start.y, 3), round(e.dxf.end.x, 3), round(e.dxf.end.y, 3))
        ends[key] = ends.get(key, 0) + 1
    stacked = sum(n - 1 for n in ends.values())
    if grid:
        raise Fail('luoi_min.dxf: the graticule of %s holds %d lines on Manh_F-48_KhungT, %d of them on another, '
                   'where no two can be told apart' % (SPACING, len(grid), stacked))
    return ('a graticule spacing of %s at 1:1000000 drew sheet F-48 with its frame and cut its graticule: '
            'no line on Manh_F-48_KhungT (each would lie on the frame\'s edge)' % SPACING)
