/*
 * Keeps a list of cell rows as encoded bytes in one block, with a start offset and a share flag
 * for each row. Readers go to a row's start and decode its cell count, then its cells in order.
 * Writers encode the row in put, have own supply a block that no other list holds and that has the
 * room, then place the bytes; pack drops the bytes no longer used. Blocks are counted by
 * reference, so a list copies its block before changing it when another list holds it too.
 */
#include "profile/editor/stored_rows.h"

#include "platform/core/errors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace profile {

namespace {

// The bytes of rows copied to move the run (to a bigger block or packed),
// every list's together.
std::atomic<uint64_t> movedBytes{0};
// Relaxed order is enough, as the counter is a plain total that guards no other data.
void moved(size_t n) { movedBytes.fetch_add(n, std::memory_order_relaxed); }

// A cell's head: its length shifted by two, and its kind in the low bits.
enum CellKind : uint64_t { kUtf8 = 0, kUtf16 = 1, kRowNumber = 2 };

// Seven bits a byte, lowest first, with the top bit set on all but the last byte: 300 goes out as
// 0xAC, 0x02.
void putNumber(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char(uint8_t(v | 0x80)));
        v >>= 7;
    }
    out.push_back(char(uint8_t(v)));
}

// Leaves p just past the number. There is no end check, so p must stand where putNumber began
// writing.
uint64_t takeNumber(const char*& p)
{
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = uint8_t(*p++);
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}

// True when `s` is the text QString::number gives for r.
bool isNumberOf(QStringView s, qsizetype r)
{
    // Digits are made last first and compared backwards. "07" in row 7 fails on length, so it is
    // kept as text and comes back as typed.
    char16_t digits[24];
    int n = 0;
    unsigned long long v = static_cast<unsigned long long>(r);
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (s.size() != n)
        return false;
    for (int i = 0; i < n; ++i)
        if (s[i].unicode() != digits[n - 1 - i])
            return false;
    return true;
}

// A first cell that equals its own row number shrinks to a head without text. Rows 3 and 4 that
// differ only in those numbers thus have equal bytes, and reading needs the same r to give the
// number back.
void putCell(std::string& out, QStringView s, bool first, qsizetype r)
{
    // The byte 0 is also the head of a UTF-8 text of length 0; it reads back as a null QString, so
    // null and empty are not told apart.
    if (s.isEmpty()) {
        out.push_back(0);
        return;
    }
    if (first && isNumberOf(s, r)) {
        putNumber(out, kRowNumber);
        return;
    }
    bool ascii = true, surrogate = false;
    for (QChar c : s) {
        if (c.unicode() < 0x80)
            continue;
        ascii = false;
        if (c.isSurrogate()) {
            surrogate = true;
            break;
        }
    }
    if (ascii) {
        // "12.5" gets the head 4 << 2 | 0 = 16, then its four characters.
        putNumber(out, uint64_t(s.size()) << 2 | kUtf8);
        for (QChar c : s)
            out.push_back(char(c.unicode()));
    } else if (surrogate) {
        // UTF-8 would not give back a lone surrogate: the text as it stands.
        putNumber(out, uint64_t(s.size()) << 2 | kUtf16);
        out.append(reinterpret_cast<const char*>(s.utf16()), size_t(s.size()) * 2);
    } else {
        const QByteArray u = s.toUtf8();
        // The length counts bytes, not characters, because readers advance by it: "Cọc" takes 5
        // bytes, so its head is 20.
        putNumber(out, uint64_t(u.size()) << 2 | kUtf8);
        out.append(u.constData(), size_t(u.size()));
    }
}

QString takeCell(const char*& p, qsizetype r)
{
    const uint64_t head = takeNumber(p);
    const qsizetype n = qsizetype(head >> 2);
    switch (head & 3) {
    case kUtf8: {
        if (n == 0)
            return QString();
        const QString s = QString::fromUtf8(p, n);
        p += n;
        return s;
    }
    case kUtf16: {
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * 2);
        p += n * 2;
        return s;
    }
    default:
        return QString::number(r);
    }
}

void skipCell(const char*& p)
{
    const uint64_t head = takeNumber(p);
    const uint64_t n = head >> 2;
    // A UTF-16 length counts units of two bytes, and a row number has nothing after its head.
    p += (head & 3) == kUtf16 ? n * 2 : (head & 3) == kUtf8 ? n : 0;
}

// The bytes of the row starting at `p`.
size_t rowLength(const char* p)
{
    const char* b = p;
    // The row's length is not stored, so it is found by walking the cells; p is a copy and the
    // caller's pointer stays put.
    for (uint64_t n = takeNumber(p); n > 0; --n)
        skipCell(p);
    return size_t(p - b);
}

} // namespace

StoredRows::StoredRows(std::initializer_list<CellRow> rows)
{
    reserve(qsizetype(rows.size()));
    for (const CellRow& r : rows)
        push_back(r);
}

