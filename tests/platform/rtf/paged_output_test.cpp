// Pages: counting, copies and collation, and PDF output counted by pdfinfo.

#include "platform/rtf/document_io.h"
#include "platform/rtf/paged_output.h"
#include "platform/rtf/page_setup.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/core/file_io.h"
#include "support/test_paths.h"
#include "tests/support/counted_heap.h"

#include <QTextBlock>
#include <memory>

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

// ---- headings and kept blocks across page breaks ----------------------------

namespace {

// An RTF report: `body` plain lines, then the paragraphs of `tail` (each given
// with its own paragraph words, e.g. "\\keepn Heading"), then one line after.
QByteArray keepReport(int body, const QStringList& tail)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw11906\\paperh16838"
                     "\\margl1701\\margr1134\\margt1134\\margb1134\n";
    for (int i = 1; i <= body; ++i)
        rtf += "\\pard\\plain\\f0\\fs24 Dong " + QByteArray::number(i) + "\\par\n";
    for (const QString& p : tail)
        rtf += "\\pard\\plain\\f0\\fs24 " + p.toLatin1() + "\\par\n";
    rtf += "\\pard\\plain\\f0\\fs24 Sau cung\\par}";
    return rtf;
}

// The report opened as the page opens it (loadDocument): read, then its
// headings kept with what follows.
ReadResult openRtf(const QByteArray& rtf, QTextDocument* doc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bao_cao.rtf"));
    ReadResult r;
    if (!platform::writeFileAtomically(path, rtf))
        return r;
    const LoadResult loaded = loadDocument(path, doc);
    r.ok = loaded.ok;
    r.error = loaded.error;
    r.page = pageSetupOf(doc);
    return r;
}

// How many plain body lines page 1 holds.
int linesOnFirstPage()
{
    QTextDocument doc;
    EXPECT_TRUE(openRtf(keepReport(200, {}), &doc).ok);
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid() && pageOfPosition(doc, b.position()) == 1; b = b.next())
        ++n;
    return n;
}

QTextBlock blockWith(const QTextDocument& doc, const QString& text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(text))
            return b;
    }
    return {};
}

int lastPage(const QTextDocument& doc, const QTextBlock& b)
{
    return pageOfPosition(doc, b.position() + b.length() - 2);
}

} // namespace

TEST(KeepOnPages, HeadingOnLastLineGoesWithItsParagraph)
{
    const int full = linesOnFirstPage();
    ASSERT_GT(full, 10);
    // the heading is the last line page 1 has room for, its paragraph the first of page 2
    QTextDocument doc;
    ASSERT_TRUE(openRtf(keepReport(full - 1, {"\\keepn\\b Tieu de\\b0", "Noi dung"}), &doc).ok);
    const QTextBlock heading = blockWith(doc, "Tieu de");
    const QTextBlock next = blockWith(doc, "Noi dung");
    EXPECT_EQ(pageOfPosition(doc, heading.position()), 2);
    EXPECT_EQ(pageOfPosition(doc, next.position()), 2);
    EXPECT_EQ(pageOfPosition(doc, blockWith(doc, "Dong " + QString::number(full - 1)).position()), 1);

    // a run of headings goes together, the first of them opening page 2
    QTextDocument run;
    ASSERT_TRUE(openRtf(keepReport(full - 2, {"\\keepn A1", "\\keepn A2", "Noi dung"}), &run).ok);
    EXPECT_EQ(pageOfPosition(run, blockWith(run, "A1").position()), 2);
    EXPECT_EQ(pageOfPosition(run, blockWith(run, "Noi dung").position()), 2);

    // a heading followed by a table goes to the table's page
    QTextDocument table;
    ASSERT_TRUE(openRtf(keepReport(full - 1, {"\\keepn Bang 1",
                                              "\\trowd\\cellx3000\\cellx6000\\pard\\intbl X\\cell Y\\cell\\row"}),
                        &table).ok);
    EXPECT_EQ(pageOfPosition(table, blockWith(table, "Bang 1").position()), 2);
    EXPECT_EQ(pageOfPosition(table, blockWith(table, "X").position()), 2);

    // with room for both, nothing moves
    QTextDocument roomy;
    ASSERT_TRUE(openRtf(keepReport(full - 3, {"\\keepn Tieu de", "Noi dung"}), &roomy).ok);
    EXPECT_EQ(pageOfPosition(roomy, blockWith(roomy, "Noi dung").position()), 1);
    EXPECT_EQ(keepBlocksOnPages(&roomy), 0);
}

