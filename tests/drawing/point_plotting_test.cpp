/*
 * Checks the way from a text file of points through the grid into the drawing and back to the
 * file. Loading fills grid rows and remembers which line each row came from; plotting reads the
 * rows through a list of column roles and makes blocks or texts; saving puts edited rows back on
 * their lines. A plot can stop at a doubtful elevation, and the plotter keeps the row to resume
 * from between calls. Further tests hold memory to a limit per point or per file size, and turn
 * the vertices of existing entities into blocks and texts.
 */
#include "drawing/point_plotting.h"
#include "drawing/point_export.h"
#include "drawing/vertex_conversions.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/grid/grid_model.h"
#include "tests/support/counted_heap.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <malloc.h>

using namespace drawing;
using namespace platform::cad;
using platform::DialogAnswer;
using platform::GridModel;

namespace {

// Entry i gives the role of grid column i + 1, as column 0 holds the row number. North comes
// before east here, so column 2 ends up as y and column 3 as x.
const std::array<int, 5> kPointRoles{RoleOrder, RoleNorth, RoleEast, RoleElev, RoleDesc};

// Writes the bytes unchanged, so a test decides the line ends itself. The file is closed when f
// goes out of scope, before the path is used for loading.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

std::vector<EntityId> inserts(const CadDocument& doc)
{
    std::vector<EntityId> out;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        if (doc.entity(id)->type == EntityType::Insert)
            out.push_back(id);
    return out;
}

TPointPlotter plotter()
{
    TPointPlotter p;
    p.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    return p;
}

} // namespace

TEST(PointPlotting, LoadsAPointFileAndPlotsSurveyPoints)
{
    QTemporaryDir dir;
    GridModel grid(6, 2);
    PointFile file;
    // The line has six words for five columns: what follows the elevation is joined into the
    // description "two words", while fieldCount still reports 6.
    ASSERT_TRUE(LoadPointFile(writeFile(dir, "a.xyz", "12 1000.5 2000.25 15.3 two words\n"), grid, &file));
    // The grid had 2 rows and the file gives one point, yet 24 rows come out, which leaves blank
    // rows to type into.
    EXPECT_EQ(grid.rowCount(), 24);
    EXPECT_EQ(grid.rowCells(1), (QStringList{"1", "12", "1000.5", "2000.25", "15.3", "two words"}));
    EXPECT_EQ(file.fieldCount, 6);

    CadDocument doc;
    TPointPlotter p = plotter();
    ASSERT_EQ(p.PlotPointBlocks(doc, grid, kPointRoles, PlotSettings{}, QStringLiteral("Point.dwg"), "DiemBD"), 1);
    const EntityId id = inserts(doc).at(0);
    const Entity* e = doc.entity(id);
    EXPECT_EQ(e->v.front().x, 2000.25);
    EXPECT_EQ(e->v.front().y, 1000.5);
    EXPECT_EQ(doc.LayerGetName(e->layer), QStringLiteral("DiemBD"));
    EXPECT_EQ(doc.insertAttribValue(id, "POINT"), QStringLiteral("12"));
    EXPECT_EQ(doc.insertAttribValue(id, "ELEV"), QStringLiteral("15.300"));
    EXPECT_EQ(doc.insertAttribValue(id, "DESC"), QStringLiteral("two words"));
    // A run that reaches its end sets the resume row back to 1, so the next one starts from the
    // top.
    EXPECT_EQ(p.ResumeRow, 1);
    // The whole run is one undo step.
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(inserts(doc).empty());
}

