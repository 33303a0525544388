// Surveyed points from the drawing's blocks and texts, the stakes made from
// the centreline points and the section points handed to the stakes, and a
// whole run on surveyed points read back by the profile page's reader.
#include "route/setup/alignment_build.h"
#include "route/setup/interpolation_run.h"
#include "route/setup/interpolation_unit.h"
#include "route/setup/profile_onto_route.h"
#include "route/setup/quick_section.h"
#include "route/setup/route_unit.h"
#include "route/setup/stake_naming.h"
#include "route/setup/survey_points.h"
#include "route/setup/survey_stakes.h"

#include "profile/editor/profile_document.h"
#include "profile/editor/profile_files.h"

#include "platform/cad/document.h"
#include "platform/cad/tables.h"

#include "terrain/dtm.h"

#include "tests/route/ezdxf_script.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace route_setup;
using platform::cad::CadDocument;

namespace {

// Coordinates here are x north and y east. The last value is the length worked out from the ends,
// so a test cannot give a piece a length that disagrees with its points.
Tline line(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2, PlaneDistance(x1, y1, x2, y2)}; }

// A block with attributes `tags`; its insert at drawing (X, Y, Z) with `values`.
int block(CadDocument& doc, const QString& name, const QStringList& tags)
{
    platform::cad::Block b;
    b.name = name;
    for (const QString& t : tags) {
        platform::cad::AttribDef d;
        d.tag = t;
        b.attribs.push_back(d);
    }
    b.flags = 2;
    return doc.addBlock(b);
}

// `tags` and `values` go in pairs, and the loop runs over the tags, so `values` must be at least
// as long. With two empty lists the insert sets no attribute value. X is east and Y is north, the
// drawing's order.
void insert(CadDocument& doc, int b, double X, double Y, double Z, const QStringList& tags, const QStringList& values)
{
    const auto id = doc.AddInsBlock(b, X, Y, Z, 1, 0);
    for (qsizetype k = 0; k < tags.size(); ++k)
        doc.setInsertAttribValue(id, tags[k], values[k]);
}

// North 0-100, a bend without curve (D1) at (100, 0), then east 100 m.
AlineList bendRoute()
{
    // The two straights share the point (100, 0) and no arc is picked, so the route has two
    // elements and is 200 m long.
    PickedPieces p;
    p.ListTline = {line(0, 0, 100, 0), line(100, 0, 100, 100)};
    return LytrinhdauAliment(p, 0, 0, 0).route;
}

// Takes north before east, the reverse of the drawing's X and Y in `insert`.
TPDat pt(double x, double y, double h, const char* c = "") { return {x, y, h, QString::fromUtf8(c), false}; }

StakeGeometry wide() { return {150, 150, 70, 20, true}; }

} // namespace

TEST(SurveyPoints, MappingProposedPerBlock)
{
    // Each expected row holds the block, the height attribute, the description attribute and then
    // the flags `el`, `de`, `left` and `right`. ELT and ELP hold the two parts of one height, so
    // they need two rows, marked left and right. CAO has a height attribute but no recognised
    // description, so each other attribute gets its own row with `de` off. LA has neither, so its
    // attributes are listed with all flags off.
    struct Case {
        const char* name;
        QStringList tags;
        BlockGridRows rows;
    } cases[] = {
        {"POINTX", {"POINT", "ELT", "ELP"}, {}},
        {"pointx",
         {"ELT", "ELP", "DESC"},
         {{"pointx", "ELT", "DESC", true, true, true, false}, {"pointx", "ELP", "DESC", true, true, false, true}}},
        {"MOC", {"SO", "Cao_Do", "Ten"}, {{"MOC", "Cao_Do", "Ten", true, true, false, false}}},
        {"CAO", {"ELEV", "A", "B"}, {{"CAO", "ELEV", "A", true, false, false, false}, {"CAO", "ELEV", "B", true, false, false, false}}},
        {"LA", {"P", "Q"}, {{"LA", "P", "P", false, false, false, false}, {"LA", "Q", "Q", false, false, false, false}}},
    };
    // Each case gets its own document, because the proposal covers the blocks of a whole drawing
    // and rows of an earlier case would otherwise show up in the next.
    for (const Case& c : cases) {
        CadDocument doc;
        const int b = block(doc, QString::fromUtf8(c.name), c.tags);
        // The attributes are left without values: the proposal is drawn from the tags.
        insert(doc, b, 0, 0, 0, {}, {});
        insert(doc, b, 5, 5, 0, {}, {});   // a second insert adds nothing
        EXPECT_EQ(GetBlockAtts(doc), c.rows) << c.name;
    }
    // chainage labels are no points; the centreline blocks only for the profile
    CadDocument doc;
    // ELEV and DESC would do for a height and a description, so it is the block's name that keeps
    // StaLbl out of the rows.
    insert(doc, block(doc, QStringLiteral("StaLbl"), {QStringLiteral("ELEV"), QStringLiteral("DESC")}), 0, 0, 0, {}, {});
    insert(doc, block(doc, QStringLiteral("POINTX1"), {QStringLiteral("ELT"), QStringLiteral("ELP"), QStringLiteral("DESP")}),
           0, 0, 0, {}, {});
    const BlockGridRows td = GetBlockAtts(doc);
    ASSERT_EQ(td.size(), 2u);
    EXPECT_EQ(td[0].block, QStringLiteral("POINTX1"));
    // The rows of POINTX1 lose all four flags when the centreline mapping is turned into the one
    // for the sections.
    for (const BlockGridRow& r : SectionRowsOf(td))
        EXPECT_FALSE(r.el || r.de || r.left || r.right);
}

