// Vostel's common-point table on the page "Chuyển bản vẽ": points picked in
// two drawings, the ".sl" file, and the run that writes the drawing shown in
// system 2 of the points.

#include "companion/ui/diem_song_trung.h"
#include "companion/ui/fmain.h"

#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "support/oracles.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/archive/archive.h"
#include "platform/core/dialogs.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Saves a drawing of one line that runs 300 east and 400 north from (500000 + shift, 1000000) and
// hands the path back, so the call can stand inside an initialiser. It returns a value, so it
// checks with EXPECT: the ASSERT macros need a void function.
QString saveDrawing(const QString& path, double shift)
{
    platform::cad::CadDocument d;
    d.AddLine(500000 + shift, 1000000, 0, 500300 + shift, 1000400, 2);
    EXPECT_TRUE(d.FileSaveAs(path));
    return path;
}

// Common points of system 2 = system 1 moved 100 m north and 50 m west.
void typeShiftedPoints(platform::GridModel& g, int count)
{
    // Rows 0 and 1 hold the captions, so the points fill rows 2 to count + 1 and at least one row
    // stays blank after them. With count = 3 the points take rows 2 to 4 and the grid has at least
    // 6 rows.
    g.setRowCount(std::max(g.rowCount(), count + 3));
    for (int i = 0; i < count; ++i) {
        // The squared terms keep the points off one straight line, which could not fix a plane
        // transformation. The first three are (1000000, 500000), (1000048, 500050) and (1000170,
        // 500094), with X as the northing.
        const double X = 1000000 + 37.0 * i * i + 11 * i, Y = 500000 + 53.0 * i - 3.0 * i * i;
        const int r = i + 2;
        g.setCell(1, r, QStringLiteral("P%1").arg(i + 1));
        g.setCell(2, r, QString::number(X, 'f', 3));
        g.setCell(3, r, QString::number(Y, 'f', 3));
        g.setCell(4, r, QStringLiteral("P%1").arg(i + 1));
        // Columns 5 and 6 carry system 2. The shift is the same for each point, so a right fit
        // leaves no residuals.
        g.setCell(5, r, QString::number(X + 100, 'f', 3));
        g.setCell(6, r, QString::number(Y - 50, 'f', 3));
    }
}

// Brings the window to the page and system pair that show the common-point table with plane
// coordinates on both sides. The tests that need the plane table call it before they touch the
// grid.
void choosePlaneSystems(TFMain& w)
{
    w.PageMain->setCurrentIndex(2);
    auto* oldSystem = w.findChild<QComboBox*>(QStringLiteral("CBoxHetoadocu"));
    oldSystem->setCurrentIndex(5);
    // Qt sends activated() for a choice made by the user and not for setCurrentIndex(), so the
    // signal is raised by hand. Without it the page would not react as it does to a real choice.
    Q_EMIT oldSystem->activated(5);
}

} // namespace

