// A drawing's KML and GPX, streamed: the body goes to part files in a private
// temporary folder as the export hands it over; `finish` writes the head (whose
// styles are only known at the end), joins the parts behind it and puts the
// document in place.

#include "datum/exchange/exchange.h"
#include "datum/exchange/xml_support.h"

#include "platform/cad/palette.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>

namespace datum::exchange {

using detail::escapeXml;

namespace {

// The root element of the GPX does not declare the gpxx prefix, so every extension element that
// uses it declares this namespace itself.
const char* const kGarminExtensions = "http://www.garmin.com/xmlschemas/GpxExtensions/v3";

// Two lower-case hex digits, padded with a zero, the value first clamped to one byte: 5 gives
// "05", 70 gives "46", 300 gives "ff".
QString hex2(int v) { return QStringLiteral("%1").arg(std::clamp(v, 0, 255), 2, 16, QLatin1Char('0')); }

// Does not return, so callers need no error path after it. The message carries the bare file name
// without its folder.
[[noreturn]] void failWrite(const QString& path, const QString& reason)
{
    platform::fail(QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QFileInfo(path).fileName(), reason));
}

// Lines going to a file through a buffer; CRLF ends every line.
class LineSink {
public:
    // The device is borrowed: it must be open already and stay alive as long as lines are written
    // or flushed.
    explicit LineSink(QIODevice* device, QString path) : device_(device), path_(std::move(path)) {}
    // The `raw` forms append bytes as they stand, so they are for markup and formatted numbers.
    // Text from the drawing belongs in `text`, which escapes it.
    LineSink& raw(const char* t)
    {
        buf_ += t;
        return *this;
    }
    LineSink& raw(const QByteArray& t)
    {
        buf_.append(t.constData(), size_t(t.size()));
        return *this;
    }
    LineSink& raw(const QString& t) { return raw(t.toUtf8()); }
    LineSink& text(const QString& t) { return raw(escapeXml(t).toUtf8()); }
    // Counts calls of `end`, not bytes: a coordinate list of a thousand points on one line is one
    // line. The buffer goes to the device once it holds 1 MiB.
    void end()
    {
        buf_ += "\r\n";
        ++lines_;
        if (buf_.size() >= (size_t(1) << 20))
            flush();
    }
    // There is no flush on destruction. Whoever owns the sink must call this before the device is
    // closed, read back or written to directly, or the last lines are lost or land out of order.
    void flush()
    {
        if (!buf_.empty() && device_->write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size()))
            failWrite(path_, device_->errorString());
        buf_.clear();
    }
    qint64 lines() const { return lines_; }
    void resetLines() { lines_ = 0; }

private:
    QIODevice* device_;
    QString path_;
    std::string buf_;
    qint64 lines_ = 0;
};

