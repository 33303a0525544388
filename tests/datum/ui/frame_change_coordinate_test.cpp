// The conversion page as a surveyor drives it: systems chosen in the combos,
// points typed and read, runs stopped and resumed, jobs saved, exported and
// reported. Questions are answered by scripted dialogs, file names by
// scripted file dialogs.

#include "datum/ui/frame_change_coordinate.h"

#include "datum/exchange/exchange.h"
#include "datum/grid_values.h"
#include "datum/export_wgs84.h"
#include "datum/ui/form_symbol.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/settings.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_table_model.h"
#include "platform/grid/ui/grid_view.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/editor/frame_editors.h"
#include "ui_frame_change_coordinate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <cmath>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include "tests/support/ribbon_press.h"

#include <gtest/gtest.h>

using namespace datum;

namespace {

class ConversionPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::useSettingsFile(dir.filePath("brelko.ini"));
        page = std::make_unique<TFFrameChangeCoordinate>();
        page->openDialog = [this](TFileDialogRequest& r) {
            asked << r.title;
            if (nextIndex > 0)  // 0: the entry the dialog offers
                r.filterIndex = nextIndex;
            return nextFile;
        };
        page->saveDialog = page->openDialog;
    }
    void TearDown() override { platform::useSettingsFile({}); }

    platform::GridModel& grid() { return page->gridToado(); }
    void choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    QString file(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return dir.filePath(name);
    }
    void points(int count)
    {
        grid().setRowCount(count + 2);
        for (int k = 0; k < count; ++k)
            grid().setRowCells(k + 2, {QString::number(k + 1), QStringLiteral("P%1").arg(k + 1),
                                       QString::number(2300000.0 + 10.0 * k, 'f', 3), QString::number(550000.0 + 7.5 * k, 'f', 3),
                                       {}, QStringLiteral("P%1").arg(k + 1)});
    }

    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TFFrameChangeCoordinate> page;
    QString nextFile;
    int nextIndex = 1;
    QStringList asked;
};

} // namespace

TEST_F(ConversionPage, CommonPointSystemsPairAndShowTheirGroup)
{
    Ui::FrameChangeCoordinate* ui = page->form();
    choose(ui->CBoxHeTDCu, kSystemCommonPoints);
    EXPECT_EQ(ui->CBoxHeTDMoi->currentIndex(), kSystemCommonPoints);
    EXPECT_EQ(ui->CBoxHeTDMoi->currentText(), QStringLiteral("Hệ phẳng 2 song trùng"));
    EXPECT_EQ(page->IDChuyen, kJobCommonPoints);
    EXPECT_EQ(ui->StackThamso->currentWidget(), ui->GBoxHeTDphang);
    EXPECT_TRUE(ui->GBoxDiemTrung->isVisibleTo(page.get()));
    EXPECT_FALSE(ui->CBoxKieuTDcu->isEnabled());
    choose(ui->CBoxHeTDCu, kSystemWGS84);
    EXPECT_EQ(ui->CBoxHeTDMoi->currentIndex(), kSystemWGS84);
    EXPECT_FALSE(ui->GBoxDiemTrung->isVisibleTo(page.get()));
}