// Picks three points in each of two drawings and follows them into the grid. Pick 1 of system 1 at
// (501001, 1002001) must come out in row 2 as X1 = 1002001 and Y1 = 501001, because the table puts
// the northing first.
TEST(VostelCommonPoints, PicksInTwoDrawingsFillOneRowPerPointAndARightClickEndsPicking)
{
    // Collects the messages and answers them from a queue, so no dialog waits for a user. It is
    // declared before the window and is therefore destroyed after it.
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString a = saveDrawing(dir.filePath(QStringLiteral("A.dxf")), 0);
    // The shift of 7000 puts this line at 507000 to 507300, so the picks near 508000 are clear of
    // it as well.
    const QString b = saveDrawing(dir.filePath(QStringLiteral("B.dxf")), 7000);
    TFMain w;
    choosePlaneSystems(w);
    auto& table = w.DiemSongTrung();
    EXPECT_TRUE(table.isVisible()) << "plane system 1 shows the table";
    ASSERT_TRUE(w.Open(a));
    table.BtnLaydiemHe1Click();
    EXPECT_EQ(w.PickMode, 1);
    for (int i = 1; i <= 3; ++i)
        w.pickPoint(501000.0 + i, 1002000.0 + i);   // far from the line: no snap
    // Opening the second drawing between the two rounds of picking must keep the three rows filled
    // from the first.
    ASSERT_TRUE(w.Open(b));
    table.BtnLaydiemHe2Click();
    EXPECT_EQ(w.PickMode, 2);
    for (int i = 1; i <= 3; ++i)
        w.pickPoint(508000.0 + i, 1003000.0 + i);
    const platform::GridModel& g = table.grid();
    for (int i = 1; i <= 3; ++i) {
        // Pick 1 goes to row 2, below the two caption rows.
        const int r = i + 1;
        EXPECT_EQ(g.cell(0, r), QString::number(i));
        EXPECT_EQ(g.cell(1, r), QStringLiteral("Diem%1").arg(i));
        EXPECT_EQ(g.cell(4, r), QStringLiteral("Diem%1").arg(i));
        EXPECT_EQ(g.cell(2, r), QString::number(1002000 + i)) << "X is the northing";
        EXPECT_EQ(g.cell(3, r), QString::number(501000 + i));
        EXPECT_EQ(g.cell(5, r), QString::number(1003000 + i));
        EXPECT_EQ(g.cell(6, r), QString::number(508000 + i));
    }
    // The second round filled columns 4 to 6 of the same rows 2 to 4. Had it added rows of its
    // own, row 5 would hold a name.
    EXPECT_TRUE(g.cell(1, 5).isEmpty());
    // The table remembers which drawing gave each system, and the run later compares the open
    // drawing with the one of system 1.
    EXPECT_EQ(table.DrawingHe1, a);
    EXPECT_EQ(table.DrawingHe2, b);
    EXPECT_TRUE(table.runEnabled());
    auto* view = w.findChild<platform::cad::CadView*>();
    ASSERT_TRUE(view);
    // The click goes to the drawing view itself, so the end of picking is tested along the path of
    // a real mouse event.
    QTest::mouseClick(view, Qt::RightButton);
    EXPECT_EQ(w.PickMode, 0);
    // Picking started again in drawing B, which gave system 2: said, then the open dialog.
    int opened = 0;
    // Counts the calls and returns an empty name, so the open dialog is seen to follow the message
    // without another drawing being opened.
    w.openChooser = [&] {
        ++opened;
        return QString();
    };
    dialogs.clear();
    table.BtnLaydiemHe1Click();
    // ASSERT stops the test here if nothing was said, since the next check reads element 0.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Bản vẽ đang mở lấy điểm song trùng Hệ 1, trùng với bản vẽ lấy điểm song trùng Hệ 2"));
    EXPECT_EQ(opened, 1);
    w.drawing()->setModified(false);
}

