#pragma once
// A file's text gathered a line at a time, each line ended by CR LF, and
// encoded a block at a time: what platform::writeTextFile writes for the
// lines joined by CR LF, with one after the last, without a string for each
// line nor the whole text at once. The legacy code page encodes a character
// at a time, so its blocks are the whole file's bytes; when it cannot hold a
// character, the lines are gathered again as UTF-8 with a byte-order mark.
// Given a device, the blocks' bytes are written to it as they are made and
// not held (WriteFileText).
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <utility>

namespace plane {

class FileText {
public:
    explicit FileText(bool utf8 = false, QIODevice* device = nullptr) : utf8_(utf8), device_(device)
    {
        if (device_ && utf8_)
            put(QByteArray("\xEF\xBB\xBF"));
    }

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
    // False when the device took fewer bytes than it was given.
    bool written() const { return written_; }
    // The bytes (none when they went to the device).
    QByteArray finish()
    {
        flush();
        if (device_)
            return {};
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
            put(part.toUtf8());
        } else if (lossless_) {
            bool ok = true;
            QByteArray bytes = platform::encodeText(part, platform::TextEncoding::Legacy, &ok);
            if (ok) {
                put(bytes);
            } else {
                lossless_ = false;
                bytes_.clear();
            }
        }
    }
    void put(const QByteArray& bytes)
    {
        if (!device_)
            bytes_ += bytes;
        else if (written_)
            written_ = device_->write(bytes) == bytes.size();
    }

    bool utf8_;
    QIODevice* device_;
    bool lossless_ = true;
    bool gathered_ = false;
    bool written_ = true;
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

// Writes the lines `build` gathers to `file` as FileBytes makes them, a
// block at a time through a temporary file that replaces the file once it is
// whole (as platform::writeFileAtomically does, with its messages). No line:
// `whenEmpty` is written, or with none the file is left as it was. `build`
// runs twice when the code page cannot hold a character.
template <typename Build>
bool WriteFileText(const QString& file, Build&& build, QString* error, const QByteArray* whenEmpty)
{
    return platform::writeFileInPieces(
        file,
        [&](QIODevice& out, bool utf8) {
            FileText text(utf8, &out);
            build(text);
            text.finish();
            if (!text.lossless())
                return platform::PiecesWritten::Lossy; // the file is not replaced: written again as UTF-8
            bool wrote = text.written();
            if (wrote && text.isEmpty()) {
                if (!whenEmpty)
                    return platform::PiecesWritten::Unchanged;
                wrote = out.write(*whenEmpty) == whenEmpty->size();
            }
            return wrote ? platform::PiecesWritten::Whole : platform::PiecesWritten::Failed;
        },
        error);
}

} // namespace plane
