/*
 * Checks the editing of survey points held as block inserts with attributes: changing one point
 * kind into another, turning texts into blocks and back, scaling, rotating, shifting elevations
 * and joining points by lines. A test builds a small drawing in memory, usually by giving a
 * block's attribute definitions their default values and then inserting it, and runs one edit on
 * it. The result is then read back from the drawing itself, by block name, attribute text,
 * position and layer. Edits may replace an insert by a new one, so tests of such edits look the
 * inserts up again rather than keep the old ids. Undo is checked as well, since a whole run has to
 * count as one step.
 */
#include "drawing/point_editing.h"
#include "drawing/point_export.h"
#include "drawing/value_entry.h"

#include "platform/cad/document.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace drawing;
using namespace platform::cad;

namespace {

QString support() { return QString(BRELKO_SOURCE_DIR) + "/resources/Support"; }

// Makes a block that holds attribute definitions and no geometry. The tags go in as listed, and
// that order matters to the control point test, where the last name attribute decides the result.
int blockWithTags(CadDocument& doc, const QString& name, const QStringList& tags)
{
    Block b;
    b.name = name;
    for (const QString& t : tags) {
        AttribDef d;
        d.tag = t;
        b.attribs.push_back(d);
    }
    return doc.addBlock(b);
}

// The values reach the insert through the block: they are first written as the defaults of its
// attribute definitions, and the insert is made afterwards. A tag left out keeps the default an
// earlier call gave it, so list each value a test relies on. The height z is separate from any
// elevation text and has to be passed as well.
EntityId insertWith(CadDocument& doc, int block, const std::vector<std::pair<QString, QString>>& values, double x = 100,
                    double y = 200, double z = 0, double scale = 1, double angleDeg = 0)
{
    for (const auto& [tag, value] : values)
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, tag), value);
    return doc.AddInsBlock(block, x, y, z, scale, angleDeg);
}

// The inserts of `block` (any case) left in the drawing.
std::vector<EntityId> insertsOf(const CadDocument& doc, const QString& block)
{
    // Ids come out in drawing order, which lets tests address the results by index. An id of 0
    // ends the walk.
    std::vector<EntityId> out;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        if (const Entity* e = doc.entity(id); e->type == EntityType::Insert && doc.BlockGetName(e->shape().block).toUpper() == block.toUpper())
            out.push_back(id);
    return out;
}

// Layer and block file both follow from the kind, so a test names only the target and the number
// of decimals. The scale stays 1 to keep sizes out of the comparison.
PlanPointOptions planFor(PointKind kind, int decimals)
{
    PlanPointOptions o;
    o.layer = PlanLayerOf(kind);
    o.blockFile = PlanBlockFileOf(kind);
    o.supportFolder = support();
    o.decimals = decimals;
    o.scale = 1;
    return o;
}

} // namespace