// Takes one table through save, new and load, then through the row commands, then over to the KML
// page. The stages share the window and the grid, so each one starts from the cells the stage
// before left behind.
TEST(VostelCommonPoints, SavedTablesOpenAgainWithAnIncompleteRowBetween)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFMain w;
    choosePlaneSystems(w);
    auto& table = w.DiemSongTrung();
    platform::GridModel& g = table.grid();
    typeShiftedPoints(g, 3);
    // Row 3 keeps its name and its system 2 values and loses X1 and Y1. It makes an incomplete
    // line in the middle of the saved file, where reading might stop.
    g.setCell(2, 3, QString());   // P2 without its X1
    g.setCell(3, 3, QString());
    const QString sl = dir.filePath(QStringLiteral("diem.sl"));
    // The chosen name ends in ".txt" and the table must save as "diem.sl": a foreign extension is
    // replaced, not added to.
    table.fileDialog = [&](const QString&, const QString&, const QString&, bool) { return dir.filePath(QStringLiteral("diem.txt")); };
    table.SaveAsFileTrf();
    EXPECT_EQ(table.FileNameTrf, sl);
    // a name typed without its extension in a folder with a dot: ".sl" goes after the name
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("v1.2")));
    table.fileDialog = [&](const QString&, const QString&, const QString&, bool) { return dir.filePath(QStringLiteral("v1.2/diem")); };
    table.SaveAsFileTrf();
    // Cutting the whole path at its last dot would give "v1.sl" here, so the extension has to be
    // looked for in the file name alone.
    EXPECT_EQ(table.FileNameTrf, dir.filePath(QStringLiteral("v1.2/diem.sl")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("v1.2/diem.sl"))));
    ASSERT_TRUE(table.LoadFileTrf(sl));
    // Emptying the table between two loads shows that the cells checked below come from the file
    // and were not simply left over.
    table.NewFileTrf();
    EXPECT_TRUE(g.cell(1, 2).isEmpty());
    ASSERT_TRUE(table.LoadFileTrf(sl));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("P1"));
    EXPECT_EQ(g.cell(1, 4), QStringLiteral("P3")) << "the point after the incomplete row is read back";
    // P3 has i = 2, so X = 1000000 + 37 * 4 + 11 * 2 = 1000170, and X2 is 100 more: 1000270.000.
    EXPECT_EQ(g.cell(5, 4), QString::number(1000000 + 37 * 4 + 22 + 100, 'f', 3));
    // Lines of six fields and of five give the same row.
    QFile f(sl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line is number, name, X1, Y1, X2, Y2, parted by tabs. The second has no number.
    // Both give one name, which the loader puts in column 1 and in column 4.
    f.write("1\tM1\t1000.5\t2000.25\t1100.5\t1950.25\r\nM2\t1010\t2010\t1110\t1960\r\n");
    f.close();
    ASSERT_TRUE(table.LoadFileTrf(sl));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("M1"));
    EXPECT_EQ(g.cell(6, 2), QStringLiteral("1950.25"));
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("M2"));
    EXPECT_EQ(g.cell(4, 3), QStringLiteral("M2"));
    EXPECT_EQ(g.cell(5, 3), QStringLiteral("1110"));
    // The line of M2 carried no number, so the 2 comes from its place in the table.
    EXPECT_EQ(g.cell(0, 3), QStringLiteral("2"));

    // The pop-up commands: two rows in above row 3, renumbered; removed again; a cleared area marks the table changed.
    g.setSelection(platform::GridRect{1, 3, 2, 4});
    table.InsertLines(true);
    EXPECT_TRUE(g.cell(1, 3).isEmpty());
    EXPECT_EQ(g.cell(1, 5), QStringLiteral("M2"));
    EXPECT_EQ(g.cell(0, 5), QStringLiteral("4"));
    // The same two rows are taken out again, which brings M2 back to row 3 with number 2.
    g.setSelection(platform::GridRect{1, 3, 1, 4});
    table.DelLine();
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("M2"));
    EXPECT_EQ(g.cell(0, 3), QStringLiteral("2"));
    // The flag is lowered first, so that finding it raised afterwards can be put down to
    // DeleteArea.
    g.setModified(false);
    g.setSelection(platform::GridRect{5, 3, 6, 3});
    table.DeleteArea();
    EXPECT_TRUE(g.cell(5, 3).isEmpty());
    EXPECT_TRUE(g.modified());
    // The style is chosen by its name and kept as its index in the list, here 26.
    table.SetStyleGrids7(QStringLiteral("BLACK (internal)"));
    EXPECT_EQ(table.StyleGrid, 26);

    // On "CAD to KML" with "TĐ phẳng theo địa vật", system 2 is WGS-84 latitude and longitude.
    w.PageMain->setCurrentIndex(1);
    auto* kmlSystem = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    kmlSystem->setCurrentIndex(4);
    Q_EMIT kmlSystem->activated(4);
    EXPECT_TRUE(table.isVisible());
    EXPECT_TRUE(table.kmlPage());
    EXPECT_EQ(g.cell(5, 1), QStringLiteral("B(° ' \")"));
    // The caption may stand in column 4 or in column 5 of the top row; the check accepts either.
    EXPECT_TRUE(g.cell(4, 0).contains(QStringLiteral("WGS-84")) || g.cell(5, 0).contains(QStringLiteral("WGS-84")));
}

