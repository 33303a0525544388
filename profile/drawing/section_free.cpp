// Cross sections in the free layout: clipped point lists, drawing lists,
// datum levels, paper places, the ground line and the fixed labels.

#include "profile/drawing/section_layout.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_document.h"

#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>

namespace profile_drawing {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double roundEven(double x)
{
    return platform::roundHalfEven(x, 0);
}

// One side clipped to the width: from the individual distances `d`, heights
// `e` and codes `k` (entry 0 a placeholder) into the out lists.
void clipSide(double hdt, const std::vector<double>& d, const std::vector<double>& e, const QStringList& k,
              double width, std::vector<double>& od, std::vector<double>& oe, QStringList& ok)
{
    // The out lists are cleared before the input is read, so they must not be the same objects as
    // the input lists.
    od.assign(1, 0.0);
    oe.assign(1, 0.0);
    ok = QStringList{QString()};
    const int n = int(std::min({d.size(), e.size(), size_t(k.size())})) - 1;
    std::vector<double> A(n + 1, 0.0);
    // A[p] is the distance from the centre to point p; the tests below compare it with the width.
    for (int p = 1; p <= n; ++p)
        A[p] = A[p - 1] + d[p];
    // A side that is empty or ends within the width is copied unchanged and is not stretched out
    // to the width.
    if (n < 1 || A[n] <= width) {
        for (int p = 1; p <= n; ++p) {
            od.push_back(d[p]);
            oe.push_back(e[p]);
            ok.append(k[p]);
        }
        return;
    }
    if (A[1] >= width) {
        // The first point already lies beyond the width: the height at the
        // width on the line from the centre to it; the point keeps its code.
        od.push_back(width);
        // With the centre at 10, the first point 20 away at height 14 and a width of 5, the height
        // is 10 + 4 * 5 / 20 = 11.
        oe.push_back(hdt + (e[1] - hdt) * width / A[1]);
        ok.append(k[1]);
        return;
    }
    for (int p = 1; p <= n; ++p) {
        if (A[p] <= width) {
            od.push_back(d[p]);
            oe.push_back(e[p]);
            ok.append(k[p]);
            // A point exactly on the width ends the side; going on would add a cut point at
            // distance 0 from it.
            if (A[p] == width)
                return;
            continue;
        }
        // The cut point between p − 1 and p, without a code.
        od.push_back(width - A[p - 1]);
        // The new distance is counted from the previous point. With points at 8 and 12, heights 5
        // and 7 and a width of 10, the cut lies 2 further on at height 5 + 2 * 2 / 4 = 6. The
        // divisor can't be 0, because A[p - 1] is below the width and A[p] above it.
        oe.push_back(e[p - 1] + (width - A[p - 1]) * (e[p] - e[p - 1]) / (A[p] - A[p - 1]));
        ok.append(QString());
        return;
    }
}

} // namespace

