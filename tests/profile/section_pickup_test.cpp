// Sections and profiles read back from a drawing: the text readers, the
// ground pieces joined, the section files written, the profile from its band
// texts, and drawings picked up whole (this program's own sheet and a sheet
// made elsewhere).

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/drawing/section_pickup.h"
#include "profile/editor/drawing_pickup.h"
#include "profile/editor/profile_files.h"
#include "tests/profile/profile_fixture.h"
#include "tests/route/ezdxf_script.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace profile_drawing;
using platform::cad::CadDocument;

namespace {

void text(CadDocument& doc, const char* layer, const QString& t, double x, double y, bool mtext = false)
{
    doc.AddLayer(QString::fromLatin1(layer));
    doc.SetCurLayerByName(QString::fromLatin1(layer));
    if (mtext)
        doc.AddMText(t, x, y, 0, 2);
    else
        doc.AddText2(t, x, y, 0, 0, 2, 1, 0, 0);
}

void line(CadDocument& doc, const char* layer, double x1, double y1, double x2, double y2)
{
    doc.AddLayer(QString::fromLatin1(layer));
    doc.SetCurLayerByName(QString::fromLatin1(layer));
    doc.AddLine(x1, y1, 0, x2, y2, 0);
}

void pline(CadDocument& doc, const char* layer, const std::vector<std::pair<double, double>>& pts)
{
    doc.AddLayer(QString::fromLatin1(layer));
    doc.SetCurLayerByName(QString::fromLatin1(layer));
    doc.ClearVertices();
    for (auto [x, y] : pts)
        doc.AddVertex(x, y, 0);
    doc.AddPolyline(0, false);
}

} // namespace

TEST(SectionPickup, StationAndNameTexts)
{
    const std::pair<const char*, double> stations[] = {
        {"Km 2+050.5", 2050.5}, {"0+000", 0}, {"Km:1+234.5", 1234.5}, {"Km0+100", 100}, {"KM: 12+ 345.60", 12345.6},
        {"không số", 0}, {"", 0}, {"125", 125}, {"125.5", 125.5}, {"Km 1+abc", 0}, {"1+", 0}};
    for (auto [t, v] : stations)
        EXPECT_DOUBLE_EQ(ParseStationText(QString::fromUtf8(t)), v) << t;
    const std::pair<const char*, const char*> names[] = {
        {"Cọc: C12", "C12"}, {"Cọc:C1", "C1"}, {"STAKE K5", "K5"}, {" H3 ", "H3"}, {"C1:", ""}};
    for (auto [t, v] : names)
        EXPECT_EQ(StripNameLabel(QString::fromUtf8(t)), QString::fromUtf8(v)) << t;
}

TEST(SectionPickup, ReadersOfTheLayers)
{
    CadDocument doc;
    // One layer with names and chainages: a text or an mtext gives what its
    // first letter says; a text of neither letter gives both.
    text(doc, "TC", QString::fromUtf8("Cọc: C1"), 0, 10);
    text(doc, "TC", "Km0+020", 0, 5);
    text(doc, "TC", "Cọc: C2", 50, 10, true);
    text(doc, "TC", "Km0+040", 50, 5, true);
    text(doc, "TC", "60", 60, 5);
    text(doc, "TC", "H3", 60, 5, true);
    SectionPickup p;
    p.nameInitial = QChar('C');
    p.stationInitial = QChar('K');
    p.ReadSectionNamesAndStations(doc, "TC");
    QStringList names;
    for (const TName1& n : p.stakeNames)
        names.append(n.T);
    std::vector<double> lts;
    for (const Tlytrinh1& s : p.stations)
        lts.push_back(s.Lt);
    EXPECT_EQ(names, (QStringList{"C1", "C2", "60"}));
    EXPECT_EQ(lts, (std::vector<double>{20, 40, 60}));
    // Centre lines: vertical lines and two-vertex polylines, upper end first.
    line(doc, "TIM", 5, 0, 5, 20);     // drawn upwards
    line(doc, "TIM", 6, 30, 6, 10);    // drawn downwards
    line(doc, "TIM", 7, 0, 7.001, 20); // not vertical
    pline(doc, "TIM", {{8, 0}, {8, 10}, {8, 20}});
    pline(doc, "TIM", {{9, 3}, {9, 1}});
    p.ReadSectionCentreLines(doc, "TIM");
    ASSERT_EQ(p.centreLines.size(), 3u);
    const double want[][4] = {{5, 20, 5, 0}, {6, 30, 6, 10}, {9, 3, 9, 1}};
    for (size_t i = 0; i < 3; ++i) {
        const TLines1& c = p.centreLines[i];
        EXPECT_EQ((std::vector<double>{c.X, c.Y, c.x1, c.y1}), (std::vector<double>(want[i], want[i] + 4))) << i;
    }
}

