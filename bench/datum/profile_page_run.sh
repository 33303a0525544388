#!/bin/sh
# Where the time of the conversion page's one-pass run goes: perf with call
# stacks on N points (default 1,000,000) without cs2cs, pinned to CORES
# (2,3), then the threads by their share and the functions of all threads
# but the first (the bench's own, which writes the point file) by their
# share of those threads' time, self and with their callees.
#
#     bench/datum/profile_page_run.sh [N] [file|grid] [fromplane|toplane] [build folder]
#
# Memory: /usr/bin/time -v build/default/bench/bench_datum_page_run 1000000 file alone
#
# Where it went (10^6 points, before the one-pass run): the page's grid held
# every cell as text, 507 MB at the peak, 7.0 s against cs2cs's 4.7 s.
#
# The one pass on four threads, VN2000 to WGS-84, pinned to four cores of a
# loaded machine, share of its threads' time:
#   at its start (1.71 s beside cs2cs's 4.14 s): a list of cells and a copy
#   of every field for each line, the tables freed row by row: laying the
#   lines into rows 26 % and freeing the tables 13 % of the converting
#   threads; the engine 52 %, of which the number texts 19 % (each an
#   allocation, the degrees' mark "N"/"E" made anew for every row, the job's
#   code compared as text for every row); the reader's thread copied every
#   line and read the file twice (the encoding check first).
#   now (0.68 s beside cs2cs's 4.13 s; the other way 0.68 s beside 4.30 s;
#   CPU of all threads 0.9-1.1 s a run, 2.2-2.6 s before): the chain's
#   trigonometry (projections, datum shift, geodetic <-> geocentric) and the
#   packed-angle reading of the source a third; the number texts 7-10 %
#   (rounded from the binary value, no allocation); parsing the numbers 8 %;
#   cutting and laying the lines 10 %; the result rows 4 %; the reader's
#   thread 12-15 % (the kernel's copy of the file 5 %, widening 3 %, finding
#   the line breaks 2 %), the writer's 3 %. The run ends with the result file
#   synced and renamed (about 60 ms of its wall time).
set -eu
N=${1:-1000000}
MODE=${2:-file}
WAY=${3:-fromplane}
BUILD=${4:-build/default}
DATA=$(mktemp /tmp/page_run_perf.XXXXXX)
taskset -c "${CORES:-2,3}" perf record --call-graph dwarf,16384 -F 1000 -o "$DATA" \
    "$BUILD/bench/bench_datum_page_run" "$N" "$MODE" alone "${THREADS:-4}" "$WAY" >/dev/null
perf report -i "$DATA" --no-children --sort pid -g none 2>/dev/null | grep -E '^ +[0-9]' > "$DATA.threads"
cat "$DATA.threads"
OTHERS=$(awk 'NR > 1 { split($2, t, ":"); print t[1] }' "$DATA.threads" | paste -sd, -)
echo "--- self"
perf report -i "$DATA" --no-children -g none --percentage relative --sort symbol --tid "$OTHERS" 2>/dev/null \
    | grep -E '^ +[0-9]' | head -40
echo "--- with callees"
perf report -i "$DATA" --children -g none --percentage relative --sort symbol --tid "$OTHERS" 2>/dev/null \
    | grep -E '^ +[0-9]' | grep -v 'inlined' | head -40
rm -f "$DATA" "$DATA.threads"
