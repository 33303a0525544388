// The centreline drawing, read back by ezdxf.
#include "route/alignment/route_drawing.h"

#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"
#include "tests/support/counted_heap.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace route_alignment;
using namespace std::chrono_literals;

namespace {

// One right-turn apex with a transition of 0.25 m and its centre due east.
RouteApexTable shortTransition()
{
    // ND and NC lie 100 m from the apex along the two legs, which agrees with the tangent length.
    // The offset 0.0000347 of TD and TC is L²/(6R) = 0.0625/1800. The points are entered by hand,
    // so a change to the radius or transition must be carried into them.
    RouteApexTable t;
    t.StartPoint = {678.9, 1000};
    t.EndPoint = {1678.9, 2000};
    RouteApexEntry e;
    e.ApexName = QStringLiteral("D1");
    e.Apex = {1678.9, 1000};
    e.Radius = 300;
    // A length that is no multiple of 0.1 leaves a last piece of 0.05 m, so the tests can see from
    // which end each transition is stepped.
    e.TransitionLength = 0.25L;
    e.TangentLength = 100;
    e.TurnSide = QStringLiteral("P");
    e.Centre = {1678.9, 1300};
    e.ND = {1578.9, 1000};
    e.TD = {1579.15, 1000.0000347};
    e.P = {1650, 1030};
    e.TC = {1678.9000347, 1099.75};
    e.NC = {1678.9, 1100};
    e.NDChainage = 0, e.TDChainage = 0.25L, e.TCChainage = 157, e.NCChainage = 157.25L;
    t.apexes.push_back(e);
    return t;
}

} // namespace

TEST(RouteDrawing, CentrelineGridAndApexSymbolReadByEzdxf)
{
    QTemporaryDir dir;
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeSettings s;
    DrawRouteCenterline(&doc, shortTransition(), s, QString(BRELKO_BIN_DIR) + "/Support");
    // The extents are shared state left behind by the last drawing. Here they take in the end
    // point, whose Y is 2000.
    EXPECT_DOUBLE_EQ(double(CurrentRouteDrawingExtents().minX), 678.9);
    EXPECT_DOUBLE_EQ(double(CurrentRouteDrawingExtents().maxY), 2000.0);
    const QString file = dir.filePath(QStringLiteral("route.dxf"));
    QString error;
    ASSERT_TRUE(doc.FileSaveAs(file, &error)) << error.toStdString();
    // The script prints one line for each finding. It indexes the third point of each centreline
    // polyline and takes the minimum over the grid lines, so a shorter polyline or an empty grid
    // layer raises an error and shows as a non-zero exit code.
    const char* script = R"(
import sys, math, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
aud = doc.audit()
out = ["errors %d" % len(aud.errors)]
polys = [e for e in msp if e.dxftype() in ("LWPOLYLINE", "POLYLINE") and e.dxf.layer == "Timtuyen"]
for p in polys:
    pts = [tuple(v[:2]) for v in (p.get_points("xy") if p.dxftype() == "LWPOLYLINE" else [v.dxf.location for v in p.vertices])]
    out.append("poly %d %.4f %.4f" % (len(pts), math.dist(pts[0], pts[1]), math.dist(pts[0], pts[2])))
arcs = [e for e in msp if e.dxftype() == "ARC" and e.dxf.layer == "Timtuyen"]
out.append("arcs %d" % len(arcs))
lines = [e for e in msp if e.dxftype() == "LINE" and e.dxf.layer == "Luoi"]
out.append("gridmin %.3f" % min(min(l.dxf.start.y, l.dxf.end.y) for l in lines))
texts = [e.dxf.text for e in msp if e.dxftype() == "TEXT" and e.dxf.layer == "Luoi"]
out.append("label %s" % ("N  400" in texts))
for i in msp.query("INSERT"):
    out.append("insert %s %s %.6f %s" % (i.dxf.layer, i.dxf.name, i.dxf.rotation, i.get_attrib_text("DESC")))
print("\n".join(out))
)";
    // After "-c" the file name arrives as sys.argv[1]. The test needs python3 at this path with
    // ezdxf installed.
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), file}, {}, 60s);
    ASSERT_EQ(r.exitCode, 0) << r.standardError.toStdString();
    // Splitting into lines makes the contains() checks below compare whole lines, not fragments.
    const QStringList out = QString::fromLatin1(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(out.contains(QStringLiteral("errors 0"))) << out.join("\n").toStdString();
    // Entry ND, 0.1, 0.2, TD; exit TC, 0.15, 0.05, NC (measured back from NC).
    EXPECT_TRUE(out.contains(QStringLiteral("poly 4 0.1000 0.2000"))) << out.join("\n").toStdString();
    // The check above is met by a single match; this one asks for exactly two four-point
    // polylines, one for each transition.
    EXPECT_EQ(out.filter(QStringLiteral("poly 4 ")).size(), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("arcs 1")));
    // Drawing y carries the northing X. The smallest X, 678.9, is brought down to 600, less 200 is
    // 400, and half of the cross of 10 reaches down to 395.
    EXPECT_TRUE(out.contains(QStringLiteral("gridmin 395.000"))) << out.join("\n").toStdString(); // X0 = 600 − 200, cross 10
    EXPECT_TRUE(out.contains(QStringLiteral("label True")));
    EXPECT_TRUE(out.contains(QStringLiteral("insert Dinh dinh1 90.000000 D1"))) << out.join("\n").toStdString();
}

