/*
 * Reads a GNSS processing report, held as lines split into columns, into the result tables. Both
 * entry points load it through reportOf, take the vectors with readVectors and finish with
 * sortAndNumber. The adjustment reader then walks the later sections with one line index that only
 * moves forward, so corrections, earth-centred positions, geodetic errors, grid parameters, sides,
 * grid coordinates and heights must come in that order. Points are created by the earth-centred
 * table, and later tables only fill in points already known by name. Geodetic positions and side
 * values are derived last, once the grid coordinates and the central meridian have been read.
 */
#include "gnss/import/reader_south.h"

#include "common/angles.h"
#include "common/plane_geometry.h"
#include "gnss/import/coord_system.h"
#include "gnss/import/reader_tbc.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/geodesy.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <cmath>

namespace gnss_import {

using gnss_report::isMissing;
using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointGPS;
using gnss_report::TTridocanhB1;
using gnss_report::TTridocanhB3T;
using gnss_report::TTridocanhB7;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

bool separator(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); }

// Shortens only the first doubled pair, so "GPS1--GPS2" becomes "GPS1-GPS2" and does not give a
// second name that starts with a separator.
void dropDoubledSeparator(QString& s)
{
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (separator(s[i]) && separator(s[i + 1])) {
            s.remove(i + 1, 1);
            return;
        }
}

double num(const TReportLines& L, int m, int k) { return numberOr0(L.col(m, k)); }

// True when line m has more than `more` columns and the words match exactly, case included, from
// column `from` on. With more = 3 and from = 1, the line needs at least four columns and the first
// word is compared with column 1.
bool reads(const TReportLines& L, int m, int more, int from, std::initializer_list<const char*> words)
{
    if (L.columns(m) <= more)
        return false;
    int k = from;
    for (const char* w : words)
        if (L.col(m, k++) != QLatin1String(w))
            return false;
    return true;
}

QString general(double v) { return platform::formatGeneral(v); }

// Returns the first point of that name, or null when the list is absent or has no such point. The
// pointer goes into the list's own storage, so it must not be kept across a push_back.
TPointGPS* pointNamed(TGnssResults& r, const QString& name)
{
    if (r.ListPointGPS)
        for (TPointGPS& p : *r.ListPointGPS)
            if (p.T1 == name)
                return &p;
    return nullptr;
}

// The vectors of both readers; returns the line after the vectors (the
// "REPEATE BASELINE REPORT" line), -1 when the report ends before it.
int readVectors(const TReaderContext& ctx, const TReportLines& L, TGnssResults& r)
{
    const int N = L.Count();
    int start = -1;
    for (int m = 0; m < N; ++m)
        if (L.trimmed(m).toUpper() == QLatin1String("VECTORS LIST")) {
            start = m;
            break;
        }
    // Without the heading ListB1 stays as it was; it is replaced only once the vectors section is
    // found.
    if (start <= 0)
        return -1;
    r.ListB1.emplace();
    int end = -1;
    // Stopping ten lines before the end keeps the look-ahead to m + 4 inside the report.
    for (int m = start + 1; m < N - 10; ++m) {
        if (L.trimmed(m).toUpper() == QLatin1String("REPEATE BASELINE REPORT")) {
            end = m;
            break;
        }
        if (L.columns(m) <= 2 || L.col(m, 1) != QLatin1String("Obs"))
            continue;
        TTridocanhB1 b;
        b.DH = MissingValue;
        GetNameDistane(L.col(m, 0), b.T1, b.T2, b.TT);
        // The solution is looked for in the four lines below the "Obs" line. If several "Fix" rows
        // qualify, the last one wins; if none does, the vector is still listed with its names.
        for (int k = m + 1; k <= m + 4; ++k) {
            if (L.columns(k) < 8 || L.col(k, 0) != QLatin1String("Fix"))
                continue;
            // Rows of more than nine columns carry two extra columns before the components, so DX,
            // DY, DZ and DS start at column 5 instead of 3.
            const bool wide = L.columns(k) > 9;
            b.Ratio = num(L, k, 1);
            b.Rms = num(L, k, 2);
            b.DX = num(L, k, wide ? 5 : 3);
            b.DY = num(L, k, wide ? 6 : 4);
            b.DZ = num(L, k, wide ? 7 : 5);
            b.DS = num(L, k, wide ? 8 : 6);
        }
        r.ListB1->push_back(b);
    }
    (void)ctx;
    return end;
}

