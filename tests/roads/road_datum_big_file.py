"""Roads of the conversion page's big point files.

"Tính chuyển tệp" on a file of more lines than the page's grid shows (more than 100,000) converts
it from the file to the result file without the grid. A surveyor's file of VN2000 plane points
separated by blanks, some of its lines ending in a tab that an editor left there, converted to
WGS-84 latitude and longitude: every line of the file has its result, those with the tab too, each
where PROJ's cs2cs puts the point."""
import os

from roadlib import Fail, read_text, road
from road_datum import (CONVERSION_PAGE, MERIDIAN, VN_POINTS, combo_pick, conversion_controls,
                        cs2cs_wgs84, file_run, packed_to_degrees, set_old_zone)

BIG_LINES = 100500


def big_points():
    """(name, X, Y, H) of the big file, on the sheet of the road's zone."""
    pts = []
    for k in range(1, BIG_LINES + 1):
        pts.append(('P%d' % k, 1774000.0 + (k * 37.123) % 9000.0, 548000.0 + (k * 53.711) % 9000.0,
                    round((k * 7.31) % 900.0 - 20.0, 3)))
    return pts


@road('datum_big_file_run_converts_every_line')
def datum_big_file_run_converts_every_line(r):
    # the page set up on a small file of the same points: VN2000 plane on a 3° zone to WGS-84 BL
    small = os.path.join(r.work, 'diem.xyh')
    with open(small, 'w', newline='', encoding='utf-8') as f:
        for n, x, y, h in VN_POINTS:
            f.write('%s %.3f %.3f %.3f\r\n' % (n, x, y, h))
    pts = big_points()
    big = os.path.join(r.work, 'lon.txt')
    tabbed = set()
    with open(big, 'w', newline='', encoding='utf-8') as f:
        for k, (n, x, y, h) in enumerate(pts, 1):
            end = '\t\r\n' if k % 997 == 0 else '\r\n'
            if k % 997 == 0:
                tabbed.add(k)
            f.write('%d %s %.3f %.3f %.3f%s' % (k, n, x, y, h, end))
    r.start()
    r.page(CONVERSION_PAGE)
    r.open_file(small)
    r.sleep(1.0)
    combo_pick(r, conversion_controls(r)[4], 'WGS')
    combos = conversion_controls(r)
    if (combos[4].name, combos[5].name) != ('WGS 84 toàn cầu', 'Tọa độ trắc địa BL'):
        raise Fail('script: the new side reads %s, %s' % (combos[4].name, combos[5].name))
    set_old_zone(r, MERIDIAN)
    r.shot('page')
    result = os.path.join(r.work, 'lon_KQ.txt')
    r.note_boxes('the file run', file_run(r, big, result))
    r.shot('converted')

    lines = read_text(result).splitlines()
    if len(lines) != BIG_LINES:
        raise Fail('lon_KQ.txt holds %d lines for the %d of lon.txt' % (len(lines), BIG_LINES))
    fields = [ln.split('\t') for ln in lines]
    empty = [k for k, f in enumerate(fields, 1) if len(f) < 4 or not f[2].strip() or not f[3].strip()]
    if empty:
        lost = [k for k in empty if k in tabbed]
        raise Fail('lon_KQ.txt has no latitude and longitude on %d lines (%d of the %d lines ending in a tab), '
                   'the first %s: "%s"' % (len(empty), len(lost), len(tabbed), empty[0],
                                           lines[empty[0] - 1].replace('\t', '<tab>')))
    # every line ending in a tab and every hundredth line, against PROJ
    sample = sorted(tabbed | set(range(1, BIG_LINES + 1, 100)))
    want = cs2cs_wgs84([pts[k - 1] for k in sample], MERIDIAN)
    worst = 0.0
    for k, (lat, lon) in zip(sample, want):
        f = fields[k - 1]
        if f[1] != pts[k - 1][0]:
            raise Fail('line %d of lon_KQ.txt names %s, not %s' % (k, f[1], pts[k - 1][0]))
        b, l = packed_to_degrees(f[2]), packed_to_degrees(f[3])
        e = max(abs(b - lat), abs(l - lon))
        worst = max(worst, e)
        if e > 1e-8:
            raise Fail('line %d: %s at B %s L %s, PROJ at %.10f %.10f (%.1e degrees apart)'
                       % (k, f[1], f[2], f[3], lat, lon, e))
    return ('"Tính chuyển tệp" on %d VN2000 points separated by blanks (%d lines ending in a tab) gave a '
            'result on every line, %d of them within %.1e degrees of cs2cs' % (BIG_LINES, len(tabbed), len(sample), worst))
