/*
 * Draws the frame, grid, labels and title of one map sheet. Vekhung is the entry: it first counts
 * or copies the sheet's content, stops if there is none, settles the grid mode and then calls the
 * rectangular or the topographic routine. Both draw through a Pen, which turns paper millimetres
 * into drawing units and sets the document's current layer and text style, so a layer must be
 * chosen before the lines or texts meant for it. Geometry is computed with the sheet's offsets
 * added, and labels take them off again to show the true coordinates. Limits on lines and crosses
 * are reported back through `capped`.
 */
#include "mapsheets/sheet_frame.h"

#include "common/angles.h"
#include "mapsheets/sheet_cut.h"
#include "platform/cad/document.h"

#include <QStringList>
#include <cmath>

namespace mapsheets {

using platform::cad::CadDocument;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Drawing in paper millimetres on one sheet's layers.
struct Pen {
    // The Pen refers to the caller's settings and sheet, so a change such as Vekhung setting kcp
    // after the Pen is built is still seen; `u` is worked out once from the scale.
    CadDocument& d;
    const SheetSettings& s;
    const TManhBD& m;
    bool standard;
    double u;   // drawing units per paper millimetre

    double mm(double v) const { return v * u; }
    QString layerName(const char* part) const { return SheetLayerName(m.Manh, QString::fromLatin1(part), standard); }
    // The layer is added before it is made current, so a drawing routine can name a part without
    // preparing it first. The choice stays in force for whatever is drawn next.
    void layer(const char* part)
    {
        const QString name = layerName(part);
        d.AddLayer(name, 7);
        d.SetCurLayerByName(name);
        d.SetCurColor(256);
    }
    void style(const char* name, const char* font)
    {
        d.AddTStyle(QString::fromLatin1(name), QString::fromLatin1(font));
        d.SetCurTStyleByName(QString::fromLatin1(name));
    }
    void line(double e1, double n1, double e2, double n2) { d.AddLine(e1, n1, 0, e2, n2, 0); }
    // Position is in drawing units but height is in paper millimetres and converted here; passing
    // mm(...) as the height would scale it twice.
    void text(const QString& t, double e, double n, int align, double heightMm)
    {
        d.AddText2(t, e, n, 0, align, mm(heightMm), 1, 0, 0);
    }
    void poly(const std::vector<std::pair<double, double>>& pts, bool closed, double width)
    {
        // The document gathers vertices until a polyline is added, so leftovers must be cleared or
        // they would join this one.
        d.ClearVertices();
        for (const auto& [e, n] : pts)
            d.AddVertex(e, n, 0);
        if (width > 0)
            d.AddPolylineW(0, closed, width);
        else
            d.AddPolyline(0, closed);
    }
};

// Grid candidates between lo and hi (exclusive), starting below `from`
// (a coordinate without offset), plus the offset.
std::vector<double> gridCandidates(double from, double offset, double g, double lo, double hi, bool& capped)
{
    std::vector<double> out;
    if (!(g > 0) || !std::isfinite(from))
        return out;
    const double U = g < 1000 ? 100 : g < 10000 ? 1000 : 10000;
    // Rounding is done on the coordinate without offset, and the offset is added afterwards, so
    // lines keep round map values on a moved sheet. With from 2325430, g 200 and no offset, U is
    // 100 and start is 2325400 - 400 = 2325000; the steps give 2325200, 2325400 and 2325600, and
    // the last is the first one above lo.
    const double start = std::trunc(from / U) * U - 2 * g + offset;
    double before = start;
    for (long k = 1;; ++k) {
        // Each line is computed from the start, not from the line before, so rounding errors do
        // not add up.
        const double x = start + double(k) * g;
        if (x >= hi)
            break;
        // a spacing finer than the coordinates tell apart: the lines would
        // stand on one another, so the grid is cut here
        if (!(x > before)) {
            capped = true;
            break;
        }
        before = x;
        if (x > lo) {
            // Checked before adding, so exactly kMaxGridLines lines do not count as capped; only
            // one more does.
            if (int(out.size()) >= kMaxGridLines) {
                capped = true;
                break;
            }
            out.push_back(x);
        }
        if (k > 4L * kMaxGridLines + 8 && out.empty())
            break;   // cannot happen with a sane start; never loop without end
    }
    return out;
}

// The graticule lines inside a span of `span` radians `step` apart, at most
// kMaxGridLines (`capped` set when there are more): counted as a double, as
// a typed spacing of 4e-17' gives more lines than any integer holds.
long graticuleCount(double span, double step, bool& capped)
{
    const double n = std::trunc(span / step);
    if (n > kMaxGridLines) {
        capped = true;
        return kMaxGridLines;
    }
    // A negative or NaN quotient fails both tests and gives no lines.
    return n >= 1 ? long(n) : 0;
}

// A TCVN3 text as the drawing keeps it (one character per byte), written here in its Latin-1 look.
QString tcvn(const char* utf8) { return QString::fromUtf8(utf8); }

void drawTitle(Pen& p, const QString& title, const QString& name, double M, double nTop)
{
    const double c = p.s.CC;
    p.layer("TextTieuDe");
    p.style("TextTieuDe", "vnArialH");
    if (!p.standard) {
        p.text(title, M, nTop + p.mm(1.5 * c + 8), 1, 2 * c);
    } else {
        p.text(title, M, nTop + p.mm(1.5 * c + 8), 1, 2 * c);
        // The sheet's name is a separate text because it takes another font than the title; only
        // the style changes, the layer stays TextTieuDe.
        p.style("TextLuoi", "Arial");
        p.text(name, M + p.mm(60), nTop + p.mm(1.5 * c + 8), 0, 2 * c);
    }
    p.layer("TextGhichu");
    p.style("TextGhichu", "vnArial");
    p.text(ScaleNote(p.s.TL), M, nTop + p.mm(3), 1, 1.5 * c);
}

// For standard sheets only, as the layer names are built with `standard` true. The whole set
// exists afterwards even if a part stays empty, as LuoiN and LuoiT do on a sheet with a graticule.
void createLayersAndStyles(Pen& p)
{
    for (const QString& part : sheetLayerParts())
        p.d.AddLayer(SheetLayerName(p.m.Manh, part, true), 7);
    p.d.AddTStyle(QStringLiteral("TextTieuDe"), QStringLiteral("vnArialH"));
    p.d.AddTStyle(QStringLiteral("TextLuoi"), QStringLiteral("Arial"));
    p.d.AddTStyle(QStringLiteral("TextGhichu"), QStringLiteral("vnArial"));
}

// The grid's crosses at the northings xs and eastings ys that `inside`
// takes, at most kMaxGridCrosses (`capped` set when more were asked).
template <typename Inside>
void drawCrosses(Pen& p, const std::vector<double>& xs, const std::vector<double>& ys, Inside inside, bool& capped)
{
    const double h = p.mm(p.s.DauCong) / 2;
    int drawn = 0;
    for (double x : xs)
        for (double y : ys) {
            // Tested before counting, so points outside the sheet do not use up the limit.
            if (!inside(x, y))
                continue;
            // The counter is compared before it grows: exactly kMaxGridCrosses crosses are drawn
            // without a flag, and the next one asked for sets `capped` and stops.
            if (drawn++ == kMaxGridCrosses) {
                capped = true;
                return;
            }
            p.line(y - h, x, y + h, x);
            p.line(y, x - h, y, x + h);
        }
}

// Free frame and cadastral sheet.
bool drawRectangular(Pen& p, bool cadastral)
{
    const TManhBD& m = p.m;
    const SheetSettings& s = p.s;
    const double c = s.CC, w = s.Wi;
    // Only the top left and bottom right corners are read, so the sheet must be a rectangle
    // parallel to the axes. The outer frame lies 12.5 mm outside it, which is 6.25 units at 1:500.
    const double N = m.Xt + m.Dx, S = m.Xb + m.Dx, W = m.Yt + m.Dy, E = m.Yb + m.Dy;
    const double N1 = N + p.mm(12.5), S1 = S - p.mm(12.5), W1 = W - p.mm(12.5), E1 = E + p.mm(12.5);
    const double g = p.mm(s.KCLuoi);
    bool capped = false;
    // The bounds are exclusive, so a grid line that falls on the frame is left out; the corner
    // labels below give its value.
    const std::vector<double> xs = gridCandidates(m.Xb, m.Dx, g, S, N, capped);
    const std::vector<double> ys = gridCandidates(m.Yt, m.Dy, g, W, E, capped);

    p.layer("KhungN");
    p.poly({{W1, N1}, {E1, N1}, {E1, S1}, {W1, S1}}, true, p.mm(w));
    p.layer("KhungT");
    p.line(W, N1, W, S1);
    p.line(E, N1, E, S1);
    p.line(W1, N, E1, N);
    p.line(W1, S, E1, S);
    // The free frame does not pass through createLayersAndStyles, so these are added here and
    // exist even when no grid line falls inside.
    if (!p.standard) {
        p.d.AddLayer(p.layerName("LuoiN"), 7);
        p.d.AddLayer(p.layerName("LuoiT"), 7);
        p.d.AddLayer(p.layerName("TextLuoi"), 7);
        p.d.AddTStyle(QStringLiteral("TextLuoi"), QStringLiteral("Arial"));
    }
    QString km, mt;
    for (double x : xs) {
        p.layer("LuoiN");
        p.line(W1, x, W, x);
        p.line(E1, x, E, x);
        // The offset comes off so that the label gives the map coordinate, not the place where the
        // sheet is drawn.
        KmMetreTexts(x - m.Dx, km, mt);
        p.layer("TextLuoi");
        p.style("TextLuoi", "Arial");
        p.text(km, W1 + p.mm(w), x + p.mm(0.5), 0, c);
        p.text(mt, W - p.mm(0.5), x - p.mm(0.5), 8, 1.5 * c);
        p.text(km, E + p.mm(0.5), x + p.mm(0.5), 0, c);
        p.text(mt, E1 - p.mm(0.5), x - p.mm(0.5), 8, 1.5 * c);
        // The ticks in the margin are drawn either way; with crosses chosen, only the lines across
        // the sheet are dropped.
        if (!s.crosses) {
            p.layer("LuoiT");
            p.line(W, x, E, x);
        }
    }
    for (double y : ys) {
        p.layer("LuoiN");
        p.line(y, N1, y, N);
        p.line(y, S1, y, S);
        KmMetreTexts(y - m.Dy, km, mt);
        p.layer("TextLuoi");
        p.style("TextLuoi", "Arial");
        p.text(km, y - p.mm(0.5), N1 - p.mm(2), 8, c);
        p.text(mt, y + p.mm(0.5), N1 - p.mm(2), 6, 1.5 * c);
        p.text(km, y - p.mm(0.5), S - p.mm(2), 8, c);
        p.text(mt, y + p.mm(0.5), S - p.mm(2), 6, 1.5 * c);
        if (!s.crosses) {
            p.layer("LuoiT");
            p.line(y, N, y, S);
        }
    }
    // corner labels: the plane coordinates of the corners, without offsets
    p.layer("TextLuoi");
    p.style("TextLuoi", "Arial");
    // Writes one corner coordinate as two texts, kilometres at height c and metres at 1.5 * c,
    // each with its own place and alignment; km and mt are reused from the loops above.
    const auto pair = [&](double v, double ek, double nk, int ak, double em, double nm, int am) {
        KmMetreTexts(v, km, mt);
        p.text(km, ek, nk, ak, c);
        p.text(mt, em, nm, am, 1.5 * c);
    };
    // Row for the bottom corner labels, measured up from the outer frame: with c = 2 and w = 1 it
    // lies 4 mm above S1.
    const double bottomRow = S1 + p.mm(1.5 * c + w);
    pair(m.Xt, W1 + p.mm(w), N + p.mm(0.5), 0, W - p.mm(0.5), N - p.mm(0.5), 8);
    pair(m.Yt, W - p.mm(0.5), N1 - p.mm(2), 8, W + p.mm(0.5), N1 - p.mm(2), 6);
    pair(m.Xt, E + p.mm(0.5), N + p.mm(0.5), 0, E1 - p.mm(w), N - p.mm(0.5), 8);
    pair(m.Yb, E - p.mm(0.5), N1 - p.mm(2), 8, E + p.mm(0.5), N1 - p.mm(2), 6);
    pair(m.Xb, W1 + p.mm(w), S + p.mm(0.5), 0, W - p.mm(0.5), S - p.mm(0.5), 8);
    pair(m.Yt, W - p.mm(0.5), bottomRow, 8, W + p.mm(0.5), bottomRow, 6);
    pair(m.Xb, E + p.mm(0.5), S + p.mm(0.5), 0, E1 - p.mm(w), S - p.mm(0.5), 8);
    pair(m.Yb, E - p.mm(0.5), bottomRow, 8, E + p.mm(0.5), bottomRow, 6);
    if (s.crosses) {
        p.layer("LuoiT");
        // No point needs refusing here, since xs and ys already lie strictly inside the rectangle.
        drawCrosses(p, xs, ys, [](double, double) { return true; }, capped);
    }
    const double M = (W1 + E1) / 2;
    if (cadastral)
        drawTitle(p, tcvn("B¶n ®å ®Þa chÝnh, tØ lÖ 1/") + s.texts.scaleCad + tcvn(", m¶nh: "), m.Manh, M, N1);
    else
        drawTitle(p, m.Manh, {}, M, N1);
    return capped;
}

// Easting comes first in braces, the reverse of the sheet's X (northing), Y (easting) order.
struct Pt {
    double e = 0, n = 0;
};

// Meets the endless lines through a-b and c-d, not the segments. LineCross takes northing before
// easting but hands back easting first, hence the order of the arguments.
bool cross(const Pt& a, const Pt& b, const Pt& c, const Pt& d, Pt& out)
{
    return LineCross(a.n, a.e, b.n, b.e, c.n, c.e, d.n, d.e, out.e, out.n);
}

// The bounds may come in either order and are themselves excluded.
bool within(double v, double a, double b)
{
    return v > std::min(a, b) && v < std::max(a, b);
}

// Topographic sheet: four-corner frame, then the plane grid or the graticule.
bool drawTopographic(Pen& p)
{
    const TManhBD& m = p.m;
    const SheetSettings& s = p.s;
    const double c = s.CC, w = s.Wi;
    const Pt TL{m.Yt + m.Dy, m.Xt + m.Dx}, TR{m.YtR + m.Dy, m.XtR + m.Dx}, BR{m.Yb + m.Dy, m.Xb + m.Dx},
        BL{m.YbL + m.Dy, m.XbL + m.Dx};
    Pt TL1, TR1, BR1, BL1;
    const double q = p.mm(12.5);
    if (s.kcp) {
        // Margin as an angle in radians that grows with the scale number, so its paper width stays
        // about the same. At 1:1,000,000 it is pi / 1800, or 0.1 degree, some 11 km of latitude
        // and thus about 11 mm on paper.
        const double delta = s.TL * kPi / (1e4 * 180000);
        const auto P = [&](double B, double L) {
            Pt r;
            ProjectBL(s, B, L, r.n, r.e);
            r.n += m.Dx;
            r.e += m.Dy;
            return r;
        };
        TL1 = P(m.Bt + delta, m.Lt - delta);
        TR1 = P(m.Bt + delta, m.Lb + delta);
        BR1 = P(m.Bb - delta, m.Lb + delta);
        BL1 = P(m.Bb - delta, m.Lt - delta);
    } else {
        // Each corner moves 12.5 mm along both axes, so the outer edges need not be parallel to
        // sloping inner ones.
        TL1 = {TL.e - q, TL.n + q};
        TR1 = {TR.e + q, TR.n + q};
        BR1 = {BR.e + q, BR.n - q};
        BL1 = {BL.e - q, BL.n - q};
    }
    p.layer("KhungN");
    p.poly({{TL1.e, TL1.n}, {TR1.e, TR1.n}, {BR1.e, BR1.n}, {BL1.e, BL1.n}}, true, p.mm(w));
    p.layer("KhungT");
    p.poly({{TL.e, TL.n}, {BL.e, BL.n}, {BR.e, BR.n}, {TR.e, TR.n}}, true, 0);
    p.layer("KhungN");
    // From each inner corner two ticks run parallel to the axes as far as the outer corner's
    // northing and easting; the graticule's corner labels are placed at these ends.
    p.line(TL.e, TL.n, TL.e, TL1.n);
    p.line(TL.e, TL.n, TL1.e, TL.n);
    p.line(TR.e, TR.n, TR.e, TR1.n);
    p.line(TR.e, TR.n, TR1.e, TR.n);
    p.line(BL.e, BL.n, BL.e, BL1.n);
    p.line(BL.e, BL.n, BL1.e, BL.n);
    p.line(BR.e, BR.n, BR.e, BR1.n);
    p.line(BR.e, BR.n, BR1.e, BR.n);
    QString r, t;
    bool capped = false;
    const QString title = tcvn("B¶n ®å, tØ lÖ 1/") + s.texts.scaleTopo + tcvn(", m¶nh: ");
    const auto setText = [&]() {
        p.layer("TextLuoi");
        p.style("TextLuoi", "Arial");
    };
    if (!s.kcp) {
        const double g = p.mm(s.KCLuoi);
        // candidates over the whole quadrilateral, kept where the grid line
        // meets both opposite inner edges
        const double nLo = std::min({TL.n, TR.n, BR.n, BL.n}), nHi = std::max({TL.n, TR.n, BR.n, BL.n});
        const double eLo = std::min({TL.e, TR.e, BR.e, BL.e}), eHi = std::max({TL.e, TR.e, BR.e, BL.e});
        std::vector<double> xs, ys;
        // gridCandidates rounds a coordinate without offset, so Dx is taken off the start but
        // stays in the bounds. The filter drops a line that would leave through the top or bottom
        // edge: with TL.n = 100 and TR.n = 104, northing 102 lies above the left edge's end and is
        // not kept.
        for (double x : gridCandidates(nLo - m.Dx, m.Dx, g, nLo, nHi, capped))
            if (within(x, BL.n, TL.n) && within(x, BR.n, TR.n))
                xs.push_back(x);
        for (double y : gridCandidates(eLo - m.Dy, m.Dy, g, eLo, eHi, capped))
            if (within(y, TL.e, TR.e) && within(y, BL.e, BR.e))
                ys.push_back(y);
        const double mm1 = p.mm(1);
        for (double x : xs) {
            // Two points at the same northing; any two eastings do, as the crossing treats them as
            // an endless line.
            const Pt a{0, x}, b{1, x};
            Pt co, ci, left;
            GetTextKm(u',', g, x - m.Dx, r, t);
            // Text lengths stand in for widths below, at about c millimetres a character.
            const double rl = r.size(), sl = t.size();
            if (cross(a, b, BL1, TL1, co) && cross(a, b, BL, TL, ci)) {
                p.layer("LuoiN");
                p.line(co.e, co.n, ci.e, ci.n);
                setText();
                // The length of t follows the spacing: "25" from 1000 units up, "25,4" from 100
                // and "25,43" below that. The two shorter forms stand side by side with r; the
                // longest is split, with r anchored 0.2 mm above the line and t 0.2 mm below it.
                if (sl < 3) {
                    p.text(r, co.e + p.mm(rl * c + 1.5), co.n + p.mm(1.5 * c + 0.5), 8, c);
                    p.text(t, co.e + p.mm(rl * c + 1.6), co.n + p.mm(1.5 * c + 0.5), 6, 1.5 * c);
                } else if (sl < 5) {
                    p.text(r, co.e + p.mm(rl * c), co.n + p.mm(1.5 * c + 0.5), 8, c);
                    p.text(t, co.e + p.mm(rl * c + 0.1), co.n + p.mm(1.5 * c + 0.5), 6, 1.5 * c);
                } else {
                    p.text(r, co.e + p.mm(w / 2), co.n + p.mm(0.2), 0, c);
                    p.text(t, ci.e - p.mm(0.1), co.n - p.mm(0.2), 8, 1.5 * c);
                }
                // Kept for the right-hand step, which draws the full line once both inner
                // crossings are known.
                left = ci;
            }
            if (cross(a, b, TR1, BR1, co) && cross(a, b, BR, TR, ci)) {
                p.layer("LuoiN");
                p.line(co.e, co.n, ci.e, ci.n);
                setText();
                if (sl < 3) {
                    p.text(r, ci.e + p.mm(rl * c - w / 2 + 1.5), ci.n + p.mm(1.5 * c + 0.5), 8, c);
                    p.text(t, ci.e + p.mm(rl * c - w / 2 + 1.6), ci.n + p.mm(1.5 * c + 0.5), 6, 1.5 * c);
                } else if (sl < 5) {
                    p.text(r, ci.e + p.mm(rl * c - w / 2), ci.n + p.mm(1.5 * c + 0.5), 8, c);
                    p.text(t, ci.e + p.mm(rl * c - w / 2 + 0.1), ci.n + p.mm(1.5 * c + 0.5), 6, 1.5 * c);
                } else {
                    p.text(r, ci.e + p.mm(0.1), ci.n + p.mm(0.2), 0, c);
                    p.text(t, co.e - p.mm(w / 2), ci.n - p.mm(0.2), 8, 1.5 * c);
                }
                if (!s.crosses) {
                    p.layer("LuoiT");
                    p.line(ci.e, ci.n, left.e, left.n);
                }
            }
        }
        for (double y : ys) {
            // Same method turned by a quarter: two points at one easting, met with the top and
            // bottom edges.
            const Pt a{y, 0}, b{y, 1};
            Pt co, ci, top;
            GetTextKm(u' ', g, y - m.Dy, r, t);
            const bool wide = t.size() >= 4;
            // A long t would pull the label to the right of its tick, so both parts shift left
            // together: with c = 2 they go to -5.4 and -5.2 mm instead of -0.2 and 0.2.
            const double dr = wide ? -2 * (c + 0.7) : -0.2, ds = wide ? -2 * (c + 0.6) : 0.2;
            if (cross(a, b, TR1, TL1, co) && cross(a, b, TR, TL, ci)) {
                p.layer("LuoiN");
                p.line(co.e, co.n, ci.e, ci.n);
                setText();
                p.text(r, co.e + p.mm(dr), co.n - p.mm(2), 8, c);
                p.text(t, co.e + p.mm(ds), co.n - p.mm(2), 6, 1.5 * c);
                top = ci;
            }
            if (cross(a, b, BR1, BL1, co) && cross(a, b, BR, BL, ci)) {
                p.layer("LuoiN");
                p.line(co.e, co.n, ci.e, ci.n);
                setText();
                const double up = p.mm(1.5 * c + w / 2 + 0.2);
                p.text(r, co.e + p.mm(dr), co.n + up, 8, c);
                p.text(t, co.e + p.mm(ds), co.n + up, 6, 1.5 * c);
                if (!s.crosses) {
                    p.layer("LuoiT");
                    p.line(ci.e, ci.n, top.e, top.n);
                }
            }
        }
        // corner latitudes and longitudes
        setText();
        // Labels a corner's latitude halfway across the margin, r anchored above the corner's
        // northing and t below it.
        const auto latitude = [&](double B, const Pt& in, const Pt& out) {
            GetTextDMS(s.TL, B, r, t);
            const double mid = (out.e + in.e) / 2, n = in.n;
            p.text(r, mid, n + p.mm(0.5), 1, c);
            // A short r such as "20" holds degrees alone, so the raised "o" goes to the right of
            // the middle; a longer one such as "20 45'" also holds minutes, and the sign moves
            // back towards the degree digits.
            if (r.size() < 4)
                p.text(QStringLiteral("o"), mid + p.mm(c - 0.1), n + p.mm(c - 0.25), 0, 0.5 * c);
            else
                p.text(QStringLiteral("o"), mid - p.mm(0.6), n + p.mm(c - 0.25), 0, 0.5 * c);
            p.text(t, mid, n - p.mm(0.5), 7, c);
        };
        latitude(m.Bt, TL, TL1);
        latitude(m.Bt, TR, TR1);
        // Writes the same longitude at the top and bottom margins, with r left of the corner's
        // easting and t right of it.
        const auto longitude = [&](double L, const Pt& top, const Pt& topOut, const Pt& bottom, const Pt& bottomOut) {
            GetTextDMS(s.TL, L, r, t);
            const double kt = topOut.n - p.mm(6), kb = bottomOut.n + p.mm(7);
            p.text(t, top.e + p.mm(0.5), kt, 6, c);
            p.text(t, bottom.e + p.mm(0.5), kb, 6, c);
            // "105" has three characters and is degrees alone; "105 30'" is longer, and the degree
            // sign must then go further left, 5 mm instead of 0.8 mm with c = 2.
            const bool longR = r.size() > 3;
            const double dr = longR ? p.mm(0.5) : p.mm(1), dO = longR ? p.mm(2.5 * c) : p.mm(0.4 * c);
            p.text(r, top.e - dr, kt, 8, c);
            p.text(r, bottom.e - dr, kb, 8, c);
            p.text(QStringLiteral("o"), top.e - dO, kt + p.mm(0.25), 6, 0.5 * c);
            p.text(QStringLiteral("o"), bottom.e - dO, kb + p.mm(0.25), 6, 0.5 * c);
        };
        longitude(m.Lt, TL, TL1, BL, BL1);
        latitude(m.Bb, BL, BL1);
        latitude(m.Bb, BR, BR1);
        longitude(m.Lb, TR, TR1, BR, BR1);
        if (s.crosses) {
            p.layer("LuoiT");
            const platform::cad::ClipWindow win = SheetWindow(m);
            // The window has no offsets, so they are taken off the point, and it wants easting
            // first where drawCrosses passes northing first. The test is needed because the edges
            // may slope.
            drawCrosses(p, xs, ys, [&](double x, double y) { return pointInWindow(win, y - m.Dy, x - m.Dx); }, capped);
        }
        drawTitle(p, title, m.Manh, (TL1.e + BR1.e) / 2, TL1.n);
        (void)mm1;
        return capped;
    }
    // graticule
    const double tStep = s.KCLuoi * kPi / 10800;
    const auto P = [&](double B, double L) {
        Pt r0;
        ProjectBL(s, B, L, r0.n, r0.e);
        r0.n += m.Dx;
        r0.e += m.Dy;
        return r0;
    };
    // The four label helpers take the point on the outer edge and write inwards into the margin,
    // keeping w / 2 clear for the frame's thick line.
    const auto topLabels = [&](double L, const Pt& at) {
        GetTextDMS(s.TL, L, r, t);
        setText();
        p.text(r, at.e - p.mm(c / 2 + 0.5), at.n - p.mm(w / 2 + 0.5), 8, c);
        p.text(QStringLiteral("o"), at.e - p.mm(c / 2 + 0.4), at.n - p.mm(w / 2 + 0.3), 6, 0.5 * c);
        p.text(t, at.e + p.mm(0.5), at.n - p.mm(w / 2 + 0.5), 6, c);
    };
    const auto bottomLabels = [&](double L, const Pt& at) {
        GetTextDMS(s.TL, L, r, t);
        setText();
        p.text(r, at.e - p.mm(c / 2 + 0.5), at.n + p.mm(w / 2 + c + 0.5), 8, c);
        p.text(QStringLiteral("o"), at.e - p.mm(c / 2 + 0.4), at.n + p.mm(w / 2 + c + 0.7), 6, 0.5 * c);
        p.text(t, at.e + p.mm(0.5), at.n + p.mm(w / 2 + c + 0.5), 6, c);
    };
    const auto leftLabels = [&](double B, const Pt& at) {
        GetTextDMS(s.TL, B, r, t);
        setText();
        const double rl = r.size();
        p.text(r, at.e + p.mm(w / 2 + 0.3), at.n + p.mm(c + 0.5), 6, c);
        // The degree sign and t follow r by its character count: with c = 2, w = 1 and r = "20"
        // they stand 4.3 and 5.3 mm from the edge.
        p.text(QStringLiteral("o"), at.e + p.mm(w / 2 - 0.2 + rl * c), at.n + p.mm(c + 0.7), 6, 0.5 * c);
        p.text(t, at.e + p.mm(w / 2 - 0.2 + rl * c + c / 2), at.n + p.mm(c + 0.5), 6, c);
    };
    const auto rightLabels = [&](double B, const Pt& at) {
        GetTextDMS(s.TL, B, r, t);
        setText();
        const double sl = t.size();
        // Built from the right edge leftwards, so the length of t pushes r and the degree sign:
        // with c = 2, w = 1 and t = "45'" they stand 6 and 5 mm from the edge.
        p.text(r, at.e - p.mm(sl * c - 1.5 + c / 2 + w / 2), at.n + p.mm(c + 0.5), 8, c);
        p.text(QStringLiteral("o"), at.e - p.mm(sl * c - 1.5 + w / 2), at.n + p.mm(c + 0.7), 8, 0.5 * c);
        p.text(t, at.e - p.mm(w / 2 + 0.4), at.n + p.mm(c + 0.5), 8, c);
    };
    if (tStep > 0) {
        const long nm = graticuleCount(m.Lb - m.Lt, tStep, capped);
        double before = m.Lt;
        for (long k = 1; k <= nm; ++k) {
            const double lam = m.Lt + double(k) * tStep;
            // Drops a meridian that falls on the sheet's east side or within half a step of it. On
            // a span of 60' with a 30' step, 30' is below the limit of 45' and is drawn, while 60'
            // is not. This also absorbs rounding in the line count.
            if (!(lam < m.Lb - tStep / 2))
                continue;
            // a step the longitudes cannot tell apart ends the graticule, cut
            if (!(lam > before)) {
                capped = true;
                break;
            }
            before = lam;
            // The meridian is drawn as a straight line between its projected ends; that line,
            // extended, gives the ticks in the margin.
            const Pt pt = P(m.Bt, lam), pb = P(m.Bb, lam);
            p.layer("KhungT");
            p.line(pt.e, pt.n, pb.e, pb.n);
            Pt ct;
            if (cross(pt, pb, TR1, TL1, ct)) {
                p.layer("KhungN");
                p.line(pt.e, pt.n, ct.e, ct.n);
                topLabels(lam, ct);
            }
            if (cross(pt, pb, BR1, BL1, ct)) {
                p.layer("KhungN");
                p.line(pb.e, pb.n, ct.e, ct.n);
                bottomLabels(lam, ct);
            }
        }
    }
    // Outside the spacing test, so the corners are labelled even when a zero spacing gives no
    // inner lines.
    topLabels(m.Lt, {TL.e, TL1.n});
    bottomLabels(m.Lt, {BL.e, BL1.n});
    topLabels(m.Lb, {TR.e, TR1.n});
    bottomLabels(m.Lb, {BR.e, BR1.n});
    if (tStep > 0) {
        // Parallels work as the meridians do, counted from the south side up, with the last one
        // dropped near the north side.
        const long np = graticuleCount(m.Bt - m.Bb, tStep, capped);
        double before = m.Bb;
        for (long k = 1; k <= np; ++k) {
            const double phi = m.Bb + double(k) * tStep;
            if (!(phi < m.Bt - tStep / 2))
                continue;
            if (!(phi > before)) {
                capped = true;
                break;
            }
            before = phi;
            const Pt lp = P(phi, m.Lt), rp = P(phi, m.Lb);
            p.layer("KhungT");
            p.line(lp.e, lp.n, rp.e, rp.n);
            Pt cl;
            if (cross(lp, rp, BL1, TL1, cl)) {
                p.layer("KhungN");
                p.line(lp.e, lp.n, cl.e, cl.n);
                leftLabels(phi, cl);
            }
            if (cross(lp, rp, TR1, BR1, cl)) {
                p.layer("KhungN");
                p.line(rp.e, rp.n, cl.e, cl.n);
                rightLabels(phi, cl);
            }
        }
    }
    leftLabels(m.Bt, {TL1.e, TL.n});
    leftLabels(m.Bb, {BL1.e, BL.n});
    rightLabels(m.Bt, {TR1.e, TR.n});
    rightLabels(m.Bb, {BR1.e, BR.n});
    // The top edge may slope, so the title stands over its middle in northing as well as easting.
    drawTitle(p, title, m.Manh, (TL1.e + TR1.e) / 2, (TL1.n + TR1.n) / 2);
    return capped;
}

} // namespace

