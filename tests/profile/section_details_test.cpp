// What each cross section shows besides its ground line: the table rows and
// grid lines, notes and house symbols, centre marks and header block, curve
// marks, elevation rulers, the old road and the join marks; the culvert
// profiles and the lengths summary "chieudai".

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/drawing/section_files.h"
#include "profile/drawing/section_layout.h"
#include "profile/editor/profile_document.h"
#include "tests/profile/profile_fixture.h"
#include "tests/route/ezdxf_script.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace profile_drawing;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

struct Guard {
    DrawingValues values = drawingValues();
    DrawingSettings controls = TSTDTN();
    ProfileDrawingParameters params = DrawingParameters();
    RunHost host = runHost();
    ~Guard()
    {
        drawingValues() = values;
        TSTDTN() = controls;
        DrawingParameters() = params;
        runHost() = host;
    }
};

// A drawing with the section layers, and what landed on a layer.
struct Sheet {
    CadDocument doc;
    Canvas c{doc};
    Sheet() { AddSectionLayers(c); }
    std::vector<const Entity*> on(const QString& layer, EntityType type) const
    {
        std::vector<const Entity*> v;
        const int li = doc.layerIndex(layer);
        doc.forEachEntity([&](const Entity& e) {
            if (e.layer == li && e.type == type)
                v.push_back(&e);
        });
        return v;
    }
    QStringList texts(const QString& layer) const
    {
        QStringList t;
        for (const Entity* e : on(layer, EntityType::Text))
            t.append(e->shape().text);
        return t;
    }
};

// A section of points (offset m, height m, code) at 1:200 over datum `mss`,
// its datum line at y 100 and its centre line at x 500.
SectionView view(const std::vector<std::tuple<double, double, QString>>& pts, double mss = 10)
{
    SectionView v;
    v.n = int(pts.size());
    for (auto [d, h, code] : pts) {
        v.ds.push_back(d);
        v.h.push_back(h);
        v.c.append(code);
        v.X.push_back(500 + d * 5);
        v.Y.push_back(100 + (h - mss) * 5);
        v.L.push_back(500 + d * 5);
        if (d == 0)
            v.m = int(v.ds.size()) - 1;
    }
    v.Yd = 100;
    v.Mss = mss;
    v.cx = 500;
    v.cy = v.Y[size_t(v.m)];
    v.hs = v.vs = 200;
    return v;
}

std::pair<double, double> at(const Entity* e, int k = 0)
{
    return {e->v[size_t(k)].x, e->v[size_t(k)].y};
}

} // namespace

TEST(SectionDetails, NumberTexts)
{
    EXPECT_EQ(sectionNumberText(12.3, 2), "12.30");
    EXPECT_EQ(sectionNumberText(5, 0), "  5");
    EXPECT_EQ(sectionNumberText(1.5, 2), "1.50");
    EXPECT_EQ(sectionNumberText(1.5, 1), "1.5");
    EXPECT_EQ(sectionNumberText(0, 2), "0.00");
    EXPECT_EQ(sectionCurveLabel(250, 2), "R=250.00");
    EXPECT_EQ(sectionCurveLabel(250, 0), "R=250");
    EXPECT_EQ(sectionCurveLabel(5, 0), "R=  5");
    EXPECT_EQ(sectionCurveLabel(0, 2), "");
    EXPECT_EQ(culvertChainageText(12345.6, 2), "KM:12+ 345.60");
    EXPECT_EQ(culvertChainageText(20, 2), "KM:0+ 20.00");
    // Ruler heights: (top − datum) rounded, then even with room to spare.
    // A height far off the sheet stops the ruler instead of drawing without end.
    for (auto [top, R] : {std::pair{14.6, 16}, {14.4, 16}, {3.0, 6}, {4.0, 6}, {2.0, 4}, {16.0, 16}, {17.0, 18}, {1e12, 20000}})
        EXPECT_EQ(SectionRulerHeight(10 + top, 10), R) << top;
}

TEST(SectionDetails, GridLinesTicksAndBreakMarks)
{
    Guard g;
    drawingValues().SectionGroundBandWidth = 14;
    drawingValues().SectionDistanceBandWidth = 10;
    // Three points, the centre the middle one: two projection lines (the
    // centre has its mark), three ticks across the distance row, three rows.
    for (bool header : {false, true}) {
        TSTDTN().CheckBox13 = header;
        Sheet s;
        SectionView v = view({{-4, 12, ""}, {0, 13, ""}, {6, 11, ""}});
        v.bandHeight = 24;
        DrawSectionGridView(s.c, v);
        const auto lines = s.on("TN_1", EntityType::Line);
        std::vector<std::pair<double, double>> verticalTops, ticks;
        int horizontal = 0;
        for (const Entity* e : lines) {
            if (e->v[0].y == e->v[1].y) {
                ++horizontal;
                EXPECT_EQ(e->v[0].x, 480);
                EXPECT_EQ(e->v[1].x, 530);
            } else if (e->v[0].y == 86) {
                ticks.push_back(at(e, 1));
            } else {
                verticalTops.push_back(at(e));
                EXPECT_EQ(e->v[1].y, 100);
            }
        }
        EXPECT_EQ(verticalTops, (std::vector<std::pair<double, double>>{{480, 110}, {530, 105}}));
        // With the header shown the first point has no tick.
        std::vector<std::pair<double, double>> want{{480, 76}, {500, 76}, {530, 76}};
        if (header)
            want.erase(want.begin());
        EXPECT_EQ(ticks, want) << header;
        EXPECT_EQ(horizontal, 3);
    }
}

