#include "plane_report_sections.h"

#include "network/plane_engine/reports/plane_report_texts.h"
#include "report_access.h"
#include "report_cells.h"

#include <cmath>
#include <type_traits>

namespace plane_engine::reports {

using namespace Qt::StringLiterals;

namespace {

// The words of an underlined bold heading.
const QString kUnderlinedLead = uR"x(\wpparflg64\plain\fs24\b\ul )x"_s;

// The closure text of a triangle row: kept as the checks prepared it, or
// formed here from the value: F(7, AngleDecimals), red beyond KhTg.
template <class T>
void addTriangleClosureText(AccuracyText& t, const T& value, const SharedAdjustmentData& data)
{
    if constexpr (std::is_same_v<T, QString>) {
        t.add(value);
    } else {
        if (data.Thongso1Current.Check && std::abs(double(value)) > data.Thongso1Current.KhTg)
            t.add(redMark());
        t.addFixed(double(value), data.AngleDecimals, 7);
    }
}

} // namespace

void WriteAdjustmentTitle(ReportDocument& document, ReportLanguage language)
{
    AddHeading(document, u"\\qc\\wpparflg64\\plain\\fs24\\b "_s + text::AdjustmentTitle.in(language) + u"\\par"_s);
}

void WriteClosureTitle(ReportDocument& document, ReportLanguage language)
{
    AddHeading(document, u"\\qc\\wpparflg64\\plain\\fs24\\b "_s + text::ClosureTitle.in(language) + u"\\par"_s);
}

void WriteProjectLine(ReportDocument& document, ReportLanguage language, const QString& projectName)
{
    const QString name = rtfEscape(trimProjectName(projectName));
    document.Add(kUnderlinedLead + text::ProjectLabel.in(language) + name + u"\\par"_s);
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\par)x"_s);
}

void WriteSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate)
{
    // The block stays on one page: the signatures never start a page of
    // their own away from the rule and the date.
    QStringList lines;
    lines.push_back(u"\\keepn\\plain\\fs22 "_s + QString(56, u'_') + u"\\par"_s);
    lines.push_back(uR"x(\pard\keepn\plain\plain\fs22\par)x"_s);
    QString date = uR"x(\li2551\fi425\plain\fs22)x"_s + QString(19, u' ') + u"\\fs24"_s + QString(9, u' ');
    if (language == ReportLanguage::English) {
        date += text::DateLabel.in(language) + QString(9, u' ') + rtfEscape(reportDate);
    } else {
        date += text::DateLabel.in(language) + rtfEscape(reportDate.mid(0, 2)) + text::MonthLabel.in(language)
                + rtfEscape(reportDate.mid(3, 2)) + text::YearLabel.in(language) + rtfEscape(reportDate.mid(6, 4));
    }
    lines.push_back(date + u"\\par"_s);
    lines.push_back(u"\\li0\\fi0\\plain\\fs24 "_s + text::MeasuredBy.in(language) + u"\\par"_s);
    lines.push_back(u"\\plain\\fs24 "_s + text::CalculatedBy.in(language) + u"\\par"_s);
    lines.push_back(u"\\plain\\fs24 "_s + text::CheckedBy.in(language) + u"\\par"_s);
    lines.push_back(u"\\pard\\plain\\fs24 "_s + text::ComputedWith.in(language) + u"\\par"_s);
    AddKeptTogether(document, lines);
}

