// The sheet division, the settings texts and the side file.
#include "mapsheets/sheets.h"
#include "print_qstring.h"

#include "platform/core/shell_ops.h"
#include "tests/support/counted_heap.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace mapsheets;

namespace {

// One degree in radians. The latitudes and longitudes held in settings and sheets (L0, Bt, Bb, Lt,
// Lb) are radians, so the tests multiply by this on the way in and go through deg() on the way
// out.
constexpr double kDeg = 3.14159265358979323846 / 180;

// The settings of a standard run over an area given by its geodetic corners
// (degrees), projected with the run's own datum.
SheetSettings topoRun(int scale, double north, double west, double south, double east, int datum = DatumVN2000,
                      int zone = Zone3, const char* meridian = "105", const char* minutes = "30")
{
    SheetDialogTexts t;
    t.kind = KindTopographic;
    t.frameMode = FrameStandard;
    t.datum = datum;
    t.zone = zone;
    t.scaleTopo = QString::number(scale);
    t.meridianDegrees = QString::fromLatin1(meridian);
    t.meridianMinutes = QString::fromLatin1(minutes);
    // The settings must be read before the corners are projected: ProjectBL takes the settings as
    // its argument, and the datum, scale factor and central meridian it has to project with are
    // put there by ReadSettings.
    SheetSettings s = ReadSettings(t);
    double x, y;
    ProjectBL(s, north * kDeg, west * kDeg, x, y);
    // X is the northing and Y the easting, the reverse of the usual plotting axes, so the top of
    // the area goes into AreaXtl and its west side into AreaYtl.
    s.AreaXtl = x, s.AreaYtl = y;
    ProjectBL(s, south * kDeg, east * kDeg, x, y);
    s.AreaXbr = x, s.AreaYbr = y;
    // The corners are written straight into the settings, past the area texts of the dialog, so
    // the flag is raised by hand. Laykhung gives no sheet while it is false.
    s.areaValid = true;
    return s;
}

SheetSettings cadRun(int scale, double xtl, double ytl, double xbr, double ybr)
{
    SheetDialogTexts t;
    t.kind = KindCadastral;
    t.frameMode = FrameStandard;
    t.scaleCad = QString::number(scale);
    // Fixed notation with three decimals is needed because the default form of QString::number
    // keeps six significant digits: 2343000.5 would become 2.343e+06 and lose the half metre that
    // several tests depend on.
    t.areaXtl = QString::number(xtl, 'f', 3);
    t.areaYtl = QString::number(ytl, 'f', 3);
    t.areaXbr = QString::number(xbr, 'f', 3);
    t.areaYbr = QString::number(ybr, 'f', 3);
    return ReadSettings(t);
}

// The names keep the order of the list, so comparing them with an expected list checks the order
// of the sheets as well as which sheets were made.
QStringList names(const SheetList& l)
{
    QStringList n;
    for (const TManhBD& m : l)
        n << m.Manh;
    return n;
}

double deg(double rad) { return rad / kDeg; }

} // namespace