// One drawing holds the ways a height can be written, and each insert has its own X, so a wrong or
// missing point can be told by its position. The sources start from the proposed mapping and are
// then changed by hand, as a user could do in the grid.
TEST(SurveyPoints, HeightsFromSplitAndWholeAttributesAndTexts)
{
    CadDocument doc;
    const QStringList px{QStringLiteral("ELT"), QStringLiteral("ELP"), QStringLiteral("DESC")};
    const QStringList rl{QStringLiteral("RELEV."), QStringLiteral(".LELEV"), QStringLiteral("DESC")};
    const int bx = block(doc, QStringLiteral("POINTX"), px);
    // The parts are joined as text around one decimal point: "12" with ".35" here, "12." with
    // ".35" on PX2 and "12" with "35" on POINTX1 must all give 12.35.
    insert(doc, bx, 500, 2000, 0, px, {"12", ".35", "A"});
    insert(doc, bx, 501, 2000, 7.5, px, {"x", ".5", "B"});    // no number: Z
    insert(doc, bx, 502, 2000, 0, px, {"x", ".5", "C"});      // no number, Z 0: left out, reported
    insert(doc, bx, 502, 2000, 0, px, {"", "", "C2"});        // no height at all: no point
    const int brl = block(doc, QStringLiteral("PX2"), rl);
    insert(doc, brl, 503, 2000, 0, rl, {"12.", ".35", "D"});
    const int b1 = block(doc, QStringLiteral("POINTX1"), px);
    insert(doc, b1, 504, 2000, 0, px, {"12", "35", "E"});
    const int bt = block(doc, QStringLiteral("TN"), {QStringLiteral("ELEV"), QStringLiteral("DESC")});
    insert(doc, bt, 505, 2000, 0, {QStringLiteral("ELEV"), QStringLiteral("DESC")}, {"9.80", "F"});
    doc.AddLayer(QStringLiteral("Cao_TD"));
    // The layer must be current before the texts are added, since they are found again through the
    // layer named in `src.layers`.
    doc.SetCurLayerByName(QStringLiteral("Cao_TD"));
    doc.AddText(QStringLiteral(" 105.27 "), 506, 2000, 0, 1);
    doc.AddText(QStringLiteral("cao"), 507, 2000, 0, 1);      // no number, Z 0: left out

    SurveyPointSources src;
    src.td = GetBlockAtts(doc);
    // The two rows belong together: the first names the part before the decimal point, the second
    // the part after it and the description. Neither sets `el`, so a split height is read through
    // `left` and `right` alone.
    src.td.push_back({QStringLiteral("PX2"), QStringLiteral("RELEV."), {}, false, false, true, false});
    src.td.push_back({QStringLiteral("PX2"), QStringLiteral(".LELEV"), QStringLiteral("DESC"), false, true, false, true});
    src.tn = {{QStringLiteral("TN"), QStringLiteral("ELEV"), QStringLiteral("DESC"), true, true, false, false}};
    // The proposal also covers the TN block. Without clearing its flags here, point F would be
    // read as a centreline point too and the count of five below would not hold.
    for (BlockGridRow& r : src.td)   // the section block only for the sections
        if (r.block == QLatin1String("TN"))
            r.el = r.de = false;
    // The name has a leading blank and another case than the layer Cao_TD, and must still match
    // it.
    src.layers = {{QStringLiteral(" cao_td"), true, false}};
    src.texts = true;
    const SurveyPoints p = GetAllData(doc, src);
    struct Want {
        double X, h;
        const char* c;
    } td[] = {{500, 12.35, "A"}, {501, 7.5, "B"}, {503, 12.35, "D"}, {504, 12.35, "E"}, {506, 105.27, ""}};
    // Five points are left: A, B, D, E and the text 105.27. An assert is used because the loop
    // below indexes the list by the same count.
    ASSERT_EQ(p.ListPDatTD.size(), std::size(td));
    for (size_t k = 0; k < std::size(td); ++k) {
        // The drawing's X becomes y (east) and its Y becomes x (north).
        EXPECT_EQ(p.ListPDatTD[k].y, td[k].X);
        EXPECT_EQ(p.ListPDatTD[k].x, 2000);
        EXPECT_NEAR(p.ListPDatTD[k].h, td[k].h, 1e-12) << k;
        EXPECT_EQ(p.ListPDatTD[k].C, QString::fromUtf8(td[k].c));
    }
    ASSERT_EQ(p.ListPDatTN.size(), 1u);
    EXPECT_EQ(p.ListPDatTN[0].C, QStringLiteral("F"));
    // The two reported entries are insert C and the text "cao". Insert C2, whose height parts are
    // both empty, is dropped without a report.
    EXPECT_EQ(p.skipped.size(), 2);
    EXPECT_TRUE(p.skipped[0].contains(QStringLiteral("\"C\"")));
}

