#include "datum/point_files.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "common/names.h"
#include "datum/grid_values.h"
#include "datum/point_line_bytes.h"
#include "common/list_file_lines.h"
#include "datum/zones.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"
#include "platform/core/ini_file.h"
#include "platform/core/settings.h"
#include "platform/core/text_lines.h"
#include "platform/xls/xls_grid.h"

#include <QFile>
#include <QStringDecoder>
#include <QSaveFile>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>

#include <condition_variable>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <deque>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <QFileInfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#endif

namespace datum {

namespace {

// The columns of a page grid found by its headers: the old block and the
// second name column, where the new block starts.
struct GridColumns {
    TBlockColumns c;
    bool valid = false;  // both name columns, X and Y
};

GridColumns columnsOfHeader(const QStringList& h)
{
    GridColumns g;
    g.c = FineColCu(h);
    int names = 0;
    for (const QString& s : h)
        if (s.trimmed() == kHeaderName)
            ++names;
    g.valid = names >= 2 && g.c.name > 0 && g.c.X > 0 && g.c.Y > 0;
    return g;
}

GridColumns columnsOf(const platform::GridModel& grid) { return columnsOfHeader(grid.rowCells(1)); }

// True when a text is empty once trimmed.
bool isBlank(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// True when a row of the old side holds both coordinates: a point to convert.
bool hasCoordinates(const QString* cells, int size, const GridColumns& g)
{
    return g.c.X < size && g.c.Y < size && !isBlank(cells[g.c.X]) && !isBlank(cells[g.c.Y]);
}

void ensureRows(platform::GridModel& grid, int rows)
{
    if (grid.rowCount() < rows)
        grid.setRowCount(rows);
}

QString cellTrimmed(const platform::GridModel& g, int col, int row) { return g.cell(col, row).trimmed(); }

void writeLines(const QStringList& lines, const QString& fName)
{
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    QString error;
    if (!platform::writeTextFile(fName, text, platform::TextEncoding::Utf8Bom, &error))
        platform::fail(writeErrorMessage(fName));
}

// The fields of a line: a line holding a tab is one of our own files and is
// split on tabs, so names with blanks and empty fields survive; any other
// line by the column rule. Makes the first `most` fields into `f` and
// returns how many the line holds.
int fieldsOfLine(QStringView whole, ColumnRule rule, QStringList& f, int most = INT_MAX)
{
    f.clear();
    const QStringView line = whole.trimmed();
    if (line.contains(u'\t')) {
        for (qsizetype start = 0, k = 0;; ++k) {
            const qsizetype tab = line.indexOf(u'\t', start);
            const qsizetype end = tab < 0 ? line.size() : tab;
            if (k < most)
                f.append(line.sliced(start, end - start).trimmed().toString());
            if (tab < 0)
                return int(k + 1);
            start = tab + 1;
        }
    }
    ColumnLayout layout;
    ComputeColumns(whole, rule, layout);
    const int made = std::min(layout.count, most);
    f.reserve(made);
    for (int k = 0; k < made; ++k)
        f << layout.column(whole, k).trimmed().toString();
    return layout.count;
}

// The number of fields fieldsOfLine gives, without making them.
int fieldCountOfLine(QStringView whole, ColumnRule rule, ColumnLayout& layout)
{
    const QStringView line = whole.trimmed();
    if (line.contains(u'\t'))
        return int(line.count(u'\t')) + 1;
    ComputeColumns(whole, rule, layout);
    return layout.count;
}

// The text of a file read by the program's rule, for a reader that walks its
// lines as views; a compressed project is refused.
bool loadText(QString& text, const QString& fName)
{
    if (!QFileInfo::exists(fName))
        return false;
    if (isCompressedProject(fName))
        platform::fail(compressedProjectMessage(fName));
    SetLogFileName(fName);
    if (!LoadListText(fName, &text))
        platform::fail(openErrorMessage(fName));
    return true;
}

// The lines of a file read by the program's rule, as loadText gives them,
// read a block of lines at a time (the text never held whole): first
// `count(lines)`, then `line(n, view)` for each. False when the file is
// missing; a compressed project is refused.
template <class Count, class Line>
bool forEachFileLine(const QString& fName, Count&& count, Line&& line)
{
    if (!QFileInfo::exists(fName))
        return false;
    if (isCompressedProject(fName))
        platform::fail(compressedProjectMessage(fName));
    SetLogFileName(fName);
    std::optional<TListFileLines> lines;
    try {
        lines.emplace(fName);
    } catch (const std::bad_alloc&) {
        platform::fail(openErrorMessage(fName));
    }
    count(lines->count());
    lines->forEach(line);
    return true;
}

// The fields of line n for laying out a point line, the first
// kLaidFields of them made: no layout reads a later one. With `views`, the
// fields of a tabbed line are texts over the line's own characters, no copy
// made: they stay valid while the line does and must not outlive it.
// Returns how many fields the line holds; `tabbed` says whether it holds a tab.
using LineFields = QVarLengthArray<QString, 12>;
constexpr int kLaidFields = 6;
int lineFields(const QString& whole, bool views, LineFields& f, bool& tabbed)
{
    f.clear();
    tabbed = whole.contains(u'\t');
    if (!views || !tabbed) {
        QStringList made;
        const int count = fieldsOfLine(whole, ColumnRule::DC, made, kLaidFields);
        f.append(made.constData(), made.size());
        return count;
    }
    // The fields of the trimmed line between its tabs, each trimmed: one
    // walk over the characters. A line whose tabs all stand at its ends is
    // no tabbed line once trimmed: the column rule cuts it, as a file read
    // into the grid is cut.
    const QChar* p = whole.constData();
    qsizetype begin = 0, end = whole.size();
    while (begin < end && p[begin].isSpace())
        ++begin;
    while (end > begin && p[end - 1].isSpace())
        --end;
    if (!QStringView(p + begin, end - begin).contains(u'\t')) {
        QStringList made;
        const int count = fieldsOfLine(whole, ColumnRule::DC, made, kLaidFields);
        f.append(made.constData(), made.size());
        return count;
    }
    for (qsizetype start = begin, k = 0;; ++k) {
        qsizetype tab = start;
        while (tab < end && p[tab] != u'\t')
            ++tab;
        if (k < kLaidFields) {
            qsizetype a = start, z = tab;
            while (a < z && p[a].isSpace())
                ++a;
            while (z > a && p[z - 1].isSpace())
                --z;
            f.append(QString::fromRawData(p + a, z - a));
        }
        if (tab >= end)
            return int(k + 1);
        start = tab + 1;
    }
}

void putName(platform::GridModel& grid, const GridColumns& g, int row, const QString& name)
{
    grid.setCell(g.c.name, row, name);
    grid.setCell(g.c.newBlock, row, name);
}

} // namespace

QString openErrorMessage(const QString& fileName)
{
    return QStringLiteral("Có lỗi trong khi mở tệp tin: \"") + fileName + QStringLiteral("\"");
}

QString writeErrorMessage(const QString& fileName)
{
    return QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") + fileName +
           QStringLiteral("\"");
}

QString compressedProjectMessage(const QString& fileName)
{
    return QStringLiteral("Tệp tin: \"") + fileName +
           QStringLiteral("\" là tệp nén của phiên bản cũ, chương trình không đọc được định dạng này. "
                          "Hãy mở tệp bằng phiên bản cũ và ghi lại dạng văn bản (không nén)");
}

bool isCompressedProject(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const char signature[] = {0x61, 0x5C, 0x04, 0x05, 0x14, 0x41};
    return f.read(6) == QByteArray(signature, 6);
}

namespace {

// Appends `text` as UTF-8: a text of plain ASCII (every number) byte by byte.
void appendUtf8(QByteArray& bytes, const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    if (i < n) {
        bytes += text.toUtf8();
        return;
    }
    const qsizetype at = bytes.size();
    bytes.resize(at + n);
    char* d = bytes.data() + at;
    for (qsizetype k = 0; k < n; ++k)
        d[k] = char(p[k]);
}

// One row of a result file: the cells of `columns`, tab-separated, CR LF.
// A row of plain ASCII (the numbers, most names) is sized once and copied.
void appendResultRow(QByteArray& bytes, const QString* cells, qsizetype size, const QList<int>& columns)
{
    const qsizetype at = bytes.size();
    if (!columns.isEmpty()) {
        qsizetype length = columns.size() + 1;  // the tabs and CR LF
        for (int c : columns)
            if (c >= 0 && c < size)
                length += cells[c].size();
        bytes.resize(at + length);
        char* d = bytes.data() + at;
        char16_t seen = 0;
        bool tab = false;
        for (int c : columns) {
            if (tab)
                *d++ = '\t';
            tab = true;
            if (c < 0 || c >= size)
                continue;
            const char16_t* p = reinterpret_cast<const char16_t*>(cells[c].constData());
            for (qsizetype k = 0, n = cells[c].size(); k < n; ++k) {
                seen |= p[k];
                *d++ = char(p[k]);
            }
        }
        *d++ = '\r';
        *d = '\n';
        if (seen < 0x80)
            return;
        bytes.truncate(at);
    }
    bool tab = false;
    for (int c : columns) {
        if (tab)
            bytes += '\t';
        tab = true;
        if (c >= 0 && c < size)
            appendUtf8(bytes, cells[c]);
    }
    bytes += "\r\n";
}
void appendResultRow(QByteArray& bytes, const QStringList& cells, const QList<int>& columns)
{
    appendResultRow(bytes, cells.constData(), cells.size(), columns);
}

// The first CR or LF of p[from .. n), n when there is none; eight
// characters at a time where the processor compares them so.
qsizetype nextLineBreak(const char16_t* p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n'), cr = _mm_set1_epi16(u'\r');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr)));
        if (found)
            return i + std::countr_zero(unsigned(found)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u'\n' || p[i] == u'\r')
            return i;
    return n;
}

// The same over bytes, sixteen at a time.
qsizetype nextLineBreak(const char* p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (found)
            return i + std::countr_zero(unsigned(found));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\n' || p[i] == '\r')
            return i;
    return n;
}

// The lines of p[0 .. n) as a list's SetText splits them (CR LF, LF or CR):
// `line(from, to, next)` for each, `next` where the one after it begins,
// until it returns false (then false).
template <class C, class Line>
bool splitLines(const C* p, qsizetype n, Line&& line)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < n;) {
        i = nextLineBreak(p, i, n);
        if (i == n)
            break;
        qsizetype next = i + 1;
        if (p[i] == C('\r') && next < n && p[next] == C('\n'))
            ++next;
        if (!line(start, i, next))
            return false;
        i = start = next;
    }
    return start >= n || line(start, n, n);
}

// True when no byte of `b` is above 0x7F.
bool plainAscii(QByteArrayView b)
{
    const char* p = b.data();
    const qsizetype n = b.size();
    uint64_t seen = 0;
    qsizetype k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t word;
        std::memcpy(&word, p + k, 8);
        seen |= word;
    }
    for (; k < n; ++k)
        seen |= uchar(p[k]);
    return (seen & 0x8080808080808080ULL) == 0;
}

