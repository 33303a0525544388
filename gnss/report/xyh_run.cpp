/*
 * Builds a GNSS baseline report from plane coordinates; the baseline errors and quality figures
 * are drawn at random within the limits of the settings, not measured. XyhCompile runs the steps:
 * GetData reads both grids, simulates the baselines and fills the result lists, Veluoimb_Ghitoado
 * writes the figure data, and BientapBaocao writes the report. Name errors are marked red in the
 * baseline grid and stop the run before a file is written. GetData takes its random numbers from
 * the draw passed in, so a freshly seeded one repeats a run on the same input.
 */
#include "gnss/report/xyh_run.h"

#include "common/angles.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "gnss/report/anomaly_model.h"
#include "gnss/report/geodesy.h"
#include "gnss/report/loops.h"
#include "gnss/report/runs.h"
#include "network/plane_engine/network_figure.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <tuple>

namespace gnss_report {

namespace {

constexpr double kMeridian105 = 1.8325957145940461; // radians

// Draws from the smaller bound up to one below the larger, in whichever order they come: (1, 5)
// and (5, 1) both give 1 to 4. Equal bounds must return early, since the range would otherwise be
// empty, which the distribution does not allow.
int drawFrom(std::mt19937& engine, int a, int b)
{
    if (a == b)
        return a;
    const int lo = std::min(a, b), hi = std::max(a, b) - 1;
    return std::uniform_int_distribution<int>(lo, hi)(engine);
}

// Cuts towards zero, so "12.7" gives 12; text that is no finite number gives 0. The clamp keeps
// the cast, and the later product with 1000, within int.
int limit(const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? int(std::trunc(std::clamp(v, -1e6, 1e6))) : 0;
}

// Unlike limit, a bad text is reported as a failure naming the box instead of counting as 0. The
// bound of 1e6 lets the caller multiply by 1000 and stay within int.
double pdopLimit(const QString& text, const QString& caption)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e6)
        platform::fail(caption + QStringLiteral(" \"") + text.trimmed() + QStringLiteral("\" nhập không đúng số thực"));
    return v;
}

void markCell(platform::GridModel& grid, int col, int row, const QString& comment)
{
    grid.setCellColor(col, row, platform::kGridRed);
    grid.setComment(col, row, comment);
}

// The ends of a baseline: displaced and true grid positions with heights.
struct End {
    double x = 0, y = 0, H = 0;     // displaced
    double xt = 0, yt = 0, Ht = 0;  // true
    double h = 0;                   // normal height
};

// The inverse projection gives degrees while BLHtoXYZ takes radians, hence the conversion between
// the two calls.
void geocentric(const TXyhZone& zone, double x, double y, double H, double& X, double& Y, double& Z)
{
    double B = 0, L = 0;
    TransverseMercatorToGeographic(x, y, zone.XYHCentralMeridian, zone.XYHScaleFactor, 0.0, B, L);
    BLHtoXYZ(B * std::numbers::pi / 180, L * std::numbers::pi / 180, H, X, Y, Z);
}

// The datum change works on geocentric coordinates, so a point must pass through geocentric first.
// The latitude and longitude returned go straight into GetDistance, which takes radians.
void toWgs84(int set, double X, double Y, double Z, double& B, double& L, double& H)
{
    double x = 0, y = 0, z = 0;
    XYZVN2000toXYZWGS84(set, X, Y, Z, x, y, z);
    XYZtoBLH(x, y, z, B, L, H);
}