TEST(SectionDetails, DatumStepsMovePointsAndBreakTheirLines)
{
    // A right side with a step from point 4 on, 4 m higher datum: point 4 on
    // the boundary drawn against the lower datum, a break 2 m (10 mm) under
    // it; point 5 inside the step, 20 mm lower.
    profile::TTDTN t;
    t.drawing().Mss = 10;
    t.drawing().Tsst = 1, t.drawing().Tssp = 2;
    t.drawing().IdssP = {0, 2, 4};
    t.drawing().MssP = {0, 10, 14};
    t.drawing().IdssT = {0, 2};
    t.drawing().MssT = {0, 10};
    struct Case {
        int p;
        double y, want, breakY;
    } cases[] = {{1, 150, 150, 0}, {2, 150, 150, 0}, {3, 150, 150, 0}, {4, 150, 150, 140}, {5, 150, 130, 0}};
    for (const Case& k : cases) {
        const StepShift s = ShiftPointForDatumStep(t, k.p, k.y, 200);
        EXPECT_DOUBLE_EQ(s.y, k.want) << k.p;
        EXPECT_DOUBLE_EQ(s.breakY, k.breakY) << k.p;
    }
    // One step on a side: nothing moves, no break.
    t.drawing().Tssp = 1;
    EXPECT_DOUBLE_EQ(ShiftPointForDatumStep(t, 5, 150, 200).y, 150);
    // The left side, outermost step first: point 1 beyond the boundary at 2.
    profile::TTDTN l;
    l.drawing().Mss = 10, l.drawing().Tsst = 2, l.drawing().Tssp = 1;
    l.drawing().IdssT = {0, 3, 2};
    l.drawing().MssT = {0, 10, 12};
    EXPECT_DOUBLE_EQ(ShiftPointForDatumStep(l, 1, 150, 200).y, 140);
    const StepShift b = ShiftPointForDatumStep(l, 2, 150, 200);
    EXPECT_DOUBLE_EQ(b.y, 150);
    EXPECT_DOUBLE_EQ(b.breakY, 145);

    // Drawn: the stepped grid draws a Z break mark at the boundary and the
    // centre's own line.
    Guard g;
    Sheet s;
    t.drawing().Tssp = 2;
    t.drawing().Itim = 2;
    SectionView v = view({{-3, 12, ""}, {0, 12, ""}, {2, 12, ""}, {4, 12, ""}, {6, 13, ""}});
    v.stepped = &t;
    v.sheet = true;
    DrawSectionGridView(s.c, v);
    const auto marks = s.on("TN_1", EntityType::Polyline);
    ASSERT_EQ(marks.size(), 1u);
    const std::vector<std::pair<double, double>> z{{520, 102}, {518, 102}, {522, 98}, {520, 98}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(at(marks[0], k), z[size_t(k)]);
    bool centreLine = false;
    for (const Entity* e : s.on("TN_1", EntityType::Line))
        centreLine = centreLine || (e->v[0].x == 500 && e->v[0].y == 110 && e->v[1].y == 100);
    EXPECT_TRUE(centreLine);
}

TEST(SectionDetails, CentreMarksAndHeaderBlock)
{
    Guard g;
    QTemporaryDir dir;
    // A header block drawing in the Support folder.
    {
        CadDocument b;
        b.AddLine(-35, 0, 0, 0, 0, 0);
        ASSERT_TRUE(platform::cad::writeDxfFile(dir.filePath("DauTNV.dxf"), b, {}, nullptr));
    }
    struct Case {
        bool timPC, chen, header;
        double groundY;
        int marks, inserts;
    } cases[] = {
        {false, false, false, 110, 1, 0},
        {true, true, false, 110, 2, 0},
        {true, false, false, 110, 1, 0},   // no mark at the divergent centre
        {false, false, true, 90, 1, 1},    // ground below the datum line
    };
    for (const Case& k : cases) {
        TSTDTN().CBoxTimPC = k.timPC;
        TSTDTN().CBoxChenTimPC = k.chen;
        TSTDTN().CheckBox13 = k.header;
        TSTDTN().ComboBox2 = QStringLiteral(" DauTNV.dwg ");
        Sheet s;
        SectionView v = view({{-4, 12, ""}, {0, 12, ""}});
        v.cy = k.groundY;
        v.px = 520, v.py = 108;
        DrawSectionCentreMarksView(s.c, v, dir.path());
        const auto poly = s.on("TN_2", EntityType::Polyline);
        ASSERT_EQ(int(poly.size()), k.marks);
        EXPECT_EQ(at(poly[0], 0), std::pair(500.0, k.groundY + 10));
        EXPECT_EQ(at(poly[0], 1), std::pair(500.0, 100.0));
        EXPECT_EQ(poly[0]->v.startWidth(0), 0.3);
        EXPECT_EQ(s.on("TN_2", EntityType::Line).size(), size_t(6 * k.marks));
        const auto ins = s.on("TN_Note", EntityType::Insert);
        ASSERT_EQ(int(ins.size()), k.inserts);
        if (k.inserts) {
            EXPECT_EQ(at(ins[0]), std::pair(480.0, 100.0));
        }
    }
    // A missing block drawing is passed over.
    TSTDTN().ComboBox2 = QStringLiteral("DauTNE.dwg");
    Sheet s;
    DrawSectionCentreMarksView(s.c, view({{0, 12, ""}}), dir.path());
    EXPECT_TRUE(s.on("TN_Note", EntityType::Insert).empty());
}

TEST(SectionDetails, ElevationAndCumulativeRows)
{
    Guard g;
    drawingValues().DrawingDecimals = 2;
    TSTDTN().CheckBoxCLCD = true;
    for (bool sheet : {false, true}) {
        Sheet s;
        SectionView v = view({{-12.5, 12.3, ""}, {0, 13, ""}, {4, 11, ""}});
        v.sheet = sheet;
        v.bandHeight = 38;
        DrawSectionElevationsView(s.c, v);
        // The centre first, then leftwards, then rightwards.
        EXPECT_EQ(s.texts("TN_Elev"), (QStringList{"13.00", "12.30", "11.00"}));
        EXPECT_EQ(s.texts("TN_Dist"), (QStringList{"0.00", sheet ? "-12.50" : "12.50", "4.00"})) << sheet;
        const auto e = s.on("TN_Elev", EntityType::Text);
        EXPECT_EQ(at(e[1]), std::pair(438.5, 93.0));
        EXPECT_NEAR(e[1]->shape().rotation, 90, 1e-9);
        EXPECT_EQ(at(s.on("TN_Dist", EntityType::Text)[1]), std::pair(438.5, 69.0));
    }
    // A centre that is the first point: no texts to its left.
    TSTDTN().CheckBoxCLCD = false;
    Sheet s;
    DrawSectionElevationsView(s.c, view({{0, 13, ""}, {3, 12, ""}}));
    EXPECT_EQ(s.texts("TN_Elev"), (QStringList{"13.00", "12.00"}));
    EXPECT_TRUE(s.texts("TN_Dist").isEmpty());
}

TEST(SectionDetails, DistanceRowTurnsWhenCrowded)
{
    Guard g;
    drawingValues().SectionTextSize = 2;
    drawingValues().DrawingDecimals = 2;
    Sheet s;
    // 1.5 m = 7.5 mm apart: horizontal; 1 m = 5 mm: vertical.
    DrawSectionDistancesView(s.c, view({{-1.5, 12, ""}, {0, 12, ""}, {1, 12, ""}}));
    const auto t = s.on("TN_Dist", EntityType::Text);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->shape().text, "1.50");
    EXPECT_EQ(at(t[0]), std::pair(496.25, 100 - 14 - 1 - 5.0));
    EXPECT_EQ(t[0]->shape().rotation, 0);
    EXPECT_EQ(t[1]->shape().text, "1.00");
    EXPECT_EQ(at(t[1]), std::pair(502.5 + 1.2, 80.0));
    EXPECT_NEAR(t[1]->shape().rotation, 90, 1e-9);
    Sheet one;
    DrawSectionDistancesView(one.c, view({{0, 12, ""}}));
    EXPECT_TRUE(one.texts("TN_Dist").isEmpty());
}