// Numbers are given after the optional sort, so the labels follow the final order: the ninth row
// is "B09", the tenth "B10". Each shift key must be set before SortByShift runs.
void sortAndNumber(const TReaderContext& ctx, TGnssResults& r)
{
    if (!r.ListB1)
        return;
    auto& B1 = *r.ListB1;
    if (ctx.o.shiftColumn && ctx.o.sortByShift && !B1.empty()) {
        for (TTridocanhB1& b : B1)
            b.Id = ShiftKey(b.TT);
        SortByShift(B1);
    }
    for (size_t i = 0; i < B1.size(); ++i)
        B1[i].Kyhieu = (i + 1 < 10 ? QStringLiteral("B0") : QStringLiteral("B")) + QString::number(i + 1);
}

// A blank path or one that is not a file gives a report built on no lines; both callers stop when
// Count() is 0.
TReportLines reportOf(TReaderContext& ctx)
{
    const QString file = ctx.o.FileName.trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return TReportLines(nullptr, file);
    SetLogFileName(file);
    return TReportLines(ctx.files.load(file), file);
}

} // namespace

// Each side of the separator is a point name followed by a four-character label:
// "GPS11230-GPS21230" gives T1 "GPS1", Ca "1230" and T2 "GPS2". Every separator is tried and later
// ones overwrite earlier results, so a name with its own separator still works: "A-11230-B21230"
// ends with "A-1" and "B2". Outputs that no split fills keep their old values.
bool GetNameDistane(QString s, QString& T1, QString& T2, QString& Ca)
{
    if (s.size() <= 5)
        return false;
    dropDoubledSeparator(s);
    bool any = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!separator(s[i]))
            continue;
        const QString left = s.left(i), right = s.mid(i + 1);
        if (left.size() > 4) {
            Ca = left.right(4);
            T1 = left.chopped(4);
            any = true;
        }
        if (right.size() > 4) {
            T2 = right.chopped(4);
            any = true;
        }
    }
    return any;
}

// Here the names carry no label, so the text is cut at the first separator and whatever follows,
// further separators included, goes to T2.
bool GetNameDistane1(QString s, QString& T1, QString& T2)
{
    if (s.size() <= 2)
        return false;
    dropDoubledSeparator(s);
    for (qsizetype i = 0; i < s.size(); ++i)
        if (separator(s[i])) {
            T1 = s.left(i);
            T2 = s.mid(i + 1);
            return true;
        }
    return false;
}

// Looks for an X heading with "(m)" at a fixed offset, as in "X Corr(m)". With "(mm)" the closing
// bracket falls one place later, so the match fails and millimetres are returned, as they are for
// any line of 65 characters or fewer.
QString Getdonvi(const QString& line)
{
    if (line.size() > 65)
        for (qsizetype p = 0; p + 8 < line.size(); ++p)
            if (line[p] == QLatin1Char('X') && line[p + 2] == QLatin1Char('C') && line[p + 3] == QLatin1Char('o')
                && line[p + 6] == QLatin1Char('(') && line[p + 7] == QLatin1Char('m') && line[p + 8] == QLatin1Char(')'))
                return QStringLiteral("m");
    return QStringLiteral("mm");
}

void DocKLGPSSOUTH(TReaderContext& ctx, TGnssResults& r)
{
    const TReportLines L = reportOf(ctx);
    if (L.Count() == 0)
        return;
    readVectors(ctx, L, r);
    sortAndNumber(ctx, r);
}

