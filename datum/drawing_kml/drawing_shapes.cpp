/*
 * Turns single drawing entities into what the KML and GPX output needs. Curves become three
 * parallel point lists (north, east, height) which the samplers append to and never clear, so a
 * caller starts with empty lists; the samplers take their step from ArcStepAngle. Bulged polylines
 * go segment by segment through BulgeArcCentre. Other helpers clean and convert drawing texts,
 * read image sizes out of header bytes, put colours in KML's order and join attribute values.
 * Apart from the two icons decoded once, nothing is kept between calls.
 */
#include "datum/drawing_kml/drawing_shapes.h"

#include "platform/cad/geometry.h"
#include "platform/cad/palette.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>

namespace datum::drawing_kml {

using namespace platform::cad;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

void push(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double north, double east, double z)
{
    x.push_back(north);
    y.push_back(east);
    H.push_back(z);
}

} // namespace

// --- sampling --------------------------------------------------------------------

double ArcStepAngle(double r)
{
    // Inside a band the step times r is constant, so chords keep one length while the angle grows
    // as r shrinks: r 60 gives 3° · 105 / 60 = 5.25°, about 5.5 units of arc. The tests must run
    // from large to small, since the first that holds decides. From r 2 down the step is fixed at
    // 30°, twelve to a turn.
    const double s = 0.0523598775598;
    if (r >= 200) return s;
    if (r > 180) return s * 200 / r;
    if (r > 150) return s * 185 / r;
    if (r > 100) return s * 160 / r;
    if (r > 50) return s * 105 / r;
    if (r > 40) return s * 90 / r;
    if (r > 30) return s * 80 / r;
    if (r > 20) return s * 70 / r;
    if (r > 10) return s * 60 / r;
    if (r > 5) return s * 50 / r;
    if (r > 2) return s * 40 / r;
    return 10 * s;
}

void CircleToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double start, double r,
                    double z, double cx, double cy)
{
    // A whole number of steps lets the circle close: r 200 gives 120 steps and 121 points. The
    // last point reuses the start angle instead of start + 2π, because sin and cos of the two can
    // differ in the last digits, and callers look for closed figures with a 1e-12 comparison.
    const int n = std::max(3, int(std::lround(kTwoPi / ArcStepAngle(r))));
    if (start < 0)
        start += kTwoPi;
    // The step divides the turn, so the last point is the first.
    const double t = kTwoPi / n;
    for (int i = 0; i <= n; ++i) {
        const double a = i == n ? start : start + i * t;
        push(x, y, H, cy + r * std::sin(a), cx + r * std::cos(a), z);
    }
}

void ArcToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double sweep, double start,
                 double r, double z, double cx, double cy)
{
    // A negative sweep counts as the rest of the turn, so -90° is sampled as 270°
    // counter-clockwise.
    if (sweep < 0)
        sweep += kTwoPi;
    if (start < 0)
        start += kTwoPi;
    const int n = std::max(1, int(std::lround(sweep / ArcStepAngle(r))));
    for (int i = 0; i <= n; ++i) {
        const double a = start + sweep * i / n;
        push(x, y, H, cy + r * std::sin(a), cx + r * std::cos(a), z);
    }
}

void EllipseToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, const Entity& e)
{
    if (e.v.empty())
        return;
    const double mx = e.extra ? e.extra->majorX : e.shape().radius, my = e.extra ? e.extra->majorY : 0;
    const double ratio = e.extra ? e.extra->ratio : 1;
    const double p0 = e.extra ? e.extra->param0 : 0;
    // The parameters may wrap past zero: 3π/2 to π/2 differs by -π and becomes a half turn, and
    // equal parameters mean the whole ellipse.
    double sweep = (e.extra ? e.extra->param1 : kTwoPi) - p0;
    if (sweep <= 0)
        sweep += kTwoPi;
    if (sweep - kTwoPi > 1e-11)
        sweep -= kTwoPi;
    const double rh = std::hypot(mx, my), rv = rh * ratio;
    if (!(rh > 0) || !std::isfinite(rh))
        return;
    // The step is the chord suited to the mean half axis, divided by the major one. With half axes
    // 200 and 100 the mean is 150, its step 3.2°, and 3.2° · 150 / 200 = 2.4° gives 150 steps,
    // just the cap.
    const double m = (rv + rh) / 2;
    const double t = ArcStepAngle(m) * m / rh;
    int n = std::max(1, int(std::lround(sweep / t)));
    n = std::min(n, 150);
    const bool closed = std::abs(sweep - kTwoPi) <= 1e-11;
    const Vertex& c = e.v[0];
    for (int i = 0; i <= n; ++i) {
        const double th = i == n && closed ? p0 : p0 + sweep * i / n;
        const double ct = std::cos(th), st = std::sin(th);
        // The minor axis is the major one turned 90° left and scaled by the ratio, so a tilted
        // ellipse needs no separate rotation.
        push(x, y, H, c.y + my * ct + ratio * mx * st, c.x + mx * ct - ratio * my * st, c.z);
    }
}

