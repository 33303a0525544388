// Raised and lowered text, lists and indented tables as word processors write
// them: read as such, saved as such, and read back the same by LibreOffice.

#include "platform/core/shell_ops.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "rtf_test_helpers.h"
#include "support/oracles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace platform::rtf;
using namespace rtf_test;
using namespace std::chrono_literals;

namespace {

// Reads RTF into a QTextDocument with readRtf, then inspects the result by looking paragraphs up
// by their text. Most tests go on to save with writeRtf and read that back, comparing the second
// document with the first. Lists are told apart by the QTextList object a paragraph belongs to, so
// equal pointers mean one continued list. One test hands the source file and the saved one to the
// same LibreOffice script and compares the two JSON answers, while the last two feed in damaged
// files from the fuzz corpus.
void load(const char* name, QTextDocument* doc)
{
    const ReadResult r = readRtf(fixtureBytes(QLatin1String(name)), doc);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
}

// `before` picks out the right occurrence: "m" with "2" finds the 2 of "m2", not the one in "H2O".
// The cursor is put at the end of the match, where charFormat gives the format of the last
// character of `text`. Text that is not found is recorded as a failure, and the answer is then
// AlignNormal.
QTextCharFormat::VerticalAlignment positionOf(const QTextDocument& doc, const QString& before, const QString& text)
{
    const QTextCursor c = doc.find(before + text);
    EXPECT_FALSE(c.isNull()) << (before + text).toStdString();
    QTextCursor at(c);
    at.setPosition(c.selectionEnd());
    return at.charFormat().verticalAlignment();
}

// The list the paragraph with `text` belongs to.
QTextList* listOf(const QTextDocument& doc, const QString& text)
{
    // The whole paragraph has to equal `text`, and the first match wins. A null result alone means
    // that the paragraph is in no list; a paragraph that is missing returns null too but also
    // records a failure, so a test expecting null cannot pass on absent text.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == text) return b.textList();
    ADD_FAILURE() << "no paragraph " << text.toStdString();
    return nullptr;
}

// LibreOffice's reading of an RTF file (lo_read.py; its results are kept
// by the script's and the file's bytes and the office's build).
QJsonObject libreOffice(const QString& path)
{
    const QString script = testing_support::fixture(QStringLiteral("platform/rtf/lo_read.py"));
    const auto r = testing_support::runOracle(QStringLiteral("/usr/bin/python3"), {script, path, QStringLiteral("{out}")},
                                              {script, path}, QString(), testing_support::officeBuild(), 240s);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    // Output that is not valid JSON turns into an empty object here, so callers have to check for
    // that before comparing two results.
    return QJsonDocument::fromJson(r.standardOutput).object();
}

} // namespace

TEST(RtfMarksAndLists, RaisedAndLoweredTextReadsAsSuperAndSubscript)
{
    struct Case { const char* rtf; QTextCharFormat::VerticalAlignment m2, h2o; };
    const Case cases[] = {
        {"{\\rtf1 m{\\up8 2} H{\\dn2 2}O\\par}", QTextCharFormat::AlignSuperScript, QTextCharFormat::AlignSubScript},
        {"{\\rtf1 m{\\super 2} H{\\sub 2}O\\par}", QTextCharFormat::AlignSuperScript, QTextCharFormat::AlignSubScript},
        {"{\\rtf1 m\\up6 2\\up0  H\\dn4 2\\dn0 O\\par}", QTextCharFormat::AlignSuperScript, QTextCharFormat::AlignSubScript},
        {"{\\rtf1 m\\up0 2 H\\nosupersub 2O\\par}", QTextCharFormat::AlignNormal, QTextCharFormat::AlignNormal},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(readRtf(c.rtf, &doc).ok);
        EXPECT_EQ(positionOf(doc, QStringLiteral("m"), QStringLiteral("2")), c.m2) << c.rtf;
        EXPECT_EQ(positionOf(doc, QStringLiteral("H"), QStringLiteral("2")), c.h2o) << c.rtf;
        // Every row reads as "m2 H2O"; without its space that is the one string compared here.
        EXPECT_EQ(doc.toPlainText().remove(QLatin1Char(' ')), QStringLiteral("m2H2O"));
    }
}

