/*
 * Checks how a point's grid and geographic coordinates reveal its projection, and how the result
 * or a user's choice is written into the texts. Expected grid positions come from PROJ's cs2cs
 * program, run as a separate process, so the code is not tested against its own formulas. The
 * detection tests project a known position, pass both forms to the detector and compare the scale,
 * meridian and datum name. The dialog test replaces the question with a function that changes the
 * choice and answers No, then Yes.
 */
#include "gnss/import/coord_system.h"
#include "import_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

using namespace gnss_import;
using gnss_report::TGnssResults;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Grid (northing, easting) of (lat, lon) degrees by PROJ's cs2cs.
bool projGrid(double lat, double lon, const QString& grid, double& x, double& y)
{
    // False means that cs2cs could not be started or printed fewer than two fields; x and y are
    // then left as they were.
    QProcess p;
    // The source ellipsoid follows the one named in the grid, so the run only projects and makes
    // no change of ellipsoid.
    QStringList args{"-f", "%.6f", "+proj=longlat", "+ellps=" + QString(grid.contains("krass") ? "krass" : "WGS84"), "+to"};
    args << grid.split(' ');
    p.start("cs2cs", args);
    if (!p.waitForStarted())
        return false;
    // cs2cs reads longitude before latitude, the reverse of this function's arguments.
    p.write(QString("%1 %2\n").arg(lon, 0, 'f', 12).arg(lat, 0, 'f', 12).toUtf8());
    // Closing the input tells cs2cs that no more points follow, so it finishes and the wait below
    // can end.
    p.closeWriteChannel();
    p.waitForFinished();
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    if (parts.size() < 2)
        return false;
    // The easting is printed first, while x here is the northing, so the two are swapped.
    y = parts[0].toDouble();
    x = parts[1].toDouble();
    return true;
}

struct Detected {
    // No grid in these tests has the scale 0.5, so finding it afterwards shows that detection did
    // not write one.
    double scale = 0.5;
    bool notMatched = false;
    double meridian = 0;
    TGnssResults r;
};

// The offset moves only the northing, after projection, which gives a grid position that no longer
// belongs to the latitude and longitude.
Detected detect(const QString& datum, double lat, double lon, const QString& grid, double offset = 0)
{
    Detected d;
    double x = 0, y = 0;
    EXPECT_TRUE(projGrid(lat, lon, grid, x, y)) << "cs2cs";
    d.r.GnssDatumName = datum;
    d.meridian = DetectProjection(d.r, d.scale, d.notMatched, x + offset, y, lat * kDeg, lon * kDeg);
    return d;
}

const QString kUtm3 = "+proj=tmerc +lon_0=105.5 +k=0.9999 +x_0=500000 +ellps=WGS84";

} // namespace

TEST(CoordSystem, DetectsTheGridOfPointsProjectedByProj)
{
    const double lat = 21.0275, lon = 106.4012; // nearly a degree east of the meridian
    Detected d3 = detect("WGS 84", lat, lon, kUtm3);
    EXPECT_FALSE(d3.notMatched);
    // The point lies 0.9012 degrees east of 105.5, far enough for the scale and meridian to show
    // in its coordinates.
    EXPECT_EQ(d3.scale, 0.9999);
    EXPECT_NEAR(d3.meridian, 105.5 * kDeg, 1e-12);
    SetCoordSystemTexts(d3.r, d3.scale, d3.meridian, true);
    EXPECT_EQ(d3.r.GnssZoneText, "ZONE: 3°");
    EXPECT_EQ(d3.r.GnssMeridianText, "105° 30'");
    EXPECT_EQ(d3.r.GnssDatumName, "VN-2000");
    SetCoordSystemTexts(d3.r, d3.scale, d3.meridian, false);
    EXPECT_EQ(d3.r.GnssZoneText, "M\\'DAI: 3°");

    Detected d6 = detect("", lat, lon, "+proj=tmerc +lon_0=105 +k=0.9996 +x_0=500000 +ellps=WGS84");
    EXPECT_FALSE(d6.notMatched);
    EXPECT_EQ(d6.scale, 0.9996);
    EXPECT_NEAR(d6.meridian, 105 * kDeg, 1e-12);

    // A grid on the Krasovsky figure under a WGS name is HN-72 after all.
    Detected kr = detect("VN2000", lat, lon, "+proj=tmerc +lon_0=105 +k=1 +x_0=500000 +ellps=krass");
    EXPECT_FALSE(kr.notMatched);
    EXPECT_EQ(kr.scale, 1);
    EXPECT_EQ(kr.r.GnssDatumName, "HN-72");

    // The meridian is rounded to whole minutes.
    Detected near = detect("VN-2000", lat, lon, "+proj=tmerc +lon_0=104.99997222 +k=0.9999 +x_0=500000 +ellps=WGS84");
    // The grid's meridian is 0.1 second short of 105 degrees, or about 0.002 minute, so rounding
    // gives exactly 105.
    EXPECT_NEAR(near.meridian, 105 * kDeg, 1e-12);
    SetCoordSystemTexts(near.r, near.scale, near.meridian, true);
    EXPECT_EQ(near.r.GnssMeridianText, "105° 00'");

    Detected off = detect("VN-2000", lat, lon, kUtm3, 30);
    EXPECT_TRUE(off.notMatched);
    // With no match the caller's scale is kept, so notMatched has to be looked at before the scale
    // is used.
    EXPECT_EQ(off.scale, 0.5);
}