// True when the legacy code page reads every byte of plain ASCII as that
// character, as the code pages of Windows do.
bool legacyReadsAscii()
{
    QByteArray ascii(128, Qt::Uninitialized);
    for (int k = 0; k < 128; ++k)
        ascii[k] = char(k);
    return platform::decodeAs(ascii, platform::TextEncoding::Legacy) == QString::fromLatin1(ascii);
}

// A run makes and frees a block's rows by the hundred, on every converting
// thread: the heap keeps what one block freed for the next, instead of
// handing it back to the system and faulting it in again page by page
// (a third of a run's time). Set once, for the program.
void keepFreedHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_MMAP_THRESHOLD, 16 << 20);
    });
#endif
}

// Items handed from one thread to another, at most `room` waiting: push()
// waits for room and is false once the taker closed; pop() waits for an item
// and is empty once the giver finished and all are taken, or once closed.
template <class T>
class Handoff {
public:
    explicit Handoff(size_t room) : room_(room) {}
    bool push(T&& item)
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return closed_ || items_.size() < room_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        cv_.notify_all();
        return true;
    }
    std::optional<T> pop()
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return closed_ || finished_ || !items_.empty(); });
        if (closed_ || items_.empty())
            return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        cv_.notify_all();
        return item;
    }
    void finish()
    {
        const std::lock_guard lock(m_);
        finished_ = true;
        cv_.notify_all();
    }
    void close()
    {
        const std::lock_guard lock(m_);
        closed_ = true;
        items_.clear();
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<T> items_;
    size_t room_;
    bool finished_ = false, closed_ = false;
};

// Characters kept in chunks that never move: each text handed out is a
// view over its characters, without an allocation of its own. The texts
// live as long as the store.
template <class C>
class ChunkStore {
public:
    // Room for `n` characters; keep() then takes the `used` first of them.
    C* room(size_t n)
    {
        if (used_ + n > size_ || size_ == 0) [[unlikely]] {
            // Each chunk twice the last, up to kChunk: the texts of a block
            // of a few lines take a small chunk, not a whole kChunk.
            size_ = std::max(chunks_.empty() ? kFirstChunk : std::min(kChunk, size_ * 2), n);
            chunks_.push_back(std::unique_ptr<C[]>(new C[size_]));  // not cleared
            used_ = 0;
        }
        return chunks_.back().get() + used_;
    }
    void keep(size_t used) { used_ += used; }
    // The digits of v, kept: where they begin and how many.
    C* number(int v, int& length)
    {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        length = int(end - digits);
        C* at = room(size_t(length));
        for (const char* c = digits; c < end; ++c)
            at[c - digits] = C(*c);
        keep(size_t(length));
        return at;
    }

private:
    static constexpr size_t kFirstChunk = 256, kChunk = 1 << 16;
    std::vector<std::unique_ptr<C[]>> chunks_;
    size_t size_ = 0;  // of the last chunk
    size_t used_ = 0;
};

class TextStore {
public:
    char16_t* room(size_t n) { return chars_.room(n); }
    QString keep(const char16_t* at, size_t used)
    {
        chars_.keep(used);
        return QString::fromRawData(reinterpret_cast<const QChar*>(at), qsizetype(used));
    }
    QString number(int v)
    {
        int length = 0;
        const char16_t* at = chars_.number(v, length);
        return QString::fromRawData(reinterpret_cast<const QChar*>(at), length);
    }

private:
    ChunkStore<char16_t> chars_;
};

// The rows of a block as one run of cells, `columns` a row: row 0 empty,
// row 1 the header, the block's lines from row 2. Reads and writes as
// TPointTable does (a cell outside the table reads empty, one written
// outside it grows it), without a list of its own for every row; the
// numbers it is given keep their texts in its own store.
class BlockTable final : public TCellTable {
public:
    BlockTable(const QStringList& header, int lines)
        : columns_(std::max<qsizetype>(header.size(), 1)), rows_(lines + 2), headerWidth_(header.size()),
          cells_(size_t(rows_) * size_t(columns_))
    {
        std::copy(header.begin(), header.end(), cells_.begin() + columns_);
    }
    int rowCount() const override { return rows_; }
    QString cell(int column, int row) const override
    {
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || (row == 1 && column >= headerWidth_))
            return QString();
        return cells_[size_t(row) * size_t(columns_) + size_t(column)];
    }
    void setCell(int column, int row, const QString& text) override
    {
        if (row < 0 || column < 0)
            return;
        if (column >= columns_)
            widen(column + 1);
        if (row >= rows_) {
            rows_ = row + 1;
            cells_.resize(size_t(rows_) * size_t(columns_));
        }
        if (row == 1)
            headerWidth_ = std::max<qsizetype>(headerWidth_, column + 1);
        cells_[size_t(row) * size_t(columns_) + size_t(column)] = text;
    }
    QStringList header() const override
    {
        if (rows_ < 2)
            return QStringList();
        const auto first = cells_.begin() + columns_;
        return QStringList(first, first + headerWidth_);
    }
    void setNumberCell(int column, int row, double v, int decimals, int width) override
    {
        char16_t* at = texts_.room(kFixedTextRoom);
        const int n = fixedTextChars(v, decimals, width, at);
        QString text = n < 0 ? fixedText(v, decimals, width) : texts_.keep(at, size_t(n));
        if (row >= 0 && row < rows_ && column >= 0 && column < columns_ && row != 1)
            cells_[size_t(row) * size_t(columns_) + size_t(column)] = std::move(text);
        else
            setCell(column, row, text);
    }
    QString* row(int r) { return cells_.data() + size_t(r) * size_t(columns_); }
    qsizetype columns() const { return columns_; }
    // Texts that live as long as the table: the row numbers of its lines.
    TextStore& texts() { return texts_; }

private:
    void widen(qsizetype columns)
    {
        std::vector<QString> wider(size_t(rows_) * size_t(columns));
        for (int r = 0; r < rows_; ++r)
            std::move(row(r), row(r) + columns_, wider.begin() + qsizetype(r) * columns);
        cells_ = std::move(wider);
        columns_ = columns;
    }

    qsizetype columns_;
    int rows_;
    qsizetype headerWidth_;
    std::vector<QString> cells_;
    TextStore texts_;
};

// The text of UTF-8 bytes as they stand: a byte-order mark that opens them
// is a character of the text, as it is of a field read on the grid (the
// plain decoder leaves it out).
QString utf8Text(const char* p, qsizetype n)
{
    if (n < 3 || std::memcmp(p, "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(p, n);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(p, n));
}

// A cell of a ByteBlockTable: UTF-8 bytes in the block's lines or in the
// table's store.
struct ByteCell {
    const char* p = nullptr;
    int n = 0;
};

// The rows of a block of UTF-8 lines as one run of cells of bytes: row 0
// empty, row 1 the header (kept as texts), the lines from row 2. The cells
// are the fields of the lines where they lie and the texts written into it,
// kept in its own store, so laying a line out and writing its results makes
// no text of its own; a reader of numbers takes a cell's bytes (utf8Cell),
// and cell() makes the text only for the readers that need one.
class ByteBlockTable final : public TCellTable {
public:
    ByteBlockTable(const QStringList& header, int lines)
        : columns_(std::max<qsizetype>(header.size(), 1)), rows_(lines + 2), header_(header),
          cells_(size_t(rows_) * size_t(columns_))
    {
    }
    int rowCount() const override { return rows_; }
    QString cell(int column, int row) const override
    {
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
            return QString();
        if (row == 1)
            return column < header_.size() ? header_[column] : QString();
        const ByteCell& c = cells_[size_t(row) * size_t(columns_) + size_t(column)];
        return utf8Text(c.p, c.n);
    }
    bool utf8Cell(int column, int row, QByteArrayView& bytes) const override
    {
        if (row == 1)
            return false;
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
            bytes = {};
            return true;
        }
        const ByteCell& c = cells_[size_t(row) * size_t(columns_) + size_t(column)];
        bytes = QByteArrayView(c.p, c.n);
        return true;
    }
    void setCell(int column, int row, const QString& text) override
    {
        if (row < 0 || column < 0)
            return;
        reach(column, row);
        if (row == 1) {
            while (header_.size() <= column)
                header_.append(QString());
            header_[column] = text;
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        char* at = bytes_.room(size_t(utf8.size()));
        std::memcpy(at, utf8.constData(), size_t(utf8.size()));
        bytes_.keep(size_t(utf8.size()));
        cells_[size_t(row) * size_t(columns_) + size_t(column)] = {at, int(utf8.size())};
    }
    QStringList header() const override { return rows_ < 2 ? QStringList() : header_; }
    void setNumberCell(int column, int row, double v, int decimals, int width) override
    {
        char16_t wide[kFixedTextRoom];
        const int n = fixedTextChars(v, decimals, width, wide);
        if (n < 0 || row == 1 || row < 0 || column < 0) {
            setCell(column, row, fixedText(v, decimals, width));
            return;
        }
        if (column >= columns_ || row >= rows_)
            reach(column, row);
        // The digits, signs, points and blanks of a number: plain ASCII,
        // narrowed sixteen at a time (the room holds the last sixteen whole).
        char* at = bytes_.room(size_t(n) + 16);
#if defined(__SSE2__)
        if (n + 16 <= kFixedTextRoom) {
            for (int k = 0; k < n; k += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + k));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + k + 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), _mm_packus_epi16(a, b));
            }
        } else
