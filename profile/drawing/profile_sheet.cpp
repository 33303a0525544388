/*
 * Turns the stakes of a route into the numbers a profile sheet is drawn from, and writes curve and
 * stake tables as text. Stakes are gathered from the document's list and grid into s, whose arrays
 * count from 1 with a placeholder at 0. ChooseProfileDatum must then run before
 * ComputeProfilePaperCoordinates, which also steps the datum and spreads crowded labels. Curves
 * take their own path: they are collected from stakes and the added list, computed one by one, and
 * then written. Paths that could not be written gather in unwritten for the end of the run.
 */
#include "profile/drawing/profile_sheet.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/editor/profile_document.h"

#include "common/angles.h"
#include "common/names.h"
#include "platform/cad/document.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/grid/grid_model.h"
#include "route/alignment/route_geometry.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace profile_drawing {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds down below zero too: -2.3 truncates to -2, which is larger, so the result is -3.
double floorAsTrunc(double x)
{
    const double t = std::trunc(x);
    return t > x ? t - 1 : t;
}

// Titles are in row 0. The result is -1 when no column matches, which callers must test before
// using it as an index.
int findColumn(const platform::GridModel& g, const QString& title)
{
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.cell(c, 0).trimmed() == title)
            return c;
    return -1;
}

// Some cell after the name column, up to ColCount − 5, holds text.
bool rowHasData(const platform::GridModel& g, int nameCol, int row)
{
    for (int c = nameCol + 1; c <= g.columnCount() - 5; ++c)
        if (!g.cell(c, row).trimmed().isEmpty())
            return true;
    return false;
}

QString orderQuestion(int row, const QString& name, double lt, const QString& prevName, double prevLt)
{
    return QStringLiteral("Dòng thứ: %1, Lý trình cọc: %2, Lt=%3 nhỏ hơn lý trình cọc trước: %4, Lt=%5 \"%6\"?")
        .arg(row)
        .arg(name, platform::formatGeneral(lt), prevName, platform::formatGeneral(prevLt),
             QStringLiteral("Sắp xếp lại các cọc theo lý trình tăng dần"));
}

const QString kOrderCaption = QStringLiteral("VẼ TRẮC DỌC, TRẮC NGANG");

// Without an installed question handler the answer counts as yes, so stakes out of order are
// sorted unasked.
bool ask(const QString& text)
{
    const RunHost& h = runHost();
    return h.ask ? h.ask(kOrderCaption, text) : true;
}

// An angle above pi is folded to the other side: 200 degrees becomes 160 with side "P". Up to pi,
// the side keeps the default of CurveElement. novaAngleText undoes this folding.
CurveElement curveOf(double lt, double gocc, double bk, double ln, const QString& di, int row)
{
    CurveElement e;
    e.Chainage = lt;
    e.R = bk;
    e.L = ln;
    e.ApexName = di;
    e.StakeIndex = row;
    double a = gocc;
    if (gocc > kPi) {
        e.Side = QStringLiteral("P");
        a = 2 * kPi - gocc;
    }
    ::RadToDms(a, &e.Degrees, &e.Minutes, &e.Seconds);
    return e;
}

// The stable sort keeps curves of equal chainage in the order they were collected, those from
// stakes first.
void sortByChainage(std::vector<CurveElement>& v)
{
    std::stable_sort(v.begin(), v.end(), [](const CurveElement& a, const CurveElement& b) { return a.Chainage < b.Chainage; });
}

// Finds the first row whose chainage range, start included and end excluded, holds lt. It returns
// 0 before the first stake and from the last one on; ComputeCurveElement marks no cells for row 0.
int rowOfChainage(const profile::ProfileDocument& d, double lt)
{
    const auto& L = d.ListTDTN;
    for (int i = 1; i + 1 < int(L.size()); ++i)
        if (L[i].lt <= lt && lt < L[i + 1].lt)
            return i;
    return 0;
}

} // namespace

