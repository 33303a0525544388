// A drawing made by ezdxf converted across a zone change through the drawing
// model, read back and audited by ezdxf, its points checked against PROJ.

#include "datum/dxf_conversion.h"
#include "datum/job.h"

#include "page_grids.h"
#include "platform/cad/dxf.h"
#include "proj_oracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

using namespace datum;
using namespace testing_support;

namespace {

// The order of the add calls is the order the first test indexes as es[0] to es[7], so an entity
// put in the middle shifts those checks. Points are (east, north). The text edit at the end finds
// the last AcDbEllipse marker and inserts after its group 31, the Z of the major axis, so the
// ellipse with the negative axis must stay the last one drawn.
const char* kMake = R"(
import ezdxf, sys
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((650000, 2300000), (650100, 2300050))
msp.add_circle((650200, 2300200), 25)
msp.add_arc((650300, 2300300), 30, 10, 100)
msp.add_ellipse((650400, 2300400), major_axis=(50, 20), ratio=0.5)
msp.add_ellipse((650500, 2300500), major_axis=(40, -10), ratio=0.4)
msp.add_text('A&B<1>', dxfattribs={'insert': (650600, 2300600), 'height': 2.5})
msp.add_lwpolyline([(650700, 2300700), (650800, 2300750), (650900, 2300700)])
blk = doc.blocks.new('ORIGIN')
blk.add_line((0, 0), (1, 1))
msp.add_blockref('ORIGIN', (651000, 2301000))
doc.saveas(sys.argv[1])
# The second ellipse as AutoCAD writes it, with its extrusion after the axis.
text = open(sys.argv[1]).read()
at = text.rfind('AcDbEllipse')
cut = text.find(' 31\n0.0\n', at) + len(' 31\n0.0\n')
open(sys.argv[1], 'w').write(text[:cut] + '210\n0.0\n220\n0.0\n230\n1.0\n' + text[cut:])
)";

// Prints one JSON object: the audit's error count and the model space entities in drawing order.
// Points are cut to two coordinates, and each line of a block becomes four numbers, start then
// end.
const char* kRead = R"(
import ezdxf, json, sys
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
out = {'errors': len(auditor.errors), 'entities': []}
for e in doc.modelspace():
    t = e.dxftype()
    d = {'type': t}
    if t == 'LINE':
        d['p'] = [list(e.dxf.start)[:2], list(e.dxf.end)[:2]]
    elif t in ('CIRCLE', 'ARC'):
        d['p'] = [list(e.dxf.center)[:2]]
        d['r'] = e.dxf.radius
        if t == 'ARC':
            d['a'] = [e.dxf.start_angle, e.dxf.end_angle]
    elif t == 'ELLIPSE':
        d['p'] = [list(e.dxf.center)[:2]]
        d['m'] = list(e.dxf.major_axis)[:2]
        d['ratio'] = e.dxf.ratio
    elif t == 'TEXT':
        d['p'] = [list(e.dxf.insert)[:2]]
        d['text'] = e.dxf.text
    elif t == 'LWPOLYLINE':
        d['p'] = [list(v)[:2] for v in e.get_points('xy')]
    elif t == 'INSERT':
        d['p'] = [list(e.dxf.insert)[:2]]
        d['block'] = [list(l.dxf.start)[:2] + list(l.dxf.end)[:2] for l in doc.blocks[e.dxf.name] if l.dxftype() == 'LINE']
    out['entities'].append(d)
print(json.dumps(out))
)";

// False covers a missing interpreter, a run longer than 60 seconds and a script that raised, and
// `out` is then left untouched.
bool python(const char* script, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    // With -c Python puts "-c" itself in sys.argv[0], so the first of `args` is sys.argv[1] in the
    // scripts.
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

} // namespace

