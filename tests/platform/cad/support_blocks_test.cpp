/*
 * Loads block files into a drawing, inserts the blocks with attribute values and writes the
 * drawing out, with ezdxf as the independent reader of the result. A block is handled by the index
 * that loading returns, negative on failure, and its attribute definitions serve as the template
 * from which each insert takes its values. The last test builds its own block file to see that
 * text styles, held as indexes into a drawing's own table, still point to the right font after the
 * move.
 */
#include "cad_test_util.h"

#include "platform/cad/dxf.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::cad;

namespace {
QString support(const QString& name) { return QString(BRELKO_SOURCE_DIR) + "/resources/Support/" + name; }
}

TEST(SupportBlocks, EachBlockLoadsWithItsAttributeTags)
{
    struct Case { const char* file; QStringList tags; };
    const Case cases[] = {
        {"Point.dwg", {QStringLiteral("POINT"), QStringLiteral("ELEV"), QStringLiteral("DESC")}},
        {"POINTX.dxf", {QStringLiteral("POINT"), QStringLiteral("ELT"), QStringLiteral("ELP"), QStringLiteral("DESC")}},
        {"pointx1.dwg", {QStringLiteral("POINT"), QStringLiteral("ELT"), QStringLiteral("ELP"), QStringLiteral("DESC")}},
        {"DCC2.dwg", {QStringLiteral("DCC2"), QStringLiteral("ELEV")}},
        {"GPS.dwg", {QStringLiteral("GPS"), QStringLiteral("ELEV")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CadDocument d;
        QString error;
        const int b = d.AddBlockFile(support(QString::fromLatin1(c.file)), &error);
        // Later calls use b as an index, so a failed load must stop the test here.
        ASSERT_GE(b, 0) << error.toStdString();
        // the block bears the file's base name as the caller wrote it
        EXPECT_EQ(d.BlockGetName(b), QString::fromLatin1(c.file).section(QLatin1Char('.'), 0, 0));
        EXPECT_EQ(d.AddBlockFile(support(QString::fromLatin1(c.file))), b);  // again: the same block
        QStringList tags;
        for (const AttribDef& a : d.GetBlockByID(b)->attribs) tags << a.tag;
        // The lists are compared in order, so the definitions must keep their sequence from the
        // file as well as their tags.
        EXPECT_EQ(tags, c.tags);
        EXPECT_FALSE(d.GetBlockByID(b)->entities.empty());
        // and ezdxf finds nothing to fix in the file
        const QJsonObject j = cadtest::ezdxfDump(support(QString::fromLatin1(c.file).section(QLatin1Char('.'), 0, 0).toUpper() + QStringLiteral(".dxf")));
        // ezdxf reads DXF, so a DWG is checked through the DXF with the upper-case base name:
        // Point.dwg leads to POINT.dxf.
        EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0);
    }
}

TEST(SupportBlocks, PointInsertsCarryTheValuesWrittenAndSurviveEzdxf)
{
    CadDocument d;
    const int b = d.AddBlockFile(support(QStringLiteral("Point.dwg")));
    ASSERT_GE(b, 0);
    const struct { const char* name; double x, y, h; } pts[] = {{"M1", 1000.123, 2000.456, 12.5}, {"M2", 1010, 2000, 13.25}, {"GPS-3", 1020, 2005, 9}};
    for (const auto& p : pts) {
        // The values are written into the block's definitions, and the insert that follows takes
        // them as they stand. They must therefore be put before each AddInsBlock, and the next
        // round does not alter inserts already made.
        CadDocument::AttPutDefValue(d.BlockGetAttrib(b, QStringLiteral("POINT")), QString::fromLatin1(p.name));
        CadDocument::AttPutDefValue(d.BlockGetAttrib(b, QStringLiteral("ELEV")), QString::number(p.h, 'f', 2));
        CadDocument::AttPutDefValue(d.BlockGetAttrib(b, QStringLiteral("DESC")), QStringLiteral("Cột điện"));
        // The survey's y is the drawing's x, so the two are swapped: M1 lands at x 2000.456, y
        // 1000.123, z 12.5.
        d.AddInsBlock(b, p.y, p.x, p.h, 1, 0);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.dxf"));
    ASSERT_TRUE(writeDxfFile(path, d));
    const QJsonObject j = cadtest::ezdxfDump(path);
    EXPECT_EQ(j[QStringLiteral("errors")].toArray().size(), 0);
    const QJsonArray ents = j[QStringLiteral("entities")].toArray();
    ASSERT_EQ(ents.size(), 3);
    // The entities are matched to the points by position, so the file must keep the order of
    // insertion.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = ents[i].toObject();
        EXPECT_EQ(o[QStringLiteral("block")].toString(), QStringLiteral("Point"));
        const QJsonObject at = o[QStringLiteral("attribs")].toObject();
        EXPECT_EQ(at[QStringLiteral("POINT")].toString(), QString::fromLatin1(pts[i].name));
        // Heights are text with two decimals: 12.5 is stored as 12.50 and 9 as 9.00.
        EXPECT_EQ(at[QStringLiteral("ELEV")].toString(), QString::number(pts[i].h, 'f', 2));
        EXPECT_EQ(at[QStringLiteral("DESC")].toString(), QStringLiteral("Cột điện"));
        // Equality to within a few units in the last place requires the DXF to hold coordinates at
        // nearly full double precision.
        EXPECT_DOUBLE_EQ(o[QStringLiteral("p")].toArray()[0].toDouble(), pts[i].y);
        EXPECT_DOUBLE_EQ(o[QStringLiteral("p")].toArray()[2].toDouble(), pts[i].h);
    }
    EXPECT_LT(d.AddBlockFile(support(QStringLiteral("missing.dwg"))), 0);
    // no file named: no block, and nothing looked for
    static int warnings = 0;
    // A message handler is a plain function pointer, so the lambda can capture nothing and the
    // counter has to be static.
    const QtMessageHandler was = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++warnings; });
    QString error;
    const int blocks = d.CountBlocks();
    EXPECT_LT(d.AddBlockFile(QString(), &error), 0);
    EXPECT_LT(d.AddBlockFile(QStringLiteral("  "), &error), 0);
    // The former handler goes back before the checks, so the counting does not outlast the two
    // calls.
    qInstallMessageHandler(was);
    EXPECT_EQ(warnings, 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(d.CountBlocks(), blocks);
}