// Three runs share one window: one refused because the table is hidden, one that steps the model
// down, and one that writes the drawing. The order matters, since the typed points and the model
// carry over from stage to stage.
TEST(VostelCommonPoints, TheRunFitsTheTableReportsAndWritesTheDrawingInSystemTwo)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString a = saveDrawing(dir.filePath(QStringLiteral("A.dxf")), 0);
    const QString b = saveDrawing(dir.filePath(QStringLiteral("B.dxf")), 7000);
    TFMain w;
    choosePlaneSystems(w);
    auto& table = w.DiemSongTrung();

    // The table hidden: said, shown, nothing written.
    ASSERT_TRUE(w.Open(a));
    // Choosing the plane systems had shown the table, so it is hidden again to bring up the
    // message.
    table.hide();
    w.RunAllExecute();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Bảng tọa độ điểm song trùng đang ẩn, phải bật bảng lên để nhập điểm song trùng."));
    EXPECT_TRUE(table.isVisible());
    // The result is named after the drawing with "_F2" added, in the drawing's own folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("A_F2.dxf"))));

    // Seven points and degree 4: down to degree 2 with the message, nothing written.
    typeShiftedPoints(table.grid(), 7);
    table.setModel(datum::FitModel::Affine4);
    dialogs.clear();
    w.RunAllExecute();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("Không đủ điểm trùng theo phương pháp Affine bậc 4 (kể cả bậc 3), "
                                                          "chuyển sang phương pháp Affine bậc 2"));
    // The lower model stays chosen in the table, so the user sees what the next run will use.
    EXPECT_EQ(table.model(), datum::FitModel::Affine2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("A_F2.dxf"))));

    // Helmert with the report; points picked in A while B is open: the question names A.
    table.setModel(datum::FitModel::Helmert);
    // Typed points name no drawing, so the one that gave system 1 is set by hand to differ from
    // the open drawing B.
    table.DrawingHe1 = a;
    w.findChild<QCheckBox*>(QStringLiteral("CheckBoxDGDCX1"))->setChecked(true);
    ASSERT_TRUE(w.Open(b));
    dialogs.clear();
    // No to the question must end the run: neither is B transformed in place of A nor is A opened.
    dialogs.queue(platform::DialogAnswer::No);
    w.RunAllExecute();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Bản vẽ tính chuyển phải là bản vẽ có tọa độ Hệ 1. Tên tệp: ") + a));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("B_F2.dxf"))));
    dialogs.clear();
    // Yes goes on with drawing A, and No then declines to open the result.
    dialogs.queue(platform::DialogAnswer::Yes);
    dialogs.queue(platform::DialogAnswer::No);
    w.RunAllExecute();
    ASSERT_EQ(dialogs.asked().size(), 2u) << dialogs.asked().back().text.toStdString();
    const QString out = dir.filePath(QStringLiteral("A_F2.dxf"));
    EXPECT_EQ(dialogs.asked()[1].text, QStringLiteral("Đã chuyển xong tọa độ, mở xem tệp: ") + out);
    // The run changed the open drawing from B to A, and the No kept it there instead of going on
    // to the result.
    EXPECT_EQ(w.FileName, a);
    EXPECT_FALSE(table.isVisible()) << "a single run closes the table";
    platform::cad::CadDocument written;
    ASSERT_TRUE(written.FileOpen(out));
    const platform::cad::Entity* line = written.entity(written.GetFirstEntity());
    ASSERT_TRUE(line && line->v.size() == 2);
    // The line started at (500000, 1000000) and ended at (500300, 1000400). 50 less to the east
    // and 100 more to the north gives (499950, 1000100) and (500250, 1000500).
    EXPECT_NEAR(line->v[0].x, 499950, 1e-6);
    EXPECT_NEAR(line->v[0].y, 1000100, 1e-6);
    EXPECT_NEAR(line->v[1].x, 500250, 1e-6);
    EXPECT_NEAR(line->v[1].y, 1000500, 1e-6);
    // A pure shift has no scale change and no turn, so the two coefficients come out as 1 and 0.
    EXPECT_NEAR(table.fit().HelmertC, 1, 1e-12);
    EXPECT_NEAR(table.fit().HelmertD, 0, 1e-12);
    // The mean error is optional and must be present before it is read. Seven points give 14
    // equations for the 4 Helmert unknowns, so there are enough left over to compute it, and exact
    // points make it 0.
    ASSERT_TRUE(table.fit().m0.has_value());
    EXPECT_NEAR(*table.fit().m0, 0, 1e-6);
    EXPECT_EQ(table.lastReport(), dir.filePath(QStringLiteral("A.rtf")));
    QFile report(table.lastReport());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().startsWith("{\\rtf1"));
    report.close();
    // LibreOffice reads it: title, model and the parameters
    const auto office = testing_support::convertWithOffice({table.lastReport()}, QStringLiteral("txt:Text (encoded):UTF8"),
                                                           dir.path(), {}, std::chrono::seconds(180));
    // Without LibreOffice the test is reported as skipped, but the checks above have already run
    // and still count.
    if (!office.started || !office.finished)
        GTEST_SKIP() << "no LibreOffice";
    QFile text(dir.filePath(QStringLiteral("A.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString words = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(words.contains(QStringLiteral("KẾT QUẢ TÍNH CHUYỂN TỌA ĐỘ PHẲNG THEO PHƯƠNG PHÁP"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("HELMERT")));
    EXPECT_TRUE(words.contains(QStringLiteral("Sai số trung phương trọng số đơn vị")));
}

// Runs the same table over two drawings. Unlike the single run, the batch asks nothing about
// opening a result and leaves the table on screen.
TEST(VostelCommonPoints, ABatchWritesEveryDrawingInSystemTwoAndKeepsTheTableOpen)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QStringList files = {saveDrawing(dir.filePath(QStringLiteral("a.dxf")), 0),
                               saveDrawing(dir.filePath(QStringLiteral("b.dxf")), 900)};
    TFMain w;
    choosePlaneSystems(w);
    auto& table = w.DiemSongTrung();
    typeShiftedPoints(table.grid(), 3);
    w.batchChooser = [&] { return files; };
    w.BtOpenFolderClick();
    w.RunAllExecute();
    // The words after << are evaluated when the check fails, so back() is not called on an empty
    // list.
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().back().text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("a_F2.dxf"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("b_F2.dxf"))));
    EXPECT_TRUE(table.isVisible());
    EXPECT_EQ(w.panelText(3), QStringLiteral("Đã tính chuyển xong tọa độ bản vẽ..."));
}