TEST(SheetDivision, TopographicNamesAndEdgesFollowTheNationalSheets)
{
    // an area well inside F-48-68-D
    SheetList l = Laykhung(topoRun(100000, 21.2, 105.8, 21.1, 105.9));
    // An ASSERT and not an EXPECT, since the lines below index the first sheet. Bt and Bb are the
    // north and south latitudes, Lt and Lb the west and east longitudes: this sheet is half a
    // degree on each side.
    ASSERT_EQ(names(l), QStringList{"F-48-68"});
    EXPECT_NEAR(deg(l[0].Bt), 21.5, 1e-12);
    EXPECT_NEAR(deg(l[0].Bb), 21.0, 1e-12);
    EXPECT_NEAR(deg(l[0].Lt), 105.5, 1e-12);
    EXPECT_NEAR(deg(l[0].Lb), 106.0, 1e-12);
    l = Laykhung(topoRun(50000, 21.2, 105.8, 21.1, 105.9));
    ASSERT_EQ(names(l), QStringList{"F-48-68-D"});
    // Quarter D is the south-east one: its top is halfway between 21.0 and 21.5, its west edge
    // halfway between 105.5 and 106.0.
    EXPECT_NEAR(deg(l[0].Bt), 21.25, 1e-12);
    EXPECT_NEAR(deg(l[0].Lt), 105.75, 1e-12);
    EXPECT_EQ(names(Laykhung(topoRun(1000000, 21.2, 105.8, 21.1, 105.9))), QStringList{"F-48"});
    EXPECT_EQ(names(Laykhung(topoRun(500000, 21.2, 105.8, 21.1, 105.9))), QStringList{"F-48-D"});
    EXPECT_EQ(names(Laykhung(topoRun(250000, 21.2, 105.8, 21.1, 105.9))), QStringList{"F-48-D-1"});
    // A 1:25,000 sheet is an eighth of a degree on a side. Sheet D is therefore split at 21.125
    // north and 105.875 east, and this area lies across both lines and meets four sheets. The
    // smaller area of the next check ends at 21.15 and 105.85, short of both, and meets only sheet
    // a.
    EXPECT_EQ(names(Laykhung(topoRun(25000, 21.2, 105.8, 21.1, 105.9))),
              (QStringList{"F-48-68-D-a", "F-48-68-D-b", "F-48-68-D-c", "F-48-68-D-d"}));
    EXPECT_EQ(names(Laykhung(topoRun(25000, 21.2, 105.8, 21.15, 105.85))), QStringList{"F-48-68-D-a"});

    // the south-east corner of F-48-68: 1:5,000 number 256, its 9th 1:2,000 sheet k
    const double e = 1.0 / 3600;   // one second
    // Sixteen 1:5,000 sheets to half a degree make 112.5 seconds each, and a third of that is the
    // 37.5 seconds of a 1:2,000 sheet. An area 20 to 30 seconds from the corner stays inside the
    // last one.
    SheetSettings s = topoRun(2000, 21.0 + 30 * e, 106.0 - 30 * e, 21.0 + 20 * e, 106.0 - 20 * e);
    l = Laykhung(s);
    ASSERT_EQ(names(l), QStringList{"F-48-68-(256-k)"});
    // A 1:1,000 sheet is half of 37.5 seconds, 18.75. An area from 1 to 30 seconds off the corner
    // crosses that line both ways, hence four sheets.
    l = Laykhung(topoRun(1000, 21.0 + 30 * e, 106.0 - 30 * e, 21.0 + 1 * e, 106.0 - 1 * e));
    EXPECT_EQ(names(l), (QStringList{"F-48-68-(256-k-I)", "F-48-68-(256-k-II)", "F-48-68-(256-k-III)", "F-48-68-(256-k-IV)"}));

    // 1:500 of F-48-68-(1-a): sixteen, row by row from the north-west
    const double a = 37.5 * e;   // the 1:2,000 sheet
    // The area is drawn in by a hundredth of a second on each side, so that it fills the sheet
    // without touching the neighbours that share its edges.
    l = Laykhung(topoRun(500, 21.5 - 0.01 * e, 105.5 + 0.01 * e, 21.5 - a + 0.01 * e, 105.5 + a - 0.01 * e));
    ASSERT_EQ(l.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(l[i].Manh, QString("F-48-68-(1-a-%1)").arg(i + 1));
    // Index 1 is the next sheet to the east and index 4 the first of the second row, so these two
    // lines measure the width and the height of one sheet: 37.5 / 4 = 9.375 seconds.
    EXPECT_NEAR(deg(l[1].Lt - l[0].Lt) * 3600, 9.375, 1e-9);
    EXPECT_NEAR(deg(l[0].Bt - l[4].Bt) * 3600, 9.375, 1e-9);

    // 1:5,000 numbers 1-16 along the north row, 241-256 along the south
    l = Laykhung(topoRun(5000, 21.5 - e, 105.5 + e, 21.0 + e, 106.0 - e));
    ASSERT_EQ(l.size(), 256u);
    // Rows of sixteen run from north to south, so the last row starts at index 240, which carries
    // number 241, and its bottom edge is that of the whole 1:100,000 sheet.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(l[k].Manh, QString("F-48-68-(%1)").arg(k + 1));
        EXPECT_EQ(l[240 + k].Manh, QString("F-48-68-(%1)").arg(241 + k));
        EXPECT_NEAR(deg(l[240 + k].Bb), 21.0, 1e-12);
    }
}

