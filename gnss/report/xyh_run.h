#pragma once
// The report from coordinates: GNSS results simulated for a network known by
// its plane coordinates and normal heights (the point grid) and its measured
// pairs (the baseline grid), within the user's limits, then compiled into the
// seven-table report under the package tag "XYH" as an import would be.
//
// Every end of every baseline is displaced at random within half the point
// limits; the qualities (RMS, ratio or PDOP, standard deviations) are drawn
// within the limits. Units: metres, except where a field says arc seconds or
// millimetres (the limits as typed).

#include "gnss/report/options.h"
#include "gnss/report/records.h"
#include "gnss/report/xyh_geodesy.h"
#include "gnss/report/xyh_table.h"
#include "platform/core/run_host.h"
#include "platform/grid/grid_model.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace gnss_report {

class TAnomalyModel;

// draw(a, b): a uniform whole number from a to b - 1 when a < b, from b to
// a - 1 when a > b, a itself when a == b.
using TXyhDraw = std::function<int(int a, int b)>;
// The program's generator, seeded from the clock once.
int XyhDraw(int a, int b);
// A generator of a fixed seed (tests and benchmarks).
TXyhDraw SeededXyhDraw(unsigned seed);

// One accepted point row.
struct dPoints1 {
    QString Ten;
    double xf = MissingValue, yf = MissingValue;     // grid northing, easting as typed
    double x105 = MissingValue, y105 = MissingValue; // on the model's grid (105 degrees, 0.9996)
    double dH = MissingValue;                         // height anomaly
    double h = MissingValue;                          // normal height
    double x = MissingValue, y = MissingValue, z = MissingValue; // earth-centred
    double B = MissingValue, L = MissingValue;        // radians
    double H1 = MissingValue;                         // ellipsoidal height
    double Mx = MissingValue, My = MissingValue, Mh = MissingValue;
    bool fxy = false, fh = false;
    int row = 0;                                      // its grid row
};

// One accepted baseline row (and one more when "Cạnh trùng" is ticked).
struct dDistance1 {
    QString T1, T2;
    double sw = MissingValue, Swbs = MissingValue, Msw = MissingValue;   // WGS-84 length: displaced, true, error
    double Pvw = MissingValue, Pvwbs = MissingValue, Mpvw = MissingValue; // azimuth (degrees), error (arc seconds)
    double DX2 = MissingValue, DY2 = MissingValue, DZ2 = MissingValue, dH2 = MissingValue;
    double Mhw = MissingValue, dHW = MissingValue, dHWbs = MissingValue, dhtc = MissingValue;
    double ra = MissingValue, rms = MissingValue, pd = MissingValue;
    double sf = MissingValue, pvf = MissingValue;                          // grid length, grid azimuth (radians)
    bool bl1 = false, bl2 = false, blh1 = false, blh2 = false;
    bool found = false;                                                    // both ends in the point list
};

// What the run takes from the form.
struct TXyhInputs {
    TXyhSettings settings;     // the limits (texts of the controls)
    int RadioGroupPDRA = 1;    // 0: ratios simulated; 1: PDOPs
    TXyhZone zone;             // SetZoneSettings
    QString tableFileName;     // the ".slxyh" path (named)
    const TAnomalyModel* model = nullptr; // null: no anomaly anywhere
};

// The working lists of one GetData and what it found.
struct TXyhData {
    std::vector<dPoints1> XYHPointList;
    std::vector<dDistance1> XYHBaselineList;
    bool XYHTableError = false;
    QStringList outsideModel;  // points the model has no anomaly for
};

// GetData: reads the two grids (a bad number in a point row marks its cell
// and raises platform::Failure before anything is replaced), marks bad
// baseline cells (red, with a comment) and fills the shared lists of `r`
// when there is at least one baseline.
TXyhData GetData(platform::GridModel& points, platform::GridModel& baselines, const TXyhInputs& in, int parameterSet,
                 int lengthDecimals, int secondsDecimals, int latLonDecimals, TGnssResults& r, const TXyhDraw& draw);

// Veluoimb_Ghitoado: the network figure beside `fileName` (".vel"): new
// points, then fixed ones, the baselines by point number (names in any letter
// case; one whose end is no point is left out), no angles. Nothing when a
// list is empty; false with `error` when it cannot be written.
bool Veluoimb_Ghitoado(const QString& fileName, const std::vector<dPoints1>& points, const std::vector<dDistance1>& baselines,
                       QString* error);

inline const QString kXyhCaption = QStringLiteral("Tọa độ X Y H -> 7 bảng GPS");

// The outcome of a compilation.
struct TXyhCompile {
    bool tableError = false;   // bad baseline cells: nothing written
    bool written = false;      // the report was written
    QString reportFile;        // where
};

// Everything after the form's own steps: GetData, the figure file, the loop
// closures and the seven tables under "XYH" into the table's name with
// ".rtf" (the ".xyh" point list beside it). Marked cells end with the box
// "Bảng tên cạnh, đồ hình có lỗi, xem các ô màu đỏ" and the baseline grid's
// cursor on the first red cell; a table without one complete baseline row
// writes nothing and says so. `o` carries the compiler form's choices.
TXyhCompile XyhCompile(platform::GridModel& points, platform::GridModel& baselines, const TXyhInputs& in, TGnssOptions o,
                       const platform::RunHost& host, const TXyhDraw& draw);

} // namespace gnss_report
