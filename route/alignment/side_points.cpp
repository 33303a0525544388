/*
 * Computes coordinates for points measured to the left and right of route stakes, and writes them
 * to point files. A stake's chainage picks the route element it lies on, the element gives the
 * direction square to the route, and the partial distances are summed along it from the stake. The
 * two writers at the end share this path through sidePoints, with a SectionRun gathering the text,
 * counters and edge points. Files are saved after the stakes are done. Both writers end by
 * releasing the route in run.st, so it must be built again before another run.
 */
#include "route/alignment/side_points.h"

#include "common/a_string_list.h"
#include "common/names.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace route_alignment {

namespace {

// P means a right-hand curve; other text, an empty one included, is treated as left.
bool right(const RouteApexEntry& e) { return e.TurnSide.trimmed().toUpper() == QLatin1String("P"); }

RoutePoint stakePoint(const StakeListState& st, int i) { return {st.StakeX[size_t(i)], st.StakeY[size_t(i)]}; }

bool same(const RoutePoint& a, const RoutePoint& b) { return std::hypot(double(a.X - b.X), double(a.Y - b.Y)) < 1e-9; }

// The angle between the chord from a transition's outer end to the point at
// arc length l and the tangent there.
real chordToTangent(real l, const RouteApexEntry& e)
{
    // At the outer end the chord has no length, and without a radius or transition the formula
    // would divide by zero, so the angle is 0.
    if (l <= 0 || e.Radius == 0 || e.TransitionLength == 0)
        return 0;
    const ClothoidPoint p = ClothoidXY(l, e.Radius * e.TransitionLength);
    // On a clothoid the tangent has turned l² / (2RL), the chord about a third of that. With R =
    // 100, L = 50 and l = 50 these are 0.25 and about 0.083 rad, so the result is near 0.167.
    return l * l / (2 * e.Radius * e.TransitionLength) - std::atan2(p.y, p.x);
}

} // namespace

// Finds the element holding chainage c by trying the curves in order. Returns false, with *out
// untouched, when no range takes c; the writers then skip the stake. The second value is the
// 1-based apex number, or 0 for Straight and TangentAfter.
bool ClassifyStake(const StakeListState& st, real c, ElementOf* out)
{
    const RouteApexTable& t = st.table;
    const int N = t.ApexCount();
    if (N == 0) {
        *out = {ElementKind::Straight, 0};
        return true;
    }
    for (int j = 1; j <= N; ++j) {
        const RouteApexEntry& e = Apex(t, j);
        // A stake on a boundary belongs to the curve, not the tangent. With ND 100, TD 150, TC 250
        // and NC 300, chainage 100 is on the entry transition, 150 and 250 on the arc, 300 on the
        // exit transition and 301 on the tangent after it.
        if ((j == 1 && c < e.NDChainage) || (j > 1 && Apex(t, j - 1).NCChainage < c && c < e.NDChainage)) {
            *out = {ElementKind::TangentBefore, j};
            return true;
        }
        if (e.TDChainage - e.NDChainage > 0 && e.NDChainage <= c && c < e.TDChainage) {
            *out = {ElementKind::EntryTransition, j};
            return true;
        }
        if (e.TDChainage <= c && c <= e.TCChainage) {
            *out = {ElementKind::Arc, j};
            return true;
        }
        if (e.NCChainage - e.TCChainage > 0 && e.TCChainage < c && c <= e.NCChainage) {
            *out = {ElementKind::ExitTransition, j};
            return true;
        }
    }
    if (c > Apex(t, N).NCChainage) {
        *out = {ElementKind::TangentAfter, 0};
        return true;
    }
    return false;
}

