// The longitudinal profile drawing: the form's helpers and presets, the datum
// and its steps, crowded labels, stake order, curve elements, the band table
// and its texts, the curve band, the files beside the document, and a whole
// run drawn into a drawing that ezdxf reads and audits.

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/editor/profile_documents.h"
#include "tests/profile/profile_fixture.h"
#include "tests/route/ezdxf_script.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/tcvn3.h"
#include "platform/grid/grid_model.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <span>

#include <cmath>

using namespace profile_drawing;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Restores the program-wide settings every test may change.
struct SettingsGuard {
    // The copies are taken when the guard is made, so it has to be the first line of a test,
    // before any setting is changed. It is then also destroyed last, after the document that
    // runHost().drawing may point to.
    DrawingValues values = drawingValues();
    DrawingSettings controls = TSTDTN();
    ProfileDrawingParameters params = DrawingParameters();
    RunHost host = runHost();
    // Runs as well when a failed ASSERT leaves the test early, so one failing test does not change
    // the settings of those after it.
    ~SettingsGuard()
    {
        drawingValues() = values;
        TSTDTN() = controls;
        DrawingParameters() = params;
        runHost() = host;
    }
};

// A run drawing into its own document.
struct Drawn {
    // The order of the members matters: canvas is built on doc, and run keeps a plain pointer to
    // canvas. For the same reason a Drawn is not to be copied, as the run of the copy would still
    // draw through the canvas of the first one.
    CadDocument doc;
    Canvas canvas{doc};
    ProfileDrawing run;
    Drawn() { run.canvas = &canvas; }

    // Replaces the stakes of the run and names them C1, C2 and so on. They go straight into the
    // run, without a document, so CollectProfileStakes and its question about the order are not
    // involved.
    void stakes(const std::vector<std::pair<double, double>>& ltH)
    {
        run.s.clear();
        int k = 0;
        for (auto [lt, h] : ltH)
            run.s.append(QStringLiteral("C%1").arg(++k), lt, h, QString());
    }
    // Returns entities in the order in which they stand in the document, and several tests rely on
    // that when they pick the first or last one. A layer that does not exist has a negative index,
    // so a mistyped layer name gives an empty list and not an error.
    std::vector<const Entity*> on(const QString& layer, EntityType type) const
    {
        std::vector<const Entity*> v;
        const int li = doc.layerIndex(layer);
        doc.forEachEntity([&](const Entity& e) {
            if (e.layer == li && e.type == type)
                v.push_back(&e);
        });
        return v;
    }
    QStringList texts(const QString& layer) const
    {
        QStringList t;
        for (const Entity* e : on(layer, EntityType::Text))
            t.append(e->shape().text);
        return t;
    }
};

// Stakes typed into a document's grid (name, chainage, height, apex angle in
// degrees, radius, transition).
void typeRoute(profile::ProfileDocument& d, const std::vector<std::tuple<QString, double, double>>& rows)
{
    int k = 0;
    for (const auto& [name, lt, h] : rows)
        profile_test::typeStake(d, ++k, name, QString::number(lt, 'f', 3), QString::number(h, 'f', 3));
}

} // namespace

TEST(ProfileDrawingSettings, LengthTextsAndMetreUnit)
{
    // The second argument is the value for a text that holds no number, as "x" gives 0.5. A
    // decimal comma is accepted, and blanks and the unit are ignored.
    EXPECT_DOUBLE_EQ(GetLengthValue(QStringLiteral("0.1m"), 0.1), 0.1);
    EXPECT_DOUBLE_EQ(GetLengthValue(QStringLiteral("7,625 m"), 0.1), 7.625);
    EXPECT_DOUBLE_EQ(GetLengthValue(QStringLiteral("x"), 0.5), 0.5);
    EXPECT_DOUBLE_EQ(GetLengthValue(QStringLiteral(" 0.25 "), 0.1), 0.25);
    EXPECT_EQ(AppendMetreUnit(QStringLiteral("0.2")), QStringLiteral("0.2m"));
    // A unit that is already there is kept as typed, in either case. A text of blanks becomes
    // empty instead of a lone "m".
    EXPECT_EQ(AppendMetreUnit(QStringLiteral("0.2M")), QStringLiteral("0.2M"));
    EXPECT_EQ(AppendMetreUnit(QStringLiteral("  ")), QString());
}

TEST(ProfileDrawingSettings, PresetsAndHeaderBlocks)
{
    // The preset is chosen by the width of the ground band, given as text: "15" is the A1 sheet
    // and "12" the smaller one. Other widths have no preset, so the result has to be tested before
    // use.
    const auto a1 = presetFor(QStringLiteral("15"));
    ASSERT_TRUE(a1);
    EXPECT_TRUE(a1->a1);
    std::map<QString, QString> f(a1->fields.begin(), a1->fields.end());
    EXPECT_EQ(f["Edit2"], "15");
    EXPECT_EQ(f["Edit14"], "75");
    EXPECT_EQ(f["Edit12"], "3.5");
    EXPECT_EQ(f["Edit20"], "3");
    EXPECT_EQ(presetFor(QStringLiteral(" 12 "))->fields.front().second, "7");
    EXPECT_FALSE(presetFor(QStringLiteral("13")));
    // The first argument is the language choice and the second the ground band width. For the same
    // width 2 and 0 lead to different blocks.
    EXPECT_EQ(profileHeaderBlock(2, QStringLiteral("12")), "DauV.dwg");
    EXPECT_EQ(profileHeaderBlock(0, QStringLiteral("12")), "DauVE.dwg");
    // Any text but "12" takes the A1 blocks.
    EXPECT_EQ(profileHeaderBlock(1, QStringLiteral("13")), "DauEA1.dwg");
    EXPECT_EQ(sectionHeaderBlock(2, true, true), "DauTNVA2.dwg");
    EXPECT_EQ(sectionHeaderBlock(0, false, false), "DauTNVE.dwg");
}

TEST(ProfileDrawingRun, BandLeadFollowsHeaderLength)
{
    SettingsGuard guard;
    ProfileDrawing run;
    // Only a header of exactly 30 gets the longer lead of 10. The lengths 29 and 30.5 on both
    // sides of it show that this is neither a limit nor a rounding.
    for (auto [length, lead] : {std::pair{30.0, 10.0}, {29.0, 5.0}, {30.5, 5.0}, {75.0, 5.0}}) {
        drawingValues().ProfileHeaderLength = length;
        // The run works on its own copy of the settings, so a changed value has no effect until
        // takeSettings is called again.
        run.takeSettings();
        EXPECT_EQ(run.BandLineLead, lead) << length;
    }
}

TEST(ProfileDrawingRun, OneNamedStakeDrawsNothing)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    typeRoute(d, {{"C1", 0, 10}});
    CadDocument doc;
    // DrawLongitudinalProfile finds its target document through runHost(), while the tests with
    // Drawn hand the canvas to the run themselves.
    runHost().drawing = &doc;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
    // A profile needs two stakes to have a length. With one the run ends before it adds anything,
    // so not even a part of the band table is left in the drawing.
    EXPECT_EQ(doc.CountEntities(), 0);
}

TEST(ProfileDatum, ChosenFromTheHeights)
{
    SettingsGuard guard;
    ProfileDrawing run;
    struct Case {
        double lo, hi, datum;
    } cases[] = {{100.4, 110.9, 95}, {100.4, 120.0, 98}, {-3.6, 5.0, -8}};
    // The datum lies below the lowest height with its fraction cut off. A relief of 10.5 m leaves
    // 5 m of space, 100 − 5 = 95, and one of 19.6 m only 2 m, 100 − 2 = 98. Cutting goes towards
    // zero, so −3.6 becomes −3 and the datum −8; rounding down would give −9.
    for (const Case& c : cases) {
        run.s.clear();
        run.s.append("A", 0, c.lo, {});
        run.s.append("B", 20, c.hi, {});
        run.ChooseProfileDatum();
        EXPECT_EQ(run.s.Datum, c.datum) << c.lo << " " << c.hi;
    }
    // A fixed datum wins and makes no steps.
    TSTDTN().CBoxMssCD = true;
    drawingValues().FixedProfileDatum = 50;
    // An engaged but empty list is how a run asks for datum steps. That it is still empty after
    // the coordinates are computed shows that the fixed datum switched them off.
    run.s.mss.emplace();
    run.ChooseProfileDatum();
    run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
    EXPECT_EQ(run.s.Datum, 50);
    EXPECT_TRUE(run.s.mss->empty());
}

TEST(ProfileDatum, StepsKeepTheGroundInTheFrame)
{
    SettingsGuard guard;
    drawingValues().ProfileCurveBandWidth = 20;   // bands 12+7+12+5+5+20 = 61
    ProfileDrawing run;
    run.Tl2 = 100;
    // At 1:100 a metre is 10 mm, so 125 m stands 270 mm above the datum 98. That is more than the
    // whole height of 250 mm even before the bands are taken off, and the datum has to be raised
    // along the way.
    run.totalHeight = 250;
    run.s.clear();
    int k = 0;
    for (double h : {100.0, 105.0, 125.0, 126.2}) {
        ++k;
        run.s.append(QString::number(k), 20.0 * k, h, {});
    }
    run.ChooseProfileDatum();
    run.s.mss.emplace();
    run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
    // An entry is the number of a stake and the datum that holds from that stake on. The list
    // begins with the first stake, so its first datum equals s.Datum, which the steps leave as it
    // is.
    EXPECT_EQ(*run.s.mss, (std::vector<TMss>{{1, 98}, {2, 105}, {3, 125}}));
    EXPECT_EQ(run.s.Datum, 98);
}

TEST(ProfileDatum, CrowdedLabelsSpread)
{
    SettingsGuard guard;
    ProfileDrawing run;
    run.s.clear();
    for (int i = 0; i < 4; ++i)
        run.s.append("", i, 10, {});
    // 1 mm apart at 1:1000.
    run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
    // The stakes stand at 0, 1, 2 and 3 mm, too close for their texts. The labels end up 2.1 mm
    // apart: the second keeps its place at 1, the first moves left to −1.1 and the others right to
    // 3.1 and 5.2. Only the labels move, not the stakes. LabelX counts from 1 like the stakes,
    // hence want[i - 1].
    const std::vector<double> want{-1.1, 1, 3.1, 5.2};
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(run.s.LabelX[i], want[i - 1], 1e-9) << i;
}

TEST(ProfileStakes, OutOfOrderStakeAsksAndSorts)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    typeRoute(d, {{"C1", 0, 10}, {"C2", 50, 11}, {"C3", 40, 12}, {"C4", 100, 13}});
    QString asked;
    // Stands in for the question box. The result is the user's answer: true sorts the stakes and
    // false leaves them.
    runHost().ask = [&](const QString& caption, const QString& text) {
        EXPECT_EQ(caption, QStringLiteral("VẼ TRẮC DỌC, TRẮC NGANG"));
        asked = text;
        return true;
    };
    ProfileDrawing run;
    EXPECT_TRUE(run.CollectProfileStakes(d));
    // The question names the first stake that lies behind the one before it, with its row, so the
    // user can find a typing error before agreeing to the sorting.
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Dòng thứ: 3, Lý trình cọc: C3, Lt=40 nhỏ hơn lý trình cọc trước: C2, Lt=50")))
        << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("\"Sắp xếp lại các cọc theo lý trình tăng dần\"?")));
    const std::vector<double> want{0, 40, 50, 100};
    for (int i = 1; i <= 4; ++i) {
        // Sorting changes three places that must stay in step: the stakes of the document, the
        // cells of its grid, and the chainages the run draws from. If the grid kept the old order,
        // the next read of its cells would undo the sorting.
        EXPECT_EQ(d.ListTDTN[i].lt, want[i - 1]);
        EXPECT_EQ(d.GridTracdoc.cell(profile::kColLt, i).toDouble(), want[i - 1]);
        EXPECT_EQ(run.s.chainages[i], want[i - 1]);
    }
    // No: the stakes stay as they stand.
    profile::ProfileDocument e;
    typeRoute(e, {{"C1", 0, 10}, {"C2", 50, 11}, {"C3", 40, 12}});
    runHost().ask = [](const QString&, const QString&) { return false; };
    // The refusal is passed on as the result, and the run still holds the stakes as typed, with 40
    // after 50.
    EXPECT_FALSE(run.CollectProfileStakes(e));
    EXPECT_EQ(run.s.chainages[3], 40);
}

TEST(ProfileStakes, OrderCheckStartsAtTheFirstStake)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    // A check that started from chainage 0 would ask about C1 at −40, although the stakes are in
    // order. The comparison has to begin with the first stake itself.
    typeRoute(d, {{"C1", -40, 10}, {"C2", -20, 11}, {"C3", 0, 12}});
    int asked = 0;
    runHost().ask = [&](const QString&, const QString&) { return ++asked, true; };
    ProfileDrawing run;
    run.CheckStakeOrder(d);
    EXPECT_EQ(asked, 0);
}

TEST(ProfileCurves, ElementsAgainstTheExactClothoid)
{
    // T, B, K of the exact clothoid (scipy.special.fresnel) to the millimetre.
    struct Case {
        double apexDeg, R, L, T, B, K;
    } cases[] = {{150, 300, 50, 105.472, 10.942, 207.080}, {140, 250, 0, 90.993, 16.044, 174.533},
                 {150, 300, 0, 80.385, 10.583, 157.080}};
    for (const Case& c : cases) {
        CurveElement e;
        // The angle is the one at the vertex, so 150° is a deflection of 30°. Without a transition
        // K = 300 × 30 × π / 180 = 157.080, and a transition of 50 adds its length once: 207.080.
        e.Degrees = int(c.apexDeg);
        e.R = c.R;
        e.L = c.L;
        e.Chainage = 1000;
        // Without a grid the elements are only computed. With one, as in the next test, a curve
        // that cannot be closed is marked in the row of its stake.
        ProfileDrawing::ComputeCurveElement(e, nullptr);
        EXPECT_NEAR(e.T, c.T, 0.001) << c.R;
        EXPECT_NEAR(e.B, c.B, 0.001) << c.R;
        EXPECT_NEAR(e.K, c.K, 0.001) << c.R;
        // The chainage is that of the apex, with half the curve length on each side: for the first
        // case 1000 − 207.080 / 2 = 896.460.
        EXPECT_NEAR(e.Start, 1000 - c.K / 2, 0.001);
    }
}

