#!/usr/bin/python3
"""Do two sets of files hold the same features, within a tolerance?

    same_features.py [--tolerance-mm 1] OURS[,OURS2...] PEER[,PEER2...]

Each side is one file or several joined by commas (a peer that writes GPX
waypoints and tracks to two files, say). Files are KML, KMZ (every .kml member),
GPX or DXF (through ezdxf). A feature is a point or a path of vertices: KML
points, line strings and polygon rings; GPX waypoints, routes and track
segments; DXF lines, polylines, points and the insertion points of texts and
blocks. A closed path is compared without its repeated last vertex, and the
two sides' features are paired by their first vertex (the nearest
one within about 10 cm).

Prints one line and exits 0 when every feature of one side has its twin on the
other within the tolerance (latitude and longitude are compared in metres on
the sphere of radius 6378137 m, DXF coordinates as they stand); else says
where they part and exits 1. A bench prints its ratio to a peer only after
this says the peer did the same work.
"""
import math
import sys
import zipfile
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def kml_features(data, out):
    root = ET.fromstring(data)
    for el in root.iter():
        name = local(el.tag)
        if name not in ('Point', 'LineString', 'LinearRing'):
            continue
        coords = None
        for child in el:
            if local(child.tag) == 'coordinates':
                coords = child.text or ''
        if coords is None:
            continue
        pts = []
        for tok in coords.split():
            parts = tok.split(',')
            if len(parts) >= 2:
                pts.append((float(parts[1]), float(parts[0])))
        if pts:
            out.append(('point' if name == 'Point' else 'path', pts))


def gpx_features(source, out):
    """The features of a GPX file (a path or a file object), read as it
    streams: a file of a million waypoints is never held as one tree."""
    def pt(el):
        return (float(el.get('lat')), float(el.get('lon')))
    depth = 0
    for event, el in ET.iterparse(source, events=('start', 'end')):
        if event == 'start':
            depth += 1
            continue
        depth -= 1
        if depth != 1:
            continue
        kind = local(el.tag)
        if kind == 'wpt':
            out.append(('point', [pt(el)]))
        elif kind == 'rte':
            pts = [pt(c) for c in el if local(c.tag) == 'rtept']
            if pts:
                out.append(('path', pts))
        elif kind == 'trk':
            for seg in el:
                if local(seg.tag) == 'trkseg':
                    pts = [pt(c) for c in seg if local(c.tag) == 'trkpt']
                    if pts:
                        out.append(('path', pts))
        el.clear()


def dxf_scan(path, out):
    """The features of the ENTITIES section of a big ASCII DXF read as its
    group codes and values stream by, one entity at a time (ezdxf builds
    an object of every entity and takes minutes on a million of them): the
    first point (10, 20) of points, texts, inserts, circles and arcs, both
    points of lines, the vertices of polylines and lightweight polylines."""
    with open(path, 'r', encoding='utf-8', errors='replace') as f:
        lines = iter(f)
        in_entities = False
        kind, pts, x, poly = None, [], None, None

        def close():
            if kind in ('LINE', 'LWPOLYLINE') and pts:
                out.append(('path', list(pts)))
            elif kind in ('POINT', 'TEXT', 'MTEXT', 'INSERT', 'CIRCLE', 'ARC') and pts:
                out.append(('point', [pts[0]]))
        for code in lines:
            value = next(lines, '').strip()
            code = code.strip()
            if code == '0':
                if in_entities and kind != 'VERTEX':
                    close()
                if value == 'ENDSEC' and in_entities:
                    break
                if value == 'SEQEND' and poly is not None:
                    out.append(('path', poly))
                    poly = None
                if value == 'POLYLINE':
                    poly = []
                kind, pts, x = value, [], None
                continue
            if not in_entities:
                if code == '2' and value == 'ENTITIES':
                    in_entities = True
                continue
            if code in ('10', '11'):
                x = float(value)
            elif code in ('20', '21') and x is not None:
                p = (x, float(value))
                x = None
                if kind == 'VERTEX' and poly is not None:
                    poly.append(p)
                elif kind != 'POLYLINE':
                    pts.append(p)


def dxf_features(path, out):
    """The features of a DXF's model space, through ezdxf, or as it streams
    for a file above 20 MB."""
    import os
    if os.path.getsize(path) > 20 * 1024 * 1024:
        dxf_scan(path, out)
        return
    import ezdxf
    doc = ezdxf.readfile(path)
    dxf_entities(doc.modelspace(), out)


