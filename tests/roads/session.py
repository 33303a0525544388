"""One road's own desktop: a virtual X display, a window manager, a session bus and the
accessibility bus, all started here and all stopped here, each by the id it was started with.

Used by run_road.py only; the road itself runs in a child process that gets the session's
environment (the accessibility library reads the bus address when it is first imported)."""
import os
import select
import shutil
import signal
import subprocess
import time

PY = '/usr/bin/python3'


class SetupFailure(Exception):
    """The desktop could not be made; the road has no verdict on the program."""


def _read_line(fd, timeout):
    end = time.time() + timeout
    buf = b''
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], max(0.0, end - time.time()))
        if not ready:
            break
        chunk = os.read(fd, 256)
        if not chunk:
            break
        buf += chunk
        if b'\n' in buf:
            return buf.split(b'\n', 1)[0].decode().strip()
    return None


class Session:
    def __init__(self, work, size='1600x1000'):
        self.work = work
        self.size = size
        self.procs = []  # (name, Popen), each the leader of its own process group
        self.env = None
        self.display = None

    def _start(self, name, argv, **kw):
        log = open(os.path.join(self.work, name + '.log'), 'wb')
        p = subprocess.Popen(argv, stdout=kw.pop('stdout', log), stderr=log, start_new_session=True, **kw)
        self.procs.append((name, p))
        return p

    def start(self):
        home = os.path.join(self.work, 'home')
        for d in ('cfg', 'data', 'cache', 'run'):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        os.chmod(os.path.join(home, 'run'), 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM', 'SESSION_MANAGER',
                            'DBUS_SESSION_BUS_ADDRESS', 'AT_SPI_BUS_ADDRESS', 'XAUTHORITY')}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, 'cfg'), XDG_DATA_HOME=os.path.join(home, 'data'),
                   XDG_CACHE_HOME=os.path.join(home, 'cache'), XDG_RUNTIME_DIR=os.path.join(home, 'run'),
                   QT_ACCESSIBILITY='1', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', NO_AT_BRIDGE='0',
                   LC_ALL='C.UTF-8')
        # The display: Xvfb picks a free number and writes it to the pipe, so roads run side by side.
        r, w = os.pipe()
        self._start('xvfb', ['Xvfb', '-displayfd', str(w), '-screen', '0', self.size + 'x24', '-nolisten', 'tcp'],
                    pass_fds=[w], env=env)
        os.close(w)
        n = _read_line(r, 20)
        os.close(r)
        if not n or not n.isdigit():
            raise SetupFailure('Xvfb gave no display number in 20 s')
        self.display = ':' + n
        env['DISPLAY'] = self.display
        # The session bus, its address read from the pipe.
        r, w = os.pipe()
        self._start('dbus', ['dbus-daemon', '--session', '--nofork', '--nopidfile', '--print-address=%d' % w],
                    pass_fds=[w], env=env)
        os.close(w)
        addr = _read_line(r, 10)
        os.close(r)
        if not addr:
            raise SetupFailure('the session bus gave no address in 10 s')
        env['DBUS_SESSION_BUS_ADDRESS'] = addr
        self._start('openbox', ['openbox'], env=env)
        self._start('atspi', ['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'], env=env)
        self.env = env
        # The accessibility bus answers (each try bounded).
        end = time.time() + 20
        while time.time() < end:
            try:
                if subprocess.run([PY, '-c', 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount'],
                                  env=env, capture_output=True, timeout=5).returncode == 0:
                    return
            except subprocess.TimeoutExpired:
                pass
            time.sleep(0.25)
        raise SetupFailure('the accessibility bus does not answer after 20 s')

    def stop(self):
        # Each group we started, newest first: TERM, then KILL what is left.
        for _, p in reversed(self.procs):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except (ProcessLookupError, PermissionError):
                pass
        for _, p in reversed(self.procs):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                pass
        self.procs = []


def copy_bin(bin_dir, to):
    """The program and its run-time folders, without the tests built beside them and without a
    settings file, so that a road starts as a new user's first start does."""
    os.makedirs(to, exist_ok=True)
    for name in os.listdir(bin_dir):
        src = os.path.join(bin_dir, name)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(to, name), symlinks=True)
        elif name in ('Brelko', 'Vostel'):
            # the main program and its companion, which roads start as well
            shutil.copy2(src, os.path.join(to, name))
    return to
