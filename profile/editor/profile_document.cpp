/*
 * Keeps the stake records in ListTDTN in step with the profile grid GridTracdoc: grid row k and
 * record k are the same stake, and row 0 is the heading. Inserted, removed, edited and replayed
 * rows arrive through the StakeRows functions, which move or re-read records and then let
 * AddNewStakes top the list up to the grid's length. A cell is read by its column's heading, which
 * decides the field it fills. The section grids serve all stakes in turn: StoreSectionGrid copies
 * a grid into one stake's stored rows and ShowStake copies them back. Making and moving whole
 * documents and splitting text lines into fields complete it.
 */
#include "profile/editor/profile_document.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <array>
#include <cmath>
#include <utility>

namespace profile {

using platform::GridModel;

// Every fault raises count, but at most kShownMessages texts are kept, followed by one closing
// text that counts the others. The first fault past the limit appends that text with 1, the next
// rewrites it with 2. line0 counts from 0 and is negative when no line is known; lastLine counts
// from 1, so line0 = 4 gives 5.
void ReadFaults::add(const QString& message, int line0)
{
    ++count;
    // The closing count is the last message while faults go uncounted; a
    // reader that cleared the messages or put a heading among them starts
    // it again, or counts on.
    if (unshown > 0 && !messages.isEmpty() && messages.last() == unshownText(unshown)) {
        messages.last() = unshownText(++unshown);
    } else if (messages.size() < kShownMessages) {
        messages.append(message);
        // Room in the list means that no closing count stands last, so a count left from before
        // the messages were cleared must not be carried on.
        unshown = 0;
    } else {
        unshown = 1;
        messages.append(unshownText(unshown));
    }
    if (line0 >= 0) {
        lines.append(line0);
        lastLine = line0 + 1;
    }
}

QString ReadFaults::unshownText(int n)
{
    return QStringLiteral("* Còn %1 lỗi khác không ghi ra đây, mọi dòng lỗi đều được đánh dấu trong tệp").arg(n);
}

// Rows 0 to 255 share the texts of the table; a negative row or one from 256 up gets a text made
// for the call.
QString RowNumberText(int row)
{
    // The texts of the first rows are made once: every new document and every
    // read numbers its rows, and each number would be a text of its own.
    static const std::array<QString, 256> first = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < int(t.size()); ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    return row >= 0 && row < int(first.size()) ? first[size_t(row)] : QString::number(row);
}

QString DefaultMeasuredName(int layoutNumber)
{
    return QStringLiteral("TDTNSolieudo.dcx%1").arg(layoutNumber);
}

namespace {

// The heading rows, made once.
const QStringList& profileHeadings()
{
    static const QStringList h{QStringLiteral("TT"),         QStringLiteral("Tên cọc"),  QStringLiteral("Lý trình"),
                               QStringLiteral("Độ cao"),     QStringLiteral("Góc đỉnh cong"), QStringLiteral("Bán kính"),
                               QStringLiteral("Đoạn nối"),   QStringLiteral("Tên đỉnh"), QStringLiteral("Dịch tim"),
                               QStringLiteral("Mô tả"),      QStringLiteral("Vẽ TD cống"), QStringLiteral("± Độ cao"),
                               QStringLiteral("Vẽ TN"),      QStringLiteral("Cắt")};
    return h;
}

const QStringList& curveHeadings()
{
    static const QStringList h{QStringLiteral("TT"),       QStringLiteral("Hướng rẽ"),       QStringLiteral("Lý trình(P)"),
                               QStringLiteral("Góc A(º)"), QStringLiteral("Góc A(')"),       QStringLiteral("Góc A(\")"),
                               QStringLiteral("B.Kính cong(R)"), QStringLiteral("C.dài đoạn nối(L)"), QStringLiteral("Tên đỉnh")};
    return h;
}

// The height grids' headings: individual (0) or running (1) distances.
const QStringList& heightHeadings(int kind)
{
    static const QStringList individual{QStringLiteral("TT"), QStringLiteral("K/Cách lẻ"), QStringLiteral("Độ cao"),
                                        QStringLiteral("Mô tả")};
    static const QStringList running{QStringLiteral("TT"), QStringLiteral("K/Cách dồn"), QStringLiteral("Độ cao"),
                                     QStringLiteral("Mô tả")};
    return kind == 1 ? running : individual;
}

} // namespace

// The Unfilled constructors set up grids and headings but no stake records. NewTN makes those, one
// per grid row, so it has to run after the delegated constructor.
ProfileDocument::ProfileDocument() : ProfileDocument(Unfilled{})
{
    NewTN(*this);
}

ProfileDocument::ProfileDocument(Unfilled u) : ProfileDocument(u, 15)
{
}

// A negative row count is taken as 0. Whoever uses this form must run NewTN, or fill ListTDTN in
// another way, before rows are read into records.
ProfileDocument::ProfileDocument(Unfilled, int profileRows) : GridTracdoc(14, std::max(0, profileRows))
{
    FileName = DefaultMeasuredName(settings.layoutNumber());
    // Each heading row written whole first: a new row's text grows once for
    // every cell put into it, and the headings shown below then find their
    // texts already in place.
    GridTracdoc.setRowCells(0, profileHeadings());
    GridBYTC.setRowCells(0, curveHeadings());
    for (GridModel* g : {&TNTGrid, &TNPGrid})
        g->setRowCells(0, heightHeadings(settings.sComboBox2));
    for (GridModel* g : {&TNTCGrid, &TNPCGrid})
        g->setRowCells(0, MeasuredHeadings(settings.sComboBox1));
    // Still needed after the whole-row writes: ShowTD also gives the rows their check boxes and
    // sets ColV and ColC, ShowYTC numbers its rows, and the section calls settle the column
    // counts.
    ShowTD(*this);
    ShowYTC(*this);
    ShowTNDC(*this, TNTGrid);
    ShowTNDC(*this, TNPGrid);
    ShowTNCC(*this, TNTCGrid);
    ShowTNCC(*this, TNPCGrid);
}

GridModel& ProfileDocument::sideGrid(bool left, bool measured)
{
    if (measured)
        return left ? TNTCGrid : TNPCGrid;
    return left ? TNTGrid : TNPGrid;
}

// Takes the same two flags as sideGrid and must stay parallel to it: StoreSectionGrid and
// ShowStake call both with one pair of flags and copy between the results.
StoredRows& ProfileDocument::storedRows(TTDTN& s, bool left, bool measured)
{
    if (measured)
        return left ? s.LITC : s.LIPC;
    return left ? s.LIT : s.LIP;
}

bool ProfileDocument::unnamedHeights() const
{
    return FileNameDCF.trimmed().isEmpty() || FileNameDCF == kDefaultHeightName;
}

namespace {
QString absoluteOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }
} // namespace

bool ProfileDocument::ownFile(const QString& path) const
{
    return OwnFiles.contains(absoluteOf(path));
}

// Paths are stored in absolute form, the form ownFile looks up, so a relative spelling of a file
// already held is recognised. The check runs after each append, so a path repeated within the list
// is added once.
void ProfileDocument::takeOwnFiles(const QStringList& paths)
{
    for (const QString& p : paths)
        if (!p.isEmpty() && !ownFile(p))
            OwnFiles.append(absoluteOf(p));
}

// The default name carries the layout number, so the names for layouts 1 to 6 all count. A
// document named for layout 2 therefore still counts as unnamed after the setting changes to
// layout 4.
bool ProfileDocument::unnamedMeasured() const
{
    if (FileName.trimmed().isEmpty())
        return true;
    for (int n = 1; n <= 6; ++n)
        if (FileName == DefaultMeasuredName(n))
            return true;
    return false;
}

// ---- Stored rows

CellRow RowOf(const GridModel& g, int row)
{
    return g.rowCells(row);
}

