/*
 * Builds the levelling adjustment, closure-check and design reports as RTF text and saves them.
 * Each of the three report writers fills a fresh document in a fixed order: header, title and
 * project line, parameters, tables, closing sections, signatures, then the closing of the document
 * and the save. The figures come from the run's shared data, whose units depend on the kind of run
 * and on the stage reached, and are converted just before printing. Several table writers empty
 * the arrays they have printed, so a run's results serve one report and must not be needed
 * afterwards.
 */
#include "network/levelling/reports/levelling_reports.h"

#include "common/names.h"
#include "network/levelling/reports/levelling_report_texts.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <cmath>

namespace levelling::reports {

namespace {

using platform::report::CloseReport;
using platform::report::dataCell;
using platform::report::F;
using platform::report::headerCell;
using platform::report::I;
using platform::report::ReportText;
using platform::report::rtfEscape;
using platform::report::RtfTable;
using platform::report::ruledTableStyle;
using platform::report::TableCell;
using platform::report::trimProjectName;
using platform::report::WriteReportHeader;

// Bounds-checked read: an index below 0 or past the end yields T(), which is 0 for numbers and an
// empty string for text. With 3 elements, index 3 already gives the default. A short array
// therefore prints zeros or blanks and does not stop the report. The point and observation loops
// below start at 1, so in those lists element 0 goes unread.
template <class T>
T at(const std::vector<T>& list, int i)
{
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : T();
}

const QString kUnderlinedLead = QStringLiteral("\\wpparflg64\\plain\\fs24\\b\\ul ");
const QString kTableSpacer = QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs24\\par");
// The closing brace ends a group that must already be open, so this text belongs behind a table's
// rows and cannot be added on its own.
const QString kTableEnd = QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\plain\\fs24\\par");
const QString kDesignHeaderParagraph =
    QStringLiteral("\\pard\\intbl\\itap1\\li0\\fi0\\ri0\\sb0\\sa0\\qc\\wpparid0\\wpparflg64\\clshdnil\\plain\\fs24");

ReportLanguage languageOf(const LevellingRun& run) { return run.settings().language; }
QString tr(const LevellingRun& run, const ReportText& t) { return t.in(languageOf(run)); }

bool isDesign(const LevellingRun& run) { return run.settings().task == LevellingTask::Design; }
bool isFree(const LevellingRun& run) { return run.settings().free(); }

// A number field; an undefined value (NaN) is an empty cell.
QString field(double x, int width, int decimals) { return std::isnan(x) ? QString() : F(x, width, decimals); }

// Puts the underlined title above a table. The spacer opens with \pard\plain, which ends the
// title's bold underline before the table starts.
void writeTitle(ReportDocument& document, const LevellingRun& run, const ReportText& title)
{
    // The title and its spacer keep with the table's head.
    AddHeading(document, kUnderlinedLead + tr(run, title) + QStringLiteral("\\par"));
    AddHeading(document, kTableSpacer);
}

// Shorthand for a header cell whose text depends on the language; units and blanks, which are the
// same in both languages, go straight to headerCell.
TableCell cell(const LevellingRun& run, int width, const QString& borders, const ReportText& text)
{
    return headerCell(languageOf(run), width, borders, text);
}

// Works on its own copy, so the cell passed in stays unchanged and the result has to be stored or
// used.
TableCell topAligned(TableCell c)
{
    c.verticalAlign = QStringLiteral("\\clvertalt");
    return c;
}

// The figures are widths of single columns and not positions of their right edges: for the height
// table 979 + 2045 + 1848 + 2057 + 2115 = 9044, the total handed to RtfTable. Keep them in step
// with the header rows, which repeat them.
std::vector<TableCell> dataCells(std::initializer_list<int> widths)
{
    std::vector<TableCell> cells;
    for (int w : widths)
        cells.push_back(dataCell(w));
    return cells;
}

QString unitLabel(bool millimetres) { return millimetres ? QStringLiteral("(mm)") : QStringLiteral("(m)"); }
QString heightLabel(bool millimetres) { return millimetres ? QStringLiteral("H(mm)") : QStringLiteral("H(m)"); }

// A height of the run in the page's height unit.
double shownHeight(const LevellingRun& run, double stored)
{
    const bool mm = run.settings().heightsInMm;
    // A free adjustment keeps its heights in millimetres: 12345 shows as 12345 mm or 12.345 m.
    if (isFree(run))
        return mm ? stored : stored / 1000.0;
    // The same height is stored as 1234.5 here and shows as 1234.5 * 10 = 12345 mm or 1234.5 / 100
    // = 12.345 m.
    return mm ? stored * 10.0 : stored / 100.0; // centimetres
}

// An error of the run in the page's error unit.
double shownError(const LevellingRun& run, double stored)
{
    const bool mm = run.settings().errorsInMm;
    if (isFree(run))
        return mm ? stored : stored / 1000.0;
    // An error of 0.0023 shows as 2.3 mm or stays 0.0023 m. Errors of a constrained run are thus
    // in metres while its heights are in centimetres, so shownHeight and shownError must not be
    // swapped.
    return mm ? stored * 1000.0 : stored; // metres
}

void release(QStringList& lines) { lines.clear(); }

QString stem(const QString& documentPath) { return StripPathExt(documentPath); }

// Looks for a file with the same stem and the extension .mb. The answer comes from the disk at the
// time of the call, so a report's name can change once such a file appears or goes.
bool planeDocumentBeside(const QString& documentPath)
{
    return QFileInfo::exists(stem(documentPath) + QStringLiteral(".mb"));
}

} // namespace

QString LevellingReportFileName(const QString& documentPath, LevellingReportKind kind)
{
    const bool plane = planeDocumentBeside(documentPath);
    if (kind == LevellingReportKind::Closure)
        return stem(documentPath) + (plane ? QStringLiteral("_kldc.rtf") : QStringLiteral("_kl.rtf"));
    return stem(documentPath) + (plane ? QStringLiteral("_DC.rtf") : QStringLiteral(".rtf"));
}

void WriteLevellingAdjustmentTitle(ReportDocument& document, ReportLanguage language)
{
    AddHeading(document, QStringLiteral("\\qc\\wpparflg64\\plain\\fs24\\b ") + text::AdjustmentTitle.in(language)
                 + QStringLiteral("\\par"));
}

void WriteLevellingDesignTitle(ReportDocument& document, ReportLanguage language)
{
    AddHeading(document, QStringLiteral("\\qc\\wpparflg64\\plain\\fs24\\b ") + text::DesignTitle.in(language)
                 + QStringLiteral("\\par"));
}

// The project name is free text, so it is escaped: a brace or backslash in it would otherwise be
// read as RTF. The empty paragraph after it resets the bold underline.
void WriteLevellingProjectLine(ReportDocument& document, ReportLanguage language, const QString& projectName)
{
    document.Add(kUnderlinedLead + text::ProjectLabel.in(language) + rtfEscape(trimProjectName(projectName))
                 + QStringLiteral("\\par"));
    document.Add(QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs24\\par"));
}

// Prints FigureNewCount and LevellingTotalLength as it finds them, so both must be set before the
// call. The closure report sets them itself; the other two take over what the run already holds.
void WriteLevellingParameters(ReportDocument& document, const LevellingRun& run)
{
    const SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    // Appends the value and the \par, so it suits only labels that end just before their value.
    auto item = [&](const ReportText& label, const QString& value) {
        document.Add(tr(run, label) + value + QStringLiteral("\\par"));
    };
    // The heading and its spacer keep with the list, whose lines take the
    // flag on to the \\pard that ends it: the short list stays whole.
    AddHeading(document, kUnderlinedLead + tr(run, text::ParametersHeading) + QStringLiteral("\\par"));
    AddHeading(document, QStringLiteral("\\pard\\plain\\plain\\fs24\\b\\ul\\par"));
    item(text::FixedPointCount, QString::number(d.FixedCount));
    item(text::NewPointCount, QString::number(d.FigureNewCount));
    item(text::SegmentCount, QString::number(d.ObservationCount));
    // The letter under the root follows the weighting: L by length, N otherwise. The criterion is
    // printed unrounded by any decimals setting of the page.
    document.Add(tr(run, text::ClosureLimit) + platform::formatGeneral(run.state.Criterion)
                 + (c.byLength() ? QStringLiteral(" x SQRT(L) mm\\par") : QStringLiteral(" x SQRT(N) mm\\par")));
    // A design run, or any other task, gets no method line. The chosen text brings its own \par,
    // which is why item() is not used.
    if (c.task == LevellingTask::Adjustment)
        document.Add(tr(run, c.adjustmentMethod == LevellingMethod::Free ? text::MethodFree : text::MethodConstrained));
    // The total is held in metres: 12345 prints as 12.345 (Km).
    if (c.byLength())
        item(text::TotalLength, F(d.LevellingTotalLength / 1000.0, 5, 3) + QStringLiteral(" (Km)"));
}

// The mode tells in which unit the fixed heights are stored at this stage. A height of 12.345 m is
// 12345 in FixedH for a free run, 1234.5 in PointH under "BS" and 12.345 in PointH under any other
// mode; each branch brings it to the same printed value. A constrained run called with the wrong
// mode would be out by a factor of 100.
void WriteLevellingKnownPointTable(ReportDocument& document, const LevellingRun& run, const QString& mode)
{
    const SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    document.Add(QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs24\\par"));
    writeTitle(document, run, text::KnownPointsHeading);
    // Without fixed points the title still stands, but no table follows it.
    if (d.FixedCount < 1)
        return;
    const bool mm = c.heightsInMm;
    RtfTable table(ruledTableStyle(), 28, 7479);
    // The upper cells have no b among their borders and the lower cells no t, so the two rows read
    // as one header cell with two lines of text.
    table.addHeaderRow({cell(run, 967, QStringLiteral("rtl"), text::Number),
                        cell(run, 2180, QStringLiteral("rtl"), text::PointName),
                        cell(run, 1904, QStringLiteral("rtl"), text::Elevation),
                        cell(run, 2429, QStringLiteral("rtl"), text::Remark)});
    table.addHeaderRow(
        {cell(run, 967, QStringLiteral("brl"), text::NumberLower), headerCell(2180, QStringLiteral("brl"), QString()),
         headerCell(1904, QStringLiteral("brl"), heightLabel(mm)), headerCell(2429, QStringLiteral("brl"), QString())});
    table.setDataCells(dataCells({967, 2180, 1904, 2429}));
    for (int i = 1; i <= d.FixedCount; ++i) {
        // Points are numbered with the new ones first and the fixed ones behind them. With 5 new
        // points, fixed point 1 is number 6 in PointName and PointH. FixedH holds only fixed
        // points and is therefore read with i.
        const int k = d.FigureNewCount + i;
        double h = 0;
        if (isFree(run))
            h = mm ? at(d.FixedH, i) : at(d.FixedH, i) / 1000.0; // millimetres
        else if (mode == QStringLiteral("BS"))
            h = mm ? at(d.PointH, k) * 10.0 : at(d.PointH, k) / 100.0; // centimetres
        else
            h = mm ? at(d.PointH, k) * 1000.0 : at(d.PointH, k); // metres, as read
        table.addRow(
            {QString::number(i), rtfEscape(at(d.PointName, k).trimmed()), F(h, 12, c.heightDecimals), QString()});
    }
    document.Add(table.build(kTableEnd));
}

// Lists points 1 to count, which are the new points because these come first in the numbering. It
// takes the run as changeable since it empties the height errors at the end.
void WriteLevellingHeightTable(ReportDocument& document, LevellingRun& run, int count)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    writeTitle(document, run, isDesign(run) ? text::DesignHeightsHeading : text::AdjustedHeightsHeading);
    RtfTable table(ruledTableStyle(), 28, 9044);
    table.addHeaderRow({cell(run, 979, QStringLiteral("rtl"), text::Number),
                        cell(run, 2045, QStringLiteral("rtl"), text::PointName),
                        cell(run, 1848, QStringLiteral("rtl"), text::Elevation),
                        cell(run, 2057, QStringLiteral("rtl"), text::HeightError),
                        topAligned(cell(run, 2115, QStringLiteral("rtl"), text::Remark))});
    table.addHeaderRow({cell(run, 979, QStringLiteral("brl"), text::NumberLower),
                        headerCell(2045, QStringLiteral("brl"), QString()),
                        headerCell(1848, QStringLiteral("brl"), heightLabel(c.heightsInMm)),
                        headerCell(2057, QStringLiteral("brl"), unitLabel(c.errorsInMm)),
                        topAligned(headerCell(2115, QStringLiteral("brl"), QString()))});
    std::vector<TableCell> cells = dataCells({979, 2045, 1848, 2057, 2115});
    cells.back() = topAligned(cells.back());
    table.setDataCells(cells);
    for (int i = 1; i <= count; ++i)
        table.addRow({QString::number(i), rtfEscape(at(d.PointName, i).trimmed()),
                      F(shownHeight(run, at(d.PointH, i)), 12, c.heightDecimals),
                      field(shownError(run, at(d.PointHeightError, i)), 10, c.errorDecimals), QString()});
    document.Add(table.build(kTableEnd));
    // After this the errors are gone. A second call would not leave the column blank but print
    // zeros, because at() returns 0 for an empty list and only NaN becomes an empty cell.
    d.PointHeightError.clear();
}

namespace {

// The test of the adjusted network, a failed one in red.
void writeTestLines(ReportDocument& document, const LevellingRun& run)
{
    const auto& r = run.state.results;
    // The braces around the line confine the colour to it, so the next paragraph returns to the
    // former colour without a reset. The space after \cf1 ends the control word.
    const QString colour = r.test.failed() ? QStringLiteral("\\cf1 ") : QString();
    for (const QString& line : r.testLines)
        document.Add(QStringLiteral("{") + colour + rtfEscape(line) + QStringLiteral("}\\par"));
}

} // namespace

// Joins the five fixed labels to the texts of the same index. A text that is absent leaves its
// label standing with nothing behind it, unlike in WriteLevellingFreeAccuracy, where the stored
// texts are whole paragraphs and empty ones are skipped.
void WriteLevellingAccuracy(ReportDocument& document, const LevellingRun& run)
{
    AddHeading(document, kUnderlinedLead + tr(run, text::AccuracyHeading) + QStringLiteral("\\par"));
    // The first line starts a paragraph of its own, so the heading keeps
    // with it and not the whole summary with the page after it.
    for (int k = 0; k < 5; ++k)
        document.Add((k == 0 ? QStringLiteral("\\pard") : QString()) + tr(run, text::AccuracyLabels[k])
                     + at(run.data.LevellingAccuracyTexts, k) + QStringLiteral("\\par"));
    writeTestLines(document, run);
}

// The lines are added unescaped because they already hold RTF control words; escaping them would
// print the codes. With no lines the heading is left out too. The list is only read here, and the
// caller decides when to clear it.
void WriteLevellingClosures(ReportDocument& document, const LevellingRun& run)
{
    const QStringList& lines = run.data.LevellingClosureLines;
    if (lines.isEmpty())
        return;
    document.Add(QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs24\\b\\par"));
    AddHeading(document, kUnderlinedLead + tr(run, text::ClosuresHeading) + QStringLiteral("\\par"));
    AddHeading(document, QStringLiteral("\\pard\\plain\\fi1134\\wpparflg64\\plain\\fs24\\par"));
    // The first closure starts its paragraph afresh, so the spacer's keep goes
    // no further than the first line: the list itself breaks where it must.
    // The lines set their own indents, so they look as they did.
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        // A first line starting with a letter needs a space after the added \pard: "Route" would
        // otherwise give \pardRoute, which reads as one unknown control word. A line starting with
        // a backslash or brace ends \pard by itself, and one that already starts with \pard gets
        // no second one.
        if (k > 0 || line.startsWith(QStringLiteral("\\pard")))
            document.Add(line);
        else
            document.Add(QStringLiteral("\\pard") + (line.startsWith(u'\\') || line.startsWith(u'{') ? QString() : QStringLiteral(" ")) + line);
    }
}

namespace {

// Collects the lines first and hands them over in one call, because they can be kept on one page
// only as a group. Without measuredBy the line for the field work is left out, which is the form
// the design report uses.
void signatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate, bool measuredBy)
{
    // The block stays on one page.
    QStringList lines;
    lines.push_back(QStringLiteral("\\plain\\f1\\fs22 ") + QString(56, u'_') + QStringLiteral("\\par"));
    lines.push_back(QStringLiteral("\\pard\\plain\\par"));
    // In each run of spaces the first only ends the control word before it, so 18 of the 19 and 8
    // of the 9 print.
    QString date =
        QStringLiteral("\\plain\\f1\\fs22") + QString(19, u' ') + QStringLiteral("\\f0\\fs24") + QString(9, u' ');
    // English prints the date as it was given. The Vietnamese form cuts it by position: characters
    // 0-1 are the day, 3-4 the month and 6-9 the year, as in dd/mm/yyyy, and the separators are
    // dropped. A shorter text gives empty parts, while another order of day, month and year would
    // be mislabelled.
    if (language == ReportLanguage::English)
        date += text::DateLabel.in(language) + QString(9, u' ') + rtfEscape(reportDate);
    else
        date += text::DateLabel.in(language) + rtfEscape(reportDate.mid(0, 2)) + text::MonthLabel.in(language)
                + rtfEscape(reportDate.mid(3, 2)) + text::YearLabel.in(language) + rtfEscape(reportDate.mid(6, 4));
    lines.push_back(date + QStringLiteral("\\par"));
    const QString lead = QStringLiteral("\\plain\\f0\\fs24 ");
    if (measuredBy)
        lines.push_back(lead + text::MeasuredBy.in(language) + QStringLiteral("\\par"));
    lines.push_back(lead + text::CalculatedBy.in(language) + QStringLiteral("\\par"));
    lines.push_back(lead + text::CheckedBy.in(language) + QStringLiteral("\\par"));
    lines.push_back(lead + text::ComputedWith.in(language) + QStringLiteral("\\par"));
    AddKeptTogether(document, lines);
}

} // namespace

void WriteLevellingSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate)
{
    signatureBlock(document, language, reportDate, true);
}

void WriteLevellingDesignSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate)
{
    signatureBlock(document, language, reportDate, false);
}

// Prints the measured difference, its correction and the adjusted difference of every observation.
// The adjusted value is not stored: it is worked out from the heights of the two end points, so
// PointH must already hold adjusted heights. The difference errors are emptied at the end.
void WriteLevellingObservationTable(ReportDocument& document, LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    const QString D = unitLabel(c.differencesShownInMm), E = unitLabel(c.errorsInMm);
    const bool byLength = c.byLength();
    writeTitle(document, run, text::ObservationsHeading);
    RtfTable table(ruledTableStyle(), 28, 10023);
    // The Strip cell is 3080 wide and covers the start and end columns of the row below, 1568 +
    // 1512. The upper row thus has seven cells and the lower one eight.
    table.addHeaderRow(
        {cell(run, 953, QStringLiteral("rtl"), text::Number), cell(run, 3080, QStringLiteral("brtl"), text::Strip),
         cell(run, 1358, QStringLiteral("rtl"), text::Measured), cell(run, 1147, QStringLiteral("rtl"), text::Residual),
         cell(run, 1484, QStringLiteral("rtl"), text::Adjusted),
         cell(run, 1037, QStringLiteral("rtl"), text::DifferenceError),
         byLength ? headerCell(966, QStringLiteral("rtl"), QStringLiteral("S"))
                  : cell(run, 966, QStringLiteral("rtl"), text::SetupsUpper)});
    table.addHeaderRow({cell(run, 953, QStringLiteral("brl"), text::NumberLower),
                        cell(run, 1568, QStringLiteral("brtl"), text::StartPoint),
                        cell(run, 1512, QStringLiteral("brtl"), text::EndPoint),
                        headerCell(1358, QStringLiteral("brl"), D), headerCell(1147, QStringLiteral("brl"), E),
                        headerCell(1484, QStringLiteral("brl"), D), headerCell(1037, QStringLiteral("brl"), E),
                        byLength ? headerCell(966, QStringLiteral("brl"), QStringLiteral("(km)"))
                                 : cell(run, 966, QStringLiteral("brl"), text::SetupsLower)});
    std::vector<TableCell> cells = dataCells({953, 1568, 1512, 1358, 1147, 1484, 1037, 966});
    cells.back() = topAligned(cells.back());
    table.setDataCells(cells);
    const bool free = isFree(run);
    for (int i = 1; i <= d.ObservationCount; ++i) {
        const int a = at(d.DistanceFrom, i), b = at(d.DistanceTo, i);
        // The direction matters: end point minus start point. In a constrained run, heights of
        // 1000.0 and 1250.0 cm give 250.0, which the next step turns into 2.5 m so that it can be
        // compared with the measured value.
        double adjusted = at(d.PointH, b) - at(d.PointH, a);
        if (!free)
            adjusted /= 100.0; // centimetres to metres
        const double measured = at(d.HeightDifference, i);
        // Adjusted minus measured, so adding the residual to the measured value gives the adjusted
        // one. With 2.5 m adjusted and 2.498 m measured it is 0.002 m, shown as 2 mm when errors
        // are in millimetres.
        const double residual = adjusted - measured;
        // Metres (constrained) or millimetres (free) into the shown units.
        auto difference = [&](double v) {
            return free ? (c.differencesShownInMm ? v : v / 1000.0) : (c.differencesShownInMm ? v * 1000.0 : v);
        };
        // Converts like the lambda above but follows the error unit, so a table can show
        // differences in metres and residuals in millimetres.
        auto error = [&](double v) { return free ? (c.errorsInMm ? v : v / 1000.0) : (c.errorsInMm ? v * 1000.0 : v); };
        table.addRow({QString::number(i), rtfEscape(at(d.DistanceFromName, i).trimmed()),
                      rtfEscape(at(d.DistanceToName, i).trimmed()), F(difference(measured), 8, c.differenceDecimals),
                      F(error(residual), 7, c.errorDecimals), F(difference(adjusted), 8, c.differenceDecimals),
                      field(error(at(d.HeightDifferenceError, i)), 7, c.errorDecimals),
                      byLength ? F(at(d.DistanceValue, i) / 1000.0, 6, 3) : I(at(d.SegmentStationCount, i), 5)});
    }
    document.Add(table.build(kTableEnd));
    d.HeightDifferenceError.clear();
}

