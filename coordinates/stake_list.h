#pragma once
// The stakes of a route for the two stake kinds of the coordinate page
// (cross-section stakes and stakes on both sides of the centreline): the
// program-wide stake list, one record per row of the stake grid, each with
// the left and right cross-section entries of its stake, and the list of
// curve elements that stand in no stake row.
//
// The stake grid (`GridTracdoc`) shows the stakes; the two entry grids
// (`TNTGrid` "Bên trái", `TNPGrid` "Bên phải") show the entries of the stake
// of the stake grid's current row. `TStakeGrids` ties the three grids to the
// list and keeps record i = stake-grid row i (row 0, the header, has a record
// that carries no stake). No widget is involved: the page's views and the
// main window's grid commands call in here.
//
// Chainages, distances and radii in metres; angles in radians.

#include "coordinates/coordinate_kinds.h"
#include "platform/core/encoding.h"
#include "platform/grid/grid_model.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace coordinates {

using platform::GridModel;

// A stake-grid row's text as RowText gives it, kept small: its cells each
// followed by the grid's cell separator (one character where RowText puts
// CR LF, and no cell holds it), in UTF-8. A text UTF-8 cannot hold exactly
// (a lone half of a surrogate pair) is kept as its two-byte characters after
// a byte UTF-8 never has.
class StakeRowText {
public:
    StakeRowText() = default;
    static StakeRowText of(const GridModel& grid, int row);
    // The text as RowText gave it when it was taken.
    QString text() const;
    friend bool operator==(const StakeRowText& a, const StakeRowText& b) { return a.bytes_ == b.bytes_; }

private:
    QByteArray bytes_;
};

// One stake.
struct TTDOTN {
    double LT = 0;      // chainage: column 2 ("Lý trình") of its row as a number, 0 when none
    double H = 0;       // centre height; filled by the stake computation
    double offsetT = 0; // left and right offset-stake distances; filled by the stake computation
    double offsetP = 0;
    QString Ten;        // stake name: column 1 of its row, as typed
    StakeRowText Line;  // the row's text (RowText)
    QString Desp;       // description; filled by the stake computation
    QStringList LIT;    // left entries: entry 0 the header row's text, entry j row j's text
    QStringList LIP;    // right entries
    int RowT = 1, ColT = 1; // last edited cell of the left grid for this stake
    int RowP = 1, ColP = 1; // the same for the right grid
};

// One horizontal curve element read from a stake file that stands in no
// stake row.
struct TAddC {
    double LT = 0;   // chainage (m)
    double BK = 0;   // radius R (m)
    double LN = 0;   // transition length L (m)
    double Gocc = 0; // deflection (rad): the angle for a left curve "T", 2π minus it for a right
                     // curve "P"; so a value above π is a "P" curve
    QString Di;      // apex name
    int T = 0;       // always 0 here
};

// Both lists are shared when copied and copied when one of the copies is
// changed, so a snapshot of a big project costs nothing until a read changes
// the lists (and then the copy is the one the read makes).
using TStakeList = QList<TTDOTN>;
using TCurveList = QList<TAddC>;

// The program's stake list and curve list (both live as long as the program;
// NewTDO renews the stake list, the stake readers the curve list).
TStakeList& StakeSectionList();
TCurveList& StakeCurveList();

// ---- Row texts: the cells of a row from column 0 to the last, each followed
// by CR LF. Assigning one sets column k from its line k (further lines are
// dropped, missing ones leave the cells empty).
QString RowText(const GridModel& grid, int row);
void SetRowText(GridModel& grid, int row, const QString& text);
// The cells of an entry text, in column order (the CR LF lines).
QStringList RowTextCells(const QString& text);
// Entry j of an entry list := row j of `grid`; a list shorter than that is
// padded with the header and blank rows first, so entry j stays row j.
void StoreEntryRow(QStringList& entries, const GridModel& grid, int j);

// The entry lists a reader has made, by their texts: a stake whose entries
// equal an earlier stake's is given that stake's list, so a file of many
// alike cross sections holds each list once (a list is copied again when an
// entry of it is stored).
class EntryListPool {
public:
    // `entries` := an equal list met before, or kept as the one met first.
    void share(QStringList& entries);

private:
    QMultiHash<size_t, QStringList> lists_;
};

