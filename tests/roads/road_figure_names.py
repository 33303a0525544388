"""Roads of a network figure picked in a drawing whose ends take their names from the nearest
label: the plane network builder ("Tính ngược BSMB" on the plane network's ribbon) and the report
from coordinates ("Nhập số liệu từ lưới" of "Tạo 7 bảng từ tọa độ XYH" on the GNSS page). The
drawing holds one side and one name a few metres from its ends, as a user picks a side with its
label; the figure is picked with a window and a right click, saved with the window's "Ghi tệp", and
the saved file judged by its own text: both ends named, at the ends' coordinates."""
import os

import ezdxf

from roadlib import DrawingPage, Fail, num, read_text, road

# One name and one side whose ends stand 3.5 m from it (drawing x east, y north).
NAME = 'K1'
LABEL = (585000.0, 2323000.0)
ENDS = [(585003.5, 2323000.0), (585000.0, 2323003.5)]


def drawing(path):
    """The side and its name, a text (of 0.5 m: the ends lie within ten heights of it)."""
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    doc.layers.add('LUOI')
    msp.add_text(NAME, dxfattribs={'height': 0.5, 'insert': LABEL, 'layer': 'LUOI'})
    msp.add_line(ENDS[0], ENDS[1], dxfattribs={'layer': 'LUOI'})
    doc.saveas(path)


def pick_from_new_drawing(r, button, name, src):
    """`button` pressed over an empty drawing: "open a drawing" answered Yes, `src` typed into the
    dialog, then the whole drawing picked; the dialogs' keys of before the pick ended."""
    before = r.dialog_keys()
    r.press(button)
    r.note_boxes('the pick', r.answer(before, first=8, rounds=1))
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('"%s" opens no dialog for the drawing' % name)
    r.fill_file_dialog(d, src)
    r.sleep(1.0)
    return pick_all(r, 'Chọn các đổi tượng')


def pick_all(r, prompt):
    """A window over the whole drawing view (from its bottom right to its top left), then a right
    click that ends the selection; the dialogs' keys of before that click."""
    said = r.wait_until('the selection prompt', lambda: prompt in r.command_line() and r.command_line(), 10)
    if not said:
        r.shot('no-prompt')
        raise Fail('the selection did not start (the command line reads "%s")' % r.command_line())
    x, y, w, h = DrawingPage(r).view()
    r.click_xy(x + w * 0.95, y + h * 0.95)
    r.sleep(0.4)
    r.click_xy(x + w * 0.05, y + h * 0.05)
    r.sleep(0.6)
    said = r.command_line()
    if 'Đã chọn 2 đối tượng' not in said:
        r.shot('selected')
        raise Fail('script: the window did not select the side and its name (the command line reads "%s")' % said)
    before = r.dialog_keys()
    r.xdo('click', '3')
    return before


def named_ends(rows, when):
    """The point rows (name, X north, Y east) of a saved file against the side's ends."""
    want = sorted((e[1], e[0]) for e in ENDS)
    got = sorted((num(f[1]), num(f[2])) for f in rows if len(f) >= 3 and f[0] == NAME and num(f[1]) is not None)
    names = sorted({f[0] for f in rows})
    if names != [NAME]:
        raise Fail('%s names the points %s, not %s alone' % (when, names, NAME))
    if not got or any(min(abs(g[0] - w[0]) + abs(g[1] - w[1]) for w in want) > 0.001 for g in got):
        raise Fail('%s places %s at %s, not at an end of the side %s' % (when, NAME, got, want))
    return got


@road('builder_figure_side_near_a_lone_name')
def builder_figure_side_near_a_lone_name(r):
    src = os.path.join(r.work, 'luoi.dxf')
    drawing(src)
    tnmb = os.path.join(r.work, 'luoi.tnmb')
    r.start()
    r.page('Bình sai mặt bằng')
    b = r.button('Tính ngược BSMB')
    if b is None:
        raise Fail('the plane network ribbon shows no "Tính ngược BSMB"')
    pick_from_new_drawing(r, b, 'Tính ngược BSMB', src)
    w = r.window('TÍNH CHUYỂN TỌA ĐỘ X Y THÀNH TỆP SỐ LIỆU BSMB', 30)
    if w is None:
        r.shot('no-builder')
        raise Fail('the builder shows no figure 30 s after the pick')
    r.sleep(0.6)
    r.shot('builder')
    save = r.find(w, role=['push button', 'toggle button'], name='Ghi tệp')
    if save is None:
        raise Fail('the builder has no "Ghi tệp"')
    r.note_boxes('the save', r.answered(lambda: r.press(save)))
    if not r.wait_file_change(tnmb, None, 8):
        r.shot('after-save')
        raise Fail('"Ghi tệp" wrote no luoi.tnmb beside the drawing')
    lines = [l.split('\t') for l in read_text(tnmb).splitlines()]
    cut = next((i for i, f in enumerate(lines) if f[0].strip().lower() in ('goc', 'canh')), len(lines))
    points = [[x.strip() for x in f] for f in lines[:cut] if f[0].strip()]
    got = named_ends(points, 'luoi.tnmb')
    sides = [[x.strip() for x in f] for f in lines[cut:] if len(f) >= 2]
    if [NAME, NAME] not in sides:
        raise Fail('luoi.tnmb holds the sides %s, not %s-%s' % (sides, NAME, NAME))
    return ('the side and its one name picked with a window, the figure in the builder at once, '
            '"Ghi tệp" wrote luoi.tnmb: %s at %s, the side %s-%s' % (NAME, got, NAME, NAME))


@road('xyh_figure_side_near_a_lone_name')
def xyh_figure_side_near_a_lone_name(r):
    src = os.path.join(r.work, 'luoi_gps.dxf')
    drawing(src)
    table = os.path.join(r.work, 'luoi_gps.slxyh')
    r.start()
    w = r.tool_window('Biên tập GPS', 'Tạo 7 bảng từ tọa độ XYH', 'Tọa độ X Y H -> 7 bảng GPS')
    b = r.find(w, role=['push button', 'toggle button'], name='Nhập số liệu từ lưới')
    if b is None:
        raise Fail('the window has no "Nhập số liệu từ lưới"')
    before = pick_from_new_drawing(r, b, 'Nhập số liệu từ lưới', src)
    # the drawing gives no heights: no height file is opened
    r.note_boxes('the figure', r.answer(before, words=('Không', 'No'), first=30, rounds=1))
    w = r.window('Tọa độ X Y H -> 7 bảng GPS', 30, prefix=True)
    if w is None:
        r.shot('no-window')
        raise Fail('the window is not back 30 s after the pick')
    r.sleep(0.6)
    r.shot('table')
    r.save_from_button(w, table, button='Ghi tệp')
    rows = []
    for line in read_text(table).splitlines():
        f = [x.strip() for x in line.split('\t')]
        if line.startswith('\t') and len(f) >= 4:
            rows.append(f[1:])
    got = named_ends(rows, 'luoi_gps.slxyh')
    sides = [f for f in (l.split('\t') for l in read_text(table).splitlines()) if len(f) == 2 and f[0]]
    if [[s.strip() for s in f] for f in sides] != [[NAME, NAME]]:
        raise Fail('luoi_gps.slxyh holds the baselines %s, not %s-%s' % (sides, NAME, NAME))
    return ('the side and its one name picked with a window, the table filled at once, "Ghi tệp" '
            'wrote luoi_gps.slxyh: %s at %s, the baseline %s-%s' % (NAME, got, NAME, NAME))
