/*
 * Reads the Compass network adjustment report, an HTML page taken as text lines, into the
 * corrections, points, distances and coordinate system of the results. FindCompassReport picks the
 * file, then DocBSCOPM walks through its sections in page order with one cursor, pos, that each
 * section moves forward for the next. The free-adjustment table creates the points, and the later
 * grid and height tables add to them, so that order matters. FinishCompassPoints comes last, since
 * it needs the scale factor, the central meridian and the grid coordinates.
 */
#include "gnss/import/reader_compass_report.h"

#include "gnss/import/coord_system.h"
#include "gnss/import/reader_hgo.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/geodesy.h"

#include "common/column_rules.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace gnss_import {

using gnss_report::isMissing;
using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointGPS;
using gnss_report::TTridocanhB3T;
using gnss_report::TTridocanhB7;

namespace {

constexpr double kPi = 3.14159265358979323846;
// 105 degrees in radians, kept when the head of the report yields no central meridian.
constexpr double kMeridian105 = 1.8325957145940461;

// Column k, upper-cased.
QString up(const TReportLines& L, int m, int k) { return L.col(m, k).toUpper(); }
QString upDC(const TReportLines& L, int m, int k) { return L.colDC(m, k).toUpper(); }

// The first column (from `from` on) where `words` stand one after the other,
// -1 when they do not.
int wordsAt(const TReportLines& L, int m, std::initializer_list<const char*> words, int from = 1, bool wide = false)
{
    const int n = wide ? L.indexesDC(m) : L.indexes(m);
    for (int k = from; k + int(words.size()) <= n; ++k) {
        int j = 0;
        for (const char* w : words) {
            if ((wide ? upDC(L, m, k + j) : up(L, m, k + j)) != QLatin1String(w))
                break;
            ++j;
        }
        if (j == int(words.size()))
            return k;
    }
    return -1;
}

// The cell value of line m: the text between the cell's tags.
QString cell(const TReportLines& L, int m) { return L.col(m, L.indexes(m) - 2).trimmed(); }
// Wide column n - k of line m.
QString backDC(const TReportLines& L, int m, int k) { return L.colDC(m, L.indexesDC(m) - k); }

bool endsTable(const QString& trimmed)
{
    // The closing tag may stand alone or end a longer line.
    return trimmed.toUpper() == QLatin1String("</TABLE>") || (trimmed.size() >= 11 && trimmed.toUpper().endsWith(QLatin1String("</TABLE>")));
}

// The "1", "CENTER", "FONT" row marker of the adjusted tables.
bool centerRow(const TReportLines& L, int m)
{
    if (L.columnsDC(m) <= 4)
        return false;
    const int n = L.indexesDC(m);
    // Column i + 1 is left unchecked, so whatever stands between "1" and CENTER does not matter.
    for (int i = 0; i + 3 < n; ++i)
        if (L.colDC(m, i) == QLatin1String("1") && upDC(L, m, i + 2) == QLatin1String("CENTER") && upDC(L, m, i + 3) == QLatin1String("FONT"))
            return true;
    return false;
}

// Degrees, minutes and seconds are counted from the end of the line, and the last character of the
// seconds is cut off before conversion. Example: 21, 30 and 36 give 21.51 degrees, returned as
// about 0.3754 radians.
double strictAngle(const QString& file, const TReportLines& L, int m)
{
    const int n = L.indexes(m);
    QString sec = L.col(m, n - 2);
    sec.chop(1);
    const double d = strictNumber(file, m, L.col(m, n - 4)), mi = strictNumber(file, m, L.col(m, n - 3));
    const double s = strictNumber(file, m, sec);
    return (d + mi / 60.0 + s / 3600.0) * kPi / 180.0;
}

} // namespace

// Takes the point through geocentric coordinates into VN-2000 and keeps just the new height; the
// shifted latitude and longitude are dropped. When the result is not finite, the input height is
// returned.
double HeightInVn2000(int set, double B, double L, double H)
{
    double X, Y, Z, x1, y1, z1, b, l, h = H;
    gnss_report::BLHtoXYZ(B, L, H, X, Y, Z);
    gnss_report::XYZWGS84toXYZVN2000(set, X, Y, Z, x1, y1, z1);
    gnss_report::XYZtoBLH(x1, y1, z1, b, l, h);
    return std::isfinite(h) ? h : H;
}