TEST(DrawingConversion, ZoneChangeConvertsEveryDefiningPointAsProjDoes)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("plan.dxf");
    ASSERT_TRUE(python(kMake, {source}));
    platform::cad::CadDocument doc;
    QString error;
    ASSERT_TRUE(platform::cad::readDxfFile(source, doc, &error)) << error.toStdString();

    TConversionControls c;
    c.IDChuyen = kJobSameSystem;
    // Zone choice 0 on both sides goes with the 0.9999 scale used twice in the PROJ pipeline
    // below; the central meridian moves from 105 to 108.
    c.RGroupMuichieuCu = c.RGroupMuichieuMoi = 0;
    c.EKTDoCu = "105";
    c.EKTdoMoi = "108";
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    ctx.code.Tpdai = 9;
    // The drawing code passes its points as a table, with marks and run state, to whatever engine
    // the callback wraps. The drawing is changed in place, which is why `doc` itself is written
    // out afterwards.
    const TDrawingConversion done = TinhchuyenDxf(doc, [&](TPointTable& t, TCellMarks& marks, TRunState& run) {
        return TinhChuyenCungHe(t, ctx, marks, run);
    });
    ASSERT_EQ(done.result, RunResult::Completed);
    EXPECT_EQ(done.failed, 0);
    // The eight entities have only 11 plain positions: 2 line ends, 4 centres, 3 vertices and 2
    // insertion points. More than 15 therefore asks for further points, as radii, angles and axes
    // need.
    EXPECT_GT(done.points, 15);
    EXPECT_GE(done.kept, 3) << "the block's line and its base point stay";
    const QString result = dxfResultName(source, kJobSameSystem, {});
    EXPECT_EQ(result, dir.filePath("plan_T.dxf"));
    ASSERT_TRUE(platform::cad::writeDxfFile(result, doc, {}, &error)) << error.toStdString();

    QByteArray json;
    ASSERT_TRUE(python(kRead, {result}, &json));
    const QJsonObject back = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(back["errors"].toInt(), 0) << "the audit is clean";
    // Both steps use the same ellipsoid, so this is a pure zone change without a datum shift: back
    // to longitude and latitude from 105, then forward to 108.
    ProjOracle proj("+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84"
                    " +step +proj=tmerc +lon_0=108 +k=0.9999 +x_0=500000 +ellps=WGS84");
    auto conv = [&](double e, double n) {
        const PJ_COORD r = proj.run(e, n);
        return std::pair{r.xy.x, r.xy.y};
    };
    auto expectPoint = [&](const QJsonValue& p, double e, double n) {
        const auto [x, y] = conv(e, n);
        EXPECT_NEAR(p.toArray()[0].toDouble(), x, 1e-3);
        EXPECT_NEAR(p.toArray()[1].toDouble(), y, 1e-3);
    };
    // The angle expected after conversion: the centre and the rim point at `deg` are converted
    // separately and the direction between them is measured again. atan2 gives -180 to 180, so a
    // negative result is raised by 360 to compare with the arc's stored angles.
    auto direction = [&](double ce, double cn, double r, double deg) {
        const auto [cx, cy] = conv(ce, cn);
        const auto [px, py] = conv(ce + r * std::cos(deg * M_PI / 180), cn + r * std::sin(deg * M_PI / 180));
        double a = std::atan2(py - cy, px - cx) * 180 / M_PI;
        return a < 0 ? a + 360 : a;
    };
    const QJsonArray es = back["entities"].toArray();
    // Asserted, not expected, because the fixed indexes below rely on all eight entities being
    // there.
    ASSERT_EQ(es.size(), 8);
    const QJsonObject line = es[0].toObject();
    expectPoint(line["p"].toArray()[0], 650000, 2300000);
    expectPoint(line["p"].toArray()[1], 650100, 2300050);
    const QJsonObject circle = es[1].toObject();
    expectPoint(circle["p"].toArray()[0], 650200, 2300200);
    {
        const auto [cx, cy] = conv(650200, 2300200);
        // The rim point due north, 2300200 + 25. The projection is conformal, so at this size
        // another direction would give the same radius.
        const auto [nx, ny] = conv(650200, 2300225);
        EXPECT_NEAR(circle["r"].toDouble(), std::hypot(nx - cx, ny - cy), 1e-3);
        // The scale differs by only about 4.6e-5 between the two zones here, which makes about
        // 1.15 mm on 25 m, just above the bound. A smaller circle, or one nearer the middle
        // between the two meridians, would fail this check.
        EXPECT_GT(std::fabs(circle["r"].toDouble() - 25.0), 1e-3) << "the radius follows the grid scale";
    }
    const QJsonObject arc = es[2].toObject();
    EXPECT_NEAR(arc["a"].toArray()[0].toDouble(), direction(650300, 2300300, 30, 10), 1e-6);
    EXPECT_NEAR(arc["a"].toArray()[1].toDouble(), direction(650300, 2300300, 30, 100), 1e-6);
    // The grid turns by about 3 degrees times the sine of latitude 20.8, roughly 1.07 degrees, far
    // more than the bound.
    EXPECT_GT(std::fabs(arc["a"].toArray()[0].toDouble() - 10.0), 1e-3) << "the convergence turns the angles";
    for (int k = 3; k <= 4; ++k) {
        const QJsonObject el = es[k].toObject();
        const double ce = k == 3 ? 650400 : 650500, cn = k == 3 ? 2300400 : 2300500;
        const double me = k == 3 ? 50 : 40, mn = k == 3 ? 20 : -10;
        const auto [cx, cy] = conv(ce, cn);
        // A DXF major axis is stored relative to the centre, so the expected value is the
        // converted axis end minus the converted centre, never a converted position.
        const auto [ex, ey] = conv(ce + me, cn + mn);
        EXPECT_NEAR(el["m"].toArray()[0].toDouble(), ex - cx, 1e-3) << "axis as a vector, extrusion or not";
        EXPECT_NEAR(el["m"].toArray()[1].toDouble(), ey - cy, 1e-3);
        // A conformal change scales both axes alike, so the ratio must come back exactly.
        EXPECT_DOUBLE_EQ(el["ratio"].toDouble(), k == 3 ? 0.5 : 0.4);
    }
    const QJsonObject text = es[5].toObject();
    expectPoint(text["p"].toArray()[0], 650600, 2300600);
    EXPECT_EQ(text["text"].toString(), QStringLiteral("A&B<1>"));
    const QJsonArray poly = es[6].toObject()["p"].toArray();
    ASSERT_EQ(poly.size(), 3);
    expectPoint(poly[1], 650800, 2300750);
    const QJsonObject insert = es[7].toObject();
    expectPoint(insert["p"].toArray()[0], 651000, 2301000);
    EXPECT_EQ(insert["block"].toArray()[0].toArray(), (QJsonArray{0.0, 0.0, 1.0, 1.0})) << "the block stays as drawn";
}