// A plot of many survey points holds, a point, its insert's record, the
// values' holder and list, and the texts of a name and a height; what the
// values have alike (height, rotation, alignment, style...) is held once for
// them all, and the entities' list is made once at its size.
TEST(PointPlotting, APlotOfManyPointsHoldsItsInsertsAndLittleMore)
{
    constexpr int n = 60000;
    // One row more than there are points, because row 0 is the header.
    GridModel grid(6, n + 1);
    for (int r = 1; r <= n; ++r)
        grid.setRowCells(r, {QString::number(r), QStringLiteral("D%1").arg(r), QString::number(1000 + r % 300),
                             QString::number(2000 + r / 300), QString::number(5 + r % 7 * 0.125, 'f', 3)});
    CadDocument doc;
    TPointPlotter p = plotter();
    const auto heap = [] { return test_support::heapHeld(); };
    const double before = heap();
    int plotted = 0;
    const double peak =
        test_support::peakBytesOf([&] { plotted = p.PlotPointBlocks(doc, grid, kPointRoles, PlotSettings{}, "Point.dwg", "DiemBD"); });
    // Taken before the list of inserts below is built, so that list is not counted as part of the
    // plot.
    const double held = (heap() - before) / n;
    ASSERT_EQ(plotted, n);
    const std::vector<EntityId> all = inserts(doc);
    ASSERT_EQ(all.size(), size_t(n));
    EXPECT_EQ(doc.insertAttribValue(all.back(), "POINT"), QStringLiteral("D%1").arg(n));
    // 96 B of record (its line type, weight and true colour by layer held
    // by none, the count of its one vertex beside the pointer to its arcs),
    // one block of 16 + 3 x 64 B (and its 16) for the values with their
    // holder (a value's text and its position; its tag in the look, its
    // alignment point here its position), 2 x 48 of texts: 416 (442 with
    // those fields in every record, 457 at the peak)
    EXPECT_LT(held, 430) << held << " B a point";
    // A negative peak means that it could not be measured; only then is this limit left out.
    if (peak >= 0) {
        EXPECT_LT(peak / n, 445) << peak / n << " B a point at the peak";
    }
}

TEST(PointPlotting, HeadersStarsAndShortLines)
{
    QTemporaryDir dir;
    GridModel grid;
    PointFile file;
    ASSERT_TRUE(LoadPointFile(writeFile(dir, "r.TDD", "TEN X Y H\nD1 10 20 5 x\nD2 11 21\n"), grid, &file));
    // From a .TDD file only the name and two coordinates are shown: the "5" and "x" of D1 stay out
    // of the grid. The heading line makes no row.
    EXPECT_EQ(grid.rowCells(1), (QStringList{"1", "D1", "10", "20", "", ""}));
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("D2"));
    EXPECT_EQ(file.fieldCount, 3);

    ASSERT_TRUE(LoadPointFile(writeFile(dir, "s.xyz", "# comment\n1 10 20 *\n2 11 21 *\n"), grid, &file));
    // The star ends the useful fields and is not taken as an elevation. The comment line is passed
    // over, so the first point is in row 1.
    EXPECT_EQ(grid.rowCells(1), (QStringList{"1", "1", "10", "20", "", ""}));
    EXPECT_TRUE(grid.cell(1, 3).isEmpty());
    EXPECT_EQ(file.fieldCount, 3);   // the dialog blanks the fourth and fifth captions
    EXPECT_FALSE(LoadPointFile(dir.filePath("missing.xyz"), grid, &file));
}

TEST(PointPlotting, AFileOfFewPointsAmongAMillionEmptyLinesMakesARowAPointAndSavesInLittleMoreThanItsText)
{
    QTemporaryDir dir;
    QByteArray text = "TEN X Y H\r\nD1 10 20 5\r\n";
    const int empty = 1000000;
    text.reserve(text.size() + 2 * empty + 64);
    for (int i = 0; i < empty; ++i)
        text += "\r\n";
    text += "D2 11 21 6\r\n";
    const QString path = writeFile(dir, "flood.TDD", text);
    GridModel grid(6, 40);
    // Old content in the rows, to show that loading clears those it does not fill.
    for (int r = 1; r < 40; ++r)
        grid.setRowCells(r, {"9", "old", "1", "2"});
    PointFile file;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Right after a restart the peak equals what is held now, so the difference taken after
    // loading is what loading needed on top.
    const double before = test_support::heapKb(test_support::Heap::Peak) / 1024.0;
    ASSERT_TRUE(LoadPointFile(path, grid, &file));
    const double peak = test_support::heapKb(test_support::Heap::Peak) / 1024.0 - before;
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("D1"));
    EXPECT_EQ(grid.rowCells(2), (QStringList{"2", "D2", "11", "21", "", ""}));
    EXPECT_EQ(grid.rowCount(), 40);   // the rows it had, cleared; no row for an empty line
    for (int r = 3; r < grid.rowCount(); ++r)
        EXPECT_TRUE(grid.rowCells(r).join(QString()).isEmpty()) << r;
    // The bytes and the text; a string a line was 20 times the file, a grid row a line 55.
    EXPECT_LT(peak / (text.size() / 1048576.0), 6) << peak << " MB";
    // Row 2 came from the very last line of the file, so saving has to find that line across the
    // million empty ones.
    grid.setCell(2, 2, QStringLiteral("11.5"));
    ASSERT_TRUE(test_support::restartHeapPeak());
    const double beforeSave = test_support::heapKb(test_support::Heap::Peak) / 1024.0;
    ASSERT_TRUE(SavePointFile(file, grid));
    // The bytes written, made line by line in UTF-8 (the text in UTF-16 and
    // then in UTF-8 was over 3 times the file, two lists of the lines 25 times).
    const double savePeak = test_support::heapKb(test_support::Heap::Peak) / 1024.0 - beforeSave;
    EXPECT_LT(savePeak / (text.size() / 1048576.0), 2.6) << savePeak << " MB";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The two point lines are written anew with tabs and without the fourth field, which the grid
    // never showed. Everything else, the empty lines included, must come back byte for byte.
    EXPECT_EQ(f.readAll(), text.replace("D1 10 20 5", "D1\t10\t20").replace("D2 11 21 6", "D2\t11.5\t21"));

    // A file of few lines keeps its blank rows below its points.
    GridModel small(6, 2);
    ASSERT_TRUE(LoadPointFile(writeFile(dir, "few.xyz", QByteArray("1 10 20\n\n\n2 11 21\n").append(30, '\n')), small, &file));
    EXPECT_EQ(small.rowCount(), 26);
    EXPECT_EQ(small.cell(1, 2), QStringLiteral("2"));
}

