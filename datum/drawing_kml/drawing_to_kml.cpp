// The drawing-to-KML walk: one pass over the drawing (its references through
// the block table or opened up, as the rules say) hands every figure, label
// and image to the one KML/GPX writer of the exchange codec, which streams it
// to the file.

#include "datum/drawing_kml/drawing_to_kml.h"

#include "datum/exchange/exchange.h"
#include "datum/exchange/survey_points.h"

#include "platform/archive/archive.h"
#include "platform/cad/block_walk.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf_mtext.h"
#include "platform/cad/geometry.h"
#include "platform/cad/palette.h"
#include "platform/cad/tables.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace datum::drawing_kml {

using namespace platform::cad;
namespace ex = datum::exchange;

TKmlRules brelkoRules()
{
    // Every field keeps the default that TKmlRules declares, so changing a default there changes
    // this set of rules.
    return {};
}

TKmlRules vostelRules()
{
    // Starts from the same defaults and overrides field by field; a rule added to TKmlRules keeps
    // its default here until it is set below.
    TKmlRules r;
    r.walk = TKmlRules::Walk::Nested;
    r.curves = TKmlRules::Curves::FortyEightParts;
    r.colours = TKmlRules::Colours::TrueColours;
    r.widths = TKmlRules::Widths::Lineweights;
    r.failedPointsAtZero = true;
    r.heightsFromConversion = false;
    r.texts = TKmlRules::Texts::AsDrawn;
    r.alignmentPoints = true;
    r.shiftCoordinateLabels = true;
    r.attributes = TKmlRules::Attributes::Pairs;
    r.hatches = TKmlRules::Hatches::Polygons;
    r.closedFiguresAreAreas = true;
    r.facesLeadersAndMultilines = true;
    r.pointsWithoutSymbols = true;
    r.images = TKmlRules::Images::CopiedBeside;
    r.icons = TKmlRules::Icons::Address;
    r.threeDigitStyles = true;
    r.defaultCompression = true;
    return r;
}

QString exportPath(const QString& drawingPath, int format)
{
    const QFileInfo info(drawingPath);
    const char* ext = format == TKmlOptions::GPX ? ".gpx" : format == TKmlOptions::KML ? ".kml" : ".kmz";
    QString base = info.fileName();
    // Only the last extension is cut: "plan.v2.dwg" becomes "plan.v2.kml". A dot in first place is
    // no extension, so a file named ".dwg" keeps its whole name and becomes ".dwg.kml".
    if (const int dot = base.lastIndexOf(u'.'); dot > 0)
        base.truncate(dot);
    return info.dir().filePath(base + QLatin1String(ext));
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- what single entities give -------------------------------------------------

// The colour rule of Colours::Index: the entity's index, by layer the layer's, anything else 7.
int colourIndex(const CadDocument& doc, int colour, int layer)
{
    // An index above 255 refers to the layer: 256 on a layer of colour 3 gives 3. Without that
    // layer the value stays above 255 and falls to 7 in the last line, as a negative one does.
    if (colour > 255)
        if (const Layer* l = doc.GetLayerByID(layer))
            colour = l->color;
    return colour < 0 || colour > 255 ? 7 : colour;
}

bool sameXY(const std::vector<double>& x, const std::vector<double>& y)
{
    // The tolerance is so small that at usual drawing coordinates it means equality to the last
    // digit, which is why the samplers repeat the first point instead of computing it again. Both
    // lists must be of one length; empty lists are not closed, a single point is.
    return !x.empty() && std::abs(x.front() - x.back()) <= 1e-12 && std::abs(y.front() - y.back()) <= 1e-12;
}

void push(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double north, double east, double z)
{
    x.push_back(north);
    y.push_back(east);
    H.push_back(z);
}

// A font named inside a multi-line text ("{\f.VnTime|b0;...}") that is a TCVN3 one.
bool inlineTcvn3Font(const QString& text)
{
    // The first font code anywhere in the text counts, not just one at its start. The caller
    // passes the raw text, so one such code marks all of its lines; "{\f.VnTime|b0;" yields the
    // name ".VnTime".
    const int f = text.indexOf(QLatin1String("\\f"));
    if (f < 0)
        return false;
    QString font = text.mid(f + 2);
    const int end = font.indexOf(QRegularExpression(QStringLiteral("[|;]")));
    if (end >= 0)
        font.truncate(end);
    return font.startsWith(u'.') || isTcvn3Font(font);
}

// ---- drawing texts as labels: one step for both programs -------------------------

// An MTEXT's text with the line breaks the format-code reader does not know
// made paragraphs ("\P"): "\X" (the line under a dimension's), the DXF caret
// codes ("^J" a line feed; "^M" a carriage return, gone; "^I" a tab, a blank;
// "^ " a caret) and line breaks held as characters. A stacked fraction
// ("\S1^2;") keeps its caret.
QString mtextParagraphs(const QString& raw)
{
    QString out;
    out.reserve(raw.size() + 8);
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = raw[i];
        // The null character stands for the end of the text, so a backslash or caret in last place
        // matches no pair below and is copied as it is.
        const QChar d = i + 1 < n ? raw[i + 1] : QChar();
        if (c == u'\\' && d == u'S') {
            // The whole fraction is copied up to its semicolon, so the caret branch below never
            // sees the caret inside it. Without a semicolon the rest of the text is copied. The
            // index stops one short because the loop adds one.
            const qsizetype semi = raw.indexOf(u';', i);
            const qsizetype end = semi < 0 ? n : semi + 1;
            out += QStringView(raw).sliced(i, end - i);
            i = end - 1;
        } else if (c == u'\\' && d == u'X') {
            out += QLatin1String("\\P");
            ++i;
        } else if (c == u'\\' && !d.isNull()) {
            // Both characters are taken together, so an escaped backslash followed by X is not
            // read as the code "\X".
            out += c;  // an escape or a code: as it stands
            out += d;
            ++i;
        } else if (c == u'^' && (d == u'J' || d == u'M' || d == u'I' || d == u' ')) {
            if (d == u'J')
                out += QLatin1String("\\P");
            else if (d != u'M')
                out += d == u'I' ? u' ' : u'^';
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            // A carriage return with its line feed is one break; taken separately they would give
            // an empty paragraph between the lines.
            if (c == u'\r' && d == u'\n')
                ++i;
            out += QLatin1String("\\P");
        } else {
            out += c;
        }
    }
    return out;
}

// QChar::isDigit would also accept the digits of other scripts, which are no part of a three-digit
// code.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The %% codes of a drawing text: "%%d" a degree sign, "%%p" plus-minus,
// "%%c" a diameter, "%%%" a percent sign, "%%" and three digits the
// character of that number (none for a control character); "%%u", "%%o"
// and "%%k" (underline, overline and strike-through on or off) show no
// sign. Any other "%%" stays as written.
QString decodePercentCodes(const QString& text)
{
    if (!text.contains(QLatin1String("%%")))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A "%%" with nothing after it is no code and stays, hence the test on i + 2 before the
        // third character is read.
        if (text[i] != u'%' || i + 2 >= n || text[i + 1] != u'%') {
            out += text[i];
            continue;
        }
        const char16_t code = text[i + 2].toLower().unicode();
        if (code == u'd' || code == u'p' || code == u'c' || code == u'%') {
            out += code == u'd' ? QChar(0x00B0) : code == u'p' ? QChar(0x00B1) : code == u'c' ? QChar(0x00D8) : QChar(u'%');
            i += 2;
        } else if (code == u'u' || code == u'o' || code == u'k') {
            // A switch in the middle of a word leaves no gap: "%%uA1%%u" becomes "A1".
            i += 2;
        } else if (i + 4 < n && isAsciiDigit(text[i + 2]) && isAsciiDigit(text[i + 3]) && isAsciiDigit(text[i + 4])) {
            // a sign shown; a control character's number shows nothing
            const int number = QStringView(text).sliced(i + 2, 3).toInt();
            // "%%065" gives "A" and "%%176" a degree sign, while "%%010" and "%%300" give nothing;
            // in each case all five characters are used up.
            if (number >= 32 && number < 256 && !(number >= 127 && number < 160))
                out += QChar(number);
            i += 4;
        } else {
            // Only this one sign is copied; the next turn looks at the second "%" again, since a
            // code may start there.
            out += text[i];
        }
    }
    return out;
}

// Lines of one text decoded by its font as one text, so the font's case rule
// (the first letter of the text, or all of it) reaches the text as a whole:
// joined by a sign that no legacy code converts and no line holds, then
// split there again.
QStringList decodeLinesAsOne(const QString& font, const QStringList& lines, const QString& codePage)
{
    for (const QChar sign : QStringLiteral("|~`#@$!*")) {
        // A sign found in a line would split that line in two after decoding, so the next sign is
        // tried: lines holding "|" are joined by "~".
        if (std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(sign); }))
            continue;
        // An empty list comes back as one empty line, which the caller drops with the other empty
        // ones.
        return TCVN3ToUnicode(font, lines.join(sign), codePage).split(sign);
    }
    QStringList out;  // every sign taken: line by line
    for (const QString& l : lines)
        out << TCVN3ToUnicode(font, l, codePage);
    return out;
}

} // namespace

