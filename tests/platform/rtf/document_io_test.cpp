// Loading and saving by file type.

#include "platform/rtf/document_io.h"

#include "platform/core/file_io.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace platform::rtf;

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
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Mốc Đ1\t12.345\n"));
    EXPECT_FALSE(doc.isModified());
    ASSERT_TRUE(saveDocument(txt, doc));
    QByteArray bytes;
    platform::readFile(txt, &bytes);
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
    at.setPosition(1);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);

    // DOCX: plainly refused both ways, nothing written, the document kept
    const QString docx = dir.filePath(QStringLiteral("r.docx"));
    ASSERT_TRUE(platform::writeFileAtomically(docx, QByteArray("PK\x03\x04")));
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