TEST(PointPlotting, SavingKeepsTheLinesThatWereNotShown)
{
    QTemporaryDir dir;
    GridModel grid;
    PointFile file;
    const QString path = writeFile(dir, "k.TDD", "TEN X Y\nD1 10 20\nbend\nD2 11 21\n");
    ASSERT_TRUE(LoadPointFile(path, grid, &file));
    // Grid row 2 is D2, which stands on the fourth line because of the heading and "bend". The
    // edit has to land there, not on the second line.
    grid.setCell(2, 2, QStringLiteral("11.5"));
    // This row came from no line, so it is added at the end. The row number in column 0 is not
    // written, and the line ends become CR LF throughout.
    grid.setRowCells(3, {"3", "D3", "12", "22"});
    ASSERT_TRUE(SavePointFile(file, grid));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("TEN X Y\r\nD1\t10\t20\r\nbend\r\nD2\t11.5\t21\r\nD3\t12\t22\r\n"));
}

TEST(PointPlotting, SavingPutsEachRowOnItsLineWhateverTheOrderOfTheRowsLines)
{
    // Rows given their lines out of order and one line twice: a line takes its
    // last row the grid still holds; a row emptied leaves its line out.
    QTemporaryDir dir;
    PointFile file;
    file.fileName = dir.filePath("o.xyz");
    file.text = QStringLiteral("L0\nL1\nL2\nL3\n");
    file.rowLine = {-1, 2, 0, 2, 3, 1};
    GridModel grid(6, 5);
    grid.setRowCells(1, {"1", "a", "1", "2"});
    grid.setRowCells(2, {"2", "b", "3", "4"});
    grid.setRowCells(3, {"3", "c", "5", "6"});
    // A number in column 0 and a space do not count as content: this row is empty.
    grid.setRowCells(4, {"4", "", " "});
    ASSERT_TRUE(SavePointFile(file, grid));
    QFile f(file.fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("b\t3\t4\r\nc\t5\t6\r\n"));
}

TEST(PointPlotting, TwoBoxesOfOneRoleStopTheRun)
{
    struct Case {
        std::array<int, 5> roles;
        const char* message;
    } cases[] = {
        {{RoleNorth, RoleNorth, RoleEast, RoleElev, RoleDesc}, "Định dạng số liệu cột 1 và cột 2 giống nhau"},
        {{RoleOrder, RoleNorth, RoleEast, RoleNorth, RoleDesc}, "Định dạng số liệu cột 2 và cột 4 giống nhau"},
        {{RoleOrder, RoleNorth, RoleEast, RoleElev, RoleElev}, "Định dạng số liệu cột 4 và cột 5 giống nhau"},
    };
    GridModel grid(6, 24);
    grid.setRowCells(1, {"1", "1", "10", "20", "5", ""});
    for (const Case& c : cases) {
        QString message;
        // The column result is optional and may be null; the message is filled all the same, with
        // the two boxes counted from 1.
        EXPECT_FALSE(Tachdinhdang(c.roles, nullptr, &message));
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        CadDocument doc;
        TPointPlotter p = plotter();
        // The roles are checked before anything is drawn, so the failure leaves the drawing empty.
        EXPECT_THROW(p.PlotPointBlocks(doc, grid, c.roles, PlotSettings{}, "Point.dwg", "DiemBD"), platform::Failure);
        EXPECT_EQ(doc.CountEntities(), 0);
    }
    RoleColumns rc;
    ASSERT_TRUE(Tachdinhdang({RoleName, RoleOrder, RoleNorth, RoleEast, RoleDesc}, &rc, nullptr));
    // Each member holds the grid column of a role, and 0 means that no box has it. Here no box is
    // set to elevation, which is allowed and gives nH = 0.
    EXPECT_EQ(rc.nT, 1);
    EXPECT_EQ(rc.nP, 2);
    EXPECT_EQ(rc.nH, 0);
    EXPECT_EQ(rc.nD, 5);
}

