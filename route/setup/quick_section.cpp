/*
 * Samples the ground along a line between two points and draws the result as a cross section.
 * QuickSectionLines collects the drawing's 3D lines, ToadodocaoCng cuts them and the terrain
 * triangles with the section line, and VeCng draws the points it returns. VeCng relies on their
 * ascending S, since it takes the first and last points as the ends of the bands. Inputs and
 * points have the northing first, whereas the model and the drawing have the easting first, so
 * coordinates are swapped at each passage between them.
 */
#include "quick_section.h"

#include "terrain/dtm.h"

#include "platform/cad/document.h"
#include "platform/cad/entity.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace route_setup {

namespace {

// Collects section points and measures each one's S from the fixed start (ax, ay). With `check`, a
// point within 1e-5 of a stored one in both x and y is dropped, so the first to arrive keeps its
// height and code.
class Points {
public:
    explicit Points(double ax, double ay) : ax_(ax), ay_(ay) {}
    void add(double x, double y, double h, const QString& c, bool check)
    {
        if (check && std::any_of(pts.begin(), pts.end(), [&](const TCNG& p) {
                return std::fabs(p.x - x) <= 1e-5 && std::fabs(p.y - y) <= 1e-5;
            }))
            return;
        pts.push_back({x, y, h, PlaneDistance(ax_, ay_, x, y), c});
    }
    std::vector<TCNG> pts;

private:
    double ax_, ay_;
};

// Height at P on the line AB by plane distance from A: with heights 10 and 12, a length of 4 and P
// at 1 from A it is 10.5. A line without plan length gives the height of A, which avoids a
// division by zero.
double along(double ax, double ay, double az, double bx, double by, double bz, double px, double py)
{
    const double l = PlaneDistance(ax, ay, bx, by);
    return l > 0 ? az + (bz - az) * PlaneDistance(ax, ay, px, py) / l : az;
}

} // namespace

BreaklineList3D QuickSectionLines(const platform::cad::CadDocument& doc)
{
    BreaklineList3D out;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.erased || (e.type != platform::cad::EntityType::Line && e.type != platform::cad::EntityType::Polyline)
            || e.v.size() < 2)
            return;
        const QString name = doc.LayerGetName(e.layer);
        const QString up = name.trimmed().toUpper();
        if (up == QLatin1String("TIN") || up == QLatin1String("TINVIEW"))
            return;
        // One vertex off zero is enough; a line lying wholly at 0 is taken as having no heights.
        if (std::none_of(e.v.begin(), e.v.end(), [](const platform::cad::Vertex& v) { return v.z != 0; }))
            return;
        TPlineBV l;
        l.La = name;
        // Drawing X is the easting, so it goes to y and drawing Y to x.
        for (const platform::cad::Vertex& v : e.v)
            l.x.push_back(v.y), l.y.push_back(v.x), l.h.push_back(v.z);
        out.push_back(std::move(l));
    });
    return out;
}