TEST(PointEditing, ConversionKeepsTheElevationAndFormatsItAnew)
{
    // The same height runs with two precisions: 12.346 has to read "12.346" with three decimals
    // and "12.35" with two. The text is therefore made anew from the number and not copied.
    for (int decimals : {3, 2}) {
        CadDocument doc;
        ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINTX.dxf")), 0);
        const int px = doc.GetBlockByName(QStringLiteral("POINTX"));
        // This block keeps its elevation in two attributes, the whole part "12" and the fraction
        // ".346", while the target has a single ELEV. The height of the insert agrees with them.
        insertWith(doc, px, {{"POINT", "P7"}, {"ELT", "12"}, {"ELP", ".346"}, {"DESC", "cột điện"}}, 10, 20, 12.346);
        // "POINT2" is no "point" block for the conversion
        const int p2 = blockWithTags(doc, QStringLiteral("POINT2"), {"POINT", "ELEV"});
        insertWith(doc, p2, {{"POINT", "9"}, {"ELEV", "5.5"}});
        // The selection holds both inserts, so the count of 1 below shows that the conversion
        // picks its sources by block name.
        const EditResult r = ConvertPointKind(doc, AllEntities(doc), PointKind::Pointx, PointKind::Point,
                                              planFor(PointKind::Point, decimals));
        EXPECT_EQ(r.changed, 1);
        const auto points = insertsOf(doc, QStringLiteral("point"));
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(doc.insertAttribValue(points[0], QStringLiteral("ELEV")), decimals == 3 ? "12.346" : "12.35");
        EXPECT_EQ(doc.insertAttribValue(points[0], QStringLiteral("POINT")), "P7");
        EXPECT_EQ(doc.insertAttribValue(points[0], QStringLiteral("DESC")), QStringLiteral("cột điện"));
        EXPECT_EQ(doc.LayerGetName(doc.entity(points[0])->layer), "DiemBD");
        EXPECT_DOUBLE_EQ(doc.entity(points[0])->v[0].x, 10);
        EXPECT_DOUBLE_EQ(doc.entity(points[0])->v[0].y, 20);
        EXPECT_TRUE(insertsOf(doc, QStringLiteral("POINTX")).empty());
        EXPECT_EQ(insertsOf(doc, QStringLiteral("POINT2")).size(), 1u);
        // one undo step brings the source back
        ASSERT_TRUE(doc.Undo());
        // Undo has to restore the erased source and remove the new insert together; if they were
        // separate steps, one of these two checks would fail.
        EXPECT_EQ(insertsOf(doc, QStringLiteral("POINTX")).size(), 1u);
        EXPECT_TRUE(insertsOf(doc, QStringLiteral("point")).empty());
    }
}

TEST(PointEditing, OldStylePointxAttributesReadAsOneElevation)
{
    CadDocument doc;
    // Here both halves carry a decimal point of their own: "12." and ".5" have to join as "12.5",
    // not as "12..5".
    const int px = blockWithTags(doc, QStringLiteral("pointx"), {"NAME", "RELEV.", ".LELEV"});
    const EntityId id = insertWith(doc, px, {{"NAME", "A"}, {"RELEV.", "12."}, {".LELEV", ".5"}});
    PointReading r;
    ASSERT_TRUE(ReadPointReading(doc, id, &r));
    EXPECT_EQ(r.ElevationText, "12.5");
    EXPECT_DOUBLE_EQ(r.H, 12.5);
    EXPECT_EQ(PointBlockText(doc, id, 0), "12.5");
}

TEST(PointEditing, AMissingTargetBlockErasesNothing)
{
    CadDocument doc;
    ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINT.dxf")), 0);
    insertWith(doc, doc.GetBlockByName(QStringLiteral("POINT")), {{"POINT", "1"}, {"ELEV", "3.2"}});
    // The drawing holds one insert and one text, so each of the two runs below has exactly one
    // candidate of its own kind to skip.
    doc.AddText(QStringLiteral("12.5"), 1, 2, 0, 2);
    PlanPointOptions o = planFor(PointKind::Pointx, 2);
    // The block file named here is not in the support folder. The target has to be found before a
    // source is erased, or the run would lose points it cannot replace.
    o.blockFile = QStringLiteral("khong_co.dwg");
    const EditResult r = ConvertPointKind(doc, AllEntities(doc), PointKind::Point, PointKind::Pointx, o);
    EXPECT_EQ(r.changed, 0);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_FALSE(r.message.isEmpty());
    TextPointOptions t;
    t.plan = o;
    const EditResult r2 = ConvertTextsToPoints(doc, AllEntities(doc), PointKind::Pointx, t);
    EXPECT_EQ(r2.skipped, 1);
    // Both sources are still there and nothing was added, after two failed runs.
    EXPECT_EQ(doc.CountEntities(), 2);
}

