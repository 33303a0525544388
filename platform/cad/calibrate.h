#pragma once
// Fitting a scanned sheet to the ground: the points picked on an inserted
// image (drawing units, where the image lies now) and their true coordinates
// give the plane transform that carries one onto the other. Two points fix a
// similarity (shift, turn, one scale); three or more an affine transform
// (a scale and a shear of their own on each axis), both by least squares, so
// that the points beyond the least give residuals to judge the fit by.

#include "platform/cad/geometry.h"

#include <QString>

#include <vector>

namespace platform::cad {

class CadDocument;

struct CalibrationPoint {
    XY picked;   // on the image as it lies in the drawing
    XY target;   // its true coordinates (x easting, y northing)
};

enum class CalibrationKind { Auto, Similarity, Affine };

struct CalibrationResult {
    bool ok = false;
    QString error;                     // why not, when !ok
    CalibrationKind kind = CalibrationKind::Similarity;
    Affine transform;                  // picked -> target
    std::vector<XY> residuals;         // target minus transformed picked, per point
    double rms = 0;                    // sqrt(sum(vx^2 + vy^2) / n)
    double scale = 1;                  // similarity: its scale; affine: sqrt(|det|)
    double rotationDeg = 0;            // the turn of the image's x axis
};

// Auto: similarity for two points, affine for three or more.
CalibrationResult fitCalibration(const std::vector<CalibrationPoint>& points,
                                 CalibrationKind kind = CalibrationKind::Auto);

// Moves image `id` by `transform` as one undo step; false with the reason
// when it is no image of the drawing.
bool calibrateImage(CadDocument& doc, EntityId id, const Affine& transform, QString* error = nullptr);

} // namespace platform::cad