// The points are projected on the route with a tolerance of 0.2 m and come back as stakes ordered
// by chainage, whatever their order in the list. The route's start, vertex and end are tried
// separately because a point there can have no perpendicular foot on any element.
TEST(SurveyStakes, CentrelinePointsBecomeStakes)
{
    const AlineList r = bendRoute();
    ASSERT_EQ(r.size(), 2u);
    // Points a and b lie 5 cm apart along the route and 0.05 and 0.02 m off it, so b wins. Point d
    // is past the end of the first straight and before the start of the second, but only about
    // 0.13 m from the vertex.
    SurveyPointList td = {
        pt(30, 0.05, 10.1, "a"), pt(30.05, -0.02, 10.2, "b"),   // one stake: the nearer point
        pt(60, 0.5, 11),                                        // too far off
        pt(-0.1, 0.05, 9.5, "start"),                           // before the start, within e
        pt(100.08, -0.1, 12, "d"),                              // outside the bend, at the vertex
        pt(100.05, 100.3, 13, "far"),                           // beyond the end, too far
        pt(100.05, 100.1, 14, "end"),
    };
    const StakeList s = TinhtoadochitietDLDiem(r, wide(), td, 0.2);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].Ten(), QStringLiteral("start"));
    // The point lies 0.1 m before the route, yet its chainage is held at 0 and not negative.
    EXPECT_EQ(s[0].Lt, 0);
    EXPECT_EQ(s[1].Ten(), QStringLiteral("b"));
    EXPECT_NEAR(s[1].Lt, 30.05, 1e-9);
    EXPECT_NEAR(s[1].h, 10.2, 1e-12);
    // The offset is given as 0.02 although the point's y is -0.02.
    EXPECT_NEAR(s[1].ds(), 0.02, 1e-9);
    // The vertex stake takes the mark and name of the route's bend but keeps the point's own
    // description. To the right of the first straight is azimuth π/2, to the right of the second
    // π, so the bisector checked below is their mean, 3π/4.
    EXPECT_TRUE(s[2].PG);
    EXPECT_EQ(s[2].Di(), r[0].Di());
    EXPECT_EQ(s[2].Desp(), QStringLiteral("d"));
    EXPECT_NEAR(s[2].Lt, 100, 1e-9);
    // the section line of the vertex stake lies on the bisector
    EXPECT_NEAR(Azimuth(s[2].x, s[2].y, s[2].Xcp(), s[2].Ycp()), 3 * kPi / 4, 1e-9);
    // The last point is 0.1 m past the end and is pulled back to the route's length, 100 + 100.
    EXPECT_NEAR(s[3].Lt, 200, 1e-9);
    for (const TTD& st : s)
        EXPECT_TRUE(st.CheckTD);
    // The call marks the points it has used in the caller's list through `Lay`, so points too far
    // from the route can be told apart afterwards.
    EXPECT_TRUE(td[1].Lay);
    EXPECT_FALSE(td[2].Lay);
    EXPECT_FALSE(td[5].Lay);
}

