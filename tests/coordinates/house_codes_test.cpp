#include "coordinates/house_codes.h"

#include "../platform/cad/cad_test_util.h"
#include "drawing/point_blocks.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace coordinates;
using platform::cad::CadDocument;

namespace {

struct Pt {
    QString code;
    double X, Y, H = 0; // north, east, height
};

CodedPoints points(const std::vector<Pt>& list)
{
    CodedPoints p;
    p.code.push_back(QString());
    p.X.push_back(0), p.Y.push_back(0), p.H.push_back(0);
    for (const Pt& q : list) {
        p.code.push_back(q.code);
        p.X.push_back(q.X), p.Y.push_back(q.Y), p.H.push_back(q.H);
    }
    return p;
}

// The drawing's lines as ezdxf reads them: (x1, y1, x2, y2) in drawing terms
// (x east, y north), each with its ends in a fixed order.
struct Drawn {
    std::vector<std::array<double, 4>> lines;
    QStringList texts, layers;
};

Drawn drawn(CadDocument& doc)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("plan.dxf"));
    EXPECT_TRUE(doc.FileSaveAs(out));
    const QJsonObject d = cadtest::ezdxfDump(out);
    EXPECT_FALSE(d.isEmpty());
    EXPECT_TRUE(d["errors"].toArray().isEmpty());
    Drawn r;
    for (const auto& v : d["entities"].toArray()) {
        const QJsonObject e = v.toObject();
        const QJsonArray p = e["p"].toArray();
        r.layers << e["layer"].toString();
        if (e["type"] == QLatin1String("LINE")) {
            std::array<double, 4> l{p[0].toDouble(), p[1].toDouble(), p[3].toDouble(), p[4].toDouble()};
            if (std::make_pair(l[2], l[3]) < std::make_pair(l[0], l[1]))
                l = {l[2], l[3], l[0], l[1]};
            r.lines.push_back(l);
        } else if (e["type"] == QLatin1String("TEXT")) {
            r.texts << e["text"].toString();
        }
    }
    return r;
}

bool hasLine(const Drawn& d, double x1, double y1, double x2, double y2)
{
    std::array<double, 4> l{x1, y1, x2, y2};
    if (std::make_pair(l[2], l[3]) < std::make_pair(l[0], l[1]))
        l = {l[2], l[3], l[0], l[1]};
    return std::any_of(d.lines.begin(), d.lines.end(), [&](const auto& m) {
        for (int k = 0; k < 4; ++k)
            if (std::fabs(m[k] - l[k]) > 1e-6)
                return false;
        return true;
    });
}

int housesOf(CadDocument& doc, const std::vector<Pt>& list)
{
    doc.FileNew();
    const CodedPoints p = points(list);
    int n = 0;
    for (int i = 1; i <= p.count(); ++i)
        n += DrawHouseFromCorners(doc, p, i) ? 1 : 0;
    return n;
}

} // namespace

TEST(HouseCodes, ThreeCornersMakeAHouseAtTheirRightAngle)
{
    CadDocument doc;
    // Right angle at N2; corner 4 is N1 + N3 - N2.
    ASSERT_EQ(housesOf(doc, {{"N1", 10, 0}, {"N2", 0, 0}, {"N3", 0, 6}}), 1);
    Drawn d = drawn(doc);
    EXPECT_EQ(d.lines.size(), 9u); // outline and the tiled roof's five lines
    EXPECT_TRUE(hasLine(d, 6, 0, 6, 10));
    EXPECT_TRUE(hasLine(d, 0, 10, 6, 10));
    // The ridge runs along the longer side, a quarter of it from the centre.
    EXPECT_TRUE(hasLine(d, 3, 2.5, 3, 7.5));

    // The right angle at the first point: the corner-1 house, corner 4 = B2 + B3 - B1.
    ASSERT_EQ(housesOf(doc, {{"b1", 0, 0}, {"b2", 0, 8}, {"b3", 5, 0}}), 1);
    d = drawn(doc);
    EXPECT_EQ(d.lines.size(), 7u);
    EXPECT_TRUE(hasLine(d, 8, 0, 8, 5));
    EXPECT_TRUE(hasLine(d, 0, 5, 8, 5));

    // Temporary houses get their diagonals; other kinds a label.
    ASSERT_EQ(housesOf(doc, {{"T1", 0, 0}, {"T2", 0, 8}, {"T3", 5, 8}}), 1);
    d = drawn(doc);
    EXPECT_EQ(d.lines.size(), 6u);
    EXPECT_TRUE(hasLine(d, 0, 0, 8, 5));
    ASSERT_EQ(housesOf(doc, {{"KT1", 0, 0}, {"KT2", 0, 8}, {"KT3", 5, 8}}), 1);
    d = drawn(doc);
    EXPECT_EQ(d.texts, QStringList{"KT"});

    // An equilateral triangle has no corner nearest a right angle.
    EXPECT_EQ(housesOf(doc, {{"N1", 0, 0}, {"N2", 0, 10}, {"N3", 8.660254037844386, 5}}), 0);
}

