/*
 * Reads the input grids of a levelling run into run.data and run.state, checking each cell on the
 * way. Docsolieu is the entry: it resets the run, takes the settings and picks one reader by task,
 * layout and design basis. A reader takes the fixed heights before the differences, because the
 * fixed names decide which other names become candidates, and the routes last. Faults go through
 * Table, which marks them all and abandons the run by an exception when the table is closed, so
 * the user sees every fault found in that table at once. The lists filled here count from 1, with
 * an unused element 0.
 */
#include "network/levelling/levelling_readers.h"

#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "network/plane_engine/checks/levelling_file.h"
#include "platform/core/numtext.h"

#include <QSet>

#include <cmath>

namespace levelling {

namespace {

QString cleaned(const GridModel& g, int column, int row) { return TrimToToken(g.cell(column, row)); }

// A number read whole, "." the decimal point.
bool readNumber(const QString& text, double* value)
{
    // On false the target keeps its value. Infinities and NaN are refused as well, so later
    // comparisons with 0 hold for what comes out of here.
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = platform::parseDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// A set-up count: a number equal to its whole part.
bool readSetups(const QString& text, int* value)
{
    // 12 and 12.0 are taken, 12.5 is refused. The limit of 1e9 keeps the conversion to int in
    // range. Zero and negative counts pass here and are caught by checkPositiveWeighting.
    double v = 0;
    if (!readNumber(text, &v) || v != std::floor(v) || std::fabs(v) > 1e9)
        return false;
    *value = int(v);
    return true;
}

// One table being read: its faults are marked and counted, and closing it
// abandons the run when there are any.
class Table {
public:
    // The note column is the grid's last column at the moment the table is opened, so columns must
    // not be added or removed by others while it is open. With hasNoteColumn false it is -1 until
    // a fault needs one.
    Table(LevellingRun& run, GridModel& grid, LevellingGrid which, bool hasNoteColumn = true)
        : run_(run), grid_(grid), which_(which), noteColumn_(hasNoteColumn ? grid.columnCount() - 1 : -1)
    {
    }

    // Marks cell (column, row) with the short text and appends the note to
    // the row's note column.
    void fault(int column, int row, const QString& comment, const QString& note)
    {
        // One fault is one marked cell, one count and one note; faults that concern two cells are
        // put together from paint, count and appendNote instead.
        run_.markCell(which_, column, row, comment);
        ++faults_;
        appendNote(row, note);
    }
    // Marks a cell without a note (the note goes with another cell's mark).
    void paint(int column, int row, const QString& comment = QString()) { run_.markCell(which_, column, row, comment); }
    // Goes with paint, which alone does not count: without this call close would let a marked
    // table through.
    void count() { ++faults_; }
    void appendNote(int row, const QString& note)
    {
        if (noteColumn_ < 0) {
            // A grid without a note column gets one at its first fault.
            grid_.setColumnCount(grid_.columnCount() + 1);
            noteColumn_ = grid_.columnCount() - 1;
        }
        // Notes are added to the text already there, so several faults of a row stand side by
        // side. That is why RestoreGridLook has to empty the column before a new run.
        grid_.setCell(noteColumn_, row, grid_.cell(noteColumn_, row) + note);
    }
    int faults() const { return faults_; }

    // Closing a table: with faults, the error column is headed "Báo lỗi" and
    // shown, the run buttons restored and the run abandoned.
    void close(const QString& message)
    {
        // Without faults this returns and the reader goes on. With faults it does not return, so
        // code after a close may rely on the table having passed its checks.
        if (faults_ == 0)
            return;
        // The column may still be missing when faults were counted without a note.
        if (noteColumn_ < 0) {
            grid_.setColumnCount(grid_.columnCount() + 1);
            noteColumn_ = grid_.columnCount() - 1;
        }
        grid_.setCell(noteColumn_, 0, QStringLiteral("Báo lỗi"));
        // The host has to be told before the throw, as nothing after it runs.
        run_.host.errorColumnShown(which_);
        run_.host.runStopped();
        throw platform::Failure(message);
    }

private:
    // The run and the grid are held by reference and must outlive the table.
    LevellingRun& run_;
    GridModel& grid_;
    LevellingGrid which_;
    int noteColumn_;
    int faults_ = 0;
};

const QString kFixedTableFault = QStringLiteral("Bảng độ cao gốc có lỗi, xem phần thông báo lỗi");
const QString kDifferenceTableFault = QStringLiteral("Bảng trị đo chênh cao có lỗi, xem phần thông báo lỗi");
const QString kDesignTableFault = QStringLiteral("Bảng trị đo có lỗi, xem phần thông báo lỗi");
const QString kRouteTableFault = QStringLiteral("Bảng kiểm tra vòng khép có lỗi, xem phần thông báo lỗi");

// Heights are brought to metres whatever unit they were typed in: 12345 in millimetres gives
// 12.345.
double heightInMetres(const LevellingRun& run, double typed)
{
    return run.settings().fixedHeightsInMm ? typed / 1000.0 : typed;
}

// The differences have their own unit setting, independent of that of the heights.
double differenceInMetres(const LevellingRun& run, double typed)
{
    return run.settings().differencesInMm ? typed / 1000.0 : typed;
}

// The free computations work in millimetres.
double toWorkingUnit(const LevellingRun& run, double metres)
{
    // A height typed as 1234 mm is 1.234 m, and 1234 again for a free computation. Heights and
    // differences must both pass through here in a reader that serves the free method, or they
    // would differ by a factor of 1000.
    return run.settings().free() ? metres * 1000.0 : metres;
}

// Two fixed rows of one name: the heights would contradict each other, and
// the numbering would silently take one of them.
void checkDuplicateFixedNames(Table& table, const std::vector<std::pair<QString, int>>& named)
{
    // Keeps the first row of each name, and later rows are compared with that one. If rows 2, 5
    // and 7 share a name, the faults are 5 with 2 and 7 with 2. Callers pass names already in
    // upper case, so a1 and A1 collide, and leave out nameless rows, which have a fault of their
    // own.
    QHash<QString, int> firstRow;
    for (const auto& [name, row] : named) {
        const auto it = firstRow.constFind(name);
        if (it == firstRow.constEnd()) {
            firstRow.insert(name, row);
            continue;
        }
        const int earlier = it.value();
        // Both rows are painted but the pair counts as one fault, with its note on the later row.
        table.paint(1, row, QStringLiteral("Trùng tên điểm dòng: %1").arg(earlier));
        table.paint(1, earlier, QStringLiteral("Trùng tên điểm dòng: %1").arg(row));
        table.count();
        table.appendNote(row, QStringLiteral(" Tên điểm dòng: %1 trùng tên điểm dòng %2").arg(row).arg(earlier));
    }
}

// The weighting of a row that forms an observation must be above 0: a
// length or set-up count of 0 would give an infinite weight.
void checkPositiveWeighting(LevellingRun& run, Table& table, int column, int row, double value,
                            const QString& notePrefix)
{
    // Negative values are refused along with 0.
    if (value > 0)
        return;
    if (run.settings().byLength())
        table.fault(column, row, QStringLiteral("Chiều dài phải lớn hơn 0"),
                    notePrefix + QStringLiteral("Chiều dài phải lớn hơn 0"));
    else
        table.fault(column, row, QStringLiteral("Số trạm đo phải lớn hơn 0"),
                    notePrefix + QStringLiteral("Số trạm đo phải lớn hơn 0"));
}

void emptyFixedPoints(SharedAdjustmentData& d)
{
    // Leaves only the unused element 0, so that push_back puts the first point at index 1 and
    // FixedCount is the index of the last.
    d.FixedCount = 0;
    d.FixedName.assign(1, QString());
    d.FixedH.assign(1, 0.0);
}

QSet<QString> fixedNameSet(const SharedAdjustmentData& d)
{
    // Starts at 1 to leave out the placeholder name. The names were stored in upper case, so
    // look-ups need upper case too.
    QSet<QString> set;
    for (int j = 1; j <= d.FixedCount && j < int(d.FixedName.size()); ++j)
        set.insert(d.FixedName[j]);
    return set;
}

void resetObservationLists(SharedAdjustmentData& d, LevellingState& s)
{
    // These lists run in parallel: index i means the same observation in each. A reader that
    // appends to one must append to the others, ObservationGridRow included, which leads back to
    // the grid row.
    d.ObservationCount = 0;
    d.DistanceFromName.assign(1, QString());
    d.DistanceToName.assign(1, QString());
    d.HeightDifference.assign(1, 0.0);
    d.DistanceValue.assign(1, 0.0);
    d.SegmentStationCount.assign(1, 0);
    s.ObservationGridRow.assign(1, 0);
    s.CandidateName.assign(1, QString());
    s.CandidateCount = 0;
}

void addCandidate(LevellingState& s, const QString& name)
{
    // No check for repeats is made here, so a name may stand in the list more than once.
    s.CandidateName.push_back(name);
    ++s.CandidateCount;
}

// The rows of a single line (docsldc1, docsldck1): position k of the line
// is grid row rowOf[k]; its difference, weighting and name.
struct LineRows {
    // All lists start with the unused element 0 and grow together, one element per accepted row.
    // Since empty rows are skipped, position k and grid row can differ, and rowOf gives the row to
    // mark.
    IntList rowOf = IntList(1);
    RealList difference = RealList(1);
    RealList length = RealList(1);
    IntList setups = IntList(1);
    // Tells a weighting that was read as 0 from one that could not be read, which is stored as 0
    // too.
    std::vector<char> weightingRead = std::vector<char>(1, 0);
    NameList name = NameList(1);
    int count = 0;
};

// The two single-line readers share readLineRows but word their faults differently; the wording is
// passed in here.
struct LineTexts {
    QString differenceMissing, differenceMissingNote; // empty: a row without its difference is skipped
    QString differenceFault, differenceFaultNote; // the note takes the row number for %1
    QString lengthMissing, lengthMissingNote, lengthFault, lengthFaultNote;
    QString setupsMissing, setupsMissingNote, setupsFault, setupsFaultNote;
    QString nameMissing, nameMissingNote;
    QString weightPrefix; // before "Chiều dài phải lớn hơn 0"
};

// A note with the row number where it has "%1".
QString withRow(QString note, int row) { return note.replace(QStringLiteral("%1"), QString::number(row)); }

// Reads the single-line difference grid (columns 1 difference, 2 weighting,
// 3 name) into `rows`, with the faults of `texts`.
void readLineRows(LevellingRun& run, Table& table, GridModel& g, const LineTexts& t, LineRows& rows,
                  bool skipEmptyDifferenceSilently)
{
    // A row enters the lists once its difference is readable; faults in its weighting or name are
    // then marked while the row stays, so later rows keep their positions. Nothing is thrown here:
    // the caller closes the table.
    const bool byLength = run.settings().byLength();
    QHash<QString, QVector<int>> positions; // name -> positions from 2 on
    for (int r = 1; r < g.rowCount(); ++r) {
        run.pump();
        // The first row with three empty cells ends the line; whatever lies below it is not read.
        if (g.cell(1, r).isEmpty() && g.cell(2, r).isEmpty() && g.cell(3, r).isEmpty())
            break;
        const QString dhText = cleaned(g, 1, r), wText = cleaned(g, 2, r), name = cleaned(g, 3, r);
        // A row without a difference never becomes a point. It is a fault only when its weighting
        // is filled in and the caller asked for strictness.
        if (dhText.isEmpty()) {
            if (skipEmptyDifferenceSilently || wText.isEmpty())
                continue;
            table.fault(1, r, t.differenceMissing, t.differenceMissingNote);
            continue;
        }
        double dh = 0;
        if (!readNumber(dhText, &dh)) {
            table.fault(1, r, t.differenceFault, withRow(t.differenceFaultNote, r));
            continue;
        }
        // Every list gets its element before the weighting and name are looked at, so the
        // assignments to index k below are valid and the lists stay equally long after a fault.
        const int k = ++rows.count;
        rows.rowOf.push_back(r);
        rows.difference.push_back(differenceInMetres(run, dh));
        rows.length.push_back(0.0);
        rows.setups.push_back(0);
        rows.weightingRead.push_back(0);
        rows.name.push_back(QString());
        if (wText.isEmpty()) {
            if (byLength)
                table.fault(2, r, t.lengthMissing, withRow(t.lengthMissingNote, r));
            else
                table.fault(2, r, t.setupsMissing, withRow(t.setupsMissingNote, r));
        } else if (byLength) {
            double L = 0;
            if (readNumber(wText, &L)) {
                rows.length[k] = L;
                rows.weightingRead[k] = 1;
            } else {
                table.fault(2, r, t.lengthFault, withRow(t.lengthFaultNote, r));
            }
        } else {
            int N = 0;
            if (readSetups(wText, &N)) {
                rows.setups[k] = N;
                rows.weightingRead[k] = 1;
            } else {
                table.fault(2, r, t.setupsFault, withRow(t.setupsFaultNote, r));
            }
        }
        // The name at k stays empty. The row is marked, so the caller's close stops the run before
        // the empty name is used.
        if (name.isEmpty()) {
            table.fault(3, r, t.nameMissing, withRow(t.nameMissingNote, r));
            continue;
        }
        const QString upper = AsciiUpper(name);
        rows.name[k] = upper;
        // The first point may come back at the end (a closed line); any
        // other repeat marks both rows.
        if (k >= 2) {
            const auto it = positions.constFind(upper);
            if (it != positions.constEnd()) {
                // Goes from the nearest earlier row back to the first and counts one fault per
                // pair, so a third occurrence adds two.
                for (auto j = it->crbegin(); j != it->crend(); ++j) {
                    const int earlier = rows.rowOf[*j];
                    table.paint(3, r, QStringLiteral("Trùng tên điểm dòng: %1").arg(earlier));
                    table.paint(3, earlier, QStringLiteral("Trùng tên điểm dòng: %1").arg(r));
                    table.count();
                    table.appendNote(r,
                                     QStringLiteral(" Tên điểm dòng: %1 trùng tên điểm dòng %2").arg(r).arg(earlier));
                }
            }
            positions[upper].push_back(k);
        }
    }
    // The legs 1..count-1 form observations; the last row only names the end.
    for (int k = 1; k < rows.count; ++k)
        if (rows.weightingRead[k])
            checkPositiveWeighting(run, table, 2, rows.rowOf[k], byLength ? rows.length[k] : rows.setups[k],
                                   t.weightPrefix);
}

} // namespace

// Counts the rows from the top that have both a name and a height, up to the first that lacks
// either. Docsolieu uses it to choose between the two single-line readers before anything is
// checked.
int LeadingFixedRows(const GridModel& g)
{
    int n = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (cleaned(g, 1, r).isEmpty() || cleaned(g, 2, r).isEmpty())
            break;
        ++n;
    }
    return n;
}

// Fixed heights in metres, for the single line with several fixed points. A row with a name enters
// the lists even if its height is bad, so that names and heights stay at the same index.
void docsdocaogoc1(LevellingRun& run, GridModel& g)
{
    SharedAdjustmentData& d = run.data;
    Table table(run, g, LevellingGrid::FixedHeights);
    emptyFixedPoints(d);
    // Name and grid row of each named point, for the check on duplicates once all rows are in.
    std::vector<std::pair<QString, int>> named;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString name = cleaned(g, 1, r), h = cleaned(g, 2, r);
        // Only a row without name and height ends the table; one that lacks just one of them is a
        // fault.
        if (name.isEmpty() && h.isEmpty())
            break;
        if (name.isEmpty()) {
            table.fault(1, r, QStringLiteral("Chưa nhập tên điểm gốc"),
                        QStringLiteral(" Ô màu đỏ, chưa nhập tên điểm gốc"));
            continue;
        }
        ++d.FixedCount;
        d.FixedName.push_back(AsciiUpper(name));
        d.FixedH.push_back(0.0);
        named.emplace_back(d.FixedName.back(), r);
        double v = 0;
        if (h.isEmpty())
            table.fault(2, r, QStringLiteral("Chưa nhập cao độ điểm gốc"),
                        QStringLiteral(" Ô màu đỏ, chưa nhập cao độ điểm gốc"));
        else if (!readNumber(h, &v))
            table.fault(2, r, QStringLiteral("Độ cao điểm gốc không đúng số thực"),
                        QStringLiteral("Ô màu đỏ, độ cao điểm gốc không đúng số thực"));
        else
            d.FixedH.back() = heightInMetres(run, v);
    }
    // Has to come before close, so that duplicates are reported together with the other faults.
    checkDuplicateFixedNames(table, named);
    table.close(kFixedTableFault);
}

