// Contour levels, the cut of triangles, the chains, and the drawing read back by ezdxf.
#include "terrain/contours.h"
#include "terrain/surface_limits.h"
#include "terrain/tin_drawing.h"

#include "ezdxf_check.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace terrain;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

// A pyramid over a 20 m square: 10 m at the rim, `top` at the centre.
TDTM pyramid(double top, double base = 10)
{
    TDTM m;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double x = i * 5.0, y = j * 5.0;
            const double d = std::max(std::fabs(x - 10), std::fabs(y - 10)) / 10;
            m.AddPoint(500000 + x, 2300000 + y, top + (base - top) * d);
        }
    SurfaceSettings s;
    m.Mesh(s);
    return m;
}

int countOn(const CadDocument& doc, const QString& layer, EntityType type)
{
    int n = 0;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == type && doc.LayerGetName(e.layer) == layer) ++n;
    });
    return n;
}

} // namespace

TEST(Contours, Levels)
{
    struct Case { double zmin, zmax, interval; std::vector<double> levels; };
    const std::vector<Case> cases = {
        {12.3, 17.8, 1, {12, 13, 14, 15, 16, 17, 18}},
        {-3.7, -3.1, 1, {-4, -3}},
        {-3.2, -3.1, 1, {-3}},
        {-2.5, -2.1, 1, {-2}},
        {0.3, 1.2, 0.5, {0, 0.5, 1, 1.5}},
    };
    for (const Case& c : cases) {
        TDTM m;
        m.ZMin = c.zmin;
        m.ZMax = c.zmax;
        SurfaceSettings s;
        s.ContourInterval = c.interval;
        EXPECT_EQ(GetContour(m, s), int(c.levels.size())) << c.zmin;
        for (size_t i = 0; i < c.levels.size() && i < m.DM.size(); ++i) EXPECT_NEAR(m.DM[i], c.levels[i], 1e-12);
    }
    EXPECT_TRUE(IsMajorLevel(15, 5));
    EXPECT_FALSE(IsMajorLevel(14, 5));
    EXPECT_TRUE(IsMajorLevel(102.5, 2.5));
}

TEST(Contours, TriangleCuts)
{
    struct Case { double z0, z1, z2, level; int count; double x1, y1, x2, y2; };
    // Corners V0 (0, 0), V1 (10, 0), V2 (0, 10).
    const std::vector<Case> cases = {
        {10, 10, 12, 10, 1, 0, 0, 10, 0},  // a side on the level: V0 -> V1
        {9, 11, 11, 11, 1, 10, 0, 0, 10},  // V1 -> V2
        {11, 9, 9, 11, 0, 0, 0, 0, 0},     // touches at one corner only
        {0, 10, 10, 5, 1, 5, 0, 0, 5},     // side V0-V1 -> side V0-V2
        {0, 10, 20, 10, 1, 10, 0, 0, 5},   // corner V1 -> side V0-V2
        {5, 5, 5, 5, 1, 0, 0, 0, 10},      // flat on the level: V0 -> V2
    };
    for (const Case& c : cases) {
        TDTM m;
        m.Vertex = {{}, {0, 0, c.z0}, {10, 0, c.z1}, {0, 10, c.z2}, {}};
        m.tPoints = 4;
        m.Triangle = {dTriangle{}, dTriangle{1, 2, 3, 0, 0, 0, 0}};
        ScatterContour(m, 1, {c.level});
        ASSERT_EQ(int(m.FLevers[0].Points.size()), c.count) << c.z0 << c.z1 << c.z2;
        if (c.count) {
            const Line& l = m.FLevers[0].Points[0];
            EXPECT_NEAR(l.x1, c.x1, 1e-12); EXPECT_NEAR(l.y1, c.y1, 1e-12);
            EXPECT_NEAR(l.x2, c.x2, 1e-12); EXPECT_NEAR(l.y2, c.y2, 1e-12);
        }
    }
}