// Fits the cells to the grid's width before writing: three cells put into a five-column grid get
// two empty ones, and cells past the last column are dropped. A row at or past the end makes the
// grid grow to hold it.
void PutRow(GridModel& g, int row, const CellRow& cells)
{
    if (row >= g.rowCount())
        g.setRowCount(row + 1);
    CellRow c = cells;
    while (c.size() > g.columnCount())
        c.removeLast();
    while (c.size() < g.columnCount())
        c.append(QString());
    g.setRowCells(row, c);
}

void StoreRow(StoredRows& rows, int r, const CellRow& cells)
{
    rows.set(r, cells);
}

// A column outside the row reads as empty, so callers can ask for any column of a short stored
// row.
QString CellOf(const CellRow& row, int col)
{
    return col >= 0 && col < row.size() ? row[col] : QString();
}

// Each cell is followed by a line break, the last one included, so the number of columns shows in
// the text even when the cells are empty. A row outside the grid gives an empty text.
QString RowText(const GridModel& g, int row)
{
    // Read in place and sized once: every stake of a read gets its row's
    // text, so this costs the one text and no list or cell copies.
    if (row < 0 || row >= g.rowCount())
        return QString();
    qsizetype size = g.columnCount();
    g.forEachStoredCell(row, [&](int, QStringView cell) { size += cell.size(); });
    QString t;
    t.reserve(size);
    int stored = 0;
    g.forEachStoredCell(row, [&](int, QStringView cell) {
        t += cell;
        t += QLatin1Char('\n');
        ++stored;
    });
    // Cells that are not stored are empty but still get their break: with 14 columns and 3 stored
    // cells, 11 breaks follow.
    for (int c = stored; c < g.columnCount(); ++c)
        t += QLatin1Char('\n');
    return t;
}

namespace {

// RowText of a row stored as `stored` in a grid of `columns` columns is the
// stored cells up to that count, each with its separator read as a line
// break (no cell holds a separator), then one break for the last cell and
// one for each cell not stored: `stored` up to its count-th separator, then
// breaks. These are that prefix and the number of breaks.
struct MarkText {
    QStringView prefix;
    qsizetype breaks = 0;
    qsizetype size() const { return prefix.size() + breaks; }
};

// Writing | for the separator, "a|b" with 4 columns keeps the whole text as prefix and gives 3
// breaks: one ends b, two stand for the missing cells. With 1 column the scan stops at the
// separator, so the prefix is "a" with 1 break.
MarkText markText(QStringView stored, int columns)
{
    if (columns <= 0)
        return {};
    qsizetype end = 0;
    int cells = 1;
    for (;;) {
        const qsizetype sep = stored.indexOf(QChar(GridModel::kCellSeparator), end);
        if (sep < 0) {
            end = stored.size();
            break;
        }
        if (cells == columns) {
            end = sep;
            break;
        }
        end = sep + 1;
        ++cells;
    }
    return {stored.first(end), qsizetype(columns - cells + 1)};
}

// Compares two row texts without building them. Rows can be equal though stored differently: in 2
// columns, "a" has 2 breaks after its prefix and "a|" has 1 after a longer prefix, yet both read
// as a and two line breaks.
bool sameText(QStringView a, int aColumns, QStringView b, int bColumns)
{
    const MarkText x = markText(a, aColumns), y = markText(b, bColumns);
    if (x.size() != y.size())
        return false;
    const auto at = [](const MarkText& t, qsizetype i) -> char16_t {
        if (i >= t.prefix.size())
            return u'\n';
        const char16_t c = t.prefix[i].unicode();
        return c == GridModel::kCellSeparator ? u'\n' : c;
    };
    // The lengths are equal here, and past the longer prefix both texts hold only breaks, so
    // nothing beyond that point can differ.
    const qsizetype n = std::max(x.prefix.size(), y.prefix.size());
    for (qsizetype i = 0; i < n; ++i)
        if (at(x, i) != at(y, i))
            return false;
    return true;
}

} // namespace

// The column count is kept with the stored text because the same stored text stands for a
// different row text in a grid of another width.
RowMark RowMark::of(const GridModel& g, int row)
{
    if (row < 0 || row >= g.rowCount())
        return RowMark();
    return RowMark(g.storedRowText(row), g.columnCount());
}

// Tells whether a row still reads as it did when the mark was taken. A row that is no longer in
// the grid is compared as an empty text, which a mark taken in a grid with columns never equals.
bool RowMark::matches(const GridModel& g, int row) const
{
    if (row < 0 || row >= g.rowCount())
        return sameText(stored_, columns_, {}, 0);
    const QStringView now = g.storedRowView(row);
    // Equal width, length and buffer address prove the text unchanged without looking at a
    // character, which keeps the pass over all rows in TakeGridRows cheap. A different address
    // proves nothing, so the full comparison follows.
    if (columns_ == g.columnCount() && now.size() == stored_.size() && now.utf16() == QStringView(stored_).utf16())
        return true; // the grid's own text, shared
    return sameText(stored_, columns_, now, g.columnCount());
}

// Gives the text RowText would have given for the row when it was marked: separators become
// breaks, then the breaks for the last and the unstored cells are added.
QString RowMark::text() const
{
    const MarkText t = markText(stored_, columns_);
    QString out;
    out.reserve(t.size());
    for (QChar c : t.prefix)
        out += c.unicode() == GridModel::kCellSeparator ? QChar(u'\n') : c;
    out += QString(t.breaks, QChar(u'\n'));
    return out;
}

bool operator==(const RowMark& a, const RowMark& b)
{
    return sameText(a.stored_, a.columns_, b.stored_, b.columns_);
}

// ---- Stake records

void GetNew(ProfileDocument& d, int k)
{
    if (k < 0 || k >= d.stakeCount())
        return;
    // Resets the values of the record and takes the present grid row as its mark. The stored
    // section rows are left as they are; setUp and AddNewStakes assign blank ones afterwards.
    TTDTN& s = d.ListTDTN[size_t(k)];
    s.lt = s.Hi = s.Hdt = 0;
    s.setBK(0);
    s.setLN(0);
    s.setOff(0);
    s.setdHH(0);
    // Angles are in radians, so a new stake starts with a straight angle of 180 degrees, not with
    // 0.
    s.setGocc(M_PI);
    s.Ten.clear();
    s.Desp.clear();
    s.setDi(QString());
    s.CheckTN = s.CheckC = s.CheckCC = false;
    s.Line = RowMark::of(d.GridTracdoc, k);
    if (s.hasDrawing()) {
        StakeDrawing& w = s.drawing();
        w.Id = w.Itim = w.TTt = w.TTp = w.Tsst = w.Tssp = w.Idk = 0;
        w.Dh = w.Mss = w.ht = w.Hp = w.X0 = w.Y0 = w.X1 = w.y1 = w.Xght = w.Yght = w.Xghp = w.Yghp = 0;
    }
}

