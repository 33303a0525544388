// What each cross section shows over and under its ground line: the point
// notes, the distance, elevation and cumulative rows of its table, the grid
// lines, elevation rulers, centre-line marks and header block, curve marks,
// the old road and the join marks of a split section. Every piece draws from
// a SectionView, so the free layout and the sheets share one drawing.

#include "profile/drawing/section_layout.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_document.h"

#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace profile_drawing {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A run of points a..b (1-based, both included) drawn with `o` added to each X. `xa` and `xb` are
// the paper ends of its horizontal table lines, which may be join points lying beyond the last
// stake of the run.
struct Piece {
    int a = 1, b = 0;
    double o = 0;
    double xa = 0, xb = 0;
};

// The pieces of a section: the whole, or the part in place up to the right
// join point and the part moved by the shift from the left join point on.
std::vector<Piece> piecesOf(const SectionView& v)
{
    if (v.n < 1)
        return {};
    if (!v.split)
        return {Piece{1, v.n, 0, v.X[1], v.X[size_t(v.n)]}};
    // The clamp keeps both indices usable for v.X even when a join index lies outside the section.
    const int r = std::clamp(v.rightIndex, 1, v.n), l = std::clamp(v.leftIndex, 1, v.n);
    // Where the left index is not beyond the right one, the points between them belong to both
    // pieces and are drawn twice. With n 9, right index 6, left index 4 and shift 300 the pieces
    // are 1..6 in place and 4..9 moved by 300.
    return {Piece{1, r, 0, v.X[1], v.rightX}, Piece{l, v.n, v.shift, v.leftX + v.shift, v.X[size_t(v.n)] + v.shift}};
}

// The Y at which the ground is really drawn. Pieces that follow the ground must take it from here
// and not from v.Y, or they float off it in a stepped section.
double paperY(const SectionView& v, int i)
{
    if (!v.stepped)
        return v.Y[size_t(i)];
    return ShiftPointForDatumStep(*v.stepped, i, v.Y[size_t(i)], v.vs).y;
}

// How far the step holding a join point lowers it: the right one by the step
// holding point TTp, the left one by the step holding TTt.
double rightJoinDrop(const profile::TTDTN& t, double vs)
{
    // Entry 0 of the step lists is unused, so a list needs more than Tssp entries. One step or a
    // short list means no drop.
    if (t.drawing().Tssp <= 1 || int(t.drawing().IdssP.size()) <= t.drawing().Tssp
        || int(t.drawing().MssP.size()) <= t.drawing().Tssp)
        return 0;
    for (int p = 1; p <= t.drawing().Tssp; ++p) {
        // A right step holds its own first point and ends before the next step's; the last one is
        // open outwards.
        const bool holds = p < t.drawing().Tssp
            ? t.drawing().IdssP[size_t(p)] <= t.drawing().TTp && t.drawing().TTp < t.drawing().IdssP[size_t(p + 1)]
            : t.drawing().IdssP[size_t(p)] <= t.drawing().TTp;
        // Metres between the step's datum and the section's, turned into paper millimetres: a step
        // at 105 over a datum of 100 at 1:100 lowers the point by 50 mm.
        if (holds)
            return (t.drawing().MssP[size_t(p)] - t.drawing().Mss) * 1000 / vs;
    }
    return 0;
}

// Mirror of rightJoinDrop. Left steps are numbered outwards, so their point indices fall as k
// grows, and each step holds the points from just after the next step's index up to its own.
double leftJoinDrop(const profile::TTDTN& t, double vs)
{
    if (t.drawing().Tsst <= 1 || int(t.drawing().IdssT.size()) <= t.drawing().Tsst
        || int(t.drawing().MssT.size()) <= t.drawing().Tsst)
        return 0;
    for (int k = 1; k <= t.drawing().Tsst; ++k) {
        const bool holds = k < t.drawing().Tsst
            ? t.drawing().IdssT[size_t(k + 1)] < t.drawing().TTt && t.drawing().TTt <= t.drawing().IdssT[size_t(k)]
            : t.drawing().TTt <= t.drawing().IdssT[size_t(k)];
        if (holds)
            return (t.drawing().MssT[size_t(k)] - t.drawing().Mss) * 1000 / vs;
    }
    return 0;
}

