// The viewer's rules and the job pages' run, stop and batch state, without a
// window: what the status bar shows, what a save writes, and what a run,
// a stop and a batch do.

#include "companion/page_jobs.h"
#include "companion/page_options.h"
#include "companion/viewer_rules.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace companion;

TEST(VostelViewer, PointerShowsNorthFirstWithThreeDecimals)
{
    // The first argument is printed as Y and the second as X, so the larger northing leads the
    // text. The third decimal is rounded, not cut: 500000.4567 becomes 500000.457.
    EXPECT_EQ(pointerText(500000.4567, 1000000.5, 0), QStringLiteral("X=1000000.500; Y=500000.457; Z=0.000"));
    EXPECT_EQ(pointerText(1, 2, -3.25, QStringLiteral("m")), QStringLiteral("X=2.000; Y=1.000; Z=-3.250 (m)"));
}

TEST(VostelViewer, ExportKindsAndNames)
{
    // Each row pairs a path with the kind read from its ending. Letter case is ignored, "tif" and
    // "hpgl" give None although "Plt" gives Hpgl, and the dot in "dir.v/plan" belongs to the
    // folder, so it must not count as an ending.
    struct Row {
        const char* path;
        ExportKind kind;
    } rows[] = {
        {"a.DXF", ExportKind::Dxf}, {"a.dwg", ExportKind::Dwg}, {"a.jpeg", ExportKind::Jpeg},
        {"a.Plt", ExportKind::Hpgl}, {"a.svg", ExportKind::Svg}, {"a.pdf", ExportKind::Pdf},
        {"a.tif", ExportKind::None}, {"a.hpgl", ExportKind::None}, {"plan", ExportKind::None},
        {"dir.v/plan", ExportKind::None}, {"a.emf", ExportKind::Emf}, {"a.swf", ExportKind::Swf},
    };
    for (const Row& r : rows)
        EXPECT_EQ(exportKindOfPath(QString::fromLatin1(r.path)), r.kind) << r.path;

    // The filter chosen decides the kind; the name follows it.
    const QStringList filters = saveDialogFilters();
    // An assertion that ends the test is needed here, because at(10) below would be out of range
    // on a shorter list.
    ASSERT_EQ(filters.size(), 12);
    EXPECT_EQ(kindOfSaveFilter(filters.at(0)), ExportKind::Dwg);
    EXPECT_EQ(kindOfSaveFilter(filters.at(10)), ExportKind::Hpgl);
    EXPECT_EQ(exportFileName(QStringLiteral("/x/plan"), ExportKind::Dwg), QStringLiteral("/x/plan.dwg"));
    // Only a dot after the last slash may be replaced; cutting at the dot in "/x.y" would lose the
    // file name.
    EXPECT_EQ(exportFileName(QStringLiteral("/x.y/plan"), ExportKind::Png), QStringLiteral("/x.y/plan.png"));
    EXPECT_EQ(exportFileName(QStringLiteral("/x/plan.dxf"), ExportKind::Pdf), QStringLiteral("/x/plan.pdf"));
    // An ending that already fits the kind is kept as typed, so JPEG is neither lowercased nor
    // changed to another spelling.
    EXPECT_EQ(exportFileName(QStringLiteral("/x/plan.JPEG"), ExportKind::Jpeg), QStringLiteral("/x/plan.JPEG"));

    // These kinds are still recognised from a path, as the emf and swf rows above show, and then
    // refused with a message that lists the formats that can be written.
    for (ExportKind k : {ExportKind::Emf, ExportKind::Wmf, ExportKind::Cgm, ExportKind::Swf}) {
        EXPECT_TRUE(isRefusedKind(k));
        EXPECT_TRUE(refusedKindMessage(k).contains(QStringLiteral("DXF, PNG, JPEG, BMP, SVG, PDF và HPGL")));
    }
    EXPECT_FALSE(isRefusedKind(ExportKind::Svg));
}