// hasGrid runs parallel to ListPointGPS; points beyond its end count as having no grid
// coordinates. Call this after the scale factor and central meridian are set, as both the
// conversion and the coordinate system texts use them.
void FinishCompassPoints(TReaderContext& ctx, TGnssResults& r, const std::vector<bool>& hasGrid)
{
    if (hasItems(r.ListPointGPS)) {
        const bool krasovsky = r.GnssScaleFactor == 1;
        auto& P = *r.ListPointGPS;
        for (size_t i = 0; i < P.size(); ++i) {
            TPointGPS& p = P[i];
            const bool grid = i < hasGrid.size() && hasGrid[i]
                              && GeodeticFromGrid(p, r.GnssScaleFactor, r.GnssCentralMeridian, krasovsky, ctx.o.GnssDecimalsLatLon);
            // A point without grid coordinates, or whose conversion fails, gets its texts from the
            // angles it already holds.
            if (!grid) {
                p.SB = RadToDmsRtfText(p.B, ctx.o.GnssDecimalsLatLon);
                p.SL = RadToDmsRtfText(p.L, ctx.o.GnssDecimalsLatLon);
            }
            // Comes after the grid conversion so that X, Y and Z match the final B, L and H.
            gnss_report::BLHtoXYZ(p.B, p.L, p.H, p.X, p.Y, p.Z);
        }
    }
    SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
    r.GnssReferenceFactor = QStringLiteral("1");
}

QString FindCompassReport(TReaderContext& ctx, const QString& folder)
{
    if (folder.isEmpty() || IsFolderEmpty(folder))
        return {};
    QStringList names = QDir::cleanPath(ctx.files.folder()) == QDir::cleanPath(folder) ? ctx.files.names() : QStringList();
    // Also covers the case where ctx.files holds this folder but lists no names.
    if (names.isEmpty())
        FindFilesRecursive(names, folder, QStringLiteral("*.*"));
    for (const QString& n : names) {
        if (!IsHtmlReport(n))
            continue;
        const TReportLines L = LinesOf(ctx.files, n);
        // Pages of 100 lines or fewer are passed over, and the heading is looked for from the 81st
        // line on. The first page that has it wins.
        if (L.Count() <= 100)
            continue;
        for (int m = 80; m < L.Count(); ++m)
            if (L.columns(m) > 4 && wordsAt(L, m, {"BASELINE", "AND", "CORRECTION"}, 2) >= 0)
                return n;
    }
    return {};
}

