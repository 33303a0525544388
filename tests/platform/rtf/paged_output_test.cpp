// Pages: counting, copies and collation, and PDF output counted by pdfinfo.

#include "platform/rtf/paged_output.h"
#include "platform/rtf/page_setup.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace platform::rtf;

namespace {

// A document of `pages` pages, each starting with "Trang N".
void makePages(QTextDocument* doc, int pages)
{
    applyPageSetup(doc, PageSetup{});
    QTextCursor c(doc);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) {
            c.insertBlock();
            QTextBlockFormat f;
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }
        c.insertText(QStringLiteral("Trang %1").arg(p));
    }
}

int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(15000))
        return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(PagedOutput, SequencesForCopiesAndCollation)
{
    EXPECT_EQ(pageSequence({1, 2, 3}, 2, true), (QList<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(pageSequence({1, 2, 3}, 2, false), (QList<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(pageSequence({4}, 3, false), (QList<int>{4, 4, 4}));
    EXPECT_TRUE(pageSequence({1, 2}, 0, true).isEmpty());
}

TEST(PagedOutput, PagesOfPositions)
{
    QTextDocument doc;
    makePages(&doc, 3);
    EXPECT_EQ(pageCount(doc), 3);
    EXPECT_EQ(pageOfPosition(doc, 0), 1);
    const int third = doc.find(QStringLiteral("Trang 3")).selectionStart();
    EXPECT_EQ(pageOfPosition(doc, third), 3);
    EXPECT_EQ(firstPositionOfPage(doc, 3), third);
    EXPECT_EQ(firstPositionOfPage(doc, 1), 0);
    EXPECT_EQ(firstPositionOfPage(doc, 4), -1);
}

TEST(PagedOutput, PdfHoldsThePagesAskedFor)
{
    QTextDocument doc;
    makePages(&doc, 5);
    QTemporaryDir dir;
    struct Case {
        QList<int> sequence;
        int pages;
        QString firstAndLast;
    };
    const Case cases[] = {
        {allPages(doc), 5, QStringLiteral("Trang 1|Trang 5")},
        {{1, 3, 5, 6, 7}, 3, QStringLiteral("Trang 1|Trang 5")},   // 6 and 7 do not exist
        {pageSequence({2, 3}, 2, false), 4, QStringLiteral("Trang 2|Trang 3")},
    };
    int k = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("out%1.pdf").arg(k++));
        QString error;
        ASSERT_TRUE(writePdf(doc, path, c.sequence, &error)) << error.toStdString();
        EXPECT_EQ(pdfPages(path), c.pages);
        const QStringList pages = pdfText(path).split(QChar(0x0C), Qt::SkipEmptyParts);
        ASSERT_GE(pages.size(), 2);
        const QStringList want = c.firstAndLast.split(QLatin1Char('|'));
        EXPECT_TRUE(pages.front().contains(want[0])) << pages.front().toStdString();
        EXPECT_TRUE(pages[c.pages - 1].contains(want[1])) << pages[c.pages - 1].toStdString();
    }
    // nothing in range: no file, and the reason
    QString error;
    EXPECT_FALSE(writePdf(doc, dir.filePath(QStringLiteral("none.pdf")), {7, 8}, &error));
    EXPECT_FALSE(error.isEmpty());
}
