/*
 * Plots a small coordinate list into a CAD document and checks what gets drawn. loadList writes
 * the list to a temporary folder and reads it into a grid, PlotResultPoints draws the grid's
 * points as block inserts, and JoinStationPoints then draws the station legs from the marker row
 * the plot returned, so the plot has to come first. One test saves the drawing and reads it back
 * through ezdxf, the other walks the entities in memory.
 */
#include "coordinates/coordinate_kinds.h"
#include "coordinates/plotting.h"
#include "coordinates/point_lists.h"
#include "coordinate_test_util.h"

#include "../platform/cad/cad_test_util.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace coordinates;

namespace {

// The family file decides which control blocks turn up: dcc2-1.dwg brings gps-1 and gps-2,
// dcc2.dwg brings gps without gps-2. The project path is used for deriving the drawing name;
// neither test creates that file.
PlotOptions plotOptions(const QString& family, const QString& project)
{
    PlotOptions o;
    o.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    o.pointBlockFile = QStringLiteral("Point.dwg");
    o.controlBlockFile = family;
    o.kindCaption = kindCaption(ProjectKind::StaffPoints);
    o.projectFile = project;
    return o;
}

// K1 and GPS7 have their names in the fifth field and an asterisk in the sixth, which marks them
// as control points, while P1 is an ordinary point with a code. With legs set, the marker line
// lands in grid row 5 and one leg follows it.
void loadList(platform::GridModel& g, const QString& folder, bool legs)
{
    const QString file = QDir(folder).filePath(QStringLiteral("r.xyz"));
    coordtest::writeText(file, QStringLiteral("P1        \t1000.000\t2100.000\t10.000\tNHA\n"
                                              "13\t1000.000\t2000.000\t10.000\tK1\t*\n"
                                              "14\t1100.000\t2000.000\t12.000\tGPS7\t*\n"
                                              "P9\t99999999999999\t2000\t0\tX\n")
                                  + (legs ? QStringLiteral("NOI TRAM MAY\nK1\tK2\t1000.000\t2000.000\t1100.000\t2000.000\n") : QString()));
    SetResultGridLayout(g);
    LoadFiletoado(g, file);
}

} // namespace

TEST(Plotting, PointsControlBlocksSymbolsAndLegsAsEzdxfReadsThem)
{
    QTemporaryDir dir;
    platform::GridModel g(9, 2);
    loadList(g, dir.path(), true);
    platform::cad::CadDocument doc;
    doc.FileNew();
    const PlotResult r = PlotResultPoints(doc, g, plotOptions(QStringLiteral("dcc2-1.dwg"), dir.filePath(QStringLiteral("Toado.slk"))));
    EXPECT_EQ(r.surveyBlocks, 3); // not the point at X 99999999999999
    // K1 and GPS7 again: with controlAsSurvey left at its default they are counted among the
    // survey blocks as well.
    EXPECT_EQ(r.controlBlocks, 2);
    EXPECT_EQ(r.drawingName, dir.filePath(QStringLiteral("Toado.dxf")));
    EXPECT_EQ(JoinStationPoints(doc, g, r.markerRow), 1);
    const QString out = dir.filePath(QStringLiteral("plot.dxf"));
    ASSERT_TRUE(doc.FileSaveAs(out));
    const QJsonObject d = cadtest::ezdxfDump(out);
    ASSERT_FALSE(d.isEmpty());
    EXPECT_TRUE(d["errors"].toArray().isEmpty());
    QStringList inserts;
    QJsonObject gps, line;
    for (const auto& v : d["entities"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"] == QLatin1String("INSERT")) {
            inserts << e["block"].toString();
            if (e["block"] == QLatin1String("gps-1"))
                gps = e;
        }
        if (e["type"] == QLatin1String("LINE"))
            line = e;
    }
    EXPECT_EQ(inserts.count(QStringLiteral("Point")), 3) << inserts.join(u',').toStdString();
    EXPECT_EQ(inserts.count(QStringLiteral("tm-1")), 1);
    EXPECT_EQ(inserts.count(QStringLiteral("tm-2")), 1);
    EXPECT_EQ(inserts.count(QStringLiteral("gps-2")), 1);
    EXPECT_EQ(gps["attribs"].toObject()["GPS"].toString(), QStringLiteral("GPS7"));
    EXPECT_EQ(gps["p"].toArray()[0].toDouble(), 2000.0); // drawing x is the easting
    EXPECT_EQ(gps["p"].toArray()[1].toDouble(), 1100.0);
    EXPECT_EQ(gps["layer"].toString(), QStringLiteral("DiemKC"));
    EXPECT_EQ(line["layer"].toString(), QStringLiteral("Tram_may"));
    const QJsonArray p = line["p"].toArray();
    EXPECT_EQ(p[0].toDouble(), 2000.0);
    EXPECT_EQ(p[1].toDouble(), 1000.0);
    // Each end of the line takes three numbers in p, so index 4 is the drawing y of the far end,
    // the X of K2.
    EXPECT_EQ(p[4].toDouble(), 1100.0);
}

TEST(Plotting, WithoutLegsOnlyPointsOtherFamilyNoSymbolAndNoOverwrittenDrawing)
{
    QTemporaryDir dir;
    platform::GridModel g(9, 2);
    loadList(g, dir.path(), false);
    // With Toado.dxf already there, the plot must hand back an empty drawing name instead of this
    // path.
    coordtest::writeText(dir.filePath(QStringLiteral("Toado.dxf")), QStringLiteral("someone's drawing"));
    platform::cad::CadDocument doc;
    doc.FileNew();
    PlotOptions o = plotOptions(QStringLiteral("dcc2.dwg"), dir.filePath(QStringLiteral("Toado.slk")));
    o.controlAsSurvey = false;
    const PlotResult r = PlotResultPoints(doc, g, o);
    EXPECT_EQ(r.markerRow, 0);
    EXPECT_EQ(JoinStationPoints(doc, g, r.markerRow), 0);
    EXPECT_EQ(r.surveyBlocks, 1); // P1 only: control points get their own blocks
    EXPECT_TRUE(r.drawingName.isEmpty());
    QStringList names;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Insert)
            names << doc.BlockGetName(e.shape().block);
    });
    EXPECT_TRUE(names.contains(QStringLiteral("gps")));
    EXPECT_FALSE(names.contains(QStringLiteral("gps-2")));
}