TEST(SectionPickup, PiecesJoinedAsShapelyMergesThem)
{
    // Two ground lines of 6 and 4 pieces, shuffled and half of them reversed,
    // and a closed square of 4 pieces.
    std::vector<TLines1> pieces;
    auto chain = [&](const std::vector<std::pair<double, double>>& pts) {
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            pieces.push_back({pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second});
    };
    chain({{0, 0}, {1, 0.5}, {2, 0.25}, {3, 1}, {4, 1.5}, {5, 1}, {6, 2}});
    chain({{100, 0}, {101, 1}, {102, 0.5}, {103, 2}, {104, 1}});
    chain({{200, 0}, {201, 0}, {201, 1}, {200, 1}, {200, 0}});
    std::mt19937 rng(7);
    std::shuffle(pieces.begin(), pieces.end(), rng);
    for (size_t i = 0; i < pieces.size(); i += 2)
        pieces[i] = {pieces[i].x1, pieces[i].y1, pieces[i].X, pieces[i].Y};
    const auto lines = JoinGroundPieces(pieces);
    // The same pieces through shapely's linemerge, each line as a set of
    // vertices written in order from its lower-x end.
    QString wkt = "MULTILINESTRING(";
    for (size_t i = 0; i < pieces.size(); ++i)
        wkt += QStringLiteral("%1(%2 %3, %4 %5)").arg(i ? "," : "").arg(pieces[i].X).arg(pieces[i].Y).arg(pieces[i].x1).arg(pieces[i].y1);
    wkt += ")";
    auto canon = [](std::vector<std::pair<double, double>> l) {
        const bool closed = l.front() == l.back();
        if (closed) {
            l.pop_back();
            std::rotate(l.begin(), std::min_element(l.begin(), l.end()), l.end());
            if (l.size() > 2 && l.back() < l[1])
                std::reverse(l.begin() + 1, l.end());
        } else if (l.back() < l.front()) {
            std::reverse(l.begin(), l.end());
        }
        QStringList s;
        for (auto [x, y] : l)
            s.append(QStringLiteral("%1 %2").arg(x).arg(y));
        return (closed ? QStringLiteral("ring ") : QStringLiteral("line ")) + s.join(',');
    };
    QStringList ours;
    for (const auto& l : lines)
        ours.append(canon(l));
    ours.sort();
    const QStringList py = RunEzdxf(wkt, R"(
import sys
from shapely import wkt, ops
m = ops.linemerge(wkt.loads(sys.argv[1]))
out = []
for g in getattr(m, 'geoms', [m]):
    c = [(float(x), float(y)) for x, y in g.coords]
    closed = c[0] == c[-1]
    if closed:
        c = c[:-1]
        k = c.index(min(c)); c = c[k:] + c[:k]
        if len(c) > 2 and c[-1] < c[1]: c = [c[0]] + c[1:][::-1]
    elif c[-1] < c[0]:
        c = c[::-1]
    f = lambda v: ('%g' % v)
    out.append(('ring ' if closed else 'line ') + ','.join(f(x) + ' ' + f(y) for x, y in c))
for s in sorted(out): print(s)
)");
    EXPECT_EQ(ours, py);
    ASSERT_EQ(lines.size(), 3u);
    // A line drawn as one polyline keeps its vertices as drawn (nothing to join).
    EXPECT_TRUE(JoinGroundPieces({}).empty());
    // Ends within the tolerance meet; farther ones do not.
    EXPECT_EQ(JoinGroundPieces({{0, 0, 1, 0}, {1 + 1e-9, 0, 2, 0}}).size(), 1u);
    EXPECT_EQ(JoinGroundPieces({{0, 0, 1, 0}, {1.001, 0, 2, 0}}).size(), 2u);
}