TEST(KeepOnPages, KeptTogetherBlockStartsOnNextPage)
{
    const int full = linesOnFirstPage();
    const QString five = QStringLiteral("Ky ten 1\\line Ky ten 2\\line Ky ten 3\\line Ky ten 4\\line Ky ten 5");
    // two of its five lines would end page 1
    QTextDocument doc;
    ASSERT_TRUE(openRtf(keepReport(full - 2, {"\\keep " + five}), &doc).ok);
    const QTextBlock sign = blockWith(doc, "Ky ten 1");
    EXPECT_EQ(pageOfPosition(doc, sign.position()), 2);
    EXPECT_EQ(lastPage(doc, sign), 2);

    // not kept together, the same block parts across the pages
    QTextDocument loose;
    ASSERT_TRUE(openRtf(keepReport(full - 2, {five}), &loose).ok);
    const QTextBlock parted = blockWith(loose, "Ky ten 1");
    EXPECT_EQ(pageOfPosition(loose, parted.position()), 1);
    EXPECT_EQ(lastPage(loose, parted), 2);
}

TEST(KeepOnPages, RunLongerThanAPageBreaksWhereItFalls)
{
    const int full = linesOnFirstPage();
    QStringList chain;
    for (int i = 1; i <= full + 10; ++i)
        chain << QStringLiteral("\\keepn Chuoi %1").arg(i);
    QTextDocument doc;
    ASSERT_TRUE(openRtf(keepReport(3, chain), &doc).ok);
    EXPECT_EQ(pageOfPosition(doc, blockWith(doc, "Chuoi 1").position()), 1);
    EXPECT_EQ(pageCount(doc), 2);
    EXPECT_EQ(keepBlocksOnPages(&doc), 0);

    // a kept-together block taller than a page, too
    QString tall = QStringLiteral("\\keep Cao 1");
    for (int i = 2; i <= full + 10; ++i)
        tall += QStringLiteral("\\line Cao %1").arg(i);
    QTextDocument big;
    ASSERT_TRUE(openRtf(keepReport(3, {tall}), &big).ok);
    EXPECT_EQ(pageOfPosition(big, blockWith(big, "Cao 1").position()), 1);
    EXPECT_EQ(keepBlocksOnPages(&big), 0);
}

TEST(KeepOnPages, BreaksAreLayoutOnlyAndFollowEdits)
{
    const int full = linesOnFirstPage();
    const QByteArray source = keepReport(full - 1, {"\\keepn Tieu de", "Noi dung"});
    QTextDocument doc;
    ASSERT_TRUE(openRtf(source, &doc).ok);
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
    const QTextBlock heading = blockWith(doc, "Tieu de");
    ASSERT_TRUE(heading.blockFormat().boolProperty(kLayoutBreakProperty));

    // saving writes what the same document without the layout's break writes
    std::unique_ptr<QTextDocument> bare(doc.clone());
    {
        QTextCursor c(bare.get());
        c.setPosition(heading.position());
        QTextBlockFormat f = c.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        f.clearProperty(kLayoutBreakProperty);
        c.setBlockFormat(f);
    }
    const QByteArray saved = writeRtf(doc);
    EXPECT_EQ(saved, writeRtf(*bare));
    EXPECT_FALSE(saved.contains("\\pagebb"));
    EXPECT_TRUE(saved.contains("\\keepn"));

    // an author's own break is still written
    QTextDocument authored;
    ASSERT_TRUE(openRtf(keepReport(2, {"\\pagebb Trang moi"}), &authored).ok);
    EXPECT_TRUE(writeRtf(authored).contains("\\pagebb"));

    // a line taken out above: the heading fits on page 1 again and its break goes;
    // undo brings back the line and the break in one step
    QTextCursor c(&doc);
    c.select(QTextCursor::BlockUnderCursor);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    EXPECT_GT(keepBlocksOnPages(&doc, true), 0);
    EXPECT_EQ(pageOfPosition(doc, blockWith(doc, "Tieu de").position()), 1);
    EXPECT_FALSE(blockWith(doc, "Tieu de").blockFormat().boolProperty(kLayoutBreakProperty));
    EXPECT_EQ(keepBlocksOnPages(&doc, true), 0);
    doc.undo();
    EXPECT_EQ(pageOfPosition(doc, blockWith(doc, "Tieu de").position()), 2);
    EXPECT_EQ(pageOfPosition(doc, blockWith(doc, "Noi dung").position()), 2);
    EXPECT_FALSE(doc.isUndoAvailable());
}

