/*
 * Holds a grid's cell texts and marks, with undo and redo, in blocks of rows that change form. A
 * row is one string of cells split by a separator; a block starts as blank or counting numbers,
 * becomes full rows when written otherwise, and is packed into one string once writing has moved
 * on. Reads ask for a number row first, then a packed one, then a full row. Equal mark sets are
 * shared by reference count. Public calls check the ranges and record an action inside an undo
 * group, while the do... methods and apply() change the store directly.
 */
#include "grid_model.h"

#include "platform/core/numtext.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <unordered_set>

namespace platform {

namespace {

// Stands between two cells of a row's text and never inside one, since cell values pass through
// clean() or are checked for it first. A row "a", "", "c" is stored as a, two separators, c.
constexpr char16_t kSep = 0x1F;

using CellStarts = std::vector<qsizetype>;

// Cells before this column are found by a walk over the row; from it on a
// long row keeps the start of each of its cells.
constexpr int kIndexedFrom = 32;

// Counts cells passed over in searches, for cellsWalked(). Relaxed order is enough because no
// other data depends on the number.
std::atomic<uint64_t> walkedCells{0};

// Entry k becomes the index of cell k's first character, so cell k ends one before entry k + 1.
// For "ab", separator, "c" the entries are 0 and 3.
void indexCells(QStringView text, std::unique_ptr<CellStarts>& starts)
{
    // The + 1 is for the last cell, which has no separator after it.
    walkedCells.fetch_add(uint64_t(text.count(QChar(kSep))) + 1, std::memory_order_relaxed);
    starts = std::make_unique<CellStarts>();
    starts->reserve(size_t(text.count(QChar(kSep))) + 1);
    starts->push_back(0);
    for (qsizetype i = text.indexOf(QChar(kSep)); i >= 0; i = text.indexOf(QChar(kSep), i + 1))
        starts->push_back(i + 1);
}

// Bounds of cell `col` in a text walked from its start (a packed row's, or a
// row's without cell starts).
bool viewBounds(QStringView text, int col, qsizetype* b, qsizetype* e)
{
    // A negative column would wrap to a huge unsigned number here, so it counts as no cells.
    walkedCells.fetch_add(uint64_t(std::max(col, 0)), std::memory_order_relaxed);
    qsizetype i = 0;
    for (int c = 0; c < col; ++c) {
        const qsizetype j = text.indexOf(QChar(kSep), i);
        // The row stores fewer cells than asked for. The bounds are left unset, so a caller may
        // read them only after a true result.
        if (j < 0)
            return false;
        i = j + 1;
    }
    // For "ab", separator, "c" and column 1, the loop leaves i at 3; no further separator is
    // found, so the cell runs to the text's end and the bounds are 3 and 4.
    const qsizetype j = text.indexOf(QChar(kSep), i);
    *b = i;
    *e = j < 0 ? text.size() : j;
    return true;
}

// Bounds of cell `col` in a row's text; false when the row stores fewer cells.
// Near the row's start the separators are found by the string's own character
// search, which looks at many characters at a time; farther on by the row's
// cell starts. (A template on the row, the grid's own type.)
template <typename R>
bool cellBounds(const R& r, int col, qsizetype* b, qsizetype* e)
{
    const QStringView text = r.text();
    const CellStarts* starts = r.starts();
    // The index is built on the first read that reaches column 32 or beyond in a long row. That
    // happens on a const row too, as the starts are a cache of the text and not part of its value.
    if (!starts && col >= kIndexedFrom && r.isLong()) {
        indexCells(text, r.startsSlot());
        starts = r.starts();
    }
    if (starts) {
        // Index entries are one per stored cell, so a column past them is a cell the row does not
        // store, the same answer as a failed walk.
        if (col < 0 || size_t(col) >= starts->size())
            return false;
        *b = (*starts)[size_t(col)];
        *e = size_t(col) + 1 < starts->size() ? (*starts)[size_t(col) + 1] - 1 : text.size();
        return true;
    }
    return viewBounds(text, col, b, e);
}

// A packed row is at most this long and stores cells before kIndexedFrom
// alone, so reading any of its cells by a walk from its start costs little;
// a longer or wider row stays a Row (with its cell starts), and so does its
// block.
constexpr qsizetype kPackedRow = 1024;

// An empty text counts as one cell, the empty first one. putCell() relies on this when it works
// out how many separators to add.
int storedCells(QStringView text) { return int(text.count(QChar(kSep))) + 1; }

QString clean(const QString& text)
{
    // A text without separators is returned as it is, so its data stays shared with the caller's
    // string.
    if (!text.contains(QChar(kSep)))
        return text;
    QString t = text;
    // A separator inside a value would split it into two cells and move every later cell of the
    // row one column on.
    t.replace(QChar(kSep), QLatin1Char(' '));
    return t;
}

// Gives row r the text a, then `seps` separators, then v and c, made in one
// go (in place when short); a and c may be views of r's own text.
template <typename R>
void splice(R& r, QStringView a, qsizetype seps, QStringView v, QStringView c)
{
    // The whole text is built in separate memory before assign() touches the row. Writing straight
    // into the row would overwrite a or c while they are still being read.
    const qsizetype total = a.size() + seps + v.size() + c.size();
    auto fill = [&](char16_t* p) {
        p = std::copy_n(a.utf16(), a.size(), p);
        p = std::fill_n(p, seps, kSep);
        p = std::copy_n(v.utf16(), v.size(), p);
        std::copy_n(c.utf16(), c.size(), p);
    };
    if (total <= R::kInline) {
        char16_t buf[R::kInline];
        fill(buf);
        r.assign(QStringView(buf, total));
    } else {
        QString out(total, Qt::Uninitialized);
        fill(reinterpret_cast<char16_t*>(out.data()));
        r.assign(out);
    }
}

// A row's text up to this size that outgrows its string is made again in a
// string of exactly its size; a longer one grows as a string grows (by half
// again or so), so a row written cell by cell costs its text, and a very
// wide one stays linear to write.
constexpr qsizetype kExactUpTo = 256;

// Writes one cell (a text without separators) into a row's text, keeping the
// row's cell starts. A cell that already holds the value is left alone, and a
// cell that is the whole row takes the value's own data (or a copy in place
// when short): every read numbers and heads its grids again, mostly with what
// is there or with texts made once. A row that stores fewer cells grows by
// what the new cell needs. (A short row made again keeps no cell starts:
// they are found again when a cell far along is next reached.) `whole`,
// when given, is a string that holds v and nothing else, for sharing.
template <typename R>
void putCell(R& r, int col, QStringView v, const QString* whole)
{
    // This view and the bounds taken from it hold until the row's text is changed, so each branch
    // below makes one change and returns.
    const QStringView text = r.text();
    qsizetype b, e;
    if (cellBounds(r, col, &b, &e)) {
        if (text.sliced(b, e - b) == v)
            return;
        if (b == 0 && e == text.size()) {
            if (whole)
                r.assign(*whole);
            else
                r.assign(v);
            return;
        }
        QString* own = r.longText();
        const qsizetype size = text.size() - (e - b) + v.size();
        // The row's own string is edited in place when the result must stay a long text and either
        // fits the room the string has or is past the exact-size limit. Otherwise the row is built
        // again by splice().
        if (own && size > R::kInline && (size <= own->capacity() || size > kExactUpTo)) {
            own->replace(b, e - b, reinterpret_cast<const QChar*>(v.utf16()), v.size());
            // Cells after this one move by the change in length, which may be negative. Replacing
            // "ab" with "abcd" gives 2, so each later start grows by 2, while this cell's own
            // start stays.
            const qsizetype shift = v.size() - (e - b);
            if (CellStarts* starts = const_cast<CellStarts*>(r.starts()); starts && shift != 0)
                for (size_t k = size_t(col) + 1; k < starts->size(); ++k)
                    (*starts)[k] += shift;
            return;
        }
        // The tail begins at e, with the separator that ends the cell, so no separators have to be
        // added between the value and what follows.
        splice(r, text.first(b), 0, v, text.sliced(e));
        return;
    }
    // A cell past the stored ones already reads as empty, so nothing is stored for it.
    if (v.isEmpty())
        return;
    const CellStarts* known = r.starts();
    // Enough separators to make the new cell the last one. A row storing 2 cells and written at
    // column 4 gets 4 - 2 + 1 = 3: two empty cells, 2 and 3, come before the value. A blank row
    // counts as one cell and gets 2 for column 2.
    const qsizetype seps = col - (known ? qsizetype(known->size()) : storedCells(text)) + 1;
    QString* own = r.longText();
    // A short text has no string to grow, and a string without room is rebuilt at its exact size
    // while the result is small. Beyond that limit the text is grown below.
    if (!own || (text.size() + seps + v.size() > own->capacity() && text.size() + seps + v.size() <= kExactUpTo)) {
        splice(r, text, seps, v, {});
        return;
    }
    const qsizetype old = own->size();
    own->resize(old + seps + v.size());
    char16_t* p = reinterpret_cast<char16_t*>(own->data()) + old;
    std::fill_n(p, seps, kSep);
    std::copy_n(v.utf16(), v.size(), p + seps);
    // The first new separator lands at index old, so the cell after it starts at old + 1, and the
    // last entry added is the start of the value itself.
    if (CellStarts* starts = const_cast<CellStarts*>(r.starts()))
        for (qsizetype k = 1; k <= seps; ++k)
            starts->push_back(old + k);
}

} // namespace

uint64_t GridModel::cellsWalked() { return walkedCells.load(std::memory_order_relaxed); }

// ---- Rows

void GridModel::Row::assign(QStringView t)
{
    // The characters go through a local buffer because t may view the row's own inline text or
    // string, which dropText() ends before the copy back.
    if (t.size() <= kInline) {
        char16_t buf[kInline];
        std::copy_n(t.utf16(), t.size(), buf);
        dropText();
        std::copy_n(buf, t.size(), chars());
        setLength(uint16_t(t.size()));
    } else {
        QString s = t.toString();
        dropText();
        new (store_) QString(std::move(s));
        word_ |= kLong;
    }
    // The starts describe the old text. Left in place, they would cut the new one at the wrong
    // characters.
    dropStarts();
}

void GridModel::Row::assign(const QString& t)
{
    // A short text is kept inline even when it comes as a string, so only a longer one shares the
    // caller's data.
    if (t.size() <= kInline) {
        assign(QStringView(t));
        return;
    }
    QString s = t; // t may be this row's own text
    dropText();
    new (store_) QString(std::move(s));
    word_ |= kLong;
    dropStarts();
}

// ---- Shared marks

struct GridModel::Marks {
    // One set of marks shared by all rows whose marks are equal. The check bits stand for cells
    // that carry a plain check box and no other mark, and the list holds the remaining marked
    // cells by column. The hash is kept so that lookups need not work it out again, refs counts
    // the holders, and the table pointer lets the last holder, which knows just this set, take it
    // out of the table.
    uint64_t checks = 0;
    AttrList list;
    size_t hash = 0;
    int refs = 0;
    MarksTable* table = nullptr;
};

namespace {

// Must compare each field that hashMarks() mixes in. If a field were compared but a differing one
// hashed, equal sets could land apart and no longer be shared.
bool sameAttributes(const CellAttributes& a, const CellAttributes& b)
{
    return a.background == b.background && a.font == b.font && a.checkBox == b.checkBox && a.readOnly == b.readOnly
        && a.comment == b.comment;
}

// The order of the entries changes the result, so a list has to be sorted by column for equal
// marks to give equal hashes. attrsCopy() and the lookups in changeAttributes() keep it so.
template <typename List>
size_t hashMarks(uint64_t checks, const List& list)
{
    size_t h = std::hash<uint64_t>()(checks);
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const auto& [col, a] : list) {
        mix(size_t(col));
        mix(size_t(a.background) << 32 | a.font);
        mix(size_t(a.checkBox) | size_t(a.readOnly) << 1);
        if (!a.comment.isEmpty())
            mix(size_t(qHash(a.comment)));
    }
    return h;
}

} // namespace

