/*
 * Checks that the plan line types and edited drawings written as DXF are valid for ezdxf, an
 * independent DXF library, and that files made by ezdxf are read correctly. Documents are saved to
 * a temporary folder, a Python script audits them, and its text output is compared line by line.
 * The tests need /usr/bin/python3 with ezdxf installed. Line types are also read back and saved a
 * second time, to show that nothing is lost on the way.
 */
#include "drawing/plan_linetypes.h"
#include "drawing/plan_symbols.h"
#include "drawing/point_editing.h"
#include "drawing/point_export.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

using namespace drawing;
using namespace platform::cad;

namespace {

// The audit's error count (first) and the line types as ezdxf reads them.
QStringList ezdxfLinetypes(const QString& dxf)
{
    using namespace std::chrono_literals;
    // The script gets the DXF path as its only argument and has 60 seconds to finish.
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("drawing/ezdxf_linetypes.py")), dxf},
                                        {}, 60s);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failure the
    // list may be empty, so callers check that before they use lines[0].
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The bar is part of the search text, so a name does not match a longer one that begins the same
// way. A missing name gives an empty string, which then fails the comparison.
QString lineOf(const QStringList& lines, const QString& name)
{
    for (const QString& l : lines)
        if (l.startsWith(name + QLatin1Char('|')))
            return l;
    return {};
}

} // namespace

TEST(PlanLinetypes, EzdxfReadsTheElevenLinetypesAsGiven)
{
    QTemporaryDir dir;
    CadDocument doc;
    // The result is the index of the layer made for the set, whose line type can then be looked
    // up.
    const int walls = AddPlanLinetypes(doc, PlanLinetypeSet::Walls);
    EXPECT_EQ(doc.LayerGetName(walls), "Tx");
    EXPECT_EQ(doc.GetLinetypeByID(doc.GetLayerByID(walls)->linetype)->name, "TX1");
    AddPlanLinetypes(doc, PlanLinetypeSet::Fences);
    const int slopes = AddPlanLinetypes(doc, PlanLinetypeSet::Slopes);
    EXPECT_EQ(doc.GetLayerByID(slopes)->color, 8);
    EXPECT_EQ(doc.GetLinetypeByID(doc.GetLayerByID(slopes)->linetype)->name, "TALUY1DAI1NGANDUOI");
    // The last set added also leaves its layer current.
    EXPECT_EQ(doc.curLayer(), slopes);
    doc.AddLine(0, 0, 0, 20, 0, 0);
    const QString file = dir.filePath(QStringLiteral("ltype.dxf"));
    ASSERT_TRUE(doc.FileSaveAs(file));
    const QStringList lines = ezdxfLinetypes(file);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "errors 0");
    // One line for the error count and eleven for the line types.
    EXPECT_EQ(lines.size(), 12);
    // Bars part name, description and pattern; commas part the pattern's elements. An element with
    // a shape adds shape number, font file, scale, rotation and x and y offset, so shape 84 here
    // has scale 0.2, rotation 0 and offset (-0.2, 0).
    EXPECT_EQ(lineOf(lines, QStringLiteral("TX1")),
              "TX1|Fenceline square----[]-----[]----[]-----[]----[]---|0.5,-0.2;shape 84;ltypeshp.shx;0.2;0;-0.2;0,-0.2,2");
    EXPECT_EQ(lineOf(lines, QStringLiteral("TR")),
              "TR|TR line ----X----X----X----X----X----X--|1,-0.1;text X;txt.shx;0.3;0;-0.15;-0.15,0.1");
    // Three shapes in one pattern, turned by 45, 90 and 315 degrees; the last element is a plain
    // gap.
    EXPECT_EQ(lineOf(lines, QStringLiteral("TONLANHDUOI")),
              "TONLANHDUOI|TONLANHDUOI -\\_/-\\_/-|5.5,-0.70711;shape 82;ltypeshp.shx;1;45;0;-0.70711,"
              "-1.20711;shape 82;ltypeshp.shx;0.5;90;0;-1.41421,-1.20711;shape 82;ltypeshp.shx;1;315;0;-0.70711,-0.73426");
    EXPECT_TRUE(lineOf(lines, QStringLiteral("TONLANHTREN")).endsWith(QLatin1String(",-0.75914")));
    EXPECT_EQ(lineOf(lines, QStringLiteral("TALUY1DAI4NGANTREN")).count(QLatin1String("shape 82")), 5);

    // read back and written again, the shapes stay
    CadDocument again;
    // Loads into a new document, so the checks below see only what the file holds.
    ASSERT_TRUE(again.FileOpen(file));
    const Linetype* tr = again.GetLinetypeByID(again.linetypeIndex(QStringLiteral("TR")));
    ASSERT_TRUE(tr);
    ASSERT_EQ(tr->shapes.size(), 1u);
    // Text and numbered shapes share one list; this flag tells them apart, and for text the value
    // holds the letters.
    EXPECT_TRUE(tr->shapes[0].text);
    EXPECT_EQ(tr->shapes[0].textValue, "X");
    const QString file2 = dir.filePath(QStringLiteral("ltype2.dxf"));
    ASSERT_TRUE(again.FileSaveAs(file2));
    const QStringList lines2 = ezdxfLinetypes(file2);
    ASSERT_FALSE(lines2.isEmpty());
    EXPECT_EQ(lines2[0], "errors 0");
    // Compared with the first export instead of a fixed text, so any drift between the two saves
    // shows up.
    EXPECT_EQ(lineOf(lines2, QStringLiteral("TX2")), lineOf(lines, QStringLiteral("TX2")));
    EXPECT_EQ(lineOf(lines2, QStringLiteral("TR")), lineOf(lines, QStringLiteral("TR")));
}