TEST(DrawingConversion, AStoppedEngineLeavesTheDrawingAsItWas)
{
    platform::cad::CadDocument doc;
    doc.AddLine(650000, 2300000, 0, 650100, 2300050, 0);
    doc.AddLine(50, 50, 0, 60, 60, 0);  // no national coordinates: kept
    const TDrawingConversion done =
        TinhchuyenDxf(doc, [](TPointTable&, TCellMarks&, TRunState&) { return RunResult::Stopped; });
    EXPECT_EQ(done.result, RunResult::Stopped);
    EXPECT_EQ(done.kept, 2);
    const platform::cad::Entity* e = doc.entity(doc.GetFirstEntity());
    // Compared exactly: a drawing that was converted and turned back could differ in the last
    // digits.
    EXPECT_EQ(e->v[0].x, 650000.0);
    EXPECT_EQ(e->v[1].y, 2300050.0);
}

TEST(DrawingConversion, ResultNamesByJob)
{
    // Only the last extension is cut off, so "a.b" keeps its dot.
    EXPECT_EQ(dxfResultName("/d/a.b.dxf", 0, {}), QStringLiteral("/d/a.b_T.dxf"));
    // Job 1 takes its suffix from the system name, up to the first space: "WGS 84 toàn cầu" gives
    // _WGS.
    EXPECT_EQ(dxfResultName("/d/a.dxf", 1, "WGS 84 toàn cầu"), QStringLiteral("/d/a_WGS.dxf"));
    EXPECT_EQ(dxfResultName("/d/a.dxf", 2, {}), QStringLiteral("/d/a_HN72.dxf"));
    EXPECT_EQ(dxfResultName("/d/a.dxf", 3, {}), QStringLiteral("/d/a_VN2000.dxf"));
    EXPECT_EQ(dxfResultName("/d/a.dxf", 4, {}), QStringLiteral("/d/a_T.dxf"));
    // Job 5 adds its suffix without an underscore, unlike the others.
    EXPECT_EQ(dxfResultName("/d/a.dxf", 5, {}), QStringLiteral("/d/aHe2.dxf"));
}
