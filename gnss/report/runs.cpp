#include "gnss/report/runs.h"

#include "gnss/report/loops.h"
#include "gnss/report/doubtful_baselines.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/report/rtf_escape.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace gnss_report {

TGnssReaderRegistry& gnssReaders()
{
    static TGnssReaderRegistry registry;
    return registry;
}

ReportKind ReportKindOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ReportKind::Other;
    // The title follows the fixed header, within the first few kilobytes.
    const QByteArray head = f.read(32 * 1024);
    if (!head.startsWith("{\\rtf"))
        return ReportKind::Other;
    const auto holds = [&](const QString& title) { return head.contains(platform::report::rtfEscape(title).toLatin1()); };
    if (holds(QStringLiteral("KẾT QUẢ KIỂM TRA SAI SỐ")))
        return ReportKind::Check;
    if (holds(QStringLiteral("KẾT QUẢ BÌNH SAI MẶT BẰNG GPS")) || holds(QStringLiteral("GPS NETWORK ADJUSTMENT RESULT")))
        return ReportKind::Full;
    return ReportKind::Other;
}

TGnssDetected TGnssReaderRegistry::detect(const QString& folder) const
{
    if (detectReports)
        return detectReports(folder);
    TGnssDetected d;
    if (detectPackage)
        d.tag = detectPackage(folder);
    return d;
}

namespace {

// Without a tag the folder is detected; the readers then read where the
// reports were found (an "Adjust" folder under the one chosen, say), not
// the folder chosen, which would give a report of empty tables.
bool detectTag(TGnssOptions& o, const TGnssRunHost& host)
{
    if (!o.PMBientap.isEmpty())
        return true;
    const TGnssDetected d = host.registry().detect(o.Efolder);
    o.PMBientap = d.tag;
    if (d.tag.isEmpty())
        return false;
    if (!d.folder.isEmpty())
        o.Efolder = d.folder;
    if (o.FileName.isEmpty())
        o.FileName = d.fileName;
    if (o.EFileKQ.trimmed().isEmpty())
        o.EFileKQ = d.reportFile;
    return true;
}

QString cannotWrite(const QString& file, const QString& reason)
{
    return QStringLiteral("Không thể ghi vào tệp: [") + file + QStringLiteral("], ") + reason;
}

// The report bytes to `name`; when that fails, the next name is offered
// ("Word đang mở" is what usually holds the file), and taken into
// o.EFileKQ. The name written, empty when nothing was.
QString writeReport(TGnssOptions& o, const ReportDocument& doc, const QString& name, const platform::RunHost& host,
                    const QString& caption, bool* offered)
{
    QString error;
    if (doc.save(name, &error)) {
        host.showReport(name);
        return name;
    }
    *offered = true;
    const QString next = NextReportFileName(name);
    const QString question = QStringLiteral("Tệp kết quả: [") + name + QStringLiteral("], Word đang mở không ghi đè lên được ")
                             + QStringLiteral(" \"%1\"?").arg(QStringLiteral("Ghi sang tên khác: [") + next + QStringLiteral("]"));
    if (next.isEmpty()
        || host.ask(caption, question, platform::DialogButtons::YesNo, platform::DialogIcon::Question) != platform::DialogAnswer::Yes)
        return QString();
    if (!doc.save(next, &error))
        platform::fail(cannotWrite(next, error));
    o.EFileKQ = next;
    host.showReport(next);
    return next;
}

// The name a report of `kind` goes to: `name`, unless a file there holds
// something else (the other report, or a file of the user's), which is
// replaced only when the user says so; else the next name that is free or
// holds a report of this kind.
QString nameFor(ReportKind kind, const QString& name, const platform::RunHost& host, const QString& caption)
{
    // What is not a file (nothing, or a folder in the way) is the writer's to meet.
    if (!QFileInfo(name).isFile() || ReportKindOf(name) == kind)
        return name;
    const ReportKind other = kind == ReportKind::Full ? ReportKind::Check : ReportKind::Full;
    const QString held = ReportKindOf(name) == other ? (other == ReportKind::Check ? QStringLiteral("là báo cáo kiểm tra sai số khép hình")
                                                                                     : QStringLiteral("là báo cáo biên tập"))
                                                      : QStringLiteral("không phải báo cáo biên tập GNSS");
    const QString question = QStringLiteral("Tệp kết quả: [") + name + QStringLiteral("] đã có và ") + held
                             + (kind == ReportKind::Full ? QStringLiteral(". Ghi đè báo cáo biên tập lên tệp này không?")
                                                         : QStringLiteral(". Ghi đè báo cáo kiểm tra lên tệp này không?"));
    if (host.ask(caption, question, platform::DialogButtons::YesNo, platform::DialogIcon::Question, platform::DialogAnswer::No)
        == platform::DialogAnswer::Yes)
        return name;
    QString next = name;
    for (int tries = 0; tries < 1000; ++tries) {
        next = NextReportFileName(next);
        if (!QFileInfo::exists(next) || ReportKindOf(next) == kind)
            return next;
    }
    platform::fail(cannotWrite(next, QStringLiteral("không còn tên tệp trống")));
}

QString replaceExtension(const QString& name, const QString& extension)
{
    QString stem = name.trimmed();
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > std::max(stem.lastIndexOf(QLatin1Char('/')), stem.lastIndexOf(QLatin1Char('\\'))))
        stem.truncate(dot);
    return stem + extension;
}

} // namespace

