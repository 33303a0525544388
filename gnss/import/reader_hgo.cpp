/*
 * Reads baseline-solution and network-adjustment reports, as plain text or HTML, into a
 * TGnssResults. Each reader finds its report by title or heading, walks the lines from one heading
 * to the next, and takes numbers from text rows by column and from HTML rows by a fixed line
 * offset, since each HTML cell stands on its own line. The readers share the result: DocKLHGO
 * fills ListB1, whose Tf names DocKLHGO_B3T and DocBSHGO look up to find the ends of a side, so it
 * has to run first. DocBSHGO creates the points, and DocBS3DHGO then adds height errors to them.
 */
#include "gnss/import/reader_hgo.h"

#include "gnss/import/coord_system.h"
#include "gnss/import/reader_tbc.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/anomaly.h"
#include "gnss/report/geodesy.h"

#include "common/angles.h"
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
using gnss_report::TTridocanhB3T;
using gnss_report::TTridocanhB7;

namespace {

constexpr double kPi = 3.14159265358979323846;
// 105 degrees in radians, 105 * pi / 180. CompleteGridPoint projects on this meridian before it
// asks for the height anomaly, whatever meridian the network itself uses.
constexpr double kMeridian105 = 1.8325957145940461;
// Semi-major axis in metres and squared eccentricity of each ellipsoid. CompleteGridPoint uses
// them as a pair, so an axis must not be mixed with the other ellipsoid's eccentricity.
constexpr double kWgsA = 6378137.0, kWgsE2 = 0.00669437999014132;
constexpr double kKrA = 6378245.0, kKrE2 = 0.00669342162296594;

const QString kAskCaption = QStringLiteral("Biên tập bình sai GNSSHi-Target Geomatics Office");
const QString kBaselineAskCaption = QStringLiteral("Biên tập bình sai GNSS Hi-Target Geomatics Office");

// The text at 1-based character `from` of `s` is `text` (case counts).
bool at(const QString& s, int from, const QString& text) { return QStringView(s).mid(from - 1).startsWith(text); }
// Lets one position accept either spelling of a heading, as with the (NEU) and (NEZ) forms of the
// target-system table.
bool atEither(const QString& s, int from, const QString& a, const QString& b) { return at(s, from, a) || at(s, from, b); }

bool isHtm(const QString& name) { return UpperExtension(name) == QLatin1String(".HTM"); }
// The file must exist as well as have the right extension. The extension is compared whole, so a
// longer one that merely begins with .HTM is refused.
bool isTxtOrHtm(const QString& name)
{
    const QString e = UpperExtension(name);
    return (e == QLatin1String(".TXT") || e == QLatin1String(".HTM")) && QFileInfo(name).isFile();
}

QString general(double v) { return platform::formatGeneral(v); }

// Column words are compared without regard to case, unlike the headings tested by at().
bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A header line: more than 2 columns, the first two the words given.
bool header(const TReportLines& L, int m, const char* w0, const char* w1)
{
    // Asking for a third column keeps out a line that holds nothing but the two words.
    return L.columns(m) > 2 && same(L.col(m, 0), w0) && same(L.col(m, 1), w1);
}

// The first row of the baseline table under the first heading `title` from
// line `from` on (a line longer than `longer`), its "Baseline Name" header one
// or two lines below; -1 when there is none.
int baselineRowsAfter(const TReportLines& L, int from, int N, const QString& title, int longer)
{
    // The bound i + 3 < N keeps both candidate header lines (i + 1, i + 2) and the first row after
    // the later one (i + 3) inside the report. A heading without a fitting header below it does
    // not end the search.
    for (int i = from; i + 3 < N; ++i) {
        const QString s = L.trimmed(i);
        if (s.size() > longer && at(s, 3, title)) {
            for (int h : {i + 1, i + 2})
                if (L.columns(h) > 7 && header(L, h, "Baseline", "Name"))
                    return h + 1;
        }
    }
    return -1;
}

// The value of an HTML cell line (one cell with its tags on one line).
QString value(const TReportLines& L, int m) { return L.col(m, L.columns(m) - 1); }

// The value of cell line m when the line has more than 3 columns and it
// reads as a number.
bool cellNumber(const TReportLines& L, int m, double* v) { return L.columns(m) > 3 && isNumber(value(L, m), v); }

// An HTML row: "<TR>" not right after "<TBODY>" (the header row).
bool htmlRow(const TReportLines& L, int m) { return L.trimmed(m) == QLatin1String("<TR>") && L.trimmed(m - 1) != QLatin1String("<TBODY>"); }

// The name of a row's first cell: the line without its frame
// "<TD vAlign=center align=left><A>" and "</A></TD>".
QString nameCell(const TReportLines& L, int m)
{
    // The frame takes 32 characters before the name and 9 after it, 41 together. A line of 45
    // characters thus gives a name of 4, and a line of 41 or fewer gives an empty name.
    const QString t = L.trimmed(m + 1);
    return t.size() > 41 ? t.mid(32, t.size() - 41) : QString();
}

// The first word of the first 15 characters of a text-table line.
QString firstWord15(const QString& trimmed)
{
    // The word ends where a run of blanks meets the next text: "AB  12" is cut at its second blank
    // and trimmed to "AB". When no such place lies within the 15 characters, all of them are the
    // name, blanks trimmed.
    const QString t = trimmed.left(15);
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        const bool blank = t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('\t');
        const bool nextBlank = t[i + 1] == QLatin1Char(' ') || t[i + 1] == QLatin1Char('\t');
        if (blank && !nextBlank)
            return t.left(i).trimmed();
    }
    return t.trimmed();
}

// The row name of a free 3D table line: the text before its first "Yes".
QString nameBeforeYes(const QString& trimmed)
{
    // Taking everything before "Yes" keeps names that contain blanks whole. The name is empty when
    // "Yes" is absent or too close to the end to be followed by numbers: in a line of 40
    // characters it must start at index 33 or before.
    const qsizetype y = trimmed.indexOf(QLatin1String("Yes"));
    return y >= 0 && y + 1 < trimmed.size() - 5 ? trimmed.left(y).trimmed() : QString();
}

// Takes at most one separator off each end, so "_AB-" becomes "AB" and "__AB" becomes "_AB". The
// size tests leave at least one character: "--" ends as "-".
void trimEnds(QString& s)
{
    if (s.size() > 1 && (s.startsWith(QLatin1Char('_')) || s.startsWith(QLatin1Char('-'))))
        s.remove(0, 1);
    if (s.size() > 1 && (s.endsWith(QLatin1Char('_')) || s.endsWith(QLatin1Char('-'))))
        s.chop(1);
}

// Is `name` a report whose title line `title` (or `titleHtm`) is followed by
// the baseline input table?
bool confirmed(TReportFiles& files, const QString& name, const QString& titleTxt, const QString& titleHtm)
{
    if (!isTxtOrHtm(name))
        return false;
    // The whole file is read here, which is why the cheap test of extension and existence comes
    // first.
    const TReportLines L = LinesOf(files, name);
    const bool htm = isHtm(name);
    bool titled = false;
    for (int m = 0; m < L.Count(); ++m) {
        // In HTML the heading follows 44 characters of markup, hence position 45; in text it
        // follows two characters, hence position 3. The title has to be matched on an earlier line
        // than the table heading, because titled is set after the heading test.
        const QString s = L.trimmed(m);
        if (titled && (htm ? s.size() > 74 && at(s, 45, QStringLiteral("Baselines Input in WGS84"))
                           : s.size() > 25 && at(s, 3, QStringLiteral("Baselines Input in WGS84"))))
            return true;
        if (s == (htm ? titleHtm : titleTxt))
            titled = true;
    }
    return false;
}

