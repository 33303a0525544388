// KML 2.2 and KMZ: the coordinates of placemarks read from any viewer's file;
// point placemarks written with optional joining lines.

#include "datum/exchange/exchange.h"
#include "datum/exchange/xml_support.h"

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

namespace datum::exchange {

using namespace detail;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void addPoint(TLine1& group, double lat, double lon, double ele)
{
    group.B.push_back(lat);
    group.L.push_back(lon);
    group.H.push_back(ele);
}

// One tuple "lon,lat[,height]" (a trailing comma allowed). Two values are a
// point without height (0).
bool readTuple(std::string_view tuple, double& lon, double& lat, double& ele)
{
    std::string_view parts[3];
    int count = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = tuple.find(',', start);
        const std::string_view piece = tuple.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (comma == std::string_view::npos && piece.empty() && count > 0)
            break;
        if (count == 3)
            return false;
        parts[count++] = piece;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    ele = 0.0;
    return count >= 2 && readNumber(parts[0], lon) && readNumber(parts[1], lat)
           && (count == 2 || readNumber(parts[2], ele)) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;
}

// The tuples of a coordinates element: separated by blanks, with blanks
// around a comma tolerated ("106.5, 21.0, 0").
void readCoordinates(XmlInput& input, const pugi::xml_node& node, TLine1& group)
{
    const std::string text = rawTextOf(node);
    const size_t n = text.size();
    size_t i = 0;
    std::string tuple;
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        tuple.clear();
        for (;;) {
            while (i < n && !isBlank(text[i]))
                tuple += text[i++];
            size_t j = i;
            while (j < n && isBlank(text[j]))
                ++j;
            i = j;
            if (j < n && (text[j] == ',' || tuple.back() == ','))
                continue;
            break;
        }
        double lon, lat, ele;
        if (readTuple(tuple, lon, lat, ele))
            addPoint(group, lat, lon, ele);
        else
            input.problem(node, QStringLiteral("bỏ qua bộ tọa độ \"%1\" không đọc được.")
                                    .arg(QString::fromUtf8(tuple.data(), qsizetype(tuple.size()))));
    }
}

// gx:Track: one "lon lat height" per gx:coord.
void readTrack(XmlInput& input, const pugi::xml_node& node, TLine1& group)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || localName(c) != "coord")
            continue;
        const std::string text = rawTextOf(c);
        std::string_view rest = text;
        std::string_view values[4];
        int count = 0;
        for (;;) {
            rest = trimmed(rest);
            if (rest.empty() || count == 4)
                break;
            size_t end = 0;
            while (end < rest.size() && !isBlank(rest[end]))
                ++end;
            values[count++] = rest.substr(0, end);
            rest.remove_prefix(end);
        }
        double lon, lat, ele = 0.0;
        if ((count == 2 || count == 3) && rest.empty() && readNumber(values[0], lon) && readNumber(values[1], lat)
            && (count == 2 || readNumber(values[2], ele)) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0)
            addPoint(group, lat, lon, ele);
        else
            input.problem(c, QStringLiteral("bỏ qua điểm \"%1\" không đọc được.")
                                 .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed()));
    }
}

void readPlacemark(XmlInput& input, const pugi::xml_node& placemark, std::vector<TLine1>& groups)
{
    const QString name = textOf(childNamed(placemark, "name"));
    const QString description = textOf(childNamed(placemark, "description"));
    walkElements(placemark, [&](const pugi::xml_node& e) {
        const std::string_view local = localName(e);
        TLine1 group;
        group.Ten = name;
        group.description = description;
        if (local == "coordinates") {
            const std::string_view owner = localName(e.parent());
            group.kind = owner == "Point" ? TGroupKind::Point : owner == "LinearRing" ? TGroupKind::Ring : TGroupKind::Line;
            if (name.isEmpty() && group.kind == TGroupKind::Point)
                group.Ten = QStringLiteral("Point");
            readCoordinates(input, e, group);
        } else if (local == "Track") {
            group.kind = TGroupKind::Track;
            readTrack(input, e, group);
        } else {
            // Texts, styles and data hold no geometry.
            return local != "name" && local != "description" && local != "ExtendedData" && local != "Style"
                   && local != "StyleMap" && local != "Snippet";
        }
        if (!group.B.empty())
            groups.push_back(std::move(group));
        return false;
    });
}

// --- writing ----------------------------------------------------------------

