/*
 * Turns a route table into drawing entities: straights, three-point arcs, transition polylines,
 * grid crosses with labels and apex symbols. The public draw functions first check the settings,
 * and the two centreline ones also the curves, then open an undo group and add layers and
 * entities. The centreline walk resets one shared extents box and widens it by the apexes. The
 * grid is laid over that box, so a centreline has to be drawn before the grid, and the end point
 * added to the box if the grid is to reach it.
 */
#include "route/alignment/route_drawing.h"

#include "route/alignment/apex_elements.h"

#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/cad/geometry.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace route_alignment {

using platform::cad::CadDocument;

// The four tests are independent, because the first point after a reset may move either side. Call
// reset() with a real point first: the default box sits at the origin, and widening that one would
// stretch it from 0 to eastings around 500000.
void RouteDrawingExtents::widen(const RoutePoint& p)
{
    if (p.X < minX)
        minX = p.X;
    if (p.X > maxX)
        maxX = p.X;
    if (p.Y < minY)
        minY = p.Y;
    if (p.Y > maxY)
        maxY = p.Y;
}

// One box for the whole process, not one per document. centreline() resets it and DrawRouteGrid
// reads it, so the reference handed out shows whatever was drawn last.
RouteDrawingExtents& CurrentRouteDrawingExtents()
{
    static RouteDrawingExtents extents;
    return extents;
}

// The end points come from the first and last rows, the curves from the computed result. With
// fewer than three rows the table stays empty, and DrawRouteCenterline then draws nothing.
RouteApexTable ApexTableOf(const CenterlineResult& result, const std::vector<ApexRow>& rows)
{
    RouteApexTable t;
    if (rows.size() < 3)
        return t;
    t.StartPoint = {rows.front().X, rows.front().Y};
    t.EndPoint = {rows.back().X, rows.back().Y};
    for (const ApexResult& a : result.apexes) {
        RouteApexEntry e;
        e.ApexName = a.name;
        e.Apex = a.P1;
        e.Radius = a.curve.R;
        // A zero length is what later selects the plain arc branch in centreline(), so the length
        // is passed on only when the apex really has transitions.
        e.TransitionLength = a.transition ? a.curve.L : 0;
        e.TangentLength = a.curve.T;
        e.TurnSide = a.side;
        // An angle point has no centre, so the apex stands in for it. AzimuthRad gives 0 for
        // coincident points, which keeps the symbol's rotation in DrawRouteGrid defined.
        e.Centre = a.curve.R > 0 ? a.C : a.P1;
        e.ND = a.ND, e.TD = a.TD, e.P = a.P, e.TC = a.TC, e.NC = a.NC;
        e.NDChainage = a.chND, e.TDChainage = a.chTD, e.TCChainage = a.chTC, e.NCChainage = a.chNC;
        t.apexes.push_back(e);
    }
    return t;
}

