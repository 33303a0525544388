// Drawings go out as they came in: every entity kind ezdxf makes, in every
// version it writes, read by us and written as R12, R2000 and R2007, passes
// ezdxf's audit and holds what it held (ezdxf_compare.py); GDAL counts the
// same per layer; what R12 has no place for stands in or is named in the
// save's note; a value no DXF can carry refuses the save and names the entity.

#include "cad_test_util.h"

#include "platform/cad/dxf.h"
#include "platform/cad/dxf_curves.h"
#include "platform/cad/dxf_mtext.h"
#include "platform/core/file_io.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace platform::cad;
using namespace std::chrono_literals;

namespace {

// The names go to ezdxf_make_all.py as they are and into the temporary file names. "R12" is also
// compared as text in the tests, so its spelling there has to match.
const char* const kSourceVersions[] = {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"};
// Runs parallel to kTargetNames: the same index t picks the version to write and the name used for
// it. The loops over both count to a literal 3, so a new target means changing both arrays and
// those loops.
const DxfVersion kTargets[] = {DxfVersion::R12, DxfVersion::R2000, DxfVersion::R2007};
const char* const kTargetNames[] = {"R12", "R2000", "R2007"};

QString fixture(const char* name) { return testing_support::fixture(QStringLiteral("platform/cad/") + QLatin1String(name)); }

// True when the script ended by itself within 120 seconds with exit code 0. Its error output goes
// to the test log otherwise, as the callers' assertion names no more than the version.
bool makeAll(const QString& path, const char* version)
{
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {fixture("ezdxf_make_all.py"), path, QLatin1String(version)}, {}, 120s);
    if (!r.finished || r.exitCode != 0)
        qWarning("ezdxf: %s", r.standardError.constData());
    return r.finished && r.exitCode == 0;
}

// ezdxf_compare.py over (source, ours) pairs, one answer a pair.
QJsonArray compare(const QStringList& pairs)
{
    // The pairs go flat on one command line (source, ours, source, ours), so one Python start
    // serves them all and the 600 seconds are shared by all of them.
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{fixture("ezdxf_compare.py")} + pairs,
                                        {}, 600s);
    if (!r.finished || r.exitCode != 0) {
        qWarning("ezdxf: %s", r.standardError.constData());
        // An empty array stands for failure, and so does output that is no JSON array. Callers
        // must compare the number of answers with the number of pairs, or a failed run would look
        // like one without errors.
        return {};
    }
    return QJsonDocument::fromJson(r.standardOutput).array();
}

// A value that is no array prints as [], so a missing key is harmless in a failure message.
QString dump(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

} // namespace

// Seven source versions times three targets give 21 pairs, all written first and then judged in
// one run of the comparison script.
TEST(DxfLossless, EveryKindInEveryVersionPassesTheAuditAndKeepsWhatItHeld)
{
    QTemporaryDir dir;
    QStringList pairs;
    QStringList notes;
    for (const char* version : kSourceVersions) {
        const QString source = dir.filePath(QStringLiteral("src-%1.dxf").arg(QLatin1String(version)));
        ASSERT_TRUE(makeAll(source, version)) << version;
        CadDocument d;
        QString error;
        ASSERT_TRUE(readDxfFile(source, d, &error)) << version << ": " << error.toStdString();
        // One read serves all three writes, so a write that altered the document would show up in
        // the targets after it.
        for (int t = 0; t < 3; ++t) {
            const QString ours = dir.filePath(QStringLiteral("ours-%1-%2.dxf").arg(QLatin1String(version), QLatin1String(kTargetNames[t])));
            QString note;
            ASSERT_TRUE(writeDxfFile(ours, d, {kTargets[t]}, &error, &note)) << error.toStdString();
            // pairs grows by two and notes by one for each write, so answer i belongs to
            // pairs[2i], pairs[2i + 1] and notes[i]. Skipping either append would shift every
            // later check onto the wrong file.
            pairs << source << ours;
            notes << note;
            // A note is allowed in one case alone: a source later than R12 written as R12. An R12
            // drawing written as R12 has nothing to leave out, so there too the note must be
            // empty.
            if (kTargets[t] != DxfVersion::R12 || std::string_view(version) == "R12") {
                EXPECT_TRUE(note.isEmpty()) << version << " as " << kTargetNames[t] << ": " << note.toStdString();
            }
        }
    }
    const QJsonArray answers = compare(pairs);
    // Stops here on a mismatch: with no answers the loop below would check nothing, and with too
    // many it would index past the end of pairs and notes.
    ASSERT_EQ(answers.size(), pairs.size() / 2);
    for (int i = 0; i < answers.size(); ++i) {
        const QJsonObject a = answers[i].toObject();
        SCOPED_TRACE((pairs[2 * i + 1]).toStdString());
        EXPECT_EQ(a[QStringLiteral("errors")].toArray().size(), 0) << dump(a[QStringLiteral("errors")]).toStdString();
        EXPECT_EQ(a[QStringLiteral("differences")].toArray().size(), 0) << dump(a[QStringLiteral("differences")]).toStdString();
        // what R12 leaves out, the note names, kind by kind
        const QJsonObject left = a[QStringLiteral("left_out")].toObject();
        // left_out maps a kind to how many were left out; a count of 3 under some kind must appear
        // in the note as that kind followed by "(3)".
        for (auto it = left.begin(); it != left.end(); ++it)
            EXPECT_TRUE(notes[i].contains(QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value().toInt())))
                << it.key().toStdString() << " in " << notes[i].toStdString();
    }
}

