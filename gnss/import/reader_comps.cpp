/*
 * Turns an adjustment report into baselines, corrections, points, adjusted sides and their errors.
 * The stages follow the order of the report, and a stage hands the line its table ended at to the
 * next one, while -1 stops the chain. Rows are recognised by the text of a tag line, and their
 * values sit at line and column offsets that hold only for that dialect of markup. Corrections are
 * joined to baselines by point names, grid and height rows to points through PointForRow.
 * DocKLCOMPS stops after the corrections; DocCOMPS runs the whole chain and then
 * FinishCompassPoints.
 */
#include "gnss/import/reader_comps.h"

#include "gnss/import/coord_system.h"
#include "gnss/import/reader_compass_report.h"
#include "gnss/import/reader_hgo.h"
#include "gnss/import/report_lines.h"
#include "gnss/report/geodesy.h"

#include "common/column_rules.h"

#include <QFileInfo>

#include <cmath>

namespace gnss_import {

using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TPointGPS;
using gnss_report::TTridocanhB1;
using gnss_report::TTridocanhB3T;
using gnss_report::TTridocanhB7;

namespace {

constexpr double kPi = 3.14159265358979323846;
// 105 degrees in radians (105 * pi / 180), the central meridian kept when the head gives none.
constexpr double kMeridian105 = 1.8325957145940461;

// The report being read and its strict numbers.
struct Report {
    // Both members are references, so the lines and the file name must outlive the Report; the
    // callers hold them in locals for that reason.
    const TReportLines& L;
    const QString& file;

