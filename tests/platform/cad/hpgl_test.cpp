// HPGL plots: a drawing written at X scale 40 reads back where it was, and
// plots from other programs (relative moves, arcs, labels, PCL wrapping) read
// into lines, circles and texts.

#include "platform/cad/document.h"
#include "platform/cad/hpgl.h"
#include "tests/support/counted_heap.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace platform::cad;

namespace {

std::vector<const Entity*> entitiesOf(const CadDocument& doc, EntityType type)
{
    std::vector<const Entity*> out;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == type)
            out.push_back(&e);
    });
    return out;
}

} // namespace

TEST(Hpgl, DrawingRoundTripsAtScale40)
{
    CadDocument doc;
    doc.SetCurColor(3);
    doc.AddLine(500000.125, 1000000.5, 0, 500010.25, 1000020.75, 0);
    doc.SetCurColor(1);
    doc.AddCircle(500005, 1000005, 0, 2.5);
    doc.AddArc(500005, 1000005, 0, 4, 30, 90);
    doc.AddText2(QStringLiteral("Mốc 1"), 500001, 1000002, 0, 0, 2, 1, 30, 0);
    const int hidden = doc.AddLayer(QStringLiteral("tat"));
    doc.SetCurLayer(hidden);
    doc.AddLine(0, 0, 0, 1, 1, 0);
    doc.LayerPutVisible(hidden, false);

    const QByteArray plot = writeHpgl(doc);
    EXPECT_TRUE(plot.startsWith("IN;"));
    EXPECT_TRUE(plot.contains("PU20000005,40000020;PD20000410,40000830;"));
    EXPECT_TRUE(plot.contains("CI100;"));

    CadDocument back;
    QString error;
    ASSERT_TRUE(readHpgl(plot, back, &error)) << error.toStdString();
    const auto lines = entitiesOf(back, EntityType::Polyline);
    ASSERT_EQ(lines.size(), 1u);   // the line of the layer that is off is not plotted
    EXPECT_DOUBLE_EQ(lines[0]->v[0].x, 500000.125);
    EXPECT_DOUBLE_EQ(lines[0]->v[1].y, 1000020.75);
    EXPECT_EQ(lines[0]->color, 3);
    const auto arcs = entitiesOf(back, EntityType::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0]->shape().arcKind, ArcKind::Circle);
    EXPECT_NEAR(arcs[0]->shape().radius, 2.5, 1e-9);
    EXPECT_EQ(arcs[1]->shape().arcKind, ArcKind::Arc);
    EXPECT_NEAR(arcs[1]->shape().radius, 4, 1e-5);
    EXPECT_NEAR(arcs[1]->shape().startAngle, 30, 1e-4);
    EXPECT_NEAR(arcs[1]->shape().sweep, 90, 1e-9);
    const auto texts = entitiesOf(back, EntityType::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->shape().text, QStringLiteral("Mốc 1"));
    EXPECT_NEAR(texts[0]->shape().height, 2, 1e-9);
    EXPECT_NEAR(texts[0]->shape().rotation, 30, 1e-3);
    EXPECT_FALSE(back.modified());
}

TEST(Hpgl, ForeignPlotsAndDamage)
{
    // PCL around the plot, relative moves, a rectangle, a label with its own terminator.
    const QByteArray plot = "\x1b%-12345X\x1b" "E\x1b%0BIN;SP2;PA0,0;PD400,0,400,400;PR;PU 40 40;PD 40,0;"
                            "PA;PU800,800;ER400,200;DT*;LBCAO DO*;PU;SP0;\x1b%0A\x1b" "E";
    CadDocument doc;
    QString error;
    ASSERT_TRUE(readHpgl(plot, doc, &error)) << error.toStdString();
    const auto lines = entitiesOf(doc, EntityType::Polyline);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->v.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0]->v[2].y, 10);
    EXPECT_EQ(lines[0]->color, 2);
    EXPECT_DOUBLE_EQ(lines[1]->v[0].x, 11);   // 440 plotter units
    EXPECT_DOUBLE_EQ(lines[1]->v[1].x, 12);
    EXPECT_EQ(lines[2]->v.size(), 5u);        // the rectangle
    const auto texts = entitiesOf(doc, EntityType::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->shape().text, QStringLiteral("CAO DO"));

    // Not a plot at all: refused, and the drawing shown stays.
    EXPECT_FALSE(readHpgl("0\nSECTION\n2\nENTITIES\n0\nEOF\n", doc, &error, QStringLiteral("a.plt")));
    EXPECT_EQ(error, QStringLiteral("Tệp a.plt không phải là bản vẽ HPGL."));
    EXPECT_EQ(entitiesOf(doc, EntityType::Polyline).size(), 3u);

    // Cut short, huge and broken numbers: read as far as they make sense.
    ASSERT_TRUE(readHpgl("IN;PD1e400,5,--3,7,12345678901234567890123,2;AA0,0;LBno end", doc, &error));
    ASSERT_TRUE(readHpgl("IN;PU;PD;PD;CI0;AA1,1,nan;SI;DI;", doc, &error));
}

// A plot of one long stroke, and of many short ones, holds about the bytes of
// its file: the points of a stroke go once into its polyline.
TEST(Hpgl, ABigPlotHoldsASmallMultipleOfItsFile)
{
    constexpr int kPoints = 400000;
    QByteArray one = "IN;SP2;PU0,0;PD";
    QByteArray many = "IN;";
    for (int i = 0; i < kPoints; ++i) {
        const QByteArray xy = QByteArray::number(i % 40000) + ',' + QByteArray::number(i / 40000 * 100 + i % 7);
        one += xy + ',';
        if (i % 4 == 0)
            many += "SP" + QByteArray::number(1 + i % 3) + ";PU" + xy + ";PD";
        else
            many += xy + (i % 4 == 3 ? ";" : ",");
    }
    one += "0,0;PU;";
    for (const QByteArray* plot : {&one, &many}) {
        SCOPED_TRACE(plot == &one ? "one stroke" : "many strokes");
        CadDocument doc;
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        ASSERT_TRUE(readHpgl(*plot, doc));
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        EXPECT_LT(peak / double(plot->size()), 8.0) << peak / 1048576 << " MB of " << plot->size() << " bytes";
        size_t points = 0;
        doc.forEachEntity([&](const Entity& e) { points += e.v.size(); });
        EXPECT_EQ(points, plot == &one ? size_t(kPoints + 2) : size_t(kPoints));
    }
}