namespace {

// Empties the data rows; a cell already empty is left alone, so clearing a
// clear grid (every new stake does it) costs no writes.
void clearSectionGrid(GridModel& g)
{
    // Starts at row 1 so that the headings stay. Each row is first only looked at and written
    // after the walk, so no cell view is in use while the row changes.
    for (int r = 1; r < g.rowCount(); ++r) {
        bool filled = false;
        g.forEachStoredCell(r, [&](int, QStringView t) { filled = filled || !t.isEmpty(); });
        if (filled)
            for (int c = 0; c < g.columnCount(); ++c)
                if (!g.cellView(c, r).isEmpty())
                    g.setCell(c, r, QString());
    }
}

// The stored rows of a section grid just cleared: its headings, then one
// blank row per grid row. The list is shared by every stake set up from it
// until one of them stores a row of its own, so a read of thousands of
// stakes holds one such list per grid, not one per stake.
StoredRows clearedRowsOf(const GridModel& g)
{
    // The grid must have been cleared before: its data rows are only counted, not read. Index r in
    // the list is grid row r, with the headings at 0. A grid without rows gives an empty list.
    StoredRows rows;
    if (g.rowCount() <= 0)
        return rows;
    rows.reserve(g.rowCount());
    rows.push_back(g.rowCells(0));
    const CellRow blank(g.columnCount(), QString());
    while (rows.size() < g.rowCount())
        rows.push_back(blank);
    return rows;
}

// Resets record k, empties the four section grids and gives the stake their blank rows. The index
// is used unchecked, so callers test or clamp it first. With a ClearedRows the blank lists are
// taken from there instead of being built for each stake.
void setUp(ProfileDocument& d, int k, ClearedRows* cleared = nullptr)
{
    GetNew(d, k);
    GridModel* grids[] = {&d.TNTGrid, &d.TNPGrid, &d.TNTCGrid, &d.TNPCGrid};
    StoredRows rows[4];
    for (int i = 0; i < 4; ++i) {
        GridModel& g = *grids[i];
        clearSectionGrid(g);
        if (!cleared) {
            rows[i] = clearedRowsOf(g);
            continue;
        }
        int* size = cleared->size[i];
        // A kept list fits only a grid of the same size and headings. When a layout change takes a
        // grid from 5 to 7 columns, the blank rows would be too short, so the list is built again
        // and its key renewed.
        if (size[0] != g.rowCount() || size[1] != g.columnCount() || cleared->heading[i] != g.rowCells(0)) {
            cleared->rows[i] = clearedRowsOf(g);
            cleared->heading[i] = g.rowCells(0);
            size[0] = g.rowCount(), size[1] = g.columnCount();
        }
        rows[i] = cleared->rows[i];
    }
    TTDTN& s = d.ListTDTN[size_t(k)];
    s.LIT = rows[0];
    s.LIP = rows[1];
    s.LITC = rows[2];
    s.LIPC = rows[3];
    s.resetCursors();
}

const QStringList& numericHeaders()
{
    // The order is binding: headingKind adds a heading's index here to kLtColumn, so it must
    // follow the HeadingKind values from kLtColumn to kdHColumn.
    static const QStringList h{QStringLiteral("Lý trình"), QStringLiteral("Độ cao"), QStringLiteral("Góc đỉnh cong"),
                               QStringLiteral("Bán kính"), QStringLiteral("Đoạn nối"), QStringLiteral("Dịch tim"),
                               QStringLiteral("± Độ cao")};
    return h;
}

} // namespace

// Setting up the new stake empties the section grids on screen, so rows typed there for another
// stake must be stored with StoreSectionGrid first.
void AddNew(ProfileDocument& d)
{
    d.ListTDTN.emplace_back();
    setUp(d, d.stakeCount() - 1);
}

// For loops that add many stakes: passing the same ClearedRows to each call lets them all share
// one set of blank lists.
void AddNew(ProfileDocument& d, ClearedRows& cleared)
{
    d.ListTDTN.emplace_back();
    setUp(d, d.stakeCount() - 1, &cleared);
}

// Puts record k back to the state of a new stake in its old place in the list. Unlike GetNew
// alone, it also blanks the stored section rows and drops the section and drawing data.
void RenewStake(ProfileDocument& d, int k)
{
    if (k < 0 || k >= d.stakeCount())
        return;
    setUp(d, k);
    d.ListTDTN[size_t(k)].dropSection();
    d.ListTDTN[size_t(k)].dropDrawing();
}

void RenewStake(ProfileDocument& d, int k, ClearedRows& cleared)
{
    if (k < 0 || k >= d.stakeCount())
        return;
    setUp(d, k, &cleared);
    d.ListTDTN[size_t(k)].dropSection();
    d.ListTDTN[size_t(k)].dropDrawing();
}

// A count of 0 or less does nothing, so callers can pass the difference between grid rows and
// stakes without testing it. When stakes are added, the section grids are emptied as well.
void AddNewStakes(ProfileDocument& d, int count)
{
    if (count <= 0)
        return;
    for (GridModel* g : {&d.TNTGrid, &d.TNPGrid, &d.TNTCGrid, &d.TNPCGrid})
        clearSectionGrid(*g);
    const StoredRows lit = clearedRowsOf(d.TNTGrid), lip = clearedRowsOf(d.TNPGrid),
                     litc = clearedRowsOf(d.TNTCGrid), lipc = clearedRowsOf(d.TNPCGrid);
    const size_t need = d.ListTDTN.size() + size_t(count);
    // Reserving just what is needed would move the whole list on each call when stakes come one at
    // a time. At least doubling avoids that: with capacity 100 and 101 needed, 200 is reserved.
    if (need > d.ListTDTN.capacity())
        d.ListTDTN.reserve(std::max(need, 2 * d.ListTDTN.capacity()));
    for (int i = 0; i < count; ++i) {
        d.ListTDTN.emplace_back();
        const int k = d.stakeCount() - 1;
        GetNew(d, k);
        TTDTN& s = d.ListTDTN[size_t(k)];
        s.LIT = lit;
        s.LIP = lip;
        s.LITC = litc;
        s.LIPC = lipc;
    }
}

// Inserts the record only; the grid row is the caller's part. An index past the end appends.
// Records from k on move up by one, and a reference into ListTDTN held across the call is no
// longer valid.
void InsertTN(ProfileDocument& d, int k)
{
    k = std::clamp(k, 0, d.stakeCount());
    d.ListTDTN.insert(d.ListTDTN.begin() + k, TTDTN());
    setUp(d, k);
}

// Expects the grid to have its new rows already and brings the records after it. With 10 rows and
// 10 records, two rows inserted at 4 move the old records 4 to 9 to 6 to 11. The heading row is
// not accepted as a place.
void StakeRowsInserted(ProfileDocument& d, int at, int count)
{
    GridModel& g = d.GridTracdoc;
    if (at <= 0 || count <= 0)
        return;
    // Rows below the list's end are stakes still to be made: none moves.
    if (at < d.stakeCount())
        for (int i = 0; i < count; ++i)
            InsertTN(d, at);
    AddNewStakes(d, g.rowCount() - d.stakeCount());
    for (int r = at; r < at + count && r < g.rowCount(); ++r) {
        AddCheck(g, d.ColV, r, false);
        AddCheck(g, d.ColC, r, false);
        if (g.columnCount() == 14)
            AddCheck(g, kColCat, r, false);
        // The mark is taken after the boxes are in, so it describes the finished row and
        // TakeGridRows does not read it again as changed.
        d.ListTDTN[size_t(r)].Line = RowMark::of(g, r);
    }
    d.Modified = true;
}

// Drops the records of rows that the grid has already removed. A count reaching past the end is
// cut: with 5 records, first = 3 and count = 9 take records 3 and 4. The heading's record is never
// taken.
void StakeRowsRemoved(ProfileDocument& d, int first, int count)
{
    if (first <= 0 || count <= 0 || first >= d.stakeCount())
        return;
    const int last = std::min(d.stakeCount(), first + count);
    // Kept for an undo, as far back as the grid's own undo reaches.
    ProfileDocument::TakenStakes taken;
    taken.at = first;
    // The records are moved out, which leaves emptied ones in the list until the erase below;
    // nothing may read that range in between.
    taken.stakes.assign(std::make_move_iterator(d.ListTDTN.begin() + first), std::make_move_iterator(d.ListTDTN.begin() + last));
    d.takenStakes.push_back(std::move(taken));
    // Newest removals stand at the back, where StakeRowsReplayed looks, so the surplus is taken
    // from the front. At least one is kept, even with an undo level of 0.
    const size_t keep = size_t(std::max(1, d.GridTracdoc.maxUndoLevel()));
    if (d.takenStakes.size() > keep)
        d.takenStakes.erase(d.takenStakes.begin(), d.takenStakes.end() - ptrdiff_t(keep));
    d.ListTDTN.erase(d.ListTDTN.begin() + first, d.ListTDTN.begin() + last);
    // The list never gets shorter than the grid: a row always has its stake.
    AddNewStakes(d, d.GridTracdoc.rowCount() - d.stakeCount());
    d.Modified = true;
}

