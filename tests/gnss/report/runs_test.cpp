/*
 * Exercises RunBT, RunKT and DeleteReportFiles on real files in a temporary folder, while the
 * package readers, the dialogs and the report tab are fakes. The fixture hangs the fakes on one
 * TGnssRunHost, and a run takes its input from the registry's readers, puts its questions to the
 * scripted dialogs and hands the finished path to the tab. The options object goes through a test
 * by reference, so the package tag and output name a run leaves there are what the next run starts
 * from. A dialog with no queued answer gets its preselected one, which is how the tests play the
 * Enter key.
 */
#include "gnss/report/runs.h"
#include "network_fixture.h"
#include "tool.h"

#include "platform/core/errors.h"
#include "support/oracles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gnss_report;
using platform::DialogAnswer;

namespace {

// Keeps the paths in the order they were shown, so a test can ask which report came up last.
struct RecordingReport : platform::ReportTab {
    QStringList shown;
    void showReport(const QString& path) override { shown << path; }
};

// A file that can't be opened gives the same empty array as an empty file, so a test must check
// for content before comparing two results.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The host holds plain pointers to dialogs, tab and registry, which are declared before it and so
// outlive it.
struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    RecordingReport tab;
    TGnssReaderRegistry registry;
    TGnssRunHost host;
    TGnssOptions o;
    // Counts the reader calls within one test; the reader below changes its output by it.
    int reads = 0;

    void SetUp() override
    {
        host.host.questions = &dialogs;
        host.host.report = &tab;
        host.readers = &registry;
        registry.detectPackage = [](const QString&) { return QStringLiteral("TBC"); };
        registry.packages["TBC"].fullReaders = {[this](const TGnssOptions&, TGnssResults& r) {
            ++reads;
            // Only the first call fills the whole network. Later calls leave a single baseline
            // X-Y, so any GPS1 in a later report can only have been carried over from the run
            // before.
            if (reads == 1)
                gnss_test::fillNetwork(r);
            else
                r.ListB1 = std::vector<TTridocanhB1>{gnss_test::baseline("X", "Y", 1, 2, 3, "B01")};
        }};
        registry.packages["TBC"].baselineReader = [](const TGnssOptions&, TGnssResults& r) { gnss_test::fillNetwork(r); };
        o.Efolder = dir.path();
        o.EFileKQ = dir.filePath("KQBS_TBC.rtf");
    }
};

} // namespace

TEST_F(Fixture, FullRunWritesReportPointFileAndFigureAndRunsShareNothing)
{
    RunBT(o, host);
    // RunBT writes the detected package back into the options it was given.
    EXPECT_EQ(o.PMBientap, "TBC");
    const QByteArray first = bytesOf(o.EFileKQ);
    ASSERT_FALSE(first.isEmpty());
    // The closing braces of the RTF groups come last, so a report cut short would not end this
    // way.
    EXPECT_TRUE(first.endsWith("}}\r\n"));
    EXPECT_EQ(tab.shown, QStringList{o.EFileKQ});
    // The point file takes the report's base name. Its columns are parted by tabs and the height
    // is padded to eight characters.
    const QByteArray xyh = bytesOf(dir.filePath("KQBS_TBC.XYH"));
    EXPECT_TRUE(xyh.startsWith("GPS1\t2325000.123\t585000.456\t  10.000\r\n"));
    plane_engine::NetworkFigure figure;
    QString error;
    // The figure is read back with the plane engine's own reader. The assertion stops the test
    // here, since the counts below mean nothing for a figure that was not read.
    ASSERT_TRUE(plane_engine::ReadNetworkDrawingFile(dir.filePath("KQBS_TBC.vel"), &figure, &error)) << error.toStdString();
    EXPECT_EQ(figure.newCount, 3);
    EXPECT_EQ(figure.fixedCount, 1);
    EXPECT_EQ(figure.directions.size(), 2u);

    RunBT(o, host); // the second reader leaves one baseline only
    const QByteArray second = bytesOf(o.EFileKQ);
    EXPECT_FALSE(second.contains("GPS1"));
    // In RTF \cell ends a table cell, so this finds a cell whose text ends in X.
    EXPECT_TRUE(second.contains("X\\cell"));
}