TEST(Contours, EverySegmentInOneChain)
{
    // A ring of four, an open chain of two given backwards, a single segment,
    // and the ring's first side again (from the neighbouring triangle).
    const std::vector<Line> segs = {{0, 0, 1, 0}, {1, 0, 1, 1}, {5, 5, 6, 5}, {1, 1, 0, 1}, {0, 1, 0, 0},
                                    {7, 5, 6, 5}, {9, 9, 9, 10}, {1, 0, 0, 0}};
    const auto chains = NoiDoanDM(segs);
    ASSERT_EQ(chains.size(), 3u);
    int rings = 0, points = 0;
    for (const auto& c : chains) {
        points += int(c.points.size());
        if (c.closed) {
            ++rings;
            EXPECT_EQ(c.points.front(), c.points.back());
        }
    }
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(points, 5 + 3 + 2);
}

TEST(Contours, DrawnTaggedAndReadBackByEzdxf)
{
    SurfaceBoundaryList.clear();
    SurfaceHoleList.clear();
    SurfaceLimitsChanged();
    platform::ScriptedDialogs dialogs;
    TDTM m = pyramid(20.5, 9.7);
    CadDocument doc;
    SurfaceSettings s;
    // The user's own polyline on the major layer.
    doc.SetCurLayer(EnsureLayer(doc, QStringLiteral("DM_cai"), 16));
    doc.AddVertex(0, 0);
    doc.AddVertex(1, 1);
    doc.AddPolyline(0, false);
    ASSERT_TRUE(Vedongmuc(m, doc, s));
    ASSERT_TRUE(Vedongmuc(m, doc, s)); // again: the earlier contours go, the user's polyline stays
    EXPECT_TRUE(dialogs.asked().empty());
    // Levels 9 … 21: rings but for 9 and 21, below the rim and above the apex; 10, 15 and 20 are major.
    EXPECT_EQ(countOn(doc, QStringLiteral("DM_cai"), EntityType::Polyline), 1 + 3);
    EXPECT_EQ(countOn(doc, QStringLiteral("DM_con"), EntityType::Polyline), 8);
    Draw(m, doc, s);
    const QJsonObject r = ezdxfAudit(doc);
    EXPECT_EQ(r.value(QStringLiteral("errors")).toInt(), 0);
    const QJsonObject widths = r.value(QStringLiteral("widths")).toObject();
    EXPECT_EQ(widths.value(QStringLiteral("DM_con")).toArray(), QJsonArray{0.0});
    EXPECT_TRUE(widths.value(QStringLiteral("DM_cai")).toArray().contains(0.2));
    EXPECT_EQ(r.value(QStringLiteral("labels")).toArray().size(), 3);
    EXPECT_EQ(r.value(QStringLiteral("tagged")).toInt(), 3 + 8 + 3);
    const QJsonObject layers = r.value(QStringLiteral("layers")).toObject();
    EXPECT_EQ(layers.value(QStringLiteral("TinView:LINE")).toInt(), 16 * 3 + 8); // every edge once
    // Every contour of the pyramid is a ring that ends on its first point.
    int rings = 0;
    for (const auto& layer : {QStringLiteral("DM_cai"), QStringLiteral("DM_con")})
        for (const auto& pl : r.value(QStringLiteral("points")).toObject().value(layer).toArray()) {
            const QJsonArray pts = pl.toArray();
            if (pts.size() > 2 && pts.first() == pts.last()) ++rings;
        }
    EXPECT_EQ(rings, 3 + 8);
}

