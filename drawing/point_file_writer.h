#pragma once
// A point file written line by line into a temporary file that replaces the
// target only when every line is down: no line buffer of the whole file and
// no part files beside the target. Lines end in CR LF.
//
// Encoding: the legacy code page. When a line holds a letter the code page
// cannot write, the writer stops (needsUtf8()) and the caller writes the
// lines again into a writer made for UTF-8 with a byte-order mark, so
// nothing is lost.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace drawing {

class PointFileWriter {
public:
    explicit PointFileWriter(const QString& path, bool utf8 = false);
    // False, with the reason, when the target's folder cannot be written.
    bool open(QString* error = nullptr);
    void addLine(QStringView line);
    qint64 lineCount() const { return lines_; }
    bool needsUtf8() const { return lossy_; }
    // Puts the file in place; false, with the reason, when any write failed
    // (the target is then left as it was).
    bool commit(QString* error = nullptr);

private:
    bool flush();

    QSaveFile file_;
    QByteArray buffer_;
    qint64 lines_ = 0;
    bool utf8_ = false;
    bool failed_ = false;
    bool lossy_ = false;
};

} // namespace drawing
