/*
 * Checks the readers of COMPASS reports on fixture folders, some edited to be bad or cut short.
 * The network report and both dialects of the solution report must give the same network, so their
 * tests share one set of checks. Readers work through a context built from the options, so a test
 * that changes an option reopens before it reads. The last test runs four package tags through the
 * whole report run and looks into the written files.
 */
#include "gnss/import/reader_compass_report.h"
#include "gnss/import/reader_comps.h"
#include "gnss/import/registry.h"
#include "gnss/report/runs.h"
#include "import_fixture.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gnss_import;
using gnss_report::isMissing;
using gnss_report::TGnssResults;
using import_test::Reader;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
const QString kGrid3 = "+proj=tmerc +lon_0=105.5 +k=0.9999 +x_0=500000 +ellps=WGS84";

// Returns the first point whose T1 equals the name, or null when none does. The pointer goes into
// r's own list, so it holds only while r lives and the list is not changed. The list itself must
// be set, since it is dereferenced without a test.
const gnss_report::TPointGPS* point(const TGnssResults& r, const QString& name)
{
    for (const auto& p : *r.ListPointGPS)
        if (p.T1 == name)
            return &p;
    return nullptr;
}

// What both COMPASS reports give of the same network.
void expectNetwork(const TGnssResults& r)
{
    EXPECT_DOUBLE_EQ(r.GnssScaleFactor, 0.9999);
    // Angles in the results are radians: 105.5 degrees is about 1.8413.
    EXPECT_NEAR(r.GnssCentralMeridian, 105.5 * kDeg, 1e-12);
    EXPECT_EQ(r.GnssMeridianText, "105° 30'");
    EXPECT_EQ(r.GnssReferenceFactor, "1");
    // A failed ASSERT leaves only this helper; the test that called it goes on. It guards the
    // indexing below.
    ASSERT_TRUE(r.ListB3T);
    ASSERT_EQ(r.ListB3T->size(), 3u);
    const auto& c = (*r.ListB3T)[0];
    EXPECT_EQ(c.T1, "GPS1");
    EXPECT_EQ(c.T2, "GPS2");
    EXPECT_DOUBLE_EQ(c.DX, 1111.1111);
    EXPECT_DOUBLE_EQ(c.Vx, 0.0012);
    EXPECT_DOUBLE_EQ(c.Mst, 300000);

    ASSERT_EQ(r.ListPointGPS->size(), 4u);
    const auto* g1 = point(r, "GPS1");
    const auto* g2 = point(r, "GPS2");
    const auto* g4 = point(r, "GPS4");
    ASSERT_TRUE(g1 && g2 && g4);
    // Grid rows in another order than the points: matched by name.
    EXPECT_GT(g2->Xf, 2e6);
    for (const auto* p : {g1, g2}) {
        double lat = 0, lon = 0;
        // PROJ takes the grid position back to degrees, independently of the reader's own
        // formulas. The tolerance of 1e-9 degree is about 0.1 mm on the ground.
        ASSERT_TRUE(import_test::projInverse(p->Xf, p->Yf, kGrid3, lat, lon)) << "cs2cs";
        EXPECT_NEAR(p->B / kDeg, lat, 1e-9);
        EXPECT_NEAR(p->L / kDeg, lon, 1e-9);
    }
    // A fixed point's errors must be marked missing and not read as 0, which would look like a
    // real value.
    EXPECT_TRUE(isMissing(g1->Mx) && isMissing(g1->My) && isMissing(g1->Mp)) << "\"*****\" errors: fixed";
    EXPECT_DOUBLE_EQ(g2->Mx, 0.003);
    EXPECT_DOUBLE_EQ(g2->Mp, 0.005);
    EXPECT_DOUBLE_EQ(g2->Htc, 12.5);
    EXPECT_EQ(g2->sH, "12.5000");
    EXPECT_DOUBLE_EQ(g2->Mh, 0.008);
    // Left out of the grid tables: the point keeps its free-adjustment position.
    EXPECT_EQ(g4->Xf, 0);
    // The expected latitude is 21 degrees 4 minutes, about 21.0667 degrees. Its text SB must be
    // filled too, although the point has no grid row.
    EXPECT_NEAR(g4->B / kDeg, 21 + 4 / 60.0, 1e-9);
    EXPECT_FALSE(g4->SB.isEmpty());

    ASSERT_EQ(r.ListB7->size(), 3u) << "one side a row";
    const auto& s = (*r.ListB7)[1];
    EXPECT_EQ(s.T1, "GPS1") << "a row continuing the group";
    EXPECT_EQ(s.T2, "GPS3");
    EXPECT_EQ((*r.ListB7)[2].T1, "GPS2");
    // The side length must agree with the grid positions of its ends, within 1 mm.
    EXPECT_NEAR(s.DS, std::hypot(point(r, "GPS3")->Xf - g1->Xf, point(r, "GPS3")->Yf - g1->Yf), 1e-3);
    EXPECT_DOUBLE_EQ(s.Mstd, 120000);
    EXPECT_TRUE(isMissing(s.DH) && isMissing(s.Mdh));
    EXPECT_FALSE(s.Pv.isEmpty());
}

} // namespace

