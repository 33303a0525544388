// KML 2.2 and KMZ: the coordinates of placemarks read from any viewer's file;
// point placemarks written with optional joining lines.

#include "datum/exchange/exchange.h"
#include "datum/exchange/read_pages.h"
#include "datum/exchange/xml_support.h"

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

namespace datum::exchange {

using namespace detail;

namespace {

// Reads placemark geometry out of KML text and KMZ members into TLine1 groups, and writes table
// rows back as KML. All reading goes through readKmlText: it takes one Placemark or NetworkLink at
// a time, readPlacemark walks the element, and readCoordinates or readTrack fills a group. A tuple
// that can't be read becomes a problem noted on the XmlInput and reading goes on, so the problems
// are taken after the last item. All writing goes through writeKmlLines, which asks the row source
// for rows by index, once for the points and again for the joining lines, and puts the styles
// before both.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// B, L and H are parallel lists: the same index in the three is one point, so they must grow
// together. The latitude comes first here, while KML text has the longitude first.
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
        // With no comma left, npos is passed as the length, so the piece is the rest of the tuple.
        const std::string_view piece = tuple.substr(start, comma == std::string_view::npos ? comma : comma - start);
        // The empty piece after a trailing comma is dropped: "106.5,21.0," ends here with count 2.
        // This test has to come before the count of 3 is checked, or "106.5,21.0,0," would be
        // refused for its last comma. An empty tuple has count 0, goes on as one empty piece and
        // fails below.
        if (comma == std::string_view::npos && piece.empty() && count > 0)
            break;
        // A fourth value refuses the tuple, and is caught before it could be stored past the end
        // of parts.
        if (count == 3)
            return false;
        parts[count++] = piece;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // The height is set first because a tuple of two values leaves parts[2] unread. The outputs
    // count only when the result is true, since a failure may come after lon was already read. The
    // range test also catches some swapped pairs: "21.0,106.5" has latitude 106.5 and is refused.
    ele = 0.0;
    return count >= 2 && readNumber(parts[0], lon) && readNumber(parts[1], lat)
           && (count == 2 || readNumber(parts[2], ele)) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;
}

// The next tuple of `text` from `i`, as [from, to): tuples are separated by
// blanks, and blanks around a comma stay inside the tuple ("106.5, 21.0, 0").
// False when only blanks are left.
bool nextTuple(std::string_view text, size_t& i, size_t& from, size_t& to)
{
    const size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    if (i >= n)
        return false;
    // text[i] is not blank here, so the tuple holds at least one character and text[to - 1] below
    // is a valid index.
    from = i;
    for (;;) {
        while (i < n && !isBlank(text[i]))
            ++i;
        to = i;
        // Looks past the blanks to the next character while `to` stays at the end of the run, so
        // trailing blanks are left out of the tuple if it ends here.
        size_t j = i;
        while (j < n && isBlank(text[j]))
            ++j;
        i = j;
        // A comma on either side of the blanks means the tuple goes on. In "106.5, 21.0, 0 107,22"
        // the runs "106.5," and "21.0," end in a comma and continue; "0" is followed by "1", so
        // the tuple is [0, 14) and i already stands on "107,22". At the end of the text the tuple
        // is returned as it is, and the next call gives false.
        if (j < n && (text[j] == ',' || text[to - 1] == ','))
            continue;
        return true;
    }
}

// The tuples of a coordinates element, read where the parser holds the text
// (only a text in pieces is joined first). The tuples are counted before
// they are read, so a long line's lists are made once at their size.
void readCoordinates(XmlInput& input, const pugi::xml_node& node, TLine1& group)
{
    // Declared outside the branch because text may be a view of it for the rest of the function.
    std::string joined;
    std::string_view text;
    const pugi::xml_node first = node.first_child();
    bool own = false;
    // A single text or CDATA child is read in place, without a copy. With several children, such
    // as text broken by a comment, no one value holds it all.
    if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        text = first.value();
        // The flag stays false for joined text, so that string's memory is not handed to
        // PagesBehind below.
        own = input.ownsTexts();
    } else {
        joined = rawTextOf(node);
        text = joined;
    }
    size_t count = 0, from = 0, to = 0;
    for (size_t i = 0; nextTuple(text, i, from, to);)
        ++count;
    // The counted tuples include those that may be refused later, so the reserve can be a little
    // large but not too small.
    group.B.reserve(group.B.size() + count);
    group.L.reserve(group.L.size() + count);
    group.H.reserve(group.H.size() + count);
    // A text read once: what is read of a long line goes back as its points fill.
    PagesBehind behind(own ? text.data() : nullptr);
    for (size_t i = 0;;) {
        // Called before the next tuple is looked for: i is then the start of unread text, and the
        // previous tuple is finished with, including its use in a problem message.
        behind.passed(text.data() + i);
        if (!nextTuple(text, i, from, to))
            break;
        // The blanks around its commas are trimmed from each value.
        const std::string_view tuple = text.substr(from, to - from);
        // Not set until readTuple succeeds, so they are used only inside the branch below.
        double lon, lat, ele;
        if (readTuple(tuple, lon, lat, ele)) {
            addPoint(group, lat, lon, ele);
            continue;
        }
        std::string shown;  // the tuple as the message names it: without its blanks
        for (const char c : tuple)
            if (!isBlank(c))
                shown += c;
        // One bad tuple costs one point: the loop goes on, and the line keeps the points on both
        // sides of the gap.
        input.problem(node, QStringLiteral("bỏ qua bộ tọa độ \"%1\" không đọc được.")
                                .arg(QString::fromUtf8(shown.data(), qsizetype(shown.size()))));
    }
}

