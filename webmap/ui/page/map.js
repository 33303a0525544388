// The map page: the program's markers, lines and polygons on Leaflet, over
// tiles that the program hands over (from its cache or the network). Every
// command arrives as JSON text and every text reaches the page as text.
var bk = {
    map: null, renderer: null, markers: [], lines: [], polys: [], info: null,
    layers: [null, null], kind: 0, attributions: ['', ''], bridge: null,
    tileWaiting: {}, tileId: 0, quiet: 0, iconColours: Object.create(null)
};

function bkColour(c) {
    c = c >>> 0;
    var r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    return 'rgb(' + r + ',' + g + ',' + b + ')';
}

function bkIconColour(icon) {
    icon = String(icon || '');
    if (icon.indexOf('Red') >= 0 || icon.indexOf('CDCT') === 0) return 'rgb(220,30,30)';
    if (icon.indexOf('Blue') >= 0 || icon.indexOf('CDT') === 0) return 'rgb(30,80,220)';
    if (icon.indexOf('Green') >= 0) return 'rgb(20,160,60)';
    if (icon.indexOf('Purple') >= 0 || icon.indexOf('pink') >= 0) return 'rgb(200,60,200)';
    return 'rgb(30,30,30)';
}

// the colour of each icon name, worked out once
function bkIconColourOf(icon) {
    var key = String(icon || '');
    var c = bk.iconColours[key];
    if (c === undefined) c = bk.iconColours[key] = bkIconColour(key);
    return c;
}

function bkSend(e) {
    if (bk.bridge) bk.bridge.pageEvent(JSON.stringify(e));
}

function bkButton(ev) {
    var b = ev && ev.originalEvent ? ev.originalEvent.button : 0;
    return b === 2 ? 1 : b === 1 ? 2 : 0;
}

function bkPoint(ev) {
    var p = ev.containerPoint || bk.map.latLngToContainerPoint(ev.latlng);
    return {lat: ev.latlng.lat, lon: ev.latlng.lng, x: Math.round(p.x), y: Math.round(p.y)};
}

function bkItemEvent(kind, list, layer, ev, button) {
    L.DomEvent.stop(ev);
    var e = bkPoint(ev);
    e.k = kind; e.i = list.indexOf(layer); e.b = button;
    bkSend(e);
}

// A marker arrives as a list: lat, lon, icon, flags (1 its icon is known,
// 2 draggable, 4 visible, 8 clickable), icon size, label, and with a label
// its font, background and border colours and font size.
function bkMakeMarker(a) {
    var m = {lat: a[0], lon: a[1], icon: a[2], accepted: (a[3] & 1) !== 0, draggable: (a[3] & 2) !== 0,
             visible: (a[3] & 4) !== 0, clickable: (a[3] & 8) !== 0, size: a[4], label: a[5],
             fontColour: a[6], labelColour: a[7], borderColour: a[8], fontSize: a[9]};
    if (!bkPlace(m.lat, m.lon)) return null;
    var layer;
    var text = typeof m.label === 'string' ? m.label : '';
    var showIcon = m.icon && m.icon !== 'PSpace.png' && m.accepted;
    if (!text && !m.draggable) {
        layer = L.circleMarker([m.lat, m.lon], {
            renderer: bk.renderer, radius: showIcon ? Math.max(3, Math.min(12, (m.size || 12) / 3)) : 0.1,
            color: '#ffffff', weight: showIcon ? 1.5 : 0, fillColor: bkIconColourOf(m.icon), fillOpacity: showIcon ? 1 : 0,
            interactive: m.clickable, bubblingMouseEvents: false
        });
    } else {
        var box = document.createElement('div');
        if (showIcon) {
            var dot = document.createElement('div');
            dot.style.cssText = 'width:10px;height:10px;border-radius:5px;border:1.5px solid #fff;margin:0 auto;';
            dot.style.background = bkIconColour(m.icon);
            box.appendChild(dot);
        }
        if (text) {
            var span = document.createElement('span');
            span.className = 'bk-label';
            span.textContent = text;
            span.style.color = bkColour(m.fontColour);
            span.style.background = bkColour(m.labelColour);
            span.style.borderColor = bkColour(m.borderColour);
            span.style.fontSize = Math.max(8, Math.min(32, m.fontSize || 12)) + 'px';
            box.appendChild(span);
        }
        layer = L.marker([m.lat, m.lon], {
            icon: L.divIcon({html: box, className: '', iconSize: null}), draggable: m.draggable,
            interactive: m.clickable || m.draggable, keyboard: false, title: ''
        });
        layer.on('dragstart', function (ev) { bkDrag('MarkerDragStart', layer); });
        layer.on('drag', function (ev) { bkDrag('MarkerDrag', layer); });
        layer.on('dragend', function (ev) { bkDrag('MarkerDragEnd', layer); });
    }
    layer.on('click', function (ev) { bkItemEvent('MarkerClick', bk.markers, layer, ev, 0); });
    layer.on('contextmenu', function (ev) { bkItemEvent('MarkerClick', bk.markers, layer, ev, 1); });
    layer.on('dblclick', function (ev) { bkItemEvent('MarkerDblClick', bk.markers, layer, ev, 0); });
    if (!m.visible) layer.bkHidden = true;
    return layer;
}