// Copies a whole file behind what `out` holds.
void appendFile(QIODevice& out, const QString& source, const QString& target)
{
    // Copies in pieces of 1 MiB, so a large part is not held in memory whole. Errors are reported
    // under the target's name, because the source is a temporary file unknown to the user.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        failWrite(target, in.errorString());
    QByteArray chunk;
    while (!(chunk = in.read(qint64(1) << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            failWrite(target, out.errorString());
}

// Longitude with 14 significant digits, latitude with 13, height with 4.
QByteArray lonText(double v) { return platform::formatGeneral(v, 14).toLatin1(); }
QByteArray latText(double v) { return platform::formatGeneral(v, 13).toLatin1(); }
QByteArray heightText(double v) { return platform::formatGeneral(v, 4).toLatin1(); }

// Text that is no number takes the lower limit. An upper limit below the lower one is raised to
// it, since std::clamp requires ordered bounds. With limits 0.5 and 10, "0.2" becomes 0.5 and "12"
// becomes 10.
QString widthText(const QString& width, double lo, double hi)
{
    bool ok = false;
    double w = platform::parseDouble(width.trimmed(), &ok);
    if (!ok)
        w = lo;
    return platform::formatGeneral(std::clamp(w, lo, std::max(lo, hi)));
}

} // namespace

// KML orders a colour as alpha, blue, green, red, while `rgb` holds red in its high byte. Red
// 0xFF0000 with alpha 70 gives "46" + "00" + "00" + "ff" = "460000ff".
QString RgbToKmlColor(quint32 rgb, int alpha)
{
    return hex2(alpha) + hex2(int(rgb & 0xFF)) + hex2(int((rgb >> 8) & 0xFF)) + hex2(int((rgb >> 16) & 0xFF));
}

// Index 0 stands for "by block" and has no colour of its own, so it becomes black without a
// palette lookup.
QString AciToKmlColor(int index, int alpha)
{
    return RgbToKmlColor(index == 0 ? 0u : platform::cad::aciToRgb(index), alpha);
}

// Replaces the alpha of an eight-digit colour, or puts one before a colour of any other length.
// "460000ff" with alpha 30 becomes "1e0000ff".
QString withKmlAlpha(const QString& color, int alpha)
{
    return hex2(alpha) + (color.size() == 8 ? color.right(6) : color);
}

// Reduces a drawing colour index to one of the colour names a GPX track may carry. The ranges do
// not overlap, so their order has no effect. An index in none of them, such as 0, 52 or 256, gives
// "Black".
QString AciToGarminColor(int index)
{
    struct Range { int from, to; const char* name; };
    static const Range table[] = {
        {1, 1, "Red"}, {10, 10, "Red"}, {20, 20, "Red"},
        {2, 2, "Yellow"}, {40, 40, "Yellow"}, {50, 51, "Yellow"}, {61, 61, "Yellow"},
        {3, 3, "Green"}, {70, 71, "Green"}, {73, 73, "Green"}, {80, 81, "Green"}, {83, 83, "Green"},
        {90, 91, "Green"}, {93, 93, "Green"}, {100, 101, "Green"}, {103, 103, "Green"}, {110, 111, "Green"},
        {113, 113, "Green"}, {120, 120, "Green"},
        {4, 4, "Cyan"}, {121, 121, "Cyan"}, {130, 131, "Cyan"}, {141, 141, "Cyan"},
        {5, 5, "Blue"}, {150, 150, "Blue"}, {160, 160, "Blue"}, {170, 170, "Blue"},
        {6, 6, "Magenta"}, {200, 201, "Magenta"}, {210, 212, "Magenta"}, {220, 221, "Magenta"}, {231, 231, "Magenta"},
        {241, 241, "Magenta"},
        {7, 7, "White"}, {255, 255, "White"},
        {8, 8, "DarkGray"}, {251, 253, "DarkGray"},
        {9, 9, "LightGray"}, {254, 254, "LightGray"},
        {12, 12, "DarkRed"}, {14, 17, "DarkRed"}, {22, 22, "DarkRed"}, {24, 24, "DarkRed"}, {26, 26, "DarkRed"},
        {32, 32, "DarkRed"}, {34, 34, "DarkRed"}, {36, 36, "DarkRed"}, {234, 234, "DarkRed"}, {244, 244, "DarkRed"},
        {33, 33, "DarkYellow"}, {43, 43, "DarkYellow"}, {45, 45, "DarkYellow"}, {54, 55, "DarkYellow"},
        {123, 123, "DarkCyan"}, {133, 134, "DarkCyan"}, {142, 144, "DarkCyan"},
        {147, 147, "DarkBlue"}, {151, 154, "DarkBlue"}, {156, 157, "DarkBlue"}, {159, 159, "DarkBlue"},
        {161, 162, "DarkBlue"}, {164, 164, "DarkBlue"}, {166, 167, "DarkBlue"}, {169, 169, "DarkBlue"},
        {174, 174, "DarkBlue"}, {176, 177, "DarkBlue"}, {179, 180, "DarkBlue"}, {182, 182, "DarkBlue"},
        {184, 184, "DarkBlue"}, {186, 187, "DarkBlue"}, {189, 189, "DarkBlue"}, {197, 197, "DarkBlue"},
        {199, 199, "DarkBlue"},
        {171, 171, "DarkMagenta"}, {181, 181, "DarkMagenta"}, {183, 183, "DarkMagenta"}, {185, 185, "DarkMagenta"},
        {191, 195, "DarkMagenta"}, {202, 207, "DarkMagenta"}, {209, 209, "DarkMagenta"}, {213, 217, "DarkMagenta"},
        {219, 219, "DarkMagenta"}, {223, 227, "DarkMagenta"}, {229, 229, "DarkMagenta"}, {233, 233, "DarkMagenta"},
        {235, 237, "DarkMagenta"}, {239, 239, "DarkMagenta"}, {243, 243, "DarkMagenta"}, {245, 245, "DarkMagenta"},
        {247, 247, "DarkMagenta"}, {249, 249, "DarkMagenta"},
    };
    for (const Range& r : table)
        if (index >= r.from && index <= r.to)
            return QString::fromLatin1(r.name);
    return QStringLiteral("Black");
}

// Puts two zeros before numbers below 100 rather than padding to a width: 5 gives "005", 42 gives
// "0042", 100 gives "100". The results stay distinct, as no number from 100 up starts with a zero.
QString kmlStyleNumber(int n) { return n < 100 ? QStringLiteral("00") + QString::number(n) : QString::number(n); }

// The two sea floor modes belong to the gx extension namespace, which `writeHead` declares on the
// root element. Any other item, 0 included, gives an empty string, and the caller then writes no
// mode line.
QString AltitudeModeLine(int item)
{
    switch (item) {
    case 1: return QStringLiteral("\t\t\t<gx:altitudeMode>clampToSeaFloor</gx:altitudeMode>");
    case 2: return QStringLiteral("\t\t\t<altitudeMode>relativeToGround</altitudeMode>");
    case 3: return QStringLiteral("\t\t\t<gx:altitudeMode>relativeToSeaFloor</gx:altitudeMode>");
    case 4: return QStringLiteral("\t\t\t<altitudeMode>absolute</altitudeMode>");
    default: return {};
    }
}

// Tabs, line feeds and other control characters are dropped, as are codes 127 to 160, which
// include the no-break space. "A&B", CR, LF, "C" becomes "A+B C": the CR turns into a space and
// the LF vanishes. The result still has to be escaped.
QString CleanKmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '&')
            out += u'+';
        else if (u == '\r')
            out += u' ';
        else if (u < 13 || (u >= 14 && u <= 31) || (u >= 127 && u <= 160))
            continue;
        else
            out += c;
    }
    return out;
}

// --- KML ----------------------------------------------------------------------

namespace {

// A line or polygon style. `Name` is the id of the Style element and `NameU` that of the StyleMap
// which pairs it with a highlight. `CoLorF` is the fill colour, used when `Fi` is 1.
struct StyleK {
    QString Name, NameU, Color, CoLorF, Width;
    int Fi = 0;
};
// A point style: `Color` colours the label and `Symbol` is the address of the icon, which may be
// empty.
struct StyleP {
    QString Name, NameU, Color, Symbol;
};

} // namespace

