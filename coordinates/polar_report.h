#pragma once
// The polar report "BẢNG KẾT QUẢ TỌA ĐỘ CỰC": the coordinate page's own RTF
// header and one table of points and legs (8 columns with heights, 7
// without), written through the shared report writer.

#include "platform/report/rtf_document.h"

#include <QString>

namespace coordinates {

struct PolarRun;

// Header lines: fonts, colours, A4 page, sixteen styles and the title.
void CoordinateReportHeader(platform::report::ReportDocument& document);
// The whole document of a run.
platform::report::ReportDocument PolarReportDocument(const PolarRun& run);
// Writes it to `fileName` through a temporary file. Any failure raises
// "Có lỗi trong việc ghi kết quả, có thể Microsoft Word đang mở, không thể ghi
// đè được" and leaves an older report as it was.
void WritePolarReport(const PolarRun& run, const QString& fileName);

// "  5 07 09": degrees right-aligned in 3, minutes and seconds two digits,
// after the carries of 60″, 60′ and 360°.
QString polarAngleText(int d, int m, int s);

} // namespace coordinates