TEST(RtfMarksAndLists, ListsOfTheListTableAndOlderNumberingReadAsLists)
{
    QTextDocument doc;
    load("libreoffice_marks.rtf", &doc);
    // the visible numbers are the list's, not text
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("1.\t")));
    QTextList* numbered = listOf(doc, QStringLiteral("Đo góc"));
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(numbered->count(), 3);
    // The same object, not just the same style: two separate decimal lists would each start
    // counting from 1 again.
    EXPECT_EQ(listOf(doc, QStringLiteral("Bình sai")), numbered);
    QTextList* bullets = listOf(doc, QStringLiteral("Mốc hai"));
    ASSERT_NE(bullets, nullptr);
    EXPECT_NE(bullets, numbered);
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(listOf(doc, QStringLiteral("Hết.")), nullptr);
    // raised and lowered text as LibreOffice writes it (\up, \dn)
    EXPECT_EQ(positionOf(doc, QStringLiteral("m"), QStringLiteral("2")), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(positionOf(doc, QStringLiteral("H"), QStringLiteral("2")), QTextCharFormat::AlignSubScript);
    // the table keeps its indent
    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 1u);
    // A twip is a twentieth of a point, so 1134 twips are 56.7 points; half a unit is left for
    // rounding.
    EXPECT_NEAR(ts[0]->format().leftMargin(), twipsToUnits(1134), 0.5);

    // the older paragraph numbering: {\pntext} is the shown mark, {\*\pn} the list
    const QByteArray older =
        "{\\rtf1{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\li720\\fi-360 one\\par"
        "{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\li720\\fi-360 two\\par"
        "\\pard plain\\par"
        "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\li720\\fi-360 dot\\par}";
    QTextDocument d2;
    ASSERT_TRUE(readRtf(older, &d2).ok);
    // The marks inside {\pntext} must not turn up as text, or the first line would read "1.", a
    // tab and "one".
    EXPECT_EQ(d2.toPlainText(), QStringLiteral("one\ntwo\nplain\ndot"));
    QTextList* two = listOf(d2, QStringLiteral("two"));
    ASSERT_NE(two, nullptr);
    // Both paragraphs repeat their own \pn group with \pnstart1, yet they have to join one list;
    // taking each group as a new list would number both of them 1.
    EXPECT_EQ(listOf(d2, QStringLiteral("one")), two);
    EXPECT_EQ(two->format().style(), QTextListFormat::ListDecimal);
    // \pard resets the paragraph's properties, so the numbering before it must not carry over to
    // this line.
    EXPECT_EQ(listOf(d2, QStringLiteral("plain")), nullptr);
    ASSERT_NE(listOf(d2, QStringLiteral("dot")), nullptr);
    EXPECT_EQ(listOf(d2, QStringLiteral("dot"))->format().style(), QTextListFormat::ListDisc);
}

TEST(RtfMarksAndLists, SavedListsReadBackAsLists)
{
    QTextDocument doc;
    load("libreoffice_marks.rtf", &doc);
    QTextDocument back;
    // Only the saved bytes link the two documents, so anything the writer leaves out is absent
    // from the second one.
    ASSERT_TRUE(readRtf(writeRtf(doc), &back).ok);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    QTextList* numbered = listOf(back, QStringLiteral("Đo cạnh"));
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(numbered->count(), 3);
    ASSERT_NE(listOf(back, QStringLiteral("Mốc một")), nullptr);
    EXPECT_EQ(listOf(back, QStringLiteral("Mốc một"))->format().style(), QTextListFormat::ListDisc);
    // One item from each list, numbered and bulleted, since the writer has to keep the indent of
    // both kinds.
    for (const QString& item : {QStringLiteral("Đo góc"), QStringLiteral("Mốc hai")}) {
        const QTextBlock a = doc.find(item).block(), b = back.find(item).block();
        // Margins may differ slightly after passing through the file's whole-number units, while
        // the list's indent level is an integer and has to match exactly.
        EXPECT_NEAR(a.blockFormat().leftMargin(), b.blockFormat().leftMargin(), 0.1);
        EXPECT_EQ(a.textList()->format().indent(), b.textList()->format().indent());
    }
}

