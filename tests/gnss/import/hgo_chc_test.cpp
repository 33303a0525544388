/*
 * Tests the HGO and CHC readers, and the notes printed when heights lack an anomaly. Fixture
 * reports are copied into a temporary folder, a reader context is opened on it, and the reader
 * calls fill one TGnssResults whose lists are compared with known values, with PROJ's cs2cs or
 * with each other. Some tests edit the copy first, to see how a damaged cell, caption or table is
 * handled. The height anomaly model is shared by the whole process, so a test that sets one also
 * clears it.
 */
#include "gnss/import/reader_chc.h"
#include "gnss/import/reader_hgo.h"
#include "gnss/report/anomaly.h"
#include "gnss/report/report.h"
#include "platform/report/rtf_escape.h"
#include "import_fixture.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace gnss_import;
using gnss_report::isMissing;
using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using import_test::Reader;
using platform::DialogAnswer;

namespace {

// Radians in one degree: multiply degrees by it, divide radians by it.
constexpr double kDeg = 3.14159265358979323846 / 180.0;
// The grid handed to cs2cs as an independent check; its meridian and scale are the ones the
// readers are expected to detect in the fixtures.
const QString kGrid3 = "+proj=tmerc +lon_0=105.5 +k=0.9999 +x_0=500000 +ellps=WGS84";

// The anomaly model of the tests: -25.5 m west of easting 555000 on the
// model's grid (meridian 105 degrees), no value east of it.
struct WestAnomaly {
    // Setting the model in a constructor puts it in place before a test body runs, because the
    // fixtures hold this struct as a member.
    WestAnomaly()
    {
        gnss_report::setHeightAnomalyModel([](double, double y) { return y < 555000 ? -25.5 : MissingValue; });
    }
    // An empty function takes the model away again, so tests that run later do not inherit it.
    ~WestAnomaly() { gnss_report::setHeightAnomalyModel({}); }
};

// Holds the anomaly model for the life of one test and runs the HGO readers over the shared
// context and results.
struct Hgo : Reader {
    WestAnomaly anomaly;
    // All four calls add to the same results. The network reports come after the baselines, so
    // that everything the tests compare is in one object.
    void readAll()
    {
        DocKLHGO(*ctx, r);
        DocKLHGO_B3T(*ctx, r);
        DocBSHGO(*ctx, r);
        DocBS3DHGO(*ctx, r);
    }
};

// Returns a pointer into the list of r, or null when no point has the name. The list must have
// been filled, and the pointer is good only until that list is changed or replaced.
const gnss_report::TPointGPS* point(const TGnssResults& r, const QString& name)
{
    for (const auto& p : *r.ListPointGPS)
        if (p.T1 == name)
            return &p;
    return nullptr;
}

} // namespace

TEST(HgoNames, TitleGivesShiftAndEnds)
{
    QString t1 = "old1", t2 = "old2", shift = "x";
    // The four characters before the dot are cut off as the shift and the rest is the name:
    // GPS11230 gives GPS1 and 1230.
    GetNameDistaneHGO("GPS11230.15O-GPS21230.15O", t1, shift, t2);
    EXPECT_EQ(shift, "1230");
    EXPECT_EQ(t1, "GPS1");
    EXPECT_EQ(t2, "GPS2");
    // No dot: nothing but the emptied label changes.
    t1 = "A";
    // The shift is an output that is emptied even when the title is not understood, while the two
    // names keep what they held.
    GetNameDistaneHGO("nothing here", t1, shift, t2);
    EXPECT_EQ(shift, "");
    EXPECT_EQ(t1, "A");
    // The label between underscores on both sides wins over the one before the dot.
    GetNameDistaneHGO("_ABCD0420_x.15O-_EFGH0420_y.15O", t1, shift, t2);
    EXPECT_EQ(shift, "0420");
    // The part after the last slash is replaced. With a slash at the end that part is empty, so
    // Report then lands inside q and both calls give the same path.
    EXPECT_EQ(SiblingFolder("/p/q/Adjust", "Report"), "/p/q/Report");
    EXPECT_EQ(SiblingFolder("/p/q/", "Report"), "/p/q/Report");
}