TEST(DxfLossless, GdalCountsTheSameFeaturesPerLayerInOurWrites)
{
    QTemporaryDir dir;
    for (const char* version : {"R12", "R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const QString source = dir.filePath(QStringLiteral("src-%1.dxf").arg(QLatin1String(version)));
        ASSERT_TRUE(makeAll(source, version));
        CadDocument d;
        QString error;
        ASSERT_TRUE(readDxfFile(source, d, &error)) << error.toStdString();
        // Counted once from ezdxf's own file, before we write anything, and then used as the
        // yardstick for every target of this source.
        const auto theirs = cadtest::ogrLayerCounts(source);
        for (int t = 0; t < 3; ++t) {
            // R12 holds the later kinds as their stand-ins: counted for an R12 source only
            if (kTargets[t] == DxfVersion::R12 && std::string_view(version) != "R12")
                continue;
            SCOPED_TRACE(kTargetNames[t]);
            const QString ours = dir.filePath(QStringLiteral("ours-%1-%2.dxf").arg(QLatin1String(version), QLatin1String(kTargetNames[t])));
            ASSERT_TRUE(writeDxfFile(ours, d, {kTargets[t]}, &error)) << error.toStdString();
            EXPECT_EQ(cadtest::ogrLayerCounts(ours), theirs);
        }
    }
}

TEST(DxfLossless, ACoordinateThatIsNoNumberRefusesTheSaveAndNamesTheEntity)
{
    // NaN is listed beside the infinities because it fails every ordered comparison, so a plain
    // range check can catch the infinities and still let it through.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("giu.dxf"));
    // A drawing already stands at the target path, so the test can see that a refused save leaves
    // it untouched.
    ASSERT_TRUE(platform::writeFileAtomically(path, QByteArray("old drawing")));
    for (double x : bad) {
        for (DxfVersion v : kTargets) {
            CadDocument d;
            d.SetCurLayer(d.AddLayer(QStringLiteral("Tim đường")));
            // A sound entity comes first, so the circle is number 2 in the message: the number
            // counts through the drawing, not within a kind.
            d.AddLine(0, 0, 0, 1, 1, 0);
            d.AddCircle(5, 5, 0, x);
            QString error;
            EXPECT_TRUE(writeDxf(d, {v}, &error).isEmpty());
            EXPECT_TRUE(error.contains(QStringLiteral("CIRCLE số 2"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("Tim đường"))) << error.toStdString();
            // Emptied so that the text checked below can only come from writeDxfFile, not be left
            // over from writeDxf.
            error.clear();
            EXPECT_FALSE(writeDxfFile(path, d, {v}, &error));
            EXPECT_FALSE(error.isEmpty());
            QByteArray kept;
            ASSERT_TRUE(platform::readFile(path, &kept));
            EXPECT_EQ(kept, QByteArray("old drawing"));
        }
    }
    // a file that spells infinity is read, and then not written as 0
    const QByteArray src = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\ninf\n 20\n0\n 11\n1\n 21\n1\n"
                           "  0\nSPLINE\n  8\n0\n 71\n1\n 10\n0\n 20\nnan\n 10\n1\n 20\n1\n  0\nENDSEC\n  0\nEOF\n";
    CadDocument d;
    ASSERT_TRUE(readDxf(src, d));
    QString error;
    EXPECT_TRUE(writeDxf(d, {DxfVersion::R2000}, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("LINE số 1"))) << error.toStdString();
    // Erasing the line does not renumber the rest: the spline is still number 2. With the line
    // gone, the refusal must come from the NaN in the spline's control point.
    d.EntityErase(1);
    EXPECT_TRUE(writeDxf(d, {DxfVersion::R2000}, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("SPLINE số 2"))) << error.toStdString();
}

TEST(DxfLossless, ColoursOutsideTheIndexAreNotWritten)
{
    const QByteArray src = "  0\nSECTION\n  2\nENTITIES\n"
                           "  0\nLINE\n  8\n0\n 62\n70000\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                           "  0\nLINE\n  8\n0\n 62\n-3\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                           "  0\nLINE\n  8\n0\n 62\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nENDSEC\n  0\nEOF\n";
    // The three lines carry colours 70000, -3 and 0: above the index, negative, and a valid value
    // that must not be mistaken for a missing one.
    CadDocument d;
    ASSERT_TRUE(readDxf(src, d));
    for (DxfVersion v : kTargets) {
        const QByteArray out = writeDxf(d, {v});
        EXPECT_FALSE(out.contains("70000"));
        CadDocument back;
        ASSERT_TRUE(readDxf(out, back));
        EXPECT_EQ(back.entity(1)->color, 256);   // by layer
        // -3 loses its sign and keeps its value, unlike 70000, which falls back to 256.
        EXPECT_EQ(back.entity(2)->color, 3);
        EXPECT_EQ(back.entity(3)->color, 0);     // by block
    }
}

TEST(DxfLossless, MtextWordsWithoutFormatCodes)
{
    struct Case { const char* mtext; QStringList lines; };
    const Case cases[] = {
        {"{\\C1;màu đỏ}", {QStringLiteral("màu đỏ")}},
        {"\\fArial|b1|i0;đậm\\Pdòng hai", {QStringLiteral("đậm"), QStringLiteral("dòng hai")}},
        {"a\\\\b \\{c\\} d\\~e", {QStringLiteral("a\\b {c} d e")}},
        {"\\H2.5x;cao \\W0.8;hẹp \\Q15;nghiêng \\T1.2;\\A1;giữa", {QStringLiteral("cao hẹp nghiêng giữa")}},
        {"m\\S2^;, \\S1/2; và \\S3#4;", {QStringLiteral("m2, 1/2 và 3/4")}},
        {"\\Lgạch\\l \\Otrên\\o \\Kxóa\\k", {QStringLiteral("gạch trên xóa")}},
        {"\\pxi-3,l3;• mục", {QStringLiteral("• mục")}},
        {"dòng\\Pdòng\\P", {QStringLiteral("dòng"), QStringLiteral("dòng"), QString()}},
        {"không đóng \\C1", {QStringLiteral("không đóng ")}},
        {"", {QString()}},
    };
    // The edge cases: a closing \P leaves an empty last line, an unfinished \C1 swallows the rest
    // of the text without failing, and empty text is one empty line, not none. In a stack both /
    // and # become a slash, while 2^ with nothing after it is just 2.
    for (const Case& c : cases)
        EXPECT_EQ(dxf_detail::mtextLines(QString::fromUtf8(c.mtext)), c.lines) << c.mtext;

    // written to R12 as texts of those words, one a line
    CadDocument d;
    // One MTEXT with a single \P has two lines, hence two entities after the R12 round trip. The
    // colour and height codes inside the braces must not reach the words.
    d.AddMText(QStringLiteral("{\\C1;màu đỏ}\\Pdòng {\\H3;hai}"), 10, 20, 0, 2.5);
    CadDocument back;
    ASSERT_TRUE(readDxf(writeDxf(d, {DxfVersion::R12}), back));
    ASSERT_EQ(back.CountEntities(), 2);
    EXPECT_EQ(back.entity(1)->shape().text, QStringLiteral("màu đỏ"));
    EXPECT_EQ(back.entity(2)->shape().text, QStringLiteral("dòng hai"));
    EXPECT_DOUBLE_EQ(back.entity(1)->v[1].y, 20);
    // The second line must lie lower than the first, or the paragraph would read in the wrong
    // order.
    EXPECT_LT(back.entity(2)->v[1].y, 20);
}

TEST(DxfLossless, SplinePointsFollowTheirDefinition)
{
    using dxf_detail::bsplinePoints;
    // a clamped cubic starts and ends on its end control points
    const std::vector<Point3> c4{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}};
    // A sound definition has control points + degree + 1 knots: here 4 + 3 + 1 = 8. The empty last
    // list means no weights.
    auto pts = bsplinePoints(3, c4, {0, 0, 0, 0, 1, 1, 1, 1}, {});
    // One non-empty knot span (0 to 1) cut into 16 steps, plus the starting point, gives 17.
    ASSERT_EQ(pts.size(), 17u);
    EXPECT_EQ(pts.front(), c4.front());
    EXPECT_NEAR(pts.back().x, 4, 1e-15);
    EXPECT_NEAR(pts.back().z, 2, 1e-15);
    // degree 1 is the polygon itself
    pts = bsplinePoints(1, c4, {0, 0, 1, 2, 3, 3}, {}, 2);
    // The last argument sets the steps per span: three spans (0-1, 1-2, 2-3) of 2 steps plus the
    // start make 7 points, so pts[1] is halfway from (0, 0) to (1, 2).
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_NEAR(pts[1].x, 0.5, 1e-15);
    EXPECT_NEAR(pts[1].y, 1, 1e-15);
    // a rational quadratic is a quarter of the unit circle
    pts = bsplinePoints(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 0, 1, 1, 1}, {1, std::sqrt(0.5), 1});
    // The middle weight makes it a circle. Halfway, x is (0.25 + 0.5 * 0.7071) / (0.25 + 0.5 *
    // 0.7071 + 0.25) = 0.7071 and y is the same, at distance 1; with equal weights it would be a
    // parabola, off the circle.
    for (const Point3& p : pts) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-14);
    // unsound definitions give nothing, never a crash
    EXPECT_TRUE(bsplinePoints(3, c4, {0, 1}, {}).empty());
    // Five knots are the right count for degree 0 and four points, so it is the degree itself that
    // is refused.
    EXPECT_TRUE(bsplinePoints(0, c4, {0, 0, 1, 1, 2}, {}).empty());
    // The count is right, but the last knot steps back from 1 to 0.5; knots may repeat, not
    // decrease.
    EXPECT_TRUE(bsplinePoints(3, c4, {0, 0, 0, 0, 1, 1, 1, 0.5}, {}).empty());
    // All knots equal leave no span to walk along.
    EXPECT_TRUE(bsplinePoints(3, c4, {0, 0, 0, 0, 0, 0, 0, 0}, {}).empty());
    // A weight of zero is refused even though its neighbours are positive.
    EXPECT_TRUE(bsplinePoints(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 0, 1, 1, 1}, {1, 0, 1}).empty());
}