// Registers the layers and text styles for the section drawing. Those behind a setting are added
// only when it is on, so code that draws on them has to test the same setting.
void AddSectionLayers(Canvas& c)
{
    const DrawingSettings& ts = TSTDTN();
    c.AddLayer(QStringLiteral("TN_Th_Nhien"), 3);
    c.AddLayer(QStringLiteral("TN_Matduong"), 8);
    c.AddLayer(QStringLiteral("TN_GhiChu"), 4);
    c.AddLayer(QStringLiteral("TN_Dist"), 7);
    c.AddLayer(QStringLiteral("TN_Elev"), 7);
    if (ts.CheckBox13)
        c.AddLayer(QStringLiteral("TN_Tyle"), 7);
    c.AddLayer(QStringLiteral("TN_SoSanh"), 7);
    c.AddLayer(QStringLiteral("TN_1"), 9);
    c.AddLayer(QStringLiteral("TN_1_1"), 7);
    c.AddLayer(QStringLiteral("TN_Note"), 7);
    c.AddLayer(QStringLiteral("TN_2"), 1);
    c.AddLayer(QStringLiteral("TN_Station"), 7);
    c.AddLayer(QStringLiteral("TN_Name"), 3);
    c.AddLayer(QStringLiteral("TN_Dcong"), 7);
    c.AddTStyle(QStringLiteral("TN_Chu"), QStringLiteral("Simplex"));
    c.AddTStyle(QStringLiteral("TN_TextNote"), QStringLiteral("Arial"));
    // the stake names in Vietnamese letters: a face that holds them, whatever the language
    c.AddTStyle(QStringLiteral("TN_Text02"), QStringLiteral("Arial"));
    c.AddTStyle(QStringLiteral("TN_TextMD"), QStringLiteral("VnshxH"));
    c.AddTStyle(QStringLiteral("TN_TextGC"), QStringLiteral("Vnshx"));
    c.AddTStyle(QStringLiteral("TN_TextDist"), QStringLiteral("Simplex"));
    c.AddTStyle(QStringLiteral("TN_TextDc"), QStringLiteral("Simplex"));
    if (ts.CheckBox16) {
        // The linetype is added only if the document lacks it, so a repeated run doesn't define it
        // twice.
        if (c.document().linetypeIndex(QStringLiteral("HIDDEN2")) < 0)
            c.document().AddLinetype(QStringLiteral("HIDDEN2"), QStringLiteral("A, 2.0,-1.5"));
        c.AddLayer(QStringLiteral("TN_Duonghep"), 6);
        c.AddLayer(QStringLiteral("TN_Ghepnoi"), 2);
    }
    if (ts.CheckBoxCLCD)
        c.AddLayer(QStringLiteral("TN_ACC.Dist"), 7);
    if (ts.CheckBoxTDCTN) {
        c.AddLayer(QStringLiteral("TN_Thuocdau"), 7);
        c.AddLayer(QStringLiteral("TN_Thuoccuoi"), 7);
    }
}

// Clips both sides of the shifted-centre set into the clipped set, which PrepareSectionPoints
// reads next. BuildShiftedCentreSet must have run before. The result is the height range of the
// clipped section.
double ClipSectionSides(profile::TTDTN& t, double width)
{
    clipSide(t.Hdt, t.drawing().dsdtt, t.drawing().dhdtt, t.drawing().Cddtt, width, t.drawing().dsct, t.drawing().dhct,
             t.drawing().Cdct);
    clipSide(t.Hdt, t.drawing().dsdtp, t.drawing().dhdtp, t.drawing().Cddtp, width, t.drawing().dscp, t.drawing().dhcp,
             t.drawing().Cdcp);
    // Starting from the centre height puts the centre into the range, and a stake without points
    // gives 0.
    double hi = t.Hdt, lo = t.Hdt;
    for (size_t j = 1; j < t.drawing().dhct.size(); ++j)
        hi = std::max(hi, t.drawing().dhct[j]), lo = std::min(lo, t.drawing().dhct[j]);
    for (size_t j = 1; j < t.drawing().dhcp.size(); ++j)
        hi = std::max(hi, t.drawing().dhcp[j]), lo = std::min(lo, t.drawing().dhcp[j]);
    return hi - lo;
}