void WriteNetworkParameters(ReportDocument& document, const SharedAdjustmentData& data,
                            const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    auto item = [&](const ReportText& label, const QString& value) {
        document.Add(label.in(lang) + value + u"\\par"_s);
    };
    // The heading and its spacer keep with the list, whose lines take the
    // flag on to the \pard that ends it: the short list stays whole.
    AddHeading(document, kUnderlinedLead + text::ParametersHeading.in(lang) + u"\\par"_s);
    AddHeading(document, uR"x(\pard\plain\wpparflg64\plain\fs24\b\ul\par)x"_s);
    item(text::FixedPointCount, QString::number(data.FixedCount));
    item(text::NewPointCount, QString::number(data.FigureNewCount));
    item(text::AngleCount, QString::number(data.AngleCount));
    item(text::DistanceCount, QString::number(data.DistanceCount));
    item(text::AzimuthCount, QString::number(data.AzimuthCount));
    // Angle and azimuth errors are seconds of arc, written as the other lines write their units.
    const QString seconds = uR"x(("))x"_s;
    item(text::AngleError, F(data.AngleError, 2, 2) + seconds);
    item(text::DistanceError,
         F(10 * data.DistanceErrorA, 1, 0) + u"+"_s + F(10 * data.DistanceErrorB, 1, 0) + u"ppm(mm)"_s);
    if (data.AzimuthCount > 0)
        item(text::AzimuthError, F(data.AzimuthError, 2, 2) + seconds);
    if (settings.distanceReductionItem == 0 || settings.distanceReductionItem == 1)
        item(text::ReductionHeight, F(data.ReductionHeight, 1, 0) + u"(m)"_s);
    if (settings.projectionItem >= 0 && settings.projectionItem <= 2) {
        QString value;
        if (settings.projectionItem == 0)
            value = text::Hn72System.in(lang);
        else if (settings.projectionItem == 1)
            value = text::Vn2000Zone3System.in(lang) + F(data.GridScaleFactor, 4, 4);
        else
            value = text::Vn2000Zone6System.in(lang) + F(data.GridScaleFactor, 4, 4);
        item(text::CoordinateSystemLead, value);
    }
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\par)x"_s);
}

void WriteKnownPointTable(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    AddHeading(document, kUnderlinedLead + text::KnownPointsHeading.in(lang) + u"\\par"_s);
    AddHeading(document, uR"x(\pard\plain\qc\wpparflg64\plain\fs24\par)x"_s);

    const bool oneWithAzimuth = data.FixedCount == 1 && data.AzimuthCount == 1;
    if (data.FixedCount <= 1 && !oneWithAzimuth)
        return;
    const int rows = oneWithAzimuth ? 1 : data.FixedCount;

    RtfTable table(listTableStyle(), 0, 8533, u"\\pard\\tblstart1{"_s);
    table.addHeaderRow({headerCell(lang, 811, u"rtl"_s, text::Number), headerCell(lang, 1891, u"rtl"_s, text::PointName),
                        headerCell(lang, 3691, u"btl"_s, text::Coordinate),
                        headerCell(lang, 2143, u"rtl"_s, text::Remark)});
    table.addHeaderRow({headerCell(lang, 811, u"brl"_s, text::NumberLower), headerCell(1891, u"brl"_s, QString()),
                        headerCell(lang, 1891, u"btl"_s, text::North), headerCell(lang, 1800, u"btl"_s, text::East),
                        headerCell(2143, u"brl"_s, QString())});
    std::vector<TableCell> cells = {dataCell(811), dataCell(1891), dataCell(1891), dataCell(1800), dataCell(2143)};
    for (size_t c = 0; c + 1 < cells.size(); ++c)
        cells[c].borders = u"btl"_s;
    table.setDataCells(cells);
    for (int i = 1; i <= rows; ++i) {
        table.addRow({QString::number(i),
                      rtfEscape(padCut(itemAt(data.PointName, data.FigureNewCount + i), 13, 17)),
                      F(itemAt(data.FixedX, i), 5, data.LengthDecimals),
                      F(itemAt(data.FixedY, i), 5, data.LengthDecimals), QString()});
    }
    const QString end = uR"x(\cell\row}\tblend1\pard\plain\wpparflg64\plain\fs24\par)x"_s;
    if (!oneWithAzimuth) {
        document.Add(table.build(end));
        return;
    }
    // One fixed point and one azimuth: the azimuth that orients the network
    // closes the table in one row over the whole width.
    const QString orientation =
        uR"x(\cell\row}{\trowd\trleft0\trgaph10\trpaddfl3\trpaddl10\trpaddfr3\trpaddr10\trftsWidth3\trwWidth8533\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clshdnil\clftsWidth3\clwWidth8533\clvertalt\cellx8533\pard\intbl\li0\fi0\ri0\sb0\sa0\ql\wpparflg96\clshdnil\plain\fs24 )x"_s
        + text::OrientationAzimuth.in(lang)
        + rtfEscape(data.OrientationAzimuthText);
    document.Add(table.build(orientation + end));
}