// Searches in three stages: the folder itself, its sibling "Adjust", then a file picked by the
// user. Each candidate goes through confirmed(), and the first that passes wins. An empty askText
// ends the search silently after the second stage; an empty result means no report.
QString findReport(TReaderContext& ctx, const QString& folder, const QString& title, const QString& askText)
{
    if (folder.isEmpty() || IsFolderEmpty(folder))
        return {};
    const QString titleHtm = QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>");
    // The list already held by ctx.files is reused when it belongs to this folder. Cleaning both
    // paths makes "a/b/" and "a/b" compare equal. An empty list falls back to a recursive search.
    QStringList names = QDir::cleanPath(ctx.files.folder()) == QDir::cleanPath(folder) ? ctx.files.names() : QStringList();
    if (names.isEmpty())
        FindFilesRecursive(names, folder, QStringLiteral("*.*"));
    for (const QString& n : names)
        if (confirmed(ctx.files, n, title, titleHtm))
            return n;
    const QString adjust = SiblingFolder(folder, QStringLiteral("Adjust"));
    // The second condition avoids reading the same tree again when the given folder is itself
    // "Adjust".
    if (QFileInfo(adjust).isDir() && QDir::cleanPath(adjust) != QDir::cleanPath(folder)) {
        QStringList more;
        FindFilesRecursive(more, adjust, QStringLiteral("*.*"));
        for (const QString& n : more)
            if (confirmed(ctx.files, n, title, titleHtm))
                return n;
    }
    if (askText.isEmpty())
        return {};
    const QString question = QStringLiteral("Không tìm thấy tệp tin \"") + title + QStringLiteral("\" ") + askText
                             + QStringLiteral("  \"có chọn tệp tin này để xử lý tiếp\"?");
    // A host without a file picker counts as a refusal, so pickFile is not called unless it is
    // set.
    if (!ctx.host.askYes(kAskCaption, question) || !ctx.pickFile)
        return {};
    const QString chosen = ctx.pickFile(QStringLiteral("Định dạng text đuôi (*.txt)|*.txt| Định dạng HTM tất cả đuôi (*.htm)|*.htm"));
    if (chosen.isEmpty() || !isTxtOrHtm(chosen))
        return {};
    // A file picked by hand must pass the same content test as one found by search; otherwise the
    // user gets an error and the caller an empty name.
    if (confirmed(ctx.files, chosen, title, titleHtm))
        return chosen;
    ctx.host.showError(kAskCaption, QStringLiteral("Tệp tin không đúng định dạng"));
    return {};
}

// The three numbers of a per-cell question and where it stands.
struct Cell {
    int line;   // from 0
    int column; // as the message names it
    QString text;
};

// The grid values of a row, in millimetres for the errors, MissingValue
// where the report gives none.
struct GridRow {
    QString name;
    double north = MissingValue, east = MissingValue, h = MissingValue;
    double mN = MissingValue, mE = MissingValue, mH = MissingValue;
};

// Copies a grid row onto the first point of the same name and marks it in hasGrid. hasGrid runs
// parallel to ListPointGPS, one entry per point at the same index. A row whose name is not among
// the points is dropped.
void applyGridRow(TGnssResults& r, const GridRow& g, std::vector<bool>& hasGrid)
{
    // North, east and both their errors are required together; a row lacking one of them changes
    // nothing. The height and its error may be missing.
    if (g.name.isEmpty() || !hasItems(r.ListPointGPS) || isMissing(g.north) || isMissing(g.east) || isMissing(g.mN) || isMissing(g.mE))
        return;
    auto& P = *r.ListPointGPS;
    for (size_t i = 0; i < P.size(); ++i)
        if (P[i].T1 == g.name) {
            TPointGPS& p = P[i];
            p.Xf = g.north;
            p.Yf = g.east;
            // The errors come in millimetres and are kept in metres: 2.5 becomes 0.0025.
            p.Mx = g.mN / 1000;
            p.My = g.mE / 1000;
            p.Htc = g.h;
            p.Mh = isMissing(g.mH) ? MissingValue : g.mH / 1000;
            hasGrid[i] = true;
            return;
        }
}

// A WGS-84 point carried into VN-2000 by the seven-parameter set.
void addWgsPoint(TReaderContext& ctx, TGnssResults& r, std::vector<bool>& hasGrid, const QString& name, double B, double L, double h,
                 bool geodetic)
{
    // The point is added under its name even when its angles could not be read, so that
    // applyGridRow can still attach grid coordinates to it. Its B, L and H are then not set here.
    TPointGPS p;
    p.T1 = name;
    if (geodetic) {
        double X, Y, Z, x1, y1, z1;
        gnss_report::BLHtoXYZ(B, L, h, X, Y, Z);
        gnss_report::XYZWGS84toXYZVN2000(ctx.o.ParameterSet, X, Y, Z, x1, y1, z1);
        gnss_report::XYZtoBLH(x1, y1, z1, p.B, p.L, p.H);
        // A transformation that gives no finite position is reset to zero, and zero B with zero L
        // is what CompleteGridPoint and the search for a detection point take as "no position".
        if (!std::isfinite(p.B) || !std::isfinite(p.L) || !std::isfinite(p.H))
            p.B = p.L = p.H = 0;
    }
    // These two pushes belong together: dropping either would shift hasGrid against the points for
    // every later index.
    r.ListPointGPS->push_back(p);
    hasGrid.push_back(false);
}

// Degrees, minutes and seconds (the seconds followed by a hemisphere letter)
// as radians; false when a part is not a number.
bool dmsAngle(const QString& d, const QString& m, QString s, double* radians)
{
    // The last character, the hemisphere letter, has to go before the seconds can pass as a
    // number. For example "21", "30", "36.0N" gives 21 + 30/60 + 36/3600 = 21.51 degrees, which is
    // then turned into radians.
    s.chop(1);
    double dv, mv, sv;
    if (!isNumber(d, &dv) || !isNumber(m, &mv) || !isNumber(s, &sv))
        return false;
    *radians = (truncInt(dv) + truncInt(mv) / 60.0 + sv / 3600.0) * kPi / 180.0;
    return true;
}

// Derives length, length error and azimuth error of a side from its grid components; all four
// inputs must be in metres. With dN = 300, dE = 400, mN = 0.003 and mE = 0.004, DS becomes 500 and
// Ms 0.005.
void completeSide(TTridocanhB7& s, double dN, double dE, double mN, double mE, int azDecimals, bool withAzimuth)
{
    // With one input missing the side stays as it was, including a DS the caller has already read
    // from the report.
    if (isMissing(dN) || isMissing(dE) || isMissing(mN) || isMissing(mE))
        return;
    s.Mpv = gnss_report::AzimuthErrorSeconds(dN, dE, mN, mE);
    s.Ms = std::sqrt(mN * mN + mE * mE);
    s.DS = std::sqrt(dN * dN + dE * dE);
    if (withAzimuth)
        s.Pv = AzimuthText(gnss_report::AzimuthFromComponents(dN, dE), azDecimals);
}

// Starts a side under the baseline name printed in the report. Its end points come from the first
// ListB1 record whose Tf equals that name; without such a record T1 and T2 are not filled in, and
// the closing pass of DocBSHGO finds no points for them.
TTridocanhB7 newSide(const TGnssResults& r, const QString& name)
{
    TTridocanhB7 s;
    if (r.ListB1)
        for (const TTridocanhB1& b : *r.ListB1)
            if (b.Tf == name) {
                s.T1 = b.T1;
                s.T2 = b.T2;
                break;
            }
    // The numbers start as missing, so a cell that cannot be read does not pass for a measured
    // zero.
    s.DS = s.Ms = s.Mstd = s.Mpv = s.DH = s.Mdh = MissingValue;
    return s;
}

} // namespace