TEST(SheetDivision, EdgesAndBoundsAreInclusive)
{
    // an area whose east edge lies on the meridian between F-48-67 and F-48-68
    const double tiny = 1e-9;
    // A billionth of a degree is about a tenth of a millimetre on the ground. Just short of the
    // meridian the eastern sheet must stay out; just past it, it must come in.
    SheetList l = Laykhung(topoRun(100000, 21.2, 105.3, 21.1, 105.5 - tiny));
    EXPECT_EQ(names(l), QStringList{"F-48-67"});
    l = Laykhung(topoRun(100000, 21.2, 105.3, 21.1, 105.5 + tiny));
    EXPECT_EQ(names(l), (QStringList{"F-48-67", "F-48-68"}));
    // the area reaches 24 degrees 00'01" north: nothing below 1:1,000,000
    const double over = 24 + 1.0 / 3600;
    EXPECT_TRUE(Laykhung(topoRun(500000, over, 105.1, 23.5, 105.4)).empty());
    EXPECT_TRUE(Laykhung(topoRun(500, over, 105.1, 23.99, 105.11)).empty());
    // One second past 24 degrees empties the division at the larger scales, but the 1:1,000,000
    // sheet is still given, and F-48 alone.
    EXPECT_EQ(names(Laykhung(topoRun(1000000, over, 105.1, 23.5, 105.4))), QStringList{"F-48"});
    // no area typed: no sheet
    SheetSettings s = topoRun(10000, 21.2, 105.8, 21.1, 105.9);
    s.areaValid = false;
    EXPECT_TRUE(Laykhung(s).empty());
    // the topographic 200 and a scale read from "1/1000" make no division
    SheetSettings s200 = topoRun(10000, 21.2, 105.8, 21.1, 105.9);
    s200.TL = 200;
    EXPECT_TRUE(Laykhung(s200).empty());
    // TextToValue drops the slash and joins the digits, so "1/1000" reads as 11000. No division
    // exists at that scale, and the result is an empty list, not a guess at 1:1,000.
    s200.TL = TextToValue("1/1000", 1000);
    EXPECT_EQ(s200.TL, 11000);
    EXPECT_TRUE(Laykhung(s200).empty());
}

// Each sheet corner is the transverse Mercator of its graticule corner, as PROJ computes it.
TEST(SheetDivision, CornersAgreeWithProj)
{
    if (!QFile::exists("/usr/bin/cs2cs"))
        GTEST_SKIP() << "cs2cs is not installed";
    struct Case {
        int datum, zone;
        // The projection written out for PROJ has to agree with topoRun and ReadSettings: the
        // meridian 105.5 is the default 105 degrees 30 minutes, and k is 0.9999 for the 3-degree
        // zone, 0.9996 for the 6-degree one and 1 for HN72.
        const char* proj;
    } cases[] = {
        {DatumVN2000, Zone3, "+proj=tmerc +lon_0=105.5 +k=0.9999 +x_0=500000 +ellps=WGS84"},
        {DatumVN2000, Zone6, "+proj=tmerc +lon_0=105.5 +k=0.9996 +x_0=500000 +ellps=WGS84"},
        {DatumHN72, Zone3, "+proj=tmerc +lon_0=105.5 +k=1 +x_0=500000 +ellps=krass"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const SheetList l = Laykhung(topoRun(10000, 21.2, 105.8, 21.1, 105.9, c.datum, c.zone));
        ASSERT_FALSE(l.empty());
        const QString in = dir.filePath("in.txt");
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream ts(&f);
        // QTextStream writes six significant digits by default, which would turn 105.8125 into
        // 105.812 and shift the corner by some 50 m. Seventeen digits bring a double back exactly.
        ts.setRealNumberPrecision(17);
        // Four lines a sheet, longitude first, going round from the north-west: NW, NE, SE, SW.
        // The loop that reads the answers must take the corners in the same order, as only the
        // position of a line ties it to its corner.
        for (const TManhBD& m : l)
            for (auto [b, lo] : {std::pair{m.Bt, m.Lt}, {m.Bt, m.Lb}, {m.Bb, m.Lb}, {m.Bb, m.Lt}})
                ts << deg(lo) << ' ' << deg(b) << '\n';
        ts.flush();
        f.close();
        // Splitting at the spaces after the parameters are filled in makes each "+key=value" an
        // argument of its own, including those inside the projection text. The output format gives
        // micrometres, well below the millimetre allowed.
        QStringList args = QString("+proj=longlat +ellps=%1 +to %2 -f %.6f")
                               .arg(c.datum == DatumHN72 ? "krass" : "WGS84", c.proj)
                               .split(' ');
        args << in;
        const auto r = platform::runProgram("/usr/bin/cs2cs", args, {}, std::chrono::seconds(30));
        ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
        const QStringList lines = QString::fromLatin1(r.standardOutput).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), qsizetype(4 * l.size()));
        int i = 0;
        for (const TManhBD& m : l)
            for (auto [x, y] : {std::pair{m.Xt, m.Yt}, {m.XtR, m.YtR}, {m.Xb, m.Yb}, {m.XbL, m.YbL}}) {
                // The answer comes as easting then northing, separated by tabs or spaces that
                // simplified() reduces to one space. So the first number is compared with y and
                // the second with x.
                const QStringList v = lines[i++].simplified().split(' ');
                EXPECT_NEAR(y, v[0].toDouble(), 0.001) << m.Manh.toStdString();
                EXPECT_NEAR(x, v[1].toDouble(), 0.001) << m.Manh.toStdString();
            }
    }
}