std::vector<TCNG> ToadodocaoCng(const terrain::TDTM* dtm, const BreaklineList3D& lines, double x1, double y1, double x2,
                                double y2, bool layTN)
{
    Points p(x1, y1);
    if (dtm && dtm->hasTriangles()) {
        const TriangleGrid grid(*dtm);
        // the model's axes: x east, y north
        const double ae = y1, an = x1, be = y2, bn = x2;
        // A shared edge is met once from each of its triangles, and the duplicate check in `add`
        // leaves one point. The crossing comes back easting first and is stored northing first.
        grid.along(ae, an, be, bn, [&](int t) {
            const terrain::dTriangle& tr = dtm->Triangle[size_t(t)];
            const terrain::dVertex* v[3] = {&dtm->Vertex[size_t(tr.vv0)], &dtm->Vertex[size_t(tr.vv1)],
                                            &dtm->Vertex[size_t(tr.vv2)]};
            static constexpr int edges[3][2] = {{0, 1}, {0, 2}, {2, 1}};
            for (const auto& ed : edges) {
                const terrain::dVertex &A = *v[ed[0]], &B = *v[ed[1]];
                double ie, in;
                if (Giaocat(ae, an, be, bn, A.x, A.y, B.x, B.y, &ie, &in))
                    p.add(in, ie, along(A.x, A.y, A.z, B.x, B.y, B.z, ie, in), QString(), true);
            }
            // The ends of the section usually lie inside a triangle, not on an edge, so they are
            // tested separately and take the triangle's height. An end that no visited triangle
            // contains gets no point from the model.
            double z = 0;
            if (terrain::TDTM::Diemtrongtamgiac(be, bn, v[0]->x, v[0]->y, v[0]->z, v[1]->x, v[1]->y, v[1]->z, v[2]->x,
                                                v[2]->y, v[2]->z, z))
                p.add(x2, y2, z, QString(), true);
            if (terrain::TDTM::Diemtrongtamgiac(ae, an, v[0]->x, v[0]->y, v[0]->z, v[1]->x, v[1]->y, v[1]->z, v[2]->x,
                                                v[2]->y, v[2]->z, z))
                p.add(x1, y1, z, QString(), true);
        });
    }
    // These come after the model, so where a line crosses at a model point already stored, that
    // point stays, with its empty code. Other crossings carry the layer name as their code.
    for (const TPlineBV& l : lines) {
        const size_t n = std::min({l.x.size(), l.y.size(), l.h.size()});
        for (size_t k = 0; k + 1 < n; ++k) {
            double ix, iy;
            if (Giaocat2(x1, y1, x2, y2, l.x[k], l.y[k], l.x[k + 1], l.y[k + 1], &ix, &iy))
                p.add(ix, iy, along(l.x[k], l.y[k], l.h[k], l.x[k + 1], l.y[k + 1], l.h[k + 1], ix, iy), l.La, true);
        }
    }
    std::vector<TCNG> out = std::move(p.pts);
    // Stable, so points at equal S stay in the order they were added, the model's before the
    // lines'.
    std::stable_sort(out.begin(), out.end(), [](const TCNG& a, const TCNG& b) { return a.S < b.S; });
    if (layTN) {
        // F and L are the first and last points with a code. Between them only coded points stay;
        // outside them everything does. With codes at 2, 5 and 7 of ten points 0 to 9, points 3, 4
        // and 6 go. With fewer than two coded points, or two that are neighbours, nothing is
        // removed.
        long F = -1, L = -1;
        for (size_t k = 0; k < out.size(); ++k)
            if (!out[k].C.trimmed().isEmpty()) {
                if (F < 0)
                    F = long(k);
                L = long(k);
            }
        if (F >= 0 && F + 1 < L) {
            std::vector<TCNG> kept;
            for (size_t k = 0; k < out.size(); ++k)
                if (long(k) <= F || long(k) >= L || !out[k].C.trimmed().isEmpty())
                    kept.push_back(out[k]);
            out = std::move(kept);
        }
    }
    return out;
}

double QuickSectionDatum(double minH, double maxH)
{
    // R is the height of the ground line at 5 units per metre; the taller it is, the less room is
    // left below it. Heights from 12.4 to 15 give R = 13, f = 0.4 + 3 and a datum of 9.
    const double R = 5 * (maxH - minH);
    double f = minH < 0 ? minH - std::round(minH) : minH - std::trunc(minH);
    f += R <= 20 ? 3 : R <= 40 ? 2 : R <= 60 ? 1 : 0.5;
    double datum = std::nearbyint(minH - f);   // halves to even
    // Reached with negative heights: for minH = -2.3 and R above 60, f is 0.2 and -2.5 rounds to
    // -2, above the ground, so the datum becomes -3.
    if (datum > minH)
        datum = std::trunc(minH) - 1;
    return datum;
}

