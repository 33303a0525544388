// The coordinate page in the main window, driven as a user would: a detail
// survey typed, computed, shown and plotted; the polar report; the save and
// close questions with scripted answers and fake writers; the kinds keeping
// their data.
#include "coordinates/ui/frame_coordinate.h"
#include "sample_projects.h"

#include "coordinates/file_table.h"
#include "coordinates/ui/form_kbsld_mia.h"
#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTimer>
#include <QPushButton>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using coordinates::ProjectKind;
using platform::DialogAnswer;

namespace {

// Tests reach the page through three doors: its own methods, the ribbon commands by control name,
// and the main window's actions. File choices are replaced by lambdas on the page, readers and
// writers by lambdas in the file table, and message boxes by the scripted dialogs, so nothing
// waits for a user.
struct CoordinatePage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameCoordinate* page = nullptr;

    void SetUp() override
    {
        // The file table is shared by the whole process. Tests put lambdas into it that refer to
        // their own local variables, so it is reset on both sides of a test; a fake left behind
        // would be called by the next test with dead references.
        coordinates::resetCoordinateFiles();
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        window->selectPage(shell::PageCoordinate);
        page = CoordinateFrame();
        ASSERT_NE(page, nullptr);
        page->SupportFolder = QString(BRELKO_BIN_DIR) + "/Support";
    }
    void TearDown() override
    {
        // The window goes first, while the folder and the scripted dialogs it may use still exist.
        window.reset();
        coordinates::resetCoordinateFiles();
    }
    bool run(const char* control) { return window->commandTable().run(QString::fromLatin1(control)); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString copyFixture(const QString& name)
    {
        const QString to = dir.filePath(name);
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(QString(BRELKO_SOURCE_DIR) + "/tests/fixtures/coordinates/field/" + name, to)) << name.toStdString();
        // The copy takes over the permissions of the fixture, which may be read-only in a source
        // tree; the test needs a file it can write and remove.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
};

// Answers the next file dialog the page opens: the filter of `filterIndex`
// (from 1) chosen, `file` typed, OK.
void answerFileDialog(const QString& file, int filterIndex, int tries = 200)
{
    // The caller goes on to open a modal dialog, which blocks it, so the answer must come from a
    // timer that fires inside the dialog's own event loop. Everything is captured by value because
    // this function has returned by then. With 200 tries left, it looks up to 201 times, 10 ms
    // apart, or about two seconds.
    QTimer::singleShot(10, [=] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A modal window of another class, such as a message box, also fails the cast and counts
        // as no dialog yet. When the tries run out nothing is answered.
        if (!d) {
            if (tries > 0)
                answerFileDialog(file, filterIndex, tries - 1);
            return;
        }
        // The index counts from 1 and the list from 0, so 2 picks the second filter. An index past
        // the end gives an empty string, not a crash.
        d->selectNameFilter(d->nameFilters().value(filterIndex - 1));
        d->selectFile(file);
        // accept is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
}

// A file that cannot be opened gives the same empty string as an empty one. A test that expects
// some text to be absent should therefore also expect some text to be present, or a missing file
// would pass.
QString readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The result file's point lines by name: the fields after the name.
QMap<QString, QStringList> resultPoints(const QString& file)
{
    QMap<QString, QStringList> points;
    // The line "P1, 1000.000, 2100.000, 10.000, NHA", split at its tabs, gives the key P1 with the
    // three values after it. The name is trimmed because the file pads it with blanks.
    for (const QString& line : readAll(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        // A field that is exactly "*" marks a known point, which is left out, as are lines with
        // fewer than four fields. If a name occurs twice, the later line replaces the earlier one.
        if (f.size() >= 4 && !f.contains(QStringLiteral("*")))
            points.insert(f[0].trimmed(), f.mid(1, 3));
    }
    return points;
}

} // namespace

TEST_F(CoordinatePage, DetailSurveyComputedShownAndPlotted)
{
    coordtest::typeStaffPoints(*page);
    page->FileName = path("job.sle");
    // These are the same widths that the layout menu's ItemDH5 sets.
    EXPECT_EQ(page->Gridtoadogoc2.columnCount(), 5);
    EXPECT_EQ(page->Gridtridotd.columnCount(), 8);
    ASSERT_TRUE(run("BTTinhChuyen3"));
    // The text after the expectation is built only when it fails, that is when a question was
    // asked, so front() is not called on an empty list. The same pattern recurs in the tests
    // below.
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
    // The result stands beside the project and its suffix follows the project's: a .sle project
    // gives .xy, a .slk project gives .xyz.
    EXPECT_EQ(page->FileNameKQ, path("job.xy"));
    // Cells are addressed by column first, then row, and row 0 holds the headings. Point P1
    // therefore fills columns 1 to 3 of row 1.
    EXPECT_EQ(page->Gridtoado.cell(1, 1), QStringLiteral("P1"));
    EXPECT_EQ(page->Gridtoado.cell(2, 1), QStringLiteral("1000.000"));
    EXPECT_EQ(page->Gridtoado.cell(3, 1), QStringLiteral("2100.000"));
    // The grid has eight columns counted from 0, so column 7 is the last one, where the run leaves
    // its remarks on a reading.
    EXPECT_EQ(page->Gridtridotd.cell(7, 7), QStringLiteral("∆s=0.030"));
    EXPECT_EQ(page->tabs()->tabText(page->tabs()->currentIndex()), QStringLiteral("Kết quả tọa độ"));
    EXPECT_TRUE(page->BtRaidiem->isEnabled());

    // The plot command comes after the run, which has enabled its button. The drawing takes its
    // name from the project too, with .dxf.
    ASSERT_TRUE(run("BRaidiem"));
    ASSERT_NE(DrawingFrameCoord, nullptr);
    EXPECT_GT(DrawingFrameCoord->document()->CountEntities(), 5);
    EXPECT_EQ(DrawingFrameCoord->FileNameDWG, path("job.dxf"));
    EXPECT_EQ(ActiveDrawingFrame, DrawingFrameCoord);
}

TEST_F(CoordinatePage, BadCellStopsTheRunNamingItAndEmptyTablesSaySo)
{
    // Nothing has been typed yet, so the run stops at its first check with one message and does
    // not go on to the other tables.
    ASSERT_TRUE(run("BTTinhChuyen3"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Bảng tọa độ điểm gốc chưa có số liệu"));
    dialogs.clear();
    coordtest::typeStaffPoints(*page);
    // With two points in it the text is no real number, and the message must name row 2, column 2.
    page->Gridtridotd.setCell(2, 2, QStringLiteral("90.00.00"));
    // Another tab is brought to the front first, so that finding tab 1 current afterwards proves
    // that the failed run switched to it.
    page->tabs()->setCurrentIndex(2);
    run("BTTinhChuyen3");
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Dòng 2 cột 2, góc bằng không đúng số thực."));
    EXPECT_EQ(page->tabs()->currentIndex(), 1); // the data page, the cell selected
    EXPECT_EQ(page->Gridtridotd.row(), 2);
    EXPECT_EQ(page->Gridtridotd.col(), 2);
}

TEST_F(CoordinatePage, PolarReportShownInTheReportTab)
{
    // The ribbon command changes the kind of the page and, with it, the caption of the ribbon's
    // kind button.
    ASSERT_TRUE(run("TD3"));
    EXPECT_EQ(page->kind(), ProjectKind::Polar);
    auto* kind = qobject_cast<QAbstractButton*>(window->ribbonControl(QStringLiteral("sSpeedButton11")));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->text(), QStringLiteral("Tính tọa độ cưc"));
    coordtest::typePolar(*page);
    // The full path gives the run a folder, so it computes at once and does not open a save
    // dialog. The report is then cuc.rtf beside cuc.xyh.
    page->FileNameK = path("cuc.xyh");
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
    EXPECT_TRUE(QFile::exists(path("cuc.rtf")));
    ASSERT_NE(EditorFrameCoord, nullptr);
    EXPECT_EQ(page->tabs()->tabText(page->tabs()->currentIndex()), QStringLiteral("Kết quả"));
}

TEST_F(CoordinatePage, KindsKeepTheirDataAndTheLayoutMenuSetsTheGrids)
{
    // editCell acts as typing by the user and sets the changed mark, which is checked further down
    // after two changes of kind.
    page->Gridtridotd.editCell(2, 1, QStringLiteral("K7"));
    ASSERT_TRUE(run("TD3B"));
    // This grid belongs to the traverse in front, and its content must still be there when the
    // staff points come back.
    page->GridKhac.editCell(1, 1, QStringLiteral("A"));
    ASSERT_TRUE(run("TD1"));
    EXPECT_EQ(page->Gridtridotd.cell(2, 1), QStringLiteral("K7"));
    EXPECT_TRUE(page->Gridtridotd.modified());
    EXPECT_EQ(page->GridKhac.cell(1, 1), QStringLiteral("A"));
    QAction* dh5 = page->PopupMenu1->findChild<QAction*>(QStringLiteral("ItemDH5"));
    ASSERT_NE(dh5, nullptr);
    // Triggering the menu action runs the same path as a click. ItemDH5 gives 5 and 8 columns;
    // ItemDH7 then widens the readings grid to 11, with the mirror height in column 4.
    dh5->trigger();
    EXPECT_EQ(page->Gridtoadogoc2.columnCount(), 5);
    EXPECT_EQ(page->Gridtridotd.columnCount(), 8);
    page->PopupMenu1->findChild<QAction*>(QStringLiteral("ItemDH7"))->trigger();
    EXPECT_EQ(page->Gridtridotd.columnCount(), 11);
    EXPECT_EQ(page->columns().text(4), QStringLiteral("Cao gương"));
}

TEST_F(CoordinatePage, SaveOfANeverSavedProjectRunsSaveAsAndACancelKeepsTheMark)
{
    run("TD3B");
    page->GridKhac.editCell(1, 1, QStringLiteral("A"));
    int asked = 0;
    // The title checked inside the lambda shows that Save asked for the file of the kind in front,
    // the traverse.
    page->chooseSaveFile = [&](const CoordinateFileRequest& r) {
        ++asked;
        EXPECT_EQ(r.title, QStringLiteral("Ghi tệp số liệu góc cạnh"));
        // A choice without a file name stands for a cancelled dialog. The edit must then still be
        // marked as changed, and no message may follow.
        return CoordinateFileChoice{};
    };
    page->Save();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(page->GridKhac.modified());
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST_F(CoordinatePage, ADeclinedOverwriteKeepsNamesAndTitle)
{
    run("TD3B");
    page->GridKhac.editCell(1, 1, QStringLiteral("A"));
    QFile existing(path("old.slg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    int writes = 0;
    // The fake writer only counts, so the test can tell whether the page got as far as writing
    // without touching the file.
    coordinates::coordinateFiles().SaveFiletinhchuyentoado = [&](platform::GridModel&, const QString&) { ++writes; };
    // A choice is the file name and the filter's number, counted from 1.
    page->chooseSaveFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("old.slg"), 1}; };
    const QString before = page->FileNameK, title = window->windowTitle();
    // The question about overwriting comes after the file is chosen and before anything is
    // changed. With No, the name, the title, the changed mark and the file all have to stay as
    // they were.
    dialogs.queue(DialogAnswer::No);
    page->SaveAS();
    EXPECT_EQ(page->FileNameK, before);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(page->GridKhac.modified());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin ")));
    // The same choice with Yes now writes once, takes over the new name and clears the mark, which
    // shows that the answer alone made the difference.
    dialogs.queue(DialogAnswer::Yes);
    page->SaveAS();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(page->FileNameK, path("old.slg"));
    EXPECT_FALSE(page->GridKhac.modified());
}

TEST_F(CoordinatePage, ClosingSavesEachChangedGroupThroughItsOwnWriter)
{
    QStringList written;
    // The fakes note the path they were given, so the list shows both which writers ran and how
    // often.
    coordinates::coordinateFiles().SaveFiletoadodiemmia = [&](platform::GridModel&, platform::GridModel&, const QString& p) { written << p; };
    coordinates::coordinateFiles().Ghiteptoadocuc = [&](platform::GridModel&, const QString& p) { written << p; };
    page->FileName = path("job.slk");
    page->Gridtoadogoc2.editCell(1, 1, QStringLiteral("K1"));
    run("TD3"); // the polar kind in front, its grid unchanged
    // One answer is enough, since only the staff points have changed. The polar group is in front
    // but unchanged, so it must neither ask nor write.
    dialogs.queue(DialogAnswer::Yes);
    page->CheckFileSaveClose();
    EXPECT_EQ(written, QStringList{path("job.slk")});
    EXPECT_FALSE(page->Gridtoadogoc2.modified());
    // The fake writer creates no file, so this .ini comes from the closing itself and not from the
    // replaced writer.
    EXPECT_TRUE(QFile::exists(path("job.ini")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Số liệu tính tọa độ điểm mia có thay đổi")));
    // A new project of a kind asks about that kind's data first.
    page->GridKhac.editCell(1, 1, QStringLiteral("X"));
    dialogs.queue(DialogAnswer::Cancel);
    // Cancel leaves the command by an Abort exception, which has to be raised before the grid is
    // emptied.
    EXPECT_THROW(page->NewTDCUC(), platform::Abort);
    EXPECT_EQ(page->GridKhac.cell(1, 1), QStringLiteral("X"));
    // Also from another kind: the staff points' new project asks about them.
    page->Gridtridotd.editCell(2, 1, QStringLiteral("K9"));
    dialogs.queue(DialogAnswer::Cancel);
    EXPECT_THROW(page->NewMia(), platform::Abort);
    EXPECT_EQ(page->Gridtridotd.cell(2, 1), QStringLiteral("K9"));
}

TEST_F(CoordinatePage, ATotalStationTextExportNeedsTheMarkInsideALongLine)
{
    const auto write = [&](const QString& line) {
        QFile f(path("t.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(line.toLatin1() + "\r\n");
        f.close();
        return TFrameCoordinate::CheckLoadFileTxt(path("t.txt"));
    };
    // This line and the next one both have 120 characters; they differ in where the mark stands.
    // Here 115 + 5 puts it at the very end, which is refused, while 110 + 5 + 5 leaves text after
    // it, which is accepted. The third line has text after the mark but only 90 + 5 + 2 = 97
    // characters.
    EXPECT_FALSE(write(QString(115, u'1') + QStringLiteral("+****")));
    EXPECT_TRUE(write(QString(110, u'1') + QStringLiteral("+****") + QStringLiteral("12345")));
    EXPECT_FALSE(write(QString(90, u'1') + QStringLiteral("+****") + QStringLiteral("12")));
    // A file that does not exist gives false rather than an exception.
    EXPECT_FALSE(TFrameCoordinate::CheckLoadFileTxt(path("none.txt")));
}

TEST_F(CoordinatePage, TheLayoutFormRejectsAndAccepts)
{
    TFormKBSLDMia* form = page->form();
    ASSERT_NE(form, nullptr);
    form->CCot[1]->setCurrentIndex(0); // "Tên điểm đo" twice
    // The same meaning chosen for two columns must be refused with a message, and the form's
    // choices stay open to correction.
    form->OKClick();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("CHỌN ĐỊNH DẠNG SỐ LIỆU TÍNH TỌA ĐỘ ĐIỂM CHI TIẾT"));
    dialogs.clear();
    // Puts the form back to the page's current columns, so that the rejected choice does not spoil
    // the second attempt.
    form->showColumns();
    form->CCot[1]->setCurrentIndex(4);
    form->OKClick();
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(page->layoutCaption(), QStringLiteral("Định dạng (Pt, Ha, Sd, Va, Ht, Desc)"));
}

TEST_F(CoordinatePage, OpenedFilesOfOlderFormatsAreRenamedAndUnknownOnesRefused)
{
    int reads = 0;
    // The fake reader reports success and fills one cell, so the page can carry on as after a real
    // load. The counter proves that the .ope file was sent to this reader.
    coordinates::coordinateFiles().LoadFileTDTN = [&](coordinates::TStakeGrids& s, const QString&) {
        ++reads;
        s.GridTracdoc.setCell(1, 1, QStringLiteral("K0"));
        return true;
    };
    page->chooseOpenFile = [&](const CoordinateFileRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("Mở tệp số liệu tính tọa độ trắc ngang"));
        return CoordinateFileChoice{path("tuyen.ope"), 1};
    };
    page->OpenTD2B();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(page->FileNameTDTN, path("tuyen.OPEX")); // a later save never writes over the older file
    EXPECT_EQ(page->kind(), ProjectKind::TwoSideStakes);

    // A file of no reader keeps the project as it was.
    page->chooseOpenFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("so_lieu.dat"), 3}; };
    const QString before = page->FileName;
    // The refusal arrives as a Failure, and the file name must not have been taken over by then.
    EXPECT_THROW(page->OpenMia(), platform::Failure);
    EXPECT_EQ(page->FileName, before);
}

TEST_F(CoordinatePage, AResultFileDroppedOnTheWindowShowsInTheResultGrid)
{
    QFile f(path("ketqua.xyz"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second line carries a "*" field and the name GPS7; it is the row whose check box is
    // examined below.
    f.write("P1        \t1000.000\t2100.000\t10.000\tNHA\r\n13\t1000.000\t2000.000\t10.000\tGPS7\t*\r\n");
    f.close();
    window->DropFiles({path("ketqua.xyz")});
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
    EXPECT_EQ(page->Gridtoado.cell(1, 1), QStringLiteral("P1"));
    // Starts as false, so the later check passes only if the grid has really set it. The call's
    // own result tells whether the cell has a check box at all.
    bool gps = false;
    EXPECT_TRUE(page->Gridtoado.getCheckBoxState(8, 2, &gps));
    EXPECT_TRUE(gps);
    EXPECT_TRUE(page->BtRaidiem->isEnabled());
}

// Each total-station format on the road a surveyor takes: the field file
// opened from the page's Open (the real file dialog, its own filter or the
// staff-point one) or dropped on the window, computed, saved with Ctrl+S and
// under another name, that copy reopened and computed again; judged by the
// result files on disk.
TEST_F(CoordinatePage, EachFieldFileOpensComputesSavesAndReopens)
{
    const struct {
        const char* file;
        int how; // 0 dialog, own filter; 1 dialog, the staff-point filter; 2 dropped
    } cases[] = {{"job16.gsi", 0}, {"tram.idx", 1}, {"job.sdr", 2}, {"job.raw", 0}, {"topcon.top", 2}};
    // Later in each pass the page gets a lambda that returns the saved copy, so the real chooser
    // is kept here to be put back for the next file.
    const auto realDialog = page->chooseOpenFile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.clear();
        const QString field = copyFixture(QString::fromLatin1(c.file));
        // The IDX file's known points come in the side file beside it.
        if (field.endsWith(QLatin1String(".idx")))
            copyFixture(QFileInfo(field).completeBaseName() + QStringLiteral(".csv"));
        const QString base = QFileInfo(field).completeBaseName();
        // job.sdr and job.raw share the base name job. Without this removal the project left by
        // the first would let the second pass the check that opening has written a .slk file.
        QFile::remove(path(base + QStringLiteral(".slk")));
        // Open.
        if (c.how == 2) {
            window->DropFiles({field});
        } else {
            page->chooseOpenFile = realDialog;
            // The answer has to be scheduled before the action is triggered, since the trigger
            // returns only after the dialog has closed.
            answerFileDialog(field, c.how == 0 ? 2 : 1);
            window->findChild<QAction*>(QStringLiteral("OpenAction"))->trigger();
        }
        ASSERT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
        EXPECT_EQ(page->kind(), ProjectKind::StaffPoints);
        EXPECT_EQ(page->FileName, path(base + QStringLiteral(".slk")));
        ASSERT_TRUE(QFile::exists(page->FileName));
        // In a station row column 1 holds the "*" mark and column 2 the station name; in a reading
        // row column 1 holds the name of the point.
        EXPECT_EQ(page->Gridtridotd.cell(1, 1), QStringLiteral("*"));
        EXPECT_EQ(page->Gridtridotd.cell(2, 1), QStringLiteral("K1"));
        // Compute.
        ASSERT_TRUE(run("BTTinhChuyen3"));
        ASSERT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
        EXPECT_EQ(page->FileNameKQ, path(base + QStringLiteral(".xyz")));
        const QMap<QString, QStringList> first = resultPoints(page->FileNameKQ);
        // Seen from 1000.000, 2000.000, P1 lies 50 along the second axis. P2 is off by 70.711 on
        // both, which is a distance of 100 at 45 degrees.
        EXPECT_EQ(first.value(QStringLiteral("P1")), (QStringList{"1000.000", "2050.000", "10.000"}));
        EXPECT_EQ(first.value(QStringLiteral("P2")), (QStringList{"1070.711", "2070.711", "10.000"}));
        // Save, then save under another name, and reopen that.
        page->tabs()->setCurrentIndex(1);
        window->findChild<QAction*>(QStringLiteral("SaveAction"))->trigger();
        EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
        EXPECT_FALSE(page->Gridtridotd.modified());
        // A different base name keeps the copy and its results apart from the first project, so
        // the second computation cannot be judged by the first one's file.
        const QString copy = path(base + QStringLiteral("_ban.slk"));
        page->chooseSaveFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{copy, 1}; };
        page->SaveAS();
        ASSERT_TRUE(QFile::exists(copy));
        page->chooseOpenFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{copy, 1}; };
        page->Open();
        EXPECT_EQ(page->FileName, copy);
        ASSERT_TRUE(run("BTTinhChuyen3"));
        EXPECT_EQ(page->FileNameKQ, path(base + QStringLiteral("_ban.xyz")));
        // Equal coordinates after saving, reopening and computing again show that the project file
        // holds what the field file gave.
        const QMap<QString, QStringList> again = resultPoints(page->FileNameKQ);
        for (const QString& p : {QStringLiteral("P1"), QStringLiteral("P2")})
            EXPECT_EQ(again.value(p), first.value(p)) << p.toStdString();
    }
}

// A field file that cannot give a project says why and keeps the page.
TEST_F(CoordinatePage, AFieldFileThatGivesNothingSaysWhy)
{
    QFile empty(path("rong.raw"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // The file is readable but holds only its header line, with no station and no reading.
    empty.write("CO,Nikon RAW data format V2.00\r\n");
    empty.close();
    const QString before = page->FileName;
    window->DropFiles({path("rong.raw")});
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_FALSE(dialogs.asked()[0].text.isEmpty());
    dialogs.clear();
    // The chosen file does not exist, and the message has to name it with its full path.
    page->chooseOpenFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("khong_co.gsi"), 2}; };
    window->findChild<QAction*>(QStringLiteral("OpenAction"))->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không tìm thấy tệp: \"") + path("khong_co.gsi") + u'"');
}

// The next name the grid proposes on Enter is no data row, and a reading
// whose seconds are out of range gives no point; the polar report alike
// lists no point for a proposed name.
TEST_F(CoordinatePage, AProposedNameIsNoRowAndABadAngleGivesNoPoint)
{
    coordtest::typeStaffPoints(*page);
    page->FileName = path("chitiet.sle");
    page->Gridtridotd.setCell(1, 8, QStringLiteral("5")); // proposed after the last row
    // Read as degrees, minutes and seconds this is 45, 30 and 90; seconds stop below 60, so the
    // row is refused while the rest is still computed.
    page->Gridtridotd.setCell(2, 3, QStringLiteral("453090"));
    ASSERT_TRUE(run("BTTinhChuyen3"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Có 1 dòng trị đo có góc sai (ô tô đỏ trong bảng trị đo), không tính tọa độ các điểm đó"));
    const QString text = readAll(path("chitiet.xy"));
    // Finding P1 first proves that the file was written; without that, the two checks for absent
    // text would also pass on an empty string.
    EXPECT_TRUE(text.startsWith(QStringLiteral("P1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("COT DIEN")));
    // Names start a line and are padded with blanks, so the line break and the blank around the 5
    // keep a digit inside a coordinate from matching.
    EXPECT_FALSE(text.contains(QStringLiteral("\r\n5 ")));
    // The reason for the refusal stands in the last column of the row itself, whatever the
    // layout's width.
    EXPECT_TRUE(page->Gridtridotd.cell(page->Gridtridotd.columnCount() - 1, 3).contains(QStringLiteral("Góc bằng phần giây=90")));
    dialogs.clear();

    ASSERT_TRUE(run("TD3"));
    coordtest::typePolar(*page);
    // Only the name is set in row 6, with no angle or distance, as when the grid proposes the next
    // name.
    page->GridKhac.setCell(1, 6, QStringLiteral("P6"));
    page->FileNameK = path("cuc.xyh");
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
    const QString report = readAll(path("cuc.rtf"));
    EXPECT_TRUE(report.contains(QStringLiteral("P5")));
    EXPECT_FALSE(report.contains(QStringLiteral("P6")));
}

// A run of a project that has no folder of its own saves it first; a
// cancelled save runs nothing, so nothing lands beside the program.
TEST_F(CoordinatePage, ARunOfAnUnsavedProjectSavesItFirst)
{
    ASSERT_TRUE(run("TD3"));
    coordtest::typePolar(*page);
    // A relative name is how a project that has no folder yet is recognised, which makes the run
    // ask for a file.
    ASSERT_TRUE(QFileInfo(page->FileNameK).isRelative());
    int asked = 0;
    page->chooseSaveFile = [&](const CoordinateFileRequest&) {
        ++asked;
        return CoordinateFileChoice{};
    };
    // The command reports true even though the save was cancelled, so its result does not mean
    // that anything was computed; the missing files show that.
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("Toadocuc.rtf"))));
    // Also rules out a report named from an empty base name.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral(".rtf"))));
    page->chooseSaveFile = [&](const CoordinateFileRequest&) {
        ++asked;
        return CoordinateFileChoice{path("cuc2.xyh"), 1};
    };
    ASSERT_TRUE(run("BTTinhChuyen3"));
    // The counter runs on from the first attempt, so 2 means one question for each run.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(page->FileNameK, path("cuc2.xyh"));
    EXPECT_TRUE(QFile::exists(path("cuc2.xyh")));
    EXPECT_TRUE(QFile::exists(path("cuc2.rtf")));
}

// A traverse opened after a project of the other layout: the remarks of its
// first three rows stand in the column the page shows as "Ghi chú".
TEST_F(CoordinatePage, AnOpenedTraverseShowsItsRemarksUnderGhiChu)
{
    // The known points in the first file have no height and need 5 columns; those in the second
    // have one and need 6. heightsBefore sets the page to the opposite layout beforehand, so
    // opening has to change the columns before the remarks are placed.
    const struct {
        const char* file;
        bool heightsBefore;
        int columns;
    } cases[] = {
        {"K1 1000.000 2000.000\r\nK2 1100.000 2000.000\r\nP1 125.3020 150.250\r\nP2 180.0000 120.500\r\n", true, 5},
        {"K1 1000.000 2000.000 10.0\r\nK2 1100.000 2000.000 11.0\r\nP1 125.3020 150.250 0.5\r\n", false, 6},
    };
    const QString remarks[] = {QStringLiteral("Điểm gốc đ.hướng"), QStringLiteral("Điểm gốc đặt máy"),
                               QStringLiteral("Bắt đầu điểm đo")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        page->chooseKind(ProjectKind::Traverse);
        // Button 1 is the layout with heights and button 0 the one without.
        page->RadioGroup22[c.heightsBefore ? 1 : 0]->setChecked(true);
        page->SolieuShow();
        QFile f(path("chuyen.slg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        page->chooseOpenFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("chuyen.slg"), 1}; };
        page->OpenCTD();
        const auto& g = page->GridKhac;
        ASSERT_EQ(g.columnCount(), c.columns);
        // The remarks belong in the last column, which is 4 for the narrow layout and 5 for the
        // wide one. Remarks placed by the old layout would miss it.
        EXPECT_EQ(g.cell(c.columns - 1, 0), QStringLiteral("Ghi chú"));
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(g.cell(c.columns - 1, r).toStdString(), remarks[r - 1].toStdString()) << "row " << r;
        // The two known points take rows 1 and 2, so the first measured point is in row 3, with
        // its distance in column 3.
        EXPECT_EQ(g.cell(1, 3), QStringLiteral("P1"));
        EXPECT_EQ(g.cell(3, 3), QStringLiteral("150.250"));
        // Clears the changed mark so that the next pass can change the kind and open its file
        // without a question.
        page->SetKindModified(false);
    }
}

// The route files of a new apex project land where the user names its file,
// never in the program's working folder; an empty stake grid runs nothing.
TEST_F(CoordinatePage, ARunOfANewApexProjectAsksForItsFileFirst)
{
    // Each entry is added to the base name as it stands, so the base tuyen gives tuyen.tdt as well
    // as tuyenT.ofs.
    const QStringList suffixes{".tdt", ".bdc", ".ytc", ".dpf", ".asc", "T.ofs", "P.ofs", ".rtf"};
    const auto inWorkingFolder = [&] {
        QStringList found;
        for (const QString& s : suffixes)
            if (QFile::exists(QDir::current().filePath(QStringLiteral("Toadodinh") + s)))
                found << QStringLiteral("Toadodinh") + s;
        return found;
    };
    const auto clean = [&] {
        for (const QString& s : suffixes)
            QFile::remove(QDir::current().filePath(QStringLiteral("Toadodinh") + s));
    };
    // Files left in the working folder by an earlier run would make the checks fail for the wrong
    // reason.
    clean();
    ASSERT_TRUE(run("TD2"));
    page->New();
    coordtest::typeApexes(*page);
    ASSERT_TRUE(QFileInfo(page->FileNameTDD).isRelative());
    QStringList titles;
    // Noting the titles shows both how often the page asked and that it asked for the apex file.
    page->chooseSaveFile = [&](const CoordinateFileRequest& r) {
        titles << r.title;
        return CoordinateFileChoice{};
    };
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Ghi tệp số liệu tọa độ đỉnh")});
    EXPECT_EQ(inWorkingFolder(), QStringList{});
    page->chooseSaveFile = [&](const CoordinateFileRequest& r) {
        titles << r.title;
        return CoordinateFileChoice{path("tuyen.tdd"), 1};
    };
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_EQ(titles.size(), 2);
    EXPECT_EQ(inWorkingFolder(), QStringList{});
    EXPECT_EQ(page->FileNameTDD, path("tuyen.tdd"));
    // After a confirmed save the folder must hold the project itself and all the route files under
    // the chosen base name.
    for (const QString& s : QStringList{".tdd"} + suffixes)
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("tuyen") + s))) << s.toStdString();
    clean();

    // The save lambda from above is still in place and would note a title, so the empty list
    // proves that the check for data comes before the question about the file.
    ASSERT_TRUE(run("TD4"));
    page->New();
    titles.clear();
    dialogs.clear();
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_TRUE(titles.isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Bảng số liệu chưa có số liệu"));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("Toadotn.tdt"))));
}

// A kind chosen while the results are in front shows that kind's data page
// with its caption, its grid and its file in the title; coming back from the
// report, the title is the project's again.
TEST_F(CoordinatePage, AKindChosenFromTheResultsShowsItsOwnDataAndTitle)
{
    ASSERT_TRUE(run("TD3B"));
    coordtest::typeTraverse(*page);
    page->chooseSaveFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("chuyen.slg"), 1}; };
    ASSERT_TRUE(run("BTTinhChuyen3"));
    // The starting point matters here: the results must be in front, or the change of kind would
    // not have to switch tabs.
    ASSERT_EQ(page->tabs()->tabText(page->tabs()->currentIndex()), QStringLiteral("Kết quả tọa độ"));
    ASSERT_TRUE(window->windowTitle().startsWith(QStringLiteral("chuyen.slg")));

    // Choosing a kind has to bring the data tab forward and change its caption, its visible group
    // and the window title together.
    ASSERT_TRUE(run("TD2"));
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
    EXPECT_EQ(page->tabs()->tabText(1), QStringLiteral("Tính tọa độ tim tuyến"));
    QWidget* apexes = page->findChild<QWidget*>(QStringLiteral("sGroupBoxTdd"));
    ASSERT_NE(apexes, nullptr);
    EXPECT_TRUE(apexes->isVisible());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("sGroupBoxK"))->isVisible());
    // No apex file has been named yet, so the title shows the default name of that kind.
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Toadodinh.tdd"))) << window->windowTitle().toStdString();

    // The polar report in front names its file; back on the data page the
    // project's own name is the title again.
    ASSERT_TRUE(run("TD3"));
    page->New();
    coordtest::typePolar(*page);
    page->chooseSaveFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("cuc.xyh"), 1}; };
    ASSERT_TRUE(run("BTTinhChuyen3"));
    ASSERT_TRUE(window->windowTitle().startsWith(QStringLiteral("cuc.rtf"))) << window->windowTitle().toStdString();
    // Going back by the tab alone, with no command, must be enough to restore the project's name
    // in the title.
    page->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("cuc.xyh"))) << window->windowTitle().toStdString();
    EXPECT_EQ(page->tabs()->tabText(1), QStringLiteral("Tính tọa độ cưc"));
}

