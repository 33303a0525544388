#include "plane_adjustment_report.h"

#include "network/plane_engine/reports/plane_report_texts.h"
#include "report_access.h"
#include "report_cells.h"

namespace plane_engine::reports {

using namespace Qt::StringLiterals;

namespace {

// Seconds below this get a leading 0: 9.5, 9.95, 9.995, 9.9995 for 0..3 decimals.
double secondsThreshold(int decimals)
{
    switch (decimals) {
    case 0: return 9.5;
    case 1: return 9.95;
    case 2: return 9.995;
    default: return 9.9995;
    }
}

const QString& name(const SharedAdjustmentData& data, int point) { return itemAt(data.PointName, point); }

// MeasuredAngleText's characters added to `t`.
void addMeasuredAngleText(AccuracyText& t, int degrees, int minutes, double seconds, int degreeWidth, int decimals)
{
    t.addInt(degrees, degreeWidth);
    t.add(minutes < 10 ? u" 0" : u" ").addInt(minutes);
    t.add(seconds < secondsThreshold(decimals) ? u" 0" : u" ").addFixed(seconds, decimals);
}

const QString kTableEnd = uR"x(\cell\row}\tblend1\pard\plain\wpparflg64\plain\fs24\par)x"_s;
const QString kUnderlinedLead = uR"x(\wpparflg64\plain\fs24\b\ul )x"_s;

// An underlined bold heading line, kept with what follows it.
void heading(ReportDocument& document, ReportLanguage lang, const ReportText& text, const QString& lead = kUnderlinedLead)
{
    AddHeading(document, lead + text.in(lang) + u"\\par"_s);
}

std::vector<TableCell> dataCells(std::initializer_list<int> widths)
{
    std::vector<TableCell> cells;
    for (int w : widths)
        cells.push_back(dataCell(w));
    return cells;
}

bool gridCorrectionShown(const SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    return data.NoGridReduction != 1 && settings.angleGridCorrectionItem != 1;
}

void stabilityRows(ReportDocument& document, const SharedAdjustmentData& data, RtfTable& table, bool direction)
{
    table.begin(document);
    for (int i = 1; i <= data.FixedCount; ++i) {
        QStringList row = {QString::number(i), rtfEscape(name(data, data.FigureNewCount + i)),
                           itemAt(data.StabilityDxText, i), itemAt(data.StabilityDyText, i),
                           itemAt(data.StabilityDsText, i)};
        if (direction)
            row << itemAt(data.StabilityDirectionText, i) << itemAt(data.StabilityDeviationText, i);
        row << itemAt(data.StabilityVerdictText, i);
        table.addRow(row);
    }
    table.finish();
    document.Add(data.StabilityConclusion);
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs16\b\par)x"_s);
}

void stabilityTitle(ReportDocument& document, ReportLanguage lang)
{
    heading(document, lang, text::StabilityHeading);
    document.Add(tableSpacerLine());
}

// ---- The tables of measured angles and azimuths ----------------------------
// Four tables of one shape: a number, the points of the observation, the
// measured value, the arc-to-chord correction (the corrected tables only),
// the residual and the adjusted value. Each is laid out by a description of its
// columns.

struct HeaderColumn {
    int width;
    const char16_t* borders;
    ReportText text;
};

struct ObservationTableLayout {
    bool corrected;     // light table with the correction column, else ruled
    int indent, width;  // of the table
    std::vector<HeaderColumn> top;    // first header row (the point columns under one heading)
    std::vector<HeaderColumn> bottom; // second header row, one cell per column of the data rows
    int degreeWidth;    // the measured value: I(degreeWidth) degrees,
    int decimals;       // seconds with `decimals` (-1: the network's AngleDecimals)
    int secondsWidth;   // in `secondsWidth` before trimming
    int correctionWidth, correctionDecimals; // F() of the correction (-1: AngleDecimals)
};

const ObservationTableLayout kAngleTable{
    false, -284, 10433,
    {{907, u"rtl", text::Number}, {4704, u"brtl", text::AngleName}, {1805, u"rtl", text::MeasuredAngle},
     {1148, u"rtl", text::Residual}, {1820, u"rtl", text::AdjustedAngle}},
    {{907, u"brl", text::NumberLower}, {1568, u"brtl", text::LeftPoint}, {1555, u"brtl", text::MiddlePoint},
     {1582, u"brtl", text::RightPoint}, {1805, u"brl", text::Dms34}, {1148, u"brl", text::Seconds},
     {1820, u"brl", text::Dms34}},
    4, -1, 5, 0, 0};

const ObservationTableLayout kAngleTableCorrected{
    true, -284, 10656,
    {{793, u"rtl", text::NumberPadded}, {4452, u"brtl", text::AngleNamePadded},
     {1728, u"rtl", text::MeasuredAnglePadded}, {905, u"rtl", text::Correction}, {1037, u"tl", text::ResidualPadded},
     {1738, u"rtl", text::AdjustedAngle}},
    {{793, u"rl", text::NumberLowerPadded}, {1484, u"rl", text::LeftPoint}, {1484, u"brtl", text::MiddlePoint},
     {1484, u"brtl", text::RightPointPadded}, {1728, u"rl", text::Dms34Padded}, {905, u"rl", text::CorrectionError},
     {1037, u"rl", text::SecondsPadded}, {1738, u"rl", text::Dms34}},
    3, 2, 6, 6, 2};

const ObservationTableLayout kAzimuthTable{
    false, -280, 9639,
    {{890, u"rtl", text::Number}, {3485, u"brtl", text::AzimuthName}, {1980, u"rtl", text::MeasuredAzimuth},
     {1301, u"rtl", text::Residual}, {1984, u"rtl", text::AdjustedAzimuth}},
    {{890, u"brl", text::NumberLower}, {1747, u"brtl", text::StartPoint}, {1740, u"brtl", text::EndPoint},
     {1980, u"brl", text::Dms44}, {1301, u"brl", text::Seconds}, {1984, u"brl", text::Dms45}},
    5, -1, 5, 0, 0};

const ObservationTableLayout kAzimuthTableCorrected{
    true, -284, 9648,
    {{845, u"rtl", text::NumberPadded}, {3170, u"brtl", text::AzimuthNamePadded},
     {1764, u"rtl", text::MeasuredAzimuthShort}, {1003, u"rtl", text::Correction},
     {1154, u"tl", text::ResidualPadded}, {1714, u"rtl", text::AdjustedAzimuthShort}},
    {{845, u"rl", text::NumberLowerPadded}, {1585, u"rl", text::StartPoint}, {1585, u"brtl", text::EndPoint},
     {1764, u"rl", text::Dms44Padded}, {1003, u"rl", text::CorrectionError}, {1154, u"rl", text::SecondsPadded},
     {1714, u"rl", text::Dms45}},
    5, -1, 5, 7, -1};

// What the rows of an angle or an azimuth table read of the data.
struct ObservationLists {
    int count;
    std::vector<const IntList*> points; // the point numbers, left to right
    int nameWidth;                      // names padded and cut to it; 0: as they are
    const IntList& degrees;
    const IntList& minutes;
    const RealList& seconds;
    const RealList& reduction;
    const NameList& residuals;
    const NameList& adjusted;
};

std::vector<TableCell> headerRow(ReportLanguage lang, const std::vector<HeaderColumn>& columns)
{
    std::vector<TableCell> cells;
    for (const HeaderColumn& h : columns)
        cells.push_back(headerCell(lang, h.width, QString::fromUtf16(h.borders), h.text));
    return cells;
}

void writeObservationTable(ReportDocument& document, const SharedAdjustmentData& data,
                           const PlaneReportSettings& settings, const ObservationTableLayout& layout,
                           const ObservationLists& lists)
{
    const ReportLanguage lang = settings.language();
    RtfTable table(layout.corrected ? lightTableStyle() : ruledTableStyle(), layout.indent, layout.width);
    table.addHeaderRow(headerRow(lang, layout.top));
    table.addHeaderRow(headerRow(lang, layout.bottom));
    std::vector<TableCell> cells;
    for (const HeaderColumn& h : layout.bottom)
        cells.push_back(dataCell(h.width));
    table.setDataCells(cells);
    const int decimals = layout.decimals < 0 ? data.AngleDecimals : layout.decimals;
    const int correctionDecimals = layout.correctionDecimals < 0 ? data.AngleDecimals : layout.correctionDecimals;
    const bool correctionShown = layout.corrected && gridCorrectionShown(data, settings);
    table.begin(document);
    ByteRow row;
    AccuracyText t;
    const QString noCorrection = u"  ---  "_s;
    for (int i = 1; i <= lists.count; ++i) {
        row.clear();
        t.clear();
        row.add(t.addInt(i).view());
        for (const IntList* points : lists.points) {
            const QString& n = name(data, itemAt(*points, i));
            t.clear();
            if (lists.nameWidth > 0)
                addEscapedPadCut(t, n, lists.nameWidth, lists.nameWidth);
            else
                addEscapedName(t, n);
            row.add(t.view());
        }
        t.clear();
        addMeasuredAngleText(t, itemAt(lists.degrees, i), itemAt(lists.minutes, i), itemAt(lists.seconds, i),
                             layout.degreeWidth, decimals);
        row.add(t.view());
        if (layout.corrected) {
            t.clear();
            row.add(correctionShown ? t.addFixed(itemAt(lists.reduction, i), correctionDecimals, layout.correctionWidth).view()
                                    : QStringView(noCorrection));
        }
        row.add(itemAt(lists.residuals, i));
        row.add(itemAt(lists.adjusted, i));
        row.addTo(table);
    }
    table.finish();
}

void writeAngleTable(ReportDocument& document, const SharedAdjustmentData& data, const PlaneReportSettings& settings,
                     const ObservationTableLayout& layout)
{
    const ReportLanguage lang = settings.language();
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\b\ul\par)x"_s);
    heading(document, lang, text::AngleTableHeading);
    document.Add(tableSpacerLine());
    writeObservationTable(document, data, settings, layout,
                          {data.AngleCount, {&data.AngleLeft, &data.AngleMiddle, &data.AngleRight}, 16, data.AngleDeg,
                           data.AngleMin, data.AngleSec, data.AngleReduction, data.AngleResidualText,
                           data.AngleAdjustedText});
}

