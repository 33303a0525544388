// Table 2 (the loop closures of the full report) and the loop table of the
// closure-check report.
#include "gnss/report/limits.h"
#include "gnss/report/loops.h"
#include "gnss/report/report.h"
#include "gnss/report/rtf_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace gnss_report {

namespace {

// Turns the computed loop closures into RTF for two reports: Bang2 for the full one, Bang2KT for
// the check, with CheckNotes wording what the check table leaves out. In both tables a loop is one
// row, and its variants are stacked as paragraphs inside the cells. While rows are built,
// LoopExtremes gathers the closures that summaryBlock prints after the table is closed, and
// closureMarks picks the cell to colour. A dh column exists when the first variant of a leading
// loop has a height. Ks and Kh must be set in the variants before their row is built.
bool heightsOf(const TLoop* first) { return first && !first->variants.empty() && !isMissing(first->variants.front().DH); }

// An index past the variants gives MissingValue, so one isMissing test at the callers covers both
// a variant that is not there and a height that was not given.
double heightAt(const TLoop& loop, int v) { return size_t(v) < loop.variants.size() ? loop.variants[size_t(v)].DH : MissingValue; }

// The closure extremes of one kind of loop, over the variants shown.
struct LoopExtremes {
    bool any = false;                 // a variant was shown
    // The ratios are [S] / fs, the denominators of the printed 1/n, so the smallest ratio is the
    // largest relative error. With [S] = 5000, a closure of 0.05 gives 100000 and one of 0.1 gives
    // 50000, the worse of the two.
    double minRatio = 1e21, maxRatio = 0, maxDh = 0, minDh = 1e21;
    QString minRatioName, maxRatioName, maxDhName, minDhName;
    double minRatioCa = 0, maxRatioCa = 0, maxDhCa = 0, minDhCa = 0;
    double maxDhValue = 0, minDhValue = 0;
    // Kept apart from any: variants may have been shown without one usable ratio or height, and
    // the summary then prints dashes in place of the starting values.
    bool ratioFound = false, dhFound = false;

