// GPX 1.1: waypoints, routes and tracks read from any receiver's file; written
// as waypoints or one route with the receiver maker's extensions.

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

// The attribute's text as the file has it, for quoting in messages. A missing attribute gives an
// empty text, so the note then shows lat="" rather than failing.
QString rawAttribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// The point of a wpt, rtept or trkpt element, its attributes taken by name;
// false (with a note) when either coordinate is missing, no number or off the globe.
bool readPoint(XmlInput& input, const pugi::xml_node& node, double& lat, double& lon, double& ele)
{
    // Both coordinates must read as numbers. When lat fails, lon is not tried, so after a false
    // result the outputs may be unset and callers must not use them.
    if (!readNumber(node.attribute("lat").value(), lat) || !readNumber(node.attribute("lon").value(), lon)) {
        input.problem(node, QStringLiteral("bỏ qua điểm có vĩ độ hoặc kinh độ không đọc được (lat=\"%1\", lon=\"%2\").")
                                .arg(rawAttribute(node, "lat"), rawAttribute(node, "lon")));
        return false;
    }
    // The limits themselves are accepted: latitude 90 and longitude -180 pass, latitude 90.5 is
    // reported and dropped.
    if (std::abs(lat) > 90.0 || std::abs(lon) > 180.0) {
        input.problem(node, QStringLiteral("bỏ qua điểm có tọa độ ngoài phạm vi (lat=\"%1\", lon=\"%2\").")
                                .arg(rawAttribute(node, "lat"), rawAttribute(node, "lon")));
        return false;
    }
    // Set before the element is looked for, so a point without a height counts as 0 with no note.
    ele = 0.0;
    if (const pugi::xml_node e = childNamed(node, "ele")) {
        const std::string text = rawTextOf(e);
        // A height that cannot be read never costs the point: the value goes back to 0, whatever
        // the failed read left in it. Only a text that is not blank is reported, since an empty
        // element says no more than a missing one.
        if (!readNumber(text, ele)) {
            ele = 0.0;
            if (!trimmed(text).empty())
                input.problem(e, QStringLiteral("độ cao \"%1\" không đọc được, lấy bằng 0.")
                                     .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed()));
        }
    }
    return true;
}

QString descriptionOf(const pugi::xml_node& node)
{
    // The desc text is preferred; cmt is used only when desc gives nothing, so a file holding both
    // loses its cmt.
    const QString desc = textOf(childNamed(node, "desc"));
    return desc.isEmpty() ? textOf(childNamed(node, "cmt")) : desc;
}

// The three arrays grow together, so index i is the same point in each of them. Latitude goes to
// B, longitude to L.
void addPoint(TLine1& group, double lat, double lon, double ele)
{
    group.B.push_back(lat);
    group.L.push_back(lon);
    group.H.push_back(ele);
}

// Route or track: its name, and every point below it in order (a track's
// segments joined), the points' own names not read.
TLine1 readPath(XmlInput& input, const pugi::xml_node& node, TGroupKind kind, std::string_view pointName)
{
    TLine1 group;
    group.kind = kind;
    group.Ten = textOf(childNamed(node, "name"));
    group.description = descriptionOf(node);
    // The callback's result tells the walk whether to go into an element. Only trkseg is entered,
    // which joins the segments of a track into one list; any other element, such as extensions, is
    // passed over with whatever points it may hold.
    walkElements(node, [&](const pugi::xml_node& e) {
        if (localName(e) != pointName)
            return localName(e) == "trkseg";
        // Left unset because readPoint fills all three before it returns true. A rejected point is
        // left out and the path goes on from its predecessor to its successor.
        double lat, lon, ele;
        if (readPoint(input, e, lat, lon, ele))
            addPoint(group, lat, lon, ele);
        return false;
    });
    // Returned even when no point was accepted, so an empty route or track still gives a group,
    // whereas a rejected waypoint gives none.
    return group;
}

// --- writing ----------------------------------------------------------------

const char* const kGarminExtensions = "http://www.garmin.com/xmlschemas/GpxExtensions/v3";

