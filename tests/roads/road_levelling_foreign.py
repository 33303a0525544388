"""Road of the levelling network page ("Bình sai độ cao") over a DPSurvey levelling network, a ".dc"
of another program: opened from the "Tệp" tab's "Định dạng DPSurvey" through the real open dialog,
the known heights read from the page's grid, then Ctrl+S, which must ask for a name (the document
is named after the DPSurvey file itself), the network saved there as this program's ".dc" and that
file judged by its own text: every known height, height difference and route of the DPSurvey file;
the DPSurvey file unchanged."""
import os
import shutil

from roadlib import Fail, num, road
from road_plane_foreign import close, open_from_file_tab, sections

PAGE = 'Bình sai độ cao'
SEED = os.path.join('tests', 'fuzz', 'seeds', 'dc', 'dpsurvey.dc')
# What the seed's lines give, read by hand: known points (name, H), differences (from, to, dh,
# length) and routes.
KNOWN = [('A', 10), ('B', 12)]
DIFFERENCES = [('A', 'B', 2.0, 1.5)]
ROUTES = [['A', 'B', 'A']]


def heights_shown(r):
    """The known heights grid's rows with a name: name, H."""
    def one():
        for t in r.tables().values():
            T = t.queryTable()
            heads = [(T.getColumnDescription(c) or '').strip() for c in range(min(T.nColumns, 3))]
            if any(h.startswith('Độ cao H') for h in heads):
                return t
        return None
    t = r.wait_until('the known heights grid', one, 8)
    if t is None:
        raise Fail('the page shows no known heights grid (its grids: %s)' % sorted(r.tables()))
    T = t.queryTable()
    rows = []
    for i in range(min(T.nRows, 30)):
        cells = [(T.getAccessibleAt(i, c).name or '').strip() for c in range(min(T.nColumns, 2))]
        if len(cells) == 2 and cells[0]:
            rows.append(cells)
    return rows


def judge(saved):
    s = sections(saved)
    problems = []
    dc = [(f[0], num(f[1])) for f in s.get('dc', []) if len(f) >= 2]
    if len(dc) != len(KNOWN) or not all(k[0] == w[0] and close(k[1], w[1]) for k, w in zip(dc, KNOWN)):
        problems.append('its known heights read %s, not %s' % (s.get('dc'), KNOWN))
    cc = s.get('cc', [])
    if len(cc) != len(DIFFERENCES) or not all(
            f[:2] == list(w[:2]) and close(num(f[2]), w[2]) and close(num(f[3]), w[3])
            for f, w in zip(cc, DIFFERENCES)):
        problems.append('its differences read %s, not %s' % (cc, DIFFERENCES))
    if s.get('vk', []) != ROUTES:
        problems.append('its routes read %s, not %s' % (s.get('vk'), ROUTES))
    if problems:
        raise Fail('%s: %s' % (os.path.basename(saved), '; '.join(problems)))


@road('levelling_foreign_dpsurvey_opened_saved')
def levelling_foreign_dpsurvey_opened_saved(r):
    seed = os.path.join(r.source, SEED)
    src = os.path.join(r.work, 'luoi_dps.dc')
    shutil.copy(seed, src)
    original = open(seed, 'rb').read()
    r.start()
    r.page(PAGE)
    open_from_file_tab(r, 'Định dạng DPSurvey', src)
    shown = heights_shown(r)
    r.log('known shown', shown)
    r.shot('opened')
    if [row[0] for row in shown] != [k[0] for k in KNOWN] or not all(
            close(num(row[1]), k[1]) for row, k in zip(shown, KNOWN)):
        raise Fail('after opening luoi_dps.dc the known heights grid shows %s, not %s' % (shown, KNOWN))
    target = os.path.join(r.work, 'da_luu_dps.dc')
    # The document bears the DPSurvey file's own name: Ctrl+S asks for a name.
    r.save_as(target, keys='ctrl+s')
    judge(target)
    if open(src, 'rb').read() != original:
        raise Fail('luoi_dps.dc changed on disk after the open and Ctrl+S')
    return ('luoi_dps.dc opened from "Định dạng DPSurvey" shows %d known heights; Ctrl+S asked for a '
            'name and wrote da_luu_dps.dc with every known height, %d difference and %d route; the '
            'DPSurvey file unchanged' % (len(KNOWN), len(DIFFERENCES), len(ROUTES)))