// Calls the KML entry twice: first with the table hidden, where it shows the table, says so and
// returns false, and then with three points filled in, where it fits them and hides the table.
TEST(VostelCommonPoints, TheKmlEntryFitsDrawingPointsToLatitudeAndLongitude)
{
    platform::ScriptedDialogs dialogs;
    TFMain w;
    auto& table = w.DiemSongTrung();
    EXPECT_FALSE(table.GetthongsoKML(false)) << "a hidden table is shown first";
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(table.isVisible());
    EXPECT_TRUE(table.kmlPage());
    // three drawing points with their WGS-84 positions in decimal degrees
    platform::GridModel& g = table.grid();
    // Each row is X, Y, latitude, longitude. The second point lies 1000 m north of the first,
    // about 0.009 degrees, and the third 1000 m east, about 0.0097 degrees at this latitude.
    const double pts[3][4] = {{2325000, 580000, 21.0, 105.75}, {2326000, 580000, 21.009, 105.75}, {2325000, 581000, 21.0, 105.7597}};
    for (int i = 0; i < 3; ++i) {
        g.setCell(1, i + 2, QStringLiteral("M%1").arg(i));
        // Column 4, the name on the system 2 side, stays empty here, and the fit must do without
        // it.
        g.setCell(2, i + 2, QString::number(pts[i][0], 'f', 3));
        g.setCell(3, i + 2, QString::number(pts[i][1], 'f', 3));
        g.setCell(5, i + 2, QString::number(pts[i][2], 'f', 6));
        g.setCell(6, i + 2, QString::number(pts[i][3], 'f', 6));
    }
    // Entry 1 reads columns 5 and 6 as decimal degrees, the way the positions above are written.
    table.findChild<QComboBox*>(QStringLiteral("CBoxDinhdanggocSL"))->setCurrentIndex(1);
    dialogs.clear();
    EXPECT_TRUE(table.GetthongsoKML(false));
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().back().text.toStdString();
    EXPECT_FALSE(table.isVisible());
    double B, L, H;
    datum::XYHtoBLH(table.fit(), table.model(), pts[0][0], pts[0][1], 12.5, B, L, H);
    // the three positions are rounded: the fit leaves a few metres
    EXPECT_NEAR(B, 21.0, 1e-4);
    EXPECT_NEAR(L, 105.75, 1e-4);
    // The height goes through unchanged, so it is compared exactly.
    EXPECT_EQ(H, 12.5);
}

