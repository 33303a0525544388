"""What every road uses: the program started from the road's own copy of the bin folder, its
window found through the accessibility tree (pyatspi), keys and text sent with xdotool, Qt's own
file dialog filled by typing, message boxes read and answered, and a deadline at every wait.

A road is a function registered with @road('name'): it gets a Road (r) and raises Fail with the
verdict when the program does not do what the road asks. Judge only by the files on disk."""
import hashlib
import os
import re
import signal
import subprocess
import time
import unicodedata

import pyatspi

ROADS = {}


def road(name):
    """Registers a road function under `name` (also the ctest name: road.<name>)."""
    def wrap(f):
        ROADS[name] = f
        return f
    return wrap


class Fail(Exception):
    """The road's verdict: the program did not do what the road asks."""


class Deadline(Exception):
    """The road ran past its time."""


def md5(path):
    with open(path, 'rb') as f:
        return hashlib.md5(f.read()).hexdigest()


def aside(boxes):
    """The message boxes' texts as a verdict's aside: ' ("a / b")', or nothing when none."""
    return ' ("%s")' % ' / '.join(boxes) if boxes else ''


def num(s):
    """A cell's or a file's number, with a point or a comma; None when it is no number."""
    try:
        return float(s.replace(',', '.'))
    except ValueError:
        return None


def read_text(path):
    """A data file's text, as the program may write it: UTF-16 with a BOM, UTF-8, else windows-1258."""
    with open(path, 'rb') as f:
        b = f.read()
    if b[:2] in (b'\xff\xfe', b'\xfe\xff'):
        t = b.decode('utf-16')
    else:
        try:
            t = b.decode('utf-8-sig')
        except UnicodeDecodeError:
            t = b.decode('cp1258', errors='replace')
    return unicodedata.normalize('NFC', t)