QString stampText(const QDateTime& stamp)
{
    // An invalid stamp means the current time. The conversion to UTC must come before the
    // formatting, because the Z is only appended as a letter: 07:30 at UTC+7 has to come out as
    // 00:30:00Z.
    const QDateTime utc = (stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc()).toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// A decimal of the schema: sign, digits, point, digits, no exponent.
bool isPlainDecimal(QStringView h)
{
    qsizetype i = 0;
    if (i < h.size() && (h[i] == u'+' || h[i] == u'-'))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "+" and "." do not.
    // For "1e3" the scan stops at the e, short of the end, and the text is refused.
    qsizetype digits = 0;
    // isDigit also accepts the digits of other scripts; the comparison with 0x80 keeps to ASCII.
    while (i < h.size() && h[i].isDigit() && h[i].unicode() < 0x80)
        ++i, ++digits;
    if (i < h.size() && h[i] == u'.') {
        ++i;
        while (i < h.size() && h[i].isDigit() && h[i].unicode() < 0x80)
            ++i, ++digits;
    }
    return digits > 0 && i == h.size();
}

// The height text when it reads as a number other than 0, else empty.
QString gpxHeight(const QString& height)
{
    const QString h = height.trimmed();
    bool ok = false;
    // Zero is left out like an unreadable text, and readPoint takes a missing height as 0, so
    // nothing is lost on reading back. "12.50" keeps its digits as typed; "1.5e2" is written out
    // from its value, 150.
    const double v = platform::parseDouble(h, &ok);
    if (!ok || v == 0.0)
        return {};
    // The schema's decimal has no exponent: such a text is written out in full.
    return isPlainDecimal(h) ? h : platform::formatShortest(v);
}

// The reading of `input`.
TExchangeRead readGpxText(XmlInput& input)
{
    TExchangeRead read;
    input.forEachItem({"wpt", "rte", "trk"}, [&](const pugi::xml_node& e) {
        const std::string_view name = localName(e);
        if (name == "wpt") {
            double lat, lon, ele;
            if (readPoint(input, e, lat, lon, ele)) {
                TLine1 group;
                group.kind = TGroupKind::Waypoint;
                group.Ten = textOf(childNamed(e, "name"));
                group.description = descriptionOf(e);
                addPoint(group, lat, lon, ele);
                read.ListLine1.push_back(std::move(group));
            }
        } else if (name == "rte") {
            read.ListLine1.push_back(readPath(input, e, TGroupKind::Route, "rtept"));
        } else {
            // Only trk is left here, as the list given to forEachItem names just three elements.
            read.ListLine1.push_back(readPath(input, e, TGroupKind::Track, "trkpt"));
        }
    });
    // Taken after the loop, since the notes are made while the items are being read.
    read.problems = input.takeProblems();
    return read;
}

} // namespace

TExchangeRead readGpx(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits)
{
    // Item by item: a file of a million waypoints is never held as one tree.
    XmlInput input(bytes, fileName, limits, XmlReading::Items);
    return readGpxText(input);
}

TExchangeRead LoadfileGPX(const QString& fn, const TReadLimits& limits)
{
    // Item by item through a window: the memory is the points read, not the file.
    try {
        // Opening and reading both stand in the try block, so NotUtf8 may come from either. The
        // groups read until then are dropped with the unfinished result, and the second attempt
        // below starts from the beginning without duplicates. Other failures pass to the caller.
        XmlInput input(fn, QFileInfo(fn).fileName(), limits);
        return readGpxText(input);
    } catch (const XmlInput::NotUtf8&) {
    }
    // Text in another encoding is decoded whole, within the limit.
    checkSize(QFileInfo(fn).size(), QFileInfo(fn).fileName(), limits);
    InputFile file(fn, limits);
    XmlInput input(file.take(), QFileInfo(fn).fileName(), limits, XmlReading::Items);
    return readGpxText(input);
}

