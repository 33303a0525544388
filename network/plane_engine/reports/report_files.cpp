/*
 * Saves a report under its path and, when an older file there cannot be replaced, offers a second
 * name. Both SaveReportDocument overloads wrap their way of writing in a callback and pass it to
 * saveReport, which handles the path check, the messages and the shared CurrentReportPath. The
 * returned SaveOutcome carries the name really used, which ShowReport can then open.
 */
#include "report_files.h"

#include "common/names.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QFileInfo>

namespace plane_engine::reports {

namespace {

qsizetype lastSeparator(const QString& path)
{
    // Both kinds of separator count, and they may be mixed: in "C:\d/Cau.rtf" the slash at index 4
    // wins over the backslash at 2. Without either the result is -1.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

using WriteReport = std::function<bool(const QString& path, QString* error)>;

QString folderOf(const QString& path)
{
    const qsizetype sep = lastSeparator(path);
    // The separator itself is dropped: "C:\d\Cau.rtf" gives "C:\d". A bare file name gives an
    // empty folder in the message.
    return sep < 0 ? QString() : path.left(sep);
}

void tellNotWritten(const platform::RunHost& window, const QString& path, SaveTexts texts, const QString& caption)
{
    const QString head = texts == SaveTexts::Closure
                             ? QStringLiteral("Không thể ghi được kết quả tính khép vào tệp: [")
                             : QStringLiteral("Không thể ghi được kết quả vào tệp: [");
    window.showMessage(caption,
                          head + path + QStringLiteral("], Có thể Windows không cho phép ghi vào thư mục: ")
                              + folderOf(path) + QStringLiteral(" \"")
                              + QStringLiteral("Hãy ghi số liệu vào thư mục khác và chạy bình sai lại")
                              + QStringLiteral("\"?"),
                          platform::DialogIcon::Warning);
}

} // namespace

QString stripFileExt(const QString& path) { return StripPathExt(path); }

QString reportFileName(const QString& documentPath, const QString& suffix)
{
    return stripFileExt(documentPath) + suffix;
}

QString alternativeReportName(const QString& reportPath)
{
    // The "1" goes after any report suffix, so "Cau_kl.rtf" becomes "Cau_kl1.rtf" and the closure
    // report keeps a name apart from the adjustment report's "Cau1.rtf".
    return stripFileExt(reportPath) + QStringLiteral("1.rtf");
}

namespace {

SaveOutcome saveReport(const WriteReport& writeDocument, const QString& path, SaveTexts texts,
                       const QString& caption, const platform::RunHost& window)
{
    SaveOutcome outcome;
    // A document never saved has no folder: its reports would land in
    // whatever folder the program runs in.
    if (path.isEmpty() || QFileInfo(path).isRelative()) {
        // Cleared here too, since this return comes before the path is set and an earlier run's
        // report would otherwise stay current.
        CurrentReportPath.clear();
        outcome.error = QStringLiteral("no folder");
        tellNotWritten(window, path, texts, caption);
        return outcome;
    }
    CurrentReportPath = path;
    if (writeDocument(path, &outcome.error)) {
        outcome.status = SaveOutcome::Written;
        outcome.path = path;
        return outcome;
    }
    // Nothing of this run is on disk: never leave the old report named as
    // the current one.
    CurrentReportPath.clear();
    // No file of that name means nothing is there to be held open, so another name in the same
    // folder is not offered.
    if (!QFileInfo::exists(path)) {
        tellNotWritten(window, path, texts, caption);
        return outcome;
    }
    const QString other = alternativeReportName(path);
    const QString head = texts == SaveTexts::Closure ? QStringLiteral("Tệp kết quả tính khép: [")
                                                     : QStringLiteral("Tệp kết quả: [");
    const QString question = head + path + QStringLiteral("], Word đang mở không ghi đè lên được ")
                             + QStringLiteral(" \"") + QStringLiteral("Ghi sang tên khác: [") + other
                             + QStringLiteral("]\"?");
    // Declining leaves the outcome as NotWritten with an empty path and the error of the first
    // attempt.
    if (!window.askYes(caption, question))
        return outcome;
    if (!writeDocument(other, &outcome.error)) {
        tellNotWritten(window, other, texts, caption);
        return outcome;
    }
    // Set only after the second write succeeds; until then it stays empty from the first failure.
    CurrentReportPath = other;
    outcome.status = SaveOutcome::WrittenAlternative;
    outcome.path = other;
    return outcome;
}

} // namespace

SaveOutcome SaveReportDocument(const ReportDocument& document, const QString& path, SaveTexts texts,
                               const QString& caption, const platform::RunHost& window)
{
    // Capturing by reference is enough, because saveReport calls the writer only before it
    // returns.
    return saveReport([&](const QString& to, QString* error) { return document.save(to, error); }, path, texts,
                      caption, window);
}

SaveOutcome SaveReportDocument(const std::function<void(ReportDocument&)>& build, const QString& path,
                               SaveTexts texts, const QString& caption, const platform::RunHost& window)
{
    // `build` runs once for each attempt, so it must be able to make the same report twice and
    // must not use up its data.
    return saveReport([&](const QString& to, QString* error) { return ReportDocument::write(to, build, error); },
                      path, texts, caption, window);
}

void ShowReport(const platform::RunHost& window, const QString& path)
{
    // An empty path is what SaveOutcome holds when nothing was written, so that path can be passed
    // on without a test.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    window.showReport(path);
}

} // namespace plane_engine::reports