TEST(SheetDivision, CadastralGridAndDivisions)
{
    SheetList l = Laykhung(cadRun(10000, 2345600, 567300, 2340100, 572900));
    // The top is raised to the whole kilometre 2346 and the left lowered to 567, which name the
    // sheet. A 1:10,000 sheet is 6 km square, so it reaches down to 2340 and right to 573 and
    // holds the area.
    EXPECT_EQ(names(l), QStringList{"2346 567"});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].Xt, 2346000);
    EXPECT_EQ(l[0].Xb, 2340000);
    EXPECT_EQ(l[0].Yb, 573000);
    EXPECT_EQ(l[0].XtR, l[0].Xt);
    EXPECT_EQ(l[0].YbL, l[0].Yt);
    // Now the area ends exactly on the sheet's south edge, 2340000. Touching counts as meeting, so
    // the sheet below is given too.
    EXPECT_EQ(names(Laykhung(cadRun(10000, 2345600, 567300, 2340000, 572900))), (QStringList{"2346 567", "2340 567"}));
    // a whole kilometre on top is not raised
    l = Laykhung(cadRun(5000, 2346000, 567300, 2345500, 567800));
    EXPECT_EQ(names(l), QStringList{"2346 567"});
    // 1:2,000: 1 2 3 north, 7 8 9 south; 1:1,000 a b / c d; 1:200 1-10 north
    l = Laykhung(cadRun(2000, 2346000, 567000, 2343000.5, 569999.5));
    EXPECT_EQ(names(l), (QStringList{"2346 567-1", "2346 567-2", "2346 567-3", "2346 567-4", "2346 567-5",
                                     "2346 567-6", "2346 567-7", "2346 567-8", "2346 567-9"}));
    EXPECT_EQ(l[8].Xt, 2344000);
    EXPECT_EQ(l[8].Yt, 569000);
    // Picks the parts of 1:2,000 sheet 9 out of the whole list, in their order, so the numbering
    // within one sheet can be checked apart from the other eight.
    const auto ofNinth = [](const SheetList& all) {
        QStringList n;
        for (const TManhBD& m : all)
            if (m.Manh.startsWith("2346 567-9-"))
                n << m.Manh;
        return n;
    };
    l = Laykhung(cadRun(1000, 2346000, 567000, 2343000.5, 569999.5));
    EXPECT_EQ(l.size(), 36u);
    EXPECT_EQ(ofNinth(l), (QStringList{"2346 567-9-a", "2346 567-9-b", "2346 567-9-c", "2346 567-9-d"}));
    l = Laykhung(cadRun(500, 2346000, 567000, 2343000.5, 569999.5));
    EXPECT_EQ(ofNinth(l).size(), 16);
    EXPECT_EQ(ofNinth(l).value(0), "2346 567-9-(1)");
    EXPECT_EQ(ofNinth(l).value(15), "2346 567-9-(16)");
    l = Laykhung(cadRun(200, 2346000, 567000, 2343000.5, 569999.5));
    const QStringList ninth = ofNinth(l);
    ASSERT_EQ(ninth.size(), 100);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ninth[i], QString("2346 567-9-%1").arg(i + 1));
    // an area typed outside any sense makes no grid at all
    EXPECT_TRUE(Laykhung(cadRun(10000, 9e12, 0, -9e12, 9e12)).empty());
}

