// Saving: what the reader built comes back the same after writing and reading
// again, and an independent reader (unrtf) reads our output.

#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "rtf_test_helpers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace platform::rtf;
using namespace rtf_test;

namespace {

// What one grid position shows of its cell. The defaulted comparison lets EXPECT_EQ compare whole
// tables at once.
struct CellShape {
    QString text;
    int rowSpan, colSpan;
    bool operator==(const CellShape&) const = default;
};

// One entry per grid position, not per cell: cellAt gives a merged cell at each position it
// covers, so a heading two rows high appears twice with the same text and spans. A merge that
// moved or was lost therefore shows as a difference.
std::vector<std::vector<CellShape>> shape(QTextTable* t)
{
    std::vector<std::vector<CellShape>> out;
    for (int r = 0; r < t->rows(); ++r) {
        out.emplace_back();
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            out.back().push_back({cellText(t, r, c), cell.rowSpan(), cell.columnSpan()});
        }
    }
    return out;
}

// Compares from the outside in: text, tables, then the runs of each block, pages last. A failed
// ASSERT leaves this function only, and the calling test goes on.
void expectSameDocument(const QTextDocument& a, const QTextDocument& b)
{
    EXPECT_EQ(a.toPlainText(), b.toPlainText());
    EXPECT_EQ(bodyParagraphs(a), bodyParagraphs(b));
    const auto ta = tables(a);
    const auto tb = tables(b);
    // The loop below indexes tb by ta's count, so unequal counts must stop here.
    ASSERT_EQ(ta.size(), tb.size());
    for (size_t i = 0; i < ta.size(); ++i) {
        EXPECT_EQ(shape(ta[i]), shape(tb[i]));
        EXPECT_EQ(ta[i]->format().headerRowCount(), tb[i]->format().headerRowCount());
        const auto wa = ta[i]->format().columnWidthConstraints();
        const auto wb = tb[i]->format().columnWidthConstraints();
        ASSERT_EQ(wa.size(), wb.size());
        // RTF holds widths in whole twips, 15 to a unit (720 twips are 48 units), so 0.1 lets a
        // rounding of up to 1.5 twips pass.
        for (int k = 0; k < wa.size(); ++k)
            EXPECT_NEAR(wa[k].rawValue(), wb[k].rawValue(), 0.1);
        for (int r = 0; r < ta[i]->rows(); ++r) {
            for (int c = 0; c < ta[i]->columns(); ++c) {
                const auto fa = ta[i]->cellAt(r, c).format().toTableCellFormat();
                const auto fb = tb[i]->cellAt(r, c).format().toTableCellFormat();
                EXPECT_NEAR(fa.leftBorder(), fb.leftBorder(), 0.1) << r << "," << c;
                EXPECT_NEAR(fa.bottomBorder(), fb.bottomBorder(), 0.1) << r << "," << c;
                EXPECT_EQ(fa.verticalAlignment(), fb.verticalAlignment());
            }
        }
    }
    // every run keeps its look
    QTextBlock ba = a.begin(), bb = b.begin();
    // Walks the blocks of both documents in step, those inside table cells too. It stops at the
    // shorter document, and the check after the loop catches blocks left over in the other.
    for (; ba.isValid() && bb.isValid(); ba = ba.next(), bb = bb.next()) {
        EXPECT_EQ(ba.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  bb.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
        EXPECT_NEAR(ba.blockFormat().leftMargin(), bb.blockFormat().leftMargin(), 0.1);
        EXPECT_NEAR(ba.blockFormat().textIndent(), bb.blockFormat().textIndent(), 0.1);
        // length() counts the paragraph separator, so an empty block has length 1 and no character
        // to compare. The cursor goes one past the character because charFormat() describes the
        // one before it.
        for (int pos = 0; pos < ba.length() - 1; ++pos) {
            QTextCursor ca(ba), cb(bb);
            ca.setPosition(ba.position() + pos + 1);
            cb.setPosition(bb.position() + pos + 1);
            const QTextCharFormat fa = ca.charFormat(), fb = cb.charFormat();
            EXPECT_EQ(fa.fontWeight(), fb.fontWeight()) << ba.text().toStdString() << " @" << pos;
            EXPECT_EQ(fa.fontItalic(), fb.fontItalic());
            EXPECT_EQ(fa.underlineStyle(), fb.underlineStyle());
            EXPECT_EQ(fa.verticalAlignment(), fb.verticalAlignment());
            EXPECT_DOUBLE_EQ(fa.fontPointSize(), fb.fontPointSize());
            // A brush that was never set still reports black. Turning it into an invalid colour
            // keeps "no colour" apart from a run made black on purpose.
            EXPECT_EQ(fa.foreground().style() == Qt::NoBrush ? QColor() : fa.foreground().color(),
                      fb.foreground().style() == Qt::NoBrush ? QColor() : fb.foreground().color());
            if (fa.isImageFormat()) {
                EXPECT_TRUE(fb.isImageFormat());
                // The stored picture bytes themselves are compared, so a picture that was decoded
                // and encoded again would fail even if it looked the same.
                EXPECT_EQ(fa.property(kImageBytesProperty).toByteArray(),
                          fb.property(kImageBytesProperty).toByteArray());
            }
        }
    }
    EXPECT_FALSE(ba.isValid() || bb.isValid()) << "block counts differ";
    EXPECT_EQ(pageSetupOf(&a), pageSetupOf(&b));
    EXPECT_EQ(a.pageCount(), b.pageCount());
}

} // namespace