// Joins the two clipped sides into one list from far left to far right, with signed offsets from
// the centre. Left distances 2 and 3 and a right distance 4 give ds -5, -2, 0, 4 at indices 1 to
// 4, with Itim 3 and Id 4.
void PrepareSectionPoints(profile::TTDTN& t)
{
    const auto side = [](const std::vector<double>& d, const std::vector<double>& e, const QStringList& k) {
        return int(std::min({d.size(), e.size(), size_t(k.size())})) - 1;
    };
    const int nl = std::max(0, side(t.drawing().dsct, t.drawing().dhct, t.drawing().Cdct));
    const int nr = std::max(0, side(t.drawing().dscp, t.drawing().dhcp, t.drawing().Cdcp));
    std::vector<double> CT(nl + 1, 0.0), CP(nr + 1, 0.0);
    for (int i = 1; i <= nl; ++i)
        CT[i] = CT[i - 1] + t.drawing().dsct[i];
    for (int i = 1; i <= nr; ++i)
        CP[i] = CP[i - 1] + t.drawing().dscp[i];
    t.drawing().ht = t.drawing().Hp = 0;
    t.drawing().ds.assign(1, 0.0);
    t.drawing().h.assign(1, 0.0);
    t.drawing().c = QStringList{QString()};
    // The side lists run outward from the centre, so the left one is read backwards to keep the
    // offsets rising.
    for (int i = nl; i >= 1; --i) {
        t.drawing().ds.push_back(-CT[i]);
        t.drawing().h.push_back(t.drawing().dhct[i]);
        t.drawing().c.append(t.drawing().Cdct[i]);
    }
    // The centre is added even when both sides are empty, so h[1] exists when Hmax and Hmin start
    // from it below.
    t.drawing().ds.push_back(0);
    t.drawing().h.push_back(t.Hdt);
    t.drawing().c.append(QString());
    t.drawing().Itim = int(t.drawing().ds.size()) - 1;
    t.drawing().Htim = t.Hdt;
    for (int i = 1; i <= nr; ++i) {
        t.drawing().ds.push_back(CP[i]);
        t.drawing().h.push_back(t.drawing().dhcp[i]);
        t.drawing().c.append(t.drawing().Cdcp[i]);
    }
    t.drawing().Id = int(t.drawing().ds.size()) - 1;
    t.drawing().Hmax = t.drawing().Hmin = t.drawing().h[1];
    for (int i = 1; i <= t.drawing().Id; ++i)
        t.drawing().Hmax = std::max(t.drawing().Hmax, t.drawing().h[i]),
        t.drawing().Hmin = std::min(t.drawing().Hmin, t.drawing().h[i]);
    t.drawing().Dh = t.drawing().Hmax - t.drawing().Hmin;
}

// Picks an even whole level at or below the lowest ground height. The smaller the height span on
// paper, the larger the margin below the ground. For hmin 12.4 and span 15, f is 0.4 + 3, which
// gives 9, and the odd 9 drops to 8.
double FreeSectionDatum(double hmin, double span)
{
    double f = hmin >= 0 ? hmin - std::trunc(hmin) : hmin - roundEven(hmin);
    if (span <= 20)
        f += 3;
    else if (span <= 40)
        f += 2;
    else if (span <= 60)
        f += 1;
    else
        f += 0.5;
    double datum = roundEven(hmin - f);
    // Rounding can land above the ground: hmin -0.5 with a span over 60 gives 0. This step makes
    // it -1, and the next one -2.
    if (datum > hmin)
        datum = std::trunc(hmin) - 1;
    // fmod keeps the sign, so a negative odd level gives -1; comparing with 0 catches both signs.
    if (std::fmod(std::trunc(datum), 2) != 0)
        datum -= 1;
    return datum;
}

void ComputeSectionColumnWidth(SectionRun& r)
{
    r.shiftX = 0;
    if (r.across > 0) {
        // The span is shared out with a gap of 5 for each column: 400 over 4 columns gives 95, so
        // a step of width + 5 is 100.
        r.columnWidth = (r.columnSpan - 5 * r.across) / r.across;
        return;
    }
    const double K = r.joinDistance;
    if (r.split) {
        // Each half of a split section reaches from its outer edge to the join distance past the
        // centre. With K 2, half width 20 and hs 200 the width is 22 * 1000 / 200 = 110, and if
        // columnSpan doesn't widen it, shiftX is 115 - 90 = 25.
        r.columnWidth = (K + r.halfWidth) * 1000 / r.hs;
        // A larger columnSpan wins; the 5 taken off here is added back when AdvanceSectionPosition
        // steps to a new column.
        if (r.columnSpan > r.columnWidth + 5)
            r.columnWidth = r.columnSpan - 5;
        r.shiftX = roundEven(r.columnWidth + 5 - ((K + r.halfWidth) / 2 - K) * 2000 / r.hs);
        return;
    }
    r.columnWidth = r.halfWidth * 2000 / r.hs;
    if (r.columnSpan > r.columnWidth + 5)
        r.columnWidth = r.columnSpan - 5;
}

