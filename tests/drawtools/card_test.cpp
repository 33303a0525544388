// Control-point cards: block kinds and points of a drawing, where the cards
// go and what they say, their coordinates against PROJ, and their sketches.

#include "drawtools/card_coordinates.h"
#include "drawtools/card_drawing.h"
#include "drawtools/card_points.h"
#include "drawtools/sketch_cut.h"

#include "platform/cad/dxf.h"
#include "platform/cad/tcvn3.h"
#include "proj_oracle.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace drawtools;
namespace cad = platform::cad;

namespace {

// A block of one circle with attribute definitions of `tags`.
int block(cad::CadDocument& doc, const QString& name, const QStringList& tags)
{
    // The returned index is what the tests pass to insert() and compare with an entity's block to
    // tell its inserts apart. Tags keep the order they are given in.
    cad::Block b;
    b.name = name;
    cad::Entity c;
    c.type = cad::EntityType::Arc;
    c.v = {{0, 0}};
    c.shape().radius = 1;
    b.entities.push_back(c);
    for (const QString& t : tags) {
        cad::AttribDef d;
        d.tag = t;
        b.attribs.push_back(d);
    }
    b.flags = 2;
    return doc.addBlock(b);
}

// An insert at (east, north, height) with attribute values.
cad::EntityId insert(cad::CadDocument& doc, int b, double e, double n, double h,
                     const std::vector<std::pair<QString, QString>>& values)
{
    // Values are set by tag once the insert has its id, so a tag here should be one the block
    // defines. Some tests pass no values because they look only at the block's definitions.
    const cad::EntityId id = doc.AddInsBlock(b, e, n, h, 1, 0);
    for (const auto& [tag, value] : values)
        doc.setInsertAttribValue(id, tag, value);
    return id;
}

// Layout and attribute tests need only these two flags. With both false the point is neither a GPS
// nor a DC2 one, which the full-card case uses.
TDiemKCTD point(bool gps, bool dc2)
{
    TDiemKCTD p;
    p.GPS = gps;
    p.DC2 = dc2;
    return p;
}

} // namespace

// The same grid is filled in two ways: by scanning the whole drawing, and by picking one insert
// whose block may be of a kind the scan does not know.
TEST(CardPoints, BlockKindsAtShowingAndByPick)
{
    cad::CadDocument doc;
    const int gps = block(doc, "GPS", {"GPS", "ELEV"}), dc = block(doc, "DCC2-1", {"DESC", "ELEV"});
    const int dch = block(doc, "DCC2H", {"DESC"}), other = block(doc, "CAY", {"TEN"});
    insert(doc, gps, 500100, 2300100, 0, {});
    const cad::EntityId dcId = insert(doc, dc, 500200, 2300200, 0, {});
    insert(doc, dch, 500300, 2300300, 0, {});
    insert(doc, other, 500400, 2300400, 0, {});
    TBlockGrid grid;
    ScanBlockKinds(doc, grid);
    // Four blocks are inserted but only three rows come out: "CAY", with the single tag "TEN", is
    // not taken for a control point.
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0].block, "GPS");
    EXPECT_EQ(grid[0].heightTag, "ELEV");
    EXPECT_TRUE(grid[0].heightTicked);
    EXPECT_EQ(grid[0].nameTag, "GPS");
    EXPECT_TRUE(grid[0].nameTicked);
    EXPECT_EQ(grid[1].nameTag, "DESC");
    // "DCC2H" defines no "ELEV" here, so its row is listed with the height tag left empty.
    EXPECT_TRUE(grid[2].heightTag.isEmpty());
    EXPECT_FALSE(GetBMSE(doc, dcId, grid)) << "a listed kind is not added again";

    // A picked kind with "TEN" and "DOCAO" takes one row; a further tag gets its own, unticked.
    const int tram = block(doc, "TRAM", {"TEN", "DOCAO", "GHICHU"});
    const cad::EntityId t = insert(doc, tram, 500500, 2300500, 0, {});
    TBlockGrid fresh;
    // The grid starts empty, so this pick adds rows and returns true, unlike the pick above, whose
    // block was already listed.
    ASSERT_TRUE(GetBMSE(doc, t, fresh));
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].block, "TRAM");
    EXPECT_EQ(fresh[0].nameTag, "TEN");
    EXPECT_TRUE(fresh[0].nameTicked);
    EXPECT_EQ(fresh[0].heightTag, "DOCAO");
    EXPECT_TRUE(fresh[0].heightTicked);
    // The tag left over is offered as both height and name in its own row. It stays unticked, so
    // the user has to choose it.
    EXPECT_EQ(fresh[1].heightTag, "GHICHU");
    EXPECT_FALSE(fresh[1].heightTicked);
    EXPECT_EQ(fresh[1].nameTag, "GHICHU");
    EXPECT_FALSE(fresh[1].nameTicked);
}