TEST(VostelViewer, PictureTakesTheScreenOnItsLongerSide)
{
    // The drawing's proportions are kept: 200 by 100 fills the 1920 width, and the height follows
    // as 1920 * 100 / 200 = 960.
    EXPECT_EQ(pictureExportSize(200, 100, {1920, 1080}), QSize(1920, 960));
    EXPECT_EQ(pictureExportSize(100, 200, {1920, 1080}), QSize(540, 1080));
    // A square is bounded by the screen's shorter side, 1080. A zero height has no usable ratio
    // and gives the same square.
    EXPECT_EQ(pictureExportSize(100, 100, {1920, 1080}), QSize(1080, 1080));
    EXPECT_EQ(pictureExportSize(100, 0, {1920, 1080}), QSize(1080, 1080));
}

TEST(VostelViewer, ElapsedTimeAndReplacementFolder)
{
    EXPECT_EQ(elapsedText(0), QStringLiteral("00:00"));
    // The argument is in milliseconds and the part second is dropped: 125999 is 125 whole seconds,
    // shown as 02:05 and not 02:06.
    EXPECT_EQ(elapsedText(125999), QStringLiteral("02:05"));
    QTemporaryDir dir;
    // filePath only builds the name, so the folder does not exist until replacementPath makes it,
    // which the exists() check below relies on.
    const QString data = dir.filePath(QStringLiteral("brelko2019"));
    EXPECT_EQ(replacementPath(QStringLiteral("/opt/x/ket qua.txt"), data), data + QStringLiteral("/ket qua.txt"));
    EXPECT_TRUE(QDir(data).exists());
    // An empty result means that no replacement is needed, since the file already lies in the data
    // folder.
    EXPECT_TRUE(replacementPath(data + QStringLiteral("/a.txt"), data).isEmpty());
}

TEST(VostelViewer, LongHintsWrapAtTheirLastBlank)
{
    // Ten pixels a character: a line ends once it reaches 200 pixels.
    const auto width = [](const QString& s) { return int(s.size()) * 10; };
    EXPECT_EQ(wrapHint(QStringLiteral("Phóng to"), width), QStringLiteral("Phóng to"));
    // "Chọn nhiều tệp bản " is 19 characters, so the "v" brings the line to 200 pixels and the
    // break falls back to the blank before it. The second line reaches 20 characters at the blank
    // after "->", which shows that the width is measured before ">" becomes "&gt;".
    EXPECT_EQ(wrapHint(QStringLiteral("Chọn nhiều tệp bản vẽ trong thư mục -> tính"), width),
              QStringLiteral("Chọn nhiều tệp bản <br>vẽ trong thư mục -&gt; <br>tính"));
    // Thirty characters without a blank are already 300 pixels wide, but a word is never split
    // here: the line runs on to the first blank.
    const QString solid(30, QLatin1Char('x'));
    EXPECT_EQ(wrapHint(solid + QStringLiteral(" y"), width), solid + QStringLiteral(" <br>y"));
}