// The result grid shows coordinates whole: national grid values with the
// traverse's seven decimals fit their columns.
TEST_F(CoordinatePage, ResultColumnsFitTheirCoordinates)
{
    ASSERT_TRUE(run("TD3B"));
    page->New();
    coordtest::typeTraverse(*page);
    page->GridKhac.setCell(2, 1, QStringLiteral("1234567.891"));
    page->GridKhac.setCell(3, 1, QStringLiteral("587654.321"));
    page->GridKhac.setCell(2, 2, QStringLiteral("1234667.891"));
    page->GridKhac.setCell(3, 2, QStringLiteral("587654.321"));
    // Entry 7 sets seven decimals, as the check of the first result shows: 1234567.891 becomes
    // 1234567.8910000.
    page->ComboBox2->setCurrentIndex(7);
    page->chooseSaveFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("vn.slg"), 1}; };
    ASSERT_TRUE(run("BTTinhChuyen3"));
    auto* v = page->findChild<platform::GridView*>(QStringLiteral("Gridtoado"));
    ASSERT_NE(v, nullptr);
    // One heading row and at least four point rows; a shorter grid would leave the loop below with
    // little or nothing to measure.
    ASSERT_GE(page->Gridtoado.rowCount(), 5);
    ASSERT_EQ(page->Gridtoado.cell(2, 1), QStringLiteral("1234567.8910000"));
    // The widths are measured with the font of the grid's own view, since another font would give
    // other text widths.
    const QFontMetrics fm(v->font());
    // Row 0 is left out because it holds headings. Columns 2 to 4 are the coordinates, and each
    // must be at least 8 pixels wider than its text.
    for (int r = 1; r < page->Gridtoado.rowCount(); ++r)
        for (int c = 2; c <= 4; ++c)
            EXPECT_GE(v->columnWidthOf(c), fm.horizontalAdvance(page->Gridtoado.cell(c, r)) + 8)
                << c << ", " << r << ": " << page->Gridtoado.cell(c, r).toStdString();
}