TEST_F(Reader, CompassNetworkReport)
{
    open("compass_net");
    o.anomalyConversion = false;
    // The option was changed after open, so the context is made afresh before the reader uses it.
    reopen();
    DocBSCOPM(*ctx, r);
    expectNetwork(r);
    EXPECT_DOUBLE_EQ(point(r, "GPS4")->H, -5.2) << "height as read with the conversion off";

    TGnssResults converted;
    o.anomalyConversion = true;
    reopen();
    DocBSCOPM(*ctx, converted);
    // Adding 5.2 measures the change from the unconverted -5.2, which must be more than 1 in
    // either direction. The next check shows that the latitude stays the same.
    EXPECT_GT(std::fabs(point(converted, "GPS4")->H + 5.2), 1) << "carried into VN-2000";
    EXPECT_DOUBLE_EQ(point(converted, "GPS4")->B, point(r, "GPS4")->B);
}

TEST_F(Reader, CompassNetworkReportBadAndCutInput)
{
    open("compass_net");
    // The second field gets a letter O for its zero, so it is no longer a number.
    edit("report.htm", "<TD>21 02 00.00000N</TD>", "<TD>21 O2 00.00000N</TD>");
    try {
        DocBSCOPM(*ctx, r);
        // Reached only when the reader accepted the bad angle; FAIL then ends the test.
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains("report.htm")) << f.message().toStdString();
        EXPECT_TRUE(f.message().contains("21 O2") || f.message().contains("O2")) << f.message().toStdString();
    }
    TGnssResults cut;
    open("compass_net");
    // The edit removes the words 2D Coordinate from the caption, so the reader no longer finds
    // that table's start.
    edit("report.htm", "<CAPTION>Table 4 2D Coordinate</CAPTION>", "<CAPTION>Table 4</CAPTION>");
    EXPECT_THROW(DocBSCOPM(*ctx, cut), platform::Failure) << "distance table never closed";
}

TEST_F(Reader, CompassSolutionDialectsGiveTheSameNetwork)
{
    for (const QString dialect : {"comps_upper", "comps_lower"}) {
        SCOPED_TRACE(dialect.toStdString());
        QTemporaryDir d;
        // Each dialect gets its own folder and its own results, so nothing read for the first can
        // satisfy the checks of the second.
        import_test::copyTree(import_test::fixture(dialect), d.path());
        o.FileName = d.filePath("solution.htm");
        o.Efolder = d.path();
        reopen();
        TGnssResults res;
        DocCOMPS(*ctx, res);
        expectNetwork(res);
        const auto& B1 = *res.ListB1;
        ASSERT_EQ(B1.size(), 3u);
        EXPECT_EQ(B1[0].T1, "GPS1");
        EXPECT_EQ(B1[0].T2, "GPS2");
        EXPECT_DOUBLE_EQ(B1[0].DH, 2.5);
        EXPECT_DOUBLE_EQ(B1[0].Ratio, 12.5);
        EXPECT_DOUBLE_EQ(B1[0].Rms, 0.012);
        EXPECT_DOUBLE_EQ(B1[0].Pdop, 1.8);
        EXPECT_EQ(B1[0].Kyhieu, "");
        // Components from the correction rows: adjusted minus correction,
        // negated for a row the other way round, the same length.
        EXPECT_NEAR(B1[0].DX, 1111.1111 - 0.0012, 1e-9);
        EXPECT_NEAR(B1[1].DX, -(-99.5 - 0.0003), 1e-9);
        // The length of (99.5, 88.25, 77.125) is about 153.7419, and taking off the 0.0012
        // correction leaves 153.7407.
        EXPECT_NEAR(B1[1].DS, std::sqrt(99.5 * 99.5 + 88.25 * 88.25 + 77.125 * 77.125) - 0.0012, 1e-4);
        // The lower-case distance rows are read once each.
        EXPECT_EQ(res.ListB7->size(), 3u);
    }
}