TEST_F(Hgo, TextAndHtmlFormsGiveTheSameLists)
{
    TGnssResults lists[2];
    int i = 0;
    for (const QString form : {"hgo_txt", "hgo_htm"}) {
        QTemporaryDir d;
        import_test::copyTree(import_test::fixture(form), d.path());
        // The reports are opened from Adjust, while the baselines lie in the Report folder beside
        // it, so the whole tree has to be copied.
        o.Efolder = d.filePath("Adjust");
        // The files object and the context still belong to the previous folder; without this call
        // the second form would not be read at all.
        reopen();
        // Starting from empty results keeps rows of the text form out of the lists of the HTML
        // form.
        r = TGnssResults();
        readAll();
        // A copy is kept because the temporary folder goes away at the end of each turn.
        lists[i++] = r;
    }
    const TGnssResults &t = lists[0], &h = lists[1];
    // Stops here if a list was never set, since the lines below dereference both.
    ASSERT_TRUE(t.ListB1 && h.ListB1);
    ASSERT_EQ(t.ListB1->size(), 4u) << "baselines from the sibling Report folder, one file with L1 and L2 rows";
    ASSERT_EQ(h.ListB1->size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const auto &a = (*t.ListB1)[k], &b = (*h.ListB1)[k];
        EXPECT_EQ(a.T1, b.T1);
        EXPECT_EQ(a.T2, b.T2);
        EXPECT_EQ(a.TT, b.TT);
        EXPECT_EQ(a.Kyhieu, b.Kyhieu);
        EXPECT_DOUBLE_EQ(a.DX, b.DX);
        EXPECT_DOUBLE_EQ(a.Rms, b.Rms);
        EXPECT_DOUBLE_EQ(a.Ratio, b.Ratio);
    }
    ASSERT_TRUE(t.ListB3T && h.ListB3T);
    ASSERT_EQ(t.ListB3T->size(), h.ListB3T->size());
    // The sizes were compared with an ASSERT just above, so one index is valid for both lists.
    for (size_t k = 0; k < t.ListB3T->size(); ++k) {
        EXPECT_EQ((*t.ListB3T)[k].T1, (*h.ListB3T)[k].T1);
        EXPECT_NEAR((*t.ListB3T)[k].Vx, (*h.ListB3T)[k].Vx, 1e-9);
        EXPECT_NEAR((*t.ListB3T)[k].Ms, (*h.ListB3T)[k].Ms, 1e-12);
    }
    ASSERT_TRUE(t.ListB7 && h.ListB7);
    ASSERT_EQ(t.ListB7->size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ((*t.ListB7)[k].Pv, (*h.ListB7)[k].Pv);
        // A quotient of a long side and a small error magnifies rounding, hence a wider tolerance
        // than for the plain values.
        EXPECT_NEAR((*t.ListB7)[k].Mstd, (*h.ListB7)[k].Mstd, 1e-6);
        EXPECT_NEAR((*t.ListB7)[k].Mpv, (*h.ListB7)[k].Mpv, 1e-9);
    }
    ASSERT_EQ(t.ListPointGPS->size(), 4u);
    ASSERT_EQ(h.ListPointGPS->size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const auto &a = (*t.ListPointGPS)[k], &b = (*h.ListPointGPS)[k];
        EXPECT_EQ(a.T1, b.T1);
        EXPECT_NEAR(a.B, b.B, 1e-12);
        EXPECT_NEAR(a.H, b.H, 1e-9);
        EXPECT_EQ(a.smH, b.smH);
        EXPECT_EQ(a.SB, b.SB);
    }
    EXPECT_EQ(t.GnssReferenceFactor, "1.05");
    EXPECT_EQ(h.GnssReferenceFactor, "1.05");
    EXPECT_TRUE(t.HgoHeightErrorsRead && h.HgoHeightErrorsRead);
}

