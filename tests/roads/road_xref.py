"""A road of the drawing's external references: a neighbouring parcel's plan attached from the
ribbon's "Chèn", bound in "Quản lý bản vẽ tham chiếu ngoài", the bind undone, the plan grown on disk
and reloaded, the bind redone ("Làm lại"), the drawing zoomed to its extents and saved. The saved
file (ezdxf) must hold the plan as it was bound, and its extents and view must be those of the
drawing as it then stands, not of the plan as it was reloaded in between."""
import os
import time

import ezdxf

from roadlib import Fail, road

PAGE = 'Bình đồ'
MANAGER = 'Quản lý bản vẽ tham chiếu ngoài'
# the parcel's own boundary line, west of the neighbour's plan
OWN = ((900.0, 1990.0), (950.0, 2000.0))


def menu(r, button, keys):
    """The drop-down of the ribbon's `button` (a split button: its arrow at the right edge opens
    the menu, its face runs the menu's first command), walked with `keys` (its menus are not in
    the tree; the keys pass over the rows shown disabled) and its row taken with Return."""
    b = r.button(button)
    if b is None:
        raise Fail('no "%s" on the drawing page\'s ribbon' % button)
    x, y, w, h = r.extents(b)
    r.click_xy(x + w - 5, y + h / 2)
    r.sleep(0.6)
    r.key(*keys, delay=0.12)
    r.key('Return')


def write_plan(path, lines):
    """The neighbour's plan: `lines` lines north at x = 1000, 1001, ..., y 2000 to 2010."""
    doc = ezdxf.new('R2000')
    doc.layers.add('RANH')
    for k in range(lines):
        doc.modelspace().add_line((1000.0 + k, 2000.0), (1000.0 + k, 2010.0), dxfattribs={'layer': 'RANH'})
    doc.saveas(path)


def manager(r, action, said):
    """The reference manager from the ribbon, its first (only) reference chosen, `action` pressed,
    its note read (it must contain `said`), then closed."""
    menu(r, 'Định dạng', ['Up', 'Up'])   # its rows the drawing engine has: the one above "Tạo trang in"
    d = r.window(MANAGER, 8)
    if d is None:
        raise Fail('"%s" on "Định dạng" shows no dialog' % MANAGER)
    r.sleep(0.6)
    b = r.find(d, role='push button', name=action)
    if b is None:
        raise Fail('the reference manager has no "%s"' % action)
    r.press(b)
    note = r.wait_until('the manager\'s note after "%s"' % action,
                        lambda: next((n.name for n in r.findall(d, role='label', maxn=60)
                                      if said in (n.name or '')), None), 6)
    if note is None:
        r.shot(action)
        raise Fail('"%s" in the reference manager did not say "%s" (it says %s)'
                   % (action, said, r.dialog_text(d)))
    close = r.find(d, role='push button', name='Đóng')
    if close is None:
        raise Fail('the reference manager has no "Đóng"')
    r.press(close)
    if not r.wait_until('the manager closed', lambda: r.role_name(d) is None or not r.showing(d), 5):
        raise Fail('the reference manager stays open after "Đóng"')
    r.sleep(0.5)
    return note


def quick(r, name):
    b = r.button(name, timeout=4)
    if b is None:
        raise Fail('no "%s" on the quick bar' % name)
    r.press(b)
    r.sleep(1.0)


def header_point(doc, name):
    v = doc.header.get(name)
    return (float(v[0]), float(v[1])) if v is not None else None


@road('xref_bind_undone_reloaded_redone_saved')
def xref_bind_undone_reloaded_redone_saved(r):
    plan = os.path.join(r.work, 'thua_ben.dxf')
    write_plan(plan, 2)
    src = os.path.join(r.work, 'thua.dxf')
    doc = ezdxf.new('R2000')
    doc.modelspace().add_line(*OWN)
    doc.saveas(src)

    r.start()
    r.open_document(PAGE, src)

    # attached at the origin, scale 1, from the ribbon
    before = r.dialog_keys()
    menu(r, 'Chèn', ['Up'])   # its last row, "Chèn bản vẽ tham chiếu ngoài"
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('"Chèn bản vẽ tham chiếu ngoài" opens no file dialog')
    r.fill_file_dialog(d, plan)
    r.note_boxes('the attach', r.answer(before, timeout=1.5))
    if not r.wait_until('the attach\'s message', lambda: 'thua_ben' in r.command_line(), 6):
        r.shot('attached')
        raise Fail('the attach said nothing of thua_ben (the command line reads "%s")' % r.command_line())

    manager(r, 'Gắn hẳn vào bản vẽ', 'đã thành khối của bản vẽ này')
    quick(r, 'Hoàn tác')   # the bind undone: a reference again

    # the neighbour's plan grows on disk (a later mtime) and is reloaded into the reference
    time.sleep(1.1)
    write_plan(plan, 30)
    manager(r, 'Nạp lại', 'Đã nạp lại')
    quick(r, 'Làm lại')    # the bind again, of the plan as it was bound: two lines

    menu(r, 'Xem', ['Down'])   # its first row, "Thu phóng toàn bản vẽ"
    r.sleep(1.0)
    out = os.path.join(r.work, 'thua_gan.dxf')
    r.save_as(out)

    saved = ezdxf.readfile(out)
    inserts = [e for e in saved.modelspace() if e.dxftype() == 'INSERT']
    if len(inserts) != 1:
        raise Fail('thua_gan.dxf holds %d inserts, not the one of the bound plan' % len(inserts))
    name = inserts[0].dxf.name
    block = saved.blocks.get(name)
    if block is None:
        raise Fail('thua_gan.dxf has no block "%s" for its insert' % name)
    if block.block.dxf.flags & 4:
        raise Fail('thua_gan.dxf: "%s" is still an external reference after "Làm lại" of the bind' % name)
    lines = [e for e in block if e.dxftype() == 'LINE']
    xs = sorted(round(e.dxf.start.x, 6) for e in lines)
    if xs != [1000.0, 1001.0]:
        raise Fail('thua_gan.dxf: the bound block "%s" holds lines at x %s, not the two lines bound (1000, 1001)'
                   % (name, xs))
    # the drawing's extents: the parcel's own line to the bound plan's east line
    want = (OWN[0][0], OWN[0][1], 1001.0, 2010.0)
    lo, hi = header_point(saved, '$EXTMIN'), header_point(saved, '$EXTMAX')
    if lo is None or hi is None:
        raise Fail('thua_gan.dxf has no $EXTMIN/$EXTMAX')
    got = (lo[0], lo[1], hi[0], hi[1])
    if any(abs(g - w) > 1e-6 for g, w in zip(got, want)):
        raise Fail('thua_gan.dxf: the extents are %s to %s, not (%g, %g) to (%g, %g) of the drawing as it stands '
                   '(the plan reloaded in between reached x 1029)' % (lo, hi, *want))
    view = next((v for v in saved.viewports if v.dxf.name.upper() == '*ACTIVE'), None)
    if view is None:
        raise Fail('thua_gan.dxf has no *ACTIVE view')
    cx = float(view.dxf.center[0])
    if abs(cx - (want[0] + want[2]) / 2) > 1e-6:
        raise Fail('thua_gan.dxf: the view is centred at x %g, not %g (the middle of the drawing as it stands)'
                   % (cx, (want[0] + want[2]) / 2))
    return ('the plan attached from "Chèn", bound, the bind undone, the plan grown to 30 lines and reloaded, the '
            'bind redone: thua_gan.dxf holds "%s" as bound (lines at x 1000 and 1001), extents (%g, %g) to '
            '(%g, %g) and its view centred on them' % (name, *got))
