// Excel 97-2003 workbooks of the height and measured documents, and the
// older grid tables they hold, taken into the stake model.
#include "profile/editor/profile_workbooks.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include "coordinates/stake_list.h"

#include "common/angles.h"
#include "platform/core/errors.h"
#include "platform/xls/xls_grid.h"
#include "platform/xls/xls_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>

namespace profile {

using namespace detail;
using platform::GridModel;

namespace {

const QString kStakeLabel = QStringLiteral("Tên cọc");
const QString kInstrumentLabel = QStringLiteral("Cao máy");

void fault(ReadFaults* faults, const QString& message)
{
    // Sheet rows are no lines of a text file: nothing to mark.
    if (faults)
        faults->add(message, -1);
}

// The faults added since `before` get a first line naming the sheet.
void nameSheet(ReadFaults* faults, qsizetype before, const QString& sheet)
{
    if (faults && faults->messages.size() > before)
        faults->messages.insert(before, QStringLiteral("Trang tính \"%1\":").arg(sheet));
}

// The label of row i: what the row is.
enum class RowKind { None, Stake, Instrument, Empty, Left, Right };
RowKind kindOf(const GridModel& table, int i)
{
    const QString label = table.cell(0, i).trimmed();
    if (label == kStakeLabel)
        return RowKind::Stake;
    if (label == kInstrumentLabel)
        return RowKind::Instrument;
    if (i <= 1)
        return RowKind::None;
    if (label.isEmpty())
        return RowKind::Empty;
    const QChar first = label.front().toUpper();
    return first == QLatin1Char('T') ? RowKind::Left : first == QLatin1Char('P') ? RowKind::Right : RowKind::None;
}

// What one reader of a labelled table does with its rows.
struct TableRows {
    bool measured = false;
    QString secondWhat;  // the second value, as the faults name it
    // A "Cao máy" row; without it the row names a stake (a layout without
    // instrument heights, where such a label is a name under a name).
    std::function<void(int i)> instrument;
    std::function<void()> newStake;
    // The cells (from column 1) of point row i, the n-th of its side.
    std::function<QStringList(bool left, int n, int i)> point;
};

// Walks a labelled table: each stake row to its record (searched onwards,
// within the page's window of the stake before), point rows into the side
// grids and, for a stake found, into its stored rows; the table is handed
// back by `handBack`, also after an error.
void walkTable(ProfileDocument& d, GridModel& table, const TableRows& how, ReadFaults* faults,
               const std::function<void(GridModel&)>& handBack)
{
    struct Done {
        std::function<void()> f;
        ~Done() { f(); }
    } done{[&] { handBack(table); }};
    StakeMatcher matcher;
    bool given = false;
    const double w0 = NumberOf(d.settings.sEdit1, &given);
    matcher.window = given ? w0 : 900;
    int stake = -1;
    int count[2] = {0, 0};
    for (int i = 1; i < table.rowCount(); ++i) {
        const RowKind kind = kindOf(table, i);
        if (kind == RowKind::Instrument && how.instrument) {
            how.instrument(i);
            count[0] = count[1] = 0;
        } else if (kind == RowKind::Stake || kind == RowKind::Instrument) {
            count[0] = count[1] = 0;
            stake = matcher.match(d, table.cell(1, i), i, faults);
            if (stake >= 0)
                for (bool left : {true, false})
                    coordinates::ClearDataCells(d.sideGrid(left, how.measured));
            if (how.newStake)
                how.newStake();
        } else if (kind == RowKind::Empty) {
            count[0] = count[1] = 0;
        } else if (kind == RowKind::Left || kind == RowKind::Right) {
            const bool left = kind == RowKind::Left;
            const int n = ++count[left ? 0 : 1];
            GridModel& g = d.sideGrid(left, how.measured);
            ensureRow(g, n);
            PutRow(g, n, QStringList{QString::number(n)} + how.point(left, n, i));
            if (!IsNumber(g.cell(1, n)))
                fault(faults, QStringLiteral("* Kiểm tra, khoảng cách không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: %1").arg(i + 1));
            if (!IsNumber(g.cell(2, n)))
                fault(faults, QStringLiteral("* Kiểm tra, %1 không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: %2").arg(how.secondWhat).arg(i + 1));
            if (stake < 0)
                continue;
            TTDTN& s = d.ListTDTN[size_t(stake)];
            StoreRow(ProfileDocument::storedRows(s, left, how.measured), n, RowOf(g, n));
            // A stake with right points only has a section too, or a save would drop them.
            if (!s.CheckTN)
                MarkCrossSection(d, stake);
        }
    }
}

// The cells of row i from column `first` to `last`.
QStringList cellsOf(const GridModel& table, int i, int first, int last)
{
    QStringList out;
    for (int c = first; c <= last; ++c)
        out << table.cell(c, i);
    return out;
}

} // namespace

void ShowDCF(ProfileDocument& d, GridModel& g)
{
    g.clear();
    g.setColumnCount(4);
    g.setRowCount(10);
    ShowTNDC(d, g);
    g.setModified(false);
}

int LayoutOfSheetName(const QString& name)
{
    const QString t = name.trimmed();
    if (t.size() < 3 || !t.endsWith(QLatin1Char(')')) || t[t.size() - 3].toUpper() != QLatin1Char('C'))
        return 0;
    for (qsizetype i = t.size() - 1; i >= 0; --i)
        if (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            const int n = t[i].unicode() - '0';
            return n >= 1 && n <= 6 ? n : 0;
        }
    return 0;
}

// ---- The older profile table and curve table

void LoadFileNenPDF(ProfileDocument& d, GridModel& curves, ReadFaults* faults)
{
    // The curves first: a cell that is no number stops the read before the
    // stakes change, and says which row and cell.
    std::vector<coordinates::CurveInput> read;
    try {
        read = coordinates::ReadCurveTable(curves);
    } catch (...) {
        ShowDCF(d, curves);
        throw;
    }
    d.IdSave = 1;
    GridModel& g = d.GridTracdoc;
    g.setColumnCount(14);
    std::vector<std::pair<QString, QString>> older(size_t(g.rowCount()));
    for (int r = 1; r < g.rowCount(); ++r)
        older[size_t(r)] = {g.cell(4, r), g.cell(5, r)};
    ShowTD(d);
    ShowYTC(d);
    bool any = false;
    for (int i = 1; i < g.rowCount(); ++i) {
        g.setCell(4, i, QString());
        g.setCell(5, i, QString());
        g.setCell(kColOff, i, older[size_t(i)].first);
        g.setCell(kColDesp, i, WithoutLastStar(older[size_t(i)].second));
        g.setCell(0, i, QString::number(i));
        // The range is that of the named stakes: rows past them hold no chainage 0.
        bool ok = false;
        const double lt = NumberOf(g.cell(kColLt, i), &ok);
        if (!ok || g.cell(kColTen, i).trimmed().isEmpty())
            continue;
        d.LTmin = any ? std::min(d.LTmin, lt) : lt;
        d.LTmax = any ? std::max(d.LTmax, lt) : lt;
        any = true;
    }
    // The rows by chainage, so each curve finds its stake without a pass
    // over the whole profile.
    std::vector<std::pair<double, int>> byChainage;
    for (int k = 1; k < g.rowCount(); ++k) {
        bool ok = false;
        const double lt = NumberOf(g.cell(kColLt, k), &ok);
        if (ok)
            byChainage.emplace_back(lt, k);
    }
    std::sort(byChainage.begin(), byChainage.end());
    d.ListAddC.emplace();
    GridModel& ytc = d.GridBYTC;
    ytc.clear();
    int separate = 0;
    for (const coordinates::CurveInput& c : read) {
        if (c.minutes >= 60 || c.seconds >= 60)
            fault(faults, QStringLiteral("* Góc đường cong dòng thứ: %1, phần phút hoặc giây ≥ 60").arg(c.row + 1));
        const coordinates::TAddC made = coordinates::MakeCurve(c);
        // The first row whose chainage lies within 0.01 m of the curve's (looked
        // for a little wider, so no rounding loses one).
        int row = -1;
        if (any && c.chainage >= d.LTmin && c.chainage <= d.LTmax)
            for (auto it = std::lower_bound(byChainage.begin(), byChainage.end(), std::pair{c.chainage - 0.02, 0});
                 it != byChainage.end() && it->first <= c.chainage + 0.02; ++it)
                if (std::fabs(it->first - c.chainage) <= 0.01 && (row < 0 || it->second < row))
                    row = it->second;
        if (row > 0) {
            g.setCell(kColBK, row, c.radius);
            g.setCell(kColLN, row, c.transition);
            g.setCell(kColDi, row,
                      c.apex.isEmpty() || c.apex == QLatin1String("0") ? GetTenDinh(QStringLiteral("D"), g.cell(kColTen, row).trimmed())
                                                                       : c.apex);
            g.setCell(kColGoc, row, RadToPackedDmsText(made.Gocc));
            continue;
        }
        d.ListAddC->push_back(TAddC{made.LT, made.BK, made.LN, made.Gocc, c.apex, 0});
        ++separate;
        ensureRow(ytc, separate);
        for (int col = 1; col <= 8; ++col) {
            const QString text = curves.cell(col, c.row);
            if (!text.trimmed().isEmpty())
                ytc.setCell(col, separate, text);
        }
    }
    ytc.setRowCount(std::max(2, separate + 1));
    ShowYTC(d);
    // The stakes the grid is longer by are made at once; each row's values
    // change only its own row, so every stake still sees its row as read.
    const int had = d.stakeCount();
    if (had > 0 && had < g.rowCount())
        AddNewStakes(d, g.rowCount() - had);
    const StakeHeadings headings = HeadingsOf(g);
    for (int k = 1; k < g.rowCount(); ++k) {
        if (d.stakeCount() <= k)
            AddNew(d);
        else if (k < had)
            GetNew(d, k);
        GetRowValues(d, k, headings);
    }
    if (g.rowCount() < d.stakeCount()) {
        const int from = g.rowCount();
        g.setRowCount(d.stakeCount());
        for (int k = from; k < g.rowCount(); ++k)
            g.setCell(0, k, QString::number(k));
        ShowTD(d);
    }
    ShowDCF(d, curves);
}

// ---- Cross sections

void LoadFileNenDCF(ProfileDocument& d, GridModel& table, ReadFaults* faults)
{
    d.IdSave = 1;
    TableRows how;
    how.secondWhat = QStringLiteral("độ cao");
    how.point = [&](bool, int, int i) { return cellsOf(table, i, 1, 3); };
    walkTable(d, table, how, faults, [&](GridModel& t) {
        // The table back in the measured layout.
        t.clear();
        ShowTNCC(d, t);
        t.setRowCount(10);
        t.setModified(false);
    });
}

void ImportNenDCX(ProfileDocument& d, GridModel& table, int Ik, ReadFaults* faults)
{
    d.IdSave = 1;
    if (Ik < 1 || Ik > 6)
        Ik = d.settings.layoutNumber();
    d.settings.sComboBox1 = Ik - 1;
    ShowTN(d);
    if (Ik == 3 || Ik == 4 || Ik == 6)
        ImportNenDCX2(d, table, Ik, faults);
    else
        ImportNenDCX1(d, table, Ik, faults);
}

void ImportNenDCX1(ProfileDocument& d, GridModel& table, int, ReadFaults* faults)
{
    for (GridModel* g : {&d.TNTCGrid, &d.TNPCGrid})
        g->setColumnCount(5);
    TableRows how;
    how.measured = true;
    how.secondWhat = QStringLiteral("chênh cao");
    // Distance, height difference, "Mô tả", "Mã tính".
    how.point = [&](bool, int, int i) { return cellsOf(table, i, 1, 4); };
    walkTable(d, table, how, faults, [&](GridModel& t) { ShowDCF(d, t); });
}

void ImportNenDCX2(ProfileDocument& d, GridModel& table, int Ik, ReadFaults* faults)
{
    const bool four = Ik == 4;
    const int instrumentCol = four ? 3 : 4;
    for (GridModel* g : {&d.TNTCGrid, &d.TNPCGrid})
        g->setColumnCount(four ? 6 : 7);
    QString stakeInstrument, pending;
    TableRows how;
    how.measured = true;
    how.secondWhat = QStringLiteral("chênh cao");
    how.instrument = [&](int i) { stakeInstrument = table.cell(1, i).trimmed(); };
    how.newStake = [&] {
        stakeInstrument.clear();
        pending.clear();
    };
    how.point = [&](bool left, int n, int i) {
        // Layout 4: distance, staff reading, "Cao máy", "Mô tả", "Mã tính".
        // Layouts 3 and 6: distance, staff reading or height difference,
        // vertical angle or target height, then "Mô tả" and "Mã tính" after
        // the "Cao máy" the rows carry; column 6 a new instrument height for
        // the next point.
        QStringList cells = four ? cellsOf(table, i, 1, 5) : cellsOf(table, i, 1, 3) + QStringList{QString()} + cellsOf(table, i, 4, 5);
        if (left && n == 1) {
            pending.clear();
            if (!stakeInstrument.isEmpty())
                cells[instrumentCol - 1] = stakeInstrument;
        } else if (!four && !pending.isEmpty()) {
            cells[instrumentCol - 1] = pending;
            pending.clear();
        }
        if (!four && !table.cell(6, i).trimmed().isEmpty())
            pending = table.cell(6, i).trimmed();
        return cells;
    };
    walkTable(d, table, how, faults, [&](GridModel& t) { ShowDCF(d, t); });
}

// ---- Workbooks

bool LoadFileXLS(ProfileDocument& d, const QString& fName, int k, ReadFaults* faults)
{
    if (!QFileInfo(fName).isFile())
        return false;
    // The whole workbook is read before the document changes.
    platform::xls::WorkbookReader reader;
    QString error;
    if (!reader.open(fName, &error))
        throw platform::Failure(error);
    const QStringList names = reader.sheetNames();
    std::vector<platform::xls::Sheet> sheets;
    for (int s = 0; s < std::min<int>(3, int(names.size())); ++s) {
        platform::xls::Sheet sheet;
        if (!reader.readSheet(s, &sheet, &error))
            throw platform::Failure(error);
        sheets.push_back(std::move(sheet));
    }
    if (sheets.empty())
        throw platform::Failure(QStringLiteral("Tệp \"") + fName + QStringLiteral("\" không có bảng tính nào."));

    ReadFaults local;
    ReadFaults* f = faults ? faults : &local;
    const qsizetype before = f->messages.size();
    d.settings.RadioGSLTN = k == 2 ? 1 : 0;
    platform::xls::sheetToGrid(sheets[0], d.GridTracdoc);
    GridModel curves(9, 2);
    if (sheets.size() > 1)
        platform::xls::sheetToGrid(sheets[1], curves);
    LoadFileNenPDF(d, curves, f);
    nameSheet(f, before, sheets.size() > 1 ? sheets[1].name : sheets[0].name);
    if (sheets.size() > 2) {
        const qsizetype sectionsBefore = f->messages.size();
        GridModel table(4, 10);
        platform::xls::sheetToGrid(sheets[2], table);
        coordinates::Danhsothutu(table, true);
        if (k == 2) {
            const int layout = LayoutOfSheetName(sheets[2].name);
            ImportNenDCX(d, table, layout >= 1 ? layout : d.settings.layoutNumber(), f);
        } else {
            LoadFileNenDCF(d, table, f);
        }
        nameSheet(f, sectionsBefore, sheets[2].name);
    }
    ShowTN(d);
    LoadGrid(d);
    if (f->messages.size() > before) {
        f->fileName = fName;
        f->showsFile = false;
    }
    return true;
}

bool OpenWorkbook(ProfileDocument& d, const QString& fName, ReadFaults* faults)
{
    const int k = d.settings.RadioGSLTN == 1 ? 2 : 1;
    if (!LoadFileXLS(d, fName, k, faults))
        return false;
    const QString base = BaseOf(fName);
    d.FileNameDCF = base + QStringLiteral(".dcfx");
    if (k == 2)
        d.FileName = base + QStringLiteral(".dcx%1").arg(d.settings.layoutNumber());
    d.Modified = false;
    return true;
}

} // namespace profile