void writeAzimuthTable(ReportDocument& document, const SharedAdjustmentData& data,
                       const PlaneReportSettings& settings, const ObservationTableLayout& layout)
{
    heading(document, settings.language(), text::AzimuthTableHeading);
    AddHeading(document, uR"x(\pard\plain\plain\fs24\b\ul\par)x"_s);
    writeObservationTable(document, data, settings, layout,
                          {data.AzimuthCount, {&data.AzimuthFrom, &data.AzimuthTo}, 0, data.AzimuthDeg,
                           data.AzimuthMin, data.AzimuthSec, data.AzimuthReduction, data.AzimuthResidualText,
                           data.AzimuthAdjustedText});
}

} // namespace

QString MeasuredAngleText(int degrees, int minutes, double seconds, int degreeWidth, int decimals, int secondsWidth)
{
    // The seconds' field width goes away with the blanks trimmed off it.
    (void)secondsWidth;
    AccuracyText t;
    addMeasuredAngleText(t, degrees, minutes, seconds, degreeWidth, decimals);
    return t.text();
}

void WriteAdjustedCoordinateTable(ReportDocument& document, const SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings, int count)
{
    const ReportLanguage lang = settings.language();
    heading(document, lang, settings.taskItem == 1 ? text::DesignCoordinatesHeading : text::AdjustedCoordinatesHeading,
            u"\\ql\\wpparflg96\\plain\\fs24\\b\\ul "_s);
    AddHeading(document, uR"x(\pard\plain\qc\wpparflg64\plain\fs24\b\par)x"_s);

    RtfTable table(ruledTableStyle(), -280, 10206);
    table.addHeaderRow({headerCell(lang, 931, u"rtl"_s, text::Number), headerCell(lang, 1580, u"rtl"_s, text::PointName),
                        headerCell(lang, 3958, u"brtl"_s, text::CoordinateSpaced),
                        headerCell(lang, 3739, u"brtl"_s, text::PositionError)});
    table.addHeaderRow({headerCell(lang, 931, u"brl"_s, text::NumberLower), headerCell(1580, u"brl"_s, QString()),
                        headerCell(lang, 1980, u"brtl"_s, text::North), headerCell(lang, 1978, u"brtl"_s, text::East),
                        headerCell(lang, 1243, u"brtl"_s, text::NorthError),
                        headerCell(lang, 1255, u"brtl"_s, text::EastError),
                        headerCell(lang, 1242, u"brtl"_s, text::PointError)});
    table.setDataCells(dataCells({931, 1580, 1980, 1978, 1243, 1255, 1242}));
    const int L = data.LengthDecimals;
    const auto& limits = data.Thongso1Current;
    table.begin(document);
    ByteRow row;
    AccuracyText t;
    const QString red = redMark();
    for (int i = 1; i <= count; ++i) {
        const double mp = itemAt(data.PointErrorP, i);
        row.clear();
        row.add(t.addInt(i).view());
        t.clear();
        addEscapedPadCut(t, name(data, i), 11, 16);
        row.add(t.view());
        for (const RealList* list : {&data.PointX, &data.PointY, &data.PointErrorX, &data.PointErrorY}) {
            t.clear();
            row.add(t.addFixed(itemAt(*list, i), L, 5).view());
        }
        t.clear();
        if (limits.Check && mp > limits.Mp)
            t.add(red);
        row.add(t.addFixed(mp, L, 5).view());
        t.clear();
        row.addTo(table);
    }
    table.finish(kTableEnd);
}

