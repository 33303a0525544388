#include "profile/editor/stored_rows.h"

#include "platform/core/errors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace profile {

namespace {

// A cell's head: its length shifted by two, and its kind in the low bits.
enum CellKind : uint64_t { kUtf8 = 0, kUtf16 = 1, kRowNumber = 2 };

void putNumber(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char(uint8_t(v | 0x80)));
        v >>= 7;
    }
    out.push_back(char(uint8_t(v)));
}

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

void putCell(std::string& out, QStringView s, bool first, qsizetype r)
{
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
        putNumber(out, uint64_t(s.size()) << 2 | kUtf8);
        for (QChar c : s)
            out.push_back(char(c.unicode()));
    } else if (surrogate) {
        // UTF-8 would not give back a lone surrogate: the text as it stands.
        putNumber(out, uint64_t(s.size()) << 2 | kUtf16);
        out.append(reinterpret_cast<const char*>(s.utf16()), size_t(s.size()) * 2);
    } else {
        const QByteArray u = s.toUtf8();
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
    p += (head & 3) == kUtf16 ? n * 2 : (head & 3) == kUtf8 ? n : 0;
}

// The bytes of the row starting at `p`.
size_t rowLength(const char* p)
{
    const char* b = p;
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
    const char* p = d_->bytes.data() + d_->starts[size_t(r)];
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
    const char* p = d_->bytes.data() + d_->starts[size_t(r)];
    const uint64_t n = takeNumber(p);
    if (uint64_t(col) >= n)
        return QString();
    for (int c = 0; c < col; ++c)
        skipCell(p);
    return takeCell(p, r);
}

int StoredRows::cellCount(qsizetype r) const
{
    if (r < 0 || r >= size())
        return 0;
    const char* p = d_->bytes.data() + d_->starts[size_t(r)];
    return int(takeNumber(p));
}

StoredRows::Data& StoredRows::own()
{
    if (!d_)
        d_.reset(new Data);
    else if (d_->ref.loadRelaxed() > 1)
        d_.detach();
    return *d_;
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
    Data& d = own();
    constexpr size_t kMaxStart = std::numeric_limits<uint32_t>::max();
    if (d.bytes.size() > kMaxStart && d.unused > 0)
        pack(d);
    if (d.bytes.size() + size_t(std::max<qsizetype>(0, r - size())) > kMaxStart)
        throw platform::Failure(QStringLiteral("Trắc ngang của một cọc quá lớn (hơn 4 GB): không giữ được."));
    while (size() < r) {
        d.bytes.push_back(0); // a row of no cells
        appended(d, d.bytes.size() - 1);
    }
    const size_t at = d.bytes.size();
    const int n = std::max(given, count);
    putNumber(d.bytes, uint64_t(n));
    for (int c = 0; c < n; ++c)
        putCell(d.bytes, c < given ? cells[c] : QStringView(), c == 0, r);
    if (r == size()) {
        appended(d, at);
        return;
    }
    const size_t length = d.bytes.size() - at;
    const uint32_t start = d.starts[size_t(r)];
    const size_t old = rowLength(d.bytes.data() + start);
    // Rows may share their bytes (blank rows do; once a row in the middle of
    // them is written elsewhere, rows apart still do): a row of its own is
    // rewritten in place when the new one fits.
    const bool shared = d.shared(size_t(r));
    if (!shared && length <= old) {
        std::memmove(d.bytes.data() + start, d.bytes.data() + at, length);
        d.bytes.resize(at);
        d.unused += old - length;
    } else {
        d.starts[size_t(r)] = char32_t(at);
        d.setShared(size_t(r), false);
        if (!shared)
            d.unused += old;
    }
    if (d.unused > 4096 && d.unused > d.bytes.size() / 2)
        pack(d);
}

void StoredRows::appended(Data& d, size_t at)
{
    // A row made of the same bytes as the row before it points to them.
    if (!d.starts.empty()) {
        const char* before = d.bytes.data() + d.starts.back();
        const size_t length = d.bytes.size() - at;
        if (before + length <= d.bytes.data() + at && rowLength(before) == length
            && std::memcmp(before, d.bytes.data() + at, length) == 0) {
            d.setShared(d.starts.size() - 1, true);
            d.pushStart(d.starts.back(), true);
            d.bytes.resize(at);
            return;
        }
    }
    d.pushStart(uint32_t(at), false);
}

void StoredRows::pack(Data& d)
{
    std::string packed;
    packed.reserve(d.bytes.size() - d.unused);
    uint32_t before = 0, packedBefore = 0;
    for (size_t r = 0; r < d.starts.size(); ++r) {
        char32_t& start = d.starts[r];
        if (r > 0 && start == before) {
            start = char32_t(packedBefore);
            continue;
        }
        const char* p = d.bytes.data() + start;
        const size_t length = rowLength(p);
        before = start;
        start = char32_t(packedBefore = uint32_t(packed.size()));
        packed.append(p, length);
    }
    d.bytes = std::move(packed);
    d.unused = 0;
    // packed, only rows next to each other share
    const size_t n = d.starts.size();
    for (size_t r = 0; r < n; ++r)
        d.setShared(r, (r > 0 && d.starts[r - 1] == d.starts[r]) || (r + 1 < n && d.starts[r + 1] == d.starts[r]));
}

void StoredRows::reserve(qsizetype rows, qsizetype bytes)
{
    Data& d = own();
    if (rows > 0) {
        d.starts.reserve(size_t(rows));
        d.shares.reserve((size_t(rows) + 7) / 8);
    }
    if (bytes > 0)
        d.bytes.reserve(d.bytes.size() + size_t(bytes));
}

bool operator==(const StoredRows& a, const StoredRows& b)
{
    if (a.size() != b.size())
        return false;
    if (a.d_ == b.d_ || a.size() == 0)
        return true;
    // A row's bytes follow from its cells and its place alone.
    for (size_t r = 0; r < a.d_->starts.size(); ++r) {
        const char* p = a.d_->bytes.data() + a.d_->starts[r];
        const char* q = b.d_->bytes.data() + b.d_->starts[r];
        const size_t n = rowLength(p);
        if (n != rowLength(q) || std::memcmp(p, q, n) != 0)
            return false;
    }
    return true;
}

} // namespace profile