// State between the first placemark and `finish`. Members are destroyed in reverse order, so the
// sink and its file go before `folder`, which deletes the temporary directory. Keep `folder`
// declared ahead of them.
struct TKmlDocumentWriter::Impl {
    QString path;
    TKmlDocumentOptions o;
    QTemporaryDir folder;
    std::vector<QString> parts;
    std::unique_ptr<QFile> part;
    std::unique_ptr<LineSink> body;
    std::vector<StyleK> lines, polygons;
    std::vector<StyleP> points;
    // Maps a style's key to its position in the matching vector. Styles are only appended, so a
    // stored position stays valid.
    QHash<QString, int> lineIndex, polygonIndex, pointIndex;
    bool finished = false;

    // The old sink is flushed first because it writes into the file that the next assignment
    // destroys and thereby closes. The new sink starts with a line count of zero.
    void openPart()
    {
        if (body)
            body->flush();
        // The size is read before the push, so the files are named File1.kml, File2.kml and so on.
        parts.push_back(folder.filePath(QStringLiteral("File%1.kml").arg(parts.size() + 1)));
        part = std::make_unique<QFile>(parts.back());
        if (!part->open(QIODevice::WriteOnly))
            failWrite(path, part->errorString());
        body = std::make_unique<LineSink>(part.get(), path);
    }
    // After each placemark: a full part is closed and the next one begun.
    void checkSplit()
    {
        // A limit of 0 or less means no splitting. The test comes after a whole placemark, so a
        // part can exceed the limit: with 1000, a part of 995 lines that gets an 11-line placemark
        // closes at 1006. The next part may stay empty if nothing follows.
        if (o.maxLines > 0 && body->lines() >= o.maxLines)
            openPart();
    }
    // With no height or no mode chosen, nothing is written and the viewer applies the KML default,
    // clamping to the ground.
    void altitude(bool anyHeight)
    {
        if (anyHeight)
            if (const QString line = AltitudeModeLine(o.altitudeMode); !line.isEmpty())
                body->raw(line).end();
    }
    void writeHead(LineSink& x, bool split);
    // A negative `heightDecimals` selects four significant digits. A height of 1234.56 is then
    // written as 1235, and with two decimals as 1234.56.
    QByteArray height(double h) const
    {
        return o.heightDecimals >= 0 ? platform::formatFixed(h, o.heightDecimals).toLatin1() : heightText(h);
    }
    QString styleNumber(int n) const
    {
        return o.threeDigitStyleIds ? QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) : kmlStyleNumber(n);
    }
};

TKmlDocumentWriter::TKmlDocumentWriter(const QString& path, const TKmlDocumentOptions& options)
    : impl_(std::make_unique<Impl>())
{
    // The options must be stored before the first part is opened and the first style registered,
    // because both read them.
    impl_->path = path;
    impl_->o = options;
    if (!impl_->folder.isValid())
        failWrite(path, QStringLiteral("không tạo được thư mục tạm"));
    impl_->openPart();
    // These two defaults take number 000 in their lists: a grey line and a red polygon with a
    // translucent fill. `writeHead` relies on them, since it uses the first entry of each list as
    // the highlight when the document is not split.
    RegisterStyleK(RgbToKmlColor(0x808080, 70), QString(), 1, 0, QStringLiteral("1"));
    RegisterStyleK(RgbToKmlColor(0xFF0000, 70), RgbToKmlColor(0xFF0000, 30), 2, 1, QStringLiteral("1"));
}

// Defined here, where Impl is complete, as std::unique_ptr needs. Without a `finish`, the target
// file is not touched and the temporary folder goes with its parts.
TKmlDocumentWriter::~TKmlDocumentWriter() = default;

// Starts at 1, as the constructor opens the first part. Above 1, `finish` writes the head in its
// split form.
int TKmlDocumentWriter::partCount() const { return int(impl_->parts.size()); }

// Kind 1 is a line and any other value a polygon. Equal colour, fill, `fi` and width return the
// names given the first time, so callers can register before every placemark. Styles may come in
// any order with the placemarks, as the head is written last, but they must come before `finish`.
TKmlStyleNames TKmlDocumentWriter::RegisterStyleK(const QString& color, const QString& fill, int kind, int fi,
                                                  const QString& width, bool closedFigure)
{
    const bool line = kind == 1;
    std::vector<StyleK>& list = line ? impl_->lines : impl_->polygons;
    QHash<QString, int>& index = line ? impl_->lineIndex : impl_->polygonIndex;
    // Built from the arguments as passed, before the fill is changed below, so that a repeated
    // call finds its entry again.
    const QString key = color + u'|' + fill + u'|' + QString::number(fi) + u'|' + width;
    if (const auto it = index.constFind(key); it != index.constEnd())
        return {list[size_t(*it)].Name, list[size_t(*it)].NameU};
    StyleK s;
    // The number is the position the style is about to take. A third line style gets
    // "Polyline_002" and the map id "InPolyline_MapPolyline_002".
    s.Name = (line ? QStringLiteral("Polyline_") : QStringLiteral("Polygon_")) + impl_->styleNumber(int(list.size()));
    s.NameU = (line ? QStringLiteral("InPolyline_Map") : QStringLiteral("InPolygonMap_")) + s.Name;
    s.Color = color;
    s.CoLorF = fill;
    s.Width = width;
    s.Fi = fi;
    // Fills a closed figure with its own outline colour at the chosen alpha. `Fi` has to be set
    // too, because the head writes a fill colour only when it is 1.
    if (!line && closedFigure && impl_->o.fillAllPolygons) {
        s.CoLorF = withKmlAlpha(color, impl_->o.fillAlpha);
        s.Fi = 1;
    }
    index.insert(key, int(list.size()));
    list.push_back(s);
    return {s.Name, s.NameU};
}