RunHost& runHost()
{
    static RunHost h;
    return h;
}

// ---------------------------------------------------------------- sheet

void ProfileSheet::clear()
{
    // Every per-stake array keeps one dummy entry, so that index i means stake i and n is the last
    // valid index.
    n = 0;
    chainages.assign(1, 0.0);
    heights.assign(1, 0.0);
    names = QStringList{QString()};
    descs = QStringList{QString()};
    X.assign(1, 0.0);
    Y.assign(1, 0.0);
    LabelX.assign(1, 0.0);
    curves.clear();
    bandApexX.clear();
    bandStepY.clear();
    bandStartX.clear();
    bandEndX.clear();
}

// Extends only the four input arrays; X, Y and LabelX are stale until
// ComputeProfilePaperCoordinates resizes them.
void ProfileSheet::append(const QString& name, double lt, double h, const QString& desc)
{
    ++n;
    chainages.push_back(lt);
    heights.push_back(h);
    names.append(name);
    descs.append(desc);
}

ProfileDrawing::ProfileDrawing()
{
    s.clear();
}

// Zero or negative parameters fall back to defaults; the scales must stay positive because the
// coordinate formulas divide by them.
void ProfileDrawing::takeSettings()
{
    const ProfileDrawingParameters& p = DrawingParameters();
    Tl1 = p.scaleProfileH > 0 ? p.scaleProfileH : 1000;
    Tl2 = p.scaleProfileV > 0 ? p.scaleProfileV : 100;
    totalHeight = p.profileHeight > 0 ? p.profileHeight : 250;
    BandLineLead = drawingValues().ProfileHeaderLength == 30 ? 10 : 5;
}

void ProfileDrawing::ClearProfileArrays()
{
    s.clear();
}

// Converts metres above datum d to paper millimetres: 3 m at a vertical scale of 100 is 30 mm
// above OriginY. Index i must lie within 1 to n.
double ProfileDrawing::yAt(int i, double d) const
{
    return (s.heights[i] - d) * 1000 / Tl2 + s.OriginY;
}

void ProfileDrawing::ChooseProfileDatum()
{
    if (s.n < 1)
        return;
    s.Hmax = s.Hmin = s.heights[1];
    for (int i = 1; i <= s.n; ++i) {
        s.Hmax = std::max(s.Hmax, s.heights[i]);
        s.Hmin = std::min(s.Hmin, s.heights[i]);
    }
    if (TSTDTN().CBoxMssCD)
        s.Datum = drawingValues().FixedProfileDatum;
    else
        s.Datum = std::trunc(s.Hmin) - (s.Hmax - s.Hmin <= 15 ? 5 : 2);
}

void ProfileDrawing::ComputeProfilePaperCoordinates(double tl1, double tl2, double xdau, double ydau)
{
    const int n = s.n;
    s.X.assign(n + 1, 0.0);
    s.Y.assign(n + 1, 0.0);
    s.LabelX.assign(n + 1, 0.0);
    if (n < 1)
        return;
    s.StartChainage = s.chainages[1];
    s.OriginY = ydau;
    s.StartX = xdau;
    for (int i = 1; i <= n; ++i) {
        // Uses the datum chosen so far. ComputeDatumSteps may change s.Datum afterwards, but these
        // values are not computed again.
        s.Y[i] = ydau + (s.heights[i] - s.Datum) * 1000 / tl2;
        // At a horizontal scale of 1000, a stake 250 m past the first lies 250 mm to the right of
        // xdau.
        s.X[i] = i == 1 ? xdau : xdau + (s.chainages[i] - s.StartChainage) * 1000 / tl1;
        s.LabelX[i] = s.X[i];
    }
    ComputeDatumSteps();
    s.StartXCopy = s.StartX;
    SpreadLabels();
}

