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
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"

#include <QAbstractButton>
#include <QComboBox>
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

struct CoordinatePage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFrameCoordinate* page = nullptr;

    void SetUp() override
    {
        coordinates::resetCoordinateFiles();
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        window->selectPage(shell::PageCoordinate);
        page = CoordinateFrame();
        ASSERT_NE(page, nullptr);
        page->SupportFolder = QStringLiteral(BRELKO_BIN_DIR "/Support");
    }
    void TearDown() override
    {
        window.reset();
        coordinates::resetCoordinateFiles();
    }
    bool run(const char* control) { return window->commandTable().run(QString::fromLatin1(control)); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(CoordinatePage, DetailSurveyComputedShownAndPlotted)
{
    coordtest::typeStaffPoints(*page);
    page->FileName = path("job.sle");
    EXPECT_EQ(page->Gridtoadogoc2.columnCount(), 5);
    EXPECT_EQ(page->Gridtridotd.columnCount(), 8);
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
    EXPECT_EQ(page->FileNameKQ, path("job.xy"));
    EXPECT_EQ(page->Gridtoado.cell(1, 1), QStringLiteral("P1"));
    EXPECT_EQ(page->Gridtoado.cell(2, 1), QStringLiteral("1000.000"));
    EXPECT_EQ(page->Gridtoado.cell(3, 1), QStringLiteral("2100.000"));
    EXPECT_EQ(page->Gridtridotd.cell(7, 7), QStringLiteral("∆s=0.030"));
    EXPECT_EQ(page->tabs()->tabText(page->tabs()->currentIndex()), QStringLiteral("Kết quả tọa độ"));
    EXPECT_TRUE(page->BtRaidiem->isEnabled());

    ASSERT_TRUE(run("BRaidiem"));
    ASSERT_NE(DrawingFrameCoord, nullptr);
    EXPECT_GT(DrawingFrameCoord->document()->CountEntities(), 5);
    EXPECT_EQ(DrawingFrameCoord->FileNameDWG, path("job.dxf"));
    EXPECT_EQ(ActiveDrawingFrame, DrawingFrameCoord);
}

TEST_F(CoordinatePage, BadCellStopsTheRunNamingItAndEmptyTablesSaySo)
{
    ASSERT_TRUE(run("BTTinhChuyen3"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Bảng tọa độ điểm gốc chưa có số liệu"));
    dialogs.clear();
    coordtest::typeStaffPoints(*page);
    page->Gridtridotd.setCell(2, 2, QStringLiteral("90.00.00"));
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
    ASSERT_TRUE(run("TD3"));
    EXPECT_EQ(page->kind(), ProjectKind::Polar);
    auto* kind = qobject_cast<QAbstractButton*>(window->ribbonControl(QStringLiteral("sSpeedButton11")));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->text(), QStringLiteral("Tính tọa độ cưc"));
    coordtest::typePolar(*page);
    page->FileNameK = path("cuc.xyh");
    ASSERT_TRUE(run("BTTinhChuyen3"));
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
    EXPECT_TRUE(QFile::exists(path("cuc.rtf")));
    ASSERT_NE(EditorFrameCoord, nullptr);
    EXPECT_EQ(page->tabs()->tabText(page->tabs()->currentIndex()), QStringLiteral("Kết quả"));
}

TEST_F(CoordinatePage, KindsKeepTheirDataAndTheLayoutMenuSetsTheGrids)
{
    page->Gridtridotd.editCell(2, 1, QStringLiteral("K7"));
    ASSERT_TRUE(run("TD3B"));
    page->GridKhac.editCell(1, 1, QStringLiteral("A"));
    ASSERT_TRUE(run("TD1"));
    EXPECT_EQ(page->Gridtridotd.cell(2, 1), QStringLiteral("K7"));
    EXPECT_TRUE(page->Gridtridotd.modified());
    EXPECT_EQ(page->GridKhac.cell(1, 1), QStringLiteral("A"));
    QAction* dh5 = page->PopupMenu1->findChild<QAction*>(QStringLiteral("ItemDH5"));
    ASSERT_NE(dh5, nullptr);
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
    page->chooseSaveFile = [&](const CoordinateFileRequest& r) {
        ++asked;
        EXPECT_EQ(r.title, QStringLiteral("Ghi tệp số liệu góc cạnh"));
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
    coordinates::coordinateFiles().SaveFiletinhchuyentoado = [&](platform::GridModel&, const QString&) { ++writes; };
    page->chooseSaveFile = [&](const CoordinateFileRequest&) { return CoordinateFileChoice{path("old.slg"), 1}; };
    const QString before = page->FileNameK, title = window->windowTitle();
    dialogs.queue(DialogAnswer::No);
    page->SaveAS();
    EXPECT_EQ(page->FileNameK, before);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(page->GridKhac.modified());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin ")));
    dialogs.queue(DialogAnswer::Yes);
    page->SaveAS();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(page->FileNameK, path("old.slg"));
    EXPECT_FALSE(page->GridKhac.modified());
}

TEST_F(CoordinatePage, ClosingSavesEachChangedGroupThroughItsOwnWriter)
{
    QStringList written;
    coordinates::coordinateFiles().SaveFiletoadodiemmia = [&](platform::GridModel&, platform::GridModel&, const QString& p) { written << p; };
    coordinates::coordinateFiles().Ghiteptoadocuc = [&](platform::GridModel&, const QString& p) { written << p; };
    page->FileName = path("job.slk");
    page->Gridtoadogoc2.editCell(1, 1, QStringLiteral("K1"));
    run("TD3"); // the polar kind in front, its grid unchanged
    dialogs.queue(DialogAnswer::Yes);
    page->CheckFileSaveClose();
    EXPECT_EQ(written, QStringList{path("job.slk")});
    EXPECT_FALSE(page->Gridtoadogoc2.modified());
    EXPECT_TRUE(QFile::exists(path("job.ini")));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Số liệu tính tọa độ điểm mia có thay đổi")));
    // A new project of a kind asks about that kind's data first.
    page->GridKhac.editCell(1, 1, QStringLiteral("X"));
    dialogs.queue(DialogAnswer::Cancel);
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
    EXPECT_FALSE(write(QString(115, u'1') + QStringLiteral("+****")));
    EXPECT_TRUE(write(QString(110, u'1') + QStringLiteral("+****") + QStringLiteral("12345")));
    EXPECT_FALSE(write(QString(90, u'1') + QStringLiteral("+****") + QStringLiteral("12")));
    EXPECT_FALSE(TFrameCoordinate::CheckLoadFileTxt(path("none.txt")));
}

TEST_F(CoordinatePage, TheLayoutFormRejectsAndAccepts)
{
    TFormKBSLDMia* form = page->form();
    ASSERT_NE(form, nullptr);
    form->CCot[1]->setCurrentIndex(0); // "Tên điểm đo" twice
    form->OKClick();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("CHỌN ĐỊNH DẠNG SỐ LIỆU TÍNH TỌA ĐỘ ĐIỂM CHI TIẾT"));
    dialogs.clear();
    form->showColumns();
    form->CCot[1]->setCurrentIndex(4);
    form->OKClick();
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(page->layoutCaption(), QStringLiteral("Định dạng (Pt, Ha, Sd, Va, Ht, Desc)"));
}

TEST_F(CoordinatePage, OpenedFilesOfOlderFormatsAreRenamedAndUnknownOnesRefused)
{
    int reads = 0;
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
    EXPECT_THROW(page->OpenMia(), platform::Failure);
    EXPECT_EQ(page->FileName, before);
}

TEST_F(CoordinatePage, AResultFileDroppedOnTheWindowShowsInTheResultGrid)
{
    QFile f(path("ketqua.xyz"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("P1        \t1000.000\t2100.000\t10.000\tNHA\r\n13\t1000.000\t2000.000\t10.000\tGPS7\t*\r\n");
    f.close();
    window->DropFiles({path("ketqua.xyz")});
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().front().text.toStdString();
    EXPECT_EQ(page->Gridtoado.cell(1, 1), QStringLiteral("P1"));
    bool gps = false;
    EXPECT_TRUE(page->Gridtoado.getCheckBoxState(8, 2, &gps));
    EXPECT_TRUE(gps);
    EXPECT_TRUE(page->BtRaidiem->isEnabled());
}