// Converts the joined points of PrepareSectionPoints to paper positions from r.x and r.y, without
// changing the run or the stake. Lengths are multiplied by 1000 and divided by hs across and vs
// upward.
SectionGeometry ComputeSectionGeometry(const SectionRun& r, const profile::TTDTN& t, double textSize)
{
    SectionGeometry g;
    const int n = std::min({t.drawing().Id, int(t.drawing().ds.size()) - 1, int(t.drawing().h.size()) - 1});
    g.n = std::max(0, n);
    double hmin = 0;
    g.Hmax = 0;
    if (g.n >= 1) {
        hmin = g.Hmax = t.drawing().h[1];
        for (int i = 1; i <= g.n; ++i)
            hmin = std::min(hmin, t.drawing().h[i]), g.Hmax = std::max(g.Hmax, t.drawing().h[i]);
    }
    const double span = (g.Hmax - hmin) * 1000 / r.vs;
    g.HminPaper = hmin * 1000 / r.vs;
    g.Datum = FreeSectionDatum(hmin, span);
    // The datum level lies at r.y. With hmin 12.4, datum 8 and vs 200, the lowest ground point is
    // 4.4 * 5 = 22 above it.
    g.LowY = (hmin - g.Datum) * 1000 / r.vs + r.y;
    g.X.assign(g.n + 1, 0.0);
    g.Y.assign(g.n + 1, 0.0);
    g.LabelX.assign(g.n + 1, 0.0);
    for (int i = 1; i <= g.n; ++i) {
        // The two hmin terms cancel, so Y is the height above the datum in paper units plus r.y.
        g.Y[i] = t.drawing().h[i] * 1000 / r.vs - g.HminPaper + g.LowY;
        g.X[i] = r.x + t.drawing().ds[i] * 1000 / r.hs;
        g.LabelX[i] = g.X[i];
        // The exact comparison works because PrepareSectionPoints stores a literal 0 and copies
        // the same Hdt into both h and Htim. Rounding either value on the way would lose the
        // centre. If several points match, the last one counts.
        if (t.drawing().ds[i] == 0 && t.drawing().h[i] == t.drawing().Htim) {
            g.centreX = g.X[i];
            g.centreY = g.Y[i];
            g.centre = i;
        }
    }
    const DrawingSettings& ts = TSTDTN();
    if (ts.CBoxTimPC && ts.CBoxChenTimPC) {
        g.divergentX = r.x + drawingValues().DivergentCentreOffset * 1000 / r.hs;
        g.divergentY = t.divergent().HPk * 1000 / r.vs - g.HminPaper + g.LowY;
    }
    // Only LabelX is moved; X stays on the true ground positions, which the join points below are
    // computed from.
    SpreadSectionLabels(g.X, g.LabelX, g.n, g.centre, textSize);
    if (r.split && g.n >= 1) {
        // The join points on the ground line, the join distance either side
        // of the centre; a side ending short of it joins at its last point.
        const double d = r.joinDistance * 1000 / r.hs;
        const int c0 = std::max(1, g.centre);
        g.splitLeftIndex = 1;
        g.splitLeftX = g.X[1], g.splitLeftY = g.Y[1];
        // The walk goes outward from the centre and stops at the first point on or past the join
        // distance, so the join lies between i and i + 1.
        for (int i = c0 - 1; i >= 1; --i)
            if (g.X[i] <= g.centreX - d) {
                const double x = g.centreX - d;
                g.splitLeftX = x;
                // With the centre at X 100, d 10 and points at X 95 and 85 with Y 20 and 24, the
                // join at 90 gets 4 * 5 / 10 + 20 = 22. Equal X values take the point's own
                // height, which avoids dividing by 0.
                g.splitLeftY = g.X[i] == x || g.X[i + 1] == g.X[i]
                                   ? g.Y[i]
                                   : (g.Y[i] - g.Y[i + 1]) * (g.X[i + 1] - x) / (g.X[i + 1] - g.X[i]) + g.Y[i + 1];
                // The index names the first ground point inside the join, not the one beyond it;
                // the right side mirrors this with i - 1.
                g.splitLeftIndex = i + 1;
                break;
            }
        g.splitRightIndex = g.n;
        g.splitRightX = g.X[g.n], g.splitRightY = g.Y[g.n];
        for (int i = c0 + 1; i <= g.n; ++i)
            if (g.X[i] >= g.centreX + d) {
                const double x = g.centreX + d;
                g.splitRightX = x;
                g.splitRightY = g.X[i] == x || g.X[i] == g.X[i - 1]
                                    ? g.Y[i]
                                    : g.Y[i - 1] + (g.Y[i] - g.Y[i - 1]) * (x - g.X[i - 1]) / (g.X[i] - g.X[i - 1]);
                g.splitRightIndex = i - 1;
                break;
            }
    }
    return g;
}

