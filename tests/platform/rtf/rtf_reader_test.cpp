// The reader against RTF in the form the report writers emit and in the form
// a word processor (LibreOffice Writer) writes.

#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "rtf_test_helpers.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextImageFormat>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace platform::rtf;
using namespace rtf_test;

namespace {

QTextDocument* load(const QString& name, QTextDocument* doc)
{
    const ReadResult r = readRtf(fixtureBytes(name), doc);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return doc;
}

} // namespace

TEST(RtfReader, PlaneReportKeepsTitlesTableCellsLettersAndNumbers)
{
    QTextDocument doc;
    load("plane_report.rtf", &doc);

    const QStringList paras = bodyParagraphs(doc);
    ASSERT_TRUE(paras.contains(QStringLiteral("THÀNH QUẢ TÍNH TOÁN BÌNH SAI LƯỚI MẶT BẰNG")))
        << paras.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(paras.contains(QStringLiteral("Tên công trình:Cầu Rồng {A}")));
    EXPECT_TRUE(paras.contains(QStringLiteral("Kết quả được tính toán bằng phần mềm BRELKO 2019")));
    EXPECT_TRUE(paras.contains(QStringLiteral("Người đo đạc   : ")));
    // the date line keeps its blanks (the first after each control word is its delimiter)
    EXPECT_TRUE(paras.contains(QString(26, QLatin1Char(' ')) + QStringLiteral("Ngày 05 Tháng 09 Năm 2024")));
    for (const QString& p : paras) {
        EXPECT_FALSE(p.contains(QLatin1String("Normal"))) << "style sheet text leaked";
        EXPECT_FALSE(p.contains(QLatin1String("WPTools"))) << "generator text leaked";
        EXPECT_FALSE(p.contains(QLatin1Char('?'))) << "unicode fallback leaked: " << p.toStdString();
    }

    bool found = false;
    const QTextCharFormat title = formatOf(doc, QStringLiteral("THÀNH QUẢ"), &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 12.0);
    EXPECT_EQ(doc.find(QStringLiteral("THÀNH QUẢ")).block().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    const QTextCharFormat project = formatOf(doc, QStringLiteral("Cầu Rồng"));
    EXPECT_EQ(project.underlineStyle(), QTextCharFormat::SingleUnderline);

    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 1u);
    QTextTable* t = ts[0];
    ASSERT_EQ(t->rows(), 5);
    ASSERT_EQ(t->columns(), 5);
    EXPECT_EQ(t->format().headerRowCount(), 2);
    // heading: STT and the name merged down, the coordinate group across X and Y
    EXPECT_EQ(cellText(t, 0, 0), QStringLiteral("STT"));
    EXPECT_EQ(t->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(cellText(t, 0, 1), QStringLiteral("Tên điểm"));
    EXPECT_EQ(t->cellAt(0, 1).rowSpan(), 2);
    EXPECT_EQ(cellText(t, 0, 2), QStringLiteral("Tọa độ"));
    EXPECT_EQ(t->cellAt(0, 2).columnSpan(), 2);
    EXPECT_EQ(cellText(t, 0, 4), QStringLiteral("Sai số m₀"));
    EXPECT_EQ(t->cellAt(0, 4).rowSpan(), 2);
    EXPECT_EQ(cellText(t, 1, 2), QStringLiteral("X (m)"));
    EXPECT_EQ(cellText(t, 1, 3), QStringLiteral("Y (m)"));

    const char* expected[3][5] = {{"1", "Mốc ĐC-01", "2345678.123", "567890.456", "0.012"},
                                  {"2", "GPS-02", "2345700.000", "567901.250", "0.015"},
                                  {"3", "Đỉnh 3", "2345712.987", "567999.001", "0.009"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(cellText(t, r + 2, c), QString::fromUtf8(expected[r][c])) << r << "," << c;
    }
    // the value beyond its limit is red (colour 1 of the report's table)
    EXPECT_EQ(formatOf(doc, QStringLiteral("0.015")).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(formatOf(doc, QStringLiteral("0.012")).foreground().color(), QColor(255, 0, 0));
    // cells are ruled on every side, centred vertically
    const QTextTableCellFormat cf = t->cellAt(3, 1).format().toTableCellFormat();
    EXPECT_NEAR(cf.leftBorder(), twipsToUnits(10), 1e-9);
    EXPECT_EQ(cf.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(cf.verticalAlignment(), QTextCharFormat::AlignMiddle);
    // column widths follow the \cellx edges
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 5);
    EXPECT_NEAR(widths[0].rawValue(), twipsToUnits(900), 1e-9);
    EXPECT_NEAR(widths[2].rawValue(), twipsToUnits(2500), 1e-9);

    const PageSetup page = pageSetupOf(&doc);
    EXPECT_EQ(page.paperWidth, 11907);
    EXPECT_EQ(page.paperHeight, 16839);
    EXPECT_EQ(page.marginLeft, 1276);
    EXPECT_EQ(page.marginRight, 567);
    EXPECT_EQ(page.marginTop, 1134);
    EXPECT_FALSE(page.landscape());
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
}

TEST(RtfReader, LandscapeReportCodePageBytesFieldsScriptsPicturesAndPages)
{
    QTextDocument doc;
    load("landscape_report.rtf", &doc);
    const PageSetup page = pageSetupOf(&doc);
    EXPECT_TRUE(page.landscape());
    EXPECT_EQ(page.paperWidth, 16839);
    EXPECT_EQ(page.marginBottom, 992);

    const QStringList paras = bodyParagraphs(doc);
    ASSERT_GE(paras.size(), 5);
    // windows-1258 bytes with combining tone marks come out composed
    EXPECT_EQ(paras[0], QStringLiteral("Đồng bằng Hà Nội"));
    // the SYMBOL field shows its Greek letter; ” and ° come from the code page
    EXPECT_EQ(paras[1], QStringLiteral("Phương vị α = 45° 07' 03.25”; m0 = 1.5 cm2"));
    EXPECT_EQ(formatOf(doc, QStringLiteral("0 = ")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(paras[2], QStringLiteral("xanh nghiêng đậm\t12.345") + QChar(0x2028) + QStringLiteral("dòng 2"));
    EXPECT_EQ(formatOf(doc, QStringLiteral("xanh")).foreground().color(), QColor(0, 0, 255));
    const QTextCharFormat all = formatOf(doc, QStringLiteral("đậm"));
    EXPECT_TRUE(all.fontItalic());
    EXPECT_EQ(all.fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(doc, QStringLiteral("nghiêng")).fontItalic());

    // the picture: 600 x 450 twips, its PNG bytes kept
    QTextBlock pictureBlock = doc.findBlockByNumber(3);
    bool image = false;
    for (auto it = pictureBlock.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat()) {
            image = true;
            EXPECT_NEAR(f.toImageFormat().width(), 40.0, 1e-9);
            EXPECT_NEAR(f.toImageFormat().height(), 30.0, 1e-9);
            EXPECT_TRUE(f.property(kImageBytesProperty).toByteArray().startsWith("\x89PNG"));
        }
    }
    EXPECT_TRUE(image);
    EXPECT_EQ(paras[4], QStringLiteral("Trang 2"));
    EXPECT_EQ(doc.pageCount(), 2);
}

TEST(RtfReader, LibreOfficeDocumentOpensWithTextTablesAndRuns)
{
    QTextDocument doc;
    load("libreoffice_writer.rtf", &doc);
    const QString all = doc.toPlainText();
    EXPECT_TRUE(all.contains(QStringLiteral("Kết quả đo cao"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Đoạn văn có chữ đậm, chữ nghiêng và cả hai.")));
    EXPECT_TRUE(all.contains(QStringLiteral("Mốc thứ nhất")));
    EXPECT_TRUE(all.contains(QStringLiteral("Mốc thứ hai")));
    EXPECT_TRUE(all.contains(QStringLiteral("Người kiểm tra: Nguyễn Văn Ấn")));
    for (const char* leak : {"Heading", "Text Body", "Normal", "OpenSymbol", "Times New Roman", "?"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(leak))) << leak;

    EXPECT_EQ(formatOf(doc, QStringLiteral("đậm")).fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatOf(doc, QStringLiteral("đậm")).fontItalic());
    EXPECT_TRUE(formatOf(doc, QStringLiteral("nghiêng")).fontItalic());
    EXPECT_NE(formatOf(doc, QStringLiteral("nghiêng")).fontWeight(), QFont::Bold);
    const QTextCharFormat both = formatOf(doc, QStringLiteral("cả hai"));
    EXPECT_TRUE(both.fontItalic());
    EXPECT_EQ(both.fontWeight(), QFont::Bold);
    EXPECT_NE(formatOf(doc, QStringLiteral("Đoạn văn")).fontWeight(), QFont::Bold);

    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 1u);
    QTextTable* t = ts[0];
    ASSERT_EQ(t->rows(), 3);
    ASSERT_EQ(t->columns(), 3);
    EXPECT_EQ(cellText(t, 0, 0), QStringLiteral("Tên điểm"));
    EXPECT_EQ(cellText(t, 0, 1), QStringLiteral("Độ cao (m)"));
    EXPECT_EQ(cellText(t, 0, 2), QStringLiteral("Ghi chú"));
    EXPECT_EQ(cellText(t, 1, 0), QStringLiteral("BM-1"));
    EXPECT_EQ(cellText(t, 1, 1), QStringLiteral("12.345"));
    EXPECT_EQ(cellText(t, 1, 2), QStringLiteral("Ổn định"));
    EXPECT_EQ(cellText(t, 2, 1), QStringLiteral("-3.210"));
    EXPECT_EQ(cellText(t, 2, 2), QStringLiteral("Lún"));
    EXPECT_EQ(formatOf(doc, QStringLiteral("Lún")).fontWeight(), QFont::Bold);
    EXPECT_GT(t->cellAt(1, 1).format().toTableCellFormat().rightBorder(), 0.0);
}

TEST(RtfReader, EscapesSkipsAndDamagedInput)
{
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {R"({\rtf1 a\\b\{c\}d\par})", "a\\b{c}d"},
        // \uc2 skips two fallback characters, a \'hh counting as one
        {R"({\rtf1\uc2 x\u273\'3f\'3fy\par})", "xđy"},
        // negative \u values are UTF-16 units above 32767
        {R"({\rtf1 \u-4064?\par})", "\xEF\x80\xA0"},
        // unknown starred destinations and control words vanish, their text with them
        {R"({\rtf1 {\*\unknowndest hidden}seen\zzunknown5 too\par})", "seentoo"},
        // the header and footer are not body text
        {R"({\rtf1 {\header head}{\footer foot}body\par})", "body"},
        // a truncated file keeps what it has
        {R"({\rtf1 {\b open group text)", "open group text"},
        // a stray closing brace does not end the document early
        {R"({\rtf1 one}} two\par})", "one two"},
        // \bin data is skipped inside a picture
        {"{\\rtf1 {\\pict\\pngblip\\bin3 }}}}after\\par}", "after"},
        // a table whose row never ends still shows its cells
        {R"({\rtf1 \trowd\cellx1000\cellx2000\intbl A\cell B\cell)", "A\nB"},
        // cells with no column of their own (edges too close, or all left of the
        // row's start, at the end of the int range) keep their text in the cell before
        {R"({\rtf1 \trowd\cellx1000\cellx1010\pard\intbl A\cell B\cell\row})", "A\nB"},
        {R"({\rtf1 \trowd\trleft2147483647\cellx100\cellx200\pard\intbl A\cell B\cell\row})", "A\nB"},
        {R"({\rtf1 \trowd\trleft-99999999999\cellx-99999999999\cellx99999999999\pard\intbl A\cell B\cell C\cell\row})", "A\nB\nC"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        const ReadResult r = readRtf(QByteArray(c.rtf), &doc);
        ASSERT_TRUE(r.ok) << c.rtf;
        QString text = doc.toPlainText().trimmed();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.rtf;
    }
}

TEST(RtfReader, HorizontalMergesShadingAndRowsOfOtherWidths)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArray("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}"
                                   "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clcbpat1\\cellx3000"
                                   "\\pard\\intbl AB\\cell\\cell C\\cell\\row"
                                   // a second row whose middle edge is not in the first: spans across it
                                   "\\trowd\\cellx1500\\cellx3000\\pard\\intbl D\\cell E\\cell\\row"
                                   "\\pard end\\par}"),
                        &doc)
                    .ok);
    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 1u);
    QTextTable* t = ts[0];
    ASSERT_EQ(t->rows(), 2);
    ASSERT_EQ(t->columns(), 4);   // edges 1000, 1500, 2000, 3000
    EXPECT_EQ(cellText(t, 0, 0), QStringLiteral("AB"));
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 3);
    EXPECT_EQ(cellText(t, 0, 3), QStringLiteral("C"));
    EXPECT_EQ(t->cellAt(0, 3).format().background().color(), QColor(255, 255, 0));
    EXPECT_EQ(t->cellAt(1, 0).columnSpan(), 2);
    EXPECT_EQ(cellText(t, 1, 0), QStringLiteral("D"));
    EXPECT_EQ(t->cellAt(1, 2).columnSpan(), 2);
    EXPECT_EQ(cellText(t, 1, 2), QStringLiteral("E"));
}

TEST(RtfReader, DeepNestingIsBounded)
{
    // a hundred thousand open groups neither exhaust memory nor lose the text
    QByteArray rtf = "{\\rtf1 ";
    rtf += QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " after\\par}";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, &doc).ok);
    EXPECT_EQ(doc.toPlainText().trimmed(), QStringLiteral("deep after"));
}