// The deviations, their errors and the verdicts arrive as finished text and are printed without
// conversion, so they must have been formatted for the error unit named in the header.
void WriteLevellingStabilityTable(ReportDocument& document, LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    // A single fixed point gives no table, yet the texts are still cleared below, so nothing is
    // carried over into a later report.
    if (d.FixedCount >= 2) {
        writeTitle(document, run, text::StabilityHeading);
        const QString H = heightLabel(c.heightsInMm), D = unitLabel(c.errorsInMm);
        RtfTable table(ruledTableStyle(), 28, 9435);
        table.addHeaderRow({cell(run, 967, QStringLiteral("rtl"), text::Number),
                            cell(run, 2023, QStringLiteral("rtl"), text::PointName),
                            cell(run, 1716, QStringLiteral("rtl"), text::Elevation),
                            cell(run, 1357, QStringLiteral("rtl"), text::Deviation),
                            cell(run, 1457, QStringLiteral("rtl"), text::DeviationError),
                            cell(run, 1918, QStringLiteral("rtl"), text::Result)});
        table.addHeaderRow({cell(run, 967, QStringLiteral("brl"), text::NumberLower),
                            headerCell(2023, QStringLiteral("brl"), QString()),
                            headerCell(1716, QStringLiteral("brl"), H), headerCell(1357, QStringLiteral("brl"), D),
                            headerCell(1457, QStringLiteral("brl"), D),
                            cell(run, 1918, QStringLiteral("brl"), text::Analysis)});
        table.setDataCells(dataCells({967, 2023, 1716, 1357, 1457, 1918}));
        for (int i = 1; i <= d.FixedCount; ++i) {
            const int k = d.FigureNewCount + i;
            // Only the free adjustment reaches this table, so the heights are taken as millimetres
            // without a test.
            const double h = c.heightsInMm ? at(d.PointH, k) : at(d.PointH, k) / 1000.0;
            table.addRow({QString::number(i), rtfEscape(at(d.PointName, k).trimmed()), F(h, 4, c.heightDecimals),
                          at(d.BaseDeviationText, i), at(d.BaseDeviationErrorText, i),
                          rtfEscape(at(d.BaseVerdictText, i))});
        }
        document.Add(table.build(kTableEnd));
        document.Add(d.BaseStabilityStandardText);
        document.Add(QStringLiteral("\\pard\\plain\\wpparflg64\\plain\\fs24\\b\\ul\\par"));
    }
    d.BaseDeviationText.clear();
    d.BaseDeviationErrorText.clear();
    d.BaseVerdictText.clear();
    d.BaseStabilityStandardText.clear();
}

