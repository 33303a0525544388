#include "a_string_list.h"
#include "list_text.h"

#include "common/input_error_window.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

using platform::TextEncoding;

bool LoadOutOfMemory = false;
int RedirectedSaveCount = 0;
QString CurrentReportPath;

namespace {

// A file that cannot be opened or read: its name and the system's reason.
[[noreturn]] void failToRead(const QString& fileName, const QFile& file)
{
    platform::fail(QStringLiteral("Không đọc được tệp: ") + fileName + QStringLiteral(" (") + file.errorString()
                   + QLatin1Char(')'));
}

QString logFileName;
StringListFlavour flavour = StringListFlavour::Brelko;
QString saveFailureCaption = QStringLiteral("BRELKO");

QString defaultSubstitute(const QString& fileName)
{
    const QString folder = platform::dataFolder();
    if (folder.isEmpty())
        return {};
    const QString name = QFileInfo(fileName).fileName();
    const QString candidate = QDir(folder).filePath(name);
    // A target already in the data folder has nowhere else to go.
    if (QFileInfo(candidate).absoluteFilePath() == QFileInfo(fileName).absoluteFilePath())
        return {};
    return candidate;
}

SubstitutePathProvider substituteProvider = defaultSubstitute;
RedirectedSaveListener redirectedListener;

QString quoted(QStringView text) { return QLatin1Char('"') + text.toString() + QLatin1Char('"'); }

// The most of a line or a column a question shows: a longer one is shown as
// this much around the place read, cut ends marked "…", so a question about a
// line of megabytes costs what one about a short line costs.
constexpr qsizetype kShownChars = 1000;

// Appends what a question shows of `text` to `out`.
void appendShown(QString& out, QStringView text, qsizetype around = 0)
{
    if (text.size() <= kShownChars) {
        out += text;
        return;
    }
    const qsizetype from = std::clamp<qsizetype>(around - kShownChars / 2, 0, text.size() - kShownChars);
    if (from > 0) out += u'…';
    out += text.mid(from, kShownChars);
    if (from + kShownChars < text.size()) out += u'…';
}

// Appends the decimal digits of `value`.
void appendNumber(QString& out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += QLatin1StringView(digits, end - digits);
}

const QString kAbandonText = QStringLiteral("Đã dừng và mở lại");

} // namespace

QString LogFileName() { return logFileName; }
void SetLogFileName(const QString& fileName) { logFileName = fileName; }

bool LogFileToRead(const QString& file)
{
    if (!QFileInfo::exists(file))
        return false;
    SetLogFileName(file);
    return true;
}

bool LoadLoggedFile(aStringList& list, const QString& file)
{
    if (!LogFileToRead(file))
        return false;
    list.LoadFromFile(file);
    return !list.isEmpty();
}

SubstitutePathProvider SetSubstitutePathProvider(SubstitutePathProvider provider)
{
    SubstitutePathProvider previous = std::move(substituteProvider);
    substituteProvider = provider ? std::move(provider) : SubstitutePathProvider(defaultSubstitute);
    return previous;
}

RedirectedSaveListener SetRedirectedSaveListener(RedirectedSaveListener listener)
{
    RedirectedSaveListener previous = std::move(redirectedListener);
    redirectedListener = std::move(listener);
    return previous;
}

void SetSaveFailureCaption(const QString& caption) { saveFailureCaption = caption; }
void SetStringListFlavour(StringListFlavour f) { flavour = f; }
StringListFlavour CurrentStringListFlavour() { return flavour; }

// ---- Lines

QString aStringList::Text() const
{
    QString out;
    qsizetype total = 0;
    for (const QString& l : *this)
        total += l.size() + lineBreak_.size();
    out.reserve(total);
    for (qsizetype i = 0; i < size(); ++i) {
        out += at(i);
        if (i + 1 < size() || trailingBreak_)
            out += lineBreak_;
    }
    return out;
}

void aStringList::SetText(QStringView text) { setFromText(text); }