QString SiblingFolder(const QString& folder, const QString& name)
{
    // Both kinds of slash are looked for, and the later one counts: "C:/net/Data" with "Adjust"
    // gives "C:/net/Adjust". The folder should come without a closing slash, and a bare name gives
    // just the new name.
    const qsizetype cut = std::max(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
    return folder.left(cut + 1) + name;
}

QString AzimuthText(double radians, int decimals)
{
    QString d, m, s;
    RadToDmsTexts(radians, decimals, &d, &m, &s);
    return d + QLatin1Char(' ') + m + QLatin1Char(' ') + s;
}

// Fills the derived fields of a point by one of three ways: from its grid coordinates, from the
// latitude and longitude carried over from WGS 84, or, with neither at hand, just the height text.
// The scale and meridian must already be settled when it is called.
void CompleteGridPoint(TPointGPS& p, double scale, double meridian, int decimalsLatLon, bool hasGrid)
{
    // A scale of exactly 1 selects the Krasovsky ellipsoid, every other scale WGS 84.
    const bool krasovsky = scale == 1;
    // A meridian of 0 stands for "not known", so the grid way is left out even for a point that
    // has grid coordinates. A failing conversion likewise falls through to the branches below.
    if (hasGrid && meridian != 0 && GeodeticFromGrid(p, scale, meridian, krasovsky, decimalsLatLon)) {
        double x = 0, y = 0;
        // The anomaly is looked up by position on one fixed grid, meridian 105 with scale 0.9996,
        // so the point is projected again from B and L instead of using its own Xf and Yf.
        gnss_report::BLtoGridXY(x, y, krasovsky ? kKrA : kWgsA, krasovsky ? kKrE2 : kWgsE2, p.B, p.L, kMeridian105, 0.9996);
        const double zeta = gnss_report::Getdithuongdocao(x, y);
        if (!isMissing(p.Htc)) {
            // The ellipsoidal height is the grid height plus the anomaly: 12.5 with an anomaly of
            // -25.0 gives -12.5. Without an anomaly the grid height stands in for it, and the flag
            // below records that.
            p.H = isMissing(zeta) ? p.Htc : p.Htc + zeta;
            // Said in the report: H is then no ellipsoidal height.
            p.HeightWithoutAnomaly = isMissing(zeta);
        }
    } else if (p.B != 0 || p.L != 0) {
        p.SB = RadToDmsRtfText(p.B, decimalsLatLon);
        p.SL = RadToDmsRtfText(p.L, decimalsLatLon);
    } else {
        // Neither position was read: nothing to derive.
        p.sH = isMissing(p.Htc) ? QString() : general(p.Htc);
        // Leaving here keeps a point without a position from getting X, Y, Z computed from zero
        // angles.
        return;
    }
    // This has to follow the branches above, since X, Y and Z are built from the B, L and H they
    // settle.
    gnss_report::BLHtoXYZ(p.B, p.L, p.H, p.X, p.Y, p.Z);
    p.sH = isMissing(p.Htc) ? QString() : general(p.Htc);
    p.smH = isMissing(p.Mh) ? QString() : general(p.Mh);
}

// Takes the two point names and the shift out of a baseline title such as
// "A001_1231.x-B002_1231.x", which gives "A001", "1231" and "B002". T1 and T2 keep the caller's
// values when the title lacks the dots, or the dash, that mark them.
void GetNameDistaneHGO(const QString& title, QString& T1, QString& shift, QString& T2)
{
    shift.clear();
    const qsizetype dash = title.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const QString left = title.left(dash), right = title.mid(dash + 1);
        // Gives the four characters before the first underscore at index 4 or later: "A0011231_1"
        // gives "1231". Without such an underscore the result is empty.
        auto four = [](const QString& part) {
            const qsizetype u = part.indexOf(QLatin1Char('_'), 4);
            return u >= 4 ? part.mid(u - 4, 4) : QString();
        };
        // The underscore form is accepted when both halves carry the same four characters. If they
        // differ, as "A001" and "B002" do in the title above, shift stays empty for the dot rule
        // below.
        if (left.size() > 8 && right.size() > 8) {
            const QString a = four(left);
            if (a.size() == 4 && a == four(right))
                shift = a;
        }
    }
    qsizetype lastDash = -1;
    int dots = 0;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == QLatin1Char('-'))
            lastDash = i;
        if (title[i] != QLatin1Char('.'))
            continue;
        ++dots;
        // The four characters before a dot are taken as the shift, and what stands before them as
        // the name. With the first dot at index 9, front is 5: "1231" is the shift and "A001_" is
        // trimmed to "A001". A dot at index below 4 is held at front 0.
        const qsizetype front = std::max<qsizetype>(0, i - 4);
        if (dots == 1) {
            if (shift.isEmpty())
                shift = title.mid(front, i - front);
            QString t = title.left(front);
            trimEnds(t);
            T1 = t;
        } else if (dots == 2 && lastDash >= 0) {
            // The second name lies between the last dash seen and the four characters before the
            // second dot. If these already reach back to the dash, no name is left and T2 is not
            // changed.
            if (front > lastDash) {
                QString t = title.mid(lastDash + 1, front - lastDash - 1);
                trimEnds(t);
                T2 = t;
            }
            break;
        }
    }
}

// Passes no question text, so a folder without this report is passed over without asking the user.
QString FindHgoConstraint3DReport(TReaderContext& ctx, const QString& folder)
{
    return findReport(ctx, folder, QStringLiteral("Constraint 3D NetAdjust In Target System"), QString());
}

QString FindHgoConstraint2DReport(TReaderContext& ctx, const QString& folder)
{
    return findReport(ctx, folder, QStringLiteral("Constraint 2D NetAdjust In Target System"),
                      QStringLiteral("để báo cáo các Bảng 4, 5, 6, 7"));
}

QString FindHgoFree3DReport(TReaderContext& ctx, const QString& folder)
{
    return findReport(ctx, folder, QStringLiteral("Free 3D NetAdjust"), QStringLiteral("để báo cáo Bảng 3"));
}