const CellRow StoredRows::at(qsizetype r) const
{
    CellRow cells;
    if (r < 0 || r >= size())
        return cells;
    const char* p = d_->bytes() + d_->starts()[r];
    const uint64_t n = takeNumber(p);
    cells.reserve(qsizetype(n));
    for (uint64_t c = 0; c < n; ++c)
        cells.append(takeCell(p, r));
    return cells;
}

QString StoredRows::cell(qsizetype r, int col) const
{
    if (r < 0 || r >= size() || col < 0)
        return QString();
    const char* p = d_->bytes() + d_->starts()[r];
    const uint64_t n = takeNumber(p);
    if (uint64_t(col) >= n)
        return QString();
    // Cells have no offsets of their own, so the ones before col are stepped over without building
    // their text.
    for (int c = 0; c < col; ++c)
        skipCell(p);
    return takeCell(p, r);
}

int StoredRows::cellCount(qsizetype r) const
{
    if (r < 0 || r >= size())
        return 0;
    const char* p = d_->bytes() + d_->starts()[r];
    return int(takeNumber(p));
}

namespace {

// Offsets and sizes in a block are uint32_t, which bounds both the bytes and the rows.
constexpr size_t kMaxBytes = std::numeric_limits<uint32_t>::max();

[[noreturn]] void tooLarge()
{
    throw platform::Failure(QStringLiteral("Trắc ngang của một cọc quá lớn (hơn 4 GB): không giữ được."));
}

// Room grown for `need`: at least twice what there was, so appending stays
// linear.
size_t grown(size_t need, size_t had)
{
    // With had 100, a need of 120 gives 200 and a need of 500 gives 500.
    return need <= had ? had : std::min(kMaxBytes, std::max(need, 2 * had));
}

} // namespace

uint64_t StoredRows::bytesMoved() { return movedBytes.load(std::memory_order_relaxed); }

// Gives a block that this list alone holds, with at least the room asked for, and keeps the
// present one when it already qualifies. Otherwise the rows are copied at the same offsets, so
// offsets taken before the call stay valid while pointers and references into the old block do
// not.
StoredRows::Block& StoredRows::own(size_t rows, size_t bytes)
{
    Block* b = d_;
    if (b && b->ref.loadRelaxed() == 1 && rows <= b->rowRoom && bytes <= b->room)
        return *b;
    const uint32_t hadRows = b ? b->rows : 0, hadUsed = b ? b->used : 0;
    rows = std::max(rows, size_t(hadRows));
    bytes = std::max(bytes, size_t(hadUsed));
    if (rows > kMaxBytes || bytes > kMaxBytes)
        tooLarge();
    auto* n = new (::operator new(Block::bytesFor(uint32_t(rows), uint32_t(bytes)))) Block;
    n->ref.storeRelaxed(1);
    n->rows = hadRows;
    n->rowRoom = uint32_t(rows);
    n->used = hadUsed;
    n->room = uint32_t(bytes);
    n->unused = b ? b->unused : 0;
    if (b) {
        std::memcpy(n->starts(), b->starts(), size_t(hadRows) * sizeof(uint32_t));
        std::memcpy(n->shares(), b->shares(), (size_t(hadRows) + 7) / 8);
        std::memcpy(n->bytes(), b->bytes(), hadUsed);
        moved(hadUsed);
    }
    release(b);
    d_ = n;
    return *n;
}

void StoredRows::set(qsizetype r, const CellRow& cells)
{
    std::vector<QStringView> views(cells.cbegin(), cells.cend());
    put(r, views.data(), int(views.size()), int(views.size()));
}

void StoredRows::set(qsizetype r, std::initializer_list<QStringView> cells, int count)
{
    put(r, cells.begin(), int(cells.size()), count);
}