TEST_F(ConversionPage, AFileLongerThanTheGridGoesFileToFileInOnePassWithTheGridsBytes)
{
    // VN2000 plane to WGS-84: tabbed lines, one without tabs, a faulty X and a blank line.
    QByteArray text("\xEF\xBB\xBF");
    for (int k = 1; k <= 60; ++k) {
        const QByteArray x = QByteArray::number(2300000.0 + 13.25 * k, 'f', 3), y = QByteArray::number(550000.0 + 7.5 * k, 'f', 3);
        if (k == 20)
            text += "\r\n";
        else if (k == 33)
            text += "33\tĐiểm 33\t23x0\t" + y + "\t4\r\n";
        else if (k == 41)
            text += "41 P41 " + x + ' ' + y + " 4.5\n";
        else if (k == 50)  // a zone before the easting: the old side becomes the 6 degree zone on 105
            text += "50 P50 " + x + " 18 " + y + " 3\n";
        else
            text += QByteArray::number(k) + "\tP" + QByteArray::number(k) + '\t' + x + '\t' + y + "\t10\r\n";
    }
    const QString source = file(QStringLiteral("diem.xyh"), text);
    page->setSystems({kSystemVN2000, kSystemWGS84, kKindXY, kKindBL});
    ASSERT_EQ(page->IDChuyen, kJobOtherDatum);
    const auto threeDegrees = [&] {
        page->form()->RGroupMuichieuCu->findChild<QRadioButton*>("RGroupMuichieuCu_0")->setChecked(true);
    };
    const auto runFile = [&](const QString& target) {
        page->openDialog = [&](TFileDialogRequest&) { return source; };
        page->saveDialog = [&, target](TFileDialogRequest&) { return target; };
        dialogs.queue(platform::DialogAnswer::Ok);  // the message of the run
        page->RunFileToFile();
        QFile f(target);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(target);
        return f.readAll();
    };

    // Within the grid's rows: the file becomes the page's job, converted on the grid.
    page->fileRunRows = 100;
    threeDegrees();
    const QByteArray onGrid = runFile(dir.filePath(QStringLiteral("luoi_kq.txt")));
    EXPECT_EQ(page->lastGridRun(), RunResult::Completed);
    EXPECT_EQ(page->lastFileRun(), RunResult::NothingToDo);
    EXPECT_EQ(grid().cell(1, 2), QStringLiteral("P1"));
    ASSERT_FALSE(grid().cell(6, 2).isEmpty());
    const QList<QByteArray> rows = onGrid.mid(3).split('\n');
    ASSERT_EQ(rows.size(), 61);  // 60 lines, each ended
    EXPECT_EQ(rows[0], ("1\tP1\t" + grid().cell(6, 2) + '\t' + grid().cell(7, 2) + '\t' + grid().cell(8, 2)).toUtf8() + '\r');
    EXPECT_EQ(rows[19], QByteArray("20\t\t\t\t\r"));  // the blank line keeps its place
    EXPECT_TRUE(page->form()->RGroupMuichieuCu->findChild<QRadioButton*>("RGroupMuichieuCu_1")->isChecked());

    // Beyond them: one pass on several threads, the same bytes; the grid
    // and what was typed in it stay as they were, nothing asked.
    grid().setCell(1, 2, QStringLiteral("Đã gõ"));
    page->fileRunRows = 10;
    page->fileRunThreads = 3;
    threeDegrees();
    const QString target = dir.filePath(QStringLiteral("tep_kq.txt"));
    EXPECT_EQ(runFile(target), onGrid);
    EXPECT_EQ(page->lastFileRun(), RunResult::Completed);
    EXPECT_TRUE(page->form()->RGroupMuichieuCu->findChild<QRadioButton*>("RGroupMuichieuCu_1")->isChecked());
    EXPECT_EQ(grid().cell(1, 2), QStringLiteral("Đã gõ"));
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked().back().text.contains(QStringLiteral("thẳng từ tệp sang tệp"))) << qPrintable(dialogs.asked().back().text);
    EXPECT_TRUE(dialogs.asked().back().text.contains(QStringLiteral("Có 1 dòng số liệu có lỗi"))) << qPrintable(dialogs.asked().back().text);

    // The source is never the result.
    EXPECT_THROW(runFile(source), platform::Failure);
    EXPECT_EQ(page->lastFileRun(), RunResult::NothingToDo);
    QFile kept(source);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), text);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ConversionPage, AFileWithoutCoordinatesConvertsNothingAndWritesNothing)
{
    // Every line a number and a name: no row is laid out into coordinates.
    QByteArray text;
    for (int k = 1; k <= 30; ++k)
        text += QByteArray::number(k) + "\tP" + QByteArray::number(k) + "\r\n";
    const QString source = file(QStringLiteral("ten.xyh"), text);
    page->setSystems({kSystemVN2000, kSystemWGS84, kKindXY, kKindBL});
    for (const int rows : {100, 10}) {  // on the grid, and file to file
        page->fileRunRows = rows;
        const QString target = dir.filePath(QStringLiteral("kq%1.txt").arg(rows));
        page->openDialog = [&](TFileDialogRequest&) { return source; };
        page->saveDialog = [&, target](TFileDialogRequest&) { return target; };
        dialogs.queue(platform::DialogAnswer::Ok);
        page->RunFileToFile();
        EXPECT_FALSE(QFileInfo::exists(target)) << rows;
        ASSERT_FALSE(dialogs.asked().empty());
        const QString said = dialogs.asked().back().text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("Không tính chuyển được tệp tin: \"") + source)) << qPrintable(said);
        EXPECT_FALSE(said.contains(QStringLiteral("Đã tính chuyển"))) << qPrintable(said);
    }
    EXPECT_EQ(page->lastFileRun(), RunResult::NothingToDo);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ConversionPage, Hn72WithUtmBefore1975ConvertsNothing)
{
    points(3);
    page->setSystems({kSystemHN72, kSystemUTM1975, kKindXY, kKindXY});
    EXPECT_EQ(page->IDChuyen, kJobSameSystem);
    page->RunTC();
    EXPECT_TRUE(grid().cell(6, 2).isEmpty());
    EXPECT_TRUE(grid().cell(7, 4).isEmpty());
}

TEST_F(ConversionPage, AStoppedRunResumesAtItsRowAndASettingChangeStartsAgain)
{
    Ui::FrameChangeCoordinate* ui = page->form();
    points(60);
    page->setSystems({kSystemVN2000, kSystemVN2000, kKindXY, kKindXY});
    ui->EKTdoMoi->setText("106");
    // The stop button is pressed while row 39 is being written.
    grid().setChangeListener([this](const platform::GridChange& c) {
        if (c.kind == platform::GridChange::Kind::Cells && c.cells.top == 39 && c.cells.left >= 6 && page->running())
            page->requestStop();
    });
    page->RunTC();
    EXPECT_EQ(page->Dong, 40);
    EXPECT_FALSE(grid().cell(6, 39).isEmpty());
    EXPECT_TRUE(grid().cell(6, 40).isEmpty());
    grid().setChangeListener({});
    const QString row2 = grid().cell(6, 2);
    grid().setCell(6, 2, "kept");  // not converted again: the next run starts at row 40
    page->RunTC();
    EXPECT_EQ(grid().cell(6, 2), QStringLiteral("kept"));
    EXPECT_FALSE(grid().cell(6, 61).isEmpty());
    EXPECT_EQ(page->Dong, 2);
    // A setting changed by the user clears every result and converts from row 2.
    ui->EKTdoMoi->setText("107");
    Q_EMIT ui->EKTdoMoi->textEdited("107");
    EXPECT_NE(grid().cell(6, 2), QStringLiteral("kept"));
    EXPECT_NE(grid().cell(6, 2), row2);
    EXPECT_FALSE(grid().cell(6, 2).isEmpty());
}

