/*
 * Writes the levelling book as an RTF document: it simulates the sections one after the other and
 * turns the resulting set-ups into table rows. The full book streams as it goes, with a header,
 * then for each section a heading block followed by a table or a notice, while the short book
 * first collects all sections and then prints them in one table. Staff constants and the last
 * point pass from section to section through one shared state, so sections have to be simulated in
 * list order. The RTF groups opened by the header and the first table stay open across calls and
 * are closed only by the closing step, which therefore comes last.
 */
#include "network/levelling/fieldbook/level_book_rtf.h"

#include <numeric>

namespace fieldbook {

using platform::report::ReportDocument;
using platform::report::rtfEscape;

// Printed in the full book under a section's heading in place of its table, both when the set-ups
// do not fit the length and when the readings could not be brought onto the staff.
const QString kTooShortSection = QStringLiteral("Không thể tạo được trị đo đối với đoạn này, do khoảng cách quá ngắn.");

namespace {

// Single 10-twip (half a point) lines on all four sides. RTF cell properties apply to the next
// \cellx, so this has to stand before each cell's right edge.
const QString kBox = QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");

// Takes decimetres but gives metres with one decimal: 253 becomes "25.3" and -1 becomes "-0.1".
QString dm(int v) { return QString::number(v / 10.0, 'f', 1); }

// Builds one cell's paragraph; fs is in half-points, so 22 means 11 pt. The text goes in raw
// because some headings pass RTF groups such as {\f1 ...}, so callers must escape point names
// first.
QString cellText(const QString& align, const QString& text, int fs)
{
    // The text is substituted last, so a % followed by a digit in a point name is not taken for a
    // placeholder. The blank after the font size ends the control word and keeps a leading digit
    // of the text out of the size.
    return QStringLiteral("\\pard\\intbl\\wpparflg96\\%1\\plain\\f0\\fs%2 %3\\cell").arg(align).arg(fs).arg(text);
}

// A row of boxed cells with the given right edges and texts.
QString boxedRow(const std::vector<int>& edges, const QStringList& texts, const QString& align, int fs,
                 const QString& rowExtra = QString(), const std::vector<QString>& cellExtra = {})
{
    // RTF wants all cell definitions of a row before any contents, hence the two loops. The edges
    // are right borders in twips, rising from left to right.
    QString s = QStringLiteral("\\trowd\\trgaph108\\trleft0\\trrh340") + rowExtra;
    for (size_t c = 0; c < edges.size(); ++c)
        s += (c < cellExtra.size() ? cellExtra[c] : QString()) + kBox + QStringLiteral("\\cellx%1").arg(edges[c]);
    // The edges decide the number of cells: missing texts become empty cells and surplus texts are
    // dropped, so contents and definitions always match in number.
    for (int c = 0; c < int(edges.size()); ++c)
        s += cellText(align, c < texts.size() ? texts[c] : QString(), fs);
    return s + QStringLiteral("\\row");
}

// Skips the unused entry 0, so the vector must hold at least that entry; an empty one would start
// the range past its end. The short tables pass over sections without set-ups before they call
// this.
int sum(const std::vector<int>& v) { return std::accumulate(v.begin() + 1, v.end(), 0); }

// Opens the document group and leaves it open. The info group spans several Add calls and is
// closed by the brace that precedes the stylesheet, so the order of these pieces matters.
void shortHeader(ReportDocument& sl)
{
    sl.Add(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset1 Times New Roman;}"
                          "{\\f1\\fnil\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset238 Times New Roman;}"
                          "{\\f3\\fnil\\fcharset163 Times New Roman;}{\\f4\\fnil\\fcharset2 Wingdings;}{\\f5\\fnil\\fcharset2 Symbol;}}") +
           platform::report::colourTable() +
           QStringLiteral("\\paperw11907\\paperh16840\\margl1701\\margr1134\\margt1134\\margb1134\\headery720\\footery720"
                          "{\\*\\generator WPTools_7.000-PRM;}{\\info{\\*\\author Brelko}"));
    sl.Add(QStringLiteral("{\\*\\operator Brelko}"));
    sl.Add(QStringLiteral("}{\\stylesheet"));
    sl.Add(QStringLiteral("{\\s1\\li0\\ri0\\sb0\\sa160\\sl259\\slmult1\\ql\\fs26 Normal;}"));
    sl.Add(QStringLiteral("{\\*\\cs2\\fs26 Default Paragraph Font;}}"));
}