TEST(PointEditing, NumberTextsBecomeNumberedBlocks)
{
    CadDocument doc;
    // Of these five, three are numbers: "12.5", " 7 " once its spaces are dropped, and "-3". A
    // decimal comma or a letter disqualifies the whole text.
    doc.AddText(QStringLiteral("12.5"), 10, 20, 0, 2);
    doc.AddText(QStringLiteral("12,5"), 11, 21, 0, 2);
    doc.AddMText(QStringLiteral(" 7 "), 12, 22, 0, 2);
    doc.AddText(QStringLiteral("H12"), 13, 23, 0, 2);
    doc.AddText(QStringLiteral("-3"), 14, 24, 0, 2);
    TextPointOptions o;
    o.plan = planFor(PointKind::Point, 2);
    EditResult r = ConvertTextsToPoints(doc, AllEntities(doc), PointKind::Point, o);
    EXPECT_EQ(r.changed, 3);
    const auto blocks = insertsOf(doc, QStringLiteral("point"));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(doc.insertAttribValue(blocks[0], QStringLiteral("POINT")), "1");
    EXPECT_EQ(doc.insertAttribValue(blocks[0], QStringLiteral("ELEV")), "12.50");
    EXPECT_DOUBLE_EQ(doc.entity(blocks[0])->v[0].x, 10);
    // The second block comes from the multi-line text, the third of the five. Names count the
    // converted texts, so the skipped "12,5" leaves no gap.
    EXPECT_EQ(doc.insertAttribValue(blocks[1], QStringLiteral("POINT")), "2");
    EXPECT_EQ(doc.insertAttribValue(blocks[1], QStringLiteral("ELEV")), "7.00");
    EXPECT_EQ(doc.insertAttribValue(blocks[2], QStringLiteral("ELEV")), "-3.00");
    // Three blocks plus the two texts left over make 5, so the converted texts were erased.
    EXPECT_EQ(doc.CountEntities(), 5);   // "12,5" and "H12" stay as texts

    // both kinds unticked: nothing; the picked-layer run reads no check box
    CadDocument d2;
    // One text of each type, used up by the runs below: the first takes neither, the second takes
    // "4", and the third takes "5" although its box is still unticked.
    d2.AddText(QStringLiteral("4"), 1, 1, 0, 2);
    d2.AddMText(QStringLiteral("5"), 2, 2, 0, 2);
    o.texts = o.mtexts = false;
    EXPECT_EQ(ConvertTextsToPoints(d2, AllEntities(d2), PointKind::Point, o).changed, 0);
    o.mtexts = false, o.texts = true;
    EXPECT_EQ(ConvertTextsToPoints(d2, AllEntities(d2), PointKind::Point, o).changed, 1);
    o.pickedLayer = true;
    EXPECT_EQ(ConvertTextsToPoints(d2, AllEntities(d2), PointKind::Point, o).changed, 1);
    // names start again at "1" in every run
    EXPECT_EQ(d2.insertAttribValue(insertsOf(d2, QStringLiteral("point")).back(), QStringLiteral("POINT")), "1");
}

