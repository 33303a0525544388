// Table 1: the processed baselines with their components and quality figures.
#include "gnss/report/limits.h"
#include "gnss/report/report.h"
#include "gnss/report/rtf_rows.h"

namespace gnss_report {

namespace {

// Appends the title lines, the baseline table and a borderless summary of the extremes to the
// report. One Layout holds for the whole table: it comes from the package tag or, for other tags,
// from what the first baseline gives. The headings, the last three cells of a row and the summary
// groups each switch on it, so a new layout has to be added in all three places. A single pass
// over the list formats the rows and feeds the Extreme objects, which the summary reads once the
// pass is over.
enum class Layout { RmsPdopRatio, DhRmsRatio, DhRmsPdop, DhRms, RmsRefVarRatio, CompDhRmsRatio, DsRmsRatio };

// An extreme gathered in list order with strict comparisons (the first of
// equal values keeps the place).
struct Extreme {
    double value;
    QString name;
    bool found = false;
    // The starting value takes no part, because found is tested first; a first RMS of 2e35 would
    // still become the minimum. With 0.012, 0.015 and 0.015 the maximum keeps the name of the
    // second baseline.
    void take(double v, const QString& n, bool larger)
    {
        if (!found || (larger ? v > value : v < value)) {
            value = v, name = n, found = true;
        }
    }
};

// The comparison is case-sensitive, so a tag "Tgo" matches none of the lists used here and gets a
// layout chosen by content.
bool isTag(const QString& tag, std::initializer_list<const char*> tags)
{
    for (const char* t : tags)
        if (tag == QLatin1String(t))
            return true;
    return false;
}

} // namespace

void Bang1(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r)
{
    // An absent or empty list adds neither titles nor tables, and front() below needs at least one
    // baseline.
    if (!hasItems(r.ListB1))
        return;
    const bool en = o.english();
    const QString& tag = o.PMBientap;
    const int L = o.GnssDecimalsLength;
    const TThongsogh limits = GetGioihanchung(o.Tieuchuan);
    // For tags without a layout of their own, the first baseline alone decides the columns. A
    // later one that lacks such a value gets dashes, and a value the first one lacked gets no
    // column.
    const TTridocanhB1& first = r.ListB1->front();
    const bool withRatio = !isMissing(first.Ratio);
    const bool withPdop = !isMissing(first.Pdop);
    // For these tags the Pdop field is printed under the RefVar heading, which is why the PDOP
    // limit is not applied to it further down.
    const bool refVar = isTag(tag, {"GPSV", "TGO"});
    const bool wide = isTag(tag, {"COMP", "COMPS", "HGO", "SOUTH"});

    // The tag is tested before the content, so an HGO list prints DS, RMS and Ratio even when its
    // baselines carry a PDOP.
    Layout layout;
    if (refVar)
        layout = Layout::RmsRefVarRatio;
    else if (isTag(tag, {"COMP", "COMPS"}))
        layout = Layout::CompDhRmsRatio;
    else if (isTag(tag, {"HGO", "SOUTH"}))
        layout = Layout::DsRmsRatio;
    else if (withRatio && withPdop)
        layout = Layout::RmsPdopRatio;
    else if (withRatio)
        layout = Layout::DhRmsRatio;
    else if (withPdop)
        layout = Layout::DhRmsPdop;
    else
        layout = Layout::DhRms;

    // Needs three entries in every layout, since heads[0] to heads[2] are read for the heading
    // row. DhRms leaves the last one empty to keep the table at nine columns.
    QStringList heads;
    switch (layout) {
    case Layout::RmsRefVarRatio: heads = {"RMS(m)", "RefVar", "Ratio"}; break;
    case Layout::RmsPdopRatio: heads = {"RMS(m)", "PDOP", "Ratio"}; break;
    case Layout::DhRmsRatio: heads = {"DH(m)", "RMS(m)", "Ratio"}; break;
    case Layout::DhRmsPdop: heads = {"DH(m)", "RMS(m)", "PDOP"}; break;
    case Layout::DhRms: heads = {"DH(m)", "RMS(m)", ""}; break;
    case Layout::CompDhRmsRatio: heads = {"DH(m)", "RMS(m)", "Ratio"}; break;
    case Layout::DsRmsRatio: heads = {"DS(m)", "RMS(m)", "Ratio"}; break;
    }

    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs24\\i\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\qr\\wpparflg64\\plain\\fs24\\tab\\tab\\tab\\tab\\tab\\tab\\b ") + vnEn(en, "Bảng 1", "Table 1") + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg64\\plain\\fs24\\b ")
            + vnEn(en, "BẢNG TRỊ ĐO GIA SỐ TỌA ĐỘ VÀ CÁC CHỈ TIÊU SAI SỐ", "BASELINES, COMPONENTS AND STANDARD DEVIATIONS")
            + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\wpparflg64\\plain\\fs24\\'A0\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg64\\plain\\fs24 ")
            + vnEn(en, "HỆ TỌA ĐỘ VUÔNG GÓC KHÔNG GIAN\\tab\\tab  ELLIPSOID QUI CHIẾU:  WGS-84",
                   "EC CARTESIAN COORDINATES SYSTEM\\tab\\tab  REFERENCE ELLIPSOID: WGS-84")
            + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs16\\par"));