// Adds the stored paragraphs as they are, with no labels, since they already contain them. The
// test lines come before the counts of stable and unstable points.
void WriteLevellingFreeAccuracy(ReportDocument& document, const LevellingRun& run)
{
    const SharedAdjustmentData& d = run.data;
    for (int k = 0; k < 5; ++k)
        if (!at(d.LevellingAccuracyTexts, k).isEmpty())
            document.Add(d.LevellingAccuracyTexts[size_t(k)]);
    writeTestLines(document, run);
    // The same two conditions decide whether the stability table is printed, so the counts do not
    // appear without it.
    if (run.settings().stabilityReport && d.FixedCount >= 2) {
        if (!d.StableBaseCountText.isEmpty())
            document.Add(d.StableBaseCountText);
        if (!d.UnstableBaseCountText.isEmpty())
            document.Add(d.UnstableBaseCountText);
    }
}

// Differs from the observation table in having no residuals or adjusted values. The order of use
// matters here too, because the difference errors are emptied at the end.
void WriteLevellingDesignObservationTable(ReportDocument& document, LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    const QString D = unitLabel(c.differencesShownInMm), E = unitLabel(c.errorsInMm);
    writeTitle(document, run, text::DesignObservationsHeading);
    RtfTable table(ruledTableStyle(), 28, 9044);
    // Only the Vietnamese page replaces the paragraph settings of its header cells; the English
    // page keeps those headerCell gave.
    auto head = [&](TableCell cell) {
        if (languageOf(run) == ReportLanguage::Vietnamese)
            cell.paragraph = kDesignHeaderParagraph;
        return cell;
    };
    table.addHeaderRow({head(cell(run, 979, QStringLiteral("rtl"), text::Number)),
                        head(cell(run, 3893, QStringLiteral("brtl"), text::Strip)),
                        head(cell(run, 2057, QStringLiteral("rtl"), text::DesignDifference)),
                        head(topAligned(cell(run, 2115, QStringLiteral("rtl"), text::DesignError)))});
    table.addHeaderRow({head(cell(run, 979, QStringLiteral("brl"), text::NumberLower)),
                        head(cell(run, 1961, QStringLiteral("brtl"), text::DesignStartPoint)),
                        head(cell(run, 1932, QStringLiteral("brtl"), text::EndPoint)),
                        head(headerCell(2057, QStringLiteral("brl"), D)),
                        head(topAligned(headerCell(2115, QStringLiteral("brl"), QStringLiteral("mh") + E)))});
    std::vector<TableCell> cells = dataCells({979, 1961, 1932, 2057, 2115});
    cells.back() = topAligned(cells.back());
    table.setDataCells(cells);
    const bool free = isFree(run);
    for (int i = 1; i <= d.ObservationCount; ++i) {
        // In a constrained design run this array holds centimetres, whereas the observation table
        // reads it as metres. A value of 250.0 shows as 2500 mm or 2.5 m, so the two table writers
        // cannot stand in for each other.
        const double dh = at(d.HeightDifference, i);
        const double e = at(d.HeightDifferenceError, i);
        // Free: millimetres; constrained: the difference in centimetres, the error in metres.
        const double shownDh =
            free ? (c.differencesShownInMm ? dh : dh / 1000.0) : (c.differencesShownInMm ? dh * 10.0 : dh / 100.0);
        const double shownE = free ? (c.errorsInMm ? e : e / 1000.0) : (c.errorsInMm ? e * 1000.0 : e);
        table.addRow({QString::number(i), rtfEscape(at(d.DistanceFromName, i).trimmed()),
                      rtfEscape(at(d.DistanceToName, i).trimmed()), F(shownDh, 4, c.differenceDecimals),
                      field(shownE, 4, c.errorDecimals)});
    }
    document.Add(table.build(kTableEnd));
    d.HeightDifferenceError.clear();
}