// Gives the azimuth in radians from stake i, square to the route, towards the given side. The sum
// is not brought back into 0..2π, which makes no difference to its sine and cosine.
real SideDirection(const StakeListState& st, const StakeList& stakes, ElementOf el, RouteSide side, int i)
{
    const RouteApexTable& t = st.table;
    const RoutePoint P = stakePoint(st, i);
    const real c = stakes[size_t(i)].LT;
    const real r = kPi / 2, l = 3 * kPi / 2; // forward azimuth + r is the right side, + l the left
    const bool isRight = side == RouteSide::Right;
    const bool last = i == st.LastNamedStake;
    switch (el.kind) {
    case ElementKind::Straight:
    case ElementKind::TangentAfter: {
        // Stakes look ahead to the end point, but the last one may stand on it and so looks back.
        // That swaps the sides: forward azimuth 0 becomes π, and π + 3π/2 is again π/2, the right.
        if (!last)
            return PlaneAzimuth(P, t.EndPoint) + (isRight ? r : l);
        const RoutePoint back = el.kind == ElementKind::Straight ? t.StartPoint : Apex(t, t.ApexCount()).NC;
        return PlaneAzimuth(P, back) + (isRight ? l : r);
    }
    case ElementKind::TangentBefore: {
        const RouteApexEntry& e = Apex(t, el.curve);
        real a;
        // Within 0.001 of ND the line to it is too short to give a direction, so the tangent's
        // start is used instead; both azimuths run forwards.
        if (e.NDChainage - c >= 0.001L)
            a = PlaneAzimuth(P, e.ND);
        else
            a = el.curve > 1 ? PlaneAzimuth(Apex(t, el.curve - 1).NC, P) : PlaneAzimuth(t.StartPoint, P);
        return a + (isRight ? r : l);
    }
    case ElementKind::EntryTransition: {
        const RouteApexEntry& e = Apex(t, el.curve);
        const bool p = right(e);
        // The chord back to ND; at ND itself the incoming leg, backwards.
        const real a = same(P, e.ND) ? PlaneAzimuth(e.Apex, PreviousPoint(t, el.curve)) : PlaneAzimuth(P, e.ND);
        // a points backwards along the chord, and k turns it into the backward tangent: added on a
        // right-hand curve, subtracted on a left-hand one. Because it faces backwards, the right
        // side is at + l.
        const real k = chordToTangent(c - e.NDChainage, e);
        const real turned = p ? a + k : a - k;
        return turned + (isRight ? l : r);
    }
    case ElementKind::Arc: {
        const RouteApexEntry& e = Apex(t, el.curve);
        const real a = PlaneAzimuth(P, e.Centre);
        // The normal of an arc runs through its centre, which lies right of a right-hand curve and
        // left of a left-hand one; the outer side is the opposite direction.
        const bool towardsCentre = isRight == right(e);
        return towardsCentre ? a : a + kPi;
    }
    case ElementKind::ExitTransition: {
        const RouteApexEntry& e = Apex(t, el.curve);
        const bool p = right(e);
        const real a = same(P, e.NC) ? PlaneAzimuth(e.Apex, NextPoint(t, el.curve)) : PlaneAzimuth(P, e.NC);
        // Mirror of the entry case: arc length is measured back from NC and the chord runs
        // forwards, so the sign of k flips and the right side is at + r.
        const real k = chordToTangent(e.NCChainage - c, e);
        const real turned = p ? a - k : a + k;
        return turned + (isRight ? r : l);
    }
    }
    return 0;
}

RoutePoint ComputeSideNamePoint(const StakeListState& st, const StakeList& stakes, ElementOf element, RouteSide side,
                                int i, real distance)
{
    return PolarPointAt(stakePoint(st, i), distance, SideDirection(st, stakes, element, side, i));
}

void AppendFixed3(QString& out, double x, int width)
{
    // platform::formatFixed's rule (the shortest decimal text of x, rounded
    // half to even at 3 places) without its allocations: the point files
    // hold hundreds of thousands of numbers.
    if (!std::isfinite(x)) {
        out += platform::formatFixed(x, 3, width);
        return;
    }
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    std::string_view t(buf, size_t(r.ptr - buf));
    const size_t dot = t.find('.');
    std::string_view ip = dot == std::string_view::npos ? t : t.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
    char digits[400];
    size_t n = 0;
    digits[n++] = '0'; // room for a carry
    for (char c : ip)
        digits[n++] = c;
    for (size_t k = 0; k < 3; ++k)
        digits[n++] = k < fp.size() ? fp[k] : '0';
    if (fp.size() > 3) {
        const char next = fp[3];
        bool rest = false;
        for (size_t k = 4; k < fp.size(); ++k)
            rest |= fp[k] != '0';
        // Rounding works on the decimal text: 2.0005 is a tie after an even digit and stays 2.000,
        // while 2.0015 follows an odd one and becomes 2.002. A nonzero digit behind the 5 means it
        // is no tie, and rounds up.
        const bool up = next > '5' || (next == '5' && (rest || (digits[n - 1] - '0') % 2 == 1));
        // The carry runs left through nines and stops at the latest in the leading 0: 9.9996 turns
        // 09999 into 10000, giving 10.000.
        for (size_t k = n; up && k-- > 0;) {
            if (digits[k] == '9') {
                digits[k] = '0';
                continue;
            }
            ++digits[k];
            break;
        }
    }
    size_t first = digits[0] == '0' ? 1 : 0;
    const size_t intEnd = n - 3;
    while (first + 1 < intEnd && digits[first] == '0')
        ++first;
    // A value that rounds to zero loses its sign, so -0.0004 is written as 0.000.
    bool zero = true;
    for (size_t k = first; k < n; ++k)
        zero &= digits[k] == '0';
    const int len = int(intEnd - first) + 4 + (std::signbit(x) && !zero ? 1 : 0);
    for (int k = len; k < width; ++k)
        out += QLatin1Char(' ');
    if (std::signbit(x) && !zero)
        out += QLatin1Char('-');
    out += QLatin1String(digits + first, qsizetype(intEnd - first));
    out += QLatin1Char('.');
    out += QLatin1String(digits + intEnd, 3);
}

