"""Roads of the profile page: a stake inserted with "Chèn dòng", typed in and saved (Ctrl+S or
"Ghi tệp tên khác"), the file read back by its own text and opened again in the program; an
insert undone before the save."""
import os
import shutil

from roadlib import Fail, md5, num, read_text, road

PAGE = 'Trắc dọc trắc ngang'
NEW = ('C90', '90', '11.50')  # name, chainage, height of the stake typed in
AT = 'TC1'                    # the stake the insert is made at


def read_dcfx(path):
    """[(name, chainage, height, [section rows])] of a ".dcfx", in file order."""
    stakes = []
    for line in read_text(path).splitlines():
        f = line.rstrip('\r\n').split('\t')
        if f[0] == 'POLE':
            f += [''] * 4
            stakes.append((f[1].strip(), f[2].strip(), f[3].strip(), []))
        elif f[0] in ('L', 'R') and stakes:
            stakes[-1][3].append(tuple(x.strip() for x in f))
    return stakes


def judge(orig, saved, want):
    """What is wrong in a saved profile: `want` is the list of (name, chainage, height) in order,
    the stakes of `orig` keep their sections, a stake not in `orig` has none."""
    problems = []
    got = [s[0] for s in saved]
    if got != [w[0] for w in want]:
        problems.append('stakes %s, not %s' % (got, [w[0] for w in want]))
    own = {s[0]: s[3] for s in orig}
    for s in saved:
        w = [x for x in want if x[0] == s[0]]
        if w and (num(s[1]) != num(w[0][1]) or num(s[2]) != num(w[0][2])):
            problems.append('%s at %s / %s, not %s / %s' % (s[0], s[1], s[2], w[0][1], w[0][2]))
        if s[3] != own.get(s[0], []):
            problems.append('%s carries %d section rows not its own' % (s[0], len(s[3])))
    return '; '.join(problems)


class ProfilePage:
    """The profile page of one program start, its stake grid read through the tree."""

    def __init__(self, r):
        self.r = r
        self.grid = None  # the stake grid last found, while it stays on screen
        self.at = None    # the current cell where go_to left it

    @staticmethod
    def is_stake_grid(t):
        T = t.queryTable()
        return T.nColumns >= 8 and (T.getColumnDescription(0) or '').strip() == 'Tên cọc'

    def table(self):
        g = self.grid
        try:
            if g is not None and self.r.showing(g) and self.is_stake_grid(g):
                return g
        except Exception:
            pass
        self.grid = None
        for t in self.r.findall(self.r.mw(), role='table', maxn=12, into=False):
            if self.is_stake_grid(t):
                self.grid = t
                return t
        return None

    def rows(self):
        """The stake grid's rows: [name, chainage, height], trailing empty rows left out."""
        t = self.r.wait_until('the stake grid', self.table, 8)
        if t is None:
            raise Fail('no stake grid (a column "Tên cọc") on the profile page')
        T = t.queryTable()
        rows = [[T.getAccessibleAt(i, c).name or '' for c in range(3)] for i in range(T.nRows)]
        while rows and not any(x.strip() for x in rows[-1]):
            rows.pop()
        return t, rows

    def names(self):
        return [x[0] for x in self.rows()[1]]

    def focused(self, t, hint=None):
        """(row, column) of the current cell; `hint`, where it should be, is asked first."""
        T = t.queryTable()
        import pyatspi
        if hint is not None:
            try:
                if T.getAccessibleAt(*hint).getState().contains(pyatspi.STATE_FOCUSED):
                    return hint
            except Exception:
                pass
        for ch in t:
            try:
                if ch.getState().contains(pyatspi.STATE_FOCUSED):
                    i = ch.getIndexInParent()
                    return T.getRowAtIndex(i), T.getColumnAtIndex(i)
            except Exception:
                pass
        return None

    def go_to(self, row, col, click_first=False):
        """The current cell walked to (row, col) of the table with the arrow keys (a click on a
        cell of a scrolled grid lands elsewhere: the tree's places do not follow the scroll)."""
        r = self.r
        t = self.table()
        # the grid takes the keys: its own focus (a click would move the current cell)
        try:
            t.queryComponent().grabFocus()
        except Exception:
            pass
        r.sleep(0.3)
        f = None if click_first else self.focused(t, self.at)
        if f is None:
            x, y = r.center(t.queryTable().getAccessibleAt(0, 0))
            r.click_xy(x, y)
            f = r.wait_until('a current cell', lambda: self.focused(self.table(), (0, 0)), 3)
            if f is None:
                raise Fail('script: no current cell in the stake grid')
        dr, dc = row - f[0], col - f[1]
        r.key(*(['Down' if dr > 0 else 'Up'] * abs(dr)), delay=0.08)
        r.key(*(['Right' if dc > 0 else 'Left'] * abs(dc)), delay=0.08)
        r.sleep(0.3)
        f = self.focused(self.table(), (row, col))
        if f != (row, col):
            raise Fail('script: the current cell is %s, not (%d, %d)' % (f, row, col))
        self.at = f

    def open(self, path):
        self.r.open_document(PAGE, path, settle=0.8)

    def insert(self, where):
        """"Chèn dòng" > where, from the ribbon (its arrow is the button's right edge)."""
        r = self.r
        b = r.button('Chèn dòng')
        if b is None:
            raise Fail('no "Chèn dòng" on the profile ribbon')
        x, y, w, h = r.extents(b)
        r.click_xy(x + w - 5, y + h / 2)
        item = r.wait_find(r.mw, 4, role='menu item', name=where)
        if item is None:
            r.key('Escape')
            raise Fail('"Chèn dòng" shows no "%s"' % where)
        r.press(item)
        r.sleep(0.8)

    def type_row(self, values):
        for v in values:
            self.r.type(v)
            self.r.key('Tab')
            self.r.sleep(0.15)

    def save_as(self, path):
        r = self.r
        before = r.dialog_keys()
        item = r.button('Ghi tệp tên khác', timeout=2)
        if item is None:
            # the File page holds it
            tab = r.find(r.mw(), role='page tab', name='Tệp')
            if tab is None:
                raise Fail('no "Ghi tệp tên khác" command found')
            r.press(tab)
            item = r.button('Ghi tệp tên khác', timeout=4)
            if item is None:
                raise Fail('no "Ghi tệp tên khác" on the File page')
        r.press(item)
        d = r.new_dialog(before, 8)
        if d is None:
            raise Fail('"Ghi tệp tên khác" opens no dialog')
        r.fill_file_dialog(d, path)
        return r.answer(before, timeout=1.5)


