#!/bin/sh
# The big jobs side by side with their peers, each run pinned to the same
# cores, alternating, three rounds (ROUNDS=n for more): wall time min/median/
# max, user+system time and peak resident memory (/usr/bin/time -v).
#
#     bench/big_jobs.sh [build folder]      (default build/default)
#     CORES=2,3 ROUNDS=3 JOBS="plane datum" bench/big_jobs.sh
#
# plane: the whole plane run (checks, approximations, adjustment, result
#        files, reports) on grids of 5,041, 19,881 and 50,176 points; the
#        peer gama-local runs beside it when it is installed and GAMA_XML
#        names its input for the grid (GAMA_XML_141=... and so on). Then the
#        network of a survey's density (about 11 observations a point, the
#        approximate coordinates computed) on 1,024, 5,041, 19,881 and
#        50,176 points, with the time and peak memory of each stage of the
#        last round.
# rows:  the plane network of the shared bench inputs given as grid rows
#        (gen_gama_bench.py N and gkf2rows.py; ROWS="/path/net50176.rows ...",
#        each a whole run of bench/plane_rows_run from the file to its
#        written results, into a folder of its own).
# datum: bench_datum_page_run, which runs cs2cs beside the page's job, each
#        a whole process, in turn (the one-pass run of a point file of a
#        surveyor's layout, "k Pk X Y H" separated by blanks, its blocks
#        converted on DATUM_THREADS threads, 4 unless set, as the page does),
#        VN2000 to WGS-84 and WGS-84 to VN2000, results to 0.1 mm, and prints
#        the ratio once cs2cs's points lie within 0.1 mm of ours; with
#        BENCH_INPUTS=<folder of points_wgs.py> also on the points that
#        script makes (wgs.page.txt against cs2cs on wgs.txt); datum_grid: the
#        same through the page's grid; datum_scaling: the one pass on 125,000
#        to 10^6 points (n, 2n, 4n, 8n), its time and peak memory. Pin it to
#        as many cores (CORES=0-2) for the figures.
# gpx:   10^6 waypoints streamed to a GPX file from a row source
#        (bench_datum_exchange SaveGpxMillion) beside ogr2ogr -f GPX writing
#        the same points from a CSV file, the ratio printed once the two files
#        hold the same points (bench/common/same_features.py); then our
#        reading of that GPX, its time and peak memory.
set -eu
BUILD=${1:-build/default}
CORES=${CORES:-2,3}
ROUNDS=${ROUNDS:-3}
JOBS=${JOBS:-plane datum}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

# run NAME COMMAND...: one round, "wall user+sys peakKB" appended to $OUT/NAME.
run() {
    name=$1; shift
    /usr/bin/time -v -o "$OUT/time" taskset -c "$CORES" "$@" >/dev/null 2>&1 || true
    awk -F': ' '/Elapsed/ { n = split($2, t, ":"); w = (n == 3) ? t[1]*3600 + t[2]*60 + t[3] : t[1]*60 + t[2] }
                /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
                END { printf "%.2f %.2f %d\n", w, u + s, m }' "$OUT/time" >> "$OUT/$name"
}

# report NAME: min/median/max of the wall times, median CPU, largest peak.
report() {
    sort -n "$OUT/$1" | awk -v name="$1" '{ w[NR] = $1; c[NR] = $2; if ($3 > m) m = $3 }
        END { printf "%-28s wall min %6.2f s  median %6.2f s  max %6.2f s   cpu median %6.2f s   peak %7.1f MiB\n",
                     name, w[1], w[int((NR + 1) / 2)], w[NR], c[int((NR + 1) / 2)], m / 1024 }'
}