void aStringList::setFromText(QStringView text)
{
    clear();
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // The first break found names the style written back.
    bool styleSet = false;
    qsizetype start = 0;
    qsizetype i = 0;
    // The next LF and the next CR, each found by a search of its own and
    // sought again only once passed.
    auto seek = [&](char16_t c, qsizetype from) {
        const qsizetype at = text.indexOf(QChar(c), from);
        return at < 0 ? n : at;
    };
    qsizetype nextLf = -1, nextCr = -1;
    while (i < n) {
        if (nextLf < i)
            nextLf = seek(u'\n', i);
        if (nextCr < i)
            nextCr = seek(u'\r', i);
        i = std::min(nextLf, nextCr);
        if (i >= n)
            break;
        const char16_t c = p[i];
        append(QString(reinterpret_cast<const QChar*>(p + start), i - start));
        qsizetype next = i + 1;
        if (c == u'\r' && next < n && p[next] == u'\n')
            ++next;
        if (!styleSet) {
            lineBreak_ = text.mid(i, next - i).toString();
            styleSet = true;
        }
        i = start = next;
    }
    if (start < n)
        append(QString(reinterpret_cast<const QChar*>(p + start), n - start));
    trailingBreak_ = start == n;
    if (!styleSet)
        lineBreak_ = QStringLiteral("\r\n");
    cache_[0].valid = cache_[1].valid = cache_[0].shared = cache_[1].shared = false;
}

const QString& aStringList::lineAt(int mLine) const
{
    if (mLine < 0 || mLine >= size())
        platform::fail(QStringLiteral("Chỉ số dòng ngoài danh sách: %1 (danh sách có %2 dòng)")
                           .arg(mLine)
                           .arg(size()));
    return at(mLine);
}

const ColumnLayout& aStringList::layoutOf(int mLine, ColumnRule rule)
{
    const QString& line = lineAt(mLine);
    Cache& c = cache_[rule == ColumnRule::DC ? 1 : 0];
    Cache& other = cache_[rule == ColumnRule::DC ? 0 : 1];
    // The cache holds a reference to the line's text, so a changed line has
    // new data and cannot match.
    auto holds = [&line](const Cache& k) {
        return k.valid && k.line.constData() == line.constData() && k.line.size() == line.size();
    };
    if (!holds(c)) {
        c.line = line;
        if (other.shared) // it leaned on the layout about to change
            other.valid = other.shared = false;
        // The two rules part only at brackets: a line without them has the
        // same columns by both, laid out once and read from the other rule's
        // cache.
        c.shared = holds(other) && !other.shared && !line.contains(u'(') && !line.contains(u')');
        if (!c.shared)
            ComputeColumns(c.line, rule, c.layout);
        c.valid = true;
    }
    return c.shared ? other.layout : c.layout;
}

// ---- The question

