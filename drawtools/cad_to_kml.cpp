#include "drawtools/cad_to_kml.h"

#include "datum/exchange/exchange.h"
#include "datum/exchange/survey_points.h"

#include "platform/archive/archive.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf_mtext.h"
#include "platform/cad/geometry.h"
#include "platform/cad/tables.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace drawtools {

using namespace platform::cad;
namespace ex = datum::exchange;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

double clampWidth(double w, const TCadToKmlSettings& s)
{
    if (!std::isfinite(w))
        w = s.widthMin;
    return std::clamp(w, s.widthMin, std::max(s.widthMin, s.widthMax));
}

// The colour rule: the entity's index, by layer the layer's, anything else 7.
int colourIndex(const CadDocument& doc, int colour, int layer)
{
    if (colour > 255)
        if (const Layer* l = doc.GetLayerByID(layer))
            colour = l->color;
    return colour < 0 || colour > 255 ? 7 : colour;
}

const Layer* usableLayer(const CadDocument& doc, int index, const TCadToKmlSettings& s)
{
    const Layer* l = doc.GetLayerByID(index);
    if (!l || (s.visibleOnly && (!l->visible || l->frozen)))
        return nullptr;
    return l;
}

bool sameXY(const std::vector<double>& x, const std::vector<double>& y)
{
    return !x.empty() && std::abs(x.front() - x.back()) <= 1e-12 && std::abs(y.front() - y.back()) <= 1e-12;
}

void push(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double north, double east, double z)
{
    x.push_back(north);
    y.push_back(east);
    H.push_back(z);
}

// The text style's font, to tell TCVN3 texts.
bool tcvn3Style(const CadDocument& doc, int style)
{
    const TextStyle* ts = doc.textStyle(style);
    return ts && isTcvn3Font(ts->font);
}

// A font named inside a multi-line text ("{\f.VnTime|b0;...}") that is a TCVN3 one.
bool inlineTcvn3Font(const QString& text)
{
    const int f = text.indexOf(QLatin1String("\\f"));
    if (f < 0)
        return false;
    QString font = text.mid(f + 2);
    const int end = font.indexOf(QRegularExpression(QStringLiteral("[|;]")));
    if (end >= 0)
        font.truncate(end);
    return font.startsWith(u'.') || isTcvn3Font(font);
}

// A multi-line text's label: its words without format codes, its paragraphs
// ("\P") on lines of their own (joined by `lineBreak`).
QString mtextLabel(const CadDocument& doc, const Entity& e, QChar lineBreak)
{
    const QString& raw = e.shape().text;
    const bool tcvn3 = tcvn3Style(doc, e.shape().style) || inlineTcvn3Font(raw);
    QStringList lines;
    for (const QString& line : dxf_detail::mtextLines(raw)) {
        const QString clean = CleanCadText(line, tcvn3);
        if (!clean.isEmpty())
            lines << clean;
    }
    return lines.join(lineBreak);
}

} // namespace

// --- sampling --------------------------------------------------------------------

