// The network diagram: what it draws, read back and audited by ezdxf, and the
// scales the drawing options propose.
#include "network/plane/network_diagram.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace plane;
using plane_engine::NetworkFigure;

namespace {

// Runs the dump script on the file and returns its standard output as a JSON object. A run that
// fails or passes 60 seconds is recorded as a failure, but the function still returns, usually
// with an empty object, so the caller's own counts then fail too.
QJsonObject ezdxf(const QString& path)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("platform/cad/ezdxf_dump.py")), path}, {}, 60s);
    // EXPECT and not ASSERT: gtest's fatal checks return without a value and only compile in
    // functions returning void.
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

// Three new points around a fixed station, two fixed points; three angles at
// the station, a line given twice and once reversed.
NetworkFigure figure()
{
    NetworkFigure f;
    // Point numbers start at 1 and run through the new points first: 1 to 3 are P1 to P3, 4 and 5
    // are GPS1 and GPS2. The name and coordinate lists must keep that order and all have five
    // entries.
    f.newCount = 3;
    f.fixedCount = 2;
    f.names = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("GPS1"), QStringLiteral("GPS2")};
    f.x = {2300500, 2300400, 2300100, 2300000, 2300800};
    f.y = {500500, 500900, 500700, 500000, 500100};
    f.h = {10.5, 0, 12, 8, 9};
    // Seven pairs but only five different lines: {4, 5} and {5, 4} are one, {4, 1} and {1, 4}
    // another. The line counts in the audit test rest on this.
    f.directions = {{4, 5}, {4, 1}, {1, 4}, {1, 2}, {2, 3}, {3, 4}, {5, 4}};
    // The station is the middle number. All three angles stand at point 4, so their arcs need
    // different radii to stay apart.
    f.angles = {{5, 4, 1}, {1, 4, 3}, {5, 4, 3}};
    return f;
}

DiagramOptions options()
{
    DiagramOptions o;
    // At 1/5000 one millimetre on paper is 5 m on the ground, which is where the factor 5 in the
    // expected arc radii comes from.
    o.scale = 5000;
    o.spacing = 5;
    o.paperCode = 4;
    const QString support = QString(BRELKO_SOURCE_DIR) + "/resources/Support/";
    o.newBlockFile = support + QStringLiteral("dcc2.dwg");
    o.fixedBlockFile = support + QStringLiteral("gps1.dwg");
    o.factor = 1;
    o.projectName = QStringLiteral("KHU A");
    return o;
}

TEST(NetworkDiagram, DrawingPassesTheAuditWithItsLayersLinesAndArcs)
{
    platform::cad::CadDocument doc;
    QString error;
    ASSERT_TRUE(DrawNetworkDiagram(doc, figure(), options(), &error)) << error.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("luoi.dxf"));
    ASSERT_TRUE(platform::cad::writeDxfFile(path, doc));
    const QJsonObject d = ezdxf(path);
    EXPECT_TRUE(d.value(QStringLiteral("errors")).toArray().isEmpty()) << QJsonDocument(d.value(QStringLiteral("errors")).toArray()).toJson().constData();
    const QJsonObject layers = d.value(QStringLiteral("layers")).toObject();
    for (const char* l : {"khung", "text", "Canhgoc", "Canhdo", "DCC2", "GPS", "toado", "XYH", "Kh_goc"})
        EXPECT_TRUE(layers.contains(QLatin1String(l))) << l;
    int fixedLines = 0, lines = 0, controls = 0, descs = 0;
    std::vector<double> radii;
    for (const QJsonValue& v : d.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString layer = e.value(QStringLiteral("layer")).toString();
        const QString type = e.value(QStringLiteral("type")).toString();
        if (type == QStringLiteral("LINE") && layer == QStringLiteral("Canhgoc"))
            ++fixedLines;
        if (type == QStringLiteral("LINE") && layer == QStringLiteral("Canhdo"))
            ++lines;
        // The fourth number of an arc's "p" is its radius.
        if (type == QStringLiteral("ARC"))
            radii.push_back(e.value(QStringLiteral("p")).toArray().at(3).toDouble());
        // New points are told by an attribute tagged DCC2, fixed ones by a DESC value that begins
        // with GPS, as both fixed names do.
        if (type == QStringLiteral("INSERT")) {
            const QJsonObject a = e.value(QStringLiteral("attribs")).toObject();
            if (a.contains(QStringLiteral("DCC2")))
                ++controls;
            if (a.value(QStringLiteral("DESC")).toString().startsWith(QStringLiteral("GPS")))
                ++descs;
        }
    }
    EXPECT_EQ(fixedLines, 1);  // GPS1-GPS2, given twice
    EXPECT_EQ(lines, 4);       // GPS1-P1 (twice), P1-P2, P2-P3, P3-GPS1
    EXPECT_EQ(controls, 3);
    EXPECT_EQ(descs, 2);
    // Fatal, because the loop below indexes three radii.
    ASSERT_EQ(radii.size(), 3u);
    // 2.25, 2.5 and 2.75 mm on paper at 1/5000; the file keeps millimetres.
    const double expected[] = {2.25 * 5, 2.5 * 5, 2.75 * 5};
    // The radii are compared in file order: 11.25, 12.5 and 13.75. The arcs must therefore be
    // written in the order of the angles, each 0.25 mm on paper wider than the one before.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(radii[k], expected[k], 1e-3) << k;
    // The same radii taken from the document in memory, where no rounding by the file comes in, so
    // the tolerance is a thousand times tighter.
    std::vector<double> drawn;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Arc)
            drawn.push_back(e.shape().radius);
    });
    ASSERT_EQ(drawn.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(drawn[k], expected[k], 1e-6) << k;
}