    int N() const { return L.Count(); }
    QString t(int m) const { return L.trimmed(m); }
    QString up(int m) const { return L.trimmed(m).toUpper(); }
    int n(int m) const { return L.indexesDC(m); }
    QString wc(int m, int k) const { return L.colDC(m, k); }
    // Wide column n - k.
    QString back(int m, int k) const { return L.colDC(m, n(m) - k); }
    // Unlike numberOr0, which the head uses for the meridian, this passes the file and line along
    // with the text, so a bad cell can be traced to its place.
    double strict(int m, const QString& text) const { return strictNumber(file, m, text); }
    // Wide column n - k of a line with more than `more` wide columns, strict;
    // 0 for a shorter line.
    double backNumber(int m, int k, int more) const { return n(m) > more ? strict(m, back(m, k)) : 0; }
    // A value cell that may be wrapped after its "<FONT": the text is wide
    // column 0, or column 2 after a "color=" continuation.
    QString colorCell(int m) const
    {
        if (wc(m, 0) != QLatin1String("color="))
            return wc(m, 0);
        // A continuation line with too few columns gives an empty text instead of reading past its
        // end.
        return n(m) > 2 ? wc(m, 2) : QString();
    }
    // Compared in upper case, so one test serves the dialects that write "</table>" too.
    bool tableEnd(int m) const { return up(m) == QLatin1String("</TABLE>"); }
};

// Takes off one trailing dash, so "P01-" becomes "P01" and "P01--" becomes "P01-". The start names
// of the baseline and the correction table both go through it, because GetTdB1 compares them as
// exact texts.
void chopDash(QString& s)
{
    if (s.endsWith(QLatin1Char('-')))
        s.chop(1);
}

// The comparison is exact, letter case included: the same heading in another dialect needs its own
// entry in the list.
bool oneOf(const QString& t, std::initializer_list<const char*> texts)
{
    for (const char* x : texts)
        if (t == QString::fromUtf8(x))
            return true;
    return false;
}

// The central meridian from the text of its value cell (degrees, minutes and
// seconds in its first three columns, read without a check).
double meridianOf(const QString& v)
{
    // Parts that are absent count as 0. "105 45 0" gives 105 + 45/60 = 105.75 degrees, about
    // 1.84569 radians.
    const int n = ColumnCount(v);
    const int d = n >= 1 ? truncInt(numberOr0(GetStrColumn(v, 1))) : 0;
    const int m = n >= 2 ? truncInt(numberOr0(GetStrColumn(v, 2))) : 0;
    const double s = n >= 3 ? numberOr0(GetStrColumn(v, 3)) : 0;
    return (d + m / 60.0 + s / 3600.0) * kPi / 180.0;
}

// The head; the line of the baseline heading, -1 when there is none.
int readHead(const Report& R, TGnssResults& r)
{
    const int N = R.N();
    if (N <= 39)
        return -1;
    // The symbol cells "M0" and "L0" of the lower-case dialect. They are compared after the label,
    // so a label alone does not make a match.
    const char* lowRatio = "<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">M0</font></td>";
    const char* lowL0 = "<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">L0</font></td>";
    // The value after the last double quote followed by ">" (or the last ">"
    // not followed by "<"), up to the next "<".
    auto valueAfter = [&](int m, bool quote) {
        const QString t = R.t(m);
        qsizetype start = -1;
        // Scans from the right and starts one short of the last character because t[i + 1] is read
        // too. In '<font color="#000000">105 0 0</font></td>' the last '">' stands just before the
        // value, so the result is "105 0 0".
        for (qsizetype i = t.size() - 2; i >= 0 && start < 0; --i)
            if (quote ? t[i] == QLatin1Char('"') && t[i + 1] == QLatin1Char('>') : t[i] == QLatin1Char('>') && t[i + 1] != QLatin1Char('<'))
                start = quote ? i + 2 : i + 1;
        if (start < 0)
            return QString();
        // A value cell that is wrapped has no "<" after the value; the rest of the line is taken
        // then.
        const qsizetype end = t.indexOf(QLatin1Char('<'), start);
        return t.mid(start, end < 0 ? -1 : end - start).trimmed();
    };
    // There is no early exit when a value is found: a later match before the baseline heading
    // overwrites an earlier one.
    for (int m = 30; m + 10 <= N; ++m) {
        if (R.L.columnsDC(m) < 1)
            continue;
        const QString t = R.t(m);
        // Here the label is broken over two lines and "Ratio" stands on its own line, which puts
        // the symbol at m + 2 and the value at m + 4.
        if (R.wc(m, 0).toUpper() == QLatin1String("RATIO") && R.n(m + 2) > 2 && R.wc(m + 2, 2).toUpper() == QLatin1String("M0") && R.n(m + 4) > 2)
            r.GnssScaleFactor = R.strict(m + 4, R.wc(m + 4, 2));
        // The label is wrapped after "Projection", so the symbol and the value are one line
        // further down than in the one-line labels below (m + 2 and m + 3 instead of m + 1 and m +
        // 2).
        if (t == QLatin1String("<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">Projection")
            && R.t(m + 2) == QLatin1String(lowRatio) && R.n(m + 3) > 5)
            r.GnssScaleFactor = R.strict(m + 3, R.back(m + 3, 3));
        if (t == QLatin1String("<TD ROWSPAN=\"1\" COLSPAN=\"1\" ALIGN=\"RIGHT\"><FONT COLOR=\"#000000\">Projection Ratio</FONT></TD>")
            && R.t(m + 1) == QLatin1String("<TD ROWSPAN=\"1\" COLSPAN=\"1\" ALIGN=\"RIGHT\"><FONT COLOR=\"#000000\">M0</FONT></TD>") && R.n(m + 2) > 5)
            r.GnssScaleFactor = R.strict(m + 2, R.back(m + 2, 2));
        if (m < N - 3 && t == QLatin1String("<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">Projection Ratio</font></td>")
            && R.t(m + 1) == QLatin1String(lowRatio) && R.n(m + 2) > 5)
            r.GnssScaleFactor = R.strict(m + 2, R.back(m + 2, 2));
        if (m < N - 5 && t == QLatin1String("<TD align=right><FONT color=#000000>Projection Ratio</FONT></TD>")
            && R.t(m + 1) == QLatin1String("<TD align=right><FONT color=#000000>M0</FONT></TD>") && R.n(m + 2) > 3)
            r.GnssScaleFactor = R.strict(m + 2, R.back(m + 2, 3));
        // The wrapped form of the meridian label. Degrees, minutes and seconds are already
        // separate wide columns 2, 3 and 4 here, so meridianOf is not needed; minutes or seconds
        // that are absent count as 0.
        if (R.wc(m, 0).toUpper() == QLatin1String("MERIDIAN") && R.wc(m + 2, 2).toUpper() == QLatin1String("L0") && R.n(m + 4) > 2) {
            const int d = truncInt(numberOr0(R.wc(m + 4, 2)));
            const int mi = R.n(m + 4) > 3 ? truncInt(numberOr0(R.wc(m + 4, 3))) : 0;
            const double s = R.n(m + 4) > 4 ? numberOr0(R.wc(m + 4, 4)) : 0;
            r.GnssCentralMeridian = (d + mi / 60.0 + s / 3600.0) * kPi / 180.0;
        }
        int valueLine = -1;
        bool quote = true;
        if (t == QLatin1String("<TD ROWSPAN=\"1\" COLSPAN=\"1\" ALIGN=\"RIGHT\"><FONT COLOR=\"#000000\">Central Meridian</FONT></TD>")
            && R.t(m + 1) == QLatin1String("<TD ROWSPAN=\"1\" COLSPAN=\"1\" ALIGN=\"RIGHT\"><FONT COLOR=\"#000000\">L0</FONT></TD>"))
            valueLine = m + 2;
        else if (t == QLatin1String("<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">Central Meridian</font></td>")
                 && R.t(m + 1) == QLatin1String(lowL0))
            valueLine = m + 2;
        else if (t == QLatin1String("<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">Central") && R.t(m + 2) == QLatin1String(lowL0))
            valueLine = m + 3;
        else if (t == QLatin1String("<TD align=right><FONT color=#000000>Central Meridian</FONT></TD>")
                 && R.t(m + 1) == QLatin1String("<TD align=right><FONT color=#000000>L0</FONT></TD>")) {
            // The attributes of this dialect have no quotes, so '">' does not occur in it;
            // valueAfter has to look for the last ">" that is not followed by "<".
            valueLine = m + 2;
            quote = false;
        }
        if (valueLine >= 0 && R.n(valueLine) > 5)
            r.GnssCentralMeridian = meridianOf(valueAfter(valueLine, quote));
        // The baseline heading ends the head. It is tested after the value patterns, and ratio or
        // meridian lines below it are not looked at.
        if (oneOf(t, {"<TH rowspan=\"1\" colspan=\"1\"><FONT color=\"#000000\">Baseline<BR>Start point",
                      "<TH ROWSPAN=\"1\" COLSPAN=\"1\"><FONT COLOR=\"#000000\">Baseline<br>Start point --> End point</FONT></TH>",
                      "<th rowspan=\"1\" colspan=\"1\"><font color=\"#000000\">Baseline<br>Start point --&gt; End point</font></th>",
                      "<th rowspan=\"1\" colspan=\"1\"><font color=\"#000000\">Baseline<br>Start point",
                      "<TH><FONT color=#000000>Baseline<BR>Start point --&gt; End point</FONT></TH>"}))
            return m;
    }
    return -1;
}

// The baseline table; the line of its end.
int readBaselines(const Report& R, TGnssResults& r, int heading)
{
    // The list must exist already; readBaselinePart creates it before this call.
    auto& B1 = *r.ListB1;
    bool rows = false;
    // The farthest line a row reads is m + 18, well inside the 31 lines the bound asks for. The
    // end tag is looked for under the same bound.
    for (int m = heading + 2; m + 31 <= R.N(); ++m) {
        if (R.tableEnd(m))
            return m;
        const QString u = R.up(m), prev = R.up(m - 1);
        // The tag is compared in upper case, so this branch takes both the "<TD" and the "<td"
        // dialect; the first cell line then tells them apart.
        if (u == QLatin1String("<TR VALIGN=\"CENTER\">") && prev != QLatin1String("</TR>")) {
            rows = true;
            TTridocanhB1 b;
            const QString tag = R.n(m + 1) > 2 ? R.wc(m + 1, 0) : QString();
            if (tag == QLatin1String("<TD")) {
                if (R.wc(m + 2, 0) == QLatin1String("color=")) {
                    b.T1 = R.wc(m + 2, 2);
                    b.T2 = R.wc(m + 2, 4);
                }
                // In this dialect a cell spreads over two lines, hence the even offsets, and its
                // text may be wrapped after "color=", which colorCell resolves.
                auto v = [&](int k) { return R.strict(m + k, R.colorCell(m + k)); };
                b.DH = v(8);
                b.Ratio = v(12);
                b.Rms = v(14);
                b.Pdop = v(18);
            } else if (tag == QLatin1String("<td")) {
                if (R.n(m + 1) > 9) {
                    b.T1 = R.back(m + 1, 4);
                    b.T2 = R.back(m + 1, 2);
                }
                b.DH = R.backNumber(m + 5, 2, 9);
                // When line m + 7 is short or does not close with "/font", the ratio is wrapped
                // onto m + 8, and Rms and Pdop move down one line, from m + 8 and m + 10 to m + 9
                // and m + 11.
                if (R.n(m + 7) < 10 || R.back(m + 7, 1) != QLatin1String("/font")) {
                    b.Ratio = R.strict(m + 8, R.wc(m + 8, 0));
                    b.Rms = R.backNumber(m + 9, 2, 9);
                    b.Pdop = R.backNumber(m + 11, 2, 9);
                } else {
                    b.Ratio = R.backNumber(m + 7, 2, 9);
                    b.Rms = R.backNumber(m + 8, 2, 9);
                    b.Pdop = R.backNumber(m + 10, 2, 9);
                }
            }
            chopDash(b.T1);
            // The row is stored even when its names could not be read, so the index in ListB1
            // keeps in step with the table; GetTdB1 tries the correction row of the same index
            // first.
            B1.push_back(b);
        } else if ((u == QLatin1String("<TR VALIGN=CENTER>") && prev == QLatin1String("</TR>"))
                   || (u == QLatin1String("<TR VALIGN=MIDDLE>") && prev != QLatin1String("</TR>"))) {
            rows = true;
            TTridocanhB1 b;
            if (R.n(m + 1) > 9) {
                b.T2 = R.back(m + 1, 2);
                // The branch test ignored letter case, but the column of the start name depends on
                // it: only the exact upper-case tags have it at n - 3, the others at n - 4.
                const bool exact = R.t(m) == QLatin1String("<TR VALIGN=CENTER>") && R.t(m - 1) == QLatin1String("</TR>");
                b.T1 = R.back(m + 1, exact ? 3 : 4);
                chopDash(b.T1);
            }
            // A line with seven wide columns or fewer gives 0 here rather than a strict reading of
            // the wrong column.
            b.DH = R.backNumber(m + 4, 2, 7);
            b.Ratio = R.backNumber(m + 6, 2, 7);
            b.Rms = R.backNumber(m + 7, 2, 7);
            b.Pdop = R.backNumber(m + 9, 2, 7);
            B1.push_back(b);
        }
    }
    // Rows without an end tag in range mean a cut-off table, which is passed to truncated(); a
    // table without rows just gives -1.
    if (rows)
        truncated(R.file, QStringLiteral("Baseline"));
    return -1;
}

// The correction table; the line of its end, -1 when it is not there.
int readCorrections(const Report& R, TGnssResults& r, int from)
{
    int header = -1;
    for (int m = from; m + 22 <= R.N() && header < 0; ++m)
        if (oneOf(R.t(m), {"<TH rowspan=\"1\" colspan=\"1\"><FONT color=\"#000000\">RMS/Relative",
                           "<TH ROWSPAN=\"1\" COLSPAN=\"1\"><FONT COLOR=\"#000000\">RMS/Relative error<br>(m)</FONT></TH>",
                           "<th rowspan=\"1\" colspan=\"1\"><font color=\"#000000\">RMS/Relative error<br>(m)</font></th>",
                           "<th rowspan=\"1\" colspan=\"1\"><font color=\"#000000\">RMS/Relative",
                           "<TH><FONT color=#000000>RMS/Relative error<BR>(m)</FONT></TH></TR>"}))
            header = m;
    if (header < 0)
        return -1;
    // Created only once the heading is found, so an unset list tells GetTdB1 that there are no
    // corrections to apply.
    r.ListB3T.emplace();
    bool rows = false;
    for (int m = header; m + 22 <= R.N(); ++m) {
        if (R.tableEnd(m))
            return m;
        const QString t = R.t(m);
        TTridocanhB3T c;
        auto n2 = [&](int k, int more) { return R.backNumber(m + k, 2, more); };
        // A baseline takes two table rows here: the vector and its error first, the corrections
        // second. The same tag 13 lines on marks m as the first of the pair: with m = 100 the
        // second row starts at 113 and Vx is read from 115.
        if (t == QLatin1String("<TR valign=\"CENTER\">") && R.t(m + 13) == t) {
            if (R.n(m + 2) > 4 && R.wc(m + 2, 0) == QLatin1String("color=")) {
                c.T1 = R.wc(m + 2, 2);
                c.T2 = R.wc(m + 2, 4);
            }
            auto v = [&](int k) { return R.strict(m + k, R.colorCell(m + k)); };
            c.DX = v(4);
            c.DY = v(6);
            c.DZ = v(8);
            c.DS = v(10);
            c.Ms = v(12);
            c.Vx = v(15);
            c.Vy = v(17);
            c.Vz = v(19);
            c.Vs = v(21);
            c.Mst = v(23);
        } else if (t == QLatin1String("<TR VALIGN=CENTER>") && R.t(m + 8) == t) {
            if (R.n(m + 1) > 9) {
                c.T1 = R.back(m + 1, 3);
                c.T2 = R.back(m + 1, 2);
            }
            c.DX = n2(2, 9);
            c.DY = n2(3, 9);
            c.DZ = n2(4, 9);
            c.DS = n2(5, 9);
            c.Ms = n2(6, 9);
            c.Vx = n2(9, 9);
            c.Vy = n2(10, 9);
            c.Vz = n2(11, 9);
            c.Vs = n2(12, 9);
            c.Mst = n2(13, 9);
        } else if ((t == QLatin1String("<tr valign=\"CENTER\">") && R.n(m + 1) > 4 && R.wc(m + 1, 3) == QLatin1String("2"))
                   || (t == QLatin1String("<TR vAlign=middle>") && R.n(m + 1) >= 3 && R.wc(m + 1, 2) == QLatin1String("rowSpan=2"))) {
            // A name cell that spans two rows marks the first row of a pair. The second row has no
            // such cell, so it falls through to the continue below and is not stored as a
            // baseline.
            if (R.n(m + 1) > 7) {
                c.T1 = R.back(m + 1, 4);
                c.T2 = R.back(m + 1, 2);
            }
            c.DX = n2(2, 6);
            c.DY = n2(3, 6);
            c.DZ = n2(4, 6);
            c.DS = n2(5, 6);
            const bool middle = t == QLatin1String("<TR vAlign=middle>");
            // With "</TR>" on its own line at m + 7 the corrections start at m + 9. Otherwise the
            // closing tag shares the line of Ms, which puts Ms one column further back and the
            // corrections one line earlier, at m + 8.
            const bool closedRow = !middle && R.up(m + 7) == QLatin1String("</TR>");
            c.Ms = R.backNumber(m + 6, closedRow ? 2 : 3, 0);
            const int v0 = closedRow ? 9 : 8;
            c.Vx = n2(v0, 6);
            c.Vy = n2(v0 + 1, 6);
            c.Vz = n2(v0 + 2, 6);
            c.Vs = n2(v0 + 3, 6);
            // The place of the last cell depends on the dialect: column 7 of m + 12, the first
            // column of m + 13 when the text is wrapped, or the usual n - 2 of m + 13 in a closed
            // row.
            if (middle)
                c.Mst = R.n(m + 12) > 6 ? R.strict(m + 12, R.wc(m + 12, 7)) : 0;
            else if (!closedRow)
                c.Mst = R.n(m + 13) > 1 ? R.strict(m + 13, R.wc(m + 13, 0)) : 0;
            else
                c.Mst = n2(13, 6);
        } else {
            continue;
        }
        rows = true;
        // Must match what readBaselines does to its start names, or the two tables would not join.
        chopDash(c.T1);
        r.ListB3T->push_back(c);
    }
    if (rows)
        truncated(R.file, QStringLiteral("RMS/Relative error"));
    return -1;
}

// The free-adjustment coordinates; the line of the table's end.
int readPoints(TReaderContext& ctx, const Report& R, TGnssResults& r, int from, std::vector<bool>& hasGrid)
{
    // Two steps find the table: the title, whose words stand in columns n - 4 to n - 2, and after
    // it the unit cell "(m)" that ends the column heads. Without a title the second search does
    // not run and the result is -1.
    int heading = -1;
    for (int m = from; m + 22 <= R.N() && heading < 0; ++m)
        if (R.n(m) > 11 && R.back(m, 4) == QLatin1String("Free") && R.back(m, 3) == QLatin1String("adjustment")
            && R.back(m, 2) == QLatin1String("coordinate"))
            heading = m;
    int header = -1;
    for (int m = heading; heading >= 0 && m + 22 <= R.N() && header < 0; ++m)
        if (oneOf(R.t(m), {"<TH ROWSPAN=\"1\" COLSPAN=\"2\"><FONT COLOR=\"#000000\">(m)</FONT></TH>",
                           "<TH rowspan=\"1\" colspan=\"2\"><FONT color=\"#000000\">(m)</FONT></TH>",
                           "<th rowspan=\"1\" colspan=\"2\"><font color=\"#000000\">(m)</font></th>",
                           "<TH colSpan=2><FONT color=#000000>(m)</FONT></TH>"}))
            header = m;
    if (header < 0)
        return -1;
    r.ListPointGPS.emplace();
    bool rows = false;
    for (int m = header; m + 22 <= R.N(); ++m) {
        if (R.tableEnd(m))
            return m;
        const QString t = R.t(m);
        // name line and column back, latitude and longitude lines, the
        // degrees column back, height line and column back.
        int name = 0, nameBack = 2, lat = 0, lon = 0, degBack = 4, height = 0, hBack = 2;
        // The distance to the next row tag tells the layouts apart: 17 lines for cells spread over
        // two lines, 9 for one cell a line, 11 for the lower-case form in which the name is
        // followed by latitude at m + 3 and height at m + 8.
        if (t == QLatin1String("<TR valign=\"CENTER\">") && R.t(m + 17) == QLatin1String("<TR>")) {
            name = 2, nameBack = 3, lat = 4, lon = 8, degBack = 5, height = 12, hBack = 3;
        } else if ((t == QLatin1String("<TR VALIGN=CENTER>") && R.t(m + 9) == QLatin1String("</TR>"))
                   || (t == QLatin1String("<tr valign=\"CENTER\">") && R.t(m + 9) == QLatin1String("</tr>"))
                   || (t == QLatin1String("<TR vAlign=middle>") && R.t(m + 9) == QLatin1String("<TR>"))) {
            name = 1, lat = 2, lon = 4, height = 6;
        } else if (t == QLatin1String("<tr valign=\"CENTER\">") && R.t(m + 11) == QLatin1String("<tr>")) {
            name = 1, lat = 3, lon = 5, degBack = 5, height = 8, hBack = 3;
        } else {
            continue;
        }
        rows = true;
        // Degrees, minutes and seconds are three neighbouring columns, and the last character of
        // the seconds is a mark that must go before the strict reading. 21, 30 and 36.0 with its
        // mark give 21 + 0.5 + 0.01 = 21.51 degrees, about 0.37542 radians.
        auto angle = [&](int k) {
            QString s = R.back(m + k, degBack - 2);
            s.chop(1);
            return (R.strict(m + k, R.back(m + k, degBack)) + R.strict(m + k, R.back(m + k, degBack - 1)) / 60.0 + R.strict(m + k, s) / 3600.0)
                   * kPi / 180.0;
        };
        TPointGPS p;
        p.T1 = R.back(m + name, nameBack);
        p.B = angle(lat);
        p.L = angle(lon);
        p.H = R.strict(m + height, R.back(m + height, hBack));
        // Must come after B and L are set, since the new height is computed from them; B and L
        // themselves stay as read.
        if (ctx.anomalyConversion)
            p.H = HeightInVn2000(ctx.o.ParameterSet, p.B, p.L, p.H);
        r.ListPointGPS->push_back(p);
        // One flag a point, in the same order as ListPointGPS; readGrid sets the flag by the index
        // of the point.
        hasGrid.push_back(false);
    }
    if (rows)
        truncated(R.file, QStringLiteral("Free adjustment coordinate"));
    return -1;
}

// The adjusted distances; the line of the table's end.
int readDistances(TReaderContext& ctx, const Report& R, TGnssResults& r, int from)
{
    // The title is known by its last two words, in either letter case; the "Relative error" head
    // is searched only below it.
    int heading = -1;
    for (int m = from; m + 22 <= R.N() && heading < 0; ++m)
        if (R.n(m) >= 12 && oneOf(R.back(m, 2), {"Parameter", "parameter"}) && oneOf(R.back(m, 3), {"Adjustment", "adjustment"}))
            heading = m;
    int header = -1;
    for (int m = heading; heading >= 0 && m + 22 <= R.N() && header < 0; ++m)
        if (oneOf(R.t(m), {"<TD align=\"RIGHT\" rowspan=\"1\" colspan=\"1\"><FONT color=\"#000000\">Relative",
                           "<TD ROWSPAN=\"1\" COLSPAN=\"1\" ALIGN=\"RIGHT\"><FONT COLOR=\"#000000\">Relative error</FONT></TD>",
                           "<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">Relative error</font></td>",
                           "<td rowspan=\"1\" colspan=\"1\" align=\"RIGHT\"><font color=\"#000000\">Relative",
                           "<TD align=right><FONT color=#000000>Relative error</FONT></TD></TR>",
                           "<TH ROWSPAN=\"1\" COLSPAN=\"1\"><FONT COLOR=\"#000000\">Relative error</FONT></TH>"}))
            header = m;
    if (header < 0)
        return -1;
    r.ListB7.emplace();
    // The start name is printed only in the first row of a group, so it is kept across rows and
    // given to the rows that leave the cell empty.
    QString groupFrom;
    bool rows = false;
    for (int m = header + 3; m + 22 <= R.N(); ++m) {
        if (R.tableEnd(m))
            return m;
        const QString t = R.t(m), next = R.t(m + 1);
        // The texts of the row: the names, then dX, mX, dY, mY, distance,
        // distance error and relative error.
        QStringList cells;
        bool starts = false;
        if (t == QLatin1String("<TR valign=\"CENTER\">")) {
            starts = next != QLatin1String("<TD></TD>");
            // A row with a start name gives nine texts and one without gives eight, because the
            // loop begins one cell later. After takeFirst() below both have the end name at 0 and
            // the seven values at 1 to 7.
            for (int k = starts ? 2 : 3; k <= 16; k += 2)
                cells << R.back(m + k, 3);
            cells << R.colorCell(m + (starts ? 18 : 17));
        } else if (t == QLatin1String("<TR VALIGN=CENTER>") || t == QLatin1String("<TR vAlign=middle>")) {
            starts = next != QLatin1String("<TD></TD>");
            for (int k = starts ? 1 : 2; k <= 8; ++k)
                cells << R.back(m + k, 2);
            cells << R.back(m + 9, t == QLatin1String("<TR vAlign=middle>") ? 3 : 2);
        } else if (t == QLatin1String("<tr valign=\"CENTER\">")) {
            // Read once, by the rule of the lower-case dialect.
            starts = next != QLatin1String("<td></td>");
            for (int k = starts ? 1 : 2; k <= 8; ++k)
                cells << R.back(m + k, 2);
            // The last cell is either complete on line m + 9, closed by "/td", or wrapped with its
            // text at the start of m + 10. A bare "/td" there means an empty cell, which becomes a
            // missing value.
            if (R.n(m + 9) > 9 && R.back(m + 9, 2) == QLatin1String("/td"))
                cells << R.back(m + 9, 4);
            else
                cells << (R.wc(m + 10, 0) != QLatin1String("/td") ? R.wc(m + 10, 0) : QString());
        } else {
            continue;
        }
        rows = true;
        TTridocanhB7 s;
        if (starts) {
            groupFrom = cells.takeFirst();
            chopDash(groupFrom);
        }
        s.T1 = groupFrom;
        s.T2 = cells.value(0);
        double v[7];
        // After this v holds dX, mX, dY, mY, distance, distance error and relative error, and an
        // unreadable text counts as 0. The two errors are read again below so that an unreadable
        // one becomes MissingValue instead of a false 0.
        for (int k = 0; k < 7; ++k)
            v[k] = numberOr0(cells.value(k + 1));
        double x = 0;
        s.DS = v[4];
        s.Ms = isNumber(cells.value(6), &x) ? x : MissingValue;
        s.Mstd = isNumber(cells.value(7), &x) ? x : MissingValue;
        // The table has no azimuth: it is computed from dX and dY, and its error in seconds from
        // these and their errors mX and mY.
        s.Pv = AzimuthText(gnss_report::AzimuthFromComponents(v[0], v[2]), ctx.o.GnssDecimalsAzimuth);
        s.Mpv = gnss_report::AzimuthErrorSeconds(v[0], v[2], v[1], v[3]);
        // No height difference is among the cells of this table.
        s.DH = s.Mdh = MissingValue;
        r.ListB7->push_back(s);
    }
    if (rows)
        truncated(R.file, QStringLiteral("2D Adjustment Parameter"));
    return -1;
}

// The 2D coordinates; the line of the table's end.
int readGrid(const Report& R, TGnssResults& r, int from, std::vector<bool>& hasGrid)
{
    int heading = -1;
    for (int m = from; m + 22 <= R.N() && heading < 0; ++m)
        if (R.n(m) >= 12 && oneOf(R.back(m, 2), {"coordinate", "Coordinate"}) && oneOf(R.back(m, 3), {"2D", "2d"}))
            heading = m;
    int header = -1;
    for (int m = heading; heading >= 0 && m + 22 <= R.N() && header < 0; ++m)
        if (oneOf(R.t(m), {"<TH rowspan=\"1\" colspan=\"3\"><FONT color=\"#000000\">Error",
                           "<TH ROWSPAN=\"1\" COLSPAN=\"3\"><FONT COLOR=\"#000000\">Error Ellipse</FONT></TH>",
                           "<th rowspan=\"1\" colspan=\"3\"><font color=\"#000000\">Error Ellipse</font></th>",
                           "<th rowspan=\"1\" colspan=\"3\"><font color=\"#000000\">Error",
                           "<TH colSpan=3><FONT color=#000000>Error Ellipse</FONT></TH></TR>",
                           "<TH ROWSPAN=\"1\" COLSPAN=\"3\"><FONT COLOR=\"#000000\">Error ellipse</FONT></TH>"}))
            header = m;
    if (header < 0)
        return -1;
    // Counts table rows, not matched points: it goes up even when PointForRow finds nothing, so
    // the following rows keep their own numbers.
    int row = 0;
    bool rows = false;
    for (int m = header + 3; m + 22 <= R.N(); ++m) {
        if (R.tableEnd(m))
            return m;
        const QString t = R.t(m);
        int first = 1, step = 1, back = 2;
        if (t == QLatin1String("<TR valign=\"CENTER\">"))
            first = 2, step = 2, back = 3;
        else if (t != QLatin1String("<TR VALIGN=CENTER>") && t != QLatin1String("<tr valign=\"CENTER\">") && t != QLatin1String("<TR vAlign=middle>"))
            continue;
        rows = true;
        // The cells are name, X, error of X, Y, error of Y. With first = 2 and step = 2 they are
        // on lines m + 2, 4, 6, 8 and 10, otherwise on m + 1 to m + 5.
        auto at = [&](int k) { return m + first + k * step; };
        TPointGPS* p = PointForRow(r, row++, R.back(at(0), back));
        if (!p)
            continue;
        p->Xf = R.strict(at(1), R.back(at(1), back));
        p->Yf = R.strict(at(3), R.back(at(3), back));
        // The index comes from the address of the point, so p must point into ListPointGPS, and
        // hasGrid must be as long as that list.
        hasGrid[size_t(p - r.ListPointGPS->data())] = true;
        p->Mx = p->My = p->Mp = MissingValue;
        const QString ex = R.back(at(2), back).trimmed(), ey = R.back(at(4), back).trimmed();
        // Asterisks stand in place of an error that was not given. One starred cell leaves Mx, My
        // and Mp all missing, as Mp needs both: 0.003 and 0.004 give 0.005.
        if (ex != QLatin1String("*****") && ey != QLatin1String("*****")) {
            p->Mx = R.strict(at(2), ex);
            p->My = R.strict(at(4), ey);
            p->Mp = std::sqrt(p->Mx * p->Mx + p->My * p->My);
        }
    }
    if (rows)
        truncated(R.file, QStringLiteral("2D coordinate"));
    return -1;
}

// Adds heights and their errors to points read before. It is the last stage, so it returns no line
// and runs on to the end of the report instead of stopping at an end tag.
void readHeights(const Report& R, TGnssResults& r, int from)
{
    int header = -1;
    for (int m = from; m + 22 <= R.N() && header < 0; ++m)
        if (oneOf(R.t(m), {"<TH rowspan=\"1\" colspan=\"1\"><FONT color=\"#000000\">Station</FONT></TH>",
                           "<TH ROWSPAN=\"1\" COLSPAN=\"1\"><FONT COLOR=\"#000000\">Station</FONT></TH>",
                           "<th rowspan=\"1\" colspan=\"1\"><font color=\"#000000\">Station</font></th>",
                           "<TH><FONT color=#000000>Station</FONT></TH>"}))
            header = m;
    if (header < 0)
        return;
    int row = 0;
    // The farthest line read is m + 6, which this bound keeps inside the report.
    for (int m = header + 3; m + 7 <= R.N(); ++m) {
        const QString t = R.t(m), prev = R.t(m - 1);
        QString name, h, mh;
        if (t == QLatin1String("<TR valign=\"CENTER\">")) {
            name = R.back(m + 2, 3);
            // A first column other than "color=" is the height itself; otherwise the cell was
            // wrapped and the height is at n - 3.
            h = R.wc(m + 4, 0) != QLatin1String("color=") ? R.wc(m + 4, 0) : R.back(m + 4, 3);
            mh = R.wc(m + 6, 0) != QLatin1String("color=") ? R.wc(m + 6, 0) : R.back(m + 6, 3);
        } else if ((t == QLatin1String("<TR VALIGN=CENTER>") && prev == QLatin1String("</TR>"))
                   || (t == QLatin1String("<tr valign=\"CENTER\">") && prev == QLatin1String("</tr>")) || t == QLatin1String("<TR vAlign=middle>")) {
            name = R.back(m + 1, 2);
            h = R.back(m + 2, 2);
            mh = R.back(m + 3, 2);
        } else if (t == QLatin1String("<tr valign=\"CENTER\">")) {
            // The same lower-case tag as above, but not straight after "</tr>": here the cells are
            // spread over two lines. The order of the branches matters, as this one would take
            // both cases.
            name = R.back(m + 1, 2);
            h = R.wc(m + 3, 0) != QLatin1String("color=") ? R.wc(m + 3, 0) : R.back(m + 3, 2);
            mh = R.wc(m + 5, 0) != QLatin1String("color=") ? R.wc(m + 5, 0) : R.back(m + 5, 2);
        } else {
            continue;
        }
        TPointGPS* p = PointForRow(r, row++, name);
        if (!p)
            continue;
        // The printed texts are kept beside the numbers. A height that cannot be read gives Htc =
        // 0, an error that cannot be read gives MissingValue.
        p->sH = h.trimmed();
        p->smH = mh.trimmed();
        p->Htc = numberOr0(h);
        double v = 0;
        p->Mh = isNumber(mh, &v) ? v : MissingValue;
    }
}

// The stages both readers share: head, baselines, corrections. The line the
// corrections ended at, -1 when a stage found nothing.
int readBaselinePart(const Report& R, TGnssResults& r)
{
    // The defaults go in first, so a head without a ratio or meridian leaves 0.9999 and 105
    // degrees in place.
    r.GnssDatumName = QStringLiteral("VN-2000");
    r.GnssReferenceFactor.clear();
    r.GnssScaleFactor = 0.9999;
    r.GnssCentralMeridian = kMeridian105;
    // Created before the first early return, so the list is there, perhaps empty, for DocKLCOMPS,
    // which uses it without a check.
    r.ListB1.emplace();
    const int heading = readHead(R, r);
    if (heading < 0)
        return -1;
    const int end = readBaselines(R, r, heading);
    if (end < 0)
        return -1;
    const int corrections = readCorrections(R, r, end + 1);
    // Runs whether or not the corrections ended properly; without a correction list it changes
    // nothing.
    GetTdB1(r);
    return corrections;
}

// Fills L only when the trimmed name is an existing file. On false the callers return at once and
// leave the results untouched.
bool openReport(TReaderContext& ctx, std::optional<TReportLines>& L)
{
    const QString file = ctx.o.FileName.trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    L.emplace(LinesOf(ctx.files, file));
    return true;
}

} // namespace

// Takes the corrections back out of the adjusted vectors and stores the result in the baselines,
// turned to the direction of the baseline. A baseline without a matching correction row keeps its
// components and only has TT cleared.
void GetTdB1(TGnssResults& r)
{
    if (!r.ListB1 || !r.ListB3T)
        return;
    const auto& C = *r.ListB3T;
    for (size_t i = 0; i < r.ListB1->size(); ++i) {
        TTridocanhB1& b = (*r.ListB1)[i];
        b.TT.clear();
        auto sameWay = [&](const TTridocanhB3T& c) { return c.T1 == b.T1 && c.T2 == b.T2; };
        auto reversed = [&](const TTridocanhB3T& c) { return c.T1 == b.T2 && c.T2 == b.T1; };
        const TTridocanhB3T* row = nullptr;
        bool back = false;
        // The row of the same index goes first so that repeated baselines between the same two
        // points each get their own row; the search below would give both of them the first match.
        if (i < C.size() && (sameWay(C[i]) || reversed(C[i]))) {
            row = &C[i];
            back = !sameWay(C[i]);
        }
        for (size_t k = 0; k < C.size() && !row; ++k)
            if (sameWay(C[k]) || reversed(C[k])) {
                row = &C[k];
                back = !sameWay(C[k]);
            }
        if (!row)
            continue;
        // A vector read from the other end has opposite components, but its length has no
        // direction, so DS takes no sign. DX = 100.010 with Vx = 0.004 gives 100.006, or -100.006
        // when reversed.
        const double s = back ? -1 : 1;
        b.DX = s * (row->DX - row->Vx);
        b.DY = s * (row->DY - row->Vy);
        b.DZ = s * (row->DZ - row->Vz);
        b.DS = row->DS - row->Vs;
    }
}

void DocKLCOMPS(TReaderContext& ctx, TGnssResults& r)
{
    std::optional<TReportLines> L;
    if (!openReport(ctx, L))
        return;
    const QString file = L->file();
    const Report R{*L, file};
    // The returned line is not needed: baselines are numbered even when the corrections are
    // absent.
    readBaselinePart(R, r);
    // Labels count from 1 in table order: B1, B2 and so on.
    for (size_t i = 0; i < r.ListB1->size(); ++i) {
        (*r.ListB1)[i].Kyhieu = QStringLiteral("B") + QString::number(i + 1);
        (*r.ListB1)[i].Id = 0;
    }
}

void DocCOMPS(TReaderContext& ctx, TGnssResults& r)
{
    std::optional<TReportLines> L;
    if (!openReport(ctx, L))
        return;
    const QString file = L->file();
    const Report R{*L, file};
    std::vector<bool> hasGrid;
    const int corrections = readBaselinePart(R, r);
    // A stage that returns -1 makes the later ones -1 too, since they would have no line to start
    // from. What was read up to there stays in r.
    const int points = corrections < 0 ? -1 : readPoints(ctx, R, r, corrections + 1, hasGrid);
    const int distances = points < 0 ? -1 : readDistances(ctx, R, r, points + 1);
    const int grid = distances < 0 ? -1 : readGrid(R, r, distances + 1, hasGrid);
    if (grid >= 0)
        readHeights(R, r, grid + 1);
    // Called even when the chain broke off, so points without a grid row are finished as well;
    // hasGrid tells them apart.
    FinishCompassPoints(ctx, r, hasGrid);
}

} // namespace gnss_import