def insert_and_save(r, where, how):
    src = os.path.join(r.work, 'route.dcfx')
    shutil.copy(r.fixture('profile/route.dcfx'), src)
    orig = read_dcfx(src)
    names = [s[0] for s in orig]
    at = names.index(AT)
    m0 = md5(src)
    r.start()
    p = ProfilePage(r)
    p.open(src)
    if p.names() != names:
        raise Fail("the stake grid shows %s, not the file's %s" % (p.names(), names))
    r.log('opened')
    p.go_to(at, 0, click_first=True)
    r.log('at the stake')
    p.insert(where)
    r.log('inserted')
    new_at = at if where == 'Lên trên' else at + 1
    want_names = names[:new_at] + [''] + names[new_at:]
    if p.names() != want_names:
        r.shot('inserted')
        raise Fail('after "%s" the stake grid shows %s, not %s' % (where, p.names(), want_names))
    r.log('checked')
    p.go_to(new_at, 0)
    r.log('at the new row')
    before = r.dialog_keys()
    p.type_row(NEW)
    r.log('typed')
    boxes = r.answer(before, timeout=0.8)
    if boxes:
        r.notes.append('typing the row: ' + ' / '.join(b[:80] for b in boxes))
    got = p.rows()[1][new_at]
    if got != list(NEW):
        r.shot('typed')
        raise Fail('script: the new row reads %s, not %s' % (got, list(NEW)))
    want = [(s[0], s[1], s[2]) for s in orig]
    want.insert(new_at, NEW)
    if how == 'ctrl+s':
        target = src
        boxes, changed = r.ctrl_s(src, m0, 6)
        r.note_boxes('Ctrl+S', boxes, 80)
        if not changed:
            r.shot('after-save')
            raise Fail('route.dcfx is byte for byte unchanged after Ctrl+S%s' % (
                ' (the window says "%s")' % r.title() if r.title() else ''))
    else:
        target = os.path.join(r.work, 'route-copy.dcfx')
        boxes = p.save_as(target)
        r.note_boxes('Save As', boxes, 80)
        if not r.wait_file_change(target, None, 6):
            r.shot('after-save')
            raise Fail('"Ghi tệp tên khác" wrote no route-copy.dcfx')
    problems = judge(orig, read_dcfx(target), want)
    if problems:
        raise Fail('saved %s: %s' % (os.path.basename(target), problems))
    # reopened in a new start, the stake is there
    r.start()
    p.open(target)
    if p.names() != [w[0] for w in want]:
        raise Fail('reopened, the stake grid shows %s' % p.names())
    return '%s saved after "%s" with %s and reopened; every stake keeps its own section' % (NEW[0], where, how)


@road('profile_insert_above_ctrl_s')
def insert_above_ctrl_s(r):
    return insert_and_save(r, 'Lên trên', 'ctrl+s')


@road('profile_insert_below_ctrl_s')
def insert_below_ctrl_s(r):
    return insert_and_save(r, 'Xuống dưới', 'ctrl+s')