// Reads the rows from top to bottom, both included, into their records again. The heading row is
// skipped, and bottom may lie past the grid's end.
void StakeRowsChanged(ProfileDocument& d, int top, int bottom)
{
    GridModel& g = d.GridTracdoc;
    AddNewStakes(d, g.rowCount() - d.stakeCount());
    for (int k = std::max(1, top); k <= bottom && k < g.rowCount(); ++k) {
        TTDTN& s = d.ListTDTN[size_t(k)];
        // A cleared cell clears its value: the row is read as a new one.
        const StoredRows lit = s.LIT, lip = s.LIP, litc = s.LITC, lipc = s.LIPC;
        GetNew(d, k);
        s.LIT = lit;
        s.LIP = lip;
        s.LITC = litc;
        s.LIPC = lipc;
        GetRowValues(d, k);
        // The boxes are read after the cells, so a box in the row has the last word over what
        // reading the description left in CheckC.
        bool on = false;
        if (g.getCheckBoxState(d.ColV, k, &on))
            s.CheckTN = on;
        if (g.getCheckBoxState(d.ColC, k, &on))
            s.CheckC = on;
        // Has to come last, since reading can rewrite the row: with LTDD at 1000, a typed 50
        // becomes 1050. A mark taken earlier would differ from the row, and TakeGridRows would
        // read 1050 as a new entry and add 1000 once more.
        s.Line = RowMark::of(g, k);
    }
    d.Modified = true;
}

// Brings the records after an undo or redo that has already put rows into the grid or taken them
// out. Rows put back get their former records when the latest removal fits in place, count and
// names; otherwise new records are made and read from the rows.
void StakeRowsReplayed(ProfileDocument& d, int at, int count, bool inserted)
{
    GridModel& g = d.GridTracdoc;
    if (at <= 0 || count <= 0)
        return;
    if (!inserted) {
        StakeRowsRemoved(d, at, count);
        return;
    }
    at = std::min(at, d.stakeCount());
    bool back = false;
    if (!d.takenStakes.empty()) {
        const ProfileDocument::TakenStakes& t = d.takenStakes.back();
        back = t.at == at && int(t.stakes.size()) == count;
        // the same stakes: their names in the rows put back
        for (int i = 0; back && i < count; ++i)
            back = t.stakes[size_t(i)].Ten.trimmed() == g.cell(kColTen, at + i).trimmed();
    }
    if (back) {
        // Taken out before pop_back, which destroys the entry the stakes live in.
        std::vector<TTDTN> stakes = std::move(d.takenStakes.back().stakes);
        d.takenStakes.pop_back();
        d.ListTDTN.insert(d.ListTDTN.begin() + at, std::make_move_iterator(stakes.begin()), std::make_move_iterator(stakes.end()));
        // The records come back with their values, so the rows are only marked as read, not read
        // again.
        for (int k = at; k < at + count; ++k)
            d.ListTDTN[size_t(k)].Line = RowMark::of(g, k);
    } else {
        // Without the former records, only what the profile row holds can be recovered; the
        // section rows of these stakes start blank.
        for (int i = 0; i < count; ++i)
            InsertTN(d, at);
        AddNewStakes(d, g.rowCount() - d.stakeCount());
        StakeRowsChanged(d, at, at + count - 1);
    }
    AddNewStakes(d, g.rowCount() - d.stakeCount());
    d.Modified = true;
}

// Declares the rows as they stand to be read, without reading them. From then on TakeGridRows
// picks up just the rows that change afterwards.
void MarkRowsRead(ProfileDocument& d)
{
    const GridModel& g = d.GridTracdoc;
    for (int k = 1; k < g.rowCount() && k < d.stakeCount(); ++k)
        d.ListTDTN[size_t(k)].Line = RowMark::of(g, k);
}

// Catches up with rows whose text changed without a StakeRows call, by comparing each row with its
// record's mark. Unchanged rows cost one comparison and are not parsed.
void TakeGridRows(ProfileDocument& d)
{
    GridModel& g = d.GridTracdoc;
    AddNewStakes(d, g.rowCount() - d.stakeCount());
    // StakeRowsChanged sets Modified for each row it reads. Catching up with the grid is no edit
    // of its own, so the former state is put back at the end.
    const bool modified = d.Modified;
    for (int k = 1; k < g.rowCount(); ++k) {
        // This reference stays valid across StakeRowsChanged: the list was brought to the grid's
        // length above, so that call adds nothing and the list does not move.
        TTDTN& s = d.ListTDTN[size_t(k)];
        if (s.Line.matches(g, k))
            continue;
        // A flag the row shows no box for stays as the record has it.
        const bool tn = s.CheckTN, c = s.CheckC;
        StakeRowsChanged(d, k, k);
        bool on = false;
        if (!g.getCheckBoxState(d.ColV, k, &on))
            s.CheckTN = tn;
        if (!g.getCheckBoxState(d.ColC, k, &on))
            s.CheckC = c;
    }
    d.Modified = modified;
}

// Lists rows that have a distance or a height but no name. A row where all three are blank counts
// as unused and is left out; a cell of spaces counts as blank.
QList<int> UnnamedStakeRows(const ProfileDocument& d)
{
    const GridModel& g = d.GridTracdoc;
    QList<int> rows;
    for (int k = 1; k < g.rowCount(); ++k)
        if (g.cell(kColTen, k).trimmed().isEmpty()
            && (!g.cell(kColLt, k).trimmed().isEmpty() || !g.cell(kColH, k).trimmed().isEmpty()))
            rows.append(k);
    return rows;
}

// The grid must be showing stake k, for whatever it holds replaces the rows of that stake. The
// headings go in at index 0, so index r is grid row r, as ShowStake expects.
void StoreSectionGrid(ProfileDocument& d, int k, bool left, bool measured)
{
    if (k <= 0 || k >= d.stakeCount())
        return;
    const GridModel& g = d.sideGrid(left, measured);
    StoredRows& rows = ProfileDocument::storedRows(d.ListTDTN[size_t(k)], left, measured);
    rows.clear();
    rows.reserve(std::max(1, g.rowCount()));
    rows.push_back(g.rowCells(0));
    for (int r = 1; r < g.rowCount(); ++r)
        rows.push_back(RowOf(g, r));
    d.Modified = true;
}

namespace {

// What a profile column holds, by its heading.
enum HeadingKind { kOtherColumn, kLtColumn, kHColumn, kGocColumn, kBKColumn, kLNColumn, kOffColumn, kdHColumn,
                   kTenColumn, kDespColumn, kDiColumn };

// A numeric heading gets its kind by position: "Bán kính" has index 3 in numericHeaders, and
// kLtColumn + 3 is kBKColumn. The text must match exactly; an unknown heading becomes
// kOtherColumn, which GetValues passes over.
int headingKind(const QString& header)
{
    const qsizetype n = numericHeaders().indexOf(header);
    if (n >= 0)
        return kLtColumn + int(n);
    if (header == QStringLiteral("Tên cọc"))
        return kTenColumn;
    if (header == QStringLiteral("Mô tả"))
        return kDespColumn;
    if (header == QStringLiteral("Tên đỉnh"))
        return kDiColumn;
    return kOtherColumn;
}

} // namespace