QString DrawingTextLabel(const CadDocument& doc, const Entity& e, TKmlRules::Texts rule, const QString& codePage,
                         QChar lineBreak)
{
    // The route depends on the type and the rule: a plain text is one line, converted by its
    // style's font or cleaned, while an MTEXT is first brought to paragraphs and split, then
    // decoded as one text or cleaned line by line. A text without a known style goes on with an
    // empty font name.
    const QString& raw = e.shape().text;
    const TextStyle* style = doc.textStyle(e.shape().style);
    const QString font = style ? style->font : QString();
    QStringList lines;
    if (e.type != EntityType::MText)
        lines << (rule == TKmlRules::Texts::AsDrawn ? TCVN3ToUnicode(font, raw, codePage)
                                                    : CleanCadText(raw, isTcvn3Font(font)));
    else if (rule == TKmlRules::Texts::AsDrawn)
        lines = decodeLinesAsOne(font, dxf_detail::mtextLines(mtextParagraphs(raw)), codePage);
    else
        for (const QString& line : dxf_detail::mtextLines(mtextParagraphs(raw)))
            lines << CleanCadText(line, isTcvn3Font(font) || inlineTcvn3Font(raw));
    QStringList kept;
    for (const QString& line : lines) {
        // The percent codes come after the font conversion, so the conversion never sees the signs
        // they give. A line that only switched underlining is empty by now and is dropped, so the
        // lines "A", "%%u" and "B" make a label of two lines.
        const QString shown = decodePercentCodes(line).trimmed();
        if (!shown.isEmpty())
            kept << shown;
    }
    return kept.join(lineBreak);
}

namespace {

// A figure's points (north, east, height) sampled by radius, with whether it is closed.
bool figurePoints(const CadDocument& doc, const Entity& e, std::vector<double>& x, std::vector<double>& y,
                  std::vector<double>& H, bool& closed)
{
    // Points are appended to the caller's lists, and false means there is nothing to draw. closed
    // is worked out for each type: by flag for polylines, by nature for rectangles and circles,
    // and by comparing the sampled ends for ellipses.
    closed = false;
    switch (e.type) {
    case EntityType::Line:
        if (e.v.size() < 2)
            return false;
        push(x, y, H, e.v[0].y, e.v[0].x, e.v[0].z);
        push(x, y, H, e.v[1].y, e.v[1].x, e.v[1].z);
        return true;
    case EntityType::Polyline:
    case EntityType::Rectangle:
        closed = e.closed || e.type == EntityType::Rectangle;
        if (e.shape().fit != 0 && e.type == EntityType::Polyline) {
            // A fitted polyline: the curve as drawn, at the height of its first vertex.
            std::vector<LineString> paths;
            flattenEntity(doc, e, 0.01, paths);
            if (paths.empty() || e.v.empty())
                return false;
            for (const XY& p : paths.front())
                push(x, y, H, p.y, p.x, e.v[0].z);
            // The flattened path may stop at its last point, so a closed figure gets its first
            // point again. push takes its numbers by value, so passing x.front() stays valid while
            // the list grows.
            if (closed && !sameXY(x, y))
                push(x, y, H, x.front(), y.front(), H.front());
            return !x.empty();
        }
        BulgePolylineToPoints(e.v, closed, x, y, H);
        return !x.empty();
    case EntityType::Arc: {
        if (e.v.empty())
            return false;
        const Vertex& c = e.v[0];
        if (e.shape().arcKind == ArcKind::Circle) {
            closed = true;
            CircleToPoints(x, y, H, e.shape().startAngle * kPi / 180, e.shape().radius, c.z, c.x, c.y);
        } else if (e.shape().arcKind == ArcKind::Arc) {
            ArcToPoints(x, y, H, e.shape().sweep * kPi / 180, e.shape().startAngle * kPi / 180, e.shape().radius, c.z,
                        c.x, c.y);
        } else {
            EllipseToPoints(x, y, H, e);
            // This works because EllipseToPoints ends a full ellipse on its start parameter
            // itself; an arc of an ellipse has different ends and stays open.
            closed = sameXY(x, y);
        }
        return !x.empty();
    }
    default:
        return false;
    }
}

// Width as read: a polyline's own width, else the line weight.
double pieceWidth(const Entity& e)
{
    // For a polyline the line weight wins when positive, then the overall width, then the start
    // width of its first vertex. For the other types the weight is returned as read and may be
    // negative; the callers raise it to the lower width limit.
    if (e.type == EntityType::Polyline) {
        if (e.lineweight() > 0)
            return e.lineweight();
        return e.shape().width > 0 ? e.shape().width : (!e.v.empty() ? e.v.startWidth(0) : 0);
    }
    return e.lineweight();
}

// Points of a figure in drawing units (x east, y north), curves in 48 parts a turn.
struct Pts {
    std::vector<Point3> p;
    void add(double x, double y, double z) { p.push_back({x, y, z}); }
};

constexpr int kCircleParts = 48;

int partsOf(double sweepRad)
{
    // A quarter turn gives 48 / 4 = 12 parts and 91° gives 12.13, so 13. The 1e-9 taken off keeps
    // a quarter turn that comes out a hair above 12 from being rounded up to 13. A zero sweep
    // still has one part, so n is never a zero divisor.
    return std::max(1, int(std::ceil(kCircleParts * std::fabs(sweepRad) / (2 * M_PI) - 1e-9)));
}

void arcPoints(Pts& out, double cx, double cy, double z, double r, double startRad, double sweepRad)
{
    // The sweep keeps its sign, so a negative one runs clockwise, where ArcToPoints would add a
    // turn. A full circle gives 49 points, the last equal to the first only within rounding.
    const int n = partsOf(sweepRad);
    for (int k = 0; k <= n; ++k) {
        const double t = startRad + sweepRad * k / n;
        out.add(cx + r * std::cos(t), cy + r * std::sin(t), z);
    }
}

// A polyline's points, its bulged segments divided (48 parts a full turn).
void polylinePoints(const std::vector<PolyVertex>& v, bool closed, Pts& out)
{
    if (v.empty())
        return;
    out.add(v[0].x, v[0].y, v[0].z);
    // Four vertices make three segments when open and four when closed; the last of these wraps
    // round to v[0], so a closed outline ends on its first point.
    const size_t segments = closed ? v.size() : v.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const PolyVertex& a = v[i];
        const PolyVertex& b = v[(i + 1) % v.size()];
        if (a.bulge != 0 && std::isfinite(a.bulge)) {
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len > 0) {
                const double theta = 4 * std::atan(a.bulge);
                const double r = len / (2 * std::fabs(std::sin(theta / 2)));
                // The signed distance from the chord's midpoint to the centre. A chord of 10 with
                // bulge 0.5 gives h = 10 · 0.75 / 2 = 3.75 and r = 6.25. A negative bulge, or one
                // beyond a half circle, turns the sign and puts the centre on the other side with
                // no case of its own.
                const double h = len * (1 - a.bulge * a.bulge) / (4 * a.bulge);
                const double cx = (a.x + b.x) / 2 - dy / len * h, cy = (a.y + b.y) / 2 + dx / len * h;
                const double start = std::atan2(a.y - cy, a.x - cx);
                const int n = partsOf(theta);
                // Inner points only: the segment's start is already in the list and its end is
                // added below. Heights run evenly from a to b here, whereas sampling by radius
                // holds the height of the first vertex.
                for (int k = 1; k < n; ++k) {
                    const double t = start + theta * k / n;
                    out.add(cx + r * std::cos(t), cy + r * std::sin(t), a.z + (b.z - a.z) * k / n);
                }
            }
        }
        out.add(b.x, b.y, b.z);
    }
}

// A figure in 48 parts a turn (Curves::FortyEightParts), with whether it is closed.
bool figurePoints48(const Entity& e, Pts& pts, bool& closed)
{
    closed = false;
    switch (e.type) {
    case EntityType::Line:
        if (e.v.size() < 2)
            return false;
        pts.add(e.v[0].x, e.v[0].y, e.v[0].z);
        pts.add(e.v[1].x, e.v[1].y, e.v[1].z);
        return true;
    case EntityType::Polyline:
    case EntityType::Leader:
    case EntityType::Multiline:
        // A closed leader or multiline does get its closing segment, but it is reported as open,
        // so figure() does not treat it as an area.
        polylinePoints(e.v, e.closed, pts);
        closed = e.closed && e.type == EntityType::Polyline;
        return !pts.p.empty();
    case EntityType::Rectangle:
        polylinePoints(e.v, true, pts);
        closed = true;
        return !pts.p.empty();
    case EntityType::Arc: {
        if (e.v.empty())
            return false;
        const double cx = e.v[0].x, cy = e.v[0].y, z = e.v[0].z;
        if (e.shape().arcKind == ArcKind::Circle) {
            arcPoints(pts, cx, cy, z, e.shape().radius, e.shape().startAngle * M_PI / 180, 2 * M_PI);
            closed = true;
        } else if (e.shape().arcKind == ArcKind::Arc) {
            arcPoints(pts, cx, cy, z, e.shape().radius, e.shape().startAngle * M_PI / 180, e.shape().sweep * M_PI / 180);
        } else if (e.extra) {
            const double mx = e.extra->majorX, my = e.extra->majorY, r = e.extra->ratio;
            double t0 = e.extra->param0, t1 = e.extra->param1;
            // An end at or before the start lies in the next turn: 270° to 90° becomes 270° to
            // 450°, and equal parameters make a full ellipse of 48 parts.
            if (t1 <= t0)
                t1 += 2 * M_PI;
            closed = std::fabs(t1 - t0 - 2 * M_PI) < 1e-9;
            const int n = partsOf(t1 - t0);
            for (int k = 0; k <= n; ++k) {
                const double t = t0 + (t1 - t0) * k / n;
                pts.add(cx + mx * std::cos(t) - r * my * std::sin(t), cy + my * std::cos(t) + r * mx * std::sin(t), z);
            }
        }
        return !pts.p.empty();
    }
    default:
        return false;
    }
}