namespace {

// Writes no line end: callers filling a file buffer add the CR LF. Left padding parts the columns,
// so 500000.123 in a width of 12 gets two leading spaces.
void appendPointLine(QString& line, int number, real X, real Y, real H, const QString& description)
{
    line += QString::number(number);
    AppendFixed3(line, double(X), 14);
    AppendFixed3(line, double(Y), 12);
    AppendFixed3(line, double(H), 10);
    line += QLatin1Char(' ');
    line += description;
}

} // namespace

QString SectionPointLine(int number, real X, real Y, real H, const QString& description)
{
    QString line;
    appendPointLine(line, number, X, Y, H, description);
    return line;
}

namespace {

// One entry of a side: partial distance, height, description.
struct SideEntry {
    // d is measured from the previous entry of the side, or from the stake for the first one;
    // sidePoints sums it.
    real d = 0, h = 0;
    QString desc;
};

struct EdgePoint {
    real X = 0, Y = 0, H = 0;
    bool set = false;
};

// The working lists of a side-point run.
// The point files as their text (CR LF after every line), one buffer each.
struct SectionRun {
    QString points, thinned;
    int SectionPointCount = 0, ThinnedPointCount = 0;
    real ThinningAccumulator = 0;
    // With edgeJoining 0 these are indexed by stake and must be sized beforehand; with 1 they grow
    // in the order the tagged points are met.
    std::vector<EdgePoint> LeftEdgeLine, RightEdgeLine;
};

void recordEdgePoint(StakeRun& run, SectionRun& sr, RouteSide side, int i, int k, int n, const RoutePoint& p,
                     const SideEntry& entry)
{
    const bool left = side == RouteSide::Left;
    if (run.settings.edgeJoining == 0 && k == 1)
        (left ? sr.LeftEdgeLine : sr.RightEdgeLine)[size_t(i)] = {p.X, p.Y, entry.h, true};
    if (run.settings.edgeJoining == 1) {
        const QString d = entry.desc.toUpper().trimmed();
        static const QStringList leftTags{"MD1", "MN1", "MT", "MDT", "1"}, rightTags{"MD2", "MN2", "MP", "MDP", "2"};
        // The description alone picks the line, whichever side the point was measured on.
        if (leftTags.contains(d))
            sr.LeftEdgeLine.push_back({p.X, p.Y, entry.h, true});
        else if (rightTags.contains(d))
            sr.RightEdgeLine.push_back({p.X, p.Y, entry.h, true});
    }
    // The outermost entry becomes the stake's outline point, from which the boundary is drawn. A
    // side without entries leaves the outline as it was.
    if (k == n) {
        (left ? run.st.OutlineLeftX : run.st.OutlineRightX)[size_t(i)] = p.X;
        (left ? run.st.OutlineLeftY : run.st.OutlineRightY)[size_t(i)] = p.Y;
    }
    // Keeps a point once the distance since the last kept one reaches trimDistance. With a limit
    // of 5 and steps of 2, the sums 2, 4, 6 keep the third point and start again at 0.
    if (sr.ThinningAccumulator >= run.settings.trimDistance) {
        ++sr.ThinnedPointCount;
        appendPointLine(sr.thinned, sr.ThinnedPointCount, p.X, p.Y, entry.h, entry.desc);
        sr.thinned += QLatin1String("\r\n");
        sr.ThinningAccumulator = 0;
    }
}

void sidePoints(StakeRun& run, SectionRun& sr, const StakeList& stakes, RouteSide side, ElementOf el, int i,
                const std::vector<SideEntry>& entries, bool record)
{
    real D = 0;
    sr.ThinningAccumulator = 0;
    const int n = int(entries.size());
    const real theta = n ? SideDirection(run.st, stakes, el, side, i) : 0;
    const real ct = std::cos(theta), st = std::sin(theta); // one direction for the whole side
    const RoutePoint P = stakePoint(run.st, i);
    for (int k = 1; k <= n; ++k) {
        const SideEntry& e = entries[size_t(k - 1)];
        ++sr.SectionPointCount;
        D += e.d;
        sr.ThinningAccumulator += e.d;
        const RoutePoint q{P.X + D * ct, P.Y + D * st};
        appendPointLine(sr.points, sr.SectionPointCount, q.X, q.Y, e.h, e.desc);
        sr.points += QLatin1String("\r\n");
        if (record)
            recordEdgePoint(run, sr, side, i, k, n, q, e);
    }
}

void save(const QString& text, const QString& file) { SaveRouteText(text, file); }

// The entries of one side from its section rows (row 0 is the header). A
// distance or height that is not a number is refused.
std::vector<SideEntry> sideEntries(const StakeEntry& s, bool left)
{
    std::vector<SideEntry> out;
    const std::vector<QStringList>& rows = left ? s.LIT : s.LIP;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        // value() gives an empty string for a missing cell, so a short row is passed over instead
        // of failing.
        const QString d = cells.value(1).trimmed(), h = cells.value(2).trimmed();
        if (d.isEmpty() || h.isEmpty())
            continue; // not an entry
        bool okD = false, okH = false;
        SideEntry e;
        e.d = platform::parseDouble(d, &okD);
        e.h = platform::parseDouble(h, &okH);
        if (!okD || !okH)
            throw platform::Failure(QStringLiteral("Cọc ") + s.Ten + (left ? QStringLiteral(", trắc ngang trái") : QStringLiteral(", trắc ngang phải"))
                                    + QStringLiteral(", dòng ") + QString::number(r) + QStringLiteral(": ")
                                    + (okD ? QStringLiteral("độ cao") : QStringLiteral("khoảng cách"))
                                    + QStringLiteral(" không đúng số thực"));
        e.desc = cells.mid(3).join(QLatin1Char(' ')).trimmed();
        out.push_back(e);
    }
    return out;
}

