#pragma once
// A project file's lines for the readers of the coordinate page, cut as the
// text list cuts them (platform::forEachLine) and decoded as the whole file's
// decoding would decode them (platform::decodeText). A file of UTF-8 (with
// or without its mark) or of the legacy code page whose lines are all at
// most kShortLine bytes is held as its bytes and a line is decoded when it is
// asked: the two bytes a character of the whole decoded text are never held.
// Any other file (a two-byte one, one with a fault in its UTF-8 after its
// mark, one with a long line) is held as its decoded text, as TextLines does.

#include "coordinates/text_lines.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace coordinates {

class HeldLines {
public:
    static constexpr qsizetype kShortLine = 64 * 1024;

    enum class Read { Ok, Unreadable, TooLong };
    // The file's lines and the encoding they were found in. Unreadable when
    // the file cannot be read (`error` says why), TooLong when its text is
    // past what the lines' starts can reach.
    Read read(const QString& file, platform::TextEncoding* encoding = nullptr, QString* error = nullptr)
    {
        using platform::TextEncoding;
        QByteArray bytes;
        QString why;
        if (!platform::readFile(file, &bytes, &why)) {
            if (error)
                *error = why;
            return Read::Unreadable;
        }
        TextEncoding found = TextEncoding::Legacy;
        int mark = 0;
        bool held = false;
        if (!platform::detectByteOrderMark(bytes, &found, &mark)) {
            // As the whole file's decoding decides: its first block checked
            // first, then the whole.
            constexpr qsizetype kProbe = 64 * 1024;
            qsizetype probe = std::min(bytes.size(), kProbe);
            while (probe < bytes.size() && probe > 0 && (uchar(bytes[probe]) & 0xC0) == 0x80)
                --probe;
            const bool utf8 = platform::isValidUtf8(QByteArrayView(bytes).first(probe)) && wholeUtf8(bytes);
            found = utf8 ? TextEncoding::Utf8 : TextEncoding::Legacy;
            held = true;
        } else if (found == TextEncoding::Utf8Bom) {
            held = wholeUtf8(QByteArrayView(bytes).sliced(mark));
        }
        held = held && bytes.size() <= TextLines::kMaxSize && cut(QByteArrayView(bytes).sliced(mark), mark);
        if (held) {
            utf8_ = found != TextEncoding::Legacy;
            bytes_ = std::move(bytes);
        } else {
            starts_ = LineStarts();
            platform::DecodedText text = platform::decodeText(bytes);
            bytes = QByteArray();
            if (text.text.size() > TextLines::kMaxSize)
                return Read::TooLong;
            found = text.encoding;
            text_ = TextLines(std::move(text.text));
        }
        if (encoding)
            *encoding = found;
        return Read::Ok;
    }

    int size() const { return bytes_.isNull() ? text_.size() : int(starts_.size()); }

    // Line k as a view; for a file held as bytes it is valid until the next
    // line is asked this way.
    QStringView operator[](int k) const
    {
        if (bytes_.isNull())
            return text_[k];
        buffer_ = decoded(k);
        return buffer_;
    }

    // Line k for keeping beside others: its view, and the decoded text the
    // view is of for a file held as bytes (a copy of the line keeps it valid).
    struct Line {
        QString own;
        QStringView view;
    };
    Line line(int k) const
    {
        if (bytes_.isNull())
            return {QString(), text_[k]};
        Line l{decoded(k), {}};
        l.view = l.own;
        return l;
    }

private:
    QString decoded(int k) const
    {
        const qsizetype begin = starts_[size_t(k)];
        qsizetype end = begin;
        while (end < bytes_.size() && bytes_[end] != '\n' && bytes_[end] != '\r')
            ++end;
        const QByteArrayView line = QByteArrayView(bytes_).sliced(begin, end - begin);
        return utf8_ ? QString::fromUtf8(line) : platform::decodeLegacy(line);
    }

    // Whether the bytes decode as UTF-8 without a fault, as the whole file's
    // decoding finds it: checked a block at a time, each cut before a byte
    // that starts a character (a fault never spans such a cut).
    static bool wholeUtf8(QByteArrayView bytes)
    {
        constexpr qsizetype kCheck = 64 * 1024;
        for (qsizetype at = 0; at < bytes.size();) {
            qsizetype end = std::min(bytes.size(), at + kCheck);
            while (end < bytes.size() && (uchar(bytes[end]) & 0xC0) == 0x80)
                ++end;
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString part = decoder.decode(bytes.sliced(at, end - at));
            if (decoder.hasError())
                return false;
            at = end;
        }
        return true;
    }

    // Where each line of the body starts (counted from the file's start, its
    // mark included), kept as TextLines keeps them. False when a line is too
    // long to be held as bytes.
    bool cut(QByteArrayView body, int mark)
    {
        bool shortLines = true;
        forEachByteLine(body, [&](qsizetype begin, qsizetype end) { shortLines = shortLines && end - begin <= kShortLine; });
        if (!shortLines)
            return false;
        starts_.index([&](auto&& f) { forEachByteLine(body, [&](qsizetype begin, qsizetype) { f(begin + mark); }); });
        return true;
    }

    // The lines as platform::forEachLine cuts a text: at CR LF, CR and LF; no
    // line after a last break.
    template <typename F>
    static void forEachByteLine(QByteArrayView t, F&& f)
    {
        for (qsizetype start = 0; start < t.size();) {
            qsizetype end = start;
            while (end < t.size() && t[end] != '\n' && t[end] != '\r')
                ++end;
            f(start, end);
            if (end == t.size())
                return;
            start = end + (t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n' ? 2 : 1);
        }
    }

    TextLines text_{QString()};
    QByteArray bytes_;
    LineStarts starts_;
    bool utf8_ = false;
    mutable QString buffer_;
};

} // namespace coordinates