namespace {

// Two sections drawn at 1:100 (1 mm = 0.1 m): ground polylines or pieces,
// centre lines, names, chainages and centre elevations near the centre's ends.
void drawSection(CadDocument& doc, double cx, double cy, const QString& name, const QString& station,
                 const QString& elev, const std::vector<std::pair<double, double>>& ground, bool pieces)
{
    std::vector<std::pair<double, double>> pts;
    for (auto [dx, dy] : ground)
        pts.push_back({cx + dx, cy + dy});
    if (pieces) {
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            line(doc, "TN", pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second);
    } else {
        pline(doc, "TN", pts);
    }
    line(doc, "TIM", cx, cy - 30, cx, cy + 15);   // drawn downwards: read upper end first
    text(doc, "TEN", name, cx - 3, cy + 25);
    text(doc, "LT", station, cx - 5, cy + 19);
    text(doc, "CD", elev, cx - 1, cy - 32);
}

} // namespace

TEST(SectionPickup, AColumnOfManySectionsFindsEachCentre)
{
    // 50,000 sections drawn one above the other on one centre X: each finds
    // its own centre line, but the seventh a short line drawn before all of
    // them; a line down the whole column drawn last is no section's.
    CadDocument doc;
    const int n = 50000;
    line(doc, "TIM", 0, 7 * 100 - 1, 0, 7 * 100 + 1);
    for (int i = 0; i < n; ++i)
        drawSection(doc, 0, 100 * i, QStringLiteral("C%1").arg(i), QStringLiteral("Km0+%1").arg(i), "10.00",
                    {{-20, -1}, {0, 0}, {20, 1}}, false);
    line(doc, "TIM", 0, -1e6, 0, 1e7);
    SectionPickup p;
    p.ReadSectionStakeNames(doc, "TEN");
    p.ReadSectionStations(doc, "LT");
    p.ReadSectionCentreLines(doc, "TIM");
    p.ReadSectionElevationTexts(doc, "CD");
    ASSERT_TRUE(p.AssembleSections(doc, "TN"));
    ASSERT_EQ(p.sections.size(), size_t(n));
    for (int i = 0; i < n; i += 7) {
        const TPline1& s = p.sections[size_t(i)];
        ASSERT_EQ(s.T, QStringLiteral("C%1").arg(i));
        EXPECT_EQ(s.It, 1);
        EXPECT_EQ(s.Ydd, i == 7 ? 699 : 100 * i - 30) << i;
        EXPECT_EQ(s.Ydt, i == 7 ? 701 : 100 * i + 15) << i;
    }
}

