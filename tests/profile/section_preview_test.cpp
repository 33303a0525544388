// The cross-section preview drawn into a drawing document: the points of the
// height and measured rows on both sides, the start of each side at the
// centre, the base block and its layers, and the drawing as ezdxf reads it.
#include "profile_fixture.h"

#include "profile/editor/section_preview.h"

#include "platform/cad/cad_test_util.h"
#include "platform/cad/document.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

const QString kViewBlock = QString(BRELKO_SOURCE_DIR) + "/resources/Support/ViewTN.dwg";

struct Segment {
    QString layer;
    double x1, y1, x2, y2;
};

// Keeps line entities only, in the order in which the document visits them, and passes over block
// references. The tests index the result by position, so it has to follow the drawing order.
std::vector<Segment> linesOf(const CadDocument& doc)
{
    std::vector<Segment> out;
    doc.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Line)
            out.push_back({doc.LayerGetName(e.layer), e.v[0].x, e.v[0].y, e.v[1].x, e.v[1].y});
    });
    return out;
}

// The points reached, in order: each row draws its ground line, then the
// line down from its point.
std::vector<std::pair<double, double>> pointsOf(const std::vector<Segment>& lines)
{
    std::vector<std::pair<double, double>> p;
    for (size_t i = 1; i < lines.size(); i += 2)
        p.emplace_back(lines[i].x1, lines[i].y1);
    return p;
}

// Stake 1 "K1" at height 10 with the rows given shown in the grids of the
// entry and layout set in `d`.
void stakeWithRows(ProfileDocument& d, const QList<QStringList>& left, const QList<QStringList>& right)
{
    ShowTN(d);
    typeStake(d, 1, "K1", "0", "10");
    // RadioGSLTN picks the grids: 1 for measured rows, any other value for height rows. It is read
    // here, so a test that needs height rows has to set it before calling.
    const bool measured = d.settings.RadioGSLTN == 1;
    typeRows(d, 1, true, measured, left);
    typeRows(d, 1, false, measured, right);
    ShowStake(d, 1);
}

// Draws left before right with one preview object. The expected lists rely on that order, and an
// instrument height kept from the left rows reaches the right ones.
void drawBoth(TSectionPreview& p, CadDocument& doc, ProfileDocument& d)
{
    const bool measured = d.settings.RadioGSLTN == 1;
    p.VeTNViewAll(&doc, d, d.sideGrid(true, measured), 1);
    p.VeTNViewAll(&doc, d, d.sideGrid(false, measured), 1);
}

} // namespace

// The centre is at (50, 55) and both axes are drawn at two units to one. The first left row, 2
// away at 9.90, lands at x = 50 - 2 * 2 = 46 and y = 55 + 2 * (9.90 - 10) = 54.8; the second, 5
// away at 9.70, at 40 and 54.4. The right side mirrors x.
TEST(SectionPreview, HeightRowsGoLeftAndRightOfTheCentreWithLinesDownToTheBase)
{
    struct Case {
        const char* what;
        int kind;
        QStringList distances;
    };
    // Cumulative 2, 5 are the individual 2, 3.
    for (const Case& c : {Case{"individual", 0, {"2", "3"}}, Case{"cumulative", 1, {"2", "5"}}}) {
        SCOPED_TRACE(c.what);
        ProfileDocument d;
        d.settings.RadioGSLTN = 0;
        // 0 reads the distances as individual and 1 as cumulative; both cases have to give the
        // same eight lines.
        d.settings.sComboBox2 = c.kind;
        ShowTNDC(d, d.TNTGrid);
        ShowTNDC(d, d.TNPGrid);
        const QList<QStringList> rows{{c.distances[0], "9.90"}, {c.distances[1], "9.70"}};
        stakeWithRows(d, rows, rows);
        CadDocument doc;
        TSectionPreview p;
        drawBoth(p, doc, d);
        const std::vector<Segment> lines = linesOf(doc);
        ASSERT_EQ(lines.size(), 8u);
        const double expected[][4] = {{50, 55, 46, 54.8}, {46, 54.8, 46, 10}, {46, 54.8, 40, 54.4}, {40, 54.4, 40, 10},
                                      {50, 55, 54, 54.8}, {54, 54.8, 54, 10}, {54, 54.8, 60, 54.4}, {60, 54.4, 60, 10}};
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(lines[i].x1, expected[i][0], 1e-9);
            EXPECT_NEAR(lines[i].y1, expected[i][1], 1e-9);
            EXPECT_NEAR(lines[i].x2, expected[i][2], 1e-9);
            EXPECT_NEAR(lines[i].y2, expected[i][3], 1e-9);
        }
    }
}

