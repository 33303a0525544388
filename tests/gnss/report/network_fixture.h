/*
 * Fills a results record with one fixed network, so tests need no package file. A small helper
 * gives baselines their common quality values, and the filler assigns each list before reaching
 * into it, then overrides single entries. The unusual values sit at known indices, so reordering
 * the entries moves the cases they stand for.
 */
#pragma once
// A small GNSS network as a package reader would leave it: four points, five
// baselines (a ring of four and one diagonal, one side measured twice),
// adjusted sides and points.

#include "gnss/report/records.h"

namespace gnss_test {

inline gnss_report::TTridocanhB1 baseline(const char* a, const char* b, double dx, double dy, double dz, const char* k)
{
    gnss_report::TTridocanhB1 t;
    t.T1 = a, t.T2 = b, t.DX = dx, t.DY = dy, t.DZ = dz, t.Kyhieu = k, t.TT = "1230";
    t.DH = 0.5, t.Ratio = 5.5, t.Rms = 0.004, t.Pdop = 2.1;
    return t;
}

inline void fillNetwork(gnss_report::TGnssResults& r)
{
    using namespace gnss_report;
    // Around the ring B01 to B04 the DX values add up to 800.012 + 100 - 850 - 50 = 0.012, while
    // DY and DZ add up to 0, which leaves a small misclosure. B06 runs against B01, hence the
    // reversed signs.
    r.ListB1 = std::vector<TTridocanhB1>{baseline("GPS1", "GPS2", 800.012, 200.0, 100.0, "B01"),
                                         baseline("GPS2", "GPS3", 100.0, 900.0, -50.0, "B02"),
                                         baseline("GPS3", "GPS4", -850.0, 50.0, 20.0, "B03"),
                                         baseline("GPS4", "GPS1", -50.0, -1150.0, -70.0, "B04"),
                                         baseline("GPS1", "GPS3", 900.0, 1100.0, 50.0, "B05"),
                                         baseline("GPS2", "GPS1", -800.0, -200.0, -100.0, "B06")};
    (*r.ListB1)[1].Rms = 0.05; // over the RMS limit
    r.ListB3 = std::vector<TTridocanhB3>(2);
    auto& b3 = *r.ListB3;
    // 59.996 becomes 60.00 when rounded to two decimals, an edge case that 3.456 does not give.
    b3[0].T1 = "GPS1", b3[0].T2 = "GPS2", b3[0].d = 5, b3[0].p = 7, b3[0].g = 3.456, b3[0].d1 = 5, b3[0].p1 = 7, b3[0].g1 = 59.996;
    b3[0].Mpv = 1.2, b3[0].Vpv = -0.012, b3[0].DS = 824.6, b3[0].Ms = 0.003, b3[0].Mdh = MissingValue;
    // The whole row is copied here, so the fields above are shared, while a later change to one
    // row does not reach the other.
    b3[1] = b3[0];
    b3[1].T2 = "GPS3", b3[1].Vpv = 0.010;
    b3[0].Vs = -0.012, b3[1].Vs = 0.010;
    r.ListPointGPS = std::vector<TPointGPS>(4);
    const char* names[] = {"GPS1", "GPS2", "GPS3", "GPS4"};
    for (int i = 0; i < 4; ++i) {
        TPointGPS& p = (*r.ListPointGPS)[size_t(i)];
        p.T1 = names[i];
        p.X = -1620000.1234 + i * 100, p.Y = 5730000.5 + i, p.Z = 2275000.25;
        p.Xf = 2325000.123 + i * 500, p.Yf = 585000.456 + i * 300;
        p.Htc = 10 + i, p.sH = QString::number(10 + i), p.H = 5 + i;
        p.Mx = 0.004, p.My = 0.003, p.Mh = 0.01, p.smH = "0.010";
        p.SB = "21\\'B0 01' 02.123456\"", p.SL = "105\\'B0 30' 04.123456\"";
    }
    // GPS1 is the fixed point.
    (*r.ListPointGPS)[0].Mx = MissingValue, (*r.ListPointGPS)[0].My = MissingValue, (*r.ListPointGPS)[0].smH = "FIXED";
    (*r.ListPointGPS)[3].Mx = 0.02; // position error over the limit
    r.ListB7 = std::vector<TTridocanhB7>(4);
    auto side = [](const char* a, const char* b, double ds, double ms) {
        TTridocanhB7 s;
        // Mstd is derived from the two arguments: 905.6 / 0.1 gives 9056 for the last side,
        // against about 274867 for the first.
        s.T1 = a, s.T2 = b, s.DS = ds, s.Ms = ms, s.Mstd = ds / ms, s.Mpv = 1.5, s.Pv = "  14 02 10.48";
        s.sH = "1.0", s.smH = "0.005", s.DH = 1.0, s.Mdh = 0.005;
        return s;
    };
    auto& b7 = *r.ListB7;
    b7[0] = side("GPS1", "GPS2", 824.6, 0.003);
    b7[1] = side("GPS2", "GPS1", 824.61, 0.003);
    b7[2] = side("GPS1", "GPS2", 824.62, 0.003); // measured thrice: the last is printed
    b7[3] = side("GPS2", "GPS3", 905.6, 0.1);     // relative error over the limit
    r.GnssDatumName = "WGS 84";
    r.GnssMeridianText = "105\\'B0 30'";
    r.GnssZoneText = "Múi chiếu: 3\\'B0";
}

} // namespace gnss_test