// The one list of layer parts; the drawing routines name the same parts as literals, so a new or
// renamed part has to change in both places.
const QStringList& sheetLayerParts()
{
    static const QStringList parts = {"KhungN", "KhungT", "LuoiN", "LuoiT", "TextLuoi", "TextTieuDe", "TextGhichu"};
    return parts;
}

QString SheetLayerName(const QString& sheet, const QString& part, bool standard)
{
    // DXF refuses ":" in a layer name: a standard sheet's layers are "Manh_<sheet>_<part>"
    return standard ? QStringLiteral("Manh_") + sheet + u'_' + part : part;
}

// Splits a coordinate in kilometres so that s starts with the last two whole digits: v = 2325400
// with g = 200 gives "2325,4", then r = "23" and s = "25,4". With fewer than three characters
// before the separator, r is empty, s holds the whole text and the result is false.
bool GetTextKm(QChar separator, double g, double v, QString& r, QString& s)
{
    const int decimals = g >= 1000 ? 0 : g >= 100 ? 1 : 2;
    QString text = QString::number(v / 1000, 'f', decimals);
    text.replace(u'.', separator);
    int pos = decimals > 0 ? text.lastIndexOf(separator) : int(text.size());
    if (pos < 0)
        pos = int(text.size());
    if (pos - 2 < 1) {
        r.clear();
        s = text;
        return false;
    }
    r = text.left(pos - 2);
    s = text.mid(pos - 2);
    return true;
}