def dxf_entities(entities, out):
    for e in entities:
        t = e.dxftype()
        if t == 'LINE':
            out.append(('path', [tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]]))
        elif t == 'LWPOLYLINE':
            out.append(('path', [tuple(p[:2]) for p in e.get_points('xy')]))
        elif t == 'POLYLINE':
            out.append(('path', [tuple(v.dxf.location)[:2] for v in e.vertices]))
        elif t in ('POINT',):
            out.append(('point', [tuple(e.dxf.location)[:2]]))
        elif t in ('TEXT', 'MTEXT', 'INSERT'):
            out.append(('point', [tuple(e.dxf.insert)[:2]]))
        elif t in ('CIRCLE', 'ARC'):
            out.append(('point', [tuple(e.dxf.center)[:2]]))


def path_apart(a, b, metres):
    """The largest distance between the vertices of two paths of one size,
    taken in order, or the other way round from the same first vertex (a ring
    drawn clockwise by one writer and anticlockwise by the other)."""
    ahead = max(metres(p, q) for p, q in zip(a, b))
    if len(a) < 3:
        return ahead
    back = max(metres(p, q) for p, q in zip(a, [b[0]] + b[:0:-1]))
    return min(ahead, back)


def read_side(files):
    feats, geographic = [], True
    for path in files.split(','):
        low = path.lower()
        if low.endswith('.kmz'):
            with zipfile.ZipFile(path) as z:
                for member in z.namelist():
                    if member.lower().endswith('.kml'):
                        kml_features(z.read(member), feats)
        elif low.endswith('.kml'):
            with open(path, 'rb') as f:
                kml_features(f.read(), feats)
        elif low.endswith('.gpx'):
            gpx_features(path, feats)
        elif low.endswith('.dxf'):
            geographic = False
            dxf_features(path, feats)
        else:
            raise SystemExit('same_features: unknown file kind: ' + path)
    for i, (kind, pts) in enumerate(feats):
        if kind == 'path' and len(pts) > 2 and pts[0] == pts[-1]:
            feats[i] = (kind, pts[:-1])
    return feats, geographic


def main(argv):
    tol_mm = 1.0
    if len(argv) > 2 and argv[0] == '--tolerance-mm':
        tol_mm = float(argv[1])
        argv = argv[2:]
    if len(argv) != 2:
        raise SystemExit(__doc__)
    ours, geo = read_side(argv[0])
    peer, geo_peer = read_side(argv[1])
    if geo != geo_peer:
        print('same_features: one side is geographic, the other plane')
        return 1
    if len(ours) != len(peer):
        def kinds(fs):
            return {k: sum(1 for f in fs if f[0] == k) for k in ('point', 'path')}
        print('same_features: ours holds %d features %s, the peer %d %s' %
              (len(ours), kinds(ours), len(peer), kinds(peer)))
        return 1

    def metres(a, b):
        if geo:
            r = 6378137.0
            dlat = math.radians(a[0] - b[0]) * r
            dlon = math.radians(a[1] - b[1]) * r * math.cos(math.radians(a[0]))
            return math.hypot(dlat, dlon)
        return math.hypot(a[0] - b[0], a[1] - b[1])

    # the peer's features in cells of about 10 cm by their first vertex; each
    # of ours takes the nearest unused one of its kind and size from its cell
    # and the eight around it
    cell = 1e-6 if geo else 0.1

    def cell_of(p):
        return (math.floor(p[0] / cell), math.floor(p[1] / cell))
    buckets = {}
    for i, f in enumerate(peer):
        buckets.setdefault(cell_of(f[1][0]), []).append(i)
    used = [False] * len(peer)
    worst = 0.0
    for n, a in enumerate(ours):
        cx, cy = cell_of(a[1][0])
        best, best_d = None, None
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for i in buckets.get((cx + dx, cy + dy), ()):
                    b = peer[i]
                    if used[i] or b[0] != a[0] or len(b[1]) != len(a[1]):
                        continue
                    d = metres(a[1][0], b[1][0])
                    if best_d is None or d < best_d:
                        best, best_d = i, d
        if best is None:
            print('same_features: our feature %d (a %s of %d vertices at %s) has no twin in the peer\'s file' %
                  (n + 1, a[0], len(a[1]), a[1][0]))
            return 1
        used[best] = True
        worst = max(worst, path_apart(a[1], peer[best][1], metres))
    if worst * 1000 > tol_mm:
        print('same_features: %d features, but the worst vertex is %.3f mm apart (limit %.3f mm)' %
              (len(ours), worst * 1000, tol_mm))
        return 1
    print('same features: %d, worst vertex %.4f mm apart' % (len(ours), worst * 1000))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