TEST(SectionPreview, MeasuredRowsFollowTheComputedHeightsInEveryLayout)
{
    // Each layout's rows, with a code-2 reference point and a code-1 row; the
    // preview must reach the points the height computation writes.
    struct Case {
        int Ik;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {0, {{"2", "-0.1", "", ""}, {"3", "-0.2", "", "2"}, {"4", "0.3", "", "1"}, {"1", "0.1", "", ""}}},
        {1, {{"2", "-0.1", "", ""}, {"5", "-0.3", "", "2"}, {"3", "0.2", "", ""}, {"1", "0.1", "", "1"}}},
        {2, {{"2", "1500", "8830", "1.45", "", ""}, {"6", "1700", "9000", "", "", "2"}, {"4", "1400", "9115", "1450", "", ""}}},
        {3, {{"2", "1500", "1450", "", ""}, {"3", "1600", "", "", "2"}, {"2", "1300", "", "", "1"}}},
        {4, {{"2", "-0.1", "", ""}, {"5", "-0.2", "", "2"}, {"9", "0.3", "", ""}}},
        {5, {{"2", "-0.1", "1.2", "1.45", "", ""}, {"5", "-0.3", "", "", "", "2"}, {"8", "0.2", "1300", "1500", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ik);
        ProfileDocument d;
        d.settings.sComboBox1 = c.Ik;
        stakeWithRows(d, c.rows, c.rows);
        CadDocument doc;
        TSectionPreview p;
        drawBoth(p, doc, d);
        const auto points = pointsOf(linesOf(doc));
        ASSERT_EQ(points.size(), 2 * size_t(c.rows.size()));

        // Runs after the preview has drawn, so the preview must have worked from the typed grids
        // and not from the rows stored by this call.
        Tinhdocaotracngang(d, c.Ik);
        for (bool left : {true, false}) {
            const StoredRows& heights = left ? d.ListTDTN[1].LIT : d.ListTDTN[1].LIP;
            double along = 0;
            for (int r = 1; r <= c.rows.size(); ++r) {
                SCOPED_TRACE(r);
                along += NumberOf(heights[size_t(r)][1]);
                // Points come left side first, so the right rows follow all the left ones: with
                // four rows a side, right row 1 is points[4].
                const auto [px, py] = points[size_t((left ? 0 : c.rows.size()) + r - 1)];
                // The stored text has two decimals, an error of up to 0.005 that the scale doubles
                // to 0.01. Distances are summed, so the x error can grow with each row; a height
                // is read by itself and keeps a fixed tolerance.
                EXPECT_NEAR(px, left ? 50 - 2 * along : 50 + 2 * along, 0.011 * r);
                EXPECT_NEAR(py, 55 + 2 * (NumberOf(heights[size_t(r)][2]) - 10), 0.011);
            }
        }
    }
}

TEST(SectionPreview, CumulativeHeightDifferencesAreFromTheCentreHeight)
{
    ProfileDocument d;
    d.settings.sComboBox1 = 1;
    // Layout 1 counts both columns from the centre. The second row is 5 away and 0.3 down, so x =
    // 50 - 2 * 5 = 40 and y = 55 - 2 * 0.3 = 54.4; adding the differences up would give 54.2.
    stakeWithRows(d, {{"2", "-0.1", "", ""}, {"5", "-0.3", "", ""}}, {});
    CadDocument doc;
    TSectionPreview p;
    p.VeTNViewAll(&doc, d, d.TNTCGrid, 1);
    const auto points = pointsOf(linesOf(doc));
    ASSERT_EQ(points.size(), 2u);
    // Heights 9.90 and 9.70, not 0.4 below the centre.
    EXPECT_NEAR(points[0].first, 46, 1e-9);
    EXPECT_NEAR(points[0].second, 54.8, 1e-9);
    EXPECT_NEAR(points[1].first, 40, 1e-9);
    EXPECT_NEAR(points[1].second, 54.4, 1e-9);
}

TEST(SectionPreview, EachSideStartsAtTheCentreEvenAfterEmptyRows)
{
    ProfileDocument d;
    d.settings.RadioGSLTN = 0;
    ShowTNDC(d, d.TNTGrid);
    ShowTNDC(d, d.TNPGrid);
    // The right side's first row is empty; a cell that is no number counts as 0.
    stakeWithRows(d, {{"2", "9.90"}, {"3", "9.70"}}, {{"", ""}, {"4", "10.50"}, {"1", "x"}});
    CadDocument doc;
    TSectionPreview p;
    drawBoth(p, doc, d);
    const std::vector<Segment> lines = linesOf(doc);
    // Two left rows and two of the three right rows draw a pair each; the empty row draws nothing.
    // The right side's first ground line, lines[4], must leave from the centre and not from the
    // last left point at (40, 54.4).
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NEAR(lines[4].x1, 50, 1e-9);
    EXPECT_NEAR(lines[4].y1, 55, 1e-9);
    EXPECT_NEAR(lines[4].x2, 58, 1e-9);
    EXPECT_NEAR(lines[4].y2, 56, 1e-9);
    EXPECT_NEAR(lines[6].x2, 60, 1e-9);
    // The distance of this row still counts, 4 + 1 = 5 and so x = 60, while its height reads as 0
    // and y falls to 35.
    EXPECT_NEAR(lines[6].y2, 55 + 2 * (0 - 10), 1e-9);
}

TEST(SectionPreview, InstrumentHeightIsCarriedFromRowToRowAndDrawingToDrawing)
{
    ProfileDocument d;
    d.settings.sComboBox1 = 2;
    stakeWithRows(d, {{"2", "1000", "", "1.45", "", ""}, {"4", "1000", "", "", "", ""}}, {{"3", "1200", "", "", "", ""}});
    CadDocument doc;
    TSectionPreview p;
    drawBoth(p, doc, d);
    // 1.45 typed in metres is held as 1450 millimetres. The later rows leave that cell blank and
    // must use the held value; the blank angle cells count as a level sight.
    EXPECT_DOUBLE_EQ(p.Cmm, 1450);
    const auto points = pointsOf(linesOf(doc));
    ASSERT_EQ(points.size(), 3u);
    // Height 10 + 1.45 - 1.0 on both left rows, 10 + 1.45 - 1.2 on the right.
    EXPECT_NEAR(points[0].second, 55 + 2 * 0.45, 1e-9);
    EXPECT_NEAR(points[1].second, 55 + 2 * 0.45, 1e-9);
    EXPECT_NEAR(points[2].second, 55 + 2 * 0.25, 1e-9);
    // The next drawing still knows it.
    CadDocument again;
    p.VeTNViewAll(&again, d, d.TNPCGrid, 1);
    EXPECT_NEAR(pointsOf(linesOf(again))[0].second, 55 + 2 * 0.25, 1e-9);
}

TEST(SectionPreview, WithoutADrawingNothingIsDrawnAndTheStateStays)
{
    ProfileDocument d;
    d.settings.sComboBox1 = 2;
    stakeWithRows(d, {{"2", "1000", "", "1.45", "", ""}}, {});
    TSectionPreview p;
    p.VeTNViewAll(nullptr, d, d.TNTCGrid, 1);
    // The row does hold an instrument height, so a Cmm still at 0 shows that nothing was taken
    // from it.
    EXPECT_EQ(p.Cmm, 0);
    EXPECT_EQ(p.XX, 0);
}

TEST(SectionPreview, WithoutTheBaseDrawingTheSegmentsAreStillDrawn)
{
    ProfileDocument d;
    d.settings.RadioGSLTN = 0;
    ShowTNDC(d, d.TNTGrid);
    stakeWithRows(d, {{"2", "9.90"}}, {});
    CadDocument doc;
    EXPECT_FALSE(InsertPreviewBlock(doc, QString(BRELKO_SOURCE_DIR) + "/no/such/ViewTN.dwg"));
    // A failed insert must not leave the TN layer behind. The lines then fall back to layer 0,
    // which a drawing always has.
    EXPECT_EQ(doc.layerIndex(QStringLiteral("TN")), -1);
    TSectionPreview p;
    p.VeTNViewAll(&doc, d, d.TNTGrid, 1);
    const std::vector<Segment> lines = linesOf(doc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].layer, doc.LayerGetName(0));
    EXPECT_EQ(lines[1].layer, doc.LayerGetName(0));
}

TEST(SectionPreview, DrawingWithTheBaseBlockReadsBackInEzdxf)
{
    ProfileDocument d;
    d.settings.RadioGSLTN = 0;
    ShowTNDC(d, d.TNTGrid);
    ShowTNDC(d, d.TNPGrid);
    stakeWithRows(d, {{"2", "9.90"}, {"3", "9.70"}}, {{"2", "9.90"}});
    CadDocument doc;
    ASSERT_TRUE(InsertPreviewBlock(doc, kViewBlock));
    for (const auto& [name, color] : {std::pair{"Tim", 1}, {"TN", 3}, {"C", 8}, {"D", 9}}) {
        const int i = doc.layerIndex(QString::fromLatin1(name));
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(doc.GetLayerByID(i)->color, color) << name;
    }
    EXPECT_EQ(doc.LayerGetName(doc.curLayer()), QStringLiteral("Tim"));
    TSectionPreview p;
    drawBoth(p, doc, d);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.dxf"));
    QString error;
    ASSERT_TRUE(doc.FileSaveAs(path, &error)) << error.toStdString();
    const QJsonObject j = cadtest::ezdxfDump(path);
    EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0);
    EXPECT_EQ(j[QStringLiteral("layers")][QStringLiteral("TN")][QStringLiteral("color")].toInt(), 3);
    EXPECT_GT(j[QStringLiteral("blocks")][QStringLiteral("ViewTN")][QStringLiteral("count")].toInt(), 0);
    QList<QList<double>> ground;
    int inserts = 0;
    for (const QJsonValue& v : j[QStringLiteral("entities")].toArray()) {
        const QJsonObject e = v.toObject();
        const QJsonArray pt = e[QStringLiteral("p")].toArray();
        if (e[QStringLiteral("type")] == QLatin1String("INSERT")) {
            ++inserts;
            EXPECT_EQ(e[QStringLiteral("block")].toString(), QStringLiteral("ViewTN"));
            EXPECT_EQ(e[QStringLiteral("layer")].toString(), QStringLiteral("Tim"));
            // The block sits at the centre's x and at y = 10, the level where the lines down from
            // the points end.
            EXPECT_NEAR(pt[0].toDouble(), 50, 1e-9);
            EXPECT_NEAR(pt[1].toDouble(), 10, 1e-9);
        } else if (e[QStringLiteral("layer")] == QLatin1String("TN")) {
            // The dump lists a line's points flat with three coordinates each, so 3 and 4 are the
            // x and y of its end.
            ground.append({pt[3].toDouble(), pt[4].toDouble()});
        }
    }
    EXPECT_EQ(inserts, 1);
    // Only the ground lines lie on TN. The lines down are on another layer, so three rows give
    // three entries here and not six.
    const QList<QList<double>> expected{{46, 54.8}, {40, 54.4}, {54, 54.8}};
    ASSERT_EQ(ground.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(ground[i][0], expected[i][0], 1e-9);
        EXPECT_NEAR(ground[i][1], expected[i][1], 1e-9);
    }
}