// Works out the kind of each column once, so that reading many rows need not compare heading texts
// for each cell. The result has to be made again when a heading or the column layout changes.
StakeHeadings HeadingsOf(const GridModel& g)
{
    StakeHeadings h;
    h.kinds.reserve(size_t(g.columnCount()));
    for (int c = 0; c < g.columnCount(); ++c)
        h.kinds.push_back(headingKind(g.cell(c, 0).trimmed()));
    h.culvert = FindGridColumn(g, u"Vẽ TD cống");
    return h;
}

// Looks through all headings to read a single cell; a loop should take HeadingsOf once and call
// the other form.
void GetValues(ProfileDocument& d, int col, int k)
{
    if (k <= 0 || k >= d.stakeCount() || k >= d.GridTracdoc.rowCount())
        return;
    GetValues(d, col, k, HeadingsOf(d.GridTracdoc));
}

// Reads one cell into record k. A cell that is no number leaves the field as it was, which is why
// StakeRowsChanged resets the record first. The grid can change too: a distance may be rewritten
// as a running one, and a description sets the culvert box.
void GetValues(ProfileDocument& d, int col, int k, const StakeHeadings& headings)
{
    if (k <= 0 || k >= d.stakeCount() || k >= d.GridTracdoc.rowCount())
        return;
    const int kind = col >= 0 && col < int(headings.kinds.size()) ? headings.kinds[size_t(col)] : kOtherColumn;
    if (kind == kOtherColumn)
        return;
    GridModel& g = d.GridTracdoc;
    TTDTN& s = d.ListTDTN[size_t(k)];
    if (kind >= kLtColumn && kind <= kdHColumn) {
        // A number is read in place; the view is done with before any write.
        const QStringView cell = g.cellView(col, k);
        bool ok = false;
        const double v = NumberOf(cell.trimmed(), &ok);
        if (ok) {
            switch (kind) {
            case kLtColumn:
                // RadioGNLT tells how distances are typed: 1 counts them from LTDD, 0 from the row
                // above, and any other value takes them as running already. In the first two cases
                // the number in row 1 becomes LTDD.
                switch (d.settings.RadioGNLT) {
                case 1:
                    if (k == 1)
                        d.LTDD = v;
                    else {
                        s.lt = v + d.LTDD;
                        g.setCell(col, k, platform::formatShortest(s.lt));
                    }
                    break;
                case 0:
                    if (k == 1)
                        d.LTDD = v;
                    else {
                        bool up = false;
                        // Uses the text of the row above, which already holds its running distance
                        // once read, so rows must be read from the top down: 1000, 20 and 30
                        // become 1000, 1020 and 1050. If that cell is no number, this distance
                        // stays as it is.
                        const double u = NumberOf(g.cellView(col, k - 1).trimmed(), &up);
                        if (up) {
                            s.lt = v + u;
                            g.setCell(col, k, platform::formatShortest(s.lt));
                        }
                    }
                    break;
                default: s.lt = v;
                }
                break;
            case kHColumn: s.Hi = s.Hdt = v; break;
            // The cell packs degrees, minutes and seconds into one number, so v only proves that
            // it is a number and GetGocc splits the text itself.
            case kGocColumn: s.setGocc(GetGocc(cell)); break;
            case kBKColumn: s.setBK(v); break;
            case kLNColumn: s.setLN(v); break;
            case kOffColumn: s.setOff(v); break;
            default: s.setdHH(v);
            }
        }
    } else if (kind == kTenColumn) {
        s.Ten = g.cellView(col, k).trimmed().toString();
    } else if (kind == kDespColumn) {
        s.Desp = g.cell(col, k);
        // Each reading of the description sets the box anew, off as well as on.
        if (headings.culvert > 0)
            SetCheckCong(d, headings.culvert, s.Desp, k);
    } else if (kind == kDiColumn) {
        s.setDi(g.cell(col, k));
    }
}

void GetRowValues(ProfileDocument& d, int k)
{
    if (k <= 0 || k >= d.stakeCount() || k >= d.GridTracdoc.rowCount())
        return;
    GetRowValues(d, k, HeadingsOf(d.GridTracdoc));
}

// Starts at column 1, past the row numbers, and reads from left to right.
void GetRowValues(ProfileDocument& d, int k, const StakeHeadings& headings)
{
    for (int c = 1; c < d.GridTracdoc.columnCount(); ++c)
        GetValues(d, c, k, headings);
}

// Turns a packed angle into radians. Text that is no number gives 0 without a fault. A part that
// is too large is reported in fault, the seconds first, but the angle is still worked out and
// returned.
double GetGocc(QStringView text, QString* fault)
{
    if (fault)
        fault->clear();
    const QString t = text.trimmed().toString();
    if (!IsNumber(t))
        return 0;
    const PackedDigits p = SplitPackedDigits(t);
    double S = p.S;
    double M = p.M;
    double D = p.D;
    if (fault) {
        // Parts the packed text cannot hold: the exact carries below are the
        // only ones the format knows, anything else is a typing fault.
        if (S > 60)
            *fault = QStringLiteral("Góc nhập vào phần giây = %1 (≥ 60 giây)").arg(platform::formatShortest(S));
        else if (M > 60)
            *fault = QStringLiteral("Góc nhập vào phần phút = %1 (≥ 60 phút)").arg(platform::formatShortest(M));
        else if (D > 360)
            *fault = QStringLiteral("Góc nhập vào phần độ = %1 (≥ 360 độ)").arg(platform::formatShortest(D));
    }
    // Seconds carry before minutes because the minute gained may itself complete a degree: 89, 59
    // and 60 become 89, 60 and 0, then 90, 0 and 0, which returns half of pi.
    if (S == 60) {
        S = 0;
        ++M;
    }
    if (M == 60) {
        M = 0;
        ++D;
    }
    if (D == 360)
        D = 0;
    const double r = (D + M / 60.0 + S / 3600.0) * M_PI / 180.0;
    // The sign is taken from the text and not from the degrees, so an angle of 0 degrees and some
    // minutes can be negative too.
    return t.startsWith(QLatin1Char('-')) ? -r : r;
}

// Three signs of a culvert are tried: a percent sign anywhere, a first column CONG followed by
// TRON, HOP or BAN in either letter case, or a whole text equal to one of the listed words, letter
// for letter.
bool DescriptionMeansCulvert(const QString& text)
{
    const QString s = text.trimmed();
    if (s.contains(QLatin1Char('%')))
        return true;
    // Only the first two columns count: a long text is cut after the first
    // character of its third, which leaves them and the question whether
    // there are two exactly as they are (the columns of a description of a
    // million words are never laid out).
    QStringView head = s;
    if (s.size() > 256) {
        int runs = 0;
        bool inRun = false;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const bool in = IsColumnChar(s[i].unicode(), ColumnRule::Normal);
            if (in && !inRun && ++runs == 3) {
                head = QStringView(s).left(i + 1);
                break;
            }
            inRun = in;
        }
    }
    if (ColumnCount(head) > 1) {
        const QString a = GetStrColumn(head, 1).toUpper();
        const QString b = GetStrColumn(head, 2).toUpper();
        if (a == QLatin1String("CONG") && (b == QLatin1String("TRON") || b == QLatin1String("HOP") || b == QLatin1String("BAN")))
            return true;
    }
    static const QStringList words{QStringLiteral("CỐNG"), QStringLiteral("Cống"), QStringLiteral("cống"),
                                   QStringLiteral("Cèng"), QStringLiteral("cèng"), QStringLiteral("CèNG")};
    return words.contains(s);
}