// A block file's attributes keep their own text style in the drawing they go
// into, whatever styles that drawing already has at the same places.
TEST(SupportBlocks, AttributesKeepTheirStyleInADrawingOfOtherStyles)
{
    QTemporaryDir dir;
    CadDocument src;
    src.AddTStyle(QStringLiteral("VNT"), QStringLiteral(".VnTime"));
    src.AddTStyle(QStringLiteral("UNI"), QStringLiteral("times.ttf"));
    for (const char* tag : {"A", "B"}) {
        AttribDef d;
        d.tag = QString::fromLatin1(tag);
        d.style = src.textStyleIndex(tag[0] == 'A' ? QStringLiteral("VNT") : QStringLiteral("UNI"));
        // Attribute definitions in the model space of a file become those of the block when the
        // file is loaded.
        src.modelAttribDefs().push_back(d);
    }
    src.AddLine(0, 0, 0, 10, 0, 0);
    const QString file = dir.filePath(QStringLiteral("Card.dxf"));
    ASSERT_TRUE(writeDxfFile(file, src));

    CadDocument d;
    // These styles take up places in the table before the block arrives, so an index copied
    // unchanged from the source would name a wrong font.
    d.AddTStyle(QStringLiteral("ROMANS"), QStringLiteral("romans.shx"));
    d.AddTStyle(QStringLiteral("OTHER"), QStringLiteral("arial.ttf"));
    d.AddTStyle(QStringLiteral("THIRD"), QStringLiteral("arial.ttf"));
    const int card = d.AddBlockFile(file);
    ASSERT_GE(card, 0);
    const EntityId id = d.AddInsBlock(card, 0, 0, 0, 1, 0);
    const std::pair<const char*, const char*> want[] = {{"A", ".VnTime"}, {"B", "times.ttf"}};
    for (const auto& [tag, font] : want) {
        const AttribDef* def = d.BlockGetAttrib(card, QString::fromLatin1(tag));
        ASSERT_NE(def, nullptr) << tag;
        ASSERT_NE(d.textStyle(def->style), nullptr) << tag;
        // The font is compared because the index may rightly differ between the two drawings.
        EXPECT_EQ(d.textStyle(def->style)->font, QString::fromLatin1(font)) << tag;
        for (const AttribValue& a : d.entity(id)->attribs())
            if (a.tag() == QString::fromLatin1(tag)) {
                // The insert must carry the translated index too, not only the definition.
                EXPECT_EQ(a.style(), def->style) << tag;
            }
    }
}