TEST(ProfileCurves, ClothoidThatCannotCloseMarksTheGrid)
{
    profile::ProfileDocument d;
    typeRoute(d, {{"C1", 0, 10}, {"D1", 100, 11}, {"C3", 200, 12}});
    CurveElement e;
    // The arc alone is 100 × 20 × π / 180 = 34.907 m and K = 34.907 + 60 = 94.907. Two transitions
    // need 120 m, more than the whole curve, so no circular part is left between them.
    e.Degrees = 160;   // deflection 20°
    e.R = 100;
    e.L = 60;
    e.ApexName = "D1";
    // The stake index is also the grid row that gets marked. Columns 4 to 6 are the cells that
    // hold the angle, the radius and the transition of that stake.
    e.StakeIndex = 2;
    ProfileDrawing::ComputeCurveElement(e, &d.GridTracdoc);
    for (int col = 4; col <= 6; ++col) {
        EXPECT_TRUE(d.GridTracdoc.comment(col, 2).endsWith(QStringLiteral("(2L lớn hơn K)")));
        EXPECT_EQ(d.GridTracdoc.cellColor(col, 2), platform::kGridRed);
    }
    // The whole-route table writes both texts, the second after three blanks.
    d.ListTDTN[2].setGocc(160 * kPi / 180);
    d.ListTDTN[2].setBK(100);
    d.ListTDTN[2].setLN(60);
    d.ListTDTN[2].setDi("D1");
    ProfileDrawing run;
    run.BuildCurveElementTable(d);
    EXPECT_EQ(d.GridTracdoc.comment(5, 2),
              QStringLiteral("Đỉnh: D1 không thể đóng cong Clothoid với thông số này   Đỉnh : D1  không thể đóng cong Clothoid  (2L lớn hơn K)"));
}

TEST(ProfileCurves, CurveTableFileAndDuplicates)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    // The curve file takes its folder and base name from here: route.dcf leads to route.ytc.
    d.FileNameDCF = dir.filePath("route.dcf");
    typeRoute(d, {{"C1", 0, 10}, {"D1", 200, 11}, {"D2", 400, 12}, {"D0", 500, 12}, {"C5", 700, 12}});
    d.ListTDTN[2].setGocc(150 * kPi / 180);
    d.ListTDTN[2].setBK(300);
    d.ListTDTN[2].setDi("D1");
    // 210° lies beyond a half turn, so the second curve is written as a right turn "P" with 360 −
    // 210 = 150°.
    d.ListTDTN[3].setGocc(210 * kPi / 180);
    d.ListTDTN[3].setBK(300);
    d.ListTDTN[3].setDi("D2");
    d.ListTDTN[4].setGocc(170 * kPi / 180);
    // An angle without a radius still counts as an element, so the stake at 500 makes the third
    // entry of the table.
    d.ListTDTN[4].setDi("0");
    // The same apex in the curve list counts once; one 0.5 m away is another.
    d.ListAddC = std::vector<profile::TAddC>{{200.3, 300, 0, 150 * kPi / 180, QStringLiteral("D1"), 0}, {600.5, 0, 0, 170 * kPi / 180, QStringLiteral("X"), 0}};
    drawingValues().WriteCurveElementFile = 1;
    ProfileDrawing run;
    run.BuildCurveElementTable(d);
    // Three come from the stakes and one from the list: D1 at 200.3 is taken for the D1 at 200.
    // The vector counts from 0 and the stakes from 1, which matters for the two numbers in the
    // last check.
    ASSERT_EQ(run.s.curves.size(), 4u);
    QFile f(dir.filePath("route.ytc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // Name, side, degrees, minutes, seconds, radius and then T, B and K. For 150° and 300 m these
    // are 300 × tan 15° = 80.385, the apex distance 10.583 and the arc 157.080.
    EXPECT_EQ(lines[0], "D1\tT\t150\t0\t0.0\t300.000\t80.385\t10.583\t157.080");
    EXPECT_TRUE(lines[1].startsWith("D2\tP\t150\t0\t0.0\t300.000"));
    EXPECT_EQ(lines[3].section('\t', 0, 0), "X");
    EXPECT_EQ(run.s.curves[3].StakeIndex, 4);   // between the stakes at 500 and 700
}

TEST(ProfileCurves, UnwrittenFilesAreReported)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    // A folder that does not exist makes both writes fail, whatever the rights of the user who
    // runs the tests.
    d.FileNameDCF = "/nonexistent-folder/route.dcf";
    typeRoute(d, {{"C1", 0, 10}, {"D1", 200, 11}, {"C3", 400, 12}});
    // The curve is needed here: without one the run writes no Nova table, and there would be only
    // one file to report.
    d.ListTDTN[2].setGocc(150 * kPi / 180);
    d.ListTDTN[2].setBK(300);
    CadDocument doc;
    QStringList told;
    runHost().drawing = &doc;
    runHost().report = [&](const QString& t) { told.append(t); };
    TSTDTN().CheckBox6 = true;
    DrawingParameters().curveFile = true;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
    // Both names come in a single report at the end of the run, so the user is not stopped once
    // for each file.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("route.ytc"));
    EXPECT_TRUE(told[0].contains("routeNova.xle"));
}

TEST(ProfileNova, TableLines)
{
    SettingsGuard guard;
    drawingValues().DrawingDecimals = 2;
    ProfileDrawing run;
    run.s.clear();
    run.s.append(" C1 ", 0, 12.5, {});
    run.s.append("D1", 120, 13.25, {});
    CurveElement e;
    e.Chainage = 120;
    e.Degrees = 150;
    e.Minutes = 30;
    e.Seconds = 15;
    e.R = 300;
    // The elements are copied into the run, so changing e further down does not touch the lines
    // already made. The curve is joined to its stake by the chainage 120 that both have.
    run.s.curves = {e};
    const QStringList lines = run.novaTableLines();
    // The name loses its blanks, and a stake without a curve is written as a straight line:
    // 180.00.00 and radius 0.000. A real radius is written with the decimals of the drawing, two
    // in this case.
    EXPECT_EQ(lines[0], "C1\t0.00\t12.50\t\t180.00.00\t0.000");
    EXPECT_EQ(lines[1], "D1\t120.00\t13.25\t\t150.30.15\t300.00");
    e.Side = "P";
    // For a right turn the angle is measured from the other side: 360°00'00" − 150°30'15" =
    // 209°29'45".
    EXPECT_EQ(novaAngleText(e), "209.29.45");
    CurveElement carry;
    carry.Degrees = 44;
    carry.Minutes = 59;
    carry.Seconds = 59.6;
    // 59.6 seconds round to 60, which must carry into the minutes and from there into the degrees.
    // Otherwise the text would read 44.59.60.
    EXPECT_EQ(novaAngleText(carry), "45.00.00");
}

TEST(ProfileBands, TableLinesOfBothPresets)
{
    SettingsGuard guard;
    for (double ground : {12.0, 15.0}) {
        Drawn t;
        drawingValues().ProfileGroundBandWidth = ground;
        t.stakes({{0, 10}, {100, 12}, {200, 11}});
        t.run.ChooseProfileDatum();
        t.run.ComputeProfilePaperCoordinates(1000, 100, 1000, 5000);
        // The lead is set by hand and gives the left end of the lines: 1000 − 10 = 990.
        t.run.BandLineLead = 10;
        // The layers have to exist before something is drawn on them, so this call precedes the
        // drawing calls in all tests with Drawn.
        t.run.AddProfileLayers();
        t.run.DrawProfileBandLines();
        const auto lines = t.on("2d", EntityType::Line);
        // 200 m at 1:1000 are 200 mm, so the table ends at 1200. The A1 table with its ground band
        // of 15 runs 5 mm further and has one line more, the one that closes it.
        const double xe = ground == 15 ? 1205 : 1200;
        ASSERT_EQ(lines.size(), ground == 15 ? 8u : 7u);
        EXPECT_EQ(lines[0]->v[0].x, 990);
        EXPECT_EQ(lines[0]->v[1].x, xe);
        if (ground == 15) {
            EXPECT_EQ(lines[7]->v[0].x, 1205);   // the table is closed on the right
        }
        EXPECT_EQ(t.on("3d", EntityType::Line).size(), 3u);
    }
}

TEST(ProfileBands, RulerAndGrid)
{
    SettingsGuard guard;
    Drawn t;
    TSTDTN().CheckBox15 = true;
    t.stakes({{0, 105}, {100, 112.3}});
    t.run.Tl2 = 100;
    t.run.s.Datum = 100;
    t.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
    // Set by hand to a height that is no whole metre. The ruler then has to go on to the next one,
    // 113, so that the ground does not rise above its end: 100 to 113 makes 14 labels.
    t.run.s.Hmax = 112.3;
    t.run.AddProfileLayers();
    t.run.DrawProfileRuler();
    const QStringList labels = t.texts("ThuocTD");
    ASSERT_EQ(labels.size(), 14);
    EXPECT_EQ(labels.front(), "100");
    EXPECT_EQ(labels.back(), "113");

    // The grid ends at the next multiple of its spacing; each line up is one
    // metre at 1:100 whatever the horizontal scale.
    for (double tl1 : {500.0, 1000.0}) {
        Drawn g;
        // The route is 50 m long at 1:500 and 100 m at 1:1000, both 100 mm on paper. From 5134.7
        // it ends at 5234.7, and the grid goes on to 5240.
        g.stakes({{0, 105}, {100 * tl1 / 1000, 107}});
        g.run.Tl2 = 100;
        g.run.ComputeProfilePaperCoordinates(tl1, 100, 5134.7, 0);
        g.run.s.Datum = 100;
        g.run.s.Hmax = 107;
        g.run.AddProfileLayers();
        g.run.DrawProfileGrid();
        const auto lines = g.on("Grids", EntityType::Line);
        ASSERT_FALSE(lines.empty());
        EXPECT_NEAR(lines[0]->v[1].x, 5240, 1e-9);
        const QStringList l = g.texts("Grids");
        ASSERT_GE(l.size(), 3);
        // At 1:100 a grid step of 10 mm is one metre. Labels that followed the horizontal scale
        // would differ between the two passes of the loop.
        EXPECT_EQ(l.mid(0, 3), (QStringList{"100", "101", "102"})) << tl1;
    }
    // A spacing that is not positive draws nothing.
    Drawn none;
    TSTDTN().Edit7 = "0";
    none.stakes({{0, 105}, {100, 107}});
    none.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
    none.run.AddProfileLayers();
    none.run.DrawProfileGrid();
    EXPECT_TRUE(none.on("Grids", EntityType::Line).empty());
}