// gx:Track: one "lon lat height" per gx:coord.
void readTrack(XmlInput& input, const pugi::xml_node& node, TLine1& group)
{
    // Looks at direct children alone and compares the local name; other children of the track,
    // such as its times, are passed over without a message.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || localName(c) != "coord")
            continue;
        const std::string text = rawTextOf(c);
        std::string_view rest = text;
        // One slot more than a point can use, so a fourth value is seen and the entry refused
        // instead of being cut to three.
        std::string_view values[4];
        int count = 0;
        for (;;) {
            // Trimmed before the test for empty, so blanks at the end of the text don't count as a
            // value.
            rest = trimmed(rest);
            if (rest.empty() || count == 4)
                break;
            size_t end = 0;
            while (end < rest.size() && !isBlank(rest[end]))
                ++end;
            values[count++] = rest.substr(0, end);
            rest.remove_prefix(end);
        }
        // With two values ele keeps its 0. "106.5 21.0 12" gives longitude 106.5, latitude 21.0
        // and height 12, in the same order as a coordinates tuple but split at blanks.
        double lon, lat, ele = 0.0;
        if ((count == 2 || count == 3) && rest.empty() && readNumber(values[0], lon) && readNumber(values[1], lat)
            && (count == 2 || readNumber(values[2], ele)) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0)
            addPoint(group, lat, lon, ele);
        else
            input.problem(c, QStringLiteral("bỏ qua điểm \"%1\" không đọc được.")
                                 .arg(QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed()));
    }
}

