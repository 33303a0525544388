/*
 * Checks the text files written from the points of a drawing: vertices, inserts, numeric texts,
 * survey blocks and control points. A test fills a drawing, exports it to a temporary folder and
 * compares the bytes, so separators, decimals, numbering and line ends are all pinned down. Some
 * tests also save the drawing as DXF and have a Python script built on ezdxf list the same points,
 * as a second reading that shares no code with the exporter. The last test drives the export from
 * a grid in which block names are ticked.
 */
#include "drawing/point_blocks.h"
#include "drawing/point_export.h"
#include "drawing/point_lists.h"
#include "platform/grid/grid_model.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

using namespace drawing;
using namespace platform::cad;

namespace {

QString support() { return QString(BRELKO_SOURCE_DIR) + "/resources/Support"; }

// A file that cannot be opened reads as empty, so a missing export shows up as a failed comparison
// with the expected bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the fixture script on a saved DXF and returns what it prints; the mode selects which points
// it lists. It needs python3 at this fixed path. A failed run is recorded but does not stop the
// test, so the comparison that follows will usually fail too; the script's error output is in the
// first message.
QByteArray ezdxfLines(const QString& dxf, const char* mode)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {testing_support::fixture(QStringLiteral("drawing/ezdxf_points.py")), dxf, QLatin1String(mode)}, {}, 60s);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return r.standardOutput;
}

// The block carries no attributes: these tests need only its name and the insert's position.
int plainBlock(CadDocument& doc, const QString& name)
{
    Block b;
    b.name = name;
    return doc.addBlock(b);
}

} // namespace

TEST(PointExport, VerticesAndInsertsAgreeWithEzdxf)
{
    QTemporaryDir dir;
    CadDocument doc;
    // Vertices are gathered in the drawing first and become an entity with AddPolyline, so the
    // list has to start empty.
    doc.ClearVertices();
    doc.AddVertex(-5, 20, 1.25);   // a vertex left of the origin is still a point
    doc.AddVertex(10.5, 21, 2.5);
    doc.AddVertex(11, 22.125, 3);
    doc.AddPolyline(0, false);
    doc.AddCircle(30, 40, 0.5, 2);
    doc.AddLine(1, 2, 3, 4, 5, 6);
    const int mark = plainBlock(doc, QStringLiteral("MARK"));
    // Only the inserts with x above 0 are exported, here the first and the last. They are numbered
    // 1 and 2 without a gap for the two left out.
    doc.AddInsBlock(mark, 100.25, 200.5, 7, 1, 0);
    doc.AddInsBlock(mark, 0, 50, 0, 1, 0);     // x = 0 and x < 0 are no survey points
    doc.AddInsBlock(mark, -3, 60, 0, 1, 0);
    doc.AddInsBlock(mark, 5, 70, 1, 1, 0);
    const QString dxf = dir.filePath(QStringLiteral("plan.dxf"));
    ASSERT_TRUE(writeDxfFile(dxf, doc));

    const QString vertices = dir.filePath(QStringLiteral("v.xyz"));
    const ExportResult v = ExportVertexPoints(doc, AllEntities(doc), vertices);
    ASSERT_TRUE(v.ok) << v.error.toStdString();
    // Three polyline vertices, the circle's centre and the two ends of the line make 6.
    EXPECT_EQ(v.lines, 6);
    const QByteArray got = readAll(vertices);
    // A line holds the running number, then y before x, then the height, with tabs between them
    // and three decimals: the vertex (-5, 20, 1.25) gives 20.000, -5.000, 1.250. The two line ends
    // are covered by the full comparison with ezdxf.
    EXPECT_TRUE(got.startsWith("1\t20.000\t-5.000\t1.250\r\n2\t21.000\t10.500\t2.500\r\n3\t22.125\t11.000\t3.000\r\n"
                               "4\t40.000\t30.000\t0.500\r\n"));
    EXPECT_EQ(got, ezdxfLines(dxf, "vertices"));

    const QString inserts = dir.filePath(QStringLiteral("i.xyz"));
    ASSERT_TRUE(ExportInsertPoints(doc, AllEntities(doc), inserts).ok);
    EXPECT_EQ(readAll(inserts), QByteArray("1\t200.500\t100.250\t7.000\tMARK\r\n2\t70.000\t5.000\t1.000\tMARK\r\n"));
    EXPECT_EQ(readAll(inserts), ezdxfLines(dxf, "inserts"));
}

