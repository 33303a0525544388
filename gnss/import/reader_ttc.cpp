/*
 * Reads HTML reports of baseline processing and network adjustment by finding known words in fixed
 * columns, then reading cells at fixed line offsets from them. The finders pick a report by its
 * title words, and DocKLBSTTC makes three passes that fill the lists of TGnssResults. Baseline
 * quality from the first pass decides whether the 2D report is read at all and which of its
 * baselines are listed; the 3D pass does not depend on it. Inside the 3D report the input
 * baselines, adjusted baselines and numbered sections are searched in sequence, and later steps
 * join to earlier ones by station name.
 */
#include "gnss/import/reader_ttc.h"

#include "common/angles.h"
#include "gnss/import/coord_system.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/geodesy.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace gnss_import {

using gnss_report::isMissing;
using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointGPS;
using gnss_report::TTridocanhB1;
using gnss_report::TTridocanhB3T;
using gnss_report::TTridocanhB7;

namespace {

QString up(const QString& s) { return s.toUpper(); }

// A table row starts where a line ends in "A>" and the next line is just "</TD>". Callers read the
// cells of the row at offsets from that line, so k must be the link line itself.
bool rowHead(const TReportLines& L, int k)
{
    const QString t = L.trimmed(k);
    return t.endsWith(QLatin1String("A>"), Qt::CaseInsensitive) && up(L.trimmed(k + 1)) == QLatin1String("</TD>");
}

// Cuts at the last "<", so "P01</A>" gives "P01". Text without a tag comes back whole.
QString linkName(const QString& line)
{
    const QString t = line.trimmed();
    const qsizetype lt = t.lastIndexOf(QLatin1Char('<'));
    return lt < 0 ? t : t.left(lt);
}

// Splits at the last dash, so "A-1-B2</A>" gives "A-1" and "B2": a dash may stand in the first
// name but not in the second. Without a dash both names are empty; without a "<" after the dash
// only the second is.
void stationPair(const QString& line, QString& from, QString& to)
{
    const QString t = line.trimmed();
    const qsizetype dash = t.lastIndexOf(QLatin1Char('-'));
    const qsizetype lt = t.lastIndexOf(QLatin1Char('<'));
    from = dash < 0 ? QString() : t.left(dash);
    to = dash < 0 || lt <= dash ? QString() : t.mid(dash + 1, lt - dash - 1);
}

// Reads column 4 and always drops its last character as the unit, so "123.456m" gives 123.456. A
// short line or a text that is not a number gives nullopt, which callers use to skip the row.
std::optional<double> cellValue(const TReportLines& L, int k)
{
    if (L.columns(k) <= 4)
        return std::nullopt;
    double v = 0;
    if (!isNumber(L.col(k, 4).chopped(std::min<qsizetype>(1, L.col(k, 4).size())), &v))
        return std::nullopt;
    return v;
}

// Drops a two-character unit and divides by 1000, so "12mm" gives 0.012. Nullopt means unreadable,
// which is different from an error of zero; the fixed-point test relies on that.
std::optional<double> errorCell(const TReportLines& L, int k)
{
    if (L.columns(k) <= 4)
        return std::nullopt;
    const QString c = L.col(k, 4);
    double v = 0;
    if (c.size() < 2 || !isNumber(c.chopped(2), &v))
        return std::nullopt;
    return v / 1000.0;
}

// The column count must match exactly as well as the two words, which keeps other lines that
// mention the same words from passing as the heading.
bool heading(const TReportLines& L, int m, int count, int c1, const char* w1, int c2, const char* w2)
{
    return L.columns(m) == count && up(L.col(m, c1)) == QLatin1String(w1) && up(L.col(m, c2)) == QLatin1String(w2);
}

bool section(const TReportLines& L, int m, int count, const char* number)
{
    return L.columns(m) == count && L.col(m, 5) == QLatin1String(number) && up(L.col(m, 6)) == QLatin1String("NBSPADJUSTED")
           && up(L.col(m, 7)) == QLatin1String("POINTS");
}

// Marks the end of an input baseline block; its names and components are read backwards from this
// line.
bool doubleDiff(const TReportLines& L, int m)
{
    return L.columns(m) == 10 && up(L.col(m, 4)) == QLatin1String("DOUBLE") && up(L.col(m, 5)) == QLatin1String("DIFF.");
}

// Components in the order X, Y, Z, for the direction from "from" to "to". They change sign when
// the pair is read the other way round.
struct Input {
    QString from, to;
    double d[3];
};

// The input baselines of a report: the pair 8 lines above a DOUBLE DIFF.
// line and its three components 6, 4 and 2 lines above it.
std::vector<Input> inputBaselines(const TReportLines& L, int start, int stop)
{
    std::vector<Input> list;
    for (int k = start; k < stop; ++k) {
        if (!doubleDiff(L, k))
            continue;
        Input in;
        stationPair(L.line(k - 8), in.from, in.to);
        const auto x = cellValue(L, k - 6), y = cellValue(L, k - 4), z = cellValue(L, k - 2);
        // One unreadable component drops the whole baseline.
        if (!x || !y || !z)
            continue;
        in.d[0] = *x;
        in.d[1] = *y;
        in.d[2] = *z;
        list.push_back(in);
    }
    return list;
}

// Gives an exclusive end for row loops. With no closing tag it returns Count(), and from ==
// Count() makes the caller's loop empty, which is how a heading not found is passed on.
int tableEnd(const TReportLines& L, int from)
{
    for (int m = from; m < L.Count(); ++m)
        if (up(L.trimmed(m)) == QLatin1String("</TABLE>"))
            return m;
    return L.Count();
}

// Runs f so that a Failure names the file being read. One whose message already starts with the
// read-failure text goes on unchanged and keeps its detail; others are replaced by that text.
// Abort has its own handler first, so it is not turned into a read failure.
template <class F>
void guarded(const QString& file, F f)
{
    try {
        f();
    } catch (const platform::Abort&) {
        throw;
    } catch (const platform::Failure& e) {
        if (e.message().startsWith(readFailure(file)))
            throw;
        platform::fail(readFailure(file));
    }
}

} // namespace