for job in $JOBS; do
    case $job in
    plane)
        for n in 71 141 224; do
            r=1
            while [ $r -le "$ROUNDS" ]; do
                run "plane_$n" "$BUILD/bench/plane_run_bench" --benchmark_filter="BigGrid/$n/"
                eval xml=\${GAMA_XML_$n:-}
                if [ -n "$xml" ] && command -v gama-local >/dev/null; then
                    run "gama-local_$n" gama-local "$xml" --text "$OUT/gama.txt"
                fi
                r=$((r + 1))
            done
            report "plane_$n"
            [ -f "$OUT/gama-local_$n" ] && report "gama-local_$n"
        done
        # The bench resets the kernel's high-water mark at each stage, so
        # /usr/bin/time's peak is that of the last stage: the run's peak is
        # the largest of the stages, which the bench prints ("whole run").
        for n in ${SURVEY_SIZES:-1024 5041 19881 50176}; do
            r=1
            while [ $r -le "$ROUNDS" ]; do
                /usr/bin/time -v -o "$OUT/time" taskset -c "$CORES" "$BUILD/bench/plane_run_bench" \
                    --benchmark_filter="SurveyNetwork/$n/" 2>"$OUT/survey_out" >/dev/null || true
                peak=$(awk '/^  whole run/ { print $(NF - 1) }' "$OUT/survey_out")
                awk -F': ' -v peak="${peak:-0}" '/Elapsed/ { n = split($2, t, ":"); w = (n == 3) ? t[1]*3600 + t[2]*60 + t[3] : t[1]*60 + t[2] }
                    /User time/ { u = $2 } /System time/ { s = $2 }
                    END { printf "%.2f %.2f %d\n", w, u + s, peak * 1024 }' "$OUT/time" >> "$OUT/survey_$n"
                r=$((r + 1))
            done
            report "survey_$n"
        done
        # the scaling: time and peak per point against the smallest network
        for n in ${SURVEY_SIZES:-1024 5041 19881 50176}; do
            sort -n "$OUT/survey_$n" | awk -v n="$n" '{ w[NR] = $1; if ($3 > m) m = $3 }
                END { print n, w[int((NR + 1) / 2)], m }'
        done | awk 'NR == 1 { n0 = $1; w0 = $2; m0 = $3 }
            { printf "survey scaling %6d points   time x%6.2f   peak x%6.2f   (points x%6.2f)\n",
                     $1, $2 / w0, $3 / m0, $1 / n0 }'
        # the stages of one more run of each size (the bench prints them)
        for n in ${SURVEY_SIZES:-1024 5041 19881 50176}; do
            taskset -c "$CORES" "$BUILD/bench/plane_run_bench" --benchmark_filter="SurveyNetwork/$n/" 2>&1 >/dev/null |
                grep -vE '^( +L[123]|\*\*\*|Run on|CPU Caches|Load Average|[0-9-]+T)' || true
        done
        ;;
    rows)
        for rows in ${ROWS:-}; do
            name=rows_$(basename "$rows" .rows)
            mkdir -p "$OUT/$name.out"
            r=1
            while [ $r -le "$ROUNDS" ]; do
                run "$name" "$BUILD/bench/plane_rows_run" "$rows" "$OUT/$name.out"
                r=$((r + 1))
            done
            report "$name"
            rm -rf "$OUT/$name.out"
        done
        ;;
    datum)
        # The program alternates the page's job and cs2cs, each a process of
        # its own, and prints their times and the job's peak memory. Both
        # ways: VN2000 plane to WGS-84 latitude and longitude, and back.
        for way in fromplane toplane; do
            PAGE_RUN_ROUNDS=$ROUNDS taskset -c "$CORES" "$BUILD/bench/bench_datum_page_run" 1000000 file with \
                "${DATUM_THREADS:-4}" "$way" || true
        done
        if [ -n "${BENCH_INPUTS:-}" ] && [ -f "$BENCH_INPUTS/points_wgs.py" ]; then
            /usr/bin/python3 "$BENCH_INPUTS/points_wgs.py" 1000000 "$OUT"
            PAGE_RUN_ROUNDS=$ROUNDS taskset -c "$CORES" "$BUILD/bench/bench_datum_page_run" files "$OUT/wgs.page.txt" \
                "$OUT/wgs.txt" "${DATUM_THREADS:-4}" toplane || true
        fi
        ;;
    datum_scaling)
        PAGE_RUN_ROUNDS=$ROUNDS taskset -c "$CORES" "$BUILD/bench/bench_datum_page_run" scaling 1000000 \
            "${DATUM_THREADS:-4}" fromplane
        ;;
    gpx)
        gpxdir="$OUT/gpx"
        mkdir -p "$gpxdir"
        # the peer's input: the same million points (name, lat, lon, ele)
        /usr/bin/python3 - "$gpxdir/million.csv" <<'PY'
import sys
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("name,lat,lon,ele\n")
    for i in range(1000000):
        f.write("Mốc %d,%.15f,%.15f,12.345\n" % (i + 1, 8.5 + i * 1.4e-5, 104.5 + i * 2.5e-6))
PY
        r=1
        while [ $r -le "$ROUNDS" ]; do
            run gpx_write env BENCH_EXCHANGE_DIR="$gpxdir" "$BUILD/bench/bench_datum_exchange" \
                --benchmark_filter=SaveGpxMillion
            rm -f "$gpxdir/ogr.gpx"
            run ogr2ogr_gpx ogr2ogr -f GPX "$gpxdir/ogr.gpx" "$gpxdir/million.csv" -oo X_POSSIBLE_NAMES=lon \
                -oo Y_POSSIBLE_NAMES=lat -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4326
            r=$((r + 1))
        done
        report gpx_write
        report ogr2ogr_gpx
        ls -l "$gpxdir/million.gpx" "$gpxdir/ogr.gpx" | awk '{ printf "%-28s %8.1f MB\n", $NF, $5 / 1e6 }'
        # a ratio only for a peer that wrote the same points
        if /usr/bin/python3 "$(dirname "$0")/common/same_features.py" "$gpxdir/million.gpx" "$gpxdir/ogr.gpx"; then
            a=$(sort -n "$OUT/gpx_write" | awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }')
            b=$(sort -n "$OUT/ogr2ogr_gpx" | awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }')
            awk -v a="$a" -v b="$b" 'BEGIN { if (a > 0) printf "%-28s ogr2ogr / ours = %.2fx (median wall)\n", "ratio", b / a }'
        else
            echo "ratio                        none: ogr2ogr's file holds other points than ours"
        fi
        r=1
        while [ $r -le "$ROUNDS" ]; do
            run gpx_read env BENCH_EXCHANGE_DIR="$gpxdir" "$BUILD/bench/bench_datum_exchange" \
                --benchmark_filter=LoadGpxMillion
            r=$((r + 1))
        done
        report gpx_read
        ;;
    datum_grid)
        taskset -c "$CORES" /usr/bin/time -v "$BUILD/bench/bench_datum_page_run" 1000000 grid 2>"$OUT/time"
        grep -E 'Maximum resident' "$OUT/time"
        ;;
    esac
done
