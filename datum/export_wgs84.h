#pragma once
// Results of the new system as WGS-84 latitude and longitude, for the GPX and
// KML writers: GetThamsoHeMoiWGS84 loads the settings (the new system's
// values into the old-side slots, WGS-84 into the new side), then
// TranAlltoBLWGS84 converts one row's three result texts.

#include "datum/case_code.h"

#include <optional>

namespace datum {

// Loads the settings for converting coordinates of the new system to WGS-84:
// L0, Heso (1 for HN72), HCCu from the new side; the old ellipsoid slots take
// the new system's ellipsoid (WGS-84 for a construction system), the new
// slots WGS-84; Thamso7 the new system's set towards WGS-84 (rotations in
// radians). Thamso7Step2 is left alone. Faults as for GetMatinh.
TCaseCode GetThamsoHeMoiWGS84(const TConversionControls& controls, TConversionSettings& settings,
                              const TCaseCode& previous = {});

struct TWgs84Point {
    double BB = 0, LL = 0;    // latitude and longitude (degrees)
    QString sX1, sY1, sH1;    // the same as texts (15 decimals, at most 18 characters), and the height
};

// One result row (R1, R2, R3 texts of the new block) to WGS-84. `newKind` is
// the new coordinate kind, `resultFormat` the result angle format of BL
// texts. Nothing for a row whose texts do not read (it is left out of the
// export, never placed at 0, 0) and for construction and common-point systems.
std::optional<TWgs84Point> TranAlltoBLWGS84(const QString& sX, const QString& sY, const QString& sH, int newSystem,
                                            int newKind, const TAngleFormat& resultFormat,
                                            const TConversionSettings& settings, const TCaseCode& code);

} // namespace datum
