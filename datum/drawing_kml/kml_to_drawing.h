#pragma once
// Features of a KML, KMZ or GPX file drawn into the drawing, one importer for
// both programs: each feature on a layer named from the file, labels as
// texts, two-point features as lines, longer ones as polylines, and polygons
// with their holes as one hatch. Reading and drawing are two steps, so the
// user may set the plane system between them.
//
// Where the two programs have always drawn a file differently, the
// difference is a rule of TImportRules; each program fills the rules its
// drawings have had (brelkoImportRules(), vostelImportRules()).

#include "datum/exchange/features.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace datum::drawing_kml {

struct TImportRules {
    // Colours: the nearest colour index of the file's colour, 7 where it gives
    // none, a receiver's colour names by their nearest index, layers named by
    // the description's first field, else "Text" or "Line" and the colour
    // index (Index); or the file's colour kept as a true colour beside its
    // nearest index (by layer where it gives none), an outline coloured by a
    // style that colours only the area, layers named by the description's
    // first word, else "Text" or "Line" and the decimal colour number, a GPX
    // told by the file rather than by each feature (TrueColours).
    enum class Colours { Index, TrueColours };
    Colours colours = Colours::Index;
    // Drawn by the drawing's commands as one undo step: 2D polylines with
    // their widths, filled polygons solid hatches, a vertex that does not
    // convert left out, eastings' labels turned across the map (Commands);
    // or as entities: 3D polylines with line weights, filled polygons ANSI31
    // hatches with true colours, a point that does not convert refusing the
    // run, coordinate labels moved off their point (Entities).
    enum class Drawing { Commands, Entities };
    Drawing drawing = Drawing::Commands;
};

TImportRules brelkoImportRules();
TImportRules vostelImportRules();

// One feature ready to draw.
struct TLineD {
    QString Ten;    // the style key ("Point" / "Line" without a colour); GPX the name
    QString Layer;  // the layer it goes on
    QString Text;   // the label of a point
    double Net = 0; // line width from the file; line weight Net/10 mm
    std::vector<double> B, L, H;
    bool F = false;     // a filled ring
    bool BOut = false;  // a polygon's outer boundary
    bool Bin = false;   // a hole
    int polygon = -1;   // rings of one polygon share it
    int Color = 7;      // outline and text colour index (Colours::TrueColours: 0 when the file gives none)
    int CoLorF = -1;    // fill colour index; -1 (or 0) none
    int Rgb = -1;       // Colours::TrueColours: the file's outline colour 0xRRGGBB; -1 none
    int RgbF = -1;      // Colours::TrueColours: the fill colour 0xRRGGBB of a filled ring; -1 none
};

// "aabbggrr" as 0xRRGGBB with its alpha apart; 0xFFFFFF (alpha 255) for a
// text that is not 8 hexadecimal digits.
int KmlColorToRGB(const QString& text, int* alpha = nullptr);
// The nearest colour index (1-255) of a KML colour; 7 for a text that is not one.
int KmlColorToAci(const QString& text, int* alpha = nullptr);
// A receiver's display colour name as a colour index; 7 for any other name.
int GarminColorToAci(const QString& name);
// 0xRRGGBB of a KML "aabbggrr" colour: -1 for an empty or unreadable text,
// white for a text of another length than 8.
int kmlColourRgb(const QString& text);
// 0xRRGGBB of a Garmin display colour name; white for a name not known, -1
// for none.
int garminColourRgb(const QString& name);
// The first word of a description as a layer name ("Đường 2" -> "Đường").
QString firstWord(const QString& text);
// The line weight of the drawing nearest to `mm` (hundredths of mm); -3
// (default) for 0 or less.
int nearestLineweight(double mm);

// The features of a read, their points taken rather than copied. `gpxFile`
// tells a GPX read (Colours::TrueColours); a feature without points is left
// out there.
std::vector<TLineD> ListLineD(datum::exchange::TFeatureRead&& read, const TImportRules& rules, bool gpxFile = false);

// Latitude, longitude, height to the drawing's x (east), y (north) and
// height; false when the system gives no conversion.
using Wgs84ToDrawing = std::function<bool(double B, double L, double H, double& x, double& y, double& z)>;

struct TImportOptions {
    double textHeight = 2;       // 0 or no number: 2
    bool pointMarks = false;     // a point and a circle of 0.1 at each label
    bool gpxFile = false;        // Colours::TrueColours: labels of a GPX stand as a receiver's
    std::function<bool()> stopRequested;  // asked at every feature: true ends the drawing
    QString stopMessage;                  // the failure a stop raises
    std::function<void(int percent)> progress;
};

// Draws the features. A stop raises options.stopMessage; what was drawn
// stays (Drawing::Commands: as one undo step). Throws platform::Failure when
// a point does not convert (Drawing::Entities). Returns the number of
// entities added.
int DrawFeatures(platform::cad::CadDocument& doc, const std::vector<TLineD>& lines, const Wgs84ToDrawing& toDrawing,
                 const TImportRules& rules, const TImportOptions& options);
// The same, the features taken: each is let go as it is drawn, a long line's
// points as its vertices are placed, so the drawing never holds the read
// beside it. `lines` is left empty, whatever ends the drawing.
int DrawFeatures(platform::cad::CadDocument& doc, std::vector<TLineD>&& lines, const Wgs84ToDrawing& toDrawing,
                 const TImportRules& rules, const TImportOptions& options);

} // namespace datum::drawing_kml
