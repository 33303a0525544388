// The suspect-baseline table of the closure-check report.
#include "gnss/report/report.h"
#include "gnss/report/rtf_rows.h"

namespace gnss_report {

// Prints one row for each entry of r.ListCanhdanhgia under a two-row header and then releases the
// list, so whoever else needs the entries must read them before this call. With no entries it
// returns at once and not even the title is written.
void BangDBKT(ReportDocument& doc, TGnssResults& r)
{
    if (!hasItems(r.ListCanhdanhgia))
        return;
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\sl24\\qr\\wpparflg64\\plain\\fs24\\b\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\qc\\wpparflg64\\plain\\fs24\\b B\\u7842 ?NG D\\u7920 ? B\\'C1O C\\'C1C C\\u7840 ?NH SAI\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs16\\par"));
    const TableLayout table{284, 17, 284, true, 10348, false, true};
    auto cell = [](int w, int right, char align, const char* borders = "brtl") {
        RtfCell c;
        c.width = w, c.right = right, c.align = align, c.borders = QLatin1String(borders);
        c.flag = QStringLiteral("\\wpparflg64");
        return c;
    };
    // Right edges from the table's origin.
    const int e1 = 284 + 852, e4 = e1 + 3685, e5 = e4 + 852, e7 = e5 + 4960;
    std::vector<RtfCell> head1 = {cell(852, e1, 'c'), cell(3685, e4, 'c'), cell(852, e5, 'c', "rtl"), cell(4960, e7, 'c')};
    // Opens a vertical merge that the first cell of the second header row continues, so one number
    // column heading spans both rows; that is why the lower cell gets an empty text.
    head1[0].merge = QStringLiteral("\\clvmgf");
    // The lower header row splits two cells of the upper one and must end on the same edges: 992 +
    // 1418 + 1275 = 3685 up to e4, and 850 + 4110 = 4960 up to e7.
    const int e2 = e1 + 992, e3 = e2 + 1418, e6 = e5 + 850;
    std::vector<RtfCell> head2 = {cell(852, e1, 'c'), cell(992, e2, 'c'), cell(1418, e3, 'c'), cell(1275, e4, 'c'),
                                  cell(852, e5, 'c', "brl"), cell(850, e6, 'c'), cell(4110, e7, 'c')};
    head2[0].merge = QStringLiteral("\\clvmrg");
    head2[4].merge = QStringLiteral("\\clvmrg");
    head2[4].top = true;
    std::vector<RtfCell> body = {cell(852, e1, 'c'), cell(992, e2, 'j'), cell(1418, e3, 'j'), cell(1275, e4, 'j'),
                                 cell(852, e5, 'c'), cell(850, e6, 'r'), cell(4110, e7, 'j')};
    // The local cell() gives its flag to each cell it builds; it is meant for the headers, so the
    // body drops it again.
    for (RtfCell& c : body)
        c.flag.clear();
    body[6].top = true;
    auto bold = [](const char* t) { return QStringLiteral("\\b ") + QString::fromUtf8(t); };
    QString line = QStringLiteral("\\pard\\tblstart1");
    line += tableRow(table, head1, {bold("STT"), bold("Ký hiệu và tên cạnh"), bold("Tần"), bold("Tham gia khép hình sai số lớn nhất")}, true, 490);
    line += tableRow(table, head2, {QString(), bold("Ký hiệu"), bold("Điểm đầu"), bold("Điểm cuối"), bold("suất"), bold("Vượt (%)"),
                                    bold("Tên và ký hiệu khép hình")},
                     false);
    // Rows are numbered from 1 in list order. The last cell holds two paragraphs, TKHMax and below
    // it KyKHMax.
    int number = 0;
    for (const Canhdanhgia& c : *r.ListCanhdanhgia)
        line += tableRow(table, body,
                         {QString::number(++number), esc(c.Kyhieu), esc(c.T1), esc(c.T2), QString::number(qulonglong(c.Frequency)),
                          fixed(c.SSMax, 2, 1),
                          QStringLiteral(" ") + esc(c.TKHMax) + QStringLiteral("\\par\\wpparflg96\\bgbnil\\plain\\fs24    ") + esc(c.KyKHMax)},
                         false);
    line += QStringLiteral("\\tblend1\\pard\\plain\\sa120\\wpparflg96\\plain\\fs24\\par");
    doc.Add(line);
    // A later call with the same results finds no list and prints nothing.
    r.ListCanhdanhgia.reset();
}

} // namespace gnss_report