void releaseRoute(StakeRun& run)
{
    run.st.table.apexes.clear();
    SetStakeArrayLength(run.st, -1);
}

void drawBoundaryAndEdges(StakeRun& run, const SectionRun& sr, const StakeList& stakes)
{
    StakeListState& st = run.st;
    platform::cad::CadDocument* doc = run.doc;
    if (!doc || st.FirstNamedStake < 1 || st.LastNamedStake <= st.FirstNamedStake)
        return;
    std::vector<RoutePoint> left, rightSide;
    for (int i = st.FirstNamedStake; i <= st.LastNamedStake; ++i) {
        if (stakes[size_t(i)].Ten.isEmpty())
            continue;
        const RoutePoint P = stakePoint(st, i);
        const auto vertex = [&](real X, real Y, std::vector<RoutePoint>& into) {
            if (X == kNoOutline)
                return;
            const RoutePoint o{X, Y};
            // Pushes the outline 0.1 past the last point, along the line from the stake, which
            // leaves the measured points just inside. A point on the stake itself has no direction
            // and stays put.
            into.push_back(same(P, o) ? o : PolarPointAt(P, PlaneDistance(P, o) + 0.1L, PlaneAzimuth(P, o)));
        };
        vertex(st.OutlineLeftX[size_t(i)], st.OutlineLeftY[size_t(i)], left);
        vertex(st.OutlineRightX[size_t(i)], st.OutlineRightY[size_t(i)], rightSide);
    }
    doc->AddLayer(QStringLiteral("Bao"), 3, 1, 1);
    doc->SetCurLayerByName(QStringLiteral("Bao"));
    doc->SetCurColor(256);
    doc->ClearVertices();
    for (const RoutePoint& p : left)
        doc->AddVertex(double(p.Y), double(p.X), 0);
    // The right side is walked backwards to make a ring, such as L1, L2, L3, R3, R2, R1; in
    // forward order the outline would cross itself.
    for (auto it = rightSide.rbegin(); it != rightSide.rend(); ++it)
        doc->AddVertex(double(it->Y), double(it->X), 0);
    if (doc->vertices().size() >= 2)
        doc->AddPolyline(0, true);
    doc->ClearVertices();
    doc->AddLayer(QStringLiteral("MD"), 6, 1, 1);
    doc->SetCurLayerByName(QStringLiteral("MD"));
    doc->SetCurColor(256);
    for (const std::vector<EdgePoint>* line : {&sr.LeftEdgeLine, &sr.RightEdgeLine}) {
        const EdgePoint* previous = nullptr;
        for (const EdgePoint& p : *line) {
            if (!p.set)
                continue;
            // Stakes without an edge point are bridged by one straight line between their
            // neighbours.
            if (previous)
                doc->AddLine(double(previous->Y), double(previous->X), double(previous->H), double(p.Y), double(p.X),
                             double(p.H));
            previous = &p;
        }
    }
}

} // namespace