TEST(DxfLossless, RaysAndConstructionLinesInR12AreLinesAcrossTheExtents)
{
    Box box;
    box.add(0, 0);
    box.add(100, 50);
    Point3 a, b;
    // The flag says whether the line starts at its point (a ray) or runs both ways. This ray keeps
    // its start and ends at the box's right side, x = 100.
    ASSERT_TRUE(dxf_detail::clipLine({10, 10, 0}, {1, 0, 0}, true, box, &a, &b));
    EXPECT_EQ(a, (Point3{10, 10, 0}));
    EXPECT_EQ(b, (Point3{100, 10, 0}));
    // Both ways, so it begins at the left side, x = 0, and not at the given point. The direction's
    // length of 2 does not matter.
    ASSERT_TRUE(dxf_detail::clipLine({10, 10, 0}, {2, 0, 0}, false, box, &a, &b));
    EXPECT_EQ(a, (Point3{0, 10, 0}));
    // The start lies 50 left of the box. Going up at 45 degrees it reaches the top, y = 50, after
    // 50 steps across, at x = 0.
    ASSERT_TRUE(dxf_detail::clipLine({-50, 0, 0}, {1, 1, 0}, true, box, &a, &b));   // the box takes the start in
    EXPECT_EQ(a, (Point3{-50, 0, 0}));
    EXPECT_NEAR(b.x, 0, 1e-12);
    EXPECT_NEAR(b.y, 50, 1e-12);
    // A zero direction gives no line, and the call says so by returning false.
    EXPECT_FALSE(dxf_detail::clipLine({10, 10, 0}, {0, 0, 0}, true, box, &a, &b));
    ASSERT_TRUE(dxf_detail::clipLine({10, 10, 0}, {0, 0, 1}, false, box, &a, &b));  // along z: the box's size
    EXPECT_TRUE(std::isfinite(a.z) && std::isfinite(b.z));
}

