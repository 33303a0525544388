/*
 * Turns the height rows of each stake into measured rows, then writes them as a measured file with
 * its profile table or as two tab-separated sheets. SaveDCFtoDCx drives it: bookAll computes the
 * new rows without touching the document, the old rows are compared or set aside, the new ones are
 * moved into the stakes, and the point counts are checked before the first file is written. Stake
 * 0 and row 0 of each table are passed over throughout, since row 0 holds the headings. The layout
 * setting and the rows must change together, because the same texts mean different distances in
 * each layout.
 */
#include "profile/editor/field_books.h"

#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include "common/a_string_list.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/settings.h"

#include <QDate>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <optional>

namespace profile {

namespace {

// x with k decimals, blanks on the left to three characters at least.
QString G(double x, int k) { return platform::formatFixed(x, k, 3); }

int decimalsOf(const QString& text) { return DecimalPlaces(text.trimmed()); }

// Only a negative count asks for the default; 0 is a real choice and gives whole numbers.
int sectionDecimals(int decimals) { return decimals >= 0 ? decimals : profile_drawing::SoThapPhanTDTN; }

// Kinds 1 and 3 give index 0, kinds 2, 4 and 5 give index 1. This is the value sComboBox1 holds;
// bookSide counts layouts from 1, hence the added one in bookAll.
int layoutIndexOf(int Id) { return Id == 1 || Id == 3 ? 0 : 1; }

// One side's height rows booked as measured rows of layout 1 (individual
// distances and height differences) or 2 (both from the centre). Rows whose
// distance is no number stay blank. A booked value keeps the decimals of the
// texts it comes from (the larger count of the two for a difference or a
// sum), `d` when they have none, so the booked points give the heights back.
StoredRows bookSide(const StoredRows& heights, int layout, bool cumulativeEntry, double Hi, int d)
{
    // The headings also set the row width, and the cells 0 to 3 written below need at least four
    // of them.
    const QStringList headings = MeasuredHeadings(layout - 1);
    const int columns = int(headings.size());
    StoredRows out;
    out.reserve(std::max<size_t>(1, heights.size()));
    out.push_back(headings);
    // Hi comes as a number without a text, so its decimals are counted on its shortest form: 12.5
    // has one.
    const int hiDecimals = DecimalPlaces(platform::formatShortest(Hi));
    int q = 0;
    // hPrev starts at Hi, which makes the first difference of layout 1 run from the centre. D and
    // dDec outlive the row because layout 2 sums on them.
    double vPrev = 0, hPrev = Hi, D = 0, e = 0;
    int vPrevDec = 0, hPrevDec = hiDecimals, dDec = 0;
    for (qsizetype r = 1; r < heights.size(); ++r) {
        const CellRow& row = heights[r];
        CellRow m(columns);
        const QString dist = CellOf(row, 1).trimmed();
        bool ok = false;
        const double v = NumberOf(dist, &ok);
        // A blank row is still stored, so row r of the result stays beside row r of the heights.
        // vPrev and hPrev are not moved, and the next point is measured from the last one with a
        // distance.
        if (dist.isEmpty() || !ok) {
            out.push_back(m);
            continue;
        }
        ++q;
        const int dv = decimalsOf(dist);
        // The distance is taken as it is when the entry already matches the layout. Otherwise
        // cumulative 3 and 7.5 become 3 and 4.5 in layout 1, and individual 3 and 4.5 become 3 and
        // 7.5 in layout 2.
        if (q == 1 || (layout == 1 ? !cumulativeEntry : cumulativeEntry)) {
            D = v;
            dDec = dv;
        } else if (layout == 1) {
            D = v - vPrev;
            dDec = std::max(dv, vPrevDec);
        } else {
            D = v + D;
            // The sum keeps the largest count met so far, since one distance with two decimals
            // gives all later sums two.
            dDec = std::max(dv, dDec);
        }
        const QString ht = CellOf(row, 2).trimmed();
        bool okh = false;
        const double h = NumberOf(ht, &okh);
        int eDec = decimalsOf(ht);
        // With Hi 10 and heights 10.5 and 9.8, layout 1 books 0.5 and -0.7, layout 2 books 0.5 and
        // -0.2. hPrev moves only on a readable height.
        if (!ht.isEmpty() && okh) {
            // The first point of layout 1 is booked from the stake's height.
            e = h - (layout == 2 ? Hi : hPrev);
            eDec = std::max(eDec, layout == 2 ? hiDecimals : hPrevDec);
            hPrev = h;
            hPrevDec = decimalsOf(ht);
        }
        m[0] = CellOf(row, 0);
        // A distance "3" with d = 2 is written "3.00", while "3.125" keeps its three decimals.
        m[1] = G(D, dDec > 0 ? dDec : d);
        m[2] = G(e, eDec > 0 ? eDec : d);
        m[3] = CellOf(row, 3);
        out.push_back(m);
        // The distance as entered is kept, not the booked D: the subtraction of the next row needs
        // two values of the same entry.
        vPrev = v;
        vPrevDec = dv;
    }
    return out;
}

// The two sides of one stake, used both for rows just booked and for the originals
// MeasuredSnapshot holds.
struct BookedStake {
    StoredRows left, right;
};

// The result is indexed like ListTDTN, with entry 0 left empty, so callers use one stake number
// for both.
std::vector<BookedStake> bookAll(const ProfileDocument& d, int Id, int decimals)
{
    const int layout = layoutIndexOf(Id) + 1;
    const bool cumulative = d.settings.sComboBox2 == 1;
    std::vector<BookedStake> out(size_t(d.stakeCount()));
    for (int i = 1; i < d.stakeCount(); ++i) {
        const TTDTN& s = d.ListTDTN[size_t(i)];
        out[size_t(i)] = {bookSide(s.LIT, layout, cumulative, s.Hi, decimals),
                          bookSide(s.LIP, layout, cumulative, s.Hi, decimals)};
    }
    return out;
}

// Column 0 is skipped because it holds the row number: a row that is numbered but otherwise blank
// counts as empty.
bool hasData(const CellRow& row)
{
    for (int c = 1; c < row.size(); ++c)
        if (!row[c].trimmed().isEmpty())
            return true;
    return false;
}

bool sameData(const CellRow& a, const CellRow& b)
{
    // Runs to the end of the longer row, so that text beyond the end of the shorter one counts as
    // a difference.
    const int n = int(std::max(a.size(), b.size()));
    for (int c = 1; c < n; ++c)
        if (CellOf(a, c).trimmed() != CellOf(b, c).trimmed())
            return false;
    return true;
}

// Whether `now` holds data that `booked` would not keep as it is.
bool replaces(const StoredRows& now, const StoredRows& booked, bool sameLayout)
{
    for (qsizetype r = 1; r < now.size(); ++r) {
        if (!hasData(now[r]))
            continue;
        // In another layout even identical texts count as replaced, because their numbers would be
        // read in a different sense.
        if (!sameLayout || r >= booked.size() || !sameData(now[r], booked[r]))
            return true;
    }
    return false;
}

// Compares against the rows and the layout the document has now, so it must run before
// SaveDCFtoDCx moves the booked rows in and sets sComboBox1.
bool replacesAny(const ProfileDocument& d, int Id, const std::vector<BookedStake>& booked)
{
    const bool sameLayout = d.settings.sComboBox1 == layoutIndexOf(Id);
    for (int i = 1; i < d.stakeCount(); ++i) {
        const TTDTN& s = d.ListTDTN[size_t(i)];
        if (replaces(s.LITC, booked[size_t(i)].left, sameLayout) || replaces(s.LIPC, booked[size_t(i)].right, sameLayout))
            return true;
    }
    return false;
}

// The measured rows, layout and entry of a document, put back when the
// outputs were written from a converted copy of them.
class MeasuredSnapshot {
public:
    // Holds a reference, so the document must outlive the snapshot. All settings are copied, but
    // the destructor puts back only the two that a save changes.
    explicit MeasuredSnapshot(ProfileDocument& d) : d_(d), settings_(d.settings), modified_(d.Modified)
    {
        rows_.reserve(size_t(d.stakeCount()));
        for (const TTDTN& s : d.ListTDTN)
            rows_.push_back({s.LITC, s.LIPC});
    }
    // Restoring in the destructor covers the exit by exception too, such as the Failure
    // checkCounts throws after the rows were already exchanged.
    ~MeasuredSnapshot()
    {
        for (size_t i = 0; i < rows_.size() && i < d_.ListTDTN.size(); ++i) {
            d_.ListTDTN[i].LITC = std::move(rows_[i].left);
            d_.ListTDTN[i].LIPC = std::move(rows_[i].right);
        }
        d_.settings.sComboBox1 = settings_.sComboBox1;
        d_.settings.RadioGSLTN = settings_.RadioGSLTN;
        d_.Modified = modified_;
        // The views are refreshed last, once rows and settings belong together again.
        ShowTN(d_);
        ShowTNCC(d_, d_.TNTCGrid);
        ShowTNCC(d_, d_.TNPCGrid);
        // The row is read now rather than saved beforehand, so the stake checkCounts moved to is
        // the one shown. Row 0 is the heading, hence at least 1.
        ShowStake(d_, std::max(1, d_.GridTracdoc.row()));
    }
    // A copy would put the same rows back a second time.
    MeasuredSnapshot(const MeasuredSnapshot&) = delete;
    MeasuredSnapshot& operator=(const MeasuredSnapshot&) = delete;

private:
    ProfileDocument& d_;
    ProfileSettings settings_;
    bool modified_;
    std::vector<BookedStake> rows_;
};

// ---- The sheets

struct SideColumns {
    // The four lists grow together: index k - 1 in each belongs to printed point k. Rows lacking a
    // distance, reading or height enter none of them.
    QStringList distance, reading, individual, level;
    bool paired = true; // every booked point has its height on its own row, and every height its point
};

SideColumns sideColumns(const StoredRows& measured, const StoredRows& heights, int d)
{
    SideColumns c;
    QString previous;
    // A point and its height are the same row of the two tables.
    const qsizetype rows = std::max(measured.size(), heights.size());
    for (qsizetype r = 1; r < rows; ++r) {
        const CellRow none;
        const CellRow& m = r < measured.size() ? measured[r] : none;
        const QString dist = CellOf(m, 1).trimmed(), reading = CellOf(m, 2).trimmed();
        const QString level = r < heights.size() ? heights.cell(r, 2).trimmed() : QString();
        const bool point = !dist.isEmpty() && !reading.isEmpty();
        // Both present or both absent is in order; a lone point or a lone height clears the flag
        // for the whole side.
        if (point != !level.isEmpty())
            c.paired = false;
        if (!point || level.isEmpty())
            continue;
        // Never fewer decimals than the distances have.
        const double v = NumberOf(dist);
        // The difference takes the largest of d and the decimals of both distances: "7.555" after
        // "3.0" at d = 2 gives 4.555.
        const int k = std::max({d, decimalsOf(dist), previous.isNull() ? 0 : decimalsOf(previous)});
        // Subtracting neighbours supposes cumulative distances. Only kind 5 prints this column,
        // and its rows are in layout 2.
        c.individual.append(G(previous.isNull() ? v : v - NumberOf(previous), k).trimmed());
        c.distance.append(dist);
        c.reading.append(reading);
        c.level.append(level);
        previous = dist;
    }
    return c;
}

QString countFaultText(bool left)
{
    return left ? QStringLiteral("Số điểm trắc ngang bên trái bảng độ cao và bảng chênh cao không khớp nhau")
                : QStringLiteral("Số điểm trắc ngang bên phải bảng độ cao và bảng chênh cao không khớp nhau");
}

// Every booked point must have its height and every height its point.
void checkCounts(ProfileDocument& d, int k, const SideColumns& left, const SideColumns& right)
{
    // Left is tested first, so when both sides are uneven the message names the left one.
    for (const SideColumns* side : {&left, &right})
        if (!side->paired) {
            // Puts the grid on the stake at fault before throwing and keeps the current column, or
            // column 1 when that is 0.
            d.GridTracdoc.setCurrentCell(std::max(1, d.GridTracdoc.col()), k);
            throw platform::Failure(countFaultText(side == &left));
        }
}

// Lists each named stake, whether CheckTN is set or not, unlike the TN sheet. The two coordinate
// columns are filled with 0.
QStringList tdSheet(const ProfileDocument& d, int decimals)
{
    QStringList lines{QStringLiteral("Station\tStake name\tCoor-dinate\t\t\tRemark"), QStringLiteral("\t\tN(m)\tE(m)\tElevation(m)")};
    for (int i = 1; i < d.stakeCount(); ++i) {
        const TTDTN& s = d.ListTDTN[size_t(i)];
        if (s.Ten.isEmpty())
            continue;
        lines.append(FieldBookChainage(s.lt, decimals) + QLatin1Char('\t') + (s.Ten + QStringLiteral("       ")).toUpper() +
                     QStringLiteral("\t0\t0\t") + platform::formatGeneral(s.Hi));
    }
    return lines;
}

// k is the printed number from 1, `row` the list index from 0. The part has four fields, or five
// when the individual distance is included.
QString sidePart(int k, const SideColumns& c, int row, bool withIndividual)
{
    QStringList f{QString::number(k)};
    if (withIndividual)
        f.append(c.individual[row]);
    f << c.distance[row] << c.reading[row] << c.level[row];
    return f.join(QLatin1Char('\t'));
}

// Appends one stake: its heading by kind, the column titles, then the points of both sides next to
// each other.
void tnBlock(QStringList& lines, const TTDTN& s, int Id, bool first, int decimals, int year, const SideColumns& left,
             const SideColumns& right)
{
    const QString NAME = s.Ten.trimmed().toUpper();
    const QString L = FieldBookChainage(s.lt, decimals);
    const QString Hc = G(s.Hi, decimals);
    const QString tabs8(8, QLatin1Char('\t'));
    switch (Id) {
    case 3:
        lines << QStringLiteral("  Stake name (Tên cọc): ") + NAME + QStringLiteral(" KM") + L << QString();
        break;
    case 4:
        if (first)
            lines << QStringLiteral("\t\tINSPECTION SHEET FOR CROSS-SECTION SURVEY")
                  << QStringLiteral("\t\t(Biên bản kiểm tra khảo sát mặt cắt ngang địa hình)") << QString() << QString();
        lines << QStringLiteral("  Time and Date (Giờ và ngày):") << QStringLiteral("  Location Survey (Vị trí khảo sát): Km") + L
              << QStringLiteral("  Stake name (Tên cọc): ") + NAME << QString();
        break;
    // Reached by kind 5 only, as tnSheet is called for kinds 3 to 5. The first block carries the
    // form's blank entries and the year; later blocks have three lines.
    default:
        if (first) {
            lines << QStringLiteral("\t\t\t\t\tSỔ ĐO TRẮC NGANG") << QStringLiteral("\t\tCông trình: ")
                  << QStringLiteral("\t\tGói thầu số : ") << QStringLiteral("\t\tHạng mục: ") << QStringLiteral("\t\tBước: ")
                  << QString()
                  << QStringLiteral("  Tên cọc: ") + NAME + tabs8 + QStringLiteral(" Ngày   tháng    năm ") + QString::number(year)
                  << QStringLiteral("  Lý trình: Km") + L + tabs8 + QStringLiteral(" Dụng cụ đo: ")
                  << QStringLiteral("  Cao độ tim cọc: ") + Hc + tabs8 + QStringLiteral(" Người đo: ")
                  << tabs8 + QStringLiteral(" Người ghi sổ: ");
        } else {
            lines << QStringLiteral("  Tên cọc: ") + NAME << QStringLiteral("  Lý trình: Km") + L
                  << QStringLiteral("  Cao độ tim cọc: ") + Hc;
        }
        break;
    }
    const bool five = Id == 5;
    if (five)
        lines << QStringLiteral("\t\t BÊN TRÁI TUYẾN\t\t\t\t\t\t BÊN PHẢI TUYẾN")
              << QStringLiteral(" TT\t Khoảng cách\t\t Chênh cao\t Cao độ\t Ghi chú\t TT\t Khoảng cách\t\t Chênh cao\t Cao độ\t Ghi chú")
              << QStringLiteral("\t Lẻ (m)\t Dồn (m)\t từ tim(m)\t (m) \t\t \t Lẻ (m)\t Dồn (m)\t từ tim(m)\t (m) \t");
    else
        lines << QStringLiteral("\t\tLevel at Center road: ") + Hc.trimmed()
              << QStringLiteral("\tLeft Side(Bên trái)\t\t\t\tRight Side(Bên phải)")
              << QStringLiteral("No\tDistance\tReading\tLevel\tNo\tDistance\tReading\tLevel");
    const int nl = int(left.distance.size()), nr = int(right.distance.size());
    static const QString noRight = QStringLiteral("\t     \t     \t     ");
    for (int k = 1; k <= std::max(nl, nr); ++k) {
        // Left and right share a line while both have points, then the longer side goes on alone.
        // The blank left part has as many tabs as a filled one with its separator, six in kind 5
        // and four otherwise, which keeps the right side in its columns.
        if (k <= nl && k <= nr)
            lines << sidePart(k, left, k - 1, five) + (five ? QStringLiteral("\t\t") : QStringLiteral("\t")) +
                         sidePart(k, right, k - 1, five);
        else if (k <= nl)
            lines << sidePart(k, left, k - 1, five) + noRight;
        else
            lines << (five ? QStringLiteral("\t     \t     \t    \t\t\t") : QStringLiteral("\t     \t     \t    \t")) +
                         sidePart(k, right, k - 1, five);
    }
    lines << QString() << QString() << QString() << QString();
}

// The TN sheet of kind 3, 4 or 5; the title goes with the first block.
QStringList tnSheet(ProfileDocument& d, int Id, int decimals, int year)
{
    QStringList lines;
    bool first = true;
    for (int i = 1; i < d.stakeCount(); ++i) {
        const TTDTN& s = d.ListTDTN[size_t(i)];
        if (s.Ten.isEmpty() || !s.CheckTN)
            continue;
        const SideColumns left = sideColumns(s.LITC, s.LIT, decimals), right = sideColumns(s.LIPC, s.LIP, decimals);
        // Throws while the sheet is still only in memory, before SaveDCFtoDCx has saved anything.
        checkCounts(d, i, left, right);
        tnBlock(lines, s, Id, first, decimals, year, left, right);
        // Cleared only after a block was added, so the title still appears when the first stakes
        // are skipped.
        first = false;
    }
    return lines;
}

} // namespace

// Works on the absolute value and adds the sign at the end, so -1005.5 at d = 2 gives "-1+005.50"
// and the metres are never negative.
QString FieldBookChainage(double lt, int d)
{
    d = std::clamp(d, 0, 15);
    const double r = platform::roundHalfEven(std::fabs(lt), d);
    const double K = std::trunc(r / 1000);
    QString metres = platform::formatFixed(r - 1000 * K, d);
    // Three whole digits, plus the point and d decimals when there are any: d = 2 gives width 6,
    // so "5.50" becomes "005.50".
    const int width = d > 0 ? 4 + d : 3;
    metres = metres.rightJustified(width, QLatin1Char('0'));
    // A value that rounds to zero gets no sign: -0.001 at d = 2 is "0+000.00".
    const bool negative = lt < 0 && r != 0;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(K, 'f', 0) + QLatin1Char('+') + metres;
}

QString TNSheetName(const QString& fName) { return BaseOf(fName) + QStringLiteral("TN.xle"); }

// The order is relied on: SaveDCFtoDCx takes the profile table or the TN sheet from index 1 and
// the TD sheet from index 0.
QStringList FieldBookTargets(const QString& fName, int Id)
{
    const QString base = BaseOf(fName);
    if (Id == 1 || Id == 2)
        return {base + QStringLiteral(".dc%1").arg(Id), base + QStringLiteral(".dpf")};
    return {base + QStringLiteral("TD.xle"), base + QStringLiteral("TN.xle")};
}

// Does the same booking as a save but leaves the document as it is, so it can be asked beforehand
// with the same kind and decimals.
bool MeasuredDataWouldBeReplaced(const ProfileDocument& d, int Id, int decimals)
{
    return replacesAny(d, Id, bookAll(d, Id, sectionDecimals(decimals)));
}

bool SaveDCFtoDCx(ProfileDocument& d, const QString& fName, int Id, const FieldBookOptions& o)
{
    if (GridIsEmpty(d.GridTracdoc))
        return false;
    // Kinds out of range go to the nearest one: 0 is saved as 1 and 9 as 5.
    Id = std::clamp(Id, 1, 5);
    const int decimals = sectionDecimals(o.decimals);
    // Booked first, while the document still has its own settings, which replacesAny compares with
    // below.
    std::vector<BookedStake> booked = bookAll(d, Id, decimals);
    // Declared at function level so that it lives past LoadGrid at the end and restores the
    // document after all outputs are done.
    std::optional<MeasuredSnapshot> snapshot;
    if (o.keepMeasured)
        snapshot.emplace(d);
    else if (replacesAny(d, Id, booked))
        d.Modified = true;
    for (int i = 1; i < d.stakeCount(); ++i) {
        TTDTN& s = d.ListTDTN[size_t(i)];
        // The rows are moved out, so `booked` must not be read after this loop.
        s.LITC = std::move(booked[size_t(i)].left);
        s.LIPC = std::move(booked[size_t(i)].right);
    }
    // Set along with the exchanged rows, so that the writers and the page read them in the layout
    // they were booked in.
    d.settings.sComboBox1 = layoutIndexOf(Id);
    d.settings.RadioGSLTN = 1;
    ShowTN(d);
    const QStringList targets = FieldBookTargets(fName, Id);
    if (Id <= 2) {
        // A point without its height would be booked with the height
        // difference of the point before it.
        for (int i = 1; i < d.stakeCount(); ++i) {
            const TTDTN& s = d.ListTDTN[size_t(i)];
            // Stakes without CheckTN are not checked; the loop ends before the first file is
            // opened, so a fault leaves both targets untouched.
            if (s.CheckTN)
                checkCounts(d, i, sideColumns(s.LITC, s.LIT, decimals), sideColumns(s.LIPC, s.LIP, decimals));
        }
        // The measured file is read only beside its profile table.
        SaveFileDPF(d, targets[1]);
        SaveFileDCX(d, fName, Id);
    } else {
        // Both sheets are complete before either is saved, so a count fault in tnSheet leaves no
        // TD sheet on its own.
        aStringList td(tdSheet(d, decimals));
        aStringList tn(tnSheet(d, Id, decimals, o.year > 0 ? o.year : QDate::currentDate().year()));
        td.SaveToFile(targets[0]);
        tn.SaveToFile(targets[1], platform::TextEncoding::Utf16LE);
    }
    LoadGrid(d);
    return true;
}

SpreadsheetProgram GetExcelPath()
{
    const QString chosen = platform::Settings().text(platform::settings::SpreadsheetProgram).trimmed();
    if (!chosen.isEmpty()) {
        const QString found = QStandardPaths::findExecutable(chosen);
        return {found, {}};
    }
    // "localc" starts Calc by itself and takes no argument; the general launchers tried after it
    // need "--calc".
    if (const QString calc = QStandardPaths::findExecutable(QStringLiteral("localc")); !calc.isEmpty())
        return {calc, {}};
    for (const char* office : {"libreoffice", "soffice"})
        if (const QString p = QStandardPaths::findExecutable(QString::fromLatin1(office)); !p.isEmpty())
            return {p, {QStringLiteral("--calc")}};
    return {};
}

} // namespace profile
