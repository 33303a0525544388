#pragma once
// A stake's stored cross-section rows of one side (LIT, LIP, LITC, LIPC):
// entry r is row r of the section grid, entry 0 its heading row. The cells of
// all rows are kept in one run of bytes, each row as its cell count and each
// cell as its length and text (UTF-8; UTF-16 as it stands for a text holding
// surrogates), a row's first cell as a mark when it is the row's own number,
// and where each row starts; a row is given back as the cells it was stored
// with, text for text. A point of a big section costs about the bytes of its
// file line, not a list of texts each in a block of its own.
//
// Copies share the rows until one of them is written (a read's stakes share
// one set of blank rows), and a row of the same bytes as the row before it
// shares them (a side's blank rows are held once). Rewriting a row of another length puts it at the
// end of the run; the rows are packed again once half of the run is old
// text, so rewriting every row of a side costs linear time.

#include <QAtomicInt>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace profile {

using CellRow = QStringList; // one grid row's cells, column 0 on

class StoredRows {
public:
    StoredRows() = default;
    StoredRows(std::initializer_list<CellRow> rows);
    StoredRows(const StoredRows& o) noexcept : d_(o.d_) { hold(d_); }
    StoredRows(StoredRows&& o) noexcept : d_(o.d_) { o.d_ = nullptr; }
    ~StoredRows() { release(d_); }
    StoredRows& operator=(const StoredRows& o) noexcept
    {
        hold(o.d_);
        release(d_);
        d_ = o.d_;
        return *this;
    }
    StoredRows& operator=(StoredRows&& o) noexcept
    {
        if (this != &o) {
            release(d_);
            d_ = o.d_;
            o.d_ = nullptr;
        }
        return *this;
    }

    qsizetype size() const { return d_ ? qsizetype(d_->rows) : 0; }
    bool empty() const { return size() == 0; }
    bool isEmpty() const { return empty(); }
    // Row r's cells (r within the list), a copy: a row is changed by set().
    const CellRow operator[](qsizetype r) const { return at(r); }
    const CellRow at(qsizetype r) const;
    // Cell `col` of row r without the rest of the row; empty past its cells
    // or outside the list.
    QString cell(qsizetype r, int col) const;
    int cellCount(qsizetype r) const;

    void push_back(const CellRow& cells) { set(size(), cells); }
    void append(const CellRow& cells) { push_back(cells); }
    // Row r becomes `cells`; r = size() appends, beyond it rows of no cells
    // come first (as StoreRow has it).
    void set(qsizetype r, const CellRow& cells);
    // The same from texts in place: `cells` then empty cells up to `count`.
    void set(qsizetype r, std::initializer_list<QStringView> cells, int count);
    // Room for `rows` rows in all and about `bytes` bytes of text more.
    void reserve(qsizetype rows, qsizetype bytes = 0);
    void clear()
    {
        release(d_);
        d_ = nullptr;
    }

    bool isSharedWith(const StoredRows& other) const { return d_ == other.d_; }
    friend bool operator==(const StoredRows& a, const StoredRows& b);
    friend bool operator!=(const StoredRows& a, const StoredRows& b) { return !(a == b); }
    // Work, counted for the tests that guard it: the bytes of rows copied
    // to move a run to a bigger block or to pack it (its room at least
    // doubles and it is packed once half is old text, so writing rows
    // moves a few times their bytes), every list's together.
    static uint64_t bytesMoved();
    // The bytes the rows hold (text and row starts), for the benches.
    size_t heldBytes() const
    {
        return d_ ? Block::bytesFor(d_->rowRoom, d_->room) : 0;
    }

    // Rows by value, in order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CellRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CellRow;
        const_iterator() = default;
        const_iterator(const StoredRows* rows, qsizetype r) : rows_(rows), r_(r) {}
        const CellRow operator*() const { return rows_->at(r_); }
        const_iterator& operator++()
        {
            ++r_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator t = *this;
            ++r_;
            return t;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.r_ == b.r_; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.r_ != b.r_; }

    private:
        const StoredRows* rows_ = nullptr;
        qsizetype r_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    // Held by one pointer with its count of holders in it: a stake keeps
    // four of these. One block holds it all: this head, where each row
    // starts in the bytes (4 bytes a row), a bit a row (its bytes may be
    // another row's too), then the rows' bytes, each part of the room the
    // head gives it.
    struct Block {
        QAtomicInt ref;
        uint32_t rows;    // rows stored
        uint32_t rowRoom; // rows there is room for
        uint32_t used;    // bytes of the rows
        uint32_t room;    // room for bytes
        uint32_t unused;  // bytes of rows written again elsewhere
        static size_t bytesFor(uint32_t rowRoom, uint32_t room)
        {
            return sizeof(Block) + size_t(rowRoom) * sizeof(uint32_t) + (size_t(rowRoom) + 7) / 8 + room;
        }
        uint32_t* starts() { return reinterpret_cast<uint32_t*>(this + 1); }
        const uint32_t* starts() const { return reinterpret_cast<const uint32_t*>(this + 1); }
        uint8_t* shares() { return reinterpret_cast<uint8_t*>(starts() + rowRoom); }
        const uint8_t* shares() const { return reinterpret_cast<const uint8_t*>(starts() + rowRoom); }
        char* bytes() { return reinterpret_cast<char*>(shares() + (size_t(rowRoom) + 7) / 8); }
        const char* bytes() const { return reinterpret_cast<const char*>(shares() + (size_t(rowRoom) + 7) / 8); }
        bool shared(size_t r) const { return shares()[r >> 3] >> (r & 7) & 1; }
        void setShared(size_t r, bool on)
        {
            const uint8_t bit = uint8_t(1u << (r & 7));
            shares()[r >> 3] = on ? uint8_t(shares()[r >> 3] | bit) : uint8_t(shares()[r >> 3] & ~bit);
        }
    };
    static_assert(sizeof(Block) == 24);
    static void hold(Block* b) noexcept
    {
        if (b)
            b->ref.ref();
    }
    static void release(Block* b) noexcept
    {
        if (b && !b->ref.deref())
            ::operator delete(b);
    }
    // The block this list alone holds, with room for `rows` rows and
    // `bytes` bytes in all at least.
    Block& own(size_t rows, size_t bytes);
    void put(qsizetype r, const QStringView* cells, int given, int count);
    // Appends the row of `bytes` (row r = rows), or shares the bytes of the
    // row before when they are the same.
    void append(const std::string& bytes);
    void pack(Block& d);

    Block* d_ = nullptr;
};

static_assert(sizeof(StoredRows) == sizeof(void*));

} // namespace profile