// Sorts the files found by content: solution reports go to list, the text summary to resultFile.
// The folder is tried first, then its sibling "Report", then a folder the user picks. An empty
// list on return means that no solution report was found; the summary alone does not count.
void FindHgoBaselineFiles(TReaderContext& ctx, const QString& folder, QStringList& list, QString& resultFile)
{
    resultFile.clear();
    if (folder.isEmpty() || IsFolderEmpty(folder))
        return;
    QStringList names = QDir::cleanPath(ctx.files.folder()) == QDir::cleanPath(folder) ? ctx.files.names() : QStringList();
    if (names.isEmpty())
        FindFilesRecursive(names, folder, QStringLiteral("*.*"));
    const QString report = SiblingFolder(folder, QStringLiteral("Report"));
    const bool sibling = QFileInfo(report).isDir() && QDir::cleanPath(report) != QDir::cleanPath(folder);
    auto addTree = [&](const QString& root) {
        QStringList more;
        FindFilesRecursive(more, root, QStringLiteral("*.*"));
        // Names already present are skipped, which allows the same tree to be added twice without
        // reading its files twice in one pass.
        for (const QString& n : more)
            if (!names.contains(n))
                names << n;
    };
    if (names.isEmpty() && sibling)
        addTree(report);
    auto examine = [&] {
        for (const QString& n : names) {
            // Files accepted by an earlier pass are not read again, because examine() may run up
            // to three times over a growing list of names.
            if (!isTxtOrHtm(n) || list.contains(n))
                continue;
            const TReportLines L = LinesOf(ctx.files, n);
            const bool htm = isHtm(n);
            for (int m = 0; m < L.Count(); ++m) {
                const QString s = L.trimmed(m);
                // The first matching line decides what a file is and ends its reading, so a file
                // goes to the list or to resultFile, not to both. If several summaries exist, the
                // last one examined is kept.
                if (htm ? s.size() > 55 && at(s, 45, QStringLiteral("Reference")) : s.size() > 10 && at(s, 3, QStringLiteral("Reference"))) {
                    list << n;
                    break;
                }
                if (!htm && s.size() > 19 && at(s, 5, QStringLiteral("Baselines Result"))) {
                    resultFile = n;
                    break;
                }
            }
        }
    };
    examine();
    if (list.isEmpty() && sibling) {
        addTree(report);
        examine();
    }
    if (!list.isEmpty())
        return;
    // The user is asked when solution reports are still lacking after both folders have been
    // tried, even if a summary was found.
    if (!ctx.host.askYes(kBaselineAskCaption, QStringLiteral("Không tìm thấy các file giải cạnh  \"có chọn thư mục giải cạnh để xử lý tiếp\"?")))
        return;
    const QString other = ctx.pickFolder ? ctx.pickFolder() : QString();
    if (other.isEmpty() || IsFolderEmpty(other))
        return;
    addTree(other);
    examine();
}

// Adds one record to ListB1 for each fixed solution line, with the report's title as Tf, the key
// by which the later readers find the baseline. Without any files it returns before touching
// ListB1, so an earlier list then survives; otherwise the list starts anew.
void DocKLHGO(TReaderContext& ctx, TGnssResults& r)
{
    QStringList files;
    QString resultFile;
    FindHgoBaselineFiles(ctx, ctx.o.Efolder.trimmed(), files, resultFile);
    if (files.isEmpty())
        return;
    r.ListB1.emplace();
    auto& B1 = *r.ListB1;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        const bool htm = isHtm(file);
        const TReportLines L = LinesOf(ctx.files, file);
        const int N = L.Count();
        // These belong to a single file, so point names and the pending solution do not carry over
        // into the next one.
        bool reference = false, rover = false;
        QString T1, T2, title;
        TTridocanhB1* current = nullptr;
        if (!htm)
            for (int m = 0; m < N; ++m)
                if (!L.trimmed(m).isEmpty()) {
                    title = L.trimmed(m);
                    break;
                }
        // A cell through the per-cell question.
        auto number = [&](const Cell& c, const QString& field, bool comma = true) {
            // The line goes out twice, counted from 0 and from 1. For text rows the column is
            // counted from 1 too: the cell at index 1 is passed as column 2.
            return askCell(ctx, kHgoCaption, file, c.line, c.line + 1, c.column, field, c.text, comma);
        };
        auto htmCell = [&](int m) { return Cell{m, L.columns(m) - 1, value(L, m)}; };
        for (int i = 0; i + 1 < N; ++i) {
            const QString s = L.trimmed(i);
            if (htm && s == QLatin1String("<HEAD>") && L.columns(i + 1) > 2) {
                const QString t = L.trimmed(i + 1);
                // The title line loses the 7 characters of its opening tag and the 8 of its
                // closing tag, 15 in all; the length test leaves at least two characters of title.
                if (t.size() > 16 && t.startsWith(QLatin1String("<TI")))
                    title = t.mid(7, t.size() - 15);
            }
            // These two headings switch which end point the marker lines that follow belong to.
            // Exactly one flag is set after either heading, and before the first of them marker
            // lines are ignored.
            if (htm ? s.size() > 55 && at(s, 45, QStringLiteral("Reference")) : s.size() > 10 && at(s, 3, QStringLiteral("Reference"))) {
                reference = true;
                rover = false;
            } else if (htm ? s.size() > 53 && at(s, 45, QStringLiteral("Rover")) : s.size() > 6 && at(s, 3, QStringLiteral("Rover"))) {
                rover = true;
                reference = false;
            }
            // The marker name replaces whatever the end point held, while the code is used just to
            // fill an end point that is still empty. In HTML the value stands on the next line, in
            // text it is the rest of the same line after two columns.
            for (const char* what : {"name", "code"}) {
                const bool code = what[0] == 'c';
                QString text;
                bool found = false;
                if (htm) {
                    found = s == QStringLiteral("<TD vAlign=center align=left><A>Marker %1:</A></TD>").arg(QLatin1String(what))
                            && L.columns(i + 1) > 4;
                    if (found)
                        text = value(L, i + 1);
                } else {
                    found = L.columns(i) > 2 && same(L.col(i, 0), "Marker") && same(L.col(i, 1), what);
                    if (found)
                        text = L.tail(i, 2).trimmed();
                }
                if (!found)
                    continue;
                if (reference && (!code || T1.isEmpty()))
                    T1 = text;
                else if (rover && (!code || T2.isEmpty()))
                    T2 = text;
            }
            // Lines of other solution kinds add no record. In HTML the bound N - 8 keeps the
            // farthest cell read below, i + 7, inside the report.
            const bool solution = htm ? i < N - 8
                                            && (s == QLatin1String("<TD vAlign=center align=left><A>Fixed_L1</A></TD>")
                                                || s == QLatin1String("<TD vAlign=center align=left><A>Fixed_L2</A></TD>"))
                                      : L.columns(i) > 7 && (same(L.col(i, 0), "Fixed_L1") || same(L.col(i, 0), "Fixed_L2"));
            if (solution) {
                TTridocanhB1 b;
                b.Rms = b.Pdop = b.Ratio = b.DH = MissingValue;
                const int index = int(B1.size());
                // Labels are padded to two digits and count across all files: B01, B09, B10, B100.
                b.Kyhieu = (index + 1 < 10 ? QStringLiteral("B0") : QStringLiteral("B")) + QString::number(index + 1);
                b.T1 = T1;
                b.T2 = T2;
                b.Tf = title;
                // b already has its end points from the marker lines; this call may set T1 and T2
                // anew from the title, so the assignments above must stay before it.
                GetNameDistaneHGO(title, T1, b.TT, T2);
                bool dz = false;
                if (htm) {
                    if (L.columns(i + 1) > 3)
                        b.DX = number(htmCell(i + 1), QStringLiteral("DX"));
                    if (L.columns(i + 2) > 3)
                        b.DY = number(htmCell(i + 2), QStringLiteral("DY"));
                    if (L.columns(i + 3) > 3) {
                        b.DZ = number(htmCell(i + 3), QStringLiteral("DZ"));
                        dz = true;
                    }
                    if (L.columns(i + 7) > 3)
                        b.Rms = number(htmCell(i + 7), QStringLiteral("Rms")) / 1000;
                } else {
                    b.DX = number({i, 2, L.col(i, 1)}, QStringLiteral("DX"));
                    b.DY = number({i, 3, L.col(i, 2)}, QStringLiteral("DY"));
                    b.DZ = number({i, 4, L.col(i, 3)}, QStringLiteral("DZ"));
                    dz = true;
                    b.Rms = number({i, 8, L.col(i, 7)}, QStringLiteral("Rms")) / 1000;
                }
                // The length follows from the three components: 3, 4 and 12 give 13. In HTML it is
                // computed when the DZ cell was there to be read.
                if (dz)
                    b.DS = std::sqrt(b.DX * b.DX + b.DY * b.DY + b.DZ * b.DZ);
                B1.push_back(b);
                // Taken anew after each push_back, because a growing list may move its records and
                // leave an older pointer dangling.
                current = &B1.back();
            }
            if (htm && i < N - 13 && s == QLatin1String("<TH vAlign=center align=right>Ratio</TH>")) {
                // The value stands 12 lines below its header cell and goes to the last solution
                // before it. The break ends the file here with or without a value, so solutions
                // printed after the ratio table add no records.
                if (L.columns(i + 12) > 3 && current)
                    current->Ratio = number(htmCell(i + 12), QStringLiteral("RATIO"), false);
                break;
            }
            // The text table has its ratio in the seventh of ten columns, with the value in the
            // row right below. Requiring ten columns in both lines keeps the header from being
            // paired with a line of another shape.
            if (!htm && L.columns(i) == 10 && same(L.col(i, 6), "Ratio") && L.columns(i + 1) == 10) {
                if (current)
                    current->Ratio = number({i + 1, 7, L.col(i + 1, 6)}, QStringLiteral("RATIO"), false);
                break;
            }
        }
    }
    // Ratios from the summary when the solution reports give none.
    if (!B1.empty() && isMissing(B1.front().Ratio) && !resultFile.isEmpty() && QFileInfo(resultFile).isFile()
        && UpperExtension(resultFile) == QLatin1String(".TXT")) {
        // The summary is consulted when the first record has no ratio; the other records are not
        // tested. A ratio found here replaces what the matching record held.
        const TReportLines L = LinesOf(ctx.files, resultFile);
        const int N = L.Count();
        int start = -1;
        for (int m = 0; m + 1 < N && start < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 19 && at(s, 5, QStringLiteral("Baselines Result")))
                start = m + 1;
        }
        // Rows are read from the line after the "Baselines Result" heading up to "Repeated
        // Baseline". When the heading is absent, start is -1 and the loop does not run.
        for (int m = start; start >= 0 && m + 1 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 19 && at(s, 5, QStringLiteral("Repeated Baseline")))
                break;
            const bool dx = same(L.col(m, 1), "DX");
            if (L.columns(m) <= 3 || !(dx || same(L.col(m, 1), "Ratio")))
                continue;
            QString name = L.col(m, 0);
            // On a "DX" line five characters at the end of the first column are not part of the
            // baseline name and must go before it can equal a Tf.
            if (dx)
                name.chop(5);
            // The first fixed solution line below the name supplies the ratio, for the first
            // record with that title. A name that matches no record is passed over.
            for (int k = m + 1; k + 1 < N; ++k)
                if (L.columns(k) > 7 && (same(L.col(k, 0), "L1Fixed") || same(L.col(k, 0), "L2Fixed"))) {
                    for (TTridocanhB1& b : B1)
                        if (b.Tf == name) {
                            b.Ratio = numberOr0(L.col(k, 1));
                            break;
                        }
                    break;
                }
        }
    }
    // Both options must be on. The key is derived from TT, the shift that GetNameDistaneHGO took
    // from the title, and is stored in every record before the sort.
    if (ctx.o.shiftColumn && ctx.o.sortByShift && !B1.empty()) {
        for (TTridocanhB1& b : B1)
            b.Id = ShiftKey(b.TT);
        SortByShift(B1);
    }
}

