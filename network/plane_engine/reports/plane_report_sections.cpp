#include "plane_report_sections.h"

#include "report_access.h"

#include <cmath>
#include <type_traits>

namespace plane_engine::reports {

using namespace Qt::StringLiterals;

namespace {

// The closure text of a triangle row: kept as the checks prepared it, or
// formed here from the value: F(7, AngleDecimals), red beyond KhTg.
template <class T>
QString triangleClosureText(const T& value, const SharedAdjustmentData& data)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else {
        QString text = F(double(value), 7, data.AngleDecimals);
        if (data.Thongso1Current.Check && std::abs(double(value)) > data.Thongso1Current.KhTg)
            text.prepend(redMark());
        return text;
    }
}

} // namespace

void WriteAdjustmentTitle(ReportDocument& document, ReportLanguage language)
{
    document.Add(pick(language, uR"x(\qc\wpparflg64\plain\fs24\b ADJUSTMENT RESULT OF HORIZONAL NETWORK\par)x"_s,
                      uR"x(\qc\wpparflg64\plain\fs24\b TH\'C0NH QU\u7842 ? T\'CDNH TO\'C1N B\u204 ?NH SAI L\u431 ?\u7898 ?I M\u7862 ?T B\u7856 ?NG\par)x"_s));
}

void WriteClosureTitle(ReportDocument& document, ReportLanguage language)
{
    document.Add(pick(language, uR"x(\qc\wpparflg64\plain\fs24\b RESULT ON HORIZONTAL MISCLOSURE\par)x"_s,
                      uR"x(\qc\wpparflg64\plain\fs24\b K\u7870 ?T QU\u7842 ? KI\u7874 ?M TRA KH\'C9P L\u431 ?\u7898 ?I M\u7862 ?T B\u7856 ?NG\par)x"_s));
}

void WriteProjectLine(ReportDocument& document, ReportLanguage language, const QString& projectName)
{
    const QString name = rtfEscape(trimProjectName(projectName));
    document.Add(pick(language, uR"x(\wpparflg64\plain\fs24\b\ul Project: )x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul T\'EAn c\'F4ng tr\u236 ?nh:)x"_s)
                 + name + u"\\par"_s);
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\par)x"_s);
}

void WriteSignatureBlock(ReportDocument& document, ReportLanguage language, const QString& reportDate)
{
    document.Add(u"\\plain\\fs22 "_s + QString(56, u'_') + u"\\par"_s);
    document.Add(uR"x(\pard\plain\plain\fs22\par)x"_s);
    QString date = uR"x(\li2551\fi425\plain\fs22)x"_s + QString(19, u' ') + u"\\fs24"_s + QString(9, u' ');
    if (language == ReportLanguage::English) {
        date += u"Date:"_s + QString(9, u' ') + rtfEscape(reportDate);
    } else {
        date += uR"x(Ng\'E0y )x"_s + rtfEscape(reportDate.mid(0, 2)) + uR"x( Th\'E1ng )x"_s
                + rtfEscape(reportDate.mid(3, 2)) + uR"x( N\u259 ?m )x"_s + rtfEscape(reportDate.mid(6, 4));
    }
    document.Add(date + u"\\par"_s);
    if (language == ReportLanguage::English) {
        document.Add(uR"x(\li0\fi0\plain\fs24 Measured by    : \par)x"_s);
        document.Add(uR"x(\plain\fs24 Calculated by  : \par)x"_s);
        document.Add(uR"x(\plain\fs24 Checked by     : \par)x"_s);
        document.Add(uR"x(\plain\fs24 Results were calculated by software BRELKO 2019\par)x"_s);
    } else {
        document.Add(uR"x(\li0\fi0\plain\fs24 Ng\u432 ?\u7901 ?i \u273 ?o \u273 ?\u7841 ?c   : \par)x"_s);
        document.Add(uR"x(\plain\fs24 Ng\u432 ?\u7901 ?i t\'EDnh to\'E1n: \par)x"_s);
        document.Add(uR"x(\plain\fs24 Ng\u432 ?\u7901 ?i ki\u7875 ?m tra : \par)x"_s);
        document.Add(uR"x(\plain\fs24 K\u7871 ?t qu\u7843 ? \u273 ?\u432 ?\u7907 ?c t\'EDnh to\'E1n b\u7857 ?ng ph\u7847 ?n m\u7873 ?m BRELKO 2019\par)x"_s);
    }
}

