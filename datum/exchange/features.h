#pragma once
// Styled features of KML, KMZ and GPX files, for drawing them: every
// placemark's points, lines and polygon rings with the colours, widths and
// fills of its own style or of the style it refers to, and GPX waypoints,
// routes and tracks with the receiver's display colour.
//
// The same bounded XML reading as the point readers (exchange.h): the layout
// of the file does not matter, styles may stand anywhere in the document, and
// a KMZ is read in memory. Colours stay as the file gives them (KML
// "aabbggrr" texts, GPX colour names); the drawing side maps them.

#include "datum/exchange/exchange.h"

namespace datum::exchange {

// A Style (or a StyleMap, resolved to its normal style) of the document.
struct TFeatureStyle {
    QString id;
    QString lineColor;       // LineStyle (or LabelStyle) colour, "aabbggrr"; empty when none
    QString width;           // LineStyle width as written; empty when none
    QString fillColor;       // PolyStyle colour; empty when none
    bool fill = false;       // the PolyStyle fills: a colour whose alpha is not 0, and fill not 0
    bool noFill = false;     // the PolyStyle says not to fill (fill 0, or alpha 0)
    QString highlightLineColor;  // a StyleMap's highlight style's line colour
    // The style as written, border and fill apart (the web map keeps them so):
    QString border;          // LineStyle colour, else LabelStyle colour; empty when none
    QString icon;            // IconStyle's Icon href; empty when none
    QString highlightBorder; // a StyleMap's highlight style's border colour
};

enum class TFeatureKind { Point, Line, Ring };

struct TFeature {
    TFeatureKind kind = TFeatureKind::Point;
    QString name;            // KML placemark name; GPX waypoint, route or track name
    QString description;
    QString styleKey;        // KML styleUrl without "#"
    QString gpxLayer;        // GPX: "Text" (waypoint), "Route", "Track"
    QString lineColor;       // the colour that applies: inline, else the style's ("aabbggrr")
    QString fillColor;
    bool fill = false;       // a ring that is filled
    bool styled = false;     // a colour came from the file (inline or style)
    double width = 0;
    QString garminColor;     // GPX DisplayColor
    bool outer = false, inner = false;  // a polygon's outer boundary or a hole
    int polygon = -1;        // rings of one Polygon share its number
    // The style that applies as written (inline, else the referred one):
    // border and fill colours apart, the hover colour of a style map, the
    // icon and the width text. `found` when a style applied at all.
    struct Look {
        bool found = false;
        QString border, fill, highlight, icon, width;
    } look;
    std::vector<double> B, L, H;  // degrees, degrees, metres
};

struct TFeatureRead {
    std::vector<TFeatureStyle> styles;
    std::vector<TFeature> features;  // file order; a polygon's outer ring before its holes
    QStringList problems;
    QStringList links;               // KML: the NetworkLink addresses, as written, in file order
};

TFeatureRead readKmlFeatures(QByteArrayView bytes, const QString& fileName = {}, const TReadLimits& limits = {});
TFeatureRead readGpxFeatures(QByteArrayView bytes, const QString& fileName = {}, const TReadLimits& limits = {});
// A file by its extension: ".gpx" GPX, ".kmz" the KML inside the package (a
// ".kmz" that is no package is read as KML), anything else KML. Throws
// platform::Failure with the reason when the file cannot be read.
//
// A KMZ's network links are followed to the KML members of the same package
// they name ("layers/roads.kml", relative to the linking member), at most
// kMaxLinkDepth links deep, each member once; a link to a network address, to
// a file outside the package or to a member it does not hold is not followed
// and is named in `problems`, as are the links of a plain KML.
TFeatureRead LoadFeatures(const QString& path, const TReadLimits& limits = {});
// The features of a KMZ package, from "doc.kml" or else `bareName` + ".kml",
// links followed as LoadFeatures follows them. `label` names the package in
// messages. Throws platform::Failure when neither member exists.
TFeatureRead readKmzFeatures(const platform::ArchiveReader& archive, const QString& bareName, const QString& label,
                             const TReadLimits& limits = {});
// A GPX file whatever its name.
TFeatureRead LoadGpxFeatures(const QString& path, const TReadLimits& limits = {});

} // namespace datum::exchange