// Splits a framed sheet into runs of stakes, each with its own datum, so that heights stay within
// totalHeight. Each entry of mss holds the first stake of its run and the datum. A fixed datum or
// a disengaged mss means no steps.
void ProfileDrawing::ComputeDatumSteps()
{
    if (TSTDTN().CBoxMssCD) {
        s.Datum = drawingValues().FixedProfileDatum;
        return;
    }
    if (!s.mss || s.n < 1)
        return;
    const int n = s.n;
    const double B = drawingValues().profileBands();
    // 44 mm of paper expressed in metres, 4.4 m at scale 100. yPlus reserves this extra height at
    // the first and last stake.
    const double m44 = Tl2 * 44 / 1000;
    const double cao = totalHeight;
    const auto& H = s.heights;
    const auto y = [&](int j, double d) { return (H[j] - d) * 1000 / Tl2 + B; };
    const auto yPlus = [&](int j, double d) { return (H[j] + m44 - d) * 1000 / Tl2 + B; };
    std::vector<TMss>& list = *s.mss;
    list.clear();
    double d0 = s.Datum;
    // Lifts the starting datum by whole metres until the first stake fits: an excess of 12 mm at
    // scale 100 is 1.2 m, so the datum rises by 1 + 1 = 2 m.
    if (yPlus(1, d0) >= cao)
        d0 += std::trunc((yPlus(1, d0) - cao) * Tl2 / 1000) + 1;
    list.push_back({1, d0});
    for (int i = 2; i <= n; ++i) {
        const int sId = list.back().Id;
        const double d = list.back().Mss;
        const double yy = i == n ? yPlus(i, d) : y(i, d);
        if (yy > cao) {
            // The datum that would bring this stake back under the limit: 30 mm too high at scale
            // 100 raises a datum of 7 to 10. It can replace the current one only if no stake of
            // the run so far lies below it.
            const double c = d + platform::roundHalfEven((yy - cao) * Tl2 / 1000);
            bool below = false;
            for (int j = sId; j <= i; ++j)
                below = below || H[j] < c;
            if (!below) {
                list.back().Mss = c;
                if (i < n) {
                    bool fits = true;
                    for (int j = i + 1; j <= n; ++j)
                        fits = fits && y(j, d + 1) <= cao;
                    // A new run starts at this stake, one metre above the old datum if the later
                    // stakes all fit with that, otherwise at the stake's own height cut to whole
                    // metres above d.
                    list.push_back({i, fits ? d + 1 : d + std::trunc(H[i] - d)});
                }
            } else if (i > 2) {
                // Raising would put an earlier stake under the datum, so a new run starts one
                // stake back, at that stake's height: from datum 7, a height of 18.6 gives 7 + 11
                // = 18.
                list.push_back({i - 1, d + std::trunc(H[i - 1] - d)});
            }
        } else if (H[i] < d) {
            if (i == n) {
                list.back().Mss = floorAsTrunc(H[n]);
            } else {
                // The stake lies under the datum. The current run is lowered to the whole metre
                // below the stake if its stakes still fit; otherwise a new run starts one stake
                // back. Up to stake 2 the run is lowered in any case.
                const double c = floorAsTrunc(H[i]);
                bool above = false;
                for (int j = i; j >= sId; --j)
                    above = above || (j == 1 ? yPlus(1, c) : y(j, c)) > cao;
                if (!above || i <= 2)
                    list.back().Mss = c;
                else
                    list.push_back({i - 1, c});
            }
        }
    }
    // The sheet as a whole takes the datum of its first run.
    s.Datum = list.front().Mss;
}