// Fixed heights for the general layout, in the working unit. Here the height decides: a row
// without a readable one is marked and left out of the lists, while a nameless row with a good
// height is kept with an empty name.
void docsdocaogoc2(LevellingRun& run, GridModel& g)
{
    SharedAdjustmentData& d = run.data;
    Table table(run, g, LevellingGrid::FixedHeights);
    emptyFixedPoints(d);
    std::vector<std::pair<QString, int>> named;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString name = cleaned(g, 1, r), h = cleaned(g, 2, r);
        if (name.isEmpty() && h.isEmpty())
            break;
        double v = 0;
        if (h.isEmpty()) {
            table.fault(2, r, QStringLiteral("Chưa nhập độ cao điểm gốc"),
                        QStringLiteral("Ô màu đỏ, chưa nhập độ cao gốc"));
            continue;
        }
        if (!readNumber(h, &v)) {
            table.fault(2, r, QStringLiteral("Độ cao điểm gốc không đúng số thực"),
                        QStringLiteral("Ô màu đỏ, độ cao điểm gốc không đúng số thực"));
            continue;
        }
        ++d.FixedCount;
        // The free method works in millimetres, the design too, so the
        // fixed heights, the differences and the approximate heights of a
        // free design share one unit.
        d.FixedH.push_back(toWorkingUnit(run, heightInMetres(run, v)));
        if (name.isEmpty()) {
            table.fault(1, r, QStringLiteral("Chưa nhập tên điểm"), QStringLiteral("Ô màu đỏ, chưa nhập tên điểm"));
            // The empty name keeps FixedName level with FixedH, which already has its element.
            d.FixedName.push_back(QString());
        } else {
            d.FixedName.push_back(AsciiUpper(name));
            named.emplace_back(d.FixedName.back(), r);
        }
    }
    checkDuplicateFixedNames(table, named);
    table.close(kFixedTableFault);
}