namespace {

// The header, the title and the project line every levelling report opens with.
void openReport(ReportDocument& document, const LevellingRun& run, bool design)
{
    const ReportLanguage lang = languageOf(run);
    // The RTF header has to come before any paragraph, and CloseReport after the last one, or the
    // document would not be valid RTF.
    WriteReportHeader(document);
    if (design)
        WriteLevellingDesignTitle(document, lang);
    else
        WriteLevellingAdjustmentTitle(document, lang);
    WriteLevellingProjectLine(document, lang, run.data.ProjectName);
}

// Only a file that was really written is opened, and by the path the outcome reports rather than
// the one asked for. A failed save is passed back to the caller through the outcome.
SaveOutcome save(LevellingRun& run, const ReportDocument& document, const QString& path, bool show)
{
    const SaveOutcome outcome = plane_engine::reports::SaveReportDocument(
        document, path, plane_engine::reports::SaveTexts::Adjustment, run.host.mainCaption, run.window());
    if (outcome.written() && show)
        OpenLevellingReportTab(run, outcome.path);
    return outcome;
}

} // namespace

// With heightRows at 0 or less the height table is left out entirely. The stability table and the
// free form of the accuracy summary go with a free adjustment; a constrained one gets the labelled
// summary.
SaveOutcome WriteLevellingAdjustmentReport(LevellingRun& run, int heightRows)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    const ReportLanguage lang = c.language;
    ReportDocument document;
    openReport(document, run, false);
    WriteLevellingParameters(document, run);
    WriteLevellingKnownPointTable(document, run, QStringLiteral("BS"));
    const bool freeAdjustment = c.task == LevellingTask::Adjustment && c.adjustmentMethod == LevellingMethod::Free;
    if (freeAdjustment && c.stabilityReport)
        WriteLevellingStabilityTable(document, run);
    if (heightRows > 0)
        WriteLevellingHeightTable(document, run, heightRows);
    WriteLevellingObservationTable(document, run);
    if (freeAdjustment)
        WriteLevellingFreeAccuracy(document, run);
    else
        WriteLevellingAccuracy(document, run);
    WriteLevellingClosures(document, run);
    WriteLevellingSignatureBlock(document, lang, d.ReportDate);
    CloseReport(document);
    const SaveOutcome outcome =
        save(run, document, LevellingReportFileName(c.fileName, LevellingReportKind::Adjustment), true);
    // The closure lines are dropped once they are in the document, whether or not the save
    // succeeded. The closure report leaves them in place, so they are still there if an adjustment
    // report follows it.
    release(d.LevellingClosureLines);
    return outcome;
}