void WriteNetworkParameters(ReportDocument& document, const SharedAdjustmentData& data,
                            const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    auto item = [&](const QString& english, const QString& vietnamese, const QString& value) {
        document.Add(pick(lang, english, vietnamese) + value + u"\\par"_s);
    };
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Parameter of Control network\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul Ch\u7881 ? ti\'EAu k\u7929 ? thu\u7853 ?t l\u432 ?\u7899 ?i\par)x"_s));
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\b\ul\par)x"_s);
    item(uR"x(\wpparflg64\plain\fs24 Number of control points\tab\tab : )x"_s,
         uR"x(\wpparflg64\plain\fs24 S\u7889 ? l\u432 ?\u7907 ?ng \u273 ?i\u7875 ?m g\u7889 ?c\tab\tab\tab : )x"_s,
         QString::number(data.FixedCount));
    item(uR"x(\plain\fs24 Number of new points\tab\tab\tab : )x"_s,
         uR"x(\wpparflg64\plain\fs24 S\u7889 ? l\u432 ?\u7907 ?ng \u273 ?i\u7875 ?m m\u7899 ?i l\u7853 ?p\tab\tab : )x"_s,
         QString::number(data.FigureNewCount));
    item(uR"x(\plain\fs24 Number of measurable angle\tab\tab : )x"_s,
         uR"x(\wpparflg64\plain\fs24 S\u7889 ? l\u432 ?\u7907 ?ng g\'F3c \u273 ?o\tab\tab\tab : )x"_s,
         QString::number(data.AngleCount));
    item(uR"x(\plain\fs24 Number of measurable distance\tab : )x"_s,
         uR"x(\wpparflg64\plain\fs24 S\u7889 ? l\u432 ?\u7907 ?ng c\u7841 ?nh \u273 ?o \tab\tab\tab : )x"_s,
         QString::number(data.DistanceCount));
    item(uR"x(\plain\fs24 Number of measurable azimuth\tab : )x"_s,
         uR"x(\wpparflg64\plain\fs24 S\u7889 ? ph\u432 ?\u417 ?ng v\u7883 ? \u273 ?o \tab\tab\tab : )x"_s,
         QString::number(data.AzimuthCount));
    item(uR"x(\plain\fs24 RMSE of angle\tab\tab\tab : )x"_s,
         uR"x(\wpparflg64\plain\fs24 Sai s\u7889 ? trung ph\u432 ?\u417 ?ng \u273 ?o g\'F3c\tab\tab : )x"_s,
         F(data.AngleError, 2, 2));
    item(uR"x(\plain\fs24 RMSE of distance\tab\tab\tab : )x"_s,
         uR"x(\wpparflg64\plain\fs24 Sai s\u7889 ? trung ph\u432 ?\u417 ?ng \u273 ?o c\u7841 ?nh\tab\tab : )x"_s,
         F(10 * data.DistanceErrorA, 1, 0) + u"+"_s + F(10 * data.DistanceErrorB, 1, 0) + u"ppm(mm)"_s);
    if (data.AzimuthCount > 0)
        item(uR"x(\plain\fs24 RMSE of azimuth\tab\tab\tab : )x"_s,
             uR"x(\wpparflg64\plain\fs24 Sai s\u7889 ? trung ph\u432 ?\u417 ?ng \u273 ?o ph\u432 ?\u417 ?ng v\u7883 ?: )x"_s,
             F(data.AzimuthError, 2, 2));
    if (settings.distanceReductionItem == 0 || settings.distanceReductionItem == 1)
        item(uR"x(\plain\fs24 Height of datum\tab\tab\tab : )x"_s,
             uR"x(\wpparflg64\plain\fs24\u272 ?\u7897 ? cao m\u7863 ?t chi\u7871 ?u\tab\tab\tab : )x"_s,
             F(data.ReductionHeight, 1, 0) + u"(m)"_s);
    if (settings.projectionItem >= 0 && settings.projectionItem <= 2) {
        QString value;
        if (settings.projectionItem == 0)
            value = pick(lang, u"Coordinate system HN-72 (GAUSS) K = 1.000"_s,
                         uR"x(H\u7879 ? t\u7885 ?a \u273 ?\u7897 ? HN-72 (GAUSS) K = 1.000)x"_s);
        else if (settings.projectionItem == 1)
            value = pick(lang, u"Coordinate system VN-2000 (UTM zone 3 deg) K = "_s,
                         uR"x(H\u7879 ? t\u7885 ?a \u273 ?\u7897 ? VN-2000 (UTM m\'FAi chi\u7871 ?u 3\'B0) K = )x"_s)
                    + F(data.GridScaleFactor, 4, 4);
        else
            value = pick(lang, u"Coordinate system VN-2000 (UTM zone 6 deg) K = "_s,
                         uR"x(H\u7879 ? t\u7885 ?a \u273 ?\u7897 ? VN-2000 (UTM m\'FAi chi\u7871 ?u 6\'B0) K = )x"_s)
                    + F(data.GridScaleFactor, 4, 4);
        item(u"\\plain\\fs24 "_s, u"\\wpparflg64\\plain\\fs24 "_s, value);
    }
    document.Add(uR"x(\pard\plain\wpparflg64\plain\fs24\par)x"_s);
}