// The lists of the report: a random selection first, then the rest.
template <class T, class Same>
std::vector<T> randomThenRest(const std::vector<T>& all, const TXyhDraw& draw, Same same)
{
    std::vector<T> list;
    auto has = [&](const T& t) {
        for (const T& u : list)
            if (same(t, u))
                return true;
        return false;
    };
    // Makes n draws with replacement and drops repeats, so the random part is usually shorter than
    // the input.
    const int n = int(all.size());
    for (int i = 0; i < n; ++i) {
        // The clamp keeps the index valid whatever the supplied draw returns. With XyhDraw and n =
        // 4 the index runs from 0 to 2, so the last item enters through the loop below.
        const T& t = all[size_t(std::clamp(draw(0, n - 1), 0, n - 1))];
        if (!has(t))
            list.push_back(t);
    }
    // Adds what the draws missed, in input order. Items that `same` calls equal end up in the list
    // once.
    for (const T& t : all)
        if (!has(t))
            list.push_back(t);
    return list;
}

} // namespace

int XyhDraw(int a, int b)
{
    // Seeded from the clock on the first call and then kept, so later calls continue one sequence.
    static std::mt19937 engine(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    return drawFrom(engine, a, b);
}

TXyhDraw SeededXyhDraw(unsigned seed)
{
    // Held by shared pointer so that copies of the returned function advance one engine together
    // instead of each repeating the sequence.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine](int a, int b) { return drawFrom(*engine, a, b); };
}

// Works in three stages: points, then baselines that look their ends up among those points, then
// the result lists. The draws are consumed in that order, so adding, removing or moving one
// changes the values after it for a given seed.
TXyhData GetData(platform::GridModel& points, platform::GridModel& baselines, const TXyhInputs& in, int parameterSet,
                 int lengthDecimals, int secondsDecimals, int latLonDecimals, TGnssResults& r, const TXyhDraw& draw)
{
    TXyhData data;
    const TXyhSettings& s = in.settings;
    const TXyhZone& zone = in.zone;
    // The limits are whole millimetres; draws are divided by 1000 to give metres.
    const int SSMX = limit(s.SSMX), SSMY = limit(s.SSMY), SSMH = limit(s.SSMH), SSMS = limit(s.SSMS), SSRMS = limit(s.SSRMS);
    const int ratioMin = limit(s.SSRatioMin), ratioMax = limit(s.SSRatioMax);
    const double SSPV = platform::parseDoubleOr(s.SSPv.trimmed(), 0.0);
    const bool ratio = in.RadioGroupPDRA == 0;
    int pdopMin = 0, pdopMax = 0;
    if (!ratio) {
        // PDOP is drawn in thousandths because the draw yields integers: limits 1.5 and 2.5 become
        // 1500 and 2500, giving 1.500 to 2.499.
        pdopMin = int(platform::roundHalfEven(1000 * pdopLimit(s.SSPdopMin, QStringLiteral("Pdop từ"))));
        pdopMax = int(platform::roundHalfEven(1000 * pdopLimit(s.SSPdopMax, QStringLiteral("Pdop đến"))));
    }

    // Points.
    for (int row = 1; row < points.rowCount(); ++row) {
        // A row lacking its name, X, Y or height is passed over without a message; a baseline that
        // names it is later marked as having an unknown point.
        if (XyhCell(points, 1, row).isEmpty() || XyhCell(points, 2, row).isEmpty() || XyhCell(points, 3, row).isEmpty()
            || XyhCell(points, 4, row).isEmpty())
            continue;
        dPoints1 p;
        p.row = row;
        p.Ten = XyhCell(points, 1, row);
        p.xf = GridCellToFloat(points, 2, row, QStringLiteral("Tọa độ phẳng X"));
        p.yf = GridCellToFloat(points, 3, row, QStringLiteral("Tọa độ phẳng Y"));
        p.h = GridCellToFloat(points, 4, row, QStringLiteral("Độ cao thủy chuẩn h"));
        p.fxy = XyhChecked(points, 5, row);
        p.fh = XyhChecked(points, 6, row);
        // A limit of 5 gives 0.001 to 0.004 m, and a limit of 0 gives 0. A point fixed in position
        // has no error in X and Y, and one fixed in height none in height.
        p.Mx = p.fxy ? 0 : draw(1, SSMX) / 1000.0;
        p.My = p.fxy ? 0 : draw(1, SSMY) / 1000.0;
        p.Mh = p.fh ? 0 : draw(1, SSMH) / 1000.0;
        double B = 0, L = 0;
        TransverseMercatorToGeographic(p.xf, p.yf, zone.XYHCentralMeridian, zone.XYHScaleFactor, 0.0, B, L);
        p.B = B * std::numbers::pi / 180;
        p.L = L * std::numbers::pi / 180;
        // The anomaly model is looked up on the 105 degree meridian with scale 0.9996, whatever
        // zone the table is in, so the point is projected anew.
        GeographicToTransverseMercator(p.B, p.L, kMeridian105, 0.9996, 0.0, p.x105, p.y105);
        p.dH = in.model ? in.model->lookup(p.x105, p.y105) : MissingValue;
        if (in.model && isMissing(p.dH))
            data.outsideModel << p.Ten;
        // Without an anomaly the levelled height stands in for the ellipsoidal one, and the point
        // stays in use.
        p.H1 = isMissing(p.dH) ? p.h : p.h + p.dH;
        BLHtoXYZ(p.B, p.L, p.H1, p.x, p.y, p.z);
        data.XYHPointList.push_back(p);
    }
    // Fixed points first, each group in grid order.
    std::stable_partition(data.XYHPointList.begin(), data.XYHPointList.end(), [](const dPoints1& p) { return p.fxy; });

    // Looks up both ends by name in any letter case and draws a fresh displacement for them, so
    // processing the same baseline twice gives different ends. Each point is tested against both
    // names, so one point can serve as both ends.
    auto process = [&](dDistance1& d) {
        End e1, e2;
        bool found1 = false, found2 = false;
        const QString u1 = d.T1.toUpper(), u2 = d.T2.toUpper();
        for (const dPoints1& p : data.XYHPointList) {
            const QString u = p.Ten.toUpper();
            for (int k = 0; k < 2; ++k) {
                if (u != (k == 0 ? u1 : u2))
                    continue;
                End& e = k == 0 ? e1 : e2;
                (k == 0 ? d.bl1 : d.bl2) = p.fxy;
                (k == 0 ? d.blh1 : d.blh2) = p.fh;
                // The spread is half the limit to either side: a limit of 10 gives -0.005 to
                // 0.0045 m. Fixed points are displaced as well, since this plays the error of the
                // observation.
                e.x = p.xf + draw(-SSMX, SSMX) / 2000.0;
                e.y = p.yf + draw(-SSMY, SSMY) / 2000.0;
                e.H = p.H1 + draw(-SSMH, SSMH) / 2000.0;
                e.xt = p.xf, e.yt = p.yf, e.Ht = p.H1, e.h = p.h;
                (k == 0 ? found1 : found2) = true;
            }
            if (found1 && found2)
                break;
        }
        d.found = found1 && found2;
        return std::make_tuple(e1, e2, found1, found2);
    };
    // Fills a baseline from two sets of ends. The displaced ends give the values shown as
    // observed, the true ones the adjusted values, and their differences become the corrections of
    // ListB3. Both ends must have been found.
    auto simulate = [&](dDistance1& d, const End& e1, const End& e2) {
        double P1[3], P2[3], P3[3], P4[3];
        geocentric(zone, e1.x, e1.y, e1.H, P1[0], P1[1], P1[2]);
        geocentric(zone, e2.x, e2.y, e2.H, P2[0], P2[1], P2[2]);
        // The vector is in the datum of the table, taken before the change to WGS-84.
        d.DX2 = P2[0] - P1[0], d.DY2 = P2[1] - P1[1], d.DZ2 = P2[2] - P1[2];
        d.dH2 = e2.H - e1.H;
        if (ratio)
            d.ra = draw(1000 * ratioMin, 1000 * ratioMax) / 1000.0;
        else
            d.pd = draw(pdopMin, pdopMax) / 1000.0;
        d.rms = draw(3, SSRMS) / 1000.0;
        geocentric(zone, e1.xt, e1.yt, e1.Ht, P3[0], P3[1], P3[2]);
        geocentric(zone, e2.xt, e2.yt, e2.Ht, P4[0], P4[1], P4[2]);
        // Rows 0 and 1 are the displaced ends, rows 2 and 3 the true ones; the columns are
        // latitude, longitude and height.
        double W[4][3];
        const double* P[4] = {P1, P2, P3, P4};
        for (int i = 0; i < 4; ++i)
            toWgs84(parameterSet, P[i][0], P[i][1], P[i][2], W[i][0], W[i][1], W[i][2]);
        d.dHW = W[1][2] - W[0][2];
        d.dHWbs = W[3][2] - W[2][2];
        // A pair whose inverse solution does not settle ends the run with the name of the
        // baseline, because its zero length and azimuth would otherwise go into the report.
        if (!GetDistance(W[0][0], W[0][1], W[0][2], W[1][0], W[1][1], W[1][2], d.sw, d.Pvw)
            || !GetDistance(W[2][0], W[2][1], W[2][2], W[3][0], W[3][1], W[3][2], d.Swbs, d.Pvwbs))
            platform::fail(QStringLiteral("Không tính được chiều dài và phương vị cạnh \"") + d.T1 + u'-' + d.T2
                           + QStringLiteral("\": kiểm tra tọa độ hai điểm"));
        d.Msw = draw(1, SSMS) / 1000.0;
        // In thousandths from 20 up: a setting of 0.5 gives 0.020 to 0.499.
        d.Mpvw = draw(20, int(std::lround(1000 * SSPV))) / 1000.0;
        // Kept a little under the height limit: 20 gives 19.4, cut to 19, so the draw yields 0.001
        // to 0.018 m.
        d.Mhw = draw(1, int(std::trunc(0.97 * SSMH))) / 1000.0;
        // Plane distance and azimuth come from the true table coordinates, so they carry no random
        // part.
        d.sf = std::hypot(e2.xt - e1.xt, e2.yt - e1.yt);
        d.pvf = Azimuth(e1.xt, e1.yt, e2.xt, e2.yt);
        d.dhtc = e2.h - e1.h;
    };

    // Baselines.
    for (int row = 1; row < baselines.rowCount(); ++row) {
        if (XyhCell(baselines, 1, row).isEmpty() || XyhCell(baselines, 2, row).isEmpty())
            continue;
        dDistance1 d;
        d.T1 = XyhCell(baselines, 1, row);
        d.T2 = XyhCell(baselines, 2, row);
        // Names compare as the point search compares them: in any letter case.
        if (d.T1.toUpper() == d.T2.toUpper()) {
            // The loop goes on after an error, so one run marks the bad names of the whole table;
            // XyhCompile stops on the flag afterwards.
            data.XYHTableError = true;
            const QString pair = u'"' + d.T1 + u'-' + d.T2 + u'"';
            markCell(baselines, 1, row, QStringLiteral("Cạnh có tên điểm đầu trùng tên điểm cuối: ") + pair);
            markCell(baselines, 2, row, QStringLiteral("Cạnh có tên điểm cuối trùng tên điểm đầu: ") + pair);
        }
        const auto [e1, e2, found1, found2] = process(d);
        for (int k = 0; k < 2; ++k)
            if (!(k == 0 ? found1 : found2)) {
                data.XYHTableError = true;
                markCell(baselines, k + 1, row,
                         QStringLiteral("Điểm: \"") + (k == 0 ? d.T1 : d.T2) + QStringLiteral("\" không có trong bảng tọa độ"));
            }
        // An end that was not found is still all zeros and must not be projected. The baseline is
        // kept in the list with found false and filtered out below.
        if (d.found)
            simulate(d, e1, e2);
        data.XYHBaselineList.push_back(d);
        // A tick asks for a second observation of the same baseline. It starts from the names
        // alone, so displacement, vector and quality figures are all drawn again.
        if (XyhChecked(baselines, 3, row)) {
            dDistance1 again;
            again.T1 = d.T1, again.T2 = d.T2;
            const auto [a1, a2, f1, f2] = process(again);
            if (again.found)
                simulate(again, a1, a2);
            data.XYHBaselineList.push_back(again);
        }
    }

    // The shared lists, from the baselines whose ends were both found.
    std::vector<dDistance1> working;
    for (const dDistance1& d : data.XYHBaselineList)
        if (d.found)
            working.push_back(d);
    // Leaves the results untouched when no baseline is usable; XyhCompile recognises this by the
    // empty ListB1.
    if (working.empty())
        return data;
    r.GnssReferenceFactor = QStringLiteral("1");
    r.GnssDatumName = zone.GnssDatumName;
    r.GnssXyhZoneText = zone.GnssZoneTextXYH;
    r.GnssXyhMeridianText = zone.GnssMeridianTextXYH;
    r.GnssScaleFactor = zone.XYHScaleFactor;
    r.GnssCentralMeridian = zone.XYHCentralMeridian;

    // The vector is part of the comparison so that a repeated observation, which has the same
    // names, is not dropped as a duplicate.
    const auto b1 = randomThenRest(working, draw, [](const dDistance1& a, const dDistance1& b) {
        return a.T1 == b.T1 && a.T2 == b.T2 && a.DX2 == b.DX2 && a.DY2 == b.DY2 && a.DZ2 == b.DZ2;
    });
    std::vector<TTridocanhB1> list1;
    for (const dDistance1& d : b1) {
        TTridocanhB1 t;
        t.T1 = d.T1, t.T2 = d.T2, t.DX = d.DX2, t.DY = d.DY2, t.DZ = d.DZ2, t.DH = d.dH2, t.Rms = d.rms;
        t.Ratio = d.ra, t.Pdop = d.pd, t.Id = 0;
        list1.push_back(t);
    }
    r.ListB1 = list1;

    // Shuffled by its own draws, so a row here need not match the row of the same index in ListB1.
    const auto b3 = randomThenRest(working, draw, [](const dDistance1& a, const dDistance1& b) {
        return a.T1 == b.T1 && a.T2 == b.T2 && a.sw == b.sw && a.Swbs == b.Swbs && a.dHW == b.dHW;
    });
    std::vector<TTridocanhB3> list3;
    for (const dDistance1& d : b3) {
        TTridocanhB3 t;
        t.T1 = d.T1, t.T2 = d.T2, t.DS = d.sw, t.Dsbs = d.Swbs, t.Ms = d.Msw;
        // Adjusted minus observed: 1000.001 against 1000.003 gives -0.002. Vh below has the same
        // sense.
        t.Vs = platform::roundHalfEven(d.Swbs - d.sw, lengthDecimals);
        TDmsParts a1, a2;
        Gocphuongvi(d.Pvw, d.Pvwbs, secondsDecimals, a1, a2, t.Vpv);
        t.d = a1.d, t.p = a1.p, t.g = a1.g, t.d1 = a2.d, t.p1 = a2.p, t.g1 = a2.g;
        t.Mpv = d.Mpvw, t.DH = d.dHW, t.Dhbs = d.dHWbs, t.Mdh = d.Mhw;
        t.Vh = platform::roundHalfEven(d.dHWbs - d.dHW, lengthDecimals);
        list3.push_back(t);
    }
    r.ListB3 = list3;

    std::vector<TTridocanhB7> list7;
    // Taken by value, because the errors may be zeroed for this table while the working list keeps
    // its own.
    for (dDistance1 d : working) {
        bool seen = false;
        // A pair counts once whichever way it runs, and its first occurrence supplies the errors;
        // a repeated observation therefore adds no row.
        for (const TTridocanhB7& t : list7)
            seen = seen || (t.T1 == d.T1 && t.T2 == d.T2) || (t.T1 == d.T2 && t.T2 == d.T1);
        if (seen)
            continue;
        // Between two points fixed in position there is nothing to estimate, so length and azimuth
        // errors are 0.
        if (d.bl1 && d.bl2)
            d.Msw = 0, d.Mpvw = 0;
        TTridocanhB7 t;
        t.T1 = d.T1, t.T2 = d.T2, t.DS = d.sf, t.Ms = d.Msw;
        // The denominator of the relative error: 1000 m with 0.004 m gives 250000. A zero error
        // has no ratio and is given as missing, which also avoids the division.
        t.Mstd = d.Msw == 0 ? MissingValue : platform::roundHalfEven(d.sf / d.Msw);
        t.Pv = Gocpvi1(d.pvf * 180 / std::numbers::pi);
        t.Mpv = d.Mpvw, t.DH = d.dhtc, t.Mdh = d.Mhw;
        t.sH = platform::formatGeneral(t.DH);
        t.smH = d.blh1 && d.blh2 ? QStringLiteral("FixH") : platform::formatGeneral(t.Mdh);
        list7.push_back(t);
    }
    r.ListB7 = list7;

    if (!data.XYHPointList.empty()) {
        std::vector<TPointGPS> list;
        for (const dPoints1& p : data.XYHPointList) {
            TPointGPS t;
            t.T1 = p.Ten, t.X = p.x, t.Y = p.y, t.Z = p.z, t.B = p.B, t.L = p.L, t.H = p.H1;
            t.HeightWithoutAnomaly = isMissing(p.dH);
            auto dms = [&](double radians) {
                QString D, M, S;
                RadToDmsTexts(radians, latLonDecimals, &D, &M, &S);
                // The degree sign is written as an RTF escape, since these texts go into the .rtf
                // report.
                return D + QStringLiteral("\\'B0") + M + u'\'' + S + u'"';
            };
            t.SB = dms(p.B), t.SL = dms(p.L);
            t.Xf = p.xf, t.Yf = p.yf, t.Htc = p.h, t.sH = platform::formatGeneral(p.h);
            // Fixed values get the missing mark instead of 0, so that they can be told from an
            // error that happens to be 0.
            t.Mx = p.fxy ? MissingValue : p.Mx;
            t.My = p.fxy ? MissingValue : p.My;
            t.Mh = p.fh ? MissingValue : p.Mh;
            t.smH = p.fh ? QString() : platform::formatGeneral(p.Mh);
            list.push_back(t);
        }
        r.ListPointGPS = list;
    }
    return data;
}

// Numbers the points and hands the baselines over as pairs of those numbers. With no file name, no
// points or no baselines there is nothing to draw, and that counts as success.
bool Veluoimb_Ghitoado(const QString& fileName, const std::vector<dPoints1>& points, const std::vector<dDistance1>& baselines,
                       QString* error)
{
    if (fileName.trimmed().isEmpty() || points.empty() || baselines.empty())
        return true;
    plane_engine::NetworkFigure f;
    std::vector<const dPoints1*> order;
    // The first pass takes the new points and the second the fixed ones, the reverse of the order
    // GetData leaves. With three new and two fixed points the new ones are 1 to 3 and the fixed
    // ones 4 and 5.
    for (int fixed = 0; fixed < 2; ++fixed)
        for (const dPoints1& p : points)
            if (p.fxy == (fixed == 1))
                order.push_back(&p);
    for (const dPoints1* p : order) {
        (p->fxy ? f.fixedCount : f.newCount)++;
        f.names.push_back(p->Ten);
        f.x.push_back(p->xf), f.y.push_back(p->yf), f.h.push_back(p->h);
    }
    // Numbers start at 1 and 0 means an unknown name, so the search must run over `order`, the
    // sequence in which the coordinates were stored.
    auto number = [&](const QString& name) {
        const QString u = name.toUpper();
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i]->Ten.toUpper() == u)
                return int(i) + 1;
        return 0;
    };
    for (const dDistance1& d : baselines) {
        const int a = number(d.T1), b = number(d.T2);
        if (a > 0 && b > 0)
            f.directions.emplace_back(a, b);
    }
    return plane_engine::WriteNetworkDrawingData(f, fileName, error);
}