// A single line that runs through several fixed points, turned into separate observations and
// closure routes. The fixed heights are read and closed first: a fault there ends the run before
// the differences are touched.
void docsldc1(LevellingRun& run, GridModel& fixedGrid, GridModel& g)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    docsdocaogoc1(run, fixedGrid);
    d.PointCount = 0;
    resetObservationLists(d, s);
    Table table(run, g, LevellingGrid::Differences);
    LineTexts t;
    t.differenceMissing = QStringLiteral("Chưa nhập chênh cao");
    t.differenceMissingNote = QStringLiteral("Cột 1, chưa nhập chênh cao");
    t.differenceFault = QStringLiteral("Chênh cao không đúng số thực");
    t.differenceFaultNote = QStringLiteral(" Chênh cao, dòng : %1 , không đúng số thực");
    t.lengthMissing = QStringLiteral("Chưa nhập chiều dài");
    t.lengthMissingNote = QStringLiteral(" Chiều dài, dòng: %1 , chưa nhập");
    t.setupsMissing = QStringLiteral("Chưa nhập trạm đo");
    t.setupsMissingNote = QStringLiteral(" Số trạm đo, dòng: %1 , chưa nhập");
    t.lengthFault = QStringLiteral("Chiều dài không đúng số thực");
    t.lengthFaultNote = QStringLiteral(" Chiều dài, dòng: %1 , không đúng số thực");
    t.setupsFault = QStringLiteral("Trạm đo không đúng số nguyên");
    t.setupsFaultNote = QStringLiteral(" Số trạm đo, dòng: %1 , không đúng số nguyên");
    t.nameMissing = QStringLiteral("Tên điểm chưa nhập");
    t.nameMissingNote = QStringLiteral(" Tên điểm, dòng: %1 , chưa nhập");
    t.weightPrefix = QStringLiteral(" Cột 2, ");
    LineRows rows;
    // With false, a row that has a weighting but no difference is a fault here, while docsldck1
    // skips it.
    readLineRows(run, table, g, t, rows, false);
    const QSet<QString> fixed = fixedNameSet(d);
    // Every point of the line that is not fixed is a candidate, in the order of the line.
    for (int k = 1; k <= rows.count; ++k)
        if (!rows.name[k].isEmpty() && !fixed.contains(rows.name[k]))
            addCandidate(s, rows.name[k]);
    d.PointCount = rows.count;
    table.close(kDifferenceTableFault);

    // Observations: row k holds point k and the leg to point k+1.
    d.ObservationCount = std::max(0, rows.count - 1);
    for (int i = 1; i <= d.ObservationCount; ++i) {
        d.DistanceFromName.push_back(rows.name[i]);
        d.DistanceToName.push_back(rows.name[i + 1]);
        d.HeightDifference.push_back(rows.difference[i]);
        d.DistanceValue.push_back(rows.length[i]);
        d.SegmentStationCount.push_back(rows.setups[i]);
        s.ObservationGridRow.push_back(rows.rowOf[i]);
    }
    // Closure routes from fixed point to fixed point along the line.
    d.RouteText.assign(1, QString());
    s.RouteGridRow.assign(1, 0);
    s.RouteNames.assign(1, QStringList());
    d.RouteCount = 0;
    // Names are gathered until a fixed point is met; that point ends one route and begins the
    // next. With A, B and C fixed, the line A P1 B P2 C gives the routes A P1 B and B P2 C. Points
    // after the last fixed one form no route.
    if (rows.count >= 1) {
        QStringList names{rows.name[1]};
        for (int k = 2; k <= rows.count; ++k) {
            names << rows.name[k];
            if (fixed.contains(rows.name[k])) {
                d.RouteText.push_back(names.join(QLatin1Char(' ')));
                s.RouteNames.push_back(names);
                // These routes are derived from the line and have no row in the route grid, hence
                // the 0.
                s.RouteGridRow.push_back(0);
                ++d.RouteCount;
                names = QStringList{rows.name[k]};
            }
        }
    }
    d.PointName.assign(1, QString());
}