void ProfileDrawing::SpreadLabels()
{
    const int n = s.n;
    const double T = drawingValues().ProfileTextSize;
    // Slightly less than the spacing sp set below, so labels already spread by sp are not taken
    // for crowded again through rounding.
    const double g = T + 0.0999999999999;
    // Crowded labels are spread by the profile's own text size.
    const double sp = T + 0.1;
    auto& LX = s.LabelX;
    const auto& X = s.X;
    // Spreading one group can crowd its neighbour, so up to three passes are made, ending early
    // when no gap is too small.
    for (int pass = 0; pass < 3; ++pass) {
        bool found = false, open = false;
        int C = 0, k = 0;
        double sum = 0;
        for (int j = 2; j <= n; ++j) {
            const double dj = LX[j] - LX[j - 1];
            if (dj < g) {
                found = true;
                if (!open) {
                    open = true;
                    C = j - 1;
                }
                ++k;
                sum += dj;
            } else if (open) {
                ++k;
                sum += dj;
            }
            // A group grows past its crowded gaps until the average gap is wide enough, or the
            // labels end. With text size 2, gaps of 1, 1 and 5 average 2.33, above 2.1, so the
            // group closes with four labels.
            if (open && (sum / k >= g || j == n)) {
                const int E = j;
                // The middle label stays where it is and the others are set at even spacing to
                // both sides of it.
                const int mid = (C + E) / 2;
                for (int l = mid - 1; l >= C; --l)
                    LX[l] = LX[mid] - (mid - l) * sp;
                // The first label of the group may move left of its stake but not right of it; the
                // last, below, may move right but not left.
                if (LX[C] > X[C])
                    LX[C] = X[C];
                for (int m = mid + 1; m <= E; ++m)
                    LX[m] = LX[mid] + (m - mid) * sp;
                // The last label but one goes back to its own stake when it was pushed left of it
                // and more than three text sizes are free before the last stake.
                if (E - 1 > mid && LX[E - 1] < X[E - 1] && X[E] - X[E - 1] > 3 * T)
                    LX[E - 1] = X[E - 1];
                LX[E] = std::max(LX[E], X[E]);
                open = false;
                k = 0;
                sum = 0;
            }
        }
        if (!found)
            break;
    }
}

// ---------------------------------------------------------------- stakes

void ProfileDrawing::SortStakesByChainage(profile::ProfileDocument& d)
{
    auto& L = d.ListTDTN;
    if (L.size() < 3)
        return;
    platform::GridModel& g = d.GridTracdoc;
    const int nameCol = findColumn(g, QStringLiteral("Tên cọc"));
    // Rows with a stake or data are sorted; the empty rows of the grid go
    // after them instead of before the first stake.
    std::vector<int> order, empty;
    for (int i = 1; i < int(L.size()); ++i)
        (!L[i].Ten.isEmpty() || (nameCol >= 0 && rowHasData(g, nameCol, i)) ? order : empty).push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return L[a].lt < L[b].lt; });
    order.insert(order.end(), empty.begin(), empty.end());
    // When each row already stands in its place, neither the list nor the grid is touched.
    bool moved = false;
    for (size_t k = 0; k < order.size(); ++k)
        moved = moved || order[k] != int(k + 1);
    if (!moved)
        return;
    std::vector<profile::TTDTN> sorted;
    sorted.reserve(L.size());
    // Entry 0 is the placeholder and stays in front, so list index and grid row keep matching.
    sorted.push_back(std::move(L[0]));
    // All rows are copied out before any is written back, since writing at once would overwrite
    // rows still to be read.
    std::vector<QStringList> rows;
    for (int r : order) {
        sorted.push_back(std::move(L[r]));
        rows.push_back(g.rowCells(r));
    }
    L = std::move(sorted);
    // The grid's rows follow in one rebuild.
    for (size_t k = 0; k < rows.size(); ++k)
        if (int(k + 1) < g.rowCount())
            g.setRowCells(int(k + 1), rows[k]);
}