TEST(PlanLinetypes, EditedDrawingsPassTheAudit)
{
    QTemporaryDir dir;
    CadDocument doc;
    const QString support = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    // Five number texts, 10 to 11 in steps of 0.25, each at its own place; every later step must
    // report 5 changed.
    for (int i = 0; i < 5; ++i)
        doc.AddText(QString::number(10 + i * 0.25), i * 3, i * 2, 0, 2);
    TextPointOptions t;
    t.plan.supportFolder = support;
    t.plan.blockFile = PlanBlockFileOf(PointKind::Pointx);
    t.plan.layer = PlanLayerOf(PointKind::Pointx);
    ASSERT_EQ(ConvertTextsToPoints(doc, AllEntities(doc), PointKind::Pointx, t).changed, 5);
    PlanPointOptions o;
    o.supportFolder = support;
    o.blockFile = PlanBlockFileOf(PointKind::Point);
    // Works on the points the first conversion made, so it depends on that step having succeeded.
    ASSERT_EQ(ConvertPointKind(doc, AllEntities(doc), PointKind::Pointx, PointKind::Point, o).changed, 5);
    EXPECT_EQ(RaiseElevations(doc, ShiftFamily::Point, 1.5).changed, 5);
    doc.AddLine(0, 0, 0, 20, 0, 0);
    // Elements of a braced list are evaluated left to right, so lastEntityId() still names the
    // first line when the second is added. As ordinary function arguments the order would not be
    // fixed.
    DrawDoubleSlope(doc, {doc.lastEntityId(), doc.AddLine(0, 5, 0, 20, 5, 0)}, DoubleSlopeSettings{});
    const QString file = dir.filePath(QStringLiteral("edited.dxf"));
    ASSERT_TRUE(doc.FileSaveAs(file));
    const QStringList lines = ezdxfLinetypes(file);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "errors 0");
}

TEST(PlanLinetypes, ComplexLinetypesOfEzdxfAreRead)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ezdxf.dxf"));
    // The other direction: here the script writes the file and the document reads it.
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("drawing/ezdxf_complex_ltype.py")), file},
                                        {}, 60s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    CadDocument doc;
    QString error;
    ASSERT_TRUE(doc.FileOpen(file, &error)) << error.toStdString();
    const Linetype* tr = doc.GetLinetypeByID(doc.linetypeIndex(QStringLiteral("TR")));
    ASSERT_TRUE(tr);
    ASSERT_EQ(tr->dashes.size(), 3u);
    ASSERT_EQ(tr->shapes.size(), 1u);
    const LinetypeShape& x = tr->shapes[0];
    EXPECT_TRUE(x.text);
    EXPECT_EQ(x.textValue, "X");
    // Ties the text to one of the three dashes by its index; a wrong index would move the X to
    // another place in the pattern.
    EXPECT_EQ(x.element, 1);
    EXPECT_DOUBLE_EQ(x.scale, 0.3);
    EXPECT_DOUBLE_EQ(x.x, -0.15);
    EXPECT_DOUBLE_EQ(x.y, -0.15);
    EXPECT_FALSE(x.file.isEmpty());   // the style's font
    // written again, ezdxf finds the same element and no fault
    const QString again = dir.filePath(QStringLiteral("again.dxf"));
    ASSERT_TRUE(doc.FileSaveAs(again));
    const QStringList lines = ezdxfLinetypes(again);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "errors 0");
    // The text must still hang on the -0.1 gap after being read and written.
    EXPECT_TRUE(lineOf(lines, QStringLiteral("TR")).contains(QLatin1String("-0.1;text X;")));
}