TEST(RtfMarksAndLists, LibreOfficeReadsOurSaveAsItsOwnFile)
{
    // A LibreOffice file through the editor's save and back into LibreOffice:
    // the same text, marks, lists and table indent.
    QTemporaryDir dir;
    const QString source = testing_support::fixture(QStringLiteral("platform/rtf/libreoffice_marks.rtf"));
    QTextDocument doc;
    load("libreoffice_marks.rtf", &doc);
    const QString saved = dir.filePath(QStringLiteral("saved.rtf"));
    ASSERT_TRUE(platform::writeFileAtomically(saved, writeRtf(doc)));
    const QJsonObject theirs = libreOffice(source);
    const QJsonObject ours = libreOffice(saved);
    // Two empty answers would compare equal key by key, so a script that gave nothing has to stop
    // the test here.
    ASSERT_FALSE(theirs.isEmpty());
    // These three are compared whole and exactly. The tables are taken apart below because their
    // indent needs a tolerance that a comparison of JSON values cannot give.
    for (const char* key : {"paragraphs", "marks", "lists"})
        EXPECT_EQ(ours[QLatin1String(key)], theirs[QLatin1String(key)])
            << key << ": " << QJsonDocument(ours[QLatin1String(key)].toArray()).toJson(QJsonDocument::Compact).toStdString();
    const QJsonArray ta = theirs[QStringLiteral("tables")].toArray(), tb = ours[QStringLiteral("tables")].toArray();
    // Both sizes are asserted before element 0 is used, and a table lost or split by the save is
    // caught here.
    ASSERT_EQ(ta.size(), 1);
    ASSERT_EQ(tb.size(), 1);
    EXPECT_EQ(tb[0].toObject()[QStringLiteral("cells")], ta[0].toObject()[QStringLiteral("cells")]);
    EXPECT_NEAR(tb[0].toObject()[QStringLiteral("indent")].toDouble(), ta[0].toObject()[QStringLiteral("indent")].toDouble(), 0.5);
}

TEST(RtfMarksAndLists, DamagedListsAndRaisesLoseNoText)
{
    // lists naming levels and lists that are not there, raises past any size
    QByteArray seed;
    ASSERT_TRUE(platform::readFile(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/corpus/rtf/seed-lists-raised.rtf", &seed));
    QTextDocument doc;
    ASSERT_TRUE(readRtf(seed, &doc).ok);
    // Spaces are removed before the search, so "m2xy" is found however the damaged raises have
    // split the text into runs.
    for (const char* word : {"one", "two", "three", "four", "m2xy"})
        EXPECT_TRUE(doc.toPlainText().remove(QLatin1Char(' ')).contains(QLatin1String(word))) << word;
    QTextDocument back;
    // Saving what was read from a damaged file has to give RTF that reads back with the same text,
    // even where its list references led nowhere.
    ASSERT_TRUE(readRtf(writeRtf(doc), &back).ok);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

// A list whose paragraphs all go into a cell merged away is deleted by the
// document; a later paragraph of the same list starts a new one (it went on
// in the deleted list before, a crash the fuzzer found).
TEST(RtfMarksAndLists, AListEmptiedByAMergedCellGoesOnAsANewList)
{
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/corpus/rtf/crash-list-in-merged-cell.rtf", &bytes));
    QTextDocument doc;
    ASSERT_TRUE(readRtf(bytes, &doc).ok);
    EXPECT_EQ(doc.toPlainText().count(QLatin1Char('l')), 2);
    QTextBlock last;
    // The loop runs on after a match on purpose: of the paragraphs reading "l", the last one is
    // wanted, as it comes after the list was emptied.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == QStringLiteral("l"))
            last = b;
    ASSERT_TRUE(last.isValid());
    ASSERT_NE(last.textList(), nullptr);
    // itemNumber counts from 0, so the last of n items is n - 1; a new list holding just this
    // paragraph gives 0 on both sides. This shows that the list knows the paragraph as its own
    // member and not merely that a pointer is set.
    EXPECT_EQ(last.textList()->itemNumber(last), last.textList()->count() - 1);
    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(doc), &back).ok);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}