TEST(SectionPickup, SectionFilesOfTwoSections)
{
    CadDocument doc;
    // Listed second by chainage though drawn first.
    drawSection(doc, 500, 0, QString::fromUtf8("Cọc: C2"), "Km0+040", "11.20",
                {{-40, -5}, {-10, 2}, {0, 0}, {10, 3}, {0, -4}}, true);
    drawSection(doc, 0, 0, QString::fromUtf8("Cọc: C1"), "Km0+020", "10.00", {{-30, -2}, {-10, 1}, {0, 0}, {20, -3}},
                false);
    // A ground line that no centre line meets is passed over and named.
    pline(doc, "TN", {{2000, 0}, {2010, 1}});
    SectionPickup p;
    p.scale = 100;
    p.ReadSectionStakeNames(doc, "TEN");
    p.ReadSectionStations(doc, "LT");
    p.ReadSectionCentreLines(doc, "TIM");
    p.ReadSectionElevationTexts(doc, "CD");
    ASSERT_TRUE(p.AssembleSections(doc, "TN"));
    ASSERT_EQ(p.sections.size(), 2u);
    ASSERT_EQ(p.notes.size(), 1);
    EXPECT_TRUE(p.notes[0].contains("2000.000")) << p.notes[0].toStdString();
    const SectionPickup::Files f = p.SectionFileLines();
    // The point exactly under the centre that is not the centre vertex goes to
    // the right with distance 0. Left: 1 m and 3 m; first from the centre in
    // .dcf and .dcfx, then from the previous point; .dc2 all from the centre.
    EXPECT_EQ(f.dc2, (QStringList{"C1", "1.00\t0.10", "3.00\t-0.20", "", "2.00\t-0.30", "C2", "1.00\t0.20",
                                  "4.00\t-0.50", "", "0.00\t-0.40", "1.00\t0.30"}));
    EXPECT_EQ(f.dcf, (QStringList{"C1", "1.00\t10.10", "2.00\t9.80", "", "2.00\t9.70", "C2", "1.00\t11.40",
                                  "3.00\t10.70", "", "0.00\t10.80", "1.00\t11.50"}));
    EXPECT_EQ(f.dpf, (QStringList{"C1\t20.000\t10.00\t0.000", "C2\t40.000\t11.20\t0.000"}));
    EXPECT_EQ(f.dcfx, (QStringList{"POLE\tC1\t20.000\t10.00\t1800000\t0\t0\tNO", "L\t1.00\t10.10", "L\t2.00\t9.80",
                                   "R\t2.00\t9.70", "POLE\tC2\t40.000\t11.20\t1800000\t0\t0\tNO", "L\t1.00\t11.40",
                                   "L\t3.00\t10.70", "R\t0.00\t10.80", "R\t1.00\t11.50"}));
    // A section whose centre elevation is no number is left out of all files.
    p.sections[0].D = "x";
    EXPECT_EQ(p.SectionFileLines().dpf, (QStringList{"C2\t40.000\t11.20\t0.000"}));
    // No ground line on the layer: nothing to write.
    SectionPickup none;
    EXPECT_FALSE(none.AssembleSections(doc, "KHONG"));
}

TEST(SectionPickup, ProfileFromTheBandTexts)
{
    CadDocument doc;
    // Stakes every 20 m at 1:1000 (20 mm apart); the distance texts 0.8 mm
    // right of their stakes, the band limit at y = -30.
    const double limit = -30;
    auto add = [&](int order) {
        const std::vector<int> idx = order == 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{2, 0, 1};
        for (int i : idx) {
            text(doc, "TEN", QStringLiteral("C%1").arg(i + 1), 100 + 20 * i, -40);
            text(doc, "CAO", QStringLiteral("%1").arg(10.5 + i, 0, 'f', 2), 100 + 20 * i, -10);
            text(doc, "KC", QStringLiteral("%1").arg(20.0 * i + 100, 0, 'f', 2), 100.8 + 20 * i, -50);
            text(doc, "KC", "20.00", 110 + 20 * i, -20);   // individual distances above the limit
        }
        text(doc, "YTC", QString::fromUtf8("A= 35˚07'05.3\" R=250.00 L=60.00"), 130, -60);
        text(doc, "YTC", "D1", 130.05, -65);
        text(doc, "YTC", QString::fromUtf8("A= 12˚30' R=500"), 140, -60);
    };
    CadDocument reordered;
    add(0);
    const ProfilePickup a = ReadDrawnProfile(doc, "TEN", "CAO", "KC", "YTC", limit);
    EXPECT_EQ(a.lines, (QStringList{"3", "C1\t100.00\t10.50\t0.000", "C2\t120.00\t11.50\t0.000",
                                    "C3\t140.00\t12.50\t0.000", "2",
                                    // one height, 30 below the limit: more than 26.5, right side
                                    "P\t130.000\t35\t07\t05.3\t250.00\t60.00\tD1",
                                    "P\t140.000\t12\t30\t500\t0.000\t0.000\t"}));
    // The second curve has no apex name: D1 lies 10 mm away.
    // Drawn in another order: the same profile.
    CadDocument& r = reordered;
    for (int i : {2, 0, 1}) {
        text(r, "KC", QStringLiteral("%1").arg(20.0 * i + 100, 0, 'f', 2), 100.8 + 20 * i, -50);
        text(r, "CAO", QStringLiteral("%1").arg(10.5 + i, 0, 'f', 2), 100 + 20 * i, -10);
    }
    for (int i : {1, 2, 0})
        text(r, "TEN", QStringLiteral("C%1").arg(i + 1), 100 + 20 * i, -40);
    text(r, "YTC", QString::fromUtf8("A= 35˚07'05.3\" R=250.00 L=60.00"), 130, -60);
    text(r, "YTC", "D1", 130.05, -65);
    text(r, "YTC", QString::fromUtf8("A= 12˚30' R=500"), 140, -60);
    const ProfilePickup b = ReadDrawnProfile(r, "TEN", "CAO", "KC", "YTC", limit);
    EXPECT_EQ(b.lines.mid(0, 4), a.lines.mid(0, 4));
    // Curve texts at one height close under the limit are left curves;
    // curves at two heights: the upper left, the lower right.
    const ProfilePickup c = ReadDrawnProfile(doc, "TEN", "CAO", "KC", "YTC", -45);
    EXPECT_TRUE(c.lines[5].startsWith("T\t")) << c.lines[5].toStdString();
    text(doc, "YTC", QString::fromUtf8("A= 5˚ R=900"), 160, -70);
    const ProfilePickup d = ReadDrawnProfile(doc, "TEN", "CAO", "KC", "YTC", limit);
    ASSERT_EQ(d.lines.size(), 8);
    EXPECT_TRUE(d.lines[5].startsWith("T\t"));
    EXPECT_EQ(d.lines[7], "5    900\t");   // two columns: the cleaned text alone
    // Without a limit no distance is read: no stake line, no curve.
    EXPECT_EQ(ReadDrawnProfile(doc, "TEN", "CAO", "KC", "YTC", kNoBandLimit).lines, (QStringList{"0"}));
    // Without stake names nothing at all.
    EXPECT_TRUE(ReadDrawnProfile(doc, "KHONG", "CAO", "KC", "YTC", limit).lines.isEmpty());
}