// Splits an angle by scale. Above 10000, r is degrees and s minutes, with the seconds left out; at
// 10000, s also holds whole seconds; below that, r takes degrees and minutes and s the seconds,
// with one decimal from 2000 up and two under it.
void GetTextDMS(double TL, double radians, QString& r, QString& s)
{
    const int n = TL >= 10000 ? 0 : TL >= 2000 ? 1 : 2;
    QString D, M, S;
    RadToDmsTexts(radians, n, &D, &M, &S);
    const int dot = S.indexOf(u'.');
    if (dot >= 0)
        S[dot] = u',';
    if (TL > 10000) {
        r = D;
        s = M + u'\'';
    } else if (TL == 10000) {
        r = D;
        s = M + u'\'' + S + u'"';
    } else {
        r = D + u' ' + M + u'\'';
        s = S + u'"';
    }
}

// Crosses two endless lines by determinants, x being northing and y easting. The line (5,0)-(5,1)
// with (0,3)-(1,3) gives d = -1, a = 5, b = -3, so northing is 5 and easting 3. Parallel lines, or
// a line given by two equal points, make d zero and leave the outputs untouched; a result that is
// not finite also returns false, but the outputs are then already written.
bool LineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
               double& easting, double& northing)
{
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0 || !std::isfinite(d))
        return false;
    const double a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    northing = (a * (x3 - x4) - (x1 - x2) * b) / d;
    easting = (a * (y3 - y4) - (y1 - y2) * b) / d;
    return std::isfinite(northing) && std::isfinite(easting);
}