#endif
        {
            for (int k = 0; k < n; ++k)
                at[k] = char(wide[k]);
        }
        bytes_.keep(size_t(n));
        cells_[size_t(row) * size_t(columns_) + size_t(column)] = {at, n};
    }
    ByteCell* row(int r) { return cells_.data() + size_t(r) * size_t(columns_); }
    qsizetype columns() const { return columns_; }
    // Bytes that live as long as the table: the row numbers of its lines.
    ChunkStore<char>& bytes() { return bytes_; }

private:
    // The table grows to hold a cell written outside it.
    void reach(int column, int row)
    {
        if (column >= columns_) {
            const qsizetype wider = column + 1;
            std::vector<ByteCell> cells(size_t(rows_) * size_t(wider));
            for (int r = 0; r < rows_; ++r)
                std::copy(this->row(r), this->row(r) + columns_, cells.begin() + qsizetype(r) * wider);
            cells_ = std::move(cells);
            columns_ = wider;
        }
        if (row >= rows_) {
            rows_ = row + 1;
            cells_.resize(size_t(rows_) * size_t(columns_));
        }
    }

    qsizetype columns_;
    int rows_;
    QStringList header_;
    std::vector<ByteCell> cells_;
    ChunkStore<char> bytes_;
};

// True when a cell of bytes holds nothing but white space.
bool isBlank(const ByteCell& c)
{
    // most cells: a field, which the layout trimmed
    if (c.n > 0 && uchar(c.p[0]) > ' ' && uchar(c.p[0]) < 0x80)
        return false;
    for (int k = 0; k < c.n; ++k) {
        const uchar b = uchar(c.p[k]);
        if (b >= 0x80)
            return isBlank(utf8Text(c.p + k, c.n - k));
        if (b != ' ' && (b < '\t' || b > '\r'))
            return false;
    }
    return true;
}

bool hasCoordinates(const ByteCell* cells, int size, const GridColumns& g)
{
    return g.c.X < size && g.c.Y < size && !isBlank(cells[g.c.X]) && !isBlank(cells[g.c.Y]);
}

// n bytes from s to d, the short texts of cells without a call: two
// copies of a fixed size that overlap, reading nothing beyond s + n.
inline void copyShort(char* d, const char* s, int n)
{
    if (n >= 8 && n <= 16) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n > 16) {
        std::memcpy(d, s, size_t(n));
    } else {
        for (int k = 0; k < n; ++k)
            d[k] = s[k];
    }
}

// One row of a result file from cells of bytes, as appendResultRow writes
// the same cells as texts.
void appendResultRow(QByteArray& bytes, const ByteCell* cells, qsizetype size, const QList<int>& columns)
{
    const qsizetype at = bytes.size();
    qsizetype length = std::max<qsizetype>(columns.size() - 1, 0) + 2;  // the tabs and CR LF
    for (int c : columns)
        if (c >= 0 && c < size)
            length += cells[c].n;
    bytes.resize(at + length);
    char* d = bytes.data() + at;
    bool tab = false;
    for (int c : columns) {
        if (tab)
            *d++ = '\t';
        tab = true;
        if (c >= 0 && c < size && cells[c].n > 0) {
            copyShort(d, cells[c].p, cells[c].n);
            d += cells[c].n;
        }
    }
    *d++ = '\r';
    *d = '\n';
}

// What a grid cell cannot hold: the grid's own separator of cells, which
// it turns into a blank.
constexpr char16_t kGridCellSeparator = 0x1F;

// The whole number formed by the leading sign and ASCII digits of a field
// (p[0 .. n), code units or bytes); 0 when it has none.
template <class C>
long long leadingWholeNumber(const C* p, qsizetype n)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (p[i] == C('-') || p[i] == C('+')))
        negative = p[i++] == C('-');
    long long v = 0;
    for (; i < n && p[i] >= C('0') && p[i] <= C('9'); ++i) {
        v = v * 10 + (p[i] - C('0'));
        if (v > 1'000'000'000'000LL)
            break;  // far above any zone: the easting rule applies
    }
    return negative ? -v : v;
}

// A line's fields as texts, laid into a row of texts (LoadFileToado's
// grid rows, the blocks of decoded text): each field goes to its cell once
// (the name to two), moved there.
struct TextLine {
    QString* cells;
    qsizetype size;
    LineFields& fields;
    int count;
    TextStore* views;
    bool unitSeparators = false;  // the line holds U+001F

    QString take(int k) { return k >= 0 && k < fields.size() ? std::move(fields[k]) : QString(); }
    const QString& field(int k) const
    {
        static const QString none;
        return k >= 0 && k < fields.size() ? fields[k] : none;
    }
    void set(int column, QString&& text)
    {
        if (column < 0 || column >= size)
            return;
        // A grid cell holds no U+001F, its separator of cells: a blank stands for it.
        if (unitSeparators && text.contains(QChar(kGridCellSeparator)))
            text.replace(QChar(kGridCellSeparator), QLatin1Char(' '));
        cells[column] = std::move(text);
    }
    void put(int column, int k) { set(column, take(k)); }
    void putText(int column, const char* text) { set(column, QString::fromLatin1(text)); }
    void putName(int name, int newBlock, QString&& text)
    {
        if (unitSeparators && text.contains(QChar(kGridCellSeparator)))
            text.replace(QChar(kGridCellSeparator), QLatin1Char(' '));
        if (name >= 0 && name < size)
            cells[name] = text;
        set(newBlock, std::move(text));
    }
    void putName(int name, int newBlock, int k) { putName(name, newBlock, take(k)); }
    void putNameText(int name, int newBlock, const char* text) { putName(name, newBlock, QString::fromLatin1(text)); }
    void putJoined(int column, int a, int b) { set(column, QString(field(a) + QStringLiteral(" ") + field(b))); }
    void putNumber(int column, int n) { set(column, views ? views->number(n) : QString::number(n)); }
    bool fieldIs(int k, char c) const { return field(k).size() == 1 && field(k)[0] == QLatin1Char(c); }
    long long leadingWhole(int k) const
    {
        const QString& f = field(k);
        return leadingWholeNumber(reinterpret_cast<const char16_t*>(f.constData()), f.size());
    }
};

// A line's fields as its UTF-8 bytes, laid into a row of a ByteBlockTable:
// the cells are the bytes of the line where they lie.
struct ByteLine {
    ByteCell* cells;
    qsizetype size;
    const char* line;
    const TByteField* fields;
    int made;   // fields cut out of the line
    int count;  // fields the line holds
    ChunkStore<char>& store;
    bool unitSeparators = false;  // the line holds U+001F

    ByteCell field(int k) const
    {
        return k >= 0 && k < made ? ByteCell{line + fields[k].begin, fields[k].end - fields[k].begin} : ByteCell();
    }
    void set(int column, ByteCell c)
    {
        if (column < 0 || column >= size)
            return;
        // A grid cell holds no U+001F, its separator of cells: a blank stands for it.
        if (unitSeparators && c.n > 0 && std::memchr(c.p, kGridCellSeparator, size_t(c.n))) {
            char* at = store.room(size_t(c.n));
            for (int k = 0; k < c.n; ++k)
                at[k] = c.p[k] == char(kGridCellSeparator) ? ' ' : c.p[k];
            store.keep(size_t(c.n));
            c.p = at;
        }
        cells[column] = c;
    }
    void put(int column, int k) { set(column, field(k)); }
    void putText(int column, const char* text) { set(column, ByteCell{text, int(std::strlen(text))}); }
    void putName(int name, int newBlock, int k)
    {
        set(name, field(k));
        set(newBlock, field(k));
    }
    void putNameText(int name, int newBlock, const char* text)
    {
        putText(name, text);
        putText(newBlock, text);
    }
    void putJoined(int column, int a, int b)
    {
        const ByteCell x = field(a), y = field(b);
        char* at = store.room(size_t(x.n + 1 + y.n));
        if (x.n)
            std::memcpy(at, x.p, size_t(x.n));
        at[x.n] = ' ';
        if (y.n)
            std::memcpy(at + x.n + 1, y.p, size_t(y.n));
        store.keep(size_t(x.n + 1 + y.n));
        set(column, ByteCell{at, x.n + 1 + y.n});
    }
    void putNumber(int column, int n)
    {
        int length = 0;
        const char* at = store.number(n, length);
        set(column, ByteCell{at, length});
    }
    bool fieldIs(int k, char c) const
    {
        const ByteCell f = field(k);
        return f.n == 1 && f.p[0] == c;
    }
    long long leadingWhole(int k) const
    {
        const ByteCell f = field(k);
        return leadingWholeNumber(reinterpret_cast<const uchar*>(f.p), f.n);
    }
};

// How the lines of a point file are laid into the rows of a page grid, by
// the layouts LoadFileToado reads.
class PointLineLayout {
public:
    PointLineLayout(const GridColumns& g, const QString& fName)
        : g_(g)
    {
        const QString ext = PathExt(fName).toUpper();
        tdt_ = ext == QLatin1String(".TDT");
        xyhBlh_ = ext == QLatin1String(".XYH") || ext == QLatin1String(".BLH");
    }

