#pragma once
// The conversion engines of the point table: same system (kinds of one
// datum), cross datum (seven-parameter chain) and construction systems. Each
// walks the data rows from `run.Dong`, reads the old block with the checks of
// the readers, and writes the results into the three columns after the
// second "Tên điểm" column (R1, R2, R3). Faulty cells are marked and their rows
// skipped; out-of-zone results are marked and kept. A stop request ends the
// run at the current row, and the next run starts there.

#include "datum/case_code.h"
#include "datum/grid_values.h"
#include "platform/core/progress.h"

namespace datum {

// Where a run starts and what it reached.
struct TRunState {
    int Dong = 2;    // first row to convert; after a stop, the row where it stopped
    int LineTF = 0;  // last converted row
};
enum class RunResult { Completed, Stopped, NothingToDo };

// Everything an engine reads besides the table.
struct TEngineContext {
    TConversionSettings settings;  // as GetMatinh loaded them
    TCaseCode code;                // case code, meridians, scales, decimals
    int oldSystem = kSystemVN2000, newSystem = kSystemVN2000;
    SourceAngleFormat sourceAngles = kSourcePacked;
    // New system WGS-84 with "Nhập kinh tuyến trục" unticked: each point is
    // projected on the meridian of its own zone (3 or 6 degrees by newZoneId).
    bool automaticWgsMeridian = false;
    int newZoneId = 0;
    int oldZoneId = 1;
    // Coordinate kinds of the two sides (the VN2000-HN72 engines have no case code).
    int oldKind = kKindXY, newKind = kKindXY;
    // Construction systems: origin choice 0 (0, 500000), 1 the centroid, 2
    // typed (EditTTX, EditTTY); the origin used is returned in Xg, Yg.
    int originChoice = 1;
    QString EditTTX = "0", EditTTY = "500000";
    double Xg = 0, Yg = 0;
};

// Same system: "XYtoBL", "BLtoXY", "XYtoXY", "XYtoXYZ", "BLtoXYZ", "XYZtoBL", "XYZtoXY".
RunResult TinhChuyenCungHe(TCellTable& table, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                           const platform::StopFlag* stop = nullptr);
// Same system "BLtoBL" (angle texts into the result format) and "XYZtoXYZ" (copied).
RunResult TinhChuyenCungHeBL_XYZ(TCellTable& table, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                                 const platform::StopFlag* stop = nullptr);
// Cross datum: "BLHtoBLH" ... "XYZtoXYZ" through BLH(old) -> XYZ -> Thamso7
// [-> Thamso7Step2 when UTM] -> BLH(new).
RunResult TinhChuyenKhacHe(TCellTable& table, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                           const platform::StopFlag* stop = nullptr);
// Construction systems: "KXYtoCTXY", "CTXYtoKXY", "CTXYtoCTXY". Sets the old
// ellipsoid's radius to 6372000 m (the construction earth radius) for the run.
RunResult Tinhchuyenhecongtrinh(TCellTable& table, TEngineContext& ctx, TCellMarks& marks, TRunState& run,
                                const platform::StopFlag* stop = nullptr);

} // namespace datum