TEST(ProfileBands, SteppedGroundAndDatumLabels)
{
    SettingsGuard guard;
    Drawn t;
    std::vector<std::pair<double, double>> st;
    for (int i = 0; i < 10; ++i)
        st.push_back({20.0 * i, 100});
    t.stakes(st);
    t.run.Tl2 = 100;
    t.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
    t.run.s.Datum = 95;
    // The steps are given by hand instead of being computed, so the expected heights follow from
    // the level ground alone: (100 − 95) × 10 = 50 before stake 6 and (100 − 99) × 10 = 10 from
    // there.
    t.run.s.mss = std::vector<TMss>{{1, 95}, {6, 99}};
    t.run.AddProfileLayers();
    // The polylines are looked for on this layer below, so it is made the current one before they
    // are drawn.
    t.canvas.SetCurLayerByName("Thien_Nhiend");
    t.run.DrawSteppedGroundLine();
    t.run.DrawSteppedGroundOrdinates();
    const auto lines = t.on("Thien_Nhiend", EntityType::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    // Stake 6 ends the first polyline over 95 and starts the second over 99, 40 mm lower.
    EXPECT_EQ(lines[0]->v.back().y, 50);
    EXPECT_EQ(lines[1]->v.front().y, 10);
    EXPECT_EQ(lines[0]->v.back().x, lines[1]->v.front().x);
    // Just the raised datum is labelled here. The label of the first one comes with the band
    // texts.
    EXPECT_EQ(t.texts("Tyle"), QStringList{"MSS = 99"});
    const auto g = t.run.GroundPointAtStake(6);
    // At a step the ground has two heights on paper, and M is the middle between them: (50 + 10) /
    // 2 = 30.
    EXPECT_EQ(g.M, 30);
    EXPECT_EQ(culvertStakePrefix(2), QStringLiteral("Cọc:"));
    // In this function 0 gives both languages and 2 Vietnamese alone. sectionStakeNameText has
    // these two the other way round, so the numbers cannot be passed from one to the other.
    EXPECT_EQ(culvertStakePrefix(0), QStringLiteral("Cọc(Stake):"));
    EXPECT_EQ(culvertStakePrefix(1), "STAKE:");
    TSTDTN().RadioGroup1 = 1;
    EXPECT_EQ(datumPrefix(true), "DATUM =");
    EXPECT_EQ(datumPrefix(false), "DATUM:");
}

TEST(ProfileBands, BandTextsAndFlags)
{
    SettingsGuard guard;
    {
        Drawn t;
        // The first stake lies between two hundreds, so the marks start at the next one: 900 is
        // H9, then 1000 is KM1 and the hundreds count from 1 again. The last chainage has five
        // digits in front of the decimals, the case for the narrowed text.
        t.stakes({{850, 10}, {1000, 11}, {12345.67, 12}});
        t.run.ChooseProfileDatum();
        t.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
        t.run.AddProfileLayers();
        t.run.DrawProfileBandTexts(0, 1000, 100);
        for (const Entity* e : t.on("Distanced", EntityType::Text))
            if (e->shape().rotation != 0 && e->shape().text.contains("12345")) {
                EXPECT_DOUBLE_EQ(e->shape().widthFactor, 0.8);
            }
        const QStringList marks = t.texts("Stationd");
        EXPECT_EQ(marks.mid(0, 5), (QStringList{"H9", "KM1", "H1", "H2", "H3"}));
        // After "MSS =" the datum takes three places: "  5" here, " 95" and "102" further down, so
        // the numbers end at the same place in the drawing.
        EXPECT_TRUE(t.texts("Tyle").contains("MSS =  5"));
    }
    {
        Drawn t;
        t.stakes({{1250, 100}, {1300, 110}});
        t.run.s.Datum = 95;
        t.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
        t.run.AddProfileLayers();
        t.run.DrawProfileBandTexts(0, 1000, 100);
        t.run.DrawProfileEndChainages();
        EXPECT_TRUE(t.texts("Tyle").contains("MSS = 95"));
        EXPECT_EQ(t.texts("Lytrinh"), (QStringList{"Km:1+250.00", "Km:1+300.00"}));
        EXPECT_EQ(t.on("Lytrinh", EntityType::Rectangle).size(), 2u);
        // The width is read when the texts are drawn and also chooses the form of the label. At 15
        // it is "MSS:95.00" with decimals.
        drawingValues().ProfileGroundBandWidth = 15;
        Drawn a1;
        a1.stakes({{0, 100}, {20, 101}});
        a1.run.s.Datum = 95;
        a1.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
        a1.run.AddProfileLayers();
        a1.run.DrawProfileBandTexts(0, 1000, 100);
        EXPECT_TRUE(a1.texts("Tyle").contains("MSS:95.00"));
        TSTDTN().RadioGroup1 = 1;
        Drawn en;
        // Back to 12 before the English label is checked, as the width of 15 would still give the
        // A1 form.
        drawingValues().ProfileGroundBandWidth = 12;
        en.stakes({{0, 100}, {20, 101}});
        en.run.s.Datum = 102;
        en.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
        en.run.AddProfileLayers();
        en.run.DrawProfileBandTexts(0, 1000, 100);
        EXPECT_TRUE(en.texts("Tyle").contains("DATUM =102"));
    }
    {
        // Chainages typed wrong draw no endless marks.
        Drawn t;
        // A mark each 100 m up to 10^15 m would be 10^13 texts. The run has to give up the marks
        // altogether rather than begin with them, as one mistyped chainage would otherwise hang
        // the program.
        t.stakes({{0, 100}, {1e15, 101}});
        t.run.ChooseProfileDatum();
        t.run.ComputeProfilePaperCoordinates(1000, 100, 0, 0);
        t.run.AddProfileLayers();
        t.run.DrawProfileBandTexts(0, 1000, 100);
        EXPECT_TRUE(t.texts("Stationd").isEmpty());
    }
    // The rounding comes before the split into kilometres and metres: 1999.999 is 2000.00 with two
    // decimals and so 2+0.00, not 1+1000.00.
    EXPECT_EQ(chainageFlagText(1999.999, 2), "Km:2+0.00");
    // The kilometre part is zero here and a plain number would lose the sign, so it has to be
    // written separately.
    EXPECT_EQ(chainageFlagText(-20, 2), "Km:-0+20.00");
    EXPECT_EQ(chainageFlagText(0, 2), "Km:0+0.00");
}

TEST(ProfileCurveBand, LeftCurveStepsBelowTheBaseLine)
{
    SettingsGuard guard;
    Drawn t;
    t.stakes({{0, 10}, {250, 11}, {500, 12}});
    t.run.ComputeProfilePaperCoordinates(1000, 100, 1000, 5000);
    CurveElement e;
    e.Chainage = 175;
    e.Degrees = 170;
    e.R = 1000;
    // Start, end and length are set by hand and match the chainage 175 in their middle. At 1:1000
    // from x = 1000 the curve covers 1100 to 1250 on paper.
    e.Start = 100;
    e.End = 250;
    e.K = 150;
    e.ApexName = "0";
    t.run.s.curves = {e};
    t.run.AddProfileLayers();
    t.run.DrawCurveBand(1000, 1000);
    const double yb = t.run.bandY(5) - 9;
    // Three pieces are looked for: the base line before the curve, the part 5 mm lower along it,
    // and the base line after it. The lines stop 1.5 mm short of each corner, at 1098.5 and
    // 1101.5, to leave room for the rounding.
    bool before = false, step = false, after = false;
    for (const Entity* l : t.on("Ytcd", EntityType::Line)) {
        const auto& a = l->v[0];
        const auto& b = l->v[1];
        before = before || (a.y == yb && b.y == yb && a.x == 1000 && std::abs(b.x - 1098.5) < 1e-9);
        step = step || (std::abs(a.y - (yb - 5)) < 1e-9 && std::abs(a.x - 1101.5) < 1e-9 && std::abs(b.x - 1248.5) < 1e-9);
        after = after || (a.y == yb && std::abs(a.x - 1251.5) < 1e-9 && b.x == 1500);
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(step);
    EXPECT_TRUE(after);
    // Each of the two steps is rounded with two arcs, one at its upper corner and one at its lower
    // corner.
    EXPECT_EQ(t.on("Ytcd", EntityType::Arc).size(), 4u);
    // The apex name "0" is not written.
    for (const QString& s : t.texts("Ytcd"))
        EXPECT_NE(s, "0");
}

TEST(ProfileSheets, CutByLength)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    std::vector<std::tuple<QString, double, double>> rows;
    for (int i = 0; i <= 50; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i), 20.0 * i, 10 + (i % 7)});
    typeRoute(d, rows);
    CadDocument doc;
    runHost().drawing = &doc;
    DrawingParameters().profileKind = 1;
    // The route length of a sheet at 1:1000: up to 334 m from where the sheet begins. A cut is
    // made at a stake only, so the first sheet ends at 320, the next at 640 as 320 + 334 = 654,
    // and the third at 960.
    DrawingParameters().realLength = 334;
    DrawingParameters().paperLength = 390;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
    QStringList flags;
    std::vector<double> xs;
    const int li = doc.layerIndex("Lytrinh");
    doc.forEachEntity([&](const Entity& e) {
        if (e.layer == li && e.type == EntityType::Text) {
            flags.append(e.shape().text);
            xs.push_back(e.v[0].x);
        }
    });
    // A cut stake belongs to two sheets, as the last of one and the first of the next, so its flag
    // is drawn twice. Four sheets give eight flags.
    EXPECT_EQ(flags, (QStringList{"Km:0+0.00", "Km:0+320.00", "Km:0+320.00", "Km:0+640.00", "Km:0+640.00", "Km:0+960.00",
                                  "Km:0+960.00", "Km:1+0.00"}));
    ASSERT_EQ(xs.size(), 8u);
    // Even entries are the first flags of the sheets. They stand 390 mm apart, the paper length,
    // although the sheets hold only 320 mm of route.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(xs[2 * k], 1000 + 390 * k, 1e-9);
    // The fourth sheet begins at 1000 + 3 × 390 and holds the last 40 m, which are 40 mm.
    EXPECT_NEAR(run.ProfileEndX, 1000 + 390 * 3 + 40, 1e-9);
    QTemporaryDir dir;
    const QString out = dir.filePath("sheets.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(out, doc));
    // RunEzdxf runs the script with the file as its argument and returns what it prints, line by
    // line. A second program reading the file finds errors that our own reader would share with
    // our writer.
    const QStringList r = RunEzdxf(out, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print('errors', len(doc.audit().errors))
print('flags', len(doc.modelspace().query('TEXT[layer=="Lytrinh"]')))
)");
    EXPECT_EQ(r, (QStringList{"errors 0", "flags 8"}));
}

TEST(ProfileSheets, CutAtTheMarkedStakes)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    std::vector<std::tuple<QString, double, double>> rows;
    for (int i = 0; i <= 10; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i), 20.0 * i, 10});
    typeRoute(d, rows);
    d.GridTracdoc.setCell(profile::kColCat, 0, QStringLiteral("Cắt"));
    for (int r = 1; r <= 11; ++r)
        d.GridTracdoc.addCheckBox(profile::kColCat, r, r == 4 || r == 8);
    CadDocument doc;
    runHost().drawing = &doc;
    runHost().cutAtMarks = true;
    DrawingParameters().profileKind = 1;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
    QStringList flags;
    const int li = doc.layerIndex("Lytrinh");
    doc.forEachEntity([&](const Entity& e) {
        if (e.layer == li && e.type == EntityType::Text)
            flags.append(e.shape().text);
    });
    EXPECT_EQ(flags, (QStringList{"Km:0+0.00", "Km:0+60.00", "Km:0+60.00", "Km:0+140.00", "Km:0+140.00", "Km:0+200.00"}));
    // The tick in the grid has also reached the stake itself.
    EXPECT_TRUE(d.ListTDTN[4].CheckCC);
}

TEST(ProfileWholeRoute, NoCurvesNoNovaTable)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("flat.dcf");
    typeRoute(d, {{"C1", 0, 10}, {"C2", 20, 11}, {"C3", 40, 12}});
    CadDocument doc;
    runHost().drawing = &doc;
    TSTDTN().CheckBox6 = true;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
    // The drawing must be there all the same: the missing table is no reason to stop the run, and
    // without this check an empty run would pass too.
    EXPECT_GT(doc.CountEntities(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("flatNova.xle")));
}

TEST(ProfileWholeRoute, DrawnAndReadByEzdxf)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcf");
    std::vector<std::tuple<QString, double, double>> rows;
    // A sine wave gives heights with decimals and a lowest point inside the route, so the datum
    // cannot be taken from the first or the last stake by accident.
    for (int i = 0; i <= 25; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i), 20.0 * i, 10 + std::sin(i / 3.0) * 3});
    typeRoute(d, rows);
    d.ListTDTN[10].setGocc(150 * kPi / 180);
    d.ListTDTN[10].setBK(300);
    d.ListTDTN[10].setLN(50);
    d.ListTDTN[10].setDi("D1");
    d.ListTDTN[20].setGocc(200 * kPi / 180);
    d.ListTDTN[20].setBK(200);
    d.ListTDTN[20].setDi("D2");
    CadDocument doc;
    runHost().drawing = &doc;
    runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    TSTDTN().CheckBox6 = true;
    TSTDTN().CheckBox12 = true;
    DrawingParameters().profileKind = 0;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
    EXPECT_GT(doc.CountEntities(), 200);
    // The ground line runs through the stakes, from the first at the origin.
    const int ground = doc.layerIndex("Thien_Nhiend");
    doc.forEachEntity([&](const Entity& e) {
        if (e.layer == ground) {
            // In a lambda ASSERT_EQ leaves only the lambda. That is enough to protect v[25] from a
            // polyline with fewer points, and the rest of the test goes on.
            ASSERT_EQ(e.v.size(), 26u);
            EXPECT_EQ(e.v[0].x, 1000);
            EXPECT_NEAR(e.v[25].x, 1500, 1e-9);
        }
    });
    EXPECT_TRUE(QFile::exists(dir.filePath("routeNova.xle")));
    const QString out = dir.filePath("profile.dxf");
    QString error;
    ASSERT_TRUE(platform::cad::writeDxfFile(out, doc, {}, &error)) << error.toStdString();
    const QStringList r = RunEzdxf(out, R"(
import sys, ezdxf
from collections import Counter
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print('errors', len(a.errors))
c = Counter(e.dxf.layer for e in doc.modelspace())
for k in sorted(c): print('layer', k, c[k])
print('colour', doc.layers.get('Elevd').color, doc.layers.get('Stationd').color)
print('style', doc.styles.get('TenTD').dxf.font)
print('ground', ' '.join('%.3f,%.3f' % (p[0], p[1]) for p in list(doc.modelspace().query('LWPOLYLINE[layer=="Thien_Nhiend"]')[0].get_points())[:2]))
print('inserts', len(doc.modelspace().query('INSERT')))
)");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r[0], "errors 0");
    // One height, one name and one ordinate for each of the 26 stakes, so a count that is off by
    // one points to the first or last stake.
    EXPECT_TRUE(r.contains("layer Elevd 26"));
    EXPECT_TRUE(r.contains("layer Named 26"));
    EXPECT_TRUE(r.contains("layer 1d 26"));
    EXPECT_TRUE(r.contains("layer Thien_Nhiend 1"));
    EXPECT_TRUE(r.contains("colour 2 1"));
    EXPECT_TRUE(r.contains("inserts 1")) << r.join('\n').toStdString();
    EXPECT_TRUE(r.contains("style Arial") || r.contains("style arial.ttf")) << r.join('\n').toStdString();
    double lowest = 1e9;
    for (int i = 1; i <= 26; ++i)
        lowest = std::min(lowest, d.ListTDTN[i].Hdt);
    // The lowest typed height is 7.003, so the datum is 7 − 5 = 2. The first stake at 10 m then
    // stands (10 − 2) × 10 = 80 mm above the origin, at 5080.000.
    const double datum = std::trunc(lowest) - 5;
    EXPECT_TRUE(r.contains(QStringLiteral("ground 1000.000,%1 1020.000,%2")
                               .arg(5000 + (d.ListTDTN[1].Hdt - datum) * 10, 0, 'f', 3)
                               .arg(5000 + (d.ListTDTN[2].Hdt - datum) * 10, 0, 'f', 3)))
        << r.join('\n').toStdString();
}

// ---- cross sections

#include "profile/drawing/section_layout.h"

namespace {

// A stake with a section: left and right points as (individual distance, height).
profile::TTDTN sectionStake(double hdt, const std::vector<std::pair<double, double>>& left,
                            const std::vector<std::pair<double, double>>& right)
{
    profile::TTDTN t;
    t.Ten = QStringLiteral("C1");
    t.Hdt = hdt;
    t.CheckTN = true;
    for (auto [dd, hh] : left) {
        // Points count from 1, and entry 0 of each side belongs to the centre: the left side {2,
        // 3} ends up as {0, 2, 3}. The codes "x" and "y" tell the sides apart after a shifted
        // centre has moved points across.
        t.dst.push_back(dd);
        t.dht.push_back(hh);
        t.Cdt.append(QStringLiteral("x"));
    }
    for (auto [dd, hh] : right) {
        t.dsp.push_back(dd);
        t.dhp.push_back(hh);
        t.Cdp.append(QStringLiteral("y"));
    }
    return t;
}

} // namespace

