// Vostel's drawing transformation: a new drawing written in the new system,
// point for point what the main program's walk gives, with Vostel's own rule
// for block inserts.

#include "companion/drawing_conversion.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/entity.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace cad = platform::cad;

cad::Entity insertAt(double x, double y)
{
    cad::Entity e;
    e.type = cad::EntityType::Insert;
    e.v.push_back({x, y, 0});
    return e;
}

cad::Box boxAround(double cx, double cy, double half)
{
    cad::Box b;
    b.add(cx - half, cy - half);
    b.add(cx + half, cy + half);
    return b;
}

TEST(VostelTransformation, AnInsertTurnsAndScalesWithItsBoxOnlyWhenFarFromItsCentre)
{
    // a transformation that lengthens every distance by 1.0001 and shifts
    const datum::DrawingPointFunction T = [](double& x, double& y) {
        x = x * 1.0001 + 5;
        y = y * 1.0001 - 3;
    };
    // 200 m from its box centre both ways: scale 1.00005 twice, no turn
    cad::Entity far = insertAt(500200, 1000200);
    companion::companionInsertRule(far, boxAround(500000, 1000000, 50), T);
    EXPECT_NEAR(far.shape().sx, 1.00005 * 1.00005, 1e-12);
    EXPECT_NEAR(far.shape().sy, 1.00005 * 1.00005, 1e-12);
    EXPECT_NEAR(far.shape().rotation, 0, 1e-9);
    EXPECT_NEAR(far.v[0].x, 500200 * 1.0001 + 5, 1e-6);
    EXPECT_NEAR(far.v[0].y, 1000200 * 1.0001 - 3, 1e-6);
    // 9.99 m off in northing only: it only moves
    cad::Entity near = insertAt(500200, 1000009.99);
    companion::companionInsertRule(near, boxAround(500000, 1000000, 50), T);
    EXPECT_EQ(near.shape().sx, 1);
    EXPECT_EQ(near.shape().rotation, 0);
    EXPECT_NEAR(near.v[0].y, 1000009.99 * 1.0001 - 3, 1e-6);
    // a turn of the diagonal turns the insert
    const datum::DrawingPointFunction turn = [](double& x, double& y) {
        const double c = std::cos(0.001), s = std::sin(0.001);
        const double nx = c * x - s * y, ny = s * x + c * y;
        x = nx, y = ny;
    };
    cad::Entity turned = insertAt(500200, 1000200);
    companion::companionInsertRule(turned, boxAround(500000, 1000000, 50), turn);
    EXPECT_NEAR(turned.shape().rotation, 0.001 * 180 / M_PI, 1e-9);
    EXPECT_NEAR(turned.shape().sx, 1, 1e-12);
}

TEST(VostelTransformation, TheDrawingIsWrittenAnewInTheNewSystemAndTheShownOneKept)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("plan.dxf"));
    cad::CadDocument shown;
    shown.AddLine(500100.4, 1000000.5, 12.5, 512200.6, 1012000.25, 13.0);
    ASSERT_TRUE(shown.FileSaveAs(plan));
    // drawn after the last save: the new drawing has it too
    shown.AddLine(501000, 1001000, 0, 502000, 1002000, 0);
    datum::TTransformControls c;   // VN2000 105°00' 3° to VN2000 105°45' 3°
    const QString written = companion::TransformDrawing(shown, plan, c, nullptr);
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("plan_10545.dxf"));

    // the main program's walk on the same lines
    cad::CadDocument own;
    own.AddLine(500100.4, 1000000.5, 12.5, 512200.6, 1012000.25, 13.0);
    own.AddLine(501000, 1001000, 0, 502000, 1002000, 0);
    const datum::TWalkResult r = datum::ChangeTD(own, c, nullptr);
    ASSERT_TRUE(r.completed) << r.error.toStdString();
    cad::CadDocument out;
    ASSERT_TRUE(out.FileOpen(written));
    ASSERT_EQ(out.CountEntities(), 2);
    cad::EntityId ia = out.GetFirstEntity(), ib = own.GetFirstEntity();
    for (int n = 0; n < 2; ++n, ia = out.GetNextEntity(ia), ib = own.GetNextEntity(ib)) {
        const cad::Entity* a = out.entity(ia);
        const cad::Entity* b = own.entity(ib);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->v.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(a->v[i].x, b->v[i].x, 1e-6);
            EXPECT_NEAR(a->v[i].y, b->v[i].y, 1e-6);
            EXPECT_DOUBLE_EQ(a->v[i].z, b->v[i].z) << "heights stay";
        }
    }
    EXPECT_GT(std::fabs(out.entity(out.GetFirstEntity())->v[0].x - 500100.4), 1000) << "the meridian changed by 45'";
    // the drawing shown is as it was
    EXPECT_DOUBLE_EQ(shown.entity(shown.GetFirstEntity())->v[0].x, 500100.4);

    // a stop writes nothing, at the first entity as at the last
    QFile::remove(written);
    EXPECT_THROW(companion::TransformDrawing(shown, plan, c, nullptr, [](int) { return false; }), platform::Failure);
    EXPECT_THROW(companion::TransformDrawing(shown, plan, c, nullptr, [](int percent) { return percent < 100; }),
                 platform::Failure);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.dxf")});
    // a meridian that is no number refuses the run
    c.EDomoi = QStringLiteral("1o5");
    EXPECT_THROW(companion::TransformDrawing(shown, plan, c, nullptr), platform::Failure);
}