// Areas whose division would pass 10^6 sheets at any of its scales give no
// sheet and say why, before a sheet is made: the whole of what the refusal
// costs is a row and a column list of a scale. Each was refused after
// building its sheets (the first, typed as 126,000 km by 60 km, made a
// million 1:2,000 sheets, 390 MB, before it gave up), and those whose last
// scale passed the bound gave the first million of its sheets as if they
// were the map.
TEST(SheetDivision, AnAreaOfMillionsOfSheetsIsRefusedBeforeItIsMade)
{
    // The cases stop at different stages. The 900 km square of the third passes at 1:2,000 with
    // about 810,000 sheets of 1 km, but its 500 m sheets at 1:1,000 would be over three million.
    // Likewise six degrees square make 576 x 576 = 331,776 sheets at 1:2,000 and four times that
    // at 1:1,000.
    const struct {
        const char* what;
        SheetSettings run;
    } refused[] = {
        {"1:500 over 126,000 km", cadRun(500, 126000000, 0, 1199000, 60100)},
        {"1:200 over 2,000 km square", cadRun(200, 2900000, 100000, 900000, 2100000)},
        {"1:1,000 whose last scale passes", cadRun(1000, 2000000, 100000, 1100000, 1000000)},
        {"1:10,000 of an area typed outside any sense", cadRun(10000, 9e12, 0, -9e12, 9e12)},
        {"topographic 1:500 over the country", topoRun(500, 23.9, 102.1, 8.1, 113.9)},
        {"topographic 1:1,000 whose last scale passes", topoRun(1000, 22, 104, 16, 110)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // Without a fresh start the peak left by earlier work could hide the growth measured here,
        // so the case stops if the counter cannot be reset.
        ASSERT_TRUE(test_support::restartHeapPeak());
        const long before = test_support::heapKb(test_support::Heap::Peak);
        // The text is filled beforehand so that the checks can tell a message that was written, or
        // cleared after a successful run, from one that was left alone.
        QString refusal = QStringLiteral("not cleared");
        const SheetList l = Laykhung(c.run, true, &refusal);
        const double peakMb = double(test_support::heapKb(test_support::Heap::Peak) - before) / 1024;
        EXPECT_TRUE(l.empty()) << l.size();
        EXPECT_TRUE(refusal.contains(QStringLiteral("quá rộng"))) << refusal.toStdString();
        EXPECT_LT(peakMb, 16);
        SheetList candidates;
        // The division of each kind is also called directly: it must return false with its list
        // still empty, so the refusal does not depend on Laykhung's filter.
        EXPECT_FALSE(c.run.kind == KindCadastral ? SheetsCad(c.run, int(c.run.TL), candidates)
                                                 : SheetsTopo(c.run, int(c.run.TL), candidates));
        EXPECT_TRUE(candidates.empty());
    }
    // a small area is divided, and nothing is said
    QString refusal = QStringLiteral("not cleared");
    // Thirty sheets of 100 m fit along each 3 km side, but the area's south and east sides lie on
    // sheet edges and bring in one more row and column: 31 x 31 = 961.
    EXPECT_EQ(Laykhung(cadRun(200, 2103000, 500000, 2100000, 503000), true, &refusal).size(), 961u);
    EXPECT_TRUE(refusal.isEmpty());
    // an area that makes nothing is not refused
    EXPECT_TRUE(Laykhung(topoRun(500, 25, 105.8, 24.5, 105.9), true, &refusal).empty());
    // An empty list alone does not tell the two outcomes apart: an area beyond the northern limit
    // gives no sheet and no message, one that is too wide gives no sheet and a message.
    EXPECT_TRUE(refusal.isEmpty());
}

// The run makes the sheets that meet the area one at a time: the same sheets
// in the same order, with the same offsets, as the division's candidates
// through the final filter and GetDXDY.
TEST(SheetDivision, TheRunGivesTheFilteredCandidatesOfEveryScale)
{
    const SheetSettings cad[] = {cadRun(10000, 2345600, 567300, 2331100, 580900),
                                 cadRun(5000, 2346000, 567000, 2339000.5, 575999.5),
                                 cadRun(2000, 2346700, 567300, 2341000, 571000),
                                 cadRun(1000, 2346700, 567300, 2342100, 569000),
                                 cadRun(500, 2346700, 567300, 2344100, 568500),
                                 cadRun(200, 2346700, 567300, 2345500, 568100)};
    // Counts the candidates that the filter threw away. If it stayed at zero, the two ways would
    // agree without the filter having been tested.
    size_t dropped = 0;
    for (const SheetSettings& s : cad) {
        SCOPED_TRACE(s.TL);
        SheetList candidates, filtered;
        ASSERT_TRUE(SheetsCad(s, int(s.TL), candidates));
        const size_t made = candidates.size();
        FilterSheetsXY(s, candidates, filtered);
        const SheetList run = Laykhung(s);
        dropped += made - filtered.size();
        ASSERT_EQ(names(run), names(filtered));
        GetDXDY(s, filtered);
        for (size_t i = 0; i < run.size(); ++i)
            EXPECT_TRUE(run[i].Xt == filtered[i].Xt && run[i].Yb == filtered[i].Yb && run[i].XbL == filtered[i].XbL
                        && run[i].Dx == filtered[i].Dx && run[i].Dy == filtered[i].Dy);
    }
    EXPECT_GT(dropped, 0u);
    dropped = 0;
    for (int scale : {500000, 250000, 100000, 50000, 25000, 10000, 5000, 2000, 1000, 500}) {
        SCOPED_TRACE(scale);
        // The area grows with the sheets, so each scale gives more than one sheet but not a flood:
        // at 1:100,000 it is 0.8 degrees high and 1.6 wide, against half a degree for a sheet.
        const double side = scale / 1e6 * 8;
        const SheetSettings s = topoRun(scale, 21.2, 105.8, 21.2 - side, 105.8 + 2 * side);
        SheetList candidates, filtered;
        ASSERT_TRUE(SheetsTopo(s, scale, candidates));
        const size_t made = candidates.size();
        FilterSheetsBL(s, candidates, filtered);
        const SheetList run = Laykhung(s);
        dropped += made - filtered.size();
        EXPECT_GT(filtered.size(), 1u);
        ASSERT_EQ(names(run), names(filtered));
        GetDXDY(s, filtered);
        for (size_t i = 0; i < run.size(); ++i)
            EXPECT_TRUE(run[i].Xt == filtered[i].Xt && run[i].YbL == filtered[i].YbL && run[i].Bb == filtered[i].Bb
                        && run[i].Lt == filtered[i].Lt && run[i].Dx == filtered[i].Dx && run[i].Dy == filtered[i].Dy);
    }
    EXPECT_GT(dropped, 0u);
}

// A run over 250,000 sheets holds none of them: each is handed on as it is
// made (the run drew from the list of them all, 50 MB).
TEST(SheetDivision, ARunOfManySheetsHoldsNoneOfThem)
{
    const SheetSettings s = cadRun(200, 2150000, 500000, 2100000.5, 549999.5);
    ASSERT_TRUE(test_support::restartHeapPeak());
    const long before = test_support::heapKb(test_support::Heap::Peak);
    size_t told = 0, made = 0;
    QString last;
    // The first callback receives the number of sheets, the second each sheet in turn. Only the
    // last name is kept, so the heap growth measured is that of the run itself. 50 km at 100 m a
    // sheet gives 500 x 500 = 250,000.
    ForEachSheet(
        s, true, [&](size_t n) { told = n; },
        [&](TManhBD& m) {
            ++made;
            last = m.Manh;
        });
    const double peakMb = double(test_support::heapKb(test_support::Heap::Peak) - before) / 1024;
    EXPECT_EQ(told, 250000u);
    EXPECT_EQ(made, told);
    EXPECT_LT(peakMb, 8);
    ASSERT_TRUE(test_support::restartHeapPeak());
    const long listed = test_support::heapKb(test_support::Heap::Peak);
    const SheetList all = Laykhung(s);
    EXPECT_EQ(all.size(), told);
    EXPECT_EQ(all.back().Manh, last);
    // The same run collected into a list must cost more than eight times as much, which also shows
    // that the heap counter sees what such a list takes.
    EXPECT_GT(double(test_support::heapKb(test_support::Heap::Peak) - listed) / 1024, 8 * peakMb) << peakMb;
}

TEST(SheetDivision, FreeFrameAndOffsets)
{
    SheetDialogTexts t;
    t.scaleTopo = "1000";
    t.freeXtl = "2340000";
    t.freeYtl = "560000";
    t.freeXbr = "2340500";
    t.freeYbr = "560400";
    SheetList l = Laykhung(ReadSettings(t));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].Manh, QString::fromUtf8("B¶n ®å ®Þa h×nh tØ lÖ: 1/1000"));
    // the corners come out normalised: top above bottom, left of right
    EXPECT_EQ(l[0].Xt, 2340500);
    EXPECT_EQ(l[0].Xb, 2340000);
    EXPECT_EQ(l[0].Yt, 560000);
    EXPECT_EQ(l[0].Yb, 560400);
    EXPECT_EQ(l[0].Dx, 0);
    t.kind = KindCadastral;
    t.scaleCad = "500";
    EXPECT_EQ(Laykhung(ReadSettings(t))[0].Manh, QString::fromUtf8("B¶n ®å ®Þa chÝnh tØ lÖ: 1/500"));
    t.freeYbr = " ";
    EXPECT_TRUE(Laykhung(ReadSettings(t)).empty());
    EXPECT_TRUE(Laykhung(ReadSettings(t), false).empty());

    // sheets drawn apart: east of the area by its width plus 500 m, one gap per row and column
    SheetSettings s = cadRun(2000, 2346000, 567000, 2343000.5, 569999.5);
    s.texts.sheetGap = "200mm";
    // The gap is worked out when the texts are read, so a changed text needs a new reading: 200 mm
    // on paper at 1:2,000 is 400 m on the ground.
    s = ReadSettings(s.texts);
    EXPECT_EQ(s.KcTachK, 400);
    l = Laykhung(s);
    ASSERT_EQ(l.size(), 9u);
    // The rows spread about the middle of the area: half its height in 1 km sheets times the gap,
    // 2999.5 / 2000 x 400 = 599.9. The last sheet, two rows down and two columns across, gets
    // 599.9 - 800 = -200.1 and 3499.5 + 800 = 4299.5.
    const double dx0 = (2346000 - 2343000.5) / (2 * 1000.0) * 400, dy0 = 569999.5 - 567000 + 500;
    EXPECT_DOUBLE_EQ(l[0].Dx, dx0);
    EXPECT_DOUBLE_EQ(l[0].Dy, dy0);
    EXPECT_DOUBLE_EQ(l[8].Dx, dx0 - 2 * 400);
    EXPECT_DOUBLE_EQ(l[8].Dy, dy0 + 2 * 400);
    s.drawApart = false;
    l = Laykhung(s);
    EXPECT_EQ(l[8].Dx, 0);
    EXPECT_EQ(l[8].Dy, 0);
}