TEST(SectionPickup, ManyCurvesTakeTheFirstApexWithinReach)
{
    // 100,000 curve texts and as many apex names on one band: each curve
    // takes the first apex name in drawing order less than 0.1 from its X,
    // a clump of later names on one of them.
    CadDocument doc;
    text(doc, "TEN", "C1", 100, -40);
    text(doc, "CAO", "10.00", 100, -10);
    text(doc, "KC", "100.00", 100.8, -50);
    text(doc, "KC", "120.00", 120.8, -50);
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        text(doc, "YTC", QStringLiteral("A= 5 R=900"), 1000 + i, -60);
    for (int i = n - 1; i >= 0; --i)
        text(doc, "YTC", QStringLiteral("D%1").arg(i), 1000 + i + (i % 3 - 1) * 0.09, -65);
    for (int i = 0; i < n; ++i)
        text(doc, "YTC", QStringLiteral("DX%1").arg(i), 1000 + 997, -65);
    const ProfilePickup p = ReadDrawnProfile(doc, "TEN", "CAO", "KC", "YTC", -30);
    ASSERT_EQ(p.curves, n);
    const QStringList curves = p.lines.mid(3);
    ASSERT_EQ(curves.size(), n);
    for (int i = 0; i < n; i += 997)
        EXPECT_TRUE(curves[i].endsWith(QStringLiteral("\tD%1").arg(i))) << curves[i].toStdString();
    // none within reach of 0.1
    CadDocument apart;
    text(apart, "TEN", "C1", 100, -40);
    text(apart, "CAO", "10.00", 100, -10);
    text(apart, "KC", "100.00", 100.8, -50);
    text(apart, "KC", "120.00", 120.8, -50);
    text(apart, "YTC", QStringLiteral("A= 5 R=900"), 130, -60);
    text(apart, "YTC", QStringLiteral("D9"), 130.1001, -65);
    text(apart, "YTC", QStringLiteral("D8"), 129.9001, -65);
    text(apart, "YTC", QStringLiteral("D7"), 129.8999, -65);
    text(apart, "YTC", QStringLiteral("D6"), 130, -65);
    EXPECT_TRUE(ReadDrawnProfile(apart, "TEN", "CAO", "KC", "YTC", -30).lines.last().endsWith("\tD8"));
}