// ---- Stake grid layouts (headers only; data cells are kept). Row 1's label
// becomes " 1" and every other empty label its row number.
void SetSectionStakeColumns(GridModel& grid); // 9 columns, "Mô tả" last
void SetTwoSideStakeColumns(GridModel& grid); // 11 columns, "K/c bên trái", "K/c bên phải", "Mô tả"
// Clears every data cell (all but row 0 and column 0) and the changed mark.
void ClearGrid(GridModel& grid);
// Clears the data cells only.
void ClearDataCells(GridModel& grid);

// The headings of the stake columns, as the readers and writers find them.
namespace stakecol {
inline const QString Name = QStringLiteral("Tên cọc");
inline const QString Chainage = QStringLiteral("Lý trình");
inline const QString Height = QStringLiteral("Độ cao");
inline const QString Angle = QStringLiteral("Góc đỉnh cong");
inline const QString Radius = QStringLiteral("Bán kính");
inline const QString Transition = QStringLiteral("Đoạn nối");
inline const QString Apex = QStringLiteral("Tên đỉnh");
inline const QString Left = QStringLiteral("K/c bên trái");
inline const QString Right = QStringLiteral("K/c bên phải");
inline const QString Description = QStringLiteral("Mô tả");
} // namespace stakecol

// The three grids of a stake project and the kind they are edited in.
class TStakeGrids {
public:
    TStakeGrids(GridModel& stakes, GridModel& left, GridModel& right, ProjectKind kind = ProjectKind::SectionStakes)
        : GridTracdoc(stakes), TNTGrid(left), TNPGrid(right), kind(kind)
    {
    }

    GridModel& GridTracdoc;
    GridModel& TNTGrid;
    GridModel& TNPGrid;
    ProjectKind kind;
    // The encoding of the stake file read last; a save writes in it.
    platform::TextEncoding encoding = platform::TextEncoding::Legacy;
    bool twoSide() const { return kind == ProjectKind::TwoSideStakes; }

    // Clears the three grids' data cells, renews the list with one record
    // per stake-grid row (header row included) and clears the changed marks.
    void NewTDO();
    // Appends a record made from the row of its index (its entry lists hold
    // the header and one blank text per entry-grid row); the entry grids are
    // emptied as a side effect.
    void AddNew();
    // `count` records appended, each as AddNew makes it: the section grids
    // are emptied once and every new record shares their blank rows.
    void AddNewStakes(int count);
    // The same, inserted at `index` (the main window's insert commands).
    void InsertTN(int index);
    // Removes the records of rows first .. first + count − 1 (delete commands).
    void RemoveTN(int first, int count);
    // Ten, LT and Line from row i of the stake grid.
    void RefreshStakeFromRow(int i);
    // Adds records until there is one per stake-grid row and refreshes the
    // Line of the others from their rows (after a paste or any growth).
    void FollowStakeRows();
    // Adds records with blank entries (the grids untouched) until there is
    // one per stake-grid row: rows added by any path get their records.
    void EnsureRecords();
    // Every entry of the current stake's left (right) list from the rows of
    // its grid, after rows of that grid were inserted, removed or pasted.
    void StoreAllEntries(bool left);
    // Makes row 2 current when the grid has more than 2 rows, then row 1,
    // showing stake 1's entries.
    void ShowFirstStake();
    // The stake grid's current cell moves from (oldCol, oldRow) to (col,
    // row): shows the stake's entries when the row changes (rows the list
    // does not hold are left alone). Returns the status hints of column col.
    struct Hints {
        QString panel0, panel1;
    };
    Hints ShowStake(int oldRow, int col, int row);
    // The entries of record `row` into the entry grids, with their cursors.
    void ShowEntries(int row);
    // "Trắc ngang cọc: " and the stake name of row `row` when column 1 is
    // headed "Tên cọc".
    QString GroupCaption(int row) const;
    // An edit in cell (col, row) of an entry grid is finished: entry `row`
    // of the current stake := the row's text (padded with blank entries when
    // the row lies beyond the list's end, so entry j stays row j), and the
    // stake's cursor := (col, row). An entry row with data but no row number
    // is numbered first. True when the grid's changed mark is set.
    bool StoreEntry(bool left, int col, int row);
    // An edit of stake-grid row `row` is finished: its record's Line.
    bool StoreStakeRow(int row);

private:
    // The entries of a new record for each entry grid as it stands emptied.
    QStringList blankLeft_, blankRight_;
};

