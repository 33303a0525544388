// The levelling network drawing: bent lines, arrow labels and point blocks,
// read back and audited by ezdxf.
#include "network/levelling/levelling_drawing.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"
#include "tests/support/counted_heap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace levelling;

namespace {

const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value. When
// the script fails, the failure is recorded and its output, if not valid JSON, becomes an empty
// object.
QJsonObject ezdxf(const QString& path)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("platform/cad/ezdxf_dump.py")), path}, {}, 60s);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

// A new point P between fixed A and B, 1000 m apart; P-A measured forward
// and back.
LevellingFigure figure()
{
    // New points come first in the lists, so with newCount 1 index 0 is P, and the fixed A and B
    // are 1 and 2. The observations refer to these indexes: {1, 0, ...} runs from A to P.
    LevellingFigure f;
    f.names = {QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("B")};
    f.newCount = 1;
    f.x = {2300000, 2300000, 2301000};
    f.y = {501000, 500000, 500000};
    f.placed = {true, true, true};
    f.observations = {{1, 0, -0.1234, 1.0}, {0, 1, 0.5, 1.0}, {1, 2, 0.125, 1.2}};
    return f;
}

TEST(LevellingDrawing, LabelsAndScaleFactor)
{
    // Differences get three decimals and an explicit plus sign, so the direction of the slope can
    // be read from the label.
    EXPECT_EQ(DifferenceLabel(-0.1234), QStringLiteral("dh = -0.123"));
    EXPECT_EQ(DifferenceLabel(0.5), QStringLiteral("dh = +0.500"));
    EXPECT_EQ(LengthLabel(1000 * 1.1 / 1000), QStringLiteral("S = 1.10 km"));
    // The factor grows with the scale's denominator: 500 x 0.0015 = 0.75 and 1000 x 0.0015 = 1.5.
    EXPECT_DOUBLE_EQ(LevellingBlockFactor(QStringLiteral("1/500")), 0.75);
    EXPECT_DOUBLE_EQ(LevellingBlockFactor(QStringLiteral("1/1000")), 1.5);
}

TEST(LevellingDrawing, ForwardAndBackBendApartAndEzdxfReadsTheBlocks)
{
    platform::cad::CadDocument doc;
    DrawLevellingFigure(doc, figure(), QStringLiteral("1/1000"), false, kSupport);
    // The middle vertices of the two lines between A and P lie on opposite
    // sides of the chord (north of it and south of it).
    std::vector<double> sides;
    // The figure's x is drawn as the drawing's y, so the chord A-P lies at y = 2300000. The offset
    // of the second vertex from it tells to which side the line bends.
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Polyline && e.v.size() == 4)
            sides.push_back(e.v[1].y - 2300000);
    });
    ASSERT_EQ(sides.size(), 3u);
    // Opposite signs give a negative product. The third value belongs to A-B, which runs north, so
    // its offset says nothing about a bend and is not compared.
    EXPECT_LT(sides[0] * sides[1], 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("luoi.dxf"));
    ASSERT_TRUE(platform::cad::writeDxfFile(path, doc));
    const QJsonObject d = ezdxf(path);
    EXPECT_TRUE(d.value(QStringLiteral("errors")).toArray().isEmpty())
        << QJsonDocument(d.value(QStringLiteral("errors")).toArray()).toJson().constData();
    EXPECT_TRUE(d.value(QStringLiteral("layers")).toObject().contains(QStringLiteral("Luoi")));
    QStringList dh, s, desc;
    for (const QJsonValue& v : d.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject e = v.toObject();
        // Labels and points are both block inserts. They are told apart by their attributes: DH
        // and S belong to line labels, DESC to points.
        if (e.value(QStringLiteral("type")).toString() != QStringLiteral("INSERT"))
            continue;
        const QJsonObject a = e.value(QStringLiteral("attribs")).toObject();
        if (a.contains(QStringLiteral("DH"))) {
            dh << a.value(QStringLiteral("DH")).toString();
            s << a.value(QStringLiteral("S")).toString();
        }
        if (a.contains(QStringLiteral("DESC")))
            desc << a.value(QStringLiteral("DESC")).toString();
    }
    // The labels must come in the order of the observations. The point names are sorted below, so
    // their order in the file doesn't matter.
    EXPECT_EQ(dh, (QStringList{QStringLiteral("dh = -0.123"), QStringLiteral("dh = +0.500"), QStringLiteral("dh = +0.125")}));
    // The length is the 1000 m between the points times 1.1, giving 1.10 km, and not the 1.0
    // stored with the observation.
    EXPECT_EQ(s.first(), QStringLiteral("S = 1.10 km"));
    desc.sort();
    EXPECT_EQ(desc, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}));
}

TEST(LevellingDrawing, PointsWithoutPositionAreLeftOutAndListed)
{
    LevellingFigure f = figure();
    QTemporaryDir dir;
    const QString xyh = dir.filePath(QStringLiteral("luoi.xyh"));
    QFile file(xyh);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lower-case "a" must still find point A, and P comes without a height, which is not
    // needed to place it. B is absent on purpose.
    file.write("a 2300000 500000 10\nP 2300000 501000\n");
    file.close();
    // figure() marks its three points as placed, so reading the file also has to withdraw the
    // position of B.
    const QStringList missing = ReadLevellingCoordinates(f, xyh);
    EXPECT_EQ(missing, QStringList{QStringLiteral("B")});
    EXPECT_FALSE(UnplacedPointsMessage(missing, xyh).isEmpty());
    platform::cad::CadDocument doc;
    DrawLevellingFigure(doc, f, QStringLiteral("1/1000"), true, kSupport);
    int lines = 0;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Polyline)
            ++lines;
    });
    // The two lines between A and P remain. A-B is dropped because one of its ends has no
    // position.
    EXPECT_EQ(lines, 2);
}

// One line of a million fields places the point its first three give, in
// little more than the file's text.
TEST(LevellingDrawing, ALongLineGivesItsFirstPoint)
{
    LevellingFigure f = figure();
    QTemporaryDir dir;
    const QString xyh = dir.filePath(QStringLiteral("luoi.xyh"));
    // 350000 repeats of three fields make 1050000 fields in some 2.1 MB. The second line places A,
    // which shows that reading goes on after the long one.
    const QByteArray bytes = "P 2300000 501000 " + QByteArray("Q 1 2 ").repeated(350000) + "\nA 2300100 500100\n";
    QFile file(xyh);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The peak is restarted after the test bytes have been built and written, so that they don't
    // count as memory used by the reader.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const QStringList missing = ReadLevellingCoordinates(f, xyh);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // Bounds the extra heap at eight times the file size, about 17 MB here. Keeping a separate
    // string for each of the million fields would go well beyond that.
    EXPECT_LT(peak / double(bytes.size()), 8.0) << peak / 1048576 << " MB";
    EXPECT_EQ(missing, QStringList{QStringLiteral("B")});
}

} // namespace
