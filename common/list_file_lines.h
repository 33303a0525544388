#pragma once
// The lines of a text file read by the rule of the program's line lists (a
// byte-order mark, else UTF-8 when the whole file is, else the code page),
// the same lines as a walk of the list's text gives, but read from the file
// a block of lines at a time: the text is never held whole, only the line
// being read. A file the list decodes whole (UTF-16, a code page other than
// windows-1258) is held whole, as the list holds it.

#include "platform/core/encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringView>

#include <cstring>
#include <functional>
#include <type_traits>

// Blocks of whole lines of `file` from where it stands (each ends after a
// line feed; the last one as the file ends, when it holds anything):
// block(bytes, at) with `at` where the block begins, counted on from `at`,
// while it returns true. The buffer holds the carried part of a line and one
// block of `size` bytes read after it, in room of that size: it is never
// grown by doubling, and the carried bytes are moved to its start. A block
// cut after a line feed never cuts a character or a CR LF pair. `failed()`
// (which does not return) when a read fails.
template <class Fail, class Block>
void ForEachLineBlock(QFile& file, qsizetype size, qint64 at, Fail&& failed, Block&& block)
{
    QByteArray buffer;
    for (;;) {
        const qsizetype carried = buffer.size();
        if (buffer.capacity() < carried + size)
            buffer.reserve(carried + size);
        buffer.resize(carried + size);
        const qint64 got = file.read(buffer.data() + carried, size);
        if (got < 0)
            failed();
        buffer.resize(carried + qsizetype(got));
        if (got == 0) {
            if (!buffer.isEmpty())
                block(QByteArrayView(buffer), at);
            return;
        }
        const qsizetype lf = buffer.lastIndexOf('\n');
        if (lf < 0)
            continue;
        if (!block(QByteArrayView(buffer.constData(), lf + 1), at))
            return;
        const qsizetype tail = buffer.size() - (lf + 1);
        std::memmove(buffer.data(), buffer.constData() + lf + 1, size_t(tail));
        buffer.resize(tail);
        at += lf + 1;
    }
}

class TListFileLines {
public:
    // Reads the file once for its encoding and its lines. Raises the list's
    // read failure ("Không đọc được tệp: ...") when it cannot be read, and
    // std::bad_alloc when its text does not fit.
    explicit TListFileLines(const QString& fileName);

    // The lines of the file.
    int count() const { return lines_; }
    // Calls f(index, line) for each line in order; an f that returns bool
    // stops the walk by returning false. The file is read again each time.
    template <typename F>
    void forEach(F&& f) const
    {
        walk([&](int n, QStringView line) {
            if constexpr (std::is_same_v<std::invoke_result_t<F&, int, QStringView>, bool>)
                return bool(f(n, line));
            else {
                f(n, line);
                return true;
            }
        });
    }

private:
    void walk(const std::function<bool(int, QStringView)>& line) const;

    enum class Decoder { Whole, Utf8, Cp1258 };
    QString fileName_;
    platform::TextEncoding encoding_ = platform::TextEncoding::Utf8;
    Decoder decoder_ = Decoder::Whole;
    int lines_ = 0;
    QString whole_;  // the text of a file decoded whole
};