// Finds or makes the one shared set for given marks. The sets are keyed by what they contain, so a
// set must not be altered while it is in the table: a change of marks copies them, alters the copy
// and interns that.
class GridModel::MarksTable {
public:
    ~MarksTable()
    {
        // Every row and undo step that held a set went before the table.
        for (Marks* m : set_)
            delete m;
    }
    // The shared set equal to (checks, list), made when there is none, with
    // one more reference taken for the caller.
    Marks* intern(uint64_t checks, AttrList&& list)
    {
        // A set on the stack stands in for the key, so a lookup that finds an equal set allocates
        // no new one.
        Marks probe;
        probe.checks = checks;
        probe.list = std::move(list);
        probe.hash = hashMarks(checks, probe.list);
        auto it = set_.find(&probe);
        Marks* m;
        if (it != set_.end()) {
            m = *it;
        } else {
            m = new Marks;
            m->checks = checks;
            m->list.assign(probe.list.begin(), probe.list.end()); // room for its entries alone
            m->hash = probe.hash;
            m->table = this;
            set_.insert(m);
        }
        // The reference counted here belongs to the caller, and setMarks() takes it over without
        // counting again.
        ++m->refs;
        return m;
    }
    // Needs the set still alive, because erasing it reads its hash and may compare its contents.
    void forget(Marks* m) { set_.erase(m); }

private:
    struct Hash {
        size_t operator()(const Marks* m) const { return m->hash; }
    };
    struct Same {
        bool operator()(const Marks* a, const Marks* b) const
        {
            // The hashes are compared first, so that sets which differ are mostly told apart
            // without walking their lists.
            return a->hash == b->hash && a->checks == b->checks
                && std::equal(a->list.begin(), a->list.end(), b->list.begin(), b->list.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first && sameAttributes(x.second, y.second); });
        }
    };
    std::unordered_set<Marks*, Hash, Same> set_;
};

// Gives up one reference held by an attribute word. A word that carries its check bits itself
// holds no set and needs nothing. The set leaves the table before it is deleted, as the table
// reads it to find its place.
void GridModel::Row::release(uintptr_t w)
{
    if (Marks* m = const_cast<Marks*>(marksOf(w)); m && --m->refs == 0) {
        m->table->forget(m);
        delete m;
    }
}

// For a word that is being copied: each copy has to hold a reference of its own, or the first one
// released would delete the set under the other.
void GridModel::Row::retain(uintptr_t w)
{
    if (Marks* m = const_cast<Marks*>(marksOf(w)))
        ++m->refs;
}

// Reads the checks from a bare word, for packed blocks, where marks exist without a Row. They come
// from the shared set when the word points to one, else from the bits above the word's flag bits.
uint64_t GridModel::Row::checksOf(uintptr_t w)
{
    const Marks* m = marksOf(w);
    return m ? m->checks : uint64_t(w >> kShift);
}

const GridModel::AttrList* GridModel::Row::listOf(uintptr_t w)
{
    const Marks* m = marksOf(w);
    return m ? &m->list : nullptr;
}

uint64_t GridModel::Row::checks() const
{
    const uintptr_t w = attrWord();
    const Marks* m = marksOf(w);
    return m ? m->checks : uint64_t(w >> kShift);
}

const GridModel::AttrList* GridModel::Row::list() const
{
    const Marks* m = marksOf(attrWord());
    return m ? &m->list : nullptr;
}