// The drawing `shown` as the run made it before it wrote entities moved on the
// way: the copy that saving it gives, walked in place and saved.
QByteArray throughASavedCopy(const cad::CadDocument& shown, const QString& target, const datum::TTransformControls& c)
{
    cad::DxfWriteOptions version;
    version.version = shown.fileVersion();
    cad::CadDocument copy;
    if (!cad::readDxf(cad::writeDxf(shown, version), copy))
        return {};
    copy.setFileVersion(shown.fileVersion());
    const cad::Box extents = copy.GetExtentRect();
    datum::TDrawingTransform t;
    companion::EastingLimits limits;
    if (!datum::ReadTransformSettings(c, &extents, nullptr, t)) {
        datum::PrepareDrawingWalk(c, extents, t);
        limits.left = t.LimitLeft, limits.right = t.LimitRight;
    }
    datum::TWalkOptions options = companion::companionWalkOptions(limits);
    options.workingCopy = true;
    if (!datum::ChangeTD(copy, c, nullptr, {}, options).completed || !copy.FileSaveAs(target))
        return {};
    QFile f(target);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(VostelTransformation, TheDrawingWrittenMovedIsByteForByteTheOneASavedCopyGives)
{
    // every kind the run moves on the way, with arcs whose angles do not come
    // back from the file as they stand, and beside them kinds it does not
    // (a rectangle written as a polyline, a paragraph text, a text that breaks
    // its line, a block that holds a rectangle)
    enum class Other { None, Rectangle, MText, TextWithABreak, BlockWithARectangle };
    auto fill = [](cad::CadDocument& doc, Other other) {
        cad::Block b;
        b.name = "MOC";
        cad::Entity l;
        l.type = cad::EntityType::Line;
        l.v = {{0, 0}, {15, 2}};
        b.entities.push_back(l);
        const int bi = doc.addBlock(b);
        const double x0 = 560000.125, y0 = 2300000.375;
        doc.AddLine(x0, y0, 1.5, x0 + 100.3, y0 + 50.7, 3);
        doc.EntityErase(doc.AddPoint(x0 + 1, y0 + 1, 0));
        doc.AddPoint(x0 + 2.2, y0 + 3.3, 4.4);
        doc.AddText2(QStringLiteral("Mốc A"), x0 + 10, y0 + 10, 0, 10, 2.5, 0.8, 30, 0);
        doc.AddCircle(x0 + 200, y0 + 200, 0, 25.05);
        doc.AddArc(x0 + 300, y0 + 300, 0, 30, 123.456789, 271.111);
        doc.AddArc(x0 + 310, y0 + 310, 0, 3.3, 359.9999, 0.7);
        doc.AddArc(x0 + 320, y0 + 320, 0, 7, 0.1, 359.95);
        doc.AddInsBlock(bi, x0 + 400, y0 + 400, 0, 1.5, 12);
        doc.ClearVertices();
        doc.AddVertex2(x0 + 500, y0 + 500, 0, 0.4, 0, 0);
        doc.AddVertex(x0 + 520.5, y0 + 480.25);
        doc.AddVertex(x0 + 530, y0 + 530);
        doc.AddPolyline(0, true);
        cad::Entity p3;
        p3.type = cad::EntityType::Polyline;
        p3.is3d = true;
        p3.v = {{x0, y0, 2}, {x0 + 2, y0, 2.1}, {x0 + 2, y0 + 2, 2.2}};
        doc.addEntity(std::move(p3));
        if (doc.fileVersion() != cad::DxfVersion::R12)
            doc.AddEllipse(x0 + 350, y0 + 350, 0, 20, 5, 0.5);
        if (other == Other::Rectangle)
            doc.AddRect(x0 + 450, y0 + 450, 0, 20, 10, 15);
        if (other == Other::TextWithABreak)
            doc.AddText(QStringLiteral("Mốc\nB"), x0 + 700, y0 + 700, 0, 2);
        if (other == Other::BlockWithARectangle) {
            cad::Block r;
            r.name = "KHUNG";
            cad::Entity frame;
            frame.type = cad::EntityType::Rectangle;
            frame.v = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
            frame.closed = true;
            r.entities.push_back(frame);
            doc.AddInsBlock(doc.addBlock(r), x0 + 800, y0 + 800, 0, 1, 0);
        }
        if (other == Other::MText)
            doc.AddMText(QStringLiteral("Dòng 1\nDòng 2"), x0 + 600, y0 + 600, 0, 2);
    };
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("plan.dxf"));
    const datum::TTransformControls c;
    for (const cad::DxfVersion version : {cad::DxfVersion::R12, cad::DxfVersion::R2000, cad::DxfVersion::R2007}) {
        for (const Other other :
             {Other::None, Other::Rectangle, Other::MText, Other::TextWithABreak, Other::BlockWithARectangle}) {
            cad::CadDocument shown;
            shown.setFileVersion(version);
            fill(shown, other);
            const QByteArray before = throughASavedCopy(shown, dir.filePath(QStringLiteral("saved.dxf")), c);
            ASSERT_FALSE(before.isEmpty());
            const QString written = companion::TransformDrawing(shown, plan, c, nullptr);
            QFile f(written);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == before) << int(version) << " " << int(other);
        }
    }
}