// Corners of a kept SOLID, TRACE or 3DFACE (groups 10..13, 20..23, 30..33),
// in block units.
bool keptCorners(const Entity& e, QByteArray& kind, Point3 c[4])
{
    // The first kept pair must carry group code 0, whose value names the type; all the other
    // entities of unknown type end here.
    if (e.type != EntityType::Unknown || !e.extra || e.extra->raw.empty() || e.extra->raw[0].first != 0)
        return false;
    kind = e.extra->raw[0].second.trimmed().toUpper();
    if (kind != "SOLID" && kind != "TRACE" && kind != "3DFACE")
        return false;
    int got = 0;
    for (const auto& [code, value] : e.extra->raw) {
        // The last digit of a group code is the corner and the first the axis: 10 is x of corner
        // 0, 21 is y of corner 1 and 33 is z of corner 3. Codes such as 62 or 100 fall out by the
        // axis, and 14 to 19 by the corner.
        const int k = code % 10, axis = code / 10;
        if (axis < 1 || axis > 3 || k > 3)
            continue;
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            continue;
        (axis == 1 ? c[k].x : axis == 2 ? c[k].y : c[k].z) = v;
        // Corners are counted by their x alone. A coordinate that is absent or does not parse
        // leaves the caller's array as it was.
        if (axis == 1)
            got = std::max(got, k + 1);
    }
    if (got < 3)
        return false;
    // A triangle repeats its third corner as the fourth, so callers can go through four corners in
    // every case.
    if (got == 3)
        c[3] = c[2];
    return true;
}

bool isFirstHalf(const QString& tag)
{
    // These are the first tags of the pairs that joinAttributePair knows. The two lists must
    // change together: a pair added only there would never have its first half kept.
    const QString t = tag.toUpper();
    return t == QLatin1String("ELT") || t == QLatin1String("STAMAN") || t == QLatin1String("LEFT") ||
           t == QLatin1String("RELEV");
}

// Even-odd test of a point against a closed ring (drawing X, Y).
bool insideRing(const std::vector<double>& X, const std::vector<double>& Y, double px, double py)
{
    bool in = false;
    const size_t n = X.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        // Counting an end only when it lies strictly above py makes a vertex at that height count
        // once for the two edges that meet there. It also skips level edges, so the division below
        // never has a zero divisor; the edge of no length in a ring that repeats its first point
        // drops out in the same way.
        if ((Y[i] > py) != (Y[j] > py)) {
            const double xc = X[j] + (py - Y[j]) * (X[i] - X[j]) / (Y[i] - Y[j]);
            if (px < xc)
                in = !in;
        }
    }
    return in;
}