TEST(RouteDrawing, RefusesAStepOfZeroAndDrawsWithoutAMissingSymbol)
{
    platform::cad::CadDocument doc;
    doc.FileNew();
    StakeSettings s;
    s.transitionStep = 0;
    EXPECT_THROW(DrawRouteCenterline(&doc, shortTransition(), s, QString(BRELKO_BIN_DIR) + "/Support"), platform::Failure);
    // The refusal has to come before the first entity is added, so that a failed call leaves the
    // drawing empty. The counts further down rely on this too, as the same document is used again.
    EXPECT_EQ(doc.CountEntities(), 0);
    s.transitionStep = 0.1;
    s.apexBlockFile = QStringLiteral("missing.dwg");
    ApplyDrawingScale(s, 500);
    DrawRouteCenterline(&doc, shortTransition(), s, QString(BRELKO_BIN_DIR) + "/Support");
    int inserts = 0, lines = 0;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        inserts += e.type == platform::cad::EntityType::Insert ? 1 : 0;
        lines += e.type == platform::cad::EntityType::Line ? 1 : 0;
    });
    EXPECT_EQ(inserts, 0);
    // The route itself has only a few straight pieces, so more than 100 lines shows that the grid
    // was drawn although the symbol was missing.
    EXPECT_GT(lines, 100);
    // The apex-file drawing: no grid, the extents without the end point.
    platform::cad::CadDocument apexFile;
    apexFile.FileNew();
    DrawApexFileCenterline(&apexFile, shortTransition(), s);
    // The start and the apex both have Y = 1000. Neither the end point at 2000 nor the curve's NC
    // at 1100 widens these extents.
    EXPECT_DOUBLE_EQ(double(CurrentRouteDrawingExtents().maxY), 1000.0);
    // An index of -1 means the layer is not in the document, so this drawing must not even create
    // the two layers.
    EXPECT_EQ(apexFile.layerIndex(QStringLiteral("Luoi")), -1);
    EXPECT_EQ(apexFile.layerIndex(QStringLiteral("Tencoc")), -1);
}

// The centre line of an apex file of many apexes takes the room of its
// entities once: the drawing's list grown by doubling held, just past a
// doubling, twice the entities' room.
TEST(RouteDrawing, ACentrelineOfManyApexesTakesItsEntitiesRoomOnce)
{
    RouteApexTable t;
    t.StartPoint = {0, 0};
    t.EndPoint = {0, 1};
    // 2^17 is 131072, and the closing line makes 131073 entities. A list grown by doubling would
    // then have room for 262144.
    const size_t apexes = size_t(1) << 17; // a line each, and the closing line: just past a doubling
    t.apexes.resize(apexes);
    StakeSettings s;
    platform::cad::CadDocument doc;
    doc.FileNew();
    const double peak = test_support::peakBytesOf([&] { DrawApexFileCenterline(&doc, t, s); });
    // A negative peak means no measurement, and the skip comes before the entity count is checked
    // as well.
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    ASSERT_EQ(size_t(doc.CountEntities()), apexes + 1);
    const double room = double(apexes + 1) * sizeof(platform::cad::Entity);
    // The limit of 1.5 lies between room taken once and the double room of a grown list, and
    // leaves half a room for other allocations.
    EXPECT_LT(peak / room, 1.5) << peak / 1048576 << " MB for " << room / 1048576 << " MB of entities";
}