function bkDrag(kind, layer) {
    var ll = layer.getLatLng();
    var p = bk.map.latLngToContainerPoint(ll);
    bkSend({k: kind, i: bk.markers.indexOf(layer), lat: ll.lat, lon: ll.lng, x: Math.round(p.x), y: Math.round(p.y), b: 0});
}

// A position that is not a number (the program writes it as null) has no place on the map.
function bkPlace(lat, lon) { return typeof lat === 'number' && typeof lon === 'number'; }

// A path arrives as one flat list: lat, lon, lat, lon, ...
function bkPath(flat) {
    var out = [];
    for (var k = 0; k + 1 < flat.length; k += 2)
        if (bkPlace(flat[k], flat[k + 1])) out.push(new L.LatLng(flat[k], flat[k + 1]));
    return out;
}

function bkMakeLine(l) {
    var layer = L.polyline(bkPath(l.path), {
        renderer: bk.renderer, color: bkColour(l.colour), weight: Math.max(1, l.width), opacity: Math.max(40, l.opacity) / 255,
        interactive: l.clickable, bubblingMouseEvents: false
    });
    layer.on('click', function (ev) { bkItemEvent('PolylineClick', bk.lines, layer, ev, 0); });
    layer.on('contextmenu', function (ev) { bkItemEvent('PolylineClick', bk.lines, layer, ev, 1); });
    return layer;
}

function bkMakePoly(g) {
    var o = {
        renderer: bk.renderer, color: bkColour(g.border), opacity: Math.max(40, g.borderOpacity) / 255,
        weight: Math.max(1, g.borderWidth), fillColor: bkColour(g.fill), fillOpacity: g.fillOpacity / 255,
        interactive: g.clickable, bubblingMouseEvents: false
    };
    var layer;
    if (g.circle) {
        if (!bkPlace(g.lat, g.lon)) return null;
        o.radius = g.radius || 0; layer = L.circle([g.lat, g.lon], o);
    }
    else layer = L.polygon(bkPath(g.path), o);
    layer.on('click', function (ev) { bkItemEvent('PolygonClick', bk.polys, layer, ev, 0); });
    layer.on('contextmenu', function (ev) { bkItemEvent('PolygonClick', bk.polys, layer, ev, 1); });
    return layer;
}

// The lists hold the program's items at the program's indexes; an item the
// program has not shown yet holds its place as null.
function bkPut(list, i, layer) {
    while (list.length < i) list.push(null);
    if (i < list.length) { if (list[i]) bk.map.removeLayer(list[i]); list[i] = layer; }
    else list.push(layer);
    if (layer && !layer.bkHidden) layer.addTo(bk.map);
}