// Reports on the observations before adjustment, hence the mode "KH", which makes the known-point
// table take a constrained run's heights as metres.
SaveOutcome WriteLevellingClosureReport(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    const ReportLanguage lang = c.language;
    ReportDocument document;
    openReport(document, run, false);
    // Both figures must be set before the parameters and the known-point table are written: the
    // first prints them, and the second uses FigureNewCount to find where the fixed points begin.
    d.LevellingTotalLength = 0;
    d.FigureNewCount = d.NewCount;
    // The sum is made only when lengths are the weights; lengths of 1200 and 800 m give 2000,
    // printed as 2.000 km. Otherwise the total stays 0 and its line is not printed.
    if (c.byLength())
        for (int i = 1; i <= d.ObservationCount; ++i)
            d.LevellingTotalLength += at(d.DistanceValue, i);
    WriteLevellingParameters(document, run);
    WriteLevellingKnownPointTable(document, run, QStringLiteral("KH"));
    WriteLevellingClosures(document, run);
    WriteLevellingSignatureBlock(document, lang, d.ReportDate);
    CloseReport(document);
    // The report opens in a tab only when the run is a check alone; in other runs the file is
    // written without being shown.
    return save(run, document, LevellingReportFileName(c.fileName, LevellingReportKind::Closure), c.checkOnlyRun);
}

// Prints planned heights and differences with their expected errors, and no closures. The height
// table covers NewCount points, while the known-point table finds the fixed ones through
// FigureNewCount, so the two counts have to agree.
SaveOutcome WriteLevellingDesignReport(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    const ReportLanguage lang = c.language;
    ReportDocument document;
    openReport(document, run, true);
    WriteLevellingParameters(document, run);
    WriteLevellingKnownPointTable(document, run, QStringLiteral("BS"));
    WriteLevellingHeightTable(document, run, d.NewCount);
    WriteLevellingDesignObservationTable(document, run);
    WriteLevellingAccuracy(document, run);
    WriteLevellingDesignSignatureBlock(document, lang, d.ReportDate);
    CloseReport(document);
    return save(run, document, LevellingReportFileName(c.fileName, LevellingReportKind::Adjustment), true);
}

void OpenLevellingReportTab(const LevellingRun& run, const QString& path)
{
    plane_engine::reports::ShowReport(run.window(), path);
}

} // namespace levelling::reports