    // The line `whole`, line `number` (from 0) of the file, into `cells`,
    // the `size` cells of its grid row; askX() reads its X as a number, which
    // may ask about a heading or a bad number. With `views` the cells may be
    // texts over the characters of the line and of `views` (see lineFields):
    // the row must not outlive either.
    template <typename AskX>
    void lay(const QString& whole, int number, QString* cells, qsizetype size, TPointFileLoad& r,
             TextStore* views, AskX&& askX)
    {
        bool tabbed = false;
        const int count = lineFields(whole, views != nullptr, fields_, tabbed);
        TextLine line{cells, size, fields_, count, views, whole.contains(QChar(kGridCellSeparator))};
        layOut(line, number, tabbed, r, askX, true);
    }
    // The same for a line of UTF-8 bytes laid into a row of a ByteBlockTable
    // (`store` its own), asking nothing: the lines that may ask are checked
    // first (checkHeadings). The cells are the line's bytes: the row must not
    // outlive them.
    void layBytes(QByteArrayView whole, int number, ByteCell* cells, qsizetype size, TPointFileLoad& r,
                  ChunkStore<char>& store)
    {
        // A byte-order mark that opens a line (files joined one after the
        // other) is no character of it, as the decoder of a line reads it.
        if (whole.startsWith("\xEF\xBB\xBF"))
            whole = whole.sliced(3);
        TByteField fields[kLaidFields];
        bool tabbed = false;
        const int count = SplitPointLine(whole, fields, kLaidFields, tabbed);
        ByteLine line{cells, size, whole.data(), fields, std::min(count, kLaidFields), count, store,
                      std::memchr(whole.data(), kGridCellSeparator, size_t(whole.size())) != nullptr};
        layOut(line, number, tabbed, r, [] { return 0.0; }, false);
    }

    // The first X of the numbered lines not split on tabs is read as a
    // number once, which may ask about a heading or a bad number: the lines
    // of a block are checked here, on the thread that may ask, before the
    // block is laid out elsewhere by a copy that asks nothing.
    void checkHeadings(aStringList& list)
    {
        for (int n = 0; n < list.Count() && !xChecked_ && !tdt_; ++n) {
            if (list[n].contains(u'\t'))
                continue;
            bool tabbed = false;
            const int count = lineFields(list.at(n), false, fields_, tabbed);
            const LineFields& fields = fields_;
            if (count < 4 || (xyhBlh_ && (count == 4 || (count == 5 && fields[4] == QLatin1String("*")))))
                continue;
            xChecked_ = list.GetDoubleDC(n, 2) != 0.0;
        }
    }
    // True while a line may still ask about its X.
    bool asks() const { return !xChecked_ && !tdt_; }
    PointLineLayout silent() const
    {
        PointLineLayout copy(*this);
        copy.xChecked_ = true;
        return copy;
    }

private:
    // The layouts of the page, on a line of either kind (TextLine, ByteLine).
    template <class Line, typename AskX>
    void layOut(Line& line, int number, bool tabbed, TPointFileLoad& r, AskX&& askX, bool mayAsk)
    {
        const int row = number + 2;
        const int H = g_.c.H;
        const int count = line.count;
        line.putNumber(0, number + 1);
        if (tdt_) {
            if (count == 0)
                return;
            if (count > 4)
                line.putName(g_.c.name, g_.c.newBlock, 4);
            else
                line.putNameText(g_.c.name, g_.c.newBlock, "CT");
            if (count > 2)
                line.put(g_.c.X, 2);
            if (count > 3)
                line.put(g_.c.Y, 3);
            if (H > 0)
                line.putText(H, "0.000");
            return;
        }
        if (xyhBlh_ && (count == 4 || (count == 5 && line.fieldIs(4, '*')))) {
            line.putName(g_.c.name, g_.c.newBlock, 0);
            line.put(g_.c.X, 1);
            line.put(g_.c.Y, 2);
            if (H > 0)
                line.put(H, 3);
            r.heightLocked = true;
            return;
        }
        if (count == 3) {
            line.putName(g_.c.name, g_.c.newBlock, 0);
            line.put(g_.c.X, 1);
            line.put(g_.c.Y, 2);
            return;
        }
        if (count < 4)
            return;
        // A numbered line: number, name, X, then Y or a zone and its easting.
        line.putName(g_.c.name, g_.c.newBlock, 1);
        line.put(g_.c.X, 2);
        if (mayAsk && !xChecked_ && !tabbed)
            xChecked_ = askX() != 0.0;  // asks about a heading or a bad number
        const long long fourth = line.leadingWhole(3);
        if (fourth > 60) {
            line.put(g_.c.Y, 3);
            if (H > 0 && count > 4 && count != 7) {
                line.put(H, 4);
                r.centredRows << row;
            }
            r.heightLocked = count == 4 || count == 7;
        } else {
            if (count > 4)
                line.putJoined(g_.c.Y, 3, 4);
            if (H > 0 && count > 5 && count != 8) {
                line.put(H, 5);
                r.centredRows << row;
            }
            r.heightLocked = count == 5 || count == 8;
            if (count > 4)
                if (const auto meridian = meridianOfZonePrefix(int(fourth)); meridian && fourth != 17)
                    r.zoneMeridian = *meridian;
        }
    }

    GridColumns g_;
    bool tdt_ = false, xyhBlh_ = false;
    bool xChecked_ = false;
    LineFields fields_;  // kept from line to line: no allocation per line
};

// What the lines of a later block found overrides what the earlier ones did,
// as one line after the other does.
void mergeLoad(TPointFileLoad& into, const TPointFileLoad& part)
{
    if (part.heightLocked)
        into.heightLocked = part.heightLocked;
    if (part.zoneMeridian)
        into.zoneMeridian = part.zoneMeridian;
    into.centredRows += part.centredRows;
}

} // namespace

TPointFileLoad LoadFileToado(platform::GridModel& grid, const QString& fName)
{
    TPointFileLoad r;
    const GridColumns g = columnsOf(grid);
    if (!g.valid)
        return r;
    PointLineLayout layout(g, fName);
    // The question about a line's X names the line: the line asked about is
    // put at its number in a list whose other lines are empty, and taken out
    // again once read.
    aStringList asking;
    // The file is read a block of lines at a time, each line laid into its
    // row as it comes: the rows are made first, for the lines counted.
    const auto count = [&](int lines) {
        r.lines = lines;
        ensureRows(grid, r.lines + 2);
    };
    // A line that fails to be laid out fails the file's reading.
    forEachFileLine(fName, count, [&](int n, QStringView view) {
        try {
            const QString line = view.toString();
            // The row's cells are changed together and written once.
            QStringList cells = grid.rowCells(n + 2);
            layout.lay(line, n, cells.data(), cells.size(), r, nullptr, [&] {
                if (asking.size() <= n)
                    asking.resize(n + 1);
                asking[n] = line;
                const double x = asking.GetDoubleDC(n, 2);
                asking[n] = QString();
                return x;
            });
            grid.setRowCells(n + 2, cells);
        } catch (const std::exception&) {
            platform::fail(openErrorMessage(fName));
        }
    });
    return r;
}

TPointFileRun ConvertPointFile(const QString& fName, const QString& resultName, const QStringList& header,
                               const QList<int>& resultColumns, const TBlockEngine& engine, int blockLines)
{
    return ConvertPointFile(fName, resultName, header, resultColumns, [&] { return engine; }, 0, nullptr, blockLines);
}