// Loads a KMZ into a table that already has one named drawing point. Matching goes by name before
// position in the file, and the placemarks left over are appended below.
TEST(VostelCommonPoints, LatitudesAndLongitudesOfNamedPlacemarksFillSystemTwo)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFMain w;
    auto& table = w.DiemSongTrung();
    table.FormShow(true);
    platform::GridModel& g = table.grid();
    g.setCell(1, 2, QStringLiteral("M1"));
    g.setCell(2, 2, QStringLiteral("2325000"));
    g.setCell(3, 2, QStringLiteral("580000"));
    // KML writes longitude before latitude. The placemark for M1 stands second and in small
    // letters, so filling by position, or matching letter case strictly, would give row 2 the
    // wrong values.
    const QByteArray kml = "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                           "<Placemark><name>M2</name><Point><coordinates>105.1,21,0</coordinates></Point></Placemark>"
                           "<Placemark><name>m1</name><Point><coordinates>105.2,21.125,0</coordinates></Point></Placemark>"
                           "<Placemark><name>M3</name><Point><coordinates>105.3,21.5,0</coordinates></Point></Placemark>"
                           "</Document></kml>";
    // a KMZ is read in memory
    const QString kmz = dir.filePath(QStringLiteral("moc.kmz"));
    {
        platform::ZipWriter zip(kmz);
        zip.addBytes(QStringLiteral("doc.kml"), kml);
        zip.commit();
    }
    const QString before = table.FileNameTrf;
    // Starting from entry 0 lets the check further down show that loading switched the format to
    // decimal degrees.
    table.findChild<QComboBox*>(QStringLiteral("CBoxDinhdanggocSL"))->setCurrentIndex(0);
    table.fileDialog = [&](const QString&, const QString& filter, const QString&, bool) {
        EXPECT_TRUE(filter.contains(QStringLiteral("*.kmz")));
        return kmz;
    };
    table.OpenFileTrf();
    EXPECT_TRUE(dialogs.asked().empty()) << dialogs.asked().back().text.toStdString();
    // the filled row takes its own name's position, the others the next names
    EXPECT_EQ(g.cell(5, 2), QStringLiteral("21.125"));
    EXPECT_EQ(g.cell(6, 2), QStringLiteral("105.2"));
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("M2"));
    EXPECT_EQ(g.cell(5, 3), QStringLiteral("21"));
    EXPECT_EQ(g.cell(6, 3), QStringLiteral("105.1"));
    EXPECT_EQ(g.cell(1, 4), QStringLiteral("M3"));
    EXPECT_EQ(g.cell(0, 4), QStringLiteral("3"));
    // The placemark matched to row 2 must not be added a second time as a new row.
    EXPECT_TRUE(g.cell(1, 5).isEmpty());
    EXPECT_EQ(table.findChild<QComboBox*>(QStringLiteral("CBoxDinhdanggocSL"))->currentIndex(), 1);
    // the table keeps its own file, so saving it never writes over the archive
    EXPECT_EQ(table.FileNameTrf, before);
    EXPECT_TRUE(g.modified());
}