// Sets the box and the record's CheckC together so that they agree. A row that has no record gets
// the box alone.
void SetCheckCong(ProfileDocument& d, int col, const QString& text, int row)
{
    const bool on = DescriptionMeansCulvert(text);
    d.GridTracdoc.addCheckBox(col, row, on);
    d.GridTracdoc.setCheckBoxState(col, row, on);
    if (row > 0 && row < d.stakeCount())
        d.ListTDTN[size_t(row)].CheckC = on;
}

void AddCheck(GridModel& g, int col, int row, bool state)
{
    g.addCheckBox(col, row, state);
    g.setCheckBoxState(col, row, state);
}

void AddCheckALL(GridModel& g, int col, bool state)
{
    for (int r = 1; r < g.rowCount(); ++r)
        AddCheck(g, col, r, state);
}

// Turns the records' CheckTN flags into boxes, for rows that have both a grid row and a record.
void SetCheckALL_TN(ProfileDocument& d, int col)
{
    const int n = std::min(d.GridTracdoc.rowCount(), d.stakeCount());
    for (int r = 1; r < n; ++r)
        AddCheck(d.GridTracdoc, col, r, d.ListTDTN[size_t(r)].CheckTN);
}

// Clears the boxes only. CheckTN stays in the records, so SetCheckALL_TN can show the same marks
// again.
void RemoveCheckAll_TN(ProfileDocument& d, int col)
{
    for (int r = 1; r < d.GridTracdoc.rowCount(); ++r)
        AddCheck(d.GridTracdoc, col, r, false);
}

// Writes only when the box is missing or off. The record's CheckTN is not touched;
// MarkCrossSection sets both.
void SetCheckVeTN(ProfileDocument& d, int col, int row)
{
    bool on = false;
    if (!d.GridTracdoc.getCheckBoxState(col, row, &on) || !on)
        AddCheck(d.GridTracdoc, col, row, true);
}

void MarkCrossSection(ProfileDocument& d, int k)
{
    if (k <= 0 || k >= d.stakeCount())
        return;
    d.ListTDTN[size_t(k)].CheckTN = true;
    // ColV is 0 while the grid has no such column; the mark is then kept in the record alone.
    if (d.ColV > 0) {
        AddCheck(d.GridTracdoc, d.ColV, k, true);
        d.HeaderVeTN = true;
    }
}

// ---- Headings

void ShowTD(ProfileDocument& d)
{
    const QStringList& h = profileHeadings();
    GridModel& g = d.GridTracdoc;
    if (g.columnCount() < 14)
        g.setColumnCount(14);
    for (int c = 0; c < h.size(); ++c)
        g.setCell(c, 0, h[c]);
    for (int r = 1; r < g.rowCount(); ++r) {
        // A box already there keeps its state, so the headings can be shown again on a filled grid
        // without losing ticks.
        if (!g.hasCheckBox(kColVeTN, r))
            AddCheck(g, kColVeTN, r, false);
        if (!g.hasCheckBox(kColCong, r))
            AddCheck(g, kColCong, r, false);
        if (d.settings.sCheckBox5 && !g.hasCheckBox(kColCat, r))
            AddCheck(g, kColCat, r, false);
    }
    // The headings were just written, each in its own column, so the two
    // columns are where they were put; a grid without its heading row has
    // neither.
    const bool headed = g.rowCount() > 0;
    d.ColV = headed ? int(kColVeTN) : 0;
    d.ColC = headed ? int(kColCong) : 0;
}

// The index runs from 0 to 5, and any other value gets the headings of 1. ShowTNCC takes the
// grid's width from the length of the list: 7 columns for 2 and 5, 6 for 3, and 5 for the others.
QStringList MeasuredHeadings(int i)
{
    // Made once: every new document and every read heads both measured grids.
    static const std::array<QStringList, 6> headings{
        QStringList{"TT", "K/Cách lẻ", "C/Cao lẻ", "Mô tả", "Mã tính"},
        QStringList{"TT", "K/Cách dồn", "C/Cao dồn", "Mô tả", "Mã tính"},
        QStringList{"TT", "K/Cách dồn", "Số đọc mia", "Góc đứng", "Cao máy", "Mô tả", "Mã tính"},
        QStringList{"TT", "K/Cách lẻ", "Số đọc mia", "Cao máy", "Mô tả", "Mã tính"},
        QStringList{"TT", "K/Cách dồn", "C/Cao lẻ", "Mô tả", "Mã tính"},
        QStringList{"TT", "K/Cách dồn", "C/Cao dồn", "Cao gương", "Cao máy", "Mô tả", "Mã tính"}};
    return i >= 0 && i < int(headings.size()) ? headings[size_t(i)] : headings[1];
}

// Must keep the order of MeasuredHeadings, since sComboBox1 selects from both lists.
QStringList MeasuredLayoutNames()
{
    return {QStringLiteral("K/C lẻ, chênh cao lẻ"), QStringLiteral("K/C dồn, chênh cao dồn"),
            QStringLiteral("K/C dồn, số đọc mia"), QStringLiteral("K/C lẻ, số đọc mia"),
            QStringLiteral("K/C dồn, chênh cao lẻ"), QStringLiteral("K/C dồn, C/C dồn (c.g # c.m)")};
}

QStringList MeasuredLayoutMenuCaptions()
{
    QStringList out;
    const QStringList n = MeasuredLayoutNames();
    // The last name ends in a bracket of its own, so its caption is written out; the pattern would
    // put a second one after it.
    for (int i = 0; i < n.size(); ++i)
        out.append(i == 5 ? QStringLiteral("Định dạng trắc ngang (K/C dồn, C/C dồn (c.g # c.m)")
                          : QStringLiteral("Định dạng trắc ngang (%1)").arg(n[i]));
    return out;
}

QString HeightLayoutMenuCaption(int kind)
{
    return kind == 1 ? QStringLiteral("Định dạng trắc ngang độ cao (Khoảng cách dồn)")
                     : QStringLiteral("Định dạng trắc ngang độ cao (Khoảng cách lẻ)");
}

QString SectionKindCaption(const ProfileSettings& s)
{
    // With an index outside the six captions, value returns an empty text instead of failing.
    return s.RadioGSLTN == 1 ? MeasuredLayoutMenuCaptions().value(s.sComboBox1) : HeightLayoutMenuCaption(s.sComboBox2);
}

void ShowTNCC(ProfileDocument& d, GridModel& g)
{
    // Sets the width exactly, so going from a layout of 7 columns to one of 5 cuts the last two.
    // ShowTNDC only widens its grid.
    const QStringList h = MeasuredHeadings(d.settings.sComboBox1);
    g.setColumnCount(int(h.size()));
    for (int c = 0; c < h.size(); ++c)
        g.setCell(c, 0, h[c]);
}

void ShowTNDC(ProfileDocument& d, GridModel& g)
{
    if (g.columnCount() < 4)
        g.setColumnCount(4);
    const QStringList& h = heightHeadings(d.settings.sComboBox2);
    for (int c = 0; c < h.size(); ++c)
        g.setCell(c, 0, h[c]);
}

void ShowTN(ProfileDocument& d)
{
    // Only the pair of grids in use gets its headings; the other pair keeps what it has until the
    // setting changes and this runs again.
    if (d.settings.RadioGSLTN == 1) {
        ShowTNCC(d, d.TNTCGrid);
        ShowTNCC(d, d.TNPCGrid);
    } else {
        ShowTNDC(d, d.TNTGrid);
        ShowTNDC(d, d.TNPGrid);
    }
}

void ShowYTC(ProfileDocument& d)
{
    const QStringList& h = curveHeadings();
    GridModel& g = d.GridBYTC;
    if (g.columnCount() < 9)
        g.setColumnCount(9);
    for (int c = 0; c < h.size(); ++c)
        g.setCell(c, 0, h[c]);
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(0, r, RowNumberText(r));
}

// ---- Documents