TEST_F(Hgo, BaselinesShiftsRatiosAndCorrections)
{
    // Adjust is the report folder here, as it would be in a project; the Report folder is found
    // from it.
    open("hgo_txt", "Adjust");
    readAll();
    const auto& B1 = *r.ListB1;
    ASSERT_EQ(B1.size(), 4u);
    // Read as 123a, 1230, 1231 (L1), 1231 (L2); sorted by key 1230, 1231, 1231, 12397.
    EXPECT_EQ(B1[0].TT, "1230");
    // Symbols are given in reading order and travel with their baseline through the sort: 123a was
    // read first and stays B01 although it ends up last.
    EXPECT_EQ(B1[0].Kyhieu, "B02");
    EXPECT_EQ(B1[1].TT, "1231");
    EXPECT_EQ(B1[2].TT, "1231");
    EXPECT_EQ(B1[3].TT, "123a");
    // The key joins the digits with the character code of the letter: 123 followed by 97 for "a"
    // gives 12397, which sorts after 1231.
    EXPECT_EQ(B1[3].Id, 12397);
    EXPECT_EQ(B1[3].Kyhieu, "B01");
    // Marker names; the second row of a file takes the names of its title.
    EXPECT_EQ(B1[0].T1, "GPS1");
    EXPECT_EQ(B1[0].T2, "GPS2");
    EXPECT_EQ(B1[2].T1, "GPS2");
    EXPECT_DOUBLE_EQ(B1[0].Rms, 0.004);
    // The expected length is the root of the summed squares of the three components, about 1181.2.
    EXPECT_NEAR(B1[0].DS, std::sqrt(1111.1111 * 1111.1111 + 222.2222 * 222.2222 + 333.3333 * 333.3333), 1e-9);
    // Values that these reports do not give are marked as missing, which keeps them apart from a
    // true zero.
    EXPECT_TRUE(isMissing(B1[0].DH) && isMissing(B1[0].Pdop));
    // The first file read gives no ratio: the summary gives them all.
    EXPECT_DOUBLE_EQ(B1[3].Ratio, 15.2);
    EXPECT_DOUBLE_EQ(B1[0].Ratio, 12.5);
    // A file with two solution rows: the ratio goes to the second.
    EXPECT_TRUE(isMissing(B1[1].Ratio));
    EXPECT_DOUBLE_EQ(B1[2].Ratio, 7.25);

    const auto& C = *r.ListB3T;
    ASSERT_EQ(C.size(), 3u);
    EXPECT_EQ(C[0].T1, "GPS1");
    EXPECT_EQ(C[0].T2, "GPS3");
    EXPECT_NEAR(C[0].Vx, 0.0012, 1e-9);
    EXPECT_NEAR(C[0].Vy, -0.0021, 1e-9);
    EXPECT_NEAR(C[0].Vs, 0.0015, 1e-4);
    EXPECT_DOUBLE_EQ(C[0].Ms, 0.013);
    EXPECT_DOUBLE_EQ(C[0].Mst, 250000);
}

