#include "platform/report/rtf_document.h"
#include "tests/platform/report/rtf_structure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::report;

TEST(RtfEscape, DataTextNeverChangesTheStructure)
{
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Cầu Rồng"), QStringLiteral("C\\u7847 ?u R\\u7891 ?ng")},
        {QStringLiteral("GPS-01 {A}"), QStringLiteral("GPS-01 \\{A\\}")},
        {QStringLiteral("C:\\luoi"), QStringLiteral("C:\\\\luoi")},
        // below 256 and not ASCII: escaped too, so the code page never matters
        {QStringLiteral("á°"), QStringLiteral("\\u225 ?\\u176 ?")},
        // a tab is a tab and a line break a line break, never a paragraph;
        // a carriage return and the other control characters are dropped
        {QStringLiteral("A\tB\nC"), QStringLiteral("A\\tab B\\line C")},
        {QStringLiteral("A\r\nB") + QChar(0x2028) + QStringLiteral("C\x01\x7F"), QStringLiteral("A\\line B\\line C")},
        // a no-break space is a character above ASCII like any other
        {QStringLiteral("1") + QChar(0xA0) + QStringLiteral("m"), QStringLiteral("1\\u160 ?m")},
        // beyond the 16-bit range: the two surrogates, signed as RTF wants
        {QString::fromUcs4(U"\U0001F600"), QStringLiteral("\\u-10179 ?\\u-8704 ?")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtfEscape(c.in), c.out) << c.in.toStdString();
}

TEST(RtfEscape, TheEditorsSpellingDiffersOnlyInTheBlank)
{
    const QString text = QStringLiteral("Đ{1}\tx") + QChar(0xF020);
    EXPECT_EQ(rtfEscape(text, UnicodeEscape::Compact), QStringLiteral("\\u272?\\{1\\}\\tab x\\u-4064?"));
    EXPECT_EQ(rtfEscape(text, UnicodeEscape::Compact),
              rtfEscape(text).replace(QStringLiteral(" ?"), QStringLiteral("?")));
}

TEST(RtfEscape, DecomposedTonesGiveTheComposedLetter)
{
    // "Mốc" as windows-1258 decodes it: o, circumflex, acute as combining marks.
    const QString decomposed = QStringLiteral("Mo\u0302\u0301c");
    EXPECT_EQ(rtfEscape(decomposed), rtfEscape(QStringLiteral("Mốc")));
    EXPECT_EQ(rtfEscape(decomposed), QStringLiteral("M\\u7889 ?c"));
}

TEST(RtfEscape, ProjectNameTrim)
{
    EXPECT_EQ(trimProjectName(QStringLiteral("  \tLưới A \r\n")), QStringLiteral("Lưới A"));
    EXPECT_EQ(trimProjectName(QString()), QString());
}

