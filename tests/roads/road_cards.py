"""Roads of the control-point cards: a plan with survey point blocks opened on the drawing page,
the card dialog started from the ribbon, Vietnamese place and people texts pasted into its fields,
a block kind picked in the drawing with "Lấy tên khối của mốc", the cards drawn from a point
clicked in the drawing with "Vẽ sơ họa mốc", Ctrl+S; judged by the cards' attributes in the saved
DXF, read with ezdxf."""
import os
import subprocess
import time

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode

from roadlib import DrawingPage, Fail, md5, road

PAGE = 'Bình đồ'
DIALOG = 'Vẽ sơ họa mốc lưới khống chế tọa độ'

# The drawing's points (east, north): two GPS blocks the dialog lists by itself and two of the
# program's survey point blocks (POINT, with POINT, ELEV and DESC), whose kind is picked.
E0, N0 = 585000.0, 2323000.0
GPS_POINTS = [('GPS-01', E0 + 40, N0 + 30, '12.345'), ('GPS-02', E0 + 110, N0 + 55, '9.870')]
SURVEY_POINTS = [('M3', E0 + 70, N0 + 95, '7.050'), ('M4', E0 + 150, N0 + 120, '15.125')]

# What is typed, label by label, and the full card's tags that show it.
TYPED = [
    ('Thôn:', 'Thôn Phú Mỹ', 'TH'),
    ('Xã:', 'Xã Hòa Khánh', 'XA'),
    ('Huyện:', 'Huyện Hòa Vang', 'HU'),
    ('Tỉnh:', 'Đà Nẵng', 'TI'),
    ('Người lập', 'Nguyễn Văn An', 'NGUOILAP'),
    ('Người KT', 'Trần Thị Bích Ngọc', 'NGUOIKT'),
]
# The two upper-case boxes below the groups (no label: their place holders name them).
PROJECT = ('Nhập tên dự án tại ô này', 'đường ven biển Đà Nẵng', 'ĐƯỜNG VEN BIỂN ĐÀ NẴNG', 'TENDUAN')
MAKER = ('Nhập tên đơn vị lập mốc tại ô này', 'công ty trắc địa miền trung', 'CÔNG TY TRẮC ĐỊA MIỀN TRUNG', 'DVL')


def point_plan(path):
    """A plan of lines around four control points: GPS blocks (GPS, ELEV) and survey point
    blocks (POINT, ELEV, DESC), each insert with its name and height."""
    doc = ezdxf.new('R2000')
    doc.layers.add('Diem')
    gps = doc.blocks.new('GPS')
    gps.add_circle((0, 0), 1.5, dxfattribs={'layer': 'Diem'})
    for k, tag in enumerate(('GPS', 'ELEV')):
        gps.add_attdef(tag, (2, -k * 2.5), dxfattribs={'height': 1.5, 'layer': 'Diem'})
    pt = doc.blocks.new('POINT')
    pt.add_circle((0, 0), 1.5, dxfattribs={'layer': 'Diem'})
    for k, tag in enumerate(('POINT', 'ELEV', 'DESC')):
        pt.add_attdef(tag, (2, -k * 2.5), dxfattribs={'height': 1.5, 'layer': 'Diem'})
    msp = doc.modelspace()
    # the plan around them: a frame and a few roads
    msp.add_lwpolyline([(E0, N0), (E0 + 400, N0), (E0 + 400, N0 + 300), (E0, N0 + 300)], close=True)
    msp.add_line((E0 + 20, N0 + 10), (E0 + 180, N0 + 140))
    msp.add_line((E0 + 20, N0 + 80), (E0 + 190, N0 + 20))
    for name, e, n, h in GPS_POINTS:
        ins = msp.add_blockref('GPS', (e, n), dxfattribs={'layer': 'Diem'})
        ins.add_auto_attribs({'GPS': name, 'ELEV': h})
    for name, e, n, h in SURVEY_POINTS:
        ins = msp.add_blockref('POINT', (e, n), dxfattribs={'layer': 'Diem'})
        # the pick offers DESC as the kind's name tag: here it holds the name
        ins.add_auto_attribs({'POINT': name, 'ELEV': h, 'DESC': name})
    doc.saveas(path)


def field_right_of(r, d, label):
    """The edit box on the row of a label, the nearest one to its right."""
    lab = r.find(d, role='label', name=label)
    if lab is None:
        raise Fail('the card dialog has no label "%s"' % label)
    lx, ly, lw, lh = r.extents(lab)
    best = None
    for t in r.findall(d, role='text', maxn=60):
        x, y, w, h = r.extents(t)
        if abs((y + h / 2) - (ly + lh / 2)) < 8 and x >= lx + lw - 4 and (best is None or x < best[0]):
            best = (x, t)
    if best is None:
        raise Fail('script: no edit box beside "%s"' % label)
    return best[1]


def field_by_hint(r, d, hint):
    """An edit box whose place holder is `hint` (as the tree gives it: name or description)."""
    for t in r.findall(d, role='text', maxn=60):
        try:
            if hint in ((t.name or '') + ' ' + (t.description or '')):
                return t
        except Exception:
            continue
    return None