bool BulgeArcCentre(double x1, double y1, double x2, double y2, double bulge, double& cx, double& cy, double& R,
                    double& start, double& end)
{
    const double c = std::hypot(x2 - x1, y2 - y1);
    if (bulge == 0 || bulge == -99999999999.0 || !(c > 0) || !std::isfinite(bulge))
        return false;
    // Included angle 4·atan(b); the centre lies off the chord's midpoint.
    const double theta = 4 * std::atan(bulge);
    // The radius follows from chord = 2R·sin(θ/2): bulge 1 over a chord of 10 gives θ = π, R = 5
    // and the centre on the chord's midpoint. The early return above leaves the outputs unset, so
    // callers must test the result before reading them.
    R = c / (2 * std::sin(std::abs(theta) / 2));
    const double mxm = (x1 + x2) / 2, mym = (y1 + y2) / 2;
    const double d = R * std::cos(std::abs(theta) / 2);  // signed: negative beyond a half circle
    const double ux = (x2 - x1) / c, uy = (y2 - y1) / c;
    const double side = bulge > 0 ? 1 : -1;  // the centre is on the left for a counter-clockwise arc
    cx = mxm - uy * d * side;
    cy = mym + ux * d * side;
    const double a1 = std::atan2(y1 - cy, x1 - cx), a2 = std::atan2(y2 - cy, x2 - cx);
    // A clockwise arc runs counter-clockwise when read from its second end, hence the swap.
    start = bulge > 0 ? a1 : a2;
    end = bulge > 0 ? a2 : a1;
    return true;
}

namespace {

// The inner samples of a bulged segment p -> q (both ends left out).
void bulgeSamples(const PolyVertex& p, const PolyVertex& q, std::vector<double>& x, std::vector<double>& y,
                  std::vector<double>& H)
{
    double cx, cy, R, a0, a1;
    if (!BulgeArcCentre(p.x, p.y, q.x, q.y, p.bulge, cx, cy, R, a0, a1))
        return;
    const double angle = 4 * std::atan(std::abs(p.bulge));
    // At least five parts, that is four inner points, so a small arc does not flatten into its
    // chord.
    int n = std::max(5, int(angle / ArcStepAngle(R)));
    const double dir = p.bulge > 0 ? 1 : -1;
    // The angle is taken from p again, since the returned start belongs to q when the bulge is
    // negative.
    const double from = std::atan2(p.y - cy, p.x - cx);
    for (int i = 1; i < n; ++i) {
        const double a = from + dir * angle * i / n;
        push(x, y, H, cy + R * std::sin(a), cx + R * std::cos(a), p.z);
    }
    (void)a0;
    (void)a1;
}

} // namespace

void BulgePolylineToPoints(const std::vector<PolyVertex>& v, bool closed, std::vector<double>& x, std::vector<double>& y,
                           std::vector<double>& H)
{
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        push(x, y, H, v[i].y, v[i].x, v[i].z);
        const bool last = i + 1 == n;
        if (!last)
            bulgeSamples(v[i], v[i + 1], x, y, H);
        else if (closed && n > 1)
            bulgeSamples(v[i], v[0], x, y, H);
    }
    // A closed square of four vertices gives five points here. x holds north, so it is compared
    // with the vertex's y; the test is exact because vertices are copied, not computed.
    if (closed && n > 1 && (x.back() != v[0].y || y.back() != v[0].x))
        push(x, y, H, v[0].y, v[0].x, v[0].z);
}

void GetBoundingBox(const std::vector<double>& x, const std::vector<double>& y, double& Xbl, double& Ybl,
                    double& Xtr, double& Ytr)
{
    // Empty lists leave the four outputs as the caller set them.
    if (x.empty() || y.empty())
        return;
    const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
    const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
    Xbl = *x0 - 1e-6;
    Ybl = *y0 - 1e-6;
    Xtr = *x1 + 1e-6;
    Ytr = *y1 + 1e-6;
}


