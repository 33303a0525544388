#pragma once
// Report files: their names beside the data file, the save protocol (a
// temporary file renamed over the target, so a failed write leaves the old
// report whole), and the plane page's result tab.

#include "common/a_string_list.h"
#include "platform/core/run_host.h"
#include "platform/report/rtf_document.h"

#include <QString>

namespace plane_engine::reports {

// The report writer the plane reports are built with.
using platform::report::CloseReport;
using platform::report::colourTable;
using platform::report::dataCell;
using platform::report::F;
using platform::report::headerCell;
using platform::report::I;
using platform::report::lightTableStyle;
using platform::report::listTableStyle;
using platform::report::padCut;
using platform::report::pick;
using platform::report::redMark;
using platform::report::ReportDocument;
using platform::report::ReportLanguage;
using platform::report::reportLanguageFromItem;
using platform::report::ReportText;
using platform::report::rtfEscape;
using platform::report::RtfTable;
using platform::report::ruledTableStyle;
using platform::report::TableCell;
using platform::report::tableSpacerLine;
using platform::report::TableStyle;
using platform::report::trimProjectName;
using platform::report::WriteReportHeader;

// Suffixes of the plane reports.
inline QString adjustmentReportSuffix() { return QStringLiteral(".rtf"); }
inline QString closureReportSuffix() { return QStringLiteral("_kl.rtf"); }
inline QString coordinateReportSuffix() { return QStringLiteral("_THTD.rtf"); }

// The path without its last extension. Only the file name part counts: a dot
// in a folder name is not an extension ("/a/Luoi.2024/Cau" stays whole);
// common's StripPathExt.
QString stripFileExt(const QString& path);
// The document path without its last extension followed by `suffix`:
// "/d/Luoi/Cau.mb" with "_kl.rtf" gives "/d/Luoi/Cau_kl.rtf".
QString reportFileName(const QString& documentPath, const QString& suffix);
// The other name offered when a report cannot be replaced: the report's name
// without its extension followed by "1.rtf" ("Cau.rtf" -> "Cau1.rtf").
QString alternativeReportName(const QString& reportPath);

// Which texts the save messages use.
enum class SaveTexts {
    Adjustment, // "Tệp kết quả: [", "Không thể ghi được kết quả vào tệp: ["
    Closure,    // "Tệp kết quả tính khép: [", "Không thể ghi được kết quả tính khép vào tệp: ["
};

struct SaveOutcome {
    enum Status {
        Written,            // written under its own name
        WrittenAlternative, // the user chose the name ending "1.rtf"
        NotWritten,         // nothing written; the user was told
    };
    Status status = NotWritten;
    QString path;  // the file written (empty when nothing was)
    QString error; // the reason of the last failed write
    bool written() const { return status != NotWritten; }
};

// Writes the document to `path`. When the write fails and an older file of
// that name exists (a word processor may hold it), asks under `caption`
// whether to write the name ending "1.rtf" instead; when no such file
// exists, says the folder cannot be written. CurrentReportPath (the one of
// common/a_string_list.h, which the shell's report tab reads) is the file
// written, or empty when nothing was written, so no older report is shown as
// the new result. A path without a folder (a document never saved) is not
// written either, with the same message. The questions and messages go to
// `window`.
SaveOutcome SaveReportDocument(const ReportDocument& document, const QString& path, SaveTexts texts,
                               const QString& caption, const platform::RunHost& window = platform::windowHost());
// The same for the report that `build` makes, written to the file as it is
// made (ReportDocument::write) and made again for the "1.rtf" name.
SaveOutcome SaveReportDocument(const std::function<void(ReportDocument&)>& build, const QString& path,
                               SaveTexts texts, const QString& caption,
                               const platform::RunHost& window = platform::windowHost());

// Shows the report `path` in `window`'s report tab when the file exists;
// otherwise nothing happens.
void ShowReport(const platform::RunHost& window, const QString& path);

} // namespace plane_engine::reports
