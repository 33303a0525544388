#pragma once
// The data grid's model: what every page's grids hold, without a widget.
//
// Cells are text, addressed (column, row) from 0 as the grid component does;
// row 0 and column 0 are usually fixed (headings and row numbers). Each row is
// stored as one string with its cells in it, and per-cell attributes only
// where a cell has any, so a grid of 10^6 rows costs little more than its text.
// A short row (up to Row::kInline characters, cells and separators together)
// holds its text in the row itself, without a block of its own; a longer one
// holds a shared string. A wide row, once reached far along, also keeps where
// its cells start, so reading or writing any of its cells costs the same
// wherever it lies.
// Rows of plain text in a block of rows written a while ago are held packed,
// their texts one after another, so a file of short lines read one grid row
// a line costs little more than its characters.
//
// Cell attributes: background and font colour, a comment, a check box (its
// state is the cell's text: the grid's check text for true or false), and
// read-only. A row's attributes are shared with every row that has the same,
// so rows a page marks alike cost no more than their plain text. Inserting and removing rows and columns keeps text and
// attributes aligned.
//
// Undo and redo (100 levels unless set otherwise): changes made inside an
// UndoGroup are one undo step; editCell() is a group of its own and refuses
// read-only cells. A recorded step sets the modified flag. Changes made
// outside a group are the program's own: they are not recorded, and a
// structural one (rows or columns inserted or removed) clears the history,
// which could no longer be replayed on the changed grid.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// Colours as the program stores them: 0x00BBGGRR, so 0x0000FF is red. The
// system colours are resolved by the view.
using GridColor = uint32_t;
inline constexpr GridColor kGridRed = 0x0000FF;
inline constexpr GridColor kGridWhite = 0xFFFFFF;
inline constexpr GridColor kGridBlack = 0x000000;
inline constexpr GridColor kGridWindow = 0xFF000005;     // the system window colour
inline constexpr GridColor kGridWindowText = 0xFF000008; // the system text colour
inline constexpr GridColor kGridHighlight = 0xFF00000D;  // the system colour of selected items

struct CellAttributes {
    GridColor background = kGridWindow;
    GridColor font = kGridWindowText;
    QString comment;
    bool checkBox = false;
    bool readOnly = false;

    bool isDefault() const
    {
        return background == kGridWindow && font == kGridWindowText && comment.isEmpty() && !checkBox && !readOnly;
    }
};

// A rectangle of cells, bounds included.
struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool contains(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
};

struct SelectionStats {
    int cells = 0;   // cells in the selection
    int numbers = 0; // of them holding a number
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;
    double average = 0.0; // sum / numbers; 0 without numbers
};

struct GridChange {
    enum class Kind { Cells, RowsInserted, RowsRemoved, ColumnsInserted, ColumnsRemoved, Reset };
    Kind kind = Kind::Reset;
    int first = 0; // first row or column inserted or removed
    int count = 0;
    GridRect cells; // for Cells
};

