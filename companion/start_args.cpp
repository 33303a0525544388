#include "start_args.h"

#include "platform/core/command_line.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace companion {

int GetParamStr(const QString& line, int position, QString* token)
{
    return platform::nextCommandLineWord(line, position, token);
}

namespace {

QString trimControls(const QString& text)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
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
        path = trimControls(path);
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
        const QString first = text.text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
        // Columns are runs of anything but blanks, tabs and the usual separators.
        static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
        const QStringList columns = first.split(separators, Qt::SkipEmptyParts);
        if (columns.size() == 1) {
            bool ok = false;
            const int64_t value = platform::parseInt(columns.first(), &ok);
            page = ok ? int(value) : 0;
        }
    }
    QFile::remove(hintFile);
    return page;
}

} // namespace companion