TEST(SectionPoints, DrawingListFromLeftToRight)
{
    profile::TTDTN none = sectionStake(10.5, {}, {});
    // The three calls build on each other: the sets of the two sides first, then their clipped
    // copies, and from these the single list that is drawn. The results go to drawing() and leave
    // the measured lists alone.
    BuildSectionSets(none);
    ClipSectionSides(none, 35);
    PrepareSectionPoints(none);
    // Even a stake without side points yields one point, its centre. Entry 0 is only a filler, so
    // Id is both the last index and the number of points.
    EXPECT_EQ(none.drawing().ds, (std::vector<double>{0, 0}));
    EXPECT_EQ(none.drawing().h, (std::vector<double>{0, 10.5}));
    EXPECT_EQ(none.drawing().Id, 1);
    EXPECT_EQ(none.drawing().Itim, 1);
    EXPECT_EQ(none.drawing().Dh, 0);

    profile::TTDTN t = sectionStake(10, {{2, 9}, {3, 8}}, {{4, 11}});
    BuildSectionSets(t);
    const double range = ClipSectionSides(t, 35);
    // The result is the relief of the section, from 8 on the left to 11 on the right.
    EXPECT_EQ(range, 3);
    PrepareSectionPoints(t);
    // Steps become signed distances from the centre. The left side is added up and reversed, so 2
    // and 3 give −5 and −2, and the centre is the third point.
    EXPECT_EQ(t.drawing().ds, (std::vector<double>{0, -5, -2, 0, 4}));
    EXPECT_EQ(t.drawing().h, (std::vector<double>{0, 8, 9, 10, 11}));
    EXPECT_EQ(t.drawing().c, (QStringList{"", "x", "x", "", "y"}));
    EXPECT_EQ(t.drawing().Itim, 3);
    EXPECT_EQ(t.drawing().Id, 4);
    // The measured lists are not changed by the run.
    EXPECT_EQ(t.dst, (std::vector<double>{0, 2, 3}));
}

TEST(SectionPoints, SidesClippedToTheDrawingWidth)
{
    // A side a few cm over the width ends exactly at it, the cut point without a code.
    profile::TTDTN t = sectionStake(10, {{20, 12}, {15.04, 12 + 15.04 / 15}}, {{36, 28}});
    BuildSectionSets(t);
    ClipSectionSides(t, 35);
    ASSERT_EQ(t.drawing().dsct.size(), 3u);
    EXPECT_DOUBLE_EQ(t.drawing().dsct[1] + t.drawing().dsct[2], 35);
    EXPECT_NEAR(t.drawing().dhct[2], 13, 1e-9);
    EXPECT_EQ(t.drawing().Cdct[2], "");
    // The first point beyond the width: the height at the width on the line
    // from the centre, its code kept.
    ASSERT_EQ(t.drawing().dscp.size(), 2u);
    EXPECT_EQ(t.drawing().dscp[1], 35);
    // The right side has a single point at 36 m, 18 m above the centre: at 35 m the line to it is
    // at 10 + 18 × 35 / 36 = 27.5.
    EXPECT_NEAR(t.drawing().dhcp[1], 10 + 18 * 35 / 36.0, 1e-12);
    EXPECT_EQ(t.drawing().Cdcp[1], "y");
}

TEST(SectionPoints, ShiftedCentre)
{
    // Off 2, right points at 1, 3, 6 m: the new centre at 10.2, the old one
    // 2 m to its left without a code.
    profile::TTDTN t = sectionStake(10, {{4, 9}}, {{1, 10.1}, {2, 10.3}, {3, 10.6}});
    // Hi is the measured height of the centre and Hdt the one in use, which BuildSectionSets
    // replaces when there is an offset.
    t.Hi = 10;
    t.setOff(2);
    BuildSectionSets(t);
    EXPECT_NEAR(t.Hdt, 10.2, 1e-12);
    // Seen from the new centre the left side begins with the right point at 1 m, then comes the
    // old centre and then the old left point, so the steps are 1, 1 and 4. The code "y" shows
    // where the first one came from.
    EXPECT_EQ(t.drawing().dsdtt, (std::vector<double>{0, 1, 1, 4}));
    EXPECT_EQ(t.drawing().dhdtt, (std::vector<double>{0, 10.1, 10, 9}));
    EXPECT_EQ(t.drawing().Cddtt, (QStringList{"", "y", "", "x"}));
    EXPECT_EQ(t.drawing().dsdtp, (std::vector<double>{0, 1, 3}));
    // Off −1, first left point at 4 m: a quarter of the way to it.
    profile::TTDTN u = sectionStake(10, {{4, 12}}, {{2, 10}});
    u.Hi = 10;
    u.setOff(-1);
    BuildSectionSets(u);
    // A negative offset goes to the left: 10 + (12 − 10) × 1 / 4 = 10.5.
    EXPECT_NEAR(u.Hdt, 10.5, 1e-12);
    // A centre shifted beyond every point: all on one side, none lost, the
    // measured lists unchanged.
    profile::TTDTN v = sectionStake(10, {{4, 12}}, {{2, 10.5}});
    v.Hi = 10;
    v.setOff(9);
    BuildSectionSets(v);
    EXPECT_EQ(v.drawing().dsdtt.size(), 4u);
    EXPECT_EQ(v.drawing().dsdtp.size(), 1u);
    // From 9 m out the points lie 7 m back to the right point, 2 m to the old centre and 4 m to
    // the left point, 13 m in all. The new right side has nothing but entry 0.
    EXPECT_DOUBLE_EQ(v.drawing().dsdtt[1] + v.drawing().dsdtt[2] + v.drawing().dsdtt[3], 13);
    EXPECT_EQ(v.dst, (std::vector<double>{0, 4}));
}

TEST(SectionLayout, DatumLevels)
{
    struct Case {
        double hmin, span, datum;
    } cases[] = {
        {12.37, 15, 8},    // Round(12.37 − 3.37) = 9, made even
        {12.9, 20, 8},     // margin 3 up to 20 mm
        {12.9, 20.001, 10},// margin 2 above
        {-2.2, 61, -4},    // Round(−2.5) = −2 above the lowest point: −3, made even
        {5.5, 70, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeSectionDatum(c.hmin, c.span), c.datum) << c.hmin << " " << c.span;
}

TEST(SectionLayout, RowsThenColumns)
{
    SectionRun r;
    r.hs = r.vs = 200;
    r.halfWidth = 35;
    r.columnSpan = 380;
    r.rows = 3;
    r.maxPaperHeight = 30;
    r.startX = r.x = 1000;
    r.startY = r.y = 5000;
    ComputeSectionColumnWidth(r);
    EXPECT_EQ(r.columnWidth, 375);
    std::vector<std::pair<double, double>> at;
    for (int k = 1; k <= 4; ++k) {
        // The place is noted before the step, as AdvanceSectionPosition already moves to the place
        // of the next section.
        at.push_back({r.x, r.y});
        AdvanceSectionPosition(r, k, 4);
    }
    // 30 mm sections step down by 30 + 85; the fourth starts a new column.
    EXPECT_EQ(at[1], (std::pair<double, double>{1000, 4885}));
    EXPECT_EQ(at[2], (std::pair<double, double>{1000, 4770}));
    // The fourth section goes back up to the first row and 375 + 5 = 380 mm to the right.
    EXPECT_EQ(at[3], (std::pair<double, double>{1380, 5000}));
    // Three sections in three rows: no break; no rows: never.
    SectionRun q = r;
    q.x = q.startX;
    for (int k = 1; k <= 3; ++k)
        AdvanceSectionPosition(q, k, 3);
    EXPECT_EQ(q.x, 1000);
    q.rows = 0;
    for (int k = 1; k <= 9; ++k)
        AdvanceSectionPosition(q, k, 9);
    EXPECT_EQ(q.x, 1000);
}

TEST(SectionLayout, LabelTexts)
{
    EXPECT_EQ(sectionStationText(1234.5, 2, true), "Km:1+234.50");
    EXPECT_EQ(sectionStationText(1234.5, 2, false), "KM:1+234.50");
    // Without decimals the metres are filled up with blanks to four places.
    EXPECT_EQ(sectionStationText(12005, 0, true), "Km:12+   5");
    // The name loses the blanks around it and is written in capitals, whatever the language.
    EXPECT_EQ(sectionStakeNameText(" k12 ", 1), "STAKE:K12");
    EXPECT_EQ(sectionStakeNameText("k12", 0), QStringLiteral("C\u1ECDc:K12"));
    EXPECT_EQ(sectionStakeNameText("k12", 2), QStringLiteral("C\u1ECDc(Stake):K12"));
    EXPECT_EQ(sectionDatumText(8, true), "MSS= 8");
    EXPECT_EQ(sectionDatumText(8, false), "MSS: 8.00");
    // The scale takes three places, so "50" gets a blank in front and lines up with "200".
    EXPECT_EQ(sectionScaleText(50), "1/ 50");
    EXPECT_EQ(sectionScaleText(200), "1/200");
}

TEST(SectionLayout, LayersAndStyles)
{
    SettingsGuard guard;
    {
        CadDocument doc;
        Canvas c(doc);
        // A new document already has layers and styles of its own, so only the difference is
        // compared.
        const size_t before = doc.layers().size(), styles = doc.textStyles().size();
        AddSectionLayers(c);
        EXPECT_EQ(doc.layers().size() - before, 13u);
        EXPECT_EQ(doc.textStyles().size() - styles, 7u);
        // A negative index means that the line type or layer does not exist. HIDDEN2 is added only
        // together with the layers that CheckBox16 asks for.
        EXPECT_LT(doc.linetypeIndex("HIDDEN2"), 0);
        EXPECT_LT(doc.layerIndex("TN_Tyle"), 0);
        EXPECT_EQ(doc.textStyles()[doc.textStyleIndex("TN_Text02")].font, "Arial");
    }
    TSTDTN().CheckBox16 = true;
    TSTDTN().RadioGroup1 = 1;
    CadDocument doc;
    Canvas c(doc);
    AddSectionLayers(c);
    EXPECT_GE(doc.linetypeIndex("HIDDEN2"), 0);
    EXPECT_GE(doc.layerIndex("TN_Duonghep"), 0);
    EXPECT_GE(doc.layerIndex("TN_Ghepnoi"), 0);
    EXPECT_EQ(doc.textStyles()[doc.textStyleIndex("TN_Text02")].font, "Arial");
}

TEST(SectionRun, FreeLayoutDrawnAndReadByEzdxf)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcf");
    typeRoute(d, {{"C1", 0, 10}, {"C2", 20, 11}, {"C3", 40, 12.4}, {"C4", 60, 12}});
    const std::vector<std::pair<double, double>> left{{3, 10.4}, {5, 9.8}}, right{{4, 10.2}, {6, 11.5}};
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
    // Column 0 stands for no check box column at all, so no stake is left out for a missing tick.
    d.ColV = 0; // every section drawn
    CadDocument doc;
    runHost().drawing = &doc;
    DrawingParameters().sectionRows = 3;
    ProfileDrawing run;
    run.DrawCrossSections(d);
    const QString out = dir.filePath("sections.dxf");
    QString error;
    ASSERT_TRUE(platform::cad::writeDxfFile(out, doc, {}, &error)) << error.toStdString();
    const QStringList r = RunEzdxf(out, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print('errors', len(a.errors))
msp = doc.modelspace()
for p in msp.query('LWPOLYLINE[layer=="TN_Th_Nhien"]'):
    print('ground', ' '.join('%.3f,%.3f' % (q[0], q[1]) for q in p.get_points()))
for t in msp.query('TEXT'):
    print('text', t.dxf.layer, t.dxf.text, '%.3f,%.3f' % (t.dxf.insert[0], t.dxf.insert[1]))
)");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r[0], "errors 0");
    QStringList ground;
    for (const QString& l : r)
        if (l.startsWith("ground"))
            ground.append(l);
    ASSERT_EQ(ground.size(), 4) << r.join('\n').toStdString();
    // By hand: half width 35 m at 1:200 is 175 mm, so the first centre line is
    // at 150 + 175; the tallest section (the fourth) spans 2.5 m (12.5 mm),
    // the band table 24 mm, three rows: the first datum line at
    // (12.5 + 24) × 2 + 5000 − 5, each row 12.5 + 90 lower.
    // Section 1: lowest 9.8, span 8.5 mm: datum Round(9.8 − 3.8) = 6.
    const double x0 = 325, y0 = (12.5 + 24) * 2 + 4995;
    // Gives a point as the script prints it: offset in metres from the centre and height above the
    // datum, at 5 mm a metre for 1:200. The first point of section 1 is 325 − 40 = 285 and 5068 +
    // 3.8 × 5 = 5087.
    auto pt = [&](double off, double hh, double datum, double x, double y) {
        return QStringLiteral("%1,%2").arg(x + off * 5, 0, 'f', 3).arg(y + (hh - datum) * 5, 0, 'f', 3);
    };
    // The sides were typed as steps, so the left points are at 3 and 3 + 5 = 8 m and the right
    // ones at 4 and 10 m. The order is from left to right.
    const QStringList first{pt(-8, 9.8, 6, x0, y0), pt(-3, 10.4, 6, x0, y0), pt(0, 10, 6, x0, y0),
                            pt(4, 10.2, 6, x0, y0), pt(10, 11.5, 6, x0, y0)};
    EXPECT_EQ(ground[0], "ground " + first.join(' '));
    // Section 3 two rows down, datum of 11.8: 8; section 4
    // at the top of the next column, 375 + 5 to the right.
    const double y2 = y0 - 2 * 102.5;
    EXPECT_TRUE(ground[2].startsWith("ground " + pt(-8, 11.8, 8, x0, y2))) << ground[2].toStdString();
    EXPECT_TRUE(ground[3].startsWith("ground " + pt(-8, 12.8, 8, x0 + 380, y0))) << ground[3].toStdString();
    // Section 2's station 12 mm above its centre (11 m over its datum 6).
    EXPECT_TRUE(r.contains(QStringLiteral("text TN_Station Km:0+20.00 %1,%2").arg(x0, 0, 'f', 3).arg(y0 - 102.5 + 25 + 12, 0, 'f', 3)))
        << r.join('\n').toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("text TN_SoSanh MSS= 6 %1,%2").arg(x0 - 40 + 10, 0, 'f', 3).arg(y0 + 1, 0, 'f', 3)))
        << r.join('\n').toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("text TN_Name C\u1ECDc:C1 %1,%2").arg(x0, 0, 'f', 3).arg(y0 + 20 + 15.3, 0, 'f', 3)))
        << r.join('\n').toStdString();
    // The measured lists are unchanged; the rows of no stake got no drawing values.
    EXPECT_EQ(d.ListTDTN[1].dst, (std::vector<double>{0, 3, 5}));
    // The grid has more rows than the four stakes. Only stakes that were drawn may hold drawing
    // values, as hasDrawing() would otherwise no longer tell them from blank rows.
    for (int k = 1; k < d.stakeCount(); ++k)
        EXPECT_EQ(d.ListTDTN[size_t(k)].hasDrawing(), k <= 4) << k;
}