// A stake need not stand exactly on a main point to be marked for it: those 2 cm away get the mark
// and keep their own chainage.
TEST(SurveyStakes, CurveMainPointsFlagTheirNearestStake)
{
    // north 0-100, a right arc of radius 100 over 90°, then east
    PickedPieces p;
    p.ListTline = {line(0, 0, 100, 0), line(200, 100, 200, 200)};
    TArc a;
    // The arc's ends must meet the straights at (100, 0) and (200, 100). Its centre is (100, 100)
    // and its length 100·π/2, about 157.08 m.
    a.xb = 100, a.yb = 0, a.xe = 200, a.ye = 100, a.Xtam = 100, a.Ytam = 100, a.r = 100, a.l = 100 * kPi / 2;
    a.xm = 100 + 100 * std::sin(kPi / 4), a.ym = 100 - 100 * std::cos(kPi / 4);
    p.ListTArc = {a};
    const AlineList r = LytrinhdauAliment(p, 0, 0, 0).route;
    // Straight, arc, straight: the indices used below rely on this order, with the arc as element
    // 1.
    ASSERT_EQ(r.size(), 3u);
    const double arcStart = r[1].Lt, arcLength = r[1].Le;
    SurveyPointList td = {
        pt(50, 0.01, 10), pt(99.98, 0.01, 11),                  // 0.02 from TD
        pt(a.xm - 0.05 * std::sin(kPi / 4), a.ym + 0.05 * std::cos(kPi / 4), 12),   // the arc's middle, 5 cm inside
        pt(a.xm, a.ym, 12.5),                                   // exactly on it: nearer, kept
        pt(200.01, 100.02, 13), pt(200, 150, 14),
    };
    const StakeList s = TinhtoadochitietDLDiem(r, wide(), td, 0.2);
    // Six points give five stakes, since the two at the arc's middle fall together.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_TRUE(s[1].TD);
    // The point at 99.98 is marked as the curve's start without being moved there.
    EXPECT_NEAR(s[1].Lt, arcStart - 0.02, 1e-6);
    EXPECT_TRUE(s[2].PG);
    EXPECT_EQ(s[2].h, 12.5);
    EXPECT_NEAR(s[2].Lt, arcStart + arcLength / 2, 1e-6);
    EXPECT_EQ(s[2].Di(), r[1].Di());
    EXPECT_TRUE(s[3].TC);
    EXPECT_FALSE(s[0].TD || s[0].PG || s[0].TC || s[4].TD || s[4].PG || s[4].TC);
}

TEST(SurveySections, WindowAndTheNeighboursLines)
{
    StakeList s(3);
    const double lts[] = {0, 10, 13};
    for (size_t i = 0; i < 3; ++i) {
        s[i].x = lts[i], s[i].y = 0, s[i].Lt = lts[i];
        s[i].setXct(lts[i]), s[i].setYct(-150), s[i].setXcp(lts[i]), s[i].setYcp(150);
    }
    // The next stake is 10 m away and half of that is more than 2, so the window stays as asked.
    // Between chainages 10 and 13 it shrinks to 1.4, just under half of 3 m, and the two windows
    // do not overlap.
    EXPECT_DOUBLE_EQ(SectionWindow(s, 0, 2), 2);
    EXPECT_DOUBLE_EQ(SectionWindow(s, 1, 2), 1.4);
    EXPECT_DOUBLE_EQ(SectionWindow(s, 2, 2), 1.4);
    // parallel lines 3 m apart: a window of 2 is narrowed to half the gap
    EXPECT_NEAR(GetDs(s, 2, true, 13, -20, 2), 1.49, 1e-12);
    // Stake 0 has its nearest neighbour 10 m off, so here the wanted 2 m is not narrowed.
    EXPECT_NEAR(GetDs(s, 0, true, 0, -20, 2), 2, 1e-12);
}

TEST(SurveySections, PointsHandedToTheirStakeAndSide)
{
    // stakes 20 m apart northwards at height 10
    StakeList s(3);
    for (size_t i = 0; i < 3; ++i) {
        s[i].x = 20.0 * double(i), s[i].y = 0, s[i].Lt = s[i].x, s[i].h = 10;
        s[i].setXct(s[i].x), s[i].setYct(-150), s[i].setXcp(s[i].x), s[i].setYcp(150);
    }
    // Stake 1 stands at x = 20, with the right side towards positive y. The point r2 is listed
    // before r1 so that the order outwards must come from sorting. The point at x = 23 is 3 m from
    // the nearest section line, more than the window of 2.
    SurveyPointList tn = {
        pt(20.3, 15, 11, "r2"), pt(19.8, 5, 10.5, "r1"),    // right of stake 1, ordered outwards
        pt(20, -0.05, 10),                                 // the stake's height near the centre: no
        pt(20, -0.5, 10, "l1"),                            // the same height farther out: taken
        pt(23, -8, 9),                                     // outside every window
        pt(40, 160, 9),                                    // beyond the half-width
    };
    SectionPointOptions o;
    // `DCXTN` is the window along the route and `DCXTD` the distance from the centre within which
    // a point at the stake's height is not taken. With `reach` at 170, the point 160 m out is
    // within reach and is refused by the half-width of 150.
    o.DCXTN = 2, o.DCXTD = 0.1, o.reach = 170, o.largestHalfWidth = 150;
    TinhdocaoTNDLDiem(s, tn, o);
    // A stake that gets no point keeps `CheckTN` off.
    EXPECT_FALSE(s[0].CheckTN);
    ASSERT_EQ(s[1].sec().sp.size(), 2u);
    EXPECT_EQ(s[1].sec().cp, (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));
    EXPECT_NEAR(s[1].sec().sp[0], 5, 1e-9);
    // `xdop` keeps the surveyed position, 20.3, while `sp` holds the distance from the stake.
    EXPECT_NEAR(s[1].sec().xdop[1], 20.3, 1e-12);
    EXPECT_EQ(s[1].sec().ct, QStringList{QStringLiteral("l1")});
    // Distances on the left are positive as well: y = -0.5 gives 0.5.
    EXPECT_NEAR(s[1].sec().st[0], 0.5, 1e-9);
    EXPECT_FALSE(tn[2].Lay);
    EXPECT_FALSE(tn[4].Lay);
    EXPECT_TRUE(s[2].sec().sp.empty() && s[2].sec().st.empty());
}