// A single line with at most two fixed points, start and end, read for the direct closure
// computation. It keeps the rows as points with their legs instead of building from-to
// observations as docsldc1 does.
void docsldck1(LevellingRun& run, GridModel& fixedGrid, GridModel& g)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const bool byLength = run.settings().byLength();
    s.Criterion = plane_engine::checks::GetInFValue(run.settings().criterionText, 30.0);
    // A criterion of 0 is not used without asking. Yes puts in 5 for weighting by length or 30 by
    // set-ups and tells the host; No marks the box and abandons the run before any grid is read.
    if (s.Criterion == 0) {
        const QString x = byLength ? QStringLiteral("Đặt mặc định = 5mm: Ấn Yes; hay đặt lại: Ấn No")
                                   : QStringLiteral("Đặt mặc định = 30mm: Ấn Yes; hay đặt lại: Ấn No");
        if (run.askYes(run.host.mainCaption,
                       QStringLiteral("Chỉ tiêu sai số khép  = 0  \"") + x + QStringLiteral("\"?"))) {
            s.Criterion = byLength ? 5 : 30;
            run.host.criterionSet(byLength ? QStringLiteral("5mm") : QStringLiteral("30mm"));
        } else {
            run.window().markBox(int(LevellingBox::Criterion), QString(), true);
            throw platform::Failure(QStringLiteral("Dừng và đặt lại chỉ tiêu sai số khép"));
        }
    }

    // Here f counts the rows with a readable height, including those beyond the second, though
    // only the first two are kept.
    Table fixedTable(run, fixedGrid, LevellingGrid::FixedHeights);
    int f = 0;
    s.LineStartName.clear();
    s.LineEndName.clear();
    s.LineStartHeight = s.LineEndHeight = 0;
    d.FixedName.assign(1, QString());
    d.FixedH.assign(1, 0.0);
    int lastRow = 0;
    for (int r = 1; r < fixedGrid.rowCount(); ++r) {
        const QString name = cleaned(fixedGrid, 1, r), h = cleaned(fixedGrid, 2, r);
        if (name.isEmpty() && h.isEmpty())
            break;
        // Remembered for the fault below, which needs a cell to mark when no height was found.
        lastRow = r;
        // A name without a height is passed over without a fault, unlike in the other fixed-height
        // readers.
        if (h.isEmpty())
            continue;
        double v = 0;
        if (!readNumber(h, &v)) {
            fixedTable.fault(2, r, QStringLiteral("Độ cao gốc không đúng số thực"),
                             QStringLiteral(" Ô màu đỏ, Độ cao gốc không đúng số thực"));
            continue;
        }
        ++f;
        if (name.isEmpty()) {
            fixedTable.fault(1, r, QStringLiteral("Chưa nhập tên điểm gốc"),
                             QStringLiteral(" Ô màu đỏ, Chưa nhập tên điểm gốc"));
            continue;
        }
        // Heights typed in millimetres are turned into metres here as in
        // every other reader: the single-line closure adds metres to them.
        const double metres = heightInMetres(run, v);
        // The order of the table gives the roles: the first height belongs to the start of the
        // line, the second to its end. With one height only, the end name stays empty and its
        // height 0.
        if (f == 1) {
            s.LineStartName = AsciiUpper(name);
            s.LineStartHeight = metres;
        } else if (f == 2) {
            s.LineEndName = AsciiUpper(name);
            s.LineEndHeight = metres;
        }
        if (f <= 2) {
            d.FixedName.push_back(AsciiUpper(name));
            d.FixedH.push_back(metres);
        }
    }
    // Raised only when nothing else was marked, since an unreadable height already explains why
    // none was counted. The mark goes to the last row looked at, or to row 1 in an empty table.
    if (f == 0 && fixedTable.faults() == 0)
        fixedTable.fault(2, std::max(1, lastRow), QStringLiteral("Chưa nhập cao độ điểm gốc"),
                         QStringLiteral(" Ô màu đỏ, chưa nhập cao độ điểm gốc"));
    fixedTable.close(kFixedTableFault);

    d.PointCount = 0;
    // May exceed 2 while the lists hold two points. Docsolieu takes that as the sign to start
    // again with docsldc1.
    d.FixedCount = f;
    d.LevellingTotalLength = 0;
    s.TotalSetups = 0;
    resetObservationLists(d, s);
    Table table(run, g, LevellingGrid::Differences);
    LineTexts t;
    t.differenceFault = QStringLiteral("Chênh cao không đúng sô thực");
    t.differenceFaultNote = QStringLiteral(" Cột 1,  Chênh cao không đúng sô thực");
    t.lengthMissing = QStringLiteral("Chưa nhập chiều dài");
    t.lengthMissingNote = QStringLiteral(" Cột 2,  Chưa nhập chiều dài");
    t.setupsMissing = QStringLiteral("Chưa nhập số tram đo");
    t.setupsMissingNote = QStringLiteral(" Cột 2,  Chưa nhập số tram đo");
    t.lengthFault = QStringLiteral("Chiều dài không đúng số thực");
    t.lengthFaultNote = QStringLiteral(" Cột 2,  Chiều dài không đúng số thực");
    t.setupsFault = QStringLiteral("Số trạm đo không đúng số nguyên");
    t.setupsFaultNote = QStringLiteral(" Cột 2,  Số trạm đo không đúng số nguyên");
    t.nameMissing = QStringLiteral("Chưa nhập tên điểm");
    t.nameMissingNote = QStringLiteral(" Cột 3,  Chưa nhập tên điểm");
    t.weightPrefix = QStringLiteral(" Cột 2,  ");
    LineRows rows;
    // With true, rows without a difference are skipped silently, whether or not a weighting stands
    // beside them.
    readLineRows(run, table, g, t, rows, true);
    table.close(kDifferenceTableFault);

    // The rows as the single-line closure reads them: point k with the leg to
    // point k+1 (the last row names the end only).
    d.PointCount = rows.count;
    // The lists are taken over whole, placeholder included, so index k is the same row in all of
    // them and in ObservationGridRow.
    d.PointName = rows.name;
    d.HeightDifference = rows.difference;
    d.DistanceValue = rows.length;
    d.SegmentStationCount = rows.setups;
    // One more than the number of points, because index 0 is unused.
    d.PointH.assign(rows.count + 1, 0.0);
    s.ObservationGridRow = rows.rowOf;
    // The totals of the legs (the last row's weighting belongs to no leg).
    for (int k = 1; k < rows.count; ++k) {
        d.LevellingTotalLength += rows.length[k];
        s.TotalSetups += rows.setups[k];
    }
}

