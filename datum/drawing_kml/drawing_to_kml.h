#pragma once
// The drawing to Google Earth (KML, KMZ) and to GPS receivers (GPX), one walk
// for both programs: every entity of the drawing (or of its selection) in
// WGS-84. Lines, curves and polylines become line placemarks (GPX tracks) in
// their colours and widths, areas polygons, hatches polygons with their holes
// or the fill of the figure they lie in, texts and points labels (GPX
// waypoints), block inserts their blocks' figures and labels, survey blocks'
// attributes labels and (GPX) one waypoint a point, raster images ground
// overlays that a KMZ carries.
//
// Where the two programs have always drawn a drawing differently, the
// difference is a rule of TKmlRules; each program fills the rules its files
// have had (brelkoRules(), vostelRules()), so a mend of the walk lands in
// both. Drawing points are x east, y north, z height; the host's conversion
// gives WGS-84 latitude and longitude in decimal degrees. The file is written
// beside the drawing and replaces an older one only when the whole run
// succeeds.

#include "datum/drawing_kml/drawing_shapes.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace platform::cad {
class CadDocument;
struct Entity;
}

namespace datum::drawing_kml {

// The rules in which the programs' files of a drawing differ.
struct TKmlRules {
    // References: one level through the block table, whose blocks give their
    // figures, texts and points (layers DEFPOINTS and DIM LONG left out) and
    // whose texts give no GPX waypoints (BlockTable); or opened up at any
    // depth, each entity with its effective layer and colour (Nested).
    enum class Walk { BlockTable, Nested };
    Walk walk = Walk::BlockTable;
    // Curves: arcs, circles, ellipses and bulges sampled by their radius
    // (ArcStepAngle), fitted polylines as drawn and hatch rings to 0.01
    // (ByRadius); or every curve in 48 parts a full turn, polylines by their
    // vertices (FortyEightParts).
    enum class Curves { ByRadius, FortyEightParts };
    Curves curves = Curves::ByRadius;
    // Colours: the colour index (by layer the layer's) in the drawing
    // palette, ByBlock black (Index); or the walk's effective colour with a
    // true colour taken first (TrueColours).
    enum class Colours { Index, TrueColours };
    Colours colours = Colours::Index;
    // Widths: a polyline's own width, else the line weight, as read (AsRead);
    // or line weights in millimetres (by layer the layer's), a polyline's
    // constant width (Lineweights). Both held in the run's limits.
    enum class Widths { AsRead, Lineweights };
    Widths widths = Widths::AsRead;
    // A point that does not convert (or lands off the globe) is left out
    // (false), or written at latitude and longitude 0 (true).
    bool failedPointsAtZero = false;
    // Heights: the conversion's (true) or the drawing's (false).
    bool heightsFromConversion = true;
    // Texts: cleaned as CleanCadText does ("&" to "+", "<" and ">" out; TCVN3
    // by the style's font), layer names as they stand (Cleaned); or decoded
    // by the style's font and the drawing's code page, layer names cleaned
    // for KML (AsDrawn).
    enum class Texts { Cleaned, AsDrawn };
    Texts texts = Texts::Cleaned;
    // A text aligned other than left stands at its alignment point.
    bool alignmentPoints = false;
    // KML moves coordinate labels ("X: ...", "Y: ...") 2 units off their line.
    bool shiftCoordinateLabels = false;
    // Insert attributes: placed by the survey block's rules, 2 units off the
    // insert, pairs ELT/ELP and STAMAN/STAPRE of named blocks joined
    // (SurveyOffsets); or each at its own place, any pair of tags joined
    // half way (Pairs).
    enum class Attributes { SurveyOffsets, Pairs };
    Attributes attributes = Attributes::SurveyOffsets;
    // Hatches: a solid one a polygon with its holes, a pattern one the fill of
    // the closed figure it lies in (FillFigures); or each a polygon (Polygons).
    enum class Hatches { FillFigures, Polygons };
    Hatches hatches = Hatches::FillFigures;
    // A closed figure: an area only with "Tô màu tất cả đa giác", filled by
    // the walk in its colour at the fill opacity (false); or always an area,
    // filled by the writer when every polygon is (true).
    bool closedFiguresAreAreas = false;
    // SOLID, TRACE and 3DFACE, leaders and multilines drawn.
    bool facesLeadersAndMultilines = false;
    // Points give labels without "Chèn ký hiệu" too.
    bool pointsWithoutSymbols = false;
    // Images: found where their path names them, sized from the file's pixels,
    // a plain KML referring to them where they lie (SizedFromFile); or found
    // beside the drawing, sized by the drawing, copied to "Images" beside a
    // plain KML (CopiedBeside).
    enum class Images { SizedFromFile, CopiedBeside };
    Images images = Images::SizedFromFile;
    // Label icons: packed into a KMZ or found beside a plain KML (Packed); or
    // the one icon address of the settings (Address).
    enum class Icons { Packed, Address };
    Icons icons = Icons::Packed;
    // Style ids of three digits, an icon element in every point style,
    // heights with 3 decimals, the style widths held by the walk alone.
    bool threeDigitStyles = false;
    // The KMZ's compression: the highest (false) or zlib's default (true).
    bool defaultCompression = false;
};

TKmlRules brelkoRules();
TKmlRules vostelRules();

// A drawing text (TEXT or MTEXT) as both programs label it: its format codes
// gone, its lines apart ("\P", "\N", "\X", "^J" and line breaks it holds;
// each trimmed, empty ones left out) and joined by `lineBreak`, its %% codes
// as their signs ("%%d" °, "%%p" ±, "%%c" Ø, "%%%" %, "%%u" and the like
// none), its letters decoded by the rule: cleaned as CleanCadText does,
// TCVN3 by the style's font (Texts::Cleaned), or decoded by the style's
// font and `codePage`, the font's case rule reaching the text as a whole
// (Texts::AsDrawn).
QString DrawingTextLabel(const platform::cad::CadDocument& doc, const platform::cad::Entity& e,
                         TKmlRules::Texts rule, const QString& codePage, QChar lineBreak);

struct TKmlOptions {
    enum Format { KMZ = 0, KML = 1, GPX = 2 };
    int format = KMZ;
    bool selectionOnly = false;   // the drawing's selection instead of every entity
    bool visibleOnly = true;      // entities of shown, thawed layers only
    bool symbols = false;         // "Chèn ký hiệu": points exported, labels with icons
    QString symbolScale = QStringLiteral("0.7");
    bool hatchFill = true;        // "Tô Hatch" (Hatches::FillFigures)
    bool fillAll = false;         // "Tô màu tất cả đa giác"
    bool extrude = false;         // "Mở rộng các chiều xuống mặt đất"
    int altitudeMode = 0;         // the height box's item
    int lineAlpha = 255, fillAlpha = 127;  // opacities 0-255
    double widthMin = 1, widthMax = 10;    // line widths in pixels
    qint64 maxLines = 0;          // body lines per part file; 0 writes one body
    // Icons::Packed: where a plain KML finds the two label icons
    // ("<base>/text_0.png"); empty: labels without icon.
    QString symbolBase;
    QString symbolUrl;            // Icons::Address: the point icon's address
    QString codePage;             // Texts::AsDrawn: the drawing's code page for legacy font texts
    QString makerUrl = QStringLiteral("http://www.garmin.com");  // the GPX metadata link
    QDateTime clock;              // the run's time; invalid: now
    TKmlRules rules;
};

// Drawing point (x east, y north, z) to WGS-84 (B, L degrees, H metres);
// false when it does not convert.
using DrawingToWgs84 = std::function<bool(double x, double y, double z, double& B, double& L, double& H)>;

struct TKmlHost {
    DrawingToWgs84 toWgs84;
    std::function<bool()> stopRequested;       // polled every few tens of ms: true ends the run (platform::Abort)
    std::function<void(int percent)> progress;
    std::function<void(const QString&)> status;  // what the run is doing
};

struct TKmlResult {
    QString path;       // the file written
    int placemarks = 0; // placemarks, overlays, tracks and waypoints written
    int images = 0;
    int droppedPolygons = 0;  // polygons of fewer than three corners, not written
};

// The file a drawing's export goes to: its path with the last extension
// replaced by ".kml", ".kmz" or ".gpx".
QString exportPath(const QString& drawingPath, int format);

// Writes the drawing (`drawingPath` names it and places the output) in the
// options' format. Throws platform::Failure with the reason (an unnamed
// drawing among them), platform::Abort when stopped; an older file is then
// left as it was.
TKmlResult DrawingToKml(const platform::cad::CadDocument& doc, const QString& drawingPath, const TKmlOptions& options,
                        const TKmlHost& host);

} // namespace datum::drawing_kml
