#include "network/plane_engine/reports/design_report.h"

#include "network/plane_engine/reports/plane_adjustment_report.h"
#include "report_access.h"

namespace plane_engine::reports {

using namespace Qt::StringLiterals;

namespace {

namespace text {
using platform::report::ReportText;
inline constexpr ReportText Title{uR"(\qc\wpparflg64\plain\fs24\b RESULT ON ESTIMATIVE AND APPRECIATE ACCURACY OF HORIZONAL NETWORK\par)",
                                  uR"(\qc\wpparflg64\plain\fs24\b KẾT QUẢ ĐÁNH GIÁ ĐỘ CHÍNH XÁC LƯỚI MẶT BẰNG\par)"};
inline constexpr ReportText ParametersTitle{uR"(\wpparflg64\plain\fs24\b\ul Parameter of control network\par)",
                                            uR"(\wpparflg64\plain\fs24\b\ul Chỉ tiêu kỹ thuật lưới\par)"};
inline constexpr ReportText FixedCount{uR"(\wpparflg64\plain\fs24 Number of control points\tab\tab: )",
                                       uR"(\wpparflg64\plain\fs24 Số lượng điểm gốc\tab\tab: )"};
inline constexpr ReportText NewCount{uR"(\wpparflg64\plain\fs24 Number of new points\tab\tab\tab: )",
                                     uR"(\wpparflg64\plain\fs24 Số lượng điểm mới lập\tab: )"};
inline constexpr ReportText AngleCount{uR"(\wpparflg64\plain\fs24 Number of measurable angle\tab: )",
                                       uR"(\wpparflg64\plain\fs24 Số lượng góc đo\tab\tab: )"};
inline constexpr ReportText DistanceCount{uR"(\wpparflg64\plain\fs24 Number of measurable distance\tab: )",
                                          uR"(\wpparflg64\plain\fs24 Số lượng cạnh đo\tab\tab: )"};
inline constexpr ReportText AzimuthCount{uR"(\wpparflg64\plain\fs24 Number of measurable azimuth\tab: )",
                                         uR"(\wpparflg64\plain\fs24 Số phương vị đo \tab\tab: )"};
inline constexpr ReportText FixedTitle{uR"(\wpparflg64\plain\fs24\b\ul Control points list\par)",
                                       uR"(\wpparflg64\plain\fs24\b\ul Số liệu tọa độ khởi tính\par)"};
inline constexpr ReportText Number{u"No.", u"Số"};
inline constexpr ReportText NumberLower{u"", u"TT"};
inline constexpr ReportText PointName{u"Point name", u"Tên điểm"};
inline constexpr ReportText Coordinate{u"Coordinate", u"Tọa độ"};
inline constexpr ReportText North{u"North(m)", u"X(m)"};
inline constexpr ReportText East{u"East(m)", u"Y(m)"};
inline constexpr ReportText AngleTitle{uR"(\wpparflg64\plain\fs24\b\ul Table of designable angled value\par)",
                                       uR"(\wpparflg64\plain\fs24\b\ul Bảng giá trị góc ngang thiết kế\par)"};
inline constexpr ReportText AngleName{u"Angled name", u"Tên đỉnh góc"};
inline constexpr ReportText AngleValue{u"Designable angled value", u"Giá trị góc thiết kế"};
inline constexpr ReportText Left{u"Left ", u"Đỉnh trái"};
inline constexpr ReportText Middle{u"Middle", u"Đỉnh giữa"};
inline constexpr ReportText Right{u"Right", u"Đỉnh phải"};
inline constexpr ReportText DistanceTitle{uR"(\wpparflg64\plain\fs24\b\ul Table of designable distance value\par)",
                                          uR"(\wpparflg64\plain\fs24\b\ul Bảng giá trị chiều dài thiết kế\par)"};
inline constexpr ReportText SideName{u"Name", u"Tên đỉnh cạnh"};
inline constexpr ReportText DistanceValue{u"Designable distance", u"Chiều dài cạnh thiết kế"};
inline constexpr ReportText StartPoint{u"Start point", u"Điểm đầu"};
inline constexpr ReportText EndPoint{u"End point", u"Điểm cuối"};
inline constexpr ReportText AzimuthTitle{uR"(\wpparflg64\plain\fs24\b\ul Table of designable azimuthal value\par)",
                                         uR"(\wpparflg64\plain\fs24\b\ul Bảng giá trị phương vị thiết kế\par)"};
inline constexpr ReportText AzimuthName{u"Name", u"Tên đỉnh phương vị"};
inline constexpr ReportText AzimuthValue{u"Designable azimuthal", u"Góc phương vị thiết kế"};
inline constexpr ReportText CalculatedBy{u"Calculated by  : ", u"Người tính toán: "};
inline constexpr ReportText CheckedBy{u"Checked by     : ", u"Người kiểm tra : "};
inline constexpr ReportText ComputedWith{u"Results were calculated by software BRELKO 2019",
                                         u"Kết quả được tính toán bằng phần mềm BRELKO 2019"};
} // namespace text

QString name(const SharedAdjustmentData& data, int point) { return rtfEscape(itemAt(data.PointName, point)); }

const QString kFixedTableEnd = uR"x(\cell\row}\tblend1\pard\plain\plain\fs24\par)x"_s;

TableCell aligned(TableCell cell, const QString& verticalAlign)
{
    cell.verticalAlign = verticalAlign;
    return cell;
}

std::vector<TableCell> dataCells(std::initializer_list<int> widths)
{
    std::vector<TableCell> cells;
    for (int w : widths)
        cells.push_back(dataCell(w));
    return cells;
}

// Planned angles and azimuths: "DDDDD MM SS.s" with the seconds' leading 0.
QString plannedText(int degrees, int minutes, double seconds, int decimals)
{
    return MeasuredAngleText(degrees, minutes, seconds, 5, decimals);
}

} // namespace

void WriteDesignTitle(ReportDocument& document, ReportLanguage language) { AddHeading(document, text::Title.in(language)); }

void WriteDesignParameters(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language)
{
    AddHeading(document, text::ParametersTitle.in(language));
    AddHeading(document, uR"x(\pard\plain\plain\fs24\b\ul\par)x"_s);
    document.Add(text::FixedCount.in(language) + QString::number(data.FixedCount) + u"\\par"_s);
    document.Add(text::NewCount.in(language) + QString::number(data.NewCount) + u"\\par"_s);
    document.Add(text::AngleCount.in(language) + QString::number(data.AngleCount) + u"\\par"_s);
    document.Add(text::DistanceCount.in(language) + QString::number(data.DistanceCount) + u"\\par"_s);
    document.Add(text::AzimuthCount.in(language) + QString::number(data.AzimuthCount) + u"\\par"_s);
}

void WriteDesignFixedPointTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language)
{
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\par)x"_s);
    AddHeading(document, text::FixedTitle.in(language));
    AddHeading(document, uR"x(\pard\plain\qc\wpparflg64\plain\fs24\par)x"_s);
    if (data.FixedCount <= 0)
        return;
    RtfTable table(lightTableStyle(), -284, 6800);
    table.addHeaderRow({aligned(headerCell(language, 799, u"rtl"_s, text::Number), u"\\clvertalc"_s),
                        aligned(headerCell(language, 1800, u"rtl"_s, text::PointName), u"\\clvertalb"_s),
                        headerCell(language, 4201, u"brtl"_s, text::Coordinate)});
    table.addHeaderRow({aligned(headerCell(language, 799, u"brl"_s, text::NumberLower), u"\\clvertalc"_s),
                        headerCell(1800, u"brl"_s, QString()), headerCell(language, 2201, u"brtl"_s, text::North),
                        headerCell(language, 2000, u"brtl"_s, text::East)});
    table.setDataCells(dataCells({799, 1800, 2201, 2000}));
    const int L = data.LengthDecimals;
    for (int i = 1; i <= data.FixedCount; ++i) {
        const int p = data.FigureNewCount + i;
        table.addRow({QString::number(i), name(data, p), F(itemAt(data.PointX, p), 5, L), F(itemAt(data.PointY, p), 5, L)});
    }
    document.Add(table.build(kFixedTableEnd));
}

void WriteDesignAngleTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language)
{
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\b\ul\par)x"_s);
    AddHeading(document, text::AngleTitle.in(language));
    document.Add(tableSpacerLine());
    RtfTable table(ruledTableStyle(), -297, 8730);
    table.addHeaderRow({headerCell(language, 919, u"rtl"_s, text::Number),
                        headerCell(language, 5167, u"brtl"_s, text::AngleName),
                        headerCell(language, 2646, u"rtl"_s, text::AngleValue)});
    table.addHeaderRow({headerCell(language, 919, u"brl"_s, text::NumberLower),
                        headerCell(language, 1692, u"brtl"_s, text::Left),
                        headerCell(language, 1683, u"brtl"_s, text::Middle),
                        headerCell(language, 1791, u"brtl"_s, text::Right),
                        headerCell(2646, u"brl"_s, u"( °  '   \" )"_s)});
    table.setDataCells(dataCells({919, 1692, 1683, 1791, 2646}));
    const int A = data.AngleDecimals;
    for (int i = 1; i <= data.AngleCount; ++i)
        table.addRow({QString::number(i), name(data, itemAt(data.AngleLeft, i)), name(data, itemAt(data.AngleMiddle, i)),
                      name(data, itemAt(data.AngleRight, i)),
                      plannedText(itemAt(data.AngleDeg, i), itemAt(data.AngleMin, i), itemAt(data.AngleSec, i), A)});
    document.Add(table.build());
}

