// Table 3: how the network adjustment changed the observations, as three
// tables of sides (azimuths, lengths, height differences) or one table of
// baseline corrections, by the package.
#include "gnss/report/report.h"
#include "gnss/report/rtf_rows.h"

#include <cmath>

namespace gnss_report {

// Writes Table 3 into the report as RTF text, either three tables of sides or one table of
// baseline corrections, depending on the package tag. The entry point at the bottom picks the
// form, and each form emits its headings first, then stops if its list has no items. Otherwise one
// pass over the list builds the table rows and gathers the largest and smallest errors and
// corrections along the way. Those extremes feed a borderless summary added after the main table,
// so the row loop must finish first. Missing values print as dashes and stay out of the extremes.
QString AzimuthCellText(int degrees, int minutes, double seconds, int decimals)
{
    // Round first, then carry: seconds that round to 60 add a minute.
    const double scale = std::pow(10.0, decimals);
    // With one decimal, 59.97 scales to 599.7, rounds to 600 and comes back as 60.0. Rounding only
    // when printing would hide this from the carry below and show 60.0 seconds.
    double s = std::nearbyint(seconds * scale) / scale;
    int m = minutes, d = degrees;
    // The carry runs from seconds to minutes to degrees, and this order matters because each step
    // can trigger the next: 359 59 59.97 at one decimal becomes 0 00 00.0.
    if (s >= 60.0) {
        s -= 60.0;
        ++m;
    }
    if (m >= 60) {
        m -= 60;
        ++d;
    }
    // An azimuth is a circle, so a carry out of 359 degrees wraps to 0. One subtraction covers a
    // single turn.
    if (d >= 360)
        d -= 360;
    QString text = QString::number(d).rightJustified(5, QLatin1Char(' '));
    text += m < 10 ? QStringLiteral(" 0") + QString::number(m) : QString::number(m).rightJustified(3, QLatin1Char(' '));
    const QString sec = fixed(s, 6, decimals);
    // The test uses the rounded seconds, so 9.97 at one decimal is already 10.0 here and gets no
    // leading zero. Below ten, the padding is trimmed and a zero put in front, giving " 05.3" for
    // 5.3.
    text += s < 10 ? QStringLiteral(" 0") + sec.trimmed() : sec;
    return text;
}

namespace {

// Running extremes for one side table. Errors are compared as they are, corrections by absolute
// value with the signed value kept beside it for printing. For corrections -0.012 and 0.004 the
// largest is -0.012 and the smallest 0.004. The values mean something only when the matching found
// flag is set.
struct Extremes {
    double maxError = 0, minError = 99999999999999.0, maxCorrection = 0, minCorrection = 99999999999999.0;
    double maxCorrectionValue = 0, minCorrectionValue = 0;
    QString maxErrorName, minErrorName, maxCorrectionName, minCorrectionName;
    bool errorFound = false, correctionFound = false;
    void error(double v, const QString& name)
    {
        if (isMissing(v))
            return;
        // The flag lets the first value in even when it does not beat the starting number; an
        // error of 0 would otherwise never become the maximum and its name would stay empty.
        // Strict comparison keeps the first side on a tie.
        if (!errorFound || v > maxError)
            maxError = v, maxErrorName = name;
        if (!errorFound || v < minError)
            minError = v, minErrorName = name;
        // Set only after both tests, so that the first value fills the maximum and the minimum
        // together.
        errorFound = true;
    }
    void correction(double v, const QString& name)
    {
        if (isMissing(v))
            return;
        // The magnitude decides the winner, while maxCorrectionValue keeps the sign that the
        // summary prints.
        if (!correctionFound || std::fabs(v) > maxCorrection)
            maxCorrection = std::fabs(v), maxCorrectionValue = v, maxCorrectionName = name;
        if (!correctionFound || std::fabs(v) < minCorrection)
            minCorrection = std::fabs(v), minCorrectionValue = v, minCorrectionName = name;
        correctionFound = true;
    }
};

QString orDash(double v, int width, int decimals) { return isMissing(v) ? dashes() : fixed(v, width, decimals); }
// Adds trailing blanks up to n characters; a longer string is returned whole, not cut.
QString padRight(const QString& s, int n) { return s.leftJustified(n, QLatin1Char(' ')); }

// The numeric values index the title, label and symbol arrays in sideTable, so the order here must
// match the order of their rows.
enum class Kind { Azimuth, Length, Height };

// Builds one of the three side tables from ListB3. All three kinds read the same list and share
// the layout; the kind selects the titles, the units and the fields of each item that are shown.
void sideTable(ReportDocument& doc, const TGnssOptions& o, const TGnssResults& r, Kind kind)
{
    const bool en = o.english();
    // Lengths and heights in metres use Lp; azimuth seconds, with their errors and corrections,
    // use A.
    const int Lp = o.GnssDecimalsLength, A = o.GnssDecimalsAzimuth;
    // RTF font sizes are in half points, so the height table opens with a 10 point blank line and
    // the other two with 12 point.
    platform::report::AddHeading(doc, kind == Kind::Height ? QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs20\\i\\par")
                                 : QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs24\\i\\par"));
    const char* numbers[3][2] = {{"Bảng 3-1", "Table 3-1"}, {"Bảng 3-2", "Table 3-2"}, {"Bảng 3-3", "Table 3-3"}};
    const char* titles[3][2] = {
        {"BẢNG TRỊ ĐO, SỐ HIỆU CHỈNH VÀ TRỊ BÌNH SAI GÓC PHƯƠNG VỊ", "OBSERVATIONS, ADJUSTMENT VALUE AND ADJUSTED OF THE AZIMUTHS"},
        {"BẢNG TRỊ ĐO, SỐ HIỆU CHỈNH VÀ TRỊ BÌNH SAI CẠNH", "OBSERVATIONS, ADJUSTMENT VALUE AND ADJUSTED OF THE SIDES"},
        {"BẢNG TRỊ ĐO, SỐ HIỆU CHỈNH VÀ TRỊ BÌNH SAI CHÊNH CAO", "OBSERVATIONS, ADJUSTMENT VALUE AND ADJUSTED OF THE DELTA HEIGHT"}};
    const int k = int(kind);
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qr\\wpparflg96\\plain\\fs24\\b ") + vnEn(en, numbers[k][0], numbers[k][1]) + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\qc\\wpparflg96\\plain\\fs24\\b ") + vnEn(en, titles[k][0], titles[k][1]) + QStringLiteral("\\par"));
    const QString system = vnEn(en, "HỆ TỌA ĐỘ TRẮC ĐỊA", "GEODETIC COORDINATES SYSTEM") + QStringLiteral("\\tab\\tab\\tab  ELLIPSOID: WGS-84");
    if (en) {
        platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\wpparflg64\\plain\\fs24\\'A0\\par"));
        platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg96\\plain\\fs24 ") + system + QStringLiteral("\\par"));
    } else {
        platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\sl24\\qc\\wpparflg96\\plain\\fs24\\par"));
        platform::report::AddHeading(doc, QStringLiteral("\\sl0\\wpparflg96\\plain\\fs24 ") + system + QStringLiteral("\\par"));
        platform::report::AddHeading(doc, QStringLiteral("\\ql\\wpparflg96\\plain\\fs16\\'A0\\par"));
    }
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs16\\par"));
    // Comes after the headings on purpose of order: an empty list still yields the titled section,
    // but no table and no summary. It also guards the dereference of ListB3 in the loop below.
    if (!hasItems(r.ListB3))
        return;