class Road:
    def __init__(self, bin_dir, source, work, deadline_s):
        self.bin = bin_dir
        self.source = source
        self.work = work
        self.t0 = time.time()
        self.deadline = self.t0 + deadline_s
        self.logf = open(os.path.join(work, 'log.txt'), 'a')
        self.proc = None
        self.starts = 0
        self.notes = []

    # ---- time and log -------------------------------------------------------------------------
    def check_time(self):
        if time.time() > self.deadline:
            raise Deadline('the road ran past %d s' % int(self.deadline - self.t0))

    def sleep(self, s):
        self.check_time()
        time.sleep(max(0.0, min(s, self.deadline - time.time())))

    def log(self, *a):
        self.logf.write('[%5.1f] %s\n' % (time.time() - self.t0, ' '.join(str(x) for x in a)))
        self.logf.flush()

    def wait_until(self, what, cond, timeout):
        """cond() until it is true (returned) or `timeout` s pass (None)."""
        end = time.time() + timeout
        while True:
            self.check_time()
            try:
                v = cond()
            except (Fail, Deadline):
                raise
            except Exception:  # a node that went away meanwhile
                v = None
            if v:
                return v
            if time.time() > end:
                self.log('gave up waiting for', what)
                return None
            time.sleep(0.25)

    def fixture(self, rel):
        return os.path.join(self.source, 'tests', 'fixtures', rel)

    def shot(self, name):
        path = os.path.join(self.work, name + '.png')
        try:
            subprocess.run(['import', '-window', 'root', path], capture_output=True, timeout=20)
        except Exception:
            pass
        return path

    # ---- the program --------------------------------------------------------------------------
    def start(self, *files):
        """Starts Brelko (files on its command line) and waits for its main window."""
        self.stop()
        self.starts += 1
        out = open(os.path.join(self.work, 'brelko-%d.out' % self.starts), 'w')
        self.proc = subprocess.Popen([os.path.join(self.bin, 'Brelko'), *files], cwd=self.bin,
                                     stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        self.log('started Brelko, pid', self.proc.pid)
        mw = self.wait_until('the main window', lambda: self._started(), 40)
        if mw is None:
            raise Fail('no main window 40 s after the start')
        # the whole screen with the title bar and the status bar in view, as a user works
        self.xdo('search', '--onlyvisible', '--name', 'BRELKO', 'windowmove', '%@', '0', '0', 'windowsize', '%@', '100%', '96%')
        self.sleep(0.8)
        return mw

    def _started(self):
        if self.proc.poll() is not None:
            raise Fail('the program exited at its start (code %s)' % self.proc.returncode)
        mw = self.main_window()
        return mw if mw is not None and self.find(mw, role='page tab', name='Soạn thảo') else None

    def stop(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(self.proc.pid, sig)
                    self.proc.wait(5)
                    break
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    pass
        self.proc = None

    # ---- the accessibility tree ---------------------------------------------------------------
    def app(self):
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == 'Brelko':
                return a
        return None

    @staticmethod
    def role_name(n):
        try:
            return n.getRoleName(), (n.name or '')
        except Exception:
            return None

    @staticmethod
    def showing(n):
        try:
            return n.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def windows(self):
        a = self.app()
        if a is None:
            return []
        out = []
        for w in a:
            if w is not None and self.showing(w):
                out.append(w)
        return out

    def main_window(self):
        for w in self.windows():
            rn = self.role_name(w)
            if rn and rn[0] == 'frame' and 'BRELKO' in rn[1].upper():
                return w
        return None

    def mw(self):
        w = self.main_window()
        if w is None:
            # a program busy on its own thread answers the bus late: gone only if it stays so
            w = self.wait_until('the main window to answer', self.main_window, 10)
        if w is None:
            raise Fail('the main window is gone')
        return w

    def dialogs(self):
        """Top-level windows other than the main window: dialogs, message boxes, file dialogs."""
        out = []
        for w in self.windows():
            rn = self.role_name(w)
            if rn and (rn[0] in ('dialog', 'alert', 'file chooser')
                       or (rn[0] in ('frame', 'window') and 'BRELKO' not in rn[1].upper())):
                out.append(w)
        return out

    GRID_ROLES = ('table', 'tree table')
    CELL_ROLES = ('table cell', 'table column header', 'table row header', 'text', 'check box', 'combo box')

    def findall(self, root, role=None, name=None, contains=None, pred=None, maxn=1000, into=True):
        """Showing nodes under root, breadth first. name: exact; contains: part of the name.
        into=False: the search stops at the nodes it finds (a table's cells are a round trip
        each, so a search for tables had better not walk them)."""
        roles = None if role is None else (role if isinstance(role, (list, tuple)) else [role])
        # a grid's cells are a round trip each: walked only when what is sought may be one
        cells = roles is None or any(x in self.CELL_ROLES for x in roles)
        out, todo = [], [root]
        while todo:
            n = todo.pop(0)
            rn = self.role_name(n)
            if rn is None:
                continue
            if n is not root and (roles is None or rn[0] in roles) and (name is None or rn[1] == name) \
                    and (contains is None or contains.lower() in rn[1].lower()):
                ok = True
                if pred is not None:
                    try:
                        ok = pred(n)
                    except Exception:
                        ok = False
                if ok:
                    out.append(n)
                    if len(out) >= maxn:
                        return out
                    if not into:
                        continue
            if not cells and n is not root and rn[0] in self.GRID_ROLES:
                continue
            try:
                todo.extend(c for c in n if c is not None and self.showing(c))
            except Exception:
                pass
        return out

    def find(self, root, **kw):
        r = self.findall(root, maxn=1, **kw)
        return r[0] if r else None

    def wait_find(self, root, timeout=10, **kw):
        return self.wait_until(str(kw), lambda: self.find(root() if callable(root) else root, **kw), timeout)

    @staticmethod
    def extents(n):
        e = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def center(self, n):
        x, y, w, h = self.extents(n)
        return x + w / 2, y + h / 2

    @staticmethod
    def text_of(n):
        try:
            return n.queryText().getText(0, -1)
        except Exception:
            return None

    # ---- keys and clicks ----------------------------------------------------------------------
    def xdo(self, *args):
        self.check_time()
        return subprocess.run(['xdotool', *args], capture_output=True, text=True, timeout=15).stdout.strip()

    def key(self, *keys, delay=0.15):
        for k in keys:
            self.xdo('key', '--clearmodifiers', k)
            time.sleep(delay)

    def type(self, text):
        # "--": a text may start with "-", which xdotool would take for an option
        self.xdo('type', '--delay', '30', '--', text)
        time.sleep(0.2)

    def click_xy(self, x, y, button=1):
        self.xdo('mousemove', str(int(x)), str(int(y)))
        time.sleep(0.05)
        self.xdo('click', str(button))
        time.sleep(0.3)

    def press(self, n):
        """A button, tab or menu item pressed by a click at its centre (an accessible action on a
        button that opens a modal dialog returns only when the dialog closes)."""
        x, y, w, h = self.extents(n)
        if w <= 0 or h <= 0:
            raise Fail('"%s" has no place on the screen' % (n.name or n.getRoleName()))
        self.click_xy(x + w / 2, y + h / 2)

    # ---- common steps -------------------------------------------------------------------------
    def page(self, name):
        tab = self.wait_find(self.mw, 10, role='page tab', name=name)
        if tab is None:
            raise Fail('no page tab "%s"' % name)
        self.press(tab)
        self.sleep(0.6)

    def button(self, name, root=None, timeout=8):
        return self.wait_find(root or self.mw, timeout, role=['push button', 'menu item', 'toggle button'], name=name)

    def dialog_keys(self):
        return [self.role_name(d) for d in self.dialogs()]

    def new_dialog(self, before, timeout=8):
        def one():
            for d in self.dialogs():
                if self.role_name(d) not in before:
                    return d
            return None
        return self.wait_until('a new dialog', one, timeout)

    def dialog_of_button(self, name, where='the tool bar'):
        """Presses the button `name`; returns the dialog it opens and the dialogs' keys from before
        the press (for the boxes that follow)."""
        b = self.button(name)
        if b is None:
            raise Fail('%s shows no "%s"' % (where, name))
        before = self.dialog_keys()
        self.press(b)
        d = self.new_dialog(before, 8)
        if d is None:
            raise Fail('"%s" opens no dialog' % name)
        return d, before

    def dialog_text(self, d):
        parts = []
        for n in self.findall(d, role=['label', 'text', 'static'], maxn=40):
            t = n.name or self.text_of(n) or ''
            if t:
                parts.append(t.strip())
        return ' | '.join(p for p in parts if p)

    def fill_file_dialog(self, d, path):
        """Qt's own file dialog: the full path typed into its name field, then Enter."""
        field = None
        for t in self.findall(d, role='text', maxn=10):
            nm = (t.name or '').lower()
            if 'tên tệp' in nm or 'file name' in nm:
                field = t
        if field is None:
            ts = self.findall(d, role='text', maxn=10)
            field = ts[-1] if ts else None
        if field is None:
            raise Fail('the file dialog has no name field')
        self.click_xy(*self.center(field))
        self.key('ctrl+a', 'BackSpace')
        self.type(path)
        self.sleep(0.3)
        self.key('Return')

    def open_file(self, path):
        """Ctrl+O on the page in front, the file typed into the dialog."""
        before = self.dialog_keys()
        self.key('ctrl+o')
        d = self.new_dialog(before, 8)
        if d is None:
            raise Fail('Ctrl+O opens no dialog')
        self.fill_file_dialog(d, path)
        gone = self.wait_until('the file dialog to close', lambda: self.role_name(d) is None or not self.showing(d), 8)
        if gone is None:
            raise Fail('the file dialog stays open after Enter')

    def answer(self, before, words=('Có', 'Yes', 'OK', 'Đồng ý'), timeout=1.5, rounds=3, first=None):
        """Answers the message boxes that pop up with one of `words`; returns their texts.
        `first`: how long to wait for the first box, where one is known to come (a box that
        comes late would otherwise take the keys meant for what follows)."""
        texts = []
        for i in range(rounds):
            d = self.new_dialog(before, first if i == 0 and first is not None else timeout)
            if d is None:
                break
            texts.append(self.dialog_text(d))
            self.log('box:', texts[-1])
            key = self.role_name(d)
            btn = None
            for w in words:
                btn = self.find(d, role='push button', name=w)
                if btn is not None:
                    break
            if btn is None:
                self.key('Return')
            else:
                self.press(btn)
            # the keys that follow go where the box gives the focus back, not
            # to a box still closing (on a loaded machine that takes a while)
            self.wait_until('the box closed', lambda: not any(self.role_name(x) == key for x in self.dialogs()), 5)
            self.sleep(0.5)
        return texts

    def answered(self, action, timeout=1.5, **kw):
        """`action()`, then the message boxes it brings up answered; their texts."""
        before = self.dialog_keys()
        action()
        return self.answer(before, timeout=timeout, **kw)

    def main_active(self, timeout=8):
        """With no dialog open, waits for the main window to be the active one: after a message
        box closes, a loaded machine's window manager gives the window back late, and a key sent
        before it goes nowhere."""
        def active():
            if self.dialogs():
                return True   # a window of the program in front takes the keys
            w = self.main_window()
            try:
                return w is not None and w.getState().contains(pyatspi.STATE_ACTIVE)
            except Exception:
                return False
        return self.wait_until('the main window active', active, timeout)

    def ctrl_s(self, path, old, timeout):
        """Ctrl+S, its message boxes answered: (their texts, whether `path` changed from md5 `old`
        within `timeout` s). It waits for whichever comes first, a box or the file written, so a
        slow save or a late box is waited for as long as either may take."""
        self.main_active()
        before = self.dialog_keys()
        self.key('ctrl+s')

        def first():
            if os.path.exists(path) and (old is None or md5(path) != old):
                return 'file'
            if any(self.role_name(d) not in before for d in self.dialogs()):
                return 'box'
            return None
        came = self.wait_until('a box or the file written after Ctrl+S', first, max(timeout, 8))
        if came == 'file':
            self.sleep(0.4)  # the writer done
            return self.answer(before, timeout=1.0), True
        boxes = self.answer(before) if came == 'box' else []
        return boxes, self.wait_file_change(path, old, timeout if came == 'box' else 0)

    def note_boxes(self, what, boxes, width=100):
        """What the boxes said goes into the verdict, each cut to `width` characters."""
        if boxes:
            self.notes.append(what + ' said: ' + ' / '.join(b[:width] for b in boxes))

    def open_document(self, page, path, settle=1.0):
        """The page in front, `path` opened with Ctrl+O; its name in the title, then `settle` s."""
        self.page(page)
        self.open_file(path)
        base = os.path.basename(path)
        if not self.wait_until('the title', lambda: base in self.title(), 10):
            raise Fail('%s did not open (title "%s")' % (base, self.title()))
        self.sleep(settle)

    def window(self, title, timeout=8, prefix=False):
        """A top-level window of the program by its title (or the title's start)."""
        def one():
            for w in self.windows():
                rn = self.role_name(w)
                if rn and (rn[1].startswith(title) if prefix else rn[1] == title):
                    return w
            return None
        return self.wait_until('the window "%s"' % title, one, timeout)

    def tool_window(self, page, button, title):
        """A page's ribbon `button` that shows a window of its own, in front: the tree gives such a
        window as a filler, known by its `title`'s start."""
        self.page(page)
        b = self.button(button)
        if b is None:
            raise Fail('the ribbon of "%s" shows no "%s"' % (page, button))
        self.press(b)
        w = self.window(title, 8, prefix=True)
        if w is None:
            raise Fail('"%s" shows no window "%s"' % (button, title))
        self.sleep(0.6)
        return w

    def open_from_menu_button(self, w, item, path, button='Mở', keys=('Down', 'Down', 'Return')):
        """The window `w`'s `button` menu's `item`, the file typed into its dialog. A button's menu
        is not on the tree: where the item is not found, its `keys` pick it (by default past the
        menu's first item, "Mở thư mục ...")."""
        b = self.find(w, role=['push button', 'toggle button'], name=button)
        if b is None:
            raise Fail('the window has no "%s"' % button)
        self.press(b)
        self.sleep(0.5)
        before = self.dialog_keys()
        shown = self.find(self.app(), role='menu item', name=item)
        if shown is not None:
            self.press(shown)
        else:
            self.key(*keys)
        d = self.new_dialog(before, 8)
        if d is None:
            raise Fail('"%s" opens no dialog' % item)
        self.fill_file_dialog(d, path)
        self.note_boxes('opening', self.answer(before, timeout=1.5), 80)
        self.sleep(0.8)

    def file_tab_dialog(self, command):
        """"Tệp" > `command`: the dialog it opens, and the dialog keys of before it."""
        tab = self.wait_find(self.mw, 8, role=['page tab', 'push button', 'toggle button'], name='Tệp')
        if tab is None:
            raise Fail('no "Tệp" tab')
        self.press(tab)
        self.sleep(0.6)
        b = self.button(command, timeout=4)
        if b is None:
            raise Fail('the "Tệp" tab shows no "%s"' % command)
        before = self.dialog_keys()
        self.press(b)
        d = self.new_dialog(before, 8)
        if d is None:
            raise Fail('"%s" opens no dialog' % command)
        return d, before

    def save_from_button(self, w, target, button='Lưu'):
        """The window `w`'s `button`, which asks for a name: `target`, and the file written."""
        b = self.find(w, role=['push button', 'toggle button'], name=button)
        if b is None:
            raise Fail('the window has no "%s"' % button)
        before = self.dialog_keys()
        self.press(b)
        d = self.new_dialog(before, 8)
        if d is None:
            raise Fail('"%s" opens no dialog' % button)
        self.fill_file_dialog(d, target)
        self.answer(before, timeout=1.5)
        if not self.wait_file_change(target, None, 8):
            self.shot('after-save')
            raise Fail('"%s" wrote no %s' % (button, os.path.basename(target)))

    def tables(self):
        """The main window's grids, by their first column's heading."""
        out = {}
        for t in self.findall(self.mw(), role='table', maxn=12, into=False):
            try:
                out[(t.queryTable().getColumnDescription(0) or '').strip()] = t
            except Exception:
                pass
        return out

    def save_as(self, path, keys=None):
        """"Ghi tệp tên khác" of the quick bar (or `keys`, a save that must ask for a name), the
        new name typed into its dialog (its first filter: this program's own layout), and the
        file written."""
        what = keys or '"Ghi tệp tên khác"'
        before = self.dialog_keys()
        if keys:
            # the keys go to the main window: under load the file dialog that
            # just closed can leave the keyboard with no window for a while
            self.xdo('search', '--onlyvisible', '--name', 'BRELKO', 'windowactivate', '--sync', '%1')
            self.key(keys)
        else:
            b = self.button('Ghi tệp tên khác', timeout=4)
            if b is None:
                raise Fail('no "Ghi tệp tên khác"')
            self.press(b)
        d = self.new_dialog(before, 8)
        if d is None:
            raise Fail('%s opens no dialog asking for a name' % what)
        self.fill_file_dialog(d, path)
        self.note_boxes('saving', self.answer(before, timeout=1.5))
        if not self.wait_file_change(path, None, 8):
            self.shot('after-save')
            raise Fail('%s wrote no %s' % (what, os.path.basename(path)))

    def command_line(self):
        """The texts of the main window's lines: the drawing page's command line and prompt."""
        return ' | '.join(t for t in (self.text_of(n) for n in self.findall(self.mw(), role='text', maxn=30)) if t)

    def title(self):
        try:
            return self.mw().name or ''
        except Fail:
            return ''

    def wait_file_change(self, path, old, timeout):
        """The file exists and its md5 is no longer `old` (None: it just exists)."""
        ok = self.wait_until('a change of ' + path,
                             lambda: os.path.exists(path) and (old is None or md5(path) != old), timeout)
        if ok:
            self.sleep(0.4)  # the writer done
        return bool(ok)


class DrawingPage:
    """The drawing page of one start: its view, its cursor read-out, its ribbon."""

    def __init__(self, r):
        self.r = r

    def view(self):
        """The drawing view: the area between the page's side tool bars."""
        r = self.r
        bars = [b for b in r.findall(r.mw(), role='tool bar') if r.extents(b)[3] > 3 * r.extents(b)[2]]
        if len(bars) < 2:
            raise Fail('script: the drawing page shows no side tool bars')
        bars.sort(key=lambda b: r.extents(b)[0])
        lx, ly, lw, lh = r.extents(bars[0])
        rx = r.extents(bars[-1])[0]
        return lx + lw, ly, rx - (lx + lw), lh

    def cursor(self):
        """(east, north) the status bar gives for the mouse."""
        for n in self.r.findall(self.r.mw(), role='label', contains='X='):
            m = re.match(r'\s*X=\s*(-?[\d.]+),\s*Y=\s*(-?[\d.]+)', n.name or '')
            if m:
                return float(m.group(2)), float(m.group(1))
        return None

    def mapping(self):
        """The drawing point of a screen point, worked from two read-outs of the cursor."""
        r = self.r
        x, y, w, h = self.view()
        pts = []
        for sx, sy in ((x + w * 0.3, y + h * 0.3), (x + w * 0.7, y + h * 0.7)):
            r.xdo('mousemove', str(int(sx)), str(int(sy)))
            r.sleep(0.4)
            c = r.wait_until('the cursor read-out', self.cursor, 3)
            if c is None:
                raise Fail('script: the status bar gives no cursor coordinates')
            pts.append(((int(sx), int(sy)), c))
        (s0, w0), (s1, w1) = pts
        kx, ky = (w1[0] - w0[0]) / (s1[0] - s0[0]), (w1[1] - w0[1]) / (s1[1] - s0[1])
        return lambda E, N: (s0[0] + (E - w0[0]) / kx, s0[1] + (N - w0[1]) / ky)

    def ribbon_menu(self, button, item):
        """A ribbon button's drop-down item, pressed."""
        r = self.r
        b = r.button(button)
        if b is None:
            raise Fail('no "%s" on the drawing page\'s ribbon' % button)
        r.press(b)
        it = r.wait_until('"%s" in the menu' % item, lambda: shown_menu_item(r, item), 4)
        if it is None:
            r.key('Escape')
            raise Fail('"%s" on the drawing page shows no "%s"' % (button, item))
        r.press(it)


def shown_menu_item(r, name):
    """A menu item on the screen: popup menus hang under a window of their own that is never
    marked as shown, so the walk goes through every window of the program."""
    a = r.app()
    todo = [(w, 0) for w in a] if a is not None else []
    while todo:
        n, depth = todo.pop(0)
        rn = r.role_name(n)
        if rn is None:
            continue
        if rn == ('menu item', name) and r.showing(n):
            return n
        if depth < 4:
            try:
                todo.extend((c, depth + 1) for c in n if c is not None)
            except Exception:
                pass
    return None