void aStringList::ask(int mLine, int mColumn, Kind kind, Fault fault, ColumnRule rule, QStringView column,
                      bool marker, bool modal)
{
    const QString& whole = at(mLine);
    // where in the line the column read stands (its view is into the line)
    const auto from = reinterpret_cast<std::uintptr_t>(whole.constData());
    const auto col = reinterpret_cast<std::uintptr_t>(column.data());
    const qsizetype place = col >= from && col <= from + std::uintptr_t(whole.size()) * sizeof(QChar)
                                ? qsizetype((col - from) / sizeof(QChar))
                                : 0;
    const QString file = !logFileName.isEmpty() ? logFileName : loadedFile_;
    const bool companion = flavour == StringListFlavour::Companion;
    // The question is written into one string made once: a reader may meet
    // a faulty column on every line, and each question would otherwise copy
    // the shown line once for every part joined after it.
    QString text;
    text.reserve(200 + file.size() + std::min(whole.size(), kShownChars + 2)
                 + std::min(column.size(), kShownChars + 2));
    auto where = [&] {
        appendNumber(text, lineOffset_ + mLine + 1);
        text += QStringLiteral(", cột ");
        appendNumber(text, mColumn + 1);
    };
    auto quotedLine = [&] {
        text += u'"';
        appendShown(text, whole, place);
        text += u'"';
    };
    if (fault == Fault::Missing) {
        const int count = layoutOf(mLine, rule).count;
        if (companion) {
            text += kind == Kind::Real    ? QStringLiteral("Lỗi đọc số thực tại dòng ")
                  : kind == Kind::Whole   ? QStringLiteral("Lỗi đọc số nguyên tại dòng ")
                                          : QStringLiteral("Lỗi đọc chuỗi ký tự tại dòng ");
        } else {
            text += QStringLiteral("Đang đọc tệp: ");
            text += file;
            text += kind == Kind::Real    ? QStringLiteral(", lỗi đọc số thực tại dòng ")
                  : kind == Kind::Whole   ? QStringLiteral(", lỗi đọc số nguyên tại dòng ")
                                          : QStringLiteral(", lỗi đọc chuỗi ký tự tại dòng ");
        }
        where();
        text += QStringLiteral(". Số cột của dòng chỉ là ");
        appendNumber(text, count);
        text += QStringLiteral(" cột, chuỗi như sau: ");
        quotedLine();
    } else {
        if (companion) {
            text += kind == Kind::Real    ? QStringLiteral("Lỗi đọc số thực, dòng ")
                  : kind == Kind::Whole   ? QStringLiteral("Lỗi đọc số nguyên, dòng ")
                                          : QStringLiteral("Lỗi đọc chuỗi ký tự, dòng ");
        } else {
            text += QStringLiteral("Đang dọc tệp: ");
            text += file;
            text += QStringLiteral(", dòng ");
        }
        where();
        if (kind == Kind::Text) {
            text += QStringLiteral(", chuỗi ký tự như sau: ");
            quotedLine();
            text += QStringLiteral(",  chuỗi này bị lỗi");
        } else {
            text += QStringLiteral(", chuỗi như sau: ");
            quotedLine();
            text += QStringLiteral(", trong đó đọc phần tử :  [ ");
            appendShown(text, column);
            text += kind == Kind::Real ? QStringLiteral(" ] không phải là số thực")
                                       : QStringLiteral(" ] không phải là số nguyên");
        }
    }
    text += QStringLiteral(" \" Dừng để xem và sửa không\"?");

    const platform::DialogAnswer answer = platform::Dialogs::current().ask(
        QStringLiteral("UASTRINGLIST"), text, platform::DialogButtons::YesNo, platform::DialogIcon::Question);
    if (answer != platform::DialogAnswer::Yes)
        return;
    if (!companion) {
        if (InputErrorWindow* window = inputErrorWindow()) {
            const int shown = lineOffset_ + mLine + 1;
            const QString mark = marker ? QStringLiteral("Sai số liệu tại dòng: ") + QString::number(shown) : QString();
            window->showFileAtLine(file, shown, mark, modal);
        }
    }
    platform::fail(kAbandonText);
}

// ---- Accessors

namespace {

// The text of `part`, a view into `line`: the line itself, shared and not
// copied, when the part is all of it.
QString pieceOf(const QString& line, QStringView part)
{
    if (!part.isEmpty() && part.data() == line.constData() && part.size() == line.size())
        return line;
    return part.toString();
}

} // namespace

QString aStringList::GetString(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::Normal);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Text, Fault::Missing, ColumnRule::Normal, {}, true, false);
        return {};
    }
    return pieceOf(cache_[0].line, l.column(cache_[0].line, mColumn));
}

QString aStringList::GetString1(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::Normal);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Text, Fault::Missing, ColumnRule::Normal, {}, true, false);
        return {};
    }
    return pieceOf(cache_[0].line, l.tail(cache_[0].line, mColumn));
}

QString aStringList::GetStringDC(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::DC);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Text, Fault::Missing, ColumnRule::DC, {}, false, false);
        return {};
    }
    return pieceOf(cache_[1].line, l.column(cache_[1].line, mColumn));
}

double aStringList::GetDouble(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::Normal);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Real, Fault::Missing, ColumnRule::Normal, {}, true, true);
        return 0.0;
    }
    return ParseColumnDouble(NumberText(l.column(cache_[0].line, mColumn), ColumnRule::Normal), nullptr);
}

double aStringList::GetDoubleDC(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::DC);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Real, Fault::Missing, ColumnRule::DC, {}, true, true);
        return 0.0;
    }
    const QString line = cache_[1].line; // keeps the text alive across the question
    const QStringView col = l.column(line, mColumn);
    bool ok = false;
    const double v = ParseColumnDouble(NumberText(col, ColumnRule::DC), &ok);
    if (!ok) {
        ask(mLine, mColumn, Kind::Real, Fault::Conversion, ColumnRule::DC, col, true, true);
        return 0.0;
    }
    return v;
}

