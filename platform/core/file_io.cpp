#include "file_io.h"
#include "report_guard.h"

#include <QFileInfo>

#include <QFile>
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
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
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
            fail(file);
            file.cancelWriting();
            return false;
        case PiecesWritten::Whole:
            break;
        }
        if (!file.commit())
            return fail(file);
        return true;
    }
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
    return !q || !QFileInfo::exists(path) || q(path);
}

} // namespace platform