namespace {

void writeListHead(ReportDocument& document, ReportLanguage lang, const QString& opening, const ReportText& heading,
                   const QString& second)
{
    document.Add(opening);
    AddHeading(document, u"\\ql"_s + kUnderlinedLead + heading.in(lang) + u"\\par"_s);
    AddHeading(document, second);
}

// The `count` lines of a list the checks filled: 1..count when the list keeps
// the empty element 0 of the engine's lists, else 0..count-1.
void writeLines(ReportDocument& document, const QStringList& lines, int count)
{
    const int first = lines.size() > count ? 1 : 0;
    for (int k = first; k < first + count; ++k)
        document.Add(itemAt(lines, k));
}

} // namespace

void WriteTraverseClosureList(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage lang)
{
    if (data.ClosureChecklist.isEmpty())
        return;
    writeListHead(document, lang, uR"x(\pard\plain\wpparflg64\plain\fs24\par)x"_s,
                  text::TraverseClosureHeading,
                  uR"x(\pard\plain\fi1134\wpparflg64\plain\fs24\ul\par)x"_s);
    for (const QString& line : data.ClosureChecklist)
        document.Add(line);
}

void WriteTriangleClosureList(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage lang)
{
    if (data.TriangleRowCount <= 0)
        return;
    writeListHead(document, lang, uR"x(\pard\plain\plain\fs24\b\par)x"_s,
                  text::TriangleClosureHeading,
                  uR"x(\pard\plain\plain\fs24\par)x"_s);
    const QString triangle = text::Triangle.in(lang);
    AccuracyText t;
    for (int k = 1; k <= data.TriangleRowCount; ++k) {
        t.clear();
        t.add(u"\\pard\\plain\\plain\\fs24 ").addInt(k).add(triangle).add(u'\t');
        for (const auto* names : {&data.TriangleRowNameA, &data.TriangleRowNameB, &data.TriangleRowNameC}) {
            addEscapedName(t, itemAt(*names, k));
            t.add(u' ', 8).add(u'\t');
        }
        t.add(u"Wg = ");
        addTriangleClosureText(t, itemAt(data.TriangleRowClosure, k), data);
        t.add(u"\"\\par");
        // One line, the same as Add() of its text.
        document.BeginLine();
        document.AddToLine(t.view());
        document.EndLine();
    }
}

void WriteFixedAngleClosureList(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage lang)
{
    if (data.FixedAngleCheckCount <= 0)
        return;
    writeListHead(document, lang, uR"x(\pard\plain\plain\fs24\b\par)x"_s,
                  text::FixedAngleClosureHeading,
                  uR"x(\pard\plain\plain\fs24\par)x"_s);
    writeLines(document, data.FixedAngleCheckLines, data.FixedAngleCheckCount);
}

void WriteRoundPointClosureList(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage lang)
{
    if (data.RoundPointCheckCount <= 0)
        return;
    writeListHead(document, lang, uR"x(\pard\plain\plain\fs24\par)x"_s,
                  text::RoundPointClosureHeading,
                  uR"x(\pard\plain\plain\fs24\par)x"_s);
    writeLines(document, data.RoundPointCheckLines, data.RoundPointCheckCount);
}

ReportDocument BuildPlaneClosureReport(SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    ReportDocument document;
    WriteReportHeader(document);
    WriteClosureTitle(document, lang);
    WriteProjectLine(document, lang, data.ProjectName);
    data.FigureNewCount = data.NewCount;
    WriteNetworkParameters(document, data, settings);
    WriteKnownPointTable(document, data, settings);
    WriteTraverseClosureList(document, data, lang);
    WriteTriangleClosureList(document, data, lang);
    WriteFixedAngleClosureList(document, data, lang);
    WriteRoundPointClosureList(document, data, lang);
    WriteSignatureBlock(document, lang, data.ReportDate);
    CloseReport(document);
    return document;
}

SaveOutcome WritePlaneClosureReport(SharedAdjustmentData& data, const PlaneReportSettings& settings,
                                    const platform::RunHost& window)
{
    const ReportDocument document = BuildPlaneClosureReport(data, settings);
    const QString path = reportFileName(settings.documentPath, closureReportSuffix());
    const SaveOutcome outcome = SaveReportDocument(document, path, SaveTexts::Closure, settings.caption, window);
    if (outcome.written() && settings.checkOnlyRun)
        ShowReport(window, outcome.path);
    return outcome;
}

} // namespace plane_engine::reports