TEST(SectionSheets, DatumLevels)
{
    // (Hmin, relief in paper mm at 1:100, FH, datum); q = 0 and the centre
    // at the lowest point so that no raise applies.
    struct Case {
        double hmin, relief, datum;
    } cases[] = {
        {12.4, 15, 8},      // fr 0.4, margin 3: Round(9.0) = 9, made even
        {12.25, 70, 12},    // margin 0.5: Round(11.5) = 12 (halves to even)
        {13.25, 70, 12},    // Round(12.5) = 12
        {-2.3, 15, -6},     // Round(−5.0) = −5, made even
        {-2.3, 250, -4},    // no margin: −2 above Hmin, −3, made even
    };
    for (const Case& c : cases) {
        profile::TTDTN t;
        t.drawing().Hmin = t.drawing().Htim = c.hmin;
        // At 1:100 a metre is 10 mm, so the relief on paper divided by 10 gives the metres to add
        // to the lowest point.
        t.drawing().Hmax = c.hmin + c.relief / 10;
        t.drawing().Dh = t.drawing().Hmax - t.drawing().Hmin;
        // Scale, frame height, allowance under the section, and whether a fixed datum is used and
        // which. With no allowance only the rule for the margin decides.
        ComputeSheetSectionDatum(t, 100, 280, 0, false, 0);
        EXPECT_EQ(t.drawing().Mss, c.datum) << c.hmin << " " << c.relief;
    }
    // The fixed datum is taken exactly, not made even.
    profile::TTDTN t;
    t.drawing().Hmin = t.drawing().Htim = 12.4;
    t.drawing().Hmax = 14;
    t.drawing().Dh = 1.6;
    ComputeSheetSectionDatum(t, 100, 280, 24, true, 7.5);
    EXPECT_EQ(t.drawing().Mss, 7.5);
    EXPECT_EQ(t.drawing().Tsst, 1);
    EXPECT_EQ(t.drawing().Tssp, 1);
}

TEST(SectionSheets, ColumnsStackedAndCentredInTheFrame)
{
    std::vector<profile::TTDTN> st(4);
    std::vector<profile::TTDTN*> list{&st[0], &st[1], &st[2], &st[3]};
    st[1].drawing().Dh = 100, st[2].drawing().Dh = 120, st[3].drawing().Dh = 90;
    // The first two take 100 + 120 and 5 mm between them, 225 in all. The third would go past 280
    // with its 90, so it starts a column of its own. In the list and in the columns entry 0 is a
    // filler.
    std::vector<SheetColumn> cols = BuildSheetColumns(list, 280);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[1].Idt, 1);
    EXPECT_EQ(cols[1].Ict, 2);
    EXPECT_EQ(cols[1].Rt, 225);
    EXPECT_EQ(cols[2].Idt, 3);
    EXPECT_EQ(cols[2].Ict, 3);
    // Idk marks the last section of a column, which is where the frames look for it: the second
    // stake ends the first column, the third ends the other.
    EXPECT_EQ(st[1].drawing().Idk, 0);
    EXPECT_EQ(st[2].drawing().Idk, 1);
    EXPECT_EQ(st[3].drawing().Idk, 1);

    // 40, 50 and 60 mm in 280: gaps of 40, the stack raised by 25.
    st[1].drawing().Dh = 40, st[2].drawing().Dh = 50, st[3].drawing().Dh = 60;
    for (auto& t : st)
        t.drawing().ds = {0, 0}, t.drawing().h = {0, 10}, t.drawing().Id = 1, t.drawing().Itim = 1,
        t.drawing().Htim = 10, t.drawing().Mss = 8;
    cols = BuildSheetColumns(list, 280);
    ASSERT_EQ(cols.size(), 2u);
    SectionRun r;
    r.startX = 1000, r.startY = 5000, r.columnWidth = 375;
    ComputeSheetSectionGeometry(r, list, cols, 280, 2);
    // The heights sum to 150 mm and two gaps of 40 make 230. The 50 mm left over are split, 25 of
    // them below. The column is filled from the bottom, so its last section is the lowest.
    EXPECT_EQ(st[3].drawing().Y0, 5025);
    EXPECT_EQ(st[2].drawing().Y0, 5025 + 60 + 40);
    EXPECT_EQ(st[1].drawing().Y0, 5025 + 60 + 40 + 50 + 40);
    EXPECT_EQ(st[1].drawing().X0, 1380);
    // The centre at 10 stands 2 m above the datum 8, which is 10 mm at 1:200.
    EXPECT_EQ(st[1].drawing().y1, st[1].drawing().Y0 + 10);
}

TEST(SectionSheets, FramesEveryGroupOfColumns)
{
    // Two columns to a frame: frames after columns 2 and 4 and a closing
    // one; "TN_Khung" added at every call; a single column gets none.
    for (auto [columns, expected] : {std::pair{5, 3}, std::pair{4, 2}, std::pair{1, 0}}) {
        CadDocument doc;
        Canvas c(doc);
        SheetFrames f;
        f.across = 2;
        for (int k = 1; k <= columns; ++k) {
            profile::TTDTN t;
            // Each stake stands for a whole column here: the mark for its last section is set, and
            // that is what afterSection counts.
            t.drawing().Idk = 1;
            t.drawing().X0 = 1000 + 380 * k;
            f.afterSection(c, t);
        }
        f.close(c);
        int frames = 0;
        // The comparison adds 1 for an entity on the frame layer and 0 for others.
        doc.forEachEntity([&](const Entity& e) { frames += e.layer == doc.layerIndex("TN_Khung"); });
        EXPECT_EQ(frames, expected) << columns;
        EXPECT_GE(doc.layerIndex("TN_Khung"), 0);
    }
}

TEST(SectionRun, SheetsDrawnAndReadByEzdxf)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcf");
    std::vector<std::tuple<QString, double, double>> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i), 20.0 * (i - 1), 10});
    typeRoute(d, rows);
    for (int i = 1; i <= 5; ++i) {
        profile::TTDTN& t = d.ListTDTN[i];
        t.CheckTN = true;
        // Equal sections for all five stakes, so the sheets can be worked out by hand from a
        // single one.
        t.dst = {0, 5}, t.dht = {0, 9.5}, t.Cdt = {QString(), QString()};
        t.dsp = {0, 5}, t.dhp = {0, 10.5}, t.Cdp = {QString(), QString()};
    }
    d.ColV = 0;
    CadDocument doc;
    runHost().drawing = &doc;
    // Selects the layout in sheets with frames instead of the free one of rows and columns.
    runHost().framed = true;
    DrawingParameters().frameHeight = 280;
    ProfileDrawing run;
    run.DrawCrossSections(d);
    const QString out = dir.filePath("sheets.dxf");
    QString error;
    ASSERT_TRUE(platform::cad::writeDxfFile(out, doc, {}, &error)) << error.toStdString();
    const QStringList r = RunEzdxf(out, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print('errors', len(a.errors))
msp = doc.modelspace()
print('ground', len(msp.query('LWPOLYLINE[layer=="TN_Th_Nhien"]')))
for p in msp.query('LWPOLYLINE[layer=="TN_Khung"]'):
    print('frame', p.closed, ' '.join('%.3f,%.3f' % (q[0], q[1]) for q in p.get_points()))
)");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r[0], "errors 0");
    EXPECT_TRUE(r.contains("ground 5")) << r.join('\n').toStdString();
    // By hand, at 1:200 (5 mm a metre): heights 9.5 .. 10.5 give datum 6;
    // Dh = the centre's (10 − 6) × 5 + 24 + 1 = 45, plus the bands 24: 69 mm.
    // Three fit a 280 mm frame (3 × 69 + 10 = 217; a fourth would make 291),
    // so two sheet columns. A 380 mm column span holds one 350 mm section:
    // a frame per column, centred on it, from SY − 24 up by 280.
    const DrawingValues& v = drawingValues();
    const double SY = 5000 - v.profileBands() + v.SectionDistanceBandWidth;
    const double x1 = 150 + 380;
    // The corners run from lower left up, across and down, and the polyline is closed by its flag
    // without repeating the first point. The first frame reaches from 530 − 190 = 340 to 720.
    EXPECT_TRUE(r.contains(QStringLiteral("frame True %1,%2 %1,%3 %4,%3 %4,%2")
                               .arg(x1 - 190, 0, 'f', 3)
                               .arg(SY - 24, 0, 'f', 3)
                               .arg(SY + 256, 0, 'f', 3)
                               .arg(x1 + 190, 0, 'f', 3)))
        << r.join('\n').toStdString();
    // Three sections in the first column and two in the second, with a frame for each column.
    EXPECT_EQ(r.filter("frame").size(), 2);
}

// ---- section files

#include "profile/drawing/section_files.h"
#include "platform/core/errors.h"
#include "profile/editor/nova_files.h"
#include "profile/editor/profile_files.h"
#include "profile/editor/section_computations.h"

namespace {

// Two named stakes with sections and one with two empty sides.
void sectionRoute(profile::ProfileDocument& d)
{
    typeRoute(d, {{"K1", 100, 10}, {"K2", 120, 11}, {"K3", 140, 12}});
    for (int i = 1; i <= 3; ++i) {
        profile::TTDTN& t = d.ListTDTN[i];
        t.CheckTN = true;
        t.Hi = t.Hdt;
        // Entry 0 of each side has to be there even when the side has no points, as the writers
        // and readers start at entry 1. For the third stake this is all it gets.
        t.dst = {0}, t.dht = {0}, t.Cdt = {QString()};
        t.dsp = {0}, t.dhp = {0}, t.Cdp = {QString()};
        if (i == 3)
            continue;
        for (double dd : {2.0, 3.0, 5.0})
            t.dst.push_back(dd), t.dht.push_back(t.Hdt - dd / 10), t.Cdt.append(QString());
        t.dsp.push_back(4), t.dhp.push_back(t.Hdt + 0.25), t.Cdp.append(QStringLiteral("bờ"));
    }
}

} // namespace

TEST(SectionFiles, LinesOfTheThreeKinds)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    sectionRoute(d);
    const QStringList dcf = sectionListDcfLines(d, 0);
    // The stake with two empty sides writes nothing here.
    EXPECT_EQ(dcf, (QStringList{"K1", "3", "2.00\t9.80\t", "3.00\t9.70\t", "5.00\t9.50\t", "1", "4.00\t10.25\tbờ", "K2",
                                "3", "2.00\t10.80\t", "3.00\t10.70\t", "5.00\t10.50\t", "1", "4.00\t11.25\tbờ"}));
    const QStringList dcfx = sectionFileDcfxLines(d, 0, true);
    // Blank cells 4-8 take their defaults, a blank description no trailing TAB.
    EXPECT_EQ(dcfx[0], "POLE\tK1\t100.000\t10.000\t1800000\t0\t0\tNO\t0");
    EXPECT_EQ(dcfx.filter("POLE").size(), 3);
    EXPECT_EQ(dcfx[dcfx.size() - 2], "POLE\tK3\t140.000\t12.000\t1800000\t0\t0\tNO\t0");
    // Odd distances, said so: growing ones are not read back as cumulative.
    EXPECT_EQ(dcfx.last(), "KIEUKC\t0");
    TSTDTN().sCheckBox3 = false;
    const QStringList ntd = sectionFileNtdLines(d, 0);
    EXPECT_EQ(ntd[0], "TDN\tVersion 3.5");
    EXPECT_TRUE(ntd[3].startsWith("POLE\tK1\t0.00000\t10.00000\t0.00000\t0.00000\t"));
    // The .ntd file holds places instead of steps: the left points are negative and added up, −2,
    // −5 and −10 for steps of 2, 3 and 5. The stakes count from the first one, so K1 at 100 is 0
    // and K3 is 40.
    EXPECT_EQ(ntd[4], "TARGETL\t-2.00000\t9.80000\tNOBLOCK*0*\t");
    EXPECT_EQ(ntd[5], "TARGETL\t-5.00000\t9.70000\tNOBLOCK*0*\t");
    EXPECT_EQ(ntd[6], "TARGETL\t-10.00000\t9.50000\tNOBLOCK*0*\t");
    EXPECT_EQ(ntd[7], "TARGETR\t4.00000\t10.25000\tNOBLOCK*0*\tbờ");
    EXPECT_TRUE(ntd.last().startsWith("POLE\tK3\t40.00000"));
    // Mode 4 writes the measured points.
    EXPECT_EQ(sectionListDcfLines(d, 4), dcf);
}