// Fills s and also cleans the document: a stake whose grid row lacks a name or data loses its
// name. Returns true only if the stakes were sorted. Without a name column nothing is collected.
bool ProfileDrawing::CollectProfileStakes(profile::ProfileDocument& d)
{
    s.clear();
    auto& L = d.ListTDTN;
    platform::GridModel& g = d.GridTracdoc;
    const int nameCol = findColumn(g, QStringLiteral("Tên cọc"));
    double prevLt = -9999999999999999.0;
    QString prevName;
    bool sortAsked = false;
    for (int i = 1; i < int(L.size()); ++i) {
        profile::TTDTN& t = L[i];
        if (t.Ten.isEmpty() || nameCol < 0)
            continue;
        if (g.cell(nameCol, i).trimmed().isEmpty()) {
            t.Ten.clear();
            continue;
        }
        if (!rowHasData(g, nameCol, i)) {
            t.Ten.clear();
            g.setCell(nameCol, i, QString());
            continue;
        }
        s.append(t.Ten, t.lt, t.Hdt, t.Desp);
        // A refused question keeps the stake where it is, and the check goes on from its lower
        // chainage. Agreement ends the scan, because sorting makes the partly filled s out of date
        // and it is built anew below.
        if (s.n > 1 && t.lt < prevLt && ask(orderQuestion(i, t.Ten, t.lt, prevName, prevLt))) {
            sortAsked = true;
            break;
        }
        prevLt = t.lt;
        prevName = t.Ten;
    }
    if (!sortAsked)
        return false;
    SortStakesByChainage(d);
    s.clear();
    for (int i = 1; i < int(L.size()); ++i)
        if (!L[i].Ten.isEmpty())
            s.append(L[i].Ten, L[i].lt, L[i].Hdt, L[i].Desp);
    return true;
}

// Consults the grid only for a stake that lies before its predecessor: one without a name or data
// there loses its name, and the others raise the question. One sort puts the list in order, so the
// check stops after it.
void ProfileDrawing::CheckStakeOrder(profile::ProfileDocument& d)
{
    auto& L = d.ListTDTN;
    platform::GridModel& g = d.GridTracdoc;
    // The check starts at the first named stake, so a route that begins at a
    // negative chainage is not questioned.
    bool first = true;
    double prevLt = 0;
    QString prevName;
    for (int i = 1; i < int(L.size()); ++i) {
        profile::TTDTN& t = L[i];
        if (t.Ten.isEmpty())
            continue;
        if (!first && t.lt < prevLt) {
            const int nameCol = findColumn(g, QStringLiteral("Tên cọc"));
            const bool named = nameCol >= 0 && !g.cell(nameCol, i).trimmed().isEmpty();
            if (named && rowHasData(g, nameCol, i)) {
                if (ask(orderQuestion(i, t.Ten, t.lt, prevName, prevLt))) {
                    SortStakesByChainage(d);
                    return;
                }
            } else if (named) {
                g.setCell(nameCol, i, QString());
                t.Ten.clear();
            } else {
                t.Ten.clear();
            }
        }
        first = false;
        prevLt = t.lt;
        prevName = t.Ten;
    }
}

std::vector<CurveElement> ProfileDrawing::CollectCurveElements(const profile::ProfileDocument& d) const
{
    std::vector<CurveElement> v;
    const auto& L = d.ListTDTN;
    // An angle within 1e-11 of pi is a straight line through the stake and gives no curve.
    for (int i = 1; i < int(L.size()); ++i)
        if (!L[i].Ten.isEmpty() && std::abs(L[i].Gocc() - kPi) > 1e-11)
            v.push_back(curveOf(L[i].lt, L[i].Gocc(), L[i].BK(), L[i].LN(), L[i].Di(), i));
    if (d.ListAddC && !d.ListAddC->empty()) {
        const size_t fromStakes = v.size();
        for (const profile::TAddC& a : *d.ListAddC) {
            if (std::abs(a.Gocc - kPi) <= 1e-11)
                continue;
            bool near = false;
            // An added curve less than 0.5 m from a stake's curve is taken as the same apex and
            // dropped: with a stake at 120.0, one at 120.3 goes and one at 120.6 stays. Added
            // curves are not compared with each other.
            for (size_t k = 0; k < fromStakes; ++k)
                near = near || std::abs(v[k].Chainage - a.lt) < 0.5;
            if (!near)
                v.push_back(curveOf(a.lt, a.Gocc, a.BK, a.LN, a.Di, rowOfChainage(d, a.lt)));
        }
    }
    sortByChainage(v);
    return v;
}

