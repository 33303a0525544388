#!/bin/sh
# Where the time and the memory of a big DXF read and of Vostel's drawing
# conversion go: perf profiles with call graphs and a heaptrack record of the
# read, for perf report / heaptrack_print.
#   bench/platform/cad/dxf_profile.sh [build folder] [work folder]
#
# What they showed (10^6 R12 lines, 127 MB; the conversion's 10^6 mixed
# entities, 217 MB):
# - read, memory: the entity records (216 bytes each, 208 later), the lines'
#   vertex lists (96 bytes and the allocator's 16 each) and the boxes (32
#   bytes each) are the whole peak; the file's bytes are given back as they
#   are read.
# - read, time: moving each record into the list and the first touch of its
#   pages about a third; the whole-file UTF-8 check 15 %; read()'s copy 11 %;
#   the group list regrown for every entity 10 %; two library searches per line.
# - conversion: the open 28 %, the working copy (written to memory, read back)
#   36 %, the walk 24 % (each entity copied to a staged list, then again into
#   the undo step), the save 10 %.
# Then (the same read, 363 MiB, 117,522 page faults, 4.1 s on a loaded machine):
# - the first write to a fresh page costs here about as much as the parse
#   itself (a 300 MB region takes 2 s to touch once, 0.01 s the second time:
#   bench/platform/cad/page_touch.c), so the time follows the memory: 208-byte
#   records 38 %, the file's own fresh pages in read() 14 %, the kernel's
#   fault path 13 %, the lines' vertex lists in malloc 12 %.
# Now (160-byte records with the two vertices in place and the fields of
#   texts, inserts and arcs apart; the file read in 1 MB blocks that are
#   reused; the lists' pages made ready 4 MB at a time): 195 MiB, 1,443 page
#   faults, 1.2 s (1.9 s on the loaded machine); the first touch of the
#   records (160 bytes) and boxes (32) is still half of it, number parsing
#   8 %, line search 7 %: smaller boxes and vertices without their unused
#   bulge and widths are what is left to take.
set -eu
build=${1:-build/default}
work=${2:-/tmp/dxf_profile}
CORES=${CORES:-2,3}
mkdir -p "$work"
[ -f "$work/lines_r12.dxf" ] || "$build/bench/dxf_convert" --lines "$work/lines_r12.dxf" R12 >/dev/null
[ -f "$work/lines_100k.dxf" ] || "$build/bench/dxf_convert" --lines "$work/lines_100k.dxf" R12 100000 >/dev/null

# the read: call graphs on a tenth of the drawing, memory on the whole
perf record --call-graph dwarf,16384 -o "$work/read.perf" "$build/bench/dxf_convert" --read "$work/lines_100k.dxf"
heaptrack -o "$work/read.heaptrack" "$build/bench/dxf_convert" --read "$work/lines_r12.dxf"
# the conversion of 10^6 entities (open, transform, write)
BENCH_COMPANION_DIR="$work" perf record -F 250 --call-graph dwarf,8192 -o "$work/conversion.perf" \
    taskset -c "$CORES" "$build/bench/bench_companion_kml" --benchmark_filter=DrawingConverted --benchmark_repetitions=1

# the page faults and the time of the whole read
perf stat -e page-faults,task-clock taskset -c "$CORES" "$build/bench/dxf_convert" --read "$work/lines_r12.dxf"

echo "perf report -i $work/read.perf --no-children"
echo "perf report -i $work/conversion.perf --children -g none"
echo "heaptrack_print -f $work/read.heaptrack.zst --print-peaks 1"