TEST(SectionDetails, NotesAndHouses)
{
    Guard g;
    drawingValues().SectionTextSize = 2;
    TSTDTN().CBoxTimPC = TSTDTN().CBoxChenTimPC = true;
    Sheet s;
    // Notes 2.05 mm apart (0.41 m) crowd the section: every note at its label X.
    SectionView v = view({{-6, 12, " nha "}, {-1, 12, "Tim PK"}, {-0.59, 12, "a"}, {0, 12, ""}, {5, 12, "   "},
                          {7, 12, "Tim pk"}, {9, 12, "NHA"}});
    for (int i = 1; i <= v.n; ++i)
        v.L[size_t(i)] = v.X[size_t(i)] + 0.5;
    DrawSectionNotesView(s.c, v);
    EXPECT_EQ(s.texts("TN_GhiChu"), (QStringList{"", "a", "Tim pk"}));
    const auto t = s.on("TN_GhiChu", EntityType::Text);
    EXPECT_NEAR(t[1]->v[0].x, 497.05 + 0.5, 1e-9);
    EXPECT_EQ(t[1]->v[0].y, 120.0);
    EXPECT_EQ(t[1]->shape().align, 4);
    // Houses: a post and a stroke rising away from the centre line.
    const auto l = s.on("TN_GhiChu", EntityType::Line);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(at(l[1], 0), std::pair(473.0, 118.0));
    EXPECT_EQ(at(l[1], 1), std::pair(467.0, 122.0));
    EXPECT_EQ(at(l[3], 0), std::pair(542.0, 118.0));
    EXPECT_EQ(at(l[3], 1), std::pair(548.0, 122.0));
    // Not crowded: at the point X.
    Sheet apart;
    SectionView w = view({{-3, 12, "a"}, {0, 12, ""}, {3, 12, "b"}});
    w.L = {0, 1, 2, 3};
    DrawSectionNotesView(apart.c, w);
    EXPECT_EQ(at(apart.on("TN_GhiChu", EntityType::Text)[0]), std::pair(485.0, 120.0));
}

TEST(SectionDetails, CurveMarks)
{
    Guard g;
    drawingValues().SectionCurveRadius = 7.5;
    drawingValues().DrawingDecimals = 2;
    CurveElement left;
    left.Side = QStringLiteral("t");
    left.R = 250, left.Start = 100.1, left.End = 150;
    for (auto [lt, marked] : {std::pair{100.05, true}, {99.99, false}, {150.05, true}, {150.11, false}}) {
        Sheet s;
        SectionView v = view({{0, 12, ""}});
        v.lt = lt;
        DrawSectionCurveMarksView(s.c, v, {left}, 0);
        EXPECT_EQ(s.on("TN_Dcong", EntityType::Arc).size(), marked ? 1u : 0u) << lt;
    }
    // A right curve on a split section: the copy right of the shifted centre
    // for a join closer than 6.5 m, left of it otherwise.
    CurveElement right = left;
    right.Side = QStringLiteral("P");
    for (auto [K, copyX, labelX] : {std::tuple{6, 725.0, 719.5}, {7, 675.0, 669.5}}) {
        Sheet s;
        SectionView v = view({{0, 12, ""}});
        v.lt = 120;
        v.split = true;
        v.shift = 200;
        DrawSectionCurveMarksView(s.c, v, {right}, K);
        const auto arcs = s.on("TN_Dcong", EntityType::Arc);
        ASSERT_EQ(arcs.size(), 2u);
        EXPECT_EQ(at(arcs[0]), std::pair(475.0, 125.0));
        EXPECT_NEAR(arcs[0]->shape().startAngle, 90, 1e-9);
        EXPECT_EQ(at(arcs[1]).first, copyX) << K;
        const auto texts = s.on("TN_Dcong", EntityType::Text);
        EXPECT_EQ(texts[0]->shape().text, "R=250.00");
        EXPECT_EQ(at(texts[1]).first, labelX) << K;
    }
}