void WriteBaseStabilityByPosition(ReportDocument& document, const SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    stabilityTitle(document, lang);
    RtfTable table(ruledTableStyle(), -280, 8959);
    table.addHeaderRow({headerCell(lang, 910, u"rtl"_s, text::Number),
                        headerCell(lang, 1709, u"rtl"_s, text::PointNameCapital),
                        headerCell(lang, 3821, u"brtl"_s, text::AxisDeviation),
                        headerCell(lang, 2520, u"rtl"_s, text::ResultAnalysis)});
    table.addHeaderRow({headerCell(lang, 910, u"rl"_s, text::NumberLower), headerCell(1709, u"rl"_s, QString()),
                        headerCell(1260, u"rtl"_s, u"Dx(m)"_s), headerCell(1274, u"rtl"_s, u"Dy(m)"_s),
                        headerCell(1287, u"rtl"_s, u"Ds(m)"_s), headerCell(2520, u"rl"_s, QString())});
    table.setDataCells(dataCells({910, 1709, 1260, 1274, 1287, 2520}));
    stabilityRows(document, data, table, false);
}

void WriteBaseStabilityByDirection(ReportDocument& document, const SharedAdjustmentData& data,
                                   const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    stabilityTitle(document, lang);
    RtfTable table(ruledTableStyle(), -280, 10205);
    table.addHeaderRow({headerCell(lang, 742, u"rtl"_s, text::NumberTopVietnamese), headerCell(1579, u"rtl"_s, QString()),
                        headerCell(lang, 3313, u"brtl"_s, text::AxisDeviation),
                        headerCell(lang, 1392, u"rtl"_s, text::AngleOf),
                        headerCell(lang, 1289, u"rtl"_s, text::DeviationFor),
                        headerCell(lang, 1890, u"rtl"_s, text::Result)});
    table.addHeaderRow({headerCell(lang, 742, u"rl"_s, text::NumberBelow),
                        headerCell(lang, 1579, u"rl"_s, text::PointName), headerCell(1057, u"rtl"_s, u"Dx(m)"_s),
                        headerCell(1128, u"rtl"_s, u"Dy(m)"_s), headerCell(1128, u"rtl"_s, u"Ds(m)"_s),
                        headerCell(lang, 1392, u"rl"_s, text::DirectionA), headerCell(lang, 1289, u"rl"_s, text::Deviation),
                        headerCell(lang, 1890, u"rl"_s, text::Analysis)});
    table.addHeaderRow({headerCell(742, u"brl"_s, QString()), headerCell(1579, u"brl"_s, QString()),
                        headerCell(1057, u"brl"_s, QString()), headerCell(1128, u"brl"_s, QString()),
                        headerCell(1128, u"brl"_s, QString()), headerCell(lang, 1392, u"brl"_s, text::AOnly),
                        headerCell(lang, 1289, u"brl"_s, text::ADirection), headerCell(1890, u"brl"_s, QString())});
    table.setDataCells(dataCells({742, 1579, 1057, 1128, 1128, 1392, 1289, 1890}));
    stabilityRows(document, data, table, true);
}

