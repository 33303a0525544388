// The map page's work measured inside the page: the batch of 10,000 markers
// and 1,000 lines of 100 vertices (from its JSON text to drawn), a pan frame
// over those markers, and a 1,000-vertex line made again. The program's bench
// runs the same functions in its own page; headless chromium runs them alone.
function bkBenchBatch() {
    var markers = [], lines = [];
    for (var i = 0; i < 10000; ++i)
        markers.push([21.0 + (i % 100) * 0.0006, 105.78 + Math.floor(i / 100) * 0.0006, 'PGpsRed.png', 1 | 4 | 8, 20, '']);
    for (var l = 0; l < 1000; ++l) {
        var path = [];
        for (var k = 0; k < 100; ++k) path.push(21.0 + l * 0.00006, 105.78 + k * 0.0006);
        lines.push({path: path, colour: 255, width: 2, opacity: 255, clickable: true});
    }
    return JSON.stringify([{op: 'batch', markers: markers, lines: lines, polys: []}]);
}

function bkRedrawNow() {
    if (bk.renderer._redrawRequest) { L.Util.cancelAnimFrame(bk.renderer._redrawRequest); bk.renderer._redrawRequest = null; }
    bk.renderer._redraw();
}

// Milliseconds a pan frame takes while the map is dragged (the panes move,
// the map says it moved), the mean of `n` frames of 10 pixels.
function bkBenchPan(n) {
    var t0 = performance.now();
    for (var i = 0; i < n; ++i) {
        bk.map._rawPanBy(L.point(i % 2 ? -10 : 10, 0));
        bk.map.fire('move');
        bk.map.getPane('mapPane').getBoundingClientRect();
    }
    return (performance.now() - t0) / n;
}

// Milliseconds the map takes to draw itself again when the drag ends.
function bkBenchPanEnd(n) {
    var t0 = performance.now();
    for (var i = 0; i < n; ++i) {
        bk.map.panBy([i % 2 ? -10 : 10, 0], {animate: false});
        bkRedrawNow();
    }
    return (performance.now() - t0) / n;
}

function bkBenchLine() {
    var path = [];
    for (var k = 0; k < 1000; ++k) path.push(21.02 + k * 0.00001, 105.80 + k * 0.00001);
    return JSON.stringify([{op: 'delLine', i: bk.lines.length - 1}, {op: 'line', i: bk.lines.length - 1,
        l: {path: path, colour: 255, width: 2, opacity: 255, clickable: true}}]);
}

function bkBenchAll() {
    bk.map.setView([21.03, 105.81], 15, {animate: false});
    var text = bkBenchBatch();
    var t0 = performance.now();
    bkApply(JSON.parse(text));
    bkRedrawNow();
    var batch = performance.now() - t0;
    var pan = bkBenchPan(20);
    var panEnd = bkBenchPanEnd(5);
    var line = bkBenchLine();
    bkApply(JSON.parse(bkBenchLine()));
    t0 = performance.now();
    bkApply(JSON.parse(line));
    bkRedrawNow();
    var rebuild = performance.now() - t0;
    return 'RESULT batch=' + batch.toFixed(1) + ' pan=' + pan.toFixed(2) + ' panend=' + panEnd.toFixed(1) + ' line=' + rebuild.toFixed(2);
}