QString FindTTCPostprocessingReport(TReaderContext& ctx)
{
    for (const QString& name : ctx.files.names()) {
        if (!IsHtmlReport(name))
            continue;
        const TReportLines L = LinesOf(ctx.files, name);
        for (int m = 20; m < L.Count(); ++m) {
            const int n = L.columns(m);
            if (n <= 2)
                continue;
            for (int c = 0; c < n; ++c)
                if (up(L.col(m, c)) == QLatin1String("POSTPROCESSING") && up(L.col(m, c + 1)) == QLatin1String("REPORT"))
                    return name;
        }
    }
    return {};
}

// The report text is upper-cased before the comparison but word is not, so word must be passed in
// upper case, as in "2D".
QString FindTTCAdjustmentReport(TReaderContext& ctx, const QString& word)
{
    for (const QString& name : ctx.files.names()) {
        if (!IsHtmlReport(name))
            continue;
        const TReportLines L = LinesOf(ctx.files, name);
        for (int m = 0; m < L.Count(); ++m) {
            const int n = L.columns(m);
            if (n <= 3)
                continue;
            for (int c = 0; c + 2 <= n; ++c)
                if (up(L.col(m, c)) == word && up(L.col(m, c + 1)) == QLatin1String("NETWORK") && up(L.col(m, c + 2)) == QLatin1String("ADJUSTMENT"))
                    return name;
        }
    }
    return {};
}