namespace {

struct SettingsGuard {
    DrawingValues values = drawingValues();
    DrawingSettings controls = TSTDTN();
    ProfileDrawingParameters params = DrawingParameters();
    RunHost host = runHost();
    ~SettingsGuard()
    {
        drawingValues() = values;
        TSTDTN() = controls;
        DrawingParameters() = params;
        runHost() = host;
    }
};

} // namespace

TEST(SectionPickup, OwnDrawingGivesBackItsSections)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcf");
    const std::vector<std::tuple<const char*, double, double>> stakes{
        {"C1", 0, 10}, {"C2", 20, 11.25}, {"H1", 45.5, 12.4}, {"C4", 60, 12}};
    int k = 0;
    for (const auto& [name, lt, h] : stakes)
        profile_test::typeStake(d, ++k, name, QString::number(lt, 'f', 3), QString::number(h, 'f', 3));
    // Individual distances on each side, heights absolute.
    const std::vector<std::pair<double, double>> left{{3, 10.4}, {5, 9.8}}, right{{4, 10.2}, {6.5, 11.5}};
    for (int i = 1; i <= 4; ++i) {
        profile::TTDTN& t = d.ListTDTN[i];
        t.CheckTN = true;
        t.dst = {0}, t.dht = {0}, t.Cdt = {QString()};
        t.dsp = {0}, t.dhp = {0}, t.Cdp = {QString()};
        for (auto [dd, hh] : left)
            t.dst.push_back(dd), t.dht.push_back(hh + i - 1), t.Cdt.append(QString());
        for (auto [dd, hh] : right)
            t.dsp.push_back(dd), t.dhp.push_back(hh + i - 1), t.Cdp.append(QString());
    }
    d.ColV = 0;
    CadDocument doc;
    runHost().drawing = &doc;
    runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    DrawingParameters().sectionRows = 3;
    DrawingParameters().profileKind = 0;
    ProfileDrawing run;
    run.DrawCrossSections(d);
    run.DrawLongitudinalProfile(d);
    // Through a DXF file, as the user's drawing would come.
    const QString dxf = dir.filePath("route.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(dxf, doc, {}, nullptr));
    CadDocument back;
    ASSERT_TRUE(back.FileOpen(dxf));
    const profile::PickupOutcome o =
        profile::PickUpSections(back, dxf, profile::PickupKind::OwnDrawing, profile::OwnDrawingLayers(), 200);
    ASSERT_TRUE(o.written) << o.message.toStdString();
    EXPECT_TRUE(o.message.isEmpty()) << o.message.toStdString();
    EXPECT_TRUE(o.notes.isEmpty()) << o.notes.join('\n').toStdString();
    EXPECT_TRUE(o.profileWritten);
    EXPECT_EQ(o.sections, 4);
    EXPECT_EQ(o.stakes, 4);
    EXPECT_EQ(o.loadFile, dir.filePath("route.dc2"));
    profile::ProfileDocument loaded;
    ASSERT_TRUE(profile::LoadPickedUpSections(loaded, o, nullptr));
    ASSERT_GE(loaded.ListTDTN.size(), 5u);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const profile::TTDTN& a = d.ListTDTN[i];
        const profile::TTDTN& b = loaded.ListTDTN[i];
        EXPECT_EQ(b.Ten, a.Ten);
        EXPECT_NEAR(b.lt, a.lt, 0.005);
        EXPECT_NEAR(b.Hdt, a.Hdt, 0.005);
    }
    // The written files: offsets and heights of the document to the drawing's
    // decimals (C2: centre 11.25, left 11.4 and 10.8, right 11.2 and 12.5).
    const QStringList dcf = profile_test::fileLines(dir.filePath("route.dcf"));
    ASSERT_GE(dcf.size(), 6);
    EXPECT_EQ(dcf.mid(0, 6), (QStringList{"C1", "3.00\t10.40", "5.00\t9.80", "", "4.00\t10.20", "6.50\t11.50"}));
    const QStringList dc2 = profile_test::fileLines(dir.filePath("route.dc2"));
    ASSERT_GE(dc2.size(), 12);
    EXPECT_EQ(dc2.mid(6, 6), (QStringList{"C2", "3.00\t0.15", "8.00\t-0.45", "", "4.00\t-0.05", "10.50\t1.25"}));
    const QStringList dpf = profile_test::fileLines(dir.filePath("route.dpf"));
    EXPECT_EQ(dpf.value(0), "4");
    EXPECT_EQ(dpf.value(3), "H1\t45.50\t12.40\t0.000");
}