double ArcStepAngle(double r)
{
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
    double sweep = (e.extra ? e.extra->param1 : kTwoPi) - p0;
    if (sweep <= 0)
        sweep += kTwoPi;
    if (sweep - kTwoPi > 1e-11)
        sweep -= kTwoPi;
    const double rh = std::hypot(mx, my), rv = rh * ratio;
    if (!(rh > 0) || !std::isfinite(rh))
        return;
    const double m = (rv + rh) / 2;
    const double t = ArcStepAngle(m) * m / rh;
    int n = std::max(1, int(std::lround(sweep / t)));
    n = std::min(n, 150);
    const bool closed = std::abs(sweep - kTwoPi) <= 1e-11;
    const Vertex& c = e.v[0];
    for (int i = 0; i <= n; ++i) {
        const double th = i == n && closed ? p0 : p0 + sweep * i / n;
        const double ct = std::cos(th), st = std::sin(th);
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
    R = c / (2 * std::sin(std::abs(theta) / 2));
    const double mxm = (x1 + x2) / 2, mym = (y1 + y2) / 2;
    const double d = R * std::cos(std::abs(theta) / 2);  // signed: negative beyond a half circle
    const double ux = (x2 - x1) / c, uy = (y2 - y1) / c;
    const double side = bulge > 0 ? 1 : -1;  // the centre is on the left for a counter-clockwise arc
    cx = mxm - uy * d * side;
    cy = mym + ux * d * side;
    const double a1 = std::atan2(y1 - cy, x1 - cx), a2 = std::atan2(y2 - cy, x2 - cx);
    start = bulge > 0 ? a1 : a2;
    end = bulge > 0 ? a2 : a1;
    return true;
}

namespace {

// The inner samples of a bulged segment p -> q (both ends left out).
void bulgeSamples(const Vertex& p, const Vertex& q, std::vector<double>& x, std::vector<double>& y,
                  std::vector<double>& H)
{
    double cx, cy, R, a0, a1;
    if (!BulgeArcCentre(p.x, p.y, q.x, q.y, p.bulge, cx, cy, R, a0, a1))
        return;
    const double angle = 4 * std::atan(std::abs(p.bulge));
    int n = std::max(5, int(angle / ArcStepAngle(R)));
    const double dir = p.bulge > 0 ? 1 : -1;
    const double from = std::atan2(p.y - cy, p.x - cx);
    for (int i = 1; i < n; ++i) {
        const double a = from + dir * angle * i / n;
        push(x, y, H, cy + R * std::sin(a), cx + R * std::cos(a), p.z);
    }
    (void)a0;
    (void)a1;
}

} // namespace

void BulgePolylineToPoints(const std::vector<Vertex>& v, bool closed, std::vector<double>& x, std::vector<double>& y,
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
    if (closed && n > 1 && (x.back() != v[0].y || y.back() != v[0].x))
        push(x, y, H, v[0].y, v[0].x, v[0].z);
}

void GetBoundingBox(const std::vector<double>& x, const std::vector<double>& y, double& Xbl, double& Ybl,
                    double& Xtr, double& Ytr)
{
    if (x.empty() || y.empty())
        return;
    const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
    const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
    Xbl = *x0 - 1e-6;
    Ybl = *y0 - 1e-6;
    Xtr = *x1 + 1e-6;
    Ytr = *y1 + 1e-6;
}

// --- the block table -----------------------------------------------------------

const TBlockK* TBlockTable::find(const QString& name) const
{
    const auto it = byName.constFind(name);
    return it == byName.constEnd() ? nullptr : &blocks[size_t(*it)];
}

namespace {

// A figure's points (north, east, height) from a drawing entity, with whether it is closed.
bool figurePoints(const CadDocument& doc, const Entity& e, std::vector<double>& x, std::vector<double>& y,
                  std::vector<double>& H, bool& closed)
{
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
            ArcToPoints(x, y, H, e.shape().sweep * kPi / 180, e.shape().startAngle * kPi / 180, e.shape().radius, c.z, c.x, c.y);
        } else {
            EllipseToPoints(x, y, H, e);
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
    if (e.type == EntityType::Polyline) {
        if (e.lineweight > 0)
            return e.lineweight;
        return e.shape().width > 0 ? e.shape().width : (!e.v.empty() ? e.v[0].startWidth : 0);
    }
    return e.lineweight;
}

} // namespace

TBlockTable ReadBlockDefinitions(const CadDocument& doc, const TCadToKmlSettings& s)
{
    TBlockTable table;
    if (s.status)
        s.status(QStringLiteral("Đang đọc Block để xử lý..."));
    for (int b = 0; b < doc.CountBlocks(); ++b) {
        const Block* block = doc.GetBlockByID(b);
        if (!block)
            continue;
        TBlockK k;
        k.Block_Name = block->name;
        k.Xb = block->base.y;
        k.Yb = block->base.x;
        k.Zb = block->base.z;
        for (const Entity& e : block->entities) {
            const Layer* layer = doc.GetLayerByID(e.layer);
            if (!layer || (s.visibleOnly && (!layer->visible || layer->frozen)) || layer->name.isEmpty()
                || layer->name.toUpper() == QLatin1String("DEFPOINTS") || layer->name == QLatin1String("DIM LONG"))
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
                    t.Text = e.type == EntityType::MText ? mtextLabel(doc, e, u'\n')
                                                         : CleanCadText(e.shape().text, tcvn3Style(doc, e.shape().style));
                    t.Symbol = kTextIcon;
                }
                k.Text.push_back(std::move(t));
            }
        }
        table.byName.insert(k.Block_Name, int(table.blocks.size()));
        table.blocks.push_back(std::move(k));
    }
    return table;
}