TEST(NumberFields, FixedIntegerAndPaddedNames)
{
    EXPECT_EQ(F(1000.1234, 5, 3), QStringLiteral("1000.123"));
    EXPECT_EQ(F(1.5, 8, 2), QStringLiteral("    1.50"));
    EXPECT_EQ(F(-0.0004, 4, 3), QStringLiteral("0.000")); // no "-0.000"
    EXPECT_EQ(F(123456.789, 4, 1), QStringLiteral("123456.8")); // widens, never cuts
    EXPECT_EQ(I(7, 4), QStringLiteral("   7"));
    EXPECT_EQ(padCut(QStringLiteral("GPS"), 11, 16), QStringLiteral("GPS") + QString(11, u' '));
    EXPECT_EQ(padCut(QStringLiteral("ABCDEFGHIJKLMNOPQRS"), 11, 16), QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Letters, not code units: "Mốc" decoded with combining marks is 3 letters.
    EXPECT_EQ(padCut(QStringLiteral("Mo\u0302\u0301c"), 1, 4), QStringLiteral("Mốc "));
}

TEST(ReportHeader, SixLinesAndTheClosingBalance)
{
    ReportDocument doc;
    WriteReportHeader(doc);
    ASSERT_EQ(doc.count(), 6);
    EXPECT_TRUE(doc.lines()[0].startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset1 Times New Roman;}")));
    EXPECT_TRUE(doc.lines()[0].contains(QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green128\\blue0;")));
    EXPECT_TRUE(doc.lines()[0].contains(QStringLiteral("\\red128\\green128\\blue0;}\\wpprheadfoot1\\paperw11907\\paperh16839\\margl1276\\margr567\\margt1134\\margb1134")));
    EXPECT_EQ(doc.lines()[0].count(QStringLiteral("\\red")), 17);
    EXPECT_TRUE(doc.lines()[0].contains(QStringLiteral("{\\*\\generator WPTools_8.000-PRM;}{\\info{\\*\\author ")));
    EXPECT_TRUE(doc.lines()[1].startsWith(QStringLiteral("{\\*\\operator ")));
    EXPECT_EQ(doc.lines()[2], QStringLiteral("}{\\stylesheet"));
    EXPECT_EQ(doc.lines()[3], QStringLiteral("{\\s1\\li0\\fi0\\ri0\\sb0\\sa0\\ql\\vertalt\\fs20 Normal;}"));
    EXPECT_EQ(doc.lines()[4], QStringLiteral("{\\s2\\li0\\fi0\\ri0\\sb0\\sa0\\ql\\vertalt\\fs26 Default Paragraph Font;}}"));
    EXPECT_EQ(doc.lines()[5], QStringLiteral("{\\wpparflg64\\plain\\fs24   \\par"));
    EXPECT_FALSE(report_test::bracesBalance(doc.text()));
    CloseReport(doc);
    EXPECT_EQ(doc.lines().last(), QStringLiteral("}}"));
    EXPECT_TRUE(report_test::bracesBalance(doc.text()));
    EXPECT_TRUE(doc.text().endsWith(QStringLiteral("}}\r\n")));
}

TEST(ReportDocument, BytesAreAsciiWhateverReachedALine)
{
    ReportDocument doc;
    doc.Add(QStringLiteral("\\plain Độ"));
    // The stored letter escapes become Unicode escapes (windows-1252, as the
    // header declares); an escaped backslash before "'" stays text.
    doc.Add(QStringLiteral("Ng\\'E0y \\\\'E0 \\'41 \\'80 \\'B0"));
    EXPECT_EQ(doc.toBytes(), QByteArray("\\plain \\u272 ?\\u7897 ?\r\n"
                                        "Ng\\u224 ?y \\\\'E0 \\'41 \\u8364 ? \\u176 ?\r\n"));
}

// A report saved to its file is the same bytes, however many chunks it takes;
// a file that cannot be written leaves the one there as it was.
TEST(ReportDocument, SavedAsItsBytes)
{
    ReportDocument doc;
    for (int i = 0; i < 40000; ++i)
        doc.Add(QStringLiteral("\\plain Điểm %1 \\'E0 {\\b %2}\\par").arg(i).arg(i * 0.125));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rtf"));
    QString error;
    ASSERT_TRUE(doc.save(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GT(bytes.size(), 1 << 20);
    EXPECT_EQ(bytes, doc.toBytes());
    f.close();

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(doc.save(dir.filePath(QStringLiteral("folder")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(doc.save(dir.filePath(QStringLiteral("none/r.rtf")), &error));
}

TEST(RtfTable, RowsCellsAndRightEdges)
{
    RtfTable table(ruledTableStyle(), -284, 10433);
    table.addHeaderRow({headerCell(910, QStringLiteral("rtl"), QStringLiteral("No.")),
                        headerCell(1517, QStringLiteral("brtl"), QStringLiteral("Start point"))});
    table.setDataCells({dataCell(910), dataCell(1517)});
    table.addRow({QStringLiteral("1"), QStringLiteral("A")});
    table.addRow({QStringLiteral("2"), QStringLiteral("B")});
    const QString t = table.build();
    const QString para = ruledTableStyle().paragraph;
    const QString header =
        QStringLiteral("\\tblstart1{\\trowd\\trleft-284\\trhdr") + ruledTableStyle().rowWords + QStringLiteral("10433")
        + QStringLiteral("\\clbrdrr\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                         "\\clshdnil\\clftsWidth3\\clwWidth910\\clvertalc\\cellx626")
        + QStringLiteral("\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                         "\\clshdnil\\clftsWidth3\\clwWidth1517\\clvertalc\\cellx2143")
        + para + QStringLiteral("\\keepn No.\\cell") + para + QStringLiteral("\\keepn Start point\\cell\\row}{");
    EXPECT_TRUE(t.startsWith(header)) << t.toStdString();
    // The head keeps with the first row, the rows themselves do not, and the
    // title's spacer keeps with the table without passing it on.
    EXPECT_EQ(t.count(QStringLiteral("\\keepn")), 2);
    EXPECT_TRUE(tableSpacerLine().startsWith(QStringLiteral("\\pard")));
    EXPECT_TRUE(tableSpacerLine().contains(QStringLiteral("\\keepn")));
    const QString dataDef = QStringLiteral("\\trowd\\trleft-284") + ruledTableStyle().rowWords + QStringLiteral("10433");
    EXPECT_TRUE(t.contains(dataDef + QStringLiteral("\\clbrdrb")));
    EXPECT_TRUE(t.contains(para + QStringLiteral(" 1\\cell") + para + QStringLiteral(" A\\cell\\row}{") + dataDef));
    EXPECT_TRUE(t.endsWith(para + QStringLiteral(" B") + RtfTable::usualEnd()));
    EXPECT_EQ(t.count(QStringLiteral("\\trhdr")), 1);
    EXPECT_TRUE(report_test::bracesBalance(t));
}

// The keep word goes among a line's paragraph words, whatever the line starts
// with, and a line that keeps already is left as it is.
TEST(KeptLines, HeadingTakesKeepWithNextAmongItsParagraphWords)
{
    const struct {
        const char* line;
        const char* kept;
    } cases[] = {
        {R"(\qc\wpparflg64\plain\fs24\b TITLE\par)", R"(\keepn\qc\wpparflg64\plain\fs24\b TITLE\par)"},
        {R"(\pard\plain\qc\wpparflg64\plain\fs24\par)", R"(\pard\plain\keepn\qc\wpparflg64\plain\fs24\par)"},
        {R"(\pard\qc\plain\fs26\b T\par)", R"(\pard\keepn\qc\plain\fs26\b T\par)"},
        {R"(\pardeft x\par)", R"(\keepn\pardeft x\par)"},
        {R"({\sa120\qc\plain\fs26\b T\par)", R"({\keepn\sa120\qc\plain\fs26\b T\par)"},
        {R"({\pard\plain\qc\plain\fs26\b T\par)", R"({\pard\plain\keepn\qc\plain\fs26\b T\par)"},
        {R"(HELMERT\par)", R"(\keepn HELMERT\par)"},
        {R"(\pard\plain Body\par)", R"(\pard\plain\keepn Body\par)"},
        {R"(\pard T\par)", R"(\pard\keepn T\par)"},
        {R"(\pard\plain)", R"(\pard\plain\keepn )"},
        {R"( {\sb60\qc T\par)", R"(\keepn  {\sb60\qc T\par)"},
        {R"(\pard\plain\keepn\wpparflg64\par)", R"(\pard\plain\keepn\wpparflg64\par)"},
        {R"(\keepnx \\keepn T\par)", R"(\keepn\keepnx \\keepn T\par)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptWithNext(QString::fromUtf8(c.line)), QString::fromUtf8(c.kept)) << c.line;
}

TEST(KeptLines, BlockKeepsTogetherUpToItsLastLine)
{
    const QStringList block = {QStringLiteral("\\keepn\\plain\\fs22 ____\\par"), QStringLiteral("\\pard\\keepn\\plain\\par"),
                               QStringLiteral("\\li2551 Ngày 05\\par"), QStringLiteral("\\pard\\plain\\fs24 Kết quả\\par")};
    const QStringList kept = keptTogether(block);
    ASSERT_EQ(kept.size(), 4);
    EXPECT_EQ(kept[0], QStringLiteral("\\keep\\keepn\\plain\\fs22 ____\\par"));
    EXPECT_EQ(kept[1], QStringLiteral("\\pard\\keep\\keepn\\plain\\par"));
    EXPECT_EQ(kept[2], QStringLiteral("\\keep\\keepn\\li2551 Ngày 05\\par"));
    EXPECT_EQ(kept[3], block[3]);
    EXPECT_TRUE(keptTogether({}).isEmpty());
    EXPECT_EQ(keptTogether({block[3]}), QStringList{block[3]});

    // As a reader lays it out: every line keeps with the next but the last,
    // and nothing passes on past the block.
    ReportDocument document;
    AddHeading(document, QStringLiteral("\\qc\\plain\\b TITLE\\par"));
    document.Add(QStringLiteral("\\pard\\plain Body\\par"));
    AddKeptTogether(document, block);
    document.Add(QStringLiteral("After\\par"));
    const auto list = report_test::paragraphs(document.text());
    ASSERT_EQ(list.size(), 7u);
    const bool keepNext[] = {true, false, true, true, true, false, false};
    const bool keep[] = {false, false, true, true, true, false, false};
    for (size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k].keepNext, keepNext[k]) << k << " " << list[k].text.toStdString();
        EXPECT_EQ(list[k].keep, keep[k]) << k;
    }
    EXPECT_EQ(report_test::keptWithWhatFollows(list, 0), QString());
    EXPECT_FALSE(report_test::keptWithWhatFollows(list, 1).isEmpty());
}

TEST(RtfTable, WithoutRowsStillOneEmptyDataRow)
{
    RtfTable table(lightTableStyle(), 0, 1000);
    table.addHeaderRow({headerCell(500, QStringLiteral("brtl"), QStringLiteral("X")),
                        headerCell(500, QStringLiteral("brtl"), QStringLiteral("Y"))});
    table.setDataCells({dataCell(500), dataCell(500)});
    const QString t = table.build();
    const QString para = lightTableStyle().paragraph;
    EXPECT_TRUE(t.endsWith(QStringLiteral("\\cellx1000") + para + QStringLiteral(" \\cell") + para + QStringLiteral(" ")
                           + RtfTable::usualEnd()))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("\\brdrw15")));
    EXPECT_TRUE(report_test::bracesBalance(t));
}

// A report written as it is made is the bytes save() writes of the same lines,
// wherever its lines are cut into parts (an escape split between two parts
// included), and its tables are the lines build() makes.
TEST(ReportDocument, WrittenAsMadeIsTheSavedBytes)
{
    const QStringList lines = {QStringLiteral("Ng\\'E0y \\\\'E0 \\'41 \\'80 \\'B0 Độ"),
                               QStringLiteral("\\'e9\\'\\'e9\\\\\\'e9\\'"), QStringLiteral("x\\'E"),
                               QStringLiteral("\\"), QString(), QStringLiteral("{\\b \\'FF}\\par \\'8")};
    // The rows' texts held by the table, or their bytes (`bytes`).
    const auto makeTable = [](int rows, int cells, bool bytes = false) {
        RtfTable table(ruledTableStyle(), -284, 2000);
        table.addHeaderRow({headerCell(1000, QStringLiteral("rtl"), QStringLiteral("Số")),
                            headerCell(1000, QStringLiteral("brtl"), QStringLiteral("Tên \\'E0"))});
        std::vector<TableCell> data;
        for (int c = 0; c < cells; ++c)
            data.push_back(dataCell(1000));
        table.setDataCells(data);
        for (int r = 0; r < rows; ++r) {
            const QStringList texts = r == 1 ? QStringList{QStringLiteral("\\'")} // too few, then too many texts
                                             : QStringList{QString::number(r), QStringLiteral("Đ\\'E0"), QStringLiteral("x")};
            if (!bytes) {
                table.addRow(texts);
                continue;
            }
            std::vector<std::string> utf8;
            for (const QString& text : texts)
                utf8.push_back(text.toUtf8().toStdString());
            const std::vector<std::string_view> cells(utf8.begin(), utf8.end());
            table.addRow(std::span<const std::string_view>(cells));
        }
        return table;
    };
    ReportDocument saved;
    for (const QString& line : lines)
        saved.Add(line);
    for (int rows : {0, 1, 3})
        for (int cells : {0, 2})
            saved.Add(makeTable(rows, cells).build());

    QTemporaryDir dir;
    for (int cut = 0; cut < 24; ++cut) {
        const QString path = dir.filePath(QStringLiteral("w%1.rtf").arg(cut));
        QString error;
        ASSERT_TRUE(ReportDocument::write(path, [&](ReportDocument& doc) {
            for (const QString& line : lines) {
                doc.BeginLine();
                // Cut at `cut` and then every few characters, as a piece, as
                // text or as bytes (UTF-8 where a letter is above ASCII).
                for (qsizetype at = 0, n = std::max<qsizetype>(1, std::min<qsizetype>(cut, line.size())); at < line.size();
                     at += n, n = 1 + cut % 3)
                    if (at % 2)
                        doc.AddToLine(ReportDocument::MakePiece(QStringView(line).mid(at, n)));
                    else if (at % 4 == 2)
                        doc.AddBytesToLine(QStringView(line).mid(at, n).toUtf8().toStdString());
                    else
                        doc.AddToLine(QStringView(line).mid(at, n));
                doc.EndLine();
            }
            for (int rows : {0, 1, 3})
                for (int cells : {0, 2}) {
                    RtfTable table = makeTable(cut % 2 ? rows : 0, cells, cut % 4 == 3);
                    table.begin(doc);
                    for (int r = 0; r < rows && cut % 2 == 0; ++r) {
                        const QStringList texts = r == 1 ? QStringList{QStringLiteral("\\'")}
                                                         : QStringList{QString::number(r), QStringLiteral("Đ\\'E0"),
                                                                       QStringLiteral("x")};
                        // Every other run the rows as byte cells.
                        if (cut % 4 == 2) {
                            std::vector<std::string> bytes;
                            for (const QString& text : texts)
                                bytes.push_back(text.toUtf8().toStdString());
                            const std::vector<std::string_view> cells(bytes.begin(), bytes.end());
                            table.addRow(std::span<const std::string_view>(cells));
                        } else {
                            table.addRow(texts);
                        }
                    }
                    table.finish();
                }
            EXPECT_EQ(doc.count(), saved.count());
        }, &error)) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), saved.toBytes()) << "cut " << cut;
    }
    // A file that cannot be written: false with the reason, nothing left.
    QString error;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(ReportDocument::write(dir.filePath(QStringLiteral("folder")), [](ReportDocument& doc) { doc.Add("x"); },
                                       &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

// A report replaced by a new one is freed after the commit on a thread of its
// own (a file of gigabytes takes seconds to free), once for each replacement,
// and nothing stays held; a new name or a failed write frees nothing.
TEST(ReportDocument, ReplacedReportIsFreedAfterTheCommit)
{
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    };
    const auto writeLine = [](const QString& path, const char* line) {
        return ReportDocument::write(path, [line](ReportDocument& doc) { doc.Add(line); });
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rtf"));
    const int before = replacedReportsReleased();
    const auto files = openFiles();

    ASSERT_TRUE(writeLine(path, "first"));
    waitForReplacedReports();
    EXPECT_EQ(replacedReportsReleased(), before);

    ASSERT_TRUE(writeLine(path, "second"));
    waitForReplacedReports();
    EXPECT_EQ(replacedReportsReleased(), before + 1);
    EXPECT_EQ(contents(path), QByteArray("second\r\n"));

    ReportDocument saved;
    saved.Add("third");
    ASSERT_TRUE(saved.save(path));
    waitForReplacedReports();
    EXPECT_EQ(replacedReportsReleased(), before + 2);
    EXPECT_EQ(contents(path), QByteArray("third\r\n"));

    // A folder in the report's place: refused, nothing freed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(writeLine(dir.filePath(QStringLiteral("folder")), "x"));
    waitForReplacedReports();
    EXPECT_EQ(replacedReportsReleased(), before + 2);
    EXPECT_EQ(openFiles(), files);
}