// Reads, writes and reads again. The byte comparison at the end is stricter than the tolerances of
// expectSameDocument: a small rounding drift that grew with each save would show there.
TEST(RtfWriter, SavedReportsReadBackTheSame)
{
    for (const char* name : {"plane_report.rtf", "landscape_report.rtf", "libreoffice_writer.rtf"}) {
        SCOPED_TRACE(name);
        QTextDocument first;
        ASSERT_TRUE(readRtf(fixtureBytes(QString::fromLatin1(name)), &first).ok);
        const QByteArray saved = writeRtf(first);
        // 7-bit output: every letter outside ASCII is an escape
        for (char c : saved)
            ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
        QTextDocument second;
        ASSERT_TRUE(readRtf(saved, &second).ok);
        expectSameDocument(first, second);
        // and a second save gives the same bytes
        EXPECT_EQ(writeRtf(second), saved);
    }
}

TEST(RtfWriter, EditedDocumentKeepsTheEdits)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(fixtureBytes("plane_report.rtf"), &doc).ok);
    QTextTable* t = tables(doc)[0];
    // Rows 0 and 1 are the heading, so row 2 holds the first point. The cell's last position is
    // the end of its text, which makes the insertion an append.
    QTextCursor c = t->cellAt(2, 1).lastCursorPosition();
    c.insertText(QStringLiteral(" (sửa)"));
    // The report's table has 5 rows, so inserting at 5 adds a row at the bottom, with index 5, and
    // 6 rows must come back.
    t->insertRows(5, 1);
    t->cellAt(5, 1).firstCursorPosition().insertText(QStringLiteral("Mốc mới"));
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    end.insertText(QStringLiteral("Ghi chú thêm"), bold);

    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(doc), &back).ok);
    QTextTable* bt = tables(back)[0];
    ASSERT_EQ(bt->rows(), 6);
    EXPECT_EQ(cellText(bt, 2, 1), QStringLiteral("Mốc ĐC-01 (sửa)"));
    EXPECT_EQ(cellText(bt, 5, 1), QStringLiteral("Mốc mới"));
    EXPECT_EQ(formatOf(back, QStringLiteral("Ghi chú thêm")).fontWeight(), QFont::Bold);
}

TEST(RtfWriter, KeepsWhatQtDoesNotShow)
{
    // a table left of the margin, a row height, keep-with-next
    QTextDocument doc;
    // The columns are 910 and 1517 twips wide. The edges 626 and 2143 come out again only if the
    // left start is counted in: -284 + 910 = 626, and 626 + 1517 = 2143.
    ASSERT_TRUE(readRtf(QByteArray("{\\rtf1 \\pard\\keepn\\keep Title\\par"
                                   "\\trowd\\trleft-284\\trrh369\\cellx626\\cellx2143\\pard\\intbl A\\cell B\\cell\\row"
                                   "\\pard after\\par}"),
                        &doc)
                    .ok);
    const QByteArray out = writeRtf(doc);
    EXPECT_TRUE(out.contains("\\trleft-284")) << out.constData();
    EXPECT_TRUE(out.contains("\\trrh369"));
    EXPECT_TRUE(out.contains("\\cellx626"));
    EXPECT_TRUE(out.contains("\\cellx2143"));
    EXPECT_TRUE(out.contains("\\keepn\\keep"));
}

TEST(RtfWriter, EscapesTextForRtf)
{
    EXPECT_EQ(escapeRtfText(QStringLiteral("a\\b{c}\tđ") + QChar(0x2028) + QStringLiteral("€")),
              QByteArray("a\\\\b\\{c\\}\\tab \\u273?\\line \\u8364?"));
    // above U+7FFF the escape is the signed 16-bit value
    EXPECT_EQ(escapeRtfText(QString(QChar(0xF020))), QByteArray("\\u-4064?"));
}

TEST(RtfWriter, UnrtfReadsOurOutput)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(fixtureBytes("plane_report.rtf"), &doc).ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(writeRtf(doc));
    // Closing flushes the buffered bytes, so the other process finds the whole file.
    f.close();
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
    // This is also false when unrtf could not be started, so the test fails on a machine without
    // it.
    ASSERT_TRUE(unrtf.waitForFinished(15000));
    const QString html = QString::fromUtf8(unrtf.readAllStandardOutput());
    for (const char* number : {"2345678.123", "567901.250", "0.009", "BRELKO 2019"})
        EXPECT_TRUE(html.contains(QLatin1String(number))) << number;
    // unrtf writes the escapes as character references
    EXPECT_TRUE(html.contains(QStringLiteral("&#7889;")) || html.contains(QStringLiteral("ố"))) << "ố of Mốc";
    // Three data rows of five columns make 15 cells. It is a lower bound because the heading cells
    // come on top.
    EXPECT_GE(html.count(QStringLiteral("<td")), 15);
}
