/*
 * Turns two kinds of HTML report into a TGnssResults: DocKLTGO reads the table of GPS vectors into
 * ListB1, and DocBSTGO reads the network adjustment. DocBSTGO works in two stages: it first notes
 * the line range of each table per sub-network, then reads the ranges through rows, which calls
 * back for each table row. The grid table must be read first, because it creates the points that
 * the geodetic table, the height conversion and the sides look up. What the point codes hold fixed
 * is collected in ellipsoidFixed and elevationFixed and decides later which height is recomputed.
 */
#include "gnss/import/reader_tgo.h"

#include "common/angles.h"
#include "common/plane_geometry.h"
#include "gnss/import/coord_system.h"
#include "gnss/import/reader_tbc.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/geodesy.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <cmath>
#include <map>

namespace gnss_import {

using gnss_report::isMissing;
using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointGPS;
using gnss_report::TPointW;
using gnss_report::TTridocanhB1;
using gnss_report::TTridocanhB3;
using gnss_report::TTridocanhB7;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool number(const QString& text, double& v) { return isNumber(WithoutUnit(text), &v); }

// Reads the line under the caption at m. Five columns mean a name in two words, joined by a hyphen
// (HN and 1972 give HN-1972), four mean one word; other widths give an empty text.
QString datumOf(const TReportLines& L, int m)
{
    const int n = L.columns(m + 1);
    if (n == 5)
        return L.col(m + 1, 3) + QLatin1Char('-') + L.col(m + 1, 4);
    if (n == 4)
        return L.col(m + 1, 3);
    return {};
}

// Half-open line range of a table. A begin of -1 means the table was not found and rows skips it;
// an end of -1 lets rows read to the end of the page.
struct Range {
    int begin = -1, end = -1;
};

// The rows of a table range: lines reading <TR VALIGN=CENTER> with `before`
// lines of the table after them.
template <class F>
void rows(const TReportLines& L, const Range& range, int before, F f)
{
    if (range.begin < 0)
        return;
    const int end = range.end < 0 ? L.Count() : std::min(range.end, L.Count());
    for (int m = range.begin; m + before < end; ++m)
        if (L.trimmed(m) == QLatin1String("<TR VALIGN=CENTER>"))
            f(m);
}

} // namespace

// Cuts the m only when a number remains: 12.345m gives 12.345, while a lone m or a word ending in
// m comes back merely trimmed.
QString WithoutUnit(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() > 1 && t.endsWith(QLatin1Char('m')) && isNumber(t.chopped(1)))
        return t.chopped(1);
    return t;
}

// The title is compared with case, and its upper-case tags keep the Trimble Business Center page,
// which writes them in lower case, from being taken here.
QString FindTgoNetworkReport(TReaderContext& ctx)
{
    for (const QString& name : ctx.files.names()) {
        if (!IsHtmlReport(name))
            continue;
        SetLogFileName(name);
        const auto list = ctx.files.load(name);
        if (list)
            for (int m = 0; m < list->Count(); ++m)
                if (list->line(m).trimmed() == QLatin1String("<TITLE>Network Adjustment Report</TITLE>"))
                    return name;
    }
    return {};
}

// The words GPS VECTOR DATA may stand anywhere in a line of more than five columns; the bound n -
// 3 leaves room for all three.
QString FindTgoBaselineReport(TReaderContext& ctx)
{
    for (const QString& name : ctx.files.names()) {
        if (!IsHtmlReport(name))
            continue;
        SetLogFileName(name);
        const TReportLines L = LinesOf(ctx.files, name);
        for (int m = 0; m < L.Count(); ++m) {
            const int n = L.columns(m);
            if (n <= 5)
                continue;
            for (int c = 0; c <= n - 3; ++c)
                if (L.col(m, c).toUpper() == QLatin1String("GPS") && L.col(m, c + 1).toUpper() == QLatin1String("VECTOR")
                    && L.col(m, c + 2).toUpper() == QLatin1String("DATA"))
                    return name;
        }
    }
    return {};
}