    // Expects v to be an index of a variant; at() throws otherwise. Comparisons are strict, so the
    // first of equal values keeps its label.
    void take(const TLoop& loop, int v, const QString& label)
    {
        any = true;
        const TLoopVariant& variant = loop.variants.at(size_t(v));
        const double ds = variant.DS, ca = variant.Ca;
        // A closure of exactly 0 has no finite ratio: it takes part in no ratio extreme.
        if (ds != 0) {
            const double ratio = ca / ds;
            if (!ratioFound || ratio < minRatio)
                minRatio = ratio, minRatioName = label, minRatioCa = ca;
            if (!ratioFound || ratio > maxRatio)
                maxRatio = ratio, maxRatioName = label, maxRatioCa = ca;
            ratioFound = true;
        }
        // Heights are ranked by size but reported with their sign: of 0.020 and -0.032 the second
        // is the maximum, and maxDhValue holds -0.032.
        const double dh = heightAt(loop, v);
        if (!isMissing(dh)) {
            if (!dhFound || std::fabs(dh) > maxDh)
                maxDh = std::fabs(dh), maxDhValue = dh, maxDhName = label, maxDhCa = ca;
            if (!dhFound || std::fabs(dh) < minDh)
                minDh = std::fabs(dh), minDhValue = dh, minDhName = label, minDhCa = ca;
            dhFound = true;
        }
    }
};

// Divides by ds unchecked, so the callers replace the text of a near-zero closure before they get
// here. A loop of 4000 m closing to 0.02 gives 1/200000.
QString ratioText(double ds, double ca)
{
    return QStringLiteral("1/") + fixed(ca / ds, 4, 0);
}

// Which cell of a variant goes red: the closure itself in the fs(m) column, or the relative
// closure in the fs/[S] column.
struct Marks {
    bool fs = false, ratio = false;
};

// Sets at most one mark. Under standard 1, ds = 0.06 against ks = 0.05 marks fs when ca is 3000
// and the ratio when ca is 5000, since the length test is strict.
Marks closureMarks(int standard, double ds, double ks, double ca)
{
    Marks m;
    // A closure equal to its limit carries no mark, nor does one that is not a number, as the
    // comparison is then false. Standard 3 colours nothing.
    if (!(ds > ks) || standard == 3)
        return m;
    if (standard == 1 && ca < 5000)
        m.fs = true;
    else
        m.ratio = true;
    return m;
}

// The wording of one kind of loop. The label members follow the meaning of the error, not of the
// ratio: largest is printed with the smallest denominator.
struct Block {
    QString count;
    QString largest, smallest, largestDh, smallestDh;
    QString dhUnit;
};

// Writes two report lines per extreme, the value and then the loop's name with its length. The
// prefix in open already ends with the opening parenthesis, which is why the second line closes it
// even when nothing was found.
void summaryBlock(ReportDocument& doc, const LoopExtremes& e, const Block& b, bool dh, int L, int minWidth,
                  const QString& bold, const QString& plain, const QString& open)
{
    // An empty count means the caller has already written its own totals, as the check report
    // does.
    if (!b.count.isEmpty())
        doc.Add(bold + b.count + QStringLiteral("\\par"));
    auto ratioLines = [&](const QString& label, bool found, double ratio, const QString& name, double ca) {
        doc.Add(plain + label + (found ? QStringLiteral("1/") + fixed(ratio, minWidth, 0) : dashes()) + QStringLiteral("\\par"));
        doc.Add(open + (found ? name + QStringLiteral("  [S] = ") + fixed(ca, 2, 1) + QStringLiteral("m)") : QStringLiteral(")"))
                + QStringLiteral("\\par"));
    };
    // The labels and the ratios cross here: the largest relative error has the smallest n in 1/n.
    ratioLines(b.largest, e.ratioFound, e.minRatio, e.minRatioName, e.minRatioCa);
    ratioLines(b.smallest, e.ratioFound, e.maxRatio, e.maxRatioName, e.maxRatioCa);
    if (!dh)
        return;
    auto dhLines = [&](const QString& label, double value, const QString& name, double ca) {
        doc.Add(plain + label + (e.dhFound ? fixed(value, 4, L) + b.dhUnit : dashes()) + QStringLiteral("\\par"));
        doc.Add(open + (e.dhFound ? name + QStringLiteral("  [S] = ") + fixed(ca, 2, 1) + QStringLiteral("m)") : QStringLiteral(")"))
                + QStringLiteral("\\par"));
    };
    dhLines(b.largestDh, e.maxDhValue, e.maxDhName, e.maxDhCa);
    dhLines(b.smallestDh, e.minDhValue, e.minDhName, e.minDhCa);
}

// The members are filled by position, so the order of these texts has to stay that of Block.
Block triangleBlock(bool en, const QString& count)
{
    return {count,
            vnEn(en, "-  Sai số khép tương đối tam giác lớn nhất: ", "-  Maximum of the error of triangle closure: "),
            vnEn(en, "-  Sai số khép tương đối tam giác nhỏ nhất: ", "-  Minimum of the error of triangle closure: "),
            vnEn(en, "-  Sai số khép chênh cao tam giác lớn nhất: ", "-  Maximum of the error of delta height in triangle closure: "),
            vnEn(en, "-  Sai số khép chênh cao tam giác nhỏ nhất: ", "-  Minimum of the error of delta height in triangle closure: "),
            QStringLiteral(" m")};
}

// Filled by position like the triangle texts; swapping two strings would still compile and would
// mislabel the summary.
Block quadrilateralBlock(bool en, const QString& count)
{
    return {count,
            vnEn(en, "-  Sai số khép tương đối tứ giác lớn nhất: ", "-  Maximum of the error of quadrilateral closure: "),
            vnEn(en, "-  Sai số khép tương đối tứ giác nhỏ nhất: ", "-  Minimum of the error of quadrilateral closure: "),
            vnEn(en, "-  Sai số khép chênh cao tứ giác lớn nhất: ", "-  Maximum of the error of delta height in quadrilateral closure: "),
            vnEn(en, "-  Sai số khép chênh cao tứ giác nhỏ nhất: ", "-  Minimum of the error of delta height in quadrilateral closure: "),
            en ? QStringLiteral("m") : QStringLiteral(" m")};
}

const QString kSystemVi = QStringLiteral("HỆ TỌA ĐỘ VUÔNG GÓC KHÔNG GIAN\\tab\\tab  ELLIPSOID QUI CHIẾU:  WGS-84");

} // namespace