TEST(SectionDetails, ElevationRulers)
{
    Guard g;
    TSTDTN().CheckBoxTDCTN = true;
    Sheet s;
    // Top 12 over datum 10: R 4 at 1:200 is 20 mm; labels 12 and 14.
    SectionView v = view({{-4, 12, ""}, {0, 11.5, ""}, {4, 11, ""}});
    v.Htop = 12;
    DrawSectionRulersView(s.c, v);
    EXPECT_EQ(s.texts("TN_Thuocdau"), (QStringList{"12", "14"}));
    EXPECT_EQ(s.texts("TN_Thuoccuoi"), (QStringList{"12", "14"}));
    const auto fill = s.on("TN_Thuocdau", EntityType::Polyline);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0]->shape().width, 0.5);
    EXPECT_EQ(at(fill[0], 1), std::pair(479.75, 110.0));
    EXPECT_EQ(at(s.on("TN_Thuocdau", EntityType::Text)[1]), std::pair(479.0, 120.0));
    EXPECT_EQ(s.on("TN_Thuoccuoi", EntityType::Text)[0]->shape().align, 3);
}

TEST(SectionDetails, OldRoadRanges)
{
    using R = std::vector<std::pair<int, int>>;
    // Codes of points 1..n, the centre at m.
    struct Case {
        QStringList codes;
        int m;
        R want;
    } cases[] = {
        {{"", "", "", "", ""}, 3, {}},
        {{"", " md ", "", "", ""}, 4, {{2, 4}}},               // one edge left: to the centre
        {{"", "", "", "MD", ""}, 2, {{2, 4}}},                 // one edge right: from the centre
        {{"MD", "", "", "", "MD"}, 3, {{1, 5}}},
        {{"MD 1", "", "", "", ""}, 3, {}},                      // a blank inside matches nothing
        {{"MT", "", "", "MP", ""}, 3, {{1, 4}}},
        // One separator right of the centre: up to the centre, after the separator.
        {{"MD", "", "", "", "PC", "", "MD"}, 3, {{1, 2}, {6, 7}}},
        // One separator left of the centre: the range before it only.
        {{"MD", "", "PC", "", "", "", "MD"}, 5, {{1, 2}}},
        {{"MD", "PC", "", "", "PC", "", "MD"}, 4, {{1, 1}, {6, 7}}},
        {{"MD", "", "PC", "", "", "PC", "", "MD"}, 4, {{1, 2}, {7, 8}}},
        {{"PC", "PC", "PC", "PC", "PC", "PC", "PC", "MD"}, 4, {}},
    };
    for (const Case& k : cases) {
        QStringList codes{QString()};
        codes += k.codes;
        R got = SelectOldRoadRanges(codes, int(k.codes.size()), k.m);
        // Ranges of one point are not drawn.
        R want;
        for (auto p : k.want)
            if (p.second > p.first)
                want.push_back(p);
        EXPECT_EQ(got, want) << k.codes.join('|').toStdString();
    }
}

TEST(SectionDetails, OldRoadBandAndJoinMarks)
{
    Guard g;
    SectionView v = view({{-4, 12, "MD"}, {0, 12.5, ""}, {4, 12, "MD"}});
    // 0.1 m at 1:200: 0.5 mm deep, an outline and 20 fill lines.
    for (auto [T, fills] : {std::pair{0.1, 20}, {0.004, 0}}) {
        drawingValues().OldRoadThickness = T;
        Sheet s;
        DrawSectionOldRoadView(s.c, v);
        const auto p = s.on("TN_Matduong", EntityType::Polyline);
        ASSERT_EQ(int(p.size()), 1 + fills) << T;
        EXPECT_TRUE(p[0]->closed);
        EXPECT_EQ(p[0]->v.size(), 6u);
        EXPECT_NEAR(p[0]->v[3].y, 110 - T * 5, 1e-9);
        if (fills) {
            EXPECT_EQ(p[1]->shape().width, 0.05);
            EXPECT_EQ(p[2]->shape().width, 0.025);
            EXPECT_NEAR(p[20]->v[0].y, 110 - 0.5, 1e-9);
        }
    }
    TSTDTN().CheckBox16 = true;
    for (int K : {0, 5}) {
        Sheet s;
        SectionView w = v;
        w.split = true, w.shift = 300;
        w.leftX = 475, w.leftY = 110, w.rightX = 525, w.rightY = 112;
        DrawSectionJoinMarksView(s.c, w, K);
        const auto dashed = s.on("TN_Duonghep", EntityType::Line);
        const auto marks = s.on("TN_Ghepnoi", EntityType::Polyline);
        if (K == 0) {
            EXPECT_TRUE(dashed.empty() && marks.empty());
            continue;
        }
        // Each piece shows two dashed lines, one at each join.
        ASSERT_EQ(dashed.size(), 4u);
        const double xs[4] = {475, 525, 775, 825};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(dashed[size_t(k)]->v[0].x, xs[k]);
            EXPECT_EQ(dashed[size_t(k)]->v[1].y, 100);
            EXPECT_EQ(dashed[size_t(k)]->linetype(), s.doc.linetypeIndex("HIDDEN2"));
        }
        ASSERT_EQ(marks.size(), 4u);
        EXPECT_EQ(at(marks[0], 1), std::pair(473.0, 107.0));   // first piece: teeth to the left
        EXPECT_EQ(at(marks[3], 1), std::pair(827.0, 108.0));   // second piece: to the right
    }
}