// The heading rows of a short book: title, the crew's lines and a spacer.
QString shortHeading(int width, const std::vector<int>& two, bool threeCells)
{
    // \trhdr marks the row as a table heading that is repeated at the top of each page the table
    // runs onto; all rows built here carry it.
    const QString plainRow = QStringLiteral("\\trowd\\trgaph28\\trleft0\\trhdr\\trbrdrb\\brdrs\\brdrw10");
    QString s = plainRow + QStringLiteral("\\trrh374\\cellx%1").arg(width) +
                QStringLiteral("\\pard\\intbl\\wpparflg32\\qc\\plain\\fs32\\b SỔ ĐO THỦY CHUẨN\\cell\\row");
    const QString date = QStringLiteral("Ngày         tháng         năm");
    const QStringList left{QStringLiteral("Bắt đầu lúc:"), QStringLiteral("Kết thúc lúc:"), QStringLiteral("Thời tiết:"),
                           QStringLiteral("Người đo:"), QStringLiteral("Người ghi:")};
    const QStringList right{date, date, QStringLiteral("Hình ảnh:"), QString(), QStringLiteral("Người kiểm tra:")};
    for (int r = 0; r < 5; ++r) {
        // A fresh copy for each row, so the four-cell layout set for r == 3 does not leak into the
        // row after it.
        std::vector<int> edges = two;
        QStringList texts;
        if (threeCells) {
            if (r == 3)
                edges = {2660, 4309, 5420, 9214};
            // Four texts are supplied even when the row has three edges; the loop below runs over
            // the edges, so the fourth is used only in the row with r == 3.
            texts << left[r] << QString() << right[r] << QString();
        } else
            texts << left[r] << right[r];
        s += plainRow;
        for (int e : edges)
            s += QStringLiteral("\\cellx%1").arg(e);
        // value(c) gives an empty string past the end of the list, so a row may have more edges
        // than texts.
        for (int c = 0; c < int(edges.size()); ++c)
            s += QStringLiteral("\\pard\\intbl\\wpparflg32\\ql\\plain\\fs26 ") + texts.value(c) + QStringLiteral("\\cell");
        s += QStringLiteral("\\row");
    }
    // The empty last row carries the line that separates the crew's block from the column
    // headings.
    s += plainRow + QStringLiteral("\\clbrdrb\\brdrs\\brdrw10\\cellx%1\\pard\\intbl\\qc\\plain\\fs26 \\cell\\row").arg(width);
    return s;
}

const QString kShortEnd = QStringLiteral("\\tblend1\\pard\\plain\\qc\\sa160\\sl259\\slmult1\\plain\\fs26\\b\\par");

} // namespace

// Tells which staff stood at a point from its constant. With constants 4575 and 4475 a K of 4475
// gives "K2", whichever side it stood on, and a K that matches neither gives an empty label. Equal
// constants cannot tell the staffs apart, so the back staff is then called K1 and the fore staff
// K2. A book without two faces shows no label.
QString staffLabel(int K, bool back, const LevelBookSettings& s)
{
    if (!s.twoFace)
        return QString();
    if (s.Hsmia1 != s.Hsmia2)
        return K == s.Hsmia1 ? QStringLiteral("K1") : K == s.Hsmia2 ? QStringLiteral("K2") : QString();
    return back ? QStringLiteral("K1") : QStringLiteral("K2");
}