void BlockPointToDrawing(double x, double y, double h, double insX, double insY, double insZ, double baseX,
                         double baseY, double baseZ, double sx, double sy, double sz, double angle, double& X,
                         double& Y, double& Z)
{
    // x, insX, baseX are north; y, insY, baseY east.
    const double east = sx * (y - baseY), north = sy * (x - baseX);
    const double c = std::cos(angle), s = std::sin(angle);
    Y = insY + c * east - s * north;
    X = insX + s * east + c * north;
    Z = insZ + sz * (h - baseZ);
}

// --- texts and images --------------------------------------------------------------

namespace {

QString stripControls(const QString& text)
{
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
            width = quint16(std::min<qint64>(std::abs(qint64(w)), 0xFFFF));
            height = quint16(std::min<qint64>(std::abs(qint64(h)), 0xFFFF));
        }
        return true;
    }
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return false;
    // JPEG: the segments up to a start-of-frame marker; every step moves on.
    qsizetype i = 2;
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
        if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            height = quint16(at(i + 5) << 8 | at(i + 6));
            width = quint16(at(i + 7) << 8 | at(i + 8));
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return false;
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

QString exportPath(const QString& drawingPath, int format)
{
    const QFileInfo info(drawingPath);
    const char* ext = format == TCadToKmlSettings::GPX ? ".gpx" : format == TCadToKmlSettings::KML ? ".kml" : ".kmz";
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QLatin1String(ext));
}

// --- the run -------------------------------------------------------------------

namespace {

struct PendingHatch {
    int order = 0;
    QString color, fill;
    double px[2] = {0, 0}, py[2] = {0, 0};  // test points, drawing X and Y
    bool used = false;
};

// Even-odd test of a point against a closed ring (drawing X, Y).
bool insideRing(const std::vector<double>& X, const std::vector<double>& Y, double px, double py)
{
    bool in = false;
    const size_t n = X.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        if ((Y[i] > py) != (Y[j] > py)) {
            const double xc = X[j] + (py - Y[j]) * (X[i] - X[j]) / (Y[i] - Y[j]);
            if (px < xc)
                in = !in;
        }
    }
    return in;
}