def paste_into(r, field, text, want=None):
    """`text` into an edit box through the clipboard (xclip serves it, Ctrl+V pastes): the box
    cleared first; retried until the box reads `want` (the text itself by default)."""
    want = text if want is None else want
    for attempt in range(3):
        clip = subprocess.Popen(['xclip', '-selection', 'clipboard', '-i'], stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            clip.stdin.write(text.encode('utf-8'))
            clip.stdin.close()
            time.sleep(0.3)
            r.click_xy(*r.center(field))
            r.key('ctrl+a', 'BackSpace', 'ctrl+v')
            got = r.wait_until('the pasted "%s"' % text, lambda: r.text_of(field) == want, 3)
        finally:
            # xclip serves the clipboard until another owner takes it: ended here, by its id
            if clip.poll() is None:
                clip.terminate()
                try:
                    clip.wait(3)
                except subprocess.TimeoutExpired:
                    clip.kill()
        if got:
            return
        r.log('paste attempt %d gave "%s"' % (attempt + 1, r.text_of(field)))
    raise Fail('script: the box reads "%s" after pasting "%s"' % (r.text_of(field), text))


def open_card_dialog(r, page):
    page.ribbon_menu('Chèn bảng, vẽ sơ họa mốc', DIALOG)
    d = r.window(DIALOG, 8)
    if d is None:
        raise Fail('"%s" on the ribbon shows no dialog of that name' % DIALOG)
    r.sleep(0.8)
    return d


def grid_texts(r, d):
    return [c.name or r.text_of(c) or '' for c in r.findall(d, role='table cell', maxn=200)]


def card_inserts(doc):
    """{card block: [{tag: (text, font of its style)}]} of the drawing's card inserts (a DXF of
    R2000 writes a letter outside its code page as \\U+XXXX, which ezdxf decodes here)."""
    fonts = {s.dxf.name.upper(): (s.dxf.font or '') for s in doc.styles}
    cards = {}
    for e in doc.modelspace().query('INSERT'):
        if e.dxf.name.startswith('Ghichudiem'):
            cards.setdefault(e.dxf.name, []).append(
                {a.dxf.tag: (decode_dxf_unicode(a.dxf.text), fonts.get(a.dxf.style.upper(), '')) for a in e.attribs})
    return cards


def choose_template(r, d, key, name):
    """"Chọn mẫu xem trước" set with a key in its open list (Home: the first, End: the last)."""
    combo = r.find(d, role='combo box', contains='Mẫu ghi chú điểm')
    if combo is None:
        raise Fail('the card dialog has no "Chọn mẫu xem trước" choice')
    r.press(combo)
    r.sleep(0.5)
    r.key(key, 'Return')
    if not r.wait_until('the template "%s"' % name, lambda: r.find(d, role='combo box', name=name), 4):
        raise Fail('script: "%s" is not chosen (the box reads "%s")' % (name, combo.name))


def draw_cards(r, d, at, what):
    """"Vẽ sơ họa mốc", then the first card's place clicked in the drawing."""
    ok = r.find(d, role='push button', name='Vẽ sơ họa mốc')
    if ok is None:
        raise Fail('the card dialog has no "Vẽ sơ họa mốc"')
    r.press(ok)
    # The tool's prompt stands until the place is clicked, whenever the news of the dialog's
    # focus comes; the screen as the user sees it before the click is kept.
    if not r.wait_until('the card place prompt', lambda: 'vẽ sơ họa mốc' in r.command_line(), 4):
        raise Fail('after "Vẽ sơ họa mốc" (%s) the command line reads "%s", not what the tool waits for' % (
            what, r.command_line()))
    r.sleep(0.8)
    if 'vẽ sơ họa mốc' not in r.command_line():
        raise Fail('the card place prompt (%s) vanished while the tool waits for the click: the command line '
                   'reads "%s"' % (what, r.command_line()))
    r.shot('prompt-%s' % what)
    r.click_xy(*at)
    r.sleep(1.5)
    r.log('the cards are drawn:', what)


def judge_cards(cards, block_of, want, problems):
    """Each point has one card of the block `block_of(point)` whose tags read as `want` and whose
    height is the block's; what does not is added to `problems`."""
    points = GPS_POINTS + SURVEY_POINTS
    for block in sorted({block_of(p) for p in points}):
        mine = [p for p in points if block_of(p) == block]
        got = cards.get(block, [])
        if len(got) != len(mine):
            problems.append('%d cards %s, not %d (for %s)' % (len(got), block, len(mine), ', '.join(p[0] for p in mine)))
            continue
        by_name = {c.get('TEN', ('', ''))[0]: c for c in got}
        for name, _, _, h in mine:
            c = by_name.get(name)
            if c is None:
                problems.append('no card %s of %s (those of %s)' % (block, name, sorted(by_name)))
                continue
            height = '%.3fm' % float(h)
            if c.get('DC', ('', ''))[0] != height:
                problems.append('the card %s of %s gives the height "%s", not "%s" (the block\'s ELEV)' % (
                    block, name, c.get('DC', ('',))[0], height))
            for tag, text in want.items():
                value, font = c.get(tag, (None, ''))
                if value != text:
                    problems.append('the card %s of %s writes %s as "%s", not "%s"' % (block, name, tag, value, text))
                elif font.lower().startswith(('.vn', 'vn')):
                    problems.append('the card %s of %s sets %s in the TCVN3 face %s' % (block, name, tag, font))


@road('drawing_cards_vietnamese_heights')
def cards_vietnamese_heights(r):
    src = os.path.join(r.work, 'Moc.dxf')
    point_plan(src)
    m0 = md5(src)
    r.start()
    r.open_document(PAGE, src)
    page = DrawingPage(r)
    to_screen = page.mapping()
    d = open_card_dialog(r, page)
    r.log('the card dialog is up')
    # the drawing's places the road clicks lie clear of the dialog, which stays on top
    dx, dy, dw, dh = r.extents(d)
    full_at, he_at = to_screen(E0 + 250, N0 + 40), to_screen(E0 + 60, N0 + 250)
    for what, (sx, sy) in [(p[0], to_screen(p[1], p[2])) for p in SURVEY_POINTS] + [('a card place', full_at),
                                                                                     ('a card place', he_at)]:
        if dx <= sx <= dx + dw and dy <= sy <= dy + dh:
            raise Fail('script: %s lies under the card dialog' % what)

    # the full card first: every typed text and the height stand on it
    choose_template(r, d, 'End', 'Mẫu ghi chú điểm đầy đủ')
    for label, text, _ in TYPED:
        paste_into(r, field_right_of(r, d, label), text)
    for hint, text, want, _ in (PROJECT, MAKER):
        f = field_by_hint(r, d, hint)
        if f is None:
            raise Fail('script: no edit box "%s"' % hint)
        paste_into(r, f, text, want)
    r.shot('typed')
    r.log('the texts are in their boxes')

    # the survey point blocks' kind, picked in the drawing; a right click ends the pick
    pick = r.find(d, role='push button', name='Lấy tên khối của mốc')
    if pick is None:
        raise Fail('the card dialog has no "Lấy tên khối của mốc"')
    r.press(pick)
    r.sleep(0.6)
    name, e, n, _ = SURVEY_POINTS[0]
    r.click_xy(*to_screen(e + 1.5, n))   # on the block's circle
    r.sleep(0.6)
    r.xdo('click', '3')
    r.sleep(0.6)
    if not r.wait_until('the POINT kind in the grid', lambda: 'POINT' in grid_texts(r, d), 4):
        raise Fail('the pick of the survey point block %s adds no row "POINT" to the block grid (it holds %s)' % (
            name, [t for t in grid_texts(r, d) if t]))
    r.log('the POINT kind is in the grid')
    draw_cards(r, d, full_at, 'full')
    r.shot('drawn-full')
    # then the dialog's first template, as a run without a choice draws: GPS blocks on the GPS card
    choose_template(r, d, 'Home', 'Mẫu ghi chú điểm ĐCC2-HE')
    draw_cards(r, d, he_at, 'HE')
    r.shot('drawn')

    # the drawing view takes the keys: a click on an empty place of it, the pick it starts cancelled
    r.click_xy(*to_screen(E0 + 390, N0 + 5))
    r.key('Escape', 'Escape')
    boxes, changed = r.ctrl_s(src, m0, 8)
    r.note_boxes('Ctrl+S', boxes)
    if not changed:
        r.shot('after-save')
        raise Fail('Moc.dxf is byte for byte unchanged after the cards and Ctrl+S (the window says "%s")' % r.title())

    doc = ezdxf.readfile(src)
    cards = card_inserts(doc)
    full = {tag: text for _, text, tag in TYPED}
    full.update({PROJECT[3]: PROJECT[2], MAKER[3]: MAKER[2], 'HEDC': 'Quốc gia'})
    he = {'NGUOICHONMOC': 'Nguyễn Văn An', 'TINH': 'Đà Nẵng', 'HDC': 'Quốc gia'}
    problems = []
    judge_cards(cards, lambda p: 'GhichudiemFull', full, problems)
    judge_cards(cards, lambda p: 'GhichudiemGPS-HE' if p in GPS_POINTS else 'GhichudiemDC2-HE', he, problems)
    if problems:
        raise Fail('Moc.dxf: ' + '; '.join(problems[:6]) + ('; ...' if len(problems) > 6 else ''))
    errors = [str(m) for m in doc.audit().errors]
    if errors:
        raise Fail('ezdxf\'s audit of Moc.dxf finds: %s' % '; '.join(errors[:3]))
    n = sum(len(v) for v in cards.values())
    return ('%d cards (full, GPS-HE, ĐCC2-HE) drawn from the dialog and saved with Ctrl+S: ezdxf reads on each '
            'the pasted village, commune, district, province, maker, checker, project and unit in Unicode as '
            'typed, "Quốc gia", and the block\'s height, for GPS blocks and picked survey point blocks alike' % n)