TEST(PointPlotting, ElevationsOutOfBoundsAskAndResume)
{
    GridModel grid(6, 24);
    grid.setRowCells(1, {"1", "1", "10", "20", "5"});
    grid.setRowCells(2, {"2", "2", "11", "21", "6000"});
    grid.setRowCells(3, {"3", "3", "12", "22", "7"});
    // The plotter is not handed this object, yet its questions are answered from it, so it has to
    // exist during the runs below.
    platform::ScriptedDialogs dialogs;
    TPointPlotter p = plotter();
    {
        CadDocument doc;
        // The question is whether to stop, so No means carry on: row 2 is left out, and rows 1 and
        // 3 give the count of 2.
        dialogs.queue(DialogAnswer::No);
        EXPECT_EQ(p.PlotPointBlocks(doc, grid, kPointRoles, PlotSettings{}, "Point.dwg", "DiemBD"), 2);
        ASSERT_EQ(dialogs.asked().size(), 1u);
        EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("RẢI TEXT ĐỘ CAO"));
        EXPECT_EQ(dialogs.asked()[0].text,
                  QStringLiteral("Kiểm tra lại độ cao dòng 3, H =6000m > 5000m \"Dừng để kiểm tra\"?"));
        EXPECT_EQ(p.ResumeRow, 1);
    }
    {
        CadDocument doc;
        dialogs.queue(DialogAnswer::Yes);
        EXPECT_EQ(p.PlotPointBlocks(doc, grid, kPointRoles, PlotSettings{}, "Point.dwg", "DiemBD"), 1);
        // Yes stops at the doubtful row. Only row 1 was plotted, and the run will resume at row 2,
        // whose elevation cell (column 4) is now marked.
        EXPECT_EQ(p.ResumeRow, 2);
        EXPECT_EQ(grid.cellColor(4, 2), platform::kGridRed);
        EXPECT_EQ(grid.comment(4, 2), QStringLiteral("Độ cao lớn hơn độ cao cho phép lớn nhất 5000m"));
    }
    {
        CadDocument doc;
        grid.setCell(4, 2, QStringLiteral("60"));
        // The resumed run takes rows 2 and 3 and leaves out row 1, so its first insert is point 2.
        // With 60 in the cell, the colour and the comment are taken away again.
        EXPECT_EQ(p.PlotPointBlocks(doc, grid, kPointRoles, PlotSettings{}, "Point.dwg", "DiemBD"), 2);
        EXPECT_EQ(doc.insertAttribValue(inserts(doc).at(0), "POINT"), QStringLiteral("2"));
        EXPECT_EQ(grid.cellColor(4, 2), platform::kGridWindow);
        EXPECT_TRUE(grid.comment(4, 2).isEmpty());
    }
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST(PointPlotting, ControlPointsByTheGpsMark)
{
    GridModel grid(6, 24);
    // The "GPS" in the description overrides the block file passed to the plot: this row gets the
    // GPS block, the other one the requested DCC2. The attribute for the name changes along with
    // the block.
    grid.setRowCells(1, {"1", "GPS-1", "1000", "2000", "10", "GPS*"});
    grid.setRowCells(2, {"2", "DC1", "1100", "2100", "11", "mốc"});
    CadDocument doc;
    TPointPlotter p = plotter();
    const std::array<int, 5> roles{RoleName, RoleNorth, RoleEast, RoleElev, RoleDesc};
    ASSERT_EQ(p.PlotControlPoints(doc, grid, roles, PlotSettings{}, "dcc2.dwg", "DiemKC"), 2);
    const auto ids = inserts(doc);
    EXPECT_EQ(doc.BlockGetName(doc.entity(ids[0])->shape().block).toUpper(), QStringLiteral("GPS"));
    EXPECT_EQ(doc.insertAttribValue(ids[0], "GPS"), QStringLiteral("GPS-1"));
    EXPECT_EQ(doc.BlockGetName(doc.entity(ids[1])->shape().block).toUpper(), QStringLiteral("DCC2"));
    EXPECT_EQ(doc.insertAttribValue(ids[1], "DCC2"), QStringLiteral("DC1"));
}

