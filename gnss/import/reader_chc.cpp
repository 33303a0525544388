/*
 * Reads the two HTML reports of a CHC project into the result lists and derives the corrections
 * that link them. The baseline summary fills ListB1 and ListB3, and the network report fills the
 * grid settings, ListB7 and ListPointGPS. Values are found by the exact text of a label line, with
 * the number on the line after it. The last two passes compare observed baselines with adjusted
 * points, so they need both reports; a missing network report ends the work after the defaults are
 * set. summaryAzimuth and summaryLength run parallel to ListB3 and are matched by index.
 */
#include "gnss/import/reader_chc.h"

#include "gnss/import/coord_system.h"
#include "gnss/import/reader_hgo.h"
#include "gnss/import/reader_tbc.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/anomaly.h"
#include "gnss/report/geodesy.h"

#include "common/angles.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace gnss_import {

using gnss_report::isMissing;
using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointGPS;
using gnss_report::TTridocanhB1;
using gnss_report::TTridocanhB3;
using gnss_report::TTridocanhB7;

namespace {

constexpr double kPi = 3.14159265358979323846;
// 105 degrees in radians, used until the network report gives a meridian of its own.
constexpr double kMeridian105 = 1.8325957145940461;

QString findReport(TReaderContext& ctx, const QString& folder, const QString& title)
{
    if (folder.isEmpty() || gnss_import::IsFolderEmpty(folder))
        return {};
    // The file list already gathered in ctx is reused when it covers the same folder; otherwise
    // the tree is searched again.
    QStringList names = QDir::cleanPath(ctx.files.folder()) == QDir::cleanPath(folder) ? ctx.files.names() : QStringList();
    if (names.isEmpty())
        gnss_import::FindFilesRecursive(names, folder, QStringLiteral("*.*"));
    for (const QString& n : names) {
        if (!IsHtmlReport(n))
            continue;
        const TReportLines L = LinesOf(ctx.files, n);
        // The search begins at index 20, so a title within the first 20 lines is not found. Lines
        // are upper-cased before the comparison, so the title passed in must be upper-case too.
        for (int m = 20; m < L.Count(); ++m)
            if (L.trimmed(m).toUpper() == title)
                return n;
    }
    return {};
}

// The value of a label: column 2 of the next line, when that line has more
// than 2 columns and the text is a number.
bool labelValue(const TReportLines& L, int m, double* v) { return L.columns(m + 1) > 2 && isNumber(L.col(m + 1, 2), v); }

// A row of a network-report table: a "<tr" line right after "</tr>".
bool rowStart(const TReportLines& L, int m)
{
    // Looks at the line before m, so callers must pass an m of at least 1. Requiring "</tr>" there
    // excludes the first row of a table.
    return L.columns(m) >= 1 && L.col(m, 0) == QLatin1String("<tr") && L.trimmed(m - 1) == QLatin1String("</tr>");
}

QString general(double v) { return platform::formatGeneral(v); }

// The working values of one baseline section.
struct Section {
    // The flags follow the captions. `start` admits coordinates, `end` sends them to the second
    // station, and `errors` closes the first part of the section. The fields ending in 1 belong to
    // the Start station, those ending in 2 to the End station.
    bool start = false, end = false, errors = false;
    double X1 = MissingValue, Y1 = MissingValue, Z1 = MissingValue, h1 = MissingValue;
    double X2 = MissingValue, Y2 = MissingValue, Z2 = MissingValue, h2 = MissingValue;
    double dN = MissingValue, dE = MissingValue, mN = MissingValue, mE = MissingValue;
    double hdop = MissingValue, vdop = MissingValue;
};

} // namespace

QString FindChcBaselineSummary(TReaderContext& ctx, const QString& folder)
{
    return findReport(ctx, folder, QStringLiteral("<H2>BASELINE SUMMARY REPORT</H2>"));
}

QString FindChcNetworkReport(TReaderContext& ctx, const QString& folder)
{
    return findReport(ctx, folder, QStringLiteral("<H2>NETWORK ADJUSTMENT REPORT</H2>"));
}