QString stampText(const QDateTime& stamp)
{
    const QDateTime utc = (stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc()).toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// The height of a coordinate tuple: the text when it is a number, else "0.000".
QString kmlHeight(const QString& height)
{
    const QString h = height.trimmed();
    bool ok = false;
    platform::parseDouble(h, &ok);
    return ok ? h : QStringLiteral("0.000");
}

bool isEndMark(const QString& mark)
{
    const QString m = mark.trimmed().toUpper();
    return m == QLatin1String("E") || m == QLatin1String("END");
}

bool isNodeMark(const QString& mark) { return mark.trimmed().toUpper() == QLatin1String("NUT"); }

class KmlText {
public:
    void line(const QString& indent, const QString& text)
    {
        out_ += indent;
        out_ += text;
        out_ += QLatin1String("\r\n");
    }
    void tabs(int n, const QString& text) { line(QString(n, u'\t'), text); }
    void blanks(int n, const QString& text) { line(QString(n, u' '), text); }

    void openLine(const QString& name)
    {
        blanks(3, QStringLiteral("<Placemark>"));
        tabs(2, QStringLiteral("<name>%1</name>").arg(escapeXml(name)));
        tabs(2, QStringLiteral("<styleUrl>#inline1</styleUrl>"));
        tabs(2, QStringLiteral("<LineString>"));
        tabs(3, QStringLiteral("<tessellate>1</tessellate>"));
        tabs(3, QStringLiteral("<coordinates>"));
    }
    void closeLine(const QString& coordinates)
    {
        line({}, coordinates);
        tabs(3, QStringLiteral("</coordinates>"));
        tabs(2, QStringLiteral("</LineString>"));
        blanks(3, QStringLiteral("</Placemark>"));
    }
    QString take() { return std::move(out_); }

private:
    QString out_;
};

void writeLineStyle(KmlText& k, const QString& id, int width)
{
    k.tabs(1, QStringLiteral("<Style id=\"%1\">").arg(id));
    k.tabs(2, QStringLiteral("<LineStyle>"));
    k.tabs(3, QStringLiteral("<color>ff0000ff</color>"));
    k.tabs(3, QStringLiteral("<width>%1</width>").arg(width));
    k.tabs(2, QStringLiteral("</LineStyle>"));
    k.tabs(2, QStringLiteral("<PolyStyle>"));
    k.tabs(3, QStringLiteral("<fill>0</fill>"));
    k.tabs(2, QStringLiteral("</PolyStyle>"));
    k.tabs(1, QStringLiteral("</Style>"));
}

void writePair(KmlText& k, const char* key, const char* url)
{
    k.tabs(2, QStringLiteral("<Pair>"));
    k.tabs(3, QStringLiteral("<key>%1</key>").arg(QLatin1String(key)));
    k.tabs(3, QStringLiteral("<styleUrl>%1</styleUrl>").arg(QLatin1String(url)));
    k.tabs(2, QStringLiteral("</Pair>"));
}

} // namespace

TExchangeRead readKml(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits)
{
    XmlInput input(bytes, fileName, limits);
    TExchangeRead read;
    walkElements(input.document(), [&](const pugi::xml_node& e) {
        if (localName(e) != "Placemark")
            return true;
        readPlacemark(input, e, read.ListLine1);
        return false;
    });
    read.problems = input.takeProblems();
    return read;
}

TExchangeRead readKmz(const platform::ArchiveReader& archive, const QString& kmzBareName, const QString& fileName,
                      const TReadLimits& limits)
{
    const QString label = fileName.isEmpty() ? kmzBareName + QStringLiteral(".kmz") : fileName;
    for (const QString& member : {QStringLiteral("doc.kml"), kmzBareName + QStringLiteral(".kml")}) {
        if (const auto bytes = archive.readMemberAtMost(member, limits.maxBytes))
            return readKml(*bytes, label + u'/' + member, limits);
    }
    platform::fail(QStringLiteral("Tệp KMZ \"%1\" không có \"doc.kml\" hay \"%2.kml\".").arg(label, kmzBareName));
}

TExchangeRead LoadfileKML(const QString& fn, const TReadLimits& limits)
{
    const QFileInfo info(fn);
    if (info.suffix().compare(QLatin1String("kmz"), Qt::CaseInsensitive) == 0) {
        if (!info.exists())
            platform::fail(QStringLiteral("Không tìm thấy tệp \"%1\".").arg(fn));
        const platform::ZipArchive archive(fn);
        return readKmz(archive, info.completeBaseName(), info.fileName(), limits);
    }
    return readKml(readInputFile(fn, limits), info.fileName(), limits);
}