TEST(VostelPages, TransformationPageRules)
{
    // Plane system 1 pulls the other to plane 2 and shows the table.
    EXPECT_EQ(followingSystem(5, 0), 5);
    // In these cases a 5 on either side returns the first argument; without a 5, as in (2, 3), the
    // second one stands.
    EXPECT_EQ(followingSystem(0, 5), 0);
    EXPECT_EQ(followingSystem(2, 3), 3);
    CadPageLayout l = ChangeStyle(5, 5, 1);
    EXPECT_TRUE(l.commonPointsShown);
    EXPECT_FALSE(l.limitVisible);
    EXPECT_TRUE(l.oldGroup.zoneVisible);
    // The zone stays in view but is locked, so visible and enabled have to be checked separately.
    EXPECT_FALSE(l.oldGroup.zoneEnabled);
    // Construction system to VN2000: origin shown, limit and typed origin hidden.
    l = ChangeStyle(4, 0, 2);
    EXPECT_TRUE(l.originVisible);
    EXPECT_FALSE(l.limitVisible);
    EXPECT_FALSE(l.typedOriginVisible);
    EXPECT_TRUE(l.oldGroup.heightVisible);
    EXPECT_FALSE(l.oldGroup.zoneVisible);
    // The order of the two systems matters: 4 as the first argument hides the typed origin, and 4
    // as the second shows it.
    l = ChangeStyle(0, 4, 2);
    EXPECT_TRUE(l.typedOriginVisible);
    l = ChangeStyle(0, 2, 1);
    EXPECT_TRUE(l.limitVisible);
    EXPECT_FALSE(l.originVisible);
    EXPECT_TRUE(l.newGroup.meridianFromHN72);
    EXPECT_FALSE(l.newGroup.zoneEnabled);
    EXPECT_FALSE(l.commonPointsShown);

    // Page 1 at first showing.
    EXPECT_EQ(firstKmlSystem(4), 0);
    EXPECT_EQ(firstKmlZone(1, 0), 1);
    EXPECT_EQ(firstKmlZone(0, 1), 0);
    // Here 2 comes back as 1, while -1 in the next case passes through unchanged.
    EXPECT_EQ(firstKmlZone(2, 1), 1);
    EXPECT_EQ(firstKmlZone(-1, 1), -1);
    const KmlSystemLayout wgs = kmlSystemLayout(1);
    EXPECT_FALSE(wgs.provinceEnabled);
    EXPECT_EQ(wgs.zone, 1);
    EXPECT_TRUE(wgs.meridianWgs);
}

namespace {

// A window of drawings by name: opens what exists in `files`, records what it did.
struct FakeWindow {
    QStringList existing;
    // Every attempt to open is recorded, even one that fails, so the list shows the order in which
    // a batch tried its files.
    QStringList opened;
    // An empty name stands for no drawing on screen; drawingShown depends on this.
    QString shown;
    QString status;
    int closes = 0;
    bool progress = false;
    // Called from each pump, so a test can act in the middle of a run, for example by clicking
    // stop.
    std::function<void()> onPump;

    // The callbacks capture this object by address, so it must stay in place and outlive the
    // TPageJobs that receives them. The tests therefore declare the window first.
    JobWindow window()
    {
        JobWindow w;
        w.open = [this](const QString& p) {
            opened << p;
            // A failed open leaves the drawing shown before as it was.
            if (!existing.contains(p))
                return false;
            shown = p;
            return true;
        };
        w.closeDrawing = [this] {
            ++closes;
            shown.clear();
        };
        w.drawingShown = [this] { return !shown.isEmpty(); };
        w.fileName = [this] { return shown; };
        w.status = [this](const QString& s) { status = s; };
        w.progress = [this](bool on) { progress = on; };
        w.fileExists = [this](const QString& p) { return existing.contains(p); };
        w.pump = [this] {
            // Calling an empty std::function throws, and most tests set no hook.
            if (onPump)
                onPump();
            return true;
        };
        return w;
    }
};

// A transformation that writes "<drawing>_VN2000_10545.dxf" and stops as told.
PageJob transformation(QStringList* done)
{
    return [done](JobRun& run) {
        // The stop is checked before the drawing is recorded, so a stopped drawing never appears
        // in the done list.
        if (run.stopRequested())
            platform::fail(QStringLiteral("Dừng tính chuyển giữa chừng"));
        done->push_back(run.drawing);
        run.output = run.drawing + QStringLiteral("_VN2000_10545.dxf");
    };
}

} // namespace

TEST(VostelJobs, BatchChoiceKeepsDrawingsThatExistInDialogOrder)
{
    FakeWindow fw;
    TPageJobs jobs(fw.window());
    // Of the five names, a.txt drops out for its ending and gone.dxf because the check below
    // denies it. The other three keep their order, with b before a, and DWG in capitals counts as
    // a drawing.
    const QStringList chosen = {QStringLiteral("/d/b.dxf"), QStringLiteral("/d/a.txt"), QStringLiteral("/d/c.DWG"),
                                QStringLiteral("/d/gone.dxf"), QStringLiteral("/d/a.dxf")};
    const auto exists = [](const QString& p) { return !p.contains(QStringLiteral("gone")); };
    EXPECT_EQ(jobs.chooseBatch(chosen, exists), 3);
    EXPECT_EQ(jobs.BatchFileList,
              QStringList({QStringLiteral("/d/b.dxf"), QStringLiteral("/d/c.DWG"), QStringLiteral("/d/a.dxf")}));
    EXPECT_EQ(fw.status, QStringLiteral("Đã chọn xong tất cả các tệp... -> ấn Tính chuyển hoặc F9 thực hiện"));
    // A chosen batch is enough to enable the run even when false is passed; once the batch ends,
    // the same call gives false.
    EXPECT_TRUE(jobs.runEnabled(false));
    jobs.endBatch();
    EXPECT_FALSE(jobs.runEnabled(false));
}