TEST(SectionDetails, OldRoadAndJoinMarksFollowTheDatumSteps)
{
    // A tall sheet section whose right side steps up 2 m from point 3 on:
    // the old road and the right join point lie on the drawn, lowered ground.
    Guard g;
    drawingValues().OldRoadThickness = 0.1;
    profile::TTDTN t;
    t.drawing().Id = 4, t.drawing().Itim = 1;
    t.drawing().ds = {0, 0, 2, 4, 6};
    t.drawing().h = {0, 12, 12, 14, 14};
    t.drawing().c = QStringList{"", "", "MD", "", "MD"};
    t.drawing().Htim = 12, t.drawing().Hmax = 14, t.drawing().Mss = 10;
    t.drawing().X = {0, 500, 510, 520, 530};
    t.drawing().Y = {0, 110, 110, 120, 120};
    t.drawing().Xd = t.drawing().X;
    t.drawing().Y0 = 100, t.drawing().X1 = 500, t.drawing().y1 = 110;
    t.drawing().Dh = 400;   // taller than the frame
    t.drawing().Tsst = 1, t.drawing().Tssp = 2;
    t.drawing().IdssP = {0, 1, 3};
    t.drawing().MssP = {0, 10, 12};
    t.drawing().TTp = 3, t.drawing().TTt = 1;
    t.drawing().Xghp = 522, t.drawing().Yghp = 121, t.drawing().Xght = 490, t.drawing().Yght = 110;
    SectionRun r;
    r.columnSpan = 10;
    TSTDTN().CheckBox16 = true;
    const SectionView v = sheetSectionView(r, t, 280);
    ASSERT_TRUE(v.split);
    EXPECT_DOUBLE_EQ(v.rightY, 111);
    Sheet s;
    DrawSectionOldRoadView(s.c, v);
    const auto p = s.on("TN_Matduong", EntityType::Polyline);
    ASSERT_FALSE(p.empty());
    // Point 4 drawn 10 mm lower in its step.
    bool lowered = false;
    for (const Entity* e : p)
        for (const auto& q : e->v)
            lowered = lowered || (q.x == 530 && q.y == 110);
    EXPECT_TRUE(lowered);
}

// ---- culvert profiles and the lengths summary

namespace {

void culvertRoute(profile::ProfileDocument& d)
{
    profile_test::typeStake(d, 1, "C1", "12345.600", "10");
    profile_test::typeStake(d, 2, "C2", "12365.600", "11");
    profile_test::typeStake(d, 3, "C3", "12385.600", "12");
    if (d.GridTracdoc.columnCount() <= d.ColC)
        d.GridTracdoc.setColumnCount(d.ColC + 1);
    for (int i = 1; i <= 3; ++i) {
        profile::TTDTN& t = d.ListTDTN[size_t(i)];
        t.CheckTN = i != 2;
        t.drawing().dsdtt = {0, 2, 1, 2}, t.drawing().dhdtt = {0, 10.1, 10.2, 10.3},
        t.drawing().Cddtt = {"", "a", "b", "c"};
        t.drawing().dsdtp = {0, 4, 2}, t.drawing().dhdtp = {0, 9.9, 9.8}, t.drawing().Cddtp = {"", "d", "e"};
        t.drawing().dsct = t.drawing().dsdtt, t.drawing().dscp = t.drawing().dsdtp;
        d.GridTracdoc.addCheckBox(d.ColC, i, true);
        d.GridTracdoc.setCheckBoxState(d.ColC, i, true);
    }
}

} // namespace

TEST(CulvertProfiles, StakesFromTheSection)
{
    Guard g;
    profile::ProfileDocument d;
    culvertRoute(d);
    ProfileDrawing run;
    for (bool zero : {false, true}) {
        TSTDTN().CheckBox20 = zero;
        QString name, chainage;
        ASSERT_TRUE(run.BuildCulvertProfileStakes(d.ListTDTN[1], name, chainage));
        EXPECT_EQ(chainage, "KM:12+ 345.60");
        EXPECT_EQ(run.s.names, (QStringList{"", "1T", "2T", "3T", "C1", "4P", "5P"}));
        const std::vector<double> want = zero ? std::vector<double>{0, -5, -3, -2, 0, 4, 6}
                                              : std::vector<double>{0, 0, 2, 3, 5, 9, 11};
        EXPECT_EQ(run.s.chainages, want);
        EXPECT_EQ(run.s.descs[4], zero ? "" : "Tim tuyen");
    }
    // A section of the centre alone is no culvert profile.
    profile::TTDTN lone;
    lone.Ten = QStringLiteral("K");
    QString name, chainage;
    EXPECT_FALSE(run.BuildCulvertProfileStakes(lone, name, chainage));
}

TEST(CulvertProfiles, SideBySideWithTitles)
{
    Guard g;
    profile::ProfileDocument d;
    culvertRoute(d);
    drawingValues().CulvertProfileSpacing = 1200;
    for (bool zero : {false, true}) {
        TSTDTN().CheckBox20 = zero;
        CadDocument doc;
        Canvas c(doc);
        ProfileDrawing run;
        run.canvas = &c;
        run.DrawCulvertProfiles(d);
        // Stake 2 has no section: two culverts, the second 1200 mm right.
        const int title = doc.layerIndex("Tieudecong");
        std::vector<const Entity*> titles, ground;
        doc.forEachEntity([&](const Entity& e) {
            if (title >= 0 && e.layer == title)
                titles.push_back(&e);
            if (e.layer == doc.layerIndex("Thien_Nhiend") && e.type == EntityType::Polyline)
                ground.push_back(&e);
        });
        ASSERT_EQ(ground.size(), 2u);
        EXPECT_NEAR(ground[1]->v[0].x - ground[0]->v[0].x, 1200, 1e-9);
        ASSERT_EQ(titles.size(), zero ? 0u : 2u);
        if (!zero) {
            EXPECT_TRUE(titles[0]->shape().text.endsWith(QString::fromLatin1("C1, L\xfd TR\xd7NH: KM:12+ 345.60")));
        }
        // Counted from the centre, the centre stake of each culvert gets its
        // label and centre-line mark; with route chainages no kilometre marks.
        QStringList labels, stations;
        int marks = 0;
        doc.forEachEntity([&](const Entity& e) {
            if (e.layer == doc.layerIndex("TN_Name") && e.type == EntityType::Text)
                labels.append(platform::cad::tcvn3ToUnicode(e.shape().text));
            if (e.layer == doc.layerIndex("TN_2") && e.type == EntityType::Polyline)
                ++marks;
            if (e.layer == doc.layerIndex("Stationd") && e.type == EntityType::Text)
                stations.append(e.shape().text);
        });
        EXPECT_EQ(labels, zero ? (QStringList{"Cọc:C1", "Cọc:C3"}) : QStringList{});
        EXPECT_EQ(marks, zero ? 2 : 0);
        if (!zero) {
            EXPECT_EQ(stations, QStringList{});
        }
    }
}