TEST_F(Hgo, PointsOnTheReportGridWithAnomalyHeights)
{
    open("hgo_txt", "Adjust");
    readAll();
    // The scale and the meridian are detected from the points, not set by the test; 105.5 degrees
    // is then also expected as the text 105° 30'.
    EXPECT_DOUBLE_EQ(r.GnssScaleFactor, 0.9999);
    EXPECT_NEAR(r.GnssCentralMeridian, 105.5 * kDeg, 1e-12);
    EXPECT_EQ(r.GnssDatumName, "VN-2000");
    EXPECT_EQ(r.GnssMeridianText, "105° 30'");
    const auto* g1 = point(r, "GPS1");
    const auto* g2 = point(r, "GPS2");
    const auto* g4 = point(r, "GPS4");
    ASSERT_TRUE(g1 && g2 && g4);
    // B, L from the grid, as PROJ inverts it.
    for (const auto* p : {g1, g2}) {
        double lat = 0, lon = 0;
        // Needs the cs2cs program on the machine; projInverse returns false when it cannot be
        // started, and the test stops with that name.
        ASSERT_TRUE(import_test::projInverse(p->Xf, p->Yf, kGrid3, lat, lon)) << "cs2cs";
        EXPECT_NEAR(p->B / kDeg, lat, 1e-9) << p->T1.toStdString();
        EXPECT_NEAR(p->L / kDeg, lon, 1e-9) << p->T1.toStdString();
    }
    // 21 degrees 2 minutes, that is 21.0333 degrees.
    EXPECT_NEAR(g1->B / kDeg, 21 + 2 / 60.0, 1e-8);
    // Inside the model: normal height plus anomaly; outside: the normal height.
    EXPECT_DOUBLE_EQ(g1->H, 10.0 - 25.5);
    // This point lies where the test model gives MissingValue, so the 12.5 of the report must come
    // through without the marker being added.
    EXPECT_DOUBLE_EQ(g2->H, 12.5);
    EXPECT_EQ(g2->sH, "12.5");
    // The control point is fixed, with "FIXED" height error from the 3D report.
    EXPECT_TRUE(isMissing(g1->Mx) && isMissing(g1->My) && isMissing(g1->Mp));
    EXPECT_EQ(g1->smH, "FIXED");
    EXPECT_DOUBLE_EQ(g2->Mx, 0.0031);
    EXPECT_DOUBLE_EQ(g2->Mh, 0.0095);
    EXPECT_EQ(g2->smH, "0.0095");
    // A point without a grid row keeps the position it was read with, and a
    // negative ellipsoidal height is taken.
    EXPECT_EQ(g4->Xf, 0);
    EXPECT_NEAR(g4->B / kDeg, 21 + 4 / 60.0, 2e-5);
    EXPECT_FALSE(g4->SB.isEmpty());
    // Taken before the edit and kept as a plain number, to be compared with a second reading of
    // the same point.
    const double h4 = g4->H;
    // A separate result leaves r alone, so g1, g2 and g4 still point to the first reading.
    TGnssResults zero;
    // Only the height cell changes between the two readings. The difference of the results must
    // then be the -5.2 itself, whatever the conversion between the systems adds to both.
    edit("Adjust/net2d.TXT", "-5.2000 1.0", "0.0000 1.0");
    DocBSHGO(*ctx, zero);
    EXPECT_NEAR(h4 - point(zero, "GPS4")->H, -5.2, 1e-3) << "the negative height is the one carried";
    // Sides from the adjusted grid coordinates.
    const auto& s = (*r.ListB7)[0];
    EXPECT_EQ(s.T1, "GPS1");
    EXPECT_EQ(s.T2, "GPS2");
    EXPECT_NEAR(s.DS, std::hypot(g2->Xf - g1->Xf, g2->Yf - g1->Yf), 1e-9);
    // Two errors combined as a root of squares: 0.002 and 0.003 give about 0.0036.
    EXPECT_NEAR(s.Ms, std::sqrt(0.002 * 0.002 + 0.003 * 0.003), 1e-12);
    // The expected value is a denominator: the side divided by its error.
    EXPECT_NEAR(s.Mstd, s.DS / s.Ms, 1e-6);
    EXPECT_FALSE(s.Pv.isEmpty());
}

TEST_F(Hgo, HeightErrorsFlagBelongsToOneRun)
{
    open("hgo_txt", "Adjust");
    QFile::remove(dir.filePath("Adjust/net3d.TXT"));
    // Builds the list of files and the context anew after the 3D report has been deleted.
    reopen();
    // Set by hand to show that a run without the 3D report does not turn it on.
    r.HgoHeightErrorsRead = false;
    readAll();
    EXPECT_FALSE(r.HgoHeightErrorsRead) << "no 3D report: no height errors shown";
    // With the 3D report this point shows FIXED; without it the text falls back to "0".
    EXPECT_EQ(point(r, "GPS1")->smH, "0");
}

TEST_F(Hgo, NoControlPointAmongThePointsDetectsOnAnother)
{
    open("hgo_txt", "Adjust");
    // The control row now names GPS9, which is no point of the network, so the detection has to
    // find another point that has both grid and geodetic coordinates.
    edit("Adjust/net2d.TXT", "GPS1            2326534.8576 501732.2818 10.0\r\n", "GPS9            1 2 10.0\r\n");
    readAll();
    EXPECT_NEAR(r.GnssCentralMeridian, 105.5 * kDeg, 1e-12) << "detected on GPS1, which has both kinds";
    EXPECT_DOUBLE_EQ(r.GnssScaleFactor, 0.9999);
}

TEST_F(Hgo, BadRmsCellAsksPerCell)
{
    open("hgo_txt", "Adjust");
    // The last character becomes a letter O, which looks like a zero but does not parse as a
    // number.
    edit("Report/b_1230.TXT", "0.001 0.001 0.001 4.0", "0.001 0.001 0.001 4.O");
    // The answer has to be queued before the reader runs, because the question comes up in the
    // middle of DocKLHGO.
    h.dialogs.queue(DialogAnswer::Yes);
    DocKLHGO(*ctx, r);
    ASSERT_EQ(h.dialogs.asked().size(), 1u);
    EXPECT_EQ(h.dialogs.asked()[0].caption, kHgoCaption);
    EXPECT_TRUE(h.dialogs.asked()[0].text.contains(", dòng 11, cột 8, Rms = 4.O, không phải là số thực"))
        << h.dialogs.asked()[0].text.toStdString();
    // Yes goes on with 0 in the bad cell. The baseline is first in the list because 1230 has the
    // smallest key.
    EXPECT_EQ((*r.ListB1)[0].Rms, 0);

    TGnssResults again;
    h.dialogs.queue(DialogAnswer::No);
    // The file is still damaged; only the context is new, so the same question comes again and
    // gets the other answer.
    reopen();
    try {
        DocKLHGO(*ctx, again);
        FAIL() << "No stops the run";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), "Dừng, sửa và xử lý lại");
    }
    // One entry after two runs: answering Yes opened no error window, answering No opened it at
    // the line that the question named.
    ASSERT_EQ(h.errors.shown.size(), 1u);
    EXPECT_EQ(h.errors.shown[0].line, 11);
}

