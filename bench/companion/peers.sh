#!/bin/sh
# Vostel's drawing conversion beside its peers, pinned to two cores:
#   bench/companion/peers.sh <build folder> [work folder]
# Our side: bench_companion_kml's conversion runs (min/median/max of 3) with
# peak memory. Peers: ogr2ogr's DXF driver with the same PROJ pipeline on the
# same 10^6-entity drawing, numpy's least squares on the same 500 points.
set -e
build=${1:-build/default}
work=${2:-/tmp/companion_bench}
mkdir -p "$work"
bench="$build/bench/bench_companion_kml"
CORES=${CORES:-2,3}
vn2000="+ellps=WGS84 +towgs84=-191.90441429,-39.30318279,-111.45032835,0.00928836,-0.01975479,0.00427372,0.252906278 +units=m +no_defs"
src="+proj=tmerc +lat_0=0 +lon_0=105 +k=0.9999 +x_0=500000 +y_0=0 $vn2000"
dst="+proj=tmerc +lat_0=0 +lon_0=105.75 +k=0.9999 +x_0=500000 +y_0=0 $vn2000"

# the drawings are made by a first run, so that memory counts the conversion only
if [ ! -f "$work/plan_1000000.dxf" ] || [ ! -f "$work/batch_10000_19.dxf" ]; then
    BENCH_COMPANION_DIR="$work" taskset -c "$CORES" "$bench" --benchmark_filter='DrawingConverted|BatchOfDrawings' >/dev/null
fi
for what in DrawingConverted CommonPointFit BatchOfDrawings; do
    BENCH_COMPANION_DIR="$work" /usr/bin/time -v taskset -c "$CORES" "$bench" --benchmark_filter="$what" \
        2>"$work/$what.time" | grep -E '_(min|median|max) '
    grep 'Maximum resident' "$work/$what.time"
done

# GDAL takes minutes on this drawing: OGR_RUNS=1 for a quick look
echo "ogr2ogr -f DXF, same pipeline, ${OGR_RUNS:=3} runs:"
for k in $(seq "$OGR_RUNS"); do
    rm -f "$work/ogr.dxf"
    /usr/bin/time -v taskset -c "$CORES" ogr2ogr -f DXF "$work/ogr.dxf" "$work/plan_1000000.dxf" \
        -s_srs "$src" -t_srs "$dst" 2>"$work/ogr.time" || true
    grep -E 'Elapsed|Maximum resident' "$work/ogr.time"
done

# the peer's drawing holds our drawing's entities, within 1 mm, or its time says nothing
ours=$(ls -t "$work"/plan_1000000_*.dxf 2>/dev/null | head -n 1)
if [ -n "$ours" ] && [ -f "$work/ogr.dxf" ]; then
    /usr/bin/python3 "$(dirname "$0")/../common/same_features.py" "$ours" "$work/ogr.dxf" ||
        echo "the peer's drawing differs from ours: its times above compare other work"
fi

echo "ogr2ogr -f DXF on one drawing of the batch (ours does 20 in the time above):"
rm -f "$work/ogr_batch.dxf"
/usr/bin/time -f "%e s %M kB" taskset -c "$CORES" ogr2ogr -f DXF "$work/ogr_batch.dxf" "$work/batch_10000_0.dxf" \
    -s_srs "$src" -t_srs "$dst"

echo "numpy lstsq, degree 5, 500 points (10 fits a run, 3 runs):"
taskset -c "$CORES" /usr/bin/python3 - <<'PY'
import numpy as np, time
n = 500
i = np.arange(n)
x = 2290000 + (i % 25) * 400 + (i % 7) * 3.1
y = 495000 + (i // 25) * 500 + (i % 11) * 2.3
u = (x - 2295000) / 5000; v = (y - 500000) / 5000
tx = x + 12.5 + 0.8 * u**3 - 0.3 * u * v + 0.05 * v**5
ty = y - 7.25 + 0.6 * v**2 - 0.2 * u * u * v + 0.04 * u**4 * v
runs = []
for r in range(3):
    t = time.perf_counter()
    for k in range(10):
        dx = (x - x.mean()) / 1000; dy = (y - y.mean()) / 1000
        A = np.column_stack([dx**a * dy**(d - a) for d in range(6) for a in range(d, -1, -1)])
        c, res, rank, sv = np.linalg.lstsq(A, np.column_stack([tx, ty]), rcond=None)
        vv = ((A @ c - np.column_stack([tx, ty]))**2).sum()
        m0 = np.sqrt(vv / (2 * n - 2 * A.shape[1]))
        q = np.linalg.inv(A.T @ A)
    runs.append((time.perf_counter() - t) / 10 * 1000)
runs.sort()
print("numpy min %.2f ms median %.2f ms max %.2f ms" % (runs[0], runs[1], runs[2]))
PY