TEST_F(ConversionPage, AParameterThatDoesNotReadIsMarkedAndTheRunRefused)
{
    Ui::FrameChangeCoordinate* ui = page->form();
    points(2);
    page->setSystems({kSystemVN2000, kSystemWGS84, kKindXY, kKindBL});
    ui->CheckBoxSuaW84_VN2000->setChecked(true);
    ui->EditKW84_VN2000->setReadOnly(false);
    ui->EditKW84_VN2000->setText("1,0000002");
    page->RunTC();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().caption, QStringLiteral("TÍNH CHUYỂN HỆ TỌA ĐỘ"));
    EXPECT_FALSE(ui->EditKW84_VN2000->styleSheet().isEmpty());
    EXPECT_TRUE(grid().cell(6, 2).isEmpty());
}

TEST_F(ConversionPage, EnterCopiesTheNameAndProposesTheNextOfADescendingSeries)
{
    page->setSystems({kSystemVN2000, kSystemVN2000, kKindXY, kKindXY});
    grid().setRowCells(2, {"1", "P12", "2300000", "550000", "", "P12"});
    grid().setRowCells(3, {"2", "P11", "2300010", "550010", "", "P11"});
    page->GridToado->setCurrentCell(3, 3);  // the last column typed: heights pass through here
    Q_EMIT page->GridToado->keyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(grid().cell(1, 4), QStringLiteral("P10"));
    EXPECT_EQ(grid().cell(5, 4), QStringLiteral("P10"));
    EXPECT_EQ(grid().row(), 4);
    EXPECT_EQ(grid().col(), 1);
    grid().setCell(1, 4, "Mốc A");
    Q_EMIT page->GridToado->keyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(grid().cell(5, 4), QStringLiteral("Mốc A"));
    EXPECT_EQ(grid().col(), 2);
}

TEST_F(ConversionPage, DroppedPointFileAndSaveAsExcelKeepAPointFileName)
{
    const QString dtl = file("a.dtl", "1 A 2345.678 575000.125 12.5\n");
    page->LoadFileAll(dtl, ".DTL");
    EXPECT_EQ(grid().cell(1, 2), QStringLiteral("A"));
    EXPECT_EQ(page->FileNameTrf, dtl);
    EXPECT_EQ(page->systems().oldKind, kKindXY);
    // A job 2 saved as an Excel workbook is named as its point file.
    page->NewVN2000toHN72();
    grid().setRowCells(2, {"1", "B", "2345.678", "575000.125", "", "B"});
    nextFile = dir.filePath("A.xls");
    nextIndex = 2;
    page->SaveAS();
    EXPECT_TRUE(QFile::exists(dir.filePath("A.xls")));
    EXPECT_EQ(page->FileNameTrf, dir.filePath("A.vn2"));
    EXPECT_TRUE(QFile::exists(dir.filePath("A.ini"))) << "the side file goes with the job";
    // The next Save writes the point file, never the workbook.
    page->Save();
    EXPECT_TRUE(QFile::exists(dir.filePath("A.vn2")));
}

TEST_F(ConversionPage, ChangedDataIsAskedAboutAndCancelLosesNothing)
{
    grid().editCell(1, 2, "Typed");
    dialogs.queue(platform::DialogAnswer::Cancel);
    EXPECT_THROW(page->NewCH(), platform::Abort);
    EXPECT_EQ(grid().cell(1, 2), QStringLiteral("Typed"));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Số liệu chuyển đổi các hệ tọa độ có thay đổi")));
}

TEST_F(ConversionPage, ReportOfARunAndNoReportWithoutOne)
{
    page->setSystems({kSystemVN2000, kSystemVN2000, kKindXY, kKindXY});
    page->SaveRTFCTD();  // nothing converted yet: said, nothing written
    nextFile = dir.filePath("R.dtl");
    ASSERT_FALSE(dialogs.asked().empty());
    points(3);
    page->form()->EKTdoMoi->setText("108");
    page->RunTC();
    ASSERT_GT(page->LineTF, 0);
    page->SaveRTFCTD();
    EXPECT_TRUE(QFile::exists(dir.filePath("R.rtf")));
    EXPECT_TRUE(QFile::exists(dir.filePath("R_kq.xy")));
    EXPECT_EQ(page->FileNameTrf, dir.filePath("R.dtl"));
}

TEST_F(ConversionPage, GpxExportReadsBackAndPassesOtherReaders)
{
    page->setSystems({kSystemVN2000, kSystemWGS84, kKindXY, kKindBL});
    page->form()->EKTDoCu->setText("105");
    points(2);
    grid().setCell(1, 2, "M1");
    grid().setCell(1, 3, "A&B<1>");
    page->RunTC();
    ASSERT_FALSE(grid().cell(6, 2).isEmpty());
    nextFile = dir.filePath("pts");
    nextIndex = 1;
    page->SaveGPXKML(1);
    const QString gpx = dir.filePath("pts.gpx");
    ASSERT_TRUE(QFile::exists(gpx));
    EXPECT_EQ(QProcess::execute("/usr/bin/xmllint", {"--noout", gpx}), 0);
    QProcess ogr;
    ogr.start("/usr/bin/ogrinfo", {"-al", "-q", gpx, "waypoints"});
    ogr.waitForFinished(60000);
    const QString listed = QString::fromUtf8(ogr.readAllStandardOutput());
    EXPECT_TRUE(listed.contains("name (String) = M1"));
    EXPECT_TRUE(listed.contains("name (String) = A&B<1>"));
    // Read back into a new job: the waypoint M1 is the point M1_1.
    nextFile = gpx;
    page->OpenFileGPX();
    EXPECT_EQ(grid().cell(1, 2), QStringLiteral("M1_1"));
    EXPECT_EQ(grid().cell(1, 3), QStringLiteral("A&B<1>_1"));
    EXPECT_EQ(page->FileNameTrf, dir.filePath("pts.blh"));
}