TEST(LengthSummary, HeaderOnceAndLinesPerDraw)
{
    Guard g;
    QTemporaryDir dir;
    runHost().summaryFolder = dir.path();
    TSTDTN().CheckBox5 = true;
    const QString path = dir.filePath("chieudai");
    // Ticking the box makes the file with its header only.
    ASSERT_TRUE(EnsureLengthSummaryFile());
    const auto lines = [&] {
        QByteArray b;
        EXPECT_TRUE(platform::readFile(path, &b));
        EXPECT_TRUE(b.startsWith("\xff\xfe"));
        return readLengthSummaryLines(b);
    };
    EXPECT_EQ(lines(), QStringList{lengthSummaryHeader()});
    profile::ProfileDocument d;
    culvertRoute(d);
    for (bool skipFirst : {false, true}) {
        TSTDTN().sCheckBox2 = skipFirst;
        ProfileDrawing run;
        run.StartLengthSummary();
        run.ProfileLengthTotal = 1234.5678;
        run.CollectSectionLengths(d);
        run.WriteLengthSummary(QStringLiteral("tuyen.dcf"));
    }
    const QStringList l = lines();
    const QString z = QStringLiteral("     0.000");
    const QStringList want{lengthSummaryHeader(),
                           "     1.235\t\t     0.022\t\t" + z + "\t\ttuyen.dcf",
                           "C1\t\t     0.005\t\t     0.006",
                           "C2\t\t" + z + "\t\t" + z,   // no section: zero lengths
                           "C3\t\t     0.005\t\t     0.006",
                           "     1.235\t\t     0.011\t\t" + z + "\t\ttuyen.dcf",
                           "C2\t\t" + z + "\t\t" + z,
                           "C3\t\t     0.005\t\t     0.006"};
    EXPECT_EQ(l.join('\n').toStdString(), want.join('\n').toStdString());
    // Many draws, one header; a draw without sections writes no stake lines.
    for (int k = 0; k < 10; ++k) {
        ProfileDrawing run;
        run.StartLengthSummary();
        run.WriteLengthSummary(QStringLiteral("x.dcf"));
    }
    const QStringList after = lines();
    EXPECT_EQ(after.count(lengthSummaryHeader()), 1);
    EXPECT_EQ(after.last(), "     0.000\t\t" + z + "\t\t" + z + "\t\tx.dcf");
    // Python's codecs read it as UTF-16 with its byte-order mark and two-TAB fields.
    const QStringList py = RunEzdxf(path, R"(
import sys, codecs
raw = open(sys.argv[1], 'rb').read()
print('bom', raw[:2] == codecs.BOM_UTF16_LE)
lines = raw.decode('utf-16').splitlines()
print('fields', len(lines[1].split('\t\t')))
print('header', lines[0])
)");
    EXPECT_EQ(py.join('|').toStdString(), ("bom True|fields 4|header " + lengthSummaryHeader()).toStdString());
}

TEST(LengthSummary, AFailedSaveIsReported)
{
    Guard g;
    QTemporaryDir dir;
    // The summary's folder is a file: nothing can be written there.
    QFile f(dir.filePath("blocked"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    runHost().summaryFolder = dir.filePath("blocked");
    QStringList told;
    runHost().report = [&](const QString& t) { told.append(t); };
    TSTDTN().CheckBox5 = true;
    ProfileDrawing run;
    run.StartLengthSummary();
    run.WriteLengthSummary(QStringLiteral("a.dcf"));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().startsWith(QStringLiteral("Không ghi được tệp tin: "))) << told.last().toStdString();
    EXPECT_FALSE(EnsureLengthSummaryFile());
}

// ---- whole runs with every piece on, read back by ezdxf

namespace {

// Five stakes 20 m apart with a left curve at the third; sections of three
// points a side with road edges, a house and a divergent centre note.
void detailedRoute(profile::ProfileDocument& d, const QString& folder)
{
    d.FileNameDCF = QDir(folder).filePath("route.dcf");
    for (int i = 1; i <= 5; ++i)
        profile_test::typeStake(d, i, QStringLiteral("C%1").arg(i), QString::number(20.0 * (i - 1), 'f', 3), "10",
                                i == 3 ? QStringList{"150", "300"} : QStringList{});
    for (int i = 1; i <= 5; ++i) {
        profile::TTDTN& t = d.ListTDTN[size_t(i)];
        t.CheckTN = true;
        t.divergent().HPk = 10.2;
        t.dst = {0, 3, 4, 5}, t.dht = {0, 10.2, 9.8, 11.5}, t.Cdt = {"", "MD", "nha", ""};
        t.dsp = {0, 3, 4, 6}, t.dhp = {0, 10.1, 10.6, 9.4}, t.Cdp = {"", "Tim PK", "MD", ""};
    }
    d.ColV = 0;
}

const char* kStats = R"(
import sys, ezdxf
from collections import Counter
doc = ezdxf.readfile(sys.argv[1])
print('errors', len(doc.audit().errors))
msp = doc.modelspace()
if 'HIDDEN2' in doc.linetypes:
    print('hidden2', [t.value for t in doc.linetypes.get('HIDDEN2').pattern_tags.tags if t.code == 49])
c = Counter((e.dxftype(), e.dxf.layer) for e in msp)
for k in sorted(c): print('count', k[0], k[1], c[k])
print('inserts', ' '.join(sorted(set(i.dxf.name for i in msp.query('INSERT')))))
)";

int countOf(const QStringList& r, const QString& type, const QString& layer)
{
    const QString key = QStringLiteral("count %1 %2 ").arg(type, layer);
    for (const QString& l : r)
        if (l.startsWith(key))
            return l.mid(key.size()).toInt();
    return 0;
}

} // namespace