namespace {

// Closes the undo group on every way out of the scope, a thrown Failure included. Groups nest:
// DrawRouteGrid opens its own inside the one of DrawRouteCenterline.
class UndoGroup {
public:
    explicit UndoGroup(CadDocument& d) : doc_(d) { doc_.beginUndoGroup(); }
    ~UndoGroup() { doc_.endUndoGroup(); }

private:
    CadDocument& doc_;
};

void line(CadDocument& d, const RoutePoint& a, const RoutePoint& b)
{
    d.AddLine(double(a.Y), double(a.X), 0, double(b.Y), double(b.X), 0);
}

// The arc is fixed by its start, middle and end points, so neither the radius nor the turn side is
// needed here. Collinear points give no arc, which drawsArc() tests with the same coordinates.
void arc(CadDocument& d, const RouteApexEntry& e)
{
    d.AddArc3P(double(e.TD.Y), double(e.TD.X), double(e.P.Y), double(e.P.X), double(e.TC.Y), double(e.TC.X));
}

// Whether arc() draws the arc of e: not when its three points lie on a line.
bool drawsArc(const RouteApexEntry& e)
{
    double cx, cy, r;
    return platform::cad::circleThrough(double(e.TD.Y), double(e.TD.X), double(e.P.Y), double(e.P.X), double(e.TC.Y),
                                        double(e.TC.X), &cx, &cy, &r);
}

// The two transition polylines of an apex, in the direction of travel.
void transitions(CadDocument& d, const RouteApexEntry& e, const RoutePoint& previous, const RoutePoint& next, real step,
                 bool entry, bool exit)
{
    // Both azimuths point in the direction of travel: the one from the apex back to the previous
    // point is turned by π, the one to the next point is used as it is. They need no normalizing,
    // since PolarPoint only takes their sine and cosine.
    const real aIn = AzimuthRad(e.Apex, previous) + kPi, aOut = AzimuthRad(e.Apex, next);
    const bool right = e.TurnSide.toUpper() == QLatin1String("P");
    // Azimuths grow clockwise, so a quarter turn is added for a right curve and taken off for a
    // left one. Travelling due north into a right curve, the clothoid's y offset goes east.
    const real turn = right ? kPi / 2 : -kPi / 2;
    const real R = e.Radius, L = e.TransitionLength;
    const auto vertex = [&](const RoutePoint& p) { d.AddVertex(double(p.Y), double(p.X), 0); };
    if (entry) {
        d.ClearVertices();
        vertex(e.ND);
        // Only the inner vertices are computed; ND and TD come from the table, so the polyline
        // meets the straight and the arc exactly. With L = 50 and a step of 20 the inner ones lie
        // at 20 and 40.
        for (real l = step; l < L; l += step) {
            const ClothoidPoint c = ClothoidXY(l, R * L);
            vertex(PolarPoint(PolarPoint(e.ND, aIn, c.x), aIn + turn, c.y));
        }
        vertex(e.TD);
        d.AddPolyline(0, false);
        d.ClearVertices();
    }
    if (exit) {
        d.ClearVertices();
        vertex(e.TC);
        // The exit clothoid is measured from NC, so l runs downwards to draw from TC to NC. With L
        // = 50 and a step of 20 the inner vertices lie at 30 and 10 from NC. NC is one tangent
        // length beyond the apex, hence TangentLength - c.x along the outgoing tangent.
        for (real l = L - step; l > 0; l -= step) {
            const ClothoidPoint c = ClothoidXY(l, R * L);
            vertex(PolarPoint(PolarPoint(e.Apex, aOut, e.TangentLength - c.x), aOut + turn, c.y));
        }
        vertex(e.NC);
        d.AddPolyline(0, false);
        d.ClearVertices();
    }
}

// Whether the entry and the exit transitions of apex e are drawn.
bool drawsEntry(const RouteApexEntry& e, bool stakeList)
{
    // The stake-list route goes by the chainages of the main points, so a transition of no
    // chainage length is left out; the apex-file route goes by L alone.
    return stakeList ? e.TDChainage - e.NDChainage > 0 : e.TransitionLength > 0;
}
bool drawsExit(const RouteApexEntry& e, bool stakeList)
{
    return stakeList ? e.NCChainage - e.TCChainage > 0 : e.TransitionLength > 0;
}

// The entities the centre line of `t` draws: a line an apex, its arc where
// it has a curve whose points make one, a polyline a transition drawn, and
// the closing line.
size_t centrelineEntities(const RouteApexTable& t, bool stakeList)
{
    // Starts at 1 for the closing line. The branches must follow those of centreline(). An angle
    // point, a plain curve and a curve with both transitions give 1 + 1 + 2 + 4 = 8.
    size_t n = 1;
    for (const RouteApexEntry& e : t.apexes) {
        n += 1;
        if (e.TransitionLength == 0) {
            n += e.Radius > 0 && drawsArc(e);
        } else if (e.Radius != 0) {
            n += size_t(drawsArc(e)) + size_t(drawsEntry(e, stakeList)) + size_t(drawsExit(e, stakeList));
        }
    }
    return n;
}

// Walks the apexes in travel order, joining each curve's end to the start of the next. The box
// takes in the start point and the apexes but not the end point, which the caller adds where it is
// wanted.
void centreline(CadDocument& d, const RouteApexTable& t, real step, bool stakeList)
{
    // the drawing's list grows once, not by doubling as each entity comes
    d.reserveEntities(centrelineEntities(t, stakeList));
    RouteDrawingExtents& x = CurrentRouteDrawingExtents();
    x.reset(t.StartPoint);
    for (int i = 0; i < t.ApexCount(); ++i) {
        const RouteApexEntry& e = t.apexes[size_t(i)];
        const RoutePoint previous = i == 0 ? t.StartPoint : t.apexes[size_t(i) - 1].Apex;
        const RoutePoint next = i + 1 == t.ApexCount() ? t.EndPoint : t.apexes[size_t(i) + 1].Apex;
        // The straight starts at the previous curve's end, while the azimuths need the previous
        // apex itself, so both points are kept.
        const RoutePoint from = i == 0 ? t.StartPoint : t.apexes[size_t(i) - 1].NC;
        x.widen(e.Apex);
        if (e.TransitionLength == 0) {
            if (e.Radius > 0)
                arc(d, e);
            line(d, from, e.TD);
            continue;
        }
        line(d, from, e.ND);
        if (e.Radius == 0)
            continue; // no curve: every main point lies on the apex
        const bool entry = drawsEntry(e, stakeList);
        const bool exit = drawsExit(e, stakeList);
        // Called twice, once for each side, so that entry, arc and exit enter the drawing in the
        // direction of travel.
        transitions(d, e, previous, next, step, entry, false);
        arc(d, e);
        transitions(d, e, previous, next, step, false, exit);
    }
    // With no apex at all this is the whole route, one line from start to end.
    line(d, t.ApexCount() > 0 ? t.apexes.back().NC : t.StartPoint, t.EndPoint);
}

void refuseBadSettings(const StakeSettings& s)
{
    const QString bad = CheckDrawingSettings(s);
    if (!bad.isEmpty())
        throw platform::Failure(bad);
}

// More vertices in one transition, or grid crosses, than a drawing can hold
// (a kilometre of transition at a millimetre): refused, never drawn.
constexpr real kMaxDrawnPoints = 1e6L;

// Every apex's curve can be drawn: it closes, and its transitions take a
// bounded number of vertices at the step.
void refuseUndrawableCurves(const RouteApexTable& t, real step)
{
    for (const RouteApexEntry& e : t.apexes) {
        if (!e.closes)
            throw platform::Failure(ClothoidTooLongText(e.ApexName));
        // The negated comparison also refuses NaN and the infinity that a zero step gives. With a
        // zero step the loops in transitions() would not end.
        if (e.TransitionLength != 0 && e.Radius != 0 && !(std::fabs(e.TransitionLength) / step <= kMaxDrawnPoints))
            throw platform::Failure(e.ApexName + QStringLiteral(": Chiều dài đoạn nối (L) quá lớn so với khoảng cách tính "
                                                                "toạ độ đoạn cong chuyển tiếp, không vẽ được đường cong"));
    }
}

// The round value the grid's corner is cut to: a spacing of 50 gives 10, 500 gives 100 and 5000
// gives 1000.
real roundingUnit(real spacing)
{
    return spacing < 100 ? 10 : spacing < 1000 ? 100 : spacing < 10000 ? 1000 : 10000;
}

} // namespace