void WriteReciprocalTable(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    heading(document, lang, text::ReciprocalHeading);
    document.Add(tableSpacerLine());

    const TableStyle style = ruledTableStyle();
    RtfTable table(style, -288, 10206);
    // "m" and the Greek alpha as a letter of its own: a symbol-font field shows
    // its fallback text ("a") in word processors that do not evaluate it.
    const QString malpha = rtfEscape(u"m\u03B1");
    table.addHeaderRow({headerCell(lang, 3200, u"brtl"_s, text::ReciprocalSide),
                        headerCell(lang, 1387, u"rtl"_s, text::Length), headerCell(1148, u"rtl"_s, u"ms"_s),
                        headerCell(1567, u"rtl"_s, u"ms/S"_s), headerCell(lang, 1834, u"rtl"_s, text::Azimuth),
                        headerCell(1071, u"rtl"_s, malpha)});
    TableCell start = headerCell(lang, 1591, u"brtl"_s, text::StartPointPadded);
    start.verticalAlign = u"\\clvertalt"_s;
    TableCell ratio = headerCell(1567, u"brl"_s, QString());
    ratio.paragraph = style.paragraph + u"\\b"_s;
    table.addHeaderRow({start, headerCell(lang, 1610, u"brtl"_s, text::EndPoint), headerCell(1387, u"brl"_s, u"(m)"_s),
                        headerCell(1148, u"brl"_s, u"(m)"_s), ratio, headerCell(lang, 1834, u"brl"_s, text::Dms34),
                        headerCell(lang, 1071, u"brl"_s, text::Seconds)});
    std::vector<TableCell> cells = dataCells({1591, 1610, 1387, 1148, 1567, 1834, 1071});
    for (TableCell& c : cells)
        c.verticalAlign = u"\\clvertalt"_s;
    cells[0].paragraph = QString(style.paragraph).replace(u"\\qc"_s, u"\\ql"_s);
    table.setDataCells(cells);
    table.begin(document);
    ByteRow row;
    AccuracyText t;
    for (int k = 1; k <= data.ReciprocalCount; ++k) {
        row.clear();
        t.clear();
        addEscapedName(t, itemAt(data.ReciprocalFromName, k));
        row.add(t.add(u' ', 7).view());
        t.clear();
        addEscapedName(t, itemAt(data.ReciprocalToName, k));
        row.add(t.add(u' ', 14).view());
        for (const NameList* texts : {&data.ReciprocalDistanceText, &data.ReciprocalMsText, &data.ReciprocalRatioText,
                                         &data.ReciprocalAzimuthText, &data.ReciprocalMaText})
            row.add(itemAt(*texts, k));
        row.addTo(table);
    }
    table.finish();
}