QString meanText(int value, int page)
{
    return page == 1 ? QString::number(value / 100.0, 'f', 2) : QString::number(value);
}

// Opens the document group for the full book and leaves it open for the sections that follow. As
// in the short header, the info group begins in the first piece and is closed just before the
// stylesheet.
void DauSodoRTF(ReportDocument& sl)
{
    sl.Add(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset1 Times New Roman;}"
                          "{\\f1\\fnil\\fcharset161 Times New Roman Greek;}{\\f2\\fnil\\fcharset2 Wingdings;}"
                          "{\\f3\\fnil\\fcharset2 Symbol;}{\\f4\\fnil\\fcharset1 Calibri;}}") +
           platform::report::colourTable() +
           QStringLiteral("\\paperw11907\\paperh16839\\margl851\\margr454\\margt851\\margb851\\headery720\\footery720"
                          "\\pgbrdrhead\\pgbrdrfoot\\ftnbj\\aenddoc\\nobalancecol{\\*\\generator WPTools_8.008-PRM;}{\\info{\\*\\author Admin}"));
    sl.Add(QStringLiteral("{\\*\\operator Admin}"));
    sl.Add(QStringLiteral("}{\\stylesheet"));
    sl.Add(QStringLiteral("{\\s1\\li0\\ri0\\sb0\\sa0\\sl276\\slmult1\\ql\\f4\\fs22 Normal;}"));
    sl.Add(QStringLiteral("{\\*\\cs2\\fs22 Default Paragraph Font;}"));
    sl.Add(QStringLiteral("{\\s3\\li0\\ri0\\sb0\\sa0\\sl276\\slmult1\\ql\\f4\\fs22\\snext3 header;}"));
    sl.Add(QStringLiteral("{\\*\\cs4\\f4\\fs22\\sbasedon2 Header Char;}"));
    sl.Add(QStringLiteral("{\\s5\\li0\\ri0\\sb0\\sa0\\sl276\\slmult1\\ql\\f4\\fs22\\snext5 footer;}"));
    sl.Add(QStringLiteral("{\\*\\cs6\\f4\\fs22 Footer Char;}}"));
}

// Writes the title and the crew's block of one section, with a page break before it when the
// running line count is high enough. The count already includes this section when the function is
// called, and it is set back to 0 through the reference after a break.
void DaudoanRTF(ReportDocument& sl, int i, const QString& from, const QString& to, int& ndong)
{
    // The first section never breaks, however long it is, so the book does not open with an empty
    // page and the group opened for i == 1 is not skipped.
    const bool pageBreak = ndong >= 70 && i >= 2;
    QString s;
    if (pageBreak) {
        // The break sits in a paragraph of its own ahead of \tblstart1, outside the table.
        s = QStringLiteral("\\pard\\plain\\plain\\fs22\\page");
        ndong = 0;
    } else if (i == 1)
        s = QStringLiteral("{");
    const QString rowDef = QStringLiteral("\\trowd\\trgaph108\\trleft0\\trhdr\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3");
    s += QStringLiteral("\\tblstart1") + rowDef + QStringLiteral("\\trrh721\\clvertalt\\cellx%1").arg(pageBreak ? 10603 : 10586);
    s += QStringLiteral("\\pard\\intbl\\wpparflg96\\qc");
    if (pageBreak)
        s += QStringLiteral("\\plain\\sl276\\slmult1\\fs22\\par\\pard\\intbl\\qc");
    s += QStringLiteral("\\plain\\fs32\\b SỔ ĐO THỦY CHUẨN\\cell\\row");
    // The start point after one blank on every page, a new one as the first.
    const QStringList left{QStringLiteral("Đo từ: ") + rtfEscape(from),
                           QStringLiteral("Bắt đầu lúc:"), QStringLiteral("Kết thúc lúc:"), QStringLiteral("Thời tiết:"),
                           QStringLiteral("Hình ảnh:")};
    const QStringList right{QStringLiteral("Đến: ") + rtfEscape(to), QStringLiteral("Ngày     tháng      năm"),
                            QStringLiteral("Người đo:"), QStringLiteral("Người ghi:"), QStringLiteral("Người kiểm tra:")};
    for (int r = 0; r < 5; ++r)
        s += rowDef + QStringLiteral("\\clvertalt\\cellx%1\\clvertalt\\cellx%2").arg(pageBreak ? 4971 : 4963).arg(pageBreak ? 10508 : 10491) +
             cellText(QStringLiteral("ql"), left[r], 24) + cellText(QStringLiteral("ql"), right[r], 24) + QStringLiteral("\\row");
    s += QStringLiteral("\\tblend1\\pard\\plain\\plain\\fs22\\par");
    sl.Add(s);
}

