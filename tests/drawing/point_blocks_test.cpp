/*
 * Checks how survey points are stored as block inserts with attributes and read back as numbers.
 * Insert functions need their block in the document first, either loaded from a file or built by a
 * helper, and return the new entity's id, or 0 if the block is missing. Reading goes the other
 * way: it finds the kind of point from the block name, takes the height from the attribute texts
 * and uses the insert's own height when these are empty. File joining and the elevation marker's
 * setup are tested alongside.
 */
#include "drawing/point_blocks.h"

#include "platform/cad/document.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace drawing;
using namespace platform::cad;

namespace {

QString support(const char* name) { return QString(BRELKO_SOURCE_DIR) + "/resources/Support/" + QLatin1String(name); }

// A block of the given name whose attribute tags are `tags`.
int blockWithTags(CadDocument& doc, const QString& name, const QStringList& tags)
{
    // The block holds attribute definitions only and no geometry; the returned index is what
    // insertWith expects.
    Block b;
    b.name = name;
    for (const QString& t : tags) {
        AttribDef d;
        d.tag = t;
        b.attribs.push_back(d);
    }
    return doc.addBlock(b);
}

EntityId insertWith(CadDocument& doc, int block, const std::vector<std::pair<QString, QString>>& values, double z)
{
    // Values go in as the block's defaults before the insert is made, which then takes them over.
    // A tag not listed keeps the default set by an earlier call, so the order of calls matters.
    for (const auto& [tag, value] : values)
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, tag), value);
    // Placed at x 200 and y 100, that is easting 200 and northing 100.
    return doc.AddInsBlock(block, 200, 100, z, 1, 0);
}

} // namespace

TEST(PointBlocks, PointxSplitsTheElevationTextAsItIsWritten)
{
    struct Case {
        const char* block;
        double h;
        int decimals;
        const char* elt;
        const char* elp;
        double z;
    };
    // The height is rounded first and then split at the point: 12.346 becomes 12.35, then "12" and
    // ".35". POINTX1 leaves the point out of the second part. A height of 7 is padded to two
    // places, with ".00" even for 0 decimals.
    const Case cases[] = {
        {"POINTX", 12.346, 2, "12", ".35", 12.35},
        {"POINTX1", 12.346, 2, "12", "35", 12.35},
        {"POINTX", 7, 0, " 7", ".00", 7},
        {"POINTX1", 7, 0, " 7", "00", 7},
    };
    for (const Case& c : cases) {
        CadDocument doc;
        ASSERT_GE(doc.AddBlockFile(support(c.block) + QStringLiteral(".dxf")), 0) << c.block;
        // Northing comes before easting in the call, while the insert has the easting as x.
        const EntityId id = InsertPointxBlock(doc, QStringLiteral("P1"), 100, 200, c.h, 1, 0, QStringLiteral("mô tả"),
                                              QString::fromLatin1(c.block), c.decimals);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(doc.insertAttribValue(id, QStringLiteral("ELT")), QLatin1String(c.elt)) << c.block << c.h;
        EXPECT_EQ(doc.insertAttribValue(id, QStringLiteral("ELP")), QLatin1String(c.elp)) << c.block << c.h;
        const Entity* e = doc.entity(id);
        EXPECT_DOUBLE_EQ(e->v[0].x, 200);   // the easting
        EXPECT_DOUBLE_EQ(e->v[0].y, 100);   // the northing
        EXPECT_DOUBLE_EQ(e->v[0].z, c.z);
        PointReading r;
        ASSERT_TRUE(ReadPointReading(doc, id, &r));
        // Reading puts the two parts together again and must give 12.35 for both blocks, with or
        // without the point in the text.
        EXPECT_DOUBLE_EQ(r.H, c.z);
        EXPECT_EQ(r.Name, QStringLiteral("P1"));
        EXPECT_EQ(r.Description, QStringLiteral("mô tả"));
    }
}