// Moves the run's position on after section k of n, with k counted from 1: down by one row, or to
// the top of the next column when a column is full.
void AdvanceSectionPosition(SectionRun& r, int k, int n)
{
    if (r.rowSpacing != 0) {
        r.y -= r.rowSpacing * 1000 / r.vs;
    } else {
        const double h = r.maxPaperHeight;
        // Without a fixed row spacing the gap depends on the section's height: 30 gets 85 more, so
        // y drops by 115.
        const double add = h <= 25 ? 90 : h <= 35 ? 85 : h <= 45 ? 75 : h <= 55 ? 60 : h <= 65 ? 45 : 40;
        r.y -= h + add;
    }
    // The width has to be up to date before the column step below uses it.
    ComputeSectionColumnWidth(r);
    const int R = r.rows;
    if (R == 0 || R >= n)
        return;
    // Every R sections a new column starts at the first row. (The number of
    // breaks is n / R rounded; a break after the last section moves nothing
    // that is drawn.)
    const int breaks = int(roundEven(double(n) / R));
    for (int i = 1; i <= breaks; ++i)
        if (k == i * R) {
            // A split section takes up two column widths, one for each half, so the step doubles.
            const double step = (r.columnWidth + 5) * (r.split ? 2 : 1);
            // The position is counted from startX and not added to the last x. With 3 rows and 10
            // sections, k = 6 puts x two steps from the start.
            r.x = r.startX + i * step;
            r.y = r.startY;
        }
}

// Pushes labels apart that stand closer than about the text size S. X holds the true positions and
// is only read; L holds the label positions and is changed in place. Both use entries 1 to n, and
// c0 is the centre's index.
void SpreadSectionLabels(const std::vector<double>& X, std::vector<double>& L, int n, int c0, double S)
{
    // Labels are set t apart but judged by the slightly smaller m, so a gap just set to t doesn't
    // count as too close again through rounding.
    const double m = S + 0.0999999999999, t = S + 0.1;
    // Spreading one group can crowd the next, so the scan repeats, up to three times, until a pass
    // finds no close gap.
    for (int pass = 0; pass < 3; ++pass) {
        bool close = false;
        int e = 0, r = 0;
        double g = 0;
        bool open = false, fix = false;
        for (int j = 2; j <= n; ++j) {
            const double gap = L[j] - L[j - 1];
            if (gap < m) {
                close = true;
                // A group starts at the label before its first close gap; g sums its gaps and r
                // counts them.
                if (r == 0)
                    e = j - 1;
                open = true;
                g += gap;
                ++r;
                // The group grows until its average gap is wide enough or the labels run out. With
                // S 2, gaps of 1, 1.5 and 4 average 1, 1.25 and 2.17, so it closes at the third
                // gap.
                fix = g / r >= m || j == n;
            } else if (open) {
                g += gap;
                ++r;
                fix = g / r >= m || j == n;
            }
            if (!fix)
                continue;
            // Label a stays put and the others are placed outward from it. A centre inside the
            // group takes that role, so its label doesn't move; otherwise it is the middle one.
            const int a = e < c0 && c0 < j ? c0 : (e + j) / 2;
            for (int q = a - 1, s = 1; q >= e; --q, ++s) {
                L[q] = L[a] - s * t;
                // An end label that would be pulled inward past its own point goes back to that
                // point, since there is room for it there.
                if (q == e && e < a && L[e] > X[e])
                    L[e] = X[e];
            }
            for (int q = a + 1, s = 1; q <= j; ++q, ++s) {
                L[q] = L[a] + s * t;
                // The last label but one returns to its point only if the final point is over 3.75
                // text sizes away; nearer than that, the two labels could crowd each other.
                if (q == j - 1 && j - 1 > a && L[q] < X[q] && X[j] - X[j - 1] > 3.75 * S)
                    L[q] = X[q];
                if (q == j && L[j] < X[j])
                    L[j] = X[j];
            }
            // Label j ends this group and can also start the next one, because the following gap
            // is measured from its new place.
            e = r = 0;
            g = 0;
            open = fix = false;
        }
        if (!close)
            break;
    }
}

