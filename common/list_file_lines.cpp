/*
 * Walks a text file's lines from disk and cuts them as the line list does, holding one block at a
 * time. The constructor's first pass counts the lines and settles the encoding, and the encoding
 * picks the decoder. walk() then opens the file again and decodes line by line, or goes through
 * whole_ when the decoder is Whole. For a file read in blocks, count() matches a later walk only
 * while the file on disk stays unchanged.
 */
#include "common/list_file_lines.h"

#include "common/list_text.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "platform/core/text_lines.h"

#include <QFile>

#include <cstring>
#include <new>

namespace {

[[noreturn]] void failToRead(const QString& fileName, const QFile& file)
{
    platform::fail(QStringLiteral("Không đọc được tệp: ") + fileName + QStringLiteral(" (") + file.errorString()
                   + QLatin1Char(')'));
}

// Blocks of whole lines of `file`, 256 KB at a time: block(begin, end).
template <class F>
void forEachLineBlock(QFile& file, const QString& fileName, F&& block)
{
    ForEachLineBlock(file, qsizetype(256) << 10, 0, [&] { failToRead(fileName, file); },
                     [&](QByteArrayView b, qint64) { return bool(block(b.data(), b.data() + b.size())); });
}

// The lines of [p, end) as the line list cuts them: at a line feed, a lone CR
// or the CR of CR LF, each line without its break. False when `line` stopped.
template <class F>
bool forEachByteLine(const char* p, const char* end, F&& line)
{
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
        if (cr) {
            if (!line(p, cr))
                return false;
            // A CR right before the line feed shares its break; another CR ends its line alone. In
            // "a\rb\r\n" the first CR gives "a" and moves on to 'b', the second gives "b" and
            // jumps past the line feed.
            p = cr + 1 < stop || !lf ? cr + 1 : lf + 1;
        } else {
            if (!line(p, stop))
                return false;
            p = lf ? lf + 1 : end;
        }
    }
    return true;
}

QFile& openOrFail(QFile& file, const QString& fileName)
{
    if (!file.open(QIODevice::ReadOnly))
        failToRead(fileName, file);
    return file;
}

} // namespace

TListFileLines::TListFileLines(const QString& fileName) : fileName_(fileName)
{
    platform::pumpEventsNow();
    {
        // The inner scope closes the file before LoadListText may read it again.
        QFile file(fileName);
        openOrFail(file, fileName);
        int markLength = 0;
        // peek leaves the position at the start, so the first block still holds the mark.
        const bool hasBom = platform::detectByteOrderMark(file.peek(4), &encoding_, &markLength);
        // UTF-8 when the whole file is: the blocks each are.
        bool valid = true;
        forEachLineBlock(file, fileName, [&](const char* b, const char* e) {
            if (!hasBom && valid)
                valid = platform::isValidUtf8(QByteArrayView(b, e));
            // The comma expression yields true, so the count never stops the walk.
            forEachByteLine(b, e, [&](const char*, const char*) { return ++lines_, true; });
            return true;
        });
        if (!hasBom)
            encoding_ = valid ? platform::TextEncoding::Utf8 : platform::TextEncoding::Legacy;
    }
    if (encoding_ == platform::TextEncoding::Utf8 || encoding_ == platform::TextEncoding::Utf8Bom)
        decoder_ = Decoder::Utf8;
    else if (encoding_ == platform::TextEncoding::Legacy &&
             platform::legacyCodePage().compare(QLatin1String("windows-1258"), Qt::CaseInsensitive) == 0)
        decoder_ = Decoder::Cp1258;
    if (decoder_ != Decoder::Whole)
        return;
    // decoded whole, as the list decodes it
    if (!LoadListText(fileName, &whole_))
        throw std::bad_alloc();
    // The first count looked for break bytes, which says nothing about UTF-16 text, so the lines
    // are counted again on the decoded text that walk() will use.
    lines_ = 0;
    platform::forEachLine(whole_, [&](int, QStringView) { ++lines_; });
}

void TListFileLines::walk(const std::function<bool(int, QStringView)>& line) const
{
    if (decoder_ == Decoder::Whole) {
        platform::forEachLine(whole_, [&](int n, QStringView view) { return line(n, view); });
        return;
    }
    QFile file(fileName_);
    openOrFail(file, fileName_);
    int n = 0;
    bool first = true;
    forEachLineBlock(file, fileName_, [&](const char* b, const char* e) {
        // The mark belongs to no line and can stand only at the very start, hence the test on the
        // first block alone.
        if (first && encoding_ == platform::TextEncoding::Utf8Bom && e - b >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0)
            b += 3;
        first = false;
        return forEachByteLine(b, e, [&](const char* lb, const char* le) {
            // The decoded text lives for this one call, so `line` must not keep the view.
            const QString text = decoder_ == Decoder::Utf8 ? QString::fromUtf8(lb, le - lb)
                                                          : platform::decodeWindows1258(QByteArrayView(lb, le));
            return line(n++, QStringView(text));
        });
    });
}