// Works in two passes over one report: the input table creates the records, then the adjusted
// table finds them again by name and stores corrections and errors. An empty file name or a file
// without lines returns before ListB3T is replaced.
void DocKLHGO_B3T(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = FindHgoFree3DReport(ctx, ctx.o.Efolder.trimmed());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TReportLines L = LinesOf(ctx.files, file);
    const int N = L.Count();
    if (N == 0)
        return;
    r.ListB3T.emplace();
    auto& B3T = *r.ListB3T;
    // The end points come from the ListB1 record of the same title. The returned reference points
    // into B3T and holds until the next record is added, so the callers finish one row before
    // starting another.
    auto newRecord = [&](const QString& name) -> TTridocanhB3T& {
        TTridocanhB3T t;
        if (r.ListB1)
            for (const TTridocanhB1& b : *r.ListB1)
                if (b.Tf == name) {
                    t.T1 = b.T1;
                    t.T2 = b.T2;
                    break;
                }
        t.Tf = name;
        t.DX = t.DY = t.DZ = t.DS = t.Vx = t.Vy = t.Vz = t.Ms = t.Mst = MissingValue;
        B3T.push_back(t);
        return B3T.back();
    };
    auto finishInput = [](TTridocanhB3T& t) {
        if (!isMissing(t.DX) && !isMissing(t.DY) && !isMissing(t.DZ))
            t.DS = std::sqrt(t.DX * t.DX + t.DY * t.DY + t.DZ * t.DZ);
    };
    // An adjusted row: values in metres, the errors in millimetres.
    auto apply = [&](const QString& name, int row, const double adj[4], const double err[3], double rel) {
        // The search starts at the row's own position and goes back to the whole list if that
        // fails. This keeps a baseline listed twice apart: with the same name at positions 2 and
        // 5, adjusted row 5 starts at 5 and does not overwrite record 2.
        TTridocanhB3T* t = nullptr;
        for (int k = std::max(0, row); k < int(B3T.size()) && !t; ++k)
            if (B3T[size_t(k)].Tf == name)
                t = &B3T[size_t(k)];
        for (size_t k = 0; k < B3T.size() && !t; ++k)
            if (B3T[k].Tf == name)
                t = &B3T[k];
        if (!t)
            return;
        // Corrections are adjusted minus input, so 100.012 against 100.010 gives 0.002. If either
        // side is missing, the correction is missing too.
        auto diff = [](double a, double b) { return isMissing(a) || isMissing(b) ? MissingValue : a - b; };
        t->Vx = diff(adj[0], t->DX);
        t->Vy = diff(adj[1], t->DY);
        t->Vz = diff(adj[2], t->DZ);
        if (!isMissing(adj[3]) && !isMissing(t->DS))
            t->Vs = adj[3] - t->DS;
        // The three component errors are combined and turned into metres: 3, 4 and 12 mm give 13
        // mm, stored as 0.013. One missing component makes the whole error missing.
        t->Ms = isMissing(err[0]) || isMissing(err[1]) || isMissing(err[2])
                    ? MissingValue
                    : std::sqrt(err[0] * err[0] + err[1] * err[1] + err[2] * err[2]) / 1000;
        t->Mst = rel;
    };
    auto num = [](const QString& text) {
        double v = 0;
        return isNumber(text, &v) ? v : MissingValue;
    };
    if (!isHtm(file)) {
        const int rows = baselineRowsAfter(L, 0, N, QStringLiteral("Baselines Input in WGS84"), 25);
        if (rows < 0)
            return;
        int end = -1;
        for (int m = rows; m + 8 < N; ++m) {
            const QString s = L.trimmed(m);
            // A blank line or the next heading closes the table; shorter lines in between are
            // skipped without closing it.
            if (s.isEmpty() || (s.size() >= 22 && at(s, 3, QStringLiteral("Control Points Input")))) {
                end = m;
                break;
            }
            const int n = L.columns(m);
            if (n <= 7)
                continue;
            TTridocanhB3T& t = newRecord(nameBeforeYes(s));
            t.Vs = 0;
            // Columns are counted from the right end, because a name with blanks adds columns on
            // the left. With n = 10 the components are at indexes 4, 6 and 8.
            t.DX = num(L.col(m, n - 6));
            t.DY = num(L.col(m, n - 4));
            t.DZ = num(L.col(m, n - 2));
            finishInput(t);
        }
        if (end < 0)
            truncated(file, QStringLiteral("Baselines Input in WGS84"));
        if (end == 0)
            return;
        const int adjusted = baselineRowsAfter(L, end, N, QStringLiteral("Adjusted Baselines in WGS84"), 28);
        if (adjusted < 0)
            return;
        int row = 0;
        // The second table must be seen to end. Running out of lines before a blank line or
        // "Baseline Residuals" is passed to truncated().
        bool closed = false;
        for (int m = adjusted; m + 3 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.isEmpty() || (s.size() >= 20 && at(s, 3, QStringLiteral("Baseline Residuals")))) {
                closed = true;
                break;
            }
            const int n = L.columns(m);
            if (n <= 10)
                continue;
            // Values and errors alternate, again counted from the right: with n = 12 the values
            // are at 3, 5, 7 and 9, the errors at 4, 6 and 8, and the relative figure is the last
            // column.
            const double adj[4] = {num(L.col(m, n - 9)), num(L.col(m, n - 7)), num(L.col(m, n - 5)), num(L.col(m, n - 3))};
            const double err[3] = {num(L.col(m, n - 8)), num(L.col(m, n - 6)), num(L.col(m, n - 4))};
            apply(nameBeforeYes(s), row++, adj, err, num(L.col(m, n - 1)));
        }
        if (!closed)
            truncated(file, QStringLiteral("Adjusted Baselines in WGS84"));
        return;
    }
    int first = -1;
    for (int i = 0; i < N && first < 0; ++i) {
        const QString s = L.trimmed(i);
        if (s.size() > 74 && at(s, 45, QStringLiteral("Baselines Input in WGS84")))
            first = i;
    }
    if (first <= 0)
        return;
    auto cell = [&](int m) {
        double v = 0;
        return cellNumber(L, m, &v) ? v : MissingValue;
    };
    int adjusted = -1;
    for (int m = first; m + 8 < N; ++m) {
        const QString s = L.trimmed(m);
        if (s.size() > 77 && at(s, 45, QStringLiteral("Adjusted Baselines in WGS84"))) {
            adjusted = m;
            break;
        }
        if (!htmlRow(L, m))
            continue;
        TTridocanhB3T& t = newRecord(nameCell(L, m));
        t.Vs = MissingValue;
        // Offsets are lines below the "<TR>": the name is at 1 and the components are at 3, 5 and
        // 7. The loop bound m + 8 < N keeps them inside the report.
        t.DX = cell(m + 3);
        t.DY = cell(m + 5);
        t.DZ = cell(m + 7);
        finishInput(t);
    }
    if (adjusted < 0)
        truncated(file, QStringLiteral("Baselines Input in WGS84"));
    int row = 0;
    bool closed = false;
    for (int m = adjusted; m + 11 < N; ++m) {
        const QString s = L.trimmed(m);
        if (s.size() > 68 && at(s, 45, QStringLiteral("Baseline Residuals"))) {
            closed = true;
            break;
        }
        if (!htmlRow(L, m))
            continue;
        const double adj[4] = {cell(m + 3), cell(m + 5), cell(m + 7), cell(m + 9)};
        const double err[3] = {cell(m + 4), cell(m + 6), cell(m + 8)};
        apply(nameCell(L, m), row++, adj, err, cell(m + 10));
    }
    if (!closed)
        truncated(file, QStringLiteral("Adjusted Baselines in WGS84"));
}