// Computes tangent, bisector, length and ends from radius, transition length and apex angle, by
// one of three cases. Angle receives the apex angle in the clothoid case, but the deflection in
// the other two.
void ProfileDrawing::ComputeCurveElement(CurveElement& e, platform::GridModel* grid, bool appendBoth)
{
    const double theta = (e.Degrees + e.Minutes / 60.0 + e.Seconds / 3600.0) * kPi / 180;
    if (e.L > 0 && e.R > 0) {
        const double alpha = kPi - theta;
        // The transitions' ends by the exact clothoid.
        const route_alignment::CurveElements c = route_alignment::ClothoidCurveElements(e.R, e.L, alpha);
        e.T = double(c.T);
        e.B = double(c.E);
        // Each transition takes up half its length of the arc, so with R 100, deflection 0.5 and L
        // 30 the whole curve is 50 + 30 = 80.
        e.K = e.R * alpha + e.L;
        e.Angle = theta;
        const double beta = e.L / (2 * e.R);
        QString comment;
        const QString first = QStringLiteral("Đỉnh: ") + e.ApexName + QStringLiteral(" không thể đóng cong Clothoid với thông số này");
        const QString second = QStringLiteral("Đỉnh : ") + e.ApexName + QStringLiteral("  không thể đóng cong Clothoid  (2L lớn hơn K)");
        // Apart from rounding, both tests mean R * alpha < L, so they normally hold together. The
        // second text then replaces the first unless appendBoth joins them.
        const bool c1 = alpha < 2 * beta, c2 = e.K < 2 * e.L;
        if (c1)
            comment = first;
        if (c2)
            comment = appendBoth && c1 ? comment + QStringLiteral("   ") + second : second;
        if ((c1 || c2) && grid && e.StakeIndex > 0)
            for (int col = 4; col <= 6; ++col) {
                grid->setCellColor(col, e.StakeIndex, platform::kGridRed);
                grid->setComment(col, e.StakeIndex, comment);
            }
    } else if (e.L > 0 || e.R == 0) {
        // Without a usable radius the curve shrinks to a point, and Start and End both equal the
        // apex chainage.
        e.T = e.B = e.K = 0;
        e.Angle = std::abs(kPi - theta);
    } else {
        const double alpha = std::abs(kPi - theta);
        e.Angle = alpha;
        // Plain circular arc: R 100 with a deflection of 90 degrees gives T 100, B 41.42 and K
        // 157.08.
        e.T = e.R * std::tan(alpha / 2);
        e.B = (1 / std::cos(alpha / 2) - 1) * e.R;
        e.K = e.R * alpha;
    }
    // The length is split evenly about the apex chainage: K 80 at 500 runs from 460 to 540.
    e.Start = e.Chainage - e.K / 2;
    e.End = e.Chainage + e.K / 2;
}

void ProfileDrawing::BuildCurveElementTable(profile::ProfileDocument& d)
{
    platform::GridModel& g = d.GridTracdoc;
    // Old comments go first, because ComputeCurveElement adds new ones for the curves that still
    // do not fit.
    g.removeAllComments();
    // The same apex on a stake and in the curve list counts once, as on sheets.
    s.curves = CollectCurveElements(d);
    for (CurveElement& e : s.curves)
        ComputeCurveElement(e, &g, true);
    // The table goes beside the document's file, with extension .ytc. A failed write does not stop
    // the drawing; its path is reported when the run ends.
    if (drawingValues().WriteCurveElementFile == 1) {
        const QString path = ::StripFileExt(d.FileNameDCF) + QStringLiteral(".ytc");
        QString error;
        if (!platform::writeTextFile(path, curveTableLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                     platform::TextEncoding::Legacy, &error))
            unwritten.append(path);
    }
}

