#pragma once
// The question a report writer asks before it replaces an existing report
// `path`: false keeps the file as it is (the write then fails with that
// reason). The main window installs one for the reports the user edited;
// with none installed every report may be replaced.

#include <QString>

#include <functional>

namespace platform {

using ReportReplaceQuestion = std::function<bool(const QString& path)>;
void setReportReplaceQuestion(ReportReplaceQuestion question);
bool mayReplaceReport(const QString& path);

} // namespace platform