TEST(SurveySections, RightPointsMoveAlsoWhenTheStakeBeforeHasNoLeftPoint)
{
    // two stakes 1.5 m apart whose right lines converge; stake 0 holds a
    // right point (and no left one) that lies nearer to stake 1's line
    StakeList s(2);
    for (size_t i = 0; i < 2; ++i) {
        s[i].x = 1.5 * double(i), s[i].y = 0, s[i].Lt = s[i].x, s[i].h = 10;
        s[i].setXct(s[i].x), s[i].setYct(-150);
    }
    s[0].setXcp(0), s[0].setYcp(150);
    // The right line of stake 1 runs from (1.5, 0) to (-1.5, 150), so at y = 30 it passes x = 1.5
    // - 3·30/150 = 0.9. The point at x = 0.7 is then 0.7 m from stake 0's line but only about 0.2
    // m from that of stake 1.
    s[1].setXcp(-1.5), s[1].setYcp(150);
    // The lists of one side are parallel, one entry for each point, so all seven must be filled to
    // the same length.
    s[0].sec().xp = {0}, s[0].sec().yp = {30}, s[0].sec().sp = {30}, s[0].sec().hp = {12}, s[0].sec().cp = QStringList{QStringLiteral("r")};
    s[0].sec().xdop = {0.7}, s[0].sec().ydop = {30};
    s[0].CheckTN = true;
    SurveyPointList tn = {pt(500, 500, 1)};   // no other point near
    SectionPointOptions o;
    o.DCXTN = 2, o.DCXTD = 0.1, o.reach = 170, o.largestHalfWidth = 150;
    TinhdocaoTNDLDiem(s, tn, o);
    // The point has to leave every parallel list of stake 0, or the entries that stay would no
    // longer belong together.
    EXPECT_TRUE(s[0].sec().sp.empty() && s[0].sec().cp.empty() && s[0].sec().xdop.empty());
    ASSERT_EQ(s[1].sec().sp.size(), 1u);
    EXPECT_EQ(s[1].sec().cp[0], QStringLiteral("r"));
    EXPECT_NEAR(s[1].sec().hp[0], 12, 1e-12);
    // The mark stays on although the section has just lost its only point.
    EXPECT_TRUE(s[0].CheckTN);
}

TEST(SurveySections, InnerSideOfATightCurveOrderedOutwards)
{
    // stakes every 5 m on a circle of radius 30 (centre at the origin, right
    // side inwards), points on the inner side spread over the sector
    StakeList s;
    for (int i = 0; i < 6; ++i) {
        TTD t;
        // An arc of 5 m on a radius of 30 is an angle of 1/6 radian. All the section lines run
        // through the centre, 30 m inwards, so they draw closer together towards it and cross
        // there.
        const double a = i * 5.0 / 30;
        t.x = 30 * std::cos(a), t.y = 30 * std::sin(a), t.Lt = i * 5.0, t.h = 10, t.editCurve().BK = 30;
        t.setXcp(t.x - 150 * std::cos(a)), t.setYcp(t.y - 150 * std::sin(a));
        t.setXct(t.x + 150 * std::cos(a)), t.setYct(t.y + 150 * std::sin(a));
        s.push_back(t);
    }
    SurveyPointList tn;
    for (int i = 0; i < 6; ++i)
        for (int k = 1; k < 28; k += 3) {
            // The 0.01 radian puts each point slightly beside a line, at most 0.29 m at radius 29.
            // The neighbouring lines are only about 0.8 m apart at radius 5, where the window has
            // to narrow.
            const double a = i * 5.0 / 30 + 0.01;
            tn.push_back(pt((30 - k) * std::cos(a), (30 - k) * std::sin(a), 10 + k * 0.1));
        }
    SectionPointOptions o;
    o.DCXTN = 2, o.DCXTD = 0.1, o.reach = 150, o.largestHalfWidth = 150;
    TinhdocaoTNDLDiem(s, tn, o);
    int given = 0;
    for (const TTD& t : s) {
        EXPECT_TRUE(std::is_sorted(t.sec().sp.begin(), t.sec().sp.end()));
        given += int(t.sec().sp.size());
        for (size_t k = 0; k < t.sec().sp.size(); ++k)   // each on its own stake's line
            EXPECT_LT(PlaneDistance(t.sec().xdop[k], t.sec().ydop[k], t.sec().xp[k], t.sec().yp[k]), 2.0);
    }
    // The checks in the loop hold for empty sections too, so this makes sure that points were
    // really handed out.
    EXPECT_GT(given, 0);
}