TEST(PointPlotting, StakeLabelsAlternateAcrossTheLine)
{
    const double pi = 3.14159265358979323846;
    // Due north: the first label stands west (left), the second east, and so on.
    const std::vector<double> d = StakeDirections({0, 10, 20, 30}, {0, 0, 0, 0});
    ASSERT_EQ(d.size(), 4u);
    // Angles run clockwise from north: 3 pi / 2 is west and pi / 2 is east.
    EXPECT_NEAR(d[0], 3 * pi / 2, 1e-12);
    EXPECT_NEAR(d[1], pi / 2, 1e-12);
    EXPECT_NEAR(d[2], 3 * pi / 2, 1e-12);
    EXPECT_NEAR(d[3], pi / 2, 1e-12);
    // A single stake has no neighbour to take a line direction from, and gets 0.
    EXPECT_EQ(StakeDirections({5}, {7}), std::vector<double>{0.0});
}

TEST(PointPlotting, ElevationTextsWithZeroNeverAsk)
{
    GridModel grid(6, 24);
    grid.setRowCells(1, {"1", "10", "20", "0"});
    grid.setRowCells(2, {"2", "11", "21", "12.3456"});
    platform::ScriptedDialogs dialogs;
    CadDocument doc;
    TPointPlotter p = plotter();
    TextPlotOptions o;
    // With this layout columns 1 to 3 are read as north, east and elevation, with no name before
    // them.
    o.layout = 2;
    o.marker = false;
    ASSERT_EQ(p.PlotTexts(doc, grid, PlotSettings{}, o), 2);
    std::vector<const Entity*> texts;
    doc.forEachEntity([&](const Entity& e) { if (e.type == EntityType::Text) texts.push_back(&e); });
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->shape().text, QStringLiteral("0.000"));
    EXPECT_EQ(texts[1]->shape().text, QStringLiteral("12.346"));
    EXPECT_EQ(texts[1]->v.front().x, 21);
    // The text's height is the rounded value it shows, 12.346, not the 12.3456 of the grid.
    EXPECT_EQ(texts[1]->v.front().z, 12.346);
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(VertexConversions, BlocksNumberEveryVertexAndEraseEachSourceOnce)
{
    CadDocument doc;
    doc.ClearVertices();
    // The coordinates count on from 1 to 6 over the polyline, the line and the circle, so the
    // number of each block can be checked against its own x.
    doc.AddVertex(1, 1, 1);
    doc.AddVertex(2, 2, 2);
    doc.AddVertex(3, 3, 3);
    doc.AddPolyline(0, false);
    doc.AddLine(4, 4, 4, 5, 5, 5);
    doc.AddCircle(6, 6, 6, 1);
    VertexBlockOptions o;
    o.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    o.eraseSources = true;
    ASSERT_EQ(VerticesToPointBlocks(doc, AllEntities(doc), o), 6);
    const auto ids = inserts(doc);
    ASSERT_EQ(ids.size(), 6u);
    // Six inserts and nothing else: a source with several vertices is erased along with the rest,
    // and undo brings back the three entities in one step.
    EXPECT_EQ(doc.CountEntities(), 6);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(doc.insertAttribValue(ids[i], "POINT"), QString::number(i + 1));
        EXPECT_EQ(doc.entity(ids[i])->v.front().x, double(i + 1));
    }
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(doc.CountEntities(), 3);
}

TEST(VertexConversions, ElevationTextsAndFlattening)
{
    CadDocument doc;
    doc.AddLine(1, 2, 12.346, 3, 4, 0);
    VertexTextOptions o;
    o.marker = false;
    ASSERT_EQ(VerticesToElevationTexts(doc, AllEntities(doc), o), 2);
    std::vector<const Entity*> texts;
    doc.forEachEntity([&](const Entity& e) { if (e.type == EntityType::Text) texts.push_back(&e); });
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->shape().text, QStringLiteral("12.35"));
    // Unlike in the plot from the grid, only the text is rounded to "12.35"; its position keeps
    // the full height of the vertex.
    EXPECT_EQ(texts[0]->v.front().z, 12.346);
    EXPECT_EQ(doc.CountEntities(), 3);   // the line is kept

    // Of the three entities only the line and the first text have a height to lose. The text made
    // at the line's other end is at 0 already, so the count is 2.
    EXPECT_EQ(FlattenDrawingTo2D(doc), 2);
    doc.forEachEntity([](const Entity& e) {
        for (const auto& v : e.v)
            EXPECT_EQ(v.z, 0);
    });
    EXPECT_EQ(texts[0]->v.front().x, 1);
}