namespace {

// The distance and azimuth tables share their frame.
void writeSideTable(ReportDocument& document, ReportLanguage language, const ReportText& title,
                    const ReportText& nameHeader, const ReportText& valueHeader, const QString& unit,
                    const std::vector<QStringList>& rows)
{
    AddHeading(document, title.in(language));
    document.Add(tableSpacerLine());
    RtfTable table(ruledTableStyle(), -315, 8739);
    table.addHeaderRow({headerCell(language, 946, u"rtl"_s, text::Number),
                        headerCell(language, 4968, u"brtl"_s, nameHeader),
                        headerCell(language, 2826, u"rtl"_s, valueHeader)});
    table.addHeaderRow({headerCell(language, 946, u"brl"_s, text::NumberLower),
                        headerCell(language, 2268, u"brtl"_s, text::StartPoint),
                        headerCell(language, 2700, u"brtl"_s, text::EndPoint), headerCell(2826, u"brl"_s, unit)});
    table.setDataCells(dataCells({946, 2268, 2700, 2826}));
    for (const QStringList& row : rows)
        table.addRow(row);
    document.Add(table.build());
}

} // namespace

void WriteDesignDistanceTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language)
{
    std::vector<QStringList> rows;
    const int L = data.LengthDecimals;
    for (int i = 1; i <= data.DistanceCount; ++i)
        rows.push_back({QString::number(i), name(data, itemAt(data.DistanceFrom, i)), name(data, itemAt(data.DistanceTo, i)),
                        F(itemAt(data.DistanceValue, i), 10, L)});
    writeSideTable(document, language, text::DistanceTitle, text::SideName, text::DistanceValue, u"(m)"_s, rows);
}

void WriteDesignAzimuthTable(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage language)
{
    std::vector<QStringList> rows;
    const int A = data.AngleDecimals;
    for (int i = 1; i <= data.AzimuthCount; ++i)
        rows.push_back({QString::number(i), name(data, itemAt(data.AzimuthFrom, i)), name(data, itemAt(data.AzimuthTo, i)),
                        plannedText(itemAt(data.AzimuthDeg, i), itemAt(data.AzimuthMin, i), itemAt(data.AzimuthSec, i), A)});
    writeSideTable(document, language, text::AzimuthTitle, text::AzimuthName, text::AzimuthValue, u"(°  '  \")"_s, rows);
}

void WriteDesignSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate)
{
    // The block stays on one page.
    QStringList lines;
    lines.push_back(u"\\plain\\fs22 "_s + QString(56, u'_') + u"\\par"_s);
    lines.push_back(uR"x(\pard\plain\par)x"_s);
    QString date = u"\\plain\\fs22"_s + QString(19, u' ') + u"\\f0\\fs24"_s + QString(9, u' ');
    if (language == ReportLanguage::English)
        date += u"Date:"_s + QString(9, u' ') + rtfEscape(reportDate);
    else
        date += u"Ngày "_s + rtfEscape(reportDate.mid(0, 2)) + u" Tháng "_s + rtfEscape(reportDate.mid(3, 2)) +
                u" Năm "_s + rtfEscape(reportDate.mid(6, 4));
    lines.push_back(date + u"\\par"_s);
    lines.push_back(u"\\plain\\f0\\fs24 "_s + text::CalculatedBy.in(language) + u"\\par"_s);
    lines.push_back(u"\\plain\\f0\\fs24 "_s + text::CheckedBy.in(language) + u"\\par"_s);
    lines.push_back(u"\\plain\\f0\\fs24 "_s + text::ComputedWith.in(language) + u"\\par"_s);
    AddKeptTogether(document, lines);
}

ReportDocument BuildDesignReport(const SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    ReportDocument document;
    WriteReportHeader(document);
    WriteDesignTitle(document, lang);
    WriteProjectLine(document, lang, data.ProjectName);
    WriteDesignParameters(document, data, lang);
    WriteDesignFixedPointTable(document, data, lang);
    if (data.AngleCount > 0)
        WriteDesignAngleTable(document, data, lang);
    if (data.DistanceCount > 0)
        WriteDesignDistanceTable(document, data, lang);
    if (data.AzimuthCount > 0)
        WriteDesignAzimuthTable(document, data, lang);
    PlaneReportSettings design = settings;
    design.taskItem = 1;
    WriteAdjustedCoordinateTable(document, data, design, data.NewCount);
    WriteReciprocalTable(document, data, design);
    WriteAccuracySummary(document, data, design);
    WriteDesignSignatureBlock(document, lang, data.ReportDate);
    CloseReport(document);
    return document;
}

SaveOutcome WriteDesignReport(SharedAdjustmentData& data, const PlaneReportSettings& settings,
                              const platform::RunHost& window)
{
    const ReportDocument document = BuildDesignReport(data, settings);
    ReleasePreparedTexts(data);
    const QString path = reportFileName(settings.documentPath, adjustmentReportSuffix());
    const SaveOutcome outcome = SaveReportDocument(document, path, SaveTexts::Adjustment, settings.caption, window);
    if (outcome.written()) {
        data.ReciprocalCount = 0;
        data.TriangleRowCount = 0;
        ShowReport(window, outcome.path);
    }
    return outcome;
}

SaveOutcome WriteDesignReport(plane_engine::PlaneRun& run)
{
    return WriteDesignReport(run.data, planeReportSettings(run.settings(), run.host.mainCaption), run.host.window);
}

} // namespace plane_engine::reports