TEST(PointExport, OnlyWhollyNumericTextsAreWritten)
{
    QTemporaryDir dir;
    CadDocument doc;
    doc.AddLayer(QStringLiteral("H"));
    doc.SetCurLayerByName(QStringLiteral("H"));
    // On layer H two entries count as numbers, " 12.5 " and the multi-line "7"; "P1" and "12,5" do
    // not. The "8" goes on layer 0 to test the layer filter.
    doc.AddText(QStringLiteral(" 12.5 "), 10, 20, 0, 2);
    doc.AddText(QStringLiteral("P1"), 11, 21, 0, 2);
    doc.AddText(QStringLiteral("12,5"), 12, 22, 0, 2);
    doc.AddMText(QStringLiteral("7"), 13.25, 23, 0, 2);
    doc.SetCurLayerByName(QStringLiteral("0"));
    doc.AddText(QStringLiteral("8"), 14, 24, 0, 2);
    const QString out = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(ExportNumericTexts(doc, AllEntities(doc), out, true, true, QStringLiteral("H")).ok);
    EXPECT_EQ(readAll(out), QByteArray("1 20 10 12.5\r\n2 23 13.25 7\r\n"));
    // Without a layer name the "8" comes in from layer 0, and with the second flag off the
    // multi-line "7" drops out. The shorter result also shows that the file is replaced, not
    // appended to.
    ASSERT_TRUE(ExportNumericTexts(doc, AllEntities(doc), out, true, false).ok);
    EXPECT_EQ(readAll(out), QByteArray("1 20 10 12.5\r\n2 24 14 8\r\n"));
}

TEST(PointExport, SurveyPointLinesKeepTheStoredElevation)
{
    QTemporaryDir dir;
    CadDocument doc;
    ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINTX.dxf")), 0);
    ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINT.dxf")), 0);
    // The elevation 45.125 is stored split over two attributes here and has to come back whole.
    // The coordinates return in the order they were passed, 20 then 10.
    const EntityId px = InsertPointxBlock(doc, QStringLiteral("P1"), 20, 10, 45.125, 1, 0, QStringLiteral("mốc"),
                                          QStringLiteral("POINTX"), 3);
    ASSERT_NE(px, 0u);
    EXPECT_EQ(SurveyPointLine(doc, px, QStringLiteral("POINTX")), QStringLiteral("P1\t20\t10\t45.125\tmốc"));

    const EntityId blank = InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 1, 2, 0, 1, 0, QStringLiteral("A"),
                                                  QString(), 3);
    // The leading space is deliberate: a stored elevation is written exactly as it stands, neither
    // trimmed nor formatted anew.
    doc.setInsertAttribValue(blank, QStringLiteral("ELEV"), QStringLiteral(" 12.50"));
    const EntityId noElev = InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 3, 4, 0, 1, 0, QStringLiteral("B"),
                                                   QString(), 3);
    doc.setInsertAttribValue(noElev, QStringLiteral("ELEV"), QString());
    // With its ELEV emptied, this point has only the height of its insert to give, and is written
    // as "3.5".
    doc.modifyEntity(noElev, [](Entity& e) { e.v.front().z = 3.5; });
    const EntityId flat = InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 5, 6, 0, 1, 0, QStringLiteral("C"),
                                                 QString(), 3);
    // Here the text is empty and the height is 0, so the elevation field stays empty instead of
    // claiming a height of 0. The tabs around it are still written, which keeps the description in
    // its column.
    doc.setInsertAttribValue(flat, QStringLiteral("ELEV"), QString());
    const QString dxf = dir.filePath(QStringLiteral("p.dxf"));
    ASSERT_TRUE(writeDxfFile(dxf, doc));
    const QString out = dir.filePath(QStringLiteral("p.xyz"));
    const ExportResult r = ExportPointBlocks(doc, AllEntities(doc), QStringLiteral("point"), out);
    ASSERT_TRUE(r.ok);
    const QByteArray got = readAll(out);
    EXPECT_EQ(got, QByteArray("A\t1\t2\t 12.50\t\r\nB\t3\t4\t3.5\t\r\nC\t5\t6\t\t\r\n"));
    // ezdxf sees the stored attributes; only B's elevation comes from its height.
    EXPECT_EQ(ezdxfLines(dxf, "point"), QByteArray("A\t1\t2\t 12.50\t\r\nB\t3\t4\t\t\r\nC\t5\t6\t\t\r\n"));
}