TEST(PointEditing, ScaleAndRotationReinsertWithTheirOwnValues)
{
    CadDocument doc;
    ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINTX.dxf")), 0);
    const int px = doc.GetBlockByName(QStringLiteral("POINTX"));
    // The insert starts with scale 2 and rotation 30, so a run that set the values instead of
    // combining them would show: 2 x 1.5 gives 3, and the rotation has to survive the scaling.
    const EntityId id = insertWith(doc, px, {{"POINT", "P1"}, {"ELT", "45"}, {"ELP", ".125"}, {"DESC", "mốc"}}, 10, 20,
                                   45.125, 2, 30);
    // Passed by pointer because the run writes to it: it goes in as 2 and is 3 after the block
    // with the fraction ".125" was handled. With only two decimals that fraction could not be
    // kept.
    int decimals = 2;
    EditResult r = ScaleBlocks(doc, {id}, BlockFamily::Pointx, 1.5, &decimals);
    EXPECT_EQ(r.changed, 1);
    // The lookup ignores case, so it does not matter how the block name is spelled after the run.
    auto now = insertsOf(doc, QStringLiteral("pointx"));
    ASSERT_EQ(now.size(), 1u);
    const Entity* e = doc.entity(now[0]);
    EXPECT_DOUBLE_EQ(e->shape().sx, 3);
    EXPECT_NEAR(e->shape().rotation, 30, 1e-9);
    EXPECT_EQ(doc.insertAttribValue(now[0], QStringLiteral("ELP")), ".125");
    EXPECT_EQ(doc.insertAttribValue(now[0], QStringLiteral("ELT")), "45");
    EXPECT_EQ(doc.insertAttribValue(now[0], QStringLiteral("POINT")), "P1");
    EXPECT_EQ(doc.insertAttribValue(now[0], QStringLiteral("DESC")), QStringLiteral("mốc"));
    EXPECT_EQ(decimals, 3);

    double angle = 0;
    // The angle is packed as degrees.minutes-seconds: "90.3000" means 90 degrees 30 minutes, or
    // 90.5 degrees. Added to the 30 the insert already has, it gives 120.5. The edit takes
    // radians, while the stored rotation is in degrees.
    ASSERT_TRUE(packedDmsTextToRadians(QStringLiteral("90.3000"), &angle));
    r = RotateBlocks(doc, now, BlockFamily::Pointx, angle, &decimals);
    now = insertsOf(doc, QStringLiteral("pointx"));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NEAR(doc.entity(now[0])->shape().rotation, 120.5, 1e-9);
    EXPECT_DOUBLE_EQ(doc.entity(now[0])->shape().sx, 3);

    // a factor of 0 changes nothing
    r = ScaleBlocks(doc, now, BlockFamily::Pointx, 0, &decimals);
    // A refused factor has to be reported through the message, with the scale of 3 from before
    // left alone.
    EXPECT_EQ(r.changed, 0);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_DOUBLE_EQ(doc.entity(now[0])->shape().sx, 3);
}

TEST(PointEditing, ControlPointsComeBackByTheirMark)
{
    CadDocument doc;
    // Both blocks have two attributes that can hold a name, followed by ELEV. The values "x" and
    // "y" sit in the first ones and have to be passed over.
    const int dcc = blockWithTags(doc, QStringLiteral("Dcc2"), {"DCC2", "GPS", "ELEV"});
    const int gps = blockWithTags(doc, QStringLiteral("Gps"), {"GPS", "DESC", "ELEV"});
    // the last name attribute decides: "GPS" gives a "Gps" block, "DESC" a "Dcc2" block
    const EntityId a = insertWith(doc, dcc, {{"DCC2", "x"}, {"GPS", "GPS-01"}, {"ELEV", "12.5"}}, 5, 6, 12.5, 2);
    // This insert changes its block: its DESC value "ĐC1" carries no GPS mark, so it has to come
    // back as a "Dcc2".
    const EntityId b = insertWith(doc, gps, {{"GPS", "y"}, {"DESC", "ĐC1"}, {"ELEV", "7.25"}}, 7, 8, 7.25, 1);
    int decimals = 2;
    EditResult r = ScaleBlocks(doc, {a, b}, BlockFamily::Control, 2, &decimals);
    EXPECT_EQ(r.changed, 2);
    const auto gpsNow = insertsOf(doc, QStringLiteral("Gps"));
    const auto dccNow = insertsOf(doc, QStringLiteral("Dcc2"));
    ASSERT_EQ(gpsNow.size(), 1u);
    ASSERT_EQ(dccNow.size(), 1u);
    EXPECT_EQ(doc.insertAttribValue(gpsNow[0], QStringLiteral("GPS")), "GPS-01");
    EXPECT_EQ(doc.insertAttribValue(gpsNow[0], QStringLiteral("ELEV")), "12.5");
    // The scale of 4 is 2 x 2 and the x of 5 is that of the first insert, which shows that the two
    // points really swapped block names.
    EXPECT_DOUBLE_EQ(doc.entity(gpsNow[0])->shape().sx, 4);
    EXPECT_DOUBLE_EQ(doc.entity(gpsNow[0])->v[0].x, 5);
    EXPECT_EQ(doc.insertAttribValue(dccNow[0], QStringLiteral("DCC2")), QStringLiteral("ĐC1"));
    EXPECT_EQ(doc.insertAttribValue(dccNow[0], QStringLiteral("ELEV")), "7.25");
    // Neither "12.5" nor "7.25" needs more than the two decimals passed in.
    EXPECT_EQ(decimals, 2);
}