void WriteAccuracySummary(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    heading(document, lang, text::AccuracyHeading);
    // The first line starts a paragraph of its own, so the heading keeps
    // with it and not the whole summary with the page after it.
    for (int n = 1; n <= 7; ++n)
        document.Add((n == 1 ? u"\\pard"_s : QString()) + text::AccuracyLines[n - 1].in(lang)
                     + itemAt(data.AccuracySummaryText, n) + u"\\par"_s);
    WriteAdjustmentTests(document, data, settings);
}

void WriteAdjustmentTests(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings)
{
    const AdjustmentTestResult& t = data.AdjustmentTest;
    if (!t.evaluated)
        return;
    const ReportLanguage lang = settings.language();
    const QString red = t.passed ? QString() : redMark();
    document.Add(text::GlobalTestLine.in(lang) + red + u"Mo = "_s + F(t.m0, 0, 4) + (t.passed ? u" ≤ "_s : u" > "_s)
                 + F(t.m0Limit, 0, 4) + text::GlobalTestApriori.in(lang) + F(t.apriori, 0, 4)
                 + text::GlobalTestRedundancy.in(lang) + QString::number(t.redundancy)
                 + (t.passed ? text::GlobalTestPassed : text::GlobalTestFailed).in(lang) + u"\\par"_s);
    const QString count = t.flagged.empty() ? text::FlaggedNone.in(lang) : redMark() + QString::number(t.flagged.size());
    document.Add(text::FlaggedLine.in(lang) + F(t.residualLimit, 0, 2) + u"\\tab\\tab : "_s + count + u"\\par"_s);
    const int A = data.AngleDecimals, L = data.LengthDecimals;
    const auto names = [&](std::initializer_list<int> points) {
        QStringList list;
        for (int p : points)
            list << rtfEscape(name(data, p).trimmed());
        return list.join(u"-"_s);
    };
    for (const FlaggedObservation& f : t.flagged) {
        const int k = f.index;
        QString what;
        QString v;
        switch (f.kind) {
        case FlaggedObservation::Angle:
            what = text::FlaggedAngle.in(lang)
                   + names({itemAt(data.AngleLeft, k), itemAt(data.AngleMiddle, k), itemAt(data.AngleRight, k)});
            v = F(f.residual, 0, A) + u"\""_s;
            break;
        case FlaggedObservation::Distance:
            what = text::FlaggedDistance.in(lang) + names({itemAt(data.DistanceFrom, k), itemAt(data.DistanceTo, k)});
            v = F(f.residual, 0, L) + u" m"_s;
            break;
        case FlaggedObservation::Azimuth:
            what = text::FlaggedAzimuth.in(lang) + names({itemAt(data.AzimuthFrom, k), itemAt(data.AzimuthTo, k)});
            v = F(f.residual, 0, A) + u"\""_s;
            break;
        }
        document.Add(text::FlaggedItemLead.in(lang) + redMark() + what + u": v = "_s + v + u", w = "_s
                     + F(f.standardised, 0, 2) + u"\\par"_s);
    }
    if (t.failed())
        document.Add(u"\\sb120\\wpparflg64\\plain\\fs24\\b "_s + redMark() + text::FailedConclusion.in(lang) + u"\\par"_s);
}