TEST_F(ConversionPage, GpxAndKmlExportsWriteWhatTheListOfTheirRowsWrites)
{
    // The page hands its rows to the writer one at a time: the documents are
    // those the writer makes of the list of the same rows (their time stamps
    // aside), a row whose results do not read left out and named; results
    // in packed angles and in decimal degrees.
    page->setSystems({kSystemVN2000, kSystemWGS84, kKindXY, kKindBL});
    page->form()->EKTDoCu->setText("105");
    page->form()->CBoxNoiduong->setChecked(true);
    page->form()->ComboBoxND->setCurrentIndex(0);
    const auto unstamped = [](QByteArray text) {
        return QString::fromUtf8(text).replace(QRegularExpression("<(time|when)>[^<]*</"), "<\\1></");
    };
    const auto read = [](const QString& name) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    for (const int format : {4, 10}) {
        page->form()->CBoxDinhdanggocKQ->setCurrentIndex(format);
        points(6);
        grid().setCell(1, 3, "A&B<1>");
        page->RunTC();
        ASSERT_FALSE(grid().cell(6, 7).isEmpty()) << format;
        grid().setCell(6, 4, "x1");  // row 3's latitude reads as no angle
        grid().setCell(grid().columnCount() - 1, 5, "E");
        const TBlockColumns c = FineColMoi(grid().rowCells(1));
        const TAngleFormat resultFormat = GetDinhdangGoc(format);
        TConversionSettings toWgs;
        const TCaseCode wgs = GetThamsoHeMoiWGS84(page->controls(), toWgs, page->code);
        std::vector<exchange::TExchangeRow> rows;
        for (int row = 2; row < 8; ++row) {
            const auto point = TranAlltoBLWGS84(grid().cell(c.X, row).trimmed(), grid().cell(c.Y, row).trimmed(),
                                                grid().cell(c.H, row), kSystemWGS84, kKindBL, resultFormat, toWgs, wgs);
            ASSERT_EQ(point.has_value(), row != 4) << format << ' ' << row;
            if (!point)
                continue;
            exchange::TExchangeRow e;
            e.name = grid().cell(1, row).trimmed();
            e.B = point->BB;
            e.L = point->LL;
            e.latText = point->sX1;
            e.lonText = point->sY1;
            e.height = grid().cell(c.H, row).trimmed();
            e.mark = grid().cell(grid().columnCount() - 1, row).trimmed();
            rows.push_back(e);
        }
        exchange::TGpxOptions gpxOptions;
        gpxOptions.iconUrl = TFormSymbol::CurrentIconUrl();
        gpxOptions.makerUrl = platform::Settings().text(platform::settings::GpsMakerUrl);
        exchange::TKmlOptions kmlOptions;
        kmlOptions.documentName = QStringLiteral("pts%1.kml").arg(format);
        kmlOptions.iconUrl = TFormSymbol::CurrentIconUrl();
        kmlOptions.showIcon = page->form()->CBoxIcon->isChecked();
        kmlOptions.join = exchange::TKmlJoin::Pline;
        // The closing filter: waypoints (1), a route (2), KML (3).
        for (const int index : {1, 2, 3}) {
            const QString name = QStringLiteral("pts%1").arg(format);
            nextFile = dir.filePath(name);
            nextIndex = index;
            dialogs.clear();
            page->SaveGPXKML(1);
            ASSERT_FALSE(dialogs.asked().empty()) << format << ' ' << index;
            EXPECT_TRUE(dialogs.asked().back().text.endsWith(QStringLiteral("không ghi: 3"))) << format << ' ' << index;
            const QString written = dir.filePath(name + (index == 3 ? ".kml" : ".gpx"));
            const QByteArray expected =
                index == 3 ? exchange::writeKml(rows, kmlOptions) : exchange::writeGpx(rows, index, gpxOptions);
            EXPECT_EQ(unstamped(read(written)), unstamped(expected)) << format << ' ' << index;
            if (index != 3)
                QFile::remove(written);
        }
    }
}

TEST_F(ConversionPage, TheTransferProgramNotSetIsSaid)
{
    page->NewHN72toVN2000();
    nextFile = dir.filePath("H.t72");
    nextIndex = 1;
    points(1);
    page->SaveAS();
    dialogs.clear();
    auto* b = page->form()->RaGroupPPHN72toVN2000->findChild<QRadioButton*>("RaGroupPPHN72toVN2000_1");
    b->click();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, kNoTransferProgram);
    EXPECT_FALSE(page->Tran72);
}