TEST(RtfReader, RefusesWhatIsNotRtf)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("giữ nguyên"));
    const ReadResult r = readRtf(QByteArray("plain text"), &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("giữ nguyên"));
    EXPECT_TRUE(looksLikeRtf(QByteArray("\r\n  {\\rtf1}")));
}

// Tabs with no stop of their own go to the next multiple of the document's
// default distance (half an inch unless \deftab says otherwise), as a word
// processor lays them: report lines padded with tabs line their colons up.
TEST(RtfReader, DefaultTabStopsComeFromTheDocument)
{
    const auto tabX = [](const QByteArray& rtf) {
        QTextDocument doc;
        EXPECT_TRUE(readRtf(rtf, &doc).ok);
        doc.documentLayout();   // lays the document out
        const QTextBlock b = doc.firstBlock();
        return b.layout()->lineAt(0).cursorToX(2);   // after "a\t"
    };
    EXPECT_DOUBLE_EQ(tabX("{\\rtf1\\ansi a\\tab b\\par}"), 48.0);   // 720 twips
    EXPECT_DOUBLE_EQ(tabX("{\\rtf1\\ansi\\deftab1440 a\\tab b\\par}"), 96.0);
    EXPECT_DOUBLE_EQ(tabX("{\\rtf1\\ansi\\deftab0 a\\tab b\\par}"), 48.0) << "a nonsense distance is ignored";

    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1\\ansi\\deftab1440 a\\tab b\\par}", &doc).ok);
    EXPECT_TRUE(writeRtf(doc).contains("\\deftab1440"));
}