// Writes the table of one section: four heading rows, four rows for each set-up and four for the
// totals. The set-ups are taken by value because the closing step below may change the last one,
// and the caller's copy must stay as simulated.
void BangdoanRTF(ReportDocument& sl, SectionSetups t, const LevelBookSettings& s)
{
    const int n = t.n;
    const int sdh = t.sumDh(), sdhc = sum(t.dhc), sdhp = sum(t.dhp);
    // When the means add up to an odd total, the two faces may miss twice that total. The last
    // set-up's back reading and its first-face difference then move together by one unit, so the
    // S, T and S-T rows still agree. With means adding to 11 and faces to 12 and 11, 23 is above
    // 22, so the step is -1 and the faces become 11 and 11. The step is one unit whatever the size
    // of the gap.
    if (sdh % 2 != 0 && sdhc + sdhp != 2 * sdh) {
        const int step = 2 * sdh < sdhc + sdhp ? -1 : 1;
        t.MB[n] += step;
        t.dhc[n] += step;
    }
    static const std::vector<int> edges{867, 1606, 2816, 3793, 4950, 5740, 6813, 7925, 8660, 9815, 10606};
    // Wording for the two readings of a staff: first and second reading, black and red face, or
    // main and auxiliary scale. Stacked over three heading rows, the ninth column reads X, B1, -
    // B2, for example "K + đen - đỏ", which is the check computed for each set-up below.
    QString A, B1, B2, X;
    if (!s.twoFace) {
        A = QStringLiteral("Lần"); B1 = QStringLiteral("1"); B2 = QStringLiteral("2"); X = QStringLiteral("Lần");
    } else if (s.page == 0) {
        A = QStringLiteral("Mặt"); B1 = QStringLiteral("đen"); B2 = QStringLiteral("đỏ"); X = QStringLiteral("K +");
    } else {
        A = QStringLiteral("Thang"); B1 = QStringLiteral("chính"); B2 = QStringLiteral("phụ"); X = QStringLiteral("K +");
    }
    const QString dash = s.twoFace ? QStringLiteral("- ") : QStringLiteral("-  ");
    const QString hdr = QStringLiteral("\\trhdr");
    const QString center = QStringLiteral("qc");
    QString line = QStringLiteral("\\tblstart1");
    // Heading rows: columns 2-3 and 4-5 share their third and fourth rows.
    const std::vector<int> joined{867, 2816, 4950, 5740, 6813, 7925, 8660, 9815, 10606};
    line += boxedRow(edges, {QStringLiteral("Số"), QStringLiteral("Mia"), QStringLiteral("Chỉ trên"), QStringLiteral("Mia"),
                             QStringLiteral("Chỉ trên"), QStringLiteral("Ký"), QStringLiteral("Số đọc trên mia"), QString(),
                             X, QStringLiteral("Chênh"), QString()}, center, 22, hdr);
    line += boxedRow(edges, {QStringLiteral("trạm"), QStringLiteral("sau"), QStringLiteral("Chỉ dưới"), QStringLiteral("trước"),
                             QStringLiteral("Chỉ dưới"), QStringLiteral("hiệu"), A, A, B1, QStringLiteral("cao"),
                             QStringLiteral("Ghi")}, center, 22, hdr);
    line += boxedRow(joined, {QStringLiteral("đo"), QStringLiteral("K/C sau"), QStringLiteral("K/C trước"), QStringLiteral("mia"),
                              B1, B2, dash + B2, QStringLiteral("trung"), QStringLiteral("chú")}, center, 22, hdr);
    line += boxedRow(joined, {QString(), QStringLiteral("{\\f1 ΔS}"), QStringLiteral("{\\f1 ΣΔS}"), QString(), QString(), QString(),
                              QString(), QStringLiteral("bình"), QString()}, center, 22, hdr);
    // Only the first column gets these: \clvmgf starts a vertical merge and \clvmrg continues it,
    // so the set-up number spans its four rows. The other columns have no entry and stay unmerged.
    const std::vector<QString> merge1{QStringLiteral("\\clvmgf\\clvertalc")}, merge2{QStringLiteral("\\clvmrg\\clvertalc")};
    const QString right = QStringLiteral("qr");
    int imbalance = 0;
    // Adds the four rows of one block. The first text of each row is a placeholder that is
    // overwritten here, with the head in row 0 and nothing in the merged cells below it.
    const auto four = [&](const QString& head, const std::array<QStringList, 4>& rows) {
        for (int r = 0; r < 4; ++r) {
            QStringList texts = rows[r];
            texts[0] = r == 0 ? head : QString();
            line += boxedRow(edges, texts, right, 22, QString(), r == 0 ? merge1 : merge2);
        }
    };
    int sumUB = 0, sumUF = 0, sumOB = 0, sumOF = 0, sumDB = 0, sumDF = 0, sumRdiff = 0, sumDiff = 0;
    for (int i = 1; i <= n; ++i) {
        // The face check, constant plus first reading minus second: 4575 + 1200 - 5776 gives -1.
        // It is computed after the closing step, so a moved back reading shows up in the last
        // set-up's check and in the totals.
        const int dB = t.KB[i] + t.MB[i] - t.RB[i], dF = t.KF[i] + t.MF[i] - t.RF[i];
        // Running sum of back minus fore sight lengths in decimetres. The fourth row of a set-up
        // shows its own difference on the left and this sum on the right: differences of 2 and
        // then -3 print as 0.2 / 0.2 and -0.3 / -0.1.
        imbalance += t.b[i] - t.f[i];
        sumUB += t.uB[i]; sumUF += t.uF[i]; sumOB += t.oB[i]; sumOF += t.oF[i];
        sumDB += dB; sumDF += dF; sumRdiff += t.RB[i] - t.RF[i]; sumDiff += t.dhc[i] - t.dhp[i];
        four(QString::number(i),
             {QStringList{QString(), QString(), QString::number(t.uB[i]), QString(), QString::number(t.uF[i]), QStringLiteral("S"),
                          QString::number(t.MB[i]), QString::number(t.RB[i]), s.twoFace ? QString::number(dB) : QString(), QString(),
                          staffLabel(t.KB[i], true, s)},
              QStringList{QString(), QString(), QString::number(t.oB[i]), QString(), QString::number(t.oF[i]), QStringLiteral("T"),
                          QString::number(t.MF[i]), QString::number(t.RF[i]), s.twoFace ? QString::number(dF) : QString(), QString(),
                          staffLabel(t.KF[i], false, s)},
              QStringList{QString(), QString(), dm(t.b[i]), QString(), dm(t.f[i]), QStringLiteral("S-T"), QString::number(t.dhc[i]),
                          QString::number(t.RB[i] - t.RF[i]), QString::number(t.dhc[i] - t.dhp[i]), meanText(t.dh[i], s.page), QString()},
              QStringList{QString(), QString(), dm(t.b[i] - t.f[i]), QString(), dm(imbalance), QString(), QString(), QString(), QString(),
                          QString(), QString()}});
    }
    // The totals reuse the set-up layout. After the last set-up the running imbalance is the
    // section's total, so it stands in both sight-length columns.
    four(QStringLiteral("Tổng"),
         {QStringList{QString(), QString(), QString::number(sumUB), QString(), QString::number(sumUF), QStringLiteral("S"),
                      QString::number(sum(t.MB)), QString::number(sum(t.RB)), s.twoFace ? QString::number(sumDB) : QString(), QString(), QString()},
          QStringList{QString(), QString(), QString::number(sumOB), QString(), QString::number(sumOF), QStringLiteral("T"),
                      QString::number(sum(t.MF)), QString::number(sum(t.RF)), s.twoFace ? QString::number(sumDF) : QString(), QString(), QString()},
          QStringList{QString(), QString(), dm(t.B), QString(), dm(t.F), QStringLiteral("S-T"), QString::number(sum(t.dhc)),
                      QString::number(sumRdiff), QString::number(sumDiff), meanText(t.sumDh(), s.page), QString()},
          QStringList{QString(), QString(), dm(imbalance), QString(), dm(imbalance), QString(), QString(), QString(), QString(), QString(),
                      QString()}});
    line += QStringLiteral("\\tblend1\\pard\\plain\\plain\\fs24\\par");
    sl.Add(line);
}