TEST_F(Fixture, HeightsWithoutAnAnomalyAreSaidToTheWindow)
{
    registry.packages["TBC"].fullReaders = {[](const TGnssOptions&, TGnssResults& r) {
        gnss_test::fillNetwork(r);
        // Both the flag on each point and the one on the results are set, as a reader would leave
        // them when no model was there.
        for (TPointGPS& p : *r.ListPointGPS)
            p.HeightWithoutAnomaly = true;
        r.AnomalyModelAbsent = true;
    }};
    RunBT(o, host);
    bool said = false;
    // Other messages may be asked in the same run, so the whole list is searched for one warning
    // with this text.
    for (const auto& q : dialogs.asked())
        said |= q.icon == platform::DialogIcon::Warning && q.text.contains("Không tìm thấy mô hình dị thường độ cao");
    EXPECT_TRUE(said);
}

TEST_F(Fixture, FailingReaderLeavesTheOldReport)
{
    RunBT(o, host);
    const QByteArray before = bytesOf(o.EFileKQ);
    // The failing reader is added behind the working one. The failure has to pass out of RunBT and
    // the old file has to stay byte for byte the same, so nothing may be written to it until
    // reading has succeeded.
    registry.packages["TBC"].fullReaders.push_back([](const TGnssOptions&, TGnssResults&) { platform::fail("bad number"); });
    EXPECT_THROW(RunBT(o, host), platform::Failure);
    EXPECT_EQ(bytesOf(o.EFileKQ), before);
}

TEST_F(Fixture, EachReportAsksBeforeReplacingTheOtherAndEnterKeepsIt)
{
    RunBT(o, host);
    const QByteArray full = bytesOf(o.EFileKQ);
    const QString fullName = o.EFileKQ, checkName = dir.filePath("KQBS_TBC1.rtf");
    // No means keep the full report; the check then goes to the next name, KQBS_TBC1.rtf.
    dialogs.queue(DialogAnswer::No);
    RunKT(o, host);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith("Tệp kết quả: [" + fullName + "] đã có và là báo cáo biên tập"));
    EXPECT_EQ(dialogs.asked()[0].preselected, DialogAnswer::No);
    // the full report kept, the check beside it, the output box still on the full report
    EXPECT_EQ(bytesOf(fullName), full);
    // The name does not tell the kind: by the end of this test KQBS_TBC1.rtf is a check report and
    // KQBS_TBC2.rtf a full one.
    EXPECT_EQ(ReportKindOf(checkName), ReportKind::Check);
    EXPECT_EQ(o.EFileKQ, fullName);
    EXPECT_EQ(tab.shown.back(), checkName);
    const QByteArray check = bytesOf(checkName);
    // "Biên tập" again: its own report replaced without a word, the check report kept
    dialogs.clear();
    RunBT(o, host);
    // Only Yes/No dialogs count as a question about replacing; plain messages are allowed.
    for (const auto& q : dialogs.asked())
        EXPECT_NE(q.buttons, platform::DialogButtons::YesNo) << q.text.toStdString();
    EXPECT_EQ(bytesOf(checkName), check);
    EXPECT_EQ(ReportKindOf(fullName), ReportKind::Full);
    // a second check replaces the first check report without a question
    dialogs.clear();
    // The one question is again about the full report, which the output name still points at.
    // Falling back to the check report's own name adds no second one.
    dialogs.queue(DialogAnswer::No);
    RunKT(o, host);
    EXPECT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(tab.shown.back(), checkName);
    // the full report aimed at the check report's name asks first; unanswered (Enter) it
    // goes to the next name and keeps the check report
    dialogs.clear();
    o.EFileKQ = checkName;
    RunBT(o, host);
    ASSERT_GE(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains("là báo cáo kiểm tra sai số khép hình. Ghi đè báo cáo biên tập"));
    EXPECT_EQ(dialogs.asked()[0].preselected, DialogAnswer::No);
    EXPECT_EQ(ReportKindOf(checkName), ReportKind::Check);
    // Unlike a check run, a full run moves the output name along with its report: TBC1 is taken,
    // so it becomes TBC2.
    EXPECT_EQ(o.EFileKQ, dir.filePath("KQBS_TBC2.rtf"));
    EXPECT_EQ(ReportKindOf(o.EFileKQ), ReportKind::Full);
    // After a coordinate-table run the check does nothing.
    o.PMBientap = "XYH";
    dialogs.clear();
    RunKT(o, host);
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST_F(Fixture, ReportThatCannotBeWrittenOffersTheNextName)
{
    QDir(dir.path()).mkdir("KQBS_TBC.rtf"); // a folder in the way: the write fails
    // Yes accepts the other name offered in the question.
    dialogs.queue(DialogAnswer::Yes);
    RunBT(o, host);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains("Ghi sang tên khác: [" + dir.filePath("KQBS_TBC1.rtf") + "]"));
    EXPECT_EQ(o.EFileKQ, dir.filePath("KQBS_TBC1.rtf"));
    EXPECT_FALSE(bytesOf(o.EFileKQ).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("KQBS_TBC1.vel"))); // no figure on this path
}