TEST(DxfLossless, GroupsBetweenSectionsAreReadOverNotRefused)
{
    // a writer that closes its header early, as some sample drawings have it
    const QByteArray src = "999\nwriter\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                           "  9\n$DIMASZ\n 40\n3.0\n  0\nSECTION\n  2\nENTITIES\n"
                           "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nENDSEC\n  0\nEOF\n";
    CadDocument d;
    QString error;
    // Two things are read over here: the 999 comment ahead of the first section and the $DIMASZ
    // groups after the header's ENDSEC. The line after them must still arrive.
    ASSERT_TRUE(readDxf(src, d, &error)) << error.toStdString();
    EXPECT_EQ(d.CountEntities(), 1);
    // before any section it is still no drawing
    EXPECT_FALSE(readDxf("  9\n$ACADVER\n  1\nAC1015\n", d, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DxfLossless, HostileSeedsReadAndWriteWithoutHarm)
{
    // each seed of the fuzzing corpus for the kinds kept or stood in for: read,
    // written in every version (or refused with the reason), and what is
    // written passes the audit
    const QDir corpus(QString(BRELKO_SOURCE_DIR) + "/tests/fuzz/corpus/dxf");
    QTemporaryDir dir;
    QStringList pairs;
    for (const QString& name : corpus.entryList({QStringLiteral("seed-*.dxf")})) {
        SCOPED_TRACE(name.toStdString());
        CadDocument d;
        QString error;
        ASSERT_TRUE(readDxfFile(corpus.filePath(name), d, &error)) << error.toStdString();
        EXPECT_GT(d.CountEntities(), 0);
        for (int t = 0; t < 3; ++t) {
            // Seed name and target together keep the names apart, as all the files must still
            // exist when the single comparison runs after the loop.
            const QString out = dir.filePath(name + QLatin1Char('.') + QLatin1String(kTargetNames[t]) + QStringLiteral(".dxf"));
            // Each written file is paired with itself, since the audit's errors are what counts
            // here, not differences from the seed. A refusal passes only if its reason names an
            // IMAGE.
            if (writeDxfFile(out, d, {kTargets[t]}, &error))
                pairs << out << out;
            else
                EXPECT_TRUE(error.contains(QStringLiteral("IMAGE số"))) << error.toStdString();
        }
    }
    // Needed before the count check: if no seed were found or every save refused, zero answers
    // would equal zero pairs and the test would pass without checking anything.
    ASSERT_FALSE(pairs.isEmpty());
    const QJsonArray answers = compare(pairs);
    ASSERT_EQ(answers.size(), pairs.size() / 2);
    for (int i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i].toObject()[QStringLiteral("errors")].toArray().size(), 0)
            << pairs[2 * i].toStdString() << dump(answers[i].toObject()[QStringLiteral("errors")]).toStdString();
}