void BientapBaocao(TGnssOptions& o, TGnssResults& r, const platform::RunHost& host, const QString& caption)
{
    // The name first: the point file and the figure are named after it.
    o.EFileKQ = nameFor(ReportKind::Full, o.EFileKQ.trimmed(), host, caption);
    TReportOutputs out;
    const ReportDocument doc = FullReport(o, r, out);
    QStringList failures;
    if (!out.pointFileLines.isEmpty() && !out.pointFileName.isEmpty()) {
        QString error;
        const QByteArray bytes = platform::encodeForWrite(out.pointFileLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                                          platform::TextEncoding::Legacy);
        if (!platform::writeFileAtomically(out.pointFileName, bytes, &error))
            failures << cannotWrite(out.pointFileName, error);
    }
    bool offered = false;
    const bool written = !writeReport(o, doc, o.EFileKQ.trimmed(), host, caption, &offered).isEmpty();
    // The figure goes beside a report written under its own name.
    if (written && !offered && out.figure.pointCount() > 0) {
        QString error;
        if (!plane_engine::WriteNetworkDrawingData(out.figure, o.EFileKQ.trimmed(), &error))
            failures << cannotWrite(replaceExtension(o.EFileKQ, QStringLiteral(".vel")), error);
    }
    if (!failures.isEmpty())
        platform::fail(failures.join(QLatin1Char('\n')));
    // Empty tables and heights that are no ellipsoidal heights are said, not
    // only printed: the report may look done.
    const QStringList said = out.emptyTables + r.LeftOut + out.heights;
    if (written && !said.isEmpty())
        host.showMessage(caption, said.join(QLatin1Char('\n')) + QStringLiteral("\nXem phần ghi chú cuối báo cáo."),
                         platform::DialogIcon::Warning);
}

void BaocaoKiemtra(TGnssOptions& o, TGnssResults& r, const platform::RunHost& host, const QString& caption)
{
    const ReportDocument doc = CheckReport(o, r);
    // The output box keeps the full report's name, which the figure and the
    // next "Biên tập" go by; a check report put beside it is only shown.
    const QString name = nameFor(ReportKind::Check, o.EFileKQ.trimmed(), host, caption);
    bool offered = false;
    writeReport(o, doc, name, host, caption, &offered);
}

void RunBT(TGnssOptions& o, const TGnssRunHost& host, const QString& caption)
{
    if (!detectTag(o, host))
        return;
    TGnssResults results;
    const auto it = host.registry().packages.find(o.PMBientap);
    if (it != host.registry().packages.end())
        for (const TGnssReader& read : it->second.fullReaders)
            if (read)
                read(o, results);
    SSKhep(results, o.Tieuchuan);
    BientapBaocao(o, results, host.host, caption);
}

void RunKT(TGnssOptions& o, const TGnssRunHost& host, const QString& caption)
{
    if (!detectTag(o, host) || o.PMBientap == QLatin1String("XYH"))
        return;
    TGnssResults results;
    const auto it = host.registry().packages.find(o.PMBientap);
    if (it != host.registry().packages.end() && it->second.baselineReader)
        it->second.baselineReader(o, results);
    SSKhepKBTG(results);
    SSKhepTKDLon(results, o.Tieuchuan);
    SSKhepTGKDLon(results, o.Tieuchuan);
    Danhgiacanh(results);
    BaocaoKiemtra(o, results, host.host, caption);
}

int DeleteReportFiles(const QString& folder, const TGnssRunHost& host, const QString& caption)
{
    const QString text = folder.trimmed();
    if (text.isEmpty())
        return 0;
    const QString path = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
    if (QDir(path).isRoot() || path == QDir::cleanPath(QDir::homePath())) {
        host.host.showMessage(caption, QStringLiteral("Không xóa tệp trong thư mục gốc hoặc thư mục nhà: \"%1\"!").arg(text),
                              platform::DialogIcon::Warning);
        return 0;
    }
    QStringList files;
    const auto& recognise = host.registry().isReportFile;
    if (recognise && QFileInfo(path).isDir()) {
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (recognise(file))
                files << file;
        }
    }
    if (files.isEmpty()) {
        host.host.showMessage(caption, QStringLiteral("Không tồn tại tệp tin nào trong thư mục \"%1\"!").arg(text));
        return 0;
    }
    files.sort();
    const QString question = QStringLiteral("Xóa %1 tệp báo cáo của phần mềm bình sai trong thư mục \"%2\", có chắc chắn xóa không?")
                                 .arg(files.size())
                                 .arg(text);
    // Enter keeps the files: Yes deletes the package's own reports.
    if (host.host.ask(caption, question, platform::DialogButtons::YesNo, platform::DialogIcon::Question, platform::DialogAnswer::No)
        != platform::DialogAnswer::Yes)
        return 0;
    int deleted = 0;
    for (const QString& file : files)
        if (QFile::remove(file))
            ++deleted;
    host.host.showMessage(caption, QStringLiteral("Đã xóa xong %1 tệp báo cáo trong thư mục \"%2\"!").arg(deleted).arg(text));
    return deleted;
}

} // namespace gnss_report
