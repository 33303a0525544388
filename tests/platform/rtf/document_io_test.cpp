// Loading and saving by file type.

#include "platform/rtf/document_io.h"
#include "platform/rtf/html_load.h"

#include "platform/core/file_io.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace platform::rtf;

// Exercises loadDocument and saveDocument through real files in a temporary directory, and calls
// loadHtmlBounded directly where its counts of work and flattened tables matter. The extension
// picks the format, so the tests steer the path taken by the file names they write. A load either
// fills the given QTextDocument, or returns ok as false and leaves the earlier content alone. The
// HTML tests keep two kinds of limit apart: tables nested past kMaxTableNesting are flattened and
// still load, while too many bytes or too much layout work is refused.
TEST(DocumentIo, FormatsByExtensionAnyCase)
{
    EXPECT_EQ(formatForPath(QStringLiteral("a/B.RTF")), DocumentFormat::Rtf);
    EXPECT_EQ(formatForPath(QStringLiteral("x.Html")), DocumentFormat::Html);
    EXPECT_EQ(formatForPath(QStringLiteral("x.htm")), DocumentFormat::Html);
    EXPECT_EQ(formatForPath(QStringLiteral("x.DOCX")), DocumentFormat::Docx);
    EXPECT_EQ(formatForPath(QStringLiteral("x.txt")), DocumentFormat::Text);
}