// A first pass picks up the datum name and the header row with Point Name and DeltaX; the second
// reads the rows below it until a line without columns. If the header is missing, the second pass
// starts at the top of the page.
void DocKLTGO(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = FindTgoBaselineReport(ctx);
    if (file.isEmpty())
        return;
    SetLogFileName(file);
    const TReportLines L = LinesOf(ctx.files, file);
    r.ListB1.emplace();
    int start = 0;
    for (int m = 0; m < L.Count(); ++m) {
        if (L.columns(m) > 5 && L.col(m, 4) == QLatin1String("Coordinate") && L.col(m, 5) == QLatin1String("System")) {
            const QString d = datumOf(L, m);
            if (!d.isEmpty())
                r.GnssDatumName = d;
        }
        if (L.columns(m) > 9 && L.col(m, 4) == QLatin1String("Point") && L.col(m, 5) == QLatin1String("Name")
            && L.col(m, 9) == QLatin1String("DeltaX")) {
            start = m + 1;
            break;
        }
    }
    for (int m = start; m < L.Count(); ++m) {
        const int n = L.columns(m);
        if (n == 0)
            break;
        // A vector row has exactly nine columns; lines of other widths are passed over without
        // ending the table.
        if (n != 9)
            continue;
        TTridocanhB1 b;
        b.Rms = b.Ratio = b.Pdop = b.DH = MissingValue;
        b.T1 = L.col(m, 0).trimmed();
        b.T2 = L.col(m, 1).trimmed();
        // Baselines are numbered by accepted row, so the first is B1 and skipped lines leave no
        // gap.
        b.Kyhieu = QStringLiteral("B") + QString::number(r.ListB1->size() + 1);
        QString pdop = L.col(m, 8).trimmed();
        // An unknown PDOP is stored as 0, unlike other text in that cell, which leaves
        // MissingValue.
        if (pdop == QLatin1String("?"))
            pdop = QStringLiteral("0.000");
        double v = 0;
        if (number(L.col(m, 2), v))
            b.DX = v;
        if (number(L.col(m, 3), v))
            b.DY = v;
        if (number(L.col(m, 4), v))
            b.DZ = v;
        if (number(L.col(m, 6), v))
            b.Rms = v;
        if (isNumber(L.col(m, 7), &v))
            b.Ratio = v;
        if (isNumber(pdop, &v))
            b.Pdop = v;
        r.ListB1->push_back(b);
    }
}