void BlockPointToDrawing(double x, double y, double h, double insX, double insY, double insZ, double baseX,
                         double baseY, double baseZ, double sx, double sy, double sz, double angle, double& X,
                         double& Y, double& Z)
{
    // x, insX, baseX are north; y, insY, baseY east.
    const double east = sx * (y - baseY), north = sy * (x - baseX);
    // Scaled about the base, then turned, then shifted: a point 3 east of the base with scale 2,
    // angle 90° and the insert at north 100, east 200 lands at north 106, east 200. Heights are
    // scaled and shifted but not turned.
    const double c = std::cos(angle), s = std::sin(angle);
    Y = insY + c * east - s * north;
    X = insX + s * east + c * north;
    Z = insZ + sz * (h - baseZ);
}

// --- texts and images --------------------------------------------------------------

namespace {

QString stripControls(const QString& text)
{
    // A carriage return becomes a blank, but line feeds and tabs go without one, so lines have to
    // be split before they come here.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '&')
            out += u'+';
        else if (u == '\r')
            out += u' ';
        else if (u < 13 || (u >= 14 && u <= 31) || (u >= 127 && u <= 160) || u == '<' || u == '>')
            continue;
        else
            out += ch;
    }
    return out;
}

// TCVN3 byte strings only: a text holding letters beyond U+00FF is Unicode already.
QString fromTcvn3(const QString& text, bool tcvn3)
{
    if (!tcvn3)
        return text;
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return text;
    return tcvn3ToUnicode(text);
}

} // namespace

QString CleanCadText(const QString& raw, bool tcvn3Font)
{
    const QString text = stripControls(raw).trimmed();
    if (text.size() <= 5)
        return fromTcvn3(text, tcvn3Font);
    // One character may stand before the code, hence the second look from position 1. When a code
    // is found its own font decides on the conversion and tcvn3Font is ignored:
    // "{\fArial|b0;A\PB}" gives the font "Arial" and the label "A B".
    const int f = text.startsWith(QLatin1String("{\\f")) ? 0 : text.mid(1).startsWith(QLatin1String("{\\f")) ? 1 : -1;
    if (f >= 0) {
        // "{\f<font>|b0|i0;text\Pmore}": the font after "\f" tells TCVN3 (".Vn...").
        QString font = text.mid(f + 3);
        font = font.left(std::min(font.indexOf(u'|') < 0 ? font.size() : font.indexOf(u'|'),
                                  font.indexOf(u';') < 0 ? font.size() : font.indexOf(u';')));
        const bool tcvn3 = font.startsWith(u'.') || isTcvn3Font(font);
        const int semi = text.indexOf(u';', 4);
        if (semi < 0)
            return fromTcvn3(text, tcvn3);
        QString label = text.mid(semi + 1).trimmed();
        if (label.endsWith(u'}'))
            label.chop(1);
        const int p = label.indexOf(QLatin1String("\\P"));
        if (p >= 0)
            label = label.left(p).trimmed() + u' ' + label.mid(p + 2).trimmed();
        return fromTcvn3(label.trimmed(), tcvn3);
    }
    if (text.startsWith(QLatin1String("\\f"))) {
        QString label = text.mid(text.lastIndexOf(u'\\') + 1);
        if (label.startsWith(u'l'))
            label.remove(0, 1);
        return fromTcvn3(label, tcvn3Font);
    }
    return fromTcvn3(text, tcvn3Font);
}

bool GetPngSize(QByteArrayView b, quint16& width, quint16& height)
{
    // The size test comes first, as the reads below reach byte 23: width and height lie big-endian
    // at 16 and 20, in the IHDR chunk that must open a PNG.
    if (b.size() < 24 || !b.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) || b.sliced(12, 4) != QByteArrayView("IHDR"))
        return false;
    const auto u32 = [&](int at) {
        return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
               | quint32(quint8(b[at + 3]));
    };
    width = quint16(std::min<quint32>(u32(16), 0xFFFF));
    height = quint16(std::min<quint32>(u32(20), 0xFFFF));
    return true;
}

bool GetGifSize(QByteArrayView b, quint16& width, quint16& height)
{
    if (b.size() < 10 || !(b.startsWith("GIF87a") || b.startsWith("GIF89a")))
        return false;
    width = quint16(quint8(b[6]) | quint8(b[7]) << 8);
    height = quint16(quint8(b[8]) | quint8(b[9]) << 8);
    return true;
}