QString ScaleNote(double TL)
{
    const QString head = QString::fromUtf8("1 Cm trªn b¶n ®å b»ng ");
    // One centimetre on paper is TL centimetres on the ground, so TL / 100 is metres: 1:500 gives
    // 5.
    const double metres = TL / 100;
    if (metres < 1000)
        return head + QString::number(qint64(std::trunc(metres))) + QString::fromUtf8("m ngoµi thùc ®Þa");
    // the exact kilometres, so that 1:250,000 reads 2.5, not 2
    QString km = QString::number(TL / 100000, 'f', 3);
    // Three decimals are always present, so stripping zeros stops at the point at the latest:
    // "10.000" becomes "10." and then "10", not "1".
    while (km.endsWith(u'0'))
        km.chop(1);
    if (km.endsWith(u'.'))
        km.chop(1);
    return head + km + QString::fromUtf8("Km ngoµi thùc ®Þa");
}

void KmMetreTexts(double v, QString& km, QString& m)
{
    const double k = std::trunc(v / 1000);
    km = QString::number(qint64(k));
    // Rounded, not truncated, as the subtraction can leave a hair less than the whole metre:
    // 2325400 gives 2325 and 400.
    const qint64 rest = qint64(std::nearbyint((v / 1000 - k) * 1000));
    m = rest == 0 ? QStringLiteral("000") : QString::number(rest);
}

