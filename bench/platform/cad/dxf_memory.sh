#!/usr/bin/env bash
# Peak memory of opening and saving a big R12 drawing, as the drawing page
# does it: 10^6 lines, and the benchmarks' mix of 10^6 lines, polylines,
# texts and point blocks with attributes.
#   bench/platform/cad/dxf_memory.sh build/default/bench/dxf_convert
set -euo pipefail
convert=${1:-build/default/bench/dxf_convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in lines big; do
    "$convert" --$kind "$work/$kind.dxf" R12 >/dev/null
    size=$(stat -c %s "$work/$kind.dxf")
    peak=$(/usr/bin/time -f %M "$convert" "$work/$kind.dxf" "$work/out.dxf" R12 2>&1 >/dev/null | tail -1)
    echo "$kind: R12 drawing of $((size / 1000000)) MB, open and save peak $((peak / 1024)) MiB"
done