TEST(SectionFiles, ReadBackByThePage)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    sectionRoute(d);
    WriteSectionFileDcfx(d, dir.filePath("route_C.dcfx"), 0, true);
    WriteSectionFileNtd(d, dir.filePath("route_C.ntd"), 0);
    for (const QString name : {"route_C.dcfx", "route_C.ntd"}) {
        profile::ProfileDocument back;
        profile::ReadFaults faults;
        const bool ok = name.endsWith("dcfx") ? profile::LoadFileTDTN(back, dir.filePath(name), &faults)
                                              : profile::LoadFileNTD(back, dir.filePath(name), &faults);
        ASSERT_TRUE(ok) << name.toStdString() << faults.messages.join('\n').toStdString();
        // The readers fill the cells; GetValueAllTN works out from them the numbers that are
        // compared below.
        profile::GetValueAllTN(back);
        ASSERT_GE(back.ListTDTN.size(), 4u) << name.toStdString();
        for (int i = 1; i <= 3; ++i) {
            const profile::TTDTN &a = d.ListTDTN[i], &b = back.ListTDTN[i];
            EXPECT_EQ(b.Ten, a.Ten);
            ASSERT_EQ(b.dst.size(), a.dst.size()) << name.toStdString() << " " << i;
            for (size_t j = 1; j < a.dst.size(); ++j) {
                // Steps are compared in both cases, so the added-up places of the .ntd file must
                // have been turned back into steps.
                EXPECT_NEAR(b.dst[j], a.dst[j], 1e-9);
                EXPECT_NEAR(b.dht[j], a.dht[j], 1e-9);
            }
            ASSERT_EQ(b.dsp.size(), a.dsp.size()) << name.toStdString() << " " << i;
            for (size_t j = 1; j < a.dsp.size(); ++j)
                EXPECT_NEAR(b.dhp[j], a.dhp[j], 1e-9);
        }
    }
    // A file that cannot be written stops the run with the file's name.
    try {
        WriteSectionListDcf(d, dir.filePath("missing/route_C.dcf"), 0);
        // Reached only if nothing was thrown. The name of the file must be in the message, as a
        // run writes several.
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + dir.filePath("missing/route_C.dcf"));
    }
}

// ---- the interpolated set

#include "profile/drawing/section_interpolation.h"

namespace {

// Cumulative places of a side's points (entry 0 the centre).
std::vector<double> placesOf(std::span<const double> d)
{
    std::vector<double> a{0.0};
    for (size_t j = 1; j < d.size(); ++j)
        a.push_back(a.back() + d[j]);
    return a;
}

// Every measured point of the side is among the interpolated ones, at its own
// place with its own height and code; every step is positive.
void expectMeasuredKept(std::span<const double> md, std::span<const double> me, const QStringList& mk,
                        std::span<const double> d, std::span<const double> e, const QStringList& k)
{
    const std::vector<double> mp = placesOf(md), p = placesOf(d);
    for (size_t j = 1; j < d.size(); ++j)
        EXPECT_GT(d[j], 0) << "step " << j;
    // The search never goes back, so the measured points must come in their old order as well as
    // at their old places. As the steps are checked to be positive, no place can occur twice.
    size_t at = 1;
    for (size_t j = 1; j < md.size(); ++j) {
        while (at < p.size() && std::abs(p[at] - mp[j]) > 1e-9)
            ++at;
        ASSERT_LT(at, p.size()) << "measured point " << j << " moved";
        EXPECT_EQ(e[at], me[j]);
        EXPECT_EQ(k[at], mk[j]);
    }
}

// A setting with interpolation on and nothing extended beyond the side. varied chooses between the
// fixed pattern and steps that differ at random.
SectionFill fillOf(bool varied, double gap = 6.25)
{
    SectionFill f;
    f.interpolate = true;
    f.InterpolationMaxGap = gap;
    f.varied = varied;
    return f;
}

} // namespace

TEST(SectionInterpolation, LongGapsGetPointsOnTheLineBetweenTheirEnds)
{
    struct Case {
        double gap;
        int added;
    } cases[] = {{15, 2}, {12.5, 1}, {6.25, 0}, {6.26, 1}, {618, 98}};
    for (bool varied : {false, true})
        for (const Case& c : cases) {
            // A new generator with the same seed for each case, so a failing case gives the same
            // numbers when it is run alone.
            SectionRandom random(7);
            SectionSide out;
            const std::vector<double> d{0, 3, c.gap}, e{0, 11, 14};
            const QStringList k{"", "a", "b"};
            ASSERT_FALSE(InterpolateSectionSide("K5", d, e, k, 10, fillOf(varied), random, out)) << c.gap;
            ASSERT_EQ(int(out.d.size()), 3 + c.added) << c.gap << " varied " << varied;
            expectMeasuredKept(d, e, k, out.d, out.e, out.k);
            // The added points near their even places, on the line from 11 to
            // 14 but for a centimetre or two, without codes.
            const std::vector<double> p = placesOf(out.d);
            for (int j = 1; j <= c.added; ++j) {
                const double even = 3 + j * c.gap / (c.added + 1), at = p[size_t(j + 1)];
                // Two added points of a 15 m gap would lie evenly at 8 and 13. Each may move by
                // less than half a part, 0.45 × 5 = 2.25 m, so neighbours cannot change places.
                EXPECT_NEAR(at, even, 0.45 * c.gap / (c.added + 1)) << c.gap << " " << j;
                EXPECT_NEAR(out.e[size_t(j + 1)], 11 + 3 * (at - 3) / c.gap, 0.025) << c.gap << " " << j;
                EXPECT_EQ(out.k[j + 1], "");
            }
        }
    // A 15 m gap in the fixed pattern, worked out by hand (one point on the
    // side): steps 5.0182 and 5.299 on the decimals of the files, the heights
    // on the line from the centre's 10 to 11.5, the second one +0.007.
    SectionRandom random(1);
    SectionSide out;
    ASSERT_FALSE(InterpolateSectionSide("K1", std::vector<double>{0, 15}, std::vector<double>{0, 11.5}, {"", "c"}, 10, fillOf(false), random, out));
    ASSERT_EQ(out.d.size(), 4u);
    EXPECT_NEAR(out.d[1], 5.02, 1e-9);
    EXPECT_NEAR(out.d[2], 5.30, 1e-9);
    // The last step is what remains, 15 − 5.02 − 5.30 = 4.68. It is taken from the rounded steps,
    // so the measured point stays exactly at 15.
    EXPECT_NEAR(out.d[3], 4.68, 1e-9);
    EXPECT_NEAR(out.e[1], 10.502, 1e-9);
    EXPECT_NEAR(out.e[2], 11.039, 1e-9);
    EXPECT_EQ(out.e[3], 11.5);
}

TEST(SectionInterpolation, TooManyPointsStopWithTheStakesName)
{
    SectionRandom random(1);
    SectionSide out;
    const auto fault = InterpolateSectionSide("K5", std::vector<double>{0, 2, 700}, std::vector<double>{0, 1, 2}, {"", "", ""}, 0, fillOf(false), random, out);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->message, QStringLiteral("Tên cọc K5 ,khoảng cách lẻ quá dài, tính số điểm nội suy vượt 100"));
    // The gap of 700 m would need 111 points. The row is that of the point at its far end, so the
    // page can mark the cell where the distance was typed.
    EXPECT_EQ(fault->row, 2);
    std::vector<double> steps, heights;
    SectionFill f;
    // The side is already 10 m long, so the extension is 1250 m, or 200 steps of 6.25, which is
    // refused. With 1243.75 m it is 199 steps and still allowed; the vector has 200 entries
    // because of entry 0.
    f.ExtrapolationRange = 1250 + 10;
    const auto far = ExtrapolateSectionSide("K7", 3, 2, 5, 4, 10, f, random, steps, heights);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->message,
              QStringLiteral("Tên cọc K7 ,khoảng cách ngoại suy thêm quá dài, tính số điểm ngoại suy vượt 200"));
    EXPECT_EQ(far->row, 3);
    f.ExtrapolationRange = 1243.75 + 10;
    ASSERT_FALSE(ExtrapolateSectionSide("K7", 3, 2, 5, 4, 10, f, random, steps, heights));
    EXPECT_EQ(steps.size(), 200u);
}

TEST(SectionInterpolation, SidesExtendedToTheRange)
{
    // A side of 10 m whose last step of 2 m rises 0.2 m, extended by R − L.
    struct Case {
        double rest;
        bool flat, varied;
        size_t points;
    } cases[] = {{13, true, false, 3},  {13, false, false, 3}, {13, false, true, 3},
                 {13, true, true, 3},   {1243.75, false, false, 199}, {1243.75, true, true, 199},
                 {0.3, false, false, 1}};
    for (const Case& c : cases)
        for (int n = 0; n <= 12; ++n) {
            SectionFill f;
            f.ExtrapolationRange = 10 + c.rest;
            f.flat = c.flat;
            f.varied = c.varied;
            SectionRandom random{uint64_t(n)};
            std::vector<double> steps, heights;
            // After the number of points come the last step, the last height, the height before
            // it, the length of the side and the height of the centre. From 10 to 10.2 over 2 m is
            // the slope of 1:10.
            ASSERT_FALSE(ExtrapolateSectionSide("K1", n, 2, 10.2, 10, 10, f, random, steps, heights));
            ASSERT_EQ(steps.size(), c.points + 1) << c.rest << " n " << n;
            const std::vector<double> p = placesOf(steps);
            // Every step positive, the last one ending the side exactly at the range.
            for (size_t j = 1; j < steps.size(); ++j)
                EXPECT_GT(steps[j], 0) << c.rest << " n " << n << " step " << j;
            // The last step takes up what the rounding of the others left over, so the side ends
            // neither short of the range nor beyond it.
            EXPECT_NEAR(p.back(), c.rest, 1e-9) << c.rest << " n " << n;
            // Flat at the last height, or along the slope of 1:10 over the whole way out.
            for (size_t j = 1; j < heights.size(); ++j)
                EXPECT_NEAR(heights[j], c.flat ? 10.2 : 10.2 + 0.1 * p[j], 0.0151) << c.rest << " n " << n << " " << j;
        }
    // No range, or a side already as long: nothing.
    SectionFill f;
    SectionRandom random(1);
    std::vector<double> steps, heights;
    for (double range : {0.0, 10.0}) {
        f.ExtrapolationRange = range;
        ASSERT_FALSE(ExtrapolateSectionSide("K1", 1, 10, 11, 10, 10, f, random, steps, heights));
        // Only entry 0: a side is never shortened to the range here.
        EXPECT_EQ(steps.size(), 1u);
    }
    // A slope without a last distance goes on flat, without offsets.
    f.ExtrapolationRange = 5;
    // The last step is 0, so no slope can be formed by dividing by it. The single point 5 m out
    // gets the height of the centre.
    ASSERT_FALSE(ExtrapolateSectionSide("K1", 0, 0, 10, 10, 0, f, random, steps, heights));
    EXPECT_EQ(heights, (std::vector<double>{0, 10}));
}

TEST(SectionInterpolation, RunKeepsTheMeasuredPointsAndMarksAFaultyGap)
{
    SettingsGuard guard;
    profile::ProfileDocument d;
    sectionRoute(d);
    // A full copy taken before the run, to compare the measured lists with at the end.
    const profile::TTDTN before = d.ListTDTN[1];
    SectionFill f = fillOf(true, 1.5);
    f.ExtrapolationRange = 12;
    // The sides end at 10 m on the left and 4 m on the right, so both have to be extended to 12,
    // in steps of at most 1 m.
    f.ExtrapolationDistance = 1;
    BuildInterpolatedSectionSet(d, f);
    for (int i = 1; i <= 3; ++i) {
        const profile::TTDTN& t = d.ListTDTN[i];
        expectMeasuredKept(t.dst, t.dht, t.Cdt, t.drawing().dsnst, t.drawing().dhnst, t.drawing().Cdnst);
        expectMeasuredKept(t.dsp, t.dhp, t.Cdp, t.drawing().dsnsp, t.drawing().dhnsp, t.drawing().Cdnsp);
        EXPECT_NEAR(placesOf(t.drawing().dsnst).back(), 12, 1e-9) << i;
        EXPECT_NEAR(placesOf(t.drawing().dsnsp).back(), 12, 1e-9) << i;
    }
    // Gaps 2, 3 and 5 at 1.5 m: 1, 1 and 3 added points, 2 more out to 12 m.
    EXPECT_EQ(d.ListTDTN[1].drawing().dsnst.size(), 1u + 3 + 5 + 2);
    // The stake without points goes out from its centre height.
    EXPECT_NEAR(d.ListTDTN[3].drawing().dhnst[1], d.ListTDTN[3].Hi, 0.0151);
    // Without interpolation the extension goes to copies, the measured lists stay.
    f.interpolate = false;
    BuildInterpolatedSectionSet(d, f);
    EXPECT_EQ(d.ListTDTN[1].dst, before.dst);
    EXPECT_EQ(d.ListTDTN[1].dht, before.dht);
    // Three measured points and entry 0, then 2 more for the way from 10 to 12 m. No point is
    // added inside the gaps.
    EXPECT_EQ(d.ListTDTN[1].drawing().dsnst.size(), 4u + 2);
    // A gap too long: its cell marked, the run stopped with the message.
    d.ListTDTN[2].dsp[1] = 700;
    f = fillOf(false);
    std::vector<std::tuple<int, int, QString, int, int>> marked;
    // Replaces the marking in the page's grid: the fault is reported through the host, so the
    // drawing code needs no access to the page.
    runHost().MarkSectionCellError = [&](int side, int stake, const QString& m, int row, int col) {
        marked.emplace_back(side, stake, m, row, col);
    };
    const QString message = QStringLiteral("Tên cọc K2 ,khoảng cách lẻ quá dài, tính số điểm nội suy vượt 100");
    try {
        BuildInterpolatedSectionSet(d, f);
        FAIL() << "no failure";
    } catch (const platform::Failure& e) {
        EXPECT_EQ(e.message(), message);
    }
    // Marked once: side 1 is the right one, then stake 2, the message, row 1 and column 1, the
    // cell with the distance of 700.
    EXPECT_EQ(marked, (std::vector<std::tuple<int, int, QString, int, int>>{{1, 2, message, 1, 1}}));
    // A gap of no length asked for is refused.
    f.InterpolationMaxGap = 0;
    // A largest gap of 0 would ask for an endless number of points, so it is refused before any
    // side is worked on.
    EXPECT_THROW(BuildInterpolatedSectionSet(d, f), platform::Failure);
}