void WriteOffsetStakeFile(StakeRun& run, const QString& fileName, const StakeList& stakes)
{
    StakeListState& st = run.st;
    if (st.FirstNamedStake < 1 || st.LastNamedStake <= st.FirstNamedStake) {
        releaseRoute(run);
        return;
    }
    SectionRun sr;
    try {
        for (int i = st.FirstNamedStake; i <= st.LastNamedStake; ++i) {
            const StakeEntry& s = stakes[size_t(i)];
            if (s.Ten.isEmpty())
                continue;
            ElementOf el;
            if (!ClassifyStake(st, s.LT, &el))
                continue;
            // Each side has a single entry, so its distance is the offset itself. The last
            // argument has to be false: the edge lists of this sr are not sized, and recording
            // with edgeJoining 0 would index into them.
            sidePoints(run, sr, stakes, RouteSide::Left, el, i, {{s.offsetT, s.H, s.Ten.trimmed() + QStringLiteral("-T")}}, false);
            sidePoints(run, sr, stakes, RouteSide::Right, el, i, {{s.offsetP, s.H, s.Ten.trimmed() + QStringLiteral("-P")}}, false);
        }
        const QString file = StripFileExt(fileName) + QStringLiteral("OS.tdt");
        // Saved before plotting, because PlotPointFile is given the file, not the text.
        save(sr.points, file);
        if (run.options.plotAllPoints)
            PlotPointFile(run.doc, file, run.settings, run.supportFolder);
    } catch (...) {
        releaseRoute(run);
        throw;
    }
    releaseRoute(run);
}

void ComputeSectionPointCoordinates(StakeRun& run, const QString& fileName, const StakeList& stakes)
{
    StakeListState& st = run.st;
    if (st.FirstNamedStake < 1 || st.LastNamedStake <= st.FirstNamedStake) {
        releaseRoute(run);
        return;
    }
    SectionRun sr;
    if (run.settings.edgeJoining == 0) {
        sr.LeftEdgeLine.resize(size_t(st.LastNamedStake) + 1);
        sr.RightEdgeLine.resize(size_t(st.LastNamedStake) + 1);
    }
    // For TwoSide projects no edges, outline points or thinned points are gathered, and the .lbd
    // file is saved from an empty text.
    const bool record = run.kind != StakeProjectKind::TwoSide;
    try {
        for (int i = st.FirstNamedStake; i <= st.LastNamedStake; ++i) {
            const StakeEntry& s = stakes[size_t(i)];
            if (s.Ten.isEmpty())
                continue;
            // Read before the stake is classified, so a bad number is refused even on a stake that
            // would be skipped. Saving follows the loop, so such a Failure comes before either
            // file is saved.
            const std::vector<SideEntry> left = sideEntries(s, true), rightSide = sideEntries(s, false);
            ElementOf el;
            if (!ClassifyStake(st, s.LT, &el))
                continue;
            sidePoints(run, sr, stakes, RouteSide::Left, el, i, left, record);
            sidePoints(run, sr, stakes, RouteSide::Right, el, i, rightSide, record);
        }
        // Reads the stake coordinates and outline in run.st, so it has to run before releaseRoute.
        if (run.options.createDrawing)
            drawBoundaryAndEdges(run, sr, stakes);
        const QString base = StripFileExt(fileName);
        save(sr.points, base + QStringLiteral(".tdcn"));
        save(sr.thinned, base + QStringLiteral(".lbd"));
        if (run.options.plotAllPoints) {
            // The .tdt file is not written by this method; it is plotted as it stands, next to the
            // .tdcn just saved.
            PlotPointFile(run.doc, base + QStringLiteral(".tdt"), run.settings, run.supportFolder);
            PlotPointFile(run.doc, base + QStringLiteral(".tdcn"), run.settings, run.supportFolder);
        }
    } catch (...) {
        releaseRoute(run);
        throw;
    }
    releaseRoute(run);
}

} // namespace route_alignment