class GridModel {
public:
    GridModel(int columns = 5, int rows = 5);
    ~GridModel();
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    // ---- Size
    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return columns_; }
    void setRowCount(int rows);
    void setColumnCount(int columns);
    // Room for `rows` rows in all, so a grid a reader grows a row at a time
    // to about that size holds its rows in one block, without spare room.
    void reserveRows(int rows);
    int fixedRows() const { return fixedRows_; }
    int fixedColumns() const { return fixedColumns_; }
    void setFixedRows(int n) { fixedRows_ = std::max(0, n); }
    void setFixedColumns(int n) { fixedColumns_ = std::max(0, n); }

    // ---- Text. Cells outside the grid read empty and refuse writes.
    QString cell(int col, int row) const;
    bool setCell(int col, int row, const QString& text);
    // The same from a view: the cell's text is made from it, with no string
    // of its own made first.
    bool setCell(int col, int row, QStringView text);
    // A user's edit: refused (false) for a read-only cell; recorded for undo.
    bool editCell(int col, int row, const QString& text);
    // The cell's text as a view of the grid's own, for reading without a
    // copy; valid until the grid next changes. Empty outside the grid.
    QStringView cellView(int col, int row) const;
    // Calls f(col, text) for the cells of a row the grid stores text for,
    // from column 0 in order, each text a view as cellView() gives; the cells
    // after them are empty. One walk over the row, for reading all its cells.
    template <typename F>
    void forEachStoredCell(int row, F&& f) const;
    // All cells of a row, up to the column count.
    QStringList rowCells(int row) const;
    // The row's text as the grid stores it: its cells, each after the first
    // following kCellSeparator (which no cell holds), the empty cells at its
    // end maybe left out. A long row's text is shared, not copied, so a
    // record kept beside the row can tell later whether the row changed at
    // no more cost than the text's header. Empty outside the grid; the view
    // is valid until the grid next changes.
    static constexpr char16_t kCellSeparator = 0x1F;
    QString storedRowText(int row) const;
    QStringView storedRowView(int row) const;
    void setRowCells(int row, const QStringList& cells);
    // Gives the row `text` whole as its stored text (its cells as above, no
    // cell holding the separator): a wide row a reader makes once, not grown
    // a cell at a time. Cells past the column count and the empty cells at
    // the end are dropped; the row's attributes are kept. Inside an undo
    // group every cell of the row is written (and recorded) on its own.
    void setStoredRowText(int row, QString text);
    // Removes every cell's text and attributes, keeping the size.
    void clear();

    // ---- Attributes
    CellAttributes attributes(int col, int row) const;
    // False when every cell of the row has the default attributes, so a walk
    // over the cells' attributes can pass the row over.
    bool rowHasAttributes(int row) const
    {
        int n;
        if (row < 0 || row >= rowCount() || rows_.numberAt(size_t(row), &n))
            return false;
        return rows_.packedAt(size_t(row)) ? rows_.packedWord(size_t(row)) != Row::kPlain : rows_[size_t(row)].hasAttrs();
    }
    GridColor cellColor(int col, int row) const { return attributes(col, row).background; }
    GridColor fontColor(int col, int row) const { return attributes(col, row).font; }
    void setCellColor(int col, int row, GridColor color);
    void setFontColor(int col, int row, GridColor color);
    QString comment(int col, int row) const { return attributes(col, row).comment; }
    bool hasComment(int col, int row) const { return !comment(col, row).isEmpty(); }
    void setComment(int col, int row, const QString& comment);
    void removeComment(int col, int row) { setComment(col, row, QString()); }
    void removeAllComments();
    bool isReadOnly(int col, int row) const { return attributes(col, row).readOnly; }
    void setReadOnly(int col, int row, bool readOnly);

    // Check boxes: the state is the cell's text. Adding one sets the text to
    // the check text of `state` unless the cell already holds a check text.
    QString checkTrueText() const { return checkTrue_; }
    QString checkFalseText() const { return checkFalse_; }
    void setCheckTexts(const QString& checkTrue, const QString& checkFalse);
    void addCheckBox(int col, int row, bool state);
    void removeCheckBox(int col, int row);
    bool hasCheckBox(int col, int row) const { return attributes(col, row).checkBox; }
    // True when the cell has a check box; `state` gets whether it is ticked.
    bool getCheckBoxState(int col, int row, bool* state) const;
    bool setCheckBoxState(int col, int row, bool state);

    // ---- Rows and columns (text and attributes move together).
    void insertRows(int at, int count = 1);
    void removeRows(int at, int count = 1);
    void insertColumns(int at, int count = 1);
    void removeColumns(int at, int count = 1);

    // ---- Current cell and selection. The selection always holds the current
    // cell; setting the current cell makes it the whole selection.
    int col() const { return col_; }
    int row() const { return row_; }
    void setCurrentCell(int col, int row);
    GridRect selection() const { return selection_; }
    void setSelection(const GridRect& rect);
    int selectedCellCount() const { return selection_.width() * selection_.height(); }
    // Cells of the selection that hold a number ("." decimal point); other
    // cells are passed over.
    SelectionStats selectionStats() const;

    // ---- Modified flag: set by every recorded edit.
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // ---- Work, counted for the tests that guard it: the cells walked past
    // in a row's text to find a cell (a wide row keeps where its cells
    // start, so a cell far along costs a step or two, not a walk from the
    // row's start), all grids of the program together.
    static uint64_t cellsWalked();

    // ---- Undo and redo
    int maxUndoLevel() const { return maxUndo_; }
    void setMaxUndoLevel(int levels);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    int undoDepth() const { return int(undo_.size()); }
    bool undo();
    bool redo();
    void clearUndoHistory();
    // Told of each cell an undo or redo sets (col, row, text).
    using CellListener = std::function<void(int col, int row, const QString& text)>;
    void setUndoListener(CellListener listener) { undoListener_ = std::move(listener); }
    void setRedoListener(CellListener listener) { redoListener_ = std::move(listener); }
    // Told of the rows an undo or redo puts back (inserted) or takes out
    // again, right after each such change, so records kept beside the rows
    // follow them.
    using RowsListener = std::function<void(int at, int count, bool inserted)>;
    void setRowsReplayListener(RowsListener listener) { rowsListener_ = std::move(listener); }

    // Pastes tab-separated lines at (col, row), growing the grid as needed;
    // one undo step. Read-only cells keep their text.
    void pasteText(int col, int row, const QString& text);

    // Told of every change, for the view.
    using ChangeListener = std::function<void(const GridChange&)>;
    void setChangeListener(ChangeListener listener) { changed_ = std::move(listener); }

    class UndoGroup {
    public:
        explicit UndoGroup(GridModel& model);
        ~UndoGroup();
        UndoGroup(const UndoGroup&) = delete;
        UndoGroup& operator=(const UndoGroup&) = delete;

    private:
        GridModel& model_;
    };