TEST(SectionPickup, SheetDrawnElsewhereByEzdxf)
{
    // Two sections at 1:100 on layers of another program's naming: ground as
    // line pieces in mixed directions, centre lines drawn downwards, names
    // and chainages on one layer, elevations below the centre line.
    QTemporaryDir dir;
    const QString dxf = dir.filePath("foreign.dxf");
    RunEzdxf(dxf, R"(
import sys, ezdxf
doc = ezdxf.new('R2010')
m = doc.modelspace()
def section(cx, cy, name, lt, elev, pts):
    p = [(cx + x, cy + y) for x, y in pts]
    for i in range(len(p) - 1):
        a, b = (p[i], p[i + 1]) if i % 2 == 0 else (p[i + 1], p[i])
        m.add_line(a, b, dxfattribs={'layer': 'DTN'})
    m.add_line((cx, cy + 20), (cx, cy - 25), dxfattribs={'layer': 'TIMTN'})
    m.add_text(name, dxfattribs={'layer': 'TENCOC', 'height': 2.5, 'insert': (cx - 4, cy + 28)})
    m.add_text(lt, dxfattribs={'layer': 'TENCOC', 'height': 2.5, 'insert': (cx - 6, cy + 23)})
    m.add_mtext(elev, dxfattribs={'layer': 'CAOTIM', 'char_height': 2, 'insert': (cx - 2, cy - 27)})
section(1000, 500, 'Cọc: C7', 'Km1+120.5', '25.30', [(-50, 5), (-20, -3), (0, 0), (15, 2), (40, -6)])
section(1000, 300, 'Cọc: C6', 'Km1+100', '24.10', [(-30, 1), (0, 0), (25, 4)])
doc.saveas(sys.argv[1])
)");
    CadDocument doc;
    ASSERT_TRUE(doc.FileOpen(dxf));
    profile::PickupLayers l;
    l.name = l.station = "TENCOC";
    l.nameInitial = QChar('C');
    l.stationInitial = QChar('K');
    l.ground = "DTN";
    l.centre = "TIMTN";
    l.elevation = "CAOTIM";
    const profile::PickupOutcome o = profile::PickUpSections(doc, dxf, profile::PickupKind::Sections, l, 100);
    ASSERT_TRUE(o.written) << o.message.toStdString();
    EXPECT_EQ(o.loadFile, dir.filePath("foreign.dcfx"));
    EXPECT_EQ(profile_test::fileLines(dir.filePath("foreign.dc2")),
              (QStringList{"C6", "3.00\t0.10", "", "2.50\t0.40", "C7", "2.00\t-0.30", "5.00\t0.50", "", "1.50\t0.20",
                           "4.00\t-0.60"}));
    profile::ProfileDocument loaded;
    ASSERT_TRUE(profile::LoadPickedUpSections(loaded, o, nullptr));
    ASSERT_GE(loaded.ListTDTN.size(), 3u);
    EXPECT_EQ(loaded.ListTDTN[1].Ten, "C6");
    EXPECT_DOUBLE_EQ(loaded.ListTDTN[2].lt, 1120.5);
    EXPECT_DOUBLE_EQ(loaded.ListTDTN[2].Hdt, 25.3);
    EXPECT_EQ(loaded.FileNameDCF, dir.filePath("foreign.dcf"));
    // No section on the ground layer: said, nothing written or loaded.
    l.ground = "KHONG";
    const profile::PickupOutcome none = profile::PickUpSections(doc, dir.filePath("other.dxf"), profile::PickupKind::Sections, l, 100);
    EXPECT_FALSE(none.written);
    EXPECT_FALSE(none.message.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("other.dc2")));
    profile::ProfileDocument untouched;
    EXPECT_FALSE(profile::LoadPickedUpSections(untouched, none, nullptr));
    // An unnamed drawing cannot have files beside it.
    EXPECT_FALSE(profile::PickUpSections(doc, "", profile::PickupKind::Sections, l, 100).written);
}