QByteArray writeKml(const std::vector<TExchangeRow>& rows, const TKmlOptions& options)
{
    const QString stamp = stampText(options.stamp);
    KmlText k;
    k.line({}, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    k.line({}, QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
                              "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">"));
    k.blanks(2, QStringLiteral("<Document>"));
    k.tabs(1, QStringLiteral("<name>%1</name>").arg(escapeXml(options.documentName)));

    k.tabs(1, QStringLiteral("<StyleMap id=\"waypoint\">"));
    writePair(k, "normal", "#waypoint_n");
    writePair(k, "highlight", "#waypoint_h");
    k.tabs(1, QStringLiteral("</StyleMap>"));
    const QString href = QStringLiteral("<href>%1</href>").arg(escapeXml(options.iconUrl));
    k.tabs(1, QStringLiteral("<Style id=\"waypoint_h\">"));
    k.tabs(2, QStringLiteral("<IconStyle>"));
    k.tabs(3, QStringLiteral("<scale>0.8</scale>"));
    k.tabs(3, QStringLiteral("<Icon>"));
    if (options.showIcon)
        k.tabs(4, href);
    k.tabs(3, QStringLiteral("</Icon>"));
    k.tabs(2, QStringLiteral("</IconStyle>"));
    k.tabs(1, QStringLiteral("</Style>"));
    k.tabs(1, QStringLiteral("<Style id=\"waypoint_n\">"));
    k.tabs(2, QStringLiteral("<IconStyle>"));
    k.tabs(3, QStringLiteral("<Icon>"));
    if (options.showIcon)
        k.tabs(4, href);
    k.tabs(3, QStringLiteral("</Icon>"));
    k.tabs(2, QStringLiteral("</IconStyle>"));
    k.tabs(1, QStringLiteral("</Style>"));

    const bool joining = options.join != TKmlJoin::None;
    if (joining) {
        writeLineStyle(k, QStringLiteral("inline"), 1);
        writeLineStyle(k, QStringLiteral("inline0"), 2);
        k.tabs(1, QStringLiteral("<StyleMap id=\"inline1\">"));
        writePair(k, "normal", "#inline0");
        writePair(k, "highlight", "#inline");
        k.tabs(1, QStringLiteral("</StyleMap>"));
    }

    QStringList tuples;  // c(i) of each written row
    tuples.reserve(qsizetype(rows.size()));
    for (const TExchangeRow& r : rows) {
        const QString lat = r.latText.isEmpty() ? coordinateText(r.B) : r.latText.trimmed();
        const QString lon = r.lonText.isEmpty() ? coordinateText(r.L) : r.lonText.trimmed();
        const QString tuple = escapeXml(lon + u',' + lat + u',' + kmlHeight(r.height));
        tuples.append(tuple);
        k.tabs(2, QStringLiteral("<Placemark>"));
        k.tabs(3, QStringLiteral("<name>%1</name>").arg(escapeXml(r.name.trimmed())));
        if (!r.description.isEmpty())
            k.tabs(3, QStringLiteral("<description>%1</description>").arg(escapeXml(r.description)));
        k.tabs(3, QStringLiteral("<TimeStamp><when>%1</when>").arg(stamp));
        k.blanks(9, QStringLiteral("</TimeStamp>"));
        k.tabs(3, QStringLiteral("<styleUrl>#waypoint</styleUrl>"));
        k.tabs(3, QStringLiteral("<Point>"));
        k.tabs(4, QStringLiteral("<coordinates>%1</coordinates>").arg(tuple));
        k.tabs(3, QStringLiteral("</Point>"));
        k.tabs(2, QStringLiteral("</Placemark>"));
    }

    const qsizetype n = tuples.size();
    if (joining && n > 0) {
        if (options.join == TKmlJoin::Line) {
            for (qsizetype i = 1; i < n; ++i) {
                k.openLine(rows[size_t(i - 1)].name.trimmed() + u'_' + rows[size_t(i)].name.trimmed());
                k.closeLine(QString(14, u' ') + tuples[i - 1] + u' ' + tuples[i]);
            }
        } else {
            const QString lineName = QStringLiteral("Duong_noi");
            QString s = QString(10, u' ') + tuples[0];
            k.openLine(lineName);
            if (n == 1)
                k.closeLine(s);
            for (qsizetype i = 1; i < n; ++i) {
                const QString& mark = rows[size_t(i)].mark;
                const bool last = i == n - 1;
                if (last || isEndMark(mark) || isNodeMark(mark)) {
                    s += u' ' + tuples[i];
                    k.closeLine(s);
                    s.clear();
                    if (!last) {
                        k.openLine(lineName);
                        if (isNodeMark(mark))
                            s = QString(10, u' ') + tuples[i];
                    }
                } else if (isEndMark(rows[size_t(i - 1)].mark)) {
                    s = QString(10, u' ') + tuples[i];
                } else {
                    s += u' ' + tuples[i];
                }
            }
        }
    }
    k.blanks(1, QStringLiteral("</Document>"));
    k.line({}, QStringLiteral("</kml>"));
    return QByteArray("\xEF\xBB\xBF") + k.take().toUtf8();
}

void SaveKML(const QString& fn, const std::vector<TExchangeRow>& rows, const TKmlOptions& options)
{
    TKmlOptions o = options;
    if (o.documentName.isEmpty())
        o.documentName = QFileInfo(fn).completeBaseName() + QStringLiteral(".kml");
    QString error;
    if (!platform::writeFileAtomically(fn, writeKml(rows, o), &error))
        platform::fail(QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QFileInfo(fn).fileName(), error));
}

} // namespace datum::exchange