private:
    using AttrList = std::vector<std::pair<int, CellAttributes>>; // sorted by column
    using CellStarts = std::vector<qsizetype>;
    // What a row's cells have beyond the defaults: its plain check boxes as
    // bits (see Row::kChecked) and every other cell's attributes, sorted by
    // column. Made once for each different set a grid holds and shared by
    // every row that has that set (a page marks its rows alike: a read-only
    // button cell, a painted station row), so a row of marks costs a word.
    // A set is never changed once shared: a row that changes takes another.
    struct Marks;
    class MarksTable;
    // A row's attributes for writing: a copy of what the row has, changed
    // freely and then given back to the row (GridModel::setMarks).
    struct RowAttrs {
        uint64_t checks = 0;
        AttrList list;
    };
    // A row: its text (cells separated by kSep; cells past the end are empty)
    // in 48 bytes: a short text in place or a long one as a QString, and one
    // word that holds the row's plain check boxes as bits, or points to its
    // shared marks, or to what only some rows have (cell starts) with either
    // beside them.
    struct Row {
        // Characters a row holds in place; a longer text is a QString.
        static constexpr qsizetype kInline = 19;

        Row() noexcept { setLength(0); }
        ~Row()
        {
            dropText();
            release(attrWord());
            delete extra();
        }
        Row(Row&& o) noexcept { take(o); }
        Row& operator=(Row&& o) noexcept
        {
            if (this != &o) {
                dropText();
                release(attrWord());
                delete extra();
                take(o);
            }
            return *this;
        }
        Row clone() const;
        // No text, attributes nor cell starts: what a row the grid never
        // wrote holds.
        bool isBlank() const { return word_ == kBits && !isLong() && length() == 0; }

        QStringView text() const
        {
            return isLong() ? QStringView(*longText()) : QStringView(chars(), length());
        }
        bool isLong() const { return word_ & kLong; }
        // The long text, null for a row held in place.
        const QString* longText() const { return isLong() ? std::launder(reinterpret_cast<const QString*>(store_)) : nullptr; }
        QString* longText() { return isLong() ? std::launder(reinterpret_cast<QString*>(store_)) : nullptr; }
        // The text as a QString: a long row's own (shared), a short one's a copy.
        QString string() const { return isLong() ? *longText() : text().toString(); }
        // Sets the text: in place when short, else shared with `t`. Drops
        // the cell starts.
        void assign(const QString& t);
        void assign(QStringView t);

        // Per-cell attributes. A cell of the first kChecked columns whose
        // only attribute is its check box is one bit (most rows of a page
        // hold only such cells), not an entry of the list.
        static constexpr int kChecked = 62;
        bool hasAttrs() const { return attrWord() != kBits; }
        uint64_t checks() const;
        // The entries beyond the plain check boxes (null: none).
        const AttrList* list() const;
        bool plainCheck(int col) const { return col >= 0 && col < kChecked && (checks() >> col & 1); }
        // A copy to change, every plain check box an entry when `entries`.
        RowAttrs attrsCopy(bool entries) const;
        // Takes `marks` (one reference of it, or none when null) in place of
        // what the row had, with `checks` beside them when there are none.
        void setMarks(Marks* marks, uint64_t checks);
        // The attribute word (see below) of a row without cell starts taken
        // out, the row left with none, and given back: a packed block keeps
        // its rows' words, each with its reference to its marks.
        static constexpr uintptr_t kPlain = 1; // the word of a row without attributes
        uintptr_t takeAttrWord()
        {
            const uintptr_t w = attrWord();
            setAttrWord(kPlain);
            return w;
        }
        void giveAttrWord(uintptr_t w)
        {
            release(attrWord());
            setAttrWord(w);
        }
        static uint64_t checksOf(uintptr_t w);
        static const AttrList* listOf(uintptr_t w);
        static void releaseWord(uintptr_t w) { release(w); }
        std::unique_ptr<CellStarts>& startsSlot() const;
        const CellStarts* starts() const { return extra() ? extra()->starts.get() : nullptr; }
        void dropStarts() const;

    private:
        // The word: kBits set, the check bits above kShift; kMarks set, the
        // shared marks; neither, the Extra (the attribute word in it). kLong
        // in any form: the text is a QString. An attribute word is the first
        // two forms alone.
        static constexpr uintptr_t kBits = kPlain, kLong = 2, kMarks = 4, kTags = 7;
        static constexpr int kShift = 2;
        struct Extra {
            uintptr_t attrs = kBits; // the row's attribute word
            std::unique_ptr<CellStarts> starts;
        };
        Extra* extra() const { return word_ & (kBits | kMarks) ? nullptr : reinterpret_cast<Extra*>(word_ & ~kTags); }
        uintptr_t attrWord() const
        {
            const Extra* e = extra();
            return e ? e->attrs : word_ & ~kLong;
        }
        void setAttrWord(uintptr_t w) const
        {
            if (Extra* e = extra())
                e->attrs = w;
            else
                word_ = w | (word_ & kLong);
        }
        static const Marks* marksOf(uintptr_t w)
        {
            return (w & (kBits | kMarks)) == kMarks ? reinterpret_cast<const Marks*>(w & ~kTags) : nullptr;
        }
        // Gives up the word's reference to its marks, if any.
        static void release(uintptr_t w);
        static void retain(uintptr_t w);
        Extra& madeExtra() const;
        // The in-place text's length, kept in the last characters' room.
        uint16_t length() const
        {
            uint16_t n;
            std::memcpy(&n, store_ + kInline * sizeof(char16_t), sizeof n);
            return n;
        }
        void setLength(uint16_t n) { std::memcpy(store_ + kInline * sizeof(char16_t), &n, sizeof n); }
        const char16_t* chars() const { return reinterpret_cast<const char16_t*>(store_); }
        char16_t* chars() { return reinterpret_cast<char16_t*>(store_); }
        void dropText()
        {
            if (QString* s = longText()) {
                s->~QString();
                word_ &= ~kLong;
            }
            setLength(0);
        }
        void take(Row& o) noexcept
        {
            if (QString* s = o.longText()) {
                new (store_) QString(std::move(*s));
                s->~QString();
            } else {
                std::memcpy(store_, o.store_, sizeof store_);
            }
            word_ = o.word_;
            o.word_ = kBits;
            o.setLength(0);
        }
        void tidy() const;

        alignas(QString) unsigned char store_[(kInline + 1) * sizeof(char16_t)];
        mutable uintptr_t word_ = kBits;
    };
    static_assert(sizeof(Row) == 48 && Row::kInline * sizeof(char16_t) >= sizeof(QString));
    // The rows, in blocks of kChunk: a block whose rows all are blank is no
    // block at all, so a grid of a million rows it never wrote costs a
    // pointer a block. Reading a row of no block gives a blank row; writing
    // one makes its block.
    //
    // A block whose first rows hold nothing but a number one more than the
    // row before (a numbered column 0, as pages number their rows) and whose
    // other rows are blank is kept as two numbers, the first number and how
    // many rows have one, until anything else is written there: a grid of a
    // million numbered rows costs a few bytes a block. Its rows' texts are
    // told by numberAt(); reaching a row of such a block as a Row makes the
    // block's rows (what they would have held).
    //
    // A block whose rows hold plain text (no cell starts, no text another
    // string shares, none very long or wide) is packed once it is left: its
    // rows' texts one after another in one string, with where each ends, and
    // the rows' attribute words where any row has attributes, so a grid of a
    // million short rows costs little more than its characters. Its rows are
    // read from there (textAt(), packedWord()); reaching one as a Row makes
    // the block's rows again. The
    // last few blocks written stay Rows, so a block written row by row, or
    // cell by cell, is not packed and made again at every write. A block is
    // packed only at the end of a write (wrote(), and the row moves of
    // insertBlank() and erase()), never while a Row of it is reached.
    class RowStore {
    public:
        static constexpr size_t kChunk = 64;
        size_t size() const { return size_; }
        const Row& operator[](size_t i) const
        {
            const Slot& s = chunks_[i / kChunk];
            if (s.rows)
                return s.rows->rows[i % kChunk];
            if (s.packed || i % kChunk < s.numbered)
                return made(const_cast<Slot&>(s)).rows[i % kChunk];
            return blank();
        }
        Row& operator[](size_t i)
        {
            Slot& s = chunks_[i / kChunk];
            return (s.rows ? *s.rows : made(s)).rows[i % kChunk];
        }
        // The row when its block is there, else null (a blank row).
        Row* find(size_t i)
        {
            Slot& s = chunks_[i / kChunk];
            if (!s.rows && !s.packed && s.numbered == 0)
                return nullptr;
            return &(*this)[i];
        }
        // True when row i's block is packed.
        bool packedAt(size_t i) const { return bool(chunks_[i / kChunk].packed); }
        // A packed row's attribute word (Row::kPlain: none).
        uintptr_t packedWord(size_t i) const
        {
            const Packed& p = *chunks_[i / kChunk].packed;
            return p.attrs ? p.attrs[i % kChunk] : Row::kPlain;
        }
        // Row i's stored text (a numbered block's rows are made to tell it).
        QStringView textAt(size_t i) const
        {
            const Slot& s = chunks_[i / kChunk];
            if (s.packed)
                return s.packed->row(unsigned(i % kChunk));
            return (*this)[i].text();
        }
        // The whole packed text of row i's block (empty when not packed):
        // what making the block's rows again frees.
        QStringView packedText(size_t i) const
        {
            const Slot& s = chunks_[i / kChunk];
            return s.packed ? QStringView(s.packed->text) : QStringView();
        }
        // Notes that row i was written: its block is kept as Rows, and the
        // block written longest ago of the last few is packed when it can be.
        void wrote(size_t i);
        // Packs row i's block when it can be and is not one of the last
        // written (at the end of a change that made its rows).
        void settleAt(size_t i) { settle(i / kChunk); }
        // True when row i is one of a numbered block's rows that hold a
        // number: *n gets it (the row's whole text is its decimal digits).
        bool numberAt(size_t i, int* n) const
        {
            const Slot& s = chunks_[i / kChunk];
            if (s.rows || i % kChunk >= s.numbered)
                return false;
            *n = s.first + int(i % kChunk);
            return true;
        }
        // Writes `text` into cell `col` of row i where its block is kept as
        // numbers (or is no block), and the write leaves it so: true when
        // done (or nothing to do), false when the row must be written as a
        // Row.
        bool putNumbered(size_t i, int col, QStringView text);
        // Rows past the end are dropped; new ones are blank.
        void resize(size_t n);
        void reserve(size_t n) { chunks_.reserve((n + kChunk - 1) / kChunk); }
        size_t capacity() const { return chunks_.capacity() * kChunk; }
        // `count` blank rows at `at`.
        void insertBlank(size_t at, size_t count);
        void insert(size_t at, std::vector<Row>&& rows);
        // The rows from `at` taken out, in order (`keep`: moved into the list).
        std::vector<Row> erase(size_t at, size_t count, bool keep);
        // Every row blank.
        void clear();
        // f(i, row) for each row in a block, so every row that is not blank;
        // the numbered blocks' rows only when `numbered` (they are made as
        // Rows then: pass them over where a number alone is left as it is).
        // A packed block's rows are made for f and packed again after it
        // (pass them over with `packed` false where plain text is left as
        // it is).
        template <typename F>
        void forEachHeld(F&& f, bool numbered = true, bool packed = true)
        {
            for (size_t k = 0; k < chunks_.size(); ++k) {
                Slot& s = chunks_[k];
                const bool wasPacked = bool(s.packed);
                if (!s.rows && (!numbered || s.numbered == 0) && (!packed || !wasPacked))
                    continue;
                Chunk& c = s.rows ? *s.rows : made(s);
                for (size_t j = 0; j < kChunk && k * kChunk + j < size_; ++j)
                    f(k * kChunk + j, c.rows[j]);
                if (wasPacked)
                    pack(k);
            }
        }

    private:
        struct Chunk {
            Row rows[kChunk];
        };
        struct Packed {
            Packed() = default;
            Packed(const Packed&) = delete;
            Packed& operator=(const Packed&) = delete;
            ~Packed()
            {
                if (attrs)
                    for (size_t j = 0; j < kChunk; ++j)
                        Row::releaseWord(attrs[j]);
            }
            uint32_t end[kChunk]; // where each row's text ends in `text`
            QString text;
            std::unique_ptr<uintptr_t[]> attrs; // the rows' attribute words, null when none has any
            QStringView row(unsigned j) const
            {
                const uint32_t b = j ? end[j - 1] : 0;
                return QStringView(text).sliced(b, end[j] - b);
            }
        };
        struct Slot {
            std::unique_ptr<Chunk> rows;
            std::unique_ptr<Packed> packed; // the rows' texts, when packed (no block)
            int first = 0;         // the number of the block's first row
            unsigned numbered = 0; // rows holding first, first + 1, ... (no block)
        };
        static const Row& blank();
        // The slot's block, made (with its numbered or packed rows) when it
        // has none.
        static Chunk& made(Slot& s);
        // Packs block k when its rows all can be (a block of blank rows is
        // no block at all then); false when it stays as it is.
        bool pack(size_t k);
        // Packs block k unless it is one of the last written.
        void settle(size_t k);
        // Row `to` takes row `from`'s text and attributes; `from` is blank after.
        void move(size_t from, size_t to);
        std::vector<Slot> chunks_;
        size_t size_ = 0;
        // The blocks written last, the latest first (npos: none).
        static constexpr size_t kRecent = 4, npos = size_t(-1);
        size_t recent_[kRecent] = {npos, npos, npos, npos};
    };

    struct Action;
    struct Step;

    static constexpr char16_t kSep = 0x1F;

    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < columns_ && row < rowCount(); }
    // Changes cell (col, row)'s attributes by f(CellAttributes&): false
    // (and nothing done) outside the grid, or when the cell has the defaults
    // and `create` is false.
    template <typename F>
    bool changeAttributes(int col, int row, bool create, F&& f);
    // Gives the row `attrs`: the defaults dropped, the plain check boxes made
    // bits, the rest a shared set.
    void setAttrs(Row& r, RowAttrs&& attrs);
    void setText(int col, int row, QStringView text, const QString* whole);
    void record(Action&& action);
    bool recording() const { return groupDepth_ > 0 && !replaying_; }
    void structural();
    void trimUndo();
    void apply(const Action& action, bool forward);
    void closeGroup();
    void notify(const GridChange& change) const;
    void notifyCell(int col, int row) const;
    void doInsertRows(int at, std::vector<Row>&& rows);
    void doInsertBlankRows(int at, int count);
    std::vector<Row> doRemoveRows(int at, int count);
    void rowsErased(int at, int count); // erased where they lie, the cursor and selection kept in the grid
    void rowsShrunk(int at, int count); // the cursor and selection kept in the grid after rows went
    void doInsertColumns(int at, int count);
    struct RemovedColumns;
    // Keeps what it removes only when `keep` (the undo list needs it).
    RemovedColumns doRemoveColumns(int at, int count, bool keep);
    void restoreColumns(int at, const RemovedColumns& removed);

    // Before the rows and the undo steps, which hold its sets.
    std::unique_ptr<MarksTable> marks_;
    RowStore rows_;
    int columns_ = 0;
    int fixedRows_ = 1;
    int fixedColumns_ = 1;
    QString checkTrue_ = QStringLiteral("Y");
    QString checkFalse_ = QStringLiteral("N");
    int col_ = 1;
    int row_ = 1;
    GridRect selection_{1, 1, 1, 1};
    bool modified_ = false;

    int maxUndo_ = 100;
    int groupDepth_ = 0;
    bool replaying_ = false;
    std::unique_ptr<Step> pending_;
    // Oldest step first. Vectors, as an empty one holds no memory (an empty
    // deque holds two blocks) and most grids, every grid a reader fills among
    // them, never record a step; the list is short, so dropping its oldest
    // step costs nothing.
    std::vector<std::unique_ptr<Step>> undo_;
    std::vector<std::unique_ptr<Step>> redo_;
    CellListener undoListener_;
    CellListener redoListener_;
    RowsListener rowsListener_;
    ChangeListener changed_;
};

template <typename F>
void GridModel::forEachStoredCell(int row, F&& f) const
{
    if (row < 0 || row >= rowCount())
        return;
    const QStringView text = rows_.textAt(size_t(row));
    qsizetype b = 0;
    for (int c = 0; c < columns_; ++c) {
        qsizetype e = text.indexOf(QChar(kSep), b);
        if (e < 0)
            e = text.size();
        f(c, QStringView(text).sliced(b, e - b));
        if (e == text.size())
            return;
        b = e + 1;
    }
}

} // namespace platform