TEST(PointBlocks, BlankZeroHeightIsOnTheExactValue)
{
    CadDocument doc;
    ASSERT_GE(doc.AddBlockFile(support("POINT.dxf")), 0);
    ASSERT_GE(doc.AddBlockFile(support("POINTX.dxf")), 0);
    const EntityId zero = InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 1, 2, 0, 1, 0, QStringLiteral("A"), {}, 2, true);
    // 0.001 shows as 0.00 with two decimals but is not zero, so its text stays. The flag blanks
    // only a height of exactly 0.
    const EntityId small = InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 1, 2, 0.001, 1, 0, QStringLiteral("B"), {}, 2, true);
    const EntityId x0 = InsertPointxBlock(doc, QStringLiteral("C"), 1, 2, 0, 1, 0, {}, QStringLiteral("POINTX"), 2, true);
    EXPECT_EQ(doc.insertAttribValue(zero, QStringLiteral("ELEV")), QString());
    // Blanking affects the text alone; the point itself still lies at height 0.
    EXPECT_EQ(doc.entity(zero)->v[0].z, 0);
    EXPECT_EQ(doc.insertAttribValue(small, QStringLiteral("ELEV")), QStringLiteral("0.00"));
    EXPECT_EQ(doc.insertAttribValue(x0, QStringLiteral("ELT")), QString());
    EXPECT_EQ(doc.insertAttribValue(x0, QStringLiteral("ELP")), QString());
}

TEST(PointBlocks, ReadingTakesOldTagsAndFallsBackOnTheInsertHeight)
{
    CadDocument doc;
    // Older names for the two height parts, in a block called POINTX like the current one.
    const int old = blockWithTags(doc, QStringLiteral("POINTX"), {QStringLiteral("POINT"), QStringLiteral("RELEV."), QStringLiteral(".LELEV")});
    const int point = blockWithTags(doc, QStringLiteral("Point"), {QStringLiteral("POINT"), QStringLiteral("ELEV"), QStringLiteral("DESP")});
    const int other = blockWithTags(doc, QStringLiteral("DCC2"), {QStringLiteral("DCC2"), QStringLiteral("ELEV")});
    // Both parts carry the decimal point, "15." and ".40", and have to be joined to 15.40. The
    // insert's height of 0 must not win over the text.
    insertWith(doc, old, {{QStringLiteral("RELEV."), QStringLiteral("15.")}, {QStringLiteral(".LELEV"), QStringLiteral(".40")}}, 0);
    insertWith(doc, point, {{QStringLiteral("ELEV"), QString()}, {QStringLiteral("DESP"), QStringLiteral("cột điện")}}, 12.5);
    // No text and a height of 0: it still counts as a point and reads as 0.
    insertWith(doc, point, {{QStringLiteral("ELEV"), QString()}}, 0);
    insertWith(doc, other, {{QStringLiteral("ELEV"), QStringLiteral("3.5")}}, 3.5);

    SurveyPointArrays a;
    // Three of the four inserts count; DCC2 has an ELEV attribute, but its name is no survey
    // point.
    ASSERT_EQ(ReadSurveyPointBlocks(&doc, a), 3);
    // The arrays are used from index 1, so three points need four places.
    ASSERT_EQ(a.ToadoElev.size(), 4u);
    EXPECT_DOUBLE_EQ(a.ToadoElev[1], 15.40);
    EXPECT_DOUBLE_EQ(a.ToadoElev[2], 12.5);
    EXPECT_EQ(a.ToadoDesc[2], QStringLiteral("cột điện"));
    EXPECT_DOUBLE_EQ(a.ToadoElev[3], 0);
    EXPECT_DOUBLE_EQ(a.ToadoNorth[1], 100);
    EXPECT_DOUBLE_EQ(a.ToadoEast[1], 200);
    EXPECT_EQ(ReadSurveyPointBlocks(nullptr, a), 0);
}