// The name M5 is kept as given. Chainage 2000 becomes KM2 and 2100 becomes H1, and neither uses up
// a number, so the stake after H1 goes on with 3.
TEST(SurveyNames, GivenNamesKeptTheOthersNumbered)
{
    StakeList s;
    for (double lt : {1990.0, 2000.0, 2020.0, 2040.0, 2100.0, 2120.0}) {
        TTD t;
        t.Lt = lt;
        s.push_back(t);
    }
    s[0].setTen(QStringLiteral("M5"));
    Ganten(s, false, true);
    QStringList names;
    for (const TTD& t : s)
        names << t.Ten();
    EXPECT_EQ(names, (QStringList{"M5", "KM2", "1", "2", "H1", "3"}));
}

TEST(SurveyRun, ProfileAndSectionsFromSurveyedPointsReadBack)
{
    QTemporaryDir dir;
    RouteSetup u;
    u.dataFolder = dir.path();
    u.drawingFile = dir.filePath(QStringLiteral("Do.dwg"));
    RouteSettings s;
    s.RGRkieuDL = 1;
    s.CBoxName = true;
    u.applySettings(s);
    u.ListAline = bendRoute();
    // The chainages are 0, 50, 100 (the bend), 150 and 200. Of these only 50 has section points
    // near it, which is why one section stake is expected.
    u.ListPDatTD = {pt(0, 0.01, 10, "A"), pt(50, 0.02, 11, "B"), pt(100, 0.05, 12, "C"), pt(100.02, 50, 15, "E"),
                    pt(100.05, 100, 14, "D")};
    u.ListPDatTN = {pt(50.2, -10, 12.5, "tl"), pt(50.1, 8, 9.5, "tp")};
    const QString base = dir.filePath(QStringLiteral("Tracdoctracngang"));
    const InterpolationResult r = Ghitep(u, nullptr, {}, base, true);
    ASSERT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_EQ(r.profileStakes, 5);
    EXPECT_EQ(r.sectionStakes, 1);
    profile::ProfileDocument d;
    profile::ReadFaults faults;
    ASSERT_TRUE(profile::LoadFilePDF(d, base + QStringLiteral(".dpf"), &faults));
    d.settings.sEdit1 = GeneralText(200);
    // The sections are read into the document that already holds the profile's stakes, so this
    // load comes after the one above.
    ASSERT_TRUE(profile::LoadFileDCF(d, base + QStringLiteral(".dcf"), &faults));
    EXPECT_TRUE(faults.empty()) << faults.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(d.ListTDTN.size(), 6u);
    const size_t j = 1;   // the header stake first
    // The names come from the chainage, and from the bend for D1; the codes A to E of the points
    // are not used as names.
    const char* names[] = {"0+0", "0+50", "D1", "0+150", "0+200"};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(d.ListTDTN[j + k].Ten, QString::fromUtf8(names[k]));
        EXPECT_NEAR(d.ListTDTN[j + k].Hi, u.ListTD[k].h, 1e-9);
    }
    // the section of 0+50: one point each side
    const TTD& st = u.ListTD[1];
    EXPECT_EQ(st.sec().ct, QStringList{QStringLiteral("tl")});
    EXPECT_EQ(st.sec().cp, QStringList{QStringLiteral("tp")});
    EXPECT_NEAR(st.sec().dst[0], 10, 1e-9);

    // no centreline points: the message, nothing written
    QTemporaryDir other;
    // The same setup is run again without centreline points, into a new folder, so files of the
    // first run cannot be mistaken for output of this one.
    u.ListPDatTD.clear();
    const InterpolationResult none = Ghitep(u, nullptr, {}, other.filePath(QStringLiteral("T")), true);
    EXPECT_FALSE(none.message.isEmpty());
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
}