// Runs one sheet from content to frame. It writes into its arguments: EntCount grows, kcp may be
// switched either way and a free frame loses its offsets.
SheetDrawResult Vekhung(CadDocument& doc, SheetSettings& s, TManhBD& m, const std::vector<platform::cad::EntityId>& entList)
{
    SheetDrawResult result;
    const bool standard = s.frameMode == FrameStandard;
    const bool apart = standard && s.drawApart;
    // The content is handled before any frame line exists, so the frame does not enter the count;
    // an empty drawing gets no frame and `drawn` stays false.
    if (apart)
        CopyEntity(doc, m, entList);
    else
        CheckEntity(doc, s, m, entList);
    if (m.EntCount <= 0)
        return result;
    // The graticule belongs to standard topographic sheets only, so the setting is cleared for the
    // other kinds.
    if (!standard || s.kind == KindCadastral)
        s.kcp = false;
    // Must precede the drawing, which adds the offsets to every corner; a free frame stands around
    // the content where it already lies.
    if (!standard)
        m.Dx = m.Dy = 0;
    Pen p{doc, s, m, standard, s.TL / 1000};
    if (standard) {
        createLayersAndStyles(p);
        if (s.kind == KindCadastral) {
            result.gridCapped = drawRectangular(p, true);
        } else {
            // From 1:500,000 on, a topographic sheet gets the graticule whatever the setting was.
            if (s.TL >= 500000)
                s.kcp = true;
            result.gridCapped = drawTopographic(p);
        }
    } else {
        result.gridCapped = drawRectangular(p, false);
    }
    result.drawn = true;
    return result;
}

} // namespace mapsheets
