#pragma once
// Features of a KML, KMZ or GPX file drawn into the drawing by the importer
// both programs share (datum/drawing_kml) with this program's rules: each on
// a layer of its own, labels as texts, two-point features as lines, longer
// ones as polylines, and polygons with their holes as one filled hatch.

#include "datum/drawing_kml/kml_to_drawing.h"
#include "datum/exchange/features.h"
#include "drawtools/point_transform_wgs84.h"
#include "platform/core/progress.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace drawtools {

using datum::drawing_kml::GarminColorToAci;
using datum::drawing_kml::KmlColorToAci;
using datum::drawing_kml::KmlColorToRGB;
// One feature ready to draw.
using datum::drawing_kml::TLineD;

std::vector<TLineD> ListLineD(const datum::exchange::TFeatureRead& read);
// The same, the points taken from `read` rather than copied.
std::vector<TLineD> ListLineD(datum::exchange::TFeatureRead&& read);

struct TDrawFeaturesOptions {
    double textHeight = 2;       // "0" or no number: 2
    bool pointMarks = false;     // "Chèn điểm": a point and a circle of 0.1 at each label
    const platform::StopFlag* stop = nullptr;
    std::function<void(int percent)> progress;
};

inline const QString kStoppedReading = QStringLiteral("Dừng giữa chừng");

// Draws the features through the transformation (t.check() first: a system
// that cannot be converted is refused before anything is drawn). A stop
// raises kStoppedReading; what was drawn stays, as one undo step. Returns the
// number of entities added.
int DrawFeatures(platform::cad::CadDocument& doc, const std::vector<TLineD>& lines, TKmlTransform& t,
                 const TDrawFeaturesOptions& options);
// The same, the features taken and let go as they are drawn (a long line's
// points as its vertices are placed); `lines` is left empty once drawing has
// begun, and kept when the system is refused first.
int DrawFeatures(platform::cad::CadDocument& doc, std::vector<TLineD>&& lines, TKmlTransform& t,
                 const TDrawFeaturesOptions& options);

// The name the drawing of a read file takes: its base with ".dxf", or with
// "_1.dxf", "_2.dxf"... when that file exists already, so nothing of the
// user's is written over unasked.
QString importedDrawingName(const QString& sourceFile);

} // namespace drawtools