void NewTN(ProfileDocument& d)
{
    // Emptied first so that record i, made below, belongs to grid row i. Row 0 gets a record too,
    // which keeps the indexes equal although readers start at 1.
    d.ListTDTN.clear();
    GridModel& g = d.GridTracdoc;
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c) {
            if (!g.cell(c, r).isEmpty())
                g.setCell(c, r, QString());
            if (!g.attributes(c, r).isDefault()) {
                g.removeCheckBox(c, r);
                g.setCellColor(c, r, platform::kGridWindow);
                g.removeComment(c, r);
            }
        }
    d.LTmin = d.LTmax = 0;
    // One stake per row, each set up as AddNew does; the section grids are
    // cleared once and every stake shares their blank rows.
    for (GridModel* m : {&d.TNTGrid, &d.TNPGrid, &d.TNTCGrid, &d.TNPCGrid})
        clearSectionGrid(*m);
    const StoredRows lit = clearedRowsOf(d.TNTGrid), lip = clearedRowsOf(d.TNPGrid),
                     litc = clearedRowsOf(d.TNTCGrid), lipc = clearedRowsOf(d.TNPCGrid);
    d.ListTDTN.reserve(size_t(g.rowCount()));
    for (int i = 0; i < g.rowCount(); ++i) {
        d.ListTDTN.emplace_back();
        GetNew(d, i);
        TTDTN& s = d.ListTDTN.back();
        s.LIT = lit;
        s.LIP = lip;
        s.LITC = litc;
        s.LIPC = lipc;
        if (i > 0)
            g.setCell(0, i, RowNumberText(i));
    }
    for (int r = 1; r < g.rowCount(); ++r) {
        AddCheck(g, kColCong, r, false);
        AddCheck(g, kColVeTN, r, false);
        if (d.settings.sCheckBox5)
            AddCheck(g, kColCat, r, false);
    }
    d.HeaderVeTN = false;
    d.FileName = DefaultMeasuredName(d.settings.layoutNumber());
    d.FileNameDCF = kDefaultHeightName;
    d.OwnFiles.clear();
    // Cleared only now, after the last write, since the writes above can mark the grids as
    // modified.
    for (GridModel* m : {&d.GridTracdoc, &d.TNTGrid, &d.TNPGrid, &d.TNTCGrid, &d.TNPCGrid})
        m->setModified(false);
    d.Modified = false;
    d.Icong = false;
    d.TNDCF = false;
    d.IdSave = 0;
    d.encoding = platform::TextEncoding::Legacy;
}

// Takes over the settings, FileNameDC and the number of profile rows, but no stakes and no cell
// texts.
std::unique_ptr<ProfileDocument> NewDocumentLike(const ProfileDocument& from)
{
    // The profile grid starts as its heading row: NewTN below empties every
    // other row and gives it its boxes, so boxes put there first would only
    // be taken off again. Grown afterwards, the rows are new and empty.
    auto d = std::unique_ptr<ProfileDocument>(new ProfileDocument(ProfileDocument::Unfilled{}, 1));
    // Has to precede the calls below: ShowTN picks its headings by the settings, and NewTN takes
    // the file name and the boxes from them.
    d->settings = from.settings;
    d->FileNameDC = from.FileNameDC;
    const int rows = from.GridTracdoc.rowCount();
    if (rows <= 1) {
        // Cut down to no data row, the grid's current cell moves up to the
        // heading row, as it does when a page's grid is cut; without a
        // heading row the headings are gone too.
        d->GridTracdoc.setRowCount(2);
        d->GridTracdoc.setRowCount(rows);
        ShowTD(*d);
    } else {
        d->GridTracdoc.setRowCount(rows);
    }
    // A measured layout can change the width of its grids, so this runs before NewTN builds the
    // stakes' blank rows from them.
    ShowTN(*d);
    NewTN(*d);
    return d;
}

// Makes into equal to from in size, texts, marks and current cell. The size is set first, then old
// content is cleared, and whole rows are written before the cells with marks are gone through.
void CopyGrid(GridModel& into, const GridModel& from)
{
    into.setColumnCount(from.columnCount());
    into.setRowCount(from.rowCount());
    into.clear();
    for (int r = 0; r < from.rowCount(); ++r) {
        into.setRowCells(r, from.rowCells(r));
        for (int c = 0; c < from.columnCount(); ++c) {
            const platform::CellAttributes a = from.attributes(c, r);
            if (a.isDefault())
                continue;
            if (a.checkBox)
                into.addCheckBox(c, r, false);
            // The box goes in unticked; writing the text again after it makes the cell end with
            // the source's text whatever adding the box did to it.
            into.setCell(c, r, from.cell(c, r));
            into.setCellColor(c, r, a.background);
            into.setFontColor(c, r, a.font);
            into.setComment(c, r, a.comment);
            into.setReadOnly(c, r, a.readOnly);
        }
    }
    into.setCurrentCell(from.col(), from.row());
    // The copying is not an edit to step back through, so history and modified mark are cleared
    // after the last write.
    into.clearUndoHistory();
    into.setModified(false);
}

// The grids of into are filled in place and stay the same objects, so references to them remain
// good. The stakes and ListAddC are moved out, which leaves from unfit for use as a document.
void MoveDocument(ProfileDocument& into, ProfileDocument& from)
{
    CopyGrid(into.GridTracdoc, from.GridTracdoc);
    CopyGrid(into.GridBYTC, from.GridBYTC);
    CopyGrid(into.TNTGrid, from.TNTGrid);
    CopyGrid(into.TNPGrid, from.TNPGrid);
    CopyGrid(into.TNTCGrid, from.TNTCGrid);
    CopyGrid(into.TNPCGrid, from.TNPCGrid);
    into.ListTDTN = std::move(from.ListTDTN);
    into.ListAddC = std::move(from.ListAddC);
    into.LTmin = from.LTmin;
    into.LTmax = from.LTmax;
    into.LTDD = from.LTDD;
    into.settings = from.settings;
    into.ColV = from.ColV;
    into.ColC = from.ColC;
    into.HeaderVeTN = from.HeaderVeTN;
    into.FileName = from.FileName;
    into.FileNameDCF = from.FileNameDCF;
    into.FileNameDC = from.FileNameDC;
    into.OwnFiles = from.OwnFiles;
    into.TNDCF = from.TNDCF;
    into.Modified = from.Modified;
    into.Icong = from.Icong;
    into.IdSave = from.IdSave;
    into.encoding = from.encoding;
}

// Writes the stake's stored rows into the pair of section grids in use, replacing what they show.
// A grid grows when the stake has more rows but is not cut for one with fewer; the rows left over
// are blank.
void ShowStake(ProfileDocument& d, int k)
{
    if (k <= 0 || k >= d.stakeCount())
        return;
    TTDTN& s = d.ListTDTN[size_t(k)];
    const bool measured = d.settings.RadioGSLTN == 1;
    for (bool left : {true, false}) {
        GridModel& g = d.sideGrid(left, measured);
        const StoredRows& rows = ProfileDocument::storedRows(s, left, measured);
        clearSectionGrid(g);
        // Only a marked cell is unmarked: giving a plain cell its own colour
        // again would make and drop its marks for nothing, on every row.
        for (int r = 1; r < g.rowCount(); ++r)
            if (!g.attributes(1, r).isDefault()) {
                g.setCellColor(1, r, platform::kGridWindow);
                g.removeComment(1, r);
            }
        // A stake without stored rows leaves the grid blank, with no fault marks and the current
        // cell where it was.
        if (rows.empty())
            continue;
        if (int(rows.size()) > g.rowCount())
            g.setRowCount(int(rows.size()));
        // Index 0 holds the stored headings and is passed over, so the grid keeps its own. PutRow
        // cuts or pads rows that were stored at another width.
        for (int r = 1; r < int(rows.size()); ++r) {
            CellRow row = rows[size_t(r)];
            PutRow(g, r, row);
        }
        const SectionState& st = std::as_const(s).section();
        const QStringList& faults = left ? st.LoiT : st.LoiP;
        // Faults are indexed by grid row. Their marks go to column 1, the column cleaned of marks
        // above, so those of the stake shown before do not stay.
        for (int r = 1; r < faults.size() && r < g.rowCount(); ++r)
            if (!faults[r].isEmpty()) {
                g.setComment(1, r, faults[r]);
                g.setCellColor(1, r, platform::kGridRed);
            }
        const int row = measured ? (left ? st.RowTC : st.RowPC) : (left ? st.RowT : st.RowP);
        const int col = measured ? (left ? st.ColTC : st.ColPC) : (left ? st.ColT : st.ColP);
        // The remembered cell can lie outside the grid, for instance after a change to a narrower
        // layout. Column and row fall back to 1 separately.
        g.setCurrentCell(col < g.columnCount() ? col : 1, row < g.rowCount() ? row : 1);
    }
}

