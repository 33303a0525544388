// Table 7: the adjusted sides with their accuracy, and the accuracy summary
// of the network; the printed sides become the figure's sides.
#include "gnss/report/limits.h"
#include "gnss/report/report.h"
#include "gnss/report/rtf_rows.h"

namespace gnss_report {

namespace {

// Width and right edge are given separately, so widening one column also means moving its right
// edge and the edges of the cells after it.
RtfCell cell(int w, int right, char align, const QString& borders)
{
    RtfCell c;
    c.width = w, c.right = right, c.align = align, c.borders = borders;
    return c;
}

// Surrounding blanks are ignored. value is written only when the text parses, so a caller's preset
// stays on failure; without a pointer the call is a plain test, as for sH and smH in Bang7.
bool number(const QString& text, double* value = nullptr)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

// Running minimum or maximum together with the name of its holder. found separates "nothing taken
// yet" from a real value of 0, so the initial zeros never compete and the printing code can show
// dashes instead of a number.
struct Extreme {
    double value = 0;
    double length = 0;
    QString name;
    bool found = false;
    // The direction belongs to the call, not to the object, so one Extreme must be fed with the
    // same larger throughout. The comparison is strict: on equal values the first holder keeps its
    // place. ds replaces length at each new extreme, and is 0 when left out.
    void take(double v, const QString& n, bool larger, double ds = 0)
    {
        if (!found || (larger ? v > value : v < value))
            value = v, name = n, length = ds, found = true;
    }
};

} // namespace

// Writes the headings straight to doc, collects the side rows in one string while the Extreme
// objects watch the values, then builds the summary from those extremes. Bang6 has to run first on
// the same r and out: it fills out.figure.names, through which the sides become pairs of point
// numbers, and it computes the Mp values that the position part of the summary reads.
void Bang7(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r, TReportOutputs& out)
{
    const bool en = o.english();
    const int L = o.GnssDecimalsLength, A = o.GnssDecimalsAzimuth;
    r.GnssDatumName = NormalisedDatumName(r.GnssDatumName);
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs24\\i\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qr\\wpparflg96\\plain\\fs24\\b ") + vnEn(en, "Bảng 7", "Table 7") + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\qc\\wpparflg96\\plain\\fs24\\b ")
            + vnEn(en, "BẢNG CHIỀU DÀI CẠNH, PHƯƠNG VỊ VÀ SAI SỐ TƯƠNG HỖ", "LENGTH SIDE, AZIMUTH AND RELATIONAL ERROR") + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\wpparflg96\\plain\\fs24\\'A0\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg96\\plain\\fs24 ") + vnEn(en, "HỆ TỌA ĐỘ PHẲNG ", "GRID COORDINATES: ") + r.GnssDatumName
            + QStringLiteral("\\tab\\tab\\tab  ELLIPSOID: WGS-84\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\ql\\wpparflg96\\plain\\fs16\\'A0\\par"));
    TinhdhTC(r);
    // A single side with an Mdh is enough for the two extra height columns. The choice comes
    // before any row is built because widths, edges, header texts and the later summary numbering
    // depend on it. The side loop may still mark an Mdh as missing; the columns stay and those
    // cells go without a number.
    bool withDh = false;
    if (r.ListB7)
        for (const TTridocanhB7& s : *r.ListB7)
            if (!isMissing(s.Mdh))
                withDh = true;
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs16\\par"));
    // Cleared before the early return, so that a result without sides leaves no earlier sides in
    // the figure. The headings are already in doc by then: with no sides the title stands alone,
    // with neither table nor summary.
    out.figure.directions.clear();
    if (!hasItems(r.ListB7))
        return;

    const TableLayout table{-28, 28, 284, true, withDh ? 10206 : 9639, false, true};
    std::vector<int> widths = withDh ? std::vector<int>{1354, 1354, 1354, 850, 1246, 1324, 751, 1047, 929}
                                     : std::vector<int>{1531, 1531, 1531, 1071, 1469, 1591, 917};
    // Edges run from the layout's origin of -28. With seven columns, 1531 - 28 = 1503, then 1503 +
    // 1531 = 3034, and so on to 9613. Widths, edges and the header and body texts must keep the
    // same number of columns.
    std::vector<int> rights = withDh ? std::vector<int>{1326, 2680, 4034, 4884, 6130, 7404, 8155, 9252, 10181}
                                     : std::vector<int>{1503, 3034, 4565, 5636, 7105, 8696, 9613};
    std::vector<RtfCell> head1, head2, body;
    // The two header rows are meant to look like one: the upper leaves out the b border and the
    // lower the t border, so no line parts a caption from its unit. In the body the two point
    // names are set left and the numbers right.
    for (size_t i = 0; i < widths.size(); ++i) {
        head1.push_back(cell(widths[i], rights[i], 'c', QStringLiteral("rtl")));
        head1.back().flag = QStringLiteral("\\wpparflg64");
        head2.push_back(cell(widths[i], rights[i], 'c', QStringLiteral("brl")));
        body.push_back(cell(widths[i], rights[i], i < 2 ? 'l' : 'r', QStringLiteral("brtl")));
    }
    QStringList h1 = {vnEn(en, "Điểm đầu", "Backsight"), vnEn(en, "Điểm cuối", "Foresight"), vnEn(en, "Chiều  dài", "Length"), "ms", "ms/s",
                      vnEn(en, "Phương vị", "Azimuth"), "ma"};
    QStringList h2 = {QString(), QString(), "(m)", QString(), QString(), QStringLiteral("(\\'B0   '   \")"), QStringLiteral("(\")")};
    if (withDh) {
        h1 << "dh" << "mdh";
        h2 << "(m)" << "(m)";
    }
    QString line = QStringLiteral("\\pard\\tblstart1") + tableRow(table, head1, h1, true) + tableRow(table, head2, h2, true);

    Extreme longest, shortest, relMax, relMin, maMax, maMin, mdhMax, mdhMin;
    double lengthSum = 0;
    int printed = 0;
    QStringList undrawn;
    std::vector<TTridocanhB7>& sides = *r.ListB7;
    auto upperTrim = [](const QString& s) { return s.trimmed().toUpper(); };
    // Gives the point's place in the figure counted from 1, and 0 for an unknown name. Blanks
    // around the name and letter case do not matter, so " gps1" finds "GPS1"; of equal names the
    // first is taken.
    auto pointIndex = [&](const QString& name) {
        const QString key = upperTrim(name);
        for (size_t j = 0; j < out.figure.names.size(); ++j)
            if (upperTrim(out.figure.names[j]) == key)
                return int(j) + 1;
        return 0;
    };
    for (size_t i = 0; i < sides.size(); ++i) {
        TTridocanhB7& s = sides[i];
        SetSideLimits(o.Tieuchuan, s);
        // The texts decide whether the numbers count: where sH or smH is no number, DH or Mdh is
        // marked missing. s is a reference, so the mark stays in r.ListB7 after the table is done.
        if (!number(s.sH))
            s.DH = MissingValue;
        if (!number(s.smH))
            s.Mdh = MissingValue;
        // Escaped here once; the summary prints Extreme names without escaping them again.
        const QString name = esc(s.T1) + QStringLiteral("_") + esc(s.T2);
        longest.take(s.DS, name, true);
        shortest.take(s.DS, name, false);
        // Mstd is the N of the printed 1/N, so a missing or zero N has no ratio to show. Such a
        // side still counts for the longest and shortest, but not for the relative and azimuth
        // errors, in step with the dashes put into its cells below.
        const bool usable = !isMissing(s.Mstd) && s.Mstd != 0;
        if (usable) {
            relMax.take(s.Mstd, name, false, s.DS); // smallest N: the largest relative error
            // With N of 50000 and 200000, relMax holds 50000 and relMin 200000. The side length
            // goes along because relNote prints it beside the ratio.
            relMin.take(s.Mstd, name, true, s.DS);
            if (!isMissing(s.Mpv)) {
                maMax.take(s.Mpv, name, true);
                maMin.take(s.Mpv, name, false);
            }
        }
        if (!isMissing(s.Mdh)) {
            mdhMax.take(s.Mdh, name, true);
            mdhMin.take(s.Mdh, name, false);
        }
        QString ms = fixed(s.Ms, 6, L);
        // The limit is compared with Ms itself, while the text shows the ratio; red() is put in
        // front when Ms exceeds it.
        QString rel = (s.Ms > s.mstcf ? red() : QString()) + QStringLiteral("1/") + fixed(s.Mstd, 7, 0);
        QString ma = isMissing(s.Mpv) ? QStringLiteral("-----") : (s.Mpv > s.mpvcf ? red() : QString()) + fixed(s.Mpv, 5, A);
        if (!usable) {
            rel = QStringLiteral("-------------");
            ms = QStringLiteral("-------");
            ma = QStringLiteral("-----");
        }
        // Without a DH both cells stay blank; a DH without its error gets dashes in the error
        // column.
        QString dh, mdh;
        if (!isMissing(s.DH)) {
            dh = fixed(s.DH, 8, L);
            mdh = isMissing(s.Mdh) ? QStringLiteral("-------") : fixed(s.Mdh, 7, L);
        }
        // Of a side measured several times the last record is printed.
        bool later = false;
        // Both directions count as the same side: of A-B, C-D, B-A the first is skipped and the
        // third printed. Names must match exactly here, without the trimming and case folding of
        // pointIndex.
        for (size_t j = i + 1; j < sides.size() && !later; ++j)
            later = (sides[j].T1 == s.T1 && sides[j].T2 == s.T2) || (sides[j].T1 == s.T2 && sides[j].T2 == s.T1);
        // The skip comes after the extremes and before the sum: a repeated record takes part in
        // the minima and maxima, but not in the printed rows, the mean or the figure.
        if (later)
            continue;
        QStringList texts = {esc(s.T1), esc(s.T2), fixed(s.DS, 9, L), ms, rel, s.Pv, ma};
        if (withDh)
            texts << dh << mdh;
        line += tableRow(table, body, texts, false);
        lengthSum += s.DS;
        ++printed;
        // The note names just the end that is lacking, or both. If P1 is in the figure and P9 is
        // not, the side P1-P9 is listed as lacking P9. It keeps its row in the table and its share
        // in the mean.
        const int a = pointIndex(s.T1), b = pointIndex(s.T2);
        // A side whose end is not among the figure's points cannot be drawn:
        // it is named in the report's notes.
        if (a > 0 && b > 0)
            out.figure.directions.emplace_back(a, b);
        else
            undrawn << s.T1 + QLatin1Char('-') + s.T2 + QStringLiteral(" (thiếu điểm ")
                           + (a > 0 ? s.T2 : b > 0 ? s.T1 : s.T1 + QStringLiteral(", ") + s.T2) + QLatin1Char(')');
    }
    if (!undrawn.isEmpty())
        r.Notes << QStringLiteral("Sơ đồ lưới (.vel): %1 cạnh không vẽ được vì điểm đầu hoặc cuối không có trong Bảng 6: %2.")
                       .arg(undrawn.size())
                       .arg(undrawn.join(QStringLiteral(", ")));
    line += QStringLiteral("\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs24\\'A0\\par");
    doc.Add(line);

    // Fixed points carry no Mx and are left out here, as are points whose errors could not be
    // read; otherwise their Mp would pass for a computed error.
    Extreme mpMax, mpMin;
    if (r.ListPointGPS)
        for (const TPointGPS& p : *r.ListPointGPS)
            if (!isMissing(p.Mx) && !p.ErrorsUnknown) {
                mpMax.take(p.Mp, esc(p.T1), true);
                mpMin.take(p.Mp, esc(p.T1), false);
            }
    // A factor that reads as a number is rewritten in r with the report's decimals; other text is
    // kept and printed as it stands.
    double factor = 0;
    if (number(r.GnssReferenceFactor, &factor))
        r.GnssReferenceFactor = fixed(factor, 3, L);

    platform::report::AddHeading(doc, en ? QStringLiteral("\\sb120\\sa120\\qc\\wpparflg96\\plain\\fs24\\b ACCURACY ESTIMATION RESULT\\par")
               : QStringLiteral("\\sb120\\sa120\\sl24\\qc\\wpparflg96\\plain\\fs24\\b KẾT QUẢ ĐÁNH GIÁ ĐỘ CHÍNH XÁC\\par"));
    const TableLayout summary{-28, 28, 284, false, 10314, false, true};
    // Rows of three and of four cells line up because the first wide cell covers two narrow ones:
    // 2285 + 1793 = 4078, both ending at 3970.
    const std::vector<RtfCell> three = {cell(4078, 3970, 'l', QString()), cell(1702, 5672, 'l', QString()), cell(4536, 10208, 'l', QString())};
    std::vector<RtfCell> four = {cell(2285, 2177, 'l', QString()), cell(1793, 3970, 'r', QString()), cell(1702, 5672, 'l', QString()),
                                 cell(4536, 10208, 'l', QString())};
    std::vector<RtfCell> item = four;
    item[0].opening = QStringLiteral("\\pard\\intbl\\plain\\s12\\ls1\\ilvl0{\\listtext\\fs24 -\\tab}\\li720\\fi-360 ");
    QString s = QStringLiteral("\\pard\\tblstart1");
    // Passes one text for a row of four cells, so it relies on tableRow accepting fewer texts than
    // cells.
    auto group = [&](const char* vi, const char* english) { s += tableRow(summary, four, {vnEn(en, vi, english)}, false); };
    auto symbol = [](const QString& base, bool max) {
        return base + QStringLiteral("\\f0\\sub1 ") + (max ? QStringLiteral("max") : QStringLiteral("min"))
               + (max ? QStringLiteral("\\f0\\nosupersub1  = ") : QStringLiteral("\\f0\\nosupersub1  ="));
    };
    auto value = [&](const char* vi, const char* english, const QString& sym, const QString& v, const QString& note) {
        s += tableRow(summary, item, {vnEn(en, vi, english), sym, v, note}, false);
    };
    const QString pointWord = vnEn(en, "Điểm:", "Point:"), sideWord = vnEn(en, "Cạnh:", "Side:");
    auto meters = [&](const Extreme& e, int decimals, const char* unit) {
        return e.found ? fixed(e.value, 4, decimals) + QLatin1String(unit) : dashes();
    };
    auto paren = [](const Extreme& e, const QString& word) {
        if (!e.found)
            return QString();
        return QStringLiteral("(") + (word.isEmpty() ? QString() : word + QStringLiteral(" ")) + e.name + QStringLiteral(")");
    };
    auto relNote = [&](const Extreme& e, const char* sep) {
        return e.found ? QStringLiteral("(") + sideWord + QStringLiteral(" ") + e.name + QLatin1String(sep) + fixed(e.length, 4, 1)
                             + QStringLiteral("m)")
                       : QString();
    };
    s += tableRow(summary, three,
                  {vnEn(en, "1. Sai số trung phương trọng số đơn vị:", "1. Weight root mean square:"),
                   QStringLiteral("M\\sub1 0\\nosupersub1   = ") + esc(r.GnssReferenceFactor) + QStringLiteral(" "), QString()},
                  false);
    group("2. Sai số vị trí điểm:", "2. Position error:");
    value("Nhỏ nhất:", "Minimum:", symbol("mp", false), meters(mpMin, L, "m"), paren(mpMin, pointWord));
    value("Lớn nhất:", "Maximum:", symbol("mp", true), meters(mpMax, L, "m"), paren(mpMax, pointWord));
    s += tableRow(summary, three, {vnEn(en, "3. Sai số tương đối cạnh:", "3. Relative length side error:")}, false);
    value("Nhỏ nhất:", "Minimum:", symbol("ms/s", false), relMin.found ? QStringLiteral("1/") + fixed(relMin.value, 4, 0) : dashes(),
          relNote(relMin, ",  S = "));
    value("Lớn nhất:", "Maximum:", symbol("ms/s", true), relMax.found ? QStringLiteral("1/") + fixed(relMax.value, 4, 0) : dashes(),
          relNote(relMax, ", S = "));
    group("4. Sai số phương vị:", "4. Azimuth error:");
    auto seconds = [&](const Extreme& e) { return e.found ? fixed(e.value, 4, A) + QStringLiteral("\"") : dashes(); };
    value("Nhỏ nhất:", "Minimum:", symbol("ma", false), seconds(maMin), paren(maMin, QString()));
    value("Lớn nhất:", "Maximum:", symbol("ma", true), seconds(maMax), paren(maMax, QString()));
    // The height group takes number 5 when it is present and moves the side lengths to 6.
    if (withDh) {
        group("5. Sai số chênh cao:", "5. Delta height error:");
        // With no height error left to show, the cell is blank here instead of the dashes that
        // meters would give.
        value("Nhỏ nhất:", "Minimum:", symbol("mdh", false), mdhMin.found ? meters(mdhMin, L, "m") : QString(), paren(mdhMin, QString()));
        value("Lớn nhất:", "Maximum:", symbol("mdh", true), mdhMax.found ? meters(mdhMax, L, "m") : QString(), paren(mdhMax, QString()));
        group("6. Chiều dài cạnh:", "6. Length side:");
    } else {
        group("5. Chiều dài cạnh:", "5. Length side:");
    }
    value("Nhỏ nhất:", "Minimum:", symbol("S", false), meters(shortest, L, "m"), paren(shortest, QString()));
    value("Lớn nhất:", "Maximum:", symbol("S", true), meters(longest, L, "m"), paren(longest, QString()));
    // The mean covers the printed rows. For A-B 100 m, A-B again 102 m and B-C 200 m it is (102 +
    // 200) / 2 = 151 m, while the shortest side above is still the 100 m record. The test on
    // printed guards the division.
    value("Trung bình:", "Average:", QStringLiteral("S\\f0\\sub1 tb  \\f0\\nosupersub1  ="),
          printed > 0 ? fixed(lengthSum / printed, 4, L) + QStringLiteral("m") : dashes(), QString());
    s += QStringLiteral("\\tblend1\\pard\\plain\\s0\\plain\\fs24\\par");
    doc.Add(s);
}

} // namespace gnss_report
