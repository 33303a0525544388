#!/bin/sh
# Where the time of a whole plane run goes: perf with call stacks on the grid
# of N x N points (default 141, about 20,000 points), pinned to two cores,
# then the functions by their share with their callees.
#
#     bench/network/plane_engine/run/profile.sh [N] [build folder]
#
# Memory: heaptrack build/default/bench/plane_run_bench --benchmark_filter=BigGrid/N
set -eu
N=${1:-141}
BUILD=${2:-build/default}
DATA=$(mktemp /tmp/plane_run_perf.XXXXXX)
taskset -c "${CORES:-2,3}" perf record --call-graph dwarf,8192 -F 100 -o "$DATA" \
    "$BUILD/bench/plane_run_bench" --benchmark_filter="BigGrid/$N/"
perf report -i "$DATA" --children --sort symbol 2>/dev/null | grep -E '^ +[0-9]' | grep -v 'invoke\|_Function_handler' | head -60
rm -f "$DATA"