    const TableLayout table{-28, 28, 284, true, 9949, true, true};
    auto cell = [](int w, int right, const char* borders, char align = 'c') {
        RtfCell c;
        c.width = w, c.right = right, c.borders = QLatin1String(borders), c.align = align;
        return c;
    };
    const QString dms = QStringLiteral("( \\super1 o   \\nosupersub1 '  \")");
    const QString sec = QStringLiteral("(\")");
    const bool az = kind == Kind::Azimuth;
    const QString unit = az ? dms : QStringLiteral("(m)");
    const QString errUnit = az ? sec : QStringLiteral("(m)");
    // Six cells stand over the seven of the second header row. The second one, 3000 wide, spans
    // the two 1500 wide point columns, so its right edge has to stay level with theirs (3402
    // against 3403).
    std::vector<RtfCell> head1 = {cell(826, 718, "rtl"), cell(3000, 3402, "brtl"), cell(1650, 5180, "rtl"),
                                  cell(1300, 6594, "rtl"), cell(1481, 8149, "rtl"), cell(1694, 9843, "rtl")};
    std::vector<RtfCell> head2 = {cell(826, 718, "brl"), cell(1500, 2016, "brtl"), cell(1500, 3403, "brtl"),
                                  cell(1650, 5181, "brl"), cell(1300, 6595, "brl"), cell(1481, 8150, "brl"),
                                  cell(1694, 9844, "brl")};
    // Same widths and right edges as head2, so the data columns line up under the header. Change
    // both together.
    std::vector<RtfCell> bodyCells = {cell(826, 718, "brtl"),       cell(1500, 2016, "brtl", 'l'), cell(1500, 3403, "brtl", 'l'),
                                      cell(1650, 5181, "brtl", 'r'), cell(1300, 6595, "brtl", 'r'), cell(1481, 8150, "brtl", 'r'),
                                      cell(1694, 9844, "brtl", 'r')};
    // The whole table is collected in one string and added once, which keeps the start mark, the
    // rows and the end mark together.
    QString line = QStringLiteral("\\tblstart1");
    line += tableRow(table, head1,
                     {vnEn(en, "Số", "No"), az ? vnEn(en, "Kí hiệu góc", "Direction") : vnEn(en, "Kí hiệu cạnh", "Side"),
                      vnEn(en, "Trị đo", "Observations"), vnEn(en, "Sai số đo", "Error"), vnEn(en, "Số hiệu chỉnh", "Adjutment"),
                      vnEn(en, "Trị bình sai", "Adjusted Obser.")},
                     true);
    line += tableRow(table, head2,
                     {en ? QString() : QStringLiteral("TT"), vnEn(en, "Điểm đầu", "Backsight"), vnEn(en, "Điểm cuối", "Foresight"),
                      unit, errUnit, en ? QStringLiteral("value ") + errUnit : errUnit, unit},
                     true);
    Extremes e;
    int number = 0;
    for (const TTridocanhB3& b : *r.ListB3) {
        const QString name = QStringLiteral("(") + esc(b.T1) + QStringLiteral("_") + esc(b.T2) + QStringLiteral(")");
        QStringList texts = {QString::number(++number), esc(b.T1), esc(b.T2)};
        // Each case appends exactly four texts to the three above, filling the seven body cells in
        // header order: observation, error, correction, adjusted value. It also feeds the same
        // error and correction to the extremes.
        switch (kind) {
        case Kind::Azimuth:
            // The two angles are stored as degrees, minutes and seconds and go through the carry;
            // the error and correction are plain seconds.
            texts << AzimuthCellText(b.d, b.p, b.g, A) << orDash(b.Mpv, 7, A) << orDash(b.Vpv, 7, A)
                  << AzimuthCellText(b.d1, b.p1, b.g1, A);
            e.error(b.Mpv, name);
            e.correction(b.Vpv, name);
            break;
        case Kind::Length:
            // The values are formatted first and then padded on the right, so a length of ten
            // characters gains six trailing blanks to reach 16.
            texts << padRight(orDash(b.DS, 10, Lp), 16) << padRight(orDash(b.Ms, 9, Lp), 12) << padRight(orDash(b.Vs, 9, Lp), 14)
                  << padRight(orDash(b.Dsbs, 10, Lp), 16);
            e.error(b.Ms, name);
            e.correction(b.Vs, name);
            break;
        case Kind::Height:
            texts << padRight(orDash(b.DH, 10, Lp), 17) << orDash(b.Mdh, 9, Lp) << orDash(b.Vh, 9, Lp)
                  << padRight(orDash(b.Dhbs, 10, Lp), 17);
            e.error(b.Mdh, name);
            e.correction(b.Vh, name);
            break;
        }
        line += tableRow(table, bodyCells, texts, false);
    }
    line += QStringLiteral("\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs24\\'A0\\par");
    doc.Add(line);