void Bang2(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r, TReportOutputs& out)
{
    // Quadrilaterals without a diagonal get the table even when no triangle closes.
    std::vector<TLoop*> quads;
    // ListTugiac2 holds indices into ListTugiac, and they are used without a range check. The
    // pointers stay valid as long as ListTugiac is not resized, which nothing in this function
    // does.
    if (r.ListTugiac2 && r.ListTugiac)
        for (int q : *r.ListTugiac2)
            quads.push_back(&(*r.ListTugiac)[size_t(q)]);
    if (!hasItems(r.ListTamgiac) && quads.empty())
        return;
    const bool en = o.english();
    const int L = o.GnssDecimalsLength;
    // A height in the first triangle or in the first quadrilateral is enough to give the whole
    // table a dh column; loops without one then show dashes.
    const bool dh = heightsOf(hasItems(r.ListTamgiac) ? &r.ListTamgiac->front() : nullptr)
                    || heightsOf(quads.empty() ? nullptr : quads.front());

    platform::report::AddHeading(doc, en ? QStringLiteral("\\sl24\\qr\\wpparflg96\\plain\\fs24\\b Table 2\\par")
               : QStringLiteral("\\sl24\\qr\\wpparflg96\\plain\\fs24\\b Bảng 2\\par"));
    platform::report::AddHeading(doc, en ? QStringLiteral("\\qc\\wpparflg96\\plain\\fs24\\b ERROR CLOSURE OF GEOMETRY\\par")
               : QStringLiteral("\\qc\\wpparflg96\\plain\\fs24\\b BẢNG SAI SỐ KHÉP HÌNH\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\wpparflg96\\plain\\fs24\\'A0\\par"));
    platform::report::AddHeading(doc, en ? QStringLiteral("\\sl24\\qc\\wpparflg96\\plain\\fs24 EC CARTESIAN COORDINATES SYSTEM\\tab\\tab REFERENCE ELLIPSOID: WGS-84\\par")
               : QStringLiteral("\\sl24\\qc\\wpparflg64\\plain\\fs24 ") + kSystemVi + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, en ? QStringLiteral("\\pard\\plain\\sl24\\qc\\wpparflg96\\plain\\fs16\\par")
               : QStringLiteral("\\sl0\\ql\\wpparflg96\\plain\\fs16\\'A0\\par"));

    // More decimals widen the number columns, and the name column gives up the same amount. With
    // heights and L = 5, five columns grow by 100 and w2 drops by 500, from 3394 to 2894; without
    // heights four columns grow and it drops by 400.
    int wn = 766, w2 = 3394;
    if (L == 4)
        wn = 806, w2 = dh ? 3194 : 3234;
    else if (L == 5)
        wn = 866, w2 = dh ? 2894 : 2994;
    std::vector<int> widths, rights;
    if (dh) {
        widths = {593, w2, wn, wn, wn, wn, wn, 992, 1418};
        rights = {576, 3970, 4736, 5502, 6268, 7034, 7800, 8792, 10210};
    } else {
        widths = {588, w2, wn, wn, wn, wn, 1135, 1400};
        rights = {571, 3677, 4443, 5209, 5975, 6741, 7876, 9276};
    }
    const TableLayout table{-17, 17, 284, true, dh ? 10224 : 9927, false, true};
    const QString nameOpening = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\slmult0\\sl24\\qj\\wpparflg96\\clshdnil\\plain\\fs24 ");
    const QString numberOpening = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\slmult0\\sl24\\qr\\wpparflg96\\clshdnil\\pard\\intbl\\plain\\sl24\\qr\\vertalc\\wpparflg96\\bgbnil\\plain\\fs24 ");
    // Starts a further paragraph in the same cell, so the variants of a loop stand under each
    // other within one row.
    const QString join = QStringLiteral("\\par\\qr\\vertalc\\wpparflg96\\bgbnil\\plain\\fs24 ");
    std::vector<RtfCell> head, body, separator;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Three cell sets come from one cell, so the order matters: the heading copy keeps the
        // flag, the separator clears it on its own copy, and the body copy gets its paragraph
        // opening last.
        RtfCell c;
        c.width = widths[i];
        c.right = rights[i];
        c.flag = QStringLiteral("\\wpparflg64");
        head.push_back(c);
        separator.push_back(c);
        separator.back().flag.clear();
        c.flag.clear();
        // The first column keeps an empty opening and so takes the usual one built from its
        // alignment and flag.
        if (i == 1)
            c.opening = nameOpening;
        else if (i > 1)
            c.opening = numberOpening;
        body.push_back(c);
    }
    QStringList heads = {vnEn(en, "STT", "No"), vnEn(en, "Số hiệu khép hình", "Name Peak of loops"), "dX(m)", "dY(m)", "dZ(m)"};
    if (dh)
        heads << QStringLiteral("dh(m)");
    heads << QStringLiteral("fs(m)") << QStringLiteral("[S](m)") << QStringLiteral("fs/[S]");

    QString line = QStringLiteral("\\pard\\tblstart1") + tableRow(table, head, heads, true);
    LoopExtremes triangles, quadrilaterals;
    const int standard = o.Tieuchuan;
    // Returns the cell texts of one loop and adds its shown variants to the extremes. Whatever it
    // throws is met in addLoop.
    auto loopRow = [&](TLoop& loop, int number, bool triangle, LoopExtremes& extremes) {
        // With RadioGroupBT at 0 the first variant stands for the loop. A loop without variants
        // gives 0 here, and its row then has a number and a name but no figures.
        const int shown = o.RadioGroupBT == 0 ? std::min(1, loop.variantCount()) : loop.variantCount();
        QStringList cells(int(widths.size()));
        cells[0] = QString::number(number);
        cells[1] = esc(loop.Shvk);
        const QString label = vnEn(o.english(), triangle ? "Tam giác: " : "Tứ giác: ", triangle ? "Triangle: " : "Quadrilateral: ")
                              + esc(loop.Shvk);
        // Works on a copy that is handed back after the last variant. If a later variant throws,
        // the earlier ones of the same loop do not remain in the summary.
        LoopExtremes gathered = extremes;
        for (int v = 0; v < shown; ++v) {
            const TLoopVariant& variant = loop.variants.at(size_t(v));
            const double ds = variant.DS, ca = variant.Ca, ks = variant.Ks;
            const Marks m = closureMarks(standard, ds, ks, ca);
            QStringList texts = {fixed(variant.DX, 5, L), fixed(variant.DY, 5, L), fixed(variant.DZ, 5, L)};
            if (dh) {
                const double h = heightAt(loop, v);
                if (isMissing(h))
                    texts << dashes();
                else
                    texts << (std::fabs(h) > std::fabs(variant.Kh) && standard != 3 ? red() : QString()) + fixed(h, 5, L);
            }
            // Below 1e-07 the ratio would be enormous or infinite, so a fixed text in another
            // colour takes its place. This choice comes before the red marks.
            const bool tiny = std::fabs(ds) < 1e-07;
            texts << (tiny ? QStringLiteral("\\cf3 ") : (m.fs ? red() : QString())) + fixed(ds, 5, L);
            texts << fixed(ca, triangle ? 8 : 5, 1);
            texts << (tiny ? QStringLiteral("\\cf3 1/1000000000") : (m.ratio ? red() : QString()) + ratioText(ds, ca));
            // The offset of 2 skips the number and the name. With heights seven texts fill columns
            // 2 to 8, without them six fill columns 2 to 7.
            for (int c = 0; c < texts.size(); ++c)
                cells[c + 2] += (v > 0 ? join : QString()) + texts[c];
            gathered.take(loop, v, label);
        }
        extremes = gathered;
        return cells;
    };
    auto addLoop = [&](TLoop& loop, int number, bool triangle, LoopExtremes& extremes) {
        // A row that cannot be built leaves the loop out and is named under the table.
        try {
            // The line grows after both calls have returned, so a failure leaves no half-written
            // row in the RTF.
            line += tableRow(table, body, loopRow(loop, number, triangle, extremes), false);
        } catch (const std::exception&) {
            // The name is stored as plain text and escaped once, when the list of left-out loops
            // is printed below the table.
            out.failedRows << loop.Shvk;
        }
    };
    int number = 0;
    if (r.ListTamgiac)
        for (TLoop& loop : *r.ListTamgiac) {
            // Called ahead of the row, which compares the closures with Ks and Kh to choose its
            // marks.
            GetGioihanLoop(standard, loop);
            // The number is raised before the row is tried, so a loop that is left out leaves a
            // gap in the numbering.
            addLoop(loop, ++number, true, triangles);
        }
    // The quadrilaterals share the table with the triangles: a separator row with text in the name
    // column alone, then numbering from 1 again.
    if (!quads.empty()) {
        QStringList sep(int(widths.size()));
        sep[1] = vnEn(en, "Hình tứ giác", "Quadrilateral");
        line += tableRow(table, separator, sep, false);
        number = 0;
        for (TLoop* q : quads)
            addLoop(*q, ++number, false, quadrilaterals);
    }
    line += QStringLiteral("\\tblend1\\pard\\plain\\sa120\\wpparflg64\\plain\\fs24\\par");
    doc.Add(line);

    if (!out.failedRows.isEmpty())
        doc.Add(QStringLiteral("\\wpparflg64\\plain\\fs24 ") + red() + QStringLiteral("Không lập được dòng bảng 2 của các hình: ")
                + esc(out.failedRows.join(QStringLiteral(", "))) + QStringLiteral("\\par"));

    const QString bold = QStringLiteral("\\wpparflg64\\plain\\fs24\\b ");
    const QString plain = QStringLiteral("\\wpparflg64\\plain\\fs24 ");
    const QString open = QStringLiteral("\\plain\\fs24             (");
    // Serves as the minimum width of the ratio's digits in the summary; the ratios themselves are
    // printed without decimals.
    const int minWidth = o.GnssDecimalsXyz;
    // Counts variants, not loops, by the same RadioGroupBT rule as loopRow. Two triangles with 1
    // and 3 variants count as 4, or as 2 when the setting is 0.
    auto count = [&](const std::vector<TLoop>* all, const std::vector<TLoop*>* some) {
        int n = 0;
        if (all)
            for (const TLoop& l : *all)
                n += o.RadioGroupBT == 0 ? std::min(1, l.variantCount()) : l.variantCount();
        if (some)
            for (const TLoop* l : *some)
                n += o.RadioGroupBT == 0 ? std::min(1, l->variantCount()) : l->variantCount();
        return n;
    };
    // At least one triangle variant was taken, so ListTamgiac is present and can be dereferenced.
    if (triangles.any) {
        const int n = count(&*r.ListTamgiac, nullptr);
        const bool numbered = en ? quadrilaterals.any : !quads.empty();
        const QString text = en ? (numbered ? QStringLiteral("1. Total of triangle : ") : QStringLiteral("Total of triangle : "))
                                : (numbered ? QStringLiteral("1. Tổng số tam giác : ") : QStringLiteral("Tổng số tam giác : "));
        summaryBlock(doc, triangles, triangleBlock(en, text + QString::number(n)), dh, L, minWidth, bold, plain, open);
    }
    if (quadrilaterals.any) {
        const int n = count(nullptr, &quads);
        const QString text = en ? QStringLiteral("2. Total of quadrilateral : ") : QStringLiteral("2. Tổng số tứ giác không có cạnh chéo : ");
        summaryBlock(doc, quadrilaterals, quadrilateralBlock(en, text + QString::number(n)), dh, L, minWidth, bold, plain, open);
    }
}

