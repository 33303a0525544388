#pragma once
// Features of a KML, KMZ or GPX file drawn into the drawing: each on a layer
// of its own, labels as texts, two-point features as lines, longer ones as
// polylines, and polygons with their holes as one filled hatch.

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

// "aabbggrr" as 0xRRGGBB with its alpha apart; 0xFFFFFF (alpha 255) for a
// text that is not 8 hexadecimal digits.
int KmlColorToRGB(const QString& text, int* alpha = nullptr);
// The nearest colour index (1-255) of a KML colour; 7 for a text that is not one.
int KmlColorToAci(const QString& text, int* alpha = nullptr);
// A receiver's display colour name as a colour index; 7 for any other name.
int GarminColorToAci(const QString& name);

// One feature ready to draw.
struct TLineD {
    QString Ten;    // the style key, "Point" / "Line" without a colour; GPX the name
    QString Layer;  // the layer it goes on
    QString Text;   // the label of a point
    double Net = 0; // line width
    std::vector<double> B, L, H;
    bool F = false;     // a filled ring
    bool BOut = false;  // a polygon's outer boundary
    bool Bin = false;   // a hole
    int polygon = -1;   // rings of one polygon share it
    int Color = 7;
    int CoLorF = -1;    // fill colour; -1 none
};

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

// The name the drawing of a read file takes: its base with ".dxf", or with
// "_1.dxf", "_2.dxf"... when that file exists already, so nothing of the
// user's is written over unasked.
QString importedDrawingName(const QString& sourceFile);

} // namespace drawtools