TEST(PointBlocks, MissingBlockInsertsNothing)
{
    CadDocument doc;
    // Nothing was loaded into this document, so both calls find no block and return id 0.
    EXPECT_EQ(InsertSurveyPointBlock(doc, QStringLiteral("POINT"), 1, 2, 3, 1, 0, QStringLiteral("A"), {}, 2), 0u);
    EXPECT_EQ(InsertDescBlock(doc, QStringLiteral("dinh1"), QStringLiteral("D1"), 1, 2, 1, 0), 0u);
    EXPECT_EQ(doc.CountEntities(), 0);
}

TEST(PointBlocks, JoinFilesSkipsMissingOnesAndKeepsBytes)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The length 3 is given because the zero byte would otherwise end the text. Zero bytes, 0xff
    // and the CR LF must all come through the join unchanged.
    for (const auto& [name, bytes] : {std::pair{a, QByteArray("1\r\n")}, std::pair{b, QByteArray("\xff\x00z", 3)}}) {
        // Closed at the end of each pass, which writes the bytes out before JoinFiles reads them.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(JoinFiles({a, dir.filePath(QStringLiteral("none")), b}, out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three bytes from each existing file, with nothing in between and no trace of the missing
    // one.
    EXPECT_EQ(f.readAll(), QByteArray("1\r\n\xff\x00z", 6));
    // The folder does not exist, so the output cannot be opened and the call reports failure.
    EXPECT_FALSE(JoinFiles({a}, dir.filePath(QStringLiteral("no/such/folder/out"))));
}

TEST(PointBlocks, ElevationMarkerLoadsTheNodeBlockOnlyWhenTicked)
{
    CadDocument doc;
    double scale = 0;
    // Without the tick there is no block, hence -1, but the text style is set up all the same.
    EXPECT_EQ(PrepareElevationMarker(doc, false, QStringLiteral("2"), QString(BRELKO_SOURCE_DIR) + "/resources/Support", &scale), -1);
    EXPECT_GE(doc.textStyleIndex(QStringLiteral("Textdocao")), 0);
    const int b = PrepareElevationMarker(doc, true, QStringLiteral("0"), QString(BRELKO_SOURCE_DIR) + "/resources/Support", &scale);
    ASSERT_GE(b, 0);
    EXPECT_EQ(doc.BlockGetName(b).toLower(), QStringLiteral("nutdiem"));
    // An entry of 0 is no usable scale and is replaced by 1.
    EXPECT_EQ(scale, 1);
    EXPECT_GE(doc.layerIndex(QStringLiteral("diem")), 0);
    QTemporaryDir empty;
    // The folder is empty, so the result can only come from the block already loaded, with the
    // same index.
    EXPECT_EQ(PrepareElevationMarker(doc, true, QStringLiteral("2"), empty.path(), &scale), b);   // already in the drawing
}

TEST(PointBlocks, TheKindOfABlockFollowsTheDrawingsOwnNameRule)
{
    // Block names are one name whatever their letter case (as DXF has them);
    // a name the drawing takes for another block is no survey point.
    const std::pair<const char*, PointKind> cases[] = {
        {"POINTX", PointKind::Pointx},   {"pointx", PointKind::Pointx}, {"PointX1", PointKind::Pointx1},
        {"point", PointKind::Point},     {"Point3", PointKind::Point},  {"POINTX2", PointKind::None},
        {"poıntx", PointKind::None},     // dotless ı: upper-cased it reads POINTX, but it is another block
        {"DCC2", PointKind::None},
    };
    for (const auto& [name, kind] : cases) {
        // The dotless ı takes two bytes in UTF-8, so the name must be decoded as such and not as
        // Latin-1.
        const QString n = QString::fromUtf8(name);
        EXPECT_EQ(pointKindOf(n), kind) << name;
        // the kind agrees with the block the drawing finds by the kind's name
        CadDocument doc;
        blockWithTags(doc, n, {QStringLiteral("POINT")});
        // Only the exact kind Pointx may be found under this name. PointX1 is a survey point too,
        // but a different block.
        const bool foundAsPointx = doc.GetBlockByName(QStringLiteral("POINTX")) >= 0;
        EXPECT_EQ(foundAsPointx, kind == PointKind::Pointx) << name;
    }
}