TEST_F(Hgo, CutNetworkReportStopsWithItsName)
{
    open("hgo_txt", "Adjust");
    // The caption is blanked out, so the failure has to name both the file and the table that
    // could not be read to its end.
    edit("Adjust/net2d.TXT", "4 Baseline Residuals", "");
    // The baselines are in other files and must still be read without a failure, which is why this
    // call stands outside the try.
    DocKLHGO(*ctx, r);
    try {
        DocBSHGO(*ctx, r);
        FAIL() << "a cut report is said";
    } catch (const platform::Failure& f) {
        EXPECT_TRUE(f.message().contains("net2d.TXT")) << f.message().toStdString();
        EXPECT_TRUE(f.message().contains("Adjusted Baselines in WGS84"));
    }
}

namespace {

// Same height model as for HGO; the CHC tests call their single reader themselves.
struct Chc : Reader {
    WestAnomaly anomaly;
};

} // namespace

TEST_F(Chc, SummaryBaselinesAndObservedSides)
{
    open("chc");
    // Both options are set after open, so the context is built again. With sorting off the rows
    // keep the order of the report, which the indexes below rely on.
    o.shiftColumn = o.sortByShift = false;
    reopen();
    DocCHCGeo(*ctx, r);
    const auto& B1 = *r.ListB1;
    ASSERT_EQ(B1.size(), 3u) << "the rows of the summary list are not baselines";
    EXPECT_EQ(B1[0].Kyhieu, "B1");
    EXPECT_EQ(B1[0].TT, "1230");
    EXPECT_EQ(B1[2].TT, "") << "a second word of four characters or fewer";
    EXPECT_EQ(B1[0].T1, "GPS1");
    EXPECT_EQ(B1[0].T2, "GPS2");
    // The second point less the first, from their listed coordinates: -1629000.125 + 1626343.572 =
    // -2656.553.
    EXPECT_NEAR(B1[0].DX, -1629000.125 + 1626343.572, 1e-6);
    EXPECT_NEAR(B1[0].DZ, 2274000.25 - 2271881.466, 1e-6);
    // The same rule with negative heights: -13.0 less -15.5 is 2.5.
    EXPECT_NEAR(B1[0].DH, -13.0 + 15.5, 1e-9);
    EXPECT_DOUBLE_EQ(B1[0].Rms, 0.012);
    EXPECT_NEAR(B1[0].Pdop, 0.01, 1e-12);
    // "=2.5" and "3.5" read; "=2" is too short and gives none.
    EXPECT_DOUBLE_EQ(B1[0].Ratio, 2.5);
    EXPECT_TRUE(isMissing(B1[1].Ratio));
    EXPECT_DOUBLE_EQ(B1[2].Ratio, 3.5);
    // Stays 0 here, unlike in the HGO lists, where the value is worked out from the components.
    EXPECT_EQ(B1[0].DS, 0);

    const auto& b3 = (*r.ListB3)[0];
    EXPECT_EQ(b3.d, 61);
    EXPECT_EQ(b3.p, 57);
    EXPECT_DOUBLE_EQ(b3.g, 12.3456);
    EXPECT_DOUBLE_EQ(b3.Mpv, 0.5);
    // The report gives two errors, 0.002 and 0.003, and the combined value is the root of their
    // squares.
    EXPECT_NEAR(b3.Ms, std::sqrt(0.002 * 0.002 + 0.003 * 0.003), 1e-12);
    EXPECT_DOUBLE_EQ(b3.Mdh, 0.005);
    // Corrections from the adjusted points: 0.012 m longer, same azimuth.
    EXPECT_NEAR(b3.Vs, 0.012, 2e-4);
    // Adjusted value equals observed value plus correction; the next lines hold the heights to the
    // same rule.
    EXPECT_NEAR(b3.Dsbs, b3.DS + b3.Vs, 1e-9);
    EXPECT_NEAR(b3.Vpv, 0, 0.05);
    EXPECT_EQ(b3.d1, 61);
    EXPECT_EQ(b3.p1, 57);
    const auto* g1 = point(r, "GPS1");
    const auto* g2 = point(r, "GPS2");
    // The adjusted difference has to agree with the points of the same run, second less first.
    EXPECT_NEAR(b3.Dhbs, g2->H - g1->H, 1e-9);
    EXPECT_NEAR(b3.Vh, b3.Dhbs - b3.DH, 1e-9);
}