// Takes the options by value, so the settings forced below hold for this run and do not reach the
// caller.
TXyhCompile XyhCompile(platform::GridModel& points, platform::GridModel& baselines, const TXyhInputs& in, TGnssOptions o,
                       const platform::RunHost& host, const TXyhDraw& draw)
{
    TXyhCompile out;
    TGnssResults r;
    const TXyhData data = GetData(points, baselines, in, o.ParameterSet, o.GnssDecimalsLength, o.GnssDecimalsAzimuth,
                                  o.GnssDecimalsLatLon, r, draw);
    const QString base = StripPathExt(in.tableFileName);
    if (data.XYHTableError) {
        out.tableError = true;
        host.showMessage(kXyhCaption, QStringLiteral("Bảng tên cạnh, đồ hình có lỗi, xem các ô màu đỏ"), platform::DialogIcon::Error);
        // Puts the caret on the first red cell, row by row, so the user lands on an error after
        // closing the message.
        for (int row = 1; row < baselines.rowCount(); ++row)
            for (int col = 1; col < baselines.columnCount(); ++col)
                if (baselines.cellColor(col, row) == platform::kGridRed) {
                    baselines.setCurrentCell(col, row);
                    return out;
                }
        return out;
    }
    if (!hasItems(r.ListB1)) {
        host.showMessage(kXyhCaption,
                         QStringLiteral("Bảng tên cạnh chưa có cạnh nào đủ điểm đầu và điểm cuối có trong bảng tọa độ, không biên tập báo cáo."),
                         platform::DialogIcon::Warning);
        return out;
    }
    // The points without an anomaly are said by the report and its writer.
    r.AnomalyModelAbsent = in.model == nullptr;
    // A figure file cannot hold every name (a name with a blank, say): the
    // report is still written, and the user told what was not.
    QStringList warnings;
    QString error;
    if (!Veluoimb_Ghitoado(in.tableFileName, data.XYHPointList, data.XYHBaselineList, &error))
        warnings << QStringLiteral("Không thể ghi vào tệp: [") + ReplaceFileExt(in.tableFileName, u".vel") + QStringLiteral("], ") + error;
    r.GnssXyhFileName = base + QStringLiteral(".xyh");
    o.PMBientap = QStringLiteral("XYH");
    o.shiftColumn = false;
    o.sortByShift = false;
    o.EFileKQ = base + QStringLiteral(".rtf");
    SSKhep(r, o.Tieuchuan);
    // Whether the report itself was written: the tab is asked to show it.
    struct Shown : platform::ReportTab {
        platform::ReportTab* inner = nullptr;
        bool shown = false;
        void showReport(const QString& path) override
        {
            // Recorded before forwarding, so the report counts as shown even if the inner tab
            // throws or the host has none.
            shown = true;
            if (inner)
                inner->showReport(path);
        }
    } tab;
    tab.inner = host.report;
    // The host is copied so that its report tab can be swapped without touching the caller's. The
    // substitute lives on this stack frame and serves for the call below.
    platform::RunHost reportHost = host;
    reportHost.report = &tab;
    try {
        BientapBaocao(o, r, reportHost, kXyhCaption);
    } catch (const platform::Failure& f) {
        // A failure before the report was shown means there is no result, so it goes on to the
        // caller. Once shown, the report stands and the failure is told as a warning.
        if (!tab.shown)
            throw;
        const QString text = QString::fromUtf8(f.what());
        if (!warnings.contains(text))
            warnings << text;
    }
    out.written = tab.shown;
    if (!warnings.isEmpty())
        host.showMessage(kXyhCaption, warnings.join(u'\n'), platform::DialogIcon::Warning);
    // Set whether or not the report was shown; `written` tells the two cases apart.
    out.reportFile = o.EFileKQ;
    return out;
}

} // namespace gnss_report