TEST(DocumentIo, TextHtmlAndDocx)
{
    QTemporaryDir dir;
    // UTF-8 text comes back as UTF-8
    const QString txt = dir.filePath(QStringLiteral("ghi chú.txt"));
    ASSERT_TRUE(platform::writeFileAtomically(txt, QStringLiteral("Mốc Đ1\t12.345\n").toUtf8()));
    QTextDocument doc;
    ASSERT_TRUE(loadDocument(txt, &doc).ok);
    // The trailing newline survives because Qt holds it as an empty last block, and toPlainText
    // joins the two blocks with one "\n".
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Mốc Đ1\t12.345\n"));
    EXPECT_FALSE(doc.isModified());
    ASSERT_TRUE(saveDocument(txt, doc));
    QByteArray bytes;
    platform::readFile(txt, &bytes);
    // Raw bytes are compared, not decoded text, so a byte order mark or a changed line ending
    // added by the save would fail here.
    EXPECT_EQ(bytes, QStringLiteral("Mốc Đ1\t12.345\n").toUtf8());

    // HTML keeps its bold
    const QString html = dir.filePath(QStringLiteral("r.html"));
    QTextDocument rich;
    QTextCursor c(&rich);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Độ cao"), bold);
    ASSERT_TRUE(saveDocument(html, rich));
    QTextDocument back;
    ASSERT_TRUE(loadDocument(html, &back).ok);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Độ cao"));
    QTextCursor at(&back);
    // charFormat describes the character before the cursor, so position 1 reads the format of the
    // first letter.
    at.setPosition(1);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);

    // DOCX: plainly refused both ways, nothing written, the document kept
    const QString docx = dir.filePath(QStringLiteral("r.docx"));
    // The file has to exist, or the load could fail for a missing file instead of for its type.
    ASSERT_TRUE(platform::writeFileAtomically(docx, QByteArray("PK\x03\x04")));
    // The target still holds the text loaded from HTML, which lets the check below notice a load
    // that clears its document before refusing.
    const LoadResult r = loadDocument(docx, &back);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("DOCX")));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Độ cao"));
    QString error;
    EXPECT_FALSE(saveDocument(dir.filePath(QStringLiteral("new.docx")), back, &error));
    EXPECT_TRUE(error.contains(QLatin1String("DOCX")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.docx"))));

    // an unreadable path reports why and keeps the document
    const LoadResult missing = loadDocument(dir.filePath(QStringLiteral("none.rtf")), &back);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Độ cao"));
}

// ---- HTML of other programs, with a bounded cost ------------------------------------------------

namespace {

// An empty result here would hold no tables, and the assertion on the raw nesting would then stop
// the test that uses it.
QString fixtureText(const char* rel)
{
    QByteArray bytes;
    platform::readFile(QString(BRELKO_FIXTURES_DIR) + QLatin1Char('/') + QLatin1String(rel), &bytes);
    return QString::fromUtf8(bytes);
}

// A baseline report laid out as a GNSS package writes it: one table a
// baseline, cells without rows and closed by "</th>", so every table falls
// into the one before.
QString brokenTables(int sections)
{
    // The first arg fills every %1 with the section number, the second fills %2 with a digit from
    // 1 to 9. The last pass of brokenTables(200) has i = 199, which gives "Baseline B200", an RMS
    // of 0.02 (199 % 9 + 1) and "200.5362", two of the texts looked for below.
    QString s = QStringLiteral("<html><body>");
    for (int i = 0; i < sections; ++i)
        s += QStringLiteral("<table><td>Baseline B%1</td><td>RMS(m)</td><td>0.0%2</td><caption>Start Point P%1</caption>"
                            "<td>&#916;North(m)</th><td>%1.5362</td></table>")
                 .arg(i + 1)
                 .arg(i % 9 + 1);
    return s + QStringLiteral("</body></html>");
}

} // namespace

TEST(DocumentIoHtml, TablesFallingIntoEachOtherAreShownAsParagraphsWithEveryText)
{
    struct Case {
        const char* name;
        QString html;
        QStringList texts;
    };
    const Case cases[] = {
        {"the compiler's own CHC fixture", fixtureText("gnss/import/chc/summary.htm"),
         {QStringLiteral("B3 A.15O->GPS1"), QStringLiteral("-3074.2067"), QStringLiteral("Std.ΔEllipsoid Height(m)")}},
        {"an 18-baseline CHC summary", fixtureText("gnss/import/net8/chc/BaselineSummary.htm"),
         {QStringLiteral("B18 GPS06"), QStringLiteral("Baseline Summary List"), QStringLiteral("Standard Errors")}},
        {"two hundred sections", brokenTables(200), {QStringLiteral("Baseline B1"), QStringLiteral("Baseline B200"), QStringLiteral("200.5362")}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text as Qt reads it falls many tables deep.
        QTextDocument raw;
        // Qt's own reading serves as the control: unless the input really nests past the limit,
        // the checks on flattening below would prove nothing.
        raw.setHtml(c.html);
        ASSERT_GT(deepestTableNesting(raw), kMaxTableNesting);
        const QString path = dir.filePath(QStringLiteral("r.htm"));
        ASSERT_TRUE(platform::writeFileAtomically(path, c.html.toUtf8()));
        QTextDocument doc;
        const LoadResult r = loadDocument(path, &doc);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Both checks are needed: the count shows that tables were taken apart, the depth that
        // enough of them were.
        EXPECT_GT(r.tablesFlattened, 0);
        EXPECT_LE(deepestTableNesting(doc), kMaxTableNesting);
        const QString shown = doc.toPlainText();
        for (const QString& t : c.texts)
            EXPECT_TRUE(shown.contains(t)) << t.toStdString();
        EXPECT_FALSE(doc.isModified());
    }
}

TEST(DocumentIoHtml, LayoutWorkGrowsAsTheTextDoes)
{
    // Counted, not timed: the work of what is shown per section stays the same
    // from 50 sections to 400.
    QTextDocument a, b;
    const HtmlLoad small = loadHtmlBounded(brokenTables(50), &a, QStringLiteral("a.htm"));
    const HtmlLoad big = loadHtmlBounded(brokenTables(400), &b, QStringLiteral("b.htm"));
    ASSERT_TRUE(small.ok && big.ok);
    // The reported work has to be that of the finished document, not of the deeper one Qt would
    // have built from the same HTML.
    EXPECT_EQ(small.work, layoutWork(a));
    // 400 sections are 8 times 50, so linear growth gives a ratio near 8 and the bounds allow 7.2
    // to 8.8. Quadratic growth would give about 64. The casts keep integer division from cutting
    // the fraction off.
    EXPECT_LT(double(big.work) / double(small.work), 8.0 * 1.1);
    EXPECT_GT(double(big.work) / double(small.work), 8.0 * 0.9);
}

TEST(DocumentIoHtml, WellFormedNestedTablesStayTables)
{
    // One table sits inside a cell of another, with all rows and cells closed, so the expected
    // depth is 2 and nothing may be flattened.
    const QString html = QStringLiteral("<table border=1><tr><td>a</td><td><table border=1><tr><td>b</td><td>c</td></tr>"
                                        "<tr><td>d</td><td>e</td></tr></table></td></tr></table><p>sau bảng</p>");
    QTextDocument doc;
    const HtmlLoad r = loadHtmlBounded(html, &doc, QStringLiteral("n.htm"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tablesFlattened, 0);
    EXPECT_EQ(deepestTableNesting(doc), 2);
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("sau bảng")));
}

TEST(DocumentIoHtml, TooMuchForTheEditorIsRefusedAndTheDocumentKept)
{
    QTemporaryDir dir;
    QTextDocument doc;
    // This text has to outlive every refusal below; the same document is passed to each load and
    // compared once at the end.
    doc.setPlainText(QStringLiteral("giữ nguyên"));
    // past the size bound
    const QString big = dir.filePath(QStringLiteral("lớn.html"));
    // One byte past the bound, and without any markup, so only the size can be the reason for
    // refusing it.
    ASSERT_TRUE(platform::writeFileAtomically(big, QByteArray(kMaxHtmlBytes + 1, 'x')));
    LoadResult r = loadDocument(big, &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("quá lớn để mở trong trình soạn thảo báo cáo"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("lớn.html")));
    const QString text = dir.filePath(QStringLiteral("lớn.txt"));
    ASSERT_TRUE(platform::writeFileAtomically(text, QByteArray(kMaxTextBytes + 1, 'x')));
    EXPECT_FALSE(loadDocument(text, &doc).ok);
    // within the size bound, past the layout work: three tables deep, many cells inside
    QString deep = QStringLiteral("<table><tr><td><table><tr><td><table>");
    for (int i = 0; i < 60000; ++i)
        deep += QStringLiteral("<tr><td>%1</td></tr>").arg(i % 10);
    // Each row takes 19 bytes, so 60000 rows make 1,140,000 bytes, and the tags around them add
    // 81.
    deep += QStringLiteral("</table></td></tr></table></td></tr></table>");
    const QString heavy = dir.filePath(QStringLiteral("nặng.htm"));
    ASSERT_TRUE(platform::writeFileAtomically(heavy, deep.toUtf8()));
    // Guards the case itself: if the size bound were lowered below this file, the load would be
    // refused for its bytes and the layout limit would go untested.
    ASSERT_LT(deep.toUtf8().size(), kMaxHtmlBytes);
    r = loadDocument(heavy, &doc);
    EXPECT_FALSE(r.ok);
    // The message has to speak of table cells, which tells this refusal from the one for size.
    EXPECT_TRUE(r.error.contains(QStringLiteral("ô bảng"))) << r.error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("giữ nguyên"));
}
