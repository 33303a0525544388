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

#include <cmath>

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

// The rows of a labelled table, as the readers of both kinds walk them: the
// stake rows found by name, the side and number of each point row.
class SectionWalk {
public:
    SectionWalk(ProfileDocument& d, const GridModel& table, bool measured, ReadFaults* faults)
        : d_(d), table_(table), measured_(measured), faults_(faults)
    {
        const double w0 = NumberOf(d.settings.sEdit1, &windowSet_);
        matcher_.window = windowSet_ ? w0 : 900;
    }

    // Row i is a stake name: its record is looked for; both counters restart.
    void stake(int i)
    {
        n_[0] = n_[1] = 0;
        stake_ = matcher_.match(d_, table_.cell(1, i), i, faults_);
        if (stake_ >= 0)
            for (bool left : {true, false})
                coordinates::ClearDataCells(d_.sideGrid(left, measured_));
    }
    void restart() { n_[0] = n_[1] = 0; }
    // The next row of a side: its number, the grid it goes into.
    int next(bool left) { return ++n_[left ? 0 : 1]; }
    GridModel& grid(bool left) { return d_.sideGrid(left, measured_); }

    // Row n of a side is filled: kept in the stake, which now has a section.
    void store(bool left, int n, int i, const QString& secondWhat)
    {
        GridModel& g = grid(left);
        if (!IsNumber(g.cell(1, n)))
            fault(faults_, QStringLiteral("* Kiểm tra, khoảng cách không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: %1").arg(i + 1));
        if (!IsNumber(g.cell(2, n)))
            fault(faults_, QStringLiteral("* Kiểm tra, %1 không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: %2").arg(secondWhat).arg(i + 1));
        if (stake_ < 0)
            return;
        TTDTN& s = d_.ListTDTN[size_t(stake_)];
        StoreRow(ProfileDocument::storedRows(s, left, measured_), n, RowOf(g, n));
        // A stake with right points only has a section too, or a save would drop them.
        if (!s.CheckTN)
            MarkCrossSection(d_, stake_);
    }

private:
    ProfileDocument& d_;
    const GridModel& table_;
    bool measured_;
    ReadFaults* faults_;
    bool windowSet_ = false;
    StakeMatcher matcher_;
    int stake_ = -1;
    int n_[2] = {0, 0};
};

// Puts `cells` (from column 1) into row n of g, numbered.
void putPoint(GridModel& g, int n, const QStringList& cells)
{
    ensureRow(g, n);
    QStringList row{QString::number(n)};
    row += cells;
    PutRow(g, n, row);
}

// The label of row i and whether it names a point side.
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