// A boundary path's points with its bulges drawn.
LineString ringOf(const std::vector<Vertex>& path)
{
    LineString ring;
    for (size_t i = 0; i < path.size(); ++i) {
        ring.push_back({path[i].x, path[i].y});
        if (path[i].bulge != 0)
            appendBulgeArc(path[i], path[(i + 1) % path.size()], 0.01, ring);
    }
    if (ring.size() > 1 && (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
        ring.push_back(ring.front());
    return ring;
}

class Run {
public:
    Run(const CadDocument& doc, TKmlTransform& t, const TCadToKmlSettings& s) : doc_(doc), t_(t), s_(s)
    {
        gpx_ = s.format == TCadToKmlSettings::GPX;
    }

    TCadToKmlResult run(const QString& drawingPath);

private:
    void step();
    // A point that lands off the globe (a drawing far outside its system) is left out.
    bool convert(double X, double Y, double Z, double& B, double& L, double& H)
    {
        return t_.DrawingToWgs84(Z, X, Y, B, L, H) && std::isfinite(B) && std::isfinite(L) && std::isfinite(H)
               && std::abs(B) <= 90 && std::abs(L) <= 180;
    }
    QString symbolHref(const QString& icon) const;
    std::vector<EntityId> walkList() const;

    void prepareHatch(const Entity& e, const Layer& layer);
    void exportEntity(const Entity& e, const Layer& layer);
    void exportFigure(const Entity& e, const Layer& layer);
    bool findHatchFill(const std::vector<double>& X, const std::vector<double>& Y, QString& color, QString& fill);
    void exportPointText(const Entity& e, const Layer& layer);
    void exportBlockContent(const TBlockK& block, const Entity& insert);
    void exportInsertAttributes(const Entity& insert, const QString& blockName, const Layer& layer);
    void emitAttributeLabel(const Entity& insert, const Layer& layer, double dx, double dy, const QString& label);
    void exportImage(const Entity& e);
    void label(const QString& name, const QString& colour, const QString& icon, const QString& description, double X,
               double Y, double Z, bool waypoint);

    const CadDocument& doc_;
    TKmlTransform& t_;
    const TCadToKmlSettings& s_;
    bool gpx_ = false;
    std::unique_ptr<ex::TKmlDocumentWriter> kml_;
    std::unique_ptr<ex::TGpxDocumentWriter> gpxw_;
    TBlockTable blocks_;
    std::vector<PendingHatch> hatches_;
    std::vector<int> byX_;  // hatches by their first test point's X
    qint64 done_ = 0, total_ = 0;
    int percent_ = 0;
    QString kmlFolder_;
    std::vector<std::pair<QString, QString>> images_;  // member, source
    QSet<QString> imageNames_;
    int imageCount_ = 0;
    int written_ = 0;
    int dropped_ = 0;  // polygons of fewer than three corners
    // A placemark written, or a polygon left out.
    void count(bool written, bool polygon = true)
    {
        if (written)
            ++written_;
        else if (polygon)
            ++dropped_;
    }
};

void Run::step()
{
    ++done_;
    if (done_ % 1000 != 0)
        return;
    if (s_.stop && platform::pollStop(*s_.stop, 0))
        platform::abandon();
    if (total_ > 0 && s_.progress) {
        const int p = int(std::min<qint64>(100, done_ * 100 / total_));
        if (p > percent_) {
            percent_ = p;
            s_.progress(p);
        }
    }
}

QString Run::symbolHref(const QString& icon) const
{
    if (s_.format == TCadToKmlSettings::KMZ)
        return icon;
    return s_.symbolBase.isEmpty() ? QString() : s_.symbolBase + u'/' + icon;
}

std::vector<EntityId> Run::walkList() const
{
    if (s_.selectionOnly)
        return doc_.selection();
    std::vector<EntityId> ids;
    ids.reserve(size_t(doc_.CountEntities()));
    for (EntityId id = doc_.GetFirstEntity(); id != 0; id = doc_.GetNextEntity(id))
        ids.push_back(id);
    return ids;
}

void Run::prepareHatch(const Entity& e, const Layer& layer)
{
    if (!e.extra || e.extra->paths.empty())
        return;
    const int ci = colourIndex(doc_, e.color, e.layer);
    const QString C = ex::AciToKmlColor(ci, s_.lineAlpha), F = ex::AciToKmlColor(ci, s_.fillAlpha);
    if (e.extra->name.toUpper() == QLatin1String("SOLID")) {
        if (gpx_)
            return;
        std::vector<std::vector<std::pair<double, double>>> rings;
        for (const auto& path : e.extra->paths) {
            std::vector<std::pair<double, double>> ring;
            for (const XY& p : ringOf(path)) {
                double B, L, H;
                if (convert(p.x, p.y, 0, B, L, H))
                    ring.emplace_back(B, L);
            }
            rings.push_back(std::move(ring));
        }
        const ex::TKmlStyleNames names = kml_->RegisterStyleK(C, F, 2, 1, QStringLiteral("0"));
        count(kml_->WritePolygonPlacemark(rings, names.Name, names.NameU, layer.name));
        return;
    }
    // A pattern hatch waits for the figure it fills; its test points are a
    // stroke across its first boundary, half way up.
    const LineString ring = ringOf(e.extra->paths.front());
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
        if ((a.y > sy) != (b.y > sy))
            cuts.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    if (cuts.size() < 2)
        return;
    std::sort(cuts.begin(), cuts.end());
    PendingHatch h;
    h.order = int(hatches_.size());
    h.color = C;
    h.fill = F;
    h.px[0] = cuts[0] + (cuts[1] - cuts[0]) / 4;
    h.px[1] = cuts[0] + (cuts[1] - cuts[0]) * 3 / 4;
    h.py[0] = h.py[1] = sy;
    hatches_.push_back(h);
}

bool Run::findHatchFill(const std::vector<double>& X, const std::vector<double>& Y, QString& color, QString& fill)
{
    if (byX_.empty())
        return false;
    const auto [x0, x1] = std::minmax_element(X.begin(), X.end());
    const auto [y0, y1] = std::minmax_element(Y.begin(), Y.end());
    const auto lo = std::lower_bound(byX_.begin(), byX_.end(), *x0,
                                     [&](int k, double v) { return hatches_[size_t(k)].px[0] < v; });
    int best = -1;
    for (auto it = lo; it != byX_.end() && hatches_[size_t(*it)].px[0] <= *x1; ++it) {
        const PendingHatch& h = hatches_[size_t(*it)];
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

void Run::exportFigure(const Entity& e, const Layer& layer)
{
    std::vector<double> x, y, Z;
    bool closed = false;
    if (!figurePoints(doc_, e, x, y, Z, closed))
        return;
    const bool isArc = e.type == EntityType::Arc && e.shape().arcKind == ArcKind::Arc;
    if (isArc || e.type == EntityType::Line)
        closed = false;
    const double width = clampWidth(pieceWidth(e) > 0 ? pieceWidth(e) : 0, s_);
    const int ci = colourIndex(doc_, e.color, e.layer);
    const QString C = ex::AciToKmlColor(ci, s_.lineAlpha);
    QString F;
    int kind = 1, fi = 0;
    if (closed && s_.fillAll) {
        F = ex::withKmlAlpha(C, s_.fillAlpha);
        kind = 2;
        fi = 1;
    }
    std::vector<double> B, L, H;
    B.reserve(x.size());
    L.reserve(x.size());
    H.reserve(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double b, l, h;
        if (convert(y[i], x[i], Z[i], b, l, h)) {
            B.push_back(b);
            L.push_back(l);
            H.push_back(h);
        }
    }
    const QString widthText = platform::formatGeneral(width);
    if (gpx_) {
        if (B.size() >= 2) {
            gpxw_->WriteGpxTrack(B, L, ci);
            ++written_;
        }
        return;
    }
    const ex::TKmlStyleNames names = kml_->RegisterStyleK(C, F, kind, fi, widthText, closed);
    if (B.size() >= 2)
        count(kml_->WriteLinePlacemark(B, L, H, names.Name, names.NameU, layer.name, fi == 1), fi == 1);
    // A pattern hatch inside a closed figure fills it.
    if (fi == 0 && closed && s_.hatchFill && !byX_.empty() && x.size() >= 4 && sameXY(x, y) && B.size() >= 2) {
        QString hc, hf;
        if (findHatchFill(y, x, hc, hf) && !hc.isEmpty() && !hf.isEmpty()) {
            const ex::TKmlStyleNames hatch = kml_->RegisterStyleK(hc, hf, 2, 1, QStringLiteral("0"), true);
            count(kml_->WriteLinePlacemark(B, L, H, hatch.Name, hatch.NameU, layer.name, true));
        }
    }
}

void Run::label(const QString& name, const QString& colour, const QString& icon, const QString& description, double X,
                double Y, double Z, bool waypoint)
{
    double B, L, H;
    if (!convert(X, Y, Z, B, L, H))
        return;
    if (gpx_) {
        if (waypoint && gpxw_->WriteGpxWaypoint(name, B, L, Z != 0 ? std::optional<double>(H) : std::nullopt))
            ++written_;
        return;
    }
    const ex::TKmlStyleNames names = kml_->RegisterStyleP(colour, symbolHref(icon));
    kml_->WritePointPlacemark(name, names.NameU, description, H, L, B);
    ++written_;
}

void Run::exportPointText(const Entity& e, const Layer& layer)
{
    if (e.v.empty() || (e.type == EntityType::Point && !s_.symbols))
        return;
    const int ci = colourIndex(doc_, e.color, e.layer);
    const QString C = ex::AciToKmlColor(ci, s_.lineAlpha);
    const bool point = e.type == EntityType::Point;
    // A receiver shows a name on one line; a viewer shows the text's lines.
    const QString text = point                            ? QString()
                         : e.type == EntityType::MText ? mtextLabel(doc_, e, gpx_ ? u' ' : u'\n')
                                                         : CleanCadText(e.shape().text, tcvn3Style(doc_, e.shape().style));
    label(text, C, point ? kPointIcon : kTextIcon, layer.name, e.v[0].x, e.v[0].y, e.v[0].z, true);
}

void Run::exportBlockContent(const TBlockK& block, const Entity& insert)
{
    const Vertex& p = insert.v[0];
    const double sx = std::abs(insert.shape().sx), sy = std::abs(insert.shape().sy), sz = std::abs(insert.shape().sz);
    const double angle = insert.shape().rotation * kPi / 180;
    for (const TPLineK& pl : block.Pl) {
        std::vector<double> B, L, H;
        for (size_t i = 0; i < pl.x.size(); ++i) {
            double north, east, z, b, l, h;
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
            const QString width = platform::formatGeneral(clampWidth(sx * pl.Net, s_));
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

void Run::emitAttributeLabel(const Entity& insert, const Layer& layer, double dx, double dy, const QString& text)
{
    if (text.isEmpty())
        return;
    const int ci = colourIndex(doc_, insert.color, insert.layer);
    const QString description = layer.name.isEmpty() ? QStringLiteral("Block_Attrib") : layer.name;
    const Vertex& p = insert.v[0];
    label(CleanCadText(text, false), ex::AciToKmlColor(ci, s_.lineAlpha), kTextIcon, description, p.x + dx, p.y + dy,
          p.z, true);
}

void Run::exportInsertAttributes(const Entity& insert, const QString& blockName, const Layer& layer)
{
    if (!insert.hasAttribs())
        return;
    const QString name = blockName.toUpper();
    const auto& attribs = insert.attribs();
    if (gpx_) {
        // A survey point is one waypoint: its number, at its height.
        std::vector<std::pair<QString, QString>> pairs;
        pairs.reserve(attribs.size());
        for (const AttribValue& a : attribs)
            pairs.emplace_back(a.tag, a.value);
        if (const auto w = ex::surveyWaypoint(blockName, pairs)) {
            const Vertex& p = insert.v[0];
            const double z = w->height.value_or(p.z);
            double B, L, H;
            if (convert(p.x, p.y, z, B, L, H)
                && gpxw_->WriteGpxWaypoint(CleanCadText(w->name, false), B, L,
                                           w->height || p.z != 0 ? std::optional<double>(H) : std::nullopt))
                ++written_;
            return;
        }
    }
    enum Offset { None, Point, Desc, Edcc2, Ddcc2 };
    const auto emit = [&](Offset o, const QString& text) {
        const double dx = o == Edcc2 || o == Ddcc2 ? 2 : 0;
        const double dy = o == Point || o == Ddcc2 ? 2 : o == Desc || o == Edcc2 ? -2 : 0;
        emitAttributeLabel(insert, layer, dx, dy, text);
    };
    if (name == QLatin1String("STALBL") || name == QLatin1String("NHANLYTRINH")) {
        QString left, right;
        bool haveLeft = false, haveRight = false;
        for (const AttribValue& a : attribs) {
            if (a.tag == QLatin1String("STAMAN") || a.tag == QLatin1String("LEFT")) {
                left = a.value;
                haveLeft = true;
            } else if (a.tag == QLatin1String("STAPRE") || a.tag == QLatin1String("RIGHT")) {
                right = a.value;
                haveRight = true;
            }
            if (haveLeft && haveRight) {
                emit(None, left.trimmed() + u'+' + right.trimmed());
                break;
            }
        }
    } else if (name == QLatin1String("POINTX1") || name == QLatin1String("POINTX")) {
        const QString joint = name == QLatin1String("POINTX1") ? QStringLiteral(".") : QString();
        std::optional<QString> whole, decimals;
        for (const AttribValue& a : attribs) {
            if (a.tag == QLatin1String("ELT"))
                whole = a.value.trimmed();
            else if (a.tag == QLatin1String("ELP"))
                decimals = a.value.trimmed();
            else if (a.tag == QLatin1String("POINT"))
                emit(Point, a.value);
            else if (a.tag == QLatin1String("DESC"))
                emit(Desc, a.value);
            if (whole && decimals) {
                emit(None, *whole + joint + *decimals);
                whole.reset();
                decimals.reset();
            }
        }
    } else if (name == QLatin1String("POINT")) {
        for (const AttribValue& a : attribs)
            emit(a.tag == QLatin1String("POINT") ? Point : a.tag == QLatin1String("DESC") ? Desc : None, a.value);
    } else if (name == QLatin1String("DCC2") || name == QLatin1String("GPS") || name == QLatin1String("DCC2-1")
               || name == QLatin1String("GPS-1") || name == QLatin1String("DCC2H")) {
        for (const AttribValue& a : attribs)
            emit(a.tag == QLatin1String("DCC2") || a.tag == QLatin1String("GPS") ? Ddcc2
                 : a.tag == QLatin1String("ELEV")                                 ? Edcc2
                                                                                  : None,
                 a.value);
    } else {
        for (const AttribValue& a : attribs)
            emit(None, a.value);
    }
}

void Run::exportImage(const Entity& e)
{
    if (gpx_ || e.v.empty() || !e.extra)
        return;
    const QString path = e.extra->name;
    const QFileInfo info(path);
    quint16 w = 0, h = 0;
    bool found = false;
    if (!path.isEmpty() && info.isFile()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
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
    if (!found)
        w = h = 0;
    // The image covers its pixels at the size each pixel has in the drawing.
    const double pu = std::hypot(e.extra->ux, e.extra->uy), pv = std::hypot(e.extra->vx, e.extra->vy);
    const double ex = w * pu, ey = h * pv;
    const Vertex& p = e.v[0];
    double B1, L1, B2, L2, H;
    if (!convert(p.x, p.y, 0, B1, L1, H) || !convert(p.x + ex, p.y + ey, 0, B2, L2, H))
        return;
    ++imageCount_;
    QString href;
    if (found) {
        if (s_.format == TCadToKmlSettings::KMZ) {
            // Packed at the package's root under a name of its own.
            QString member = info.fileName();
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

void Run::exportEntity(const Entity& e, const Layer& layer)
{
    switch (e.type) {
    case EntityType::Line:
    case EntityType::Polyline:
    case EntityType::Rectangle:
    case EntityType::Arc:
        exportFigure(e, layer);
        break;
    case EntityType::Point:
    case EntityType::Text:
    case EntityType::MText:
        exportPointText(e, layer);
        break;
    case EntityType::Insert: {
        if (e.v.empty())
            break;
        const QString name = e.shape().block >= 0 ? doc_.BlockGetName(e.shape().block) : QString();
        const TBlockK* block = name.isEmpty() ? nullptr : blocks_.find(name);
        // A receiver keeps a survey point as its waypoint, not its symbol's strokes.
        if (block && !(gpx_ && ex::surveyWaypoint(name, {}))) {
            blocks_.blocks[size_t(blocks_.byName.value(name))].Ibl = true;
            exportBlockContent(*block, e);
        }
        exportInsertAttributes(e, block ? name : QString(), layer);
        break;
    }
    case EntityType::Image:
        exportImage(e);
        break;
    default:
        break;
    }
}

TCadToKmlResult Run::run(const QString& drawingPath)
{
    if (drawingPath.trimmed().isEmpty())
        platform::fail(QStringLiteral("Bản vẽ chưa có tên tệp: hãy lưu bản vẽ trước, tệp KML, KMZ, GPX được ghi cạnh bản vẽ."));
    t_.check();
    t_.reset();
    TCadToKmlResult result;
    result.path = exportPath(drawingPath, s_.format);
    kmlFolder_ = QFileInfo(result.path).absolutePath();
    const std::vector<EntityId> ids = walkList();
    total_ = qint64(ids.size()) + doc_.CountBlocks();
    const Box ext = doc_.GetExtentRect();
    const QDateTime clock = (s_.clock.isValid() ? s_.clock : QDateTime::currentDateTimeUtc()).toUTC();

    QTemporaryDir work;
    const QString kmlPath = s_.format == TCadToKmlSettings::KMZ
                                ? work.filePath(QFileInfo(exportPath(drawingPath, TCadToKmlSettings::KML)).fileName())
                                : result.path;
    if (s_.format == TCadToKmlSettings::KMZ && !work.isValid())
        platform::fail(QStringLiteral("Không tạo được thư mục tạm để nén tệp KMZ."));
    if (gpx_) {
        ex::TGpxDocumentOptions o;
        o.makerUrl = s_.makerUrl;
        o.start = clock;
        double b1, l1, b2, l2, h;
        if (ext.valid() && convert(ext.maxX, ext.maxY, 0, b2, l2, h) && convert(ext.minX, ext.minY, 0, b1, l1, h)
            && b1 != 0 && l1 != 0 && b2 != 0 && l2 != 0) {
            o.boundsKnown = true;
            o.maxLat = b2;
            o.maxLon = l2;
            o.minLat = b1;
            o.minLon = l1;
        }
        gpxw_ = std::make_unique<ex::TGpxDocumentWriter>(result.path, o);
    } else {
        ex::TKmlDocumentOptions o;
        o.documentName = QFileInfo(kmlPath).fileName();
        o.lineAlpha = s_.lineAlpha;
        o.fillAlpha = s_.fillAlpha;
        o.widthMin = s_.widthMin;
        o.widthMax = s_.widthMax;
        o.fillAllPolygons = s_.fillAll;
        o.extrude = s_.extrude;
        o.altitudeMode = s_.altitudeMode;
        o.symbols = s_.symbols;
        o.symbolScale = s_.symbolScale;
        o.maxLines = s_.split ? std::max<qint64>(s_.maxLines, 1) : 0;
        if (ext.valid()) {
            const double cx = (ext.minX + ext.maxX) / 2, cy = (ext.minY + ext.maxY) / 2;
            double b, l, h;
            if (cx != 0 && cy != 0 && convert(cx, cy, 0, b, l, h)) {
                o.centreKnown = true;
                o.centreB = b;
                o.centreL = l;
            }
            o.diagonal = std::hypot(ext.maxX - ext.minX, ext.maxY - ext.minY);
        }
        kml_ = std::make_unique<ex::TKmlDocumentWriter>(kmlPath, o);
    }

    blocks_ = ReadBlockDefinitions(doc_, s_);
    for (int b = 0; b < doc_.CountBlocks(); ++b)
        step();
    if (s_.status)
        s_.status(QStringLiteral("Đang xử lý đối tượng HATCH..."));
    for (const EntityId id : ids) {
        const Entity* e = doc_.entity(id);
        if (!e || e->type != EntityType::Hatch)
            continue;
        if (const Layer* layer = usableLayer(doc_, e->layer, s_))
            prepareHatch(*e, *layer);
    }
    byX_.resize(hatches_.size());
    for (size_t k = 0; k < hatches_.size(); ++k)
        byX_[k] = int(k);
    std::sort(byX_.begin(), byX_.end(), [&](int a, int b) { return hatches_[size_t(a)].px[0] < hatches_[size_t(b)].px[0]; });

    if (s_.status)
        s_.status(QStringLiteral("Đang xử lý các đối tượng Entity..."));
    for (const EntityId id : ids) {
        step();
        const Entity* e = doc_.entity(id);
        if (!e)
            continue;
        if (const Layer* layer = usableLayer(doc_, e->layer, s_))
            exportEntity(*e, *layer);
    }
    if (s_.stop && s_.stop->requested())
        platform::abandon();

    if (gpx_) {
        if (s_.status)
            s_.status(QStringLiteral("Đang ghi dữ liệu định dạng GPX"));
        gpxw_->finish();
    } else {
        kml_->finish();
        if (s_.format == TCadToKmlSettings::KMZ) {
            if (s_.status)
                s_.status(QStringLiteral("Đang nén dữ liệu định dạng KMZ..."));
            platform::ZipWriter zip(result.path);
            zip.addFile(QFileInfo(kmlPath).fileName(), kmlPath);
            for (const auto& [member, source] : images_)
                zip.addFile(member, source);
            if (s_.symbols)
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

TCadToKmlResult CadToKML(const CadDocument& doc, const QString& drawingPath, TKmlTransform& transform,
                         const TCadToKmlSettings& settings)
{
    Run run(doc, transform, settings);
    return run.run(drawingPath);
}

} // namespace drawtools