TEST(PointEditing, ElevationShiftsByFamily)
{
    CadDocument doc;
    const int px1 = blockWithTags(doc, QStringLiteral("POINTX1"), {"POINT", "ELT", "ELP"});
    const int px = blockWithTags(doc, QStringLiteral("POINTX"), {"POINT", "ELT", "ELP"});
    const int p = blockWithTags(doc, QStringLiteral("POINT"), {"POINT", "ELEV"});
    const int pl = blockWithTags(doc, QStringLiteral("point3"), {"POINT", "ELEV"});
    // The two-part blocks differ in their fraction: POINTX1 stores "35" without the decimal point,
    // POINTX stores ".35" with it. A shift has to write back the same form.
    const EntityId a = insertWith(doc, px1, {{"ELT", "12"}, {"ELP", "35"}}, 0, 0, 12.35);
    const EntityId b = insertWith(doc, px, {{"ELT", "12"}, {"ELP", ".35"}}, 0, 0, 12.35);
    const EntityId c = insertWith(doc, p, {{"ELEV", "7"}}, 0, 0, 7);
    const EntityId d = insertWith(doc, pl, {{"ELEV", "1.250"}}, 0, 0, 1.25);

    // 12.35 + 0.456 is 12.806. The attribute shows it cut to two digits, "80" and not "81", while
    // the insert's height keeps the full sum.
    EditResult r = RaiseElevations(doc, ShiftFamily::Pointx1, 0.456);
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(doc.insertAttribValue(a, QStringLiteral("ELT")), "12");
    EXPECT_EQ(doc.insertAttribValue(a, QStringLiteral("ELP")), "80");
    EXPECT_DOUBLE_EQ(doc.entity(a)->v[0].z, 12.35 + 0.456);

    RaiseElevations(doc, ShiftFamily::Pointx, 1);
    EXPECT_EQ(doc.insertAttribValue(b, QStringLiteral("ELT")), "13");
    EXPECT_EQ(doc.insertAttribValue(b, QStringLiteral("ELP")), ".35");

    // This family takes in both "POINT" and "point3", hence 2. The number of decimals follows the
    // old text: "7" has none, so 7.5 is written as "8" although the height is 7.5, and "1.250"
    // becomes "1.750".
    r = RaiseElevations(doc, ShiftFamily::Point, 0.5);
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(doc.insertAttribValue(c, QStringLiteral("ELEV")), "8");
    EXPECT_DOUBLE_EQ(doc.entity(c)->v[0].z, 7.5);
    EXPECT_EQ(doc.insertAttribValue(d, QStringLiteral("ELEV")), "1.750");
}