QStringList ProfileDrawing::curveTableLines() const
{
    QStringList lines;
    for (const CurveElement& e : s.curves)
        lines.append(QStringList{e.ApexName, e.Side, QString::number(e.Degrees), QString::number(e.Minutes),
                                 platform::formatFixed(e.Seconds, 1, 1), platform::formatFixed(e.R, 3, 3),
                                 platform::formatFixed(e.T, 3, 3), platform::formatFixed(e.B, 3, 3),
                                 platform::formatFixed(e.K, 3, 3)}
                         .join(QLatin1Char('\t')));
    return lines;
}

// Restores the full angle from the folded one: 160 degrees on side "P" is written as 200.00.00.
QString novaAngleText(const CurveElement& e)
{
    double a = (e.Minutes / 60.0 + e.Degrees + e.Seconds / 3600.0) / 180 * kPi;
    if (e.Side.toUpper() == QLatin1String("P"))
        a = 2 * kPi - a;
    const double deg = a * 180 / kPi;
    int D = int(std::trunc(deg));
    int M = int(std::trunc((deg - D) * 60));
    int S = int(platform::roundHalfEven(((deg - D) * 60 - M) * 60));
    // Rounding can bring the seconds to 60, so they carry over: 179 degrees 59 minutes 59.7
    // seconds becomes 180.00.00, not 179.59.60.
    if (S >= 60) {
        S -= 60;
        ++M;
    }
    if (M >= 60) {
        M -= 60;
        ++D;
    }
    if (D >= 360)
        D -= 360;
    return QStringLiteral("%1.%2.%3").arg(D).arg(M, 2, 10, QLatin1Char('0')).arg(S, 2, 10, QLatin1Char('0'));
}

QStringList ProfileDrawing::novaTableLines() const
{
    const int dec = drawingValues().DrawingDecimals;
    QStringList lines;
    for (int i = 1; i <= s.n; ++i) {
        // A stake without a curve is written as a straight angle with radius 0.
        QString angle = QStringLiteral("180.00.00"), radius = QStringLiteral("0.000");
        for (const CurveElement& e : s.curves)
            if (e.Chainage == s.chainages[i]) {
                angle = novaAngleText(e);
                radius = platform::formatFixed(e.R, dec, 3);
            }
        lines.append(QStringList{s.names[i].trimmed(), platform::formatFixed(s.chainages[i] - s.chainages[1], dec, 3),
                                 platform::formatFixed(s.heights[i], dec, 3), QString(), angle, radius}
                         .join(QLatin1Char('\t')));
    }
    return lines;
}

// False means either that the setting is off or that writing failed; only a failure adds the path
// to unwritten.
bool ProfileDrawing::WriteNovaProfileTable(const QString& path)
{
    if (!TSTDTN().CheckBox6)
        return false;
    QString error;
    if (platform::writeTextFile(path, novaTableLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                platform::TextEncoding::Legacy, &error))
        return true;
    unwritten.append(path);
    return false;
}

QString chainageFlagText(double lt, int decimals)
{
    // Rounded before the kilometres are split off, so 1999.999 is "Km:2+0.00".
    const double r = platform::roundHalfEven(std::abs(lt), decimals);
    const double k = std::trunc(r / 1000);
    const double m = r - k * 1000;
    // The sign is decided after rounding, so -0.001 with two decimals shows as zero without a
    // minus.
    const QString sign = lt < 0 && r > 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("Km:") + sign + platform::formatFixed(k, 0, 1) + QLatin1Char('+') +
           platform::formatFixed(m, decimals, 4);
}

} // namespace profile_drawing
