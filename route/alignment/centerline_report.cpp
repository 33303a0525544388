/*
 * Lays out a finished centreline walk as an RTF document, taking nearly all its numbers ready-made
 * from the result. Strings of control words are appended to one ReportDocument, and the order of
 * adding is the order on the page. Cells go into rows, rows into the table functions, and
 * CenterlineReport calls those leg by leg between the document header and the closing lines. Cells
 * and titles take their text as raw RTF, so names from the route tables pass through rtfEscape
 * first.
 */
#include "route/alignment/centerline_report.h"

#include "platform/core/numtext.h"
#include "platform/report/rtf_escape.h"

namespace route_alignment {

using platform::report::ReportDocument;
using platform::report::rtfEscape;

namespace {

// The text goes into the row as RTF, which lets a head cell carry control words such as a
// superscript. Free text must be escaped before it is stored here. A cell is centred unless right
// is set.
struct Cell {
    QString text;
    bool right = false;
};

// Fixed columns of 3, 3 and 5 characters, so angles line up under each other: 45, 7 and 30 give "
// 45  7 30.0".
QString angleText(const DmsParts& parts, bool azimuth = false)
{
    // The 1 is the number of decimals of the seconds and must match the one Str prints on the next
    // line.
    const DmsParts p = RoundedDms(parts, 1, azimuth);
    return Str(p.D, 3, 0) + Str(p.M, 3, 0) + Str(p.S, 5, 1);
}
// The width of 4 never pads, since even 0.000 has five characters; that is why callers use the
// text untrimmed, unlike the wider Str calls of the stake table.
QString num(real v) { return Str(v, 4, 3); }

// One table row: the right cell edges in twips and the cells. A kept row
// keeps with the next (a head row always): a block's rows stay on one page.
QString row(const std::vector<int>& edges, const std::vector<Cell>& cells, bool header, bool kept = false)
{
    // The keep is a paragraph property, so it is put in the opening that each cell of the row
    // repeats.
    const QString opening = header || kept ? platform::report::keptWithNext(QStringLiteral("\\pard\\intbl"))
                                           : QStringLiteral("\\pard\\intbl");
    QString s = QStringLiteral("{\\trowd\\trleft-108\\trgaph108\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3");
    // Marks the row as a table heading, which is repeated at the top of the next page when the
    // table breaks.
    if (header)
        s += QStringLiteral("\\trhdr");
    s += QStringLiteral("\\trbrdrl\\brdrs\\brdrw10\\trbrdrt\\brdrs\\brdrw10\\trbrdrr\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10"
                        "\\trbrdrh\\brdrs\\brdrw10\\trbrdrv\\brdrs\\brdrw10\\trftsWidth3\\trwWidth9889");
    // An edge is a position, not a width: edges 1277 and 3166 make a second cell 1889 twips wide.
    // All edges must be declared before the first cell's content.
    for (int edge : edges)
        s += QStringLiteral("\\clbrdrl\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx")
           + QString::number(edge);
    // The edges decide how many cells are written. A short cell list is filled with blank cells
    // and surplus cells are dropped, so the row always has as many \cell marks as \cellx
    // definitions.
    for (size_t i = 0; i < edges.size(); ++i) {
        const Cell c = i < cells.size() ? cells[i] : Cell();
        // Starting again from \pard keeps one cell's alignment from carrying over into the next.
        s += opening + (c.right ? QStringLiteral("\\qr") : QStringLiteral("\\qc"))
           + QStringLiteral("\\plain\\fs26 ") + c.text + QStringLiteral("\\cell");
    }
    return s + QStringLiteral("\\row}");
}

Cell centred(const QString& t) { return {t, false}; }
Cell righted(const QString& t) { return {t, true}; }

// A table's title, kept with the table.
void title(ReportDocument& doc, const QString& text)
{
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\ql\\sb120\\sa120\\plain\\fs26\\b\\ul ") + text + QStringLiteral("\\par"));
}

// The entries of rows are positions in r.stakes, not stake numbers, and must lie within it.
void stakeTable(ReportDocument& doc, const CenterlineResult& r, const std::vector<int>& rows)
{
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\ql\\plain\\fs26\\b\\ul Bảng tọa độ các cọc tim tuyến:\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\par"));
    // A leg without stakes keeps its heading but gets no table; leaving before \tblstart1 means no
    // start mark is left without its end.
    if (rows.empty())
        return;
    QString t = QStringLiteral("\\tblstart1");
    // The upper head row has one cell from 3166 to 7379 over both coordinates; the row below
    // splits it at 5350. The outer edges must agree for the columns to line up.
    t += row({1277, 3166, 7379, 9783},
             {centred(QStringLiteral("Số")), centred(QStringLiteral("Lý trình")), centred(QStringLiteral("Tọa độ")),
              centred(QStringLiteral("Ghi chú"))},
             true);
    t += row({1277, 3166, 5350, 7379, 9783},
             {centred(QStringLiteral("TT")), centred(QString()), centred(QStringLiteral("X (m)")), centred(QStringLiteral("Y(m)")),
              centred(QString())},
             true);
    doc.Add(t);
    // Each stake row is added as a piece of its own and is not kept with the next, so a long table
    // can break between pages.
    for (int i : rows) {
        const StakeRecord& s = r.stakes[size_t(i)];
        doc.Add(row({1277, 3166, 5350, 7379, 9783},
                    {centred(QString::number(s.number)), righted(Str(s.L, 12, 3).trimmed()), righted(Str(s.centre.X, 12, 3).trimmed()),
                     righted(Str(s.centre.Y, 11, 3).trimmed()),
                     righted(rtfEscape(s.name.left(10).trimmed()))},
                    false));
    }
    doc.Add(QStringLiteral("\\tblend1\\pard\\plain\\par"));
}

// Needs at least one apex; the caller's loop guarantees it.
void firstLegTable(ReportDocument& doc, const CenterlineResult& r)
{
    const ApexResult& a = r.apexes[0];
    const QString& prevName = r.previousName(0);
    const RoutePoint& P0 = r.previousPoint(0);
    title(doc, QStringLiteral("Bảng cánh khởi tuyến đầu: ") + rtfEscape(prevName) + QStringLiteral("\\endash  ") + rtfEscape(a.name));
    const std::vector<int> edges{1277, 3166, 4902, 6511, 8107, 9783};
    QString t = QStringLiteral("\\tblstart1");
    t += row({1277, 4901, 6510, 8106, 9782},
             {centred(QStringLiteral("Đỉnh")), centred(QStringLiteral("Tọa độ")), centred(QStringLiteral("Chiều dài")),
              centred(QStringLiteral("Phương vị")), centred(QStringLiteral("Ghi chú"))},
             true);
    t += row(edges,
             {centred(QString()), centred(QStringLiteral("X(m)")), centred(QStringLiteral("Y(m)")), centred(QStringLiteral("S (m)")),
              centred(QStringLiteral("(\\super o  \\nosupersub '  \")")), centred(QString())},
             true);
    // The start point has no leg leading to it, so its length and azimuth stay blank. The row is
    // kept with the next, and the last row is not, so the table holds together without being tied
    // to what follows.
    t += row(edges, {centred(rtfEscape(prevName)), righted(num(P0.X)), righted(num(P0.Y)), righted(QString()), righted(QString()),
                     centred(QString())},
             false, true);
    // The leg's length and its azimuth, taken from the previous point towards the apex, stand on
    // the row of the point where the leg ends.
    t += row(edges, {centred(rtfEscape(a.name)), righted(num(a.P1.X)), righted(num(a.P1.Y)), righted(num(a.D01)),
                     righted(angleText(SplitDegrees(AzimuthDeg(P0.X, P0.Y, a.P1.X, a.P1.Y)), true)), centred(QString())},
             false);
    doc.Add(t + QStringLiteral("\\tblend1\\pard\\plain\\par"));
}

// Two head rows name the columns for three body rows, so a column changes meaning downwards: the
// fourth holds the length to the next point, then the azimuth to it, then T.
void apexTable(ReportDocument& doc, const CenterlineResult& r, size_t i)
{
    const ApexResult& a = r.apexes[i];
    const QString& nextName = r.nextName(i);
    const RoutePoint& P2 = r.nextPoint(i);
    title(doc, QStringLiteral("Bảng các thông số tuyến tại đỉnh:  ") + rtfEscape(a.name));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\par"));
    const std::vector<int> edges{1277, 3166, 4902, 6511, 8107, 9783};
    const CurveElements& c = a.curve;
    // The stored relation is padded to a fixed width of 7, so it is trimmed before comparing; a
    // blank one leaves the mark empty.
    const QString relation = a.relation.trimmed();
    const QString mark = relation == QStringLiteral("NGHỊCH") ? QStringLiteral("Nghịch")
                       : relation == QStringLiteral("THUẬN")  ? QStringLiteral("Thuận")
                                                             : QString();
    // Beta is compared in degrees: above 180 is a right turn, below is a left turn, and exactly
    // 180 prints nothing.
    const QString turn = a.beta > 180 ? QStringLiteral("Rẽ phải") : a.beta < 180 ? QStringLiteral("Rẽ trái") : QString();
    QString t = QStringLiteral("\\tblstart1");
    t += row(edges,
             {centred(QStringLiteral("Đỉnh")), centred(QStringLiteral("X")), centred(QStringLiteral("Y ")),
              centred(QStringLiteral("Cdài / PV")), centred(QStringLiteral("Góc I -A")), centred(QStringLiteral("Đoạn nối"))},
             true);
    t += row(edges,
             {centred(QString()), centred(QStringLiteral("R(m)")), centred(QStringLiteral("L(m)")), centred(QStringLiteral("T(m)")),
              centred(QStringLiteral("P (m)")), centred(QStringLiteral("K (M)"))},
             true);
    // The last cell is what remains of the leg before this apex after T here and Tprev are taken
    // off: 300 with 80 and 50 gives 170.000. It is negative when the two together exceed the leg.
    t += row(edges, {centred(rtfEscape(a.name)), righted(num(a.P1.X)), righted(num(a.P1.Y)), righted(num(a.D12)),
                     righted(angleText(a.alpha())), righted(num(a.D01 - (c.T + a.Tprev)))},
             false, true);
    t += row(edges, {centred(rtfEscape(nextName)), righted(num(P2.X)), righted(num(P2.Y)), righted(angleText(a.az12(), true)),
                     righted(angleText(a.apexAngle())), righted(mark)},
             false, true);
    t += row(edges, {centred(turn), righted(Str(c.R, 3, 3)), righted(Str(c.L, 3, 3)), righted(num(c.T)), righted(num(c.E)),
                     righted(num(c.K))},
             false);
    doc.Add(t + QStringLiteral("\\tblend1\\pard\\plain\\par"));
}

} // namespace

ReportDocument CenterlineReport(const CenterlineResult& r, const CenterlineOptions& o)
{
    ReportDocument doc;
    // The outer group opened here stays open while the rest is added. The font numbers set here
    // are the ones the styles and paragraphs below refer to.
    doc.Add(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset1 Times New Roman;}"
                           "{\\f1\\fnil\\fcharset1 Arial;}{\\f2\\fnil\\fcharset2 Wingdings;}{\\f3\\fnil\\fcharset2 Symbol;}}")
            + platform::report::colourTable()
            + QStringLiteral("\\wpprheadfoot1\\paperw11907\\paperh16839\\margl1440\\margr1440\\margt855\\margb1440\\headery720"
                             "\\footery720\\pgbrdrhead\\pgbrdrfoot\\pgbrdropt32\\endnhere\\sectdefaultcl"
                             "{\\*\\generator Brelko;}{\\info{\\*\\author Brelko}{\\*\\operator Brelko}}"));
    doc.Add(QStringLiteral("{\\stylesheet{\\s1\\qj\\sb240\\sa60\\f0\\fs26 Normal;}{\\s2\\qj\\sb240\\sa60\\f1\\fs28\\b\\i heading 2;}"
                           "{\\s3\\qj\\sb240\\sa60\\f1\\fs26\\b heading 3;}{\\s4\\qj\\sb240\\sa60\\f0\\fs28\\b heading 4;}"
                           "{\\s5\\qj\\sb240\\sa60\\f0\\fs26\\b\\i heading 5;}{\\s6\\qj\\sb240\\sa60\\f0\\fs24 heading 7;}"
                           "{\\s7\\ql\\fs22 Default Paragraph Font;}{\\s8\\ql\\f1\\fs28\\b\\i\\sbasedon7 Heading 2 Char;}"
                           "{\\s9\\ql\\fs26\\b\\sbasedon7 Heading 3 Char;}{\\s10\\ql\\fs28\\b\\sbasedon7 Heading 4 Char;}"
                           "{\\s11\\ql\\fs26\\b\\i\\sbasedon7 Heading 5 Char;}{\\s12\\ql\\fs24\\sbasedon7 Heading 7 Char;}}"));
    // The title, the project and the date keep with the first block.
    platform::report::AddHeading(doc, QStringLiteral("{\\pard\\plain\\qc\\plain\\fs26\\b KẾT QUẢ TÍNH TỌA ĐỘ TIM TUYẾN\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\qc\\plain\\b\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\ql\\plain\\fs26\\i Công trình:  ") + rtfEscape(o.projectName.trimmed())
            + QStringLiteral("\\par"));
    // Cut by position from "dd/mm/yyyy": day at 0, month at 3, year at 6. Another format would put
    // wrong pieces in the line, and an empty text leaves the gaps blank.
    const QString d = o.dateText;
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\qr\\plain\\fs26\\i Ngày ") + d.mid(0, 2) + QStringLiteral(" Tháng ") + d.mid(3, 2)
            + QStringLiteral(" Năm ") + d.mid(6, 4) + QStringLiteral("\\par"));
    for (size_t i = 0; i < r.apexes.size(); ++i) {
        if (i == 0)
            firstLegTable(doc, r);
        apexTable(doc, r, i);
        // The stakes of leg i follow the table of apex i, the apex that leg runs to.
        if (i < r.legStakes.size())
            stakeTable(doc, r, r.legStakes[i]);
    }
    // There is one more leg than apexes, the one from the last apex to the end point. With 3
    // apexes the loop prints legs 0 to 2 and this prints leg 3.
    if (r.legStakes.size() > r.apexes.size())
        stakeTable(doc, r, r.legStakes.back());
    // The signature, the warning and the note stay on one page.
    QStringList closing;
    closing.push_back(QStringLiteral("\\pard\\plain\\qr\\plain\\fs26\\i Người tính: ") + rtfEscape(o.calculator.trimmed())
                      + QStringLiteral("\\par"));
    closing.push_back(QStringLiteral("\\pard\\plain\\ql\\sb120\\plain\\fs26\\i Kiểm tra trước khi sử dụng !\\par"));
    QString note = QStringLiteral("Ghi chú: Tọa độ tim tuyến ");
    // The default covers 3, the initial value of the option, and any number outside 0 to 2.
    switch (o.correction) {
    case 0: note += QStringLiteral("cải chính Gauss"); break;
    case 1: note += QStringLiteral("cải chính UTM - Múi chiếu 3 độ"); break;
    case 2: note += QStringLiteral("cải chính UTM - Múi chiếu 6 độ"); break;
    default: note += QStringLiteral("không cải chính Gauss - UTM"); break;
    }
    closing.push_back(QStringLiteral("\\pard\\plain\\ql\\plain\\fs26\\i ") + note + QStringLiteral("\\par"));
    platform::report::AddKeptTogether(doc, closing);
    // Must come last, after every piece of the body has been added.
    platform::report::CloseReport(doc);
    return doc;
}

} // namespace route_alignment