// Lists the loops of the full lists when RadioGroupKT is 1, else those of the selected lists. The
// totals below the table still come from the full lists.
void Bang2KT(ReportDocument& doc, const TGnssOptions& o, TGnssResults& r)
{
    const bool all = o.RadioGroupKT == 1;
    const List<TLoop>& triangles = all ? r.ListTamgiac : r.ListTamgiac2;
    const List<TLoop>& quads = all ? r.ListTugiac : r.ListTugiac3;
    // Both lists present but empty means there is nothing to report, and the text says that the
    // loops meet the requirement. If one list is absent and the other has no items, nothing is
    // written, as no such statement can be made.
    if (triangles && quads && triangles->empty() && quads->empty()) {
        doc.Add(QStringLiteral("\\qc\\wpparflg64\\plain\\fs24\\b  Tất cả các hình đều đạt yêu cầu\\par"));
        return;
    }
    if (!hasItems(triangles) && !hasItems(quads))
        return;
    const int L = o.GnssDecimalsLength;
    const int standard = o.Tieuchuan;
    // Read from the full lists, so the columns do not change with the selection of loops.
    const bool dh = heightsOf(hasItems(r.ListTamgiac) ? &r.ListTamgiac->front() : nullptr)
                    || heightsOf(hasItems(r.ListTugiac) ? &r.ListTugiac->front() : nullptr);

    platform::report::AddHeading(doc, QStringLiteral("\\qc\\wpparflg64\\plain\\fs24\\b BẢNG SAI SỐ KHÉP HÌNH\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl0\\ql\\sl0\\ql\\wpparflg64\\plain\\fs24\\u160 ?\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\sl24\\qc\\wpparflg64\\plain\\fs24 ") + kSystemVi + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs16\\par"));

    std::vector<int> widths, rights;
    if (dh) {
        widths = {682, 3295, 2317, 782, 770, 1174, 1367, 924};
        rights = {665, 3910, 6227, 7009, 7729, 8903, 10070, 11294};
    } else {
        widths = {682, 3295, 2317, 757, 1104, 1608, 727};
        rights = {665, 3960, 6277, 7034, 8138, 9746, 10473};
    }
    const TableLayout table{-17, 17, 284, true, dh ? 11148 : 10593, false, true};
    const QString justified = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\slmult0\\sl24\\qj\\wpparflg96\\clshdnil\\plain\\fs24 ");
    const QString right = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\slmult0\\sl24\\qr\\wpparflg96\\clshdnil\\plain\\fs24 ");
    const QString centred = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\slmult0\\sl24\\qc\\wpparflg96\\clshdnil\\plain\\fs24 ");
    // Two joins are needed because the symbols column is justified while the figures are set to
    // the right; the index of the text picks between them.
    const QString joinNumber = QStringLiteral("\\par\\qr\\vertalc\\bgbnil\\plain\\fs24 ");
    const QString joinSymbol = QStringLiteral("\\par\\qj\\vertalc\\bgbnil\\plain\\fs24 ");
    // Without heights dhColumn is -1, which no column index equals, so fs alone is aligned to the
    // top.
    const int dhColumn = dh ? 3 : -1, fsColumn = dh ? 4 : 3;
    std::vector<RtfCell> head, body, separator;
    for (size_t i = 0; i < widths.size(); ++i) {
        RtfCell c;
        c.width = widths[i];
        c.right = rights[i];
        c.flag = QStringLiteral("\\wpparflg64");
        head.push_back(c);
        c.flag.clear();
        separator.push_back(c);
        // Set on the separator's own copy before the body's opening and top alignment are chosen,
        // so neither reaches the separator row.
        separator.back().opening = i == 1 ? centred : QString();
        c.opening = i == 0 ? QString() : (i <= 2 ? justified : right);
        c.top = int(i) == dhColumn || int(i) == fsColumn;
        body.push_back(c);
    }
    QStringList heads = {"STT", dh ? "Số hiệu khép hình " : "Số hiệu khép hình", "Ký hiệu khép vòng"};
    if (dh)
        heads << "dh(m)";
    heads << "fs(m)" << "[S](m)" << "fs/[S]" << "Vượt  (%)";
    if (dh)
        for (QString& h : heads)
            h = QStringLiteral("\\b ") + h;

    QString line = QStringLiteral("\\pard\\tblstart1") + tableRow(table, head, heads, true);
    // Filled first from the printed rows. The totals are then replaced by those of the whole check
    // where it has any, while the extremes stay those of the printed variants.
    struct Tally {
        int shown = 0, failing = 0;
        LoopExtremes extremes;
    } tri, quad;
    // Appends one row per loop with the variants it holds, and numbers each kind of loop from 1.
    auto addLoops = [&](const std::vector<TLoop>& loops, bool triangle, Tally& tally) {
        int number = 0;
        for (const TLoop& loop : loops) {
            QStringList cells(int(widths.size()));
            cells[0] = QString::number(++number);
            cells[1] = esc(loop.Shvk);
            const QString label = QString::fromUtf8(triangle ? "Tam giác: " : "Tứ giác: ") + esc(loop.Shvk);
            for (int v = 0; v < loop.variantCount(); ++v) {
                const TLoopVariant& variant = loop.variants[size_t(v)];
                const double ds = variant.DS, ca = variant.Ca, ks = variant.Ks;
                const Marks m = closureMarks(standard, ds, ks, ca);
                // Separate from the marks: under standard 3 nothing is coloured, yet a closure
                // over its limit still gets a percentage and counts as failing.
                const bool over = ds > ks;
                const bool tiny = std::fabs(ds) < 1e-07;
                QStringList texts = {esc(loop.variantSymbols(v))};
                if (dh) {
                    const double h = heightAt(loop, v);
                    if (isMissing(h))
                        texts << dashes();
                    else
                        texts << (std::fabs(h) > std::fabs(variant.Kh) && standard != 3 ? red() : QString()) + fixed(h, 5, L);
                }
                texts << (tiny ? QStringLiteral("\\cf3 ") : (m.fs ? red() : QString())) + fixed(ds, 4, L);
                texts << fixed(ca, 8, 1);
                texts << (tiny ? QStringLiteral("\\cf3 1/1000000000") : (m.ratio ? red() : QString()) + ratioText(ds, ca));
                // The excess relative to the limit: ds = 0.06 against ks = 0.05 gives (0.06 -
                // 0.05) * 100 / 0.05 = 20.0. Within the limit the cell stays empty.
                texts << (over ? fixed((ds - ks) * 100.0 / ks, 1, 1) : QString());
                for (int c = 0; c < texts.size(); ++c)
                    cells[c + 2] += (v > 0 ? (c == 0 ? joinSymbol : joinNumber) : QString()) + texts[c];
                ++tally.shown;
                if (over)
                    ++tally.failing;
                tally.extremes.take(loop, v, label);
            }
            line += tableRow(table, body, cells, false);
        }
    };
    if (hasItems(triangles))
        addLoops(*triangles, true, tri);
    // Also decides later whether the triangle totals carry the number "1.", since a second part
    // follows them.
    const bool quadsListed = hasItems(quads);
    if (quadsListed) {
        QStringList sep(int(widths.size()));
        sep[1] = QStringLiteral("Hình tứ giác");
        line += tableRow(table, separator, sep, false);
        addLoops(*quads, false, quad);
    }
    line += QStringLiteral("\\tblend1\\pard\\plain\\sa120\\wpparflg96\\plain\\fs24\\par");
    doc.Add(line);
    // Every variant the check judged counts, whatever the table shows of it.
    const auto count = [all](const List<TLoop>& loops, Tally& tally) {
        size_t checked = 0, failing = 0;
        if (loops)
            for (const TLoop& loop : *loops)
                checked += loop.variantsChecked, failing += loop.variantsFailing;
        // Without check counts the tally gathered from the rows stands.
        if (checked == 0)
            return;
        tally.failing = int(std::min<size_t>(failing, INT_MAX));
        // When failing loops alone are listed, shown is set equal to failing, which selects the
        // short form of the totals below. With 12 checked and 3 failing it is 3; in the full
        // listing it is 12, and 9 are reported as passing. The clamp keeps the conversion to int
        // in range.
        tally.shown = all ? int(std::min<size_t>(checked, INT_MAX)) : tally.failing;
    };
    count(r.ListTamgiac, tri);
    count(r.ListTugiac, quad);

    const QString bold = QStringLiteral("\\li709\\tx709\\wpparflg64\\plain\\fs24\\b ");
    const QString plain = QStringLiteral("\\pard\\li709\\sa120\\wpparflg64\\plain\\fs24 ");
    const QString open = QStringLiteral("\\pard\\li709\\sa120\\wpparflg64\\plain\\fs24             (");
    if (tri.shown > 0) {
        // True for the selected listing, and also for a full one in which nothing passed; a single
        // total is then enough.
        if (tri.failing == tri.shown) {
            doc.Add(bold + (quadsListed ? QStringLiteral("1. Tổng số tam giác không đạt : ") : QStringLiteral(" Tổng số tam giác không đạt : "))
                    + QString::number(tri.failing) + QStringLiteral("\\par"));
        } else {
            doc.Add(bold + (quadsListed ? QStringLiteral("1. Tổng số tam giác : ") : QStringLiteral("Tổng số tam giác : "))
                    + QString::number(tri.shown) + QStringLiteral("\\par"));
            doc.Add(plain + QStringLiteral("-  Tổng số tam giác đạt yêu cầu: ") + QString::number(tri.shown - tri.failing) + QStringLiteral("\\par"));
            doc.Add(plain + QStringLiteral("-  Tổng số tam giác không đạt : ") + QString::number(tri.failing) + QStringLiteral("\\par"));
        }
        // The count is left empty because the totals were written just above, so the block adds
        // the extremes alone.
        Block b = triangleBlock(false, QString());
        summaryBlock(doc, tri.extremes, b, dh, L, o.GnssDecimalsXyz, QString(), plain, open);
    }
    if (quad.shown > 0) {
        if (quad.failing == quad.shown) {
            doc.Add(bold + QStringLiteral("2. Tổng số tứ giác không đạt : ") + QString::number(quad.failing) + QStringLiteral("\\par"));
        } else {
            doc.Add(bold + QStringLiteral("2. Tổng số tứ giác: ") + QString::number(quad.shown) + QStringLiteral("\\par"));
            doc.Add(plain + QStringLiteral("-  Tổng số tứ giác đạt yêu cầu: ") + QString::number(quad.shown - quad.failing) + QStringLiteral("\\par"));
            doc.Add(plain + QStringLiteral("-  Tổng số tứ giác không đạt : ") + QString::number(quad.failing) + QStringLiteral("\\par"));
        }
        Block b = quadrilateralBlock(false, QString());
        summaryBlock(doc, quad.extremes, b, dh, L, o.GnssDecimalsXyz, QString(), plain, open);
    }
}

// Returns plain sentences with the loop names unescaped, so escaping is left to whoever prints
// them. The conditions are tested independently, and one loop can give two notes.
QStringList CheckNotes(const TGnssOptions& o, const TGnssResults& r)
{
    QStringList out;
    const bool all = o.RadioGroupKT == 1;
    // Goes over pointers so that the lists are not copied; triangles come before quadrilaterals.
    for (const List<TLoop>* loops : {&r.ListTamgiac, &r.ListTugiac}) {
        if (!*loops)
            continue;
        for (const TLoop& loop : **loops) {
            // Zero means no combinations were recorded for the loop, and there is nothing to
            // compare.
            const size_t variants = loop.variantsAll;
            if (variants == 0)
                continue;
            if (loop.variantsChecked < variants)
                out << QStringLiteral("Vòng khép %1 có %2 tổ hợp cạnh đo lặp: chỉ kiểm tra %3 tổ hợp đầu.")
                           .arg(loop.Shvk)
                           .arg(qulonglong(variants))
                           .arg(qulonglong(loop.variantsChecked));
            // Applies when failing loops alone are listed. The marker %2 occurs twice in the text,
            // and a single arg call fills both places.
            if (!all && loop.variantsFailing > kMaxPrintedVariants)
                out << QStringLiteral("Vòng khép %1: %2 tổ hợp cạnh đo lặp không đạt, bảng in %3 tổ hợp đầu; số hình không đạt và "
                                      "tần suất cạnh nghi ngờ tính trên cả %2 tổ hợp.")
                           .arg(loop.Shvk)
                           .arg(qulonglong(loop.variantsFailing))
                           .arg(qulonglong(kMaxPrintedVariants));
            // Applies to the full listing, when the loop holds fewer variants for printing than
            // were checked: with 5000 checked and 200 held, the note gives both figures.
            if (all && size_t(loop.variantCount()) < loop.variantsChecked)
                out << QStringLiteral("Vòng khép %1 có %2 tổ hợp cạnh đo lặp: bảng in %3 tổ hợp có sai số khép nhỏ nhất và lớn nhất; "
                                      "số tổ hợp đạt và không đạt tính trên cả %4 tổ hợp đã kiểm tra.")
                           .arg(loop.Shvk)
                           .arg(qulonglong(variants))
                           .arg(loop.variantCount())
                           .arg(qulonglong(loop.variantsChecked));
        }
    }
    return out;
}

} // namespace gnss_report
