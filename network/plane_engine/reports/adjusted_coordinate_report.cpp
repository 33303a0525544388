#include "adjusted_coordinate_report.h"

#include "network/plane_engine/reports/plane_report_texts.h"
#include "report_access.h"
#include "report_cells.h"

namespace plane_engine::reports {

using namespace Qt::StringLiterals;

namespace {

const QString kAuthor = u"Brelko"_s;
const QString kCompany = u"Brelko"_s;

TableStyle sheetStyle()
{
    TableStyle s;
    s.rowWords = uR"x(\trgaph108\trpaddfl3\trpaddl108\trpaddfr3\trpaddr108\trbrdrl\brdrs\brdrw5\trbrdrr\brdrs\brdrw5\trbrdrt\brdrs\brdrw5\trbrdrb\brdrs\brdrw5\trbrdrv\brdrs\brdrw5\trbrdrh\brdrs\brdrw5\trftsWidth3\trwWidth)x"_s;
    s.borderWidth = 5;
    s.verticalAlign = u"\\clvertalc"_s;
    s.paragraph = uR"x(\pard\intbl\li0\fi0\ri0\sb0\sa0\qc\wpparflg64\clshdnil\plain\fs26)x"_s;
    s.headerRowHeight = u"\\trrh284"_s;
    s.dataRowHeight = u"\\trrh369"_s;
    return s;
}

TableCell sheetCell(ReportLanguage lang, int width, const ReportText& text, const QString& merge = QString(),
                    const QString& paragraph = QString())
{
    TableCell c = headerCell(lang, width, u"brtl"_s, text);
    c.merge = merge;
    c.paragraph = paragraph;
    return c;
}

} // namespace

ReportDocument BuildAdjustedCoordinateReport(const plane_engine::SharedAdjustmentData& data, ReportLanguage lang)
{
    ReportDocument document;
    BuildAdjustedCoordinateReport(document, data, lang);
    return document;
}

void BuildAdjustedCoordinateReport(ReportDocument& document, const plane_engine::SharedAdjustmentData& data,
                                   ReportLanguage lang)
{
    document.Add(uR"x({\rtf1\ansi\deff0\uc1\ansicpg1252\deftab720)x"_s
                 + uR"x({\fonttbl{\f0\fnil\fcharset1 Times New Roman;}{\f1\fnil\fcharset238 Times New Roman;}{\f2\fnil\fcharset163 Times New Roman;}{\f3\fnil\fcharset2 Wingdings;}{\f4\fnil\fcharset2 Symbol;}{\f5\fnil\fcharset1 Calibri;}})x"_s
                 + colourTable()
                 + uR"x(\wpprheadfoot1\paperw11907\paperh16840\margl1701\margr1134\margt1134\margb1134\headery720\footery720\pgbrdrhead\pgbrdrfoot\pgbrdropt32\ftnbj\sftnbj\sftnrstcont\nocolbal\sftnnar\saftnnar\fet0\endnhere\sectdefaultcl)x"_s
                 + uR"x({\*\generator WPTools_7.000-PRM;})x"_s + uR"x({\info{\*\author )x"_s + kAuthor + u"}"_s);
    document.Add(uR"x({\*\operator )x"_s + kAuthor + u"}"_s);
    document.Add(uR"x({\*\company )x"_s + kCompany + u"}"_s);
    document.Add(uR"x(}{\stylesheet)x"_s);
    document.Add(uR"x({\s1\li0\fi0\ri0\sb0\sa160\sl259\slmult1\ql\vertalt\f5\fs22 Normal;})x"_s);
    document.Add(uR"x({\s2\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs26 Default Paragraph Font;}})x"_s);
    // The title and the system line under it keep with the table's head.
    AddHeading(document, uR"x({\sa120\sl259\slmult1\qc\wpparflg64\plain\fs26\b )x"_s + text::SheetTitle.in(lang) + u"\\par"_s);
    document.Add(uR"x(\sa240\wpparflg64\plain\fs26 )x"_s + text::SheetSystem.in(lang) + u"\\par"_s);

    const TableStyle style = sheetStyle();
    const QString bare = uR"x(\pard\intbl\li0\fi0\ri0\sb0\sa0\qc\wpparflg64\clshdnil)x"_s;
    RtfTable table(style, -108, 9062, u"\\pard\\tblstart1{"_s);
    const ReportText none{u"", u""};
    table.addHeaderRow({sheetCell(lang, 766, text::SheetNumber, u"\\clvmgf"_s),
                        sheetCell(lang, 1839, text::PointName, u"\\clvmgf"_s), sheetCell(lang, 3494, text::Coordinate),
                        sheetCell(lang, 1546, text::Elevation), sheetCell(lang, 1417, text::Note, u"\\clvmgf"_s)});
    table.addHeaderRow({sheetCell(lang, 766, none, u"\\clvmrg"_s, bare), sheetCell(lang, 1839, none, u"\\clvmrg"_s, bare),
                        sheetCell(lang, 1777, text::North), sheetCell(lang, 1717, text::East),
                        sheetCell(lang, 1546, text::Metres, u"\\clvmgf"_s),
                        sheetCell(lang, 1417, none, u"\\clvmrg"_s, style.paragraph + u"\\b"_s)});
    table.setDataCells({dataCell(766), dataCell(1839), dataCell(1777), dataCell(1717), dataCell(1546), dataCell(1417)});
    table.begin(document);
    ByteRow row;
    AccuracyText t;
    for (int i = 1; i <= data.PointCount; ++i) {
        const double h = itemAt(data.PointH, i);
        row.clear();
        t.clear();
        row.add(t.addInt(i).view());
        t.clear();
        addEscapedName(t, itemAt(data.PointName, i));
        row.add(t.view());
        t.clear();
        row.add(t.addFixed(itemAt(data.PointX, i), 3, 4).view());
        t.clear();
        row.add(t.addFixed(itemAt(data.PointY, i), 3, 4).view());
        t.clear();
        row.add(h == 0.0 ? QStringView() : t.addFixed(h, 3, 4).view());
        row.add(QStringView());
        row.addTo(table);
    }
    table.finish(uR"x(\cell\row}\tblend1\pard\plain\sl259\slmult1\qc\wpparflg64\plain\fs24\par)x"_s);
    document.Add(uR"x(\pard\tblstart1{\trowd\trleft-108\trftsWidth3\trwWidth9062\clftsWidth3\clwWidth9046\clvertalt\cellx8938\pard\intbl\li0\fi0\ri0\sb0\sa0\sl259\slmult1\qc\wpparflg64\pard\intbl\plain\sl259\slmult1\qc\wpparflg64\plain\fs24\par)x"_s);
    document.Add(uR"x(\pard\intbl\plain\sl259\slmult1\qc\wpparflg64)x"_s);
    document.Add(uR"x(\cell\row}\tblend1\pard\plain\par)x"_s);
    document.Add(u"}}"_s);
}

SaveOutcome WriteAdjustedCoordinateReport(const plane_engine::SharedAdjustmentData& data,
                                          const PlaneReportSettings& settings, const QString& fileName,
                                          const platform::RunHost& window)
{
    const QString shown = CurrentReportPath;
    // Written as it is made, as the adjustment report is.
    const SaveOutcome outcome = SaveReportDocument(
        [&](ReportDocument& document) { BuildAdjustedCoordinateReport(document, data, settings.language()); },
        fileName, SaveTexts::Adjustment, settings.caption, window);
    CurrentReportPath = shown;
    return outcome;
}

} // namespace plane_engine::reports