// Makes one group for each geometry element that gives a point, so a placemark with several
// geometries, or a polygon with inner rings, gives several groups with the same name and
// description.
void readPlacemark(XmlInput& input, const pugi::xml_node& placemark, std::vector<TLine1>& groups)
{
    const QString name = textOf(childNamed(placemark, "name"));
    const QString description = textOf(childNamed(placemark, "description"));
    // The lambda's result tells the walk whether to go into the element's children. Geometry
    // elements answer false, as they are read in full here.
    walkElements(placemark, [&](const pugi::xml_node& e) {
        const std::string_view local = localName(e);
        TLine1 group;
        group.Ten = name;
        group.description = description;
        if (local == "coordinates") {
            const std::string_view owner = localName(e.parent());
            // The kind comes from the parent element, since coordinates look alike in all of them.
            // A parent that is neither Point nor LinearRing is taken as a line.
            group.kind = owner == "Point" ? TGroupKind::Point : owner == "LinearRing" ? TGroupKind::Ring : TGroupKind::Line;
            // A point without a name gets a stand-by one; unnamed lines, rings and tracks keep the
            // empty name.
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
        // An element whose tuples were all refused, or that had none, adds no group; its problems
        // are already noted on the input.
        if (!group.B.empty())
            groups.push_back(std::move(group));
        return false;
    });
}

// --- writing ----------------------------------------------------------------

QString stampText(const QDateTime& stamp)
{
    // The text ends in a literal Z, so the time must be UTC before it is formatted: 10:00 at UTC+7
    // is written as 03:00:00Z. An invalid stamp means now.
    const QDateTime utc = (stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc()).toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// The height of a coordinate tuple: the text when it is a number, else "0.000".
QString kmlHeight(const QString& height)
{
    // Parsing is just the test; the text itself is returned, so " 12.50 " becomes "12.50" and
    // keeps its digits, while "abc" gives "0.000".
    const QString h = height.trimmed();
    bool ok = false;
    platform::parseDouble(h, &ok);
    return ok ? h : QStringLiteral("0.000");
}

// Blanks and case are ignored, so " end " counts. In a joined line, a row with this mark is the
// last point of its line, and the next row starts a new one.
bool isEndMark(const QString& mark)
{
    const QString m = mark.trimmed().toUpper();
    return m == QLatin1String("E") || m == QLatin1String("END");
}

// A row with this mark ends one joined line and also starts the next, so the two lines share its
// point.
bool isNodeMark(const QString& mark) { return mark.trimmed().toUpper() == QLatin1String("NUT"); }

// Stops inside the coordinates element: the caller writes the tuples and must then call closeLine.
// The style it points to, inline1, is written by writeKmlLines when joining is on.
void openLine(XmlLines& x, const QString& name)
{
    x.pad(3).raw("<Placemark>").end();
    x.pad(2, '\t').raw("<name>").text(name).raw("</name>").end();
    x.pad(2, '\t').raw("<styleUrl>#inline1</styleUrl>").end();
    x.pad(2, '\t').raw("<LineString>").end();
    x.pad(3, '\t').raw("<tessellate>1</tessellate>").end();
    x.pad(3, '\t').raw("<coordinates>").end();
}

// Ends the coordinates line and the placemark.
void closeLine(XmlLines& x)
{
    x.end();
    x.pad(3, '\t').raw("</coordinates>").end();
    x.pad(2, '\t').raw("</LineString>").end();
    x.pad(3).raw("</Placemark>").end();
}

// For a line whose tuples are all known at once; the other overload ends a line written piece by
// piece.
void closeLine(XmlLines& x, const QByteArray& coordinates)
{
    x.raw(coordinates);
    closeLine(x);
}

// The id and width go out unescaped, so they must be plain literals as in the calls below. KML
// colours are alpha, blue, green, red: ff0000ff is opaque red.
void writeLineStyle(XmlLines& x, const char* id, const char* width)
{
    x.pad(1, '\t').raw("<Style id=\"").raw(id).raw("\">").end();
    x.pad(2, '\t').raw("<LineStyle>").end();
    x.pad(3, '\t').raw("<color>ff0000ff</color>").end();
    x.pad(3, '\t').raw("<width>").raw(width).raw("</width>").end();
    x.pad(2, '\t').raw("</LineStyle>").end();
    x.pad(2, '\t').raw("<PolyStyle>").end();
    x.pad(3, '\t').raw("<fill>0</fill>").end();
    x.pad(2, '\t').raw("</PolyStyle>").end();
    x.pad(1, '\t').raw("</Style>").end();
}

// One state of a StyleMap. The url is a "#id" reference to a Style in the same document and goes
// out unescaped.
void writePair(XmlLines& x, const char* key, const char* url)
{
    x.pad(2, '\t').raw("<Pair>").end();
    x.pad(3, '\t').raw("<key>").raw(key).raw("</key>").end();
    x.pad(3, '\t').raw("<styleUrl>").raw(url).raw("</styleUrl>").end();
    x.pad(2, '\t').raw("</Pair>").end();
}

// The href must already be escaped. A null one leaves out the address but still writes the Icon
// element, so the style states an icon without an image.
void writeIconStyle(XmlLines& x, const char* id, bool scaled, const QByteArray* href)
{
    x.pad(1, '\t').raw("<Style id=\"").raw(id).raw("\">").end();
    x.pad(2, '\t').raw("<IconStyle>").end();
    if (scaled)
        x.pad(3, '\t').raw("<scale>0.8</scale>").end();
    x.pad(3, '\t').raw("<Icon>").end();
    if (href)
        x.pad(4, '\t').raw("<href>").raw(*href).raw("</href>").end();
    x.pad(3, '\t').raw("</Icon>").end();
    x.pad(2, '\t').raw("</IconStyle>").end();
    x.pad(1, '\t').raw("</Style>").end();
}

// The reading of `input`. `links` (when given) takes the network links' addresses, as written.
TExchangeRead readKmlText(XmlInput& input, const QString& fileName, QStringList* links = nullptr)
{
    // Placemark by placemark: a big file is never held as one tree.
    TExchangeRead read;
    // Links are gathered as written, and what happens to them is decided after the last item.
    QStringList found;
    input.forEachItem({"Placemark", "NetworkLink"}, [&](const pugi::xml_node& e) {
        if (localName(e) != "NetworkLink") {
            readPlacemark(input, e, read.ListLine1);
            return;
        }
        // Older KML files keep the address under Url instead of Link.
        auto link = childNamed(e, "Link");
        if (!link)
            link = childNamed(e, "Url");
        const QString href = textOf(childNamed(link, "href"));
        if (!href.isEmpty())
            found.push_back(href);
    });
    // The problems gather on the input while the items are read, so they can be taken only after
    // forEachItem has returned.
    read.problems = input.takeProblems();
    // A caller that passes `links` gets them to follow; otherwise there is no archive to look in,
    // and each link becomes a problem naming its address.
    if (links)
        *links = found;
    else
        for (const QString& href : found)
            read.problems.push_back(
                QStringLiteral("%1: bỏ qua liên kết \"%2\": chỉ liên kết trong tệp KMZ được đọc.").arg(fileName, href.trimmed()));
    return read;
}

} // namespace

// Passes no link list, so network links in a lone KML text end up among the problems.
TExchangeRead readKml(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits)
{
    XmlInput input(bytes, fileName, limits, XmlReading::Items);
    return readKmlText(input, fileName);
}

TExchangeRead readKmz(const platform::ArchiveReader& archive, const QString& kmzBareName, const QString& fileName,
                      const TReadLimits& limits)
{
    // The name shown in messages; an archive without a file name is called after its bare name,
    // "area" giving "area.kmz".
    const QString label = fileName.isEmpty() ? kmzBareName + QStringLiteral(".kmz") : fileName;
    TExchangeRead all;
    QStringList problems;
    // Run for a member's bytes. The addresses it returns tell readKmzMembers what that member
    // links to.
    readKmzMembers(archive, kmzBareName, label, limits, problems, [&](QByteArray&& bytes, const QString& member, bool) {
        QStringList links;
        // Problems name the member inside the archive, as in "area.kmz/doc.kml".
        const QString name = label + u'/' + member;
        XmlInput input(std::move(bytes), name, limits, XmlReading::Items);
        TExchangeRead part = readKmlText(input, name, &links);
        for (TLine1& g : part.ListLine1)
            all.ListLine1.push_back(std::move(g));
        all.problems += part.problems;
        return links;
    });
    // Problems with the archive's members as such come after those found inside them.
    all.problems += problems;
    return all;
}

TExchangeRead LoadfileKML(const QString& fn, const TReadLimits& limits)
{
    const QFileInfo info(fn);
    // The suffix alone, in any case, decides between archive and plain text; the content is not
    // looked at.
    if (info.suffix().compare(QLatin1String("kmz"), Qt::CaseInsensitive) == 0) {
        // Checked before the archive is opened, so a missing file gets its own message.
        if (!info.exists())
            platform::fail(QStringLiteral("Không tìm thấy tệp \"%1\".").arg(fn));
        const platform::ZipArchive archive(fn);
        return readKmz(archive, info.completeBaseName(), info.fileName(), limits);
    }
    InputFile file(fn, limits);
    XmlInput input(file.take(), info.fileName(), limits, XmlReading::Items);
    return readKmlText(input, info.fileName());
}

namespace {

// "lon,lat,height" of a row, escaped.
QByteArray tupleOf(const TExchangeRow& r)
{
    // A row's own text wins over its number, so the digits given there reach the file unchanged;
    // the number is formatted only when there is no text.
    const QString lat = r.latText.isEmpty() ? coordinateText(r.B) : r.latText.trimmed();
    const QString lon = r.lonText.isEmpty() ? coordinateText(r.L) : r.lonText.trimmed();
    return escapeXml(lon + u',' + lat + u',' + kmlHeight(r.height)).toUtf8();
}

// The document's lines: the rows fetched one at a time, the placemarks first,
// then (a second pass) the joining lines, each written as it is made.
void writeKmlLines(XmlLines& x, const TExchangeRowSource& rows, const TKmlOptions& options)
{
    // Made once, so all points of the document carry the same time even when it is taken from the
    // clock.
    const QByteArray stamp = stampText(options.stamp).toLatin1();
    x.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").end();
    x.raw("<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
          "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">")
        .end();
    x.pad(2).raw("<Document>").end();
    x.pad(1, '\t').raw("<name>").text(options.documentName).raw("</name>").end();

    x.pad(1, '\t').raw("<StyleMap id=\"waypoint\">").end();
    writePair(x, "normal", "#waypoint_n");
    writePair(x, "highlight", "#waypoint_h");
    x.pad(1, '\t').raw("</StyleMap>").end();
    // Kept in a local because writeIconStyle takes its address; a null pointer there means no icon
    // is shown.
    const QByteArray href = escapeXml(options.iconUrl).toUtf8();
    writeIconStyle(x, "waypoint_h", true, options.showIcon ? &href : nullptr);
    writeIconStyle(x, "waypoint_n", false, options.showIcon ? &href : nullptr);

    const bool joining = options.join != TKmlJoin::None;
    if (joining) {
        writeLineStyle(x, "inline", "1");
        writeLineStyle(x, "inline0", "2");
        x.pad(1, '\t').raw("<StyleMap id=\"inline1\">").end();
        writePair(x, "normal", "#inline0");
        writePair(x, "highlight", "#inline");
        x.pad(1, '\t').raw("</StyleMap>").end();
    }

    // One row object serves the whole pass, and rows.row fills it anew for each index.
    TExchangeRow r;
    for (size_t i = 0; i < rows.count; ++i) {
        rows.row(i, r);
        x.pad(2, '\t').raw("<Placemark>").end();
        x.pad(3, '\t').raw("<name>").text(r.name.trimmed()).raw("</name>").end();
        if (!r.description.isEmpty())
            x.pad(3, '\t').raw("<description>").text(r.description).raw("</description>").end();
        x.pad(3, '\t').raw("<TimeStamp><when>").raw(stamp).raw("</when>").end();
        x.pad(9).raw("</TimeStamp>").end();
        x.pad(3, '\t').raw("<styleUrl>#waypoint</styleUrl>").end();
        x.pad(3, '\t').raw("<Point>").end();
        x.pad(4, '\t').raw("<coordinates>").raw(tupleOf(r)).raw("</coordinates>").end();
        x.pad(3, '\t').raw("</Point>").end();
        x.pad(2, '\t').raw("</Placemark>").end();
    }

    const size_t n = rows.count;
    // The test for n guards the fetch of row 0 below. Rows are asked for a second time here, so
    // the source must give the same row for the same index again.
    if (joining && n > 0) {
        static const QByteArray tenBlanks(10, ' ');
        TExchangeRow previous;
        rows.row(0, previous);
        QByteArray previousTuple = tupleOf(previous);
        // Each pair of neighbouring rows becomes its own placemark: n rows give n - 1 lines, and
        // rows A, B, C give "A_B" and "B_C".
        if (options.join == TKmlJoin::Line) {
            for (size_t i = 1; i < n; ++i) {
                rows.row(i, r);
                const QByteArray tuple = tupleOf(r);
                openLine(x, previous.name.trimmed() + u'_' + r.name.trimmed());
                closeLine(x, QByteArray(14, ' ') + previousTuple + ' ' + tuple);
                // The swap keeps this row as the previous one without copying its texts; what is
                // left in r is overwritten by the next fetch.
                std::swap(previous, r);
                previousTuple = tuple;
            }
        } else {
            // A line's coordinates go out as they come: between openLine and
            // closeLine nothing else is written.
            const QString lineName = QStringLiteral("Duong_noi");
            openLine(x, lineName);
            x.raw(tenBlanks).raw(previousTuple);
            // With one row the loop below doesn't run, so the line opened above is closed here;
            // otherwise the last row closes it.
            if (n == 1)
                closeLine(x);
            for (size_t i = 1; i < n; ++i) {
                rows.row(i, r);
                const QByteArray tuple = tupleOf(r);
                const QString& mark = r.mark;
                const bool last = i == n - 1;
                // Rows P0, P1 (NUT), P2 (END), P3, P4 give three lines: P0 P1, then P1 P2, then P3
                // P4. The row with the mark is always written before its line is closed.
                if (last || isEndMark(mark) || isNodeMark(mark)) {
                    x.raw(" ").raw(tuple);
                    closeLine(x);
                    // The last row opens nothing, whatever its mark, so every openLine has its
                    // closeLine.
                    if (!last) {
                        openLine(x, lineName);
                        // A node starts the new line at once with its own point. After an end mark
                        // the line stays empty until the next row fills it.
                        if (isNodeMark(mark))
                            x.raw(tenBlanks).raw(tuple);
                    }
                } else if (isEndMark(previous.mark)) {
                    // First point of the line opened after an end mark, so it takes the indent and
                    // not the blank that parts two tuples.
                    x.raw(tenBlanks).raw(tuple);
                } else {
                    x.raw(" ").raw(tuple);
                }
                // Many rows can pass between two marks without a line end, so the writer gets its
                // chance to hand on text after every row.
                x.spill();
                // Must stay last in the loop: `mark` refers to r.mark, which the swap replaces.
                std::swap(previous, r);
            }
        }
    }
    x.pad(1).raw("</Document>").end();
    x.raw("</kml>").end();
}

// Works on a copy, so the caller's options stay as they were. "job.v2.kmz" gives "job.v2.kml", as
// only the last suffix is dropped.
TKmlOptions namedAfter(const QString& fn, const TKmlOptions& options)
{
    TKmlOptions o = options;
    if (o.documentName.isEmpty())
        o.documentName = QFileInfo(fn).completeBaseName() + QStringLiteral(".kml");
    return o;
}

} // namespace

// Builds the whole document in memory. The size is an estimate, 10 rows giving 7000 bytes. An
// empty document name stays empty, as there is no file to name it after.
QByteArray writeKml(const std::vector<TExchangeRow>& rows, const TKmlOptions& options)
{
    XmlLines x(rows.size() * 400 + 3000);
    writeKmlLines(x, rowsOf(rows), options);
    return x.take();
}

// Writes the document as it is made instead of holding it all. The lambda refers to o and rows,
// which live until writeStreamed returns.
void SaveKML(const QString& fn, const TExchangeRowSource& rows, const TKmlOptions& options)
{
    const TKmlOptions o = namedAfter(fn, options);
    writeStreamed(fn, [&](XmlLines& x) { writeKmlLines(x, rows, o); });
}

// The vector must outlive the call, as rowsOf is handed on as a source; the naming is left to the
// other overload.
void SaveKML(const QString& fn, const std::vector<TExchangeRow>& rows, const TKmlOptions& options)
{
    SaveKML(fn, rowsOf(rows), options);
}

} // namespace datum::exchange
