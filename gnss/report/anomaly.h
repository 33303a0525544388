#pragma once
// The height-anomaly model the readers turn normal heights into ellipsoidal
// ones with. The model itself belongs to the report from coordinates, which
// installs it; until then every point has no anomaly.

#include <functional>

namespace gnss_report {

// The anomaly (metres) at grid northing x and easting y (metres) of the
// model's grid (transverse Mercator, central meridian 105 degrees, scale
// 0.9996, WGS-84), or MissingValue where the model has no value.
using HeightAnomalyModel = std::function<double(double x, double y)>;

// Whether the installed model has any values (its archive was read).
using HeightAnomalyPresence = std::function<bool()>;

// Installs the model (an empty one: no model). Without `present`, a model
// counts as having values.
void setHeightAnomalyModel(HeightAnomalyModel model, HeightAnomalyPresence present = {});
// Getdithuongdocao: the installed model's value, MissingValue without one.
double Getdithuongdocao(double x, double y);
// Whether a model with values is installed.
bool HeightAnomalyModelLoaded();

} // namespace gnss_report