void WriteKnownPointTable(ReportDocument& document, const SharedAdjustmentData& data,
                          const PlaneReportSettings& settings)
{
    const ReportLanguage lang = settings.language();
    document.Add(pick(lang, uR"x(\wpparflg64\plain\fs24\b\ul Control points list\par)x"_s,
                      uR"x(\wpparflg64\plain\fs24\b\ul S\u7889 ? li\u7879 ?u t\u7885 ?a \u273 ?\u7897 ? kh\u7903 ?i t\'EDnh\par)x"_s));
    document.Add(uR"x(\pard\plain\qc\wpparflg64\plain\fs24\par)x"_s);

    const bool oneWithAzimuth = data.FixedCount == 1 && data.AzimuthCount == 1;
    if (data.FixedCount <= 1 && !oneWithAzimuth)
        return;
    const int rows = oneWithAzimuth ? 1 : data.FixedCount;

    RtfTable table(listTableStyle(), 0, 8533, u"\\pard\\tblstart1{"_s);
    table.addHeaderRow({headerCell(lang, 811, u"rtl"_s, u"No."_s, uR"x(S\u7889 ?)x"_s),
                        headerCell(lang, 1891, u"rtl"_s, u"Point name"_s, uR"x(T\'EAn \u273 ?i\u7875 ?m)x"_s),
                        headerCell(lang, 3691, u"btl"_s, u"Coordinate"_s, uR"x(T\u7885 ?a \u273 ?\u7897 ?)x"_s),
                        headerCell(lang, 2143, u"rtl"_s, u"Remark"_s, uR"x(Ghi ch\'FA)x"_s)});
    table.addHeaderRow({headerCell(lang, 811, u"brl"_s, QString(), u"TT"_s),
                        headerCell(1891, u"brl"_s, QString()),
                        headerCell(lang, 1891, u"btl"_s, u"North(m)"_s, u"X(m)"_s),
                        headerCell(lang, 1800, u"btl"_s, u"East(m)"_s, u"Y(m)"_s),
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
        + pick(lang, u"Original azimuth  "_s, uR"x(Ph\u432 ?\u417 ?ng v\u7883 ? g\u7889 ?c  )x"_s)
        + rtfEscape(data.OrientationAzimuthText);
    document.Add(table.build(orientation + end));
}

namespace {

void writeListHead(ReportDocument& document, ReportLanguage lang, const QString& opening, const QString& english,
                   const QString& vietnamese, const QString& second)
{
    document.Add(opening);
    document.Add(pick(lang, english, vietnamese));
    document.Add(second);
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
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Closing tranvese checklist:\par)x"_s,
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Ki\u7875 ?m tra sai s\u7889 ? kh\'E9p tuy\u7871 ?n:\par)x"_s,
                  uR"x(\pard\plain\fi1134\wpparflg64\plain\fs24\ul\par)x"_s);
    for (const QString& line : data.ClosureChecklist)
        document.Add(line);
}

void WriteTriangleClosureList(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage lang)
{
    if (data.TriangleRowCount <= 0)
        return;
    writeListHead(document, lang, uR"x(\pard\plain\plain\fs24\b\par)x"_s,
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Closing triangulation checklist:\par)x"_s,
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Ki\u7875 ?m tra sai s\u7889 ? kh\'E9p tam gi\'E1c:\par)x"_s,
                  uR"x(\pard\plain\plain\fs24\par)x"_s);
    const QString blanks(8, u' ');
    for (int k = 1; k <= data.TriangleRowCount; ++k) {
        document.Add(u"\\pard\\plain\\plain\\fs24 "_s + QString::number(k)
                     + pick(lang, u". Triangulation:"_s, uR"x(. Tam gi\'E1c:)x"_s) + u"\t"_s
                     + rtfEscape(itemAt(data.TriangleRowNameA, k)) + blanks + u"\t"_s
                     + rtfEscape(itemAt(data.TriangleRowNameB, k)) + blanks + u"\t"_s
                     + rtfEscape(itemAt(data.TriangleRowNameC, k)) + blanks + u"\t"_s + u"Wg = "_s
                     + triangleClosureText(itemAt(data.TriangleRowClosure, k), data) + u"\"\\par"_s);
    }
}