    const TableLayout table{-17, 17, 284, true, wide ? 10387 : 10237, false, true};
    const int widths[9] = {907, 1248, 1248, 1248, 1248, 1248, wide ? 1181 : 1021, 948, 1010};
    // The edges add up from the row's left of -17: 907 - 17 = 890, then 890 + 1248 = 2138.
    const int rights[9] = {890, 2138, 3386, 4634, 5882, 7130, 8151, 9099, 10109};
    const char aligns[9] = {'c', 'l', 'l', 'r', 'r', 'r', 'r', 'r', 'r'};
    std::vector<RtfCell> headCells, bodyCells;
    for (int i = 0; i < 9; ++i) {
        // One cell serves both sets. The heading copy is taken while it is still centred and
        // flagged; the flag is then cleared and the column's alignment set for the body copy.
        RtfCell c;
        c.width = widths[i];
        c.right = rights[i];
        c.flag = QStringLiteral("\\wpparflg64");
        headCells.push_back(c);
        c.flag.clear();
        c.align = aligns[i];
        bodyCells.push_back(c);
    }
    const bool shift = o.shiftColumn;
    QString line = QStringLiteral("\\pard\\tblstart1");
    line += tableRow(table, headCells,
                     {shift ? vnEn(en, "Ca đo", "Meas...shift") : vnEn(en, "STT", "No"), vnEn(en, "Điểm đầu", "Backsight"),
                      vnEn(en, "Điểm cuối", "Foresight"), "DX(m)", "DY(m)", "DZ(m)", heads[0], heads[1], heads[2]},
                     true);

    Extreme rmsMax{-1, {}}, rmsMin{1e35, {}}, pdopMax{-1, {}}, pdopMin{1e35, {}}, ratioMax{-1, {}}, ratioMin{1e35, {}};
    // Without a PDOP in the first baseline, and outside RefVar, the values of later baselines stay
    // out of the extremes too, so the summary shows dashes.
    const bool gatherPdop = withPdop || refVar;
    int number = 0;
    for (TTridocanhB1& b : *r.ListB1) {
        // Comes before the row is formatted because b.RmsCF is read there. RMS is judged per
        // baseline, while the ratio and PDOP limits are fetched once for the whole table.
        SetBaselineLimit(o.Tieuchuan, b);
        ++number;
        // Escaped here once; the extremes keep this text and the summary inserts it unchanged.
        const QString name = QStringLiteral("(") + esc(b.T1) + QStringLiteral("_") + esc(b.T2) + QStringLiteral(")");
        // A value the package did not give prints as dashes, is never red and
        // takes no part in the extremes.
        QString rms = dashes();
        if (!isMissing(b.Rms)) {
            // A value equal to its limit is not marked. The colour word stands before the padded
            // number, so it does not count towards the width of 8.
            rms = (b.Rms > b.RmsCF ? red() : QString()) + fixed(b.Rms, 8, L);
            rmsMax.take(b.Rms, name, true);
            rmsMin.take(b.Rms, name, false);
        }
        QString ratio = wide ? QString() : dashes();
        if (!isMissing(b.Ratio)) {
            // The test runs the other way from RMS: a ratio is marked when it falls below its
            // limit.
            ratio = (b.Ratio < limits.RatioCF ? red() : QString()) + fixed(b.Ratio, 7, 3);
            ratioMax.take(b.Ratio, name, true);
            ratioMin.take(b.Ratio, name, false);
        }
        QString pdop = dashes();
        if (!isMissing(b.Pdop)) {
            // A value of 0 prints as "?" but still enters the extremes when they are gathered. If
            // it is the minimum, the summary prints "?" as well, with a tab in place of the
            // baseline name.
            pdop = b.Pdop == 0 ? QStringLiteral("?") : fixed(b.Pdop, 7, 3);
            if (!refVar && b.Pdop > limits.PdopCF)
                pdop = red() + pdop;
            if (gatherPdop) {
                pdopMax.take(b.Pdop, name, true);
                pdopMin.take(b.Pdop, name, false);
            }
        }
        const QString dh = isMissing(b.DH) ? dashes() : fixed(b.DH, 8, L);
        const QString ds = fixed(b.DS, 8, L);
        // Six cells here and three from the switch make the nine of bodyCells; the order inside
        // the switch has to follow heads.
        QStringList texts = {shift ? esc(b.TT) : QString::number(number), esc(b.T1), esc(b.T2),
                             fixed(b.DX, 8, L), fixed(b.DY, 8, L), fixed(b.DZ, 8, L)};
        switch (layout) {
        case Layout::RmsRefVarRatio:
        case Layout::RmsPdopRatio: texts << rms << pdop << ratio; break;
        case Layout::DhRmsRatio:
        case Layout::CompDhRmsRatio: texts << dh << rms << ratio; break;
        case Layout::DhRmsPdop: texts << dh << rms << pdop; break;
        case Layout::DhRms: texts << dh << rms << QString(); break;
        case Layout::DsRmsRatio: texts << ds << rms << ratio; break;
        }
        line += tableRow(table, bodyCells, texts, false);
    }
    line += QStringLiteral("\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs24\\par");
    doc.Add(line);

