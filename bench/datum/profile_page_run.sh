#!/bin/sh
# Where the time of the conversion page's one-pass run goes: perf with call
# stacks on N points (default 300,000) without cs2cs, pinned to CORES (2,3),
# then the functions by their share with their callees.
#
#     bench/datum/profile_page_run.sh [N] [file|grid] [build folder]
#
# Memory: /usr/bin/time -v build/default/bench/bench_datum_page_run 1000000 file alone
#
# Where it went (10^6 points, before the one-pass run): the page's grid held
# every cell as text, 507 MB at the peak, 7.0 s against cs2cs's 4.7 s. In the
# one pass (300,000 points, share of the whole process): the engine 34 %
# (the number texts of the results 19 %, of which the decimal rounding 12 %;
# reading the cells 6 %), laying the lines into rows 18 % (splitting fields
# 12 %), and on the reader's thread decoding and cutting lines 8 %; the rows'
# bytes and the file writes on the writer's thread 6 %. Peak 39 MB.
#
# On four threads (THREADS, default 4; 10^6 points, pinned to four cores of
# a loaded machine): the converting threads each about a fifth of the
# process, the reader's thread 3 %, the writer's 0.4 %. Before the heap was
# kept between blocks, a third of the threads' time went to the heap growing
# and shrinking each block (sysmalloc and page faults); after it, 2 %. Per
# thread: allocating and freeing cells 20 %, the number texts 4 %, the
# projection's trigonometry 6 %. Threads per pid: perf report --sort pid.
set -eu
N=${1:-300000}
MODE=${2:-file}
BUILD=${3:-build/default}
DATA=$(mktemp /tmp/page_run_perf.XXXXXX)
taskset -c "${CORES:-2,3}" perf record --call-graph dwarf,16384 -F 400 -o "$DATA" \
    "$BUILD/bench/bench_datum_page_run" "$N" "$MODE" alone "${THREADS:-4}" >/dev/null
perf report -i "$DATA" --children --sort symbol 2>/dev/null | grep -E '^ +[0-9]' | grep -v 'inlined' | head -60
rm -f "$DATA"