// The general layout: each row names both its points, so the rows can come in any order. Heights
// and differences are put in the working unit, and the closure routes are read from their own
// grid. It serves adjustments and designs based on differences.
void docsldc2(LevellingRun& run, GridModel& fixedGrid, GridModel& g, GridModel& routeGrid)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const bool byLength = run.settings().byLength();
    // Comes first because the set of fixed names is built from its result and because it throws on
    // a bad height table.
    docsdocaogoc2(run, fixedGrid);
    resetObservationLists(d, s);
    const QSet<QString> fixed = fixedNameSet(d);
    {
        // The block ends this table's scope before the one for the routes is opened under the same
        // name.
        Table table(run, g, LevellingGrid::Differences);
        for (int r = 1; r < g.rowCount(); ++r) {
            run.pump();
            const QString a = cleaned(g, 1, r), b = cleaned(g, 2, r), dhText = cleaned(g, 3, r),
                          wText = cleaned(g, 4, r);
            // A weighting alone does not keep the table going: a row without names and difference
            // ends it.
            if (a.isEmpty() && b.isEmpty() && dhText.isEmpty())
                break;
            // Without an end point as well, the row is taken as unfinished and skipped; with one,
            // the missing difference is a fault.
            if (dhText.isEmpty()) {
                if (b.isEmpty())
                    continue;
                table.fault(3, r, QStringLiteral("Chưa nhập chênh cao"), QStringLiteral("Cột 3, Chưa nhập chênh cao"));
                continue;
            }
            double dh = 0;
            if (!readNumber(dhText, &dh)) {
                table.fault(3, r, QStringLiteral("Chênh cao không đúng số thực"),
                            QStringLiteral("Cột 3, Chênh cao không đúng số thực"));
                continue;
            }
            // All lists grow here with neutral values, and the checks below fill in index i. A
            // fault in one cell then does not hide faults in the others of the same row.
            const int i = ++d.ObservationCount;
            d.HeightDifference.push_back(toWorkingUnit(run, differenceInMetres(run, dh)));
            d.DistanceValue.push_back(0.0);
            d.SegmentStationCount.push_back(0);
            d.DistanceFromName.push_back(QString());
            d.DistanceToName.push_back(QString());
            s.ObservationGridRow.push_back(r);
            if (wText.isEmpty()) {
                if (byLength)
                    table.fault(4, r, QStringLiteral("Chưa nhập chiều dài"),
                                QStringLiteral("Cột 4, Chưa nhập chiều dài"));
                else
                    table.fault(4, r, QStringLiteral("Chưa nhập số trạm đo"),
                                QStringLiteral("Cột 4, Chưa nhập số trạm đo"));
            } else if (byLength) {
                double L = 0;
                if (readNumber(wText, &L)) {
                    d.DistanceValue[i] = L;
                    checkPositiveWeighting(run, table, 4, r, L, QStringLiteral("Cột 4, "));
                } else {
                    table.fault(4, r, QStringLiteral("Chiều dài không đúng số thực"),
                                QStringLiteral("Cột 4, Chiều dài không đúng số thực"));
                }
            } else {
                int N = 0;
                if (readSetups(wText, &N)) {
                    d.SegmentStationCount[i] = N;
                    checkPositiveWeighting(run, table, 4, r, N, QStringLiteral("Cột 4, "));
                } else {
                    table.fault(4, r, QStringLiteral("Trạm đo không đúng số nguyên"),
                                QStringLiteral("Cột 4, Trạm đo không đúng số nguyên"));
                }
            }
            if (b.isEmpty()) {
                table.fault(2, r, QStringLiteral("Tên điểm cuối, chưa nhập"),
                            QStringLiteral("Cột 2, Tên điểm cuối, chưa nhập"));
            } else {
                // The end point is handled before the start point, so it also comes first among
                // the candidates.
                d.DistanceToName[i] = AsciiUpper(b);
                if (!fixed.contains(d.DistanceToName[i]))
                    addCandidate(s, d.DistanceToName[i]);
            }
            if (a.isEmpty()) {
                table.fault(1, r, QStringLiteral("Tên điểm đầu, chưa nhập"),
                            QStringLiteral("Cột 1, Tên điểm đầu, chưa nhập"));
            } else {
                d.DistanceFromName[i] = AsciiUpper(a);
                // A start point that continues the previous row is in the
                // list already.
                if (!fixed.contains(d.DistanceFromName[i])
                    && (i == 1 || d.DistanceFromName[i] != d.DistanceToName[i - 1]))
                    addCandidate(s, d.DistanceFromName[i]);
            }
        }
        // Stops here on any fault in the differences, so the routes are read only after both
        // tables before them have passed.
        table.close(kDifferenceTableFault);
    }

    // Closure routes.
    d.RouteCount = 0;
    d.RouteText.assign(1, QString());
    s.RouteGridRow.assign(1, 0);
    s.RouteNames.assign(1, QStringList());
    // The route grid has no note column of its own, so the table adds one at the first fault.
    Table table(run, routeGrid, LevellingGrid::Routes, false);
    const int nameColumns = routeGrid.columnCount(); // an error column added below is not read
    for (int r = 1; r < routeGrid.rowCount(); ++r) {
        if (routeGrid.cell(1, r).isEmpty() && routeGrid.cell(2, r).isEmpty() && routeGrid.cell(3, r).isEmpty())
            break;
        // The names run to the last cell of the row that holds one.
        int k = 0;
        // Searching from the right makes a gap inside a route visible: with names in columns 1, 2
        // and 4, k is 4 and the empty column 3 is marked below.
        for (int j = nameColumns - 1; j >= 1; --j)
            if (!cleaned(routeGrid, j, r).isEmpty()) {
                k = j;
                break;
            }
        if (k >= 2) {
            ++d.RouteCount;
            QString text;
            QStringList names;
            for (int j = 1; j <= k; ++j) {
                const QString name = cleaned(routeGrid, j, r);
                if (name.isEmpty()) {
                    table.fault(j, r, QStringLiteral("Tên điểm chưa nhập"),
                                QStringLiteral(" Tên điểm, vòng khép dòng: %1 , cột: %2, chưa nhập").arg(r).arg(j));
                } else {
                    names << AsciiUpper(name);
                    // Each name is preceded by a blank, so the text starts with one.
                    text += QLatin1Char(' ') + names.back();
                }
            }
            d.RouteText.push_back(text);
            s.RouteNames.push_back(names);
            s.RouteGridRow.push_back(r);
        }
        // A route needs three points. With one or two, the first missing cell and column 1 are
        // painted, and both marks count as one fault. A route of two was recorded above, but close
        // stops the run before it is used.
        if (k >= 1 && k <= 2) {
            table.paint(k + 1, r);
            table.paint(1, r, QStringLiteral("Vòng khép không đủ điểm, ít nhất 3 điểm"));
            table.count();
            table.appendNote(
                r, QStringLiteral(" Vòng khép dòng: %1 , không đủ điểm để tính khép (ít nhất 3 điểm)").arg(r));
        }
    }
    table.close(kRouteTableFault);
}