TPointFileRun ConvertPointFile(const QString& fName, const QString& resultName, const QStringList& header,
                               const QList<int>& resultColumns, const TBlockEngineMaker& makeEngine, int threads,
                               const platform::StopFlag* stop, int blockLines)
{
    keepFreedHeap();
    TPointFileRun run;
    const GridColumns g = columnsOfHeader(header);
    if (!g.valid || !QFileInfo::exists(fName))
        return run;
    if (isCompressedProject(fName))
        platform::fail(compressedProjectMessage(fName));
    SetLogFileName(fName);
    // The reading rule of the program's lists: the byte-order mark, else
    // UTF-8 when the whole file is, else the legacy code page. A file in
    // UTF-16 is read whole, as a list reads it; the others in blocks of
    // whole lines, on a thread of their own.
    platform::TextEncoding bom = platform::TextEncoding::Utf8;
    int markLength = 0;
    bool hasBom = false;
    {
        QFile file(fName);
        if (!file.open(QIODevice::ReadOnly))
            platform::fail(openErrorMessage(fName));
        hasBom = platform::detectByteOrderMark(file.peek(4), &bom, &markLength);
    }
    const bool wide = hasBom && (bom == platform::TextEncoding::Utf16LE || bom == platform::TextEncoding::Utf16BE);

    QSaveFile out(resultName);
    if (!out.open(QIODevice::WriteOnly))
        platform::fail(writeErrorMessage(resultName));
    PointLineLayout layout(g, fName);
    const int columns = int(header.size());
    run.result = RunResult::Completed;
    int number = 0;  // lines of the file handed out so far

    // Three steps at once: the lines read and cut into parts on one thread,
    // decoded, laid out and converted on this one (the engine may pump
    // events) or on `threads` of their own, the rows written on a third,
    // each a few blocks ahead of the next at most.
    // A part of the file's lines; the lines may be texts over `text`, which
    // goes with them.
    struct LinePart {
        aStringList lines;
        QString text;
        int count = 0;  // its lines
        // Lines not decoded yet: `count` whole lines of plain ASCII (`widen`)
        // or valid UTF-8, bytes [from, to) of a block read, which the parts
        // of that block share; a line without a tab among them is `untabbed`.
        std::shared_ptr<const QByteArray> bytes;
        qsizetype from = 0, to = 0;
        bool widen = false;
        bool untabbed = false;
    };
    // The lines of a part decoded: its bytes as the block they were cut from
    // reads them (a byte-order mark is left out at the start of a block only).
    const auto decodePart = [](LinePart& part) {
        if (!part.bytes)
            return;
        const QByteArrayView slice(part.bytes->constData() + part.from, part.to - part.from);
        if (part.widen) {
            part.text = QString::fromLatin1(slice);
        } else if (part.from == 0) {
            part.text = platform::decodeAs(slice, platform::TextEncoding::Utf8);
        } else {
            part.text = QString::fromUtf8(slice);
            if (slice.startsWith("\xEF\xBB\xBF") && !part.text.startsWith(QChar(0xFEFF)))
                part.text.prepend(QChar(0xFEFF));
        }
        part.bytes.reset();
        const char16_t* p = reinterpret_cast<const char16_t*>(part.text.constData());
        part.lines.reserve(part.count);
        splitLines(p, part.text.size(), [&](qsizetype from, qsizetype to, qsizetype) {
            part.lines.append(QString::fromRawData(reinterpret_cast<const QChar*>(p + from), to - from));
            return true;
        });
    };
    // Parts go across in batches of about kBatchLines lines, and rows in
    // runs of about kWriteBytes: short blocks are not each a wait of one
    // thread for another. A part has room of its own beside its lines, so a
    // batch of short parts ends at kBatchParts of them.
    constexpr int kBatchLines = 8192;
    constexpr size_t kBatchParts = 64;
    constexpr qsizetype kWriteBytes = qsizetype(1) << 18;
    constexpr qint64 kSendBytes = qint64(4) << 20;
    using LineBatch = std::vector<LinePart>;
    // Room for a few batches each way, so that a reader or a writer the
    // system holds back for a moment holds up no converting thread.
    Handoff<LineBatch> readParts(4);
    Handoff<QByteArray> converted(16);
    std::exception_ptr readError;
    bool writeFailed = false;
    const auto writer = [&] {
        if (out.write("\xEF\xBB\xBF", 3) != 3) {
            writeFailed = true;
            converted.close();
            return;
        }
        // The commit waits until the file is on the disk: what is written
        // is sent on its way every few megabytes, so that little is left to
        // wait for then.
        qint64 written = 3, sent = 0, done = 0;
        while (std::optional<QByteArray> bytes = converted.pop()) {
            if (out.write(*bytes) != bytes->size()) {
                writeFailed = true;
                converted.close();
                return;
            }
            written += bytes->size();
#if defined(__linux__)
            // This thread waits for what it sent before, so that the commit
            // finds the file on the disk but for its last few megabytes.
            if (written - sent >= kSendBytes && out.handle() >= 0 && out.flush()) {
                ::sync_file_range(out.handle(), sent, written - sent, SYNC_FILE_RANGE_WRITE);
                if (sent > done)
                    ::sync_file_range(out.handle(), done, sent - done, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                                           SYNC_FILE_RANGE_WAIT_AFTER);
                done = sent;
                sent = written;
            }
#endif
        }
    };
    // A block of lines laid out into the rows of a table and converted.
    struct Block {
        LinePart part;  // its lines, and the characters they may be texts over
        int first = 0;  // the number of its first line in the file
        int count = 0;  // its lines
        QByteArray bytes;  // the rows of the result file
        int converted = 0;  // rows with a result
        TCellMarks marks;
        TPointFileLoad load;
        RunResult result = RunResult::Completed;
        std::exception_ptr error;
        bool done = false;
    };
    const auto convertBlock = [&](Block& b, PointLineLayout& lay, const TBlockEngine& engine) {
        try {
            // The table is made and freed on the thread that converts it.
            // Its cells are texts over the block's lines, which outlive
            // it, and over its own store.
            if (b.part.bytes) {
                // Lines of plain ASCII or valid UTF-8 are laid out on their bytes.
                const QByteArrayView slice(b.part.bytes->constData() + b.part.from, b.part.to - b.part.from);
                ByteBlockTable t(header, b.part.count);
                int n = 0;
                splitLines(slice.data(), slice.size(), [&](qsizetype from, qsizetype to, qsizetype) {
                    if (n < b.part.count)
                        lay.layBytes(slice.sliced(from, to - from), b.first + n, t.row(n + 2), columns, b.load,
                                     t.bytes());
                    ++n;
                    return true;
                });
                for (int k = 0; k < b.part.count; ++k)
                    if (hasCoordinates(t.row(k + 2), columns, g))
                        ++b.converted;
                TRunState state;
                b.result = engine(t, b.marks, state);
                b.bytes.reserve(qsizetype(slice.size()) + qsizetype(t.rowCount()) * 16);
                for (int row = 2; row < t.rowCount(); ++row)
                    appendResultRow(b.bytes, t.row(row), t.columns(), resultColumns);
            } else {
                aStringList& lines = b.part.lines;
                BlockTable t(header, lines.Count());
                try {
                    for (int n = 0; n < lines.Count(); ++n)
                        lay.lay(lines.at(n), b.first + n, t.row(n + 2), columns, b.load, &t.texts(),
                                [&] { return lines.GetDoubleDC(n, 2); });
                } catch (const std::exception&) {
                    platform::fail(openErrorMessage(fName));
                }
                for (int n = 0; n < lines.Count(); ++n)
                    if (hasCoordinates(t.row(n + 2), columns, g))
                        ++b.converted;
                TRunState state;
                b.result = engine(t, b.marks, state);
                b.bytes.reserve(qsizetype(t.rowCount()) * 64);
                for (int row = 2; row < t.rowCount(); ++row)
                    appendResultRow(b.bytes, t.row(row), t.columns(), resultColumns);
            }
            b.part = LinePart();
        } catch (...) {
            b.error = std::current_exception();
        }
    };
    // The blocks are taken in the order of the file, whichever thread converted them.
    int merged = 0;
    QByteArray unwritten;  // rows taken, not yet handed to the writer
    const auto take = [&](Block& b) {
        if (b.error)
            std::rethrow_exception(b.error);
        if (b.result == RunResult::Stopped)
            run.result = b.result;
        else if (b.result == RunResult::NothingToDo && b.first == 0)
            run.result = b.result;
        for (TCellMark& m : b.marks.list) {
            m.row += b.first;
            run.marks.list << m;
        }
        mergeLoad(run.load, b.load);
        run.converted += b.converted;
        merged = b.first + b.count;
        // A block's rows go to the writer as they are when nothing waits before them.
        if (unwritten.isEmpty())
            unwritten = std::move(b.bytes);
        else
            unwritten += b.bytes;
        b.bytes = QByteArray();
        if (unwritten.size() >= kWriteBytes && !converted.push(std::exchange(unwritten, QByteArray())))
            platform::fail(writeErrorMessage(resultName));
    };
    // The first X of a numbered line may ask about a heading: the lines
    // that may ask are checked on this thread before their block is laid
    // out. Lines of bytes are decoded apart for it, their part keeping them.
    const auto checkHeadings = [&](LinePart& part) {
        if (!layout.asks() || !(part.untabbed || !part.bytes))
            return;
        LinePart copy;
        LinePart* lines = &part;
        if (part.bytes) {
            copy.bytes = part.bytes;
            copy.from = part.from;
            copy.to = part.to;
            copy.widen = part.widen;
            copy.count = part.count;
            decodePart(copy);
            lines = &copy;
        }
        try {
            layout.checkHeadings(lines->lines);
        } catch (const std::exception&) {
            platform::fail(openErrorMessage(fName));
        }
    };
    // On this thread alone (the engine may pump events).
    const TBlockEngine ownEngine = threads <= 0 || wide ? makeEngine() : TBlockEngine();
    const auto convert = [&](LinePart& part) {
        Block b;
        b.first = number;
        b.count = part.count;
        number += b.count;
        if (part.bytes)
            checkHeadings(part);
        b.part = std::move(part);
        convertBlock(b, layout, ownEngine);
        take(b);
    };
    const auto reader = [&] {
        try {
            QFile file(fName);
            if (!file.open(QIODevice::ReadOnly))
                platform::fail(openErrorMessage(fName));
            constexpr qint64 kBlock = 1 << 20;
            // Blocks of whole lines (cut after a line feed) of `f` from
            // `from` on, with where each begins, while `block` says so.
            const auto forEachBlock = [&](QFile& f, qint64 from, auto&& block) {
                if (!f.seek(from))
                    platform::fail(openErrorMessage(fName));
                ForEachLineBlock(f, qsizetype(kBlock), from, [&] { platform::fail(openErrorMessage(fName)); }, block);
            };
            // Without a byte-order mark the file is UTF-8 when the whole of
            // it is, else in the legacy code page. Where that code page reads
            // plain ASCII as ASCII, the blocks of plain ASCII read the same
            // either way: the file is only checked from its first other block
            // on, and not at all when it has none.
            platform::TextEncoding encoding = bom;
            bool decided = hasBom;
            const auto validFrom = [&](qint64 from) {
                QFile rest(fName);
                if (!rest.open(QIODevice::ReadOnly))
                    platform::fail(openErrorMessage(fName));
                bool valid = true;
                forEachBlock(rest, from, [&](QByteArrayView b, qint64) { return valid = platform::isValidUtf8(b); });
                return valid;
            };
            const bool legacyAscii = legacyReadsAscii();
            if (!decided && !legacyAscii) {
                encoding = validFrom(0) ? platform::TextEncoding::Utf8 : platform::TextEncoding::Legacy;
                decided = true;
            }
            bool atStart = true;
            forEachBlock(file, 0, [&](QByteArrayView b, qint64 at) {
                if (atStart && hasBom)
                    b = b.sliced(markLength);
                atStart = false;
                const bool ascii = plainAscii(b);
                if (!decided && !ascii) {
                    encoding = validFrom(at) ? platform::TextEncoding::Utf8 : platform::TextEncoding::Legacy;
                    decided = true;
                }
                // Plain ASCII reads as itself in UTF-8, and in the legacy code
                // page where that reads it so: it is only widened.
                const bool widen = ascii && (!decided || encoding != platform::TextEncoding::Legacy || legacyAscii);
                LineBatch batch;
                int batchLines = 0;
                // A part full or the block's last: handed on in batches.
                const auto hand = [&](LinePart&& part) {
                    batchLines += part.count;
                    batch.push_back(std::move(part));
                    if (batchLines < kBatchLines && batch.size() < kBatchParts)
                        return true;
                    batchLines = 0;
                    return readParts.push(std::exchange(batch, LineBatch()));
                };
                // Plain ASCII, and UTF-8 that is valid, hold a line break only
                // where their characters do: they are cut into parts of
                // `blockLines` lines here, on their bytes, and decoded by the
                // thread that lays each part out. Other text is decoded here
                // first, as a whole block, as its code page needs.
                const bool utf8 = encoding == platform::TextEncoding::Utf8 || encoding == platform::TextEncoding::Utf8Bom;
                if (widen || (utf8 && platform::isValidUtf8(b))) {
                    const auto bytes = std::make_shared<const QByteArray>(b.toByteArray());
                    const char* p = bytes->constData();
                    LinePart part;
                    part.bytes = bytes;
                    part.widen = widen;
                    const bool go = splitLines(p, bytes->size(), [&](qsizetype from, qsizetype to, qsizetype next) {
                        if (!part.untabbed && !std::memchr(p + from, '\t', size_t(to - from)))
                            part.untabbed = true;
                        part.to = next;
                        if (++part.count < blockLines)
                            return true;
                        LinePart full = std::exchange(part, LinePart());
                        part.bytes = bytes;
                        part.widen = widen;
                        part.from = part.to = next;
                        return hand(std::move(full));
                    });
                    if (!go)
                        return false;
                    if (part.count > 0 && !hand(std::move(part)))
                        return false;
                    return batch.empty() || readParts.push(std::move(batch));
                }
                // Split as a list's SetText splits (CR LF, LF or CR), in parts
                // of `blockLines` lines, each line a text over the decoded
                // characters, which its part keeps.
                const QString text = platform::decodeAs(b, encoding);
                const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
                LinePart part;
                part.text = text;
                part.lines.reserve(std::min(blockLines, 1 << 14));
                const bool go = splitLines(p, text.size(), [&](qsizetype from, qsizetype to, qsizetype) {
                    // The list decodes each line of a UTF-8 file alone, which
                    // leaves out a byte-order mark that opens it.
                    if (utf8 && from < to && p[from] == 0xFEFF)
                        ++from;
                    part.lines.append(QString::fromRawData(reinterpret_cast<const QChar*>(p + from), to - from));
                    if (++part.count < blockLines)
                        return true;
                    LinePart full = std::exchange(part, LinePart());
                    part.text = text;
                    part.lines.reserve(std::min(blockLines, 1 << 14));
                    return hand(std::move(full));
                });
                if (!go)
                    return false;
                if (part.count > 0 && !hand(std::move(part)))
                    return false;
                return batch.empty() || readParts.push(std::move(batch));
            });
        } catch (...) {
            readError = std::current_exception();
        }
        readParts.finish();
    };

    std::thread writing(writer);
    struct Join {
        Handoff<QByteArray>& converted;
        std::thread& t;
        ~Join()
        {
            // Reached with the writer still running only when this thread
            // failed: what waits is dropped, the result file not kept.
            converted.close();
            if (t.joinable())
                t.join();
        }
    } joinWriter{converted, writing};
    if (wide) {
        LinePart whole;
        if (!whole.lines.LoadFromFile(fName))
            platform::fail(openErrorMessage(fName));
        whole.count = whole.lines.Count();
        convert(whole);
    } else {
        std::thread reading(reader);
        struct Close {
            Handoff<LineBatch>& parts;
            std::thread& t;
            ~Close()
            {
                parts.close();
                if (t.joinable())
                    t.join();
            }
        } joinReader{readParts, reading};
        // The parts in the order of the file, a batch at a time.
        LineBatch batch;
        size_t inBatch = 0;
        const auto nextPart = [&]() -> std::optional<LinePart> {
            while (inBatch == batch.size()) {
                std::optional<LineBatch> got = readParts.pop();
                if (!got)
                    return std::nullopt;
                batch = std::move(*got);
                inBatch = 0;
            }
            return std::move(batch[inBatch++]);
        };
        if (threads <= 0) {
            while (run.result == RunResult::Completed) {
                std::optional<LinePart> part = nextPart();
                if (!part)
                    break;
                convert(*part);
            }
        } else {
            // Each converting thread has an engine and a layout of its own
            // and touches nothing else: no events, no questions. This thread
            // hands the blocks out, asks what the lines may ask, takes them
            // back in order and polls the stop.
            std::mutex m;
            std::condition_variable cv;
            std::deque<std::shared_ptr<Block>> todo;
            bool closing = false;
            // The layouts are copied here, before this thread goes on to
            // check the blocks' headings with its own.
            std::vector<TBlockEngine> engines;
            std::vector<PointLineLayout> layouts;
            for (int k = 0; k < threads; ++k) {
                engines.push_back(makeEngine());
                layouts.push_back(layout.silent());
            }
            const auto work = [&](int k) {
                PointLineLayout& own = layouts[size_t(k)];
                for (;;) {
                    std::shared_ptr<Block> b;
                    {
                        std::unique_lock lock(m);
                        cv.wait(lock, [&] { return closing || !todo.empty(); });
                        if (closing)
                            return;
                        b = std::move(todo.front());
                        todo.pop_front();
                    }
                    convertBlock(*b, own, engines[size_t(k)]);
                    const std::lock_guard lock(m);
                    b->done = true;
                    cv.notify_all();
                }
            };
            std::vector<std::thread> workers;
            struct Stop {
                std::mutex& m;
                std::condition_variable& cv;
                bool& closing;
                std::vector<std::thread>& workers;
                ~Stop()
                {
                    {
                        const std::lock_guard lock(m);
                        closing = true;
                    }
                    cv.notify_all();
                    for (std::thread& t : workers)
                        t.join();
                }
            } joinWorkers{m, cv, closing, workers};
            for (int k = 0; k < threads; ++k)
                workers.emplace_back(work, k);
            // Blocks are handed out a few per thread ahead of the one taken
            // next, so that a thread the system holds back for a while does
            // not hold the others back: they go on with the blocks after it.
            constexpr int kAhead = 3;
            std::deque<std::shared_ptr<Block>> inFlight;
            bool more = true;
            while (run.result == RunResult::Completed) {
                while (more && int(inFlight.size()) < kAhead * threads) {
                    std::optional<LinePart> part = nextPart();
                    if (!part) {
                        more = false;
                        break;
                    }
                    // Only lines without a tab may ask.
                    checkHeadings(*part);
                    auto b = std::make_shared<Block>();
                    b->first = number;
                    b->count = part->count;
                    number += b->count;
                    b->part = std::move(*part);
                    {
                        const std::lock_guard lock(m);
                        todo.push_back(b);
                    }
                    cv.notify_all();
                    inFlight.push_back(std::move(b));
                }
                if (inFlight.empty())
                    break;
                const std::shared_ptr<Block> b = inFlight.front();
                // Events are pumped (throttled) for every block, however
                // fast the blocks come back.
                for (bool done = false; !done;) {
                    {
                        std::unique_lock lock(m);
                        done = cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return b->done; });
                    }
                    if (stop && platform::pollStop(*stop))
                        break;
                }
                if (stop && stop->requested()) {
                    run.result = RunResult::Stopped;
                    break;
                }
                inFlight.pop_front();
                take(*b);
            }
        }
    }
    if (!unwritten.isEmpty())
        converted.push(std::move(unwritten));
    converted.finish();
    writing.join();
    if (readError)
        std::rethrow_exception(readError);
    if (writeFailed)
        platform::fail(writeErrorMessage(resultName));
    run.lines = merged;
    run.load.lines = merged;
    // A run that converted no point (no row laid out into coordinates) is
    // none: a file of names and blanks is not written.
    if (run.result == RunResult::Completed && run.converted == 0)
        run.result = RunResult::NothingToDo;
    if (run.result != RunResult::Completed) {
        out.cancelWriting();  // the old result file stays as it was
        return run;
    }
    if (!out.commit())
        platform::fail(writeErrorMessage(resultName));
    return run;
}