namespace {

// The document's lines, the rows fetched one at a time (twice: the bounds first).
void writeGpxLines(XmlLines& x, const TExchangeRowSource& rows, int Id, const TGpxOptions& options)
{
    // An Id of 2 writes all rows as one route; any other value writes them as separate waypoints.
    const bool route = Id == 2;
    // Made once, so the metadata and all points carry the same time even when the current time
    // stands in.
    const QByteArray stamp = stampText(options.stamp).toLatin1();
    // One buffer for every fetch: what is needed from a row must be used or copied before the next
    // one is fetched.
    TExchangeRow r;
    x.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>").end();
    x.raw("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"brelko2019\" version=\"1.1\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">")
        .end();
    x.end();
    x.pad(2).raw("<metadata>").end();
    x.pad(4).raw("<link href=\"").text(options.makerUrl).raw("\">").end();
    x.pad(5).raw("<text>Garmin International</text>").end();
    x.pad(4).raw("</link>").end();
    x.pad(4).raw("<time>").raw(stamp).raw("</time>").end();
    if (rows.count > 0) {
        // Takes the coordinates alone when the source offers that, and otherwise fetches the whole
        // row into r. Rows are fetched again for the points later, so a source must be able to
        // give the same row more than once.
        const auto position = [&](size_t i, double& B, double& L) {
            if (rows.position) {
                rows.position(i, B, L);
            } else {
                rows.row(i, r);
                B = r.B;
                L = r.L;
            }
        };
        double minLat, maxLat, minLon, maxLon;
        // Row 0 seeds both ends of the range, which is why an empty source gets no bounds element
        // at all.
        position(0, minLat, minLon);
        maxLat = minLat;
        maxLon = minLon;
        for (size_t i = 1; i < rows.count; ++i) {
            double B, L;
            position(i, B, L);
            minLat = std::min(minLat, B);
            maxLat = std::max(maxLat, B);
            minLon = std::min(minLon, L);
            maxLon = std::max(maxLon, L);
        }
        const auto bound = [](double v) { return platform::formatFixed(v, 15, 15).toLatin1(); };
        // The box is widened by 0.01 degree on each side: latitudes from 10 to 11 give minlat 9.99
        // and maxlat 11.01, and a single point still gets a box with some extent.
        x.pad(4).raw("<bounds maxlat=\"").raw(bound(maxLat + 0.01)).raw("\" maxlon=\"").raw(bound(maxLon + 0.01));
        x.raw("\" minlat=\"").raw(bound(minLat - 0.01)).raw("\" minlon=\"").raw(bound(minLon - 0.01)).raw("\"/>").end();
    }
    x.pad(2).raw("</metadata>").end();
    x.end();

    // A coordinate supplied as text is written with its own digits; B and L serve only when there
    // is none. The bounds above always come from B and L, so a row with texts needs matching
    // numbers too.
    const auto latOf = [](const TExchangeRow& r) { return r.latText.isEmpty() ? coordinateText(r.B) : r.latText.trimmed(); };
    const auto lonOf = [](const TExchangeRow& r) { return r.lonText.isEmpty() ? coordinateText(r.L) : r.lonText.trimmed(); };
    // The point's lines at `indent` blanks, the inner ones two further in.
    const auto pointLines = [&](const TExchangeRow& r, int indent, const char* element) {
        // The element is opened here but not closed: the caller adds sym and extensions, which the
        // schema places after these children, and then writes the end tag.
        x.pad(indent).raw("<").raw(element).raw(" lat=\"").text(latOf(r)).raw("\" lon=\"").text(lonOf(r)).raw("\">").end();
        if (const QString h = gpxHeight(r.height); !h.isEmpty())
            x.pad(indent + 2).raw("<ele>").raw(h.toLatin1()).raw("</ele>").end();
        x.pad(indent + 2).raw("<time>").raw(stamp).raw("</time>").end();
        x.pad(indent + 2).raw("<name>").text(r.name.trimmed()).raw("</name>").end();
        if (!r.description.isEmpty())
            x.pad(indent + 2).raw("<desc>").text(r.description).raw("</desc>").end();
    };

    if (route) {
        QString name = options.routeName;
        if (name.isEmpty() && rows.count > 0) {
            rows.row(0, r);
            // The first name is copied into the result before the last row overwrites r. Rows A,
            // B, C give "A to C", and a single row A gives "A to A".
            name = r.name.trimmed() + QStringLiteral(" to ");
            rows.row(rows.count - 1, r);
            name += r.name.trimmed();
        }
        x.pad(1).raw("<rte>").end();
        x.pad(4).raw("<name>").text(name).raw("</name>").end();
        x.pad(4).raw("<extensions>").end();
        // The gpxx prefix is declared on each extension element that uses it, because the root
        // declares only the default namespace and xsi.
        x.pad(6).raw("<gpxx:RouteExtension xmlns:gpxx=\"").raw(kGarminExtensions).raw("\">").end();
        x.pad(8).raw("<gpxx:IsAutoNamed>true</gpxx:IsAutoNamed>").end();
        x.pad(8).raw("<gpxx:DisplayColor>Red</gpxx:DisplayColor>").end();
        x.pad(6).raw("</gpxx:RouteExtension>").end();
        x.pad(4).raw("</extensions>").end();
        for (size_t i = 0; i < rows.count; ++i) {
            rows.row(i, r);
            pointLines(r, 3, "rtept");
            x.pad(5).raw("<sym>Waypoint</sym>").end();
            x.pad(5).raw("<extensions>").end();
            x.pad(7).raw("<gpxx:RoutePointExtension xmlns:gpxx=\"").raw(kGarminExtensions).raw("\">").end();
            x.pad(9).raw("<gpxx:Subclass>000000000000FFFFFFFFFFFFFFFFFFFFFFFF</gpxx:Subclass>").end();
            x.pad(7).raw("</gpxx:RoutePointExtension>").end();
            x.pad(5).raw("</extensions>").end();
            x.pad(3).raw("</rtept>").end();
        }
        x.pad(1).raw("</rte>").end();
    } else {
        // Escaped once before the loop, since all waypoints share the symbol; it can then be
        // written raw.
        const QByteArray icon = escapeXml(options.iconUrl).toUtf8();
        for (size_t i = 0; i < rows.count; ++i) {
            rows.row(i, r);
            pointLines(r, 2, "wpt");
            x.pad(4).raw("<sym>").raw(icon).raw("</sym>").end();
            x.pad(4).raw("<extensions>").end();
            x.pad(6).raw("<gpxx:WaypointExtension xmlns:gpxx=\"").raw(kGarminExtensions).raw("\">").end();
            x.pad(8).raw("<gpxx:DisplayMode>SymbolAndName</gpxx:DisplayMode>").end();
            x.pad(6).raw("</gpxx:WaypointExtension>").end();
            x.pad(4).raw("</extensions>").end();
            x.pad(2).raw("</wpt>").end();
            x.end();
        }
    }
    x.raw("</gpx>").end();
}

} // namespace

TExchangeRowSource rowsOf(const std::vector<TExchangeRow>& rows)
{
    // Both functions refer to the caller's vector without copying it, so it must outlive the
    // source and stay unchanged while in use. The second one spares the bounds pass from copying
    // each row's texts.
    return {rows.size(), [&rows](size_t i, TExchangeRow& r) { r = rows[i]; },
            [&rows](size_t i, double& B, double& L) {
                B = rows[i].B;
                L = rows[i].L;
            }};
}

QByteArray writeGpx(const std::vector<TExchangeRow>& rows, int Id, const TGpxOptions& options)
{
    XmlLines x(rows.size() * 400 + 1200);
    writeGpxLines(x, rowsOf(rows), Id, options);
    return x.take();
}

void SaveGPX1(const QString& fn, int Id, const TExchangeRowSource& rows, const TGpxOptions& options)
{
    // The same writer as writeGpx, but its lines go out through writeStreamed, so the document
    // need not be built as one array and rows may come from a source that never holds them all.
    writeStreamed(fn, [&](XmlLines& x) { writeGpxLines(x, rows, Id, options); });
}

void SaveGPX1(const QString& fn, int Id, const std::vector<TExchangeRow>& rows, const TGpxOptions& options)
{
    SaveGPX1(fn, Id, rowsOf(rows), options);
}

} // namespace datum::exchange