TEST(PointExport, ControlPointsMarkGpsAndSpellingsPerScope)
{
    QTemporaryDir dir;
    CadDocument doc;
    const int gps = doc.AddBlockFile(support() + QStringLiteral("/GPS.dxf"));
    const int dcc = doc.AddBlockFile(support() + QStringLiteral("/DCC2.dxf"));
    ASSERT_GE(gps, 0);
    ASSERT_GE(dcc, 0);
    const EntityId g = InsertControlPointBlock(doc, QStringLiteral("GPS-01"), 1000, 2000, 12.5, 1, 0,
                                               QStringLiteral("GPS"), QStringLiteral("GPS"), 3);
    const EntityId d = InsertControlPointBlock(doc, QStringLiteral("DC1"), 1100, 2100, 0, 1, 0, QStringLiteral("DCC2"),
                                               QStringLiteral("DCC2"), 3);
    // A control point differs from a survey point here: an empty elevation is written as "0.000".
    doc.setInsertAttribValue(d, QStringLiteral("ELEV"), QString());
    EXPECT_EQ(ControlPointLine(doc, g, true), QStringLiteral("GPS-01\t1000\t2000\t12.500\t*"));
    EXPECT_EQ(ControlPointLine(doc, d, true), QStringLiteral("DC1\t1100\t2100\t0.000\t"));

    // The block is renamed in place to an unusual spelling. With false the point is no longer
    // recognised and its line is empty; with true, as in the export below, it still is.
    doc.blockAt(dcc)->name = QStringLiteral("dCC2");
    EXPECT_TRUE(ControlPointLine(doc, d, false).isEmpty());
    const QString out = dir.filePath(QStringLiteral("k.xyh"));
    ASSERT_TRUE(ExportControlPoints(doc, AllEntities(doc), out, true).ok);
    EXPECT_EQ(readAll(out), QByteArray("GPS-01\t1000\t2000\t12.500\t*\r\nDC1\t1100\t2100\t0.000\t\r\n"));
}

TEST(PointExport, TargetNamesNeverHitTheOpenDrawing)
{
    QString refusal;
    // A drawing's extension is swapped for the wanted one, whatever its case.
    EXPECT_EQ(PointExportTarget(QStringLiteral("/d/plan.DWG"), QStringLiteral(".xyz"), {}), QStringLiteral("/d/plan.xyz"));
    EXPECT_EQ(PointExportTarget(QStringLiteral("/d/plan.dxf"), QStringLiteral(".xyh"), QStringLiteral("/d/plan.dxf")),
              QStringLiteral("/d/plan.xyh"));
    // A name that does not end like a drawing is taken as it stands, so ".txt" is not turned into
    // ".xyz".
    EXPECT_EQ(PointExportTarget(QStringLiteral("/d/points.txt"), QStringLiteral(".xyz"), {}),
              QStringLiteral("/d/points.txt"));
    // The same rule would keep "plan.cad", but that is the open drawing itself. The target comes
    // back empty, with a reason, so the export cannot overwrite it.
    EXPECT_TRUE(PointExportTarget(QStringLiteral("/d/plan.cad"), QStringLiteral(".xyz"), QStringLiteral("/d/plan.cad"),
                                  &refusal)
                    .isEmpty());
    EXPECT_FALSE(refusal.isEmpty());
    // Only the last suffix goes: "plan.v2.dxf" keeps its ".v2", and the dot in the folder name is
    // left alone.
    EXPECT_EQ(DrawingBaseName(QStringLiteral("/d/a.b/plan.v2.dxf")), QStringLiteral("/d/a.b/plan.v2"));
    EXPECT_TRUE(DrawingBaseName({}).isEmpty());
}