// Reads the tables in the order in which the report prints them: control points, adjusted
// baselines, geodetic points, grid points. The search for each heading starts where the previous
// one was found, so the order of the blocks matters. Once all rows are in, the coordinate system
// is settled, then the points are completed, and last the sides are recomputed from them.
void DocBSHGO(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = FindHgoConstraint2DReport(ctx, ctx.o.Efolder.trimmed());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TReportLines L = LinesOf(ctx.files, file);
    const int N = L.Count();
    if (N == 0)
        return;
    r.GnssDatumName = QStringLiteral("VN-2000");
    r.GnssReferenceFactor = QStringLiteral("1");
    r.GnssScaleFactor = 0.9999;
    // Zero marks the meridian as unknown until detection or the user's choice further down;
    // CompleteGridPoint does not use grid coordinates while it is zero.
    r.GnssCentralMeridian = 0;
    r.ListB7.emplace();
    r.ListPointGPS.emplace();
    QStringList control;
    std::vector<bool> hasGrid;
    auto num = [](const QString& text) {
        double v = 0;
        return isNumber(text, &v) ? v : MissingValue;
    };
    const int az = ctx.o.GnssDecimalsAzimuth;
    if (!isHtm(file)) {
        int m = 0, start = -1;
        // The reference factor is picked up on the way, since it is looked for in the lines before
        // the control points.
        for (; m + 2 < N && start < 0; ++m) {
            const QString s = L.trimmed(m);
            if (L.columns(m) > 6 && same(L.col(m, 0), "Ratio") && same(L.col(m, 1), "of") && same(L.col(m, 2), "Standard")
                && same(L.col(m, 3), "Error") && same(L.col(m, 4), "of") && same(L.col(m, 5), "Unit"))
                r.GnssReferenceFactor = L.col(m, L.columns(m) - 1);
            if (s.size() >= 22 && at(s, 3, QStringLiteral("Control Points Input")) && header(L, m + 1, "Station", "Name"))
                start = m + 2;
        }
        if (start < 0)
            return;
        int sides = -1;
        for (m = start; m + 2 < N && sides < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() >= 29 && at(s, 3, QStringLiteral("Adjusted Baselines in WGS84")) && header(L, m + 1, "Baseline", "Name"))
                sides = m + 2;
            else if (L.columns(m) > 2)
                control << L.line(m).trimmed().left(15).trimmed();
        }
        if (sides < 0)
            truncated(file, QStringLiteral("Control Points Input"));
        int residuals = -1;
        for (m = sides; m + 2 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 19 && at(s, 3, QStringLiteral("Baseline Residuals"))) {
                residuals = m;
                break;
            }
            const int n = L.columns(m);
            if (n <= 7)
                continue;
            TTridocanhB7 side = newSide(r, L.col(m, 0));
            side.Mstd = num(L.col(m, n - 1));
            // A zero in the last column moves the reading one column to the right. With n = 8 the
            // five values are at indexes 1 to 5 normally and at 2 to 6 in that case. A last column
            // that is no number counts as not zero.
            const int o = side.Mstd != 0 ? 0 : 1;
            const double dN = num(L.col(m, n - 7 + o)), mN = num(L.col(m, n - 6 + o)), dE = num(L.col(m, n - 5 + o));
            const double mE = num(L.col(m, n - 4 + o));
            side.DS = num(L.col(m, n - 3 + o));
            // The errors become metres here, but a missing one is passed on undivided so that
            // completeSide still recognises it. The text table gets no azimuth at this point; it
            // comes from the grid points at the end.
            completeSide(side, dN, dE, isMissing(mN) ? mN : mN / 1000, isMissing(mE) ? mE : mE / 1000, az, false);
            r.ListB7->push_back(side);
        }
        if (residuals < 0)
            truncated(file, QStringLiteral("Adjusted Baselines in WGS84"));
        int geodetic = -1;
        for (m = residuals; m + 2 < N && geodetic < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() >= 31 && at(s, 3, QStringLiteral("Adjusted Points in WGS84(BLH)")) && header(L, m + 1, "Station", "Name"))
                geodetic = m + 2;
        }
        // A report without the geodetic table leaves the point list empty, and the sides keep the
        // values read above.
        if (geodetic >= 0) {
            int grid = -1;
            const QString neu = QStringLiteral("Adjusted Points in Target System(NEU)"), nez = QStringLiteral("Adjusted Points in Target System(NEZ)");
            for (m = geodetic; m + 2 < N; ++m) {
                const QString s = L.trimmed(m);
                // The heading may begin at the third or fourth character and may end in (NEU) or
                // (NEZ); the header line below it is required as well.
                if (s.size() >= 39 && (atEither(s, 3, neu, nez) || atEither(s, 4, neu, nez)) && header(L, m + 1, "Station", "Name")) {
                    grid = m + 2;
                    break;
                }
                const int n = L.columns(m);
                if (n <= 10)
                    continue;
                double B = 0, Lo = 0, h = 0;
                // From the right, latitude takes columns n - 10 to n - 8 and longitude n - 7 to n
                // - 5, as degrees, minutes and seconds with a letter. With n = 11 these are
                // indexes 1 to 3 and 4 to 6.
                const bool ok = dmsAngle(L.col(m, n - 10), L.col(m, n - 9), L.col(m, n - 8), &B)
                                && dmsAngle(L.col(m, n - 7), L.col(m, n - 6), L.col(m, n - 5), &Lo);
                // Any height the report gives: the ellipsoid lies above the
                // ground in places.
                isNumber(L.col(m, n - 4), &h);
                addWgsPoint(ctx, r, hasGrid, firstWord15(s), B, Lo, h, ok);
            }
            if (grid < 0)
                truncated(file, QStringLiteral("Adjusted Points in WGS84(BLH)"));
            bool closed = false;
            for (m = grid; m + 2 < N; ++m) {
                const QString s = L.trimmed(m);
                const QString weakest = QStringLiteral("Weakest Baseline and Point");
                if (s.isEmpty() || (s.size() >= 28 && (at(s, 3, weakest) || at(s, 4, weakest)))) {
                    closed = true;
                    break;
                }
                if (L.columns(m) < 7)
                    continue;
                // In the text table the three values come first and their three errors after them,
                // unlike the HTML table, where each value is followed by its error.
                GridRow g;
                g.name = L.line(m).trimmed().left(15).trimmed();
                g.north = num(L.col(m, 1));
                g.east = num(L.col(m, 2));
                g.h = num(L.col(m, 3));
                g.mN = num(L.col(m, 4));
                g.mE = num(L.col(m, 5));
                g.mH = num(L.col(m, 6));
                applyGridRow(r, g, hasGrid);
            }
            if (!closed)
                truncated(file, QStringLiteral("Adjusted Points in Target System"));
        }
    } else {
        int m = 0, start = -1;
        for (; m + 1 < N && start < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s == QLatin1String("<TD vAlign=center align=left><A>Ratio of Standard Error of Unit Weight:</A></TD>") && L.columns(m + 1) > 2)
                r.GnssReferenceFactor = value(L, m + 1);
            if (s.size() > 70 && at(s, 45, QStringLiteral("Control Points Input")))
                start = m;
        }
        if (start < 0)
            return;
        int sides = -1;
        for (m = start; m + 8 < N && sides < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 77 && at(s, 45, QStringLiteral("Adjusted Baselines in WGS84")))
                sides = m;
            else if (htmlRow(L, m) && L.columns(m + 1) > 2)
                control << nameCell(L, m);
        }
        if (sides < 0)
            truncated(file, QStringLiteral("Control Points Input"));
        auto cell = [&](int k) {
            double v = 0;
            return cellNumber(L, k, &v) ? v : MissingValue;
        };
        int residuals = -1;
        for (m = sides; m + 8 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 68 && at(s, 45, QStringLiteral("Baseline Residuals"))) {
                residuals = m;
                break;
            }
            if (!htmlRow(L, m))
                continue;
            TTridocanhB7 side = newSide(r, nameCell(L, m));
            const double dN = cell(m + 3), mN = cell(m + 4), dE = cell(m + 5), mE = cell(m + 6);
            side.DS = cell(m + 7);
            const double rel = cell(m + 8);
            // Zero or a negative figure is not taken, so Mstd then stays missing until the closing
            // pass computes it from DS and Ms.
            if (!isMissing(rel) && rel > 0)
                side.Mstd = rel;
            completeSide(side, dN, dE, isMissing(mN) ? mN : mN / 1000, isMissing(mE) ? mE : mE / 1000, az, true);
            r.ListB7->push_back(side);
        }
        if (residuals < 0)
            truncated(file, QStringLiteral("Adjusted Baselines in WGS84"));
        int geodetic = -1;
        for (m = residuals; m + 8 < N && geodetic < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 79 && at(s, 45, QStringLiteral("Adjusted Points in WGS84(BLH)")))
                geodetic = m;
        }
        if (geodetic >= 0) {
            const QString neu = QStringLiteral("Adjusted Points in Target System(NEU)"), nez = QStringLiteral("Adjusted Points in Target System(NEZ)");
            int grid = -1;
            for (m = geodetic; m + 8 < N; ++m) {
                const QString s = L.trimmed(m);
                if (s.size() > 87 && (atEither(s, 45, neu, nez) || atEither(s, 46, neu, nez))) {
                    grid = m;
                    break;
                }
                if (!htmlRow(L, m))
                    continue;
                double B = 0, Lo = 0, h = 0;
                bool ok = false;
                // Latitude, longitude and height stand 2, 4 and 6 lines below the "<TR>". The
                // angle parts are the last three columns of their line, since the markup in front
                // adds columns. If a part fails to read, the point is added without a position.
                if (L.columns(m + 2) > 5 && L.columns(m + 4) > 5 && L.columns(m + 6) > 3) {
                    const int nb = L.columns(m + 2), nl = L.columns(m + 4);
                    ok = dmsAngle(L.col(m + 2, nb - 3), L.col(m + 2, nb - 2), L.col(m + 2, nb - 1), &B)
                         && dmsAngle(L.col(m + 4, nl - 3), L.col(m + 4, nl - 2), L.col(m + 4, nl - 1), &Lo)
                         && isNumber(value(L, m + 6), &h);
                }
                addWgsPoint(ctx, r, hasGrid, nameCell(L, m), B, Lo, h, ok);
            }
            if (grid < 0)
                truncated(file, QStringLiteral("Adjusted Points in WGS84(BLH)"));
            bool closed = false;
            for (m = grid; m + 8 < N; ++m) {
                const QString s = L.trimmed(m);
                if (s.size() > 76 && (at(s, 45, QStringLiteral("Weakest Baseline and Point")) || at(s, 46, QStringLiteral("Weakest Baseline and Point")))) {
                    closed = true;
                    break;
                }
                if (!htmlRow(L, m))
                    continue;
                GridRow g;
                g.name = nameCell(L, m);
                // Value and error alternate line by line: north, east and height at 2, 4 and 6
                // below the "<TR>", their errors at 3, 5 and 7.
                g.north = cell(m + 2);
                g.mN = cell(m + 3);
                g.east = cell(m + 4);
                g.mE = cell(m + 5);
                g.h = cell(m + 6);
                g.mH = cell(m + 7);
                applyGridRow(r, g, hasGrid);
            }
            if (!closed)
                truncated(file, QStringLiteral("Adjusted Points in Target System"));
        }
    }
    auto& P = *r.ListPointGPS;
    // Fixed points, and the coordinate system from the first of them; a
    // network whose control points are not among its points is detected on
    // any point known both ways, and one without such a point is asked.
    int detectOn = -1;
    // A control point is held fixed in the adjustment, so its errors are cleared even if the table
    // printed some. The loop runs through all points for this reason and not just up to the first
    // one usable for detection.
    for (size_t i = 0; i < P.size(); ++i)
        if (control.contains(P[i].T1)) {
            P[i].Mx = P[i].My = P[i].Mp = MissingValue;
            if (detectOn < 0 && hasGrid[i])
                detectOn = int(i);
        }
    if (detectOn < 0)
        for (size_t i = 0; i < P.size() && detectOn < 0; ++i)
            if (hasGrid[i] && (P[i].B != 0 || P[i].L != 0))
                detectOn = int(i);
    // This must precede the loop below, because CompleteGridPoint works from the scale and
    // meridian as they stand in the result after detection or the user's answer.
    if (detectOn >= 0) {
        DetectCoordSystem(ctx, r, detectOn, false);
    } else if (!P.empty()) {
        TCoordSystemChoice choice;
        choice.label = kCoordSystemQuestion;
        if (ctx.askCoordSystem && ctx.askCoordSystem(choice))
            ApplyCoordSystemChoice(r, choice, ctx.o.english());
    }
    // hasGrid[i] tells whether the point received a grid row. Points without one are completed
    // from their carried-over latitude and longitude.
    for (size_t i = 0; i < P.size(); ++i) {
        CompleteGridPoint(P[i], r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.GnssDecimalsLatLon, hasGrid[i]);
        // Tells the two causes of a height without anomaly apart: no model loaded at all, or a
        // loaded model that gives no value at this position.
        if (P[i].HeightWithoutAnomaly)
            r.AnomalyModelAbsent = !gnss_report::HeightAnomalyModelLoaded();
    }
    SetCoordSystemTexts(r, r.GnssScaleFactor, r.GnssCentralMeridian, ctx.o.english());
    // Where both ends have grid coordinates, azimuth and length are recomputed from them and
    // replace what the baseline table gave. A side with an end that is not found keeps its earlier
    // values.
    for (TTridocanhB7& s : *r.ListB7) {
        const TPointGPS *a = nullptr, *b = nullptr;
        for (size_t i = 0; i < P.size() && !(a && b); ++i) {
            if (!a && P[i].T1 == s.T1 && hasGrid[i])
                a = &P[i];
            if (!b && P[i].T1 == s.T2 && hasGrid[i])
                b = &P[i];
        }
        if (!a || !b)
            continue;
        // Taken from T1 to T2; swapping the ends would turn the azimuth round by half a circle.
        const double dX = b->Xf - a->Xf, dY = b->Yf - a->Yf;
        s.Pv = AzimuthText(gnss_report::AzimuthFromComponents(dX, dY), az);
        s.DS = std::sqrt(dX * dX + dY * dY);
        // The length divided by its error, the denominator of the relative error: 500 with 0.005
        // gives 100000, that is 1:100000. The test avoids dividing by zero or by a missing error.
        if (s.Ms != 0 && !isMissing(s.Ms))
            s.Mstd = s.DS / s.Ms;
    }
}

