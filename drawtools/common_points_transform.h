#pragma once
// The open drawing moved from system 1 into system 2 by the common-point
// fit: every entity rewritten in place, in one undo step (drawings above
// kUndoLimit entities without one). A stop or a failure part way leaves every
// coordinate as it was.

#include "datum/plane_fit.h"
#include "platform/core/progress.h"

#include <QString>
#include <functional>

namespace platform::cad {
class CadDocument;
}

namespace drawtools {

// A plane point of system 1 to system 2, both as (north X, east Y).
using PointTransform = std::function<void(double X0, double Y0, double& X1, double& Y1)>;

// The transformation of the fit's model (X0Y0toX1Y1).
PointTransform fitTransform(const datum::TPlaneFit& fit, datum::FitModel model);

inline const QString kStoppedMidway = QStringLiteral("Dừng tính chuyển giữa chừng");

// Rewrites every entity of `doc` (ChangeTD): points, line ends, polyline,
// leader and multiline vertices, hatch boundaries point by point; circles and
// arcs by their centre with the mean transformed radius; ellipses by centre
// and axis; texts, attributes and multiline texts by their insertion point
// (height and angle kept); inserts, images, dimensions and other entities
// placed by a base point are rotated and scaled about it when their extent
// reaches more than 10 units from it, then moved. `progress` gets the
// percentage; a stop raises kStoppedMidway before anything is changed.
// Returns the number of entities rewritten.
int ChangeTD(platform::cad::CadDocument& doc, const PointTransform& f, const platform::StopFlag* stop = nullptr,
             const std::function<void(int percent)>& progress = {});

// Drawings with more entities than this change without an undo step.
inline constexpr size_t kUndoLimit = 200000;

// The transformed drawing's name: the file name without its extension + "_He2"
// and the extension (".dxf" when it has none).
QString he2FileName(const QString& fileName);

} // namespace drawtools
