"""Roads of the profile page: a stake inserted with "Chèn dòng", typed in and saved (Ctrl+S or
"Ghi tệp tên khác"), the file read back by its own text and opened again in the program; an
insert undone before the save."""
import os
import shutil

from roadlib import Fail, md5, read_text, road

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


def num(s):
    try:
        return float(s.replace(',', '.'))
    except ValueError:
        return None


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

    def table(self):
        for t in self.r.findall(self.r.mw(), role='table', maxn=12):
            T = t.queryTable()
            if T.nColumns >= 8 and (T.getColumnDescription(0) or '').strip() == 'Tên cọc':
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

    def focused(self, t):
        T = t.queryTable()
        import pyatspi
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
        f = None if click_first else self.focused(t)
        if f is None:
            x, y = r.center(t.queryTable().getAccessibleAt(0, 0))
            r.click_xy(x, y)
            f = r.wait_until('a current cell', lambda: self.focused(self.table()), 3)
            if f is None:
                raise Fail('script: no current cell in the stake grid')
        dr, dc = row - f[0], col - f[1]
        r.key(*(['Down' if dr > 0 else 'Up'] * abs(dr)), delay=0.08)
        r.key(*(['Right' if dc > 0 else 'Left'] * abs(dc)), delay=0.08)
        r.sleep(0.3)
        if self.focused(self.table()) != (row, col):
            raise Fail('script: the current cell is %s, not (%d, %d)' % (self.focused(self.table()), row, col))

    def open(self, path):
        r = self.r
        r.page(PAGE)
        r.open_file(path)
        base = os.path.basename(path)
        if not r.wait_until('the title', lambda: base in r.title(), 10):
            raise Fail('%s did not open (title "%s")' % (base, r.title()))
        r.sleep(0.8)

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
    p.go_to(at, 0, click_first=True)
    p.insert(where)
    new_at = at if where == 'Lên trên' else at + 1
    want_names = names[:new_at] + [''] + names[new_at:]
    if p.names() != want_names:
        r.shot('inserted')
        raise Fail('after "%s" the stake grid shows %s, not %s' % (where, p.names(), want_names))
    p.go_to(new_at, 0)
    before = r.dialog_keys()
    p.type_row(NEW)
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
        before = r.dialog_keys()
        r.key('ctrl+s')
        boxes = r.answer(before, timeout=1.5)
        if boxes:
            r.notes.append('Ctrl+S said: ' + ' / '.join(b[:80] for b in boxes))
        if not r.wait_file_change(src, m0, 6):
            r.shot('after-save')
            raise Fail('route.dcfx is byte for byte unchanged after Ctrl+S%s' % (
                ' (the window says "%s")' % r.title() if r.title() else ''))
    else:
        target = os.path.join(r.work, 'route-copy.dcfx')
        boxes = p.save_as(target)
        if boxes:
            r.notes.append('Save As said: ' + ' / '.join(b[:80] for b in boxes))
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