function bkDelete(list, i) {
    if (i >= 0 && i < list.length) { if (list[i]) bk.map.removeLayer(list[i]); list.splice(i, 1); }
}

function bkClear(list) {
    for (var i = 0; i < list.length; ++i) if (list[i]) bk.map.removeLayer(list[i]);
    list.length = 0;
}

function bkInfo(c) {
    if (bk.info) { bk.map.closePopup(bk.info); bk.info = null; }
    if (!c.open) return;
    var box = document.createElement('div');
    var b = document.createElement('b');
    [c.title, 'Lat : ' + c.lat, 'Lon : ' + c.lon].forEach(function (t, k) {
        if (k) b.appendChild(document.createElement('br'));
        b.appendChild(document.createTextNode(t));
    });
    box.appendChild(b);
    bk.info = L.popup({autoPan: false}).setLatLng([c.lat, c.lon]).setContent(box).openOn(bk.map);
}

function bkSetKind(kind) {
    bk.kind = kind;
    for (var k = 0; k < 2; ++k) {
        if (!bk.layers[k]) continue;
        if (k === kind) bk.layers[k].addTo(bk.map);
        else bk.map.removeLayer(bk.layers[k]);
    }
    var select = document.getElementById('bk-kind');
    if (select) select.value = String(kind);
    bkAttribution();
}

function bkTiles(c) {
    for (var k = 0; k < 2; ++k) {
        if (bk.layers[k]) bk.map.removeLayer(bk.layers[k]);
        bk.layers[k] = null;
        if (!c.addresses[k]) continue;
        var Layer = L.GridLayer.extend({
            createTile: function (coords, done) {
                var img = document.createElement('img');
                var id = ++bk.tileId;
                bk.tileWaiting[id] = {img: img, done: done};
                var n = 1 << coords.z;
                var x = ((coords.x % n) + n) % n;
                bk.bridge.requestTile(this.options.bkKind, coords.z, x, coords.y, id);
                return img;
            }
        });
        bk.layers[k] = new Layer({bkKind: k, attribution: '', maxZoom: 19});
        bk.attributions[k] = c.attributions[k];
    }
    bkSetKind(c.kind);
}

function bkAttribution() {
    // the attribution as text: its own box, not the control's HTML
    var el = document.getElementById('bk-attribution');
    if (el) el.textContent = bk.attributions[bk.kind] || '';
}

function bkTileReady(id, data) {
    var w = bk.tileWaiting[id];
    if (!w) return;
    delete bk.tileWaiting[id];
    if (!data) { w.done(null, w.img); return; }
    w.img.onload = function () { w.done(null, w.img); };
    w.img.onerror = function () { w.done(null, w.img); };
    w.img.src = data;
}

function bkApply(list) {
    bk.quiet++;
    for (var n = 0; n < list.length; ++n) {
        var c = list[n];
        // a command the page cannot carry out leaves the others to be done and answered
        try { bkApplyOne(c); } catch (err) { console.error('map command ' + c.op + ': ' + err); }
    }
    bk.quiet--;
}

function bkApplyOne(c) {
    switch (c.op) {
    case 'view':
        bk.map.setView([c.lat, c.lon], c.zoom, {animate: false});
        if (c.kind !== bk.kind) bkSetKind(c.kind);
        break;
    case 'marker': bkPut(bk.markers, c.i, bkMakeMarker(c.m)); break;
    case 'line': bkPut(bk.lines, c.i, bkMakeLine(c.l)); break;
    case 'poly': bkPut(bk.polys, c.i, bkMakePoly(c.g)); break;
    case 'delMarker': bkDelete(bk.markers, c.i); break;
    case 'delLine': bkDelete(bk.lines, c.i); break;
    case 'delPoly': bkDelete(bk.polys, c.i); break;
    case 'clear': bkClear(bk.markers); bkClear(bk.lines); bkClear(bk.polys); break;
    case 'batch':
        var at = c.at || [bk.markers.length, bk.lines.length, bk.polys.length];
        c.markers.forEach(function (m, k) { bkPut(bk.markers, at[0] + k, m ? bkMakeMarker(m) : null); });
        c.lines.forEach(function (l, k) { bkPut(bk.lines, at[1] + k, l ? bkMakeLine(l) : null); });
        c.polys.forEach(function (g, k) { bkPut(bk.polys, at[2] + k, g ? bkMakePoly(g) : null); });
        break;
    case 'info': bkInfo(c); break;
    case 'tiles': bkTiles(c); break;
    }
}