void DrawRouteCenterline(CadDocument* doc, const RouteApexTable& table, const StakeSettings& s, const QString& supportFolder,
                         const std::function<void()>& drawApexTable)
{
    if (!doc || table.ApexCount() < 1)
        return;
    // Both checks run before the undo group opens, so a table or setting they refuse leaves no
    // layer or entity behind.
    refuseBadSettings(s);
    refuseUndrawableCurves(table, s.transitionStep);
    {
        UndoGroup undo(*doc);
        doc->AddLayer(QStringLiteral("Tencoc"), 1, 1, 1);
        doc->AddLayer(QStringLiteral("Timtuyen"), 1, 1, 1);
        doc->SetCurLayerByName(QStringLiteral("Timtuyen"));
        doc->SetCurColor(256);
        centreline(*doc, table, s.transitionStep, true);
        // Has to come before DrawRouteGrid, which reads the box; otherwise the grid could stop
        // short of the route's end.
        CurrentRouteDrawingExtents().widen(table.EndPoint);
        DrawRouteGrid(doc, table, s, supportFolder);
    }
    // Runs after the scope above has closed its undo group, so what the callback draws is not part
    // of that group.
    if (drawApexTable)
        drawApexTable();
}

// Unlike DrawRouteCenterline this accepts a table without apexes and then draws the single line
// from start to end.
void DrawApexFileCenterline(CadDocument* doc, const RouteApexTable& table, const StakeSettings& s)
{
    if (!doc)
        return;
    refuseBadSettings(s);
    refuseUndrawableCurves(table, s.transitionStep);
    UndoGroup undo(*doc);
    doc->AddLayer(QStringLiteral("Timtuyen"), 1, 1, 1);
    doc->SetCurLayerByName(QStringLiteral("Timtuyen"));
    doc->SetCurColor(256);
    centreline(*doc, table, s.transitionStep, false);
}