void DocBSCOPM(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = FindCompassReport(ctx, ctx.o.Efolder.trimmed());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TReportLines L = LinesOf(ctx.files, file);
    const int N = L.Count();
    // Defaults that the head of the report may override. The three lists are created here too, so
    // they exist but stay empty when a section has no rows.
    r.GnssDatumName = QStringLiteral("VN-2000");
    r.GnssScaleFactor = 0.9999;
    r.GnssCentralMeridian = kMeridian105;
    r.GnssReferenceFactor.clear();
    r.ListB3T.emplace();
    r.ListPointGPS.emplace();
    r.ListB7.emplace();
    std::vector<bool> hasGrid;

    // The head: projection ratio, central meridian, the correction heading.
    int pos = 0;
    bool heading = false;
    // The value of each setting stands on the line before its label, so m - 1 is read; starting at
    // 30 keeps that index valid. The scan stops at the correction heading.
    for (int m = 30; N > 30 && m < N && !heading; ++m) {
        if (L.columns(m) <= 4)
            continue;
        const QString t = L.trimmed(m);
        const bool cellEnd = t.toUpper().endsWith(QLatin1String("/TD>"));
        if (cellEnd && wordsAt(L, m, {"PROJECTION", "RATIO"}) >= 0)
            r.GnssScaleFactor = numberOr0(L.col(m - 1, L.indexes(m - 1) - 2));
        if (cellEnd && wordsAt(L, m, {"CENTRAL", "MERIDIAN"}) >= 0) {
            const QString before = L.trimmed(m - 1);
            const int len = int(before.size());
            int start = 0, end = 0;
            if (len > 20)
                for (int p = len - 10; p >= 1; --p) {
                    const QChar c = before[p - 1];
                    if (c == QLatin1Char('<'))
                        end = p > 1 && before[p - 2] == QLatin1Char('E') ? p - 1 : p;
                    if (c == QLatin1Char('>')) {
                        start = p + 1;
                        break;
                    }
                }
            if (start > 0 && end > start) {
                const QString v = before.mid(start - 1, end - start);
                const int n = ColumnCount(v);
                // Seconds are optional. Example: 105 and 45 give 105.75 degrees, stored as about
                // 1.8457 radians.
                if (n >= 2) {
                    const int d = truncInt(numberOr0(GetStrColumn(v, 1))), mi = truncInt(numberOr0(GetStrColumn(v, 2)));
                    const double s = n >= 3 ? numberOr0(GetStrColumn(v, 3)) : 0;
                    r.GnssCentralMeridian = (d + mi / 60.0 + s / 3600.0) * kPi / 180.0;
                }
            }
        }
        if (wordsAt(L, m, {"BASELINE", "AND", "CORRECTION"}) >= 0) {
            heading = true;
            pos = m;
        }
    }

    // a: the header of the correction table.
    if (heading)
        for (int m = pos + 2; m + 2 < N; ++m) {
            const QString t = L.trimmed(m).toUpper();
            // The header's last words may be split, with RMS/RELATIVE ending the line, or stand
            // together just before the row's closing tag. Rows are searched from two lines further
            // on.
            if ((L.columns(m) > 4 && t.endsWith(QLatin1String("RMS/RELATIVE")))
                || (wordsAt(L, m, {"RMS/RELATIVE", "ERROR"}, 0) >= 0 && L.trimmed(m + 1).toUpper() == QLatin1String("</TR>"))) {
                pos = m + 2;
                break;
            }
        }
    // b: correction rows.
    {
        // The pair used by most sections: rows seen without the closing heading are reported
        // through truncated, while a section with no rows passes silently.
        bool rows = false, closed = false;
        // The margin of 21 lines keeps the look-ahead below, up to m + 12, inside the page.
        for (int m = pos; m + 21 < N; ++m) {
            if (L.columns(m) > 4 && wordsAt(L, m, {"TABLE", "OF", "T"}) >= 0) {
                pos = m;
                closed = true;
                break;
            }
            if (L.columnsDC(m) <= 4 || wordsAt(L, m, {"LEFT", "FONT"}, 0, true) < 0)
                continue;
            rows = true;
            TTridocanhB3T t;
            // The row's line ends with both station names: the first loses its last character, the
            // second everything from its first dot.
            t.T1 = backDC(L, m, 3);
            t.T1.chop(1);
            t.T2 = backDC(L, m, 2);
            const qsizetype dot = t.T2.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                t.T2.truncate(dot);
            auto v = [&](int k) { return strictNumber(file, m + k, cell(L, m + k)); };
            t.DX = v(1);
            t.DY = v(2);
            t.DZ = v(3);
            t.DS = v(4);
            t.Ms = v(5);
            t.Vx = v(8);
            t.Vy = v(9);
            t.Vz = v(10);
            t.Vs = v(11);
            t.Mst = v(12);
            r.ListB3T->push_back(t);
        }
        if (rows && !closed)
            truncated(file, QStringLiteral("Baseline and correction"));
    }
    // c: the free-adjustment heading.
    for (int m = pos; m + 9 < N; ++m)
        if (L.columns(m) > 4 && wordsAt(L, m, {"FREE", "ADJUSTMENT", "COORDINATE"}) >= 0) {
            pos = m;
            break;
        }
    // d: point rows.
    int dEnd = -1;
    {
        bool rows = false;
        for (int m = pos; m + 21 < N; ++m) {
            if (endsTable(L.trimmed(m))) {
                dEnd = m + 1;
                break;
            }
            if (L.columnsDC(m) <= 4 || wordsAt(L, m, {"CENTER", "FONT"}, 0, true) < 0)
                continue;
            rows = true;
            TPointGPS p;
            p.T1 = backDC(L, m, 2);
            // Latitude, longitude and height stand on every second line: m + 1, m + 3 and m + 5.
            p.B = strictAngle(file, L, m + 1);
            p.L = strictAngle(file, L, m + 3);
            p.H = strictNumber(file, m + 5, cell(L, m + 5));
            if (ctx.anomalyConversion)
                p.H = HeightInVn2000(ctx.o.ParameterSet, p.B, p.L, p.H);
            r.ListPointGPS->push_back(p);
            // One flag per point, pushed together with it so that the indexes agree.
            hasGrid.push_back(false);
        }
        if (rows && dEnd < 0)
            truncated(file, QStringLiteral("Free adjustment coordinate"));
    }
    // e: the 2D distance heading.
    if (dEnd >= 0)
        for (int m = dEnd; m + 21 < N; ++m)
            if (L.columns(m) >= 4 && wordsAt(L, m, {"2D", "ADJUSTMENT", "DISTANCE"}, 0) >= 0) {
                pos = m + 1;
                break;
            }
    // f: distance rows.
    {
        bool rows = false, closed = false;
        // Kept across rows, because the start station is printed only on the first row of its
        // group.
        QString from;
        for (int m = pos; m + 21 < N; ++m) {
            if (L.columns(m) >= 3 && wordsAt(L, m, {"2D", "COORDINATE"}, 0) >= 0) {
                pos = m + 1;
                closed = true;
                break;
            }
            // Rows whose name cell reads POINT are column headings.
            if (!centerRow(L, m) || upDC(L, m, L.indexesDC(m) - 2) == QLatin1String("POINT"))
                continue;
            rows = true;
            TTridocanhB7 s;
            int first = m + 1;
            // This tag on the line above opens a group: the start station is on m, the end station
            // on m + 1 and the values begin at m + 2. In other rows the end station is on m and
            // the values begin at m + 1.
            if (L.trimmed(m - 1).toUpper() == QLatin1String("<TR VALIGN=CENTER>")) {
                from = backDC(L, m, 2);
                s.T2 = backDC(L, m + 1, 2);
                first = m + 2;
            } else {
                s.T2 = backDC(L, m, 2);
            }
            s.T1 = from;
            // Order of the cells: first component, its error, second component, its error,
            // distance and its two error figures. A cell that is not a number counts as 0 here,
            // unlike the strict reading of the other tables.
            double v[7];
            for (int k = 0; k < 7; ++k)
                v[k] = numberOr0(cell(L, first + k));
            s.DS = v[4];
            s.Ms = v[5];
            s.Mstd = v[6];
            s.Pv = AzimuthText(gnss_report::AzimuthFromComponents(v[0], v[2]), ctx.o.GnssDecimalsAzimuth);
            s.Mpv = gnss_report::AzimuthErrorSeconds(v[0], v[2], v[1], v[3]);
            // The table is two-dimensional, so the height difference is marked missing rather than
            // zero.
            s.DH = s.Mdh = MissingValue;
            r.ListB7->push_back(s);
        }
        if (rows && !closed)
            truncated(file, QStringLiteral("2D adjustment distance"));
    }
    // g: grid coordinates.
    {
        bool rows = false, closed = false;
        int row = 0;
        for (int m = pos; m + 21 < N; ++m) {
            if (L.columns(m) >= 4 && wordsAt(L, m, {"HEIGHT", "FITTING", "COOR."}, 0) >= 0) {
                pos = m + 1;
                closed = true;
                break;
            }
            if (!centerRow(L, m))
                continue;
            rows = true;
            // The row counter advances even when no point is found, which keeps it in step with
            // the table.
            TPointGPS* p = PointForRow(r, row++, backDC(L, m, 2));
            if (!p)
                continue;
            p->Xf = strictNumber(file, m + 1, cell(L, m + 1));
            p->Yf = strictNumber(file, m + 3, cell(L, m + 3));
            // The pointer's distance from the start of the list is the point's index. The flag
            // makes FinishCompassPoints try the conversion from Xf and Yf.
            hasGrid[size_t(p - r.ListPointGPS->data())] = true;
            p->Mx = p->My = p->Mp = MissingValue;
            const QString ex = cell(L, m + 2), ey = cell(L, m + 4);
            // Asterisks in either error cell leave all three errors missing. Otherwise the point
            // error is the root of the sum of squares: 3 and 4 give 5.
            if (ex != QLatin1String("*****") && ey != QLatin1String("*****")) {
                p->Mx = strictNumber(file, m + 2, ex);
                p->My = strictNumber(file, m + 4, ey);
                p->Mp = std::sqrt(p->Mx * p->Mx + p->My * p->My);
            }
        }
        if (rows && !closed)
            truncated(file, QStringLiteral("2D coordinate"));
    }
    // h: heights.
    {
        bool rows = false, closed = false;
        int row = 0;
        // Two cells follow each name, so a shorter margin is enough here and rows near the end of
        // the page are still read.
        for (int m = pos; m + 3 < N; ++m) {
            if (L.trimmed(m).toUpper() == QLatin1String("</TABLE>")) {
                closed = true;
                break;
            }
            // Rows with more than 14 wide columns are not taken as height rows.
            if (!centerRow(L, m) || L.columnsDC(m) > 14)
                continue;
            rows = true;
            TPointGPS* p = PointForRow(r, row++, backDC(L, m, 2));
            if (!p)
                continue;
            const QString h = cell(L, m + 1), mh = cell(L, m + 2);
            // The height and its error are kept as printed beside their numeric values. An error
            // that is not a number becomes missing, while such a height becomes 0.
            p->sH = h;
            p->smH = mh;
            p->Htc = numberOr0(h);
            double v = 0;
            p->Mh = isNumber(mh, &v) ? v : MissingValue;
        }
        if (rows && !closed)
            truncated(file, QStringLiteral("Height fitting"));
    }
    FinishCompassPoints(ctx, r, hasGrid);
}

} // namespace gnss_import
