/*
 * Keeps the stake records and the three grids in step by row index: what is typed goes into a
 * record as row text, and the section grids are refilled from that text when another stake is
 * shown. The stake and curve lists are program-wide, so the grid methods, the converters and the
 * snapshots all work on the same two objects. Most methods look a record up by the stake grid's
 * row, which is why records are added before anything is stored in them. The converters for older
 * tables run in two passes: the first moves columns, places curves and refreshes the row texts,
 * and the second uses those texts to rebuild the stake grid.
 */
#include "coordinates/stake_list.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "coordinates/entry_checks.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <numbers>

namespace coordinates {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

double numberOf(const QString& text, bool* ok = nullptr) { return platform::parseDouble(text.trimmed(), ok); }

void setHeaders(GridModel& grid, const QStringList& headers)
{
    grid.setColumnCount(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c)
        grid.setCell(c, 0, headers[c]);
    // Row 1 gets its label before the numbering runs, so the numbering finds it already filled.
    if (grid.rowCount() > 1)
        grid.setCell(0, 1, QStringLiteral(" 1"));
    FillRowNumbers(grid);
}

// A blank row's text of `grid` (one CR LF per column).
QString blankRowText(const GridModel& grid) { return kCrLf.repeated(grid.columnCount()); }

// Column 0 is not looked at: a row that holds only its number counts as empty.
bool rowHasData(const GridModel& grid, int row)
{
    for (int c = 1; c < grid.columnCount(); ++c)
        if (!grid.cell(c, row).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

// Built at the first call. Assigning to the returned reference renews the contents, but a
// reference to a single record does not outlive an insertion or an erase.
TStakeList& StakeSectionList()
{
    static TStakeList list;
    return list;
}

TCurveList& StakeCurveList()
{
    static TCurveList list;
    return list;
}

// ---- Row texts

QString RowText(const GridModel& grid, int row)
{
    // Made in a string of exactly its size from one walk over the stored
    // cells for the size and one for the text: a stake list holds one of
    // these a record and an entry, with no room to spare and no copy of a
    // cell on the way.
    const int columns = grid.columnCount();
    if (columns <= 0)
        return QString();
    qsizetype chars = 0;
    grid.forEachStoredCell(row, [&](int, QStringView cell) { chars += cell.size(); });
    QString text;
    // Two more characters per column for CR LF: three columns holding "A", "" and "12.5" take 5 +
    // 6 = 11.
    text.reserve(chars + 2 * qsizetype(columns));
    int next = 0;
    grid.forEachStoredCell(row, [&](int c, QStringView cell) {
        text += cell;
        text += kCrLf;
        next = c + 1;
    });
    // Columns after the last visited cell still get their CR LF, so the text has one line per
    // column. A gap in the middle would not be filled here, so this relies on the walk visiting
    // columns from 0 without skipping.
    for (; next < columns; ++next)
        text += kCrLf;
    return text;
}

namespace {

constexpr char kTwoByteForm = char(0xFF); // never a byte of UTF-8

// The UTF-8 length of a text of whole surrogate pairs.
qsizetype utf8Size(QStringView t)
{
    // Has to count exactly what putUtf8 writes, branch for branch, because the buffer is sized
    // from this sum and putUtf8 checks no bounds.
    qsizetype n = 0;
    for (qsizetype k = 0; k < t.size(); ++k) {
        const char16_t c = t[k].unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c)) {
            n += 4;
            ++k;
        } else
            n += 3;
    }
    return n;
}

// Writes t at `out` and returns the position after the last byte, so that calls can be chained.
// Example: U+1ECD takes the last branch and becomes E1 BB 8D, the three bytes utf8Size counted for
// it.
char* putUtf8(char* out, QStringView t)
{
    for (qsizetype k = 0; k < t.size(); ++k) {
        char32_t c = t[k].unicode();
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            // Takes the low half as well, so the pair must be whole. A high half at the end of the
            // text would read past it, which is why the caller tests the cells with isValidUtf16
            // first.
            c = QChar::surrogateToUcs4(char16_t(c), t[++k].unicode());
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

StakeRowText StakeRowText::of(const GridModel& grid, int row)
{
    // Two walks over the stored cells, one for the size and one for the
    // bytes, put in place: no text of the row is made on the way.
    StakeRowText r;
    const int columns = grid.columnCount();
    if (columns <= 0)
        return r;
    qsizetype size = 0, chars = 0;
    bool whole = true;
    grid.forEachStoredCell(row, [&](int, QStringView cell) {
        whole = whole && cell.isValidUtf16();
        chars += cell.size();
        // Counting stops at the first cell with a broken pair, since utf8Size needs whole pairs.
        // `chars` goes on, because the two-byte form is sized from it.
        if (whole)
            size += utf8Size(cell);
    });
    const char16_t sep = GridModel::kCellSeparator;
    if (whole) {
        // One byte per column for the separators, on top of the cells' bytes. The array starts
        // uninitialized, so the loops below must fill it to the last byte.
        r.bytes_ = QByteArray(size + columns, Qt::Uninitialized);
        char* out = r.bytes_.data();
        int next = 0;
        grid.forEachStoredCell(row, [&](int c, QStringView cell) {
            out = putUtf8(out, cell);
            *out++ = char(sep);
            next = c + 1;
        });
        for (; next < columns; ++next)
            *out++ = char(sep);
        return r;
    }
    // The marker byte, then two bytes for each character and each separator: 5 characters in 2
    // columns take 1 + 2 * 7 = 15 bytes.
    r.bytes_ = QByteArray(1 + 2 * (chars + columns), Qt::Uninitialized);
    r.bytes_[0] = kTwoByteForm;
    char* out = r.bytes_.data() + 1;
    const auto put = [&out](QStringView t) {
        std::memcpy(out, t.utf16(), size_t(t.size()) * 2);
        out += t.size() * 2;
    };
    int next = 0;
    grid.forEachStoredCell(row, [&](int c, QStringView cell) {
        put(cell);
        put(QStringView(&sep, 1));
        next = c + 1;
    });
    for (; next < columns; ++next)
        put(QStringView(&sep, 1));
    return r;
}

QString StakeRowText::text() const
{
    QString t;
    // The marker tells the two forms apart. From 15 bytes, (15 - 1) / 2 gives back 7 characters.
    // An empty array goes the other way and yields an empty text, as RowText does for a grid
    // without columns.
    if (!bytes_.isEmpty() && bytes_[0] == kTwoByteForm)
        t = QString(reinterpret_cast<const QChar*>(bytes_.constData() + 1), (bytes_.size() - 1) / 2);
    else
        t = QString::fromUtf8(bytes_);
    // Turning every separator into CR LF restores RowText's form exactly only because no cell
    // holds the separator itself.
    return t.replace(QChar(GridModel::kCellSeparator), kCrLf);
}

QStringList RowTextCells(const QString& text)
{
    QStringList cells = text.split(kCrLf);
    // The closing CR LF leaves one empty piece after the split, and just that one is dropped, so
    // an empty last cell survives: "A", CR LF, CR LF gives "A" and "". An empty text gives no
    // cells.
    if (!cells.isEmpty() && cells.back().isEmpty())
        cells.removeLast();
    return cells;
}

void StoreEntryRow(QStringList& entries, const GridModel& grid, int j)
{
    if (entries.isEmpty())
        entries.append(RowText(grid, 0));
    // With only the header present and j = 3, blanks are added as entries 1, 2 and 3, and entry 3
    // is then overwritten below.
    while (entries.size() <= j)
        entries.append(blankRowText(grid));
    entries[j] = RowText(grid, j);
}

void EntryListPool::share(QStringList& entries)
{
    // Lists with the same hash sit next to each other in the multi-hash, so the walk ends at the
    // first other key. The full comparison is still needed, since different lists can have the
    // same hash.
    const size_t key = qHash(entries);
    for (auto it = lists_.constFind(key); it != lists_.cend() && it.key() == key; ++it)
        if (*it == entries) {
            // Qt lists share their data when assigned, so the caller's own texts are released here
            // if nothing else holds them.
            entries = *it;
            return;
        }
    lists_.insert(key, entries);
}

void SetRowText(GridModel& grid, int row, const QString& text)
{
    QStringList cells = RowTextCells(text);
    while (cells.size() < grid.columnCount())
        cells.append(QString());
    grid.setRowCells(row, cells);
}

// ---- Layouts

void SetSectionStakeColumns(GridModel& grid)
{
    using namespace stakecol;
    setHeaders(grid, {QStringLiteral("TT"), Name, Chainage, Height, Angle, Radius, Transition, Apex, Description});
}

void SetTwoSideStakeColumns(GridModel& grid)
{
    using namespace stakecol;
    setHeaders(grid, {QStringLiteral("TT"), Name, Chainage, Height, Angle, Radius, Transition, Apex, Left, Right, Description});
}

void ClearDataCells(GridModel& grid)
{
    // Only the label is handed back, which leaves the other columns of the row empty.
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setRowCells(r, {grid.cell(0, r)});
}

void ClearGrid(GridModel& grid)
{
    ClearDataCells(grid);
    grid.setModified(false);
}

// ---- The list and the grids

void TStakeGrids::NewTDO()
{
    ClearDataCells(GridTracdoc);
    ClearDataCells(TNTGrid);
    ClearDataCells(TNPGrid);
    // The list is emptied before the records are added, because AddNewStakes appends at the list's
    // end and record 0 has to stand for the header row.
    StakeSectionList() = TStakeList();
    StakeSectionList().reserve(size_t(GridTracdoc.rowCount()));
    AddNewStakes(GridTracdoc.rowCount());
    // The marks are reset last, so that none set by the clearing above is left behind.
    GridTracdoc.setModified(false);
    TNTGrid.setModified(false);
    TNPGrid.setModified(false);
}

void TStakeGrids::AddNew() { InsertTN(int(StakeSectionList().size())); }

void TStakeGrids::AddNewStakes(int count)
{
    if (count <= 0)
        return;
    TStakeList& list = StakeSectionList();
    const int first = int(list.size());
    // The first record goes through InsertTN, which empties the section grids and builds the blank
    // entries. With 3 records and count 4, this makes record 3 and the loop makes 4 to 6.
    AddNew();
    // The section grids stay empty while the records are added, so every
    // later record's entries are the first one's.
    const QStringList lit = list[size_t(first)].LIT, lip = list[size_t(first)].LIP;
    for (int i = 1; i < count; ++i) {
        list.push_back(TTDOTN{});
        RefreshStakeFromRow(first + i);
        TTDOTN& rec = list.back();
        rec.LIT = lit;
        rec.LIP = lip;
        rec.RowT = rec.ColT = rec.RowP = rec.ColP = 1;
    }
}

void TStakeGrids::InsertTN(int index)
{
    TStakeList& list = StakeSectionList();
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, TTDOTN{});
    // Name, chainage and text come from the stake-grid row that has this index now, so when
    // inserting in the middle the grid row has to be in place before the call.
    RefreshStakeFromRow(index);
    TTDOTN& rec = list[size_t(index)];
    for (GridModel* g : {&TNPGrid, &TNTGrid})
        for (int r = 1; r < g->rowCount(); ++r)
            g->setRowCells(r, {});
    // The emptied rows all read alike: a record's entries are the header and
    // one blank text per row, built once while the grid keeps its shape and
    // shared by every record made since (a record's own list is made when an
    // entry of it is stored), so a new record costs the same whatever the
    // grids held before and a long file of stakes holds one list, not one a
    // stake.
    const auto entries = [](const GridModel& g, QStringList& blank) {
        const QString head = RowText(g, 0);
        // The kept list is reused while the row count, the header text and the column count still
        // match. A blank text has two characters per column, so a size of 18 means 9 columns.
        if (blank.size() != g.rowCount() || blank.isEmpty() || blank.at(0) != head
            || (blank.size() > 1 && blank.at(1).size() != 2 * g.columnCount())) {
            blank.clear();
            blank.reserve(g.rowCount());
            blank.append(head);
            const QString text = blankRowText(g);
            for (int r = 1; r < g.rowCount(); ++r)
                blank.append(text);
        }
        return blank;
    };
    rec.LIT = entries(TNTGrid, blankLeft_);
    rec.LIP = entries(TNPGrid, blankRight_);
    rec.RowT = rec.ColT = rec.RowP = rec.ColP = 1;
}

void TStakeGrids::RemoveTN(int first, int count)
{
    TStakeList& list = StakeSectionList();
    first = std::clamp(first, 0, int(list.size()));
    // The end is held within the list: with 10 records, first 8 and count 5 remove records 8 and
    // 9. A negative count removes nothing. The grids are not touched.
    const int last = std::clamp(first + std::max(0, count), first, int(list.size()));
    list.erase(list.begin() + first, list.begin() + last);
}

// Only LT, Ten and Line are renewed; entries, cursors and computed values stay. An index outside
// the list is ignored, and a chainage that does not parse becomes 0.
void TStakeGrids::RefreshStakeFromRow(int i)
{
    TStakeList& list = StakeSectionList();
    if (i < 0 || i >= int(list.size()))
        return;
    TTDOTN& rec = list[size_t(i)];
    bool ok = false;
    const double lt = numberOf(GridTracdoc.cell(2, i), &ok);
    rec.LT = ok ? lt : 0.0;
    rec.Ten = GridTracdoc.cell(1, i);
    // The row's old text goes before its new one is made: a long row is not
    // held twice.
    rec.Line = StakeRowText();
    rec.Line = StakeRowText::of(GridTracdoc, i);
}

void TStakeGrids::FollowStakeRows()
{
    TStakeList& list = StakeSectionList();
    // Example: 5 rows and 3 records refresh 3 and add 2. With 3 rows and 5 records nothing is
    // added, no record is dropped, and the grid grows to 5 rows instead.
    const int kept = std::min(GridTracdoc.rowCount(), int(list.size()));
    for (int r = 0; r < kept; ++r)
        RefreshStakeFromRow(r);
    AddNewStakes(GridTracdoc.rowCount() - kept);
    if (GridTracdoc.rowCount() < int(list.size()))
        GridTracdoc.setRowCount(int(list.size()));
}

// Unlike AddNewStakes, this reads only the section grids' header and shape and never empties them,
// so StoreEntry and StoreAllEntries can call it while the text they are about to store is still in
// the grid.
void TStakeGrids::EnsureRecords()
{
    TStakeList& list = StakeSectionList();
    while (int(list.size()) < GridTracdoc.rowCount()) {
        TTDOTN rec;
        rec.LIT.append(RowText(TNTGrid, 0));
        rec.LIP.append(RowText(TNPGrid, 0));
        for (int r = 1; r < TNTGrid.rowCount(); ++r)
            rec.LIT.append(blankRowText(TNTGrid));
        for (int r = 1; r < TNPGrid.rowCount(); ++r)
            rec.LIP.append(blankRowText(TNPGrid));
        list.push_back(std::move(rec));
        RefreshStakeFromRow(int(list.size()) - 1);
    }
}

void TStakeGrids::StoreAllEntries(bool left)
{
    EnsureRecords();
    const int s = GridTracdoc.row();
    TStakeList& list = StakeSectionList();
    if (s < 0 || s >= int(list.size()))
        return;
    const GridModel& g = left ? TNTGrid : TNPGrid;
    // Built anew rather than updated entry by entry, so that entries of rows removed from the grid
    // disappear and the list is as long as the grid.
    QStringList entries;
    entries.reserve(g.rowCount());
    for (int r = 0; r < g.rowCount(); ++r)
        entries.append(RowText(g, r));
    (left ? list[size_t(s)].LIT : list[size_t(s)].LIP) = entries;
}

void TStakeGrids::ShowEntries(int row)
{
    // Read through a const reference, because non-const access to a Qt list makes a full copy
    // while a snapshot still shares it.
    const TStakeList& list = StakeSectionList();
    if (row < 0 || row >= int(list.size()))
        return;
    const TTDOTN& rec = list[size_t(row)];
    const auto show = [](GridModel& g, const QStringList& entries, int col, int r) {
        // A record without entries leaves the grid as it is, still showing the rows of the stake
        // before.
        if (entries.isEmpty())
            return;
        // The grid takes the list's length, header included, so entry j lands in row j. Row 0
        // itself is not rewritten.
        g.setRowCount(int(entries.size()));
        ClearDataCells(g);
        RestoreGridCursor(g, col, r);
        for (int j = 1; j < entries.size(); ++j)
            SetRowText(g, j, entries[j]);
    };
    show(TNTGrid, rec.LIT, rec.ColT, rec.RowT);
    show(TNPGrid, rec.LIP, rec.ColP, rec.RowP);
    // Filling the grids is no edit, so their marks are taken back.
    TNTGrid.setModified(false);
    TNPGrid.setModified(false);
}

void TStakeGrids::ShowFirstStake()
{
    // At least column 1, so the label column does not become current.
    const int col = std::max(1, GridTracdoc.col());
    if (GridTracdoc.rowCount() > 2)
        GridTracdoc.setCurrentCell(col, 2);
    if (GridTracdoc.rowCount() > 1) {
        GridTracdoc.setCurrentCell(col, 1);
        ShowEntries(1);
    }
}

TStakeGrids::Hints TStakeGrids::ShowStake(int oldRow, int col, int row)
{
    Hints h;
    const QString header = GridTracdoc.cell(col, 0).trimmed();
    // The hint is chosen by heading, not by column number, so it holds for whichever layout is
    // set.
    if (header == stakecol::Angle) {
        h.panel0 = QStringLiteral("Góc:(° ' \") nhập liền nhau, hoặc để trống,");
        h.panel1 = QStringLiteral("góc >180° rẽ phải, <180° rẽ trái");
    } else if (header == stakecol::Radius) {
        h.panel0 = QStringLiteral("Để Ô trống, nhận bán kính R =0");
    } else if (header == stakecol::Transition) {
        h.panel0 = QStringLiteral("Để Ô trống, nhận đoạn nối L =0");
    }
    // A move within the same row does not reload the entries, so the section grids and their
    // cursors stay as they are.
    if (row != oldRow && row >= 0 && row < int(StakeSectionList().size()))
        ShowEntries(row);
    return h;
}

QString TStakeGrids::GroupCaption(int row) const
{
    QString caption = QStringLiteral("Trắc ngang cọc: ");
    if (GridTracdoc.cell(1, 0).trimmed() == stakecol::Name && !GridTracdoc.cell(1, row).isEmpty())
        caption += GridTracdoc.cell(1, row);
    return caption;
}

bool TStakeGrids::StoreEntry(bool left, int col, int row)
{
    GridModel& g = left ? TNTGrid : TNPGrid;
    EnsureRecords();
    TStakeList& list = StakeSectionList();
    const int s = GridTracdoc.row();
    // Row 0 is refused because entry 0 holds the header text. The return value reports the grid's
    // mark even when nothing was stored.
    if (s < 0 || s >= int(list.size()) || row < 1 || row >= g.rowCount())
        return g.modified();
    // Numbered before the row is stored, since the label in column 0 is part of the entry text.
    if (g.cell(0, row).trimmed().isEmpty() && rowHasData(g, row))
        g.setCell(0, row, QString::number(row));
    TTDOTN& rec = list[size_t(s)];
    StoreEntryRow(left ? rec.LIT : rec.LIP, g, row);
    (left ? rec.ColT : rec.ColP) = col;
    (left ? rec.RowT : rec.RowP) = row;
    return g.modified();
}

bool TStakeGrids::StoreStakeRow(int row)
{
    // A row added since the last call has no record yet, and RefreshStakeFromRow would skip it.
    EnsureRecords();
    RefreshStakeFromRow(row);
    return GridTracdoc.modified();
}

// ---- Snapshots

TStakeSnapshot::TStakeSnapshot(TStakeGrids& page)
    : page_(page), stakes_(take(page.GridTracdoc)), left_(take(page.TNTGrid)), right_(take(page.TNPGrid)),
      list_(StakeSectionList()), curves_(StakeCurveList())
{
}

TStakeSnapshot::Grid TStakeSnapshot::take(const GridModel& g)
{
    Grid s;
    s.columns = g.columnCount();
    s.col = g.col();
    s.row = g.row();
    s.modified = g.modified();
    s.rows.reserve(size_t(g.rowCount()));
    for (int r = 0; r < g.rowCount(); ++r)
        s.rows.push_back(g.storedRowText(r));
    return s;
}

void TStakeSnapshot::put(const Grid& s, GridModel& g)
{
    // Sizes come first so that every row and the cursor have a place to go, and the mark comes
    // last, so that it ends as saved whatever the writes did to it.
    g.setColumnCount(s.columns);
    g.setRowCount(int(s.rows.size()));
    for (int r = 0; r < int(s.rows.size()); ++r)
        g.setStoredRowText(r, s.rows[size_t(r)]);
    g.setCurrentCell(s.col, s.row);
    g.setModified(s.modified);
}

// The saved lists are copied back, not moved, so the snapshot keeps its contents. The page is held
// by reference and must outlive it.
void TStakeSnapshot::restore()
{
    put(stakes_, page_.GridTracdoc);
    put(left_, page_.TNTGrid);
    put(right_, page_.TNPGrid);
    StakeSectionList() = list_;
    StakeCurveList() = curves_;
}

void CopyGridCells(const GridModel& from, GridModel& to)
{
    // Only sizes and cell texts are carried over; the cursor and the changed mark of `from` are
    // not.
    to.setColumnCount(from.columnCount());
    to.setRowCount(from.rowCount());
    for (int r = 0; r < from.rowCount(); ++r)
        to.setRowCells(r, from.rowCells(r));
}

// ---- Curves

ChainageRange StakeChainageRange(const GridModel& grid)
{
    ChainageRange range;
    const int c = FindGridColumn(grid, stakecol::Chainage);
    if (c <= 0)
        return range;
    for (int r = 1; r < grid.rowCount(); ++r) {
        bool ok = false;
        const double v = numberOf(grid.cell(c, r), &ok);
        if (!ok)
            continue;
        // The first number sets both ends, so the default 0 never counts as a chainage: 120, 80,
        // 200 give low 80 and high 200.
        if (!range.any) {
            range.any = true;
            range.low = range.high = v;
        } else {
            range.low = std::min(range.low, v);
            range.high = std::max(range.high, v);
        }
    }
    return range;
}

TAddC MakeCurve(const CurveInput& curve)
{
    TAddC c;
    const double a = DmsToRad(curve.degrees, curve.minutes, curve.seconds);
    c.LT = curve.chainage;
    // A radius or transition that is no number becomes 0 here and raises nothing, unlike the angle
    // and chainage cells in ReadCurveTable.
    c.BK = platform::parseDoubleOr(curve.radius.trimmed(), 0.0);
    c.LN = platform::parseDoubleOr(curve.transition.trimmed(), 0.0);
    c.Di = curve.apex;
    c.T = 0;
    // A 30° curve gives π/6 (0.524) as it stands and 11π/6 (5.760) for "P". Case and outer blanks
    // do not matter, and any other kind is taken as a left curve.
    c.Gocc = curve.kind.trimmed().toUpper() == QLatin1String("P") ? 2 * std::numbers::pi - a : a;
    return c;
}

void PlaceCurve(GridModel& grid, const CurveInput& curve, const ChainageRange& range)
{
    const int cLT = FindGridColumn(grid, stakecol::Chainage);
    if (range.any && cLT > 0 && curve.chainage >= range.low && curve.chainage <= range.high) {
        for (int r = 1; r < grid.rowCount(); ++r) {
            bool ok = false;
            const double v = numberOf(grid.cell(cLT, r), &ok);
            // The first row close enough takes the curve: 250.004 matches a row at 250.00. The
            // return below keeps it from going into a second row or into the curve list too.
            if (!ok || std::fabs(v - curve.chainage) > 0.01)
                continue;
            const auto put = [&](const QString& header, const QString& text) {
                const int c = FindGridColumn(grid, header);
                if (c > 0)
                    grid.setCell(c, r, text);
            };
            put(stakecol::Radius, curve.radius);
            put(stakecol::Transition, curve.transition);
            put(stakecol::Apex, curve.apex);
            const TAddC made = MakeCurve(curve);
            // The angle goes in after the turn for "P", so a 30° right curve is written as 330° in
            // packed form, and the side can still be told from the stake row alone.
            put(stakecol::Angle, RadToPackedDmsText(made.Gocc));
            return;
        }
    }
    StakeCurveList().push_back(MakeCurve(curve));
}

// ---- Older tables

std::vector<CurveInput> ReadCurveTable(GridModel& curveTable, int* missing)
{
    std::vector<CurveInput> curves;
    int gaps = 0;
    for (int b = 1; b < curveTable.rowCount(); ++b) {
        if (curveTable.cell(1, b).trimmed().isEmpty() || curveTable.cell(2, b).trimmed().isEmpty())
            continue;
        CurveInput c;
        // One wrapper for both readers: its return type follows the reader, whole number or
        // decimal. A failure is raised again with the table row and column put before its message.
        const auto read = [&](auto reader, int col, const QString& caption) {
            try {
                return reader(curveTable, col, b, caption);
            } catch (const platform::Failure& f) {
                throw platform::Failure(QStringLiteral("Bảng yếu tố cong, dòng %1 cột %2: %3").arg(b).arg(col).arg(f.message()));
            }
        };
        c.row = b;
        c.kind = curveTable.cell(1, b).trimmed();
        c.chainage = read(GridCellToFloat, 2, QStringLiteral("Lý trình cong"));
        c.degrees = read(GridCellToInt, 3, QStringLiteral("Phần độ góc A bảng yếu tố cong"));
        c.minutes = read(GridCellToInt, 4, QStringLiteral("Phần phút góc A bảng yếu tố cong"));
        c.seconds = read(GridCellToFloat, 5, QStringLiteral("Phần giấy góc A bảng yếu tố cong"));
        c.radius = curveTable.cell(6, b).trimmed();
        c.transition = curveTable.cell(7, b).trimmed();
        c.apex = curveTable.cell(8, b).trimmed();
        for (int col = 3; col <= 8; ++col)
            if (curveTable.cell(col, b).trimmed().isEmpty()) {
                // The break makes this a count of rows, not cells: a row lacking both radius and
                // apex adds one.
                ++gaps;
                break;
            }
        curves.push_back(c);
    }
    if (missing)
        *missing = gaps;
    return curves;
}

int LoadFileNenPDF(TStakeGrids& page, GridModel& curveTable)
{
    // Read the whole curve table first, so a bad cell leaves the page as it was.
    int missing = 0;
    const std::vector<CurveInput> curves = ReadCurveTable(curveTable, &missing);

    GridModel& g = page.GridTracdoc;
    // The older columns 4..6 must survive the new layout's column count.
    std::vector<QStringList> older(size_t(g.rowCount()));
    // Saved in the order 4, 5, 6, so below o[0], o[1] and o[2] are left, right and description for
    // two-side stakes, while a section stake has its description in o[1].
    for (int r = 1; r < g.rowCount(); ++r)
        older[size_t(r)] = {g.cell(4, r), g.cell(5, r), g.cell(6, r)};
    if (page.twoSide())
        SetTwoSideStakeColumns(g);
    else
        SetSectionStakeColumns(g);
    const int cLeft = FindGridColumn(g, stakecol::Left), cRight = FindGridColumn(g, stakecol::Right),
              cDesc = FindGridColumn(g, stakecol::Description);
    if (FindGridColumn(g, stakecol::Chainage) > 0) {
        for (int r = 1; r < g.rowCount(); ++r) {
            const QStringList& o = older[size_t(r)];
            // In the new layout columns 4 to 6 are angle, radius and transition, so the old
            // distances and description must leave them before any curve is placed there.
            if (page.twoSide()) {
                for (int c = 4; c <= 6; ++c)
                    g.setCell(c, r, QString());
                if (cLeft > 0)
                    g.setCell(cLeft, r, o[0]);
                if (cRight > 0)
                    g.setCell(cRight, r, o[1]);
                if (cDesc > 0)
                    g.setCell(cDesc, r, o[2]);
            } else {
                g.setCell(4, r, QString());
                g.setCell(5, r, QString());
                if (cDesc > 0)
                    g.setCell(cDesc, r, o[1]);
            }
        }
    }
    // Needs the new headings, since the chainage column is found by its heading. The curves are
    // placed before the records are refreshed, so that the row texts below already include them.
    const ChainageRange range = StakeChainageRange(g);
    StakeCurveList() = TCurveList();
    for (const CurveInput& c : curves)
        PlaceCurve(g, c, range);
    TStakeList& list = StakeSectionList();
    if (list.empty())
        page.AddNew();
    // Row 0 is left out of the refresh. With 10 rows and 4 records, rows 1 to 3 are refreshed and
    // 6 records added; from an empty list, AddNew makes one and 9 follow.
    const int known = std::min(int(list.size()), g.rowCount());
    for (int j = 1; j < known; ++j)
        page.RefreshStakeFromRow(j);
    // The rows beyond the list get new records at once, sharing their empty
    // entries: one at a time, each held its own copy of the section grids'
    // blank rows.
    page.AddNewStakes(g.rowCount() - std::max(known, 1));
    ClearGrid(curveTable);
    return missing;
}

void LoadFileNenDCF(TStakeGrids& page)
{
    GridModel& table = page.GridTracdoc;
    GridModel& left = page.TNTGrid;
    GridModel& right = page.TNPGrid;
    TStakeList& list = StakeSectionList();
    int nextSearch = 1;
    // -1 means the block's name matched no record: its points still go into the entry grids but
    // are stored nowhere.
    int current = -1;
    bool havePrevious = false;
    double previous = 0;
    int n = 0, m = 0;
    // The counter is both the grid row and the label, so the third left point of a block goes to
    // row 3 as "3". The grid grows when needed, and the row is stored in the record at once.
    const auto putPoint = [&](GridModel& g, int& counter, bool isLeft, int i) {
        ++counter;
        if (g.rowCount() < counter + 1)
            g.setRowCount(counter + 1);
        g.setRowCells(counter, {QString::number(counter), table.cell(1, i), table.cell(2, i), table.cell(3, i)});
        if (current >= 1)
            StoreEntryRow(isLeft ? list[size_t(current)].LIT : list[size_t(current)].LIP, g, counter);
    };
    for (int i = 1; i < table.rowCount(); ++i) {
        const QString label = table.cell(0, i).trimmed();
        // Tested before the letters below, because the name label begins with "T" too and would
        // otherwise be read as a left point.
        const bool nameRow = label == stakecol::Name;
        if (i == 1 && !nameRow)
            continue;
        if (nameRow) {
            current = -1;
            const QString name = table.cell(1, i).trimmed().toUpper();
            // The search starts after the last match, so no record is used twice and blocks must
            // come in the order of the stakes.
            for (int k = std::max(1, nextSearch); k < int(list.size()); ++k) {
                if (list[size_t(k)].Ten.toUpper() != name)
                    continue;
                // After a stake at 1200, a namesake at 1750 is passed over (550 is not below 500)
                // and one at 1650 is taken. A chainage lower than the previous one passes as well.
                if (havePrevious && !(list[size_t(k)].LT - previous < 500.0))
                    continue;
                current = k;
                ClearDataCells(left);
                ClearDataCells(right);
                nextSearch = k + 1;
                previous = list[size_t(k)].LT;
                havePrevious = true;
                break;
            }
            n = m = 0;
        } else if (label.isEmpty()) {
            n = m = 0;
        } else if (label.front().toUpper() == QLatin1Char('T')) {
            putPoint(left, n, true, i);
        } else if (label.front().toUpper() == QLatin1Char('P')) {
            putPoint(right, m, false, i);
        }
    }
    if (page.twoSide())
        SetTwoSideStakeColumns(table);
    else
        SetSectionStakeColumns(table);
    // The table still holds the older cross sections. It is cut or extended to the list's length,
    // and each row is then written back from the text its record kept.
    table.setRowCount(std::max<int>(2, int(list.size())));
    for (int r = 1; r < int(list.size()); ++r)
        SetRowText(table, r, list[size_t(r)].Line.text());
    table.setCurrentCell(std::max(1, table.col()), 1);
}

// ---- Helpers shared with the profile page

void Danhsothutu(GridModel& grid, bool byCells)
{
    // The marks tell which side is being counted. Example: a name, two points, an empty row and
    // one point give "Tên cọc", "T. 1", "T. 2", no new label, "P. 1". Points before any name or
    // empty row get no label.
    int leftCount = 0, rightCount = 0;
    bool leftMark = false, rightMark = false;
    for (int r = 1; r < grid.rowCount(); ++r) {
        int fields = 0;
        if (byCells) {
            // Column 0 is the label column: what a sheet had there is no label.
            grid.setCell(0, r, QString());
            for (int c = 1; c < grid.columnCount(); ++c)
                if (!grid.cell(c, r).trimmed().isEmpty())
                    ++fields;
        } else {
            fields = ColumnCount(RowText(grid, r).trimmed());
        }
        if (fields == 1) {
            // Only the row directly above is checked, so of three one-value rows in a row the
            // third starts a new stake.
            if (r > 1 && grid.cell(0, r - 1).trimmed() == stakecol::Name) {
                grid.setCell(0, r, QStringLiteral("Cao máy"));
            } else {
                grid.setCell(0, r, stakecol::Name);
                leftCount = rightCount = 0;
                leftMark = true;
                rightMark = false;
            }
        } else if (fields == 0) {
            // An empty row switches to the right side and restarts its count, so a second empty
            // row in a block makes "P." begin at 1 again.
            rightCount = 0;
            rightMark = true;
            leftMark = false;
        } else {
            if (leftMark)
                ++leftCount;
            if (rightMark)
                ++rightCount;
            if (leftCount > 0)
                grid.setCell(0, r, QStringLiteral("T. %1").arg(leftCount));
            // Comes after the left label on purpose: the left count keeps its value past the empty
            // row, so "T." is written first and then replaced by "P.".
            if (rightCount > 0)
                grid.setCell(0, r, QStringLiteral("P. %1").arg(rightCount));
        }
    }
}

QString GetTenYTC(const QString& name)
{
    const QString t = name.trimmed();
    return t.size() > 1 ? t.left(2) : QString();
}

QString GetTenND(const QString& name)
{
    const QString code = GetTenYTC(name).toUpper();
    const QString t = name.trimmed();
    // The code is compared in upper case, so "td12" gives "12" as well. A bare "ND" has nothing
    // after it and gives an empty text.
    if ((code != QLatin1String("ND") && code != QLatin1String("TD")) || t.size() < 3)
        return QString();
    return t.mid(2, name.size() - 2);
}

QString GetSb(const QString& s, int n)
{
    bool ok = false;
    const double v = platform::parseDouble(s.trimmed(), &ok);
    // Empty text is refused separately, so the result does not depend on how the parser treats it.
    if (!ok || s.trimmed().isEmpty())
        return QString();
    return platform::formatFixed(v, n).trimmed();
}

} // namespace coordinates