// A design based on approximate heights: the first grid lists all points, with the base points
// ticked, and the second lists the planned legs as from, to and weighting, without differences.
void docsldc3(LevellingRun& run, GridModel& pointGrid, GridModel& g)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const bool byLength = run.settings().byLength();
    Table pointTable(run, pointGrid, LevellingGrid::FixedHeights);
    d.PointCount = 0;
    d.FixedCount = 0;
    // Points are held here first because their final order is known only when all ticks have been
    // read.
    struct Planned {
        QString name;
        double height;
        bool fixed;
    };
    std::vector<Planned> planned;
    // Column 3 counts as ticks only under this heading; otherwise no point is taken as fixed.
    const bool tickColumn = pointGrid.cell(3, 0).trimmed() == QStringLiteral("Điểm gốc");
    std::vector<std::pair<QString, int>> named;
    for (int r = 1; r < pointGrid.rowCount(); ++r) {
        const QString name = cleaned(pointGrid, 1, r), h = cleaned(pointGrid, 2, r);
        if (name.isEmpty() && h.isEmpty())
            break;
        if (h.isEmpty()) {
            pointTable.fault(2, r, QStringLiteral("Chưa nhập độ cao điểm gốc"),
                             QStringLiteral(" Ô màu đỏ, Chưa nhập độ cao điểm gốc"));
            continue;
        }
        double v = 0;
        if (!readNumber(h, &v)) {
            pointTable.fault(2, r, QStringLiteral("Độ cao không đúng số thực"),
                             QStringLiteral(" Ô màu đỏ, độ cao không đúng số thực"));
            continue;
        }
        bool ticked = false;
        const bool isFixed = tickColumn && pointGrid.getCheckBoxState(3, r, &ticked) && ticked;
        // Stored before the name is checked, so that FixedCount and the list agree even for a
        // nameless row.
        planned.push_back({QString(), toWorkingUnit(run, heightInMetres(run, v)), isFixed});
        if (isFixed)
            ++d.FixedCount;
        if (name.isEmpty()) {
            pointTable.fault(1, r, QStringLiteral("Tên điểm chưa nhập"),
                             QStringLiteral(" Ô màu đỏ, tên điểm chưa nhập"));
        } else {
            planned.back().name = AsciiUpper(name);
            named.emplace_back(planned.back().name, r);
        }
    }
    checkDuplicateFixedNames(pointTable, named);
    pointTable.close(kFixedTableFault);
    // The design holds the last FixedCount points: the ticked points go
    // there, each part keeping the order of the table.
    d.PointName.assign(1, QString());
    d.PointH.assign(1, 0.0);
    d.FixedName.assign(1, QString());
    d.FixedH.assign(1, 0.0);
    // The first pass takes the points without a tick, the second the ticked ones. With A and B
    // ticked, P1, A, P2, B becomes P1, P2, A, B, and FixedName holds A and B in the same order as
    // the end of PointName.
    for (int pass = 0; pass < 2; ++pass)
        for (const Planned& p : planned)
            if (p.fixed == (pass == 1)) {
                d.PointName.push_back(p.name);
                d.PointH.push_back(p.height);
                if (p.fixed) {
                    d.FixedName.push_back(p.name);
                    d.FixedH.push_back(p.height);
                }
            }
    d.PointCount = int(planned.size());

    resetObservationLists(d, s);
    Table table(run, g, LevellingGrid::Differences);
    for (int r = 1; r < g.rowCount(); ++r) {
        run.pump();
        const QString a = cleaned(g, 1, r), b = cleaned(g, 2, r), wText = cleaned(g, 3, r);
        if (a.isEmpty() && b.isEmpty() && wText.isEmpty())
            break;
        bool valid = false;
        double L = 0;
        int N = 0;
        // When the end point is empty too, the case falls to the next branch, where the empty text
        // is refused as a number.
        if (wText.isEmpty() && !b.isEmpty()) {
            if (byLength)
                table.fault(3, r, QStringLiteral("Chưa nhập chiều dài"),
                            QStringLiteral(" Cột 3,  chưa nhập chiều dài"));
            else
                table.fault(3, r, QStringLiteral("Chưa nhập trạm đo"), QStringLiteral(" Cột 3,  chưa nhập số trạm đo"));
        } else if (byLength ? !readNumber(wText, &L) : !readSetups(wText, &N)) {
            if (byLength)
                table.fault(3, r, QStringLiteral("Chiều dài không đúng số thực"),
                            QStringLiteral(" Cột 3,  Chiều dài không đúng số thực"));
            else
                table.fault(3, r, QStringLiteral("Trạm đo không đúng số nguyên"),
                            QStringLiteral(" Cột 3,  Trạm đo không đúng số nguyên"));
        } else {
            valid = true;
            checkPositiveWeighting(run, table, 3, r, byLength ? L : N, QStringLiteral(" Cột 3,  "));
        }
        // A row with a readable weighting is stored even when its weighting is not positive or a
        // name is missing; those faults are counted, and close throws before the row is used.
        if (valid) {
            ++d.ObservationCount;
            // Lengths are stored a thousand times the typed value here, 0.8 becoming 800, whereas
            // docsldc2 keeps them as typed.
            d.DistanceValue.push_back(byLength ? L * 1000.0 : 0.0);
            d.SegmentStationCount.push_back(byLength ? 0 : N);
            // Nothing has been measured in this design; the 0 keeps the list level with the
            // others.
            d.HeightDifference.push_back(0.0);
            d.DistanceFromName.push_back(a.isEmpty() ? QString() : AsciiUpper(a));
            d.DistanceToName.push_back(b.isEmpty() ? QString() : AsciiUpper(b));
            s.ObservationGridRow.push_back(r);
        }
        if (a.isEmpty())
            table.fault(1, r, QStringLiteral("Tên điểm đầu chưa nhập"),
                        QStringLiteral(" Cột 1,  tên điểm đầu chưa nhập"));
        if (b.isEmpty())
            table.fault(2, r, QStringLiteral("Tên điểm sau chưa nhập"),
                        QStringLiteral(" Cột 2,  tên điểm sau chưa nhập"));
    }
    table.close(kDesignTableFault);
    // Points still to be determined: 6 points with 2 ticked leave 4, which are the first 4 of
    // PointName.
    d.NewCount = d.PointCount - d.FixedCount;
}

