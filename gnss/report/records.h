#pragma once
// The result model of the GNSS report compiler: the records the package
// readers (or the coordinate table) fill, the loops built from them, and one
// result set per run that owns every list.
//
// Units: lengths, coordinates, components and heights in metres; angles held
// as numbers in radians unless a field says arc seconds. Point names compare
// as exact texts (case and blanks count). A value a report does not give,
// and the error of a fixed value, is MissingValue, always compared exactly.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace gnss_report {

// The marker of a value that is not given (or fixed).
inline constexpr double MissingValue = -9999999999.0;
inline bool isMissing(double v) { return v == MissingValue; }

// One processed baseline.
struct TTridocanhB1 {
    QString T1, T2;      // start and end point
    QString Kyhieu;      // symbol of the baseline ("B01" ...)
    QString TT;          // observation shift label
    QString Tf;          // the baseline's name in the package's report
    double DX = 0, DY = 0, DZ = 0; // earth-centred components, end minus start (m)
    double DH = 0;       // ellipsoidal height difference (m), MissingValue when none
    double DS = 0;       // slope length (m), set by the Table 1 check
    double Ratio = 0;    // ambiguity ratio, MissingValue when not reported
    double Rms = 0;      // RMS of the solution (m)
    double Pdop = 0;     // PDOP (the reference variance for GPSV and TGO)
    double RmsCF = 0;    // allowed RMS under the standard (m)
    int Id = 0;          // shift sort key
};

// One adjusted side (Tables 3-1 to 3-3).
struct TTridocanhB3 {
    QString T1, T2;
    double DS = 0, Dsbs = 0, Ms = 0, Vs = 0; // length: observed, adjusted, error, correction (m)
    double Mpv = 0, Vpv = 0;                 // azimuth error and correction (arc seconds)
    double DH = 0, Dhbs = 0, Mdh = 0, Vh = 0; // height difference (m)
    int d = 0, p = 0, d1 = 0, p1 = 0;        // whole degrees and minutes: observed, adjusted azimuth
    double g = 0, g1 = 0;                    // seconds of the observed and adjusted azimuth
};

// One baseline correction of the network adjustment (Table 3).
struct TTridocanhB3T {
    QString T1, T2, Tf;
    double DX = 0, DY = 0, DZ = 0, DS = 0;   // m
    double Vx = 0, Vy = 0, Vz = 0, Vs = 0;   // corrections (m)
    double Ms = 0;                           // standard error (m)
    double Mst = 0;                          // relative error, the N of 1/N
};

// One adjusted side with its accuracy (Table 7).
struct TTridocanhB7 {
    QString T1, T2;
    QString Pv;          // adjusted grid azimuth as ready-made RTF text
    double DS = 0, Ms = 0; // grid length and its error (m)
    double Mstd = 0;     // relative error, the N of 1/N
    double Mpv = 0;      // azimuth error (arc seconds)
    double DH = MissingValue, Mdh = MissingValue; // height difference and its error (m)
    double mstcf = 0, mpvcf = 0; // limits (m, arc seconds)
    QString sH, smH;     // the height difference and its error as the report gives them
};

// One network point (Tables 4 to 6).
struct TPointGPS {
    QString T1;
    double X = 0, Y = 0, Z = 0; // WGS-84 earth-centred (m)
    double B = 0, L = 0, H = 0; // latitude, longitude (radians), ellipsoidal height (m)
    double Xf = 0, Yf = 0;      // grid northing and easting (m)
    double Htc = MissingValue;  // normal height (m)
    double Mx = MissingValue, My = MissingValue; // grid errors (m); Mx missing: a fixed point
    double Mp = 0;              // position error (m), set by Table 6
    double Mh = MissingValue;   // height error (m)
    bool ErrorsUnknown = false; // the report gave no readable plane errors: a new point, errors "?"
    // H is the normal height Htc: the height-anomaly model gave no anomaly here.
    bool HeightWithoutAnomaly = false;
    QString SB, SL;             // latitude and longitude as RTF text
    QString sH, smH;            // normal height and its error as texts ("FIXED", "?")
};

// One point in WGS-84 geodetic coordinates, passed between the readers of
// one package. BW and LW are always radians; a reader that finds packed
// DDDMMSS.s numbers converts them as it reads.
struct TPointW {
    QString T1;
    double BW = 0, LW = 0;      // radians
    double DH = 0, Dt = 0;      // two heights of the point (m)
};