TEST(VostelJobs, BatchOfTwoAsksNothingAndOfOneOffersTheResult)
{
    platform::ScriptedDialogs dialogs;
    FakeWindow fw;
    // The result's name is listed beforehand because the fake job writes no file and the window
    // opens only names found here.
    fw.existing = {QStringLiteral("a.dxf"), QStringLiteral("b.dxf"), QStringLiteral("a.dxf_VN2000_10545.dxf")};
    TPageJobs jobs(fw.window());
    QStringList done;
    jobs.setJob(kPageCad, transformation(&done));
    jobs.BatchFileList = {QStringLiteral("a.dxf"), QStringLiteral("b.dxf")};
    // The same click starts a run when the page is idle and asks for a stop when it is running. It
    // returns only after the whole batch is done, so the results can be checked at once.
    jobs.ButtonStop1Click();
    EXPECT_EQ(done, QStringList({QStringLiteral("a.dxf"), QStringLiteral("b.dxf")}));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(fw.status, QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ..."));
    // A batch that finishes empties its list, which is why the list is filled again for the second
    // part.
    EXPECT_TRUE(jobs.BatchFileList.isEmpty());
    EXPECT_FALSE(jobs.running(kPageCad));
    EXPECT_EQ(jobs.button(kPageCad).hint, QStringLiteral("Tính chuyển bản vẽ...(F9)"));
    EXPECT_FALSE(fw.progress);

    // One file: the question, and Yes opens the result.
    jobs.BatchFileList = {QStringLiteral("a.dxf")};
    // The answer has to be queued before the click, because the question is asked while the click
    // is still being handled.
    dialogs.queue(platform::DialogAnswer::Yes);
    jobs.ButtonStop1Click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Thông tin"));
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Đã chuyển xong tọa độ, mở xem tệp: a.dxf_VN2000_10545.dxf"));
    EXPECT_EQ(fw.shown, QStringLiteral("a.dxf_VN2000_10545.dxf"));
    EXPECT_EQ(jobs.Fnt, QStringLiteral("a.dxf_VN2000_10545.dxf"));
}

TEST(VostelJobs, StopInTheSecondFileKeepsTheBatchForTheNextRun)
{
    platform::ScriptedDialogs dialogs;
    FakeWindow fw;
    fw.existing = {QStringLiteral("1.dxf"), QStringLiteral("2.dxf"), QStringLiteral("3.dxf")};
    TPageJobs jobs(fw.window());
    QStringList done;
    jobs.setJob(kPageCad, transformation(&done));
    jobs.BatchFileList = fw.existing;
    // The stop button is pressed while file 2 is worked on.
    fw.onPump = [&] {
        if (fw.shown == QStringLiteral("2.dxf") && jobs.running(kPageCad))
            jobs.ButtonStop1Click();
    };
    jobs.ButtonStop1Click();
    EXPECT_EQ(done, QStringList({QStringLiteral("1.dxf")}));
    EXPECT_EQ(fw.opened, QStringList({QStringLiteral("1.dxf"), QStringLiteral("2.dxf")}));
    EXPECT_TRUE(jobs.TransformStopFlag);
    // All three files stay, including the finished 1.dxf, so the next run starts again from the
    // first.
    EXPECT_EQ(jobs.BatchFileList.size(), 3);
    EXPECT_FALSE(jobs.running(kPageCad));
    // The stop's error went to the error box, and nothing claims success.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Dừng tính chuyển giữa chừng"));
    EXPECT_NE(fw.status, QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ..."));

    // Without this the hook would stop the second run at 2.dxf as well.
    fw.onPump = nullptr;
    fw.opened.clear();
    jobs.ButtonStop1Click();
    EXPECT_FALSE(jobs.TransformStopFlag);
    EXPECT_EQ(fw.opened.first(), QStringLiteral("1.dxf"));
    // One drawing from the stopped run plus three from the full one; 1.dxf is counted twice.
    EXPECT_EQ(done.size(), 4);
}

TEST(VostelJobs, RunWithoutDrawingIsRefusedAndAFailureLeavesThePageIdle)
{
    platform::ScriptedDialogs dialogs;
    FakeWindow fw;
    TPageJobs jobs(fw.window());
    int runs = 0;
    jobs.setJob(kPageKml, [&](JobRun&) { ++runs; });
    jobs.RunAllExecute([] { return kPageKml; });
    // No drawing is shown and no batch is chosen, so the job is never called; one message appears
    // and the status text stays untouched.
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Thông báo"));
    EXPECT_TRUE(fw.status.isEmpty());

    fw.existing = {QStringLiteral("a.dxf")};
    fw.shown = QStringLiteral("a.dxf");
    // Kind 2 selects GPX, which shows up both in the closing status and in the idle button's hint.
    jobs.setKmlOutputKind(2);
    jobs.RunAllExecute([] { return kPageKml; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(fw.status, QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ sang GPX..."));
    EXPECT_EQ(jobs.button(kPageKml).hint, QStringLiteral("Tính chuyển -> GPX...(F9)"));

    // An engine error: said, and the button is idle again (not left running).
    dialogs.clear();
    jobs.setJob(kPageKml, [](JobRun&) { platform::fail(QStringLiteral("Không ghi được tệp")); });
    jobs.ButtonStopClick();
    EXPECT_FALSE(jobs.running(kPageKml));
    EXPECT_EQ(jobs.button(kPageKml).label, QStringLiteral("Tính chuyển"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không ghi được tệp"));

    // Not connected yet: said in so many words, nothing written.
    dialogs.clear();
    // A drawing is still shown from above, so the message must come from the page having no job
    // and not from a missing drawing.
    TPageJobs bare(fw.window());
    bare.ButtonStop1Click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("chưa được kết nối")));
    EXPECT_FALSE(bare.running(kPageCad));
}

TEST(VostelJobs, RunningButtonShowsStopAndASecondClickStops)
{
    platform::ScriptedDialogs dialogs;
    FakeWindow fw;
    fw.shown = QStringLiteral("a.dxf");
    TPageJobs jobs(fw.window());
    // Copied from inside the job, because the button is back to its idle look by the time the
    // click returns.
    RunButtonState during;
    jobs.setJob(kPageKml, [&](JobRun& run) {
        during = jobs.button(kPageKml);
        EXPECT_TRUE(fw.progress);
        EXPECT_EQ(fw.status, QStringLiteral("Đang chạy...ấn STOP để dừng (hoặc ấn F9)"));
        // This nested click only raises the stop flag and returns here; the job goes on until it
        // checks stopRequested itself.
        jobs.ButtonStopClick();   // pressed while it runs
        if (run.stopRequested())
            platform::abandon();
    });
    jobs.ButtonStopClick();
    EXPECT_EQ(during.picture, 2);
    EXPECT_EQ(during.hint, QStringLiteral("Dừng tính...(F9)"));
    EXPECT_EQ(during.label, QStringLiteral(" Dừng tính "));
    EXPECT_TRUE(jobs.KmlStopFlag);
    EXPECT_EQ(jobs.button(kPageKml).picture, 0);
    // Ending through abandon is quiet: the running text is cleared and no box appears, unlike
    // platform::fail, whose text is shown to the user.
    EXPECT_TRUE(fw.status.isEmpty());
    EXPECT_TRUE(dialogs.asked().empty());
}