// Takes back what the previous run's faults left in the grids. It has to run before a reader opens
// its tables, because notes are appended to the old text and the last column is taken as the note
// column.
void RestoreGridLook(GridModel& fixedHeights, GridModel& differences, GridModel* routes)
{
    for (GridModel* g : {&fixedHeights, &differences}) {
        // The last column of these two grids belongs to the notes, and all its text from row 1
        // down is wiped.
        const int last = g->columnCount() - 1;
        for (int r = 1; r < g->rowCount(); ++r)
            if (!g->cell(last, r).isEmpty())
                g->setCell(last, r, QString());
        g->setCell(last, 0, QStringLiteral("Ghi chú"));
        ClearGridErrorMarks(*g);
    }
    if (routes) {
        // The route grid gets its error column only from a fault, so the column is removed, not
        // emptied. Left in place, docsldc2 would count it among the name columns and read its
        // notes as points.
        if (routes->columnCount() > 1 && routes->cell(routes->columnCount() - 1, 0) == QStringLiteral("Báo lỗi"))
            routes->removeColumns(routes->columnCount() - 1, 1);
        ClearGridErrorMarks(*routes);
    }
}

// Fills the part of the run's state that comes from the settings. It needs to follow each reset,
// and it can throw, in which case no grid has been read.
void SettingBsDC(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const LevellingSettings& c = run.settings();
    s.ComputationDate = run.today().toString(QStringLiteral("dd/MM/yyyy"));
    d.ReportDate = s.ComputationDate;
    d.ProjectName = c.projectName.trimmed();
    s.Criterion = plane_engine::checks::GetInFValue(c.criterionText, 30.0);
    const bool freeAdjustment = c.task == LevellingTask::Adjustment && c.adjustmentMethod == LevellingMethod::Free;
    // The standard used when the box is empty, and also when it holds 0, which is accepted but not
    // taken over.
    s.StabilityLimit = 1.0;
    const QString limit = c.stabilityLimitText.trimmed();
    if (!limit.isEmpty()) {
        bool ok = false;
        const double v = platform::parseDouble(limit, &ok);
        // Only the free adjustment reads the standard: a box it cannot read
        // stops that run rather than judging the base points by a guess.
        if ((!ok || !std::isfinite(v) || v < 0) && freeAdjustment)
            throw platform::Failure(QStringLiteral("Tiêu chuẩn độ ổn định CS không đúng số thực: [") + limit
                                    + QStringLiteral("]"));
        if (ok && std::isfinite(v) && v > 0)
            s.StabilityLimit = v;
    }
    s.CycleFileDays = 7;
    const QString days = c.cycleFileDaysText.trimmed();
    // Only the free adjustment reads the box; other runs keep 7 whatever it holds. A whole number
    // from 0 to 1000000 is accepted, 2.5 or -1 stops the run.
    if (freeAdjustment) {
        bool ok = false;
        const double v = platform::parseDouble(days, &ok);
        if (!ok || !std::isfinite(v) || v < 0 || v > 1e6 || v != std::floor(v))
            throw platform::Failure(QStringLiteral("T.gian tạo tệp chu kỳ mới (ngày) không đúng số nguyên: [") + days
                                    + QStringLiteral("]"));
        s.CycleFileDays = int(v);
    }
}