TEST_F(ConversionPage, ADrawingConvertsIntoANewFileBesideIt)
{
    platform::cad::CadDocument doc;
    doc.AddLine(650000, 2300000, 0, 650100, 2300050, 0);
    doc.AddCircle(650200, 2300200, 0, 25);
    const QString source = dir.filePath("plan.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(source, doc));
    nextFile = source;
    nextIndex = 1;
    page->Opendxf();
    ASSERT_TRUE(page->CheckOpenDxf);
    EXPECT_EQ(dialogs.asked().back().caption, QStringLiteral("MỞ TỆP DXF"));
    page->form()->EKTdoMoi->setText("108");
    page->form()->RGroupMuichieuCu->findChild<QRadioButton*>("RGroupMuichieuCu_0")->setChecked(true);
    page->RunTC();
    EXPECT_FALSE(page->CheckOpenDxf);
    EXPECT_EQ(page->FileNameDxf, dir.filePath("plan_T.dxf"));
    platform::cad::CadDocument result;
    ASSERT_TRUE(platform::cad::readDxfFile(dir.filePath("plan_T.dxf"), result));
    const platform::cad::Entity* line = result.entity(result.GetFirstEntity());
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->v[0].x, 337654.0, 1.0) << "about 106.4 degrees east lies west of the 108 degree meridian";
    platform::cad::CadDocument again;
    ASSERT_TRUE(platform::cad::readDxfFile(source, again));
    EXPECT_EQ(again.entity(again.GetFirstEntity())->v[0].x, 650000.0) << "the source drawing stays as it was";
}

TEST_F(ConversionPage, AWgs84SideWithTheDataMeridianShowsTheZoneOfTheCurrentRow)
{
    page->setSystems({kSystemVN2000, kSystemWGS84, kKindXY, kKindXY});
    Ui::FrameChangeCoordinate* ui = page->form();
    ui->RGroupMuichieuCu->findChild<QRadioButton*>("RGroupMuichieuCu_0")->setChecked(true);
    grid().setRowCells(2, {"1", "A", "2300000", "700000", "", "A"});
    grid().setRowCells(3, {"2", "B", "2300000", "", "", "B"});
    page->GridToado->setCurrentCell(1, 2);
    page->ShowFrames();
    EXPECT_TRUE(grid().cell(5, 0).contains(QStringLiteral("múi thứ 491"))) << grid().cell(5, 0).toStdString();
    EXPECT_EQ(ui->EKTdoMoi->text(), QStringLiteral("108"));
    // A row without its point keeps the meridian boxes as they are.
    page->GridToado->setCurrentCell(1, 3);
    EXPECT_EQ(ui->EKTdoMoi->text(), QStringLiteral("108"));
    EXPECT_EQ(grid().cell(5, 0), QStringLiteral("Hệ tọa độ phẳng, WGS 84 toàn cầu, Múi 3°"));
}

// Heights that pass through unchanged are tinted; a dark skin chosen after
// the page was made tints them on its own background, not in a light grey.
TEST_F(ConversionPage, UntypedHeightsFollowASkinChosenLater)
{
    const platform::GridColor light = grid().cellColor(4, 2);
    ASSERT_TRUE(grid().isReadOnly(4, 2));
    ASSERT_EQ(light, platform::GridColor(0xEEEBE8));
    QPalette dark = page->palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x24, 0x30));
    page->setPalette(dark);
    const QColor tint = platform::gridColorToQColor(grid().cellColor(4, 2));
    EXPECT_LT(tint.lightness(), 128) << tint.name().toStdString();
    EXPECT_TRUE(grid().isReadOnly(4, 2));
}

namespace {

// The page in the program's own window: the sample job of VN2000 points
// opened with Ctrl+O, converted from the ribbon, its results saved beside it
// and read back.
struct ConversionRoad : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    TFFrameChangeCoordinate* page = nullptr;
    QString nextFile;
    int nextIndex = 1;

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        QApplication::setActiveWindow(window.get());
        window->selectPage(shell::PageTransform);
        page = qobject_cast<TFFrameChangeCoordinate*>(FFrameChangeCoordinate);
        ASSERT_NE(page, nullptr);
        page->openDialog = [this](TFileDialogRequest& r) {
            r.filterIndex = nextIndex;
            return nextFile;
        };
        page->saveDialog = page->openDialog;
    }
    void TearDown() override
    {
        for (int i = 0; i < 8; ++i)
            dialogs.queue(platform::DialogAnswer::No);
        window.reset();
    }
    void ctrl(Qt::Key key)
    {
        QApplication::setActiveWindow(window.get());
        page->GridToado->setFocus();
        QTest::keyClick(page->GridToado, key, Qt::ControlModifier);
    }
    void press(const QString& name) { pressRibbon(*window, name); }
    void choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // The tab of the point grid brought to the front, as its tab is clicked.
    void showPoints()
    {
        for (QWidget* w = page->GridToado; w && w->parentWidget(); w = w->parentWidget())
            if (qobject_cast<QStackedWidget*>(w->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
                    tabs->setCurrentWidget(w);
    }
    QString copySample(const char* name)
    {
        const QString to = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(QFile::copy(QString(BRELKO_SOURCE_DIR) + "/resources/Solieumau/Chuyen toa do/" + QString::fromUtf8(name), to));
        return to;
    }
};

} // namespace

// PROJ's latitude and longitude, in degrees, of a VN2000 point of the
// 105°45' zone (EPSG:9210), on WGS-84.
QPointF projLatLon(double north, double east)
{
    QProcess cs2cs;
    cs2cs.start(QStringLiteral("/usr/bin/cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.12f"), QStringLiteral("EPSG:9210"),
                                                   QStringLiteral("EPSG:4326")});
    cs2cs.write(QByteArray::number(east, 'f', 4) + ' ' + QByteArray::number(north, 'f', 4) + '\n');
    cs2cs.closeWriteChannel();
    cs2cs.waitForFinished(60000);
    const QStringList out = QString::fromLatin1(cs2cs.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    EXPECT_GE(out.size(), 2) << cs2cs.readAllStandardError().constData();
    return out.size() >= 2 ? QPointF(out[0].toDouble(), out[1].toDouble()) : QPointF();
}