// The commands of one round trip, then the answer once the page has drawn them.
function bkCommands(seq, json) {
    try { bkApply(JSON.parse(json)); } catch (err) { console.error('map commands: ' + err); }
    if (bk.renderer && bk.renderer._redraw && bk.renderer._redrawRequest) {
        L.Util.cancelAnimFrame(bk.renderer._redrawRequest);
        bk.renderer._redrawRequest = null;
        bk.renderer._redraw();
    }
    // drawn: the answer goes at once (the frame shows it at the next refresh)
    if (bk.bridge) bk.bridge.applied(seq);
}

function bkMapEvents() {
    var m = bk.map;
    function send(kind, ev, button) { var e = bkPoint(ev); e.k = kind; e.b = button; e.i = -1; bkSend(e); }
    m.on('click', function (ev) { send('MapClick', ev, 0); });
    m.on('contextmenu', function (ev) { send('MapClick', ev, 1); });
    m.on('dblclick', function (ev) { send('MapDblClick', ev, 0); });
    m.on('mousemove', function (ev) { send('MapMouseMove', ev, 0); });
    m.on('mouseover', function (ev) { send('MapMouseEnter', ev, 0); });
    m.on('mouseout', function (ev) { send('MapMouseExit', ev, 0); });
    m.on('movestart', function () { if (!bk.quiet) bkSend({k: 'MapMoveStart'}); });
    m.on('moveend zoomend', function (ev) {
        var c = m.getCenter();
        bkSend({k: 'view', lat: c.lat, lon: c.lng, zoom: m.getZoom(), quiet: bk.quiet > 0, end: ev.type});
    });
    document.addEventListener('keydown', function (ev) {
        if (ev.key === 'Enter') bkSend({k: 'KeyEnter'});
        else if (ev.key === 'Escape') bkSend({k: 'KeyEscape'});
    });
}

function bkControls() {
    // the choice of background, and the attribution, as elements of text
    var box = document.createElement('div');
    box.className = 'bk-layers';
    var select = document.createElement('select');
    select.id = 'bk-kind';
    ['Bản đồ đường phố', 'Ảnh vệ tinh'].forEach(function (t, k) {
        var o = document.createElement('option'); o.value = String(k); o.textContent = t; select.appendChild(o);
    });
    select.addEventListener('change', function () { bkSetKind(Number(select.value)); bkSend({k: 'kind', kind: Number(select.value)}); });
    box.appendChild(select);
    L.DomEvent.disableClickPropagation(box);
    document.getElementById('map').appendChild(box);
    var attribution = document.createElement('div');
    attribution.id = 'bk-attribution';
    attribution.style.cssText = 'position:absolute;right:0;bottom:0;z-index:1000;background:rgba(255,255,255,0.8);font:11px sans-serif;padding:0 4px;';
    document.getElementById('map').appendChild(attribution);
}

function brelkoStart() {
    bk.renderer = L.canvas({padding: 0.1, tolerance: 3});
    bk.map = L.map('map', {
        renderer: bk.renderer, preferCanvas: true, zoomControl: true, attributionControl: false,
        fadeAnimation: false, zoomAnimation: false, markerZoomAnimation: false, inertia: false, doubleClickZoom: false,
        minZoom: 1, maxZoom: 19
    }).setView([21.0285, 105.8048], 16);
    bkControls();
    bkMapEvents();
    if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined') return;  // the page alone
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bk.bridge = channel.objects.bridge;
        bk.bridge.commands.connect(bkCommands);
        bk.bridge.tileReady.connect(bkTileReady);
        bk.bridge.ready();
    });
}
