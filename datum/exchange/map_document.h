#pragma once
// A web map's objects as KML 2.2 and GPX 1.1 documents: every polygon,
// polyline and marker with its own style, laid out so that viewers, GPS
// receivers and the map's own reader (features.h) take them back.
//
// Positions are WGS-84 latitude B and longitude L in decimal degrees.
// Colours are program colours: 24-bit RGB with red in the low byte; alphas
// 0 (transparent) to 255 (opaque).
//
// KML: one style per object ("Polygon" i, "PLine" i, "Point" i, numbered from
// 1 per kind), then one folder of polygons, polylines and markers in that
// order. Rings are closed when written. GPX: markers as waypoints, then
// polygons and polylines as tracks with the receiver's display colour. Both
// are UTF-8 with a byte-order mark, every text escaped for XML.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace datum::exchange {

struct TMapVertex {
    double B = 0, L = 0;
};

struct TMapPolygon {
    std::vector<TMapVertex> path;  // the ring as drawn, closed or not
    quint32 border = 0, fill = 0;  // program colours
    int borderAlpha = 255, fillAlpha = 255;
    int width = 1;
    QString garminColor;  // GPX display colour name of the border ("Red", ...)
};

struct TMapPolyline {
    std::vector<TMapVertex> path;
    quint32 colour = 0;
    int alpha = 255;
    int width = 1;
    QString garminColor;
};

struct TMapMarker {
    QString name;
    double B = 0, L = 0;
    QString icon;  // the icon reference as the map keeps it; empty for the map's default marker
};

struct TMapDocument {
    std::vector<TMapPolygon> polygons;
    std::vector<TMapPolyline> polylines;
    std::vector<TMapMarker> markers;
    bool empty() const { return polygons.empty() && polylines.empty() && markers.empty(); }
};

// Called before each object is written with the objects done and the total;
// it may throw (a stop request) to end the write, and then no file is written.
using TMapProgress = std::function<void(int done, int total)>;

struct TMapKmlOptions {
    QString documentName;  // the document's name element: the file's name with its extension
    // The icon of the polygon styles (viewers show it at the polygon's label).
    QString pushpinUrl = QStringLiteral("https://maps.google.com/mapfiles/kml/pushpin/ylw-pushpin.png");
    TMapProgress progress;
};

struct TMapGpxOptions {
    // The first waypoint's time is one second after this (UTC; the current
    // time when not valid); each further waypoint one second later.
    QDateTime start;
    QString makerUrl = QStringLiteral("https://www.garmin.com");
    TMapProgress progress;
};

// "aabbggrr" of a program colour and an alpha (its low byte).
QString MapColorToKml(quint32 colour, int alpha);
// A real as KML coordinates carry it: general form, 15 significant digits.
QString MapKmlNumber(double degrees);
// A marker's name as receivers take it: an empty name becomes the next
// number of `unnamed` ("001", "002", ... "1000"); in a name of more than two
// characters "&" becomes "+"; a drawing text with a font code
// ("\fArial|b0;\lNHA") becomes its text ("NHA").
QString GpxWaypointName(const QString& title, int& unnamed);

QByteArray writeMapKml(const TMapDocument& document, const TMapKmlOptions& options);
QByteArray writeMapGpx(const TMapDocument& document, const TMapGpxOptions& options);

// The same to a file through a temporary file and a rename (an old file stays
// whole on failure). SaveMapKml names the document after the file when
// options.documentName is empty. Throw platform::Failure with the reason.
void SaveMapKml(const QString& fn, const TMapDocument& document, const TMapKmlOptions& options = {});
void SaveMapGpx(const QString& fn, const TMapDocument& document, const TMapGpxOptions& options = {});

} // namespace datum::exchange