void DocCHCGeo(TReaderContext& ctx, TGnssResults& r)
{
    const QString folder = ctx.o.Efolder.trimmed();
    // The summary azimuth (radians) and length of each baseline from its
    // north and east components, in reading order.
    std::vector<double> summaryAzimuth, summaryLength;

    // Pass 1: the baseline summary.
    const QString summary = FindChcBaselineSummary(ctx, folder);
    if (!summary.isEmpty() && QFileInfo(summary).isFile()) {
        const TReportLines L = LinesOf(ctx.files, summary);
        const int N = L.Count();
        // Index 0 doubles as "not found". The search ends at the first "</table>" after the
        // caption.
        int listStart = 0, listEnd = 0;
        for (int i = 0; i < N; ++i) {
            if (L.trimmed(i) == QLatin1String("<caption class=\"bigtable\">Baseline Summary List</caption>"))
                listStart = i;
            if (listStart > 0 && L.trimmed(i) == QLatin1String("</table>")) {
                listEnd = i;
                break;
            }
        }
        // Without a closed summary table the lists are not created, and the later passes then find
        // no items and stop.
        if (listEnd > 0) {
            r.ListB1.emplace();
            r.ListB3.emplace();
            auto& B1 = *r.ListB1;
            auto& B3 = *r.ListB3;
            Section w;
            bool current = false;
            // Reading starts after the summary table, so its rows are not taken for section lines.
            // The bound keeps the label's following line inside the file.
            for (int i = listEnd; i + 3 < N; ++i) {
                const QString s = L.trimmed(i);
                double v = 0;
                // The parentheses in the label are the full-width characters U+FF08 and U+FF09;
                // ordinary ones would not match. This line opens a new baseline.
                if (s == QStringLiteral("<td>Baseline ID\uFF08Start->End\uFF09</td>") && L.columns(i + 1) > 3) {
                    B1.emplace_back();
                    B3.emplace_back();
                    // These grow together with ListB3, so index k means the same baseline in all
                    // three. The 0 stays if the components are not read.
                    summaryAzimuth.push_back(0);
                    summaryLength.push_back(0);
                    current = true;
                    // A fresh Section keeps the last baseline's coordinates and flags from leaking
                    // into this one.
                    w = Section();
                    TTridocanhB1& b = B1.back();
                    b.Rms = b.Pdop = b.Ratio = MissingValue;
                    b.Kyhieu = L.col(i + 1, 2);
                    // The last four characters of the file stem become TT: a stem "AB120045" gives
                    // "0045". A stem of four characters or fewer sets nothing.
                    const QString stem = StripFileExt(L.col(i + 1, 3));
                    if (stem.size() > 4)
                        b.TT = stem.right(4);
                    continue;
                }
                if (!current)
                    continue;
                TTridocanhB1& b = B1.back();
                TTridocanhB3& t = B3.back();
                // True until the "Standard Errors" caption. The labels guarded by it are ignored
                // after that caption, so later lines with the same text cannot overwrite values
                // already read.
                const bool before = !w.errors;
                if (before && s == QLatin1String("<td>RMS(m)</td>")) {
                    if (labelValue(L, i, &v))
                        b.Rms = v;
                } else if (before && s == QLatin1String("<td>Horizontal Precision HDOP(m)</td>")) {
                    if (labelValue(L, i, &v))
                        w.hdop = v;
                } else if (before && s == QLatin1String("<td>Vertical Precision VDOP(m)</td>")) {
                    if (labelValue(L, i, &v)) {
                        // The combined value needs the horizontal one first, so it is formed when
                        // the vertical one arrives: 0.003 and 0.004 give 0.005.
                        w.vdop = v;
                        if (!isMissing(w.hdop))
                            b.Pdop = std::sqrt(w.hdop * w.hdop + w.vdop * w.vdop);
                    }
                } else if (before && L.columns(i) > 5 && L.col(i, 0) == QLatin1String("<caption") && L.col(i, 2) == QLatin1String("class=")
                           && L.col(i, 3) == QLatin1String("smalltable")
                           && (L.col(i, 4) == QLatin1String("Start") || L.col(i, 4) == QLatin1String("End"))) {
                    const bool start = L.col(i, 4) == QLatin1String("Start");
                    (start ? w.start : w.end) = true;
                    // The first five characters of the word are a prefix and the rest is the point
                    // name, so a word of nine characters gives a name of four. It goes into both
                    // lists, since ListB1 may be sorted later.
                    const QString word = L.col(i, 5);
                    if (word.size() > 6)
                        (start ? b.T1 : b.T2) = (start ? t.T1 : t.T2) = word.mid(5);
                } else if (before && w.start
                           && (s == QLatin1String("<td> X (m)</td>") || s == QLatin1String("<td> Y (m)</td>")
                               || s == QLatin1String("<td>Ellipsoid Height(m)</td>") || s == QLatin1String("<td> Z (m)</td>"))) {
                    const bool z = s == QLatin1String("<td> Z (m)</td>");
                    // One choice covers four labels and two stations: after the End caption the
                    // same labels fill the second set.
                    double* target = s == QLatin1String("<td> X (m)</td>")   ? (w.end ? &w.X2 : &w.X1)
                                     : s == QLatin1String("<td> Y (m)</td>") ? (w.end ? &w.Y2 : &w.Y1)
                                     : z                                     ? (w.end ? &w.Z2 : &w.Z1)
                                                                             : (w.end ? &w.h2 : &w.h1);
                    if (labelValue(L, i, &v))
                        *target = v;
                    // Z of the End station triggers the differences, so everything else must have
                    // been read by then. An ellipsoid height that comes later than this line would
                    // leave DH missing.
                    if (z && w.end && L.columns(i + 1) > 2 && !isMissing(w.X1) && !isMissing(w.Y1) && !isMissing(w.X2) && !isMissing(w.Y2)) {
                        b.DX = w.X2 - w.X1;
                        b.DY = w.Y2 - w.Y1;
                        // A Z or height that was not read gives no difference.
                        if (!isMissing(w.Z1) && !isMissing(w.Z2))
                            b.DZ = w.Z2 - w.Z1;
                        b.DH = t.DH = !isMissing(w.h1) && !isMissing(w.h2) ? w.h2 - w.h1 : MissingValue;
                    }
                } else if (before && s == QStringLiteral("<td>\u0394North(m)</th>")) {
                    if (labelValue(L, i, &v))
                        w.dN = v;
                } else if (before && s == QLatin1String("<td>NS Fwd Azimuth</th>")) {
                    // Degrees and minutes are cut to whole numbers and the seconds keep their
                    // fraction. Each part is stored on its own, so an unreadable one does not
                    // discard the others.
                    if (L.columns(i + 1) > 4) {
                        if (isNumber(L.col(i + 1, 2), &v))
                            t.d = truncInt(v);
                        if (isNumber(L.col(i + 1, 3), &v))
                            t.p = truncInt(v);
                        if (isNumber(L.col(i + 1, 4), &v))
                            t.g = v;
                    }
                } else if (before && s == QStringLiteral("<td>\u0394East(m)</th>")) {
                    if (labelValue(L, i, &v))
                        w.dE = v;
                } else if (before && s == QLatin1String("<td>Ellipsoid Dist.(m) </th>")) {
                    if (labelValue(L, i, &v))
                        t.DS = v;
                } else if (s == QLatin1String("<td>Std. NS Fwd Azimuth(s)</th>")) {
                    if (labelValue(L, i, &v))
                        t.Mpv = v;
                } else if (s == QStringLiteral("<td>Std.\u0394North(m)</th>")) {
                    if (labelValue(L, i, &v))
                        w.mN = v;
                } else if (s == QStringLiteral("<td>Std.\u0394East(m)</th>")) {
                    if (labelValue(L, i, &v))
                        w.mE = v;
                    // The east error completes the pair, so the north error has to come first;
                    // 0.003 and 0.004 give a length error of 0.005.
                    if (L.columns(i + 1) > 2 && !isMissing(w.mN) && !isMissing(w.mE))
                        t.Ms = std::sqrt(w.mN * w.mN + w.mE * w.mE);
                } else if (s == QStringLiteral("<td>Std.\u0394Ellipsoid Height(m)</th>")) {
                    if (labelValue(L, i, &v))
                        t.Mdh = v;
                } else if (s == QLatin1String("<caption class=\"smalltable\">Standard Errors</caption>")) {
                    // This caption closes the first part, so dN and dE are final here. Their
                    // length and azimuth go to the last entry, which belongs to the current
                    // baseline.
                    w.errors = true;
                    if (!isMissing(w.dN) && !isMissing(w.dE)) {
                        summaryLength.back() = std::sqrt(w.dN * w.dN + w.dE * w.dE);
                        summaryAzimuth.back() = gnss_report::AzimuthFromComponents(w.dN, w.dE);
                    }
                } else if (L.columns(i) > 13 && L.col(i, 2) == QLatin1String("Phase") && L.col(i, 3) == QLatin1String("Sum")
                           && L.col(i, 12) == QLatin1String("Ratio")) {
                    // The cell may carry the equals sign with the number, so "=12.5" is read as
                    // 12.5. Text of one or two characters is ignored.
                    QString text = L.col(i, 13);
                    if (text.size() > 2) {
                        if (text.startsWith(QLatin1Char('=')))
                            text.remove(0, 1);
                        if (isNumber(text, &v))
                            b.Ratio = v;
                    }
                }
            }
        }
    }

    // Only ListB1 is sorted. ListB3 keeps its reading order because Pass 3 pairs it by index with
    // the summary azimuths and lengths; after this, equal indexes in ListB1 and ListB3 need not
    // mean the same baseline.
    if (ctx.o.shiftColumn && ctx.o.sortByShift && hasItems(r.ListB1)) {
        for (TTridocanhB1& b : *r.ListB1)
            b.Id = ShiftKey(b.TT);
        SortByShift(*r.ListB1);
    }

    // Pass 2: the network report.
    r.GnssDatumName = QStringLiteral("VN-2000");
    // The defaults are set before the network report is looked for, so a folder with just the
    // summary still has a scale and a meridian.
    r.GnssReferenceFactor = QStringLiteral("1");
    r.GnssScaleFactor = 0.9999;
    r.GnssCentralMeridian = kMeridian105;
    const QString network = FindChcNetworkReport(ctx, folder);
    if (network.isEmpty() || !QFileInfo(network).isFile())
        return;
    const TReportLines L = LinesOf(ctx.files, network);
    const int N = L.Count();
    const QString sidesCaption = QStringLiteral("<caption class=\"smalltable\">4.2    Adjusted Baselines in Local System</caption>");
    const QString pointsCaption =
        QStringLiteral("<caption class=\"smalltable\">4.3    Adjusted Grid Coordinates and Height in Local System    </caption>");
    int sides = -1;
    // The search ends at the caption of the adjusted sides, so the grid settings are read only
    // from the lines above it, starting at index 50.
    for (int i = 50; i + 4 < N && sides < 0; ++i) {
        const QString s = L.trimmed(i);
        double v = 0;
        if (s == QLatin1String("<td>Length Ratio</td>")) {
            if (labelValue(L, i, &v))
                r.GnssScaleFactor = v;
        } else if (s == QLatin1String("<td>Central Meridian(L0)</td>") && L.columns(i + 1) > 4) {
            // Degrees, minutes and seconds stand in columns 2 to 4, so 105, 45 and 0 give 105.75
            // degrees. A degree value that is 0 or unreadable keeps the default meridian.
            const int d = truncInt(numberOr0(L.col(i + 1, 2))), m = truncInt(numberOr0(L.col(i + 1, 3)));
            const double sec = numberOr0(L.col(i + 1, 4));
            if (d != 0)
                r.GnssCentralMeridian = (d + m / 60.0 + sec / 3600.0) * kPi / 180.0;
        } else if (s == QLatin1String("<td>Ratio of Unit Weight Standard Error</td>") && L.columns(i + 1) > 2) {
            r.GnssReferenceFactor = L.col(i + 1, 2);
        } else if (s == sidesCaption) {
            sides = i;
        }
    }
    auto cellValue = [&](int m) {
        double v = 0;
        // labelValue reads the line after the one it is given, hence m - 1 to read line m itself.
        return labelValue(L, m - 1, &v) ? v : MissingValue;
    };
    // Parallel to ListPointGPS. It records which points really had grid coordinates, because
    // missing ones are stored as 0.
    std::vector<bool> hasGrid;
    if (sides >= 0) {
        r.ListB7.emplace();
        int points = -1;
        // The rows are read by fixed line offsets from the "<tr" line, up to i + 7, and the bound
        // keeps these inside the file.
        for (int i = sides + 5; i + 9 < N; ++i) {
            if (rowStart(L, i)) {
                TTridocanhB7 s;
                s.Mstd = s.DH = s.Mdh = MissingValue;
                if (L.columns(i + 2) > 2) {
                    s.T1 = L.col(i + 2, 2);
                    // The first name carries the dash that joins the pair, so "P01-" becomes
                    // "P01".
                    if (s.T1.endsWith(QLatin1Char('-')))
                        s.T1.chop(1);
                    s.T2 = L.col(i + 2, 3);
                }
                const double dN = cellValue(i + 3), mN = cellValue(i + 4), dE = cellValue(i + 6), mE = cellValue(i + 7);
                // All four numbers are needed together; if one is missing, the side is still
                // listed with its names but without azimuth, length or errors.
                if (!isMissing(dN) && !isMissing(dE) && !isMissing(mN) && !isMissing(mE)) {
                    s.Mpv = gnss_report::AzimuthErrorSeconds(dN, dE, mN, mE);
                    s.Ms = std::sqrt(mN * mN + mE * mE);
                    s.DS = std::sqrt(dN * dN + dE * dE);
                    // Mstd is the length divided by its error, so 1000 m with 0.01 m gives 100000.
                    // A zero error leaves it missing and avoids the division.
                    if (s.Ms != 0)
                        s.Mstd = s.DS / s.Ms;
                    s.Pv = AzimuthText(gnss_report::AzimuthFromComponents(dN, dE), ctx.o.GnssDecimalsAzimuth);
                }
                r.ListB7->push_back(s);
            }
            if (L.trimmed(i) == pointsCaption) {
                points = i;
                break;
            }
        }
        // No points caption was met before the loop ended, so the report is treated as cut off
        // within section 4.2.
        if (points < 0)
            truncated(network, QStringLiteral("4.2 Adjusted Baselines in Local System"));
        r.ListPointGPS.emplace();
        bool closed = false;
        for (int i = points + 5; i + 9 < N; ++i) {
            if (rowStart(L, i)) {
                TPointGPS p;
                if (L.columns(i + 1) > 2)
                    p.T1 = L.col(i + 1, 2);
                p.Xf = cellValue(i + 2);
                p.Mx = cellValue(i + 3);
                p.Yf = cellValue(i + 4);
                p.My = cellValue(i + 5);
                p.Htc = cellValue(i + 6);
                p.Mh = cellValue(i + 7);
                // Decided before the coordinates are replaced by 0; afterwards a missing pair
                // would look like a real one.
                const bool grid = !isMissing(p.Xf) && !isMissing(p.Yf);
                if (!grid)
                    p.Xf = p.Yf = 0;
                CompleteGridPoint(p, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.GnssDecimalsLatLon, grid);
                // The flag is touched only when a point lacks its anomaly, and it then tells
                // whether the missing model is the reason.
                if (p.HeightWithoutAnomaly)
                    r.AnomalyModelAbsent = !gnss_report::HeightAnomalyModelLoaded();
                SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
                // Fixed only when the report gives both plane errors as 0;
                // errors it does not give are unknown, not fixed.
                if (p.Mx == 0 && p.My == 0)
                    p.Mx = p.My = p.Mp = MissingValue;
                else if (isMissing(p.Mx) || isMissing(p.My))
                    p.ErrorsUnknown = true;
                // A fixed height and an unknown one both end with Mh missing, so the text keeps
                // them apart: "0" for an error given as 0, "?" for one not given.
                if (p.Mh == 0) {
                    p.Mh = MissingValue;
                    p.smH = QStringLiteral("0");
                } else if (isMissing(p.Mh)) {
                    p.smH = QStringLiteral("?");
                }
                r.ListPointGPS->push_back(p);
                hasGrid.push_back(grid);
            }
            if (L.trimmed(i) == QLatin1String("</table>")) {
                closed = true;
                break;
            }
        }
        // The table must end with "</table>"; otherwise rows may be lacking and section 4.3 is
        // treated as cut off.
        if (!closed)
            truncated(network, QStringLiteral("4.3 Adjusted Grid Coordinates and Height in Local System"));
    }

    // Pass 3: corrections of the observed sides from the adjusted points.
    if (!hasItems(r.ListB3) || !hasItems(r.ListPointGPS))
        return;
    const auto& P = *r.ListPointGPS;
    for (size_t k = 0; k < r.ListB3->size(); ++k) {
        TTridocanhB3& t = (*r.ListB3)[k];
        const TPointGPS *a = nullptr, *b = nullptr;
        for (size_t i = 0; i < P.size() && !(a && b); ++i) {
            // A point whose coordinates were not read stands at 0, 0 and would give meaningless
            // corrections, so it is passed over and its baselines stay uncorrected.
            if (!hasGrid[i])
                continue;
            if (P[i].T1 == t.T1)
                a = &P[i];
            if (P[i].T1 == t.T2)
                b = &P[i];
        }
        if (!a || !b || k >= summaryAzimuth.size())
            continue;
        // The correction is the adjusted plane azimuth minus the one from the summary's
        // components, in radians. Multiplied by 180 * 3600 / pi it becomes seconds: 0.00001 rad is
        // about 2.06 seconds.
        const double c = Azimuth(a->Xf, a->Yf, b->Xf, b->Yf) - summaryAzimuth[k];
        t.Vpv = c * 180 * 3600 / kPi;
        double sec = 0;
        // The correction is added to the forward azimuth the report printed, so d1, p1 and g1 are
        // the corrected value in the same terms.
        RadToDms(DmsToRad(t.d, t.p, t.g) + c, &t.d1, &t.p1, &sec);
        t.g1 = sec;
        // The length works the same way: the correction comes from plane lengths and is then added
        // to the ellipsoid distance in DS.
        t.Vs = PlaneDistance(a->Xf, a->Yf, b->Xf, b->Yf) - summaryLength[k];
        t.Dsbs = t.DS + t.Vs;
        t.Dhbs = b->H - a->H;
        // Dhbs is set from the points in any case, but the correction needs an observed difference
        // to compare with.
        if (!isMissing(t.DH))
            t.Vh = t.Dhbs - t.DH;
    }

    // Pass 4: height differences of the adjusted sides from normal heights.
    if (!hasItems(r.ListB7))
        return;
    // Reaching this pass means that ListB3 and ListPointGPS have items, since Pass 3 returns
    // otherwise; the loop below dereferences ListB3 relying on that.
    for (TTridocanhB7& s : *r.ListB7) {
        double H1 = MissingValue, H2 = MissingValue;
        for (const TPointGPS& p : P) {
            if (p.T1 == s.T1)
                H1 = p.Htc;
            if (p.T1 == s.T2)
                H2 = p.Htc;
            // A point of the right name without a normal height leaves the value missing, so the
            // search goes on to a later point of the same name.
            if (!isMissing(H1) && !isMissing(H2))
                break;
        }
        // A side without both heights keeps the missing DH and Mdh set when its row was read.
        if (isMissing(H1) || isMissing(H2))
            continue;
        s.DH = H2 - H1;
        s.sH = general(s.DH);
        s.Mdh = MissingValue;
        // The error of a height difference does not depend on its direction, so a baseline
        // observed from T2 to T1 serves as well. The first match is taken, even if the same pair
        // was observed more than once.
        for (const TTridocanhB3& t : *r.ListB3)
            if ((t.T1 == s.T1 && t.T2 == s.T2) || (t.T1 == s.T2 && t.T2 == s.T1)) {
                s.Mdh = t.Mdh;
                s.smH = general(t.Mdh);
                break;
            }
    }
}

} // namespace gnss_import