TEST(SheetSettingsTexts, NumbersMeridianAndCompletion)
{
    struct {
        const char* text;
        // The second argument of TextToValue, 7 here, is what a text that is no number gives, such
        // as "1.2.3" or a bare unit. A comma counts as a decimal point, and the unit and outer
        // spaces are dropped.
        double expected;
    } numbers[] = {{"1.5mm", 1.5}, {"2,5", 2.5}, {"1/1000", 11000}, {"1.2.3", 7}, {"", 7}, {"mm", 7}, {" 200mm ", 200}};
    for (const auto& c : numbers)
        EXPECT_EQ(TextToValue(QString::fromUtf8(c.text), 7), c.expected) << c.text;
    // The flag reports a minute mark in the text. It is still true from the calls before when
    // "100mm" is read, so the last check shows that it is cleared as well as set.
    bool kcp = false;
    EXPECT_EQ(TextToValue("15'", 100, true, &kcp), 15);
    EXPECT_TRUE(kcp);
    EXPECT_EQ(TextToValue("15'mm", 100, true, &kcp), 15);
    EXPECT_TRUE(kcp);
    EXPECT_EQ(TextToValue("100mm", 100, true, &kcp), 100);
    EXPECT_FALSE(kcp);
    for (const char* in : {"2", "2m", "2mm", "2 mm"})
        EXPECT_EQ(CompleteMm(in), QString(std::string(in) == "2 mm" ? "2 mm" : "2mm")) << in;
    EXPECT_EQ(CompleteMm("15'"), "15'mm");
    EXPECT_EQ(CompleteMm("2,5"), "2,5mm");
    EXPECT_EQ(CompleteMm(""), "");
    for (const char* d : {"105°", "105", "105◦"})
        EXPECT_EQ(MeridianDegrees(QString::fromUtf8(d)), 105) << d;
    EXPECT_EQ(CompleteDegrees("105"), QString::fromUtf8("105◦"));
    EXPECT_EQ(CompleteMinutes("30"), "30'");

    SheetDialogTexts t;
    t.meridianDegrees = QString::fromUtf8("107°");
    t.meridianMinutes = "45'";
    t.scaleTopo = "1000";
    t.sheetGap = "200mm";
    SheetSettings s = ReadSettings(t);
    EXPECT_NEAR(s.L0, (107 + 45.0 / 60) * kDeg, 1e-15);
    EXPECT_EQ(s.Heso, 0.9999);
    EXPECT_EQ(s.KcTachK, 200);
    // A gap that cannot be read falls back to 100 mm, which at 1:1,000 is 100 m.
    t.sheetGap = "abc";
    EXPECT_EQ(ReadSettings(t).KcTachK, 100);
    t.zone = Zone6;
    EXPECT_EQ(ReadSettings(t).Heso, 0.9996);
    t.datum = DatumHN72;
    s = ReadSettings(t);
    // The 6-degree zone is still chosen here, yet the factor is 1: for HN72 the zone does not
    // lower it. BK becomes the semi-major axis of the Krassovsky ellipsoid.
    EXPECT_EQ(s.Heso, 1);
    EXPECT_EQ(s.BK, 6378245);
    // With true the value is rounded, a half going to the even neighbour: 2345600.5 goes down and
    // 2345601.5 goes up. With false the fraction is cut off towards zero, and a short number is
    // padded on the left to three characters.
    EXPECT_EQ(CornerText(2345600.5, true), "2345600");
    EXPECT_EQ(CornerText(2345601.5, true), "2345602");
    EXPECT_EQ(CornerText(-12.7, false), "-12");
    EXPECT_EQ(CornerText(5, false), "  5");
}