void DrawRouteGrid(CadDocument* doc, const RouteApexTable& table, const StakeSettings& s, const QString& supportFolder)
{
    if (!doc)
        return;
    refuseBadSettings(s);
    const RouteDrawingExtents& x = CurrentRouteDrawingExtents();
    const real sX = s.gridSpacingX, sY = s.gridSpacingY, c = s.gridCross, h = s.textHeight;
    // Counted in reals before anything is converted to long, so a tiny spacing is refused here
    // instead of overflowing lround.
    const real crossesX = (x.maxX - x.minX) / sX + 6, crossesY = (x.maxY - x.minY) / sY + 6;
    if (!(crossesX * crossesY <= kMaxDrawnPoints))
        throw platform::Failure(QStringLiteral("Khoảng cách lưới quá nhỏ so với vùng bản vẽ: số điểm lưới vượt quá 1 000 000"));
    UndoGroup undo(*doc);
    const real uX = roundingUnit(sX), uY = roundingUnit(sY);
    // The corner is cut to a round value and moved two spacings out. For minX = 1234567 and a
    // spacing of 50 it is 1234560 - 100 = 1234460. The six extra crosses in nX cover this margin
    // and leave some beyond maxX.
    const real X0 = std::trunc(x.minX / uX) * uX - 2 * sX;
    const real Y0 = std::trunc(x.minY / uY) * uY - 2 * sY;
    doc->AddTStyle(QStringLiteral("chu"), QStringLiteral("Arial"));
    doc->SetCurTStyleByName(QStringLiteral("chu"));
    doc->AddLayer(QStringLiteral("Luoi"), 9, 1, 1);
    doc->SetCurLayerByName(QStringLiteral("Luoi"));
    doc->SetCurColor(256);
    const long nX = std::lround(double((x.maxX - x.minX) / sX)) + 6;
    const long nY = std::lround(double((x.maxY - x.minY) / sY)) + 6;
    real X = X0;
    for (long a = 0; a < nX; ++a, X += sX) {
        real Y = Y0;
        for (long b = 0; b < nY; ++b, Y += sY) {
            const double dx = double(Y), dy = double(X), half = double(c / 2);
            doc->AddLine(dx - half, dy, 0, dx + half, dy, 0);
            doc->AddLine(dx, dy - half, 0, dx, dy + half, 0);
            // Counted from the corner, so row 0 and column 0 carry labels. The remainders need
            // both label steps to be non-zero.
            if (a % s.labelEveryX == 0 && b % s.labelEveryY == 0) {
                doc->AddText2(QStringLiteral("N ") + Str(X, 4, 0), dx, dy, 0, 0, double(h), 1, 0, 0);
                doc->AddText2(QStringLiteral("E ") + Str(Y, 4, 0), dx, dy, 0, 0, double(h), 1, 270, 0);
            }
        }
    }
    doc->AddLayer(QStringLiteral("Dinh"), 7, 1, 1);
    doc->SetCurLayerByName(QStringLiteral("Dinh"));
    doc->SetCurColor(256);
    const QString file = QDir(supportFolder).filePath(s.apexBlockFile.trimmed());
    if (doc->AddBlockFile(file) < 0)
        return; // the symbols are left out, the grid stays
    const QString block = QFileInfo(file).completeBaseName();
    for (const RouteApexEntry& e : table.apexes) {
        real r = AzimuthRad(e.Apex, e.Centre);
        if (e.TurnSide == QLatin1String("T"))
            r = -r;
        else if (e.TurnSide == QLatin1String("P"))
            r = kPi - r;
        drawing::InsertDescBlock(*doc, block, e.ApexName, double(e.Apex.X), double(e.Apex.Y), double(h), double(r));
    }
}

} // namespace route_alignment