TEST_F(Fixture, DeleteOnlyReportFilesAfterAQuestion)
{
    QDir(dir.path()).mkpath("sub");
    // Two report files and two others, one of each in a subfolder, so the search has to go below
    // the top folder and still leave the others.
    for (const char* name : {"a.htm", "sub/b.htm", "keep.dat", "sub/notes.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(name).endsWith(".htm") ? "report" : "data");
    }
    registry.isReportFile = [](const QString& path) { return path.endsWith(".htm"); };
    // The result is the number of files deleted, so a refusal gives 0.
    EXPECT_EQ(DeleteReportFiles(dir.path(), host), 0); // unanswered: the default No
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].buttons, platform::DialogButtons::YesNo);
    EXPECT_EQ(dialogs.asked()[0].preselected, DialogAnswer::No); // Enter keeps the files
    EXPECT_TRUE(dialogs.asked()[0].text.contains("Xóa 2 tệp báo cáo"));
    EXPECT_TRUE(QFile::exists(dir.filePath("a.htm")));
    dialogs.queue(DialogAnswer::Yes);
    EXPECT_EQ(DeleteReportFiles(dir.path(), host), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("sub/b.htm")));
    EXPECT_TRUE(QFile::exists(dir.filePath("keep.dat")));
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/notes.txt")));
    dialogs.clear();
    // The home folder and the root are turned down with one message each, which makes the two
    // dialogs counted below.
    EXPECT_EQ(DeleteReportFiles(QDir::homePath(), host), 0);
    EXPECT_EQ(DeleteReportFiles("/", host), 0);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith("Không xóa tệp"));
}

TEST_F(Fixture, WordProcessorsReadTheReportsAndSeeTheRedCells)
{
    RunBT(o, host);
    const QStringList html = gnss_test::runTool("unrtf", {"--html", o.EFileKQ}, QString());
    const QString text = html.join('\n');
    EXPECT_TRUE(text.contains("GPS2"));
    // Converters differ in the case of hex colours, so case is ignored.
    EXPECT_TRUE(text.contains("#ff0000", Qt::CaseInsensitive));
    QTemporaryDir out;
    testing_support::convertWithOffice({o.EFileKQ}, "html", out.path(), {}, std::chrono::seconds(180));
    // The converter names its output after the report. A failed conversion leaves no such file and
    // so an empty text, caught by the assertion below.
    const QString lo = QString::fromUtf8(bytesOf(out.filePath("KQBS_TBC.html")));
    ASSERT_FALSE(lo.isEmpty());
    EXPECT_TRUE(lo.contains("GPS1_GPS2_GPS3"));
    EXPECT_TRUE(lo.contains("#ff0000", Qt::CaseInsensitive));
}