void LoadGrid(ProfileDocument& d)
{
    d.GridTracdoc.setCurrentCell(std::max(1, d.GridTracdoc.col()), 1);
    ShowStake(d, 1);
}

QString CurrentDocumentName(const ProfileDocument& d)
{
    return d.settings.RadioGSLTN == 0 ? d.FileNameDCF : d.FileName;
}

// ---- Text helpers

QStringList OwnFields(QStringView line)
{
    // Blank fields go only from the end, and only in a tabbed line: a, blank, b, blank gives a,
    // blank, b. The blank in the middle stays so that b keeps its position.
    QStringList f = SplitFields(line);
    if (line.contains(QLatin1Char('\t')))
        while (!f.isEmpty() && f.back().trimmed().isEmpty())
            f.removeLast();
    return f;
}

QStringList CurveFields(QStringView line)
{
    QStringList f = OwnFields(line);
    if (line.contains(QLatin1Char('\t')))
        SplitPackedCurveAngle(f);
    return f;
}

namespace {

// OwnFields drops the blank fields at the end of a tabbed line: how many it
// keeps (-1 for a line without tabs, which keeps them all).
int KeptFieldCount(QStringView line)
{
    int kept = -1;
    if (line.contains(QLatin1Char('\t'))) {
        // Each field that is not blank moves the count past itself, so the last one decides: a,
        // blank, b, blank gives 3, and a line of blanks gives 0.
        kept = 0;
        ForEachSplitField(line, [&](int i, QStringView v) {
            if (!v.trimmed().isEmpty())
                kept = i + 1;
        });
    }
    return kept;
}

} // namespace

// Gives the fields of OwnFields, but joins those from k on into one text, so a very long line
// makes at most k + 1 entries. Six fields a to f with k = 4 give a, b, c, d and then e and f with
// a tab between.
QStringList OwnFieldsUpTo(QStringView line, int k)
{
    const int kept = KeptFieldCount(line);
    QStringList f;
    QString rest;
    bool anyRest = false;
    ForEachSplitField(line, [&](int i, QStringView v) {
        if (kept >= 0 && i >= kept)
            return;
        if (i < k) {
            f.append(v.toString());
            return;
        }
        // A flag is needed because the first joined field may be empty; testing the text would
        // lose the tab after it.
        if (anyRest)
            rest += QLatin1Char('\t');
        rest += v;
        anyRest = true;
    });
    if (anyRest)
        f.append(rest);
    return f;
}

QStringList OwnFieldsFirst(QStringView line, int k)
{
    const int kept = KeptFieldCount(line);
    // A count of -1 means that no field was dropped, so k alone sets the limit.
    const int n = kept >= 0 ? std::min(k, kept) : k;
    QStringList f;
    ForEachSplitField(line, [&](int i, QStringView v) {
        if (i < n)
            f.append(v.toString());
    });
    return f;
}

QStringList CurveFieldsUpTo(QStringView line, int k)
{
    // At least three fields are kept apart, since SplitPackedCurveAngle looks at the third one;
    // with k = 1 the angle would be buried in the joined rest. A split angle adds two entries, so
    // the result can be longer than k + 1.
    QStringList f = OwnFieldsUpTo(line, std::max(k, 3));
    if (line.contains(QLatin1Char('\t')))
        SplitPackedCurveAngle(f);
    return f;
}

// When the third field holds exactly three parts, they replace it: 12, 30 and 15 become the third,
// fourth and fifth fields, and later ones move up by two. Other lists stay as they are.
void SplitPackedCurveAngle(QStringList& f)
{
    if (f.size() < 3)
        return;
    const QStringList dms = SplitFields(QStringView(f[2]).trimmed());
    if (dms.size() == 3) {
        f.removeAt(2);
        // Inserting at the same place from the last part to the first leaves them in their own
        // order.
        for (int k = 2; k >= 0; --k)
            f.insert(2, dms[k]);
    }
}

// A name that splitting would return whole is written as it is. Any other gets a tab after it,
// which makes the line count as tabbed for the field readers above.
QString NameField(const QString& name)
{
    const QStringList f = SplitFields(name);
    if (f.size() == 1 && f[0] == name)
        return name;
    return name + QLatin1Char('\t');
}

QString WithoutLastStar(const QString& text)
{
    return WithoutLastStar(QString(text));
}

// Removes one star, the last, wherever it stands, then trims: "K1* a*" becomes "K1* a". The text
// is trimmed even if it has no star.
QString WithoutLastStar(QString&& text)
{
    QString t = std::move(text);
    const int i = int(t.lastIndexOf(QLatin1Char('*')));
    if (i >= 0)
        t.remove(i, 1);
    return std::move(t).trimmed();
}

// Infinite and undefined values count as no number. Failure returns 0, so a caller that must tell
// it from a real 0 has to pass ok.
double NumberOf(QStringView text, bool* ok)
{
    bool good = false;
    const double v = ParseColumnDouble(text.trimmed(), &good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good && std::isfinite(v) ? v : 0.0;
}

bool IsNumber(QStringView text)
{
    bool ok = false;
    NumberOf(text, &ok);
    return ok;
}

// An angle above pi means side P and is mirrored below it: 3.5 gives P and about 2.783. Exactly pi
// belongs to T.
void CurveSideAndAngle(double Gocc, QString* side, double* angle)
{
    if (Gocc > M_PI) {
        *side = QStringLiteral("P");
        *angle = 2 * M_PI - Gocc;
    } else {
        *side = QStringLiteral("T");
        *angle = Gocc;
    }
}

// The way back from CurveSideAndAngle: P with 2.783 gives about 3.5. An angle of pi or more is
// returned unchanged, so one already in the model's form is not mirrored twice.
double ModelAngle(const QString& side, double angle)
{
    if (side.trimmed().toUpper() == QLatin1String("P") && angle < M_PI)
        return 2 * M_PI - angle;
    return angle;
}

// Writes the fields in the order of curveHeadings without its first column, the row number. The
// angle goes out as three fields, so a reader of the line finds its parts already separate.
QString CurveLine(const TAddC& c)
{
    QString side;
    double a = 0;
    CurveSideAndAngle(c.Gocc, &side, &a);
    int D = 0, M = 0;
    double S = 0;
    RadToDms(a, &D, &M, &S);
    // An undefined value for the seconds is written as 0, so the field still holds a readable
    // number.
    if (std::isnan(S))
        S = 0;
    return QStringList{side,
                       platform::formatFixed(c.lt, 3),
                       QString::number(D),
                       QString::number(M),
                       platform::formatFixed(S, 3),
                       platform::formatFixed(c.BK, 3),
                       platform::formatFixed(c.LN, 3),
                       c.Di}
        .join(QLatin1Char('\t'));
}

} // namespace profile