TEST(VostelCommonPoints, TheCurrentCellsCaptionAndRowNumberStandOut)
{
    platform::ScriptedDialogs dialogs;
    TFMain w;
    auto& table = w.DiemSongTrung();
    table.FormShow(false);
    platform::GridModel& g = table.grid();
    platform::GridView* view = table.gridView();
    // The view's model counts row first and column second, while cellColor takes column first.
    // index(4, 3) is therefore column 3 of row 4, and its marks are at (3, 1) and (0, 4).
    view->setCurrentIndex(view->model()->index(4, 3));
    EXPECT_EQ(g.cellColor(3, 1), platform::kGridHighlight);
    EXPECT_EQ(g.cellColor(0, 4), platform::kGridHighlight);
    // A move inside row 4 gives the old caption its plain colour back and leaves the row number
    // marked.
    view->setCurrentIndex(view->model()->index(4, 5));
    EXPECT_EQ(g.cellColor(3, 1), platform::kGridWindow);
    EXPECT_EQ(g.cellColor(5, 1), platform::kGridHighlight);
    EXPECT_EQ(g.cellColor(0, 4), platform::kGridHighlight);
    view->setCurrentIndex(view->model()->index(6, 5));
    EXPECT_EQ(g.cellColor(0, 4), platform::kGridWindow);
    EXPECT_EQ(g.cellColor(0, 6), platform::kGridHighlight);
    // Colouring cells must not count as a change, or a table merely looked at would seem unsaved.
    EXPECT_FALSE(g.modified());
}

// Each system's caption stands whole over the middle one of its three columns,
// on both pages, in the bold face the header draws it with.
TEST(VostelCommonPoints, TheSystemCaptionsFitTheirColumns)
{
    platform::ScriptedDialogs dialogs;
    TFMain w;
    auto& table = w.DiemSongTrung();
    platform::GridView* view = table.gridView();
    // The widths are measured in bold because the same text in the regular face is usually
    // narrower and could pass while the header still cut it off.
    QFont bold = view->fixedFont();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (bool kmlPage : {true, false}) {
        table.FormShow(kmlPage);
        for (int col : {2, 5}) {
            const QString caption = table.grid().cell(col, 0);
            // An empty caption has width 0 and would fit any column, so it is ruled out first.
            ASSERT_FALSE(caption.isEmpty());
            EXPECT_GE(view->columnWidthOf(col), fm.horizontalAdvance(caption)) << caption.toStdString();
        }
    }
    table.hide();
}

// "Mở" of a file that holds no common point says so and leaves the table,
// its name and its changes as they were.
TEST(VostelCommonPoints, OpeningAFileOfNoPointsKeepsTheTable)
{
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFMain w;
    choosePlaneSystems(w);
    auto& table = w.DiemSongTrung();
    platform::GridModel& g = table.grid();
    typeShiftedPoints(g, 3);
    // An unsaved edit in row 5, the first free row after the three points. The failed opening must
    // leave both the text and the changed flag in place.
    g.editCell(1, 5, QStringLiteral("C"));
    const QString name = table.FileNameTrf;
    // One file is empty, one has lines with too few fields for a point, and one is empty under
    // another extension.
    for (const char* file : {"empty.sl", "words.sl", "empty.rpt"}) {
        const QString other = dir.filePath(QString::fromLatin1(file));
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(file) == "words.sl" ? "Diem trung\nA 1000\n" : "");
        f.close();
        table.fileDialog = [&](const QString&, const QString&, const QString&, bool) { return other; };
        dialogs.clear();
        dialogs.queue(platform::DialogAnswer::No);   // were the table's question asked
        table.OpenFileTrf();
        // Exactly one message means the file was read before any question about unsaved changes.
        // Asking first would make the user decide about a table that is not going to be replaced.
        ASSERT_EQ(dialogs.asked().size(), 1u) << file;
        EXPECT_EQ(dialogs.asked().back().text, datum_ui::kNoCommonPointsInFile.arg(other)) << file;
        EXPECT_EQ(g.cell(1, 3), QStringLiteral("P2")) << file;
        EXPECT_EQ(g.cell(1, 5), QStringLiteral("C")) << file;
        EXPECT_TRUE(g.modified()) << file;
        EXPECT_EQ(table.FileNameTrf, name) << file;
    }
}