// One variant of a loop: one measured baseline on every side.
struct TLoopVariant {
    std::array<QString, 4> Ky;   // the symbol taken on each side (a triangle's fourth empty)
    double DX = 0, DY = 0, DZ = 0; // closure in the earth-centred components (m)
    double DS = 0, Ca = 0;       // linear closure and perimeter (m)
    // Height closure; MissingValue where a side of the variant has no height
    // difference (or the record keeps no heights).
    double DH = MissingValue;
    double Ks = 0, Kh = 0;       // limits of the linear and the height closure (m)
};

// A triangle or quadrilateral loop. Corners in loop order; side n runs from
// corner n to corner n + 1, the last back to the first. A variant is one
// choice of one measured baseline on every side, side 1 changing slowest.
struct TLoop {
    QStringList corners;                       // T1 .. T3 (T4), shared by the loop's variant records
    QString Shvk;                              // corner names joined by "_"
    // The measurements of each side are ListB1's: a loop keeps only what its
    // variants took of them.
    std::vector<TLoopVariant> variants;
    // More variants than a loop keeps: how many there were and how many were
    // looked at; only the best and the worst of those are kept (0: all kept).
    size_t variantsCut = 0, variantsLooked = 0;
    // The variants the loop has (the product of its sides' measurements),
    // and, in the check run, those judged against their limits (all unless
    // the run's budget ran out) and those over the limit.
    size_t variantsAll = 0, variantsChecked = 0, variantsFailing = 0;
    // Each side as the loop search found it: 1 + the place of the first
    // baseline of its pair in the search's list, negated when that baseline
    // runs against the loop's direction; 0 for none (a loop made by hand).
    std::array<int, 4> sideBaselines{0, 0, 0, 0};

    int sideCount() const { return int(corners.size()); }
    int variantCount() const { return int(variants.size()); }
    const QString& T(int n) const { return corners[n]; }
    // The symbols of variant v joined by "_".
    QString variantSymbols(int v) const;
};
using Tamgiac = TLoop;
using Tugiac = TLoop;

// One suspect baseline: a pair of end points whose baselines take part in
// loop variants over the linear-closure limit. The hits are counted, not
// held: a ring of repeated sides has a great many failing variants.
struct Canhdanhgia {
    QString T1, T2, Kyhieu;
    QString TKHMax, KyKHMax;     // the loop and the variant's symbols of the largest excess
    double SSMax = 0;            // the largest excess over the limit (percent)
    size_t Frequency = 0;        // hits: failing variants that take a baseline of the pair
};

// Limits of the chosen standard.
struct TThongsogh {
    double RatioCF = 0, PdopCF = 0, MpCF = 0, mhcf = 0;
};

template <class T>
using List = std::optional<std::vector<T>>;

template <class T>
bool hasItems(const List<T>& list) { return list && !list->empty(); }

// Everything one run reads and builds. A run starts from an empty set and
// drops it at its end, so two runs never share a list.
struct TGnssResults {
    List<TTridocanhB1> ListB1;
    List<TTridocanhB3> ListB3;
    List<TTridocanhB3T> ListB3T;
    List<TTridocanhB7> ListB7;
    List<TPointGPS> ListPointGPS;
    List<TPointW> ListPointW;
    List<Tamgiac> ListTamgiac, ListTamgiac2;
    List<Tugiac> ListTugiac, ListTugiac3;
    // The quadrilaterals of ListTugiac without a measured diagonal, as indexes
    // into ListTugiac.
    std::optional<std::vector<int>> ListTugiac2;
    List<Canhdanhgia> ListCanhdanhgia;
    // The suspect baselines gathered hit by hit while the check run goes
    // through every variant (doubtful_baselines.h); Danhgiacanh orders them.
    std::shared_ptr<struct TSuspectTally> Suspects;

    // The coordinate-system state the readers leave.
    QString GnssDatumName;
    QString GnssMeridianText, GnssZoneText;
    double GnssScaleFactor = 0.9999;
    double GnssCentralMeridian = 0; // radians
    QString GnssXyhZoneText, GnssXyhMeridianText, GnssXyhFileName;
    QString GnssReferenceFactor = QStringLiteral("1");
    bool HgoHeightErrorsRead = false;
    // The run turned normal heights into ellipsoidal ones without a model to
    // do it with (none installed, or its archive missing or unreadable).
    bool AnomalyModelAbsent = false;
    bool GnssPointsLoaded = false;

    // What the run read and what it could not give, for the user: the files
    // read, a table left empty and why, loops cut short, sides left out.
    QStringList Notes;
    // The tables of the reports, or the points of a table, that could not
    // be read and are left out of the report, and why: said in the report's
    // notes and to the window.
    QStringList LeftOut;

    // Free: every list released.
    void Free() { *this = TGnssResults(); }
};

} // namespace gnss_report