int aStringList::GetInteger(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::Normal);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Whole, Fault::Missing, ColumnRule::Normal, {}, true, true);
        return 0;
    }
    return ParseColumnInt(NumberText(l.column(cache_[0].line, mColumn), ColumnRule::Normal), nullptr);
}

int64_t aStringList::GetInteger64(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::Normal);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Whole, Fault::Missing, ColumnRule::Normal, {}, true, true);
        return 0;
    }
    return ParseColumnInt64(NumberText(l.column(cache_[0].line, mColumn), ColumnRule::Normal), nullptr);
}

int aStringList::GetIntegerDC(int mLine, int mColumn)
{
    const ColumnLayout& l = layoutOf(mLine, ColumnRule::DC);
    if (l.lastIndex() < mColumn) {
        ask(mLine, mColumn, Kind::Whole, Fault::Missing, ColumnRule::DC, {}, false, false);
        return 0;
    }
    const QString line = cache_[1].line;
    const QStringView col = l.column(line, mColumn);
    bool ok = false;
    const int v = ParseColumnInt(NumberText(col, ColumnRule::DC), &ok);
    if (!ok) {
        ask(mLine, mColumn, Kind::Whole, Fault::Conversion, ColumnRule::DC, col, false, false);
        return 0;
    }
    return v;
}

int aStringList::NumberOfColumn(int mLine) { return layoutOf(mLine, ColumnRule::Normal).count; }
int aStringList::NumberOfColumnDC(int mLine) { return layoutOf(mLine, ColumnRule::DC).count; }

// ---- Layout

bool aStringList::computeWidths(int a, int b)
{
    ColumnLayout l;
    m_NumberOfColume = 0;
    for (int i = a; i <= b; ++i) {
        ComputeColumns(at(i), ColumnRule::Normal, l);
        m_NumberOfColume = std::max(m_NumberOfColume, l.lastIndex());
    }
    if (m_NumberOfColume >= 255)
        return false;
    for (int k = 0; k <= m_NumberOfColume; ++k)
        m_ColumeWidths[k] = 0;
    for (int i = a; i <= b; ++i) {
        const QString& line = at(i);
        ComputeColumns(line, ColumnRule::Normal, l);
        if (l.spans.empty())
            continue;
        for (int k = 0; k <= l.lastIndex(); ++k)
            m_ColumeWidths[k] = std::max(m_ColumeWidths[k], int(l.column(line, k).size()));
    }
    return true;
}

void aStringList::AutoFormatSection(int StartLine, int EndLine, int MinSpace, bool TrimLines)
{
    try {
        if (StartLine < 0)
            StartLine = 0;
        if (EndLine > Count() - 1)
            EndLine = Count() - 1;
        if (StartLine > EndLine)
            return;
        if (!computeWidths(StartLine, EndLine))
            return;
        for (int k = 0; k <= m_NumberOfColume; ++k)
            m_ColumeWidths[k] += MinSpace;
        for (int i = StartLine; i <= EndLine; ++i) {
            if (at(i).isEmpty())
                continue;
            QString formatted = FormatColumns(at(i), m_ColumeWidths);
            if (TrimLines)
                formatted = formatted.trimmed();
            (*this)[i] = formatted;
        }
    } catch (...) {
        // Lay-out is a convenience: a failure leaves what was done.
    }
    cache_[0].valid = cache_[1].valid = cache_[0].shared = cache_[1].shared = false;
}

void aStringList::AutoFormat(int MinSpace, bool TrimLines)
{
    try {
        AutoFormatSection(0, Count() - 1, MinSpace, TrimLines);
        const QString lb = lineBreak_;
        const bool tb = trailingBreak_;
        setFromText(Text().trimmed());
        lineBreak_ = lb;
        trailingBreak_ = tb;
    } catch (...) {
    }
}

// ---- Files