// A boundary path's points with its bulges drawn to 0.01.
LineString ringOf(const std::vector<PolyVertex>& path)
{
    LineString ring;
    for (size_t i = 0; i < path.size(); ++i) {
        ring.push_back({path[i].x, path[i].y});
        // A vertex's bulge belongs to the segment that leaves it, so the last vertex bends the one
        // back to the first, hence the modulo.
        if (path[i].bulge != 0)
            appendBulgeArc(path[i], path[(i + 1) % path.size()], 0.01, ring);
    }
    if (ring.size() > 1 && (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
        ring.push_back(ring.front());
    return ring;
}

double clampWidth(double w, const TKmlOptions& s)
{
    // A width that is no finite number falls back to the lower limit, because clamping would let
    // NaN through.
    if (!std::isfinite(w))
        w = s.widthMin;
    // std::clamp needs its upper limit at or above the lower one, so limits given the wrong way
    // round fall together: minimum 2 and maximum 1 give 2.
    return std::clamp(w, s.widthMin, std::max(s.widthMin, s.widthMax));
}

bool hiddenBlockLayer(const Layer* layer, bool visibleOnly)
{
    // The null test comes first because the later terms read the layer; ReadBlockDefinitions in
    // turn relies on having a layer once this returns false.
    return !layer || (visibleOnly && (!layer->visible || layer->frozen)) || layer->name.isEmpty()
           || layer->name.toUpper() == QLatin1String("DEFPOINTS") || layer->name == QLatin1String("DIM LONG");
}

} // namespace

TBlockTable ReadBlockDefinitions(const CadDocument& doc, const TBlockTableOptions& s)
{
    // Colours, widths and point lists are worked out once per block here, so each insert only has
    // to place them. Entities of types not named in the two branches, inserts among them, leave
    // nothing in the table.
    TBlockTable table;
    for (int b = 0; b < doc.CountBlocks(); ++b) {
        const Block* block = doc.GetBlockByID(b);
        if (!block)
            continue;
        TBlockK k;
        k.Block_Name = block->name;
        // North is the drawing's Y, so the base point is stored crosswise, matching the point
        // lists and BlockPointToDrawing.
        k.Xb = block->base.y;
        k.Yb = block->base.x;
        k.Zb = block->base.z;
        for (const Entity& e : block->entities) {
            const Layer* layer = doc.GetLayerByID(e.layer);
            if (hiddenBlockLayer(layer, s.visibleOnly))
                continue;
            const int cl = colourIndex(doc, e.color, e.layer);
            const QString colour = ex::AciToKmlColor(cl, s.lineAlpha);
            if (e.type == EntityType::Line || e.type == EntityType::Polyline || e.type == EntityType::Arc
                || e.type == EntityType::Rectangle) {
                TPLineK p;
                bool closed = false;
                if (!figurePoints(doc, e, p.x, p.y, p.H, closed))
                    continue;
                p.Close = closed ? 1 : 0;
                p.Cl = cl;
                p.Color = colour;
                p.Layer = layer->name;
                p.Net = pieceWidth(e);
                // A line keeps zero extents, since its box is not computed.
                if (e.type != EntityType::Line)
                    GetBoundingBox(p.x, p.y, p.Xbl, p.Ybl, p.Xtr, p.Ytr);
                if (closed && s.fillAll) {
                    p.Fi = 1;
                    p.Sty = 2;
                    p.CoLorF = ex::AciToKmlColor(cl, s.fillAlpha);
                }
                k.Pl.push_back(std::move(p));
            } else if (e.type == EntityType::Text || e.type == EntityType::MText
                       || (e.type == EntityType::Point && s.symbols)) {
                if (e.v.empty())
                    continue;
                TPointK t;
                t.Cl = cl;
                t.Color = colour;
                t.Layer = layer->name;
                t.x = e.v[0].y;
                t.y = e.v[0].x;
                t.H = e.v[0].z;
                if (e.type == EntityType::Point) {
                    t.Symbol = kPointIcon;
                } else {
                    // The cleaning rule is fixed here and does not follow the run's text rule; the
                    // table serves the top-level walk only.
                    t.Text = DrawingTextLabel(doc, e, TKmlRules::Texts::Cleaned, QString(), u'\n');
                    t.Symbol = kTextIcon;
                }
                k.Text.push_back(std::move(t));
            }
        }
        // The index is taken before the block is appended, and the name is read before the block
        // is moved away. When a name comes twice, the later block replaces the earlier in the
        // lookup.
        table.byName.insert(k.Block_Name, int(table.blocks.size()));
        table.blocks.push_back(std::move(k));
    }
    return table;
}

namespace {

// A pattern hatch waiting for its figure: prepareHatch fills it in and findHatchFill hands its
// colours to the first closed figure that holds one of its test points. order is its place in
// hatches_, so it serves both as index and as drawing order.
struct PendingHatch {
    int order = 0;
    QString color, fill;
    double px[2] = {0, 0}, py[2] = {0, 0};  // test points, drawing X and Y
    bool used = false;
};

// --- the run -------------------------------------------------------------------

class Run {
public:
    // The document, options and host are held by reference and must outlive the run. One object
    // serves one export: its counters, pending attribute and image names are not reset between
    // runs.
    Run(const CadDocument& doc, const TKmlOptions& o, const TKmlHost& h)
        : doc_(doc), o_(o), r_(o.rules), h_(h), gpx_(o.format == TKmlOptions::GPX),
          nested_(o.rules.walk == TKmlRules::Walk::Nested)
    {
    }

    TKmlResult run(const QString& drawingPath);

private:
    // A point of the drawing (x east, y north) in WGS-84; false leaves it out.
    bool convert(double x, double y, double z, double& B, double& L, double& H) const;
    void step();
    void tell(const QString& text) const
    {
        if (h_.status)
            h_.status(text);
    }
    // A placemark written, or a polygon left out.
    void count(bool written, bool polygon = true)
    {
        // A line that the writer did not take is counted nowhere; only polygons add to the dropped
        // ones.
        if (written)
            ++written_;
        else if (polygon)
            ++dropped_;
    }

    // The entity's colour as KML writes it, and its index.
    QString colour(int alpha) const
    {
        // This reads trueColor_ and colorIndex_, so the walk has to set them for the entity before
        // anything is written. A true colour goes before the index, and both are turned to KML's
        // blue-green-red order.
        return r_.colours == TKmlRules::Colours::TrueColours
                   ? KmlColor(hasTrueColor(trueColor_) ? rgbToBgr(trueColor_) : aciToBgr(colorIndex_), alpha)
                   : ex::AciToKmlColor(colorIndex_, alpha);
    }
    QString labelText(const Entity& e) const;
    QString attributeText(const AttribValue& a) const;

    void walkTopLevel(const std::vector<EntityId>& ids);
    void walkNested();
    bool drawn(const Entity& e) const;
    void entity(const Entity& e, const WalkPlace* place);

    void figure(const Entity& e);
    // A line figure of drawing points: a track or a line placemark.
    void writeFigure(const std::vector<double>& B, const std::vector<double>& L, const std::vector<double>& H,
                     const QString& C, const QString& F, int kind, int fi, const QString& width, bool closed);
    void face(const Entity& e, const WalkPlace& place);
    void pointText(const Entity& e);
    void label(const QString& name, const QString& colour, const QString& icon, const QString& description, double x,
               double y, double z, bool waypoint);
    void hatchPolygon(const Entity& e);
    void prepareHatch(const Entity& e);
    bool findHatchFill(const std::vector<double>& X, const std::vector<double>& Y, QString& color, QString& fill);
    void insert(const Entity& e, const WalkPlace* place);
    bool surveyWaypoint(const Entity& insert, const QString& blockName);
    void blockContent(const TBlockK& block, const Entity& insert);
    void surveyAttributes(const Entity& insert, const QString& blockName);
    void pairedAttribute(const QString& tag, const QString& value, const Point3& at);
    void image(const Entity& e);
    void imageFromFile(const Entity& e);
    void imageBeside(const Entity& e);
    QString symbolHref(const QString& icon) const;

    const CadDocument& doc_;
    const TKmlOptions& o_;
    const TKmlRules& r_;
    const TKmlHost& h_;
    const bool gpx_, nested_;
    std::unique_ptr<ex::TKmlDocumentWriter> kml_;
    std::unique_ptr<ex::TGpxDocumentWriter> gpxw_;
    QString kmlFolder_, drawingFolder_, imagesFolder_;

    // The entity being written: its layer's name as written, its colour.
    QString layer_;
    int colorIndex_ = 7;
    std::uint32_t trueColor_ = kNoTrueColor;

    TBlockTable blocks_;
    std::vector<PendingHatch> hatches_;
    // Holds indexes into hatches_, not pointers, and is built once all the hatches have been
    // collected.
    std::vector<int> byX_;  // hatches by their first test point's X
    struct Pending {
        QString text, tag;
        double B = 0, L = 0, H = 0;
    } pending_;  // the first half of an attribute pair
    // Stays at -1 while nothing is skipped; the entities of the block lie deeper than its insert.
    int skipDeeperThan_ = -1;  // GPX: the depth of the survey point whose block is being walked

    std::vector<std::pair<QString, QString>> images_;  // member, source
    QSet<QString> imageNames_;
    int imageCount_ = 0;
    int written_ = 0;
    int dropped_ = 0;
    qint64 done_ = 0, total_ = 0;
    int percent_ = 0;
    QElapsedTimer sinceStopCheck_;
};

bool Run::convert(double x, double y, double z, double& B, double& L, double& H) const
{
    // The height goes in as z, so a conversion that leaves it alone hands the drawing's height
    // back.
    double h = z;
    bool ok = h_.toWgs84 && h_.toWgs84(x, y, z, B, L, h);
    ok = ok && std::isfinite(B) && std::isfinite(L);
    H = r_.heightsFromConversion ? h : z;
    if (!ok)
        B = L = 0;
    // Under this rule a point that fails goes on at latitude 0, longitude 0, and the result is
    // always true. Otherwise the caller drops it, as it does a latitude beyond 90 or a longitude
    // beyond 180.
    if (r_.failedPointsAtZero)
        return true;
    return ok && std::isfinite(H) && std::abs(B) <= 90 && std::abs(L) <= 180;
}

void Run::step()
{
    // The window is let work (and the stop button seen) every few tens of
    // milliseconds, not at every entity.
    if (h_.stopRequested && (!sinceStopCheck_.isValid() || sinceStopCheck_.elapsed() >= 30)) {
        // The timer is not valid before its first start, so the very first step asks for a stop at
        // once and later ones every 30 ms.
        sinceStopCheck_.start();
        if (h_.stopRequested())
            platform::abandon();
    }
    ++done_;
    if (total_ > 0 && h_.progress) {
        // The count may pass the total, hence the cap at 100. The host hears only of a higher
        // whole percent: with 2000 entities it is called at every twentieth.
        const int p = int(std::min<qint64>(100, done_ * 100 / total_));
        if (p > percent_) {
            percent_ = p;
            h_.progress(p);
        }
    }
}

QString Run::symbolHref(const QString& icon) const
{
    // Three sources of the icon's address: one fixed address, given to points only and only with
    // symbols on; the bare member name inside a KMZ, where run() packs the icon; and for a plain
    // KML the icon under symbolBase. An empty result means no icon address.
    if (r_.icons == TKmlRules::Icons::Address)
        return icon == kPointIcon && o_.symbols ? o_.symbolUrl : QString();
    if (o_.format == TKmlOptions::KMZ)
        return icon;
    return o_.symbolBase.isEmpty() ? QString() : o_.symbolBase + u'/' + icon;
}

QString Run::attributeText(const AttribValue& a) const
{
    // Conversion follows the attribute's own text style. Under the other rule the value passes
    // unchanged here, and surveyAttributes cleans it when it places the label.
    if (r_.texts == TKmlRules::Texts::AsDrawn) {
        const TextStyle* s = doc_.textStyle(a.style());
        return TCVN3ToUnicode(s ? s->font : QString(), a.value, o_.codePage);
    }
    return a.value;
}

QString Run::labelText(const Entity& e) const
{
    // A viewer shows the text's lines; a receiver shows a name on one line.
    return DrawingTextLabel(doc_, e, r_.texts, o_.codePage, gpx_ ? u' ' : u'\n');
}

// --- figures -----------------------------------------------------------------------

void Run::writeFigure(const std::vector<double>& B, const std::vector<double>& L, const std::vector<double>& H,
                      const QString& C, const QString& F, int kind, int fi, const QString& width, bool closed)
{
    if (gpx_) {
        // A track needs two points; conversion may have left fewer of a figure that had more.
        if (B.size() >= 2) {
            gpxw_->WriteGpxTrack(B, L, colorIndex_);
            ++written_;
        }
        return;
    }
    // The style is registered before the point count is tested, so a figure without enough points
    // still takes part in the style list; swapping the two would change that list.
    const ex::TKmlStyleNames names = kml_->RegisterStyleK(C, F, kind, fi, width, closed);
    if (B.size() >= 2)
        count(kml_->WriteLinePlacemark(B, L, H, names.Name, names.NameU, layer_, fi == 1), fi == 1);
}

void Run::figure(const Entity& e)
{
    // The points, north first (x) and east (y), and whether the figure is closed.
    std::vector<double> x, y, Z;
    bool closed = false;
    // From here on both sampling rules give the same three lists, north first, so width, colour
    // and conversion below do not depend on the rule.
    if (r_.curves == TKmlRules::Curves::ByRadius) {
        if (!figurePoints(doc_, e, x, y, Z, closed))
            return;
        if (e.type == EntityType::Line || (e.type == EntityType::Arc && e.shape().arcKind == ArcKind::Arc))
            closed = false;
    } else {
        Pts pts;
        if (!figurePoints48(e, pts, closed) || pts.p.size() < 2)
            return;
        // Pts holds east first, so the two are swapped on the way into the lists.
        for (const Point3& q : pts.p)
            push(x, y, Z, q.y, q.x, q.z);
    }
    double width = 0;
    if (r_.widths == TKmlRules::Widths::AsRead) {
        // A width of zero or less is raised to 0 and then to the lower limit.
        width = clampWidth(pieceWidth(e) > 0 ? pieceWidth(e) : 0, o_);
    } else if (e.type == EntityType::Polyline) {
        width = std::clamp(e.shape().width, o_.widthMin, std::max(o_.widthMin, o_.widthMax));
    } else {
        // The weight is in hundredths, so 25 gives 0.25. A weight of -1 takes the layer's; any
        // other value not above zero ends at the lower limit.
        int lw = e.lineweight();
        if (lw == -1)
            if (const Layer* l = doc_.GetLayerByID(e.layer))
                lw = l->lineweight;
        width = std::clamp(lw > 0 ? lw / 100.0 : 0, o_.widthMin, std::max(o_.widthMin, o_.widthMax));
    }
    const QString C = colour(o_.lineAlpha);
    QString F;
    int kind = 1, fi = 0;
    if (r_.closedFiguresAreAreas) {
        if (closed)
            kind = 2;  // the writer fills it when every polygon is filled
    } else if (closed && o_.fillAll) {
        // The fill is the line colour with another opacity, so outline and area always match.
        F = ex::withKmlAlpha(C, o_.fillAlpha);
        kind = 2;
        fi = 1;
    }
    std::vector<double> B, L, H;
    B.reserve(x.size());
    L.reserve(x.size());
    H.reserve(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double b, l, h;
        // The lists hold north first while convert takes east first. A point that fails is left
        // out and its neighbours are joined directly, so B, L and H may be shorter than x.
        if (convert(y[i], x[i], Z[i], b, l, h)) {
            B.push_back(b);
            L.push_back(l);
            H.push_back(h);
        }
    }
    writeFigure(B, L, H, C, F, kind, fi, platform::formatGeneral(width), closed);
    // A pattern hatch inside a closed figure fills it.
    if (!gpx_ && fi == 0 && closed && o_.hatchFill && !byX_.empty() && x.size() >= 4 && sameXY(x, y)
        && B.size() >= 2) {
        // The search runs in drawing units, with y passed as X because it holds the east. The area
        // is written as a second placemark over the same converted points, leaving the outline
        // with its own style. Four points are the least here: a triangle and its repeated first
        // corner.
        QString hc, hf;
        if (findHatchFill(y, x, hc, hf) && !hc.isEmpty() && !hf.isEmpty()) {
            const ex::TKmlStyleNames hatch = kml_->RegisterStyleK(hc, hf, 2, 1, QStringLiteral("0"), true);
            count(kml_->WriteLinePlacemark(B, L, H, hatch.Name, hatch.NameU, layer_, true));
        }
    }
}

// A SOLID or TRACE as a filled area, a 3DFACE as its outline.
void Run::face(const Entity& e, const WalkPlace& place)
{
    QByteArray kind;
    Point3 c[4];
    if (!keptCorners(e, kind, c))
        return;
    std::vector<double> B, L, H;
    // SOLID and TRACE store their last two corners crosswise, so this order goes round the edge:
    // corners (0,0), (1,0), (0,1), (1,1) are visited as (0,0), (1,0), (1,1), (0,1). Taken as
    // stored they would draw a bow tie.
    for (int k : {0, 1, 3, 2}) {
        // The kept corners are still in block units, so the place in the walk has to be applied
        // before conversion.
        const Point3 q = place.apply(c[k].x, c[k].y, c[k].z);
        double b, l, h;
        if (convert(q.x, q.y, q.z, b, l, h)) {
            B.push_back(b);
            L.push_back(l);
            H.push_back(h);
        }
    }
    int lw = e.lineweight();
    if (lw == -1)
        if (const Layer* l = doc_.GetLayerByID(e.layer))
            lw = l->lineweight;
    const QString width =
        platform::formatGeneral(std::clamp(lw > 0 ? lw / 100.0 : 0, o_.widthMin, std::max(o_.widthMin, o_.widthMax)));
    const QString C = colour(o_.lineAlpha);
    if (kind == "3DFACE")
        writeFigure(B, L, H, C, QString(), 1, 0, width, false);
    else
        writeFigure(B, L, H, C, C, 2, 1, width, true);
}

// --- labels ------------------------------------------------------------------------

void Run::label(const QString& name, const QString& colour, const QString& icon, const QString& description, double x,
                double y, double z, bool waypoint)
{
    double B, L, H;
    if (!convert(x, y, z, B, L, H))
        return;
    if (gpx_) {
        // A label's elevation is its height in the drawing, not its text read as a number.
        if (waypoint && gpxw_->WriteGpxWaypoint(name, B, L, z != 0 ? std::optional<double>(H) : std::nullopt))
            ++written_;
        return;
    }
    const ex::TKmlStyleNames names = kml_->RegisterStyleP(colour, symbolHref(icon));
    // The writer takes height, longitude and latitude in this order, the reverse of convert's.
    kml_->WritePointPlacemark(name, names.NameU, description, H, L, B);
    ++written_;
}

void Run::pointText(const Entity& e)
{
    const bool point = e.type == EntityType::Point;
    // Points need either symbols switched on or the rule that keeps them without; texts always
    // pass.
    if (e.v.empty() || (point && !o_.symbols && !r_.pointsWithoutSymbols))
        return;
    // A text that is not left-aligned is placed by its second point. That point counts only when
    // both of its coordinates are non-zero; otherwise the first one is used.
    const bool atAlignment = r_.alignmentPoints && e.type == EntityType::Text && TextAlign::horizontal(e.shape().align) != 0
                             && e.v.size() > 1 && e.v[1].x != 0 && e.v[1].y != 0;
    Vertex at = e.v[atAlignment ? 1 : 0];
    const QString text = point ? QString() : labelText(e);
    // KML moves coordinate labels off their line.
    if (r_.shiftCoordinateLabels && e.type == EntityType::Text && !gpx_) {
        // The X and Y labels of one point often share a place: "X: 2345678.12" goes 2 units up and
        // "Y: 512345.67" 2 units down, which puts 4 units between them.
        const QChar c = coordinateLabel(text);
        if (c == u'X' || c == u'N')
            at.y += 2;
        else if (c == u'Y' || c == u'E')
            at.y -= 2;
    }
    label(text, colour(o_.lineAlpha), point ? kPointIcon : kTextIcon, layer_, at.x, at.y, at.z, true);
}

// --- hatches -----------------------------------------------------------------------

// Every boundary path a ring of the polygon.
void Run::hatchPolygon(const Entity& e)
{
    if (!e.extra)
        return;
    // Rings are collected as latitude and longitude at height 0 and handed to the writer together
    // as one polygon, so holes stay with their outline.
    std::vector<std::vector<std::pair<double, double>>> rings;
    for (const VertexList& boundary : e.extra->paths) {
        const std::vector<PolyVertex> path = boundary;
        std::vector<std::pair<double, double>> ring;
        const auto add = [&](double x, double y) {
            double B, L, H;
            if (convert(x, y, 0, B, L, H))
                ring.emplace_back(B, L);
        };
        if (r_.curves == TKmlRules::Curves::ByRadius) {
            for (const XY& p : ringOf(path))
                add(p.x, p.y);
        } else {
            Pts pts;
            polylinePoints(path, true, pts);
            for (const Point3& q : pts.p)
                add(q.x, q.y);
            // polylinePoints already ends on the first corner. When the conversion drops that
            // corner, both its copies are gone and the ring has to be closed again on the next
            // one.
            if (ring.size() >= 3 && ring.front() != ring.back())
                ring.push_back(ring.front());
            if (ring.empty())
                continue;
        }
        rings.push_back(std::move(ring));
    }
    if (gpx_ || rings.empty())
        return;
    const ex::TKmlStyleNames names = kml_->RegisterStyleK(colour(o_.lineAlpha), colour(o_.fillAlpha), 2, 1,
                                                          QStringLiteral("0"));
    count(kml_->WritePolygonPlacemark(rings, names.Name, names.NameU, layer_));
}

// A solid hatch is written now; a pattern hatch waits for the figure it
// fills, its test points a stroke across its first boundary, half way up.
void Run::prepareHatch(const Entity& e)
{
    if (!e.extra || e.extra->paths.empty())
        return;
    if (e.extra->name.toUpper() == QLatin1String("SOLID")) {
        if (!gpx_)
            hatchPolygon(e);
        return;
    }
    const LineString ring = ringOf(e.extra->paths.front());
    // Fewer than four points cannot hold a triangle and its closing point, so there is no area to
    // test.
    if (ring.size() < 4)
        return;
    double y0 = 1e300, y1 = -1e300;
    for (const XY& p : ring) {
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const double sy = (y0 + y1) / 2;
    std::vector<double> cuts;
    for (size_t i = 1; i < ring.size(); ++i) {
        const XY& a = ring[i - 1];
        const XY& b = ring[i];
        // An end exactly at the middle height counts as below, so a corner lying there is cut once
        // and a level edge never, which also rules out a zero divisor.
        if ((a.y > sy) != (b.y > sy))
            cuts.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    if (cuts.size() < 2)
        return;
    std::sort(cuts.begin(), cuts.end());
    PendingHatch h;
    h.order = int(hatches_.size());
    h.color = colour(o_.lineAlpha);
    h.fill = colour(o_.fillAlpha);
    // A quarter and three quarters of the way across the first stretch inside the boundary: cuts
    // at 10 and 30 give 15 and 25. Either one inside a figure is enough for findHatchFill.
    h.px[0] = cuts[0] + (cuts[1] - cuts[0]) / 4;
    h.px[1] = cuts[0] + (cuts[1] - cuts[0]) * 3 / 4;
    h.py[0] = h.py[1] = sy;
    hatches_.push_back(h);
}

bool Run::findHatchFill(const std::vector<double>& X, const std::vector<double>& Y, QString& color, QString& fill)
{
    if (byX_.empty())
        return false;
    // The lists must not be empty, as the extremes are read directly; figure() calls this with
    // four points or more.
    const auto [x0, x1] = std::minmax_element(X.begin(), X.end());
    const auto [y0, y1] = std::minmax_element(Y.begin(), Y.end());
    // byX_ is sorted by the first test point's X, so the search starts at the figure's left edge
    // and the loop ends at its right edge. Only hatches inside that strip get the slower ring
    // test.
    const auto lo = std::lower_bound(byX_.begin(), byX_.end(), *x0,
                                     [&](int k, double v) { return hatches_[size_t(k)].px[0] < v; });
    int best = -1;
    for (auto it = lo; it != byX_.end() && hatches_[size_t(*it)].px[0] <= *x1; ++it) {
        const PendingHatch& h = hatches_[size_t(*it)];
        // The hatch that comes first in the drawing wins, so later ones are passed over once one
        // is found. A hatch already used is skipped as well, which lets two equal figures take two
        // different hatches.
        if (h.used || (best >= 0 && h.order > best) || h.py[0] < *y0 || h.py[0] > *y1)
            continue;
        if (insideRing(X, Y, h.px[0], h.py[0]) || insideRing(X, Y, h.px[1], h.py[1]))
            best = h.order;
    }
    if (best < 0)
        return false;
    PendingHatch& h = hatches_[size_t(best)];
    h.used = true;
    color = h.color;
    fill = h.fill;
    return true;
}

// --- inserts -----------------------------------------------------------------------

// GPX: a survey point is one waypoint, its number at its height; its symbol's
// strokes are no tracks. False for any other block.
bool Run::surveyWaypoint(const Entity& insert, const QString& blockName)
{
    // The insert must have a point; both callers test for it first.
    std::vector<std::pair<QString, QString>> pairs;
    pairs.reserve(insert.attribs().size());
    for (const AttribValue& a : insert.attribs())
        pairs.emplace_back(a.tag(), attributeText(a));
    const auto w = ex::surveyWaypoint(blockName, pairs);
    if (!w)
        return false;
    const Vertex& p = insert.v[0];
    // The height given by the survey data goes before the insert's own. Its presence is what
    // counts, so a survey height of exactly 0 is still written as an elevation.
    const double z = w->height.value_or(p.z);
    double B, L, H;
    const QString name = r_.texts == TKmlRules::Texts::Cleaned ? CleanCadText(w->name, false) : w->name;
    if (convert(p.x, p.y, z, B, L, H)
        && gpxw_->WriteGpxWaypoint(name, B, L, w->height || p.z != 0 ? std::optional<double>(H) : std::nullopt))
        ++written_;
    // True even when the point could not be converted or written: the block was recognised, and
    // the caller must not write it a second time as strokes or attributes.
    return true;
}

void Run::blockContent(const TBlockK& block, const Entity& insert)
{
    const Vertex& p = insert.v[0];
    const double sx = std::abs(insert.shape().sx), sy = std::abs(insert.shape().sy), sz = std::abs(insert.shape().sz);
    const double angle = insert.shape().rotation * kPi / 180;
    for (const TPLineK& pl : block.Pl) {
        std::vector<double> B, L, H;
        for (size_t i = 0; i < pl.x.size(); ++i) {
            double north, east, z, b, l, h;
            // The insert's y goes in as north and its x as east, and the results come out north
            // first, so convert below gets them swapped back.
            BlockPointToDrawing(pl.x[i], pl.y[i], pl.H[i], p.y, p.x, p.z, block.Xb, block.Yb, block.Zb, sx, sy, sz,
                                angle, north, east, z);
            if (convert(east, north, z, b, l, h)) {
                B.push_back(b);
                L.push_back(l);
                H.push_back(h);
            }
        }
        if (B.size() < 2)
            continue;
        if (gpx_) {
            gpxw_->WriteGpxTrack(B, L, pl.Cl);
            ++written_;
        } else {
            // The width grows with the insert before it is limited: 0.5 at scale 2 becomes 1.
            const QString width = platform::formatGeneral(clampWidth(sx * pl.Net, o_));
            // Colour, fill and layer were settled when the block table was read; the insert's own
            // do not enter here.
            const ex::TKmlStyleNames names = kml_->RegisterStyleK(pl.Color, pl.CoLorF, pl.Sty, pl.Fi, width, pl.Close != 0);
            count(kml_->WriteLinePlacemark(B, L, H, names.Name, names.NameU, pl.Layer, pl.Fi == 1), pl.Fi == 1);
        }
    }
    if (gpx_)
        return;  // block texts give no waypoints
    for (const TPointK& t : block.Text) {
        double north, east, z;
        BlockPointToDrawing(t.x, t.y, t.H, p.y, p.x, p.z, block.Xb, block.Yb, block.Zb, sx, sy, sz, angle, north, east, z);
        label(t.Text, t.Color, t.Symbol, t.Layer, east, north, z, false);
    }
}

// Attributes of survey blocks placed by their rules, 2 units off the insert.
void Run::surveyAttributes(const Entity& insert, const QString& blockName)
{
    const QString name = blockName.toUpper();
    const auto& attribs = insert.attribs();
    const QString description = layer_.isEmpty() ? QStringLiteral("Block_Attrib") : layer_;
    enum Offset { None, Point, Desc, Edcc2, Ddcc2 };
    const auto emit = [&](Offset o, const QString& text) {
        if (text.isEmpty())
            return;
        // The offsets from the insert: Point goes up, Desc down, Ddcc2 right and up, Edcc2 right
        // and down, None stays in place. Values of one insert thus stand round it without covering
        // each other.
        const double dx = o == Edcc2 || o == Ddcc2 ? 2 : 0;
        const double dy = o == Point || o == Ddcc2 ? 2 : o == Desc || o == Edcc2 ? -2 : 0;
        const Vertex& p = insert.v[0];
        label(CleanCadText(text, false), colour(o_.lineAlpha), kTextIcon, description, p.x + dx, p.y + dy, p.z, true);
    };
    if (name == QLatin1String("STALBL") || name == QLatin1String("NHANLYTRINH")) {
        QString left, right;
        // The flags tell a value that is empty from one not met yet. The two halves may come in
        // either order, and the first full pair ends the search: "1" and "250" give "1+250".
        bool haveLeft = false, haveRight = false;
        for (const AttribValue& a : attribs) {
            if (a.tag() == QLatin1String("STAMAN") || a.tag() == QLatin1String("LEFT")) {
                left = a.value;
                haveLeft = true;
            } else if (a.tag() == QLatin1String("STAPRE") || a.tag() == QLatin1String("RIGHT")) {
                right = a.value;
                haveRight = true;
            }
            if (haveLeft && haveRight) {
                emit(None, left.trimmed() + u'+' + right.trimmed());
                break;
            }
        }
    } else if (name == QLatin1String("POINTX1") || name == QLatin1String("POINTX")) {
        // POINTX1 gets the point put in, so 12 and 35 become "12.35"; for POINTX the halves are
        // joined as they stand.
        const QString joint = name == QLatin1String("POINTX1") ? QStringLiteral(".") : QString();
        std::optional<QString> whole, decimals;
        for (const AttribValue& a : attribs) {
            if (a.tag() == QLatin1String("ELT"))
                whole = a.value.trimmed();
            else if (a.tag() == QLatin1String("ELP"))
                decimals = a.value.trimmed();
            else if (a.tag() == QLatin1String("POINT"))
                emit(Point, a.value);
            else if (a.tag() == QLatin1String("DESC"))
                emit(Desc, a.value);
            if (whole && decimals) {
                emit(None, *whole + joint + *decimals);
                // Both are cleared so that a later pair in the same insert makes a label of its
                // own.
                whole.reset();
                decimals.reset();
            }
        }
    } else if (name == QLatin1String("POINT")) {
        for (const AttribValue& a : attribs)
            emit(a.tag() == QLatin1String("POINT") ? Point : a.tag() == QLatin1String("DESC") ? Desc : None, a.value);
    } else if (name == QLatin1String("DCC2") || name == QLatin1String("GPS") || name == QLatin1String("DCC2-1")
               || name == QLatin1String("GPS-1") || name == QLatin1String("DCC2H")) {
        for (const AttribValue& a : attribs)
            emit(a.tag() == QLatin1String("DCC2") || a.tag() == QLatin1String("GPS") ? Ddcc2
                 : a.tag() == QLatin1String("ELEV")                                 ? Edcc2
                                                                                  : None,
                 a.value);
    } else {
        for (const AttribValue& a : attribs)
            emit(None, a.value);
    }
}

// An attribute at its own place; the second of a pair joins the first half way.
void Run::pairedAttribute(const QString& tag, const QString& value, const Point3& at)
{
    if (isFirstHalf(tag)) {
        // The first half writes nothing; it waits with its converted place until an attribute with
        // the matching tag comes, so the order of the attributes in the insert matters.
        pending_.text = value;
        pending_.tag = tag;
        convert(at.x, at.y, at.z, pending_.B, pending_.L, pending_.H);
        pending_.H = at.z;
        return;
    }
    if (!pending_.text.isEmpty() && !pending_.tag.isEmpty()) {
        const QString joined = joinAttributePair(pending_.tag, pending_.text, tag, value);
        if (!joined.isEmpty()) {
            double B, L, H;
            // The joined label takes its longitude from 2 units east of the second half and its
            // latitude half way between the two.
            convert(at.x + 2, at.y, at.z, B, L, H);
            B = (pending_.B + B) / 2;
            pending_ = {};
            if (gpx_) {
                if (gpxw_->WriteGpxWaypoint(joined, B, L, at.z != 0 ? std::optional<double>(H) : std::nullopt))
                    ++written_;
                return;
            }
            const ex::TKmlStyleNames names = kml_->RegisterStyleP(colour(o_.lineAlpha), QString());
            kml_->WritePointPlacemark(joined, names.NameU, layer_, H, L, B);
            ++written_;
            return;
        }
    }
    // A single attribute is placed as a text is, coordinate labels moved in both outputs.
    double y = at.y;
    // A null character matches none of the letters below, so without the rule the label stays at
    // the attribute's own place.
    const QChar c = r_.shiftCoordinateLabels ? coordinateLabel(value) : QChar();
    if (c == u'X' || c == u'N')
        y += 2;
    else if (c == u'Y' || c == u'E')
        y -= 2;
    label(value, colour(o_.lineAlpha), kTextIcon, layer_, at.x, y, at.z, true);
}

void Run::insert(const Entity& e, const WalkPlace* place)
{
    if (nested_) {
        // The block's entities follow in the walk; the insert gives its attributes.
        if (!e.hasAttribs())
            return;
        const QString blockName = e.shape().block >= 0 ? doc_.BlockGetName(e.shape().block) : QString();
        if (gpx_ && place && !e.v.empty() && surveyWaypoint(e, blockName)) {
            // walkNested reads this and passes over everything deeper, so the symbol's strokes do
            // not follow the waypoint as tracks.
            skipDeeperThan_ = place->depth;
            return;
        }
        if (r_.attributes == TKmlRules::Attributes::SurveyOffsets) {
            if (!e.v.empty())
                surveyAttributes(e, blockName);
        } else {
            // Bit 1 of the flags marks an invisible attribute in a DXF, and such a one gives no
            // label.
            for (const AttribValue& a : e.attribs())
                if (!(a.flags() & 1))
                    pairedAttribute(a.tag(), attributeText(a), a.position);
        }
        return;
    }
    if (e.v.empty())
        return;
    const QString name = e.shape().block >= 0 ? doc_.BlockGetName(e.shape().block) : QString();
    const TBlockK* block = name.isEmpty() ? nullptr : blocks_.find(name);
    // A receiver keeps a survey point as its waypoint, not its symbol's strokes.
    if (block && !(gpx_ && ex::surveyWaypoint(name, {}))) {
        // find() hands out a const block, so the mark is set through the table itself; the name is
        // certain to be there because find() has just succeeded.
        blocks_.blocks[size_t(blocks_.byName.value(name))].Ibl = true;
        blockContent(*block, e);
    }
    if (!e.hasAttribs())
        return;
    // Attributes are read even when the block is not in the table. The name is then passed empty,
    // so none of the named layouts in surveyAttributes applies and each value is placed at the
    // insert.
    if (gpx_ && surveyWaypoint(e, block ? name : QString()))
        return;
    if (r_.attributes == TKmlRules::Attributes::SurveyOffsets) {
        surveyAttributes(e, block ? name : QString());
    } else {
        for (const AttribValue& a : e.attribs())
            if (!(a.flags() & 1))
                pairedAttribute(a.tag(), attributeText(a), a.position);
    }
}

// --- images ------------------------------------------------------------------------

void Run::image(const Entity& e)
{
    if (gpx_ || e.v.empty() || !e.extra)
        return;
    if (r_.images == TKmlRules::Images::SizedFromFile)
        imageFromFile(e);
    else
        imageBeside(e);
}

void Run::imageFromFile(const Entity& e)
{
    const QString path = e.extra->name;
    const QFileInfo info(path);
    quint16 w = 0, h = 0;
    bool found = false;
    if (!path.isEmpty() && info.isFile()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            // The size stands near the start, so the first 256 KiB are read instead of the whole
            // image. A JPEG whose frame header lies further in counts as not found.
            const QByteArray head = f.read(256 * 1024);
            const QString ext = info.suffix().toUpper();
            if (ext == QLatin1String("PNG"))
                found = GetPngSize(head, w, h);
            else if (ext == QLatin1String("GIF"))
                found = GetGifSize(head, w, h);
            else if (ext == QLatin1String("BMP") || ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
                found = GetImageSize(head, w, h);
        }
    }
    // Without a size the overlay shrinks to the insertion point and carries no reference, but it
    // is still written and counted.
    if (!found)
        w = h = 0;
    // The image covers its pixels at the size each pixel has in the drawing.
    const double pu = std::hypot(e.extra->ux, e.extra->uy), pv = std::hypot(e.extra->vx, e.extra->vy);
    // The size in the drawing is pixels times the length of one pixel's step: 800 pixels of 0.5
    // units cover 400 units.
    const double ex = w * pu, ey = h * pv;
    const Vertex& p = e.v[0];
    double B1, L1, B2, L2, H;
    if (!convert(p.x, p.y, 0, B1, L1, H) || !convert(p.x + ex, p.y + ey, 0, B2, L2, H))
        return;
    ++imageCount_;
    QString href;
    if (found) {
        if (o_.format == TKmlOptions::KMZ) {
            // Packed at the package's root under a name of its own.
            QString member = info.fileName();
            // Names are compared in lower case, since unpacking may not tell "Map.jpg" from
            // "map.jpg". A name that is taken, or is no plain member name, is tried again as
            // "map_2.jpg", then "map_3.jpg". Names count here, not sources, so one image placed
            // twice is packed twice.
            for (int k = 2; imageNames_.contains(member.toLower()) || !platform::isPlainMemberName(member); ++k)
                member = info.completeBaseName() + QStringLiteral("_%1.").arg(k) + info.suffix();
            if (!imageNames_.contains(member.toLower())) {
                imageNames_.insert(member.toLower());
                images_.emplace_back(member, info.absoluteFilePath());
            }
            href = member;
        } else {
            // A plain KML refers to the image where it lies.
            href = QDir(kmlFolder_).relativeFilePath(info.absoluteFilePath());
        }
    }
    kml_->WriteGroundOverlay(info.completeBaseName(), B2, B1, L2, L1, w, imageCount_, href);
    ++written_;
}

void Run::imageBeside(const Entity& e)
{
    QString stored = e.extra->name.trimmed();
    stored.replace(u'\\', u'/');
    // A name that climbs out of its folder is not followed.
    if (stored.isEmpty() || stored.split(u'/').contains(QStringLiteral("..")))
        return;
    const QString source = QFileInfo(stored).isAbsolute() ? stored : QDir(drawingFolder_).filePath(stored);
    const QFileInfo fi(source);
    if (!fi.isFile())
        return;
    const QString bare = fi.fileName();
    if (!platform::isPlainMemberName(bare))
        return;
    ++imageCount_;
    // The pixel counts come from the drawing, not from the file; a missing one counts as 1.
    const double w = e.extra->param0 > 0 ? e.extra->param0 : 1, h = e.extra->param1 > 0 ? e.extra->param1 : 1;
    const Vertex& p = e.v.front();
    const Point3 c0{p.x, p.y, p.z};
    // The u step leads along the width and the v step along the height, so c1 is the far end of
    // the bottom edge, c2 the top of the first side and c3 the corner opposite the insertion
    // point.
    const Point3 c1{p.x + e.extra->ux * w, p.y + e.extra->uy * w, p.z};
    const Point3 c2{p.x + e.extra->vx * h, p.y + e.extra->vy * h, p.z};
    const Point3 c3{c1.x + e.extra->vx * h, c1.y + e.extra->vy * h, p.z};
    double B[4], L[4], H;
    const Point3 cs[4] = {c0, c1, c2, c3};
    for (int k = 0; k < 4; ++k)
        convert(cs[k].x, cs[k].y, cs[k].z, B[k], L[k], H);
    // An overlay here is an upright box, so each side is the mean of the two corners on it; for an
    // image that is not turned this is the exact edge.
    const double north = (B[2] + B[3]) / 2, south = (B[0] + B[1]) / 2;
    const double east = (L[1] + L[3]) / 2, west = (L[0] + L[2]) / 2;
    QString href;
    if (o_.format == TKmlOptions::KMZ) {
        href = bare;
        // A member name is packed once, however many times the drawing places that file.
        if (!imageNames_.contains(bare)) {
            imageNames_.insert(bare);
            images_.emplace_back(bare, source);
        }
    } else {
        href = QStringLiteral("Images/") + bare;
        // A copy beside the KML, where its reference finds it; a file of
        // the user's of that name stays as it is.
        if (QDir().mkpath(imagesFolder_)) {
            const QString target = QDir(imagesFolder_).filePath(bare);
            if (!QFileInfo::exists(target))
                QFile::copy(source, target);
        }
    }
    QString name = bare;
    if (const int dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    kml_->WriteGroundOverlay(name, north, south, east, west, int(std::lround(w)), imageCount_, href);
    ++written_;
}

// --- the walk ----------------------------------------------------------------------

void Run::entity(const Entity& e, const WalkPlace* place)
{
    switch (e.type) {
    case EntityType::Line:
    case EntityType::Polyline:
    case EntityType::Rectangle:
    case EntityType::Arc:
        figure(e);
        break;
    case EntityType::Leader:
    case EntityType::Multiline:
        if (r_.facesLeadersAndMultilines)
            figure(e);
        break;
    case EntityType::Point:
    case EntityType::Text:
    case EntityType::MText:
        pointText(e);
        break;
    case EntityType::Insert:
        insert(e, place);
        break;
    case EntityType::Hatch:
        // Under the other rule hatches are not written here: prepareHatch has dealt with them
        // before the figures were walked.
        if (r_.hatches == TKmlRules::Hatches::Polygons)
            hatchPolygon(e);
        break;
    case EntityType::Image:
        image(e);
        break;
    case EntityType::Unknown:
        // The top-level walk passes no place, so kept faces are written by the nested walk only,
        // where their block units can be placed.
        if (r_.facesLeadersAndMultilines && place)
            face(e, *place);
        break;
    default:
        break;
    }
}

// What the nested walk hands on (and counts for the progress).
bool Run::drawn(const Entity& e) const
{
    // The counting pass and the writing pass of walkNested both ask this, so the total agrees with
    // the steps taken. A type that entity() learns to write must be let through here too, or the
    // nested walk never hands it on.
    switch (e.type) {
    case EntityType::Point:
    case EntityType::Line:
    case EntityType::Polyline:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Image:
    case EntityType::Hatch:
    case EntityType::Rectangle:
        return true;
    case EntityType::Leader:
    case EntityType::Multiline:
        return r_.facesLeadersAndMultilines;
    case EntityType::Insert:
        // The contents of a block come through the walk as entities of their own, so an insert
        // matters only for its attributes.
        return e.hasAttribs();
    case EntityType::Unknown: {
        QByteArray kind;
        Point3 c[4];
        return r_.facesLeadersAndMultilines && keptCorners(e, kind, c);
    }
    default:
        return false;
    }
}

void Run::walkTopLevel(const std::vector<EntityId>& ids)
{
    const auto usable = [&](const Entity& e) -> const Layer* {
        const Layer* l = doc_.GetLayerByID(e.layer);
        // An entity whose layer does not exist is left out even when hidden layers are to be
        // shown, because its name and colour are read from the layer afterwards.
        return !l || (o_.visibleOnly && (!l->visible || l->frozen)) ? nullptr : l;
    };
    const auto take = [&](const Entity& e, const Layer& l) {
        // Sets the state that colour() and the writers read, so it has to run before every
        // entity() and prepareHatch().
        layer_ = r_.texts == TKmlRules::Texts::AsDrawn ? ex::CleanKmlText(l.name) : l.name;
        trueColor_ = e.trueColor();
        colorIndex_ = colourIndex(doc_, e.color, e.layer);
    };
    tell(QStringLiteral("Đang đọc Block để xử lý..."));
    TBlockTableOptions bo;
    bo.visibleOnly = o_.visibleOnly;
    bo.symbols = o_.symbols;
    bo.fillAll = o_.fillAll;
    bo.lineAlpha = o_.lineAlpha;
    bo.fillAlpha = o_.fillAlpha;
    blocks_ = ReadBlockDefinitions(doc_, bo);
    // The blocks are part of the total set in run(), so they are counted here to let the progress
    // reach 100.
    for (int b = 0; b < doc_.CountBlocks(); ++b)
        step();
    if (r_.hatches == TKmlRules::Hatches::FillFigures) {
        tell(QStringLiteral("Đang xử lý đối tượng HATCH..."));
        // Hatches are gathered before any figure is written, since a figure looks for its fill at
        // the moment it is written. This pass takes no steps, because the same entities are
        // counted in the main one.
        for (const EntityId id : ids) {
            const Entity* e = doc_.entity(id);
            if (!e || e->type != EntityType::Hatch)
                continue;
            if (const Layer* l = usable(*e)) {
                take(*e, *l);
                prepareHatch(*e);
            }
        }
        byX_.resize(hatches_.size());
        for (size_t k = 0; k < hatches_.size(); ++k)
            byX_[k] = int(k);
        std::sort(byX_.begin(), byX_.end(),
                  [&](int a, int b) { return hatches_[size_t(a)].px[0] < hatches_[size_t(b)].px[0]; });
    }
    tell(QStringLiteral("Đang xử lý các đối tượng Entity..."));
    for (const EntityId id : ids) {
        step();
        const Entity* e = doc_.entity(id);
        if (!e)
            continue;
        if (const Layer* l = usable(*e)) {
            take(*e, *l);
            entity(*e, nullptr);
        }
    }
}

void Run::walkNested()
{
    const auto shown = [&](int index) {
        const Layer* l = doc_.GetLayerByID(index);
        return l && l->visible && !l->frozen;
    };
    // The first of two passes only counts, with the same tests as the second, as the number of
    // entities inside nested blocks is not known beforehand.
    forEachWorldEntity(doc_, [&](const Entity& e, int lay, int, const WalkPlace&) {
        if (drawn(e) && (!o_.visibleOnly || shown(lay)))
            ++total_;
    });
    if (total_ == 0)
        total_ = doc_.CountEntities();
    skipDeeperThan_ = -1;
    forEachWorldEntity(doc_, [&](const Entity& e, int lay, int color, const WalkPlace& place) {
        // A survey insert at depth 0 has its contents at depth 1 and deeper, and all of these are
        // passed over. The first entity at depth 0 again ends the skipping, which relies on the
        // walk giving a block's contents straight after its insert.
        if (skipDeeperThan_ >= 0 && place.depth > skipDeeperThan_)
            return;  // inside a survey point's block
        skipDeeperThan_ = -1;
        if (!drawn(e) || (o_.visibleOnly && !shown(lay)))
            return;
        step();
        const QString name = doc_.LayerGetName(lay);
        layer_ = r_.texts == TKmlRules::Texts::AsDrawn ? ex::CleanKmlText(name) : name;
        trueColor_ = r_.colours == TKmlRules::Colours::TrueColours ? place.trueColor : kNoTrueColor;
        // A GPX track takes a colour index, so a true colour also gets its nearest one.
        colorIndex_ = hasTrueColor(trueColor_) ? nearestAci(trueColor_) : color;
        entity(e, &place);
    });
}

TKmlResult Run::run(const QString& drawingPath)
{
    if (drawingPath.trimmed().isEmpty())
        platform::fail(QStringLiteral("Bản vẽ chưa có tên tệp: hãy lưu bản vẽ trước, tệp KML, KMZ, GPX được ghi cạnh bản vẽ."));
    TKmlResult result;
    result.path = exportPath(drawingPath, o_.format);
    kmlFolder_ = QFileInfo(result.path).absolutePath();
    drawingFolder_ = QFileInfo(drawingPath).absolutePath();
    imagesFolder_ = QDir(drawingFolder_).filePath(QStringLiteral("Images"));
    std::vector<EntityId> ids;
    if (!nested_) {
        if (o_.selectionOnly) {
            ids = doc_.selection();
        } else {
            ids.reserve(size_t(doc_.CountEntities()));
            for (EntityId id = doc_.GetFirstEntity(); id != 0; id = doc_.GetNextEntity(id))
                ids.push_back(id);
        }
        // One step for each entity and one for each block, matching what walkTopLevel counts. The
        // nested walk sets its own total.
        total_ = qint64(ids.size()) + doc_.CountBlocks();
    }
    const Box ext = doc_.GetExtentRect();
    const QDateTime clock = (o_.clock.isValid() ? o_.clock : QDateTime::currentDateTimeUtc()).toUTC();

    // The folder and the KML in it go when this leaves scope, so the archive has to be complete
    // before run() returns.
    QTemporaryDir work;
    const bool kmz = o_.format == TKmlOptions::KMZ;
    const QString kmlName = QFileInfo(exportPath(drawingPath, TKmlOptions::KML)).fileName();
    // For a KMZ the document is first streamed to the temporary folder, under the name it will
    // have inside the archive.
    const QString kmlPath = kmz ? work.filePath(kmlName) : result.path;
    if (kmz && !work.isValid())
        platform::fail(QStringLiteral("Không tạo được thư mục tạm để nén tệp KMZ."));
    if (gpx_) {
        ex::TGpxDocumentOptions g;
        g.makerUrl = o_.makerUrl;
        g.start = clock;
        double b1, l1, b2, l2, h;
        // Zeros are refused as well: under failedPointsAtZero a failed conversion returns true
        // with latitude and longitude 0, and such a corner would stretch the bounds to the origin.
        if (ext.valid() && convert(ext.maxX, ext.maxY, 0, b2, l2, h) && convert(ext.minX, ext.minY, 0, b1, l1, h)
            && b1 != 0 && l1 != 0 && b2 != 0 && l2 != 0) {
            g.boundsKnown = true;
            g.maxLat = b2;
            g.maxLon = l2;
            g.minLat = b1;
            g.minLon = l1;
        }
        gpxw_ = std::make_unique<ex::TGpxDocumentWriter>(result.path, g);
    } else {
        ex::TKmlDocumentOptions k;
        k.documentName = kmlName;
        k.lineAlpha = o_.lineAlpha;
        k.fillAlpha = o_.fillAlpha;
        k.widthMin = o_.widthMin;
        k.widthMax = o_.widthMax;
        k.fillAllPolygons = o_.fillAll;
        k.extrude = o_.extrude;
        k.altitudeMode = o_.altitudeMode;
        k.symbols = o_.symbols;
        k.symbolScale = o_.symbolScale;
        k.maxLines = std::max<qint64>(o_.maxLines, 0);
        if (r_.threeDigitStyles) {
            // Widths are held in the run's limits as they are collected.
            k.widthMin = 0;
            k.widthMax = 1e9;
            k.iconForEveryPointStyle = true;
            k.threeDigitStyleIds = true;
            k.heightDecimals = 3;
        }
        if (ext.valid()) {
            const double cx = (ext.minX + ext.maxX) / 2, cy = (ext.minY + ext.maxY) / 2;
            double b, l, h;
            if (cx != 0 && cy != 0 && convert(cx, cy, 0, b, l, h)) {
                // One coordinate may rightly be 0, both together are taken as a failed conversion.
                k.centreKnown = b != 0 || l != 0;
                k.centreB = b;
                k.centreL = l;
            }
            k.diagonal = std::hypot(ext.maxX - ext.minX, ext.maxY - ext.minY);
        }
        kml_ = std::make_unique<ex::TKmlDocumentWriter>(kmlPath, k);
    }

    if (nested_)
        walkNested();
    else
        walkTopLevel(ids);
    // step() asks only every 30 ms, so a stop wanted during the last entities is caught here,
    // before the file is finished.
    if (h_.stopRequested && h_.stopRequested())
        platform::abandon();

    if (gpx_) {
        tell(QStringLiteral("Đang ghi dữ liệu định dạng GPX"));
        gpxw_->finish();
    } else {
        if (nested_)
            tell(kmz ? QStringLiteral("Đang ghi dữ liệu định dạng KML và nén KMZ")
                     : QStringLiteral("Đang ghi dữ liệu định dạng KML"));
        // The document must be finished before it is packed, otherwise the archive would take a
        // file without its end.
        kml_->finish();
        if (kmz) {
            tell(QStringLiteral("Đang nén dữ liệu định dạng KMZ..."));
            platform::ZipWriter zip(result.path, r_.defaultCompression ? platform::ZipWriter::kDefaultLevel
                                                                       : platform::ZipWriter::kHighestLevel);
            // The KML goes in first, as readers of a KMZ take the first .kml they find as the
            // document.
            zip.addFile(kmlName, kmlPath);
            for (const auto& [member, source] : images_)
                zip.addFile(member, source);
            // Icons are packed only when the styles refer to them by bare name. One whose name an
            // image already holds is left out, since two members of one name would clash.
            if (o_.symbols && r_.icons == TKmlRules::Icons::Packed)
                for (const QString& icon : {kTextIcon, kPointIcon})
                    if (!imageNames_.contains(icon.toLower()))
                        zip.addBytes(icon, labelIconPng(icon));
            zip.commit();
        }
    }
    result.placemarks = written_;
    result.images = imageCount_;
    result.droppedPolygons = dropped_;
    return result;
}

} // namespace

TKmlResult DrawingToKml(const CadDocument& doc, const QString& drawingPath, const TKmlOptions& options,
                        const TKmlHost& host)
{
    // Run keeps references to the arguments, which is sound because it does not outlive this call.
    Run run(doc, options, host);
    return run.run(drawingPath);
}

} // namespace datum::drawing_kml