TEST(KeepOnPages, PlaneAdjustmentReportKeepsEveryHeadingWithItsTable)
{
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(
        testing_support::fixture(QStringLiteral("network/plane_engine/golden/run/vi_plain/adjustment.rtf")), &bytes));
    QTextDocument doc;
    ASSERT_TRUE(openRtf(bytes, &doc).ok);
    ASSERT_GT(pageCount(doc), 3);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (f.boolProperty(kKeepTogetherProperty)) {
            EXPECT_EQ(pageOfPosition(doc, b.position()), lastPage(doc, b)) << b.text().toStdString();
        }
        // each heading (or run of headings) on the page of the first line after it
        if (f.boolProperty(kKeepNextProperty) && b.next().isValid()
            && !b.next().blockFormat().boolProperty(kKeepNextProperty)) {
            EXPECT_EQ(pageOfPosition(doc, b.position()), pageOfPosition(doc, b.next().position()))
                << b.text().toStdString();
        }
    }
    // the saved report is the one read
    QTextDocument again;
    ASSERT_TRUE(openRtf(writeRtf(doc), &again).ok);
    EXPECT_EQ(writeRtf(again), writeRtf(doc));
    EXPECT_EQ(writeRtf(doc).count("\\pagebb"), bytes.count("\\pagebb"));
}

// What the reader parsed goes once the document is built, before its pages
// are laid out to keep headings with their paragraphs: a long report's peak
// is the document and its layout, not those and the parsed text as well
// (36.7 times the file before, 29 then; 26 since the pages of a report
// just opened are laid out on it, with no copy beside it).
TEST(KeepOnPages, ALongReportIsLaidOutWithoutWhatWasParsed)
{
    QByteArray rtf = keepReport(0, {});
    rtf.chop(1);
    for (int i = 0; i < 4000; ++i)
        rtf += "\\pard\\plain\\keepn\\f0\\fs24\\b Muc " + QByteArray::number(i) + "\\b0\\par\n\\pard\\plain\\f0\\fs24 " +
               QByteArray("Noi dung cua muc, mot dong dai vua phai cua bao cao ") + QByteArray::number(i) + "\\par\n";
    rtf += "}";
    QTextDocument doc;
    ReadResult r;
    const double peak = test_support::peakBytesOf([&] { r = openRtf(rtf, &doc); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(blockWith(doc, QStringLiteral("Muc 3999")).next().text(), QStringLiteral("Noi dung cua muc, mot dong dai vua phai cua bao cao 3999"));
    EXPECT_LT(peak / double(rtf.size()), 33) << peak / 1048576 << " MB for " << rtf.size() / 1048576.0 << " MB";
}

// Reading lays nothing out: a report in many sizes, with characters its font
// lacks, costs its document alone until its pages are shown (a font engine
// and its fallbacks for every size were loaded at read before, 38 times the
// file for this one, 9 now).
TEST(KeepOnPages, AReportIsReadWithoutLayingItOut)
{
    QByteArray rtf = keepReport(0, {});
    rtf.chop(1);
    for (int i = 0; i < 20000; ++i)
        rtf += "\\pard\\plain\\keepn\\f0\\fs" + QByteArray::number(16 + i % 490) + " Muc " + QByteArray::number(i) +
               " \\u8226?\\u1319?\\u4096? cao do cua moc, mot dong dai vua phai cua bao cao\\par\n";
    rtf += "}";
    QTextDocument doc;
    ReadResult r;
    const double peak = test_support::peakBytesOf([&] { r = readRtf(rtf, &doc); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(doc.blockCount(), 20001);
    EXPECT_LT(peak / double(rtf.size()), 16) << peak / 1048576 << " MB for " << rtf.size() / 1048576.0 << " MB";
    // no break is made until the pages are laid out; then the headings go as before
    EXPECT_FALSE(blockWith(doc, QStringLiteral("Muc 19999")).blockFormat().boolProperty(kLayoutBreakProperty));
    QTextDocument opened;
    ASSERT_TRUE(openRtf(rtf, &opened).ok);
    EXPECT_EQ(opened.toPlainText(), doc.toPlainText());
    EXPECT_EQ(writeRtf(opened), writeRtf(doc));
}