void WriteAngleTable(ReportDocument& document, const SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    writeAngleTable(document, data, settings, kAngleTable);
}

void WriteAngleTableCorrected(ReportDocument& document, const SharedAdjustmentData& data,
                              const PlaneReportSettings& settings)
{
    writeAngleTable(document, data, settings, kAngleTableCorrected);
}

void WriteMeasuredDistanceTable(ReportDocument& document, const SharedAdjustmentData& data,
                                const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    heading(document, lang, text::DistanceTableHeading);
    document.Add(tableSpacerLine());
    RtfTable table(ruledTableStyle(), -284, 10433);
    table.addHeaderRow({headerCell(lang, 910, u"rtl"_s, text::Number), headerCell(lang, 3056, u"brtl"_s, text::DistanceName),
                        headerCell(lang, 1460, u"rtl"_s, text::MeasuredDistance),
                        headerCell(lang, 2347, u"brtl"_s, text::Corrections),
                        headerCell(lang, 1193, u"rtl"_s, text::Residual),
                        headerCell(lang, 1467, u"rtl"_s, text::AdjustedDistance)});
    table.addHeaderRow({headerCell(lang, 910, u"brl"_s, text::NumberLower),
                        headerCell(lang, 1517, u"brtl"_s, text::StartPoint),
                        headerCell(lang, 1541, u"brtl"_s, text::EndPoint), headerCell(1460, u"brl"_s, u"(m)"_s),
                        headerCell(1142, u"brtl"_s, u"Elip"_s),
                        headerCell(1205, u"brtl"_s, settings.projectionItem == 0 ? u"GAUSS"_s : u"UTM"_s),
                        headerCell(1193, u"brl"_s, u"(m)"_s), headerCell(1467, u"brl"_s, u"(m)"_s)});
    table.setDataCells(dataCells({910, 1517, 1541, 1460, 1142, 1205, 1193, 1467}));
    const int L = data.LengthDecimals;
    const auto& limits = data.Thongso1Current;
    table.begin(document);
    ByteRow row;
    AccuracyText t;
    const QString red = redMark(), none = u"  ----- "_s;
    for (int i = 1; i <= data.DistanceCount; ++i) {
        const double d = itemAt(data.DistanceGridValue, i);
        row.clear();
        t.clear();
        row.add(t.addInt(i).view());
        t.clear();
        addEscapedPadCut(t, name(data, itemAt(data.DistanceFrom, i)), 17, 16);
        row.add(t.view());
        t.clear();
        addEscapedPadCut(t, name(data, itemAt(data.DistanceTo, i)), 17, 16);
        row.add(t.view());
        t.clear();
        if (limits.Check && (d > limits.DsMax || d < limits.DsMin))
            t.add(red);
        row.add(t.addFixed(d, L, 10).view());
        t.clear();
        row.add(settings.distanceReductionItem == 2 ? QStringView(none)
                                                    : t.addFixed(itemAt(data.DistanceHeightCorrection, i), L, 8).view());
        t.clear();
        row.add(data.NoGridReduction == 1 ? QStringView(none) : t.addFixed(itemAt(data.DistanceGridCorrection, i), L, 8).view());
        row.add(itemAt(data.DistanceResidualText, i));
        row.add(itemAt(data.DistanceAdjustedText, i));
        row.addTo(table);
    }
    table.finish();
}