    const TableLayout summary{-28, 28, 284, false, 9468, true, true};
    std::vector<RtfCell> cells = {cell(3955, 3847, "", 'l'), cell(1195, 5042, "", 'r'), cell(1171, 6213, "", 'l'),
                                  cell(3150, 9363, "", 'l')};
    const char* labels[3][4] = {
        {"Sai số đo phương vị lớn nhất:", "Sai số đo phương vị nhỏ nhất:", "Số hiệu chỉnh phương vị lớn nhất:", "Số hiệu chỉnh phương vị nhỏ nhất:"},
        {"Sai số đo cạnh lớn nhất:", "Sai số đo cạnh nhỏ nhất:", "Số hiệu chỉnh cạnh lớn nhất:", "Số hiệu chỉnh cạnh nhỏ nhất:"},
        {"Sai số đo chênh cao lớn nhất:", "Sai số đo chênh cao nhỏ nhất:", "Số hiệu chỉnh chênh cao lớn nhất:", "Số hiệu chỉnh chênh cao nhỏ nhất:"}};
    const char* english[4] = {"Maximum of the error:", "Minimum of the error:", "Maximum of adjustment value:", "Minimum of adjustment value:"};
    const char* symbols[3][2] = {{"ma", "da"}, {"ms", "ds"}, {"mdh", "ddh"}};
    // Without a found value the starting numbers, such as 99999999999999, would be printed; the
    // flag turns them into dashes instead.
    auto value = [&](bool found, double v) {
        if (!found)
            return dashes();
        return az ? fixed(v, 3, A) + QStringLiteral("\"") : fixed(v, 4, Lp) + QStringLiteral("m");
    };
    // The order is largest error, smallest error, largest correction, smallest correction. The
    // names, labels and english arrays follow it, since one index reads them all.
    const QString values[4] = {value(e.errorFound, e.maxError), value(e.errorFound, e.minError),
                               value(e.correctionFound, e.maxCorrectionValue), value(e.correctionFound, e.minCorrectionValue)};
    const QString names[4] = {e.maxErrorName, e.minErrorName, e.maxCorrectionName, e.minCorrectionName};
    QString s = QStringLiteral("\\tblstart1");
    for (int i = 0; i < 4; ++i) {
        // i / 2 picks the error or the correction symbol and i % 2 the max or min subscript. For
        // lengths, i = 3 gives "ds" with subscript "min".
        const QString symbol = QLatin1String(symbols[k][i / 2]) + QStringLiteral("\\sub1 ") + (i % 2 == 0 ? QStringLiteral("max") : QStringLiteral("min"))
                               + QStringLiteral("\\nosupersub1  =");
        s += tableRow(summary, cells, {QStringLiteral("- ") + vnEn(en, labels[k][i], english[i]), symbol, values[i], names[i]}, false);
    }
    s += QStringLiteral("\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs24\\'A0\\par");
    doc.Add(s);
}

// Builds the single baseline table from ListB3T. Each baseline takes two rows: the components,
// length and length error above, with their corrections and the relative error below. The summary
// then lists six extremes.
void correctionTable(ReportDocument& doc, const TGnssOptions& o, const TGnssResults& r)
{
    const bool en = o.english();
    const int L = o.GnssDecimalsLength;
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs24\\i\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qr\\wpparflg96\\plain\\fs24\\b ") + vnEn(en, "Bảng 3", "Table 3") + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\qc\\wpparflg96\\plain\\fs24\\b ")
            + (en ? QStringLiteral("VALUE ADJUSTMENT, CORRECTION, MEASUREMENT ERROR INCREMENTS COORDINATES")
                  : QStringLiteral("BẢNG TRỊ BÌNH SAI, SỐ HIỆU CHỈNH, SAI SỐ \\f2 Đ\\f1 O GIA SỐ TỌA \\f2 Đ\\f1 Ộ"))
            + QStringLiteral("\\par"));
    const QString system = vnEn(en, "HỆ TỌA ĐỘ VUÔNG GÓC KHÔNG GIAN", "EC CARTESIAN COORDINATES SYSTEM") + QStringLiteral("\\tab\\tab\\tab  ELLIPSOID: WGS-84");
    if (en) {
        platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\wpparflg64\\plain\\fs24\\'A0\\par"));
        platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg96\\plain\\fs24 ") + system + QStringLiteral("\\par"));
    } else {
        platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\wpparflg96\\plain\\fs24\\'A0\\par"));
        platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg96\\plain\\fs24 ") + system + QStringLiteral("\\par"));
        platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\wpparflg96\\plain\\fs16\\'A0\\par"));
    }
    // As in sideTable, the headings stay when there are no baselines, and the list is dereferenced
    // only past this point.
    if (!hasItems(r.ListB3T))
        return;
    const TableLayout table{0, 28, 0, true, 10051, false, false};
    auto cell = [](int w, int right, const char* borders, char align = 'c') {
        RtfCell c;
        c.width = w, c.right = right, c.borders = QLatin1String(borders), c.align = align, c.top = true;
        return c;
    };
    std::vector<RtfCell> head1 = {cell(817, 817, "brtl"), cell(2571, 3388, "brtl"), cell(1303, 4691, "rtl"), cell(1301, 5992, "rtl"),
                                  cell(1316, 7308, "rtl"), cell(1316, 8624, "rtl"), cell(1428, 10052, "rtl")};
    std::vector<RtfCell> head2 = {cell(817, 817, "brtl"), cell(1284, 2101, "brtl"), cell(1289, 3390, "brtl"), cell(1303, 4693, "brl"),
                                  cell(1301, 5994, "brl"), cell(1316, 7310, "brl"), cell(1316, 8626, "brl"), cell(1428, 10054, "brl")};
    // Gives the two rows of a baseline the same geometry, matching head2, with only the border
    // string differing: the upper row leaves out "b" and the lower one "t".
    auto body = [&](const char* borders) {
        std::vector<RtfCell> cells = {cell(817, 817, borders), cell(1284, 2101, borders, 'l'), cell(1289, 3390, borders, 'l')};
        const int w[5] = {1303, 1301, 1316, 1316, 1428}, rr[5] = {4693, 5994, 7310, 8626, 10054};
        for (int i = 0; i < 5; ++i)
            cells.push_back(cell(w[i], rr[i], borders, 'r'));
        return cells;
    };
    const std::vector<RtfCell> upper = body("rtl"), lower = body("brl");
    QString line = QStringLiteral("\\tblstart1");
    line += tableRow(table, head1, {vnEn(en, "Số", "No"), vnEn(en, "Kí hiệu cạnh", "Side"), "DX(m)", "DY(m)", "DZ(m)", "S(m)", "mS(m)"}, true);
    line += tableRow(table, head2,
                     {en ? QString() : QStringLiteral("TT"), vnEn(en, "Điểm đầu", "Backsight"), vnEn(en, "Điểm cuối", "Foresight"),
                      "vDX(m)", "vDY(m)", "vDZ(m)", "vS(m)", "mS/S"},
                     true);
    // Three separate tracks with their own flags, because a baseline may lack one value and still
    // count for the others.
    double vsMax = 0, vsMin = 1e28, vsMaxValue = 0, vsMinValue = 0, msMax = 0, msMin = 1e28, mstMin = 1e28, mstMax = 0;
    QString vsMaxName, vsMinName, msMaxName, msMinName, mstMinName, mstMaxName;
    bool vsFound = false, msFound = false, mstFound = false;
    int number = 0;
    for (const TTridocanhB3T& b : *r.ListB3T) {
        // The name ends in a colon because the summary puts it in the cell just before the value,
        // unlike the side tables, where it comes last.
        const QString name = QStringLiteral("(") + esc(b.T1) + QStringLiteral("-") + esc(b.T2) + QStringLiteral("): ");
        line += tableRow(table, upper,
                         {QString::number(++number), esc(b.T1), esc(b.T2), orDash(b.DX, 3, L), orDash(b.DY, 3, L), orDash(b.DZ, 3, L),
                          orDash(b.DS, 3, L), orDash(b.Ms, 3, L)},
                         false);
        // The first three cells are blank since the number and the point names already stand in
        // the row above. Mst is a denominator, so 50000 prints as 1/50000.
        line += tableRow(table, lower,
                         {QString(), QString(), QString(), orDash(b.Vx, 3, L), orDash(b.Vy, 3, L), orDash(b.Vz, 3, L), orDash(b.Vs, 3, L),
                          isMissing(b.Mst) ? dashes() : QStringLiteral("1/") + fixed(b.Mst, 3, 0)},
                         false);
        // Corrections compete by magnitude and keep their sign for printing, while Ms and Mst
        // below are compared directly.
        if (!isMissing(b.Vs)) {
            if (!vsFound || std::fabs(b.Vs) > vsMax)
                vsMax = std::fabs(b.Vs), vsMaxValue = b.Vs, vsMaxName = name;
            if (!vsFound || std::fabs(b.Vs) < vsMin)
                vsMin = std::fabs(b.Vs), vsMinValue = b.Vs, vsMinName = name;
            vsFound = true;
        }
        if (!isMissing(b.Ms)) {
            if (!msFound || b.Ms > msMax)
                msMax = b.Ms, msMaxName = name;
            if (!msFound || b.Ms < msMin)
                msMin = b.Ms, msMinName = name;
            msFound = true;
        }
        if (!isMissing(b.Mst)) {
            // A smaller denominator means a larger relative error, so mstMin marks the worst
            // baseline and mstMax the best.
            if (!mstFound || b.Mst < mstMin)
                mstMin = b.Mst, mstMinName = name;
            if (!mstFound || b.Mst > mstMax)
                mstMax = b.Mst, mstMaxName = name;
            mstFound = true;
        }
    }
    line += QStringLiteral("\\tblend1\\pard\\plain\\plain\\fs24\\par");
    doc.Add(line);

    const TableLayout summary{0, 28, 0, false, 8230, false, false};
    // \pard resets the paragraph properties, table membership included, so \intbl must follow it
    // to keep the text inside the cell.
    const QString opening = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\ql\\wpparid0\\plain\\f1\\fs24 ");
    std::vector<RtfCell> cells = {cell(4079, 3879, "", 'l'), cell(2575, 6454, "", 'l'), cell(2209, 8663, "", 'l')};
    for (RtfCell& c : cells)
        c.opening = opening;
    auto m = [&](bool found, double v) { return found ? fixed(v, 3, L) + QStringLiteral("m") : dashes(); };
    // Zero decimals keep the denominator whole; the flag keeps the 1e28 start value out of the
    // report.
    auto rel = [&](bool found, double v) { return found ? QStringLiteral("1/") + fixed(v, 3, 0) : dashes(); };
    QString s = QStringLiteral("\\tblstart1");
    s += tableRow(summary, cells, {vnEn(en, "Số hiệu chỉnh cạnh đo lớn nhất", "Max correction of baseline"), vsMaxName, m(vsFound, vsMaxValue)}, false);
    s += tableRow(summary, cells, {vnEn(en, "Số hiệu chỉnh cạnh đo nhỏ nhất", "Min correction of baseline"), vsMinName, m(vsFound, vsMinValue)}, false);
    s += tableRow(summary, cells, {vnEn(en, "Sai số trung phương cạnh đo lớn nhất", "Max RMS of baseline"), msMaxName, m(msFound, msMax)}, false);
    s += tableRow(summary, cells, {vnEn(en, "Sai số trung phương cạnh đo nhỏ nhất", "Min RMS of baseline"), msMinName, m(msFound, msMin)}, false);
    // The minimum denominator goes with the "largest" label: of 1/50000 and 1/200000, the first is
    // the larger error. The next row pairs the maximum with "smallest" for the same reason.
    s += tableRow(summary, cells, {vnEn(en, "SSTP cạnh đo tương đối lớn nhất", "Max relative error of baseline"), mstMinName, rel(mstFound, mstMin)}, false);
    s += tableRow(summary, cells, {vnEn(en, "SSTP cạnh đo tương đối nhỏ nhất", "Min relative error of baseline"), mstMaxName, rel(mstFound, mstMax)}, false);
    s += QStringLiteral("\\tblend1\\pard\\plain\\par");
    doc.Add(s);
}

} // namespace

// Chooses the form of Table 3 from PMBientap. The helpers take the results as const, so nothing in
// them is changed here.
void Bang3(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r)
{
    const QString& tag = o.PMBientap;
    // The match is exact and case sensitive; any other tag, an empty one included, falls through
    // to the three side tables.
    if (tag == QLatin1String("TTC") || tag == QLatin1String("COMP") || tag == QLatin1String("COMPS") || tag == QLatin1String("HGO")
        || tag == QLatin1String("SOUTH")) {
        correctionTable(doc, o, r);
        return;
    }
    // The calls follow the fixed numbers 3-1, 3-2 and 3-3 that sideTable prints, so reordering
    // them would put the numbers out of sequence.
    sideTable(doc, o, r, Kind::Azimuth);
    sideTable(doc, o, r, Kind::Length);
    sideTable(doc, o, r, Kind::Height);
}

} // namespace gnss_report