void WriteFixedAngleClosureList(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage lang)
{
    if (data.FixedAngleCheckCount <= 0)
        return;
    writeListHead(document, lang, uR"x(\pard\plain\plain\fs24\b\par)x"_s,
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Conts angle checklist:\par)x"_s,
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Ki\u7875 ?m tra sai s\u7889 ? kh\'E9p g\'F3c c\u7889 ? \u273 ?\u7883 ?nh:\par)x"_s,
                  uR"x(\pard\plain\plain\fs24\par)x"_s);
    writeLines(document, data.FixedAngleCheckLines, data.FixedAngleCheckCount);
}

void WriteRoundPointClosureList(ReportDocument& document, const SharedAdjustmentData& data, ReportLanguage lang)
{
    if (data.RoundPointCheckCount <= 0)
        return;
    writeListHead(document, lang, uR"x(\pard\plain\plain\fs24\par)x"_s,
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Round point closing checklist:\par)x"_s,
                  uR"x(\ql\wpparflg64\plain\fs24\b\ul Ki\u7875 ?m tra sai s\u7889 ? kh\'E9p v\u242 ?ng:\par)x"_s,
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

SaveOutcome WritePlaneClosureReport(SharedAdjustmentData& data, const PlaneReportSettings& settings)
{
    const ReportDocument document = BuildPlaneClosureReport(data, settings);
    const QString path = reportFileName(settings.documentPath, closureReportSuffix());
    const SaveOutcome outcome = SaveReportDocument(document, path, SaveTexts::Closure, settings.caption);
    if (outcome.written() && settings.checkOnlyRun)
        OpenPlaneReportTab(outcome.path);
    return outcome;
}

} // namespace plane_engine::reports
