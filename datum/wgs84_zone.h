#pragma once
// The WGS-84 zone of a plane point of the old system, for conversions whose
// new system is WGS-84 with the meridian chosen from the data.

#include "datum/case_code.h"
#include "datum/local_fit.h"

#include <optional>

namespace datum {

// Central meridian (radians) of the WGS-84 zone (Id 0: 3 degrees, 1: 6
// degrees) that holds the old-system plane point (X, Y) (metres, X north).
// The old settings (ellipsoid, L0, Heso, HCCu) and Thamso7 towards WGS-84 are
// those of the run; an HN72 point goes through the local fit on `points`.
// Nothing for other old systems, or when the point cannot be converted; the
// caller then keeps the meridian it has.
std::optional<double> GetL0XY(double X, double Y, int Id, int oldSystem, const TConversionSettings& settings,
                              const TCaseCode& code, const CommonPointList& points);

} // namespace datum