// Finds the file of a header block in the support folder. An empty result means no folder, no name
// or no such file, and the caller then draws no block.
QString supportBlockFile(const QString& folder, QString name)
{
    if (folder.isEmpty())
        return {};
    name = name.trimmed();
    if (name.isEmpty())
        return {};
    // The blocks beside the program are drawings in DXF under the names the form offers.
    if (name.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
        name = name.left(name.size() - 4) + QStringLiteral(".dxf");
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Second try without regard to case, for file systems that tell "A.dxf" from "a.dxf".
    for (const QString& e : dir.entryList(QDir::Files))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

// What a point's code says about the old road. Edge has no side of its own: whether it opens or
// closes a range follows from its order among the points. LeftEdge and RightEdge carry their side.
enum class Role { None, Separator, Edge, LeftEdge, RightEdge };

Role roleOf(const QString& code)
{
    const QString u = code.trimmed().toUpper();
    if (u == QLatin1String("PC"))
        return Role::Separator;
    if (u == QLatin1String("MD") || u == QLatin1String("MN"))
        return Role::Edge;
    for (const char* s : {"MD1", "MN1", "MT", "MDT", "1"})
        if (u == QLatin1String(s))
            return Role::LeftEdge;
    for (const char* s : {"MD2", "MN2", "MP", "MDP", "2"})
        if (u == QLatin1String(s))
            return Role::RightEdge;
    return Role::None;
}

} // namespace

// Builds the view of a section in the free layout. Places come from the computed geometry,
// distances, heights and codes from the section itself. Datum steps are not set here, only in
// sheetSectionView.
SectionView freeSectionView(const SectionRun& r, const SectionGeometry& g, const profile::TTDTN& t)
{
    SectionView v;
    v.n = g.n;
    v.X = g.X, v.Y = g.Y, v.L = g.LabelX;
    // All lists keep entry 0 unused, so each holds n + 1 entries. Points the section has no value
    // for get 0 or an empty code.
    v.ds.assign(size_t(v.n) + 1, 0.0);
    v.h.assign(size_t(v.n) + 1, 0.0);
    v.c = QStringList(QString());
    for (int i = 1; i <= v.n; ++i) {
        v.ds[size_t(i)] = i < int(t.drawing().ds.size()) ? t.drawing().ds[size_t(i)] : 0;
        v.h[size_t(i)] = i < int(t.drawing().h.size()) ? t.drawing().h[size_t(i)] : 0;
        v.c.append(i < t.drawing().c.size() ? t.drawing().c[i] : QString());
    }
    // Keeps the centre a valid index, since the drawing pieces use v.m without checking it.
    v.m = std::clamp(t.drawing().Itim, 1, std::max(1, v.n));
    v.Yd = r.y;
    v.cx = g.centreX, v.cy = g.centreY;
    v.px = g.divergentX, v.py = g.divergentY;
    v.Mss = g.Datum, v.Htop = g.Hmax;
    v.lt = t.lt;
    v.hs = r.hs, v.vs = r.vs;
    v.bandHeight = r.bandHeight;
    v.split = r.split;
    v.rightIndex = g.splitRightIndex, v.leftIndex = g.splitLeftIndex;
    v.shift = r.shiftX;
    v.leftX = g.splitLeftX, v.leftY = g.splitLeftY, v.rightX = g.splitRightX, v.rightY = g.splitRightY;
    return v;
}

// Builds the view of a section on a sheet, where the places were already stored in the section's
// own drawing data. `FH` is the height above which the section is drawn with datum steps.
SectionView sheetSectionView(const SectionRun& r, const profile::TTDTN& t, double FH)
{
    SectionView v;
    v.sheet = true;
    // The point count is cut to the shortest list, so an index 1..n is good in every one of them.
    v.n = std::max(0,
                   std::min({t.drawing().Id, int(t.drawing().X.size()) - 1, int(t.drawing().Y.size()) - 1,
                             int(t.drawing().Xd.size()) - 1, int(t.drawing().ds.size()) - 1,
                             int(t.drawing().h.size()) - 1, int(t.drawing().c.size()) - 1}));
    v.X.assign(t.drawing().X.begin(), t.drawing().X.begin() + v.n + 1);
    v.Y.assign(t.drawing().Y.begin(), t.drawing().Y.begin() + v.n + 1);
    v.L.assign(t.drawing().Xd.begin(), t.drawing().Xd.begin() + v.n + 1);
    v.ds.assign(t.drawing().ds.begin(), t.drawing().ds.begin() + v.n + 1);
    v.h.assign(t.drawing().h.begin(), t.drawing().h.begin() + v.n + 1);
    v.c = t.drawing().c.mid(0, v.n + 1);
    v.m = std::clamp(t.drawing().Itim, 1, std::max(1, v.n));
    // The centre shows its own height Htim in place of the one in the list.
    if (v.n >= 1)
        v.h[size_t(v.m)] = t.drawing().Htim;
    v.Yd = t.drawing().Y0;
    v.cx = t.drawing().X1, v.cy = t.drawing().y1;
    v.px = t.divergent().Xpky, v.py = t.divergent().ypky;
    v.Mss = t.drawing().Mss, v.Htop = t.drawing().Hmax;
    v.lt = t.lt;
    v.hs = r.hs, v.vs = r.vs;
    v.bandHeight = r.bandHeight;
    // On sheets each section decides for itself: it is split only when the box is on and its paper
    // width exceeds the column span. The free layout takes one choice from the run instead.
    v.split = TSTDTN().CheckBox16 && v.n >= 1 && v.X[size_t(v.n)] - v.X[1] > r.columnSpan;
    v.rightIndex = t.drawing().TTp, v.leftIndex = t.drawing().TTt;
    v.shift = r.shiftX;
    v.leftX = t.drawing().Xght, v.leftY = t.drawing().Yght, v.rightX = t.drawing().Xghp, v.rightY = t.drawing().Yghp;
    if (t.drawing().Dh > FH) {
        // The view keeps a pointer to `t`, not a copy, so `t` must outlive the view and keep its
        // step lists unchanged while drawing.
        v.stepped = &t;
        // The join points lie on the drawn, stepped ground.
        v.leftY -= leftJoinDrop(t, r.vs);
        v.rightY -= rightJoinDrop(t, r.vs);
    }
    return v;
}

// Moves a paper Y measured over the section's datum to the datum step holding point p. `breakY`
// stays 0 unless p lies on the border of two steps; then it is where the vertical line of the
// point is interrupted. Left steps are tried first, then right ones, and a point in neither keeps
// its Y.
StepShift ShiftPointForDatumStep(const profile::TTDTN& t, int p, double y, double vs)
{
    StepShift out{y, 0};
    const auto s = [&](double m) { return (m - t.drawing().Mss) * 1000 / vs; };
    // An index outside a list reads as 0 instead of running past its end.
    const auto at = [](const auto& list, int i) {
        using T = std::decay_t<decltype(list[0])>;
        return i >= 0 && i < int(list.size()) ? list[size_t(i)] : T(0);
    };
    if (t.drawing().Tsst > 1) {
        // From the outermost left step inwards the point indices grow, so the first one not below
        // p is the step holding p.
        for (int i = t.drawing().Tsst; i >= 1; --i) {
            const int id = at(t.drawing().IdssT, i);
            if (id < p)
                continue;
            if (id == p) {
                if (i >= 2) {
                    const double a = at(t.drawing().MssT, i - 1), b = at(t.drawing().MssT, i);
                    // On a border the lower datum is used, which puts the point at the higher of
                    // its two places; the break lies halfway to the other. With datums 100 and
                    // 104, section datum 100, 1:100 and y 80 the places are 80 and 40, and the
                    // break is at 60.
                    out.y -= s(std::min(a, b));
                    out.breakY = out.y - std::abs(b - a) / 2 * 1000 / vs;
                } else if (at(t.drawing().MssT, 1) < t.drawing().Mss) {
                    out.y -= s(at(t.drawing().MssT, 1));
                }
                return out;
            }
            // Strictly inside step i: only its own datum counts and there is no break.
            out.y -= s(at(t.drawing().MssT, i));
            return out;
        }
    }
    if (t.drawing().Tssp > 1) {
        for (int i = 1; i <= t.drawing().Tssp; ++i) {
            const int id = at(t.drawing().IdssP, i);
            if (i < t.drawing().Tssp) {
                const int next = at(t.drawing().IdssP, i + 1);
                if (p < id || p > next)
                    continue;
                // A shared border is settled here, as the end of the inner step. That is why the
                // branch for p equal to `id` has work only for the first step.
                if (p == next) {
                    const double a = at(t.drawing().MssP, i), b = at(t.drawing().MssP, i + 1);
                    out.y -= s(std::min(a, b));
                    out.breakY = out.y - std::abs(b - a) / 2 * 1000 / vs;
                } else if (p == id) {
                    if (i == 1 && at(t.drawing().MssP, 1) < t.drawing().Mss)
                        out.y -= s(at(t.drawing().MssP, 1));
                } else {
                    out.y -= s(at(t.drawing().MssP, i));
                }
                return out;
            }
            // The last step has no outer end. A point before the first right step also arrives
            // here and keeps its Y.
            if (p >= id)
                out.y -= s(at(t.drawing().MssP, i));
            return out;
        }
    }
    return out;
}

// Finds the point ranges of the old road from the codes, `m` being the centre point. Without
// separators there is at most one range; with them there is one per carriageway. With MD at 2 and
// 12 and PC at 6 and 8 the result is 2..5 and 9..12.
std::vector<std::pair<int, int>> SelectOldRoadRanges(const QStringList& codes, int n, int m)
{
    // Entry 0 of the codes is unused, hence the last index is size - 1.
    n = std::min(n, int(codes.size()) - 1);
    std::vector<Role> role(size_t(std::max(n, 0)) + 1, Role::None);
    for (int i = 1; i <= n; ++i)
        role[size_t(i)] = roleOf(codes[i]);
    // Starts and ends by range number 1 to 4, with 0 for not known yet. Six separators give four
    // ranges, which is the room these arrays have.
    int S[5] = {0, 0, 0, 0, 0}, E[5] = {0, 0, 0, 0, 0};
    std::vector<int> seps;
    int k = 0;
    for (int i = 1; i <= n; ++i)
        if (role[size_t(i)] == Role::Separator) {
            // `k` counts all separators though only six are stored; a count above six therefore
            // ends with no range at all instead of a partial answer.
            ++k;
            if (seps.size() < 6)
                seps.push_back(i);
        }
    // Separators bound the medians: E1 before the first, S2 after the second, ...
    const auto limits = [&](const std::vector<int>& q) {
        // Separators at 10 and 12 give E[1] = 9 and S[2] = 13, so the separators themselves belong
        // to no range.
        for (size_t j = 0; j < q.size() && j < 6; ++j) {
            if (j % 2 == 0)
                E[j / 2 + 1] = q[j] - 1;
            else
                S[j / 2 + 2] = q[j] + 1;
        }
    };
    limits(seps);
    std::vector<std::pair<int, int>> out;
    const auto add = [&](int s, int e) {
        // A range needs two points at least, and an end still at 0 drops it.
        if (s >= 1 && e > s && e <= n)
            out.emplace_back(s, e);
    };
    // An odd count leaves one median with a single border. With one separator at 10 and the centre
    // at 8 the pair becomes 8 and 10, so the ranges meet at 7 and 11.
    if (k == 1 || k == 3 || k == 5) {
        // The centre is one more separator, unless it lies on one or after the last.
        if (std::find(seps.begin(), seps.end(), m) == seps.end() && m < seps.back()) {
            std::vector<int> q = seps;
            q.insert(std::upper_bound(q.begin(), q.end(), m), m);
            limits(q);
        }
        // Counted as even from here on, so that the part for separated carriageways below runs.
        ++k;
    }
    if (k == 0) {
        int edges = 0;
        for (int i = 1; i <= n; ++i) {
            switch (role[size_t(i)]) {
            case Role::Edge:
                // The first plain edge opens the range and later ones close it; coded left and
                // right edges can only widen it. MD at 3 and 9 gives 3..9.
                if (++edges == 1) {
                    if (S[1] == 0 || i < S[1])
                        S[1] = i;
                } else if (E[1] == 0 || i > E[1]) {
                    E[1] = i;
                }
                break;
            case Role::LeftEdge:
                if (S[1] == 0 || i < S[1])
                    S[1] = i;
                break;
            case Role::RightEdge:
                if (E[1] == 0 || i > E[1])
                    E[1] = i;
                break;
            default:
                break;
            }
        }
        // With only one edge known the centre serves as the other. A start at 3 with the centre at
        // 6 gives 3..6; a start at 8 with the centre at 6 is turned round to 6..8.
        if (S[1] >= 1 && E[1] == 0) {
            if (m > S[1])
                E[1] = m;
            else
                E[1] = S[1], S[1] = m;
        } else if (E[1] >= 1 && S[1] == 0) {
            // The start must lie before the end, so a centre at or past the right edge is replaced
            // by the point just before that edge.
            S[1] = m < E[1] ? m : E[1] - 1;
        }
        add(S[1], E[1]);
        return out;
    }
    if (k != 2 && k != 4 && k != 6)
        return out;
    bool edgeSeen = false;
    for (int i = 1; i <= n; ++i) {
        // Only the first plain edge may open the leftmost range. The later ones matter for the end
        // of the last range, searched below.
        if (role[size_t(i)] == Role::Edge && !edgeSeen) {
            edgeSeen = true;
            if (S[1] == 0 || i < S[1])
                S[1] = i;
        } else if (role[size_t(i)] == Role::LeftEdge) {
            // A left edge counts only before the first separator or further out than the start
            // found so far, so one beyond the median cannot open the first range.
            if ((S[1] >= 1 && i < S[1]) || (S[1] == 0 && i < E[1]))
                S[1] = i;
        }
    }
    // Two separators make two ranges, four make three and six make four.
    const int last = k / 2 + 1;
    // Points are walked outwards, so the last plain edge wins; a right edge replaces the end only
    // when it lies further out.
    for (int i = S[last] + 1; i <= n; ++i) {
        if (role[size_t(i)] == Role::Edge)
            E[last] = i;
        else if (role[size_t(i)] == Role::RightEdge && (E[last] == 0 || i > E[last]))
            E[last] = i;
    }
    for (int j = 1; j <= last; ++j)
        add(S[j], E[j]);
    return out;
}

// Height of the elevation ruler in whole metres. The result is even in every branch, because
// DrawSectionRulersView builds the ruler from 2 m steps. A height of 12 gives 14, 13 gives 16, 17
// gives 18 and 20 stays 20.
int SectionRulerHeight(double htop, double mss)
{
    // Far more metres than any sheet holds are a fault of the data: the ruler stops there.
    const int m = int(std::clamp(platform::roundHalfEven(htop - mss, 0), -2.0, 20000.0));
    const bool even = m % 2 == 0;
    if (m < 15)
        return even ? m + 2 : m + 3;
    return even ? m : m + 1;
}

QString sectionNumberText(double x, int decimals)
{
    return platform::formatFixed(x, decimals, 3);
}

// A radius of 0 yields an empty label, so no "R=0" appears beside the curve mark.
QString sectionCurveLabel(double radius, int decimals)
{
    if (radius == 0)
        return {};
    return QStringLiteral("R=") + platform::formatFixed(radius, decimals, 3);
}

void DrawSectionNotesView(Canvas& c, const SectionView& v)
{
    const DrawingSettings& ts = TSTDTN();
    const double S = drawingValues().SectionTextSize;
    c.SetCurLayerByName(QStringLiteral("TN_GhiChu"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_TextGC"));
    bool crowded = false;
    // One pair of neighbouring notes closer than the text height plus 0.1 mm is enough to move all
    // notes of the section to the spread label places.
    for (int i = 1; i < v.n && !crowded; ++i)
        crowded = !v.c[i].trimmed().isEmpty() && !v.c[i + 1].trimmed().isEmpty() &&
                  v.X[size_t(i + 1)] - v.X[size_t(i)] < S + 0.1;
    const bool blankDivergent = !v.stepped && ts.CBoxTimPC && ts.CBoxChenTimPC;
    for (const Piece& p : piecesOf(v))
        for (int i = p.a; i <= p.b; ++i) {
            const double y = paperY(v, i);
            const QString trimmed = v.c[i].trimmed();
            if (trimmed.isEmpty())
                continue;
            const double x = v.X[size_t(i)] + p.o;
            // Matched in any letter case, and drawn as a figure instead of text.
            if (trimmed.toUpper() == QLatin1String("NHA")) {
                // The house: a post with a stroke rising away from the centre line.
                c.AddLine(x, y, 0, x, y + 10, 0);
                if (v.ds[size_t(i)] < 0)
                    c.AddLine(x + 3, y + 8, 0, x - 3, y + 12, 0);
                else if (v.ds[size_t(i)] > 0)
                    c.AddLine(x - 3, y + 8, 0, x + 3, y + 12, 0);
                continue;
            }
            QString text = v.c[i];
            // Compared with the raw text, so a note with extra blanks is not blanked.
            if (blankDivergent && text == QLatin1String("Tim PK"))
                text.clear();
            c.AddText2(text, crowded ? v.L[size_t(i)] + p.o : x, y + 10, 0, 4, S, 1, kPi / 2, 0);
        }
}

void DrawSectionDistancesView(Canvas& c, const SectionView& v)
{
    const DrawingValues& dv = drawingValues();
    const double S = dv.SectionTextSize;
    c.SetCurLayerByName(QStringLiteral("TN_Dist"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Textdist"));
    // The row lies under the ground band; half its width and half the text height lead down to the
    // text line.
    const double y = v.Yd - dv.SectionGroundBandWidth - S / 2 - dv.SectionDistanceBandWidth / 2;
    // A distance belongs to the gap after point i, so a piece writes one fewer than it has points
    // and nothing is written across the join.
    for (const Piece& p : piecesOf(v))
        for (int i = p.a; i < p.b; ++i) {
            const QString text = sectionNumberText(v.ds[size_t(i + 1)] - v.ds[size_t(i)], dv.DrawingDecimals);
            const double l = v.L[size_t(i)], r = v.L[size_t(i + 1)];
            // A text lies flat only when its gap is at least 3.75 text heights wide: 7.5 mm for a
            // height of 2. In a narrower gap it is turned upright and moved 1.2 mm to the right.
            if (S / 2 * 7.5 <= r - l)
                c.AddText2(text, (l + r) / 2 + p.o, y, 0, 1, S, 1, 0, 0);
            else
                c.AddText2(text, (l + r) / 2 + p.o + 1.2, y, 0, 1, S, 1, kPi / 2, 0);
        }
}

// Writes the elevation of each point and, when CheckBoxCLCD is on, its distance from the centre in
// an extra row at the foot of the band.
void DrawSectionElevationsView(Canvas& c, const SectionView& v)
{
    const DrawingValues& dv = drawingValues();
    const bool clcd = TSTDTN().CheckBoxCLCD;
    const double S = dv.SectionTextSize, E = dv.SectionGroundBandWidth, H = v.bandHeight;
    const int dec = dv.DrawingDecimals;
    const auto elevationStyle = [&] {
        c.SetCurLayerByName(QStringLiteral("TN_Elev"));
        c.SetCurColor(256);
        c.SetCurTStyleByName(QStringLiteral("TN_TextDc"));
    };
    elevationStyle();
    const auto write = [&](int i, double o) {
        // The distance row leaves its own layer and style set, so they must be put back before the
        // next elevation.
        if (clcd)
            elevationStyle();
        const double x = v.L[size_t(i)] + o + 1;
        c.AddText2(sectionNumberText(v.h[size_t(i)], dec), x, v.Yd - E / 2, 0, 1, S, 1, kPi / 2, 0);
        if (!clcd)
            return;
        c.SetCurLayerByName(QStringLiteral("TN_Dist"));
        c.SetCurColor(256);
        c.SetCurTStyleByName(QStringLiteral("TN_Textdist"));
        const double d = v.ds[size_t(i)];
        // Unsigned in the free layout; left of the centre signed on sheets.
        const double value = v.sheet ? (i == v.m ? 0 : d) : (i <= v.m ? std::abs(d) : d);
        c.AddText2(sectionNumberText(value, dec), x, v.Yd - H + E / 2, 0, 1, S, 1, kPi / 2, 0);
    };
    for (const Piece& p : piecesOf(v)) {
        // The centre first, then outwards to the left, then to the right. The min and max keep the
        // loops inside the piece when the centre lies outside it; a centre belonging to both
        // pieces is written in both.
        if (p.a <= v.m && v.m <= p.b)
            write(v.m, p.o);
        for (int i = std::min(v.m - 1, p.b); i >= p.a; --i)
            write(i, p.o);
        for (int i = std::max(v.m + 1, p.a); i <= p.b; ++i)
            write(i, p.o);
    }
}

void DrawSectionGridView(Canvas& c, const SectionView& v)
{
    const DrawingValues& dv = drawingValues();
    const DrawingSettings& ts = TSTDTN();
    const double E = dv.SectionGroundBandWidth, H = v.bandHeight, yd = v.Yd;
    c.SetCurLayerByName(QStringLiteral("TN_1"));
    c.SetCurColor(256);
    // The centre has its mark; only a stepped section draws its line too.
    const int skip = v.stepped ? 0 : v.m;
    for (const Piece& p : piecesOf(v)) {
        for (int i = p.a; i <= p.b; ++i) {
            const double x = v.X[size_t(i)] + p.o;
            if (i != skip) {
                if (v.stepped) {
                    // On a border of two steps the line leaves a 4 mm gap around the break,
                    // bridged by a Z-shaped mark 4 mm wide. Elsewhere it runs unbroken from the
                    // ground to the table.
                    const StepShift s = ShiftPointForDatumStep(*v.stepped, i, v.Y[size_t(i)], v.vs);
                    if (s.breakY != 0) {
                        const double b = s.breakY;
                        c.AddLine(x, s.y, 0, x, b + 2, 0);
                        c.AddLine(x, b - 2, 0, x, yd, 0);
                        c.ClearVertices();
                        c.AddVertex(x, b + 2, 0);
                        c.AddVertex(x - 2, b + 2, 0);
                        c.AddVertex(x + 2, b - 2, 0);
                        c.AddVertex(x, b - 2, 0);
                        c.AddPolyline(0, false);
                        c.ClearVertices();
                    } else {
                        c.AddLine(x, s.y, 0, x, yd, 0);
                    }
                } else {
                    c.AddLine(x, v.Y[size_t(i)], 0, x, yd, 0);
                }
            }
            // With CheckBox13 on, the header block stands at the first point, and no tick is drawn
            // there. With CheckBoxCLCD on, the ticks end at the top of the cumulative row.
            if (!(ts.CheckBox13 && i == 1))
                c.AddLine(x, yd - E, 0, x, ts.CheckBoxCLCD ? yd - H + E : yd - H, 0);
        }
        // These lines run to the ends of the piece and not to its last stakes, so in a split
        // section they reach the join line.
        c.AddLine(p.xa, yd, 0, p.xb, yd, 0);
        c.AddLine(p.xa, yd - E, 0, p.xb, yd - E, 0);
        if (ts.CheckBoxCLCD)
            c.AddLine(p.xa, yd - H + E, 0, p.xb, yd - H + E, 0);
        c.AddLine(p.xa, yd - H, 0, p.xb, yd - H, 0);
    }
}

void DrawSectionRulersView(Canvas& c, const SectionView& v)
{
    if (v.n < 1)
        return;
    // Paper millimetres per metre of height: 5 at 1:200.
    const double k = 1000 / v.vs, yd = v.Yd;
    const int R = SectionRulerHeight(v.Htop, v.Mss);
    const double yt = yd + R * k;
    const auto label = [&](double x, double y, int align) {
        // Turns the paper height back into an elevation, so the label cannot differ from its
        // place: 10 mm over the datum line at 1:200 with datum 100 reads 102.
        c.AddText2(platform::formatFixed((y - yd) * v.vs / 1000 + v.Mss, 0), x, y, 0, align, 2, 1, 0, 0);
    };
    const auto ruler = [&](double x, double dx, int align) {
        c.AddLine(x, yd, 0, x, yt, 0);
        c.AddLine(x - 0.5, yd, 0, x - 0.5, yt, 0);
        double last = yd;
        // Every other 2 m step is filled. For a height of 14 the filled ones are 0-2, 4-6, 8-10
        // and 12-14; the bottom end at the datum gets no label.
        for (int j = 1; j <= R / 2; j += 2) {
            const double ya = yd + 2 * (j - 1) * k, yb = yd + 2 * j * k;
            c.ClearVertices();
            c.AddVertex(x - 0.25, ya, 0);
            c.AddVertex(x - 0.25, yb, 0);
            c.AddPolylineW(0, false, 0.5);
            c.ClearVertices();
            if (j > 1)
                label(x + dx, ya, align);
            label(x + dx, yb, align);
            last = yb;
        }
        // A height of 16 ends with an empty step after 14, so its top still needs a label. Both
        // values are whole multiples of k added to yd, so a ruler ending on a filled step compares
        // equal and is not labelled twice.
        if (last < yt)
            label(x + dx, yt, align);
    };
    c.SetCurLayerByName(QStringLiteral("TN_Thuocdau"));
    c.SetCurTStyleByName(QStringLiteral("TN_TextNote"));
    ruler(v.X[1], -1, 5);
    c.ClearVertices();
    c.SetCurLayerByName(QStringLiteral("TN_Thuoccuoi"));
    ruler(v.X[size_t(v.n)], 1, 3);
}

// Draws the axis from 10 mm above the ground down to the datum line at yd, with two crossing
// strokes and their barbs at the top. It uses the current layer and colour, so the caller sets
// them first.
void drawCentreLineMark(Canvas& c, double x, double y, double yd)
{
    c.ClearVertices();
    c.AddVertex2(x, y + 10, 0, 0, 0.3, 0.3);
    c.AddVertex2(x, yd, 0, 0, 0.3, 0.3);
    c.AddPolyline(0, false);
    c.ClearVertices();
    c.AddLine(x - 4, y + 10, 0, x + 4.0 / 3, y + 6, 0);
    c.AddLine(x + 4, y + 10, 0, x - 4.0 / 3, y + 6, 0);
    c.AddLine(x + 4, y + 10, 0, x + 5, y + 8, 0);
    c.AddLine(x + 5, y + 8, 0, x + 2, y + 8.5, 0);
    c.AddLine(x - 4, y + 10, 0, x - 5, y + 8, 0);
    c.AddLine(x - 5, y + 8, 0, x - 2, y + 8.5, 0);
}

void DrawSectionCentreMarksView(Canvas& c, const SectionView& v, const QString& supportFolder)
{
    const DrawingSettings& ts = TSTDTN();
    c.SetCurLayerByName(QStringLiteral("TN_2"));
    c.SetCurColor(256);
    drawCentreLineMark(c, v.cx, v.cy, v.Yd);
    // The divergent centre gets the same mark, under the same two settings that blank its "Tim PK"
    // note.
    if (ts.CBoxTimPC && ts.CBoxChenTimPC) {
        c.SetCurLayerByName(QStringLiteral("TN_2"));
        c.SetCurColor(256);
        drawCentreLineMark(c, v.px, v.py, v.Yd);
    }
    // The moved part of a split section repeats the centre line at its shifted place.
    if (v.split)
        drawCentreLineMark(c, v.cx + v.shift, v.cy, v.Yd);
    // The header block needs the first point to stand on, hence the test for an empty section.
    if (!ts.CheckBox13 || v.n < 1)
        return;
    c.SetCurLayerByName(QStringLiteral("TN_Note"));
    c.SetCurTStyleByName(QStringLiteral("TN_TextNote"));
    c.SetCurColor(256);
    const QString file = supportBlockFile(supportFolder, ts.ComboBox2);
    if (file.isEmpty())
        return;
    // A drawing that does not load as a block is passed over.
    const int block = c.AddBlockFile(file);
    if (block >= 0)
        c.AddInsBlock(block, v.X[1], v.Yd, 0, 1, 0);
}

// Marks every curve whose chainages cover the section, on both parts when it is split. `K` only
// chooses where the mark of a right curve goes on the moved part.
void DrawSectionCurveMarksView(Canvas& c, const SectionView& v, const std::vector<CurveElement>& curves, int K)
{
    if (curves.empty())
        return;
    const DrawingValues& dv = drawingValues();
    c.SetCurLayerByName(QStringLiteral("TN_Dcong"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_chu"));
    const double r = dv.SectionCurveRadius, s = v.shift, cx = v.cx, y = v.cy + 15;
    for (const CurveElement& e : curves) {
        // The 0.1 m margin takes in a section at the very start or end of a curve: one at 150.05
        // still counts for a curve ending at 150.
        if (!(e.Start - 0.1 <= v.lt && v.lt <= e.End + 0.1))
            continue;
        const QString label = sectionCurveLabel(e.R, dv.DrawingDecimals);
        const QString side = e.Side.trimmed().toUpper();
        if (side == QLatin1String("T")) {
            // Half a circle from 270 degrees counter-clockwise, so it opens to the left; its
            // centre lies 25 mm right of the centre line. The "P" case is the mirror image. Any
            // other side draws nothing.
            c.AddArc(cx + 25, y, 0, r, 3 * kPi / 2, kPi);
            c.AddText2(label, cx + r + 7, y, 0, 0, 2, 1, 0, 0);
            if (v.split) {
                c.AddArc(cx + s + 25, y, 0, r, 3 * kPi / 2, kPi);
                c.AddText2(label, cx + s + r + 7, y, 0, 0, 2, 1, 0, 0);
            }
        } else if (side == QLatin1String("P")) {
            c.AddArc(cx - 25, y, 0, r, kPi / 2, kPi);
            c.AddText2(label, cx - r - 23, y, 0, 0, 2, 1, 0, 0);
            if (v.split) {
                // Below 6.5 the mark and its label stand 50 mm further right than in the other
                // case, to the right of the moved centre line.
                if (K < 6.5) {
                    c.AddArc(cx + s + 25, y, 0, r, kPi / 2, kPi);
                    c.AddText2(label, cx + s - r + 27, y, 0, 0, 2, 1, 0, 0);
                } else {
                    c.AddArc(cx + s - 25, y, 0, r, kPi / 2, kPi);
                    c.AddText2(label, cx + s - r - 23, y, 0, 0, 2, 1, 0, 0);
                }
            }
        }
    }
}

void DrawSectionOldRoadView(Canvas& c, const SectionView& v)
{
    c.SetCurLayerByName(QStringLiteral("TN_Matduong"));
    c.SetCurColor(256);
    // The thickness in paper millimetres: 0.2 at 1:200 gives 1 mm, filled by 40 lines. The small
    // term added before truncation keeps a quotient just under a whole number from losing a line.
    const double T = drawingValues().OldRoadThickness * 1000 / v.vs;
    // Fill lines 0.025 mm apart down to the thickness (bounded for absurd thicknesses).
    const int N = T > 0 ? int(std::min(std::trunc(T / 0.025 + 1e-9), 100000.0)) : 0;
    // The band follows the ground as it is drawn, datum steps included.
    std::vector<double> Y(size_t(v.n) + 1, 0.0);
    for (int i = 1; i <= v.n; ++i)
        Y[size_t(i)] = paperY(v, i);
    // Draws the outline along the ground and back at the lower edge as a closed shape, then fills
    // it with copies of the ground line, each 0.025 mm lower. A thickness of zero leaves the
    // outline only.
    const auto band = [&](int a, int b, double o) {
        if (a > b)
            return;
        c.ClearVertices();
        for (int i = a; i <= b; ++i)
            c.AddVertex(v.X[size_t(i)] + o, Y[size_t(i)], 0);
        for (int i = b; i >= a; --i)
            c.AddVertex(v.X[size_t(i)] + o, Y[size_t(i)] - T, 0);
        c.AddPolyline(0, true);
        c.ClearVertices();
        for (int j = 1; j <= N; ++j) {
            for (int i = a; i <= b; ++i)
                c.AddVertex(v.X[size_t(i)] + o, Y[size_t(i)] - 0.025 * j, 0);
            c.AddPolylineW(0, false, j == 1 ? 0.05 : 0.025);
            c.ClearVertices();
        }
    };
    for (auto [S, E] : SelectOldRoadRanges(v.c, v.n, v.m)) {
        if (!v.split) {
            band(S, E, 0);
            continue;
        }
        // The range is cut to each piece; a part falling wholly outside comes out with a > b and
        // is skipped. Both pieces exist here, since a range is reported only for a section with
        // points.
        const std::vector<Piece> ps = piecesOf(v);
        band(S, std::min(E, ps[0].b), 0);
        band(std::max(S, ps[1].a), E, v.shift);
    }
}

void DrawSectionJoinMarksView(Canvas& c, const SectionView& v, int K)
{
    // `K` alone decides whether marks are drawn; v.split is not looked at.
    if (K == 0)
        return;
    const double s = v.shift, yd = v.Yd;
    c.SetCurLayerByName(QStringLiteral("TN_Duonghep"));
    c.SetCurColor(256);
    c.SetCurLinetypeByName(QStringLiteral("HIDDEN2"));
    // Both join points are marked twice, in place and moved by the shift, with the same heights,
    // so that the two parts can be matched along either line.
    const double xs[4] = {v.leftX, v.rightX, v.leftX + s, v.rightX + s};
    const double ys[4] = {v.leftY, v.rightY, v.leftY, v.rightY};
    for (int k = 0; k < 4; ++k)
        c.AddLine(xs[k], ys[k], 0, xs[k], yd, 0);
    c.SetCurLayerByName(QStringLiteral("TN_Ghepnoi"));
    c.SetCurColor(256);
    // Put back to ByLayer so that the zigzags and whatever is drawn later do not come out dashed.
    c.SetCurLinetypeByName(QStringLiteral("ByLayer"));
    c.ClearVertices();
    for (int k = 0; k < 4; ++k) {
        // The marks in place point left and the moved ones right.
        const double x = xs[k], mid = (ys[k] + yd) / 2, t = k < 2 ? -1 : 1;
        // Seven vertices 1 mm apart around the middle of the join line, alternately on the line
        // and 2 mm beside it, give three teeth.
        for (int q = 0; q < 7; ++q)
            c.AddVertex(q % 2 == 0 ? x : x + 2 * t, mid + 3 - q, 0);
        c.AddPolyline(0, false);
        c.ClearVertices();
    }
}

} // namespace profile_drawing