void WriteAzimuthTable(ReportDocument& document, const SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    writeAzimuthTable(document, data, settings, kAzimuthTable);
}

void WriteAzimuthTableCorrected(ReportDocument& document, const SharedAdjustmentData& data,
                                const PlaneReportSettings& settings)
{
    writeAzimuthTable(document, data, settings, kAzimuthTableCorrected);
}

void ReleasePreparedTexts(SharedAdjustmentData& data)
{
    data.PointErrorX.clear();
    data.PointErrorY.clear();
    data.PointErrorP.clear();
    for (NameList* list : {&data.StabilityDxText, &data.StabilityDyText, &data.StabilityDsText,
                           &data.StabilityVerdictText, &data.StabilityDirectionText, &data.StabilityDeviationText,
                           &data.ReciprocalFromName, &data.ReciprocalToName, &data.ReciprocalDistanceText,
                           &data.ReciprocalMsText, &data.ReciprocalRatioText, &data.ReciprocalAzimuthText,
                           &data.ReciprocalMaText, &data.AngleResidualText, &data.AngleAdjustedText,
                           &data.DistanceResidualText, &data.DistanceAdjustedText, &data.AzimuthResidualText,
                           &data.AzimuthAdjustedText})
        list->clear();
    data.StabilityConclusion.clear();
    for (QString& text : data.AccuracySummaryText)
        text.clear();
}