TEST(NetworkDiagram, RefusesWhatCannotBeDrawn)
{
    platform::cad::CadDocument doc;
    QString error;
    // Each case starts from good options and spoils one thing, so a refusal can only come from
    // that.
    DiagramOptions o = options();
    NetworkFigure empty;
    EXPECT_FALSE(DrawNetworkDiagram(doc, empty, o, &error));
    EXPECT_EQ(error, QStringLiteral("Không có điểm nào để vẽ lưới"));
    o.scale = 0;
    EXPECT_FALSE(DrawNetworkDiagram(doc, figure(), o, &error));
    o = options();
    o.spacing = -1;
    EXPECT_FALSE(DrawNetworkDiagram(doc, figure(), o, &error));
    o = options();
    o.paperCode = 6;
    o.customLength = 0;
    EXPECT_FALSE(DrawNetworkDiagram(doc, figure(), o, &error));
    // All the refusals shared one document. It must still be empty: the input is checked before
    // anything is drawn.
    EXPECT_EQ(doc.CountEntities(), 0);
}

TEST(NetworkDiagram, ProposedScales)
{
    // A diagonal that fits the A3 long side at 1/9000 is proposed at 1/10000.
    NetworkFigure f;
    f.newCount = 2;
    f.names = {QStringLiteral("A"), QStringLiteral("B")};
    // Both y are 0, so the diagonal is the x difference: 3330 m, which is 370 mm at 1/9000.
    f.x = {0, 370 * 9.0};
    f.y = {0, 0};
    f.h = {0, 0};
    EXPECT_EQ(ProposeDrawingScale(f, 4, 0), 10000);
    // 3700 m fills the 370 mm exactly at 1/10000. The limit itself still fits and does not move on
    // to the next scale.
    f.x[1] = 370 * 10.0;
    EXPECT_EQ(ProposeDrawingScale(f, 4, 0), 10000);
    EXPECT_EQ(PaperScaleText(0, 10000, QString()), QStringLiteral("1/5000"));
    EXPECT_EQ(PaperScaleText(3, 10000, QString()), QStringLiteral("1/10000"));
    // A custom length of 0 gives no scale, so the text is empty.
    EXPECT_EQ(PaperScaleText(5, 10000, QStringLiteral("0")), QString());
    // Both results agree with 10000 x 420 / length: 4200 for a length of 1000, 5000 for 840.
    EXPECT_EQ(CustomLengthScaleText(10000, QStringLiteral("1000")), QStringLiteral("1/4200"));
    EXPECT_EQ(CustomLengthScaleText(10000, QStringLiteral("840")), QStringLiteral("1/5000"));
    // The texts begin with a space, and the comparison is exact.
    const struct {
        double s;
        const char* factor;
    } factors[] = {{25000, " 1"}, {50000, " 0.75"}, {1000000, " 0.1"}, {2000000, " 0.05"}};
    for (const auto& c : factors)
        EXPECT_EQ(InsertBlockFactorText(c.s), QLatin1String(c.factor));
    EXPECT_EQ(ScaleOfText(QStringLiteral("1/2500"), 10000), 2500);
    // The second argument is the fallback for text with no number after the slash.
    EXPECT_EQ(ScaleOfText(QStringLiteral("1/abc"), 10000), 10000);
    EXPECT_EQ(SpacingOfText(QStringLiteral("0")), 5);
}