TEST(PointEditing, ElevationShiftTakesExactSpellingsAndSkipsBadValues)
{
    CadDocument doc;
    const int upper = blockWithTags(doc, QStringLiteral("Point"), {"ELEV"});
    const EntityId good = insertWith(doc, upper, {{"ELEV", "5.0"}});
    // A decimal comma makes the value unreadable, so the insert is counted as skipped and its text
    // stays. The blank value next to it is left alone too, but is not counted at all: skipped is
    // 1, not 2.
    const EntityId bad = insertWith(doc, upper, {{"ELEV", "5,2"}});
    const EntityId blank = insertWith(doc, upper, {{"ELEV", " "}});
    const EditResult r = RaiseElevations(doc, ShiftFamily::Point, 1);
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(doc.insertAttribValue(good, QStringLiteral("ELEV")), "6.0");
    EXPECT_EQ(doc.insertAttribValue(bad, QStringLiteral("ELEV")), "5,2");
    EXPECT_EQ(doc.insertAttribValue(blank, QStringLiteral("ELEV")), " ");
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.insertAttribValue(good, QStringLiteral("ELEV")), "5.0");
    // "pOINT" is none of the spellings
    CadDocument odd;
    // Another drawing is used so that the count of 0 can only come from the spelling; the value
    // "5.0" itself would be shifted.
    const EntityId other = insertWith(odd, blockWithTags(odd, QStringLiteral("pOINT"), {"ELEV"}), {{"ELEV", "5.0"}});
    EXPECT_EQ(RaiseElevations(odd, ShiftFamily::Point, 1).changed, 0);
    EXPECT_EQ(odd.insertAttribValue(other, QStringLiteral("ELEV")), "5.0");
}

TEST(PointEditing, SplitElevationTextCutsWithoutRounding)
{
    QString i, f;
    // The first argument is the length of the fraction with its point: 3 gives ".80". Rounding
    // would have given ".81".
    SplitElevationText(3, &i, &f, 12.806);
    EXPECT_EQ(i, "12");
    EXPECT_EQ(f, ".80");
    // A whole number still gets a fraction of full length, filled with zeros.
    SplitElevationText(3, &i, &f, 13);
    EXPECT_EQ(i, "13");
    EXPECT_EQ(f, ".00");
    // The minus sign has to survive on a whole part of zero; without it "-0" and ".456" would read
    // as a positive height.
    SplitElevationText(4, &i, &f, -0.4567);
    EXPECT_EQ(i, "-0");
    EXPECT_EQ(f, ".456");
}

