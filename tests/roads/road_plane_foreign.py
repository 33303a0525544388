"""Roads of the plane network page ("Bình sai mặt bằng") over foreign network files: a PICKNET, a
DPSurvey and a GEOSOFT network opened from the "Tệp" tab's "Mở các định dạng khác", the known
points read from the page's grid, the network saved with "Ghi tệp tên khác" (the DPSurvey one,
a ".mb" itself, with Ctrl+S, which must ask for a name) as a ".mb" of this program, and the saved
file judged by its own text: every known point, angle, side and route of
the foreign file, under the names the file gives its points."""
import os
import shutil

from roadlib import Fail, num, read_text, road

PAGE = 'Bình sai mặt bằng'

# Each foreign file (a reader's seed) and what its lines give, read by hand from the file: the
# known points (name, X, Y), the angles (back, station, fore, packed degrees), the sides (from,
# to, metres) and the routes (their points).
NETWORKS = {
    'picknet': dict(
        command='Định dạng Picknet, Apnet, Pronet', seed='mb_picknet/picknet.dat', file='luoi.dat',
        # PICKNET names its points by number: point 3 ("A1 12.5", its first word) is known;
        # "A1" and "a1" are points 1 and 2, told apart from 3 by a letter
        known=[('A1B', 1000, 2000)],
        angles=[('A1B', 'A1', 'A1A', 1200507.25)],
        sides=[('A1B', 'A1', 100.5)],
        routes=[['A1B', 'A1', 'A1A'], ['A1B', 'A1', 'A1A']]),
    'dpsurvey': dict(
        command='Định dạng DPSurvey', seed='mb_dpsurvey/dps.mb', file='luoi_dps.mb',
        known=[('K1', 1000, 2000), ('K2', 1100, 2000)],
        angles=[('K1', 'P1', 'K2', 900005.5)],
        sides=[('K1', 'P1', 70.71)],
        routes=[['K1', 'P1', 'K2']]),
    'geosoft': dict(
        command='Định dạng Geosoft', seed='mb_geosoft/geosoft.sl', file='luoi.sl',
        known=[('K1', 1000, 2000), ('K2', 1200, 2000)],
        angles=[('K1', 'P1', 'K2', 900000)],
        # slope distances reduced to the horizontal by their zenith angles
        sides=[('K1', 'P1', 100.108), ('K1', 'P1', 100.123), ('P1', 'K2', 100)],
        routes=[['K1', 'P1', 'K2']]),
}


def sections(path):
    """A saved ".mb": its "td", "g", "c" and "vk" sections, each a list of rows of fields."""
    out, name = {}, None
    for line in read_text(path).splitlines():
        if line.startswith('['):
            break
        f = [x.strip() for x in line.split('\t')]
        if len(f) == 1 and f[0]:
            name = f[0].lower()
            out[name] = []
        elif name is not None and any(f):
            out[name].append([x for x in f if x])
    return out


def known_shown(r):
    """The known points' grid (its rows with a name: name, X, Y; the row numbers are the grid's
    fixed column, not on the tree)."""
    def one():
        for t in r.tables().values():
            T = t.queryTable()
            heads = [(T.getColumnDescription(c) or '').strip() for c in range(min(T.nColumns, 3))]
            if any('X' in h for h in heads) and any('Y' in h for h in heads):
                return t
        return None
    t = r.wait_until('the known points grid', one, 8)
    if t is None:
        raise Fail('the page shows no known points grid (its grids: %s)' % sorted(r.tables()))
    T = t.queryTable()
    rows = []
    for i in range(min(T.nRows, 30)):
        cells = [(T.getAccessibleAt(i, c).name or '').strip() for c in range(min(T.nColumns, 3))]
        if len(cells) == 3 and cells[0]:
            rows.append(cells)
    return rows


def open_from_file_tab(r, command, path):
    """"Tệp" > the plane page's `command`, the file typed into its dialog."""
    d, before = r.file_tab_dialog(command)
    r.fill_file_dialog(d, path)
    r.note_boxes('opening', r.answer(before, timeout=1.5))
    r.sleep(1.0)


def close(a, b):
    return a is not None and abs(a - b) < 1e-6


def judge(saved, net, name):
    s = sections(saved)
    problems = []
    td = s.get('td', [])
    known = [(f[0], num(f[1]), num(f[2])) for f in td if len(f) >= 3]
    if len(known) != len(net['known']) or not all(
            k[0] == w[0] and close(k[1], w[1]) and close(k[2], w[2]) for k, w in zip(known, net['known'])):
        problems.append('its known points read %s, not %s' % (td, net['known']))
    g = s.get('g', [])
    if len(g) != len(net['angles']) or not all(
            f[:3] == list(w[:3]) and close(num(f[3]), w[3]) for f, w in zip(g, net['angles'])):
        problems.append('its angles read %s, not %s' % (g, net['angles']))
    c = s.get('c', [])
    if len(c) != len(net['sides']) or not all(
            f[:2] == list(w[:2]) and close(num(f[2]), w[2]) for f, w in zip(c, net['sides'])):
        problems.append('its sides read %s, not %s' % (c, net['sides']))
    vk = s.get('vk', [])
    if vk != net['routes']:
        problems.append('its routes read %s, not %s' % (vk, net['routes']))
    if problems:
        raise Fail('%s: %s' % (name, '; '.join(problems)))


def foreign_opened_saved(r, kind):
    net = NETWORKS[kind]
    src = os.path.join(r.work, net['file'])
    shutil.copy(os.path.join(r.source, 'tests', 'fuzz', 'seeds', net['seed']), src)
    r.start()
    r.page(PAGE)
    open_from_file_tab(r, net['command'], src)
    shown = known_shown(r)
    r.log(kind, 'known shown', shown)
    r.shot('opened')
    if [row[0] for row in shown] != [k[0] for k in net['known']] or not all(
            close(num(row[1]), k[1]) and close(num(row[2]), k[2]) for row, k in zip(shown, net['known'])):
        raise Fail('after opening %s the known points grid shows %s, not %s' % (net['file'], shown, net['known']))
    target = os.path.join(r.work, 'da_luu_%s.mb' % kind)
    # A DPSurvey network is a ".mb" of the same name as this program's document:
    # Ctrl+S asks for a name and never writes over it.
    save = 'ctrl+s' if kind == 'dpsurvey' else None
    r.save_as(target, keys=save)
    judge(target, net, os.path.basename(target))
    if r.source and os.path.exists(src) and open(src, 'rb').read() != open(
            os.path.join(r.source, 'tests', 'fuzz', 'seeds', net['seed']), 'rb').read():
        raise Fail('%s changed on disk after the open and the save' % net['file'])
    return ('%s opened from "%s" shows %d known points, saved with %s as %s with every known '
            'point, %d angles, %d sides and %d routes, the source file unchanged'
            % (net['file'], net['command'], len(net['known']),
               'Ctrl+S (which asked for a name)' if save else '"Ghi tệp tên khác"', os.path.basename(target), len(net['angles']),
               len(net['sides']), len(net['routes'])))


@road('plane_foreign_picknet_opened_saved')
def plane_foreign_picknet_opened_saved(r):
    return foreign_opened_saved(r, 'picknet')


@road('plane_foreign_dpsurvey_opened_saved')
def plane_foreign_dpsurvey_opened_saved(r):
    return foreign_opened_saved(r, 'dpsurvey')


@road('plane_foreign_geosoft_opened_saved')
def plane_foreign_geosoft_opened_saved(r):
    return foreign_opened_saved(r, 'geosoft')