TEST(NetworkDiagram, OneUndoTakesTheDiagramAwayAndRedoDrawsItTheSame)
{
    // a drawing that held something before: the diagram erases it and
    // draws over it in one undo step
    platform::cad::CadDocument doc;
    doc.AddLine(0, 0, 0, 100, 100, 0);
    doc.AddText(QStringLiteral("cũ"), 5, 5, 0, 2.5);
    QTemporaryDir dir;
    // Writes the document as it stands now and returns the file's bytes. Comparing these covers
    // the whole drawing, tables included, and needs a writer that gives the same bytes for the
    // same document.
    const auto bytes = [&](const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(platform::cad::writeDxfFile(path, doc));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    QString error;
    ASSERT_TRUE(DrawNetworkDiagram(doc, figure(), options(), &error)) << error.toStdString();
    const QByteArray drawn = bytes("drawn.dxf");
    const int count = doc.CountEntities();
    // Makes sure the comparisons below are about a real diagram and not a nearly empty drawing.
    ASSERT_GT(count, 50);

    ASSERT_TRUE(doc.Undo());
    // the earlier entities stand again, the diagram's are gone (its layers
    // and text styles stay: tables are not undone)
    ASSERT_EQ(doc.CountEntities(), 2);
    ASSERT_NE(doc.entity(1), nullptr);
    ASSERT_NE(doc.entity(2), nullptr);
    EXPECT_EQ(doc.entity(2)->shape().text, QStringLiteral("cũ"));
    // Kept for the last check. A file written before the first drawing would not do, since the
    // layers added by the diagram remain.
    const QByteArray undone = bytes("undone.dxf");
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.CountEntities(), count);
    EXPECT_EQ(bytes("redone.dxf"), drawn);

    // drawn again at another scale, then undone: the first diagram stands as it was
    DiagramOptions other = options();
    other.scale = 2000;
    ASSERT_TRUE(DrawNetworkDiagram(doc, figure(), other, &error)) << error.toStdString();
    // Without this the next comparison would prove little: the new scale must really change the
    // file.
    EXPECT_NE(bytes("again.dxf"), drawn);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(bytes("undone_again.dxf"), drawn);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(bytes("undone_both.dxf"), undone);
}

TEST(NetworkDiagram, CoordinatesTooFarOutForTheGridStepDrawOneGridLineAndNotThousands)
{
    // at 1e19 m adding the 250 m grid step changes nothing: the grid used to
    // stand still there and draw 100,000 lines and labels on one place
    NetworkFigure far = figure();
    // Doubles near 1e19 are 2048 apart, so adding 250 gives the same number back. The five x
    // values, at most 800 m apart, all round to one value.
    for (double& x : far.x)
        x += 1e19;
    for (double& y : far.y)
        y += 1e19;
    QString error;
    platform::cad::CadDocument near, doc;
    ASSERT_TRUE(DrawNetworkDiagram(near, figure(), options(), &error)) << error.toStdString();
    // The result is not checked: refusing and drawing little are both accepted. Only the number of
    // entities matters, measured against the same figure at ordinary coordinates.
    DrawNetworkDiagram(doc, far, options(), &error);
    EXPECT_LT(doc.CountEntities(), near.CountEntities()) << error.toStdString();
}

} // namespace