// What the three grids and both lists hold, to put back when a read fails
// halfway (cell texts, sizes, current cells and changed marks).
class TStakeSnapshot {
public:
    explicit TStakeSnapshot(TStakeGrids& page);
    void restore();

private:
    // A grid's rows as it stores them (a long row's text shared with it).
    struct Grid {
        int columns = 0, col = 1, row = 1;
        bool modified = false;
        std::vector<QString> rows;
    };
    static Grid take(const GridModel& g);
    static void put(const Grid& s, GridModel& g);
    TStakeGrids& page_;
    Grid stakes_, left_, right_;
    TStakeList list_;
    TCurveList curves_;
};

// Copies every cell of `from` into `to`, sizes included.
void CopyGridCells(const GridModel& from, GridModel& to);

// ---- Curve placing (stake and curve tables): a curve of kind "T" or "P"
// at chainage c whose chainage is within 0.01 m of a stake row's
// "Lý trình" goes into that row (radius, transition, apex and the packed
// angle); any other becomes a TAddC of StakeCurveList.
struct CurveInput {
    QString kind; // "T" or "P"
    double chainage = 0;
    int degrees = 0, minutes = 0;
    double seconds = 0;
    QString radius, transition, apex; // texts as read
    int row = 0;  // the curve-table row it was read from
};
// The lowest and highest chainage of the stake rows that hold a number.
struct ChainageRange {
    bool any = false;
    double low = 0, high = 0;
};
ChainageRange StakeChainageRange(const GridModel& grid);
void PlaceCurve(GridModel& grid, const CurveInput& curve, const ChainageRange& range);
// A TAddC from a curve (its texts read as numbers).
TAddC MakeCurve(const CurveInput& curve);

// ---- Converters of the older stake tables (older copies and workbooks).
//
// The curves of an older curve table (row b from 1: 1 kind, 2 chainage, 3
// degrees, 4 minutes, 5 seconds, 6 radius, 7 transition, 8 apex; a row
// without a kind or a chainage holds none). A cell that is no number raises
// platform::Failure naming the row and the cell. `missing` (when given) gets
// the number of curve rows with an empty cell in columns 3 to 8.
std::vector<CurveInput> ReadCurveTable(GridModel& curveTable, int* missing = nullptr);
// LoadFileNenPDF: the stake grid holds an older stake table (row i one
// stake: 1 name, 2 chainage, 3 height; then 5 description for cross-section
// stakes, or 4 left, 5 right distance and 6 description for both-side ones),
// `curveTable` an older curve table (row b: 1 kind, 2 chainage, 3 degrees,
// 4 minutes, 5 seconds, 6 radius, 7 transition, 8 apex). The stake grid gets
// the kind's layout, its older columns move into theirs, the curve list is
// renewed, each curve is placed, the records follow the rows and the curve
// table is cleared. An empty curve cell counts as empty for its own row only.
// A cell that is no number raises platform::Failure naming the row and the
// cell before anything is changed. Returns the number of curve rows with
// missing cells.
int LoadFileNenPDF(TStakeGrids& page, GridModel& curveTable);
// LoadFileNenDCF: the stake grid holds an older cross-section table (column
// 0 labels: "Tên cọc" a stake name in column 1, "T…" a left point, "P…" a
// right point, empty a separator; columns 1-3 distance, height,
// description). Each block goes into the entry grids and the entries of the
// record of that name (searched onwards; a later record of the same name is
// taken when the first lies 500 m or more beyond the previous stake). Then
// the stake grid is restored from the records' Line texts. Run it after
// LoadFileNenPDF.
void LoadFileNenDCF(TStakeGrids& page);

// ---- Helpers shared with the profile page.
// Row labels of an entry grid: "Tên cọc" for a one-value row, "Cao máy" for
// a one-value row under it, "T. n" and "P. n" for the left and right points,
// an empty row separating the sides. A row's values are its column-rule
// columns (column 0 included), or with `byCells` its non-empty cells from
// column 1, so a name with a blank in it stays one value.
void Danhsothutu(GridModel& grid, bool byCells = false);
// The curve-point code of a stake name: its first two characters when the
// trimmed name has more than one; else empty.
QString GetTenYTC(const QString& name);
// The name without its code for the codes "ND" and "TD" ("TD12" → "12").
QString GetTenND(const QString& name);
// The number with n decimals; empty when s is not a number.
QString GetSb(const QString& s, int n);

} // namespace coordinates