namespace {

enum class ByteDecoder { None, Utf8, Cp1258 };

// Line feeds in [b, e), found by memchr: a file is counted before it is read,
// and this is most of that pass's cost when every byte is looked at alone.
qsizetype countLineFeeds(const char* b, const char* e)
{
    qsizetype lines = 0;
    while (b < e) {
        const void* lf = std::memchr(b, '\n', size_t(e - b));
        if (!lf)
            break;
        ++lines;
        b = static_cast<const char*>(lf) + 1;
    }
    return lines;
}

// The first byte of [b, e) with its high bit set, or e; eight bytes a step.
const char* firstHighByte(const char* b, const char* e)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (; e - b >= 8; b += 8) {
        std::uint64_t word;
        std::memcpy(&word, b, 8);
        if (word & kHigh)
            break;
    }
    for (; b < e; ++b)
        if (static_cast<unsigned char>(*b) & 0x80)
            return b;
    return e;
}

// One windows-1258 line. The code page's lower half is ASCII: those bytes
// stand for themselves and are never tone marks, so a long run of them is
// copied as it is, and only the stretches with high bytes, each from the
// character before its first one (a tone mark joins that character), go
// through the code page's decoder. The same text as decoding the line whole.
QString decodeWindows1258Line(const char* b, const char* e)
{
    constexpr qsizetype kGap = 16; // ASCII between high bytes that ends a stretch
    const char* p = firstHighByte(b, e);
    if (p == e)
        return QString::fromLatin1(b, e - b);
    QString out;
    out.reserve(e - b);
    p = b;
    while (p < e) {
        const char* high = firstHighByte(p, e);
        const char* from = high > p ? high - 1 : p;
        out += QLatin1StringView(p, from - p);
        if (high == e) {
            out += QLatin1StringView(from, e - from);
            break;
        }
        const char* t = high;
        for (;;) {
            while (t < e && (static_cast<unsigned char>(*t) & 0x80))
                ++t;
            const char* stop = e - t > kGap ? t + kGap : e;
            const char* next = firstHighByte(t, stop);
            if (next == stop)
                break;
            t = next;
        }
        out += platform::decodeWindows1258(QByteArrayView(from, t - from));
        p = t;
    }
    return out;
}

ByteDecoder byteDecoderFor(TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom)
        return ByteDecoder::Utf8;
    if (encoding == TextEncoding::Legacy
        && platform::legacyCodePage().compare(QLatin1String("windows-1258"), Qt::CaseInsensitive) == 0)
        return ByteDecoder::Cp1258;
    return ByteDecoder::None;
}

// Reads the file in blocks that end after a line feed (the rest carries over),
// so no character and no CR LF pair is ever cut. `block` gets each block.
template <class F>
void forEachBlock(QFile& file, const QString& fileName, F&& block)
{
    constexpr qint64 kBlock = 16 << 20;
    QByteArray buffer;
    qsizetype carried = 0;
    file.seek(0);
    for (;;) {
        if (buffer.size() < carried + kBlock)
            buffer.resize(carried + kBlock);
        const qint64 got = file.read(buffer.data() + carried, kBlock);
        if (got < 0)
            failToRead(fileName, file);
        const qsizetype have = carried + qsizetype(got);
        if (got == 0) {
            if (have > 0)
                block(buffer.constData(), buffer.constData() + have);
            return;
        }
        const char* begin = buffer.constData();
        const char* lf = static_cast<const char*>(memrchr(begin, '\n', size_t(have)));
        if (!lf) { // one line longer than the block: read on
            carried = have;
            continue;
        }
        const qsizetype cut = (lf - begin) + 1;
        block(begin, begin + cut);
        carried = have - cut;
        std::memmove(buffer.data(), buffer.constData() + cut, size_t(carried));
    }
}

} // namespace

void aStringList::appendBytes(const char* p, const char* end, int decoder, bool* styleSet)
{
    // Line breaks are single bytes in UTF-8 and windows-1258, never part of a
    // character, so lines are cut as bytes and decoded one by one: no
    // whole-file UTF-16 copy, one allocation per line.
    auto add = [&](const char* b, const char* e) {
        if (ByteDecoder(decoder) == ByteDecoder::Utf8)
            append(QString::fromUtf8(b, e - b));
        else
            append(decodeWindows1258Line(b, e));
    };
    const char* start = p;
    while (start < end) {
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
        const char* stop = lf ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(start, '\r', size_t(stop - start)));
        const char* lineEnd;
        const char* next;
        if (cr && (cr + 1 < stop || !lf)) { // a lone CR
            lineEnd = cr;
            next = cr + 1;
        } else if (cr) { // CR LF
            lineEnd = cr;
            next = lf + 1;
        } else if (lf) {
            lineEnd = lf;
            next = lf + 1;
        } else {
            add(start, end);
            trailingBreak_ = false;
            return;
        }
        if (!*styleSet) {
            lineBreak_ = QString::fromLatin1(lineEnd, next - lineEnd);
            *styleSet = true;
        }
        add(start, lineEnd);
        start = next;
        trailingBreak_ = true;
    }
}