// Writes the short book for the mm page, with one table for all sections and three rows (S, T,
// S-T) for each set-up. It writes the document header itself, so no other header may come before
// it.
void BangchigiuaRTF(ReportDocument& sl, const std::vector<Ttrido>& list, const LevelBookSettings& s)
{
    shortHeader(sl);
    static const std::vector<int> edges{691, 1493, 2662, 3783, 4889, 5957, 7002, 8234, 9217};
    QString line = QStringLiteral("{\\tblstart1") + shortHeading(9214, {2660, 4309, 9214}, true);
    const QString P = s.twoFace ? QStringLiteral("Mặt") : QStringLiteral("Lần");
    const QString Q1 = s.twoFace ? QStringLiteral("đen") : QStringLiteral(" 1");
    const QString Q2 = s.twoFace ? QStringLiteral("đỏ") : QStringLiteral(" 2");
    const QString Y = s.twoFace ? QStringLiteral("K +") : QString();
    const QString Z = s.twoFace ? QStringLiteral("đen – đỏ") : QStringLiteral("Lần 1 - lần 2");
    const QString c = QStringLiteral("qc");
    // The first heading row leaves out the edge at 4889, so one cell spans both reading columns,
    // which the second heading row then splits.
    line += boxedRow({691, 1493, 2662, 3783, 5957, 7002, 8234, 9217},
                     {QStringLiteral("STT"), QStringLiteral("Mia"), QStringLiteral("Tên "), QStringLiteral("Khoảng"),
                      QStringLiteral("Số đọc mia"), Y, QStringLiteral("Chênh cao"), QStringLiteral("Ghi chú")}, c, 26, QStringLiteral("\\trhdr"));
    line += boxedRow(edges, {QString(), QString(), QStringLiteral("điểm"), QStringLiteral("cách"), P + QStringLiteral(" ") + Q1,
                             P + QStringLiteral(" ") + Q2, Z, QStringLiteral("trung bình"), QString()}, c, 26, QStringLiteral("\\trhdr"));
    // Pads to four characters with blanks on the left; longer numbers are left whole, not cut.
    const auto pad = [](int v) { return QString::number(v).rightJustified(4, QLatin1Char(' ')); };
    // Short-book sight lengths are centimetres, shown here as metres with one decimal: 2534
    // becomes "25.3".
    const auto m1 = [](int cm) { return QString::number(cm / 100.0, 'f', 1); };
    for (const Ttrido& r : list) {
        const SectionSetups& t = r.setups;
        // Size 0 or 1 means no set-ups, since entry 0 is unused. Sections blanked as too short
        // stop here, before any sum would read their empty arrays.
        if (t.kcs.size() <= 1)
            continue;
        int sB = 0, sF = 0, sD = 0;
        const QString a = rtfEscape(r.ten1), e = rtfEscape(r.ten2);
        for (int j = 1; j < int(t.kcs.size()); ++j) {
            const int dB = t.KB[j] + t.MB[j] - t.RB[j], dF = t.KF[j] + t.MF[j] - t.RF[j];
            sB += dB; sF += dF; sD += dB - dF;
            line += boxedRow(edges, {QString(), QStringLiteral("S"), a, m1(t.kcs[j]), pad(t.MB[j]), pad(t.RB[j]),
                                     s.twoFace ? pad(dB) : QString(), QString(), staffLabel(t.KB[j], true, s)}, c, 26);
            line += boxedRow(edges, {QString::number(j), QStringLiteral("T"), e, m1(t.kct[j]), pad(t.MF[j]), pad(t.RF[j]),
                                     s.twoFace ? pad(dF) : QString(), QString(), staffLabel(t.KF[j], false, s)}, c, 26);
            line += boxedRow(edges, {QString(), QStringLiteral("S-T"), QString(), m1(t.kcs[j] - t.kct[j]), pad(t.dhc[j]),
                                     pad(t.RB[j] - t.RF[j]), pad(dB - dF), pad(t.dh[j]), QString()}, c, 26);
        }
        line += boxedRow(edges, {QString(), QStringLiteral("S"), a, m1(sum(t.kcs)), pad(sum(t.MB)), pad(sum(t.RB)),
                                 s.twoFace ? pad(sB) : QString(), QString(), QString()}, c, 26);
        line += boxedRow(edges, {QStringLiteral("Tổng"), QStringLiteral("T"), e, m1(sum(t.kct)), pad(sum(t.MF)), pad(sum(t.RF)),
                                 s.twoFace ? pad(sF) : QString(), QString(), QString()}, c, 26);
        // The mean column of the total takes the section's own height difference instead of adding
        // up the set-up means; the two agree because the set-ups are closed onto it.
        line += boxedRow(edges, {QString(), QStringLiteral("S-T"), QString(), m1(sum(t.kcs) - sum(t.kct)), pad(sum(t.MB) - sum(t.MF)),
                                 pad(sum(t.RB) - sum(t.RF)), pad(sD), pad(r.tongdh), QString()}, c, 26);
    }
    sl.Add(line + kShortEnd);
}