TEST_F(ConversionRoad, Vn2000ToWgs84FromOpenToTheResultsOnDisk)
{
    const QString job = copySample("VN2000 sang WGS84.xyh");
    copySample("VN2000 sang WGS84.ini");
    nextFile = job;
    nextIndex = 4;
    ctrl(Qt::Key_O);
    platform::GridModel& g = page->gridToado();
    ASSERT_EQ(page->FileNameTrf, job);
    ASSERT_EQ(g.cell(1, 2), QStringLiteral("Mốc 1"));
    EXPECT_EQ(page->systems().oldSystem, kSystemVN2000);
    EXPECT_EQ(page->systems().newSystem, kSystemWGS84);

    // Degrees with twelve decimals, then the run from the ribbon.
    choose(page->form()->CBoxDinhdanggocKQ, 12);
    press(QStringLiteral("BTTinhChuyen"));
    const QPointF proj = projLatLon(2323107.944, 551984.571);
    const double B = g.cell(6, 2).toDouble(), L = g.cell(7, 2).toDouble();
    constexpr double metresPerDegree = 111320.0;
    EXPECT_NEAR((B - proj.x()) * metresPerDegree, 0.0, 0.001) << qPrintable(g.cell(6, 2));
    EXPECT_NEAR((L - proj.y()) * metresPerDegree * std::cos(proj.x() * M_PI / 180.0), 0.0, 0.001) << qPrintable(g.cell(7, 2));

    // The report and the results beside the job.
    press(QStringLiteral("ButtonSaveRFT"));
    const QString base = dir.filePath(QStringLiteral("VN2000 sang WGS84"));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".rtf")));
    QFile results(base + QStringLiteral("_kq.xyh"));
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    const QStringList first = QString::fromUtf8(results.readLine()).remove(QChar(0xFEFF)).trimmed().split(u'\t');
    ASSERT_GE(first.size(), 4);
    EXPECT_EQ(first[1], QStringLiteral("Mốc 1"));
    EXPECT_EQ(first[2], g.cell(6, 2));
    EXPECT_EQ(first[3], g.cell(7, 2));

    // Back on the points (with the report in front Ctrl+S saves the report),
    // Ctrl+S keeps the job with its settings; reopened, it converts alike.
    showPoints();
    ASSERT_FALSE(EditorFrameTransform && EditorFrameTransform->isVisible());
    ctrl(Qt::Key_S);
    QFile side(base + QStringLiteral(".ini"));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    EXPECT_TRUE(side.readAll().contains("CBoxDinhdanggocKQ=12"));
    const QString converted = g.cell(6, 2);
    page->NewCH();
    ASSERT_TRUE(g.cell(6, 2).isEmpty());
    ctrl(Qt::Key_O);
    ASSERT_EQ(page->FileNameTrf, job);
    EXPECT_EQ(page->form()->CBoxDinhdanggocKQ->currentIndex(), 12);
    EXPECT_EQ(g.cell(2, 2), QStringLiteral("2323107.944"));
    press(QStringLiteral("BTTinhChuyen"));
    EXPECT_EQ(g.cell(6, 2), converted);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ConversionPage, ACommonPointJobOfPointsToConvertConvertsAsItOpens)
{
    // Four common points (system 2 turned 12.5" and scaled from system 1)
    // and two points to convert; and the same job without them.
    const double a = 12.5 / 3600 * M_PI / 180, m = 1.0000125;
    const auto second = [&](double x, double y) {
        const double dx = x - 2323000, dy = y - 585000;
        return std::pair{1000 + m * (std::cos(a) * dx - std::sin(a) * dy), 2000 + m * (std::cos(a) * dy + std::sin(a) * dx)};
    };
    const std::pair<double, double> common[] = {{2323100.25, 585200.125}, {2323480.5, 585310.75}, {2323350, 585720.375}, {2322990.875, 585640}};
    QByteArray commonLines;
    for (int k = 0; k < 4; ++k) {
        const auto [x2, y2] = second(common[k].first, common[k].second);
        commonLines += QByteArray::number(k + 1) + "\tM" + QByteArray::number(k + 1) + '\t' + QByteArray::number(common[k].first, 'f', 3) +
                       '\t' + QByteArray::number(common[k].second, 'f', 3) + '\t' + QByteArray::number(x2, 'f', 3) + '\t' +
                       QByteArray::number(y2, 'f', 3) + "\r\n";
    }
    for (const bool withPoints : {true, false}) {
        SCOPED_TRACE(withPoints ? "with points to convert" : "common points alone");
        nextFile = file(QStringLiteral("job%1.sl").arg(withPoints),
                        commonLines + (withPoints ? QByteArray("1\tC1\t2323150.000\t585400.000\r\n2\tC2\t2323400.125\t585600.250\r\n") : ""));
        nextIndex = 2;
        page->OpenTDF();
        ASSERT_EQ(page->IDChuyen, kJobCommonPoints);
        EXPECT_EQ(page->gridDiemTrung().cell(1, 5).trimmed(), QStringLiteral("M4"));
        platform::GridModel& g = grid();
        const TBlockColumns c = FineColMoi(g.rowCells(1));
        ASSERT_GT(c.X, 0);
        if (withPoints) {
            ASSERT_EQ(g.cell(1, 3).trimmed(), QStringLiteral("C2"));
            const auto [x2, y2] = second(2323400.125, 585600.25);
            EXPECT_NEAR(g.cell(c.X, 3).toDouble(), x2, 0.002) << g.cell(c.X, 3).toStdString();
            EXPECT_NEAR(g.cell(c.Y, 3).toDouble(), y2, 0.002) << g.cell(c.Y, 3).toStdString();
        } else {
            EXPECT_TRUE(g.cell(c.X, 2).trimmed().isEmpty());
        }
        EXPECT_FALSE(g.modified());
        EXPECT_FALSE(page->gridDiemTrung().modified());
    }
}