TEST_F(Chc, NetworkPointsSidesAndHeights)
{
    open("chc");
    DocCHCGeo(*ctx, r);
    EXPECT_DOUBLE_EQ(r.GnssScaleFactor, 0.9999);
    EXPECT_NEAR(r.GnssCentralMeridian, 105.5 * kDeg, 1e-12);
    EXPECT_EQ(r.GnssReferenceFactor, "0.98");
    EXPECT_EQ(r.GnssMeridianText, "105° 30'");
    ASSERT_EQ(r.ListPointGPS->size(), 3u);
    const auto* g1 = point(r, "GPS1");
    const auto* g2 = point(r, "GPS2");
    const auto* g3 = point(r, "GPS3");
    // Every point of this network has a grid row, so each can be checked against PROJ.
    for (const auto* p : {g1, g2, g3}) {
        double lat = 0, lon = 0;
        ASSERT_TRUE(import_test::projInverse(p->Xf, p->Yf, kGrid3, lat, lon)) << "cs2cs";
        EXPECT_NEAR(p->B / kDeg, lat, 1e-9);
        EXPECT_NEAR(p->L / kDeg, lon, 1e-9);
    }
    EXPECT_DOUBLE_EQ(g1->H, 10.0 - 25.5);
    EXPECT_DOUBLE_EQ(g2->H, 12.5);
    // Errors 0: a fixed point; Mh 0 shows "0".
    EXPECT_TRUE(isMissing(g1->Mx) && isMissing(g1->Mp));
    EXPECT_EQ(g1->smH, "0");
    EXPECT_TRUE(isMissing(g1->Mh));
    EXPECT_DOUBLE_EQ(g2->Mx, 0.003);
    EXPECT_EQ(g2->smH, "0.008");
    // Errors the report does not give are unknown, not fixed.
    EXPECT_EQ(g3->smH, "?");
    // The height error of GPS3 is unknown, but its position error was given and must not be lost
    // with it.
    EXPECT_FALSE(isMissing(g3->Mp));

    const auto& s = (*r.ListB7)[0];
    EXPECT_EQ(s.T1, "GPS1");
    EXPECT_EQ(s.T2, "GPS2");
    // Compared to a millimetre only, while the HGO test asks for 1e-9 on the same formula.
    EXPECT_NEAR(s.DS, std::hypot(g2->Xf - g1->Xf, g2->Yf - g1->Yf), 1e-3);
    EXPECT_NEAR(s.Mstd, s.DS / s.Ms, 1e-6);
    EXPECT_DOUBLE_EQ(s.DH, 2.5);
    EXPECT_EQ(s.sH, "2.5");
    EXPECT_DOUBLE_EQ(s.Mdh, 0.005);
    EXPECT_EQ(s.smH, "0.005");
    // GPS3 -> GPS1 in the summary matches the side GPS1 -> GPS3 reversed.
    EXPECT_DOUBLE_EQ((*r.ListB7)[2].Mdh, 0.005);
}