TEST(PointEditing, PointBlocksBecomeTextsAtTheirPlaces)
{
    CadDocument doc;
    const int p = blockWithTags(doc, QStringLiteral("POINT"), {"POINT", "ELEV", "DESC"});
    // A block without an elevation attribute: the first run must leave it in place, which the
    // second run depends on.
    const int g = blockWithTags(doc, QStringLiteral("cay"), {"DESC"});
    insertWith(doc, p, {{"POINT", "5"}, {"ELEV", " 12.50"}, {"DESC", "nhà"}}, 3, 4, 12.5);
    insertWith(doc, g, {{"DESC", "cây"}}, 8, 9, 0);
    PointTextOptions o;
    // With no marker drawn, the text found below is the elevation itself. Its leading space is
    // gone, and its decimals are those of the attribute, not a new formatting of 12.5.
    o.marker = false;
    EditResult r = PointBlocksToTexts(doc, AllEntities(doc), o);
    EXPECT_EQ(r.changed, 1);
    EntityId text = 0;
    for (EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        if (doc.entity(id)->type == EntityType::Text)
            text = id;
    ASSERT_NE(text, 0u);
    EXPECT_EQ(doc.entity(text)->shape().text, "12.50");
    EXPECT_DOUBLE_EQ(doc.entity(text)->v[0].z, 12.5);
    EXPECT_EQ(doc.LayerGetName(doc.entity(text)->layer), "Docao");
    EXPECT_TRUE(insertsOf(doc, QStringLiteral("POINT")).empty());
    // the description is taken from any block
    o.source = 1;
    o.layer = QStringLiteral("Mota");
    r = PointBlocksToTexts(doc, AllEntities(doc), o);
    // Only the "cay" insert is left by now, because the first run erased the point block it
    // converted. That is why the count is 1 and not 2.
    EXPECT_EQ(r.changed, 1);
}

TEST(PointEditing, JoiningFollowsTheNumbers)
{
    CadDocument doc;
    const int p = blockWithTags(doc, QStringLiteral("Point"), {"POINT", "ELEV", "DESC"});
    // The points go in as 3, 1, 2, with x ten times the number, so the x values of the result show
    // whether the numbers or the drawing order decided.
    insertWith(doc, p, {{"POINT", "3"}, {"ELEV", "3"}, {"DESC", "mep"}}, 30, 0, 3);
    insertWith(doc, p, {{"POINT", "1"}, {"ELEV", "1"}, {"DESC", "MEP"}}, 10, 0, 1);
    insertWith(doc, p, {{"POINT", "2"}, {"ELEV", ""}, {"DESC", "nha"}}, 20, 0, 2.5);
    JoinOptions o;
    // A range that runs backwards joins nothing and returns 0.
    o.first = 5, o.last = 3;
    EXPECT_EQ(LinesThroughPointBlocks(doc, o), 0);
    o.first = 1, o.last = 10;
    o.polyline = true;
    // The result counts points, not entities: three points give one polyline of three vertices.
    ASSERT_EQ(LinesThroughPointBlocks(doc, o), 3);
    const Entity* pl = doc.entity(doc.lastEntityId());
    ASSERT_EQ(pl->type, EntityType::Polyline);
    ASSERT_EQ(pl->v.size(), 3u);
    EXPECT_DOUBLE_EQ(pl->v[0].x, 10);
    EXPECT_DOUBLE_EQ(pl->v[1].x, 20);
    EXPECT_DOUBLE_EQ(pl->v[1].z, 2.5);   // an empty elevation takes the insert's height
    EXPECT_DOUBLE_EQ(pl->v[2].x, 30);
    // by description: "mep" in any case
    o.polyline = false;
    o.byDescription = true;
    o.description = QStringLiteral("Mep");
    // Points 1 and 3 match, point 2 ("nha") is stepped over, and the line runs straight from x =
    // 10 to x = 30.
    EXPECT_EQ(LinesThroughPointBlocks(doc, o), 2);
    const Entity* line = doc.entity(doc.lastEntityId());
    EXPECT_EQ(line->type, EntityType::Line);
    EXPECT_DOUBLE_EQ(line->v[0].x, 10);
    EXPECT_DOUBLE_EQ(line->v[1].x, 30);
}

TEST(PointEditing, ARunIsOneUndoStepAndOneRefresh)
{
    CadDocument doc;
    ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINT.dxf")), 0);
    const int p = doc.GetBlockByName(QStringLiteral("POINT"));
    for (int i = 0; i < 50; ++i)
        insertWith(doc, p, {{"POINT", QString::number(i)}, {"ELEV", "1.5"}}, i, 0, 1.5);
    // the target's block file is loaded before the run counts
    ASSERT_GE(doc.AddBlockFile(support() + QStringLiteral("/POINTX.dxf")), 0);
    // The layer is added beforehand for the same reason as the block file: what the setup does
    // must be over before refreshes and undo levels are counted.
    doc.AddLayer(QStringLiteral("DiemBD1"));
    int refreshes = 0;
    // Counts change notices. Fifty conversions have to end in a single one, or a large selection
    // would redraw the view for each point.
    doc.onChanged = [&] { ++refreshes; };
    const size_t levels = doc.undoLevels();
    EXPECT_EQ(ConvertPointKind(doc, AllEntities(doc), PointKind::Point, PointKind::Pointx, planFor(PointKind::Pointx, 2)).changed, 50);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(doc.undoLevels(), levels + 1);
    // Set back to zero so that the second edit is judged alone. It works on the 50 inserts the
    // conversion has just made.
    refreshes = 0;
    EXPECT_EQ(RaiseElevations(doc, ShiftFamily::Pointx, 1).changed, 50);
    EXPECT_EQ(refreshes, 1);
}