TEST(SectionDetails, EveryPieceDrawnAndReadByEzdxf)
{
    // Free layout, sheets, and sheets whose columns are narrower than the sections.
    for (int mode : {0, 1, 2}) {
        const bool sheets = mode > 0;
        Guard g;
        QTemporaryDir dir;
        profile::ProfileDocument d;
        detailedRoute(d, dir.path());
        if (mode == 2)
            DrawingParameters().columnSpacing = 100;
        DrawingSettings& ts = TSTDTN();
        ts.CheckBox13 = ts.CheckBox14 = ts.CheckBox3 = ts.CheckBoxCLCD = ts.CheckBoxTDCTN = true;
        ts.CBoxTimPC = ts.CBoxChenTimPC = true;
        ts.CheckBox16 = true;
        ts.KCGN = 5;
        ts.ComboBox2 = QStringLiteral("DauTNV2.dwg");
        runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
        runHost().framed = sheets;
        DrawingParameters().frameHeight = 280;
        CadDocument doc;
        runHost().drawing = &doc;
        ProfileDrawing run;
        run.DrawCrossSections(d);
        const QString out = dir.filePath("sections.dxf");
        QString error;
        ASSERT_TRUE(platform::cad::writeDxfFile(out, doc, {}, &error)) << error.toStdString();
        const QStringList r = RunEzdxf(out, kStats);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r[0], "errors 0") << r.join('\n').toStdString();
        EXPECT_TRUE(r.contains("inserts DauTNV2")) << r.join('\n').toStdString();
        EXPECT_TRUE(r.contains("hidden2 [2.0, -1.5]")) << r.join('\n').toStdString();
        const int pieces = mode == 1 ? 1 : 2;   // sheet sections narrower than a column stay whole
        // Split at 5 m: the first piece up to the point 3 m right, the second from the point 3 m left.
        EXPECT_EQ(countOf(r, "TEXT", "TN_Elev"), pieces == 1 ? 5 * 7 : 5 * 10) << mode;
        EXPECT_GT(countOf(r, "LINE", "TN_1"), 0);
        EXPECT_EQ(countOf(r, "LWPOLYLINE", "TN_Th_Nhien"), 5 * pieces);
        EXPECT_EQ(countOf(r, "LINE", "TN_Duonghep"), pieces == 1 ? 0 : 5 * 4);
        EXPECT_EQ(countOf(r, "LWPOLYLINE", "TN_Ghepnoi"), pieces == 1 ? 0 : 5 * 4);
        EXPECT_EQ(countOf(r, "ARC", "TN_Dcong"), 5 * pieces);   // every stake lies in the curve
        EXPECT_GT(countOf(r, "LWPOLYLINE", "TN_Matduong"), 0);
        EXPECT_EQ(countOf(r, "INSERT", "TN_Note"), 5);
        EXPECT_EQ(countOf(r, "TEXT", "TN_Thuocdau"), countOf(r, "TEXT", "TN_Thuoccuoi"));
        // Centre marks: the centre, the divergent centre, and the second piece's centre.
        EXPECT_EQ(countOf(r, "LWPOLYLINE", "TN_2"), 5 * (2 + pieces - 1));
    }
}