// Each point is built from its insert, the grid row of its block and the objects around it. X is
// the northing and Y the easting, the reverse of the drawing's x and y.
TEST(CardPoints, PointsTakeTheirRowsHeightsNamesAndReferenceObjects)
{
    cad::CadDocument doc;
    const int dc1 = block(doc, "DCC2-1", {"DESC", "ELEV"}), dc2 = block(doc, "DCC2-2", {"DESC", "ELEV"});
    const int dch = block(doc, "DCC2H", {"DESC", "ELEV"});
    // The insert's own height, 7, differs from its "ELEV" on purpose: 12.5 in the result proves
    // that the attribute wins, and 7 on the next point proves the fallback.
    insert(doc, dc1, 500000, 2300000, 7, {{"DESC", "DC-01"}, {"ELEV", "12.5"}});
    insert(doc, dc2, 501000, 2301000, 7, {{"DESC", "DC-02"}, {"ELEV", "abc"}});
    insert(doc, dch, 502000, 2302000, 0, {{"DESC", "H-1"}, {"ELEV", "0"}});
    doc.AddLayer("VATCHUAN");
    // AddText2 is given no layer, so the layer has to be current before the two reference texts
    // are drawn.
    doc.SetCurLayerByName("VATCHUAN");
    doc.AddText2("A", 500000, 2300012.3, 0, 0, 2.5, 1, 0, 0);   // 12.3 m north of DC-01
    doc.AddText2("B", 500000, 2300060, 0, 0, 2.5, 1, 0, 0);     // outside its window
    TBlockGrid grid;
    ScanBlockKinds(doc, grid);
    TPointCollection c;
    const std::vector<TDiemKCTD> pts = GetDiemKC(doc, grid, CollectEntities(doc), c);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].Ten, "DC-01");
    EXPECT_EQ(pts[0].H, 12.5);
    EXPECT_TRUE(pts[0].DC2);
    EXPECT_EQ(pts[0].VC, QStringList{"A"});
    EXPECT_EQ(pts[0].KC, QStringList{"12.30 m"});
    // The window reaches 50 m north of the point: 2300000 + 50. Text "A" at 12.3 m falls within it
    // and "B" at 60 m does not.
    EXPECT_EQ(pts[0].Xtr, 2300050);
    EXPECT_EQ(pts[1].Ten, "DC-02") << "DCC2-2 takes the DCC2-1 row";
    EXPECT_EQ(pts[1].H, 7) << "a height that is no number keeps the insert's";
    EXPECT_EQ(pts[2].B, "DCC2H");
    EXPECT_FALSE(pts[2].GPS);
    EXPECT_FALSE(pts[2].DC2);
    const auto attrs = CardAttributes(0, pts[2], TCardTexts{}, nullptr, {}, {});
    for (const auto& [tag, value] : attrs) {
        if (tag == "DC") {
            EXPECT_TRUE(value.isEmpty()) << "H 0: no height";
        }
    }
}