// Works like `RegisterStyleK` with colour and symbol as the key. No default is registered, so a
// document without points has no point styles.
TKmlStyleNames TKmlDocumentWriter::RegisterStyleP(const QString& color, const QString& symbol)
{
    const QString key = color + u'|' + symbol;
    if (const auto it = impl_->pointIndex.constFind(key); it != impl_->pointIndex.constEnd())
        return {impl_->points[size_t(*it)].Name, impl_->points[size_t(*it)].NameU};
    StyleP s;
    s.Name = QStringLiteral("Point_") + impl_->styleNumber(int(impl_->points.size()));
    s.NameU = QStringLiteral("InPointMap_") + s.Name;
    s.Color = color;
    s.Symbol = symbol;
    impl_->pointIndex.insert(key, int(impl_->points.size()));
    impl_->points.push_back(s);
    return {s.Name, s.NameU};
}

namespace {

// The corners of a ring: its points less those equal to the one before (the
// closing point is its first again).
template <class Same>
size_t cornerCount(size_t n, Same same)
{
    // Ring A, B, C, A counts 4 changes of place including the first point, then loses one for the
    // closing point: 3 corners. Ring A, A, B, A comes to 3 and then 2, so it encloses nothing.
    size_t corners = n > 0 ? 1 : 0;
    for (size_t i = 1; i < n; ++i)
        if (!same(i - 1, i))
            ++corners;
    // The test for more than one keeps a ring that repeats a single point at 1 corner.
    if (corners > 1 && same(0, n - 1))
        --corners;
    return corners;
}

} // namespace

// Returns false, with nothing written, for fewer than two points or for a polygon without three
// corners. `styleMap` is the `NameU` of a registered style.
bool TKmlDocumentWriter::WriteLinePlacemark(const std::vector<double>& B, const std::vector<double>& L,
                                            const std::vector<double>& H, const QString& name,
                                            const QString& styleMap, const QString& description, bool polygon)
{
    // Lists of unequal length are cut to the shortest, so an empty height list means no placemark
    // at all.
    size_t n = std::min({B.size(), L.size(), H.size()});
    if (n < 2)
        return false;
    // Heights are left out of the comparison: two points at one position with different heights
    // count as the same corner.
    const auto same = [&](size_t i, size_t j) { return B[i] == B[j] && L[i] == L[j]; };
    // A ring of fewer than three corners encloses nothing: no polygon is made of it.
    if (polygon && cornerCount(n, same) < 3)
        return false;
    // KML wants the last point of a ring to repeat the first. An open ring of 4 corners is
    // therefore written with 5 coordinates.
    const bool reclose = polygon && !same(0, n - 1);
    // Taken afresh in each call, because `checkSplit` may replace the sink. The reference must not
    // be used after it.
    LineSink& x = *impl_->body;
    const bool anyHeight = std::any_of(H.begin(), H.begin() + qsizetype(n), [](double h) { return h != 0; });
    x.raw("\t<Placemark>").end();
    x.raw("\t\t<name>").text(name).raw("</name>").end();
    if (!description.isEmpty())
        x.raw("\t\t<description>").text(CleanKmlText(description)).raw("</description>").end();
    x.raw("\t\t<styleUrl>#").text(styleMap).raw("</styleUrl>").end();
    // KML puts longitude before latitude, the reverse of the parameter order here. All points
    // share one text line, each led by a space that separates it from the one before.
    const auto points = [&] {
        for (size_t i = 0; i < n; ++i)
            x.raw(" ").raw(lonText(L[i])).raw(",").raw(latText(B[i])).raw(",").raw(impl_->height(H[i]));
        if (reclose)
            x.raw(" ").raw(lonText(L[0])).raw(",").raw(latText(B[0])).raw(",").raw(impl_->height(H[0]));
        x.end();
    };
    if (!polygon) {
        x.raw("\t\t<LineString>").end();
        impl_->altitude(anyHeight);
        x.raw("\t\t\t<coordinates>").end();
        x.raw("\t\t\t\t");
        points();
        x.raw("\t\t\t</coordinates>").end();
        x.raw("\t\t</LineString>").end();
    } else {
        x.raw("\t\t<Polygon>").end();
        // The order extrude, tessellate, altitude mode, boundary is the sequence the KML schema
        // sets for a polygon.
        if (impl_->o.extrude)
            x.raw("\t\t\t<extrude>1</extrude>").end();
        x.raw("\t\t\t<tessellate>1</tessellate>").end();
        impl_->altitude(anyHeight);
        x.raw("\t\t\t<outerBoundaryIs>").end();
        x.raw("\t\t\t\t<LinearRing>").end();
        x.raw("\t\t\t\t\t<coordinates>").end();
        x.raw("\t\t\t\t\t\t");
        points();
        x.raw("\t\t\t\t\t</coordinates>").end();
        x.raw("\t\t\t\t</LinearRing>").end();
        x.raw("\t\t\t</outerBoundaryIs>").end();
        x.raw("\t\t</Polygon>").end();
    }
    x.raw("\t</Placemark>").end();
    // Comes after the closing tag, so that a placemark lies whole in one part.
    impl_->checkSplit();
    return true;
}