QList<int> resultFileColumns(const QStringList& header, int values)
{
    const GridColumns g = columnsOfHeader(header);
    if (!g.valid)
        return {};
    QList<int> columns{0, g.c.name};
    for (int k = 1; k <= values; ++k)
        columns << g.c.newBlock + k;
    return columns;
}

int RowsWithCoordinates(const platform::GridModel& grid, int lines)
{
    const GridColumns g = columnsOf(grid);
    if (!g.valid)
        return 0;
    int n = 0;
    for (int row = 2; row < lines + 2 && row < grid.rowCount(); ++row) {
        const QStringList cells = grid.rowCells(row);
        if (hasCoordinates(cells.constData(), int(cells.size()), g))
            ++n;
    }
    return n;
}

void SaveResultFile(const platform::GridModel& grid, const QString& fName, int lines, const QList<int>& columns)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (int row = 2; row < lines + 2 && row < grid.rowCount(); ++row)
        appendResultRow(bytes, grid.rowCells(row), columns);
    QString error;
    if (!platform::writeFileAtomically(fName, bytes, &error))
        platform::fail(writeErrorMessage(fName));
}

void SaveData(const platform::GridModel& grid, const QString& fName, int job, int oldKind)
{
    const GridColumns g = columnsOf(grid);
    if (!g.valid || g.c.H <= 0)
        return;
    QStringList lines;
    for (int row = 2; row < grid.rowCount(); ++row) {
        const QString name = cellTrimmed(grid, g.c.name, row);
        QString X = cellTrimmed(grid, g.c.X, row), Y = cellTrimmed(grid, g.c.Y, row);
        if (name.isEmpty() && X.isEmpty() && Y.isEmpty())
            break;
        if (X.isEmpty() || Y.isEmpty())
            continue;
        if (oldKind == kKindBL) {
            X = SpacedDmsToPacked(X);
            Y = SpacedDmsToPacked(Y);
        }
        const QString number = grid.cell(0, row);
        QStringList fields{number, name.isEmpty() ? number : name, X, Y};
        const QString height = cellTrimmed(grid, g.c.H, row);
        if (!height.isEmpty())
            fields << height;
        else if (job == 1)
            fields << QStringLiteral("0");
        lines << fields.join(u'\t').trimmed();
    }
    writeLines(lines, fName);
}