TEST(SheetSideFile, KeysReadBackAndOtherKeysStay)
{
    QTemporaryDir dir;
    // Only the last extension is replaced; dots in a folder name or earlier in the file name stay.
    EXPECT_EQ(SideFileName("/data/v1.2/plan.dwg"), "/data/v1.2/plan.ini");
    EXPECT_EQ(SideFileName("/data/plan.v2.dxf"), "/data/plan.v2.ini");
    const QString ini = dir.filePath("plan.ini");
    // Fives are unlike the values a reading gives below, so a field that was wrongly touched or
    // wrongly left shows at once.
    SideSelections sel{5, 5, 5, 5};
    EXPECT_FALSE(LoadIniF(ini, sel));
    EXPECT_EQ(sel.Loaibd, 5);   // a missing file changes nothing
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[OTHER]\nA=1\n[KHUNG]\nLoaibd=1\nKieuTD=x\nDiaphuong=\n");
    }
    ASSERT_TRUE(LoadIniF(ini, sel));
    EXPECT_EQ(sel.Loaibd, 1);
    // Kieukhung has no key in the file and becomes 0 instead of keeping its 5, while KieuTD, whose
    // text is no number, becomes -1.
    EXPECT_EQ(sel.Kieukhung, 0);
    EXPECT_EQ(sel.KieuTD, -1);
    EXPECT_EQ(sel.Diaphuong, 0);
    // The values fill the fields in the order the struct declares them, not the order of the keys
    // above: Kieukhung reads back as 1 although the second value here is 0.
    ASSERT_TRUE(SaveIniF(ini, SideSelections{1, 0, 1, 57}));
    SideSelections back;
    ASSERT_TRUE(LoadIniF(ini, back));
    EXPECT_EQ(back.Kieukhung, 1);
    EXPECT_EQ(back.KieuTD, 1);
    EXPECT_EQ(back.Diaphuong, 57);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saving goes into a file that already has another section, and must replace its own keys
    // without losing that one.
    EXPECT_TRUE(f.readAll().contains("A=1"));
}