// Adds just the height errors to points that already exist, so it has to run after DocBSHGO, which
// creates the list anew. Points are matched by name, and the error read here replaces the one from
// the 2D report.
void DocBS3DHGO(TReaderContext& ctx, TGnssResults& r)
{
    const QString file = FindHgoConstraint3DReport(ctx, ctx.o.Efolder.trimmed());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TReportLines L = LinesOf(ctx.files, file);
    const int N = L.Count();
    if (N == 0)
        return;
    QStringList control;
    // Stores the error in metres on the first point with this name; 4 becomes 0.004. Names not in
    // the list are ignored.
    auto setMh = [&](const QString& name, double mm) {
        if (r.ListPointGPS)
            for (TPointGPS& p : *r.ListPointGPS)
                if (p.T1 == name) {
                    p.Mh = mm / 1000;
                    return;
                }
    };
    const QString neu = QStringLiteral("Adjusted Points in Target System(NEU)"), nez = QStringLiteral("Adjusted Points in Target System(NEZ)");
    const QString weakest = QStringLiteral("Weakest Baseline and Point");
    if (!isHtm(file)) {
        int m = 0, start = -1;
        for (; m + 2 < N && start < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 21 && at(s, 3, QStringLiteral("Control Points Input")))
                start = m + 2;
        }
        int end = -1;
        // Between the control heading and the adjusted baselines, the first column of each line
        // with more than two columns is the name of a fixed point.
        for (m = start; start >= 0 && m + 8 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 28 && at(s, 3, QStringLiteral("Adjusted Baselines in WGS84"))) {
                end = m;
                break;
            }
            if (L.columns(m) > 2)
                control << L.col(m, 0);
        }
        int rows = -1;
        for (m = end; end >= 0 && m + 2 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 38 && (atEither(s, 3, nez, neu) || atEither(s, 4, nez, neu))) {
                rows = m + 2;
                break;
            }
        }
        // A report without the target-system table counts as closed, so truncated() is called just
        // for a table that begins and does not end.
        bool closed = rows < 0;
        for (m = rows; rows >= 0 && m + 2 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 27 && (at(s, 3, weakest) || at(s, 4, weakest))) {
                closed = true;
                break;
            }
            if (L.columns(m) > 6)
                setMh(L.col(m, 0), numberOr0(L.col(m, 6)));
        }
        if (!closed)
            truncated(file, QStringLiteral("Adjusted Points in Target System"));
    } else {
        int m = 0, start = -1;
        for (; m + 8 < N && start < 0; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 65 && at(s, 45, QStringLiteral("Control Points Input")))
                start = m;
        }
        int end = -1;
        for (m = start; start >= 0 && m + 8 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 71 && at(s, 45, QStringLiteral("Adjusted Baselines in WGS84"))) {
                end = m;
                break;
            }
            // Header rows are kept out by htmlRow, and a line of two columns or fewer below the
            // "<TR>" gives no control point.
            if (htmlRow(L, m) && L.columns(m + 1) > 2)
                control << nameCell(L, m);
        }
        int rows = -1;
        for (m = end; end >= 0 && m + 8 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 80 && (atEither(s, 45, nez, neu) || atEither(s, 46, nez, neu))) {
                rows = m;
                break;
            }
        }
        bool closed = rows < 0;
        for (m = rows; rows >= 0 && m + 8 < N; ++m) {
            const QString s = L.trimmed(m);
            if (s.size() > 69 && (at(s, 45, weakest) || at(s, 46, weakest))) {
                closed = true;
                break;
            }
            // Seven lines below the "<TR>" is the height error, the same cell that DocBSHGO reads
            // as mH.
            if (htmlRow(L, m))
                setMh(nameCell(L, m), numberOr0(value(L, m + 7)));
        }
        if (!closed)
            truncated(file, QStringLiteral("Adjusted Points in Target System"));
    }
    if (!r.ListPointGPS)
        return;
    // Goes over all points, including those whose Mh came from DocBSHGO, so their texts follow the
    // number now in force.
    for (TPointGPS& p : *r.ListPointGPS) {
        if (!isMissing(p.Mh))
            p.smH = general(p.Mh);
        // Comes after the number text on purpose: a fixed point has no height error, so its value
        // is cleared and the word replaces any number written just above.
        if (control.contains(p.T1)) {
            p.Mh = MissingValue;
            p.smH = QStringLiteral("FIXED");
        }
    }
    if (!r.ListPointGPS->empty())
        r.HgoHeightErrorsRead = true;
}

} // namespace gnss_import
