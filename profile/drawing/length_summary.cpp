// The lengths summary "chieudai": every draw appends its profile, section and
// culvert lengths in kilometres with the document's name, then one line per
// stake with the lengths of its two section sides. The file lives where
// brelko.ini lives (beside the program when that folder is writable, else in
// the data folder), in UTF-16 with a byte-order mark, fields two TABs apart.

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/editor/profile_document.h"

#include "platform/core/app_paths.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

namespace profile_drawing {

namespace {

const QString kSep = QStringLiteral("\t\t");

QString km(double metres)
{
    return platform::formatFixed(metres / 1000, 3, 10);
}

bool saveLines(const QStringList& lines, QString* error)
{
    const QString path = lengthSummaryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::writeTextFile(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                   platform::TextEncoding::Utf16LE, error);
}

void tell(const QString& text)
{
    if (runHost().report)
        runHost().report(text);
}

} // namespace

QString lengthSummaryPath()
{
    QString folder = runHost().summaryFolder;
    if (folder.isEmpty())
        folder = QFileInfo(platform::settingsFilePath()).absolutePath();
    return QDir(folder).filePath(QStringLiteral("chieudai"));
}

QString lengthSummaryHeader()
{
    return QStringLiteral("Chiều dài TD(km)  Chiều dài TN(km)  Chiều dài cống(km)   Tên tệp");
}

QStringList readLengthSummaryLines(const QByteArray& bytes)
{
    const platform::DecodedText t = platform::decodeText(bytes);
    QStringList lines = t.text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool EnsureLengthSummaryFile()
{
    if (QFileInfo::exists(lengthSummaryPath()))
        return true;
    QString error;
    return saveLines({lengthSummaryHeader()}, &error);
}

void ProfileDrawing::StartLengthSummary()
{
    const QString path = lengthSummaryPath();
    QByteArray bytes;
    if (QFileInfo::exists(path) && platform::readFile(path, &bytes)) {
        LengthSummaryLines = readLengthSummaryLines(bytes);
        if (LengthSummaryLines->isEmpty())
            LengthSummaryLines->append(lengthSummaryHeader());
        return;
    }
    LengthSummaryLines = QStringList{lengthSummaryHeader()};
    QString error;
    if (!saveLines(*LengthSummaryLines, &error))
        tell(QStringLiteral("Không ghi được tệp tin: ") + path);
}

void ProfileDrawing::CollectSectionLengths(const profile::ProfileDocument& d)
{
    SectionLengthTotal = 0;
    SectionLengthList.emplace();
    // The first stake may repeat the last one of the stretch before.
    const int first = TSTDTN().sCheckBox2 ? 2 : 1;
    for (int i = first; i < int(d.ListTDTN.size()); ++i) {
        const profile::TTDTN& t = d.ListTDTN[size_t(i)];
        // Rows without a stake are no stakes of the route.
        if (t.Ten.trimmed().isEmpty() && !t.CheckTN)
            continue;
        SectionLength l{t.Ten, 0, 0};
        if (t.CheckTN) {
            for (size_t j = 1; j < t.drawing().dsct.size(); ++j)
                l.LL += t.drawing().dsct[j];
            for (size_t j = 1; j < t.drawing().dscp.size(); ++j)
                l.LR += t.drawing().dscp[j];
            SectionLengthTotal += l.LL + l.LR;
        }
        SectionLengthList->push_back(l);
    }
}

void ProfileDrawing::WriteLengthSummary(const QString& sectionFile)
{
    if (!TSTDTN().CheckBox5)
        return;
    if (!LengthSummaryLines)
        StartLengthSummary();
    QStringList& lines = *LengthSummaryLines;
    lines.append(km(ProfileLengthTotal) + kSep + km(SectionLengthTotal) + kSep + km(CulvertLengthTotal) + kSep +
                 sectionFile);
    if (SectionLengthList) {
        for (const SectionLength& l : *SectionLengthList)
            lines.append(l.tenc + kSep + km(l.LL) + kSep + km(l.LR));
        SectionLengthList.reset();
    }
    QString error;
    const bool ok = saveLines(lines, &error);
    LengthSummaryLines.reset();
    // The totals of this draw are written; the next draw starts its own.
    ProfileLengthTotal = SectionLengthTotal = CulvertLengthTotal = 0;
    if (!ok)
        tell(QStringLiteral("Không ghi được tệp tin: ") + lengthSummaryPath() + QStringLiteral(" (") + error +
             QLatin1Char(')'));
}

} // namespace profile_drawing