namespace {

// The rows of a common-point grid as ".sl" or ".xyt" lines: number, name,
// X, Y and the system-2 X, Y when typed; a row without both X and Y gives an
// empty line when `emptyLines`, else none.
void commonLines(const platform::GridModel& grid, const GridColumns& g, bool withSystem2, bool emptyLines,
                 QStringList& lines)
{
    for (int row = 2; row < grid.rowCount(); ++row) {
        const QString name = cellTrimmed(grid, g.c.name, row);
        const QString X = cellTrimmed(grid, g.c.X, row), Y = cellTrimmed(grid, g.c.Y, row);
        if (name.isEmpty() && X.isEmpty() && Y.isEmpty())
            break;
        if (X.isEmpty() || Y.isEmpty()) {
            if (emptyLines)
                lines << QString();
            continue;
        }
        const QString number = grid.cell(0, row);
        QStringList fields{number, name.isEmpty() ? number : name, X, Y};
        if (withSystem2)
            for (int k = 1; k <= 2; ++k)
                if (const QString v = cellTrimmed(grid, g.c.newBlock + k, row); !v.isEmpty())
                    fields << v;
        lines << fields.join(u'\t');
    }
}

void putCommonPoint(platform::GridModel& grid, const GridColumns& g, int row, const QString& name, const QString& X,
                    const QString& Y, const QString& X2, const QString& Y2)
{
    grid.setCell(0, row, QString::number(row - 1));
    putName(grid, g, row, name);
    grid.setCell(g.c.X, row, X);
    grid.setCell(g.c.Y, row, Y);
    grid.setCell(g.c.newBlock + 1, row, X2);
    grid.setCell(g.c.newBlock + 2, row, Y2);
}

void putPoint(platform::GridModel& grid, const GridColumns& g, int row, const QString& name, const QString& X,
              const QString& Y)
{
    grid.setCell(0, row, QString::number(row - 1));
    putName(grid, g, row, name);
    grid.setCell(g.c.X, row, X);
    grid.setCell(g.c.Y, row, Y);
}

void fitRowCount(platform::GridModel& grid, int lastRow, int fewest)
{
    grid.setRowCount(std::max(fewest, lastRow + 1));
}

} // namespace

void SavedataF(const platform::GridModel& common, const platform::GridModel& points, const QString& fName)
{
    const GridColumns gc = columnsOf(common), gp = columnsOf(points);
    QStringList lines;
    if (gc.valid)
        commonLines(common, gc, true, false, lines);
    if (gp.valid)
        commonLines(points, gp, false, false, lines);
    writeLines(lines, fName);
}

int Opentext(platform::GridModel& common, platform::GridModel& points, const QString& fName)
{
    const GridColumns gc = columnsOf(common), gp = columnsOf(points);
    if (!gc.valid || !gp.valid)
        return 0;
    QString text;
    if (!loadText(text, fName))
        return 0;
    // The rows the lines up to the first blank one fill, each side.
    int nc = 0, np = 0;
    ColumnLayout layout;
    platform::forEachLine(text, [&](int, QStringView line) {
        const int count = fieldCountOfLine(line, ColumnRule::Normal, layout);
        nc += count == 5 || count == 6;
        np += count == 3 || count == 4;
        return !line.trimmed().isEmpty();
    });
    ensureRows(common, nc + 2);
    ensureRows(points, np + 2);
    int rc = 1, rp = 1;
    QStringList fields;
    platform::forEachLine(text, [&](int, QStringView line) {
        const int count = fieldsOfLine(line, ColumnRule::Normal, fields, 6);
        auto f = [&](int k) { return fields.value(k); };
        if (count == 6)
            putCommonPoint(common, gc, ++rc, f(1), f(2), f(3), f(4), f(5));
        else if (count == 5)
            putCommonPoint(common, gc, ++rc, f(0), f(1), f(2), f(3), f(4));
        else if (count == 4)
            putPoint(points, gp, ++rp, f(1), f(2), f(3));
        else if (count == 3)
            putPoint(points, gp, ++rp, f(0), f(1), f(2));
        return !line.trimmed().isEmpty();
    });
    fitRowCount(common, rc, 5);
    fitRowCount(points, rp, 10);
    return rc - 1;
}

int OpentextNew(platform::GridModel& points, const QString& fName)
{
    const GridColumns gp = columnsOf(points);
    if (!gp.valid)
        return 0;
    QString text;
    if (!loadText(text, fName))
        return 0;
    int np = 0;
    ColumnLayout layout;
    platform::forEachLine(text, [&](int, QStringView line) {
        const int count = fieldCountOfLine(line, ColumnRule::Normal, layout);
        np += count >= 3 && count <= 6;
        return !line.trimmed().isEmpty();
    });
    ensureRows(points, np + 2);
    int rp = 1;
    QStringList fields;
    platform::forEachLine(text, [&](int, QStringView line) {
        const int count = fieldsOfLine(line, ColumnRule::Normal, fields, 6);
        auto f = [&](int k) { return fields.value(k); };
        if (count == 4 || count == 6)
            putPoint(points, gp, ++rp, f(1), f(2), f(3));
        else if (count == 3 || count == 5)
            putPoint(points, gp, ++rp, f(0), f(1), f(2));
        return !line.trimmed().isEmpty();
    });
    fitRowCount(points, rp, 10);
    return rp - 1;
}

// ---- Common-point tables ---------------------------------------------------------

namespace {

bool isReportHeading(QStringView line, ColumnLayout& layout)
{
    ComputeColumns(line, ColumnRule::Normal, layout);
    if (layout.count < 4)
        return false;
    auto up = [&](int k) { return layout.column(line, k).trimmed().toString().toUpper(); };
    const QString x = up(2), y = up(3);
    return up(0) == QLatin1String("NAME") && up(1) == QLatin1String("ID") &&
           (x == QLatin1String("X72") || x == QLatin1String("X2000")) &&
           (y == QLatin1String("Y72") || y == QLatin1String("Y2000"));
}

void titlesOf(const QString& upperExt, TCommonPointRead& r)
{
    if (upperExt == QLatin1String(".RPT")) {
        r.title1 = kTitleHN72;
        r.title2 = kTitleVN2000;
    } else if (upperExt == QLatin1String(".TPT")) {
        r.title1 = kTitleVN2000;
        r.title2 = kTitleHN72;
    } else {
        r.title1 = kTitlePlane1;
        r.title2 = kTitlePlane2;
    }
}

} // namespace

TCommonPointRead readCommonPointText(platform::GridModel& common, const QString& text, const QString& upperExt)
{
    TCommonPointRead r;
    titlesOf(upperExt, r);
    const GridColumns g = columnsOf(common);
    if (!g.valid)
        return r;
    // A heading on the first line is read as an ordinary line.
    int h = 0, lines = 0;
    ColumnLayout layout;
    platform::forEachLine(text, [&](int n, QStringView line) {
        ++lines;
        if (n >= 1 && h == 0 && isReportHeading(line, layout))
            h = n;
    });
    ensureRows(common, lines + 2);
    int row = 1;
    QStringList f;
    platform::forEachLine(text, [&](int n, QStringView whole) {
        if (n < (h > 0 ? h + 1 : 0))
            return true;
        const QStringView line = whole.trimmed();
        if (h > 0 && (line.isEmpty() || line == QLatin1String("The result above is calculated by")))
            return false;
        // Only the first seven fields are read.
        const int all = fieldsOfLine(whole, ColumnRule::Normal, f, 7);
        // Transfer reports lead their lines with a tab: an empty first field.
        const bool lead = h > 0 && !f.isEmpty() && f[0].isEmpty();
        const QStringList v = lead ? f.mid(1) : f;
        const int count = all - lead;
        if (h > 0 ? count >= 6 : count == 6)
            putCommonPoint(common, g, ++row, v[1], v[2], v[3], v[4], v[5]);
        else if (h == 0 && count == 5)
            putCommonPoint(common, g, ++row, v[0], v[1], v[2], v[3], v[4]);
        return true;
    });
    if (row > 3)
        common.setRowCount(row + 1);
    r.points = row - 1;
    return r;
}

TCommonPointRead OpenDiemtrung(platform::GridModel& common, const QString& fName)
{
    QString text;
    if (!loadText(text, fName)) {
        TCommonPointRead r;
        titlesOf(PathExt(fName).toUpper(), r);
        return r;
    }
    return readCommonPointText(common, text, PathExt(fName).toUpper());
}

void SavedataFTrung(const platform::GridModel& common, const QString& fName)
{
    const GridColumns g = columnsOf(common);
    QStringList lines;
    if (g.valid)
        commonLines(common, g, true, true, lines);
    writeLines(lines, fName);
}