TEST(VostelTransformation, ArcsCirclesAndEllipsesFollowTheirMovedPoints)
{
    // a turn of 30° about the origin with a shift
    const double t = 30 * M_PI / 180;
    const datum::DrawingPointFunction turn = [t](double& x, double& y) {
        const double nx = std::cos(t) * x - std::sin(t) * y + 100, ny = std::sin(t) * x + std::cos(t) * y - 50;
        x = nx, y = ny;
    };
    auto arc = [](cad::ArcKind kind, double start, double sweep) {
        cad::Entity e;
        e.type = cad::EntityType::Arc;
        e.shape().arcKind = kind;
        e.v.push_back({1000, 2000, 7});
        e.shape().radius = 10;
        e.shape().startAngle = start;
        e.shape().sweep = sweep;
        return e;
    };
    struct Case {
        double start, sweep, newStart, newSweep;
    };
    const Case cases[] = {
        {10, 90, 40, 90},
        {350, 20, 20, 20},
        {0, 360, 0, 360},   // start and end meet again: a full circle
        {200, 360, 0, 360},
    };
    const companion::EastingLimits none;
    for (const Case& c : cases) {
        cad::Entity e = arc(cad::ArcKind::Arc, c.start, c.sweep);
        companion::companionArcRule(e, turn, none);
        EXPECT_NEAR(e.shape().startAngle, c.newStart, 1e-7) << c.start;
        EXPECT_NEAR(e.shape().sweep, c.newSweep, 1e-7) << c.start;
        EXPECT_NEAR(e.shape().radius, 10, 1e-9);
        double x = 1000, y = 2000;
        turn(x, y);
        EXPECT_NEAR(e.v[0].x, x, 1e-9);
        EXPECT_NEAR(e.v[0].y, y, 1e-9);
        EXPECT_EQ(e.v[0].z, 7);
    }
    // an ellipse: centre and major axis move; outside the limits it stays whole
    cad::Entity el = arc(cad::ArcKind::Ellipse, 0, 360);
    el.ext().majorX = 20, el.ext().majorY = 0, el.ext().ratio = 0.5;
    cad::Entity kept = el;
    companion::companionArcRule(el, turn, none);
    EXPECT_NEAR(el.extra->majorX, 20 * std::cos(t), 1e-9);
    EXPECT_NEAR(el.extra->majorY, 20 * std::sin(t), 1e-9);
    EXPECT_EQ(el.extra->ratio, 0.5);
    companion::EastingLimits limits;
    limits.left = 165882, limits.right = 834118;
    companion::companionArcRule(kept, turn, limits);
    EXPECT_EQ(kept.v[0].x, 1000);
    EXPECT_EQ(kept.extra->majorX, 20);
}

