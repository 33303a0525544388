#include "start_args.h"

#include "platform/core/command_line.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>

namespace companion {

int GetParamStr(const QString& line, int position, QString* token)
{
    return platform::nextCommandLineWord(line, position, token);
}

namespace {

// Trimmed in place: a path as long as the whole command line is not copied.
QString trimControls(QString text)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    text.truncate(e);
    text.remove(0, b);
    return text;
}

} // namespace

QString drawingFromArguments(const QStringList& arguments,
                             const std::function<bool(const QString&)>& fileExists)
{
    if (arguments.isEmpty())
        return {};
    QString path = trimControls(arguments.join(QLatin1Char(' ')));
    if (path.isEmpty())
        return {};
    if (!fileExists(path)) {
        if (path.size() > 1 && path.startsWith(QLatin1Char('"')))
            path.remove(0, 1);
        if (path.size() > 1 && path.endsWith(QLatin1Char('"')))
            path.chop(1);
        path = trimControls(std::move(path));
    }
    return fileExists(path) ? path : QString();
}

QString pageHintFilePath(const QString& drawing)
{
    const int slash = std::max(drawing.lastIndexOf(QLatin1Char('/')), drawing.lastIndexOf(QLatin1Char('\\')));
    const int dot = drawing.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? drawing.left(dot) : drawing) + QStringLiteral(".64");
}

int takePageHint(const QString& hintFile, bool* existed)
{
    const bool exists = QFileInfo(hintFile).isFile();
    if (existed)
        *existed = exists;
    if (!exists)
        return 0;
    int page = 0;
    platform::DecodedText text;
    if (platform::readTextFile(hintFile, &text)) {
        // The first line as a view of the text, its carriage returns left out.
        QStringView first = text.text;
        if (const qsizetype end = first.indexOf(QLatin1Char('\n')); end >= 0)
            first = first.first(end);
        QString joined;
        if (first.contains(QLatin1Char('\r'))) {
            joined = first.toString().remove(QLatin1Char('\r'));
            first = joined;
        }
        // Columns are runs of anything but blanks, tabs and the usual
        // separators: the line holds exactly one when it matches, and none of
        // them is made.
        static const QRegularExpression one(QStringLiteral("\\A[\\s,;]*+([^\\s,;]++)[\\s,;]*+\\z"));
        const QRegularExpressionMatch m = one.match(first);
        if (m.hasMatch()) {
            bool ok = false;
            const int64_t value = platform::parseInt(m.capturedView(1), &ok);
            // A number past the range of a page is no page.
            page = ok && value >= INT_MIN && value <= INT_MAX ? int(value) : 0;
        }
    }
    QFile::remove(hintFile);
    return page;
}

} // namespace companion