// ---- Excel -------------------------------------------------------------------------

void OpenXLS(platform::GridModel& points, const QString& fName)
{
    if (!QFileInfo::exists(fName))
        return;
    QString error;
    if (!platform::xls::importGrid(points, fName, {}, &error))
        platform::fail(QStringLiteral("Mở file: ") + fName + QStringLiteral(", có lỗi"));
}

void OpenXLSf(platform::GridModel& common, platform::GridModel& points, const QString& fName)
{
    if (!QFileInfo::exists(fName))
        return;
    QStringList names;
    QString error;
    if (!platform::xls::readSheetNames(fName, &names, &error) || names.isEmpty() ||
        !platform::xls::importGrid(common, fName, names[0], &error) ||
        (names.size() > 1 && !platform::xls::importGrid(points, fName, names[1], &error)))
        platform::fail(QStringLiteral("Mở file: ") + fName + QStringLiteral(", có lỗi"));
}

void SaveXLS(const platform::GridModel& points, const QString& fName)
{
    QString error;
    if (!platform::xls::exportGrid(points, fName, kSheetPoints, &error))
        platform::fail(writeErrorMessage(fName));
}

void SaveXLSf(const platform::GridModel& common, const platform::GridModel& points, const QString& fName)
{
    platform::xls::Writer w;
    QString error;
    if (!w.addSheet(platform::xls::sheetFromGrid(common, kSheetCommon), &error) ||
        !w.addSheet(platform::xls::sheetFromGrid(points, kSheetToConvert), &error) || !w.save(fName, &error))
        platform::fail(writeErrorMessage(fName));
}

// ---- Side file ---------------------------------------------------------------------

namespace {

const QString kSection = QStringLiteral("TCTD");
const char* const kParameterNames[7] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "K"};

void readInt(const platform::IniFile& ini, const QString& section, const char* key, int fallback, int& v)
{
    v = platform::settingInteger(ini.readString(section, QString::fromLatin1(key)), fallback);
}

void readText(const platform::IniFile& ini, const QString& key, QString& v)
{
    const QString t = ini.readString(kSection, key);
    if (!t.isEmpty())
        v = t;
}

void readSet(const platform::IniFile& ini, const QString& suffix, ParameterTexts& set)
{
    for (int k = 0; k < 7; ++k)
        readText(ini, QStringLiteral("Edit") + QLatin1String(kParameterNames[k]) + suffix, set[size_t(k)]);
}

void writeSet(platform::IniFile& ini, const QString& suffix, const ParameterTexts& set, bool onlyTyped)
{
    for (int k = 0; k < 7; ++k)
        if (!onlyTyped || !set[size_t(k)].trimmed().isEmpty())
            ini.writeString(kSection, QStringLiteral("Edit") + QLatin1String(kParameterNames[k]) + suffix,
                            set[size_t(k)]);
}

} // namespace

QString sideFileName(const QString& pointFile) { return ReplaceFileExt(pointFile, u".ini"); }

bool LoadIni(const QString& iniName, TJobSettings& s)
{
    if (!QFileInfo::exists(iniName))
        return false;
    platform::IniFile ini(iniName);
    readInt(ini, QStringLiteral("MAIN"), "PageControl", 6, s.PageControl);
    readInt(ini, kSection, "CBoxHeTDCu", 0, s.CBoxHeTDCu);
    readInt(ini, kSection, "CBoxHeTDMoi", 0, s.CBoxHeTDMoi);
    readInt(ini, kSection, "CBoxKieuTDcu", 1, s.CBoxKieuTDcu);
    readInt(ini, kSection, "CBoxKieuTDmoi", 1, s.CBoxKieuTDmoi);
    readInt(ini, kSection, "CBoxDiaphuongCu", 19, s.CBoxDiaphuongCu);
    readInt(ini, kSection, "CBoxDiaphuongMoi", 19, s.CBoxDiaphuongMoi);
    readText(ini, QStringLiteral("EKTDoCu"), s.EKTDoCu);
    readText(ini, QStringLiteral("EKTPhutCu"), s.EKTPhutCu);
    readText(ini, QStringLiteral("EKTdoMoi"), s.EKTdoMoi);
    readText(ini, QStringLiteral("EKTPhutMoi"), s.EKTPhutMoi);
    readInt(ini, kSection, "EditHCcu", 0, s.EditHCcu);
    readInt(ini, kSection, "EditHCMoi", 0, s.EditHCMoi);
    readInt(ini, kSection, "RGroupMuichieuCu", 1, s.RGroupMuichieuCu);
    readInt(ini, kSection, "RGroupMuichieuMoi", 0, s.RGroupMuichieuMoi);
    readInt(ini, kSection, "CBoxDinhdanggocSL", 0, s.CBoxDinhdanggocSL);
    readInt(ini, kSection, "CBoxDinhdanggocKQ", 4, s.CBoxDinhdanggocKQ);
    readInt(ini, kSection, "CBoxDinhdangtoado", 2, s.CBoxDinhdangtoado);
    readInt(ini, kSection, "RGroupLanguage", 0, s.RGroupLanguage);
    readInt(ini, kSection, "RGroupTSTCWGS84_VN2000UTM", 0, s.RGroupTSTCWGS84_VN2000UTM);
    readInt(ini, kSection, "RGroupTSTCWGS84_VN2000", 0, s.RGroupTSTCWGS84_VN2000);
    readSet(ini, QStringLiteral("W84_UTM"), s.EditW84_UTM);
    readSet(ini, QStringLiteral("W84_VN2000"), s.EditW84_VN2000);
    readSet(ini, QString(), s.EditOther);
    readText(ini, QStringLiteral("EditBKCu"), s.EditBKCu);
    readText(ini, QStringLiteral("EditDodetcu"), s.EditDodetcu);
    readText(ini, QStringLiteral("EditBKmoi"), s.EditBKmoi);
    readText(ini, QStringLiteral("EditDodetmoi"), s.EditDodetmoi);
    readText(ini, QStringLiteral("EditDX2000"), s.EditDX2000);
    readText(ini, QStringLiteral("EditDY2000"), s.EditDY2000);
    readText(ini, QStringLiteral("GBoxPPtinhsongtrung"), s.GBoxPPtinhsongtrung);
    readInt(ini, kSection, "RGroupTrongtamHct", 1, s.RGroupTrongtamHct);
    readText(ini, QStringLiteral("EditTTX"), s.EditTTX);
    readText(ini, QStringLiteral("EditTTY"), s.EditTTY);
    return true;
}

void SaveIni(const QString& iniName, const TJobSettings& s, int job)
{
    platform::IniFile ini(iniName);
    auto wi = [&](const char* key, int v) { ini.writeInteger(kSection, QString::fromLatin1(key), v); };
    auto ws = [&](const char* key, const QString& v) { ini.writeString(kSection, QString::fromLatin1(key), v); };
    ini.writeInteger(QStringLiteral("MAIN"), QStringLiteral("PageControl"), s.PageControl);
    wi("CBoxHeTDCu", s.CBoxHeTDCu);
    wi("CBoxHeTDMoi", s.CBoxHeTDMoi);
    wi("CBoxKieuTDcu", s.CBoxKieuTDcu);
    wi("CBoxKieuTDmoi", s.CBoxKieuTDmoi);
    wi("CBoxDiaphuongCu", s.CBoxDiaphuongCu);
    wi("CBoxDiaphuongMoi", s.CBoxDiaphuongMoi);
    ws("EKTDoCu", s.EKTDoCu);
    ws("EKTPhutCu", s.EKTPhutCu);
    ws("EKTdoMoi", s.EKTdoMoi);
    ws("EKTPhutMoi", s.EKTPhutMoi);
    wi("EditHCcu", s.EditHCcu);
    wi("EditHCMoi", s.EditHCMoi);
    wi("RGroupMuichieuCu", s.RGroupMuichieuCu);
    wi("RGroupMuichieuMoi", s.RGroupMuichieuMoi);
    wi("CBoxDinhdanggocSL", s.CBoxDinhdanggocSL);
    wi("CBoxDinhdanggocKQ", s.CBoxDinhdanggocKQ);
    wi("CBoxDinhdangtoado", s.CBoxDinhdangtoado);
    wi("RGroupLanguage", s.RGroupLanguage);
    wi("RGroupTSTCWGS84_VN2000UTM", s.RGroupTSTCWGS84_VN2000UTM);
    if (s.CheckBoxSuaW84_UTM)
        writeSet(ini, QStringLiteral("W84_UTM"), s.EditW84_UTM, false);
    wi("RGroupTSTCWGS84_VN2000", s.RGroupTSTCWGS84_VN2000);
    if (s.CheckBoxSuaW84_VN2000)
        writeSet(ini, QStringLiteral("W84_VN2000"), s.EditW84_VN2000, false);
    for (const auto& [key, value] : {std::pair{"EditBKCu", &s.EditBKCu}, {"EditDodetcu", &s.EditDodetcu},
                                     {"EditBKmoi", &s.EditBKmoi}, {"EditDodetmoi", &s.EditDodetmoi}})
        if (!value->trimmed().isEmpty())
            ws(key, *value);
    writeSet(ini, QString(), s.EditOther, true);
    if (job == 2) {
        ws("EditDX2000", s.EditDX2000);
        ws("EditDY2000", s.EditDY2000);
    }
    if (job == 5)
        ws("GBoxPPtinhsongtrung", s.GBoxPPtinhsongtrung);
    if (job == 4) {
        wi("RGroupTrongtamHct", s.RGroupTrongtamHct);
        if (s.RGroupTrongtamHct == 2) {
            ws("EditTTX", s.EditTTX);
            ws("EditTTY", s.EditTTY);
        }
    }
    QString error;
    if (!ini.save(&error))
        platform::fail(writeErrorMessage(iniName));
}

} // namespace datum
