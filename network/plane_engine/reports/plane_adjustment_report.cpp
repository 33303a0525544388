#include "plane_adjustment_report.h"

#include "report_access.h"

namespace plane_engine::reports {

using namespace Qt::StringLiterals;

namespace {

// Unit headings: DMS(a, b) = (°, a blanks, ', b blanks, ") and SEC = (").
QString dms(int a, int b)
{
    return uR"x((\'B0)x"_s + QString(a, u' ') + u"'"_s + QString(b, u' ') + u"\")"_s;
}
QString sec() { return u"(\")"_s; }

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

QString name(const SharedAdjustmentData& data, int point) { return itemAt(data.PointName, point); }

const QString kTableEnd = uR"x(\cell\row}\tblend1\pard\plain\wpparflg64\plain\fs24\par)x"_s;
const QString kAngleTitlesLead = uR"x(\pard\plain\wpparflg64\plain\fs24\b\ul\par)x"_s;

void emptyTexts(plane_engine::NameList& list) { list.clear(); }

void angleTitles(ReportDocument& document, ReportLanguage lang)
{
    document.Add(kAngleTitlesLead);
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Table of Angles measurement and angles adjustment\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul B\u7843 ?ng tr\u7883 ? \u273 ?o, s\u7889 ? hi\u7879 ?u ch\u7881 ?nh v\'E0 tr\u7883 ? b\u236 ?nh sai g\'F3c\par)x"_s));
    document.Add(tableSpacerLine());
}

void azimuthTitles(ReportDocument& document, ReportLanguage lang)
{
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Table of Azimuthal measurement and azimuthal adjustment\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul B\u7843 ?ng tr\u7883 ? \u273 ?o, s\u7889 ? hi\u7879 ?u ch\u7881 ?nh v\'E0 tr\u7883 ? b\u236 ?nh sai g\'F3c ph\u432 ?\u417 ?ng v\u7883 ?\par)x"_s));
    document.Add(uR"x(\pard\plain\plain\fs24\b\ul\par)x"_s);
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

void stabilityRows(ReportDocument& document, SharedAdjustmentData& data, RtfTable& table, bool direction)
{
    for (int i = 1; i <= data.FixedCount; ++i) {
        QStringList row = {QString::number(i), rtfEscape(name(data, data.FigureNewCount + i)),
                           itemAt(data.StabilityDxText, i), itemAt(data.StabilityDyText, i),
                           itemAt(data.StabilityDsText, i)};
        if (direction)
            row << itemAt(data.StabilityDirectionText, i) << itemAt(data.StabilityDeviationText, i);
        row << itemAt(data.StabilityVerdictText, i);
        table.addRow(row);
    }
    document.Add(table.build());
    document.Add(data.StabilityConclusion);
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs16\b\par)x"_s);
    emptyTexts(data.StabilityDxText);
    emptyTexts(data.StabilityDyText);
    emptyTexts(data.StabilityDsText);
    emptyTexts(data.StabilityVerdictText);
    emptyTexts(data.StabilityDirectionText);
    emptyTexts(data.StabilityDeviationText);
    data.StabilityConclusion.clear();
}

void stabilityTitle(ReportDocument& document, ReportLanguage lang)
{
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Table of Result evaluate of stable control points\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul B\u7843 ?ng k\u7871 ?t qu\u7843 ? \u273 ?\'E1nh gi\'E1 \u273 ?\u7897 ? \u7893 ?n \u273 ?\u7883 ?nh c\u7911 ?a m\u7889 ?c c\u417 ? s\u7903 ?\par)x"_s));
    document.Add(tableSpacerLine());
}

} // namespace

QString MeasuredAngleText(int degrees, int minutes, double seconds, int degreeWidth, int decimals, int secondsWidth)
{
    QString text = I(degrees, degreeWidth);
    const QString m = QString::number(minutes);
    text += (minutes < 10 ? u" 0"_s : u" "_s) + m;
    const QString s = F(seconds, secondsWidth, decimals).trimmed();
    text += (seconds < secondsThreshold(decimals) ? u" 0"_s : u" "_s) + s;
    return text;
}

void WriteAdjustedCoordinateTable(ReportDocument& document, SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings, int count)
{
    const ReportLanguage lang = settings.language();
    if (settings.taskItem == 1)
        document.Add(pick(lang, uR"x(\ql\wpparflg96\plain\fs24\b\ul Table of design coordinate and position error\par)x"_s,
                          uR"x(\ql\wpparflg96\plain\fs24\b\ul B\u7843 ?ng t\u7885 ?a \u273 ?\u7897 ? v\'E0 sai s\u7889 ? v\u7883 ? tr\'ED \u273 ?i\u7875 ?m thi\u7871 ?t k\u7871 ?\par)x"_s));
    else
        document.Add(pick(lang, uR"x(\ql\wpparflg96\plain\fs24\b\ul Table of adjustment coordinate\par)x"_s,
                          uR"x(\ql\wpparflg96\plain\fs24\b\ul B\u7843 ?ng th\'E0nh qu\u7843 ? t\u7885 ?a \u273 ?\u7897 ? b\u236 ?nh sai\par)x"_s));
    document.Add(uR"x(\pard\plain\qc\wpparflg64\plain\fs24\b\par)x"_s);

    RtfTable table(ruledTableStyle(), -280, 10206);
    table.addHeaderRow({headerCell(lang, 931, u"rtl"_s, u"No."_s, uR"x(S\u7889 ?)x"_s),
                        headerCell(lang, 1580, u"rtl"_s, u"Point name"_s, uR"x(T\'EAn \u273 ?i\u7875 ?m)x"_s),
                        headerCell(lang, 3958, u"brtl"_s, u" Coordinate"_s, uR"x(T\u7885 ?a \u273 ?\u7897 ?)x"_s),
                        headerCell(lang, 3739, u"brtl"_s, u"Position Error"_s,
                                   uR"x(Sai s\u7889 ? v\u7883 ? tr\'ED \u273 ?i\u7875 ?m)x"_s)});
    table.addHeaderRow({headerCell(lang, 931, u"brl"_s, QString(), u"TT"_s), headerCell(1580, u"brl"_s, QString()),
                        headerCell(lang, 1980, u"brtl"_s, u"North(m)"_s, u"X(m)"_s),
                        headerCell(lang, 1978, u"brtl"_s, u"East(m)"_s, u"Y(m)"_s),
                        headerCell(lang, 1243, u"brtl"_s, u"N.err"_s, u"Mx(m)"_s),
                        headerCell(lang, 1255, u"brtl"_s, u"E.err"_s, u"My(m)"_s),
                        headerCell(lang, 1242, u"brtl"_s, u"P.err"_s, u"Mp(m)"_s)});
    table.setDataCells(dataCells({931, 1580, 1980, 1978, 1243, 1255, 1242}));
    const int L = data.LengthDecimals;
    const auto& limits = data.Thongso1Current;
    for (int i = 1; i <= count; ++i) {
        const double mp = itemAt(data.PointErrorP, i);
        QString mpText = F(mp, 5, L);
        if (limits.Check && mp > limits.Mp)
            mpText.prepend(redMark());
        table.addRow({QString::number(i), rtfEscape(padCut(name(data, i), 11, 16)), F(itemAt(data.PointX, i), 5, L),
                      F(itemAt(data.PointY, i), 5, L), F(itemAt(data.PointErrorX, i), 5, L),
                      F(itemAt(data.PointErrorY, i), 5, L), mpText});
    }
    document.Add(table.build(kTableEnd));
    data.PointErrorX.clear();
    data.PointErrorY.clear();
    data.PointErrorP.clear();
}

void WriteBaseStabilityByPosition(ReportDocument& document, SharedAdjustmentData& data,
                                  const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    stabilityTitle(document, lang);
    RtfTable table(ruledTableStyle(), -280, 8959);
    table.addHeaderRow({headerCell(lang, 910, u"rtl"_s, u"No."_s, uR"x(S\u7889 ?)x"_s),
                        headerCell(lang, 1709, u"rtl"_s, u"Point Name"_s, uR"x(T\'EAn \u273 ?i\u7875 ?m)x"_s),
                        headerCell(lang, 3821, u"brtl"_s, u"Dev. for axis"_s,
                                   uR"x(\u272 ?\u7897 ? l\u7879 ?ch theo tr\u7909 ?c)x"_s),
                        headerCell(lang, 2520, u"rtl"_s, u"Result analysis"_s,
                                   uR"x(K\u7871 ?t qu\u7843 ? ph\'E2n t\'EDch)x"_s)});
    table.addHeaderRow({headerCell(lang, 910, u"rl"_s, QString(), u"TT"_s), headerCell(1709, u"rl"_s, QString()),
                        headerCell(1260, u"rtl"_s, u"Dx(m)"_s), headerCell(1274, u"rtl"_s, u"Dy(m)"_s),
                        headerCell(1287, u"rtl"_s, u"Ds(m)"_s), headerCell(2520, u"rl"_s, QString())});
    table.setDataCells(dataCells({910, 1709, 1260, 1274, 1287, 2520}));
    stabilityRows(document, data, table, false);
}

void WriteBaseStabilityByDirection(ReportDocument& document, SharedAdjustmentData& data,
                                   const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    stabilityTitle(document, lang);
    RtfTable table(ruledTableStyle(), -280, 10205);
    table.addHeaderRow({headerCell(lang, 742, u"rtl"_s, QString(), uR"x(S\u7889 ?)x"_s),
                        headerCell(1579, u"rtl"_s, QString()),
                        headerCell(lang, 3313, u"brtl"_s, u"Dev. for axis"_s,
                                   uR"x(\u272 ?\u7897 ? l\u7879 ?ch theo tr\u7909 ?c)x"_s),
                        headerCell(lang, 1392, u"rtl"_s, u"Angle of"_s, uR"x(G\'F3c \u273 ?\u7883 ?nh)x"_s),
                        headerCell(lang, 1289, u"rtl"_s, u"De. for"_s, uR"x(\u272 ?\u7897 ? l\u7879 ?ch)x"_s),
                        headerCell(lang, 1890, u"rtl"_s, u"Result"_s, uR"x(K\u7871 ?t qu\u7843 ?)x"_s)});
    table.addHeaderRow({headerCell(lang, 742, u"rl"_s, u"No."_s, u"TT"_s),
                        headerCell(lang, 1579, u"rl"_s, u"Point name"_s, uR"x(T\'EAn \u273 ?i\u7875 ?m)x"_s),
                        headerCell(1057, u"rtl"_s, u"Dx(m)"_s), headerCell(1128, u"rtl"_s, u"Dy(m)"_s),
                        headerCell(1128, u"rtl"_s, u"Ds(m)"_s),
                        headerCell(lang, 1392, u"rl"_s, u"direction"_s, uR"x(h\u432 ?\u7899 ?ng (a))x"_s),
                        headerCell(lang, 1289, u"rl"_s, u"Dev."_s, u"theo"_s),
                        headerCell(lang, 1890, u"rl"_s, u"Analysis"_s, uR"x(ph\'E2n t\'EDch)x"_s)});
    table.addHeaderRow({headerCell(742, u"brl"_s, QString()), headerCell(1579, u"brl"_s, QString()),
                        headerCell(1057, u"brl"_s, QString()), headerCell(1128, u"brl"_s, QString()),
                        headerCell(1128, u"brl"_s, QString()),
                        headerCell(lang, 1392, u"brl"_s, u"(a)"_s, QString()),
                        headerCell(lang, 1289, u"brl"_s, u"(a)"_s, uR"x(h\u432 ?\u7899 ?ng(a))x"_s),
                        headerCell(1890, u"brl"_s, QString())});
    table.setDataCells(dataCells({742, 1579, 1057, 1128, 1128, 1392, 1289, 1890}));
    stabilityRows(document, data, table, true);
}

void WriteReciprocalTable(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Table of reciprocal position\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul B\u7843 ?ng t\u432 ?\u417 ?ng h\u7895 ? v\u7883 ? tr\'ED \u273 ?i\u7875 ?m\par)x"_s));
    document.Add(tableSpacerLine());

    const TableStyle style = ruledTableStyle();
    RtfTable table(style, -288, 10206);
    // "m" followed by the Greek alpha of the Symbol font, as a field.
    const QString malpha = uR"x(m{\field{\*\fldinst SYMBOL 97 \\f "Symbol" \\s 13}{\fldrslt a}})x"_s;
    table.addHeaderRow({headerCell(lang, 3200, u"brtl"_s, u"Name"_s, uR"x(C\u7841 ?nh t\u432 ?\u417 ?ng h\u7895 ?)x"_s),
                        headerCell(lang, 1387, u"rtl"_s, u"Distance"_s, uR"x(Chi\u7873 ?u d\'E0i)x"_s),
                        headerCell(1148, u"rtl"_s, u"ms"_s), headerCell(1567, u"rtl"_s, u"ms/S"_s),
                        headerCell(lang, 1834, u"rtl"_s, u"Azimuth"_s, uR"x(Ph\u432 ?\u417 ?ng v\u7883 ?)x"_s),
                        headerCell(1071, u"rtl"_s, malpha)});
    TableCell start = headerCell(lang, 1591, u"brtl"_s, u"Start point"_s, uR"x(\u272 ?i\u7875 ?m \u273 ?\u7847 ?u  )x"_s);
    start.verticalAlign = u"\\clvertalt"_s;
    TableCell ratio = headerCell(1567, u"brl"_s, QString());
    ratio.paragraph = style.paragraph + u"\\b"_s;
    table.addHeaderRow({start,
                        headerCell(lang, 1610, u"brtl"_s, u"End point"_s, uR"x(\u272 ?i\u7875 ?m cu\u7889 ?i)x"_s),
                        headerCell(1387, u"brl"_s, u"(m)"_s), headerCell(1148, u"brl"_s, u"(m)"_s), ratio,
                        headerCell(1834, u"brl"_s, dms(3, 4)), headerCell(1071, u"brl"_s, sec())});
    std::vector<TableCell> cells = dataCells({1591, 1610, 1387, 1148, 1567, 1834, 1071});
    for (TableCell& c : cells)
        c.verticalAlign = u"\\clvertalt"_s;
    cells[0].paragraph = QString(style.paragraph).replace(u"\\qc"_s, u"\\ql"_s);
    table.setDataCells(cells);
    for (int k = 1; k <= data.ReciprocalCount; ++k) {
        table.addRow({rtfEscape(itemAt(data.ReciprocalFromName, k)) + QString(7, u' '),
                      rtfEscape(itemAt(data.ReciprocalToName, k)) + QString(14, u' '),
                      itemAt(data.ReciprocalDistanceText, k), itemAt(data.ReciprocalMsText, k),
                      itemAt(data.ReciprocalRatioText, k), itemAt(data.ReciprocalAzimuthText, k),
                      itemAt(data.ReciprocalMaText, k)});
    }
    document.Add(table.build());
    emptyTexts(data.ReciprocalFromName);
    emptyTexts(data.ReciprocalToName);
    emptyTexts(data.ReciprocalDistanceText);
    emptyTexts(data.ReciprocalMsText);
    emptyTexts(data.ReciprocalRatioText);
    emptyTexts(data.ReciprocalAzimuthText);
    emptyTexts(data.ReciprocalMaText);
}

void WriteAccuracySummary(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Results of assessment accuracy\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul K\u7871 ?t qu\u7843 ? \u273 ?\'E1nh gi\'E1 \u273 ?\u7897 ? ch\'EDnh x\'E1c l\u432 ?\u7899 ?i\par)x"_s));
    static const QString english[7] = {
        uR"x(\sb120\wpparflg64\plain\fs24 1. Root mean square weighting unit error\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 2. Root mean square position error max\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 3. Root mean square position error min\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 4. Error covariant precision ratio max\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 5. Error covariant precision ratio min\tab\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 6. Root mean square error azimuth max\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 7. Root mean square error azimuth min\tab : )x"_s};
    static const QString vietnamese[7] = {
        uR"x(\sb120\wpparflg64\plain\fs24 1. Sai s\u7889 ? trung ph\u432 ?\u417 ?ng tr\u7885 ?ng  s\u7889 ? \u273 ?\u417 ?n v\u7883 ?\tab\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 2. Sai s\u7889 ? trung ph\u432 ?\u417 ?ng v\u7883 ? tr\'ED \u272 ?i\u7875 ?m y\u7871 ?u nh\u7845 ?t\tab\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 3. Sai s\u7889 ? trung ph\u432 ?\u417 ?ng v\u7883 ? tr\'ED \u272 ?i\u7875 ?m nh\u7887 ? nh\u7845 ?t\tab\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 4. Sai s\u7889 ? trung ph\u432 ?\u417 ?ng t\u432 ?\u417 ?ng \u273 ?\u7889 ?i C\u7841 ?nh y\u7871 ?u nh\u7845 ?t\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 5. Sai s\u7889 ? trung ph\u432 ?\u417 ?ng t\u432 ?\u417 ?ng \u273 ?\u7889 ?i C\u7841 ?nh nh\u7887 ? nh\u7845 ?t\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 6. Sai s\u7889 ? trung ph\u432 ?\u417 ?ng Ph\u432 ?\u417 ?ng v\u7883 ? y\u7871 ?u nh\u7845 ?t\tab\tab : )x"_s,
        uR"x(\wpparflg64\plain\fs24 7. Sai s\u7889 ? trung ph\u432 ?\u417 ?ng Ph\u432 ?\u417 ?ng v\u7883 ? nh\u7887 ? nh\u7845 ?t\tab\tab : )x"_s};
    for (int n = 1; n <= 7; ++n)
        document.Add(pick(lang, english[n - 1], vietnamese[n - 1]) + itemAt(data.AccuracySummaryText, n) + u"\\par"_s);
    for (QString& text : data.AccuracySummaryText)
        text.clear();
}

void WriteAngleTable(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    angleTitles(document, lang);
    RtfTable table(ruledTableStyle(), -284, 10433);
    table.addHeaderRow({headerCell(lang, 907, u"rtl"_s, u"No."_s, uR"x(S\u7889 ?)x"_s),
                        headerCell(lang, 4704, u"brtl"_s, u"Angle Notation"_s, uR"x(T\'EAn \u273 ?\u7881 ?nh g\'F3c)x"_s),
                        headerCell(lang, 1805, u"rtl"_s, u"Mea. Angle"_s, uR"x(G\'F3c \u273 ?o)x"_s),
                        headerCell(lang, 1148, u"rtl"_s, u"Resi."_s, u"SHC"_s),
                        headerCell(lang, 1820, u"rtl"_s, u"Adj. Angle"_s, uR"x(G\'F3c sau BS)x"_s)});
    table.addHeaderRow({headerCell(lang, 907, u"brl"_s, QString(), u"TT"_s),
                        headerCell(lang, 1568, u"brtl"_s, u"Left point"_s, uR"x(\u272 ?\u7881 ?nh tr\'E1i)x"_s),
                        headerCell(lang, 1555, u"brtl"_s, u"Mid. point"_s, uR"x(\u272 ?\u7881 ?nh gi\u7919 ?a)x"_s),
                        headerCell(lang, 1582, u"brtl"_s, u"Right point"_s, uR"x(\u272 ?\u7881 ?nh ph\u7843 ?i)x"_s),
                        headerCell(1805, u"brl"_s, dms(3, 4)), headerCell(1148, u"brl"_s, sec()),
                        headerCell(1820, u"brl"_s, dms(3, 4))});
    table.setDataCells(dataCells({907, 1568, 1555, 1582, 1805, 1148, 1820}));
    for (int i = 1; i <= data.AngleCount; ++i) {
        table.addRow({QString::number(i), rtfEscape(padCut(name(data, itemAt(data.AngleLeft, i)), 16, 16)),
                      rtfEscape(padCut(name(data, itemAt(data.AngleMiddle, i)), 16, 16)),
                      rtfEscape(padCut(name(data, itemAt(data.AngleRight, i)), 16, 16)),
                      MeasuredAngleText(itemAt(data.AngleDeg, i), itemAt(data.AngleMin, i), itemAt(data.AngleSec, i),
                                        4, data.AngleDecimals),
                      itemAt(data.AngleResidualText, i), itemAt(data.AngleAdjustedText, i)});
    }
    document.Add(table.build());
    emptyTexts(data.AngleResidualText);
    emptyTexts(data.AngleAdjustedText);
}

void WriteAngleTableCorrected(ReportDocument& document, SharedAdjustmentData& data,
                              const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    angleTitles(document, lang);
    RtfTable table(lightTableStyle(), -284, 10656);
    table.addHeaderRow({headerCell(lang, 793, u"rtl"_s, u"No."_s, uR"x(S\u7889 ? )x"_s),
                        headerCell(lang, 4452, u"brtl"_s, u"Angle Notation"_s, uR"x(T\'EAn \u273 ?\u7881 ?nh g\'F3c )x"_s),
                        headerCell(lang, 1728, u"rtl"_s, u"Mea. Angle"_s, uR"x(G\'F3c \u273 ?o )x"_s),
                        headerCell(lang, 905, u"rtl"_s, u"Corr"_s, u"SCC"_s),
                        headerCell(lang, 1037, u"tl"_s, u"Resi."_s, u"SHC "_s),
                        headerCell(lang, 1738, u"rtl"_s, u"Adj. Angle"_s, uR"x(G\'F3c sau BS)x"_s)});
    table.addHeaderRow({headerCell(lang, 793, u"rl"_s, QString(), u"TT "_s),
                        headerCell(lang, 1484, u"rl"_s, u"Left point"_s, uR"x(\u272 ?\u7881 ?nh tr\'E1i)x"_s),
                        headerCell(lang, 1484, u"brtl"_s, u"Mid. point"_s, uR"x(\u272 ?\u7881 ?nh gi\u7919 ?a)x"_s),
                        headerCell(lang, 1484, u"brtl"_s, u"Right point"_s, uR"x(\u272 ?\u7881 ?nh ph\u7843 ?i )x"_s),
                        headerCell(1728, u"rl"_s, dms(3, 4) + u" "_s),
                        headerCell(lang, 905, u"rl"_s, u"Elip"_s, u"mp(\")"_s),
                        headerCell(1037, u"rl"_s, sec() + u" "_s), headerCell(1738, u"rl"_s, dms(3, 4))});
    table.setDataCells(dataCells({793, 1484, 1484, 1484, 1728, 905, 1037, 1738}));
    const bool corrected = gridCorrectionShown(data, settings);
    for (int i = 1; i <= data.AngleCount; ++i) {
        table.addRow({QString::number(i), rtfEscape(padCut(name(data, itemAt(data.AngleLeft, i)), 16, 16)),
                      rtfEscape(padCut(name(data, itemAt(data.AngleMiddle, i)), 16, 16)),
                      rtfEscape(padCut(name(data, itemAt(data.AngleRight, i)), 16, 16)),
                      MeasuredAngleText(itemAt(data.AngleDeg, i), itemAt(data.AngleMin, i), itemAt(data.AngleSec, i),
                                        3, 2, 6),
                      corrected ? F(itemAt(data.AngleReduction, i), 6, 2) : u"  ---  "_s,
                      itemAt(data.AngleResidualText, i), itemAt(data.AngleAdjustedText, i)});
    }
    document.Add(table.build());
    emptyTexts(data.AngleResidualText);
    emptyTexts(data.AngleAdjustedText);
}

void WriteMeasuredDistanceTable(ReportDocument& document, SharedAdjustmentData& data,
                                const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Table of distance measurement and distance adjustment\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul B\u7843 ?ng tr\u7883 ? \u273 ?o, s\u7889 ? hi\u7879 ?u ch\u7881 ?nh v\'E0 tr\u7883 ? b\u236 ?nh sai c\u7841 ?nh\par)x"_s));
    document.Add(tableSpacerLine());
    RtfTable table(ruledTableStyle(), -284, 10433);
    table.addHeaderRow({headerCell(lang, 910, u"rtl"_s, u"No."_s, uR"x(S\u7889 ?)x"_s),
                        headerCell(lang, 3056, u"brtl"_s, u"Name"_s, uR"x(T\'EAn \u273 ?\u7881 ?nh c\u7841 ?nh)x"_s),
                        headerCell(lang, 1460, u"rtl"_s, u"Mea. Dist"_s, uR"x(C\u7841 ?nh \u273 ?o)x"_s),
                        headerCell(lang, 2347, u"brtl"_s, u"De. Values"_s, uR"x(S\u7889 ? c\u7843 ?i ch\'EDnh)x"_s),
                        headerCell(lang, 1193, u"rtl"_s, u"Resi."_s, u"SHC"_s),
                        headerCell(lang, 1467, u"rtl"_s, u"Adj. Dist"_s, uR"x(C\u7841 ?nh BS)x"_s)});
    table.addHeaderRow({headerCell(lang, 910, u"brl"_s, QString(), u"TT"_s),
                        headerCell(lang, 1517, u"brtl"_s, u"Start point"_s, uR"x(\u272 ?i\u7875 ?m \u273 ?\u7847 ?u)x"_s),
                        headerCell(lang, 1541, u"brtl"_s, u"End point"_s, uR"x(\u272 ?i\u7875 ?m cu\u7889 ?i)x"_s),
                        headerCell(1460, u"brl"_s, u"(m)"_s), headerCell(1142, u"brtl"_s, u"Elip"_s),
                        headerCell(1205, u"brtl"_s, settings.projectionItem == 0 ? u"GAUSS"_s : u"UTM"_s),
                        headerCell(1193, u"brl"_s, u"(m)"_s), headerCell(1467, u"brl"_s, u"(m)"_s)});
    table.setDataCells(dataCells({910, 1517, 1541, 1460, 1142, 1205, 1193, 1467}));
    const int L = data.LengthDecimals;
    const auto& limits = data.Thongso1Current;
    for (int i = 1; i <= data.DistanceCount; ++i) {
        const double d = itemAt(data.DistanceGridValue, i);
        QString measured = F(d, 10, L);
        if (limits.Check && (d > limits.DsMax || d < limits.DsMin))
            measured.prepend(redMark());
        table.addRow({QString::number(i), rtfEscape(padCut(name(data, itemAt(data.DistanceFrom, i)), 17, 16)),
                      rtfEscape(padCut(name(data, itemAt(data.DistanceTo, i)), 17, 16)), measured,
                      settings.distanceReductionItem == 2 ? u"  ----- "_s
                                                          : F(itemAt(data.DistanceHeightCorrection, i), 8, L),
                      data.NoGridReduction == 1 ? u"  ----- "_s : F(itemAt(data.DistanceGridCorrection, i), 8, L),
                      itemAt(data.DistanceResidualText, i), itemAt(data.DistanceAdjustedText, i)});
    }
    document.Add(table.build());
    emptyTexts(data.DistanceResidualText);
    emptyTexts(data.DistanceAdjustedText);
}

void WriteAzimuthTable(ReportDocument& document, SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    azimuthTitles(document, lang);
    RtfTable table(ruledTableStyle(), -280, 9639);
    table.addHeaderRow({headerCell(lang, 890, u"rtl"_s, u"No."_s, uR"x(S\u7889 ?)x"_s),
                        headerCell(lang, 3485, u"brtl"_s, u"Name"_s, uR"x(T\'EAn \u273 ?\u7881 ?nh ph\u432 ?\u417 ?ng v\u7883 ?)x"_s),
                        headerCell(lang, 1980, u"rtl"_s, u"Mea. Value"_s, uR"x(G\'F3c PV \u273 ?o)x"_s),
                        headerCell(lang, 1301, u"rtl"_s, u"Resi."_s, u"SHC"_s),
                        headerCell(lang, 1984, u"rtl"_s, u"Adj. Value"_s, uR"x(G\'F3c PV BS)x"_s)});
    table.addHeaderRow({headerCell(lang, 890, u"brl"_s, QString(), u"TT"_s),
                        headerCell(lang, 1747, u"brtl"_s, u"Start point"_s, uR"x(\u272 ?i\u7875 ?m \u273 ?\u7847 ?u)x"_s),
                        headerCell(lang, 1740, u"brtl"_s, u"End point"_s, uR"x(\u272 ?i\u7875 ?m cu\u7889 ?i)x"_s),
                        headerCell(1980, u"brl"_s, dms(4, 4)), headerCell(1301, u"brl"_s, sec()),
                        headerCell(1984, u"brl"_s, dms(4, 5))});
    table.setDataCells(dataCells({890, 1747, 1740, 1980, 1301, 1984}));
    for (int i = 1; i <= data.AzimuthCount; ++i) {
        table.addRow({QString::number(i), rtfEscape(name(data, itemAt(data.AzimuthFrom, i))),
                      rtfEscape(name(data, itemAt(data.AzimuthTo, i))),
                      MeasuredAngleText(itemAt(data.AzimuthDeg, i), itemAt(data.AzimuthMin, i),
                                        itemAt(data.AzimuthSec, i), 5, data.AngleDecimals),
                      itemAt(data.AzimuthResidualText, i), itemAt(data.AzimuthAdjustedText, i)});
    }
    document.Add(table.build());
    emptyTexts(data.AzimuthResidualText);
    emptyTexts(data.AzimuthAdjustedText);
}

void WriteAzimuthTableCorrected(ReportDocument& document, SharedAdjustmentData& data,
                                const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    azimuthTitles(document, lang);
    RtfTable table(lightTableStyle(), -284, 9648);
    table.addHeaderRow({headerCell(lang, 845, u"rtl"_s, u"No."_s, uR"x(S\u7889 ? )x"_s),
                        headerCell(lang, 3170, u"brtl"_s, u"Name"_s, uR"x(T\'EAn \u273 ?\u7881 ?nh ph\u432 ?\u417 ?ng v\u7883 ? )x"_s),
                        headerCell(lang, 1764, u"rtl"_s, u"Mea. Value"_s, uR"x(PV \u273 ?o )x"_s),
                        headerCell(lang, 1003, u"rtl"_s, u"Corr"_s, u"SCC"_s),
                        headerCell(lang, 1154, u"tl"_s, u"Resi."_s, u"SHC "_s),
                        headerCell(lang, 1714, u"rtl"_s, u"Adj. Value"_s, u"PV BS"_s)});
    table.addHeaderRow({headerCell(lang, 845, u"rl"_s, QString(), u"TT "_s),
                        headerCell(lang, 1585, u"rl"_s, u"Start point"_s, uR"x(\u272 ?i\u7875 ?m \u273 ?\u7847 ?u)x"_s),
                        headerCell(lang, 1585, u"brtl"_s, u"End point"_s, uR"x(\u272 ?i\u7875 ?m cu\u7889 ?i)x"_s),
                        headerCell(1764, u"rl"_s, dms(4, 4) + u" "_s),
                        headerCell(lang, 1003, u"rl"_s, u"Elip"_s, u"mp(\")"_s),
                        headerCell(1154, u"rl"_s, sec() + u" "_s), headerCell(1714, u"rl"_s, dms(4, 5))});
    table.setDataCells(dataCells({845, 1585, 1585, 1764, 1003, 1154, 1714}));
    const bool corrected = gridCorrectionShown(data, settings);
    for (int i = 1; i <= data.AzimuthCount; ++i) {
        table.addRow({QString::number(i), rtfEscape(name(data, itemAt(data.AzimuthFrom, i))),
                      rtfEscape(name(data, itemAt(data.AzimuthTo, i))),
                      MeasuredAngleText(itemAt(data.AzimuthDeg, i), itemAt(data.AzimuthMin, i),
                                        itemAt(data.AzimuthSec, i), 5, data.AngleDecimals),
                      corrected ? F(itemAt(data.AzimuthReduction, i), 7, data.AngleDecimals) : u"  ---  "_s,
                      itemAt(data.AzimuthResidualText, i), itemAt(data.AzimuthAdjustedText, i)});
    }
    document.Add(table.build());
    emptyTexts(data.AzimuthResidualText);
    emptyTexts(data.AzimuthAdjustedText);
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

ReportDocument BuildPlaneAdjustmentReport(SharedAdjustmentData& data, const PlaneReportSettings& settings, int count)
{
    const ReportLanguage lang = settings.language();
    ReportDocument document;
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
    return document;
}

SaveOutcome WritePlaneAdjustmentReport(SharedAdjustmentData& data, const PlaneReportSettings& settings, int count)
{
    const ReportDocument document = BuildPlaneAdjustmentReport(data, settings, count);
    const QString path = reportFileName(settings.documentPath, adjustmentReportSuffix());
    const SaveOutcome outcome = SaveReportDocument(document, path, SaveTexts::Adjustment, settings.caption);
    if (outcome.written()) {
        ReleaseReportLists(data);
        OpenPlaneReportTab(outcome.path);
    }
    return outcome;
}

} // namespace plane_engine::reports