TEST(CoordSystem, Hn72NameNeedsNoTest)
{
    TGnssResults r;
    r.GnssDatumName = "hn-72";
    double scale = 0.9999;
    bool notMatched = true;
    // The coordinates do not fit each other and would match no grid. Scale and notMatched start
    // with the opposite of the expected values, so the checks prove that both were written.
    DetectProjection(r, scale, notMatched, 1, 1, 0.3, 1.8);
    EXPECT_EQ(r.GnssDatumName, "HN-72");
    EXPECT_EQ(scale, 1);
    EXPECT_FALSE(notMatched);
    // The meridian is 105 degrees 5 minutes, and the minutes are padded to 05. Scale 1 gives no
    // zone text.
    SetCoordSystemTexts(r, 1, 105 * kDeg + 5 / 60.0 * kDeg, true);
    EXPECT_EQ(r.GnssZoneText, "");
    EXPECT_EQ(r.GnssMeridianText, "105° 05'");
}

TEST(CoordSystem, DialogChoiceAppliesOnlyOnYes)
{
    import_test::Host h;
    gnss_report::TGnssOptions o;
    TReportFiles files;
    TReaderContext ctx(o, h.host, files);
    TGnssResults r;
    r.GnssDatumName = "WGS 84";
    r.GnssZoneText = "before";
    gnss_report::TPointGPS p;
    p.T1 = "A";
    p.Xf = 2330000; // grid of nothing near this latitude and longitude
    p.Yf = 530000;
    p.B = 21 * kDeg;
    p.L = 105 * kDeg;
    r.ListPointGPS = std::vector<gnss_report::TPointGPS>{p};
    TCoordSystemChoice shown;
    ctx.askCoordSystem = [&](TCoordSystemChoice& c) {
        // The choice is copied before it is changed, so shown holds what the user would have been
        // offered.
        shown = c;
        c.datum = 1; // HN-72 chosen, then "Không"
        return false;
    };
    EXPECT_FALSE(DetectCoordSystem(ctx, r, 0, true));
    EXPECT_EQ(shown.label, kCoordSystemQuestion);
    // After No the datum name is still brought to VN-2000, but the HN-72 choice is dropped and the
    // point does not move.
    EXPECT_EQ(r.GnssDatumName, "VN-2000");
    EXPECT_EQ(r.GnssZoneText, "before");
    EXPECT_EQ(r.ListPointGPS->front().B, 21 * kDeg);

    ctx.askCoordSystem = [&](TCoordSystemChoice& c) {
        c.datum = 1;
        c.degrees = "105";
        c.minutes = "0";
        return true;
    };
    EXPECT_TRUE(DetectCoordSystem(ctx, r, 0, true));
    EXPECT_EQ(r.GnssDatumName, "HN-72");
    EXPECT_EQ(r.GnssScaleFactor, 1);
    EXPECT_EQ(r.GnssZoneText, "before");
    EXPECT_EQ(r.GnssMeridianText, "105\\'B000'");
    // The point is now where its grid coordinates put it on the Krasovsky grid.
    double x = 0, y = 0;
    const auto& q = r.ListPointGPS->front();
    // Projecting the new latitude and longitude forward must give back the grid position, which
    // stayed fixed, within 1 mm.
    ASSERT_TRUE(projGrid(q.B / kDeg, q.L / kDeg, "+proj=tmerc +lon_0=105 +k=1 +x_0=500000 +ellps=krass", x, y));
    EXPECT_NEAR(x, 2330000, 1e-3);
    EXPECT_NEAR(y, 530000, 1e-3);
    EXPECT_NE(q.X, 0);

    TCoordSystemChoice six;
    six.zone = 1;
    six.degrees = "99";
    six.minutes = "5";
    ApplyCoordSystemChoice(r, six, true);
    EXPECT_EQ(r.GnssScaleFactor, 0.9996);
    EXPECT_EQ(r.GnssZoneText, "ZONE: 6°");
    // This text is RTF: the escape \'B0 is the degree sign and 05 the minutes, with the degrees
    // padded from 99 to 099.
    EXPECT_EQ(r.GnssMeridianText, "099\\'B005'");
}