QString sectionStationText(double lt, int decimals, bool plain)
{
    // The profile's chainage rule: rounded before the kilometres are split off.
    const QString text = chainageFlagText(lt, decimals);
    return (plain ? text : text.toUpper()).trimmed();
}

// Language 1 gives the English caption, 2 both languages, and any other value the Vietnamese one
// alone. For language 1 the name " c12 " becomes "STAKE:C12".
QString sectionStakeNameText(const QString& name, int language)
{
    const QString coc = QStringLiteral("C\u1ECDc");
    const QString caption = language == 1   ? QStringLiteral("STAKE:")
                            : language == 2 ? coc + QStringLiteral("(Stake):")
                                            : coc + QLatin1Char(':');
    return caption + name.trimmed().toUpper();
}

QString sectionDatumText(double level, bool plain)
{
    return plain ? QStringLiteral("MSS= ") + platform::formatFixed(level, 0)
                 : QStringLiteral("MSS: ") + platform::formatFixed(level, 2);
}

QString sectionScaleText(double scale)
{
    return QStringLiteral("1/") + platform::formatFixed(scale, 0, 3);
}

} // namespace profile_drawing

namespace profile_drawing {

// Rebuilds the shifted-centre set from the interpolated one, with the centre moved by Off(),
// positive to the right, and stores the ground height there in Hdt. With Off() 3, a left point at
// 4 and right points at 2 and 5 move to -7, -1 and 2, and the old centre becomes a left point at
// -3.
void ShiftSectionCentre(profile::TTDTN& t)
{
    struct P {
        double d, e;
        QString k;
    };
    const auto side = [](const std::vector<double>& d, const std::vector<double>& e, const QStringList& k) {
        return std::max(0, int(std::min({d.size(), e.size(), size_t(k.size())})) - 1);
    };
    const int nl = side(t.drawing().dsnst, t.drawing().dhnst, t.drawing().Cdnst),
              nr = side(t.drawing().dsnsp, t.drawing().dhnsp, t.drawing().Cdnsp);
    const double H0 = t.Hi, x = t.Off();
    // The whole section from its far left to its far right, the old centre between.
    std::vector<P> all;
    std::vector<double> CL(nl + 1, 0.0), CR(nr + 1, 0.0);
    for (int k = 1; k <= nl; ++k)
        CL[k] = CL[k - 1] + t.drawing().dsnst[size_t(k)];
    for (int k = 1; k <= nr; ++k)
        CR[k] = CR[k - 1] + t.drawing().dsnsp[size_t(k)];
    for (int k = nl; k >= 1; --k)
        all.push_back({-CL[k], t.drawing().dhnst[size_t(k)], t.drawing().Cdnst[k]});
    all.push_back({0, H0, QString()});
    for (int k = 1; k <= nr; ++k)
        all.push_back({CR[k], t.drawing().dhnsp[size_t(k)], t.drawing().Cdnsp[k]});
    // The ground at the new centre; beyond every point the old centre's height.
    double Hnew = H0;
    // The first match from the left decides, so where two points share the offset, the left one's
    // height is taken.
    for (size_t k = 1; k < all.size(); ++k) {
        const P &a = all[k - 1], &b = all[k];
        if (x == a.d) {
            Hnew = a.e;
            break;
        }
        if (x == b.d) {
            Hnew = b.e;
            break;
        }
        if (a.d < x && x < b.d) {
            // With heights 10 at offset 2 and 16 at offset 5, a centre at 3 gets 10 + 6 * 1 / 3 =
            // 12. The strict comparisons keep the divisor above 0.
            Hnew = a.e + (b.e - a.e) * (x - a.d) / (b.d - a.d);
            break;
        }
    }
    t.Hdt = Hnew;
    // Split at the new centre: a point on it with its height is the centre
    // itself; every other point keeps a side, so none is lost.
    std::vector<P> left, right;
    bool zeroLeft = false;
    for (P p : all) {
        p.d -= x;
        if (p.d < 0) {
            left.push_back(p);
        } else if (p.d > 0) {
            right.push_back(p);
        } else if (p.e != Hnew) {
            if (!zeroLeft && right.empty()) {
                left.push_back(p);
                zeroLeft = true;
            } else {
                right.push_back(p);
            }
        }
    }
    // The left points were collected from far to near, but the side lists run outward from the
    // centre.
    std::reverse(left.begin(), left.end());
    t.drawing().dsdtt.assign(1, 0.0), t.drawing().dhdtt.assign(1, 0.0), t.drawing().Cddtt = QStringList{QString()};
    t.drawing().dsdtp.assign(1, 0.0), t.drawing().dhdtp.assign(1, 0.0), t.drawing().Cddtp = QStringList{QString()};
    double prev = 0;
    for (const P& p : left) {
        // The lists hold distances from point to point, so the offsets are turned back into
        // differences: 1, 3 and 7 become 1, 2 and 4.
        t.drawing().dsdtt.push_back(std::abs(p.d) - prev);
        prev = std::abs(p.d);
        t.drawing().dhdtt.push_back(p.e);
        t.drawing().Cddtt.append(p.k);
    }
    prev = 0;
    for (const P& p : right) {
        t.drawing().dsdtp.push_back(p.d - prev);
        prev = p.d;
        t.drawing().dhdtp.push_back(p.e);
        t.drawing().Cddtp.append(p.k);
    }
}

// Fills the interpolated set and then the shifted-centre set. The order matters, because the
// second is built from the first.
void BuildSectionSets(profile::TTDTN& t)
{
    // The interpolated lists as copies: the measured lists never change in a run.
    t.drawing().dsnst.assign(t.dst.begin(), t.dst.end()), t.drawing().dhnst.assign(t.dht.begin(), t.dht.end()), t.drawing().Cdnst = t.Cdt;
    t.drawing().dsnsp.assign(t.dsp.begin(), t.dsp.end()), t.drawing().dhnsp.assign(t.dhp.begin(), t.dhp.end()), t.drawing().Cdnsp = t.Cdp;
    BuildShiftedCentreSet(t);
}

void BuildShiftedCentreSet(profile::TTDTN& t)
{
    // Without an offset the shifted set is a plain copy of the interpolated one, and Hdt keeps the
    // value it already has.
    if (t.Off() == 0) {
        t.drawing().dsdtt = t.drawing().dsnst, t.drawing().dhdtt = t.drawing().dhnst,
        t.drawing().Cddtt = t.drawing().Cdnst;
        t.drawing().dsdtp = t.drawing().dsnsp, t.drawing().dhdtp = t.drawing().dhnsp,
        t.drawing().Cddtp = t.drawing().Cdnsp;
        return;
    }
    ShiftSectionCentre(t);
}

} // namespace profile_drawing