bool GetImageSize(QByteArrayView b, quint16& width, quint16& height)
{
    const auto at = [&](qsizetype i) { return quint8(b[i]); };
    if (b.size() >= 26 && b.startsWith("BM")) {
        const quint32 header = at(14) | at(15) << 8 | at(16) << 16 | quint32(at(17)) << 24;
        if (header == 12) {
            width = quint16(at(18) | at(19) << 8);
            height = quint16(at(20) | at(21) << 8);
        } else {
            const qint32 w = qint32(at(18) | at(19) << 8 | at(20) << 16 | quint32(at(21)) << 24);
            const qint32 h = qint32(at(22) | at(23) << 8 | at(24) << 16 | quint32(at(25)) << 24);
            // A negative height marks rows stored top down, so its absolute value is the size;
            // widening to 64 bits first keeps abs from overflowing on the smallest 32-bit number.
            width = quint16(std::min<qint64>(std::abs(qint64(w)), 0xFFFF));
            height = quint16(std::min<qint64>(std::abs(qint64(h)), 0xFFFF));
        }
        return true;
    }
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return false;
    // JPEG: the segments up to a start-of-frame marker; every step moves on.
    qsizetype i = 2;
    // The bound keeps byte i + 8, the last one read from a frame header, inside the data.
    while (i + 9 < b.size()) {
        if (at(i) != 0xFF) {
            ++i;
            continue;
        }
        const quint8 marker = at(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const int length = at(i + 2) << 8 | at(i + 3);
        // C4, C8 and CC lie in the frame range but start no frame, so their bytes hold no size.
        if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            height = quint16(at(i + 5) << 8 | at(i + 6));
            width = quint16(at(i + 7) << 8 | at(i + 8));
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return false;
        // The length counts its own two bytes but not the marker's: a segment of length 16 at
        // position 2 leads to 20.
        i += 2 + length;
    }
    return false;
}

QByteArray labelIconPng(const QString& name)
{
    static const QByteArray point = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAOklEQVR42mNgGJTgPw5AksY7cnIomCiDsGnEZhBe24kxAKshxGjG64phYgBF"
        "gUhxNFIlIVGclAcEAADQYVaQ/dmyxwAAAABJRU5ErkJggg==");
    static const QByteArray text = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAHklEQVR42mNgGEzgP4l4EBqAz1CKw2XUgJFtAO0BACLLNcsyD150AAAAAElF"
        "TkSuQmCC");
    return name == kPointIcon ? point : text;
}

// --- colours and attribute labels ---------------------------------------------------

int alphaOfPercent(double percent)
{
    return std::clamp(int(platform::roundHalfEven(percent * 255.0 / 100.0)), 0, 255);
}

QString KmlColor(quint32 color, int alpha)
{
    QString digits = QString::number(color, 16).toLower();
    digits = digits.size() < 6 ? digits.rightJustified(6, QLatin1Char('0')) : digits.left(6);
    return QStringLiteral("%1").arg(std::clamp(alpha, 0, 255), 2, 16, QLatin1Char('0')) + digits;
}

quint32 rgbToBgr(quint32 rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

quint32 aciToBgr(int index)
{
    return rgbToBgr(platform::cad::aciToRgb(index));
}

QChar coordinateLabel(const QString& text)
{
    if (text.size() <= 5)
        return {};
    const QChar second = text.at(1), last = text.back();
    if ((second != u' ' && second != u':' && second != u'=') || last < u'0' || last > u'9')
        return {};
    return text.front().toUpper();
}

QString joinAttributePair(const QString& firstTag, const QString& first, const QString& secondTag,
                          const QString& second)
{
    const QString a = firstTag.toUpper(), b = secondTag.toUpper();
    // The fraction may come with or without its own point: 12 with ".35" or with "35" gives
    // "12.35".
    if (a == QLatin1String("ELT") && b == QLatin1String("ELP"))
        return second.startsWith(u'.') ? first + second : first + u'.' + second;
    if ((a == QLatin1String("STAMAN") && b == QLatin1String("STAPRE")) ||
        (a == QLatin1String("LEFT") && b == QLatin1String("RIGHT")))
        return first + u'+' + second;
    if (a == QLatin1String("RELEV") && b == QLatin1String("LELEV"))
        return first + (second.size() > 1 && second.startsWith(u'.') ? second.mid(1) : second);
    return {};
}

// --- the block table -----------------------------------------------------------

const TBlockK* TBlockTable::find(const QString& name) const
{
    const auto it = byName.constFind(name);
    // The pointer goes into the blocks vector, so it holds only until a block is added.
    return it == byName.constEnd() ? nullptr : &blocks[size_t(*it)];
}

} // namespace datum::drawing_kml