// Gives marks that the caller may change freely. With `entries`, each check bit is turned into a
// list entry and the bits are cleared, so code that moves columns has one form to handle; without
// it, bits and list are copied as they stand.
GridModel::RowAttrs GridModel::Row::attrsCopy(bool entries) const
{
    RowAttrs out;
    out.checks = checks();
    const AttrList* l = list();
    if (entries && out.checks) {
        out.list.reserve((l ? l->size() : 0) + size_t(std::popcount(out.checks)));
        // bits &= bits - 1 clears the lowest set bit, so each turn handles one check. Bits 101
        // give entries for columns 0 and 2.
        for (uint64_t bits = out.checks; bits; bits &= bits - 1) {
            CellAttributes a;
            a.checkBox = true;
            out.list.push_back({std::countr_zero(bits), a});
        }
        if (l)
            out.list.insert(out.list.end(), l->begin(), l->end());
        // Entries made from bits went in first, whatever their columns, and the searches by column
        // need the list in order.
        std::sort(out.list.begin(), out.list.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        out.checks = 0;
    } else if (l) {
        out.list = *l;
    }
    return out;
}

// Takes over the reference that comes with `marks`. Without a shared set the checks themselves are
// packed into the word, above its flags, and no memory is used for them.
void GridModel::Row::setMarks(Marks* marks, uint64_t checks)
{
    const uintptr_t old = attrWord();
    setAttrWord(marks ? reinterpret_cast<uintptr_t>(marks) | kMarks : uintptr_t(checks) << kShift | kBits);
    // Released after the new word is in place, so the row never points to a set that has been
    // deleted.
    release(old);
}

// The row has a single word for its marks. When cell starts are needed too, the word's marks move
// into an Extra and the word points to that instead, keeping the flag for a long text.
GridModel::Row::Extra& GridModel::Row::madeExtra() const
{
    if (Extra* e = extra())
        return *e;
    auto* e = new Extra;
    e->attrs = word_ & ~kLong;
    word_ = reinterpret_cast<uintptr_t>(e) | (word_ & kLong);
    return *e;
}

std::unique_ptr<GridModel::CellStarts>& GridModel::Row::startsSlot() const
{
    return madeExtra().starts;
}

// An Extra is worth its memory only while it holds cell starts. Without them its marks word goes
// back into the row, so code that drops the starts has to call this.
void GridModel::Row::tidy() const
{
    Extra* e = extra();
    if (e && !e->starts) {
        word_ = e->attrs | (word_ & kLong);
        delete e;
    }
}

void GridModel::Row::dropStarts() const
{
    if (Extra* e = extra()) {
        e->starts.reset();
        tidy();
    }
}

// ---- The row store

const GridModel::Row& GridModel::RowStore::blank()
{
    static const Row none;
    return none;
}

// Turns a block of any form into full rows, so that a row can be changed or referred to.
// Afterwards the slot has neither a packed text nor numbers, which keeps a single form in force
// for each block.
GridModel::RowStore::Chunk& GridModel::RowStore::made(Slot& s)
{
    auto c = std::make_unique<Chunk>();
    if (s.packed) {
        for (unsigned j = 0; j < kChunk; ++j)
            c->rows[j].assign(s.packed->row(j));
        // Each marks word is moved, leaving a plain one behind, so its reference has one owner and
        // the count need not change.
        if (uintptr_t* attrs = s.packed->attrs.get())
            for (unsigned j = 0; j < kChunk; ++j)
                c->rows[j].giveAttrWord(std::exchange(attrs[j], Row::kPlain));
        s.packed.reset();
    }
    // With first = 5 and numbered = 3 the first three rows get "5", "6" and "7", and the rest of
    // the block stays blank.
    for (unsigned j = 0; j < s.numbered; ++j)
        c->rows[j].assign(QStringView(QString::number(s.first + int(j))));
    s.numbered = 0;
    s.rows = std::move(c);
    return *s.rows;
}

// Joins a block's rows into one string with their end positions. It returns false and leaves the
// block alone when there are no full rows to pack, or when a row is long, wide, indexed or shares
// its text. Everything is checked before anything moves.
bool GridModel::RowStore::pack(size_t k)
{
    if (k >= chunks_.size())
        return false;
    Slot& s = chunks_[k];
    if (!s.rows)
        return false;
    qsizetype total = 0;
    bool attributed = false;
    for (const Row& r : s.rows->rows) {
        if (r.starts())
            return false;
        attributed |= r.hasAttrs();
        const QStringView t = r.text();
        if (t.size() > kPackedRow)
            return false;
        // A text shared with a string kept elsewhere stays shared.
        if (const QString* own = r.longText(); own && !own->isDetached())
            return false;
        // A text of at most 64 characters is let through uncounted, since a walk over it is short
        // whatever it holds. In a longer one, 32 separators mean that cell 32 is stored, and the
        // block stays as rows.
        if (t.size() > 2 * kIndexedFrom) {
            qsizetype seps = 0;
            for (qsizetype i = t.indexOf(QChar(kSep)); i >= 0; i = t.indexOf(QChar(kSep), i + 1))
                if (++seps >= kIndexedFrom)
                    return false;
        }
        total += t.size();
    }
    // With no rows, no packed text and no numbers, the slot reads as blank rows and costs nothing
    // more.
    if (total == 0 && !attributed) {
        s.rows.reset(); // every row blank
        return true;
    }
    auto p = std::make_unique<Packed>();
    p->text = QString(total, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(p->text.data());
    // end[j] is where row j stops, and row j starts where the one before it stopped. Texts of 3, 0
    // and 2 characters give 3, 3 and 5.
    uint32_t at = 0;
    for (unsigned j = 0; j < kChunk; ++j) {
        const QStringView t = s.rows->rows[j].text();
        std::copy_n(t.utf16(), t.size(), out + at);
        at += uint32_t(t.size());
        p->end[j] = at;
    }
    if (attributed) {
        p->attrs = std::make_unique<uintptr_t[]>(kChunk);
        // The words are taken out of the rows before the rows are deleted below, so their
        // references pass to the packed block.
        for (unsigned j = 0; j < kChunk; ++j)
            p->attrs[j] = s.rows->rows[j].takeAttrWord();
    }
    s.rows.reset();
    s.packed = std::move(p);
    return true;
}

void GridModel::RowStore::settle(size_t k)
{
    // Blocks written lately stay as rows, because packing one that is still being written would
    // have its rows made again at the next write.
    if (std::find(std::begin(recent_), std::end(recent_), k) == std::end(recent_))
        pack(k);
}

// Notes the block of row i as the latest written and packs the one that drops off the end of the
// short list. Call it after the write and hold no reference to a row across it, since packing
// deletes the rows.
void GridModel::RowStore::wrote(size_t i)
{
    size_t left = i / kChunk;
    const size_t k = left;
    for (size_t& r : recent_) {
        // The swap puts the new block in front and carries each older one a place down. With a, b
        // in the list, writing c leaves c, a and packs b; writing b leaves b, a and stops, with
        // nothing dropped.
        std::swap(left, r);
        if (left == k)
            return;
    }
    // npos marks a place of the list that no block has filled yet.
    if (left != npos)
        pack(left);
}

namespace {

// The number `text` writes when it is a whole number as QString::number()
// writes it (no sign, no leading zero), small enough to be kept as one.
bool plainNumber(QStringView text, int* n)
{
    const qsizetype size = text.size();
    // Nine digits at most keep the value within an int. A leading zero is refused because "007"
    // would read back as "7", while a lone "0" is fine.
    if (size == 0 || size > 9 || (size > 1 && text[0] == u'0'))
        return false;
    int v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *n = v;
    return true;
}

} // namespace

// Tries to keep a write without making rows. True means the block now reads as if the text were
// stored; false means nothing was changed and the caller has to write it to a real row.
bool GridModel::RowStore::putNumbered(size_t i, int col, QStringView text)
{
    Slot& s = chunks_[i / kChunk];
    if (s.rows || s.packed)
        return false;
    const unsigned j = unsigned(i % kChunk);
    if (j < s.numbered) {
        // A number row: its other cells are empty, its own cell holds the number.
        if (col != 0)
            return text.isEmpty();
        int n;
        return plainNumber(text, &n) && n == s.first + int(j);
    }
    if (text.isEmpty())
        return true; // a blank row stays blank
    int n;
    // Numbers have to fill a block from its first row down, each one more than the last. After 5
    // in row 0, row 1 takes only "6"; a "9" there, or a number that skips a row, needs real rows.
    if (col != 0 || j != s.numbered || !plainNumber(text, &n) || (j > 0 && n != s.first + int(j)))
        return false;
    if (j == 0)
        s.first = n;
    ++s.numbered;
    return true;
}

void GridModel::RowStore::resize(size_t n)
{
    // Rows cut off inside the last kept block are blanked at once. Otherwise growing the store
    // again would bring their old texts back.
    if (n < size_) {
        // The rows past the end of the last block kept are blank again.
        const size_t lastChunk = (n + kChunk - 1) / kChunk;
        if (n % kChunk != 0) {
            Slot& s = chunks_[n / kChunk];
            if (Chunk* c = s.rows.get()) {
                for (size_t j = n % kChunk; j < kChunk; ++j)
                    c->rows[j] = Row();
            } else if (Packed* p = s.packed.get()) {
                // Giving each cut row the end of the last kept one makes its text empty without
                // touching the shared string. The remainder is not zero here, so there is a row
                // before them.
                const uint32_t e = p->end[n % kChunk - 1];
                for (size_t j = n % kChunk; j < kChunk; ++j) {
                    p->end[j] = e;
                    // The word is made plain as its reference is released, so the same reference
                    // cannot be released a second time.
                    if (p->attrs)
                        Row::releaseWord(std::exchange(p->attrs[j], Row::kPlain));
                }
            } else
                s.numbered = std::min(s.numbered, unsigned(n % kChunk));
        }
        chunks_.resize(lastChunk);
    } else {
        chunks_.resize((n + kChunk - 1) / kChunk);
    }
    size_ = n;
}

void GridModel::RowStore::clear()
{
    // Empties the rows but keeps their number. Blocks of full rows keep their memory for the next
    // fill, and the other forms go back to blank.
    for (Slot& s : chunks_) {
        if (s.rows)
            for (Row& r : s.rows->rows)
                r = Row();
        s.packed.reset();
        s.numbered = 0;
    }
}

void GridModel::RowStore::move(size_t from, size_t to)
{
    // Asks each form of a block in its own way, so that checking for a blank row never makes the
    // rows of a packed or numbered block.
    const auto blankAt = [this](size_t i) {
        const Slot& s = chunks_[i / kChunk];
        if (s.packed)
            return s.packed->row(unsigned(i % kChunk)).isEmpty() && packedWord(i) == Row::kPlain;
        return s.rows ? s.rows->rows[i % kChunk].isBlank() : i % kChunk >= s.numbered;
    };
    // Two blank rows need no work, and then neither block is turned into rows. That keeps shifting
    // a mostly empty grid cheap.
    if (!blankAt(from))
        (*this)[to] = std::move((*this)[from]);
    else if (!blankAt(to))
        (*this)[to] = Row();
}

void GridModel::RowStore::insertBlank(size_t at, size_t count)
{
    const size_t old = size_;
    resize(old + count);
    // Rows added at the end are blank already, so nothing has to move.
    if (old <= at)
        return;
    // Each block the moves are done with is packed again as they go on, so
    // the packed blocks are never all made at once.
    size_t settled = chunks_.size(); // blocks from here on are done
    // Runs from the last row back, so that no row is written over before it has moved. With at =
    // 2, count = 3 and 5 rows, the moves are 4 to 7, 3 to 6 and 2 to 5.
    for (size_t i = old; i-- > at;) {
        move(i, i + count);
        // Later turns write to rows below i + count, so a block that starts at or after it gets no
        // more changes.
        while (settled > 0 && (settled - 1) * kChunk >= i + count)
            settle(--settled);
    }
    for (size_t k = at / kChunk; k < settled; ++k)
        settle(k);
}

void GridModel::RowStore::insert(size_t at, std::vector<Row>&& rows)
{
    insertBlank(at, rows.size());
    // Blank rows are skipped, since insertBlank() has made their places and assigning them would
    // turn the block into rows for nothing.
    for (size_t k = 0; k < rows.size(); ++k)
        if (!rows[k].isBlank())
            (*this)[at + k] = std::move(rows[k]);
    // The check for an empty list also keeps rows.size() - 1 from wrapping round.
    if (!rows.empty())
        for (size_t k = at / kChunk; k <= (at + rows.size() - 1) / kChunk; ++k)
            settle(k);
}

// Closes the gap by moving the rows after it up, then cuts the end off. With `keep` the removed
// rows are returned in order, with blank ones where the store has no row to give.
std::vector<GridModel::Row> GridModel::RowStore::erase(size_t at, size_t count, bool keep)
{
    std::vector<Row> out;
    if (keep) {
        out.resize(count);
        for (size_t k = 0; k < count; ++k)
            if (Row* r = find(at + k))
                out[k] = std::move(*r);
    }
    size_t settled = at / kChunk; // blocks before it are done
    // Runs forward, the other way from insertBlank(), because rows move to lower places. With at =
    // 2 and count = 3, row 5 goes to 2 before row 8 goes to 5.
    for (size_t i = at + count; i < size_; ++i) {
        move(i, i - count);
        // A block is done once its last row has been filled. That row is (settled + 1) * kChunk -
        // 1, and it is filled from the row `count` further on.
        while ((settled + 1) * kChunk + count <= i + 1)
            settle(settled++);
    }
    resize(size_ - count); // blanks the rows left past the end
    for (size_t k = settled; k < chunks_.size(); ++k)
        settle(k);

    return out;
}

struct GridModel::RemovedColumns {
    struct PerRow {
        QStringList cells;
        AttrList attrs; // columns relative to the first removed one
    };
    // Only the rows that had something in the columns, by row.
    std::vector<std::pair<size_t, PerRow>> rows;
};

// One change as undo() and redo() replay it. A Cell action uses col, row and the two texts; the
// others use at and count, with the removed rows or columns kept along where content was lost.
struct GridModel::Action {
    enum class Type { Cell, RowsInserted, RowsRemoved, ColumnsInserted, ColumnsRemoved };
    Type type = Type::Cell;
    int col = 0;
    int row = 0;
    QString oldText;
    QString newText;
    int at = 0;
    int count = 0;
    std::vector<Row> rows;
    std::shared_ptr<RemovedColumns> columns;
};

// What one undo() takes back: the changes of one outermost group, in the order they were made.
struct GridModel::Step {
    std::vector<Action> actions;
};

// A second row with the same content, for undoing a removal while the action keeps its own rows. A
// long text and the marks are shared, not copied.
GridModel::Row GridModel::Row::clone() const
{
    Row r;
    if (const QString* s = longText())
        r.assign(*s);
    else
        r.assign(text());
    const uintptr_t w = attrWord();
    // The reference is counted before the word is stored, since the new row will release it like
    // any other.
    retain(w);
    r.setAttrWord(w); // the same shared set
    return r;
}

GridModel::GridModel(int columns, int rows) : marks_(std::make_unique<MarksTable>()), columns_(std::max(0, columns))
{
    rows_.resize(size_t(std::max(0, rows)));
}

// Defined here because the types behind the model's pointers are complete only in this file, and
// deleting them needs their full definition.
GridModel::~GridModel() = default;

// ---- Notifications

void GridModel::notify(const GridChange& change) const
{
    if (changed_)
        changed_(change);
}

void GridModel::notifyCell(int col, int row) const
{
    if (changed_)
        changed_({GridChange::Kind::Cells, 0, 0, {col, row, col, row}});
}

// ---- Size

void GridModel::setRowCount(int rows)
{
    // Goes through insertRows() and removeRows(), so a change of size is recorded, announced and
    // kept in step with the selection like any other.
    rows = std::max(0, rows);
    if (rows > rowCount())
        insertRows(rowCount(), rows - rowCount());
    else if (rows < rowCount())
        removeRows(rows, rowCount() - rows);
}

void GridModel::reserveRows(int rows)
{
    if (rows > 0 && size_t(rows) > rows_.capacity())
        rows_.reserve(size_t(rows));
}

void GridModel::setColumnCount(int columns)
{
    columns = std::max(0, columns);
    if (columns > columns_)
        insertColumns(columns_, columns - columns_);
    else if (columns < columns_)
        removeColumns(columns, columns_ - columns);
}

// ---- Text

QString GridModel::cell(int col, int row) const
{
    // A number row has no stored text, so its first cell is written out here and its other cells
    // are empty. The block can stay in its number form.
    if (int n; inside(col, row) && rows_.numberAt(size_t(row), &n))
        return col == 0 ? QString::number(n) : QString();
    const QStringView view = cellView(col, row);
    if (inside(col, row) && rows_.packedAt(size_t(row)))
        return view.toString();
    // When the cell is as long as the row's whole string it is the row's only cell, and returning
    // that string copies no characters.
    const QString* whole = view.isEmpty() ? nullptr : rows_[size_t(row)].longText();
    if (whole && view.size() == whole->size())
        return *whole; // shares the row's data
    return view.toString();
}

// The view points into the grid's own storage, so it must not be used after the row, or another
// row of a packed block, is written. The first cell of a number row goes on to rows_[], because a
// view needs characters that are held somewhere.
QStringView GridModel::cellView(int col, int row) const
{
    if (!inside(col, row))
        return {};
    if (int n; col != 0 && rows_.numberAt(size_t(row), &n))
        return {};
    qsizetype b, e;
    if (rows_.packedAt(size_t(row))) {
        const QStringView text = rows_.textAt(size_t(row));
        return viewBounds(text, col, &b, &e) ? text.sliced(b, e - b) : QStringView();
    }
    const Row& r = rows_[size_t(row)];
    if (!cellBounds(r, col, &b, &e))
        return {};
    return r.text().sliced(b, e - b);
}

void GridModel::setText(int col, int row, QStringView text, const QString* whole)
{
    // The cheapest way that fits is taken: kept as a number or blank, then skipped when an empty
    // value meets an empty row, and only then written to a real row. putCell() expects a text
    // without separators, so callers clean it first.
    if (rows_.putNumbered(size_t(row), col, text))
        ; // kept as a number, or nothing to write
    else if (!text.isEmpty() || !rows_.textAt(size_t(row)).isEmpty())
        putCell(rows_[size_t(row)], col, text, whole);
    // The row is done with before this call, which may pack other blocks, and listeners are told
    // last, when the store is settled.
    rows_.wrote(size_t(row));
    notifyCell(col, row);
}

bool GridModel::setCell(int col, int row, const QString& text)
{
    if (!inside(col, row))
        return false;
    const QString value = clean(text);
    if (recording()) {
        const QString old = cell(col, row);
        // An equal value is reported as success but recorded nowhere, so an edit that changes
        // nothing adds no undo step.
        if (old == value)
            return true;
        Action a;
        a.type = Action::Type::Cell;
        a.col = col;
        a.row = row;
        a.oldText = old;
        a.newText = value;
        record(std::move(a));
    }
    setText(col, row, value, &value);
    return true;
}

bool GridModel::setCell(int col, int row, QStringView text)
{
    if (!inside(col, row))
        return false;
    // A view of the row's own text is copied first: the row's text may move
    // while the cell is written. So is a view of any row of a packed block,
    // whose text goes when its rows are made.
    int n;
    // Finds the memory that the write could move or free. A number row has no stored text, so no
    // view can point into it.
    const QStringView own = rows_.packedAt(size_t(row)) ? rows_.packedText(size_t(row))
        : rows_.numberAt(size_t(row), &n)               ? QStringView()
                                                        : std::as_const(rows_)[size_t(row)].text();
    // std::less orders pointers into unrelated strings, for which the plain < operator promises no
    // result.
    const std::less<const char16_t*> before;
    const bool inOwn = !own.isEmpty() && !text.isEmpty() && !before(text.utf16(), own.utf16())
        && before(text.utf16(), own.utf16() + own.size());
    // These cases need a string of their own: an undo action keeps the text, a view into the
    // written storage may lose it, and separators have to be replaced. Any other view is written
    // without that copy.
    if (recording() || inOwn || text.contains(QChar(kSep)))
        return setCell(col, row, text.toString());
    setText(col, row, text, nullptr);
    return true;
}

bool GridModel::editCell(int col, int row, const QString& text)
{
    // The read-only mark is honoured here, for edits by a user; setCell() writes without asking.
    if (!inside(col, row) || isReadOnly(col, row))
        return false;
    // Makes the edit a step of its own, or part of the step of a group already open. The step is
    // closed when this object goes, after the cell has been written.
    UndoGroup group(*this);
    return setCell(col, row, text);
}

QStringList GridModel::rowCells(int row) const
{
    QStringList out;
    if (row < 0 || row >= rowCount())
        return out;
    // Cut in place: a list sized once and no copy of an empty cell, as a
    // read of many rows calls this for each.
    out.reserve(columns_);
    if (int n; rows_.numberAt(size_t(row), &n)) {
        for (int c = 0; c < columns_; ++c)
            out.append(c == 0 ? QString::number(n) : QString());
        return out;
    }
    const QStringView all = rows_.textAt(size_t(row));
    const QString* own = rows_.packedAt(size_t(row)) ? nullptr : rows_[size_t(row)].longText();
    qsizetype b = 0;
    for (int c = 0; c < columns_; ++c) {
        // Past the end means the row stores no more cells. b equal to the size is still a stored
        // cell, an empty one: for "a" and one separator, b is 2 at column 1 and 3 at column 2.
        if (b > all.size()) {
            out.append(QString());
            continue;
        }
        qsizetype e = all.indexOf(QChar(kSep), b);
        if (e < 0)
            e = all.size();
        if (b == 0 && e == all.size() && own)
            out.append(*own); // one cell: shares the row's data
        else
            out.append(e > b ? all.sliced(b, e - b).toString() : QString());
        b = e + 1;
    }
    return out;
}

QString GridModel::storedRowText(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    if (int n; rows_.numberAt(size_t(row), &n))
        return QString::number(n);
    // A long row's text is shared, so a packed block's rows are made for
    // it; a short one's is a copy either way.
    if (rows_.packedAt(size_t(row)) && rows_.textAt(size_t(row)).size() <= Row::kInline)
        return rows_.textAt(size_t(row)).toString();
    return rows_[size_t(row)].string();
}

QStringView GridModel::storedRowView(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return rows_.textAt(size_t(row));
}

void GridModel::setRowCells(int row, const QStringList& cells)
{
    if (row < 0 || row >= rowCount())
        return;
    // Inside an undo group each cell is written by setCell(), so that each changed cell gets an
    // action that can be undone.
    if (recording()) {
        for (int c = 0; c < std::min<int>(columns_, int(cells.size())); ++c)
            setCell(c, row, cells[c]);
        return;
    }
    // Empty cells at the end are not stored: a blank row costs no text, and
    // a row of one cell shares that cell's data.
    int n = std::min<int>(columns_, int(cells.size()));
    // For "a", "", "" this leaves n = 1, and the row is stored as the plain text "a".
    while (n > 0 && cells[n - 1].isEmpty())
        --n;
    QString text;
    if (n == 1) {
        text = clean(cells[0]);
    } else if (n > 1) {
        qsizetype total = n;
        for (int c = 0; c < n; ++c)
            total += cells[c].size();
        text.reserve(total);
        for (int c = 0; c < n; ++c) {
            if (c)
                text += QChar(kSep);
            // Each cell is cleaned before joining, because once joined its own separators could
            // not be told from those between cells.
            text += clean(cells[c]);
        }
    }
    // The blank and number forms are tried first. A row of several cells goes straight to
    // assign(), which replaces the old text whole.
    if (n == 0 && rows_.putNumbered(size_t(row), 0, QString()))
        ; // a blank row stays blank
    else if (n == 1 && rows_.putNumbered(size_t(row), 0, text))
        ; // a number row
    else if (!text.isEmpty() || !rows_.textAt(size_t(row)).isEmpty())
        rows_[size_t(row)].assign(text);
    rows_.wrote(size_t(row));
    notify({GridChange::Kind::Cells, 0, 0, {0, row, std::max(0, columns_ - 1), row}});
}

void GridModel::setStoredRowText(int row, QString text)
{
    if (row < 0 || row >= rowCount())
        return;
    if (recording()) {
        qsizetype b = 0;
        for (int c = 0; c < columns_; ++c) {
            // When b has passed the end there are no cells left, and e becomes the size, so the
            // cell is written as empty. That clears old values in columns the new text does not
            // reach.
            qsizetype e = b > text.size() ? -1 : text.indexOf(QChar(kSep), b);
            if (e < 0)
                e = text.size();
            setCell(c, row, b < e ? QStringView(text).sliced(b, e - b) : QStringView());
            b = e + 1;
        }
        return;
    }
    // Cut after the last column, then the empty cells at the end.
    qsizetype end = columns_ > 0 ? text.size() : 0;
    int cells = 1;
    // Each separator starts one more cell, and the one that would start a cell past the last
    // column is where the text ends. With 2 columns, "a|b|c" (| for the separator) is cut at index
    // 3, leaving "a|b".
    for (qsizetype i = text.indexOf(QChar(kSep)); i >= 0 && end > 0; i = text.indexOf(QChar(kSep), i + 1)) {
        if (++cells > columns_) {
            end = i;
            break;
        }
    }
    while (end > 0 && text[end - 1] == QChar(kSep))
        --end;
    if (end < text.size()) {
        text.truncate(end);
        // Cutting the text leaves its old room in place, and squeeze() gives that back before the
        // row keeps the string.
        text.squeeze();
    }
    if (text.isEmpty() && rows_.putNumbered(size_t(row), 0, QString()))
        ; // a blank row stays blank
    else if (!text.contains(QChar(kSep)) && rows_.putNumbered(size_t(row), 0, text))
        ; // a number row
    else if (!text.isEmpty() || !rows_.textAt(size_t(row)).isEmpty())
        rows_[size_t(row)].assign(text);
    rows_.wrote(size_t(row));
    notify({GridChange::Kind::Cells, 0, 0, {0, row, std::max(0, columns_ - 1), row}});
}

void GridModel::clear()
{
    // The numbers of rows and columns stay; texts and marks go. This is not recorded, so the undo
    // history goes with them.
    rows_.clear();
    structural();
    notify({GridChange::Kind::Reset, 0, 0, {}});
}

// ---- Attributes

void GridModel::setAttrs(Row& r, RowAttrs&& attrs)
{
    uint64_t checks = attrs.checks;
    AttrList& list = attrs.list;
    // Brings marks to one standard form, so that equal marks always share a set: entries with
    // default values are dropped, and a check box with nothing else set becomes a bit where the
    // column allows it. An entry for column 3 with just a check box becomes bit value 8.
    std::erase_if(list, [&checks](const auto& p) {
        const CellAttributes& a = p.second;
        if (a.isDefault())
            return true;
        if (p.first < Row::kChecked && a.checkBox && !a.readOnly && a.background == kGridWindow && a.font == kGridWindowText
            && a.comment.isEmpty()) {
            checks |= uint64_t(1) << p.first;
            return true;
        }
        return false;
    });
    // When no entry is left the bits fit in the row's own word, and the table of shared sets is
    // not used.
    r.setMarks(list.empty() ? nullptr : marks_->intern(checks, std::move(list)), checks);
}

template <typename F>
bool GridModel::changeAttributes(int col, int row, bool create, F&& f)
{
    if (!inside(col, row))
        return false;
    // Packed rows carry marks only as words. Indexing the store makes the block's rows, so the
    // general path below handles this row.
    if (rows_.packedAt(size_t(row)) && rows_.packedWord(size_t(row)) != Row::kPlain)
        rows_[size_t(row)]; // the block's rows made, to change the row's marks
    // A packed row with plain marks has the defaults in each cell, so `f` is tried on a default
    // cell first. The block's rows are made only if that leaves something to store.
    if (rows_.packedAt(size_t(row))) {
        // A row without attributes: the cell has the defaults.
        if (!create)
            return false;
        CellAttributes a;
        f(a);
        if (a.isDefault())
            return true;
        RowAttrs attrs;
        attrs.list.push_back({col, std::move(a)});
        setAttrs(rows_[size_t(row)], std::move(attrs));
        return true;
    }
    const Row& now = std::as_const(rows_)[size_t(row)];
    const AttrList* list = now.list();
    const auto at = [&] {
        return std::lower_bound(list->begin(), list->end(), col, [](const auto& p, int c) { return p.first < c; });
    };
    CellAttributes a;
    const bool bit = now.plainCheck(col);
    bool had = bit;
    if (bit) {
        a.checkBox = true;
    } else if (list) {
        if (auto it = at(); it != list->end() && it->first == col) {
            a = it->second;
            had = true;
        }
    }
    // Nothing is set on this cell, and the caller asked only to change marks that exist, so false
    // tells it there is nothing to announce.
    if (!had && !create)
        return false;
    const CellAttributes before = a;
    f(a);
    if (sameAttributes(a, before) && (had || a.isDefault()))
        return true; // nothing changes (and a row the grid never wrote stays unwritten)
    // The row's set may be shared with other rows, so the change is made on a copy and the result
    // interned again.
    RowAttrs attrs = now.attrsCopy(false);
    // The cell is about to get a list entry, and leaving the bit as well would record it twice.
    // setAttrs() turns the entry back into a bit if a plain check box is all that remains.
    if (bit)
        attrs.checks &= ~(uint64_t(1) << col);
    auto it = std::lower_bound(attrs.list.begin(), attrs.list.end(), col, [](const auto& p, int c) { return p.first < c; });
    if (it != attrs.list.end() && it->first == col)
        it->second = a;
    else
        attrs.list.insert(it, {col, a});
    setAttrs(rows_[size_t(row)], std::move(attrs));
    return true;
}

CellAttributes GridModel::attributes(int col, int row) const
{
    if (!inside(col, row))
        return {};
    if (int n; rows_.numberAt(size_t(row), &n))
        return {};
    uint64_t checks;
    const AttrList* list;
    if (rows_.packedAt(size_t(row))) {
        const uintptr_t w = rows_.packedWord(size_t(row));
        checks = Row::checksOf(w);
        list = Row::listOf(w);
    } else {
        const Row& r = rows_[size_t(row)];
        checks = r.checks();
        list = r.list();
    }
    // A check bit stands for exactly this: a check box and defaults for the rest. The column is
    // tested before the shift, which must stay within the width of the word.
    if (col >= 0 && col < Row::kChecked && (checks >> col & 1)) {
        CellAttributes a;
        a.checkBox = true;
        return a;
    }
    if (list) {
        auto it = std::lower_bound(list->begin(), list->end(), col, [](const auto& p, int c) { return p.first < c; });
        if (it != list->end() && it->first == col)
            return it->second;
    }
    return {};
}

void GridModel::setCellColor(int col, int row, GridColor color)
{
    // Marks are not recorded as actions, here or in the other mark setters, so undo() does not
    // bring an old color back.
    if (changeAttributes(col, row, true, [color](CellAttributes& a) { a.background = color; }))
        notifyCell(col, row);
}

void GridModel::setFontColor(int col, int row, GridColor color)
{
    if (changeAttributes(col, row, true, [color](CellAttributes& a) { a.font = color; }))
        notifyCell(col, row);
}

void GridModel::setComment(int col, int row, const QString& comment)
{
    // Clearing a comment passes false for `create`, so a cell without marks is left untouched and
    // no listener is called.
    if (changeAttributes(col, row, !comment.isEmpty(), [&comment](CellAttributes& a) { a.comment = comment; }))
        notifyCell(col, row);
}

void GridModel::removeAllComments()
{
    rows_.forEachHeld([this](size_t, Row& r) {
        const AttrList* list = r.list();
        // Rows without a comment are passed over and keep the set they share.
        if (!list || std::none_of(list->begin(), list->end(), [](const auto& p) { return !p.second.comment.isEmpty(); }))
            return;
        RowAttrs attrs = r.attrsCopy(false);
        for (auto& p : attrs.list)
            p.second.comment.clear();
        // Entries that held nothing but a comment have become defaults by now, and setAttrs()
        // drops them.
        setAttrs(r, std::move(attrs));
    }, false);
    notify({GridChange::Kind::Reset, 0, 0, {}});
}

void GridModel::setReadOnly(int col, int row, bool readOnly)
{
    changeAttributes(col, row, readOnly, [readOnly](CellAttributes& a) { a.readOnly = readOnly; });
}

void GridModel::setCheckTexts(const QString& checkTrue, const QString& checkFalse)
{
    // A check box's state is nothing but its cell's text. Changing these texts does not rewrite
    // cells, so set them before adding boxes: a cell that holds an older text for true reads as
    // unchecked.
    checkTrue_ = checkTrue;
    checkFalse_ = checkFalse;
}

void GridModel::addCheckBox(int col, int row, bool state)
{
    if (!changeAttributes(col, row, true, [](CellAttributes& a) { a.checkBox = true; }))
        return;
    const QString t = cell(col, row);
    // A cell that already holds one of the two texts keeps its state, and `state` fills in any
    // other content.
    if (t != checkTrue_ && t != checkFalse_)
        setCell(col, row, state ? checkTrue_ : checkFalse_);
    notifyCell(col, row);
}

void GridModel::removeCheckBox(int col, int row)
{
    if (changeAttributes(col, row, false, [](CellAttributes& a) { a.checkBox = false; }))
        notifyCell(col, row);
}

bool GridModel::getCheckBoxState(int col, int row, bool* state) const
{
    if (!hasCheckBox(col, row))
        return false;
    // Any text other than the one for true counts as unchecked, an empty cell included.
    if (state)
        *state = cell(col, row) == checkTrue_;
    return true;
}

bool GridModel::setCheckBoxState(int col, int row, bool state)
{
    if (!hasCheckBox(col, row))
        return false;
    // Written as an ordinary cell text, so inside an undo group it can be undone. The read-only
    // mark is not looked at.
    return setCell(col, row, state ? checkTrue_ : checkFalse_);
}

// ---- Rows and columns

void GridModel::doInsertBlankRows(int at, int count)
{
    // Made in place at the end and turned into position: no list of blank
    // rows beside the grid's own while it grows.
    rows_.insertBlank(size_t(at), size_t(count));
    notify({GridChange::Kind::RowsInserted, at, count, {}});
}

void GridModel::doInsertRows(int at, std::vector<Row>&& rows)
{
    // Read before the rows are handed over, since the list need not keep its length after the
    // move.
    const int count = int(rows.size());
    rows_.insert(size_t(at), std::move(rows));
    notify({GridChange::Kind::RowsInserted, at, count, {}});
}

std::vector<GridModel::Row> GridModel::doRemoveRows(int at, int count)
{
    std::vector<Row> removed = rows_.erase(size_t(at), size_t(count), true);
    rowsShrunk(at, count);
    return removed;
}

void GridModel::rowsErased(int at, int count)
{
    rows_.erase(size_t(at), size_t(count), false);
    rowsShrunk(at, count);
}

void GridModel::rowsShrunk(int at, int count)
{
    // Keeps the current row and the selection on rows that exist. With no rows left they rest at
    // 0, so code that uses them still has to check the row count.
    const int lastRow = std::max(0, rowCount() - 1);
    row_ = std::min(row_, lastRow);
    selection_.top = std::min(selection_.top, lastRow);
    selection_.bottom = std::min(selection_.bottom, lastRow);
    notify({GridChange::Kind::RowsRemoved, at, count, {}});
}

void GridModel::insertRows(int at, int count)
{
    at = std::clamp(at, 0, rowCount());
    if (count <= 0)
        return;
    // A recorded insert can be undone. An unrecorded one would leave older actions pointing at the
    // wrong rows, so it clears the history, except during undo or redo, which look after the lists
    // themselves.
    if (recording()) {
        Action a;
        a.type = Action::Type::RowsInserted;
        a.at = at;
        a.count = count;
        record(std::move(a));
    } else if (!replaying_) {
        structural();
    }
    doInsertBlankRows(at, count);
}

void GridModel::removeRows(int at, int count)
{
    if (at < 0 || at >= rowCount() || count <= 0)
        return;
    count = std::min(count, rowCount() - at);
    if (!recording()) {
        // Nothing to undo: the rows go where they lie, never moved into a
        // list of their own first (a grid cut down from a million rows).
        rowsErased(at, count);
        if (!replaying_)
            structural();
        return;
    }
    std::vector<Row> removed = doRemoveRows(at, count);
    {
        // The action owns the removed rows with their texts and marks, so undo can put them back
        // without reading anything from the grid.
        Action a;
        a.type = Action::Type::RowsRemoved;
        a.at = at;
        a.count = count;
        a.rows = std::move(removed);
        record(std::move(a));
    }
}

void GridModel::doInsertColumns(int at, int count)
{
    const QString seps(count, QChar(kSep));
    rows_.forEachHeld([&](size_t, Row& r) {
        qsizetype b, e;
        // A row that stores no cell at this column already reads as empty there and further on, so
        // its text needs no change.
        if (!r.text().isEmpty() && cellBounds(r, at, &b, &e)) {
            QString t = r.string();
            // Each separator put before the cell moves it one column on. Inserting 2 columns at 1
            // turns "a|b" into "a|||b" (| for the separator), which puts b in column 3.
            t.insert(b, seps);
            r.assign(t);
        }
        if (r.hasAttrs()) {
            const AttrList* list = r.list();
            // Skips rows with no marks at or after the column. The shift is held to 63, because
            // shifting a 64-bit value by 64 or more is undefined.
            if (r.checks() >> std::min(at, 63) != 0 || (list && !list->empty() && list->back().first >= at)) {
                // The check bits are taken as entries so that they can move with the rest;
                // setAttrs() then packs those that still fit.
                RowAttrs attrs = r.attrsCopy(true);
                for (auto& p : attrs.list)
                    if (p.first >= at)
                        p.first += count;
                setAttrs(r, std::move(attrs));
            }
        }
    }, at == 0); // a number row has no cell past its first
    columns_ += count;
    notify({GridChange::Kind::ColumnsInserted, at, count, {}});
}

GridModel::RemovedColumns GridModel::doRemoveColumns(int at, int count, bool keep)
{
    RemovedColumns removed;
    rows_.forEachHeld([&](size_t i, Row& r) {
        RemovedColumns::PerRow out;
        qsizetype b, e;
        if (!r.text().isEmpty() && cellBounds(r, at, &b, &e)) {
            qsizetype b2, e2;
            // Tells whether the row stores a cell after the removed ones, which decides which
            // separator goes with them.
            const bool kept = cellBounds(r, at + count, &b2, &e2);
            QString t = r.string();
            if (kept) {
                // With "a|b|c|d" (| for the separator), at = 1 and count = 2, b is 2 and b2 is 6.
                // The text kept is the 3 characters "b|c", and removing 4 leaves "a|d".
                if (keep)
                    out.cells = t.mid(b, b2 - b - 1).split(QChar(kSep));
                t.remove(b, b2 - b);
            } else {
                if (keep)
                    out.cells = t.mid(b).split(QChar(kSep));
                // Nothing follows the removed cells, so the separator before them goes as well;
                // otherwise an empty cell would stay stored. From column 0 there is no such
                // separator and the whole text goes.
                t.truncate(at > 0 ? b - 1 : 0);
            }
            r.assign(t);
        }
        if (r.hasAttrs()) {
            RowAttrs attrs = r.attrsCopy(true);
            // The list is sorted by column, so its last entry alone shows whether any mark is
            // affected.
            if (!attrs.list.empty() && attrs.list.back().first >= at) {
                AttrList kept;
                kept.reserve(attrs.list.size());
                for (auto& p : attrs.list) {
                    if (p.first < at)
                        kept.push_back(std::move(p));
                    else if (p.first < at + count) {
                        if (keep)
                            out.attrs.push_back({p.first - at, std::move(p.second)});
                    } else
                        kept.push_back({p.first - count, std::move(p.second)});
                }
                attrs.list = std::move(kept);
                setAttrs(r, std::move(attrs));
            }
        }
        // A row with only empty cells and no marks there needs nothing restored, which keeps the
        // undo data small on large grids.
        if (keep && (!out.attrs.empty() || std::any_of(out.cells.cbegin(), out.cells.cend(), [](const QString& c) { return !c.isEmpty(); })))
            removed.rows.push_back({i, std::move(out)});
    }, at == 0);
    columns_ -= count;
    const int lastCol = std::max(0, columns_ - 1);
    col_ = std::min(col_, lastCol);
    selection_.left = std::min(selection_.left, lastCol);
    selection_.right = std::min(selection_.right, lastCol);
    notify({GridChange::Kind::ColumnsRemoved, at, count, {}});
    return removed;
}

// Fills columns that doInsertColumns() has just made again, so it has to run after it. Kept
// columns count from the first removed one, hence the + at.
void GridModel::restoreColumns(int at, const RemovedColumns& removed)
{
    for (const auto& [i, per] : removed.rows) {
        // The rows were gathered in rising order, so none after this one can be in range either.
        if (i >= rows_.size())
            break;
        for (int k = 0; k < int(per.cells.size()); ++k)
            if (!per.cells[k].isEmpty())
                putCell(rows_[i], at + k, per.cells[k], &per.cells[k]);
        if (!per.attrs.empty()) {
            RowAttrs attrs = std::as_const(rows_)[i].attrsCopy(true);
            for (const auto& p : per.attrs)
                attrs.list.push_back({p.first + at, p.second});
            // The restored marks were added at the end, while the lookups by column need a sorted
            // list.
            std::sort(attrs.list.begin(), attrs.list.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            setAttrs(rows_[i], std::move(attrs));
        }
    }
    // These rows were written without wrote(), so their blocks are packed again here, after the
    // last write to them.
    for (const auto& [i, per] : removed.rows)
        if (i < rows_.size())
            rows_.settleAt(i);
    notify({GridChange::Kind::Reset, 0, 0, {}});
}

void GridModel::insertColumns(int at, int count)
{
    at = std::clamp(at, 0, columns_);
    if (count <= 0)
        return;
    if (recording()) {
        Action a;
        a.type = Action::Type::ColumnsInserted;
        a.at = at;
        a.count = count;
        record(std::move(a));
    } else if (!replaying_) {
        structural();
    }
    doInsertColumns(at, count);
}

void GridModel::removeColumns(int at, int count)
{
    if (at < 0 || at >= columns_ || count <= 0)
        return;
    count = std::min(count, columns_ - at);
    // The removed cells are gathered only when an action will hold them; without an undo group
    // they are simply dropped.
    RemovedColumns removed = doRemoveColumns(at, count, recording());
    if (recording()) {
        Action a;
        a.type = Action::Type::ColumnsRemoved;
        a.at = at;
        a.count = count;
        a.columns = std::make_shared<RemovedColumns>(std::move(removed));
        record(std::move(a));
    } else if (!replaying_) {
        structural();
    }
}

// ---- Current cell and selection

void GridModel::setCurrentCell(int col, int row)
{
    // In a grid without columns or rows both limits are 0, so the current cell is 0, 0 although no
    // such cell exists. The selection shrinks to the one cell.
    col_ = std::clamp(col, 0, std::max(0, columns_ - 1));
    row_ = std::clamp(row, 0, std::max(0, rowCount() - 1));
    selection_ = {col_, row_, col_, row_};
}

void GridModel::setSelection(const GridRect& rect)
{
    const int lastCol = std::max(0, columns_ - 1);
    const int lastRow = std::max(0, rowCount() - 1);
    // The corners may come in any order, as when a selection is dragged up or left, and are sorted
    // before they are clamped.
    GridRect r{std::clamp(std::min(rect.left, rect.right), 0, lastCol),
               std::clamp(std::min(rect.top, rect.bottom), 0, lastRow),
               std::clamp(std::max(rect.left, rect.right), 0, lastCol),
               std::clamp(std::max(rect.top, rect.bottom), 0, lastRow)};
    selection_ = r;
    // The current cell stays where it is if the selection covers it, else it moves to the top-left
    // corner.
    if (!r.contains(col_, row_)) {
        col_ = r.left;
        row_ = r.top;
    }
}

SelectionStats GridModel::selectionStats() const
{
    SelectionStats s;
    // Starting from the infinities, the first number found replaces both limits without a special
    // case.
    s.min = std::numeric_limits<double>::infinity();
    s.max = -std::numeric_limits<double>::infinity();
    const GridRect r = selection_;
    QString number;
    for (int row = r.top; row <= r.bottom && row < rowCount(); ++row) {
        int number0;
        const bool numbered = rows_.numberAt(size_t(row), &number0);
        // A number row has no text to view, so it is written into a string declared outside the
        // loop, which outlives the view of it below.
        if (numbered)
            number = QString::number(number0);
        const QStringView text = numbered ? QStringView(number) : rows_.textAt(size_t(row));
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        qsizetype i = 0;
        int c = 0;
        // Walk the row's cells once.
        while (c <= r.right) {
            qsizetype j = i;
            while (j < n && p[j] != kSep)
                ++j;
            // Cells left of the selection are walked over just to find where the next one starts,
            // and empty ones are not parsed.
            if (c >= r.left && j > i) {
                bool ok = false;
                const double v = parseDouble(text.mid(i, j - i), &ok);
                if (ok) {
                    ++s.numbers;
                    s.sum += v;
                    s.min = std::min(s.min, v);
                    s.max = std::max(s.max, v);
                }
            }
            if (j >= n)
                break;
            i = j + 1;
            ++c;
        }
    }
    // Counts the whole selected area, empty cells and texts included; the average divides by the
    // cells that parsed as numbers.
    s.cells = (r.right - r.left + 1) * (r.bottom - r.top + 1);
    if (s.numbers == 0) {
        s.min = s.max = 0.0;
    } else {
        s.average = s.sum / s.numbers;
    }
    return s;
}

// ---- Undo and redo

GridModel::UndoGroup::UndoGroup(GridModel& model) : model_(model)
{
    // Only the outermost group opens a step. Groups inside it add their actions to the same one,
    // so a nested edit is undone together with the rest.
    if (model_.groupDepth_++ == 0)
        model_.pending_ = std::make_unique<Step>();
}

GridModel::UndoGroup::~UndoGroup()
{
    if (--model_.groupDepth_ == 0)
        model_.closeGroup();
}

// The open step exists only inside a group, so callers have to check recording() first.
void GridModel::record(Action&& action) { pending_->actions.push_back(std::move(action)); }

void GridModel::closeGroup()
{
    std::unique_ptr<Step> step = std::move(pending_);
    // A group that changed nothing leaves no step, and the steps waiting for redo survive it.
    if (!step || step->actions.empty())
        return;
    undo_.push_back(std::move(step));
    trimUndo();
    // Undone steps describe positions and texts from before this change and can no longer be
    // replayed on the grid.
    redo_.clear();
    modified_ = true;
}

// Actions refer to rows and columns by position. Once those shift without a record, replaying
// would write to the wrong cells, so both lists are emptied.
void GridModel::structural()
{
    undo_.clear();
    redo_.clear();
}

void GridModel::clearUndoHistory() { structural(); }

void GridModel::setMaxUndoLevel(int levels)
{
    maxUndo_ = std::max(1, levels);
    trimUndo();
}

void GridModel::trimUndo()
{
    // The oldest steps stand at the front and go first. With 12 steps and a limit of 10, the first
    // two are dropped.
    if (int(undo_.size()) > maxUndo_)
        undo_.erase(undo_.begin(), undo_.begin() + (int(undo_.size()) - maxUndo_));
}

void GridModel::apply(const Action& a, bool forward)
{
    switch (a.type) {
    case Action::Type::Cell: {
        const QString& t = forward ? a.newText : a.oldText;
        if (inside(a.col, a.row)) {
            // Written by setText() and not setCell(), so the replay records no new action. The
            // listener is called when the cell already holds the text.
            setText(a.col, a.row, t, &t);
            const CellListener& l = forward ? redoListener_ : undoListener_;
            if (l)
                l(a.col, a.row, t);
        }
        break;
    }
    case Action::Type::RowsInserted:
        if (forward)
            doInsertBlankRows(a.at, a.count);
        else
            doRemoveRows(a.at, a.count);
        // The last argument says whether rows were inserted, so undoing an insert passes false;
        // the removal case below passes the opposite of `forward`.
        if (rowsListener_)
            rowsListener_(a.at, a.count, forward);
        break;
    case Action::Type::RowsRemoved:
        if (forward) {
            doRemoveRows(a.at, a.count);
        } else {
            std::vector<Row> copies;
            copies.reserve(a.rows.size());
            // The action keeps its own rows, because after a redo the same removal may be undone
            // again.
            for (const Row& r : a.rows)
                copies.push_back(r.clone());
            doInsertRows(a.at, std::move(copies));
        }
        if (rowsListener_)
            rowsListener_(a.at, a.count, !forward);
        break;
    case Action::Type::ColumnsInserted:
        if (forward)
            doInsertColumns(a.at, a.count);
        else
            doRemoveColumns(a.at, a.count, false);
        break;
    case Action::Type::ColumnsRemoved:
        if (forward) {
            doRemoveColumns(a.at, a.count, false);
        } else {
            // The empty columns have to be there before their cells and marks can be put back into
            // them.
            doInsertColumns(a.at, a.count);
            restoreColumns(a.at, *a.columns);
        }
        break;
    }
}

bool GridModel::undo()
{
    // An open group is still gathering actions against the present grid, so replaying an older
    // step under it is refused.
    if (undo_.empty() || groupDepth_ > 0)
        return false;
    std::unique_ptr<Step> step = std::move(undo_.back());
    undo_.pop_back();
    // While this is set, a listener that inserts or removes rows or columns does not clear the
    // undo lists, which the step is about to join.
    replaying_ = true;
    // The last change is taken back first, as each action's positions are valid only for the grid
    // as it was right after that action.
    for (auto it = step->actions.rbegin(); it != step->actions.rend(); ++it)
        apply(*it, false);
    replaying_ = false;
    redo_.push_back(std::move(step));
    modified_ = true;
    return true;
}

bool GridModel::redo()
{
    if (redo_.empty() || groupDepth_ > 0)
        return false;
    std::unique_ptr<Step> step = std::move(redo_.back());
    redo_.pop_back();
    replaying_ = true;
    // Redo runs in the order the changes were made, for the same reason that undo runs backwards.
    for (const Action& a : step->actions)
        apply(a, true);
    replaying_ = false;
    undo_.push_back(std::move(step));
    modified_ = true;
    return true;
}

// ---- Paste

void GridModel::pasteText(int col, int row, const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One line end at the finish closes the last row and does not start another, so "a\n" pastes a
    // single row. A second one would stand for an empty row.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    if (t.isEmpty())
        return;
    const QStringList lines = t.split(QLatin1Char('\n'));
    int width = 0;
    // Lines may differ in length, so the widest one decides how many columns are needed: one more
    // than its tabs.
    for (const QString& l : lines)
        width = std::max(width, int(l.count(QLatin1Char('\t'))) + 1);
    // The rows and columns added and all cells written become one step, so a single undo() takes
    // the whole paste back.
    UndoGroup group(*this);
    if (row + int(lines.size()) > rowCount())
        insertRows(rowCount(), row + int(lines.size()) - rowCount());
    // The grid grows by just what is missing. Pasting 4 cells at column 3 into 5 columns adds 3 +
    // 4 - 5 = 2.
    if (col + width > columns_)
        insertColumns(columns_, col + width - columns_);
    for (int i = 0; i < int(lines.size()); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        // A read-only cell is skipped but still uses up its pasted value, so the values after it
        // keep their columns. Short lines leave the cells beyond them as they were.
        for (int k = 0; k < int(cells.size()); ++k)
            if (!isReadOnly(col + k, row + i))
                setCell(col + k, row + i, cells[k]);
    }
}

} // namespace platform