// Pairs are (latitude, longitude). The first ring is the outer boundary and the others are holes
// in it. An outer ring with fewer than three corners rejects the whole polygon.
bool TKmlDocumentWriter::WritePolygonPlacemark(const std::vector<std::vector<std::pair<double, double>>>& rings,
                                               const QString& name, const QString& styleMap,
                                               const QString& description)
{
    const auto corners = [](const std::vector<std::pair<double, double>>& r) {
        return cornerCount(r.size(), [&](size_t i, size_t j) { return r[i] == r[j]; });
    };
    if (rings.empty() || corners(rings.front()) < 3)
        return false;
    LineSink& x = *impl_->body;
    x.raw("\t<Placemark>").end();
    x.raw("\t\t<name>").text(name).raw("</name>").end();
    if (!description.isEmpty())
        x.raw("\t\t<description>").text(CleanKmlText(description)).raw("</description>").end();
    x.raw("\t\t<styleUrl>#").text(styleMap).raw("</styleUrl>").end();
    // The ring options stand inside the polygon, where the schema has them.
    x.raw("\t\t<Polygon>").end();
    if (impl_->o.extrude)
        x.raw("\t\t\t<extrude>1</extrude>").end();
    x.raw("\t\t\t<tessellate>1</tessellate>").end();
    // The rings carry no heights and are written with 0, yet a chosen altitude mode is still
    // stated.
    impl_->altitude(true);
    for (size_t k = 0; k < rings.size(); ++k) {
        // A hole that encloses nothing is dropped and the rest of the polygon kept. Ring 0 has
        // already passed this test above.
        if (k > 0 && corners(rings[k]) < 3)
            continue;
        const char* boundary = k == 0 ? "outerBoundaryIs" : "innerBoundaryIs";
        x.raw("\t\t\t<").raw(boundary).raw(">").end();
        x.raw("\t\t\t\t<LinearRing>").end();
        x.raw("\t\t\t\t\t<coordinates>").end();
        x.raw("\t\t\t\t\t\t");
        for (const auto& [b, l] : rings[k])
            x.raw(" ").raw(lonText(l)).raw(",").raw(latText(b)).raw(",0");
        // Closes an open ring with its first point. Reading `front` is valid, as a ring that gets
        // here has at least three corners.
        if (rings[k].front() != rings[k].back())
            x.raw(" ").raw(lonText(rings[k].front().second)).raw(",").raw(latText(rings[k].front().first)).raw(",0");
        x.end();
        x.raw("\t\t\t\t\t</coordinates>").end();
        x.raw("\t\t\t\t</LinearRing>").end();
        x.raw("\t\t\t</").raw(boundary).raw(">").end();
    }
    x.raw("\t\t</Polygon>").end();
    x.raw("\t</Placemark>").end();
    impl_->checkSplit();
    return true;
}

// Mind the parameter order: height, longitude, latitude, unlike the line writer, which takes
// latitude first. All three are plain doubles, so the compiler does not notice a swap.
void TKmlDocumentWriter::WritePointPlacemark(const QString& name, const QString& styleMap,
                                             const QString& description, double H, double L, double B)
{
    LineSink& x = *impl_->body;
    x.raw("\t<Placemark>").end();
    // An unnamed point gets no name element, whereas lines and polygons are written with an empty
    // one.
    if (!name.isEmpty())
        x.raw("\t\t<name>").text(name).raw("</name>").end();
    if (!description.isEmpty())
        x.raw("\t\t<description>").text(CleanKmlText(description)).raw("</description>").end();
    x.raw("\t\t<styleUrl>#").text(styleMap).raw("</styleUrl>").end();
    x.raw("\t\t<Point>").end();
    // A point at height 0 gets no mode line, so it takes the viewer's default.
    impl_->altitude(H != 0);
    x.raw("\t\t\t<coordinates>").raw(lonText(L)).raw(",").raw(latText(B)).raw(",").raw(impl_->height(H));
    x.raw("</coordinates>").end();
    x.raw("\t\t</Point>").end();
    x.raw("\t</Placemark>").end();
    impl_->checkSplit();
}

// Writes a folder of its own holding a region and the image placed over it. It does not test for a
// split itself, but its lines count toward the test after the next placemark.
void TKmlDocumentWriter::WriteGroundOverlay(const QString& name, double north, double south, double east,
                                            double west, int pixelWidth, int drawOrder, const QString& href)
{
    LineSink& x = *impl_->body;
    const auto g = [](double v) { return platform::formatGeneral(v).toLatin1(); };
    x.raw("  \t\t<Folder>").end();
    x.raw("  \t\t  <name>").text(name).raw("</name>").end();
    x.raw("  \t\t  <Region>").end();
    x.raw("  \t\t    <LatLonAltBox>").end();
    x.raw("  \t\t      <north>").raw(g(north)).raw("</north>").end();
    x.raw("  \t\t      <south>").raw(g(south)).raw("</south>").end();
    x.raw("  \t\t      <east>").raw(g(east)).raw("</east>").end();
    x.raw("  \t\t      <west>").raw(g(west)).raw("</west>").end();
    x.raw("  \t\t      <minAltitude>0</minAltitude>").end();
    x.raw("  \t\t      <maxAltitude>0</maxAltitude>").end();
    x.raw("  \t\t    </LatLonAltBox>").end();
    x.raw("  \t\t    <Lod>").end();
    x.raw("  \t\t      <minLodPixels>20</minLodPixels>").end();
    // The region is active while it covers between 20 pixels and the image's own width on screen.
    // Tiles of several resolutions can thus replace one another as the view zooms.
    x.raw("  \t\t      <maxLodPixels>").raw(QByteArray::number(pixelWidth)).raw("</maxLodPixels>").end();
    x.raw("  \t\t      <minFadeExtent>0</minFadeExtent>").end();
    x.raw("  \t\t      <maxFadeExtent>0</maxFadeExtent>").end();
    x.raw("  \t\t    </Lod>").end();
    x.raw("  \t\t  </Region>").end();
    x.raw("  \t\t  <GroundOverlay>").end();
    x.raw("  \t\t      <drawOrder>").raw(QByteArray::number(drawOrder)).raw("</drawOrder>").end();
    x.raw("  \t\t      <Icon>").end();
    // Without an address the Icon element stays empty.
    if (!href.isEmpty())
        x.raw("  \t\t         <href>").text(href).raw("</href>").end();
    x.raw("  \t\t      </Icon>").end();
    // Fixed for overlays; the altitude mode in the options applies to placemarks.
    x.raw("  \t\t      <gx:altitudeMode>clampToSeaFloor</gx:altitudeMode>").end();
    x.raw("  \t\t      <LatLonBox>").end();
    x.raw("  \t\t        <north>").raw(g(north)).raw("</north>").end();
    x.raw("  \t\t        <south>").raw(g(south)).raw("</south>").end();
    x.raw("  \t\t        <east>").raw(g(east)).raw("</east>").end();
    x.raw("  \t\t        <west>").raw(g(west)).raw("</west>").end();
    x.raw("  \t\t      </LatLonBox>").end();
    x.raw("  \t\t  </GroundOverlay>").end();
    x.raw("\t    </Folder>").end();
}