    // The summary: label | value | baseline.
    const TableLayout summary{-28, 28, 284, false, 9606, false, true};
    std::vector<RtfCell> cells(3);
    const int sw[3] = {2376, 2695, 4536}, sr[3] = {2268, 4963, 9499};
    for (int i = 0; i < 3; ++i) {
        cells[size_t(i)].width = sw[i];
        cells[size_t(i)].right = sr[i];
        cells[size_t(i)].borders.clear();
        cells[size_t(i)].align = 'l';
    }
    const bool byLength = !(refVar || wide);
    QString s = QStringLiteral("\\pard\\tblstart1");
    auto row = [&](const char* vi, const char* english, const QString& quantity, const Extreme& e, int width, int decimals,
                   bool questionAtZero) {
        QString value, name;
        if (!e.found) {
            value = dashes();
        } else if (questionAtZero && e.value == 0) {
            value = QStringLiteral("     ?");
            name = QStringLiteral("\\tab ");
        } else {
            value = fixed(e.value, width, decimals);
            name = e.name;
        }
        s += tableRow(summary, cells, {QStringLiteral("- ") + vnEn(en, vi, english), quantity + value, name}, false);
    };
    // Missing texts give empty cells, so an empty list makes a blank spacer row.
    auto empty = [&] { s += tableRow(summary, cells, {}, false); };
    row("RMS lớn nhất:", "Maximum RMS:", "RMS =  ", rmsMax, 6, L, false);
    row("RMS nhỏ nhất:", "Minimum RMS:", "RMS =  ", rmsMin, 6, L, false);
    // With L = 4 a ratio of 2.5 prints as 2.5000 in the layouts chosen by content, and as 2.500
    // for the tags that have their own layout.
    const int ratioDecimals = byLength ? L : 3;
    auto ratioRows = [&] {
        row("Ratio lớn nhất:", "Maximum Ratio:", "Ratio = ", ratioMax, 6, ratioDecimals, false);
        row("Ratio nhỏ nhất:", "Minimum Ratio:", "Ratio = ", ratioMin, 6, ratioDecimals, false);
    };
    auto pdopRows = [&] {
        row("PDOP lớn nhất:", "Maximum PDOP:", "PDOP = ", pdopMax, 6, L, true);
        row("PDOP nhỏ nhất:", "Minimum PDOP:", "PDOP = ", pdopMin, 6, L, true);
    };
    empty();
    switch (layout) {
    case Layout::RmsRefVarRatio:
        row("RefVar lớn nhất:", "Maximum RefVar:", "RefVar = ", pdopMax, 6, 3, true);
        row("RefVar nhỏ nhất:", "Minimum RefVar:", "RefVar = ", pdopMin, 6, 3, true);
        empty();
        ratioRows();
        break;
    case Layout::RmsPdopRatio:
        pdopRows();
        empty();
        ratioRows();
        break;
    case Layout::DhRmsRatio:
    case Layout::CompDhRmsRatio:
    case Layout::DsRmsRatio: ratioRows(); break;
    case Layout::DhRmsPdop:
    // DhRms has no PDOP column, yet it keeps this group; its extremes were not gathered, so both
    // rows print dashes.
    case Layout::DhRms: pdopRows(); break;
    }
    s += QStringLiteral("\\tblend1\\pard\\plain\\plain\\fs24\\par");
    doc.Add(s);
}

} // namespace gnss_report
