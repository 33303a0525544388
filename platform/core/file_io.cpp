/*
 * Reads whole files, and writes them so that the target is replaced only after a complete write:
 * QSaveFile collects the output in a temporary file and commit() puts it in place. The text
 * functions add decoding and encoding on top of the byte functions.
 */
#include "file_io.h"
#include "report_guard.h"

#include <QFileInfo>

#include <QFile>

#include <limits>
#include <QSaveFile>

namespace platform {

bool readFile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) { // read whole at once
        if (error)
            *error = file.errorString();
        return false;
    }
    // Read into room of the file's size: a whole read grows its buffer to
    // twice the file. A file cut short while read ends where it stands; one
    // that grew is read on to its end.
    const qint64 size = file.size();
    bytes->clear();
    // A reported size of 0 does not prove the file empty, as some system files show; such a file
    // is read by the loop further down.
    if (size > 0 && size < qint64(std::numeric_limits<qsizetype>::max() / 2)) {
        *bytes = QByteArray(qsizetype(size), Qt::Uninitialized);  // exactly its size (a resize rounds up)
        qint64 got = 0;
        while (got < size) {
            const qint64 n = file.read(bytes->data() + got, size - got);
            if (n <= 0)
                break;
            got += n;
        }
        bytes->resize(qsizetype(got));
    }
    char more[16384];
    // The error is tested before reading, so a failure in the loop above is not followed by
    // another read.
    for (qint64 n; file.error() == QFileDevice::NoError && (n = file.read(more, sizeof more)) > 0;)
        bytes->append(more, qsizetype(n));
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        // `bytes` may hold the part read so far, so callers must go by the result.
        return false;
    }
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) { // one write: no buffer between
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write counts as a failure, and cancelling keeps the existing file as it was.
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeFileInPieces(const QString& path, const std::function<PiecesWritten(QIODevice&, bool)>& write, QString* error)
{
    const auto fail = [&](const QSaveFile& file) {
        if (error)
            *error = file.errorString();
        return false;
    };
    // The callback first gets false; only Lossy leads to a second call, with true and a new
    // QSaveFile. The first one is destroyed uncommitted, which discards its output.
    for (const bool again : {false, true}) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) // the pieces are written whole: no buffer between
            return fail(file);
        switch (write(file, again)) {
        case PiecesWritten::Lossy:
            continue; // not replaced: written again
        case PiecesWritten::Unchanged:
            file.cancelWriting();
            return true;
        case PiecesWritten::Failed:
            // The message is taken while the file still stands as the failed write left it.
            fail(file);
            file.cancelWriting();
            return false;
        case PiecesWritten::Whole:
            // This leaves only the switch, so Whole is the one outcome that reaches commit().
            break;
        }
        if (!file.commit())
            return fail(file);
        return true;
    }
    // Reached when the second attempt is Lossy too.
    return false;
}

bool readTextFile(const QString& path, DecodedText* text, QString* error)
{
    QByteArray bytes;
    if (!readFile(path, &bytes, error))
        return false;
    *text = decodeText(bytes);
    return true;
}

bool writeTextFile(const QString& path, const QString& text, TextEncoding encoding,
                   QString* error, TextEncoding* used)
{
    // `used` is set during encoding, so it is filled in even when the write then fails.
    return writeFileAtomically(path, encodeForWrite(text, encoding, used), error);
}

namespace {
ReportReplaceQuestion& replaceQuestion()
{
    static ReportReplaceQuestion q;
    return q;
}
} // namespace

void setReportReplaceQuestion(ReportReplaceQuestion question) { replaceQuestion() = std::move(question); }

bool mayReplaceReport(const QString& path)
{
    const ReportReplaceQuestion& q = replaceQuestion();
    // With no question set, or nothing at `path`, replacing is allowed unasked; testing `q` first
    // also keeps an unset question from being called.
    return !q || !QFileInfo::exists(path) || q(path);
}

} // namespace platform