TEST(SectionDetails, TallSheetSectionsGetDatumSteps)
{
    // Frames of 100 mm, band table 24 mm, 1:100: the right side rises 14 m
    // (140 mm), so it is drawn in steps of its own datum.
    const auto stake = [] {
        profile::TTDTN t;
        t.drawing().Id = 6, t.drawing().Itim = 2;
        t.drawing().ds = {0, -2, 0, 2, 4, 6, 8};
        t.drawing().h = {0, 10, 10, 12, 16, 20, 24};
        t.drawing().c = QStringList{"", "", "", "", "", "", ""};
        t.drawing().Htim = 10, t.drawing().Hmax = 24, t.drawing().Hmin = 10, t.drawing().Dh = 14;
        return t;
    };
    profile::TTDTN t = stake();
    ComputeSheetSectionDatum(t, 100, 100, 24, false, 0);
    EXPECT_EQ(t.drawing().Mss, 10);
    EXPECT_EQ(t.drawing().Dh, 164);
    EXPECT_EQ(t.drawing().Tsst, 1);
    ASSERT_EQ(t.drawing().Tssp, 3);
    // Point 5 (20 m) would stand 124 mm high: a step from point 4 at 16 m;
    // then point 6 at 104 mm: a step from point 5, up to the whole metres
    // between it and the top.
    EXPECT_EQ(t.drawing().IdssP, (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(t.drawing().MssP, (std::vector<double>{0, 10, 16, 20}));
    EXPECT_DOUBLE_EQ(ShiftPointForDatumStep(t, 6, 240, 100).y, 140);
    // A fixed datum: exactly it, and no steps.
    profile::TTDTN f = stake();
    ComputeSheetSectionDatum(f, 100, 100, 24, true, 7);
    EXPECT_EQ(f.drawing().Mss, 7);
    EXPECT_EQ(f.drawing().Tssp, 1);

    // Drawn on a sheet: the ground breaks at each step, every piece within the frame.
    Guard g;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcf");
    profile_test::typeStake(d, 1, "C1", "0.000", "10");
    profile_test::typeStake(d, 2, "C2", "20.000", "10");
    for (int i = 1; i <= 2; ++i) {
        profile::TTDTN& s = d.ListTDTN[size_t(i)];
        s.CheckTN = true;
        s.dst = {0, 2}, s.dht = {0, 10}, s.Cdt = {"", ""};
        s.dsp = {0, 2, 2, 2, 2}, s.dhp = {0, 12, 16, 20, 24}, s.Cdp = {"", "", "", "", "MD"};
    }
    d.ColV = 0;
    TSTDTN().CheckBox3 = true;
    DrawingParameters().frameHeight = 100;
    DrawingParameters().scaleSectionV = 100;
    CadDocument doc;
    runHost().drawing = &doc;
    runHost().framed = true;
    ProfileDrawing run;
    run.DrawCrossSections(d);
    const int ground = doc.layerIndex("TN_Th_Nhien"), grid = doc.layerIndex("TN_1");
    int pieces = 0, breaks = 0;
    doc.forEachEntity([&](const Entity& e) {
        pieces += e.layer == ground && e.type == EntityType::Polyline;
        breaks += e.layer == grid && e.type == EntityType::Polyline;
    });
    // Per section: the left side and three right steps; two break marks.
    EXPECT_EQ(pieces, 2 * 4);
    EXPECT_EQ(breaks, 2 * 2);
    const QString out = dir.filePath("tall.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(out, doc, {}, nullptr));
    const QStringList r = RunEzdxf(out, kStats);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r[0], "errors 0");
}

TEST(SectionDetails, SplitSheetColumnsStartByThisRunsColumnWidth)
{
    // Half width 35 m at 1:200 in a 380 mm span: one section across, a
    // column 375 mm wide. Split sections start one width back, and the
    // first column lies two widths (and their gaps) on: 150 − 375 + 760.
    for (int run = 0; run < 2; ++run) {
        Guard g;
        QTemporaryDir dir;
        profile::ProfileDocument d;
        detailedRoute(d, dir.path());
        TSTDTN().CheckBox16 = true;
        TSTDTN().KCGN = 5;
        runHost().framed = true;
        DrawingParameters().columnSpacing = run == 0 ? 380 : 500;
        CadDocument doc;
        runHost().drawing = &doc;
        ProfileDrawing draw;
        draw.DrawCrossSections(d);
        const double cw = run == 0 ? 375 : 495;
        const int li = doc.layerIndex("TN_2");
        double x = -1;
        doc.forEachEntity([&](const Entity& e) {
            if (x < 0 && e.layer == li && e.type == EntityType::Polyline)
                x = e.v[0].x;
        });
        EXPECT_DOUBLE_EQ(x, 150 - cw + 2 * (cw + 5)) << run;
    }
}

TEST(SectionDetails, OneColumnSheetsEachWithItsFrame)
{
    // Frames 60 mm high hold one section each: five sheets one below the
    // other, each frame at its own sheet, 65 mm apart.
    Guard g;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    detailedRoute(d, dir.path());
    TSTDTN().CheckBox17 = true;
    runHost().framed = true;
    DrawingParameters().frameHeight = 60;
    CadDocument doc;
    runHost().drawing = &doc;
    ProfileDrawing run;
    run.DrawCrossSections(d);
    const int frame = doc.layerIndex("TN_Khung"), ground = doc.layerIndex("TN_2");
    std::vector<double> bottoms, lefts, starts;   // frames, and the centre marks
    doc.forEachEntity([&](const Entity& e) {
        if (e.layer == frame && e.type == EntityType::Polyline) {
            bottoms.push_back(e.v[0].y);
            lefts.push_back(e.v[0].x);
        }
        if (e.layer == ground && e.type == EntityType::Polyline)
            starts.push_back(e.v[0].x);
    });
    ASSERT_EQ(bottoms.size(), 5u);
    // The first sheet's datum line 5000 − 61 + 10, the frame from the band table's foot.
    for (size_t p = 0; p < 5; ++p) {
        EXPECT_DOUBLE_EQ(bottoms[p], 4949 - 24 - 65.0 * double(p)) << p;
        EXPECT_DOUBLE_EQ(lefts[p], lefts[0]);
        EXPECT_DOUBLE_EQ(starts[p], starts[0]);
    }
}

TEST(SectionDetails, ClippedSetFilesOfTheDocumentsKind)
{
    // "Ghi file chiều rộng vẽ": the width-clipped points beside the document.
    for (auto [kind, want] : {std::pair{"dcfx", QStringList{"route.dcfx", "route_C.dcfx"}},
                              {"ntd", QStringList{"route.ntd", "route_C.ntd"}},
                              {"dcf", QStringList{"route.dcf", "route_C.dcf", "route_C.dpf"}}}) {
        Guard g;
        QTemporaryDir dir;
        profile::ProfileDocument d;
        detailedRoute(d, dir.path());
        d.FileNameDCF = dir.filePath(QStringLiteral("route.") + kind);
        QFile own(d.FileNameDCF);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.close();
        runHost().writeClipped = true;
        runHost().saveProfileTable = [](profile::ProfileDocument&, const QString& file, int) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        };
        DrawingParameters().sectionWidth = 10;
        CadDocument doc;
        runHost().drawing = &doc;
        ProfileDrawing run;
        run.DrawCrossSections(d);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), want) << kind;
        // The sides end at the drawing width: 3 + 4 + 3 on the left.
        EXPECT_EQ(d.ListTDTN[1].drawing().dsct, (std::vector<double>{0, 3, 4, 3}));
        if (QLatin1String(kind) == QLatin1String("dcfx")) {
            QByteArray bytes;
            ASSERT_TRUE(platform::readFile(dir.filePath("route_C.dcfx"), &bytes));
            const QString text = platform::decodeText(bytes).text;
            EXPECT_TRUE(text.startsWith(sectionFileDcfxLines(d, 3, true).first())) << text.left(80).toStdString();
        }
    }
}