TEST(HouseCodes, TwoCornersTakeTheirSideAndDepth)
{
    CadDocument doc;
    // B1 → B2 runs north; "P" puts the house on its right (east), "T" on its left.
    ASSERT_EQ(housesOf(doc, {{"B1", 0, 0}, {"B2P8", 10, 0}, {"C5", 20, 0}}), 1);
    Drawn d = drawn(doc);
    EXPECT_EQ(d.lines.size(), 7u);
    EXPECT_TRUE(hasLine(d, 8, 0, 8, 10));
    EXPECT_TRUE(hasLine(d, 0, 0, 8, 0));
    ASSERT_EQ(housesOf(doc, {{"B1", 0, 0}, {"B2T8", 10, 0}}), 1); // the last two points of the list
    EXPECT_TRUE(hasLine(drawn(doc), -8, 0, -8, 10));
    EXPECT_EQ(housesOf(doc, {{"B1", 0, 0}, {"B2X8", 10, 0}}), 0);
    ASSERT_EQ(housesOf(doc, {{"B1", 0, 0}, {"B2P5m", 10, 0}}), 1);
    EXPECT_TRUE(hasLine(drawn(doc), 5, 0, 5, 10));
}

TEST(HouseCodes, ChainsRunFromTheirStartToTheirEnd)
{
    CadDocument doc;
    const std::vector<Pt> chain = {{"A", 0, 0}, {"B", 0, 1}, {"MSB", 0, 2}, {"", 0, 3}, {"x", 0, 4}, {"MSE", 0, 5}, {"", 0, 6}};
    doc.FileNew();
    EXPECT_EQ(JoinPointsByDescCode(doc, points(chain), 7), 3);
    Drawn d = drawn(doc);
    EXPECT_TRUE(hasLine(d, 2, 0, 3, 0));
    EXPECT_TRUE(hasLine(d, 4, 0, 5, 0));
    EXPECT_TRUE(std::all_of(d.layers.begin(), d.layers.end(), [](const QString& l) { return l == QLatin1String("MD"); }));
    std::vector<Pt> closed = chain;
    closed[5].code = "msw";
    doc.FileNew();
    EXPECT_EQ(JoinPointsByDescCode(doc, points(closed), 7), 4);
    EXPECT_TRUE(hasLine(drawn(doc), 2, 0, 5, 0));
    // A closing code with no chain started draws nothing; a start on the last point neither.
    doc.FileNew();
    EXPECT_EQ(JoinPointsByDescCode(doc, points({{"P", 0, 0}, {"QSW", 0, 1}, {"RSB", 0, 2}}), 3), 0);
    // A second start begins a new chain without closing the first.
    doc.FileNew();
    EXPECT_EQ(JoinPointsByDescCode(doc, points({{"SB", 0, 0}, {"", 0, 1}, {"SB", 0, 2}, {"", 0, 3}, {"SW", 0, 4}}), 5), 5);
    EXPECT_TRUE(hasLine(drawn(doc), 2, 0, 4, 0));
}

TEST(HouseCodes, CommandsCollectThePointBlocksOfTheDrawing)
{
    CadDocument doc;
    doc.FileNew();
    ASSERT_GE(doc.AddBlockFile(QString(BRELKO_SOURCE_DIR) + "/resources/Support/POINT.dxf"), 0);
    const Pt pts[] = {{"N1", 1010, 2000, 5}, {"N2", 1000, 2000, 5}, {"N3", 1000, 2006, 5}};
    for (int k = 0; k < 3; ++k)
        drawing::InsertSurveyPointBlock(doc, QStringLiteral("POINT"), pts[k].X, pts[k].Y, pts[k].H, 1, 0,
                                        QString::number(k + 1), pts[k].code, 2);
    const CodedPoints p = CollectPointBlockCodes(doc);
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.code[2], "N2");
    EXPECT_DOUBLE_EQ(p.X[1], 1010);
    EXPECT_DOUBLE_EQ(p.Y[3], 2006);
    EXPECT_EQ(NoiNha(doc), 1);
    const Drawn d = drawn(doc);
    EXPECT_TRUE(hasLine(d, 2006, 1000, 2006, 1010));
    EXPECT_EQ(d.layers.count(QStringLiteral("Nha")), 9);
    EXPECT_EQ(NoiDuong(doc), 0);
}
