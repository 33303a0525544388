// GPX 1.1: waypoints, routes and tracks read from any receiver's file; written
// as waypoints or one route with the receiver maker's extensions.

#include "datum/exchange/exchange.h"
#include "datum/exchange/xml_support.h"

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace datum::exchange {

using namespace detail;

namespace {

QString rawAttribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// The point of a wpt, rtept or trkpt element, its attributes taken by name;
// false (with a note) when either coordinate is missing, no number or off the globe.
bool readPoint(XmlInput& input, const pugi::xml_node& node, double& lat, double& lon, double& ele)
{
    if (!readNumber(node.attribute("lat").value(), lat) || !readNumber(node.attribute("lon").value(), lon)) {
        input.problem(node, QStringLiteral("bỏ qua điểm có vĩ độ hoặc kinh độ không đọc được (lat=\"%1\", lon=\"%2\").")
                                .arg(rawAttribute(node, "lat"), rawAttribute(node, "lon")));
        return false;
    }
    if (std::abs(lat) > 90.0 || std::abs(lon) > 180.0) {
        input.problem(node, QStringLiteral("bỏ qua điểm có tọa độ ngoài phạm vi (lat=\"%1\", lon=\"%2\").")
                                .arg(rawAttribute(node, "lat"), rawAttribute(node, "lon")));
        return false;
    }
    ele = 0.0;
    if (const pugi::xml_node e = childNamed(node, "ele")) {
        const std::string text = rawTextOf(e);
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
    const QString desc = textOf(childNamed(node, "desc"));
    return desc.isEmpty() ? textOf(childNamed(node, "cmt")) : desc;
}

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
    walkElements(node, [&](const pugi::xml_node& e) {
        if (localName(e) != pointName)
            return localName(e) == "trkseg";
        double lat, lon, ele;
        if (readPoint(input, e, lat, lon, ele))
            addPoint(group, lat, lon, ele);
        return false;
    });
    return group;
}

// --- writing ----------------------------------------------------------------

const char* const kGarminExtensions = "http://www.garmin.com/xmlschemas/GpxExtensions/v3";

QString stampText(const QDateTime& stamp)
{
    const QDateTime utc = (stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc()).toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// The height text when it reads as a number other than 0, else empty.
QString gpxHeight(const QString& height)
{
    const QString h = height.trimmed();
    bool ok = false;
    const double v = platform::parseDouble(h, &ok);
    if (!ok || v == 0.0)
        return {};
    // The schema's decimal has no exponent: such a text is written out in full.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return plain.match(h).hasMatch() ? h : platform::formatShortest(v);
}

} // namespace

TExchangeRead readGpx(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits)
{
    XmlInput input(bytes, fileName, limits);
    TExchangeRead read;
    walkElements(input.document(), [&](const pugi::xml_node& e) {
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
            return false;
        }
        if (name == "rte") {
            read.ListLine1.push_back(readPath(input, e, TGroupKind::Route, "rtept"));
            return false;
        }
        if (name == "trk") {
            read.ListLine1.push_back(readPath(input, e, TGroupKind::Track, "trkpt"));
            return false;
        }
        return true;
    });
    read.problems = input.takeProblems();
    return read;
}

TExchangeRead LoadfileGPX(const QString& fn, const TReadLimits& limits)
{
    return readGpx(readInputFile(fn, limits), QFileInfo(fn).fileName(), limits);
}

QByteArray writeGpx(const std::vector<TExchangeRow>& rows, int Id, const TGpxOptions& options)
{
    const bool route = Id == 2;
    const QString stamp = stampText(options.stamp);
    QString out;
    out.reserve(qsizetype(rows.size()) * 600 + 1200);
    const auto line = [&out](int blanks, const QString& text) {
        out += QString(blanks, u' ');
        out += text;
        out += QLatin1String("\r\n");
    };
    line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"));
    line(0, QStringLiteral("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"brelko2019\" version=\"1.1\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                           "http://www.topografix.com/GPX/1/1/gpx.xsd\">"));
    line(0, {});
    line(2, QStringLiteral("<metadata>"));
    line(4, QStringLiteral("<link href=\"%1\">").arg(escapeXml(options.makerUrl)));
    line(5, QStringLiteral("<text>Garmin International</text>"));
    line(4, QStringLiteral("</link>"));
    line(4, QStringLiteral("<time>%1</time>").arg(stamp));
    if (!rows.empty()) {
        double minLat = rows[0].B, maxLat = rows[0].B, minLon = rows[0].L, maxLon = rows[0].L;
        for (const TExchangeRow& r : rows) {
            minLat = std::min(minLat, r.B);
            maxLat = std::max(maxLat, r.B);
            minLon = std::min(minLon, r.L);
            maxLon = std::max(maxLon, r.L);
        }
        const auto bound = [](double v) { return platform::formatFixed(v, 15, 15); };
        line(4, QStringLiteral("<bounds maxlat=\"%1\" maxlon=\"%2\" minlat=\"%3\" minlon=\"%4\"/>")
                    .arg(bound(maxLat + 0.01), bound(maxLon + 0.01), bound(minLat - 0.01), bound(minLon - 0.01)));
    }
    line(2, QStringLiteral("</metadata>"));
    line(0, {});

    const auto latOf = [](const TExchangeRow& r) { return r.latText.isEmpty() ? coordinateText(r.B) : r.latText.trimmed(); };
    const auto lonOf = [](const TExchangeRow& r) { return r.lonText.isEmpty() ? coordinateText(r.L) : r.lonText.trimmed(); };
    const QString extensionsNamespace = QString::fromLatin1(kGarminExtensions);

    if (route) {
        QString name = options.routeName;
        if (name.isEmpty() && !rows.empty())
            name = rows.front().name.trimmed() + QStringLiteral(" to ") + rows.back().name.trimmed();
        line(1, QStringLiteral("<rte>"));
        line(4, QStringLiteral("<name>%1</name>").arg(escapeXml(name)));
        line(4, QStringLiteral("<extensions>"));
        line(6, QStringLiteral("<gpxx:RouteExtension xmlns:gpxx=\"%1\">").arg(extensionsNamespace));
        line(8, QStringLiteral("<gpxx:IsAutoNamed>true</gpxx:IsAutoNamed>"));
        line(8, QStringLiteral("<gpxx:DisplayColor>Red</gpxx:DisplayColor>"));
        line(6, QStringLiteral("</gpxx:RouteExtension>"));
        line(4, QStringLiteral("</extensions>"));
        for (const TExchangeRow& r : rows) {
            line(3, QStringLiteral("<rtept lat=\"%1\" lon=\"%2\">").arg(escapeXml(latOf(r)), escapeXml(lonOf(r))));
            if (const QString h = gpxHeight(r.height); !h.isEmpty())
                line(5, QStringLiteral("<ele>%1</ele>").arg(h));
            line(5, QStringLiteral("<time>%1</time>").arg(stamp));
            line(5, QStringLiteral("<name>%1</name>").arg(escapeXml(r.name.trimmed())));
            if (!r.description.isEmpty())
                line(5, QStringLiteral("<desc>%1</desc>").arg(escapeXml(r.description)));
            line(5, QStringLiteral("<sym>Waypoint</sym>"));
            line(5, QStringLiteral("<extensions>"));
            line(7, QStringLiteral("<gpxx:RoutePointExtension xmlns:gpxx=\"%1\">").arg(extensionsNamespace));
            line(9, QStringLiteral("<gpxx:Subclass>000000000000FFFFFFFFFFFFFFFFFFFFFFFF</gpxx:Subclass>"));
            line(7, QStringLiteral("</gpxx:RoutePointExtension>"));
            line(5, QStringLiteral("</extensions>"));
            line(3, QStringLiteral("</rtept>"));
        }
        line(1, QStringLiteral("</rte>"));
    } else {
        for (const TExchangeRow& r : rows) {
            line(2, QStringLiteral("<wpt lat=\"%1\" lon=\"%2\">").arg(escapeXml(latOf(r)), escapeXml(lonOf(r))));
            if (const QString h = gpxHeight(r.height); !h.isEmpty())
                line(4, QStringLiteral("<ele>%1</ele>").arg(h));
            line(4, QStringLiteral("<time>%1</time>").arg(stamp));
            line(4, QStringLiteral("<name>%1</name>").arg(escapeXml(r.name.trimmed())));
            if (!r.description.isEmpty())
                line(4, QStringLiteral("<desc>%1</desc>").arg(escapeXml(r.description)));
            line(4, QStringLiteral("<sym>%1</sym>").arg(escapeXml(options.iconUrl)));
            line(4, QStringLiteral("<extensions>"));
            line(6, QStringLiteral("<gpxx:WaypointExtension xmlns:gpxx=\"%1\">").arg(extensionsNamespace));
            line(8, QStringLiteral("<gpxx:DisplayMode>SymbolAndName</gpxx:DisplayMode>"));
            line(6, QStringLiteral("</gpxx:WaypointExtension>"));
            line(4, QStringLiteral("</extensions>"));
            line(2, QStringLiteral("</wpt>"));
            line(0, {});
        }
    }
    line(0, QStringLiteral("</gpx>"));
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

void SaveGPX1(const QString& fn, int Id, const std::vector<TExchangeRow>& rows, const TGpxOptions& options)
{
    QString error;
    if (!platform::writeFileAtomically(fn, writeGpx(rows, Id, options), &error))
        platform::fail(QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QFileInfo(fn).fileName(), error));
}

} // namespace datum::exchange