TEST(SectionInterpolation, FilesOfTheDocumentsKindReopenWithTheSamePoints)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    DrawingParameters().interpolate = true;
    DrawingParameters().interpolationLimit = 1.5;
    DrawingParameters().extrapolationRange = 12;
    DrawingParameters().extrapolationDistance = 2.5;
    // The .dcf kind holds no chainages or heights of the stakes and needs a .dpf beside it. The
    // run leaves that file to the host, so without this hook the third kind could not be read
    // back.
    runHost().saveProfileTable = [](profile::ProfileDocument& doc, const QString& file, int ik) {
        profile::SaveFileDPF(doc, file, ik);
    };
    for (bool varied : {false, true})
        for (const QString ext : {"dcfx", "ntd", "dcf"}) {
            runHost().variedSteps = varied;
            QByteArray first;
            // Twice with fresh documents. The varied steps must come from a seed that depends on
            // the data alone, or drawing again would change the file each time.
            for (int run = 0; run < 2; ++run) {
                profile::ProfileDocument d;
                d.FileNameDCF = dir.filePath("route." + ext);
                sectionRoute(d);
                BuildInterpolatedSectionSet(d, sectionFillOfRun());
                WriteInterpolatedSet(d);
                const QString written = dir.filePath("route_NS." + ext);
                // The same data give the same file.
                if (run == 0)
                    first = profile_test::fileBytes(written);
                else
                    EXPECT_EQ(profile_test::fileBytes(written), first) << ext.toStdString();
                profile::ProfileDocument back;
                profile::ReadFaults faults;
                const bool ok = ext == "dcfx" ? profile::LoadFileTDTN(back, written, &faults)
                                : ext == "ntd" ? profile::LoadFileNTD(back, written, &faults)
                                               : profile::LoadFileTDTNDCF_OLD(back, dir.filePath("route_NS.dpf"), &faults);
                ASSERT_TRUE(ok) << ext.toStdString() << faults.messages.join('\n').toStdString();
                profile::GetValueAllTN(back);
                ASSERT_GE(back.ListTDTN.size(), 4u);
                for (int i = 1; i <= 3; ++i) {
                    const profile::TTDTN &a = d.ListTDTN[i], &b = back.ListTDTN[i];
                    EXPECT_EQ(b.Ten, a.Ten);
                    // Pairs the lists as written with the lists as read, once for the left and
                    // once for the right side. Pointers keep the lists from being copied.
                    for (auto [wd, we, rd, re] : {std::tuple{&a.drawing().dsnst, &a.drawing().dhnst, &b.dst, &b.dht},
                                                  std::tuple{&a.drawing().dsnsp, &a.drawing().dhnsp, &b.dsp, &b.dhp}}) {
                        ASSERT_EQ(rd->size(), wd->size()) << ext.toStdString() << " " << i;
                        // Places are compared and not steps, so small errors cannot add up unseen
                        // along a side.
                        const std::vector<double> pw = placesOf(*wd), pr = placesOf(*rd);
                        for (size_t j = 1; j < wd->size(); ++j) {
                            EXPECT_NEAR(pr[j], pw[j], 1e-9) << ext.toStdString() << " " << i << " " << j;
                            // Heights are written with two decimals, so they may differ by half of
                            // the last one. The distances have to agree, as the points are already
                            // placed on the decimals of the file.
                            EXPECT_NEAR((*re)[j], (*we)[j], 0.005 + 1e-9);
                        }
                    }
                }
            }
        }
    EXPECT_TRUE(QFile::exists(dir.filePath("route_NS.dpf")));
}

TEST(SectionInterpolation, TheRunDrawsTheInterpolatedPointsAndWritesThemWhenAsked)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    CadDocument doc;
    runHost().drawing = &doc;
    runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    DrawingParameters().interpolate = true;
    DrawingParameters().interpolationLimit = 1.5;
    // Three states are possible and two are run: no value, where the page has said nothing and the
    // file is written, and an explicit no.
    for (std::optional<bool> write : {std::optional<bool>(), std::optional<bool>(false)}) {
        profile::ProfileDocument d;
        d.FileNameDCF = dir.filePath("route.dcfx");
        sectionRoute(d);
        d.ColV = 0;
        runHost().writeInterpolated = write;
        ProfileDrawing run;
        run.DrawCrossSections(d);
        // The drawn (clipped) left side of K1 holds the 5 added points; the
        // measured lists are as they were.
        EXPECT_EQ(d.ListTDTN[1].drawing().dsct.size(), 1u + 3 + 5);
        EXPECT_EQ(d.ListTDTN[1].dst, (std::vector<double>{0, 2, 3, 5}));
        // Written unless the page's box says otherwise.
        EXPECT_EQ(QFile::exists(dir.filePath("route_NS.dcfx")), !write.has_value());
        // The file of the first pass has to go, or the second pass would find it and fail.
        QFile::remove(dir.filePath("route_NS.dcfx"));
    }
}

TEST(SectionFiles, DivergentCentreSetOfTheDocumentsKind)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    // This offset is a variable of its own that SettingsGuard does not cover, so it is saved and
    // put back by hand.
    const double keep = TimPKOffset;
    TimPKOffset = -7.625;
    TSTDTN().CBoxTimPC = true;
    for (const QString ext : {"dcfx", "ntd", "dcf"}) {
        profile::ProfileDocument d;
        d.FileNameDCF = dir.filePath("route." + ext);
        profile_test::typeStake(d, 1, "K1", "0", "9");
        // Steps of 5 and 5, so points at 5 and 10 m with the heights 10 and 12. The centre at
        // 7.625 lies 2.625 beyond the first one, at 10 + 2 × 2.625 / 5 = 11.05.
        profile_test::typeRows(d, 1, true, false, {{"5", "10"}, {"5", "12"}});
        d.ListTDTN[1].CheckTN = true;
        // This call also writes the files, as the option set above is on. Nothing is drawn in this
        // test.
        profile::GetValueAllTN(d);
        const QString written = dir.filePath("route_TimPK." + ext);
        ASSERT_TRUE(QFile::exists(written)) << ext.toStdString();
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // As a step 2.625 is written as 2.62 in the .dcf and .dcfx kinds. The .ntd kind has the
        // place from the centre, −7.62500, negative for the left.
        const QString text = QString::fromUtf8(f.readAll());
        // The measured points with the divergent centre between them.
        EXPECT_TRUE(text.contains(ext == "ntd" ? "TARGETL\t-7.62500" : "2.62\t11.05\tTim PK")) << text.toStdString();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("route_TimPK.dpf")));
    TimPKOffset = keep;
}

TEST(SectionRun, AShiftedCentreDrawsTheProfileOverTheNewCentres)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcf");
    typeRoute(d, {{"C1", 0, 10}, {"C2", 20, 10}});
    for (int i = 1; i <= 2; ++i) {
        profile::TTDTN& t = d.ListTDTN[i];
        t.CheckTN = true;
        t.Hi = 10;
        t.dst = {0, 4}, t.dht = {0, 12}, t.Cdt = {QString(), QString()};
        t.dsp = {0}, t.dhp = {0}, t.Cdp = {QString()};
    }
    // Two metres to the left, half way to the point at 4 m: 10 + 2 / 2 = 11. Only the second stake
    // is moved, so the profile has one changed height.
    d.ListTDTN[2].setOff(-2);
    d.ColV = 0;
    CadDocument doc;
    runHost().drawing = &doc;
    runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    // With this kind the call draws the profile as well as the sections, which the two layers
    // below show. The shift must be applied before the profile is drawn, or it would still run
    // over the old centres.
    DrawingParameters().profileKind = 0;
    ProfileDrawing run;
    run.DrawCrossSections(d);
    EXPECT_EQ(d.ListTDTN[2].Hdt, 11);
    EXPECT_GE(doc.layerIndex("Thien_Nhiend"), 0);
    EXPECT_GE(doc.layerIndex("TN_Th_Nhien"), 0);
    // The sections start 150 mm right of the profile's end.
    const int ground = doc.layerIndex("TN_Th_Nhien");
    // Starts larger than any place in the drawing, so the first point replaces it. If no section
    // were drawn it would stay, which is why the layer is checked before.
    double leftmost = 1e18;
    doc.forEachEntity([&](const Entity& e) {
        if (e.layer == ground)
            for (const auto& v : e.v)
                leftmost = std::min(leftmost, v.x);
    });
    EXPECT_GT(leftmost, run.ProfileEndX + 150);
}

TEST(SectionFiles, ShiftedAndTickedSetsBesideTheDocument)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcfx");
    sectionRoute(d);
    d.ColV = profile::kColVeTN;
    for (int i = 1; i <= 3; ++i)
        d.GridTracdoc.setCheckBoxState(d.ColV, i, i != 2);
    for (int i = 1; i <= 3; ++i)
        BuildSectionSets(d.ListTDTN[i]);
    TSTDTN().CheckBox1 = true;
    TSTDTN().sCheckBox1 = true;
    QFile dpf(dir.filePath("route.dpf"));
    ASSERT_TRUE(dpf.open(QIODevice::WriteOnly));
    dpf.write("table\n");
    dpf.close();
    WriteShiftedAndTickedSets(d);
    QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // The whole folder is compared, so a file too many is noticed as well as one that is missing.
    EXPECT_EQ(files, (QStringList{"route.dpf", "route_Bo.dcf", "route_Bo.dpf", "route_DT.dcfx", "route_DT.ntd"}));
    QFile bo(dir.filePath("route_Bo.dcf"));
    ASSERT_TRUE(bo.open(QIODevice::ReadOnly));
    // Accepts both kinds of line ends, as only the contents of the lines matter here.
    const QStringList lines = QString::fromUtf8(bo.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    // K1 with its points, K3 with two zero counts; K2 is not ticked.
    EXPECT_EQ(lines.first(), "K1");
    // sectionListDcfLines leaves out a stake with two empty sides, but this set keeps it: it was
    // ticked, so it must still be there when the file is read.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"K3", "0", "0"}));
    EXPECT_FALSE(lines.contains("K2"));
}

// ---- symbols from the stake descriptions

#include "profile/drawing/hydrology.h"
#include "profile/drawing/profile_symbols.h"

#include <QStringDecoder>

TEST(ProfileSymbols, CodesOfTheDescriptions)
{
    struct Case {
        const char* desc;
        const char* stake;
        const char* file;   // "" no symbol
        const char* kt;
    };
    const Case cases[] = {
        {"Cong tron 1D150", "C12", "congb.dwg", "1D150"},
        {"cong tron", "C1", "conga.dwg", ""},
        {"CỐNG TRÒN", "C1", "", ""},
        {"Ngã 3", "K5+20", "", ""},
        {"Nga 3 QL1", "K5+20", "Nutgiao3.dwg", "QL1"},
        {"nga tu DT 741", "12", "Nutgiao4a.dwg", "DT 741"},
        {"Cong hop 2x2", "C123", "cong1b.dwg", "2x2"},
        {"Duong dien 35kV", "C1", "Giaodiena.dwg", "35kV"},
        {"Giao dien", "C1", "Giaodiena.dwg", ""},
        {"Duong giao", "C1", "Duonggiaoa.dwg", ""},
        {"Cống *%C 2x2m", "12", "conga.dwg", "2x2m"},
        {"%c", "12", "conga.dwg", ""},
        {"CONG", "12", "", ""},
        {"Suối", "12", "", ""},
    };
    // Families are found by their unaccented names, so "Cong tron" has a symbol and "CỐNG TRÒN"
    // has none, while %c works in either case. The length of the stake's name chooses the drawing
    // file: in these cases two characters take "a", three or four "b", and five the file without a
    // letter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const auto sym = DescriptionCode(PrepareDescription(QString::fromUtf8(c.desc)));
        // An empty file name in the table means that no symbol is expected at all.
        if (!*c.file) {
            EXPECT_FALSE(sym.has_value());
            continue;
        }
        ASSERT_TRUE(sym.has_value());
        EXPECT_EQ(SymbolFileName(sym->family, QString::fromUtf8(c.stake)), c.file);
        // What follows the code is kept as the size or name to write beside the symbol. Text
        // before a %C is dropped, so "Cống *%C 2x2m" leaves "2x2m".
        EXPECT_EQ(sym->rest, QString::fromUtf8(c.kt));
    }
    EXPECT_EQ(PrepareDescription(QStringLiteral("Cống *%C 2x2m")), QStringLiteral("Cống  %C 2x2m"));
    EXPECT_EQ(SymbolStakeText("C12"), " C12");
    EXPECT_EQ(SymbolStakeText("12"), "12");
    EXPECT_EQ(SymbolStakeText("K5+20"), " K5+20");
    EXPECT_EQ(SymbolChainageText(1250.5, 2), "Km 1+250.50");
    EXPECT_EQ(SymbolChainageText(12, 2), "Km 0+12.00");
    EXPECT_EQ(SymbolChainageText(2005, 0), "Km 2+ 5");
    // Rounded before the kilometres are split off, as in chainageFlagText, but with a blank after
    // "Km" in place of the colon.
    EXPECT_EQ(SymbolChainageText(1999.999, 2), "Km 2+0.00");
    EXPECT_EQ(SymbolChainageText(-20, 2), "Km -0+20.00");
}