// The systems on the page are the surveyor's: a point file or a drawing
// opened, by any dialog entry that shows it or dropped on the window, fills
// the grid and leaves both systems (and the meridian of a province) as they
// were chosen; only the kinds follow the file's layout.
TEST_F(ConversionPage, AnOpenedFileOrDrawingKeepsTheSystemsChosen)
{
    Ui::FrameChangeCoordinate* ui = page->form();
    const QString blh = file("a.blh", "A 210142.6 1055115.1 10\n");
    const QString dtl = file("b.dtl", "1 B 2323107.944 551984.571 12.5\n");
    const QString xyh = file("c.xyh", "C 2323107.944 551984.571 12.5\n");
    platform::cad::CadDocument doc;
    doc.AddLine(551900, 2323100, 0, 552000, 2323150, 0);
    const QString dxf = dir.filePath("plan.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(dxf, doc));
    struct Case {
        const char* what;
        std::function<void()> open;
        int oldKind, newKind;
    };
    const auto dialog = [&](const QString& f, int entry, void (TFFrameChangeCoordinate::*opener)()) {
        return [&, f, entry, opener] {
            nextFile = f;
            nextIndex = entry;
            (page.get()->*opener)();
        };
    };
    const Case cases[] = {
        {"a .blh under the same-system entry", dialog(blh, 1, &TFFrameChangeCoordinate::Open), kKindBL, kKindXY},
        {"a .dtl under the same-system entry", dialog(dtl, 1, &TFFrameChangeCoordinate::Open), kKindXY, kKindXY},
        {"a .xyh under the same-system entry", dialog(xyh, 1, &TFFrameChangeCoordinate::Open), kKindXY, kKindBL},
        {"a .xyh under the entry of its job", dialog(xyh, 0, &TFFrameChangeCoordinate::Open), kKindXY, kKindXY},
        {"a dropped .dtl", [&] { page->LoadFileAll(dtl, ".DTL"); }, kKindXY, kKindXY},
        {"a dropped .xyh", [&] { page->LoadFileAll(xyh, ".XYH"); }, kKindXY, kKindXY},
        {"a drawing under the entry of its job", dialog(dxf, 0, &TFFrameChangeCoordinate::Opendxf), kKindXY, kKindXY},
        {"a dropped drawing", [&] { page->LoadFileDxf(dxf); }, kKindXY, kKindXY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(ui->CBoxHeTDCu, kSystemWGS84);
        choose(ui->CBoxKieuTDcu, kKindXY);
        choose(ui->CBoxHeTDMoi, kSystemVN2000);
        choose(ui->CBoxKieuTDmoi, kKindXY);
        c.open();
        const TSystemPair p = page->systems();
        EXPECT_EQ(p.oldSystem, kSystemWGS84);
        EXPECT_EQ(p.newSystem, kSystemVN2000);
        EXPECT_EQ(p.oldKind, c.oldKind);
        EXPECT_EQ(p.newKind, c.newKind);
        EXPECT_EQ(page->IDChuyen, kJobOtherDatum);
        EXPECT_EQ(ui->EKTdoMoi->text() + ui->EKTPhutMoi->text(), QStringLiteral("10500")) << "Hà Nội's meridian";
        page->CheckOpenDxf = false;
        grid().setModified(false);
    }
}

// The meridian boxes of a side follow its own province when that side
// becomes VN2000 or HN72, and a typed meridian stays while the other side
// changes; so a side never converts on a meridian its province box belies.
TEST_F(ConversionPage, AMeridianAgreesWithTheProvinceOfItsSide)
{
    Ui::FrameChangeCoordinate* ui = page->form();
    choose(ui->CBoxHeTDCu, kSystemVN2000);
    choose(ui->CBoxDiaphuongCu, 31);  // Đà Nẵng
    ASSERT_EQ(ui->EKTDoCu->text() + ui->EKTPhutCu->text(), QStringLiteral("10745"));
    grid().setRowCells(2, {"1", "A", "1774512.345", "548321.678", "", "A"});
    page->GridToado->setCurrentCell(1, 2);
    choose(ui->CBoxHeTDMoi, kSystemWGS84);
    ASSERT_EQ(ui->EKTdoMoi->text(), QStringLiteral("108")) << "the data lie in the 3° zone on 108°";
    // Back to VN2000: the meridian of the province the new side shows.
    choose(ui->CBoxHeTDMoi, kSystemVN2000);
    EXPECT_EQ(ui->CBoxDiaphuongMoi->currentText(), QStringLiteral("Hà Nội"));
    EXPECT_EQ(ui->EKTdoMoi->text() + ui->EKTPhutMoi->text(), QStringLiteral("10500"));
    EXPECT_TRUE(grid().cell(5, 0).contains(QStringLiteral("L0  = 105°00'"))) << qPrintable(grid().cell(5, 0));
    // The converted easting is that of 105°: some 340 km east of its meridian.
    EXPECT_NEAR(grid().cell(7, 2).toDouble(), 842000, 3000) << qPrintable(grid().cell(7, 2));
    // A meridian typed on the old side stays through the new side's changes.
    ui->EKTDoCu->setText(QStringLiteral("106"));
    Q_EMIT ui->EKTDoCu->textEdited(QStringLiteral("106"));
    choose(ui->CBoxHeTDMoi, kSystemWGS84);
    choose(ui->CBoxHeTDMoi, kSystemVN2000);
    EXPECT_EQ(ui->EKTDoCu->text() + ui->EKTPhutCu->text(), QStringLiteral("10645"));
    // The old side made HN72 takes its province's HN72 meridian.
    choose(ui->CBoxHeTDCu, kSystemHN72);
    EXPECT_EQ(ui->EKTDoCu->text() + ui->EKTPhutCu->text(), QStringLiteral("10800"));
}

// The zone of a WGS-84 side with the data's meridian comes from the row's
// latitude and longitude read in the format the input has.
TEST_F(ConversionPage, TheDataMeridianReadsAnglesInTheInputFormat)
{
    Ui::FrameChangeCoordinate* ui = page->form();
    page->setSystems({kSystemWGS84, kSystemWGS84, kKindBL, kKindXY});
    const struct {
        int format;
        const char *B, *L;
    } rows[] = {{1, "21.0285", "105.8542"}, {0, "210142.6", "1055115.1"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.L);
        choose(ui->CBoxDinhdanggocSL, r.format);
        grid().setRowCells(2, {"1", "A", r.B, r.L, "10", "A"});
        page->GridToado->setCurrentCell(1, 2);
        page->ShowFrames();
        EXPECT_TRUE(grid().cell(5, 0).contains(QStringLiteral("múi thứ 482"))) << qPrintable(grid().cell(5, 0));
        EXPECT_EQ(ui->EKTdoMoi->text(), QStringLiteral("105"));
    }
}

// A converted drawing is written in the version of the drawing it was read
// from, which holds all of it; the message of the read says the file, then
// what to check.
TEST_F(ConversionPage, AConvertedDrawingKeepsItsVersionWhereThatHoldsIt)
{
    const auto versionOf = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray text = f.readAll();
        const qsizetype at = text.indexOf("$ACADVER");
        return at < 0 ? QByteArray() : text.mid(at).split('\n').value(2).trimmed();
    };
    struct Case {
        const char* name;
        platform::cad::DxfVersion written;
        QByteArray result;
    } cases[] = {{"r2000", platform::cad::DxfVersion::R2000, "AC1015"}, {"r12", platform::cad::DxfVersion::R12, "AC1009"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::cad::CadDocument doc;
        doc.AddLine(650000, 2300000, 0, 650100, 2300050, 0);
        doc.AddCircle(650200, 2300200, 0, 25);
        const QString source = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".dxf"));
        platform::cad::DxfWriteOptions o;
        o.version = c.written;
        ASSERT_TRUE(platform::cad::writeDxfFile(source, doc, o));
        nextFile = source;
        nextIndex = 1;
        dialogs.clear();
        page->Opendxf();
        ASSERT_TRUE(page->CheckOpenDxf);
        ASSERT_FALSE(dialogs.asked().empty());
        EXPECT_TRUE(dialogs.asked().back().text.contains(source + QStringLiteral("\nhãy kiểm tra")))
            << qPrintable(dialogs.asked().back().text);
        page->form()->EKTdoMoi->setText("108");
        page->RunTC();
        const QString result = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral("_T.dxf"));
        EXPECT_EQ(versionOf(result), c.result);
        platform::cad::CadDocument back;
        ASSERT_TRUE(platform::cad::readDxfFile(result, back));
        EXPECT_EQ(back.CountEntities(), doc.CountEntities());
    }
}