void ReleaseReportLists(SharedAdjustmentData& data)
{
    data.ClosureChecklist.clear();
    data.FixedAngleCheckLines.clear();
    data.RoundPointCheckLines.clear();
    data.TriangleRowNameA.clear();
    data.TriangleRowNameB.clear();
    data.TriangleRowNameC.clear();
    data.TriangleRowClosure.clear();
    data.ReciprocalCount = 0;
    data.TriangleRowCount = 0;
    data.FixedAngleCheckCount = 0;
    data.RoundPointCheckCount = 0;
}

ReportDocument BuildPlaneAdjustmentReport(const SharedAdjustmentData& data, const PlaneReportSettings& settings,
                                          int count)
{
    ReportDocument document;
    BuildPlaneAdjustmentReport(document, data, settings, count);
    return document;
}

void BuildPlaneAdjustmentReport(ReportDocument& document, const SharedAdjustmentData& data,
                                const PlaneReportSettings& settings, int count)
{
    const ReportLanguage lang = settings.language();
    WriteReportHeader(document);
    WriteAdjustmentTitle(document, lang);
    WriteProjectLine(document, lang, data.ProjectName);
    WriteNetworkParameters(document, data, settings);
    WriteKnownPointTable(document, data, settings);
    WriteAdjustedCoordinateTable(document, data, settings, count);
    if (settings.taskItem == 0 && settings.methodItem == 1 && settings.stabilityWanted) {
        if (settings.locatedByDirection)
            WriteBaseStabilityByDirection(document, data, settings);
        else
            WriteBaseStabilityByPosition(document, data, settings);
    }
    WriteReciprocalTable(document, data, settings);
    WriteAccuracySummary(document, data, settings);
    if (data.NotConvergedIterations > 0)
        document.Add(u"\\pard\\plain\\wpparflg64\\plain\\fs24 "_s + redMark() + text::NotConvergedLead.in(lang) +
                     QString::number(data.NotConvergedIterations) + text::NotConvergedTail.in(lang) + u"\\par"_s);
    if (data.AngleCount > 0) {
        if (settings.angleGridCorrectionItem == 1)
            WriteAngleTable(document, data, settings);
        else if (settings.angleGridCorrectionItem == 0)
            WriteAngleTableCorrected(document, data, settings);
    }
    if (data.DistanceCount > 0)
        WriteMeasuredDistanceTable(document, data, settings);
    if (data.AzimuthCount > 0 && data.OrientationAzimuthOnly == 0) {
        if (settings.angleGridCorrectionItem == 1)
            WriteAzimuthTable(document, data, settings);
        else if (settings.angleGridCorrectionItem == 0)
            WriteAzimuthTableCorrected(document, data, settings);
    }
    WriteTraverseClosureList(document, data, lang);
    WriteRoundPointClosureList(document, data, lang);
    WriteFixedAngleClosureList(document, data, lang);
    WriteTriangleClosureList(document, data, lang);
    WriteSignatureBlock(document, lang, data.ReportDate);
    CloseReport(document);
}

SaveOutcome WritePlaneAdjustmentReport(SharedAdjustmentData& data, const PlaneReportSettings& settings, int count,
                                       const platform::RunHost& window)
{
    // Written as it is made: a report of a big network is hundreds of
    // megabytes and is never held whole.
    const QString path = reportFileName(settings.documentPath, adjustmentReportSuffix());
    const SaveOutcome outcome = SaveReportDocument(
        [&](ReportDocument& document) { BuildPlaneAdjustmentReport(document, data, settings, count); }, path,
        SaveTexts::Adjustment, settings.caption, window);
    ReleasePreparedTexts(data);
    if (outcome.written()) {
        ReleaseReportLists(data);
        ShowReport(window, outcome.path);
    }
    return outcome;
}

} // namespace plane_engine::reports
