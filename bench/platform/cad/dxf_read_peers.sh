#!/bin/sh
# Reading a big R12 drawing (10^6 lines) beside ogrinfo reading the same
# file, alternating, pinned to the same cores: wall time min/median/max and
# the largest peak resident memory of each.
#   bench/platform/cad/dxf_read_peers.sh [build folder] [work folder]
#   CORES=2,3 ROUNDS=3 ...
#   BEFORE=/path/to/older/dxf_convert ...   (an older build read in the same rounds)
set -eu
build=${1:-build/default}
work=${2:-/tmp/dxf_read_peers}
CORES=${CORES:-2,3}
ROUNDS=${ROUNDS:-3}
convert="$build/bench/dxf_convert"
mkdir -p "$work"
file="$work/lines_r12.dxf"
[ -f "$file" ] || "$convert" --lines "$file" R12 >/dev/null
echo "$(basename "$file"): $(($(stat -c %s "$file") / 1000000)) MB"

# run NAME COMMAND...: one round, "wall peakKB" appended to $work/NAME.times
run() {
    name=$1; shift
    /usr/bin/time -f "%e %M" -o "$work/time" taskset -c "$CORES" "$@" >/dev/null 2>&1 || true
    cat "$work/time" >> "$work/$name.times"
}
report() {
    sort -n "$work/$1.times" | awk -v name="$1" '{ w[NR] = $1; if ($2 > m) m = $2 }
        END { printf "%-10s min %6.2f s  median %6.2f s  max %6.2f s  peak %7.1f MiB\n",
                     name, w[1], w[int((NR + 1) / 2)], w[NR], m / 1024 }'
}
rm -f "$work/ours.times" "$work/ogrinfo.times" "$work/before.times"
r=1
while [ $r -le "$ROUNDS" ]; do
    run ours "$convert" --read "$file"
    run ogrinfo ogrinfo -ro -so -al "$file"
    [ -z "${BEFORE:-}" ] || run before "$BEFORE" --read "$file"
    r=$((r + 1))
done
report ours
report ogrinfo
[ -z "${BEFORE:-}" ] || report before