// On return the run holds the data for the chosen computation. Any fault leaves by
// platform::Failure instead, with the lists possibly half filled, so they are not to be used after
// one.
void Docsolieu(LevellingRun& run, GridModel& fixedHeights, GridModel& differences, GridModel& routes)
{
    const LevellingSettings& c = run.settings();
    ResetLevellingAdjustment(run.data, run.state);
    SettingBsDC(run);
    if (c.task == LevellingTask::Adjustment && c.layout == LevellingLayout::SingleLine) {
        // Refused before the grids are touched, so marks from an earlier run stay visible.
        if (c.adjustmentMethod == LevellingMethod::Free)
            throw platform::Failure(QStringLiteral("Bình sai tự do cần số liệu định dạng chung"));
        RestoreGridLook(fixedHeights, differences, nullptr);
        // The count stops at the first gap, while docsldck1 goes on past a name without a height.
        // With A 10, P without a height, B 12 and C 13, one leading row is counted here but
        // docsldck1 finds three.
        if (LeadingFixedRows(fixedHeights) <= 2) {
            docsldck1(run, fixedHeights, differences);
            // More fixed rows further down: the line runs through them.
            if (run.data.FixedCount <= 2)
                return;
            // The first reader has filled lists and totals for a line with two ends, so the second
            // starts from a reset run with the settings taken again.
            ResetLevellingAdjustment(run.data, run.state);
            SettingBsDC(run);
        }
        docsldc1(run, fixedHeights, differences);
    } else if (c.task == LevellingTask::Adjustment) {
        RestoreGridLook(fixedHeights, differences, &routes);
        docsldc2(run, fixedHeights, differences, routes);
    } else if (c.designBasis == DesignBasis::Heights) {
        RestoreGridLook(fixedHeights, differences, nullptr);
        docsldc3(run, fixedHeights, differences);
    } else {
        // A design based on differences has the same rows and routes as a general adjustment and
        // shares its reader.
        RestoreGridLook(fixedHeights, differences, &routes);
        docsldc2(run, fixedHeights, differences, routes);
    }
}

} // namespace levelling
