"""Roads of "Tạo khung bản vẽ" (the drawing page's "Chèn bảng, vẽ sơ họa mốc" menu), on a plan of a
few lines: standard map sheets over an area far too wide at 1:1000 are refused with the program's
message and draw nothing, then the sheets of one square kilometre around the plan are drawn; each
state saved as a DXF and judged by its own entities (ezdxf)."""
import os
import re

import ezdxf

from roadlib import DrawingPage, Fail, road

PAGE = 'Bình đồ'
FORM = 'TẠO KHUNG BẢN ĐỒ'
REFUSAL = ('Vùng chia mảnh quá rộng: ở tỷ lệ này vùng có hơn 1000000 mảnh bản đồ. '
           'Hãy chọn vùng nhỏ hơn.')
# (X north, Y east) of the top left and bottom right corners, VN2000, metres
WIDE = ((2600000, 200000), (950000, 800000))      # about 1,650 km by 600 km
SMALL = ((2330000, 585000), (2329000, 586000))    # one kilometre square


def area_fields(r, d):
    """The four corner boxes of the standard frame's area, in the order X, Y top left, X, Y bottom
    right (the boxes the tree names after their group "Góc trên trái" / "Góc dưới phải")."""
    boxes = [n for n in r.findall(d, role='text', maxn=300)
             if (n.name or '') in ('Góc trên trái', 'Góc dưới phải') and r.extents(n)[2] > 0]
    shown = [b for b in boxes if r.showing(b)]
    if len(shown) != 4:
        raise Fail('script: the form shows %d corner boxes, not 4' % len(shown))
    tl = sorted((b for b in shown if b.name == 'Góc trên trái'), key=lambda b: r.extents(b)[1])
    br = sorted((b for b in shown if b.name == 'Góc dưới phải'), key=lambda b: r.extents(b)[1])
    return [tl[0], tl[1], br[0], br[1]]


def fill(r, box, value):
    r.click_xy(*r.center(box))
    r.key('ctrl+a', 'BackSpace')
    r.type(value)
    r.key('Tab')
    r.sleep(0.2)
    if (r.text_of(box) or '').strip() != value:
        raise Fail('script: a corner box reads "%s" after typing %s' % (r.text_of(box), value))


def set_area(r, d, area):
    (xtl, ytl), (xbr, ybr) = area
    for box, v in zip(area_fields(r, d), (xtl, ytl, xbr, ybr)):
        fill(r, box, str(v))


def untick(r, d, name):
    c = r.find(d, role='check box', name=name)
    if c is None:
        raise Fail('the form has no "%s"' % name)
    if c.getState().contains(__import__('pyatspi').STATE_CHECKED):
        r.press(c)
        r.sleep(0.3)


# the plan: three lines inside the square (drawing x east, y north)
PLAN = [((585100.0, 2329100.0), (585900.0, 2329900.0)),
        ((585100.0, 2329900.0), (585900.0, 2329100.0)),
        ((585200.0, 2329500.0), (585800.0, 2329500.0))]


def sheets(path):
    """The entities of a saved drawing and the names of the sheets whose layers it holds (every
    layer of a sheet is named "Manh_<sheet>_..." or "Manh: <sheet>_...")."""
    doc = ezdxf.readfile(path)
    names = set()
    for layer in doc.layers:
        m = re.match(r'Manh[_:] ?(.+?)_[A-Za-z]+$', layer.dxf.name)
        if m:
            names.add(m.group(1))
    return list(doc.modelspace()), sorted(names)


def standard_form(r, plan):
    """The program started on a drawing of the lines `plan` and its form of standard sheets: the
    form, its frame "Khung chuẩn chia mảnh bản đồ" chosen."""
    src = os.path.join(r.work, 'plan.dxf')
    doc = ezdxf.new('R2000')
    for a, b in plan:
        doc.modelspace().add_line(a, b)
    doc.saveas(src)
    r.start()
    r.open_document(PAGE, src)
    DrawingPage(r).ribbon_menu('Chèn bảng, vẽ sơ họa mốc', 'Tạo khung bản vẽ')
    d = r.window(FORM, 8)
    if d is None:
        raise Fail('"Tạo khung bản vẽ" shows no form "%s"' % FORM)
    r.sleep(0.8)
    std = r.find(d, role='radio button', name='Khung chuẩn chia mảnh bản đồ')
    if std is None:
        raise Fail('the form has no "Khung chuẩn chia mảnh bản đồ"')
    r.press(std)
    r.sleep(0.6)
    return d


@road('mapsheets_wide_area_refused_then_drawn')
def mapsheets_wide_area_refused_then_drawn(r):
    d = standard_form(r, PLAN)
    # the sheets drawn where they lie, and the form kept for the second area
    untick(r, d, 'Tách khung tên riêng, K/C')
    untick(r, d, 'Đóng hộp thoại sau khi tạo khung')
    make = r.find(d, role='push button', name='Tạo khung')
    if make is None:
        raise Fail('the form has no "Tạo khung"')

    set_area(r, d, WIDE)
    before = r.dialog_keys()
    r.press(make)
    if r.new_dialog(before, 3) is not None:
        r.shot('refused')  # the box as the surveyor sees it
    boxes = r.answer(before, timeout=3)
    if REFUSAL not in boxes:
        r.shot('wide')
        raise Fail('"Tạo khung" over %s said %s, not "%s"' % (WIDE, boxes or 'nothing', REFUSAL))
    wide = os.path.join(r.work, 'vung_rong.dxf')
    r.save_as(wide)
    ms, names = sheets(wide)
    if len(ms) != len(PLAN) or names:
        raise Fail('after the refusal vung_rong.dxf holds %d entities and the sheets %s, not the plan\'s %d lines'
                   % (len(ms), names, len(PLAN)))

    set_area(r, d, SMALL)
    boxes = r.answered(lambda: r.press(make), 3)
    r.note_boxes('the small area', boxes)
    small = os.path.join(r.work, 'mot_km.dxf')
    r.save_as(small)
    ms, names = sheets(small)
    if not names or len(ms) <= len(PLAN):
        raise Fail('mot_km.dxf holds %d entities and the sheets %s' % (len(ms), names))
    xs, ys = [], []
    for e in ms:
        if not e.dxf.layer.startswith('Manh'):
            continue
        if e.dxftype() == 'LWPOLYLINE':
            for x, y in e.get_points('xy'):
                xs.append(x)
                ys.append(y)
        elif e.dxftype() == 'LINE':
            xs += [e.dxf.start.x, e.dxf.end.x]
            ys += [e.dxf.start.y, e.dxf.end.y]
    # the drawing's x is east (Y), its y north (X): the sheets' own entities cover the plan
    px = [v for a, b in PLAN for v in (a[0], b[0])]
    py = [v for a, b in PLAN for v in (a[1], b[1])]
    if not xs or min(xs) > min(px) or max(xs) < max(px) or min(ys) > min(py) or max(ys) < max(py):
        raise Fail('mot_km.dxf: the sheets span east %s-%s, north %s-%s, short of the plan (east %s-%s, north %s-%s)'
                   % (min(xs or [0]), max(xs or [0]), min(ys or [0]), max(ys or [0]), min(px), max(px), min(py), max(py)))
    return ('an area of about 1,650 by 600 km at 1:1000 refused with "%s", nothing drawn; one square '
            'kilometre around the plan drawn as %d sheets (%s), their frames over the plan' % (REFUSAL, len(names), ', '.join(names)))