TEST_F(Chc, LengthRatioOneIsHn72AndMissingCaptionsLeaveListsOut)
{
    open("chc");
    // A ratio of exactly 1 is what turns the datum into HN-72 on the Krassowsky ellipsoid; the
    // zone text is empty then.
    edit("network.htm", "<td>0.9999</td>", "<td>1</td>");
    DocCHCGeo(*ctx, r);
    EXPECT_EQ(r.GnssDatumName, "HN-72");
    EXPECT_EQ(r.GnssZoneText, "");
    double lat = 0, lon = 0;
    const auto* g2 = point(r, "GPS2");
    // Because the grid names krass, projInverse asks for geodetic output on krass too, so cs2cs
    // makes no change of ellipsoid.
    ASSERT_TRUE(import_test::projInverse(g2->Xf, g2->Yf, "+proj=tmerc +lon_0=105.5 +k=1 +x_0=500000 +ellps=krass", lat, lon));
    EXPECT_NEAR(g2->B / kDeg, lat, 1e-9);

    TGnssResults none;
    // One blank fewer inside the caption is enough: it is matched with its exact spacing.
    edit("network.htm", "4.2    Adjusted", "4.2   Adjusted");
    DocCHCGeo(*ctx, none);
    // A table that was not found leaves its list unset, which is different from an empty list.
    EXPECT_FALSE(none.ListB7);
    EXPECT_FALSE(none.ListPointGPS);
    ASSERT_TRUE(none.ListB3);
    // With no adjusted points there is nothing to take a correction from, so it stays 0, while the
    // observed sides are still read.
    EXPECT_EQ((*none.ListB3)[0].Vs, 0);
    // The copy still holds the ratio 1 from the first edit, yet the name is VN-2000: the ratio is
    // not used when the tables are not found.
    EXPECT_EQ(none.GnssDatumName, "VN-2000");
}

// Normal heights stand for ellipsoidal ones wherever the anomaly model has no
// value: the points say so, and the report says it under Table 5, in its
// notes and to the window. The 8-point network of two packages.
TEST_F(Reader, HeightsWithoutAnAnomalyAreSaidInTheReport)
{
    // One height model and what should follow from it. A normal of -1 means that some of the 8
    // points lack a value but not all.
    struct Case {
        const char* name;
        std::function<double(double, double)> model; // on the model's grid (meridian 105°)
        const char* note;                             // part of the report's note, empty: none
        int normal;                                   // points whose H is the normal height
    };
    const Case cases[] = {
        {"no model", {}, "Không tìm thấy mô hình dị thường độ cao (Geodata/Geodata.dat): độ cao H ở Bảng 4 và Bảng 5", 8},
        {"a model over the network", [](double, double) { return -27.5; }, "", 0},
        {"a model west of the network's east", [](double, double y) { return y < 559500 ? -27.5 : MissingValue; },
         "điểm nằm ngoài mô hình dị thường độ cao", -1},
    };
    open("net8/chc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the model of the previous case. The first case passes an empty function, which
        // means that no model was found.
        gnss_report::setHeightAnomalyModel(c.model);
        TGnssResults res;
        DocCHCGeo(*ctx, res);
        ASSERT_TRUE(res.ListPointGPS);
        int normal = 0;
        for (const auto& p : *res.ListPointGPS) {
            // The flag counts as 0 or 1, so the sum is the number of points left with their normal
            // height.
            normal += p.HeightWithoutAnomaly;
            // The flag and the height must tell the same story: Htc unchanged when the flag is
            // set, Htc - 27.5 otherwise.
            EXPECT_DOUBLE_EQ(p.H, p.HeightWithoutAnomaly ? p.Htc : p.Htc - 27.5) << p.T1.toStdString();
        }
        if (c.normal >= 0)
            EXPECT_EQ(normal, c.normal);
        else
            EXPECT_TRUE(normal > 0 && normal < 8) << normal;
        // An empty function tests as false. A model that merely has no value at some points is not
        // an absent one.
        EXPECT_EQ(res.AnomalyModelAbsent, !c.model);
        gnss_report::TReportOutputs out;
        const QString text = gnss_report::FullReport(o, res, out).lines().join('\n');
        const QStringList notes = gnss_report::HeightNotes(res);
        // The report hands the same notes on to the window, so the two texts cannot differ.
        EXPECT_EQ(out.heights, notes);
        if (QString(c.note).isEmpty()) {
            EXPECT_TRUE(notes.isEmpty());
        } else {
            ASSERT_EQ(notes.size(), 1);
            EXPECT_TRUE(notes[0].contains(QString::fromUtf8(c.note))) << notes[0].toStdString();
            // under Table 5 and among the notes
            EXPECT_EQ(text.count(platform::report::rtfEscape(notes[0])), 2);
        }
    }
    // This test uses the plain Reader fixture, without WestAnomaly, and so clears the model
    // itself.
    gnss_report::setHeightAnomalyModel({});
}