// Writes the short book for the 0.01 mm page. It prints only the first-face readings, and the
// height difference is the first-face one (dhc), not the mean of both faces.
void BangKCchigiuaRTF(ReportDocument& sl, const std::vector<Ttrido>& list)
{
    shortHeader(sl);
    static const std::vector<int> edges{989, 2264, 3884, 5180, 6476, 7772, 9067};
    QString line = QStringLiteral("{\\tblstart1") + shortHeading(9046, {3883, 9063}, false);
    const QString c = QStringLiteral("qc");
    line += boxedRow(edges, {QStringLiteral("STT"), QStringLiteral("Mia"), QStringLiteral("Tên điểm"), QStringLiteral("Khoảng"),
                             QStringLiteral("Số đọc mia"), QStringLiteral("Chênh cao"), QStringLiteral("Ghi chú")}, c, 26, QStringLiteral("\\trhdr"));
    line += boxedRow(edges, {QString(), QString(), QString(), QStringLiteral("cách"), QString(), QStringLiteral("(S - T)"), QString()},
                     c, 26, QStringLiteral("\\trhdr"));
    // Turns 0.01 mm units into metres without losing a digit: 123456 becomes "1.23456".
    const auto m5 = [](int v) { return QString::number(v / 100000.0, 'f', 5); };
    const auto m2 = [](int cm) { return QString::number(cm / 100.0, 'f', 2); };
    for (const Ttrido& r : list) {
        const SectionSetups& t = r.setups;
        if (t.kcs.size() <= 1)
            continue;
        const QString a = rtfEscape(r.ten1), e = rtfEscape(r.ten2);
        for (int j = 1; j < int(t.kcs.size()); ++j) {
            line += boxedRow(edges, {QString(), QStringLiteral("S"), a, m2(t.kcs[j]), m5(t.MB[j]), QString(), QString()}, c, 26);
            line += boxedRow(edges, {QString::number(j), QStringLiteral("T"), e, m2(t.kct[j]), m5(t.MF[j]), QString(), QString()}, c, 26);
            line += boxedRow(edges, {QString(), QStringLiteral("S-T"), QString(), m2(t.kcs[j] - t.kct[j]), QString(), m5(t.dhc[j]), QString()}, c, 26);
        }
        line += boxedRow(edges, {QString(), QStringLiteral("S"), a, m2(sum(t.kcs)), m5(sum(t.MB)), QString(), QString()}, c, 26);
        line += boxedRow(edges, {QStringLiteral("Tổng"), QStringLiteral("T"), e, m2(sum(t.kct)), m5(sum(t.MF)), QString(), QString()}, c, 26);
        line += boxedRow(edges, {QString(), QStringLiteral("S-T"), QString(), m2(sum(t.kcs) - sum(t.kct)), QString(), m5(sum(t.dhc)), QString()}, c, 26);
    }
    sl.Add(line + kShortEnd);
}