TEST(Contours, LabelsAndTheRangeQuestion)
{
    platform::ScriptedDialogs dialogs;
    TDTM m = pyramid(105.2, 100);
    CadDocument doc;
    SurfaceSettings s;
    s.ContourInterval = 0.5;
    s.MajorContourInterval = 2.5;
    ASSERT_TRUE(Vedongmuc(m, doc, s));
    QStringList labels;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type != EntityType::Text) return;
        labels << e.shape().text;
        // round the rings every label reads, none upside down
        const double r = std::fmod(std::fmod(e.shape().rotation, 360.0) + 360.0, 360.0);
        EXPECT_FALSE(r > 90 + 1e-6 && r < 270 - 1e-6) << e.shape().text.toStdString() << " at " << e.shape().rotation;
    });
    labels.sort();
    labels.removeDuplicates();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("100.0"), QStringLiteral("102.5"), QStringLiteral("105.0")}));
    // Only ours: the 102.5 ring got one label.
    s.MajorContourInterval = 5;
    ASSERT_TRUE(Vedongmuc(m, doc, s));
    labels.clear();
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Text) labels << e.shape().text;
    });
    labels.removeDuplicates();
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("100"), QStringLiteral("105")}));

    const int before = doc.CountEntities();
    m.ZMax = 6000;
    dialogs.queue(platform::DialogAnswer::Yes);
    EXPECT_FALSE(Vedongmuc(m, doc, s));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("ĐANG VẼ ĐƯỜNG ĐỒNG MỨC"));
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Kiểm tra lại độ cao lớn nhất = 6000m > 5000m \"Dừng để kiểm tra\"?"));
    EXPECT_EQ(doc.CountEntities(), before);
}

TEST(TinEdits, InTheDrawing)
{
    platform::ScriptedDialogs dialogs;
    TDTM m;
    m.AddPoint(0, 0, 5);
    for (int k = 0; k < 6; ++k) m.AddPoint(10 * std::cos(k * M_PI / 3), 10 * std::sin(k * M_PI / 3), 1);
    m.Mesh();
    ASSERT_EQ(m.Triangle.size(), 7u);
    CadDocument doc;
    SurfaceSettings s;
    Draw(m, doc, s);
    EXPECT_EQ(countOn(doc, QStringLiteral("TinView"), EntityType::Line), 12);
    EXPECT_EQ(EditPoint(m, doc, 0, 0, 9, s), 6);
    EXPECT_EQ(m.ZMax, 9);
    int raised = 0;
    doc.forEachEntity([&](const Entity& e) {
        for (const auto& v : e.v) raised += v.z == 9;
    });
    EXPECT_EQ(raised, 6);

    // A border line flips nothing and says nothing; the TIN is drawn again.
    platform::cad::EntityId border = 0, spoke = 0;
    doc.forEachEntity([&](const Entity& e) {
        const bool centre = (e.v[0].x == 0 && e.v[0].y == 0) || (e.v[1].x == 0 && e.v[1].y == 0);
        if (e.type == EntityType::Line && !centre && !border) border = e.id;
        if (e.type == EntityType::Line && centre && !spoke) spoke = e.id;
    });
    EXPECT_FALSE(RotateLineselection(m, doc, border, s));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(countOn(doc, QStringLiteral("TinView"), EntityType::Line), 12);
    // A spoke's quadrilateral is convex (120 degrees at the centre): it flips, and the TIN is drawn anew.
    doc.forEachEntity([&](const Entity& e) {
        const bool centre = (e.v[0].x == 0 && e.v[0].y == 0) || (e.v[1].x == 0 && e.v[1].y == 0);
        if (e.type == EntityType::Line && centre) spoke = e.id;
    });
    EXPECT_TRUE(RotateLineselection(m, doc, spoke, s));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(countOn(doc, QStringLiteral("TinView"), EntityType::Line), 12);
    EXPECT_EQ(doc.entity(spoke), nullptr);
    doc.forEachEntity([&](const Entity& e) {
        const bool centre = (e.v[0].x == 0 && e.v[0].y == 0) || (e.v[1].x == 0 && e.v[1].y == 0);
        if (e.type == EntityType::Line && centre) spoke = e.id;
    });

    // Removing by a selected line takes one triangle and the line.
    doc.SelectEntity(spoke);
    EXPECT_EQ(XoaLineselection(m, doc, s), 1);
    EXPECT_EQ(m.Triangle.size(), 6u);
    EXPECT_EQ(countOn(doc, QStringLiteral("TinView"), EntityType::Line), 11);
    EXPECT_EQ(m.FirstSinglePointNumber(0), m.tPoints + 1);
    EXPECT_EQ(m.FirstSinglePointNumber(120), 121);
}