void StoredRows::put(qsizetype r, const QStringView* cells, int given, int count)
{
    if (r < 0)
        return;
    // The row's bytes, made before they go in, in a buffer of the thread's.
    thread_local std::string row;
    row.clear();
    // When count is above given, the row is filled up with empty cells.
    const int n = std::max(given, count);
    putNumber(row, uint64_t(n));
    for (int c = 0; c < n; ++c)
        putCell(row, c < given ? cells[c] : QStringView(), c == 0, r);
    const size_t rows = size_t(size());
    const size_t blanks = size_t(r) > rows ? size_t(r) - rows : 0;
    // An upper limit: each blank row is counted as one byte, though blank rows in sequence share
    // theirs.
    const auto fits = [&] { return size_t(d_ ? d_->used : 0) + blanks + row.size() <= kMaxBytes; };
    // Packing moves bytes about, so own comes first to leave lists that share the block untouched.
    if (!fits() && d_ && d_->unused > 0)
        pack(own(rows, 0));
    if (!fits())
        tooLarge();
    // Writing past the end fills the gap: with 3 rows and r = 6, rows 3 to 5 become rows of no
    // cells, then row 6 follows.
    if (size_t(r) >= rows) {
        const size_t used = d_ ? d_->used : 0;
        own(grown(size_t(r) + 1, d_ ? d_->rowRoom : 0), grown(used + blanks + row.size(), d_ ? d_->room : 0));
        static const std::string noCells(1, '\0'); // a row of no cells
        for (size_t k = 0; k < blanks; ++k)
            append(noCells);
        append(row);
        return;
    }
    const uint32_t start = d_->starts()[r];
    const size_t old = rowLength(d_->bytes() + start);
    // Rows may share their bytes (blank rows do; once a row in the middle of
    // them is written elsewhere, rows apart still do): a row of its own is
    // rewritten in place when the new one fits.
    const bool shared = d_->shared(size_t(r));
    // The start stays and the row's own counts mark its new end, so a 14-byte row over a 20-byte
    // one just adds 6 to unused.
    if (!shared && row.size() <= old) {
        Block& d = own(rows, 0);
        std::memcpy(d.bytes() + start, row.data(), row.size());
        d.unused += uint32_t(old - row.size());
    } else {
        Block& d = own(rows, grown(size_t(d_->used) + row.size(), d_->room));
        std::memcpy(d.bytes() + d.used, row.data(), row.size());
        d.starts()[r] = d.used;
        d.used += uint32_t(row.size());
        d.setShared(size_t(r), false);
        // Bytes of a shared row are not counted as unused, since another row may still point to
        // them.
        if (!shared)
            d.unused += uint32_t(old);
    }
    // Both limits must be passed, so small lists are left alone and a large one is rewritten only
    // when over half its bytes are unused: 5001 of 10000, for example.
    if (d_->unused > 4096 && d_->unused > d_->used / 2)
        pack(*d_);
}

void StoredRows::append(const std::string& row)
{
    // (the block is this list's alone, with room for the row)
    Block& d = *d_;
    const size_t r = d.rows;
    ++d.rows;
    // A row made of the same bytes as the row before it points to them.
    if (r > 0) {
        const char* before = d.bytes() + d.starts()[r - 1];
        if (rowLength(before) == row.size() && std::memcmp(before, row.data(), row.size()) == 0) {
            d.setShared(r - 1, true);
            d.starts()[r] = d.starts()[r - 1];
            d.setShared(r, true);
            return;
        }
    }
    std::memcpy(d.bytes() + d.used, row.data(), row.size());
    d.starts()[r] = d.used;
    d.setShared(r, false);
    d.used += uint32_t(row.size());
}

void StoredRows::pack(Block& d)
{
    // Built aside, because rewritten rows lie out of order and copying within the block could
    // overwrite rows still to be read.
    std::string packed;
    packed.reserve(d.used - d.unused);
    uint32_t before = 0, packedBefore = 0;
    uint32_t* starts = d.starts();
    for (size_t r = 0; r < d.rows; ++r) {
        uint32_t& start = starts[r];
        // before is the old offset of the last row copied and packedBefore its new one, so a run
        // of rows sharing bytes is copied once. Rows apart that shared bytes each get a copy.
        if (r > 0 && start == before) {
            start = packedBefore;
            continue;
        }
        const char* p = d.bytes() + start;
        const size_t length = rowLength(p);
        before = start;
        start = packedBefore = uint32_t(packed.size());
        packed.append(p, length);
    }
    std::memcpy(d.bytes(), packed.data(), packed.size());
    moved(packed.size());
    d.used = uint32_t(packed.size());
    d.unused = 0;
    // packed, only rows next to each other share
    const size_t n = d.rows;
    for (size_t r = 0; r < n; ++r)
        d.setShared(r, (r > 0 && starts[r - 1] == starts[r]) || (r + 1 < n && starts[r + 1] == starts[r]));
}

void StoredRows::reserve(qsizetype rows, qsizetype bytes)
{
    const size_t had = d_ ? d_->used : 0;
    // bytes is room beyond what is used: 300 used and 100 asked for gives room for at least 400.
    // Negative arguments count as 0.
    own(size_t(std::max<qsizetype>(rows, 0)), had + size_t(std::max<qsizetype>(bytes, 0)));
}

bool operator==(const StoredRows& a, const StoredRows& b)
{
    if (a.size() != b.size())
        return false;
    // Lists holding the same block need no comparing, and an empty list may have no block to look
    // into.
    if (a.d_ == b.d_ || a.size() == 0)
        return true;
    // A row's bytes follow from its cells and its place alone.
    for (qsizetype r = 0; r < a.size(); ++r) {
        // Rows are compared through their starts, as equal lists can have their bytes in different
        // places.
        const char* p = a.d_->bytes() + a.d_->starts()[r];
        const char* q = b.d_->bytes() + b.d_->starts()[r];
        const size_t n = rowLength(p);
        if (n != rowLength(q) || std::memcmp(p, q, n) != 0)
            return false;
    }
    return true;
}

} // namespace profile