// The scratch table cleared and in the measured layout again.
void handBackMeasured(ProfileDocument& d, GridModel& table)
{
    table.clear();
    ShowTNCC(d, table);
    table.setRowCount(10);
    table.setModified(false);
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
    d.ListAddC.emplace();
    GridModel& ytc = d.GridBYTC;
    ytc.clear();
    int separate = 0;
    for (const coordinates::CurveInput& c : read) {
        if (c.minutes >= 60 || c.seconds >= 60)
            fault(faults, QStringLiteral("* Góc đường cong dòng thứ: %1, phần phút hoặc giây ≥ 60").arg(c.row + 1));
        const coordinates::TAddC made = coordinates::MakeCurve(c);
        int row = -1;
        if (any && c.chainage >= d.LTmin && c.chainage <= d.LTmax)
            for (int k = 1; k < g.rowCount(); ++k) {
                bool ok = false;
                const double lt = NumberOf(g.cell(kColLt, k), &ok);
                if (ok && std::fabs(lt - c.chainage) <= 0.01) {
                    row = k;
                    break;
                }
            }
        if (row > 0) {
            g.setCell(kColBK, row, c.radius);
            g.setCell(kColLN, row, c.transition);
            g.setCell(kColDi, row,
                      c.apex.isEmpty() || c.apex == QLatin1String("0") ? GetTenDinh(QStringLiteral("D"), g.cell(kColTen, row).trimmed())
                                                                       : c.apex);
            g.setCell(kColGoc, row, RadToPackedDmsText(made.Gocc));
            continue;
        }
        TAddC e;
        e.lt = made.LT;
        e.BK = made.BK;
        e.LN = made.LN;
        e.Gocc = made.Gocc;
        e.Di = c.apex;
        e.T = 0;
        d.ListAddC->push_back(e);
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
    for (int k = 1; k < g.rowCount(); ++k) {
        if (d.stakeCount() <= k)
            AddNew(d);
        else
            GetNew(d, k);
        GetRowValues(d, k);
    }
    if (g.rowCount() < d.stakeCount()) {
        g.setRowCount(d.stakeCount());
        ShowTD(d);
    }
    ShowDCF(d, curves);
}

// ---- Cross sections

void LoadFileNenDCF(ProfileDocument& d, GridModel& table, ReadFaults* faults)
{
    d.IdSave = 1;
    SectionWalk walk(d, table, false, faults);
    try {
        for (int i = 1; i < table.rowCount(); ++i) {
            switch (kindOf(table, i)) {
            // Height tables hold no instrument heights: a name under a name is
            // the next stake's, not a height.
            case RowKind::Stake:
            case RowKind::Instrument: walk.stake(i); break;
            case RowKind::Empty: walk.restart(); break;
            case RowKind::Left:
            case RowKind::Right: {
                const bool left = kindOf(table, i) == RowKind::Left;
                const int n = walk.next(left);
                putPoint(walk.grid(left), n, {table.cell(1, i), table.cell(2, i), table.cell(3, i)});
                walk.store(left, n, i, QStringLiteral("độ cao"));
                break;
            }
            case RowKind::None: break;
            }
        }
    } catch (...) {
        handBackMeasured(d, table);
        throw;
    }
    handBackMeasured(d, table);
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
    SectionWalk walk(d, table, true, faults);
    try {
        for (GridModel* g : {&d.TNTCGrid, &d.TNPCGrid})
            g->setColumnCount(5);
        for (int i = 1; i < table.rowCount(); ++i) {
            switch (kindOf(table, i)) {
            // These layouts carry no instrument height: that label is a name.
            case RowKind::Stake:
            case RowKind::Instrument: walk.stake(i); break;
            case RowKind::Empty: walk.restart(); break;
            case RowKind::Left:
            case RowKind::Right: {
                const bool left = kindOf(table, i) == RowKind::Left;
                const int n = walk.next(left);
                // Distance, height difference, "Mô tả", "Mã tính".
                putPoint(walk.grid(left), n, {table.cell(1, i), table.cell(2, i), table.cell(3, i), table.cell(4, i)});
                walk.store(left, n, i, QStringLiteral("chênh cao"));
                break;
            }
            case RowKind::None: break;
            }
        }
    } catch (...) {
        ShowDCF(d, table);
        throw;
    }
    ShowDCF(d, table);
}

void ImportNenDCX2(ProfileDocument& d, GridModel& table, int Ik, ReadFaults* faults)
{
    SectionWalk walk(d, table, true, faults);
    const bool four = Ik == 4;
    const int instrumentCol = four ? 3 : 4;
    QString stakeInstrument, pending;
    try {
        for (GridModel* g : {&d.TNTCGrid, &d.TNPCGrid})
            g->setColumnCount(four ? 6 : 7);
        for (int i = 1; i < table.rowCount(); ++i) {
            switch (kindOf(table, i)) {
            case RowKind::Stake:
                walk.stake(i);
                stakeInstrument.clear();
                pending.clear();
                break;
            case RowKind::Instrument:
                stakeInstrument = table.cell(1, i).trimmed();
                walk.restart();
                break;
            case RowKind::Empty: walk.restart(); break;
            case RowKind::Left:
            case RowKind::Right: {
                const bool left = kindOf(table, i) == RowKind::Left;
                const int n = walk.next(left);
                QStringList cells;
                if (four) {
                    // Distance, staff reading, "Cao máy", "Mô tả", "Mã tính".
                    for (int c = 1; c <= 5; ++c)
                        cells << table.cell(c, i);
                } else {
                    // Distance, staff reading or height difference, vertical
                    // angle or target height, then "Mô tả" and "Mã tính" after
                    // the "Cao máy" the rows carry; column 6 a new instrument
                    // height for the next point.
                    cells << table.cell(1, i) << table.cell(2, i) << table.cell(3, i) << QString() << table.cell(4, i)
                          << table.cell(5, i);
                }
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
                putPoint(walk.grid(left), n, cells);
                walk.store(left, n, i, QStringLiteral("chênh cao"));
                break;
            }
            case RowKind::None: break;
            }
        }
    } catch (...) {
        ShowDCF(d, table);
        throw;
    }
    ShowDCF(d, table);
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