// Order matters throughout: ranges, datum, grid points, geodetic values, WGS84 points,
// observations, height anomaly, coordinate system, sides. Without a report file the datum name is
// the one thing set. Names link the tables, so the first point of a name is the one used for
// sides.
void DocBSTGO(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = FindTgoNetworkReport(ctx);
    r.GnssDatumName = QStringLiteral("VN-2000");
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    r.GnssPointsLoaded = true;
    SetLogFileName(file);
    const TReportLines L = LinesOf(ctx.files, file);
    const int C = L.Count();
    const int az = ctx.o.GnssDecimalsAzimuth, latDec = ctx.o.GnssDecimalsLatLon;
    bool ellipsoidFixed = false, elevationFixed = false;

    int s = 0;
    for (int m = 0; m < C; ++m)
        if (L.columns(m) > 9 && L.col(m, 4) == QLatin1String("Network") && L.col(m, 5) == QLatin1String("Reference")
            && L.col(m, 6) == QLatin1String("Factor")) {
            r.GnssReferenceFactor = L.col(m, L.columns(m) - 2);
            s = m;
            break;
        }
    // Ranges by sub-network number, counted from 1; a page without sub-networks uses key 1 alone.
    std::map<int, Range> grid, geodetic, obs, geoid;
    int k = 1, n = 0, lastObs = -1;
    // Gives 1 for a plain heading such as Grid Coordinates, 3 for Sub-Network 3 Grid Coordinates
    // and 0 for any other line. The max keeps an unreadable number from coming out as 0, which
    // would mean no match.
    auto sub = [&](int m, int wordCol, const char* word) -> int {
        if (L.columns(m) > 10 && L.col(m, 8) == QLatin1String(word) && L.col(m, 9) == QLatin1String("Coordinates"))
            return 1;
        if (L.columns(m) > 12 && L.col(m, 8) == QLatin1String("Sub-Network") && L.col(m, 10) == QLatin1String(word)
            && L.col(m, 11) == QLatin1String("Coordinates"))
            return std::max(1, int(platform::parseInt(L.col(m, 9))));
        (void)wordCol;
        return 0;
    };
    for (int m = s; m < C; ++m) {
        int kk = 0;
        if ((kk = sub(m, 9, "Grid")) > 0) {
            k = n = kk;
            if (m + 14 < C - 1)
                grid[k].begin = m + 14;
        } else if ((kk = sub(m, 9, "Geodetic")) > 0) {
            k = n = kk;
            // A table ends a few lines above the heading that follows it. If no grid heading came
            // before, operator[] creates an entry whose begin is still -1, and rows ignores it.
            grid[k].end = m - 3;
            if (m + 14 < C - 1)
                geodetic[k].begin = m + 14;
        } else if ((L.columns(m) > 10 && L.col(m, 8) == QLatin1String("Coordinate") && L.col(m, 9) == QLatin1String("Deltas"))
                   || (L.columns(m) > 12 && L.col(m, 8) == QLatin1String("Sub-Network") && L.col(m, 10) == QLatin1String("Coordinate")
                       && L.col(m, 11) == QLatin1String("Deltas"))) {
            k = L.col(m, 8) == QLatin1String("Sub-Network") ? std::max(1, int(platform::parseInt(L.col(m, 9)))) : 1;
            geodetic[k].end = m - 4;
        } else if ((L.columns(m) > 8 && L.col(m, 7) == QLatin1String("NAME=") && L.col(m, 8) == QLatin1String("Observations"))
                   || (L.columns(m) > 10 && L.col(m, 8) == QLatin1String("Sub-Network") && L.col(m, 10) == QLatin1String("Observations"))) {
            k = L.col(m, 8) == QLatin1String("Sub-Network") ? std::max(1, int(platform::parseInt(L.col(m, 9)))) : 1;
            n = std::max(n, k);
            if (m + 10 < C - 1) {
                obs[k].begin = m + 10;
                // Observation tables follow one another directly, so the start of table k closes
                // table k - 1.
                if (k > 1)
                    obs[k - 1].end = m - 4;
            }
        } else if ((L.columns(m) > 10 && L.col(m, 8) == QLatin1String("Geoid") && L.col(m, 9) == QLatin1String("Observations"))
                   || (L.columns(m) > 15 && L.col(m, 8) == QLatin1String("NAME=") && L.col(m, 9) == QLatin1String("Histograms"))) {
            // The geoid or histogram heading closes the last observation table and ends this scan;
            // the next one starts again from the same line.
            obs[k].end = m - 4;
            lastObs = m;
            break;
        }
    }
    // A sub-network count from a damaged heading stays within reason.
    n = std::min(n, 999);
    for (const auto& [key, range] : grid)
        if (range.begin >= 0 && range.end < 0)
            truncated(file, QStringLiteral("Grid Coordinates"));
    for (const auto& [key, range] : geodetic)
        if (range.begin >= 0 && range.end < 0)
            truncated(file, QStringLiteral("Geodetic Coordinates"));
    for (const auto& [key, range] : obs)
        if (range.begin >= 0 && range.end < 0)
            truncated(file, QStringLiteral("Observations"));
    // From here s is the first line of the covariance table that holds the sides; 0 means there is
    // none.
    s = 0;
    if (lastObs >= 0) {
        int kg = 1;
        for (int m = lastObs; m < C; ++m) {
            // Geoid tables are looked for only when heights are to be converted, since nothing
            // else uses them.
            if (ctx.anomalyConversion) {
                const bool first = L.columns(m) > 9 && L.col(m, 7) == QLatin1String("NAME=") && L.col(m, 8) == QLatin1String("Observations");
                const bool second = L.columns(m) > 10 && L.col(m, 8) == QLatin1String("Sub-Network") && L.col(m, 10) == QLatin1String("Observations");
                if ((first || second) && m + 14 < C - 1) {
                    kg = second ? std::max(1, int(platform::parseInt(L.col(m, 9)))) : 1;
                    geoid[kg].begin = m + 14;
                    if (kg > 1)
                        geoid[kg - 1].end = m - 4;
                }
                if (L.columns(m) > 15 && L.col(m, 8) == QLatin1String("NAME=") && L.col(m, 9) == QLatin1String("Histograms"))
                    geoid[kg].end = m - 4;
            }
            if (L.columns(m) > 15 && L.col(m, 9) == QLatin1String("Covariant") && L.col(m, 10) == QLatin1String("Terms") && m + 13 < C - 1) {
                s = m + 13;
                break;
            }
        }
    }
    // Datum.
    if (grid.count(1) && grid[1].begin >= 0)
        for (int m = 1; m < grid[1].begin && m < C; ++m) {
            if (L.columns(m) > 5 && L.col(m, 4) == QLatin1String("Project") && L.col(m, 5) == QLatin1String("Datum")) {
                const QString d = datumOf(L, m).toUpper();
                static const QStringList hn{QStringLiteral("HN 1972"), QStringLiteral("HN-1972"), QStringLiteral("HN-72"), QStringLiteral("HN 72"),
                                            QStringLiteral("HN72")};
                r.GnssDatumName = hn.contains(d) ? QStringLiteral("HN-72") : QStringLiteral("VN-2000");
            }
            if (L.columns(m) > 7 && L.col(m, 2) == QLatin1String("Default") && L.col(m, 3) == QLatin1String("Scalar")
                && L.col(m, 4) == QLatin1String("Applied") && L.col(m, 7) == QLatin1String("Observations")) {
                break;
            }
        }
    // Grid coordinates.
    r.ListPointGPS.emplace();
    auto& P = *r.ListPointGPS;
    QString lastCode;
    for (int kk = 1; kk <= n; ++kk) {
        if (!grid.count(kk))
            continue;
        // The name is on line m + 1, values and errors alternate from m + 2 to m + 7, and the
        // codes are on m + 8; passing 8 keeps that last line within the table.
        rows(L, grid[kk], 8, [&](int m) {
            const QString name = L.colDC(m + 1, 3);
            QString north = WithoutUnit(L.col(m + 2, 3)), northErr = WithoutUnit(L.col(m + 3, 3));
            QString east = WithoutUnit(L.col(m + 4, 3)), eastErr = WithoutUnit(L.col(m + 5, 3));
            QString elev = WithoutUnit(L.col(m + 6, 3)), elevErr = WithoutUnit(L.col(m + 7, 3));
            // The codes as far as the line has them.
            QString c0 = L.col(m + 8, 3), c1 = L.col(m + 8, 4), c2 = L.col(m + 8, 5), c3 = L.col(m + 8, 6);
            c0 = c0.trimmed();
            QString h1, h2, h3;
            if (c0 == QLatin1String("e"))
                h3 = QStringLiteral("e");
            if (c0 == QLatin1String("h"))
                h2 = QStringLiteral("h");
            // The letters are spread over h1 to h3, with h3 deciding the height. For N, E, h both
            // h2 and h3 become h, and the test of h3 further down clears h2, so lastCode reads
            // NEh. For N, E, h, e the fourth column goes to h3 and the result is NEhe, with both
            // height kinds fixed.
            if (c0 == QLatin1String("N")) {
                h1 = c1;
                h2 = c2;
                h3 = c2;
                if (!c3.isEmpty())
                    h3 = c3;
            }
            if (c0 == QLatin1String("h")) {
                h3 = c1;
                c0.clear();
            }
            if (c0 == QLatin1String("e")) {
                c0.clear();
                ellipsoidFixed = true;
            }
            if (h2.trimmed() == QLatin1String("h"))
                elevationFixed = true;
            if (h3.trimmed() == QLatin1String("e"))
                ellipsoidFixed = true;
            if (h3.trimmed() == QLatin1String("h")) {
                h2.clear();
                elevationFixed = true;
            }
            lastCode = c0.trimmed() + h1.trimmed() + h2.trimmed() + h3.trimmed();
            // FIXED is not a number, so the isNumber tests below fail and the error of a fixed
            // coordinate stays MissingValue.
            if (c0 == QLatin1String("N"))
                northErr = QStringLiteral("FIXED");
            if (h1.trimmed() == QLatin1String("E"))
                eastErr = QStringLiteral("FIXED");
            if (h3.trimmed() == QLatin1String("e"))
                elevErr = QStringLiteral("FIXED");
            TPointGPS p;
            p.Htc = p.Xf = p.Yf = p.Mx = p.My = p.Mp = p.Mh = MissingValue;
            p.T1 = name;
            p.sH = elev;
            p.smH = elevErr;
            double v = 0;
            if (isNumber(north, &v))
                p.Xf = v;
            if (isNumber(east, &v))
                p.Yf = v;
            if (isNumber(elev, &v))
                p.Htc = v;
            if (isNumber(northErr, &v))
                p.Mx = v;
            if (isNumber(eastErr, &v))
                p.My = v;
            if (isNumber(elevErr, &v))
                p.Mh = v;
            // The point error combines both plane errors and needs both: 0.003 and 0.004 give
            // 0.005.
            if (!isMissing(p.Mx) && !isMissing(p.My))
                p.Mp = std::sqrt(p.Mx * p.Mx + p.My * p.My);
            P.push_back(p);
        });
    }
    if (!P.empty()) {
        // The code of the last grid point overrules the flags gathered over all rows; a code not
        // listed here leaves them as they are. With both heights fixed there is nothing to
        // convert.
        if (lastCode == QLatin1String("NEh") || lastCode == QLatin1String("h")) {
            ellipsoidFixed = false;
            elevationFixed = true;
        } else if (lastCode == QLatin1String("NEe") || lastCode == QLatin1String("e")) {
            ellipsoidFixed = true;
            elevationFixed = false;
        } else if (lastCode == QLatin1String("he") || lastCode == QLatin1String("NEhe")) {
            ctx.anomalyConversion = false;
            ellipsoidFixed = elevationFixed = true;
        }
    }
    // Geodetic coordinates.
    int row = -1;
    for (int kk = 1; kk <= n; ++kk) {
        if (!geodetic.count(kk))
            continue;
        rows(L, geodetic[kk], 8, [&](int m) {
            ++row;
            const QString name = L.colDC(m + 1, 3);
            const QString bd = L.col(m + 2, 3), bm = L.col(m + 2, 4), bs = L.col(m + 2, 5);
            const QString ld = L.col(m + 4, 3), lm = L.col(m + 4, 4), ls = L.col(m + 4, 5);
            // Degrees, minutes and seconds are put together in degrees and turned into radians: 21
            // 30 00 is 21.5 degrees or about 0.3752.
            const double B = (strictNumber(file, m + 2, bd) + strictNumber(file, m + 2, bm) / 60 + strictNumber(file, m + 2, bs) / 3600) * kPi / 180;
            const double Lo = (strictNumber(file, m + 4, ld) + strictNumber(file, m + 4, lm) / 60 + strictNumber(file, m + 4, ls) / 3600) * kPi / 180;
            const double h = strictNumber(file, m + 6, WithoutUnit(L.col(m + 6, 3)));
            const double herr = strictNumber(file, m + 7, WithoutUnit(L.col(m + 7, 3)));
            TPointGPS* p = PointForRow(r, row, name);
            if (!p)
                return;
            p->B = B;
            p->L = Lo;
            p->SB = DmsRtfText(bd, bm, bs);
            p->SL = DmsRtfText(ld, lm, ls);
            p->H = h;
            // The error of the geodetic table is used only where the grid row gave no number.
            if (isMissing(p->Mh))
                p->Mh = herr;
        });
    }
    if (!P.empty()) {
        // Replaces an earlier ListPointW by the adjusted points, carried from VN-2000 back to
        // WGS84. This needs B, L and H from the geodetic rows, and must precede the geoid tables,
        // which find their points here by name.
        r.ListPointW.emplace();
        for (TPointGPS& p : P) {
            gnss_report::BLHtoXYZ(p.B, p.L, p.H, p.X, p.Y, p.Z);
            double X, Y, Z, b, l, hh;
            gnss_report::XYZVN2000toXYZWGS84(ctx.o.ParameterSet, p.X, p.Y, p.Z, X, Y, Z);
            gnss_report::XYZtoBLH(X, Y, Z, b, l, hh);
            TPointW w;
            w.T1 = p.T1;
            w.BW = b;
            w.LW = l;
            r.ListPointW->push_back(w);
        }
    }
    // Adjusted observations.
    r.ListB3.emplace();
    // The observation opened by an azimuth row; the height and distance rows after it complete the
    // same record. It is set again after each push_back, which may move the records, and rows
    // before the first azimuth are ignored.
    TTridocanhB3* current = nullptr;
    auto fixedText = [](double x, int d) { return platform::parseDoubleOr(platform::formatFixed(x, d)); };
    for (int kk = 1; kk <= n; ++kk) {
        if (!obs.count(kk))
            continue;
        rows(L, obs[kk], 8, [&](int m) {
            const QString kind = L.trimmed(m + 4);
            if (kind == QLatin1String("<TH ALIGN=RIGHT><FONT COLOR=\"#000000\">Az.</FONT></TH>")) {
                TTridocanhB3 b;
                b.T1 = L.colDC(m + 2, 6);
                b.T2 = L.colDC(m + 3, 6);
                auto dms = [&](int i, int& d, int& mi, double& se) {
                    d = truncInt(strictNumber(file, i, L.col(i, 6)));
                    mi = truncInt(strictNumber(file, i, L.col(i, 7)));
                    se = strictNumber(file, i, L.col(i, 8));
                };
                int ed, em, cd, cm;
                double es, cs;
                dms(m + 5, b.d1, b.p1, b.g1);
                dms(m + 6, ed, em, es);
                dms(m + 7, cd, cm, cs);
                // Error and correction come as degrees, minutes and seconds but are stored in
                // seconds: 0 1 2.5 becomes 62.5.
                b.Mpv = fixedText(DmsToSeconds(ed, em, es), az);
                b.Vpv = fixedText(DmsToSeconds(cd, cm, cs), az);
                b.g1 = fixedText(b.g1, az);
                // Subtracted as one angle, so no part is left negative.
                SecondsToDms(DmsToSeconds(b.d1, b.p1, b.g1) - DmsToSeconds(cd, cm, cs), az, b.d, b.p, b.g);
                r.ListB3->push_back(b);
                current = &r.ListB3->back();
            } else if (kind == QLatin1String("<TH ALIGN=RIGHT><FONT COLOR=\"#000000\"><FONT FACE=\"symbol\">D</FONT>Ht.</FONT></TH>") && current) {
                const QString a = WithoutUnit(L.col(m + 5, 6)), e = WithoutUnit(L.col(m + 6, 6)), c = WithoutUnit(L.col(m + 7, 6));
                double av = 0, cv = 0;
                isNumber(a, &av);
                isNumber(c, &cv);
                current->DH = av - cv;
                current->Dhbs = strictNumber(file, m + 5, a);
                current->Mdh = strictNumber(file, m + 6, e);
                current->Vh = strictNumber(file, m + 7, c);
            } else if (kind == QLatin1String("<TH ALIGN=RIGHT><FONT COLOR=\"#000000\">Dist.</FONT></TH>") && current) {
                auto t = [&](int i) {
                    QString x = L.col(i, 6).trimmed();
                    // An unknown figure counts as 0 here, so that strictNumber gets a number.
                    if (x == QLatin1String("?"))
                        x = QStringLiteral("0");
                    return strictNumber(file, i, WithoutUnit(x));
                };
                const double a = t(m + 5), e = t(m + 6), c = t(m + 7);
                // The observed distance is the adjusted one minus its correction: 2500.120 and
                // 0.015 give 2500.105.
                current->DS = a - c;
                current->Dsbs = a;
                current->Ms = e;
                current->Vs = c;
            }
        });
    }
    // Height anomaly, for the points the geoid table gives a separation.
    QStringList separated;
    if (ctx.anomalyConversion) {
        for (int kk = 1; kk <= n; ++kk) {
            if (!geoid.count(kk))
                continue;
            rows(L, geoid[kk], 7, [&](int m) {
                const QString name = L.colDC(m + 2, 6);
                QString value = L.col(m + 3, 6);
                value.remove(QLatin1Char('m'));
                const double dt = strictNumber(file, m + 3, value);
                if (r.ListPointW)
                    for (TPointW& w : *r.ListPointW)
                        if (w.T1 == name) {
                            w.Dt = dt;
                            separated << name;
                            break;
                        }
            });
        }
        if (ctx.anomalyConversion && r.ListPointW && !r.ListPointW->empty() && !P.empty())
            for (TPointGPS& p : P)
                for (const TPointW& w : *r.ListPointW)
                    if (w.T1 == p.T1 && separated.contains(w.T1)) {
                        // With Dt as the height of the WGS84 position, the height that comes back
                        // after the shift to VN-2000 is the anomaly A.
                        double X, Y, Z, X1, Y1, Z1, b, l, A;
                        gnss_report::BLHtoXYZ(w.BW, w.LW, w.Dt, X, Y, Z);
                        gnss_report::XYZWGS84toXYZVN2000(ctx.o.ParameterSet, X, Y, Z, X1, Y1, Z1);
                        gnss_report::XYZtoBLH(X1, Y1, Z1, b, l, A);
                        // Exactly one kind of height must be fixed for a conversion. With A =
                        // -1.20, an Htc of 10.00 gives H = 8.80 in the first case, and an H of
                        // 8.80 gives Htc = 10.00 in the second.
                        if (ellipsoidFixed && !elevationFixed && !isMissing(p.Htc))
                            p.H = p.Htc + A;
                        if (elevationFixed && !ellipsoidFixed)
                            p.Htc = p.H - A;
                        break;
                    }
    }
    if (!P.empty()) {
        // The max turns a negative index into 0, which exists because P is not empty. This follows
        // the height conversion, so the heights are final by now.
        DetectCoordSystem(ctx, r, std::max(0, FirstPointWithBothKinds(r)), true);
        SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
    }
    // Adjusted sides.
    r.ListB7.emplace();
    // Without a covariance table ListB7 exists but is empty.
    if (s <= 0)
        return;
    // A side is spread over three table rows. The azimuth and height rows leave their texts here,
    // and the distance row, which has to come last, puts them together and stores the side.
    QString from, to, azErr, relErr, dh, dhErr;
    for (int m = s; m < C; ++m) {
        if (L.trimmed(m) != QLatin1String("<TR VALIGN=CENTER>"))
            continue;
        const QString kind = L.trimmed(m + 3);
        if (kind == QLatin1String("<TH ALIGN=RIGHT>Az.</TH>") && m + 7 < C - 1) {
            from = L.colDC(m + 1, 3);
            to = L.colDC(m + 2, 3);
            bool okd = false, okm = false, oks = false;
            const double d = platform::parseDouble(L.col(m + 5, 3), &okd), mi = platform::parseDouble(L.col(m + 5, 4), &okm);
            const double se = platform::parseDouble(L.col(m + 5, 5), &oks);
            // The azimuth error is brought to seconds and kept as text, like the other figures,
            // until the side is stored: 0 0 1.5 becomes 1.5.
            azErr = platform::formatShortest(std::trunc(d) * 3600 + std::trunc(mi) * 60 + se);
            relErr = L.col(m + 7, 4);
        } else if (kind == QLatin1String("<TH ALIGN=RIGHT><FONT FACE=\"symbol\">D</FONT>Ht.</TH>") && m + 6 < C - 1) {
            dh = WithoutUnit(L.col(m + 4, 3));
            dhErr = WithoutUnit(L.col(m + 5, 3));
        } else if (kind == QLatin1String("<TH ALIGN=RIGHT>Dist.</TH>") && m + 6 < C - 1) {
            TTridocanhB7 side;
            side.Ms = side.Mstd = MissingValue;
            side.T1 = from;
            side.T2 = to;
            QString lenErr = L.col(m + 5, 3);
            lenErr.remove(QLatin1Char('m'));
            // Pointers into P stay valid because no point is added any more.
            const TPointGPS *a = nullptr, *b = nullptr;
            for (const TPointGPS& q : P) {
                if (!a && q.T1 == from)
                    a = &q;
                if (!b && q.T1 == to)
                    b = &q;
            }
            // Azimuth and length come from the grid coordinates, so both points need both of them;
            // otherwise Pv stays empty.
            if (a && b && !isMissing(a->Xf) && !isMissing(a->Yf) && !isMissing(b->Xf) && !isMissing(b->Yf)) {
                QString d, mi, se;
                RadToDmsTexts(Azimuth(a->Xf, a->Yf, b->Xf, b->Yf), az, &d, &mi, &se);
                side.Pv = d + QLatin1Char(' ') + mi + QLatin1Char(' ') + se;
                side.DS = PlaneDistance(a->Xf, a->Yf, b->Xf, b->Yf);
            }
            // The texts are kept even when they are not numbers, in which case DH and Mdh below
            // are not set from them.
            side.sH = dh;
            side.smH = dhErr;
            double v = 0;
            if (isNumber(lenErr, &v))
                side.Ms = v;
            if (isNumber(relErr, &v))
                side.Mstd = v;
            if (isNumber(azErr, &v))
                side.Mpv = v;
            if (isNumber(dh, &v))
                side.DH = v;
            if (isNumber(dhErr, &v))
                side.Mdh = v;
            r.ListB7->push_back(side);
        }
    }
    (void)latDec;
}

} // namespace gnss_import