@road('profile_insert_above_save_as')
def insert_above_save_as(r):
    return insert_and_save(r, 'Lên trên', 'save as')


@road('profile_insert_below_save_as')
def insert_below_save_as(r):
    return insert_and_save(r, 'Xuống dưới', 'save as')


def open_route(r, name='route.dcfx'):
    src = os.path.join(r.work, name)
    shutil.copy(r.fixture('profile/route.dcfx'), src)
    orig = read_dcfx(src)
    r.start()
    p = ProfilePage(r)
    p.open(src)
    if p.names() != [s[0] for s in orig]:
        raise Fail("the stake grid shows %s, not the file's %s" % (p.names(), [s[0] for s in orig]))
    return src, orig, p


@road('profile_insert_undone_then_saved')
def insert_undone_then_saved(r):
    src, orig, p = open_route(r)
    names = [s[0] for s in orig]
    at = names.index(AT)
    p.go_to(at, 0, click_first=True)
    p.insert('Lên trên')
    if p.names() != names[:at] + [''] + names[at:]:
        raise Fail('after "Lên trên" the stake grid shows %s' % p.names())
    p.go_to(at, 0)
    r.key('ctrl+z')
    r.sleep(0.6)
    if p.names() != names:
        r.shot('undone')
        raise Fail('after Ctrl+Z the stake grid shows %s, not %s' % (p.names(), names))
    m0 = md5(src)
    boxes, changed = r.ctrl_s(src, m0, 4)
    r.note_boxes('Ctrl+S', boxes, 80)
    problems = judge(orig, read_dcfx(src), [(s[0], s[1], s[2]) for s in orig])
    if problems:
        raise Fail('saved route.dcfx after the undone insert: %s' % problems)
    return 'after an insert undone, route.dcfx is saved with every stake and its own section (%s)' % (
        'rewritten' if changed else 'unchanged')


@road('profile_insert_undone_redone_typed_saved')
def insert_undone_redone_typed_saved(r):
    src, orig, p = open_route(r)
    names = [s[0] for s in orig]
    at = names.index(AT)
    p.go_to(at, 0, click_first=True)
    p.insert('Lên trên')
    p.go_to(at, 0)
    r.key('ctrl+z')
    r.sleep(0.6)
    r.key('ctrl+y')
    r.sleep(0.6)
    if p.names() != names[:at] + [''] + names[at:]:
        r.shot('redone')
        raise Fail('after Ctrl+Z and Ctrl+Y the stake grid shows %s' % p.names())
    p.go_to(at, 0)
    p.type_row(NEW)
    boxes, changed = r.ctrl_s(src, md5(src), 4)
    if not changed:
        raise Fail('route.dcfx is unchanged after Ctrl+S%s' % (' (said "%s")' % ' / '.join(boxes)[:160] if boxes else ''))
    want = [(s[0], s[1], s[2]) for s in orig]
    want.insert(at, NEW)
    problems = judge(orig, read_dcfx(src), want)
    if problems:
        raise Fail('saved route.dcfx after the insert undone and redone: %s' % problems)
    return '%s typed into the insert undone and redone is saved; every stake keeps its own section' % NEW[0]


@road('profile_delete_undone_then_saved')
def delete_undone_then_saved(r):
    src, orig, p = open_route(r)
    names = [s[0] for s in orig]
    gone = 'P1'  # a stake with a curve and its sections, in view without a scroll
    at = names.index(gone)
    p.go_to(at, 0, click_first=True)
    # "Xóa dòng" of the grid's menu, by a right click on the stake (in view unscrolled)
    x, y = r.center(p.table().queryTable().getAccessibleAt(at, 0))
    r.click_xy(x, y, button=3)
    r.sleep(0.5)
    item = r.find(r.app(), role='menu item', name='Xóa dòng')
    if item is not None:
        r.press(item)
    else:
        # the grid's menu is not on the tree: its keys (the two undo items
        # are off with nothing done; then "Chèn dòng", "Chèn cột", "Xóa dòng")
        r.key('Down', 'Down', 'Down', 'Return')
    r.sleep(0.8)
    if p.names() != names[:at] + names[at + 1:]:
        raise Fail('after "Xóa dòng" the stake grid shows %s' % p.names())
    p.go_to(max(0, at - 1), 0)
    r.key('ctrl+z')
    r.sleep(0.6)
    if p.names() != names:
        r.shot('undone')
        raise Fail('after Ctrl+Z the stake grid shows %s, not %s' % (p.names(), names))
    boxes, changed = r.ctrl_s(src, md5(src), 4)
    r.note_boxes('Ctrl+S', boxes, 80)
    problems = judge(orig, read_dcfx(src), [(s[0], s[1], s[2]) for s in orig])
    if problems:
        raise Fail('saved route.dcfx after the undone delete: %s' % problems)
    return 'after a delete of %s undone, route.dcfx is saved with every stake and its own section' % gone