// Closes two groups, the one around the tables and the document itself. Anything added after this
// would fall outside the RTF document.
void DuoiSodoRTF(ReportDocument& sl)
{
    sl.Add(QStringLiteral("\\pard\\plain\\sl276\\slmult1\\plain\\fs22\\par"));
    sl.Add(QStringLiteral("}}"));
}

// Simulates every section in list order and builds the whole book. State and random are shared by
// all sections, so skipping or reordering a call would change the sections after it; a fresh state
// for each call keeps one book from affecting the next.
ReportDocument levelBook(const std::vector<LevelSection>& sections, const LevelBookSettings& s, BookRandom& random)
{
    ReportDocument sl;
    LevelBookState state;
    std::vector<Ttrido> records;
    // The negative start gives the first page 20 lines more than later ones. With 5 set-ups in
    // each section the count runs 16, 52, 88, so the third section is the first to reach 70 and
    // start a new page.
    int ndong = -20;
    if (!s.shortBook)
        DauSodoRTF(sl);
    for (int i = 1; i <= int(sections.size()); ++i) {
        const LevelSection& sec = sections[i - 1];
        SectionSetups t = Xaydungdoan(sec, s, state, random);
        if (s.shortBook) {
            Ttrido r{sec.from, sec.to, t.H, t};
            // A too-short section keeps its record but loses its set-ups, which makes the short
            // tables pass over it without a notice.
            if (t.tooShort)
                r.setups = SectionSetups{};
            records.push_back(r);
            continue;
        }
        // Four lines for each set-up, matching its four table rows, plus a fixed 16 for the
        // section. This is added before the heading is written so that the page-break test there
        // sees the section about to come.
        ndong += 4 * t.n + 16;
        DaudoanRTF(sl, i, sec.from, sec.to, ndong);
        if (t.tooShort || t.failed)
            sl.Add(QStringLiteral("\\pard\\plain\\sl276\\slmult1\\plain\\fs24 ") + kTooShortSection + QStringLiteral("  \\par"));
        else
            BangdoanRTF(sl, t, s);
    }
    // The short tables need the complete list because they hold all sections in a single table, so
    // they are written only after the loop.
    if (s.shortBook) {
        if (s.page == 1)
            BangKCchigiuaRTF(sl, records);
        else
            BangchigiuaRTF(sl, records, s);
    }
    DuoiSodoRTF(sl);
    return sl;
}

} // namespace fieldbook