TEST(ProfileSymbols, BlocksAndNotesAboveTheGround)
{
    SettingsGuard guard;
    runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes);
        TSTDTN().CheckBox11 = notes;
        Drawn t;
        t.run.s.clear();
        // Four kinds of stake: two with symbols, one with a text that is no code, and one with
        // blanks only, which must give neither a symbol nor a note.
        t.run.s.append("C12", 0, 10, "Cong tron 1D150");
        t.run.s.append("K5+20", 100, 12, "Nga 3 QL1");
        t.run.s.append("12", 200, 11, QString::fromUtf8("Suối"));
        t.run.s.append("C4", 300, 9, "  ");
        t.run.ComputeProfilePaperCoordinates(1000, 100, 1000, 5000);
        t.run.AddProfileLayers();
        t.run.DrawDescriptionSymbols(100);
        // 4.5 m at 1:100 is 45 mm above the ground point (datum 0: y = 5000 + 10 h).
        const auto inserts = t.on("Despd", EntityType::Insert);
        ASSERT_EQ(inserts.size(), 2u);
        EXPECT_EQ(t.doc.BlockGetName(inserts[0]->shape().block), "congb");
        EXPECT_DOUBLE_EQ(inserts[0]->v[0].x, 1000);
        EXPECT_DOUBLE_EQ(inserts[0]->v[0].y, 5000 + 100 + 45);
        // The texts travel as attributes of the block, so they can still be edited in the drawing:
        // TC the stake, LT the chainage and KT the rest of the description.
        EXPECT_EQ(t.doc.insertAttribValue(inserts[0]->id, "TC"), " C12");
        EXPECT_EQ(t.doc.insertAttribValue(inserts[0]->id, "LT"), "Km 0+0.00");
        EXPECT_EQ(t.doc.insertAttribValue(inserts[0]->id, "KT"), "1D150");
        EXPECT_EQ(t.doc.BlockGetName(inserts[1]->shape().block), "Nutgiao3");
        EXPECT_DOUBLE_EQ(inserts[1]->v[0].x, 1100);
        EXPECT_DOUBLE_EQ(inserts[1]->v[0].y, 5000 + 120 + 45);
        EXPECT_EQ(t.doc.insertAttribValue(inserts[1]->id, "KT"), "QL1");
        EXPECT_EQ(t.doc.insertAttribValue(inserts[1]->id, "LT"), "Km 0+100.00");
        const auto texts = t.on("Despd", EntityType::Text);
        // The setting governs the plain notes alone. The two symbols are drawn in both passes.
        ASSERT_EQ(texts.size(), notes ? 1u : 0u);
        if (notes) {
            EXPECT_EQ(texts[0]->shape().text, QString::fromUtf8("Suối"));
            // A note stands over the label of its stake and not over the ground point, so it moves
            // aside with the labels where stakes are crowded.
            EXPECT_DOUBLE_EQ(texts[0]->v[0].x, t.run.s.LabelX[3]);
            EXPECT_DOUBLE_EQ(texts[0]->v[0].y, 5000 + 110 + 45);
            EXPECT_DOUBLE_EQ(texts[0]->shape().rotation, 90);
        }
    }
    // A symbol file that is missing draws neither the symbol nor a note.
    runHost().supportFolder = QStringLiteral("/nonexistent");
    TSTDTN().CheckBox11 = true;
    Drawn t;
    t.run.s.clear();
    t.run.s.append("C12", 0, 10, "Cong tron 1D150");
    t.run.ComputeProfilePaperCoordinates(1000, 100, 1000, 5000);
    t.run.AddProfileLayers();
    t.run.DrawDescriptionSymbols(100);
    EXPECT_TRUE(t.on("Despd", EntityType::Insert).empty());
    EXPECT_TRUE(t.on("Despd", EntityType::Text).empty());
}

// ---- hydrology table and water-level marks

namespace {

platform::GridModel& hydrologyGrid(platform::GridModel& g, const QList<QStringList>& rows)
{
    g.setFixedRows(1);
    g.setFixedColumns(1);
    g.setRowCount(int(rows.size()) + 1);
    InitGridTV(g);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.setCell(c + 1, r + 1, rows[r][c]);
    return g;
}

} // namespace

TEST(Hydrology, MarksSideBySide)
{
    // X0 = 1000 + (150 - 100) * 1000 / 1000 = 1050; Y = 5000 + (level - 5) * 10.
    struct Case {
        QStringList row;     // Lý trình, Năm, Hmax, Htb, Hmin, Htx
        QStringList marks;   // kind@x@level, in insertion order
    };
    // The marks stand 12 mm apart around the chainage: tb on it, the highest level right, tx left
    // and the lowest one further left. When tx is missing the lowest level moves up to its place,
    // 1038 instead of 1026.
    const Case cases[] = {
        {{"150", "2020", "8.5"}, {"max2020@1062@8.500"}},
        {{"150", "2020", "8.5", "7", "6", "7.25"}, {"tb@1050@7.000", "max2020@1062@8.500", "min@1026@6.000", "tx@1038@7.250"}},
        {{"150", "1999", "8.5", "7", "", "7.25"}, {"tb@1050@7.000", "max1999@1062@8.500", "tx@1038@7.250"}},
        {{"150", "", "", "7", "6", ""}, {"tb@1050@7.000", "min@1038@6.000"}},
        {{"100", "2000", "9"}, {"max2000@1012@9.000"}},   // at the first chainage
        {{"300", "2000", "9"}, {"max2000@1212@9.000"}},   // at the last
        {{"99.99", "2000", "9"}, {}},
        {{"300.01", "2000", "x"}, {}},                     // outside: only the chainage read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.join('|').toStdString());
        platform::GridModel g(7, 2);
        hydrologyGrid(g, {c.row});
        QStringList got;
        for (const WaterMark& m : WaterMarks(g, 1000, 5000, 1000, 100, 100, 300, 5)) {
            got.append(QStringLiteral("%1@%2@%3").arg(m.kind).arg(m.x).arg(m.level));
            bool ok = false;
            // At 1:100 a metre is 10 mm: the level 8.5 stands at 5000 + (8.5 − 5) × 10 = 5035.
            EXPECT_DOUBLE_EQ(m.y, 5000 + (m.level.toDouble(&ok) - 5) * 10);
        }
        EXPECT_EQ(got, c.marks);
    }
    // With all four levels the marks read min, tx, tb, max from left to right.
    platform::GridModel g(7, 2);
    hydrologyGrid(g, {{"150", "2020", "8.5", "7", "6", "7.25"}});
    auto m = WaterMarks(g, 1000, 5000, 1000, 100, 100, 300, 5);
    // The list comes in the order of insertion, with the lowest level before tx. Sorting by x
    // gives the order in which the marks are seen.
    std::sort(m.begin(), m.end(), [](const WaterMark& a, const WaterMark& b) { return a.x < b.x; });
    QStringList order;
    for (const WaterMark& w : m)
        order.append(w.kind);
    EXPECT_EQ(order, (QStringList{"min", "tx", "tb", "max2020"}));
    // A bad level stops the run with the column's message, the cell marked.
    hydrologyGrid(g, {{"150", "2020", "8,5"}});
    try {
        WaterMarks(g, 1000, 5000, 1000, 100, 100, 300, 5);
        ADD_FAILURE() << "no error";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("H lớn nhất, nhập không đúng số thực"))) << f.message().toStdString();
        EXPECT_EQ(g.attributes(3, 1).background, platform::kGridRed);
    }
    hydrologyGrid(g, {{"150", "2020.5", "8"}});
    // The year must be a whole number, and it is checked even though it only goes into the name of
    // the mark.
    EXPECT_THROW(WaterMarks(g, 1000, 5000, 1000, 100, 100, 300, 5), platform::Failure);
}

TEST(Hydrology, EnterMovesThroughTheRow)
{
    platform::GridModel g(7, 2);
    hydrologyGrid(g, {{"10", "2001"}, {"20"}, {}});
    // Lý trình of row 3 (empty) carries the year of row 2 down (empty there:
    // nothing), then row 2's year is carried into row 3 once it is typed.
    g.setCell(2, 2, "2002");
    g.setCurrentCell(1, 3);
    // An empty result means that the cell was accepted and the cursor has moved on. The year above
    // is copied down, as levels of one flood are usually typed in a row.
    EXPECT_EQ(EnterCellTV(g), "");
    EXPECT_EQ(g.col(), 2);
    EXPECT_EQ(g.cell(2, 3), "2002");
    // A year with a fraction stays with the message.
    g.setCell(2, 3, "2002.5");
    EXPECT_EQ(EnterCellTV(g), QStringLiteral("Năm, nhập không đúng số nguyên"));
    // After an error the cursor stays in the cell, so the value can be corrected at once.
    EXPECT_EQ(g.col(), 2);
    g.setCell(2, 3, "2002");
    EXPECT_EQ(EnterCellTV(g), "");
    g.setCell(3, 3, "abc");
    EXPECT_EQ(EnterCellTV(g), QStringLiteral("H lớn nhất, nhập không đúng số thực"));
    EXPECT_EQ(g.col(), 3);
    g.setCell(3, 3, "");
    // A level may be left blank, as not all of them are known for each place. Blank cells in
    // columns 3 to 5 are passed one by one.
    for (int c = 3; c <= 5; ++c)
        EXPECT_EQ(EnterCellTV(g), "");
    // Enter in "Htx" of the last row adds a numbered row and goes to its "Lý trình".
    EXPECT_EQ(g.col(), 6);
    EXPECT_EQ(EnterCellTV(g), "");
    // Three rows and the heading made 4, and the new one makes 5. Its number 4 is written in
    // column 0.
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(0, 4), "4");
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.row(), 4);
    // A chainage is typed as a plain number of metres, so the kilometre form is refused.
    g.setCell(1, 4, "1+200");
    EXPECT_EQ(EnterCellTV(g), QStringLiteral("Lý trình, nhập không đúng số thực"));
}

TEST(Hydrology, FileInUtf16RoundTrip)
{
    QTemporaryDir dir;
    HydrologyTable t;
    hydrologyGrid(t.GridTV, {{"150", "2020", "8.5", "7", "6", "7.25"}, {"320.5", "1996", "9.125"}});
    const QString path = dir.filePath("route.tv");
    ASSERT_TRUE(SaveHydrologyFile(t, path));
    const QByteArray bytes = profile_test::fileBytes(path);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString tmp = dir.filePath("dump.txt");
    QFile::remove(tmp);
    const QStringList py = RunEzdxf(path, R"(
import sys, codecs
raw = open(sys.argv[1], 'rb').read()
print('bom', raw.startswith(codecs.BOM_UTF16_LE))
lines = raw.decode('utf-16').splitlines()
print(lines[0]); print(lines[1])
print('cell', [l for l in lines if l.startswith('1,0,')][0])
print('cell', [l for l in lines if l.startswith('3,2,')][0])
)");
    EXPECT_EQ(py, (QStringList{"bom True", "7,3", "cw 0,64", QStringLiteral("cell 1,0,Lý trình"), "cell 3,2,9.125"}));
    HydrologyTable back;
    ASSERT_TRUE(LoadHydrologyFile(back, path));
    EXPECT_EQ(back.fileName, path);
    ASSERT_EQ(back.GridTV.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(back.GridTV.rowCells(r), t.GridTV.rowCells(r));
    // Not a table: the grid keeps what it held.
    for (const char* bad : {"", "x", "7,3\n1,2", "7,3\nq,1,a", "-1,3", "7,99999999"})
        EXPECT_FALSE(readHydrologyBytes(QByteArray(bad), back.GridTV)) << bad;
    EXPECT_EQ(back.GridTV.cell(1, 2), "320.5");
}

TEST(Hydrology, MarksDrawnAndReadByEzdxf)
{
    SettingsGuard guard;
    QTemporaryDir dir;
    profile::ProfileDocument d;
    d.FileNameDCF = dir.filePath("route.dcf");
    std::vector<std::tuple<QString, double, double>> rows;
    for (int i = 0; i <= 10; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i), 20.0 * i, 10 + i * 0.1});
    typeRoute(d, rows);
    // Stake 3 is C2 at 40 m with a height of 10.2. Its symbol comes to 5000 + (10.2 − 5) × 10 + 45
    // = 5097 and tests both kinds of block in one drawing.
    d.ListTDTN[3].Desp = "Cong tron D100";
    {
        HydrologyTable t;
        // The second row lies at 500, beyond the end of the route at 200, and so gives no mark.
        hydrologyGrid(t.GridTV, {{"50", "2020", "12.5", "11.5", "10.5", "11.25"}, {"500", "2020", "12"}});
        ASSERT_TRUE(SaveHydrologyFile(t, dir.filePath("route.tv")));
    }
    CadDocument doc;
    runHost().drawing = &doc;
    runHost().supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    TSTDTN().CheckBox2 = true;
    DrawingParameters().profileKind = 0;
    ProfileDrawing run;
    run.DrawLongitudinalProfile(d);
    // The run finds the table by the name of the document, route.dcf leading to route.tv, and
    // loads it without being told to.
    EXPECT_EQ(Thuyvan().fileName, dir.filePath("route.tv"));
    const QString out = dir.filePath("marks.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(out, doc, {}, nullptr));
    const QStringList r = RunEzdxf(out, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print('errors', len(doc.audit().errors))
print('layer', doc.layers.get('Thuy_van').color)
for i in doc.modelspace().query('INSERT'):
    if i.dxf.name in ('tv', 'conga'):
        a = {t.dxf.tag: t.dxf.text for t in i.attribs}
        print(i.dxf.name, i.dxf.layer, '%.3f %.3f' % (i.dxf.insert.x, i.dxf.insert.y), a.get('CAODO', a.get('KT')), a.get('TB', a.get('TC')))
)");
    // Datum: trunc(10) - 5 = 5; x = 1000 + 50, y = 5000 + (level - 5) * 10.
    EXPECT_EQ(r, (QStringList{"errors 0", "layer 6", "conga Despd 1040.000 5097.000 D100 C2",
                              "tv Thuy_van 1050.000 5065.000 11.500 tb", "tv Thuy_van 1062.000 5075.000 12.500 max2020",
                              "tv Thuy_van 1026.000 5055.000 10.500 min", "tv Thuy_van 1038.000 5062.500 11.250 tx"}))
        << r.join('\n').toStdString();
}