// A list is created only once its source is found, so an unset list differs from an empty one:
// ListB1 and ListB7 need the 2D report, ListB3T the 3D report, ListPointGPS section 10.
void DocKLBSTTC(TReaderContext& ctx, TGnssResults& r)
{
    const int az = ctx.o.GnssDecimalsAzimuth, latDec = ctx.o.GnssDecimalsLatLon;
    // Pass 1: the quality of each baseline.
    struct Quality {
        QString from, to;
        double rms, ratio, pdop;
    };
    std::vector<Quality> quality;
    const QString post = FindTTCPostprocessingReport(ctx);
    if (!post.isEmpty()) {
        const TReportLines L = LinesOf(ctx.files, post);
        guarded(post, [&] {
            for (int m = 0; m < L.Count(); ++m) {
                // A baseline title splits into first station, "-", second station and "/A>".
                if (!(L.columnsDC(m) == 4 && L.colDC(m, 1) == QLatin1String("-") && up(L.colDC(m, 3)) == QLatin1String("/A>")))
                    continue;
                const QString from = L.colDC(m, 0), to = L.colDC(m, 2);
                for (int k = m + 1; k < L.Count(); ++k) {
                    const int n = L.columns(k);
                    if (n <= 11 || up(L.col(k, 4)) != QLatin1String("RATIO"))
                        continue;
                    // Ratio and RMS must both be numbers or the baseline is dropped. PDOP is
                    // optional and stays 0; it is seen only if it stands before RMS, where the
                    // scan of the line ends. An RMS of 7.3 is stored as 0.0073.
                    double ratio = 0, pdop = 0, rms = 0;
                    const bool haveRatio = isNumber(L.col(k, 5), &ratio);
                    bool haveRms = false;
                    for (int c = 5; c < n; ++c) {
                        if (up(L.col(k, c)) == QLatin1String("PDOP"))
                            isNumber(L.col(k, c + 1), &pdop);
                        if (up(L.col(k, c)) == QLatin1String("RMS")) {
                            haveRms = isNumber(L.col(k, c + 1), &rms);
                            break;
                        }
                    }
                    // The report gives the RMS in millimetres.
                    if (haveRatio && haveRms)
                        quality.push_back({from, to, platform::parseDoubleOr(platform::formatShortest(rms / 1000)), ratio, pdop});
                    // Continues the outer scan after the line just used.
                    m = k;
                    break;
                }
            }
        });
    }
    // Pass 2: the 2D adjustment.
    const QString report2 = quality.empty() ? QString() : FindTTCAdjustmentReport(ctx, QStringLiteral("2D"));
    if (!report2.isEmpty()) {
        const TReportLines L = LinesOf(ctx.files, report2);
        const int C = L.Count();
        guarded(report2, [&] {
            // Created before the headings are checked, so a 2D report without them leaves both
            // lists empty rather than unset.
            r.ListB1.emplace();
            r.ListB7.emplace();
            int input = -1;
            for (int m = 0; m < C; ++m)
                if (heading(L, m, 8, 7, "BASELINES", 8, "INPUT")) {
                    input = m;
                    break;
                }
            // Covers a missing heading (-1) and also keeps the line index k - 8 below from going
            // negative.
            if (input <= 10)
                return;
            int adjusted = -1;
            for (int k = input; k < C - 22; ++k) {
                if (heading(L, k, 8, 7, "GPS", 8, "BASELINES")) {
                    adjusted = k;
                    break;
                }
                if (!doubleDiff(L, k))
                    continue;
                QString from, to;
                stationPair(L.line(k - 8), from, to);
                const auto x = cellValue(L, k - 6), y = cellValue(L, k - 4), z = cellValue(L, k - 2);
                if (!x || !y || !z)
                    continue;
                // Quality is matched by station names in either direction and without regard to
                // case. Names and components come from the 2D report, so a reversed match needs no
                // sign change. A baseline without quality is not listed.
                for (const Quality& q : quality)
                    if ((up(q.from) == up(from) && up(q.to) == up(to)) || (up(q.from) == up(to) && up(q.to) == up(from))) {
                        TTridocanhB1 b;
                        b.Kyhieu = QStringLiteral("B") + QString::number(r.ListB1->size() + 1);
                        b.T1 = from;
                        b.T2 = to;
                        b.DX = *x;
                        b.DY = *y;
                        b.DZ = *z;
                        b.DH = MissingValue;
                        b.Rms = q.rms;
                        b.Ratio = q.ratio;
                        b.Pdop = q.pdop;
                        r.ListB1->push_back(b);
                        break;
                    }
            }
            if (adjusted < 0)
                return;
            // The limit of C - 10 keeps the furthest cell read, k + 7, inside the report.
            const int end = std::min(tableEnd(L, adjusted), C - 10);
            for (int k = adjusted; k < end; ++k) {
                if (!rowHead(L, k))
                    continue;
                TTridocanhB7 s;
                stationPair(L.line(k), s.T1, s.T2);
                // Each error stands on the line after its component. A missing component drops the
                // row, while a missing error counts as 0.
                const auto dX = cellValue(L, k + 3), mX = errorCell(L, k + 4), dY = cellValue(L, k + 6), mY = errorCell(L, k + 7);
                if (!dX || !dY)
                    continue;
                s.DS = std::hypot(*dX, *dY);
                s.Ms = gnss_report::Hypotenuse(mX.value_or(0), mY.value_or(0));
                // Denominator of the relative error: 1500 with an error of 0.003 gives 500000. A
                // zero error would divide by zero, so the value is marked missing.
                s.Mstd = s.Ms != 0 ? std::round(s.DS / s.Ms) : MissingValue;
                QString d, mi, se;
                RadToDmsTexts(gnss_report::AzimuthFromComponents(*dX, *dY), az, &d, &mi, &se);
                s.Pv = d + QLatin1Char(' ') + mi + QLatin1Char(' ') + se;
                s.Mpv = gnss_report::AzimuthErrorSeconds(*dX, *dY, mX.value_or(0), mY.value_or(0));
                s.DH = s.Mdh = MissingValue;
                r.ListB7->push_back(s);
            }
        });
    }
    // Pass 3: the 3D adjustment.
    const QString report3 = FindTTCAdjustmentReport(ctx, QStringLiteral("3D"));
    if (report3.isEmpty())
        return;
    const TReportLines L = LinesOf(ctx.files, report3);
    const int C = L.Count();
    guarded(report3, [&] {
        r.ListB3T.emplace();
        int inputLine = -1;
        for (int m = 0; m < C; ++m) {
            if (heading(L, m, 12, 6, "NBSPBASELINES", 7, "INPUT")) {
                inputLine = m;
                break;
            }
            // The scan goes right to left from columns - 12, so c + 8 stays in range. The break
            // leaves only the column loop, so a later matching line above the INPUT heading
            // overwrites the value.
            if (m > 76 && L.line(m).size() > 800)
                for (int c = L.columns(m) - 12; c >= 1; --c)
                    if (up(L.col(m, c)) == QLatin1String("STANDARD") && up(L.col(m, c + 1)) == QLatin1String("ERROR")
                        && up(L.col(m, c + 4)) == QLatin1String("WEIGHT")) {
                        r.GnssReferenceFactor = L.col(m, c + 8);
                        break;
                    }
        }
        int adjusted = -1;
        for (int m = std::max(0, inputLine); m < C; ++m)
            if (heading(L, m, 12, 6, "NBSPADJUSTED", 7, "BASELINES")) {
                adjusted = m;
                break;
            }
        const std::vector<Input> inputs = inputLine >= 11 ? inputBaselines(L, 0, std::min(C - 22, adjusted < 0 ? C : adjusted)) : std::vector<Input>{};
        int from = adjusted < 0 ? C : adjusted;
        for (int k = from, end = tableEnd(L, from); k < end; ++k) {
            if (!rowHead(L, k))
                continue;
            QString a, b;
            stationPair(L.line(k), a, b);
            const auto dx = cellValue(L, k + 2), mx = errorCell(L, k + 3), dy = cellValue(L, k + 4), my = errorCell(L, k + 5);
            const auto dz = cellValue(L, k + 6), mz = errorCell(L, k + 7);
            if (!dx || !dy || !dz)
                continue;
            // An adjusted baseline is listed only if an input baseline joins the same two
            // stations.
            for (const Input& in : inputs) {
                const bool same = up(in.from) == up(a) && up(in.to) == up(b), reverse = up(in.from) == up(b) && up(in.to) == up(a);
                if (!same && !reverse)
                    continue;
                // Turns the input into the adjusted direction. If A-B was input with DX 10 and B-A
                // is adjusted to -9.998, Vx is -9.998 + 10 = 0.002. Vs compares lengths and needs
                // no sign.
                const double sign = same ? 1 : -1;
                TTridocanhB3T c;
                c.T1 = a;
                c.T2 = b;
                c.DX = *dx;
                c.DY = *dy;
                c.DZ = *dz;
                c.DS = std::sqrt(c.DX * c.DX + c.DY * c.DY + c.DZ * c.DZ);
                c.Vx = c.DX - sign * in.d[0];
                c.Vy = c.DY - sign * in.d[1];
                c.Vz = c.DZ - sign * in.d[2];
                c.Vs = c.DS - std::sqrt(in.d[0] * in.d[0] + in.d[1] * in.d[1] + in.d[2] * in.d[2]);
                c.Ms = std::sqrt(mx.value_or(0) * mx.value_or(0) + my.value_or(0) * my.value_or(0) + mz.value_or(0) * mz.value_or(0));
                c.Mst = c.Ms != 0 ? std::round(c.DS / c.Ms) : MissingValue;
                r.ListB3T->push_back(c);
                break;
            }
        }
        // Section 6: earth-centred points, their heights on VN-2000.
        struct Height {
            QString name;
            double H;
        };
        std::vector<Height> heights;
        QString firstName;
        double firstB = 0, firstL = 0;
        int s6 = -1;
        for (int m = std::max(0, from); m < C; ++m)
            if (section(L, m, 13, "6.")) {
                s6 = m;
                break;
            }
        if (s6 >= 0)
            for (int k = s6, end = tableEnd(L, s6); k < end; ++k) {
                if (!rowHead(L, k))
                    continue;
                const auto X = cellValue(L, k + 2), Y = cellValue(L, k + 3), Z = cellValue(L, k + 4);
                if (!X || !Y || !Z)
                    continue;
                double x, y, z, B, Lo, H;
                // The datum change must come before the conversion to B, L, H, so that the height
                // refers to the VN-2000 ellipsoid.
                gnss_report::XYZWGS84toXYZVN2000(ctx.o.ParameterSet, *X, *Y, *Z, x, y, z);
                gnss_report::XYZtoBLH(x, y, z, B, Lo, H);
                heights.push_back({linkName(L.line(k)).trimmed().toUpper(), H});
                // The first readable point is kept as the reference for finding the projection
                // once its grid coordinates turn up in section 10.
                if (firstName.isEmpty()) {
                    firstName = linkName(L.line(k)).trimmed().toUpper();
                    firstB = B;
                    firstL = Lo;
                }
            }
        // Section 9: fixed points.
        QStringList fixedPlane, fixedHeight;
        int s9 = -1;
        for (int m = std::max(0, s6); m < C; ++m)
            if (section(L, m, 14, "9.")) {
                s9 = m;
                break;
            }
        if (s9 >= 0)
            for (int k = s9, end = tableEnd(L, s9); k < end; ++k) {
                if (!rowHead(L, k))
                    continue;
                const QString name = linkName(L.line(k)).trimmed().toUpper();
                // An error of exactly zero marks a fixed point. The cell needs more than four
                // characters, so "0.0mm" counts and "0mm" does not; an unreadable error is nullopt
                // and never equals 0.0.
                if (L.col(k + 5, 4).size() > 4 && errorCell(L, k + 5) == 0.0)
                    fixedPlane << name;
                if (L.col(k + 7, 4).size() > 4 && errorCell(L, k + 7) == 0.0)
                    fixedHeight << name;
            }
        // Section 10: grid coordinates.
        int s10 = -1;
        for (int m = std::max(0, s9); m < C; ++m)
            if (section(L, m, 14, "10.")) {
                s10 = m;
                break;
            }
        if (s10 < 0)
            return;
        r.ListPointGPS.emplace();
        for (int k = s10, end = tableEnd(L, s10); k < end; ++k) {
            if (!rowHead(L, k))
                continue;
            const QString name = linkName(L.line(k)).trimmed();
            // Drops the unit like cellValue but keeps the text, because the height is also stored
            // as printed.
            auto text = [&](int i) { return L.columns(i) > 4 ? L.col(i, 4).chopped(std::min<qsizetype>(1, L.col(i, 4).size())).trimmed() : QString(); };
            const QString north = text(k + 2), east = text(k + 4), height = text(k + 6);
            if (north.isEmpty() || east.isEmpty())
                continue;
            TPointGPS p;
            p.T1 = name;
            p.Xf = strictNumber(report3, k + 2, north);
            p.Yf = strictNumber(report3, k + 4, east);
            // Compares the grid and geodetic positions of one point to find the central meridian.
            // That point may stand in any row, so the geodetic conversion of the points waits for
            // a second loop after this one.
            if (name.toUpper() == firstName) {
                bool notMatched = false;
                r.GnssCentralMeridian = DetectProjection(r, r.GnssScaleFactor, notMatched, p.Xf, p.Yf, firstB, firstL);
                SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
            }
            double v = 0;
            // A height that is not a number becomes 0 here, while sH still holds its text.
            p.Htc = isNumber(height, &v) ? v : 0;
            p.sH = height;
            const QString heightErr = L.columns(k + 7) > 4 ? L.col(k + 7, 4).trimmed() : QString();
            p.smH = heightErr;
            p.Mx = p.My = p.Mp = p.Mh = MissingValue;
            const bool plane = fixedPlane.contains(name.toUpper()), vertical = fixedHeight.contains(name.toUpper());
            // A point fixed in plane keeps its errors marked missing. Otherwise Mp needs both
            // components: 0.003 and 0.004 give 0.005.
            if (!plane) {
                if (const auto mx = errorCell(L, k + 3))
                    p.Mx = *mx;
                if (const auto my = errorCell(L, k + 5))
                    p.My = *my;
                if (!isMissing(p.Mx) && !isMissing(p.My))
                    p.Mp = std::hypot(p.Mx, p.My);
            }
            // The word replaces the printed error text, and Mh stays missing.
            if (vertical)
                p.smH = QStringLiteral("FIXED");
            else if (const auto mh = errorCell(L, k + 7))
                p.Mh = *mh;
            r.ListPointGPS->push_back(p);
        }
        const bool wgs = r.GnssScaleFactor != 1;
        // Joins the points to the section 6 heights by trimmed, upper-cased name. H comes from
        // there and not from the section 10 height, which stays in Htc. B and L must be ready
        // before BLHtoXYZ, so a failed grid conversion leaves H and X, Y, Z untouched.
        for (TPointGPS& p : *r.ListPointGPS)
            for (const Height& h : heights)
                if (h.name == p.T1.trimmed().toUpper()) {
                    if (!GeodeticFromGrid(p, r.GnssScaleFactor, r.GnssCentralMeridian, !wgs, latDec))
                        break;
                    p.H = h.H;
                    gnss_report::BLHtoXYZ(p.B, p.L, p.H, p.X, p.Y, p.Z);
                    break;
                }
    });
}

} // namespace gnss_import