// The page's file dialogs start in the job's folder, else in the folder last
// chosen in a dialog, never in the program's own folder.
TEST_F(ConversionPage, FileDialogsStartInTheJobsFolderOrTheLastChosen)
{
    platform::forgetDialogChoice();
    QStringList starts;
    page->openDialog = [&](TFileDialogRequest& r) {
        starts << r.fileName;
        r.filterIndex = 1;
        return nextFile;
    };
    page->saveDialog = page->openDialog;
    const QString job = file(QStringLiteral("a.dtl"), "1 A 2345.678 575000.125 12.5\n");
    QDir().mkpath(dir.filePath(QStringLiteral("khac")));
    nextFile = job;
    page->Open();
    ASSERT_EQ(page->FileNameTrf, job);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_FALSE(starts[0].startsWith(platform::programFolder())) << qPrintable(starts[0]);
    nextFile.clear();  // cancelled
    page->Open();
    page->SaveAS();
    // (a start is a folder, or a file proposed in it)
    const auto folderOf = [](const QString& s) {
        return QFileInfo(s).isDir() ? QDir(s).absolutePath() : QFileInfo(s).absolutePath();
    };
    ASSERT_EQ(starts.size(), 3);
    EXPECT_EQ(folderOf(starts[1]), dir.path()) << qPrintable(starts[1]);
    EXPECT_EQ(folderOf(starts[2]), dir.path()) << qPrintable(starts[2]);
    // A new job has no folder: the one last chosen.
    page->NewCH();
    page->Open();
    ASSERT_EQ(starts.size(), 4);
    EXPECT_EQ(folderOf(starts[3]), dir.path()) << qPrintable(starts[3]);
    platform::forgetDialogChoice();
}
