/*
 * Builds the polar coordinate report as RTF text and saves it. WritePolarReport asks
 * PolarReportDocument for the whole document, which starts with CoordinateReportHeader and goes on
 * with one table of alternating point and leg rows. The header leaves RTF groups open that the
 * document closes after the table, so the two must change together. The finished bytes get one
 * last text replacement before they are written, and a platform::Failure on the way ends in the
 * same message.
 */
#include "coordinates/polar_report.h"

#include "coordinates/traverse.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/report/rtf_escape.h"

#include <QRegularExpression>

namespace coordinates {

using platform::report::ReportDocument;
using platform::report::RtfTable;
using platform::report::TableCell;
using platform::report::TableStyle;

namespace {

const QString kWriteFailed = QStringLiteral("Có lỗi trong việc ghi kết quả, có thể Microsoft Word đang mở, không thể ghi đè được");

// Header and data paragraphs differ only in their last word, wpparflg64 against wpparflg96.
const QString kHeaderParagraph = QStringLiteral(R"(\pard\intbl\itap1\li0\fi0\ri0\sb0\sa0\qc\wpparflg64)");
const QString kDataParagraph = QStringLiteral(R"(\pard\intbl\itap1\li0\fi0\ri0\sb0\sa0\qc\wpparflg96)");

// The text is stored as given, so a caller may put RTF words in it, as the angle headings do, and
// must escape free text itself.
TableCell cell(int width, const QString& borders, const QString& text, const QString& paragraph, bool header)
{
    TableCell c;
    c.width = width;
    c.borders = borders;
    c.text = text;
    c.paragraph = paragraph;
    c.verticalAlign = header ? QStringLiteral("\\clvertalc") : QStringLiteral("\\clvertalt");
    return c;
}

// Coordinates, heights and lengths are all shown with three decimals.
QString num(double x) { return platform::formatFixed(x, 3, 4); }

} // namespace

QString polarAngleText(int d, int m, int s)
{
    // The carries must run from seconds up to degrees, since each can trigger the next: 359, 59,
    // 60 becomes 359, 60, 0, then 360, 0, 0 and finally 0, 0, 0. Each step subtracts once, which
    // is enough for seconds below 120 and minutes below 119.
    if (s >= 60) {
        s -= 60;
        ++m;
    }
    if (m > 59) {
        m -= 60;
        ++d;
    }
    if (d > 359)
        d -= 360;
    return platform::formatInt(d, 3) + u' ' + QString::number(m).rightJustified(2, u'0') + u' '
         + QString::number(s).rightJustified(2, u'0');
}

void CoordinateReportHeader(ReportDocument& doc)
{
    doc.Add(QStringLiteral(R"({\rtf1\ansi\deff0\uc1\ansicpg1252\deftab720)")
            + QStringLiteral(R"({\fonttbl{\f0\fnil\fcharset1 Times New Roman;}{\f1\fnil\fcharset163 Times New Roman;}{\f2\fnil\fcharset238 Times New Roman;}{\f3\fnil\fcharset1 Arial;}{\f4\fnil\fcharset2 Wingdings;}{\f5\fnil\fcharset2 Symbol;}{\f6\fnil\fcharset1 Calibri;}})")
            + platform::report::colourTable()
            + QStringLiteral(R"(\wpprheadfoot1\paperw11907\paperh16839\margl1276\margr567\margt1134\margb1134\headery720\footery720\pgbrdrhead\pgbrdrfoot\pgbrdropt32\endnhere\sectdefaultcl)")
            + QStringLiteral(R"({\*\generator WPTools_6.060;})") + QStringLiteral(R"({\info{\*\operator Brelko})"));
    doc.Add(QStringLiteral(R"(  }{\stylesheet)"));
    const char* const styles[] = {
        R"({\s1\li0\fi0\ri0\sb0\sa0\ql\vertalt\f3\fs24 Normal;})",
        R"({\s2\li0\fi0\ri0\sb240\sa60\qj\vertalt\f3\fs28\b\i heading 2;})",
        R"({\s3\li0\fi0\ri0\sb240\sa60\qj\vertalt\f3\fs24\b heading 3;})",
        R"({\s4\li0\fi0\ri0\sb240\sa60\qj\vertalt\f6\fs28\b heading 4;})",
        R"({\s5\li0\fi0\ri0\sb240\sa60\qj\vertalt\f3\fs24\b\i heading 5;})",
        R"({\s6\li0\fi0\ri0\sb240\sa60\qj\vertalt\f6\fs24 heading 7;})",
        R"({\s7\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs22 Default Paragraph Font;})",
        R"({\s8\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs28\b\i\sbasedon7 Heading 2 Char;})",
        R"({\s9\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs24\b\sbasedon7 Heading 3 Char;})",
        R"({\s10\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs28\b\sbasedon7 Heading 4 Char;})",
        R"({\s11\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs24\b\i\sbasedon7 Heading 5 Char;})",
        R"({\s12\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs24\sbasedon7 Heading 7 Char;})",
        R"({\s13\li0\fi0\ri0\sb0\sa0\ql\vertalt\f3\fs24\snext13 header;})",
        R"({\s14\li0\fi0\ri0\sb0\sa0\ql\vertalt\f3\fs24\sbasedon7 Header Char;})",
        R"({\s15\li0\fi0\ri0\sb0\sa0\ql\vertalt\f3\fs24\snext15 footer;})",
        R"({\s16\li0\fi0\ri0\sb0\sa0\ql\vertalt\f3\fs24 Footer Char;}})",
    };
    // The order matters: the last style carries a second closing brace, which ends the stylesheet
    // group. A new style has to go before it.
    for (const char* s : styles)
        doc.Add(QString::fromLatin1(s));
    // This group and the one opened by the heading below stay open, as does the outer \rtf1 group.
    // Whoever calls this function has to close all three after its own content.
    doc.Add(QStringLiteral(R"({\pard\plain\wpparflg64\plain\fs24\par)"));
    platform::report::AddHeading(doc, QStringLiteral(R"({\sa200\sl276\slmult1\qc\wpparflg64\plain\fs26\b )") + QStringLiteral("BẢNG KẾT QUẢ TỌA ĐỘ CỰC")
            + QStringLiteral(R"(\par)"));
}

ReportDocument PolarReportDocument(const PolarRun& run)
{
    ReportDocument doc;
    CoordinateReportHeader(doc);
    const bool h = run.heights;
    // The layout with heights has one more column and takes 12 pt type; the other takes 13 pt (\fs
    // counts half points).
    const QString font = h ? QStringLiteral(R"(\clshdnil\plain\fs24)") : QStringLiteral(R"(\clshdnil\plain\fs26)");
    const QString hp = kHeaderParagraph + font, dp = kDataParagraph + font;
    TableStyle style;
    style.rowWords = QStringLiteral(R"(\trgaph108\trpaddfl3\trpaddl108\trpaddfr3\trpaddr108)")
                   + QStringLiteral(R"(\trbrdrl\brdrs\brdrw10\trbrdrr\brdrs\brdrw10\trbrdrt\brdrs\brdrw10\trbrdrb\brdrs\brdrw10\trbrdrv\brdrs\brdrw10\trbrdrh\brdrs\brdrw10)")
                   + QStringLiteral(R"(\trftsWidth3\trwWidth)");
    style.borderWidth = 10;
    style.verticalAlign = QStringLiteral("\\clvertalt");
    style.paragraph = dp;
    // \f0 goes back to the first font after the Greek letter. Of the two spaces, the first only
    // ends the control word and the second is printed.
    const QString alpha = QStringLiteral("α\\f0  (° ' \")");
    const QString beta = QStringLiteral("β\\f0  (° ' \")");
    RtfTable table(style, h ? -720 : -108, h ? 10890 : 9934, QStringLiteral("\\tblstart1{"));
    std::vector<int> widths;
    if (h) {
        // Two header rows act as one: "rtl" above "brl" leaves out the edge between them, so "Số"
        // and "TT" read as a single cell. The "Tọa độ" cell spans X and Y, and its width must stay
        // their sum: 3240 = 1620 + 1620.
        table.addHeaderRow({cell(811, "rtl", QStringLiteral("Số"), hp, true), cell(1260, "rtl", QStringLiteral("Tên"), hp, true),
                            cell(3240, "brtl", QStringLiteral("Tọa độ"), hp, true), cell(1323, "rtl", QStringLiteral("Độ cao"), hp, true),
                            cell(1467, "rtl", QStringLiteral("Phương vị"), hp, true), cell(1323, "rtl", QStringLiteral("Chiều dài"), hp, true),
                            cell(1467, "rtl", QStringLiteral("Góc kẹp"), hp, true)});
        // These are the widths of the data columns. They have to match the second header row, and
        // their number the texts in each row added below.
        widths = {811, 1260, 1620, 1620, 1323, 1467, 1323, 1467};
        table.addHeaderRow({cell(811, "brl", QStringLiteral("TT"), dp, true), cell(1260, "brl", QStringLiteral("điểm"), dp, true),
                            cell(1620, "brtl", QStringLiteral("X(m)"), dp, true), cell(1620, "brtl", QStringLiteral("Y(m)"), dp, true),
                            cell(1323, "brl", QStringLiteral("H(m)"), dp, true), cell(1467, "brl", alpha, dp, true),
                            cell(1323, "brl", QStringLiteral("S (m)"), dp, true), cell(1467, "brl", beta, dp, true)});
    } else {
        // The same scheme without the height column; here "Tọa độ" is 3319 = 1709 + 1610.
        table.addHeaderRow({cell(811, "rtl", QStringLiteral("Số"), hp, true), cell(1356, "rtl", QStringLiteral("Tên"), hp, true),
                            cell(3319, "brtl", QStringLiteral("Tọa độ"), hp, true), cell(1539, "rtl", QStringLiteral("Phương vị"), hp, true),
                            cell(1442, "rtl", QStringLiteral("Chiều dài"), hp, true), cell(1469, "rtl", QStringLiteral("Góc kẹp"), hp, true)});
        widths = {811, 1356, 1709, 1610, 1539, 1442, 1469};
        table.addHeaderRow({cell(811, "brl", QStringLiteral("TT"), dp, true), cell(1356, "brl", QStringLiteral("điểm"), dp, true),
                            cell(1709, "brtl", QStringLiteral("X(m)"), dp, true), cell(1610, "brtl", QStringLiteral("Y(m)"), dp, true),
                            cell(1539, "brl", alpha, dp, true), cell(1442, "brl", QStringLiteral("S (m)"), dp, true),
                            cell(1469, "brl", beta, dp, true)});
    }
    // One set of empty cells serves as the pattern for the data rows; addRow then needs only the
    // texts.
    std::vector<TableCell> data;
    for (int w : widths)
        data.push_back(cell(w, "brtl", QString(), dp, false));
    table.setDataCells(data);
    const auto angle = [](const PolarAngle& a) { return polarAngleText(a.d, a.m, a.s); };
    // Fills a point's row and leaves the azimuth and length cells blank, as those belong to the
    // leg rows. The name is free text and has to be escaped, or a brace or backslash in it would
    // break the RTF.
    const auto pointRow = [&](int i, const QString& included) {
        QStringList row{QString::number(i), platform::report::rtfEscape(run.name[i]), num(run.X[i]), num(run.Y[i])};
        if (h)
            row << num(run.H[i]);
        row << QString() << QString() << included;
        table.addRow(row);
    };
    // Points count from 1. Each pass writes a point and the leg after it, so three points give
    // five rows: point, leg, point, leg, point. The included angle starts at the second point,
    // since the first has no leg before it.
    for (int i = 1; i < run.n; ++i) {
        pointRow(i, i >= 2 ? angle(run.B[i]) : QString());
        QStringList leg{QString(), QString(), QString(), QString()};
        if (h)
            leg << QString();
        leg << angle(run.A[i]) << num(run.S[i]) << QString();
        table.addRow(leg);
    }
    // The last point has neither a leg after it nor an included angle. A run of one point gets
    // just this row, an empty run none.
    if (run.n >= 1)
        pointRow(run.n, QString());
    // The brace after \row closes the group that "\tblstart1{" opened for the table.
    doc.Add(table.build(QStringLiteral(R"(\cell\row}\tblend1\pard\plain\sa200\sl276\slmult1\tx0\qc\wpparflg96\plain\fs26\b\tab  \par)")));
    // Closes the heading's group, the paragraph group before it and the \rtf1 group, all left open
    // by CoordinateReportHeader.
    doc.Add(QStringLiteral("}}}"));
    return doc;
}

void WritePolarReport(const PolarRun& run, const QString& fileName)
{
    // Building the document is inside the try as well, so a platform::Failure raised there reaches
    // the user with the same message as a failed write.
    try {
        const ReportDocument doc = PolarReportDocument(run);
        // The fallback of a letter's escape as "\'3f" ("\u7842\'3f" for Ả):
        // the same "?" to every reader, and readers that take a bare "?" for
        // the start of a word to skip no longer lose the letters after it.
        static const QRegularExpression spaced(QStringLiteral(R"(\\u(-?[0-9]+) \?)"));
        const QByteArray bytes = QString::fromLatin1(doc.toBytes()).replace(spaced, QStringLiteral("\\u\\1\\'3f")).toLatin1();
        QString error;
        if (!platform::writeFileAtomically(fileName, bytes, &error))
            throw platform::Failure(kWriteFailed);
    } catch (const platform::Failure&) {
        throw platform::Failure(kWriteFailed);
    }
}

} // namespace coordinates