// Called from `finish`, when all styles are known. It leaves the Document and Folder elements
// open: the parts follow inside them and `finish` closes both. `split` changes the widths, the
// highlights, the label scale and where the open flag stands.
void TKmlDocumentWriter::Impl::writeHead(LineSink& x, bool split)
{
    // The first three bytes are the UTF-8 byte order mark, and the sinks convert all text to UTF-8
    // to match.
    x.raw("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>").end();
    x.raw("<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
          "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">")
        .end();
    x.raw("<Document>").end();
    x.raw("\t<name>").text(o.documentName).raw("</name>").end();
    if (split)
        x.raw("\t<open>1</open>").end();

    // The view: the drawing's centre, or the middle of the country when it lies outside.
    double B = o.centreB, L = o.centreL;
    // The viewing distance follows the drawing's diagonal, rounded to a whole number and held to
    // 1000000 at most.
    double range = std::min(1000000.0, std::round(o.diagonal));
    // Latitude and longitude are judged separately, and the limits themselves count as inside. A
    // centre at 30, 106 keeps its longitude and becomes 16, 106 with range 500000. An unknown
    // centre gives 16, 105.
    const bool outB = !o.centreKnown || B < 7 || B > 25, outL = !o.centreKnown || L < 102 || L > 120;
    if (outB || outL) {
        range = 500000;
        if (outB)
            B = 16;
        if (outL)
            L = 105;
    }
    x.raw("\t<LookAt>").end();
    x.raw("\t\t<longitude>").raw(lonText(L)).raw("</longitude>").end();
    x.raw("\t\t<latitude>").raw(latText(B)).raw("</latitude>").end();
    x.raw("\t\t<altitude>0</altitude>").end();
    x.raw("\t\t<heading>0</heading>").end();
    x.raw("\t\t<tilt>0</tilt>").end();
    x.raw("\t\t<range>").raw(platform::formatGeneral(range).toLatin1()).raw("</range>").end();
    x.raw("\t\t<altitudeMode>relativeToGround</altitudeMode>").end();
    x.raw("\t</LookAt>").end();

    // Split documents use fixed width limits of 0.5 and 10; otherwise the options set them.
    const double lo = split ? 0.5 : o.widthMin, hi = split ? 10 : o.widthMax;
    // Placemarks refer to the map's id, and the viewer switches between the two styles when the
    // pointer is over a feature.
    const auto styleMap = [&](const QString& id, const QString& normal, const QString& highlight) {
        x.raw("\t<StyleMap id=\"").text(id).raw("\">").end();
        x.raw("\t    <Pair>").end();
        x.raw("\t        <key>normal</key>").end();
        x.raw("\t        <styleUrl>#").text(normal).raw("</styleUrl>").end();
        x.raw("\t    </Pair>").end();
        x.raw("\t    <Pair>").end();
        x.raw("\t        <key>highlight</key>").end();
        x.raw("\t        <styleUrl>#").text(highlight).raw("</styleUrl>").end();
        x.raw("\t    </Pair>").end();
        x.raw("\t</StyleMap>").end();
    };
    // A point style's highlight is its neighbour (the one before, the second for the first).
    const auto neighbour = [](const auto& list, size_t k) {
        // A list with one entry yields that entry itself. With three entries the highlights are 1,
        // 0 and 1.
        return list[k == 0 ? (list.size() > 1 ? 1 : 0) : k - 1].Name;
    };
    const auto lineOrPolygon = [&](const std::vector<StyleK>& list, bool polygon) {
        for (size_t k = 0; k < list.size(); ++k) {
            const StyleK& s = list[k];
            x.raw("\t<Style id=\"").text(s.Name).raw("\">").end();
            x.raw("\t\t<LineStyle>").end();
            x.raw("\t\t  \t<color>").text(s.Color).raw("</color>").end();
            x.raw("\t\t  \t<width>").raw(widthText(s.Width, lo, hi)).raw("</width>").end();
            x.raw("\t\t</LineStyle>").end();
            if (polygon) {
                x.raw("\t\t<PolyStyle>").end();
                // A filled polygon is drawn without its outline. When `Fi` is not 1 or the fill
                // colour is empty, the fill is switched off and the outline remains.
                if (s.Fi == 1 && !s.CoLorF.isEmpty()) {
                    x.raw("\t\t   <color>").text(s.CoLorF).raw("</color>").end();
                    x.raw("\t\t\t  <outline>0</outline>").end();
                } else {
                    x.raw("\t\t\t  <fill>0</fill>").end();
                }
                x.raw("\t\t</PolyStyle>").end();
            }
            x.raw("\t</Style>").end();
            // Reading `front` inside the loop is valid, as the loop body runs only for a list with
            // entries.
            styleMap(s.NameU, s.Name, split ? neighbour(list, k) : list.front().Name);
        }
    };
    lineOrPolygon(polygons, true);
    lineOrPolygon(lines, false);
    for (size_t k = 0; k < points.size(); ++k) {
        const StyleP& s = points[k];
        x.raw("\t<Style id=\"").text(s.Name).raw("\">").end();
        x.raw("\t\t<IconStyle>").end();
        // With symbols on, a style without a symbol gets an Icon element only if the options ask
        // for it in every style; otherwise the viewer's default icon applies. With symbols off,
        // the icon is shrunk to 0.01, so that in effect just the label shows.
        if (o.symbols) {
            if (!s.Symbol.isEmpty() || o.iconForEveryPointStyle) {
                x.raw("\t\t\t<Icon>").end();
                x.raw("\t\t\t\t<href>").text(s.Symbol).raw("</href>").end();
                x.raw("\t\t\t</Icon>").end();
            }
        } else {
            x.raw("      <scale>0.01</scale>").end();
        }
        x.raw("\t\t</IconStyle>").end();
        x.raw("\t\t<LabelStyle>").end();
        x.raw("\t\t    <color>").text(s.Color).raw("</color>").end();
        x.raw("\t\t  \t<scale>").text(split ? o.symbolScale.trimmed() : QStringLiteral("0.7")).raw("</scale>").end();
        x.raw("\t\t</LabelStyle>").end();
        x.raw("\t\t<BalloonStyle>").end();
        // The character data section keeps the HTML from being read as KML elements. The viewer
        // replaces $[name] and $[description] with the values of the placemark.
        x.raw("\t\t  \t<text><![CDATA[<b>$[name]</b><br/><br/>$[description]<br/><br/><!--$[geDirections]-->]]></text>").end();
        x.raw("\t\t </BalloonStyle>").end();
        x.raw("\t</Style>").end();
        styleMap(s.NameU, s.Name, neighbour(points, k));
    }
    // This folder holds all placemarks; its closing tag is written in `finish`.
    x.raw("\t\t<Folder>").end();
    x.raw("\t\t<name>Entity Features</name>").end();
    x.raw("\t\t<description>Entity Features</description>").end();
    if (!split)
        x.raw("\t<open>1</open>").end();
}

// Must be called once the last placemark is written; a second call after success does nothing. The
// part files are deleted at the end, so no placemark may follow.
void TKmlDocumentWriter::finish()
{
    Impl& d = *impl_;
    if (d.finished)
        return;
    // The last part has to be flushed and closed before it is read back below, or its final lines
    // would be missing.
    d.body->flush();
    d.part->close();
    const bool split = d.parts.size() > 1;
    // QSaveFile writes beside the target and replaces it at `commit`, so a failure before that
    // leaves an existing file as it was.
    QSaveFile out(d.path);
    if (!out.open(QIODevice::WriteOnly))
        failWrite(d.path, out.errorString());
    {
        LineSink head(&out, d.path);
        d.writeHead(head, split);
        // `appendFile` writes to `out` directly, so the head must leave the sink's buffer first.
        head.flush();
    }
    for (const QString& part : d.parts)
        appendFile(out, part, d.path);
    LineSink foot(&out, d.path);
    foot.raw("\t</Folder>").end();
    foot.raw("</Document>").end();
    foot.raw("</kml>").end();
    foot.flush();
    if (!out.commit())
        failWrite(d.path, out.errorString());
    // Set after the commit, so a failed attempt does not count as finished.
    d.finished = true;
    for (const QString& part : d.parts)
        QFile::remove(part);
}

// --- GPX ----------------------------------------------------------------------

struct TGpxDocumentWriter::Impl {
    // GPX requires waypoints before tracks, while the caller may mix them. Waypoints therefore go
    // straight to the output and tracks to a temporary file, which `finish` appends. The two sinks
    // borrow `out` and `trackFile`, so they are declared after them and destroyed before them.
    QString path;
    TGpxDocumentOptions o;
    QTemporaryDir folder;
    QSaveFile out;
    QFile trackFile;
    std::unique_ptr<LineSink> waypoints, tracks;
    int trackCount = 0, waypointCount = 0;
    qint64 seconds = 0;
    bool finished = false;
};

TGpxDocumentWriter::TGpxDocumentWriter(const QString& path, const TGpxDocumentOptions& options)
    : impl_(std::make_unique<Impl>())
{
    // The head is written here at once, so the bounds and the start time must be in the options
    // before the writer is created.
    Impl& d = *impl_;
    d.path = path;
    d.o = options;
    // An invalid start becomes the current time. The conversion to UTC below matters because the
    // time is written with a trailing "Z".
    if (!d.o.start.isValid())
        d.o.start = QDateTime::currentDateTimeUtc();
    d.o.start = d.o.start.toUTC();
    if (!d.folder.isValid())
        failWrite(path, QStringLiteral("không tạo được thư mục tạm"));
    d.out.setFileName(path);
    if (!d.out.open(QIODevice::WriteOnly))
        failWrite(path, d.out.errorString());
    d.trackFile.setFileName(d.folder.filePath(QStringLiteral("tracks.gpx")));
    if (!d.trackFile.open(QIODevice::WriteOnly))
        failWrite(path, d.trackFile.errorString());
    d.waypoints = std::make_unique<LineSink>(&d.out, path);
    d.tracks = std::make_unique<LineSink>(&d.trackFile, path);

    LineSink& x = *d.waypoints;
    x.raw("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>").end();
    x.raw("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"brelko2019\" version=\"1.1\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">")
        .end();
    x.end();
    // Without known bounds the whole metadata block is left out, the time included.
    if (d.o.boundsKnown) {
        x.raw("  <metadata>").end();
        x.raw("    <link href=\"").text(d.o.makerUrl).raw("\">").end();
        x.raw("     <text>Garmin International</text>").end();
        x.raw("    </link>").end();
        x.raw("    <time>").raw(d.o.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z').raw("</time>").end();
        x.raw("    <bounds maxlat=\"").raw(coordinateText(d.o.maxLat)).raw("\" maxlon=\"").raw(coordinateText(d.o.maxLon));
        x.raw("\" minlat=\"").raw(coordinateText(d.o.minLat)).raw("\" minlon=\"").raw(coordinateText(d.o.minLon));
        x.raw("\"/>").end();
        x.raw("  </metadata>").end();
    }
}

// An unfinished document is discarded, and a file already at the path keeps its contents.
TGpxDocumentWriter::~TGpxDocumentWriter()
{
    if (!impl_->finished)
        impl_->out.cancelWriting();
}

// Uses the shorter of the two lists and writes nothing when it is empty. The points carry position
// alone, with neither elevation nor time.
void TGpxDocumentWriter::WriteGpxTrack(const std::vector<double>& B, const std::vector<double>& L, int colorIndex)
{
    const size_t n = std::min(B.size(), L.size());
    if (n == 0)
        return;
    LineSink& x = *impl_->tracks;
    QString colour = AciToGarminColor(colorIndex);
    // Indexes 7 and 255 map to "White" and are written as "Black".
    if (colour.toUpper() == QLatin1String("WHITE"))
        colour = QStringLiteral("Black");
    x.end();
    x.raw(" <trk>").end();
    // Numbers run from 1 over the tracks actually written, as empty ones have returned before
    // this.
    x.raw("    <name>Track").raw(QByteArray::number(++impl_->trackCount)).raw("</name>").end();
    x.raw("    <extensions>").end();
    x.raw("      <gpxx:TrackExtension xmlns:gpxx=\"").raw(kGarminExtensions).raw("\">").end();
    x.raw("        <gpxx:DisplayColor>").raw(colour).raw("</gpxx:DisplayColor>").end();
    x.raw("      </gpxx:TrackExtension>").end();
    x.raw("    </extensions>").end();
    x.raw("    <trkseg>").end();
    for (size_t i = 0; i < n; ++i)
        x.raw("       <trkpt lat=\"").raw(coordinateText(B[i])).raw("\" lon=\"").raw(coordinateText(L[i])).raw("\"/>").end();
    x.raw("    </trkseg>").end();
    x.raw("  </trk>").end();
}

// Returns false, with nothing written, when a coordinate is not finite or is exactly 0. A zero
// counts as a missing value, so a point precisely on the equator or the zero meridian is refused
// as well.
bool TGpxDocumentWriter::WriteGpxWaypoint(const QString& name, double B, double L, std::optional<double> H)
{
    if (B == 0 || L == 0 || !std::isfinite(B) || !std::isfinite(L))
        return false;
    Impl& d = *impl_;
    // The elevation is the point's height, never its name read as a number:
    // a point numbered "1" is not 1 m high.
    const bool hasHeight = H.has_value() && std::isfinite(H.value_or(0));
    const double height = H.value_or(0);
    QString label = name;
    // Unnamed points are numbered "001", "002" and so on. Named points do not advance the counter.
    if (label.isEmpty())
        label = QStringLiteral("%1").arg(++d.waypointCount, 3, 10, QLatin1Char('0'));
    // Shorter labels keep their "&", which the escaping in `text` then handles.
    if (label.size() > 2)
        label.replace(u'&', u'+');
    // Removes a leading font code by cutting through the last backslash and then a leading "l".
    // "\fArial\lP1" becomes "lP1" and then "P1".
    if (label.size() >= 3 && label.startsWith(QLatin1String("\\f"))) {
        label = label.mid(label.lastIndexOf(u'\\') + 1);
        if (label.startsWith(u'l'))
            label.remove(0, 1);
    }
    LineSink& x = *d.waypoints;
    x.end();
    x.raw("  <wpt lat=\"").raw(coordinateText(B)).raw("\" lon=\"").raw(coordinateText(L)).raw("\">").end();
    // A missing or non-finite height omits the element instead of stating 0.
    if (hasHeight)
        x.raw("    <ele>").raw(platform::formatFixed(height, 3)).raw("</ele>").end();
    x.raw("    <name>").text(label).raw("</name>").end();
    x.raw("    <sym>Waypoint</sym>").end();
    x.raw("    <extensions>").end();
    x.raw("      <gpxx:WaypointExtension xmlns:gpxx=\"").raw(kGarminExtensions).raw("\">").end();
    x.raw("        <gpxx:DisplayMode>SymbolAndName</gpxx:DisplayMode>").end();
    x.raw("      </gpxx:WaypointExtension>").end();
    x.raw("    </extensions>").end();
    x.raw("  </wpt>").end();
    return true;
}

// Call it after the last waypoint and track. A second call after success does nothing.
void TGpxDocumentWriter::finish()
{
    Impl& d = *impl_;
    if (d.finished)
        return;
    // The order matters: the track file must be complete before it is read, and the buffered
    // waypoints must reach the output before the tracks are appended behind them.
    d.tracks->flush();
    d.trackFile.close();
    d.waypoints->flush();
    appendFile(d.out, d.trackFile.fileName(), d.path);
    // The waypoint sink writes to the output itself, so its now empty buffer can be reused for the
    // closing tag behind the tracks.
    LineSink& x = *d.waypoints;
    x.end();
    x.raw("</gpx>").end();
    x.flush();
    // Only this puts the document in place of the target; `finished` then keeps the destructor
    // from cancelling.
    if (!d.out.commit())
        failWrite(d.path, d.out.errorString());
    d.finished = true;
}

} // namespace datum::exchange
