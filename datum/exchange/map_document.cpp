// The web map's KML and GPX documents.

#include "datum/exchange/map_document.h"
#include "datum/exchange/exchange.h"
#include "datum/exchange/xml_support.h"

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <algorithm>

namespace datum::exchange {

using namespace detail;

namespace {

// Turns the polygons, polylines and markers of a map document into KML or GPX bytes and saves them
// to a file. The KML writer goes over the objects twice, first for their styles and then for their
// placemarks, and ties the two together by position. The GPX writer goes over them once and builds
// the body before the header, because the header's bounds and time are known only when the points
// are written. The save functions finish the bytes in memory before they touch the file, and a
// failed write is raised with platform::fail.
const char* const kGarminExtensions = "http://www.garmin.com/xmlschemas/GpxExtensions/v3";

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// The points of a path on one line: four tabs, then " lon,lat,0" for each.
QByteArray pointLine(const std::vector<TMapVertex>& path, bool closed)
{
    QByteArray s("\t\t\t\t");
    // Room for about 40 bytes a vertex, so a long path is not moved again and again as it grows.
    s.reserve(qsizetype(path.size()) * 40 + 8);
    const auto add = [&](const TMapVertex& v) {
        s += ' ';
        s += utf8(MapKmlNumber(v.L));
        s += ',';
        s += utf8(MapKmlNumber(v.B));
        s += ",0";
    };
    for (const TMapVertex& v : path)
        add(v);
    // A LinearRing ends where it starts; a ring drawn open is closed here.
    if (closed && path.size() > 1 && (path.front().B != path.back().B || path.front().L != path.back().L))
        add(path.front());
    return s;
}

QByteArray fixed15(double v) { return platform::formatFixedSignificant(v, 15).toLatin1(); }

// Called at the start of an object, it reports how many were finished before it: with a total of 4
// the callback sees 0, 1, 2, 3. It holds a reference to the callback, so the options must outlive
// it.
struct Progress {
    const TMapProgress& step;
    int total;
    int done = 0;
    void operator()()
    {
        if (step)
            step(done, total);
        ++done;
    }
};

// Turned to UTC first, since the Z at the end is only a literal.
QString stampOf(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z'; }

} // namespace

// KML wants alpha, blue, green, red, and the colour goes in as its hex digits stand, so its low
// byte must be red: 0x0000FF with alpha 255 gives "ff0000ff". Both parts are padded with zeros to
// keep eight digits. A top byte in the colour is cut off, and an alpha beyond 255 wraps, 256
// becoming 00.
QString MapColorToKml(quint32 colour, int alpha)
{
    const quint32 bgr = colour & 0xFFFFFFu;
    return QStringLiteral("%1%2").arg(uint(alpha) & 0xFFu, 2, 16, QLatin1Char('0')).arg(bgr, 6, 16, QLatin1Char('0'));
}

QString MapKmlNumber(double degrees) { return platform::formatGeneral(degrees, 15); }

// Empty titles are numbered "001", "002" and so on. The counter belongs to the caller, so one
// count runs through a document, and titles with text don't advance it.
QString GpxWaypointName(const QString& title, int& unnamed)
{
    QString name = title;
    if (name.isEmpty())
        return QStringLiteral("%1").arg(++unnamed, 3, 10, QLatin1Char('0'));
    // Names of one or two characters keep their ampersand; "A&B" becomes "A+B".
    if (name.size() > 2)
        name.replace(u'&', u'+');
    // The title starts with a backslash and f. What follows the last backslash is kept, and one
    // leading l is dropped: "\f0\lHill" gives "lHill" and then "Hill". The size test keeps a name
    // that is just "l".
    if (name.size() >= 3 && name.startsWith(QLatin1String("\\f"))) {
        name = name.mid(name.lastIndexOf(u'\\') + 1);
        if (name.size() > 1 && name.startsWith(u'l'))
            name.remove(0, 1);
    }
    return name;
}

QByteArray writeMapKml(const TMapDocument& d, const TMapKmlOptions& options)
{
    const int objects = int(d.polygons.size() + d.polylines.size() + d.markers.size());
    // Twice the objects, because each one is counted once for its style and once for its
    // placemark.
    Progress progress{options.progress, 2 * objects};
    size_t points = 0;
    for (const auto& p : d.polygons)
        points += p.path.size() + 1;
    for (const auto& p : d.polylines)
        points += p.path.size();
    // An estimate to save regrowth; the output doesn't depend on it.
    XmlLines x(size_t(objects) * 700 + points * 48 + 1000);
    x.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").end();
    x.raw("<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
          "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">")
        .end();
    x.raw("<Document>").end();
    x.raw("\t<name>").text(options.documentName).raw("</name>").end();

    // Escaped once here, since the same address goes out raw in every polygon's style.
    const QByteArray pushpin = escapeXml(options.pushpinUrl).toUtf8();
    // The style ids are the kind and the position, from 1: Polygon1, Polygon2. The count starts
    // again for each kind, and the prefix keeps the ids apart.
    int i = 0;
    for (const TMapPolygon& p : d.polygons) {
        progress();
        x.raw("\t<Style id=\"Polygon").raw(QByteArray::number(++i)).raw("\">").end();
        x.raw("\t   <IconStyle>").end();
        x.raw("\t \t\t  <scale>1.0</scale>").end();
        x.raw("  \t\t\t<Icon>").end();
        x.raw("  \t  \t\t\t<href>").raw(pushpin).raw("</href>").end();
        x.raw("  \t\t\t</Icon>").end();
        x.raw("\t\t  \t<hotSpot x=\"20\" y=\"2\" xunits=\"pixels\" yunits=\"pixels\"/>").end();
        x.raw("\t   </IconStyle>").end();
        x.raw("    <LineStyle>").end();
        x.raw("      <color>").raw(utf8(MapColorToKml(p.border, p.borderAlpha))).raw("</color>").end();
        x.raw("      <width>").raw(QByteArray::number(p.width)).raw("</width>").end();
        x.raw("\t\t</LineStyle>").end();
        x.raw("\t\t<PolyStyle>").end();
        x.raw("\t\t  \t<color>").raw(utf8(MapColorToKml(p.fill, p.fillAlpha))).raw("</color>").end();
        x.raw("\t\t</PolyStyle>").end();
        x.raw("\t</Style>").end();
    }
    i = 0;
    for (const TMapPolyline& p : d.polylines) {
        progress();
        x.raw("\t<Style id=\"PLine").raw(QByteArray::number(++i)).raw("\">").end();
        x.raw("\t\t<LineStyle>").end();
        x.raw("\t\t\t<color>").raw(utf8(MapColorToKml(p.colour, p.alpha))).raw("</color>").end();
        x.raw("\t\t\t<width>").raw(QByteArray::number(p.width)).raw("</width>").end();
        x.raw("\t\t</LineStyle>").end();
        x.raw("\t</Style>").end();
    }
    i = 0;
    for (const TMapMarker& m : d.markers) {
        progress();
        x.raw("\t<Style id=\"Point").raw(QByteArray::number(++i)).raw("\">").end();
        x.raw("\t\t<IconStyle>").end();
        x.raw("\t\t\t<Icon>").end();
        // Unlike the shared pushpin, each marker brings its own icon address, so it is written
        // with text() and not raw().
        x.raw("\t\t\t\t<href>").text(m.icon).raw("</href>").end();
        x.raw("\t\t\t</Icon>").end();
        x.raw("\t\t</IconStyle>").end();
        x.raw("\t</Style>").end();
    }

    x.raw("\t<Folder>").end();
    // The count starts again so the nth placemark names the nth style. Both passes must go over
    // the same lists in the same order and skip nothing, or objects would take each other's
    // styles.
    i = 0;
    for (const TMapPolygon& p : d.polygons) {
        progress();
        x.raw("\t\t<Placemark>").end();
        x.raw("\t\t\t<description>Polygon</description>").end();
        x.raw("\t\t\t<styleUrl>#Polygon").raw(QByteArray::number(++i)).raw("</styleUrl>").end();
        x.raw("\t\t\t<Polygon>").end();
        x.raw(" \t\t\t <tessellate>1</tessellate>").end();
        x.raw("        <outerBoundaryIs>").end();
        x.raw("           <LinearRing>").end();
        x.raw("              <coordinates>").end();
        // Written as a ring, so a polygon drawn open gets its first point again at the end.
        x.raw(pointLine(p.path, true)).end();
        x.raw("              </coordinates>").end();
        x.raw("           </LinearRing>").end();
        x.raw("        </outerBoundaryIs>").end();
        x.raw("\t\t\t</Polygon>").end();
        x.raw("\t\t</Placemark>").end();
    }
    i = 0;
    for (const TMapPolyline& p : d.polylines) {
        progress();
        x.raw("\t\t<Placemark>").end();
        x.raw("\t\t\t<description>Pline</description>").end();
        x.raw("\t\t\t<styleUrl>#PLine").raw(QByteArray::number(++i)).raw("</styleUrl>").end();
        x.raw("\t\t\t<LineString>").end();
        x.raw("\t\t\t\t<coordinates>").end();
        // A polyline stays as drawn; its ends are not joined.
        x.raw(pointLine(p.path, false)).end();
        x.raw("\t\t\t\t</coordinates>").end();
        x.raw("\t\t\t</LineString>").end();
        x.raw("\t\t</Placemark>").end();
    }
    i = 0;
    for (const TMapMarker& m : d.markers) {
        progress();
        x.raw("\t\t<Placemark>").end();
        x.raw("\t\t\t<name>").text(m.name).raw("</name>").end();
        x.raw("\t\t\t<styleUrl>#Point").raw(QByteArray::number(++i)).raw("</styleUrl>").end();
        x.raw("\t\t\t<Point>").end();
        // The longitude comes first, as KML wants. No end() follows, so the tuple and its closing
        // tag below stay on one line.
        x.raw("\t\t\t\t<coordinates>").raw(utf8(MapKmlNumber(m.L))).raw(",").raw(utf8(MapKmlNumber(m.B)));
        x.raw(",0</coordinates>").end();
        x.raw("\t\t\t</Point>").end();
        x.raw("\t\t</Placemark>").end();
    }
    x.raw("\t</Folder>").end();
    x.raw("</Document>").end();
    x.raw("</kml>").end();
    return x.take();
}

QByteArray writeMapGpx(const TMapDocument& d, const TMapGpxOptions& options)
{
    const int objects = int(d.polygons.size() + d.polylines.size() + d.markers.size());
    // One pass here, so the total is the number of objects, not twice that as in the KML writer.
    Progress progress{options.progress, objects};
    QDateTime clock = (options.start.isValid() ? options.start : QDateTime::currentDateTimeUtc()).toUTC();
    // The bounds start inside out: until a point is written, maxLat is -100 and minLat 1000, which
    // is how the test before the metadata knows there were none.
    double maxLat = -100, maxLon = -100, minLat = 1000, minLon = 1000;
    const auto widen = [&](double B, double L) {
        maxLat = std::max(maxLat, B);
        minLat = std::min(minLat, B);
        maxLon = std::max(maxLon, L);
        minLon = std::min(minLon, L);
    };
    size_t points = 0;
    for (const auto& p : d.polygons)
        points += p.path.size();
    for (const auto& p : d.polylines)
        points += p.path.size();
    // Markers and tracks go into a writer of their own, as the header that stands before them
    // needs the bounds and the clock they leave behind.
    XmlLines body(d.markers.size() * 420 + points * 80 + size_t(objects) * 400 + 100);
    const auto lat = [](double B) { return fixed15(B); };
    const auto lon = [](double L) { return coordinateText(L).toLatin1(); };

    int unnamed = 0;
    for (const TMapMarker& m : d.markers) {
        // Counted before the test below, so a skipped marker still moves the progress on.
        progress();
        // A receiver takes a point at 0 for one never placed.
        if (m.B == 0 || m.L == 0)
            continue;
        // Skipped markers reach neither the clock nor the unnamed count. Written ones are a second
        // apart: from a start of 08:00:00 the first is stamped 08:00:01 and the second 08:00:02.
        clock = clock.addSecs(1);
        // Called for written points alone, so a skipped marker can't stretch the bounds.
        widen(m.B, m.L);
        body.end();
        body.raw("  <wpt lat=\"").raw(lat(m.B)).raw("\" lon=\"").raw(lon(m.L)).raw("\">").end();
        body.raw("    <time>").raw(stampOf(clock).toLatin1()).raw("</time>").end();
        body.raw("    <name>").text(GpxWaypointName(m.name, unnamed)).raw("</name>").end();
        body.raw("    <sym>Waypoint</sym>").end();
        body.raw("    <extensions>").end();
        body.raw("      <gpxx:WaypointExtension xmlns:gpxx=\"").raw(kGarminExtensions).raw("\">").end();
        body.raw("        <gpxx:DisplayMode>SymbolAndName</gpxx:DisplayMode>").end();
        body.raw("      </gpxx:WaypointExtension>").end();
        body.raw("    </extensions>").end();
        body.raw("  </wpt>").end();
    }
    int tracks = 0;
    // Polygons and polylines both go out as tracks through this lambda and share its numbering:
    // two polygons and one polyline become Track1, Track2 and Track3. An empty path counts as
    // progress but takes no number.
    const auto track = [&](const std::vector<TMapVertex>& path, const QString& colour) {
        progress();
        // A track without a point is no track to a receiver.
        if (path.empty())
            return;
        body.end();
        body.raw(" <trk>").end();
        body.raw("    <name>Track").raw(QByteArray::number(++tracks)).raw("</name>").end();
        body.raw("    <extensions>").end();
        body.raw("      <gpxx:TrackExtension xmlns:gpxx=\"").raw(kGarminExtensions).raw("\">").end();
        // Here the colour is a name kept with the object, not the KML colour value; an object
        // without one is shown in black.
        body.raw("        <gpxx:DisplayColor>").text(colour.isEmpty() ? QStringLiteral("Black") : colour)
            .raw("</gpxx:DisplayColor>").end();
        body.raw("      </gpxx:TrackExtension>").end();
        body.raw("    </extensions>").end();
        body.raw("    <trkseg>").end();
        // Track points carry no time, so the clock stays at the last marker's stamp.
        for (const TMapVertex& v : path) {
            widen(v.B, v.L);
            body.raw("       <trkpt lat=\"").raw(lat(v.B)).raw("\" lon=\"").raw(lon(v.L)).raw("\"/>").end();
        }
        body.raw("    </trkseg>").end();
        body.raw("  </trk>").end();
    };
    // Polygons go first and so take the lower track numbers.
    for (const TMapPolygon& p : d.polygons)
        track(p.path, p.garminColor);
    for (const TMapPolyline& p : d.polylines)
        track(p.path, p.garminColor);
    body.end();
    // Closes the root element that is opened in x below; the two texts are a whole document only
    // when joined.
    body.raw("</gpx>").end();

    XmlLines x(1200);
    x.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>").end();
    x.raw("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"brelko2019\" version=\"1.1\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">")
        .end();
    x.end();
    // Bounds only of what was written: with no point there are none to give.
    if (maxLat >= minLat && maxLat != 0 && maxLon != 0 && minLat != 0 && minLon != 0) {
        x.raw("  <metadata>").end();
        x.raw("    <link href=\"").text(options.makerUrl).raw("\">").end();
        x.raw("     <text>Garmin International</text>").end();
        x.raw("    </link>").end();
        // The clock now stands at the last marker written, or at the start when there was none.
        x.raw("    <time>").raw(stampOf(clock).toLatin1()).raw("</time>").end();
        x.raw("    <bounds maxlat=\"").raw(lat(maxLat)).raw("\" maxlon=\"").raw(lon(maxLon)).raw("\" minlat=\"");
        x.raw(lat(minLat)).raw("\" minlon=\"").raw(lon(minLon)).raw("\"/>").end();
        x.raw("  </metadata>").end();
    }
    // The header was made last but goes first, so the mark at its start becomes the mark of the
    // whole file.
    QByteArray out = x.take();
    QByteArray rest = body.take();
    out += rest.mid(3);  // the body's own byte-order mark
    return out;
}

void SaveMapKml(const QString& fn, const TMapDocument& document, const TMapKmlOptions& options)
{
    TMapKmlOptions o = options;
    // The default name keeps the suffix: "area.kml" is named "area.kml". The change is made on a
    // copy of the options.
    if (o.documentName.isEmpty())
        o.documentName = QFileInfo(fn).fileName();
    const QByteArray bytes = writeMapKml(document, o);
    QString error;
    // The file is written in one step from finished bytes, and the reason for a failure is passed
    // on in the message.
    if (!platform::writeFileAtomically(fn, bytes, &error))
        platform::fail(QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QFileInfo(fn).fileName(), error));
}

// Has no name to fill in, as the GPX options are used as given; the rest follows SaveMapKml.
void SaveMapGpx(const QString& fn, const TMapDocument& document, const TMapGpxOptions& options)
{
    const QByteArray bytes = writeMapGpx(document, options);
    QString error;
    if (!platform::writeFileAtomically(fn, bytes, &error))
        platform::fail(QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QFileInfo(fn).fileName(), error));
}

} // namespace datum::exchange
