/*
 * Checks how a report's file name is derived from the data file's name, and how a report is saved
 * under that name, under one alternative name, or not at all. The save tests put a ScriptedDialogs
 * in place before calling SaveReportDocument, then compare the outcome, the dialogs raised, the
 * files on disk and CurrentReportPath. That path is shared state that outlives a single save: a
 * successful save sets it to the file written, a failed one leaves it empty. ShowReport is handed
 * the same path, so after a failure the result tab gets nothing.
 */
#include "network/plane_engine/reports/report_files.h"
#include "platform/core/dialogs.h"
#include "report_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plane_engine::reports;
using platform::DialogAnswer;

TEST(ReportNames, BesideTheDataFile)
{
    // The suffix takes the place of the last extension only: Cau.v2.mb with the closure suffix
    // gives Cau.v2_kl.rtf. A name without an extension gets the suffix appended.
    struct Case {
        QString document, suffix, report;
    } cases[] = {
        {"/d/Luoi/Cau.mb", adjustmentReportSuffix(), "/d/Luoi/Cau.rtf"},
        {"/d/Luoi/Cau.mb", closureReportSuffix(), "/d/Luoi/Cau_kl.rtf"},
        {"/d/Luoi/Cau.mb", coordinateReportSuffix(), "/d/Luoi/Cau_THTD.rtf"},
        {"/d/Luoi/Cau.v2.mb", closureReportSuffix(), "/d/Luoi/Cau.v2_kl.rtf"},
        // a dot in a folder name is no extension: the report stays in its folder
        {"/d/Luoi.2024/Cau", adjustmentReportSuffix(), "/d/Luoi.2024/Cau.rtf"},
        {"D:\\Luoi.2024\\Cau", adjustmentReportSuffix(), "D:\\Luoi.2024\\Cau.rtf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportFileName(c.document, c.suffix), c.report) << c.document.toStdString();
    // The digit goes before the extension, so the second name is still an .rtf file.
    EXPECT_EQ(alternativeReportName("/d/Luoi/Cau.rtf"), QStringLiteral("/d/Luoi/Cau1.rtf"));
    EXPECT_EQ(alternativeReportName("/d/Luoi/Cau_kl.rtf"), QStringLiteral("/d/Luoi/Cau_kl1.rtf"));
}

namespace {
// Each call builds the same content afresh, so a test can save one copy and compare the file with
// the bytes of another. The letters ư and ớ lie outside Latin-1, so that comparison also covers
// their encoding.
ReportDocument smallDocument()
{
    ReportDocument doc;
    WriteReportHeader(doc);
    doc.Add(QStringLiteral("\\plain\\fs24 Lưới\\par"));
    CloseReport(doc);
    return doc;
}
} // namespace

TEST(SaveReport, WritesTheLinesAndNamesTheReport)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    const QString path = dir.filePath("Cau.rtf");
    const SaveOutcome out = SaveReportDocument(smallDocument(), path, SaveTexts::Adjustment, "BRELKO");
    EXPECT_EQ(out.status, SaveOutcome::Written);
    EXPECT_EQ(CurrentReportPath, path);
    // readAll turns each byte into one Latin-1 character and toLatin1 turns it back, so this
    // compares the raw bytes of the file.
    EXPECT_EQ(report_test::readAll(path).toLatin1(), smallDocument().toBytes());
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(SaveReport, HeldFileOffersTheOneRtfName)
{
    QTemporaryDir dir;
    // A target that cannot be replaced but exists (here a folder of that name).
    const QString path = dir.filePath("Cau_kl.rtf");
    ASSERT_TRUE(QDir().mkpath(path));
    {
        // The file keeps the folder from being removed as an empty one, and its text shows later
        // that the folder was left alone. The block closes the file, and so flushes it, before the
        // save runs.
        QFile inside(path + "/old.txt");
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write("old");
    }
    const QString other = dir.filePath("Cau_kl1.rtf");
    {
        platform::ScriptedDialogs dialogs;
        // The answer must be queued before the save, which asks its question inside the call.
        dialogs.queue(DialogAnswer::Yes);
        const SaveOutcome out = SaveReportDocument(smallDocument(), path, SaveTexts::Closure, "BRELKO");
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("BRELKO"));
        EXPECT_EQ(dialogs.asked()[0].text,
                  QStringLiteral("Tệp kết quả tính khép: [") + path
                      + QStringLiteral("], Word đang mở không ghi đè lên được  \"Ghi sang tên khác: [") + other
                      + QStringLiteral("]\"?"));
        EXPECT_EQ(dialogs.asked()[0].buttons, platform::DialogButtons::YesNo);
        EXPECT_EQ(out.status, SaveOutcome::WrittenAlternative);
        EXPECT_EQ(out.path, other);
        EXPECT_EQ(CurrentReportPath, other);
        EXPECT_TRUE(QFileInfo::exists(other));
    }
    {
        // The Yes case left this file behind; it must go, or the check that No writes nothing
        // would find it.
        QFile::remove(other);
        platform::ScriptedDialogs dialogs;
        dialogs.queue(DialogAnswer::No);
        // CurrentReportPath still holds the alternative name from the Yes case, so the empty value
        // expected below shows that a refused save clears it.
        const SaveOutcome out = SaveReportDocument(smallDocument(), path, SaveTexts::Adjustment, "BRELKO");
        EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Tệp kết quả: [")));
        EXPECT_EQ(out.status, SaveOutcome::NotWritten);
        // The caller is told and no report of an earlier run is named current.
        EXPECT_TRUE(CurrentReportPath.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(other));
        EXPECT_EQ(report_test::readAll(path + "/old.txt"), QStringLiteral("old"));
    }
}

TEST(SaveReport, UnwritableFolderIsSaidAndNothingIsShown)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    report_test::RecordingReportTab tab;
    // This folder is never created, so no file name inside it could be written. The dialog
    // expected here has only an OK button and offers no second name.
    const QString folder = dir.filePath("missing");
    const QString path = folder + "/Cau.rtf";
    const SaveOutcome out = SaveReportDocument(smallDocument(), path, SaveTexts::Adjustment, "BRELKO");
    EXPECT_FALSE(out.written());
    EXPECT_FALSE(out.error.isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].buttons, platform::DialogButtons::Ok);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Không thể ghi được kết quả vào tệp: [") + path
                  + QStringLiteral("], Có thể Windows không cho phép ghi vào thư mục: ") + folder
                  + QStringLiteral(" \"Hãy ghi số liệu vào thư mục khác và chạy bình sai lại\"?"));
    ShowReport(platform::windowHost(), CurrentReportPath);
    // The list grows with every call, so even a call with an empty path would fail this check.
    EXPECT_TRUE(tab.shown.isEmpty());
}

TEST(SaveReport, DocumentWithoutFolderWritesNothing)
{
    platform::ScriptedDialogs dialogs;
    const QString path = reportFileName(QStringLiteral("Binhsai.mb"), adjustmentReportSuffix());
    EXPECT_EQ(path, QStringLiteral("Binhsai.rtf"));
    const SaveOutcome out = SaveReportDocument(smallDocument(), path, SaveTexts::Adjustment, "BRELKO");
    EXPECT_FALSE(out.written());
    // A bare name is resolved against the working directory, so this catches a report dropped
    // wherever the tests were started.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(CurrentReportPath.isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Không thể ghi được kết quả vào tệp: [Binhsai.rtf]")));
}
