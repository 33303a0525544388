#!/bin/sh
# Vostel's drawing to KML, KMZ and GPX beside ogr2ogr with the same PROJ
# pipeline, each run pinned to the same cores, ours and the peer alternating:
#   bench/companion/kml_peers.sh [build folder] [work folder]
#   CORES=2,3 ROUNDS=3 OGR=0 bench/companion/kml_peers.sh     (OGR=0: ours only)
# Every run is a whole process timed alone (/usr/bin/time -v), ours from the
# DXF on disk to the file it writes, as the peer's: wall min/median/max and
# the largest peak resident memory, and the peer's median over ours once the
# peer's files hold our features. Then: 10^6 entities to KML (peak memory,
# goal < 1 GB) and 10^5 HN72 points to KML (the bench's own time).
# The machine may be shared: the figures are for comparison side by side.
set -eu
build=${1:-build/default}
work=${2:-/tmp/kml_bench}
CORES=${CORES:-2,3}
ROUNDS=${ROUNDS:-3}
OGR=${OGR:-1}
bench="$build/bench/bench_companion_kml"
mkdir -p "$work"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
vn2000="+ellps=WGS84 +towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +units=m +no_defs"
src="+proj=tmerc +lat_0=0 +lon_0=105 +k=0.9999 +x_0=500000 +y_0=0 $vn2000"
plan="$work/kml_plan_100000.dxf"

# run NAME COMMAND...: one timed run of a whole process, "wall peakKB"
# appended to $OUT/NAME.
run() {
    name=$1; shift
    /usr/bin/time -v -o "$OUT/time" taskset -c "$CORES" "$@" >"$OUT/stdout" 2>/dev/null || true
    awk -F': ' '/Elapsed/ { n = split($2, t, ":"); w = (n == 3) ? t[1]*3600 + t[2]*60 + t[3] : t[1]*60 + t[2] }
                /Maximum resident/ { m = $2 } END { printf "%.2f %d\n", w, m }' "$OUT/time" >> "$OUT/$name"
}

# own NAME COMMAND...: one run of a benchmark that makes its drawing in
# memory first: its own time of the run, and the process's peak.
own() {
    name=$1; shift
    /usr/bin/time -v -o "$OUT/time" taskset -c "$CORES" "$@" >"$OUT/stdout" 2>/dev/null || true
    m=$(awk -F': ' '/Maximum resident/ { print $2 }' "$OUT/time")
    awk -v m="$m" '/^BM_/ && $3 == "ms" { printf "%.3f %d\n", $2 / 1000, m; exit }' "$OUT/stdout" >> "$OUT/$name"
}

# same OURS PEER: whether the peer's files hold our features (within 1 mm);
# a ratio is printed only for a peer that did the same work.
same() {
    /usr/bin/python3 "$(dirname "$0")/../common/same_features.py" "$1" "$2"
}

# report NAME [PEER OURS_FILE PEER_FILES]: min/median/max wall, peak; with
# PEER, its median over ours once its files hold the same features.
report() {
    sort -n "$OUT/$1" | awk -v name="$1" '{ w[NR] = $1; if ($2 > m) m = $2 }
        END { printf "%-22s wall min %7.2f s  median %7.2f s  max %7.2f s   peak %7.1f MiB\n",
                     name, w[1], w[int((NR + 1) / 2)], w[NR], m / 1024 }'
    if [ $# -gt 3 ] && [ -f "$OUT/$2" ] && ! same "$3" "$4"; then
        echo "ratio                  none: the peer's files differ from ours"
    elif [ $# -gt 1 ] && [ -f "$OUT/$2" ]; then
        a=$(sort -n "$OUT/$1" | awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }')
        b=$(sort -n "$OUT/$2" | awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }')
        awk -v a="$a" -v b="$b" -v o="$1" -v p="$2" 'BEGIN { if (a > 0) printf "%-22s %s / %s = %.1fx\n", "ratio", p, o, b / a }'
    fi
}

# The drawings are made by a first run; the timed runs read them from disk.
[ -f "$plan" ] || BENCH_COMPANION_DIR="$work" "$bench" --benchmark_filter='DrawingTo/1/100000/' \
    --benchmark_repetitions=1 >/dev/null 2>&1
million="$work/kml_plan_1000000.dxf"
[ -f "$million" ] || BENCH_COMPANION_DIR="$work" "$bench" --benchmark_filter='DrawingTo/1/1000000' >/dev/null 2>&1

# The peers' commands, run through sh so that taskset pins them whole.
# Circles are written as 48 chords by us: the peer is asked for the same (7.5°
# a chord) so that both write the same vertices.
export src plan work
ogr_kml='rm -f "$work/ogr.kml"; ogr2ogr --config OGR_ARC_STEPSIZE 7.5 -f KML "$work/ogr.kml" "$plan" -s_srs "$src" -t_srs EPSG:4326'
# GPX takes one geometry type a layer: the lines and polylines as tracks, the texts as waypoints.
ogr_gpx='rm -f "$work/ogr_trk.gpx" "$work/ogr_wpt.gpx"
    ogr2ogr --config OGR_ARC_STEPSIZE 7.5 -f GPX "$work/ogr_trk.gpx" "$plan" -s_srs "$src" -t_srs EPSG:4326 -where "OGR_GEOMETRY<>'"'POINT'"'" \
        -nlt MULTILINESTRING -lco FORCE_GPX_TRACK=YES -dsco GPX_USE_EXTENSIONS=YES
    ogr2ogr --config OGR_ARC_STEPSIZE 7.5 -f GPX "$work/ogr_wpt.gpx" "$plan" -s_srs "$src" -t_srs EPSG:4326 -where "OGR_GEOMETRY='"'POINT'"'" \
        -nlt POINT -dsco GPX_USE_EXTENSIONS=YES'

r=1
while [ "$r" -le "$ROUNDS" ]; do
    for out in 1 0 2; do
        run "ours_$out" "$bench" export "$plan" "$out"
    done
    if [ "$OGR" = 1 ]; then
        run ogr2ogr_kml sh -c "$ogr_kml"
        run ogr2ogr_gpx sh -c "$ogr_gpx"
    fi
    own hn72_points env BENCH_COMPANION_DIR="$work" "$bench" --benchmark_filter='Hn72PointsToKml' --benchmark_repetitions=1
    r=$((r + 1))
done
echo "10^5 entities (lines, closed polylines, circles, texts), VN2000 105 3 to WGS-84, $ROUNDS runs on cores $CORES:"
base="$work/kml_plan_100000"
report ours_1 ogr2ogr_kml "$base.kml" "$work/ogr.kml"
mv "$OUT/ours_0" "$OUT/ours_kmz"
report ours_kmz ogr2ogr_kml "$base.kmz" "$work/ogr.kml"
report ours_2 ogr2ogr_gpx "$base.gpx" "$work/ogr_trk.gpx,$work/ogr_wpt.gpx"
[ -f "$OUT/ogr2ogr_kml" ] && report ogr2ogr_kml
[ -f "$OUT/ogr2ogr_gpx" ] && report ogr2ogr_gpx
report hn72_points
echo "10^6 entities to KML, one run, from the DXF:"
run ours_1_million "$bench" export "$million" 1
report ours_1_million