void aStringList::appendBytesParallel(const char* b, const char* e, int decoder, bool* styleSet)
{
    // Decoding is pure work on the bytes: a big block is cut at line feeds
    // into a few parts decoded side by side, then joined in order here.
    const qsizetype n = e - b;
    const int parts = n < (4 << 20) ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if (parts == 1) {
        appendBytes(b, e, decoder, styleSet);
        return;
    }
    std::vector<const char*> cuts{b};
    for (int k = 1; k < parts; ++k) {
        const char* p = std::max(cuts.back(), b + n * k / parts);
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)));
        cuts.push_back(lf ? lf + 1 : e);
    }
    cuts.push_back(e);
    std::vector<aStringList> out(static_cast<size_t>(parts));
    std::vector<char> styles(static_cast<size_t>(parts), 0);
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    for (int k = 0; k < parts; ++k)
        threads.emplace_back([&, k] {
            try {
                bool set = false;
                out[size_t(k)].trailingBreak_ = true;
                out[size_t(k)].appendBytes(cuts[size_t(k)], cuts[size_t(k) + 1], decoder, &set);
                styles[size_t(k)] = set;
            } catch (...) {
                errors[size_t(k)] = std::current_exception();
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    for (int k = 0; k < parts; ++k) {
        aStringList& part = out[size_t(k)];
        if (part.isEmpty())
            continue;
        if (!*styleSet && styles[size_t(k)]) {
            lineBreak_ = part.lineBreak_;
            *styleSet = true;
        }
        trailingBreak_ = part.trailingBreak_;
        append(std::move(static_cast<QStringList&>(part)));
    }
}

bool LoadListText(const QString& FileName, QString* text, TextEncoding* encodingOut)
{
    platform::pumpEventsNow();
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            failToRead(FileName, file);
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            failToRead(FileName, file);
        // The list's rule: a byte-order mark, then valid UTF-8, then the code
        // page. A ".DXF" file's strict UTF-8 first ends in the same encoding.
        TextEncoding bom;
        int markLength = 0;
        const bool hasBom = platform::detectByteOrderMark(bytes.first(std::min<qsizetype>(bytes.size(), 4)), &bom,
                                                          &markLength);
        const TextEncoding encoding = hasBom ? bom : platform::isValidUtf8(bytes) ? TextEncoding::Utf8
                                                                                   : TextEncoding::Legacy;
        if (encodingOut)
            *encodingOut = encoding;
        const ByteDecoder decoder = byteDecoderFor(encoding);
        QString out;
        if (decoder == ByteDecoder::None) {
            // decoded whole and cut as the list cuts it: the same lines
            out = platform::decodeAs(bytes, encoding);
            bytes = QByteArray();
        } else {
            // each line decoded by itself, exactly as a load decodes it
            const char* p = bytes.constData();
            const char* end = p + bytes.size();
            if (encoding == TextEncoding::Utf8Bom && bytes.startsWith("\xEF\xBB\xBF"))
                p += 3;
            out.reserve(end - p + 1);
            auto add = [&](const char* b, const char* e) {
                if (decoder == ByteDecoder::Utf8)
                    out += QString::fromUtf8(b, e - b);
                else
                    out += decodeWindows1258Line(b, e);
                out += u'\n';
            };
            while (p < end) {
                const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                const char* stop = lf ? lf : end;
                const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
                if (cr) { // a lone CR, or the CR of CR LF
                    add(p, cr);
                    p = cr + 1 < stop || !lf ? cr + 1 : lf + 1;
                } else {
                    add(p, stop);
                    p = lf ? lf + 1 : end;
                }
            }
        }
        *text = std::move(out);
        return true;
    } catch (const std::bad_alloc&) {
        LoadOutOfMemory = true;
        return false;
    }
}

bool aStringList::LoadFromFile(const QString& FileName) { return load(FileName, false, TextEncoding::Legacy); }

bool aStringList::LoadFromFile(const QString& FileName, TextEncoding Encoding)
{
    return load(FileName, true, Encoding);
}

bool aStringList::load(const QString& fileName, bool forced, TextEncoding forcedEncoding)
{
    platform::pumpEventsNow();
    try {
        // Unbuffered: the file is read whole or in big blocks of our own, and
        // a device buffer would cost every small file a 16 KB block more.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            failToRead(fileName, file);
        const bool dxf = QFileInfo(fileName).suffix().compare(QLatin1String("DXF"), Qt::CaseInsensitive) == 0;
        const bool companionDxf = dxf && flavour == StringListFlavour::Companion;
        if (companionDxf)
            platform::setStatusText(0, QStringLiteral("Đang đọc tệp tin: ") + fileName);
        const QByteArray head = file.read(4);
        file.seek(0);
        TextEncoding bom;
        int markLength = 0;
        const bool hasBom = platform::detectByteOrderMark(head, &bom, &markLength);

        // Small files, and the encodings that are not cut as bytes, are read
        // whole; big UTF-8 and windows-1258 files are streamed in blocks.
        const TextEncoding guess = forced ? forcedEncoding : hasBom ? bom : TextEncoding::Utf8;
        const bool streamed = file.size() > (8 << 20) && byteDecoderFor(guess) != ByteDecoder::None
                            && byteDecoderFor(TextEncoding::Legacy) != ByteDecoder::None && (!hasBom || bom == TextEncoding::Utf8Bom);
        QByteArray bytes;
        if (!streamed) {
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                failToRead(fileName, file);
        }
        auto validUtf8 = [&] {
            if (!streamed)
                return platform::isValidUtf8(bytes);
            bool valid = true;
            forEachBlock(file, fileName, [&](const char* b, const char* e) {
                if (valid)
                    valid = platform::isValidUtf8(QByteArrayView(b, e - b));
            });
            return valid;
        };

        TextEncoding encoding = TextEncoding::Legacy;
        bool known = false;
        bool exact = true;
        if (forced || dxf) {
            const TextEncoding wanted = forced ? forcedEncoding : TextEncoding::Utf8;
            const bool utf8 = wanted == TextEncoding::Utf8 || wanted == TextEncoding::Utf8Bom;
            if (!utf8 || validUtf8()) {
                encoding = utf8 ? (hasBom && bom == TextEncoding::Utf8Bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8)
                                : wanted;
                known = true;
            } else {
                exact = false;
            }
        }
        if (!known)
            encoding = hasBom ? bom : validUtf8() ? TextEncoding::Utf8 : TextEncoding::Legacy;

        // Built aside, so a load that runs out of memory leaves the lines as they were.
        aStringList loaded;
        const ByteDecoder decoder = byteDecoderFor(encoding);
        bool styleSet = false;
        loaded.trailingBreak_ = true;
        if (streamed) {
            // the list is held at its count: grown by doubling, a file of
            // short lines would hold two copies of it at its peak
            qsizetype lines = 1;
            forEachBlock(file, fileName, [&](const char* b, const char* e) { lines += countLineFeeds(b, e); });
            loaded.reserve(lines);
            bool first = true;
            forEachBlock(file, fileName, [&](const char* b, const char* e) {
                if (first && encoding == TextEncoding::Utf8Bom && e - b >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0)
                    b += 3;
                first = false;
                loaded.appendBytesParallel(b, e, int(decoder), &styleSet);
            });
        } else if (decoder != ByteDecoder::None) {
            const char* b = bytes.constData();
            const char* e = b + bytes.size();
            if (encoding == TextEncoding::Utf8Bom && bytes.startsWith("\xEF\xBB\xBF"))
                b += 3;
            loaded.reserve(countLineFeeds(b, e) + 1);
            loaded.appendBytesParallel(b, e, int(decoder), &styleSet);
        } else {
            const QString text = platform::decodeAs(bytes, encoding);
            bytes = QByteArray();
            if (text.contains(u'\n') || text.contains(u'\r')) {
                loaded.setFromText(text);
            } else { // one line: the decoded text itself, not a copy of it
                loaded.setFromText(QStringView());
                if (!text.isEmpty()) {
                    loaded.append(text);
                    loaded.trailingBreak_ = false;
                }
            }
            styleSet = true;
        }
        if (!styleSet)
            loaded.lineBreak_ = QStringLiteral("\r\n");
        bytes = QByteArray();
        QStringList::operator=(std::move(loaded));
        lineBreak_ = loaded.lineBreak_;
        trailingBreak_ = loaded.trailingBreak_;
        cache_[0].valid = cache_[1].valid = cache_[0].shared = cache_[1].shared = false;
        encoding_ = encoding;
        UNicode = exact;
        loadedFile_ = fileName;
        if (companionDxf)
            platform::setStatusText(0, QStringLiteral("Đã đọc xong tệp tin: ") + fileName);
        return true;
    } catch (const std::bad_alloc&) {
        LoadOutOfMemory = true;
        return false;
    }
}

QByteArray aStringList::encoded(TextEncoding encoding, TextEncoding* used) const
{
    return platform::encodeForWrite(Text(), encoding, used);
}

void aStringList::SaveToFile(const QString& FileName, TextEncoding Encoding)
{
    TextEncoding used = Encoding;
    const QByteArray bytes = encoded(Encoding, &used);
    QString error;
    if (!platform::writeFileAtomically(FileName, bytes, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: ") + FileName + QStringLiteral(" (") + error
                       + QLatin1Char(')'));
    savedEncoding_ = used;
    savedFile_ = FileName;
}

void aStringList::SaveToFile(const QString& FileName)
{
    try {
        SaveToFile(FileName, encoding_);
        RedirectedSaveCount = 0;
        return;
    } catch (const platform::Failure&) {
    }
    const QString substitute = substituteProvider ? substituteProvider(FileName) : QString();
    const int before = RedirectedSaveCount++;
    const QString caption = flavour == StringListFlavour::Companion ? QStringLiteral("Pomvard") : saveFailureCaption;
    const QString folder = QDir::toNativeSeparators(QFileInfo(FileName).absolutePath());
    const QString head = QStringLiteral("Không thể ghi vào tệp: [") + FileName
        + QStringLiteral("], Có thể Windows không cho phép ghi vào thư mục: ") + folder + QLatin1Char(' ');

    if (!substitute.isEmpty()) {
        QDir().mkpath(QFileInfo(substitute).absolutePath());
        bool written = true;
        try {
            SaveToFile(substitute, encoding_);
        } catch (const platform::Failure&) {
            written = false;
        }
        if (written) {
            // One message for a run of redirected saves.
            if (before == 0)
                platform::showMessage(caption,
                                      head + quoted(QStringLiteral("Chuyển ghi vào thư mục: ")
                                                    + QDir::toNativeSeparators(QFileInfo(substitute).absolutePath()))
                                          + QLatin1Char('!'),
                                      platform::DialogIcon::Warning);
            if (redirectedListener)
                redirectedListener(substitute);
            if (QFileInfo(substitute).suffix().compare(QLatin1String("RTF"), Qt::CaseInsensitive) == 0)
                CurrentReportPath = substitute;
            return;
        }
    }
    // Nothing was written: the user hears of it every time, and the command
    // that saved ends here.
    platform::showMessage(caption, head + quoted(QStringLiteral("Xem lại trước khi thực hiện lại")) + QLatin1Char('!'),
                          platform::DialogIcon::Warning);
    platform::abandon();
}

void aStringList::SaveToFileNoBOM(const QString& FileName)
{
    const int panel = flavour == StringListFlavour::Companion ? 0 : 3;
    platform::setProgress(0, 100);
    platform::pumpEventsNow();
    platform::setStatusText(panel, QStringLiteral("Đang ghi dữ liệu..."));
    QString error;
    const bool ok = platform::writeFileAtomically(FileName, platform::encodeText(Text(), TextEncoding::Utf8), &error);
    platform::pumpEventsNow();
    platform::setStatusText(panel, QStringLiteral("Quá trình ghi dữ liệu đã kết thúc"));
    platform::setProgress(0, 0);
    if (!ok)
        platform::fail(QStringLiteral("Không thể ghi vào tệp: ") + FileName + QStringLiteral(" (") + error
                       + QLatin1Char(')'));
    savedEncoding_ = TextEncoding::Utf8;
    savedFile_ = FileName;
}
