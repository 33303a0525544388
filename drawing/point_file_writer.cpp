/*
 * Gathers encoded lines in memory and passes them in large pieces to a QSaveFile, which swaps the
 * result in at commit. Calls go open, addLine, commit. The first failure sets a flag that turns
 * later lines away and makes commit discard the temporary file.
 */
#include "drawing/point_file_writer.h"

#include "platform/core/encoding.h"

namespace drawing {
namespace {

constexpr qsizetype kFlushBytes = 1 << 20;

bool isAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

PointFileWriter::PointFileWriter(const QString& path, bool utf8) : file_(path), utf8_(utf8) {}

bool PointFileWriter::open(QString* error)
{
    if (!file_.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file_.errorString();
        failed_ = true;
        return false;
    }
    // The spare room lets an ordinary line cross the flush limit without growing the buffer.
    buffer_.reserve(kFlushBytes + 4096);
    if (utf8_)
        buffer_.append("\xEF\xBB\xBF");
    return true;
}

void PointFileWriter::addLine(QStringView line)
{
    if (failed_)
        return;
    if (isAscii(line)) {
        buffer_.append(line.toLatin1());
    } else if (utf8_) {
        buffer_.append(line.toUtf8());
    } else {
        bool lossless = true;
        const QByteArray bytes = platform::encodeLegacy(line, &lossless);
        if (!lossless) {
            // Both flags are needed: one tells the caller to retry, the other keeps this partial
            // file from being committed.
            lossy_ = failed_ = true;
            return;
        }
        buffer_.append(bytes);
    }
    buffer_.append("\r\n", 2);
    ++lines_;
    if (buffer_.size() >= kFlushBytes)
        flush();
}

bool PointFileWriter::flush()
{
    if (failed_)
        return false;
    if (!buffer_.isEmpty() && file_.write(buffer_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool PointFileWriter::commit(QString* error)
{
    flush();
    if (failed_) {
        if (error)
            *error = file_.errorString();
        // After cancelWriting, QSaveFile's commit discards the temporary file instead of renaming
        // it.
        file_.cancelWriting();
        file_.commit();
        return false;
    }
    if (!file_.commit()) {
        if (error)
            *error = file_.errorString();
        return false;
    }
    return true;
}

} // namespace drawing