TEST_F(Reader, CompassSolutionCheckRunNumbersBaselines)
{
    open("comps_lower");
    o.FileName = dir.filePath("solution.htm");
    reopen();
    DocKLCOMPS(*ctx, r);
    ASSERT_EQ(r.ListB1->size(), 3u);
    // The check run labels baselines by position, so the third is B3; the full reader above leaves
    // Kyhieu empty.
    EXPECT_EQ((*r.ListB1)[2].Kyhieu, "B3");
    EXPECT_TRUE(r.ListB3T);
    EXPECT_FALSE(r.ListPointGPS) << "nothing after the corrections";
    EXPECT_EQ(r.GnssReferenceFactor, "");
    // No file: nothing read, no list.
    TGnssResults none;
    o.FileName = dir.filePath("missing.htm");
    reopen();
    DocCOMPS(*ctx, none);
    // The list stays unset, which is different from a list that is set and empty.
    EXPECT_FALSE(none.ListB1);
}

// Each new package runs through the compiler by its tag and gives a report
// naming its points.
TEST(ImportRegistry, NewPackagesCompileTheirReports)
{
    struct Case {
        const char* tag;
        const char* fixture;
        const char* folder;   // the report folder under the copy
        const char* fileName; // the one report file, when the package has one
    };
    // An empty folder means the top of the copy, and an empty file name leaves FileName empty, so
    // those packages start from Efolder alone.
    const Case cases[] = {{"HGO", "hgo_txt", "Adjust", ""},
                          {"CHCGEO", "chc", "", ""},
                          {"COMP", "compass_net", "", ""},
                          {"COMPS", "comps_lower", "", "solution.htm"}};
    RegisterGnssImport();
    import_test::Host h;
    // windowHost() gives a reference to a host that outlives this test, so the old value is kept
    // to be put back after the cases have run.
    platform::RunHost saved = platform::windowHost();
    platform::windowHost() = h.host;
    gnss_report::TGnssRunHost host;
    host.host = h.host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QTemporaryDir dir;
        import_test::copyTree(import_test::fixture(c.fixture), dir.path());
        gnss_report::TGnssOptions o;
        o.PMBientap = c.tag;
        o.Efolder = QString(c.folder).isEmpty() ? dir.path() : dir.filePath(c.folder);
        o.FileName = QString(c.fileName).isEmpty() ? QString() : dir.filePath(c.fileName);
        o.EFileKQ = dir.filePath(QStringLiteral("KQBS_%1.rtf").arg(c.tag));
        // The COMPASS network has no baseline files: the question is answered No.
        h.dialogs.queue(platform::DialogAnswer::No);
        // The answer must be queued before this call, because the run may ask its question at
        // once.
        gnss_report::RunBT(o, host);
        const QByteArray report = import_test::bytesOf(o.EFileKQ);
        ASSERT_FALSE(report.isEmpty());
        EXPECT_TRUE(report.contains("GPS2"));
        EXPECT_FALSE(report.contains("-9999999999")) << "a missing value printed as a number";
        // An answer that a package did not use must not be left for the next case.
        h.dialogs.clear();
    }
    platform::windowHost() = saved;
}