// Planning is checked without a drawing: which point each card belongs to, its template and its
// insertion point. Then come the texts written on the cards.
TEST(CardDrawing, CardsGoWhereTheLayoutsPutThem)
{
    const double X0 = 2300000, Y0 = 600000;
    std::vector<TDiemKCTD> five(5, point(true, false));
    const auto he = PlanCards(five, 1, X0, Y0);
    // Cards go in pairs, the second 140 south of the first, and each new pair starts 185 further
    // east. Index 3 is the second card of the second pair, so it lies at X0 - 140, Y0 + 185.
    const double want[5][2] = {{X0, Y0}, {X0 - 140, Y0}, {X0, Y0 + 185}, {X0 - 140, Y0 + 185}, {X0, Y0 + 370}};
    ASSERT_EQ(he.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(he[size_t(i)].Xi, want[i][0]) << i;
        EXPECT_EQ(he[size_t(i)].Yi, want[i][1]) << i;
        EXPECT_EQ(he[size_t(i)].id, 1);
    }
    // 2 GPS and 3 DC2 points with the DC2-TD template.
    std::vector<TDiemKCTD> mixed{point(false, true), point(true, false), point(false, true), point(true, false), point(false, true)};
    const auto td = PlanCards(mixed, 2, X0, Y0);
    ASSERT_EQ(td.size(), 5u);
    struct W {
        int point, id;
        double X, Y;
        QString file;
    };
    // GPS points 1 and 3 come first whatever their place in the input, each in its own column 175
    // wide. DC2 points 0, 2 and 4 follow in pairs, the lower card 125.11 south with the "-TD1"
    // template. Hence point 4 opens a new column at 525.
    const W wtd[] = {{1, 3, X0, Y0, "GhichudiemGPS-TD"}, {3, 3, X0, Y0 + 175, "GhichudiemGPS-TD"},
                     {0, 2, X0, Y0 + 350, "GhichudiemDC2-TD"}, {2, 2, X0 - 125.11, Y0 + 350, "GhichudiemDC2-TD1"},
                     {4, 2, X0, Y0 + 525, "GhichudiemDC2-TD"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(td[size_t(i)].point, wtd[i].point);
        EXPECT_EQ(td[size_t(i)].id, wtd[i].id);
        // Only the northing needs a tolerance, since 125.11 has no exact binary form; the eastings
        // are whole numbers and compare exactly.
        EXPECT_NEAR(td[size_t(i)].Xi, wtd[i].X, 1e-9);
        EXPECT_EQ(td[size_t(i)].Yi, wtd[i].Y);
        EXPECT_EQ(cardTemplateName(td[size_t(i)].id, td[size_t(i)].ordinal), wtd[i].file);
    }
    // Full cards: every point, 210 apart; a pick at easting 0 still spreads them.
    const auto full = PlanCards(std::vector<TDiemKCTD>(3, point(false, false)), 4, X0, 0);
    ASSERT_EQ(full.size(), 3u);
    EXPECT_EQ(full[1].Yi, 210);
    EXPECT_EQ(full[2].Yi, 420);
    EXPECT_EQ(full[2].Xi, X0);

    EXPECT_EQ(ChainageText(12345.678), "Km12+345.68");
    // Two decimals alone would give Km2+999.97. The expected text shows that a remainder this
    // close to 1000 is carried into the next kilometre.
    EXPECT_EQ(ChainageText(2999.97), "Km3+0.00");
    TCardDialogValues v;
    v.DNgay = QDate(2020, 3, 5);
    v.EXA = QStringLiteral("Hòa Khánh");
    const TCardTexts t = cardTexts(v);
    EXPECT_EQ(t.Ngay, "05/03/2020");
    // A template of TCVN3 fonts gets the typed texts in that code, a Unicode one as typed.
    for (const bool tcvn3 : {false, true})
        for (const auto& [tag, value] : CardAttributes(3, point(true, false), t, nullptr, {}, {}, tcvn3))
            if (tag == "XA") {
                EXPECT_EQ(value, tcvn3 ? platform::cad::unicodeToTcvn3(v.EXA) : v.EXA);
                // Decoding gives back the typed text only if it was encoded first. Unicode text
                // passed through the decoder comes out changed, so the sample must contain
                // accented letters for this to tell the two cases apart.
                EXPECT_EQ(platform::cad::tcvn3ToUnicode(value) == v.EXA, tcvn3);
            }
    for (const auto& [tag, value] : CardAttributes(3, point(true, false), t, nullptr, {}, {})) {
        // The year has a tag of its own, taken from the same date as the full day text.
        if (tag == "NAM") {
            EXPECT_EQ(value, "2020");
        }
        if (tag == "LT" || tag == "TIM") {
            EXPECT_TRUE(value.isEmpty()) << "no route: no chainage";
        }
    }
}

// Coordinates are compared with PROJ pipelines written out here, so an error in the shift or
// projection code cannot hide in its own expected values.
TEST(CardCoordinates, ZonesTextsAndSystemsAgreeWithProj)
{
    double cm = 0;
    // Zone 48 runs from 102° up to 108° with its central meridian at 105°. The lower edge belongs
    // to the zone, so 102.0 gives 48 while 101.999 gives 47 and meridian 99°. The meridian comes
    // back in radians.
    EXPECT_EQ(UTMZone(105.0, cm), 48);
    EXPECT_NEAR(cm * 180 / M_PI, 105, 1e-12);
    EXPECT_EQ(UTMZone(102.0, cm), 48);
    EXPECT_EQ(UTMZone(101.999, cm), 47);
    EXPECT_NEAR(cm * 180 / M_PI, 99, 1e-12);
    // The fraction 0.02683 × 60 is 1.6098, so 1 minute; 0.6098 × 60 is 36.588, shown as 36.59
    // seconds.
    EXPECT_EQ(cardDegreeText(21.02683, true), "21° 1' 36.59\"N");

    CardProjection vn;
    vn.SetProjection(kCardVN2000, 0, "105", "00", nullptr);
    // ChuyenToado takes northing, easting, height, while the PROJ pipelines take easting first.
    // Swapping them on one side only breaks every comparison below.
    const TCardCoordinates c = vn.ChuyenToado(2326000.125, 512000.5, 10);
    EXPECT_EQ(c.sXL, "2326000.125");
    // The steps are: unproject the grid, go to geocentric, apply the seven-parameter shift, return
    // to degrees, project to UTM 48. The rotation convention must be named, because the other one
    // reverses the signs of the three rotations.
    testing_support::ProjOracle geo(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84 "
        "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 +z=-111.45032835 "
        "+rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 +convention=coordinate_frame "
        "+step +inv +proj=cart +ellps=WGS84 +step +proj=utm +zone=48 +ellps=WGS84");
    const PJ_COORD u = geo.run(512000.5, 2326000.125, 10);
    // The results are texts and have to be parsed back; a tolerance of one millimetre leaves room
    // for their rounding.
    EXPECT_NEAR(c.sXW.toDouble(), u.enu.n, 1e-3);
    EXPECT_NEAR(c.sYW.toDouble(), u.enu.e, 1e-3);
    EXPECT_TRUE(c.sBW.startsWith("(UTM-48North/CM:105° 00')  (21° ")) << c.sBW.toStdString();
    EXPECT_TRUE(c.sLW.endsWith("\"E"));

    // GeoConvert writes the same degrees, minutes and seconds, and the same UTM figures.
    const PJ_COORD g = testing_support::ProjOracle(
                           "+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9999 +x_0=500000 +ellps=WGS84 "
                           "+step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-191.90441429 +y=-39.30318279 "
                           "+z=-111.45032835 +rx=-0.00928836 +ry=0.01975479 +rz=-0.00427372 +s=0.252906278 "
                           "+convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_out=deg")
                           .run(512000.5, 2326000.125, 10);
    QProcess gc;
    gc.start(QStringLiteral("GeoConvert"), {QStringLiteral("-d"), QStringLiteral("-p"), QStringLiteral("1")});
    // GeoConvert is an optional second check: where it cannot be started, this block is skipped
    // and the PROJ comparisons still stand.
    if (gc.waitForStarted(5000)) {
        // Latitude goes first, the order in which GeoConvert reads a plain pair of degrees. Twelve
        // decimals keep the input from affecting the last printed digit.
        gc.write(QStringLiteral("%1 %2\n").arg(g.lp.phi, 0, 'f', 12).arg(g.lp.lam, 0, 'f', 12).toLatin1());
        gc.closeWriteChannel();
        gc.waitForFinished(10000);
        const QStringList dms = QString::fromLatin1(gc.readAllStandardOutput()).trimmed().split(' ');
        ASSERT_EQ(dms.size(), 2);
        auto ours = [](QString t) { return t.remove(' ').replace("°", "d"); };
        // GeoConvert pads minutes and seconds with zeros and the card texts do not, so 21d01'06.5"
        // becomes 21d1'6.5" before comparing.
        auto theirs = [](QString t) { return t.replace(QRegularExpression("d0(\\d)'"), "d\\1'").replace(QRegularExpression("'0(\\d)\\."), "'\\1."); };
        // The UTM label stands in front of the latitude, so only the text after the last bracket
        // is compared.
        EXPECT_EQ(ours(c.sBW.mid(c.sBW.lastIndexOf('(') + 1)), theirs(dms[0]));
        EXPECT_EQ(ours(c.sLW), theirs(dms[1]));
    }

    CardProjection w;
    w.SetProjection(kCardWGS84, 1, "105", "0", nullptr);
    const TCardCoordinates cw = w.ChuyenToado(2326000, 512000, 0);
    // When the source system is already WGS84 there is no shift, so both latitudes are the same
    // text and the UTM label is left out.
    EXPECT_EQ(cw.sBW, cw.sBL);
    EXPECT_FALSE(cw.sBW.contains("(UTM-"));

    // South of the equator: the south form with one blank.
    const TCardCoordinates s = vn.ChuyenToado(-1000, 500000, 0);
    EXPECT_TRUE(s.sBW.startsWith("(UTM-48 South/CM:105° 00') (")) << s.sBW.toStdString();

    // UTM before 1975: unprojected on Everest 1830 and shifted from there.
    CardProjection utm;
    utm.SetProjection(kCardUTM1975, 1, "105", "0", nullptr);
    const TCardCoordinates cu = utm.ChuyenToado(1216000, 685000, 0);
    // This shift is a translation only, so no rotation convention is needed. The scale is 0.9996
    // here, against 0.9999 in the VN-2000 pipeline above.
    testing_support::ProjOracle ev(
        "+proj=pipeline +step +inv +proj=tmerc +lon_0=105 +k=0.9996 +x_0=500000 +ellps=evrst30 "
        "+step +proj=cart +ellps=evrst30 +step +proj=helmert +x=198 +y=881 +z=317 "
        "+step +inv +proj=cart +ellps=WGS84 +step +proj=utm +zone=48 +ellps=WGS84");
    const PJ_COORD e = ev.run(685000, 1216000, 0);
    EXPECT_NEAR(cu.sXW.toDouble(), e.enu.n, 1e-3);
    EXPECT_NEAR(cu.sYW.toDouble(), e.enu.e, 1e-3);
}

TEST(CardSketch, EntitiesInTheWindowAreCutOrCopied)
{
    cad::CadDocument doc;
    TDiemKCTD p;
    // The point is at northing 1000, easting 2000 with a window of 50 each way. The drawing calls
    // below take easting first, so the circle at (2000, 1000) sits on the point.
    p.X = 1000, p.Y = 2000;
    p.Xtr = 1050, p.Xbl = 950, p.Ytr = 2050, p.Ybl = 1950;
    doc.AddLine(1900, 1000, 0, 2100, 1000, 0);           // across, both ends outside
    doc.AddText2("NHA", 2048, 1000, 0, 0, 2.5, 1, 0, 0);  // half inside
    doc.AddCircle(2000, 1000, 0, 5);                      // wholly inside
    doc.AddLine(3000, 3000, 0, 3100, 3100, 0);           // far away
    const auto ids = CollectEntities(doc);
    // The point is moved to northing 5000, easting 9000, so copies shift by 7000 east and 4000
    // north. The two added are the cut line and the circle.
    const int added = Vesohoamoc(doc, ids, p, 5000, 9000, true);
    EXPECT_EQ(added, 2);
    // This counts on the copies getting consecutive ids in the order of the originals: the circle
    // is last and the line just before it.
    const cad::Entity* cut = doc.entity(doc.lastEntityId() - 1);
    ASSERT_EQ(cut->type, cad::EntityType::Line);
    EXPECT_EQ(cut->v[0].x, 1950 + 7000);
    EXPECT_EQ(cut->v[1].x, 2050 + 7000);
    EXPECT_EQ(cut->v[0].y, 5000);
    // The list was taken before the first call, so the copies made by that call are not drawn
    // again.
    EXPECT_EQ(Vesohoamoc(doc, ids, p, 5000, 9000, false), 3) << "the text too when not wholly inside is allowed";
}

// Five GPS cards in a plan: inserts of the template with their tags, read back by ezdxf.
TEST(CardDrawing, FiveGpsCardsAreDrawnWithTheirTagsAndSketches)
{
    cad::CadDocument doc;
    const int gps = block(doc, "GPS", {"GPS", "ELEV"});
    for (int i = 0; i < 5; ++i)
        insert(doc, gps, 600000 + 300 * i, 2300000, 0, {{"GPS", QStringLiteral("GPS-%1").arg(i + 1)}, {"ELEV", "15.25"}});
    // The line runs through all five points, which gives every sketch something to cut.
    doc.AddLine(599900, 2300000, 0, 601500, 2300000, 0);
    TBlockGrid grid;
    ScanBlockKinds(doc, grid);
    const auto pts = GetDiemKC(doc, grid, CollectEntities(doc), {});
    ASSERT_EQ(pts.size(), 5u);
    TCardRun run;
    run.supportFolder = QDir(QString(BRELKO_SOURCE_DIR)).filePath("resources/Support");
    run.kind = 1;
    TCardDialogValues typed;
    // The blanks around the text are deliberate: the value read back from the file must come
    // without them.
    typed.ENGUOILAP = QStringLiteral(" Nguyễn Văn An ");
    typed.ETI = QStringLiteral("Đà Nẵng");
    run.texts = cardTexts(typed);
    std::vector<int> percents;
    run.progress = [&](const QString&, int p) {
        percents.push_back(p);
        return true;
    };
    // Both the list and the count are taken before drawing, so the sketches use plan objects only
    // and the growth can be measured afterwards.
    const auto entities = CollectEntities(doc);
    const int before = doc.CountEntities();
    EXPECT_EQ(VeGhichudiem(doc, pts, entities, 2310000, 610000, run), 5);
    EXPECT_EQ(percents.back(), 100);
    const int card = doc.GetBlockByName("GhichudiemGPS-HE");
    ASSERT_GE(card, 0);
    int cards = 0;
    doc.forEachEntity([&](const cad::Entity& e) {
        if (e.type == cad::EntityType::Insert && e.shape().block == card)
            ++cards;
    });
    EXPECT_EQ(cards, 5);
    // Five of the new entities are the card inserts, so anything beyond that has to come from the
    // sketches.
    EXPECT_GT(doc.CountEntities(), before + 5) << "the sketches";
    QTemporaryDir dir;
    const QString out = dir.filePath("plan.dxf");
    ASSERT_TRUE(cad::writeDxfFile(out, doc));
    QProcess py;
    // The recovering reader loads even a damaged file and lists its faults, so the test can count
    // them rather than stop at the first. Tags are read from the first card, fonts from all cards,
    // and the result returns as one JSON object.
    py.start("/usr/bin/python3", {"-c", R"(
import ezdxf, json, sys
from ezdxf import recover
doc, aud = recover.readfile(sys.argv[1])
cards = [e for e in doc.modelspace().query('INSERT') if e.dxf.name == 'GhichudiemGPS-HE']
first = {a.dxf.tag: a.dxf.text for a in cards[0].attribs}
fonts = sorted({doc.styles.get(a.dxf.style).dxf.font for c in cards for a in c.attribs})
print(json.dumps({'errors': len(aud.errors), 'cards': len(cards), 'ten': first.get('TEN', ''), 'dc': first.get('DC', ''),
                  'author': first.get('NGUOICHONMOC', ''), 'province': first.get('TINH', ''),
                  'system': first.get('HDC', ''), 'fonts': fonts,
                  'x': cards[1].dxf.insert[0], 'y': cards[1].dxf.insert[1]}))
)", out});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject r = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    EXPECT_EQ(r["errors"].toInt(), 0);
    EXPECT_EQ(r["cards"].toInt(), 5);
    EXPECT_EQ(r["ten"].toString(), "GPS-1");
    EXPECT_EQ(r["dc"].toString(), "15.250m");
    // The typed texts read as Vietnamese in the face the template sets them in.
    EXPECT_EQ(r["author"].toString(), QStringLiteral("Nguyễn Văn An"));
    EXPECT_EQ(r["province"].toString(), QStringLiteral("Đà Nẵng"));
    EXPECT_EQ(r["system"].toString(), QStringLiteral("Quốc gia"));
    EXPECT_EQ(r["fonts"].toArray(), QJsonArray({"times.ttf"})) << QJsonDocument(r).toJson().toStdString();
    EXPECT_DOUBLE_EQ(r["x"].toDouble(), 610000);
    // The second card lies 140 south of the pick, as in the planned layout. DXF puts easting in x,
    // so the northing is read from y.
    EXPECT_DOUBLE_EQ(r["y"].toDouble(), 2310000 - 140);
}

// Cards drawn once carry copies of the plan's point blocks in their sketches:
// a later run cards the plan's points, not those copies.
TEST(CardDrawing, ALaterRunCardsThePlanPointsNotTheCopiesInTheSketches)
{
    cad::CadDocument doc;
    const int gps = block(doc, "GPS", {"GPS", "ELEV"});
    for (int i = 0; i < 3; ++i)
        insert(doc, gps, 600000 + 30 * i, 2300000 + 20 * i, 0, {{"GPS", QStringLiteral("GPS-%1").arg(i + 1)}, {"ELEV", "15.25"}});
    doc.AddLine(599900, 2300000, 0, 601500, 2300000, 0);
    TBlockGrid grid;
    ScanBlockKinds(doc, grid);
    const auto first = GetDiemKC(doc, grid, CollectEntities(doc), {});
    ASSERT_EQ(first.size(), 3u);
    TCardRun run;
    run.supportFolder = QDir(QString(BRELKO_SOURCE_DIR)).filePath("resources/Support");
    run.kind = 1;
    ASSERT_EQ(VeGhichudiem(doc, first, CollectEntities(doc), 2310000, 610000, run), 3);
    int inserts = 0;
    doc.forEachEntity([&](const cad::Entity& e) { inserts += e.type == cad::EntityType::Insert && e.shape().block == gps; });
    // Without copies the rest would pass for no reason, so the test stops here if the sketches
    // hold none.
    ASSERT_GT(inserts, 3) << "the sketches hold copies of the point blocks";
    // The entities are collected afresh, this time with the cards and sketches among them, while
    // the grid stays the same.
    const auto later = GetDiemKC(doc, grid, CollectEntities(doc), {});
    ASSERT_EQ(later.size(), first.size());
    for (size_t i = 0; i < later.size(); ++i) {
        EXPECT_EQ(later[i].Ten, first[i].Ten);
        // Position is what tells an original from its copy: the copies lie by the cards, about 10
        // km from the plan's points.
        EXPECT_EQ(later[i].X, first[i].X);
        EXPECT_EQ(later[i].Y, first[i].Y);
    }
}
