#pragma once
// Runs an oracle program over its standard input and returns its output lines.

#include <QProcess>
#include <QStringList>

namespace gnss_test {

inline QStringList runTool(const QString& program, const QStringList& args, const QString& input)
{
    QProcess p;
    p.start(program, args);
    p.waitForStarted();
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline std::vector<double> numbers(const QString& line)
{
    std::vector<double> out;
    for (const QString& f : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(f.toDouble());
    return out;
}

} // namespace gnss_test
