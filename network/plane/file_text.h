#pragma once
// A file's text gathered a line at a time, each line ended by CR LF, and
// encoded a block at a time: what platform::writeTextFile writes for the
// lines joined by CR LF, with one after the last, without a string for each
// line nor the whole text at once. The legacy code page encodes a character
// at a time, so its blocks are the whole file's bytes; when it cannot hold a
// character, the lines are gathered again as UTF-8 with a byte-order mark.
#include "platform/core/encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <utility>

namespace plane {

class FileText {
public:
    explicit FileText(bool utf8 = false) : utf8_(utf8) {}

    // The line not yet ended: a writer may add to it before add().
    QString text;
    void add(QStringView line)
    {
        text += line;
        text += QStringLiteral("\r\n");
        if (text.size() >= kBlock)
            flush();
    }
    // A long line of a list is encoded as it stands, not copied first.
    void add(const QString& line)
    {
        if (line.size() < kBlock) {
            add(QStringView(line));
            return;
        }
        flush();
        encode(line);
        text += QStringLiteral("\r\n");
    }
    // No line was gathered.
    bool isEmpty() const { return text.isEmpty() && !gathered_; }
    // False when the legacy code page could not hold a character.
    bool lossless() const { return lossless_; }
    QByteArray finish()
    {
        flush();
        return utf8_ ? QByteArray("\xEF\xBB\xBF") + bytes_ : std::move(bytes_);
    }

private:
    static constexpr qsizetype kBlock = 1 << 16;
    void flush()
    {
        if (text.isEmpty())
            return;
        encode(text);
        text.resize(0);
    }
    void encode(const QString& part)
    {
        gathered_ = true;
        if (utf8_) {
            bytes_ += part.toUtf8();
        } else if (lossless_) {
            bool ok = true;
            bytes_ += platform::encodeText(part, platform::TextEncoding::Legacy, &ok);
            if (!ok) {
                lossless_ = false;
                bytes_.clear();
            }
        }
    }

    bool utf8_;
    bool lossless_ = true;
    bool gathered_ = false;
    QByteArray bytes_;
};

// The bytes of the lines `build` gathers into a FileText, as
// platform::writeTextFile writes them in the legacy code page; `empty` gets
// whether there was no line. `build` runs twice when the code page cannot
// hold a character.
template <typename Build>
QByteArray FileBytes(Build&& build, bool* empty)
{
    FileText legacy;
    build(legacy);
    *empty = legacy.isEmpty();
    QByteArray bytes = legacy.finish();
    if (legacy.lossless())
        return bytes;
    bytes.clear();
    FileText utf8(true);
    build(utf8);
    return utf8.finish();
}

} // namespace plane