TEST(QuickSection, DatumOfTheHeightRange)
{
    // In these cases the datum is the lowest height rounded down, less a margin when the range is
    // small. A range of 3 gives 12 - 3 = 9, a range of 5 gives 100 - 2 = 98, and ranges of 14 and
    // 20 have no margin. Rounding goes downwards below zero too: -2.3 gives -3.
    struct Case {
        double minH, maxH, datum;
    } cases[] = {{12.30, 15.30, 9}, {-2.3, 11.7, -3}, {100.0, 105.0, 98}, {0.4, 20.4, 0}, {7.5, 7.5, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(QuickSectionDatum(c.minH, c.maxH), c.datum) << c.minH << " " << c.maxH;
}

TEST(QuickSection, ModelAndThreeDLinesSampledAndDrawnForEzdxf)
{
    // a plane model h = 10 + 0.1·east over a square, two 3D lines across
    terrain::TDTM m;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            m.AddPoint(500000 + 10.0 * i, 2300000 + 10.0 * j, 10 + 0.1 * 10.0 * i);
    terrain::SurfaceSettings ss;
    // Far longer than the 10 m grid's edges and diagonals, so no triangle is left out for its
    // size.
    ss.MaxTriangleEdge = 1000;
    m.Mesh(ss);
    ASSERT_TRUE(m.hasTriangles());
    CadDocument doc;
    doc.FileNew();
    doc.AddLayer(QStringLiteral("Mep"));
    doc.SetCurLayerByName(QStringLiteral("Mep"));
    doc.AddLine(500012, 2299990, 20, 500012, 2300050, 20);
    // Vertices gather in the document until the polyline is made, so the list is emptied first.
    doc.ClearVertices();
    doc.AddVertex(500028, 2299990, 30), doc.AddVertex(500028, 2300050, 30);
    doc.AddPolyline(0, false);
    doc.AddLayer(QStringLiteral("TIN"));
    doc.SetCurLayerByName(QStringLiteral("TIN"));
    doc.AddLine(500020, 2299990, 5, 500020, 2300050, 5);   // the model's own lines: no points
    const BreaklineList3D lines = QuickSectionLines(doc);
    ASSERT_EQ(lines.size(), 2u);
    // west to east along northing 2300015 (a row of the model between its points)
    const double n = 2300015, e1 = 500001, e2 = 500039;
    // The section runs from northing and easting to northing and easting. S counts from the first
    // end, so the lines at 500012 and 500028 are met at S = 11 and S = 27.
    std::vector<TCNG> all = ToadodocaoCng(&m, lines, n, e1, n, e2, false);
    ASSERT_GT(all.size(), 4u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const TCNG& a, const TCNG& b) { return a.S < b.S; }));
    EXPECT_NEAR(all.front().S, 0, 1e-9);
    EXPECT_NEAR(all.front().h, 10.1, 1e-9);
    EXPECT_NEAR(all.back().S, 38, 1e-9);
    int coded = 0;
    for (const TCNG& p : all) {
        if (p.C.isEmpty()) {
            // Points without a code come from the model and must lie on the plane; those from a 3D
            // line carry its layer name as code and have heights of 20 and 30.
            EXPECT_NEAR(p.h, 10 + 0.1 * (p.y - 500000), 1e-6) << p.S;
        } else {
            ++coded;
            EXPECT_EQ(p.C, QStringLiteral("Mep"));
        }
    }
    EXPECT_EQ(coded, 2);
    // with the model beyond the 3D lines only: nothing of the model between them
    const std::vector<TCNG> beyond = ToadodocaoCng(&m, lines, n, e1, n, e2, true);
    for (const TCNG& p : beyond) {
        // The limits lie half a metre inside the two lines, so model points right beside S = 11
        // and S = 27 are not judged.
        if (p.S > 11.5 && p.S < 26.5) {
            EXPECT_FALSE(p.C.isEmpty()) << p.S;
        }
    }
    EXPECT_LT(beyond.size(), all.size());
    EXPECT_NEAR(beyond.back().S, 38, 1e-9);

    // The drawing named here does not exist, and the section must still be drawn.
    const int added = VeCng(doc, all, 1000, 500, QStringLiteral("missing.dwg"));
    EXPECT_GT(added, 0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mcn.dxf"));
    QString error;
    ASSERT_TRUE(doc.FileSaveAs(file, &error)) << error.toStdString();
    const QStringList out = RunEzdxf(file, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
msp = doc.modelspace()
print("errors %d" % len(aud.errors))
print("mss " + " ".join(t.dxf.text for t in msp.query("TEXT") if t.dxf.layer == "TN_SoSanh"))
g = [e for e in msp if e.dxf.layer == "TN_Th_Nhien"]
print("ground %d" % len(g))
)");
    EXPECT_TRUE(out.contains(QStringLiteral("errors 0"))) << out.join("\n").toStdString();
    // The heights run from 10.1 to 30, a range of 19.9, so the datum is 10.1 rounded down, without
    // a margin.
    EXPECT_TRUE(out.contains(QStringLiteral("mss MSS= 10"))) << out.join("\n").toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ground 1")));
}

TEST(ProfileOntoRoute, ThinningByLengthAndByHeight)
{
    // `d` holds the steps from one point to the next. In the first case 2 + 3 reaches the 5 m
    // limit at the second point and the count starts again. With `lengthOnly` off, a height change
    // over 0.3 also plots a point, so 10 to 10.5 does. The last point is plotted in each case,
    // even 1 m after another at the same height.
    struct Case {
        std::vector<double> d, h;
        bool lengthOnly;
        std::vector<bool> plotted;
    } cases[] = {
        {{2, 3, 4, 1}, {10, 10, 10, 10}, true, {false, true, false, true}},
        // 0.5 m higher than the point before: plotted however close; lower too
        {{1, 1, 1, 1}, {10, 10.5, 10.5, 10}, false, {false, true, false, true}},
        {{1, 1, 1, 1, 1}, {10, 10.5, 10.5, 10, 10}, false, {false, true, false, true, true}},
        {{1, 1, 1, 1}, {10, 10.5, 10.5, 10}, true, {false, false, false, true}},
        {{6}, {12}, true, {true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThinnedPoints(c.d, c.h, 10, 5, 0.3, c.lengthOnly), c.plotted);
}

TEST(ProfileOntoRoute, ProfileStakesPlacedAndPlotted)
{
    profile::ProfileDocument d;
    // The first entry stands for the header stake, which is not turned into a stake of the route.
    d.ListTDTN.resize(1);
    for (int i = 0; i < 40; ++i) {
        profile::TTDTN t;
        t.Ten = i == 5 ? QString() : QStringLiteral("C%1").arg(i);
        t.lt = i * 5.0, t.Hi = 10 + i * 0.01;
        if (i == 1 || i == 2) {
            t.CheckTN = true;
            // Entry 0 is the stake itself, and the distances are steps from point to point: 2 and
            // 3 become 2 and 5 from the centre in `st` below.
            t.dst = {0, 2, 3}, t.dht = {0, 11, 12}, t.Cdt = QStringList{{}, "a", "b"};
            t.dsp = {0, 4}, t.dhp = {0, 9}, t.Cdp = QStringList{{}, "c"};
        }
        d.ListTDTN.push_back(t);
    }
    d.ListTDTN.back().lt = 900;   // off the route
    const StakeList read = StakesOfProfile(d);
    // Of the 40 stakes the one without a name is dropped. The one at 900 is still read, and goes
    // only when the stakes are placed on the 200 m route.
    ASSERT_EQ(read.size(), 39u);
    EXPECT_EQ(read[1].sec().st, (std::vector<double>{2, 5}));
    EXPECT_EQ(read[1].sec().ct, (QStringList{"a", "b"}));
    EXPECT_EQ(read[1].sec().sp, std::vector<double>{4});
    const AlineList r = bendRoute();
    std::vector<double> outside;
    StakeList s = PlaceProfileStakes(r, wide(), read, &outside);
    EXPECT_EQ(outside, std::vector<double>{900});
    ASSERT_EQ(s.size(), 38u);
    // Placing gives the stakes their position and section line; this step then turns the distances
    // of the section points into coordinates.
    TinhtoadoTNLoadiem(s);
    // stake C1 at 5 m north on the first straight: left is west
    ASSERT_EQ(s[1].sec().xt.size(), 2u);
    EXPECT_NEAR(s[1].sec().xt[1], 5, 1e-9);
    EXPECT_NEAR(s[1].sec().yt[1], -5, 1e-9);
    EXPECT_NEAR(s[1].sec().yp[0], 4, 1e-9);
    EXPECT_NEAR(s[1].h, 10.01, 1e-12);

    CadDocument doc;
    doc.FileNew();
    RouteSettings set;
    set.SetInFValue();
    PlotOptions o;
    // Two stakes with two points on the left and one on the right give six, so none is thinned out
    // here.
    EXPECT_EQ(RaiDiemTN(doc, s, set, QString(BRELKO_SOURCE_DIR) + "/resources/Support", o), 6);
    QStringList names;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Insert)
            names << doc.insertAttribValue(e.id, QStringLiteral("POINT"));
    });
    ASSERT_EQ(names.size(), 6);
    // With 38 stakes placed, the first point plotted is number 40.
    EXPECT_EQ(names.front(), QString::number(s.size() + 2));

    const QStringList t = TdotimLines(s);
    // A heading line and one line for each of the 38 stakes, which puts stake C1 at index 2.
    ASSERT_EQ(t.size(), 39);
    EXPECT_EQ(t[0].count(QLatin1Char('\t')), t[1].count(QLatin1Char('\t')));
    EXPECT_EQ(t[2], QStringLiteral("2\tC1\t5.000\t5.000\t0.000\t10.010"));
}