TEST(VostelTransformation, ABlockSymbolNearTheOriginKeepsItsShapeAndAStraddlingPolylineItsOuterVertices)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("plan.dxf"));
    cad::CadDocument shown;
    // a polyline from outside the easting limits into the drawing, and an
    // ellipse near the origin (a paper-space frame, a symbol)
    shown.ClearVertices();
    shown.AddVertex(100, 100);
    shown.AddVertex(500100, 1000100);
    shown.AddPolyline(0, false);
    cad::Entity el;
    el.type = cad::EntityType::Arc;
    el.shape().arcKind = cad::ArcKind::Ellipse;
    el.v.push_back({50, 50, 0});
    el.ext().majorX = 5, el.ext().ratio = 0.5;
    shown.addEntity(std::move(el));
    ASSERT_TRUE(shown.FileSaveAs(plan));
    datum::TTransformControls c;
    c.RGRgioihantc = 0;   // the limits of the zone
    const QString written = companion::TransformDrawing(shown, plan, c, nullptr);
    cad::CadDocument out;
    ASSERT_TRUE(out.FileOpen(written));
    const cad::Entity* pl = out.entity(out.GetFirstEntity());
    ASSERT_TRUE(pl && pl->v.size() == 2);
    EXPECT_EQ(pl->v[0].x, 100);
    EXPECT_EQ(pl->v[0].y, 100);
    EXPECT_GT(std::fabs(pl->v[1].x - 500100), 1000);
    const cad::Entity* e = out.entity(out.GetNextEntity(out.GetFirstEntity()));
    ASSERT_TRUE(e && e->extra);
    EXPECT_EQ(e->v[0].x, 50);
    EXPECT_EQ(e->extra->majorX, 5);
}

TEST(VostelTransformation, CommonPointsCarryTheDrawingIntoSystemTwo)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("A.dwg"));
    cad::CadDocument shown;
    shown.AddLine(500000, 1000000, 3, 500300, 1000400, 4);
    shown.AddCircle(500100, 1000100, 0, 25);
    shown.AddArc(500150, 1000150, 0, 10, 0, 360);
    // system 2 is system 1 moved 100 m north and 50 m west
    datum::TPlaneFit fit;
    fit.addPoint(1000000, 500000, 1000100, 499950);
    fit.addPoint(1000500, 500000, 1000600, 499950);
    fit.addPoint(1000000, 500700, 1000100, 500650);
    datum::FitOptions o;
    datum::Danhgiadochinhxac(fit, o);
    const QString written = companion::TransformDrawingByCommonPoints(shown, plan, fit, datum::FitModel::Helmert);
    EXPECT_EQ(written, dir.filePath(QStringLiteral("A_F2.dxf")));
    cad::CadDocument out;
    ASSERT_TRUE(out.FileOpen(written));
    const cad::Entity* line = out.entity(out.GetFirstEntity());
    ASSERT_TRUE(line && line->v.size() == 2);
    EXPECT_NEAR(line->v[0].x, 499950, 1e-6);
    EXPECT_NEAR(line->v[0].y, 1000100, 1e-6);
    EXPECT_NEAR(line->v[1].x, 500250, 1e-6);
    EXPECT_NEAR(line->v[1].y, 1000500, 1e-6);
    EXPECT_EQ(line->v[1].z, 4);
    const cad::Entity* circle = out.entity(out.GetNextEntity(out.GetFirstEntity()));
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->v[0].x, 500050, 1e-6);
    EXPECT_NEAR(circle->shape().radius, 25, 1e-6);
    // ezdxf reads the new drawing and finds nothing to mend
    const auto audit = platform::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\na=d.audit()\n"
                                              "print(len(d.modelspace()), len(a.errors))"),
         written},
        {}, std::chrono::seconds(60));
    ASSERT_EQ(audit.exitCode, 0) << audit.standardError.toStdString();
    EXPECT_EQ(QString::fromLatin1(audit.standardOutput).trimmed(), QStringLiteral("3 0"));
    // a stop writes nothing
    QFile::remove(written);
    EXPECT_THROW(companion::TransformDrawingByCommonPoints(shown, plan, fit, datum::FitModel::Helmert, [](int) { return false; }),
                 platform::Failure);
    EXPECT_FALSE(QFileInfo::exists(written));
    // the report beside the common-point file, else the batch's first drawing, else the drawing
    const QString sl = dir.filePath(QStringLiteral("Transfer1.sl"));
    QFile f(sl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(companion::commonPointReportName(sl, {}, plan), dir.filePath(QStringLiteral("Transfer1.rtf")));
    EXPECT_EQ(companion::commonPointReportName(QStringLiteral("Transfer.sl"), {dir.filePath(QStringLiteral("B.dxf"))}, plan),
              dir.filePath(QStringLiteral("B.rtf")));
    EXPECT_EQ(companion::commonPointReportName(QString(), {}, plan), dir.filePath(QStringLiteral("A.rtf")));
}

} // namespace