void DocBSGPSSOUTH(TReaderContext& ctx, TGnssResults& r)
{
    const TReportLines L = reportOf(ctx);
    if (L.Count() == 0)
        return;
    // Starting values that hold when the report gives no usable scale or meridian. The meridian
    // default is not used to compute positions: that needs the `meridian` flag, set only when a
    // "B0" line is read.
    r.GnssDatumName = QStringLiteral("VN-2000");
    r.GnssReferenceFactor = QStringLiteral("1");
    r.GnssScaleFactor = 0.9999;
    r.GnssCentralMeridian = 105 * kDeg;
    const int N = L.Count();
    const int repeat = readVectors(ctx, L, r);
    bool points = false, meridian = false;
    if (repeat >= 0) {
        int m = repeat + 1;
        // Stopping at N - 2 keeps the heading line m + 1, read just below, inside the report.
        while (m < N - 2 && L.trimmed(m).toUpper() != QLatin1String("BASELINES AND ITS CORRECTION"))
            ++m;
        QString unit = QStringLiteral("mm");
        if (L.columns(m + 1) > 5 && L.col(m + 1, 0) == QLatin1String("Baseline") && L.col(m + 1, 1) == QLatin1String("Name"))
            unit = Getdonvi(L.trimmed(m + 1));
        // Divisor that brings the errors and corrections to metres: 12.5 in a millimetre report
        // becomes 0.0125. The unit found in this heading is applied to the later error tables as
        // well.
        const double scale = unit == QLatin1String("mm") ? 1000.0 : 1.0;
        r.ListB3T.emplace();
        // Adding two steps over the section title and its column heading to the first data row.
        for (m += 2; m < N - 2 && !reads(L, m, 3, 0, {"Accuracy", "of", "Wgs84coordinate"}); ++m) {
            if (L.columns(m) <= 9)
                continue;
            TTridocanhB3T c;
            QString ca;
            GetNameDistane(L.col(m, 0), c.T1, c.T2, ca);
            c.DX = num(L, m, 1);
            c.DY = num(L, m, 2);
            c.DZ = num(L, m, 3);
            c.Vx = num(L, m, 4) / scale;
            c.Vy = num(L, m, 5) / scale;
            c.Vz = num(L, m, 6) / scale;
            c.Mst = num(L, m, 8);
            c.DS = num(L, m, 9);
            // Reported length minus the length of the three components: 3, 4, 0 with a reported
            // 5.01 gives 0.01.
            c.Vs = c.DS - std::sqrt(c.DX * c.DX + c.DY * c.DY + c.DZ * c.DZ);
            // Mst is the denominator of the relative error, so 1000 m at 200000 gives 0.005 m.
            // Zero would divide by zero and is stored as missing.
            c.Ms = c.Mst != 0 ? c.DS / c.Mst : MissingValue;
            r.ListB3T->push_back(c);
        }
        // Earth-centred table.
        int h = m + 1;
        // The coordinate headings may start at column 1 or 2, since the table can have an extra
        // column after the ID.
        while (h < N - 2
               && !(L.columns(h) > 7 && L.col(h, 0) == QLatin1String("ID")
                    && (reads(L, h, 7, 2, {"X", "Y", "Z"}) || reads(L, h, 7, 1, {"X", "Y", "Z"}))))
            ++h;
        r.ListPointGPS.emplace();
        int notEarthCentred = 0;
        for (m = h + 1; m < N - 2 && !(reads(L, m, 9, 0, {"ID"}) && reads(L, m, 9, 2, {"B", "L", "H"})); ++m) {
            // A heading after the rows begins the next table (the geodetic
            // one, however its columns are headed): its rows are no X, Y, Z.
            if (!r.ListPointGPS->empty() && L.columns(m) > 7 && L.col(m, 0) == QLatin1String("ID"))
                break;
            if (L.columns(m) <= 7 || L.col(m, 0) == QLatin1String("ID") || L.col(m, 2) == QLatin1String("B")
                || L.col(m, 3) == QLatin1String("L") || L.col(m, 4) == QLatin1String("H"))
                continue;
            TPointGPS p;
            p.Xf = p.Yf = MissingValue; // until the grid table gives them
            p.T1 = L.col(m, 0);
            // A "Fix" mark in column 1 pushes the coordinates one column to the right.
            const int k = L.col(m, 1) == QLatin1String("Fix") ? 2 : 1;
            p.X = num(L, m, k);
            p.Y = num(L, m, k + 1);
            p.Z = num(L, m, k + 2);
            if (!gnss_report::EarthCentredPosition(p.X, p.Y, p.Z)) {
                ++notEarthCentred;
                continue;
            }
            // The first row of a name is kept and repeats are dropped, so names stay unique and
            // pointNamed is unambiguous.
            if (!pointNamed(r, p.T1))
                r.ListPointGPS->push_back(p);
        }
        if (notEarthCentred > 0)
            r.LeftOut << QStringLiteral("Bảng tọa độ vuông góc không gian (X, Y, Z) của báo cáo: %1 dòng không phải tọa độ vuông góc "
                                        "không gian, không đọc.")
                             .arg(notEarthCentred);
        // Geodetic table: height errors.
        for (++m; m < N - 2 && !reads(L, m, 2, 0, {"Current", "Coordinate", "System"}); ++m)
            if (L.columns(m) > 7)
                if (TPointGPS* p = pointNamed(r, L.col(m, 0)))
                    p->Mh = num(L, m, L.col(m, 1) == QLatin1String("Fix") ? 7 : 6) / scale;
        // Coordinate system.
        for (++m; m < N && !reads(L, m, 2, 0, {"Baseline", "Name", "XCorrection"}); ++m) {
            if (L.columns(m) > 1 && L.col(m, 0) == QLatin1String("M0")) {
                double k0 = 0;
                // A scale outside 0.5 to 1.5, or text that is not a number, leaves the 0.9999 set
                // above.
                if (isNumber(L.col(m, 1), &k0) && k0 > 0.5 && k0 < 1.5)
                    r.GnssScaleFactor = k0;
            }
            if (L.columns(m) > 3 && L.col(m, 0) == QLatin1String("B0")) {
                QString last = L.last(m).trimmed();
                const qsizetype e = last.indexOf(QLatin1Char('E'));
                double packed = 0;
                // The value is degrees with minutes and seconds as decimals. "105.45E" loses its E
                // and becomes 1054500, that is 105 degrees 45 minutes, not 105.45 degrees.
                if (e >= 0 && isNumber(last.remove(e, 1), &packed) && std::fabs(packed) < 360) {
                    r.GnssCentralMeridian = PackedDmsToRad(packed * 10000);
                    meridian = true;
                }
            }
        }
        // Adjusted sides.
        r.ListB7.emplace();
        bool ended = false;
        // Only the end names are taken here; lengths, azimuths and errors are computed from the
        // grid coordinates at the end.
        for (++m; m < N; ++m) {
            if (reads(L, m, 4, 0, {"Accuracy", "of", "Coordinate"}) || reads(L, m, 4, 0, {"Mean", "square", "error"})) {
                if (L.col(m, 0) == QLatin1String("Mean"))
                    r.GnssReferenceFactor = L.col(m, 4);
                ended = true;
                break;
            }
            if (L.columns(m) > 3) {
                TTridocanhB7 s;
                GetNameDistane1(L.col(m, 0), s.T1, s.T2);
                r.ListB7->push_back(s);
            }
        }
        // Without the line that closes the sides table the index is already at the end of the
        // report, so the grid and height tables are not looked for.
        if (ended) {
            int g = m + 1;
            while (g < N && !reads(L, g, 4, 0, {"ID", "Xcoordinate", "Ycoordinate"}))
                ++g;
            for (m = g + 1; m < N && !reads(L, m, 3, 1, {"Reference", "Altitude", "Calculation"}); ++m)
                if (L.columns(m) > 5)
                    if (TPointGPS* p = pointNamed(r, L.col(m, 0))) {
                        p->Xf = num(L, m, 1);
                        p->Yf = num(L, m, 2);
                        p->Mp = num(L, m, 3) / scale;
                        p->Mx = num(L, m, 4) / scale;
                        p->My = num(L, m, 5) / scale;
                    }
            int t = m + 1;
            while (t < N
                   && !(L.columns(t) > 7 && L.col(t, 0) == QLatin1String("ID") && L.col(t, 1) == QLatin1String("coordinate")
                        && L.col(t, 3) == QLatin1String("coordinate") && L.col(t, 5) == QLatin1String("Altitude")))
                ++t;
            for (m = t + 1; m < N; ++m) {
                const int n = L.columns(m);
                if ((n == 3 || n == 4) && L.col(m, 1) == QLatin1String("Reference") && L.col(m, 2) == QLatin1String("Result"))
                    break;
                if (n <= 4 || !r.ListPointGPS)
                    continue;
                for (TPointGPS& p : *r.ListPointGPS) {
                    if (p.T1 != L.col(m, 0))
                        continue;
                    p.Htc = num(L, m, 3);
                    // The columns are counted from the end because the row length varies. A star
                    // means no error was given, and it is stored as missing so that it does not
                    // pass for an error of zero.
                    if (L.col(m, n - 2) == QLatin1String("*"))
                        p.Mh = MissingValue;
                    if (L.col(m, n - 4) == QLatin1String("*") || L.col(m, n - 3) == QLatin1String("*"))
                        p.Mx = p.My = p.Mp = MissingValue;
                }
            }
        }
        // True only after every list used below has been created, so the code past the early
        // return can dereference ListPointGPS and ListB7 without testing them.
        points = r.ListPointGPS && !r.ListPointGPS->empty();
    }
    sortAndNumber(ctx, r);
    if (!points)
        return;
    if (!meridian) {
        // Geodetic positions from the grid need its meridian: none are made.
        r.LeftOut << QStringLiteral("Không tìm thấy kinh tuyến trục của báo cáo (dòng \"B0\" sau \"Current Coordinate System\"): "
                                    "không tính tọa độ trắc địa và tọa độ vuông góc không gian VN-2000 của các điểm.");
        // The X, Y, Z read from the report are cleared because they are not in the target system
        // and cannot be converted here. Heights do not depend on the meridian, so their texts are
        // still made.
        for (TPointGPS& p : *r.ListPointGPS) {
            p.X = p.Y = p.Z = MissingValue;
            p.sH = isMissing(p.Htc) ? QString() : general(p.Htc);
            p.smH = isMissing(p.Mh) ? QString() : general(p.Mh);
        }
        r.GnssMeridianText = QStringLiteral("?");
        r.GnssZoneText.clear();
    }
    const bool wgs = r.GnssScaleFactor != 1;
    for (TPointGPS& p : *r.ListPointGPS) {
        // A point without a grid position gets nothing derived from one.
        if (!meridian || !GeodeticFromGrid(p, r.GnssScaleFactor, r.GnssCentralMeridian, !wgs, ctx.o.GnssDecimalsLatLon))
            continue;
        double X, Y, Z, b, l, hh = 0;
        // The order matters: the report's X, Y, Z are converted first, only to obtain the
        // ellipsoidal height. Then they are overwritten with values built from the grid's B and L
        // and that height, while the converted b and l are dropped. A height that is not finite
        // becomes 0.
        gnss_report::XYZWGS84toXYZVN2000(ctx.o.ParameterSet, p.X, p.Y, p.Z, X, Y, Z);
        gnss_report::XYZtoBLH(X, Y, Z, b, l, hh);
        p.H = std::isfinite(hh) ? hh : 0;
        gnss_report::BLHtoXYZ(p.B, p.L, p.H, p.X, p.Y, p.Z);
        p.sH = isMissing(p.Htc) ? QString() : general(p.Htc);
        p.smH = isMissing(p.Mh) ? QString() : general(p.Mh);
    }
    if (meridian)
        SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
    for (TTridocanhB7& s : *r.ListB7) {
        const TPointGPS *a = nullptr, *b = nullptr;
        for (const TPointGPS& q : *r.ListPointGPS) {
            if (!a && q.T1 == s.T1)
                a = &q;
            if (!b && q.T1 == s.T2)
                b = &q;
        }
        // A side with an unknown end, or an end without a grid position, keeps just its names.
        if (!a || !b || isMissing(a->Xf) || isMissing(b->Xf))
            continue;
        s.DS = PlaneDistance(a->Xf, a->Yf, b->Xf, b->Yf);
        QString d, mi, se;
        RadToDmsTexts(Azimuth(a->Xf, a->Yf, b->Xf, b->Yf), ctx.o.GnssDecimalsAzimuth, &d, &mi, &se);
        s.Pv = d + QLatin1Char(' ') + mi + QLatin1Char(' ') + se;
        // The difference runs from the first named point to the second, so it is positive when the
        // second is higher.
        s.DH = (isMissing(a->Htc) || isMissing(b->Htc)) ? MissingValue : b->Htc - a->Htc;
        // One end with an error is enough, the other counting as zero; only when both lack it are
        // the side's errors missing. Errors of 0.003 and 0.004 in X give mX 0.005; with mY 0.012,
        // Ms is 0.013, and a 1300 m side gets the denominator 100000.
        if (!isMissing(a->Mx) || !isMissing(b->Mx)) {
            auto z = [](double v) { return isMissing(v) ? 0.0 : v; };
            const double mX = std::hypot(z(a->Mx), z(b->Mx)), mY = std::hypot(z(a->My), z(b->My));
            s.Ms = std::hypot(mX, mY);
            s.Mstd = s.Ms != 0 ? s.DS / s.Ms : MissingValue;
            s.Mpv = gnss_report::AzimuthErrorSeconds(b->Xf - a->Xf, b->Yf - a->Yf, mX, mY);
        } else
            s.Ms = s.Mstd = s.Mpv = MissingValue;
        // The same rule for heights: the two ends combine as a root sum of squares, and the result
        // is missing only if both are.
        s.Mdh = (!isMissing(a->Mh) || !isMissing(b->Mh))
                    ? std::hypot(isMissing(a->Mh) ? 0.0 : a->Mh, isMissing(b->Mh) ? 0.0 : b->Mh)
                    : MissingValue;
        s.smH = isMissing(s.Mdh) ? QString() : general(s.Mdh);
        s.sH = isMissing(s.DH) ? QString() : general(s.DH);
    }
}

} // namespace gnss_import