int VeCng(platform::cad::CadDocument& doc, const std::vector<TCNG>& pts, double X0, double Y0, const QString& headerFile)
{
    if (pts.empty())
        return 0;
    // Counts entities for which the document returned a nonzero id.
    int added = 0;
    const auto count = [&added](platform::cad::EntityId id) {
        if (id)
            ++added;
    };
    double minH = pts[0].h, maxH = pts[0].h;
    for (const TCNG& p : pts)
        minH = std::min(minH, p.h), maxH = std::max(maxH, p.h);
    const double datum = QuickSectionDatum(minH, maxH);
    std::vector<double> X, Y;
    for (const TCNG& p : pts) {
        // The first point falls on X0 and the datum on Y0: a height of 12.4 over a datum of 9 is
        // drawn 17 units above Y0.
        X.push_back(X0 + 5 * (p.S - pts[0].S));
        Y.push_back(Y0 + 5 * (p.h - datum));
    }
    struct L {
        const char* name;
        int colour;
    } layers[] = {{"TN_Th_Nhien", 3}, {"TN_Matduong", 8}, {"TN_GhiChu", 4}, {"TN_Dist", 7},  {"TN_Elev", 7},
                  {"TN_SoSanh", 2},   {"TN_1", 9},        {"TN_1_1", 7},    {"TN_Note", 7},  {"TN_2", 1},
                  {"TN_Station", 7},  {"TN_Name", 3},     {"TN_Dcong", 7}};
    // Only missing layers are added, so one already in the drawing keeps its own colour; the text
    // styles below are treated alike.
    for (const L& l : layers)
        if (doc.layerIndex(QString::fromUtf8(l.name)) < 0)
            doc.AddLayer(QString::fromUtf8(l.name), l.colour);
    struct S {
        const char *name, *font;
    } styles[] = {{"TN_Chu", "Simplex"},       {"TN_TextNote", "Arial"},   {"TN_Text02", "Vnshx"},
                  {"TN_TextMD", "VnshxH"},     {"TN_TextGC", "Vnshx"},     {"TN_TextDist", "Simplex"},
                  {"TN_TextDc", "Simplex"}};
    for (const S& s : styles)
        if (doc.textStyleIndex(QString::fromUtf8(s.name)) < 0)
            doc.AddTStyle(QString::fromUtf8(s.name), QString::fromUtf8(s.font));
    // Remembered so that the caller's current layer and text style can be set again at the end.
    const int keepLayer = doc.curLayer(), keepStyle = doc.curTextStyle();
    const double up = 90;   // degrees
    const auto use = [&doc](const char* layer, const char* style) {
        doc.SetCurLayerByName(QString::fromUtf8(layer));
        if (style)
            doc.SetCurTStyleByName(QString::fromUtf8(style));
    };
    doc.SetCurColor(256);
    // the ground line
    use("TN_Th_Nhien", nullptr);
    // The document gathers vertices until the polyline is made, so leftovers are cleared first,
    // and again afterwards for the case of a single point, which makes no polyline.
    doc.ClearVertices();
    for (size_t k = 0; k < X.size(); ++k)
        doc.AddVertex(X[k], Y[k], 0);
    if (X.size() > 1)
        count(doc.AddPolyline(0, false));
    doc.ClearVertices();
    // codes
    use("TN_GhiChu", "TN_TextGC");
    for (size_t k = 0; k < pts.size(); ++k)
        count(doc.AddText2(pts[k].C, X[k], Y[k] + 10, 0, 4, 2, 1, up, 0));
    // distances
    use("TN_Dist", "TN_TextDist");
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const double d = pts[k + 1].S - pts[k].S;
        const QString t = d == 0 ? QString() : QString::number(d, 'f', 2);
        const double mid = (X[k] + X[k + 1]) / 2;
        // From 1.5 m on, the interval is 7.5 units wide and the text lies flat; in a narrower one
        // it stands upright. Points at equal S get an empty text instead of 0.00.
        if (5 * d >= 7.5)
            count(doc.AddText2(t, mid, Y0 - 18, 0, 1, 2, 1, 0, 0));
        else
            count(doc.AddText2(t, mid + 1.2, Y0 - 18, 0, 1, 2, 1, up, 0));
    }
    // elevations
    use("TN_Elev", "TN_TextDc");
    for (size_t k = 0; k < pts.size(); ++k)
        count(doc.AddText2(QString::number(pts[k].h, 'f', 2), X[k] + 1, Y0 - 7, 0, 1, 2, 1, up, 0));
    // the datum
    use("TN_SoSanh", "TN_Text02");
    count(doc.AddText2(QStringLiteral("MSS= ") + QString::number(datum, 'f', 0), X0 - 27, Y0 + 1, 0, 1, 2, 1, 0, 0));
    // verticals, ticks and the band lines
    use("TN_1", nullptr);
    for (size_t k = 0; k < X.size(); ++k) {
        // The first line drops from the ground to the datum line. The second crosses only the
        // distance band, from 14 to 24 below Y0, and parts the distances there; the elevations
        // stand in the band above it.
        count(doc.AddLine(X[k], Y[k], 0, X[k], Y0, 0));
        count(doc.AddLine(X[k], Y0 - 14, 0, X[k], Y0 - 24, 0));
    }
    for (double y : {Y0, Y0 - 14, Y0 - 24})
        count(doc.AddLine(X.front(), y, 0, X.back(), y, 0));
    // the header
    use("TN_Note", "TN_TextNote");
    if (!headerFile.isEmpty() && QFileInfo::exists(headerFile)) {
        const int b = doc.AddBlockFile(headerFile);
        if (b >= 0)
            count(doc.AddInsBlock(b, X0, Y0, 0, 1, 0));
    }
    doc.SetCurLayerByName(doc.LayerGetName(keepLayer));
    // Falls back to "Standard" when the remembered style cannot be found.
    doc.SetCurTStyleByName(doc.textStyle(keepStyle) ? doc.textStyle(keepStyle)->name : QStringLiteral("Standard"));
    return added;
}

} // namespace route_setup