TEST(PointExport, FailuresAreReportedAndLettersKept)
{
    QTemporaryDir dir;
    CadDocument doc;
    const int b = plainBlock(doc, QStringLiteral("Mốc"));
    const int c = plainBlock(doc, QStringLiteral("标"));   // no legacy code page holds it
    doc.AddInsBlock(b, 1, 2, 0, 1, 0);
    doc.AddInsBlock(c, 3, 4, 0, 1, 0);
    const QString out = dir.filePath(QStringLiteral("u.xyz"));
    ASSERT_TRUE(ExportInsertPoints(doc, AllEntities(doc), out).ok);
    // The three leading bytes are the UTF-8 byte order mark, followed by the text in UTF-8, so
    // both names survive in one file.
    EXPECT_EQ(readAll(out), QByteArray("\xEF\xBB\xBF") + QStringLiteral("1\t2.000\t1.000\t0.000\tMốc\r\n"
                                                                         "2\t4.000\t3.000\t0.000\t标\r\n")
                                                              .toUtf8());

    // The folder does not exist, so the file cannot be created; the result has to carry an error
    // text.
    const ExportResult bad = ExportVertexPoints(doc, AllEntities(doc), dir.filePath(QStringLiteral("no/such/x.xyz")));
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.isEmpty());
}

TEST(PointExport, MillionsOfVerticesGiveOneFileAndNothingElse)
{
    QTemporaryDir dir;
    CadDocument doc;
    Entity e;
    e.type = EntityType::Polyline;
    e.v.resize(2'500'000);
    for (size_t i = 0; i < e.v.size(); ++i)
        e.v.setVertex(i, {double(i % 1000), double(i / 1000), 0, 0, 0, 0});
    doc.addEntity(std::move(e));
    const QString out = dir.filePath(QStringLiteral("big.xyz"));
    const ExportResult r = ExportVertexPoints(doc, AllEntities(doc), out);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines, 2'500'000);
    // Hidden files are listed too, so that a leftover temporary file or a second part of the
    // output would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.xyz")});
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readLine(), QByteArray("1\t0.000\t0.000\t0.000\r\n"));
    // The last line is 32 bytes with its line end, so 40 bytes from the end also take in the line
    // end before it. That proves the number 2500000 starts a line.
    f.seek(f.size() - 40);
    const QByteArray tail = f.readAll();
    EXPECT_TRUE(tail.endsWith("\r\n2500000\t2499.000\t999.000\t0.000\r\n")) << tail.constData();
}

TEST(PointLists, TickedBlocksAreWrittenAndOldRowsNeverLinger)
{
    QTemporaryDir dir;
    CadDocument doc;
    const int gps = plainBlock(doc, QStringLiteral("GPS"));
    const int dcc = plainBlock(doc, QStringLiteral("DCC2"));
    for (int i = 1; i <= 3; ++i)
        doc.AddInsBlock(gps, 10 * i, 100 * i, i, 1, 0);
    doc.AddInsBlock(dcc, 5, 6, 7, 1, 0);
    platform::GridModel grid(3, 10);
    // A longer list is put in and ticked first, so that rows or ticks surviving the next fill
    // would show.
    FillPointList(grid, {"A", "B", "C", "D", "E"}, QStringLiteral("Tên khối (Block)"));
    TickAll(grid, true);
    FillPointList(grid, InsertedBlockNames(doc), QStringLiteral("Tên khối (Block)"));
    // One header row and two names: the five rows from before are gone.
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("DCC2"));   // the one met last first
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("GPS"));
    EXPECT_TRUE(TickedNames(grid).isEmpty());
    // Column 2 holds the tick boxes, and row 2 is GPS. DCC2 stays unticked, so its insert must be
    // missing from the file.
    grid.setCheckBoxState(2, 2, true);
    const QString out = dir.filePath(QStringLiteral("plan.xyz"));
    ASSERT_TRUE(ExportBlocksToFile(doc, TickedNames(grid), false, out).ok);
    EXPECT_EQ(readAll(out), QByteArray("1\t100.000\t10.000\t1.000\r\n2\t200.000\t20.000\t2.000\r\n"
                                       "3\t300.000\t30.000\t3.000\r\n"));

    doc.AddLayer(QStringLiteral("Ranh"));
    doc.SetCurLayerByName(QStringLiteral("Ranh"));
    doc.AddLine(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(VertexLayerNames(doc), QStringList{QStringLiteral("Ranh")});
    // The third argument adds the name as a last column: false above left it off, true here
    // appends the layer. The same path is used again, and the old lines must not remain.
    ASSERT_TRUE(ExportLayersToFile(doc, {"Ranh"}, true, out).ok);
    EXPECT_EQ(readAll(out), QByteArray("1\t2.000\t1.000\t3.000\tRanh\r\n2\t5.000\t4.000\t6.000\tRanh\r\n"));
}