@road('profile_refuses_a_height_that_is_no_number')
def refuses_bad_height(r):
    src, orig, p = open_route(r)
    names = [s[0] for s in orig]
    k = names.index('H1')
    p.go_to(k, 2, click_first=True)
    before = r.dialog_keys()
    r.type('2x.5a')
    r.key('Return')
    # the cell's own word on the entry comes first; Ctrl+S pressed before it would go to it
    r.answer(before, timeout=0.8, first=8)
    m0 = md5(src)
    # the refusal comes as a box: waiting longer for it costs nothing once it is up, and a
    # loaded machine may take seconds to show it
    boxes, changed = r.ctrl_s(src, m0, 12)
    saved = read_dcfx(src)
    if changed:
        h = [s[2] for s in saved if s[0] == 'H1']
        raise Fail('Ctrl+S wrote route.dcfx with H1 at height %s%s' % (
            h[0] if h else '(none)', '' if boxes else ', without a word'))
    said = ' / '.join(boxes)
    # the save's own refusal names the stake and the text (the cell's word names only the text)
    if '2x.5a' not in said or 'H1' not in said:
        raise Fail('Ctrl+S wrote nothing and said %s' % (('"%s"' % said[:160]) if said else 'nothing'))
    # put right, the height is saved
    p.go_to(k, 2)
    r.type('10.70')
    r.key('Return')
    boxes, changed = r.ctrl_s(src, m0, 4)
    if not changed:
        raise Fail('with the height put right Ctrl+S still writes nothing%s' % (
            ' (said "%s")' % ' / '.join(boxes)[:160] if boxes else ''))
    want = [(s[0], s[1], '10.70' if s[0] == 'H1' else s[2]) for s in orig]
    problems = judge(orig, read_dcfx(src), want)
    if problems:
        raise Fail('saved route.dcfx: %s' % problems)
    return 'a height of 2x.5a is refused ("%s"); put right it is saved' % said[:120]


def refused_open(r, path, open_it):
    """Opens `path` with `open_it` and reads the refusal; then Ctrl+S must write nothing of it."""
    old = md5(path)
    r.start()
    r.page(PAGE)
    before = r.dialog_keys()
    open_it(path)
    boxes = r.answer(before, timeout=3)
    said = ' / '.join(boxes)
    name = os.path.basename(path)
    stem = os.path.splitext(path)[0]
    written_before = {f for f in os.listdir(r.work)}
    # nothing loaded: a save has nothing of the file to write
    before = r.dialog_keys()
    r.key('ctrl+s')
    d = r.new_dialog(before, 2)
    if d is not None:
        r.log('after Ctrl+S:', r.dialog_text(d)[:200])
        r.key('Escape')
        r.sleep(0.5)
        r.answer(before, timeout=1)
    r.sleep(0.5)
    if md5(path) != old:
        raise Fail('%s was opened and saved over%s' % (name, '' if said else ' without a word'))
    new = sorted(f for f in os.listdir(r.work) if f not in written_before and f.startswith(os.path.basename(stem) + '.'))
    if new:
        raise Fail('%s was opened and saved as %s%s' % (name, ', '.join(new), '' if said else ' without a word'))
    if name not in said:
        raise Fail('%s opened without a word%s' % (name, (' (the title reads "%s")' % r.title())))
    return said


def ctrl_o(r):
    return lambda path: r.open_file(path)


@road('profile_refuses_a_point_file_named_dpf')
def refuses_point_file_as_dpf(r):
    path = os.path.join(r.work, 'points.dpf')
    with open(path, 'w', newline='') as f:
        f.write('1 2329896.123 580000.456 12.30 K1\r\n2 2329901.500 580010.250 12.45 K2\r\n'
                '3 2329907.250 580020.125 12.61 K3\r\n')
    said = refused_open(r, path, ctrl_o(r))
    return 'refused: "%s"' % said[:160]


@road('profile_refuses_an_empty_dcfx')
def refuses_empty_dcfx(r):
    path = os.path.join(r.work, 'empty.dcfx')
    open(path, 'w').close()
    said = refused_open(r, path, ctrl_o(r))
    return 'refused: "%s"' % said[:160]


@road('profile_refuses_an_empty_point_file')
def refuses_empty_point_file(r):
    path = os.path.join(r.work, 'empty.xyz')
    open(path, 'w').close()

    def open_points(p):
        d, _ = r.file_tab_dialog('Mở định dạng tệp tọa độ điểm mia (Pt, X, Y, H, Code)')
        r.fill_file_dialog(d, p)
    said = refused_open(r, path, open_points)
    return 'refused: "%s"' % said[:160]
