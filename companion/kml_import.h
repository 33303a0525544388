#pragma once
// Google Earth KML and KMZ files and Garmin GPX files drawn into a drawing by
// the importer both programs share (datum/drawing_kml) with this program's rules:
// named points become texts, tracks, routes and outlines lines and 3D
// polylines, filled polygons hatches with their holes, each on a layer named
// from the file and in the file's colours (the nearest colour index). Reading and drawing are two
// steps, so the user may set the page's plane system between them.
//
// Files are read by the exchange codec (a KMZ in memory, nothing extracted);
// latitude and longitude are WGS-84 decimal degrees, heights metres.
// Drawing points are x east, y north, z height of the page's plane system.

#include "datum/drawing_kml/kml_to_drawing.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace companion {

// One read object: a placemark's coordinates, a waypoint, a route, a track.
using datum::drawing_kml::TLineD;

using datum::drawing_kml::garminColourRgb;
using datum::drawing_kml::kmlColourRgb;
using datum::drawing_kml::firstWord;
using datum::drawing_kml::nearestLineweight;

struct TReadObjects {
    std::vector<TLineD> objects;
    bool gpx = false;      // GPXImportFlag
    QString file;
    QStringList problems;  // items the reader passed over
};

// Read a ".kml", ".kmz" or ".gpx" (any letter case). Throws platform::Failure
// with the reason when the file cannot be read.
TReadObjects LoadfileKML(const QString& path);
TReadObjects LoadfileGPX(const QString& path);
TReadObjects LoadImportFile(const QString& path);

using Wgs84ToPlane = std::function<bool(double B, double L, double H, double& X, double& Y, double& H1)>;

struct TDrawOptions {
    double textHeight = 2;       // ECochu; 0 gives 2
    bool markPoints = false;     // CBoxCD "Chèn điểm vị trí text": a point and a circle of 0.1
    std::function<bool()> stopRequested;   // true ends the drawing ("Dừng vẽ giữa chừng")
    std::function<void(int percent)> progress;
};

// Draws every read object into `doc`'s model space. Returns the number of
// entities added. Throws platform::Failure when the system gives no
// conversion, "Dừng vẽ giữa chừng" when stopped (what was drawn stays).
int DrawCAD(platform::cad::CadDocument& doc, const TReadObjects& read, const Wgs84ToPlane& toPlane,
            const TDrawOptions& options);
// The same, the objects taken and let go as they are drawn (a long line's
// points as its vertices are placed): `read` is left without objects.
int DrawCAD(platform::cad::CadDocument& doc, TReadObjects&& read, const Wgs84ToPlane& toPlane,
            const TDrawOptions& options);

// ---- latitudes and longitudes of common points from Google Earth ----------------

// A named placemark of a KML or KMZ: its name and its (last) point.
struct TKmlNamedPoint {
    QString name;
    double B = 0, L = 0;  // degrees
};
// Every placemark with a name, in file order. Throws platform::Failure when
// the file cannot be read.
std::vector<TKmlNamedPoint> LoadKmlNamedPoints(const QString& path);

// A data row of the common-point table as the import sees it.
struct TCommonRowKey {
    QString name1;            // system-1 name
    bool filled = false;      // name, X and Y of system 1 are all given
};
// Where each row's latitude and longitude come from: for a filled row the
// first entry of its name (upper case compared), else the first entry whose
// name no row above holds yet (that row takes the name too); -1 none. Rows
// beyond `rows` are added while entries are left, so none is dropped.
struct TKmlRowFill {
    int entry = -1;
    bool takesName = false;
};
std::vector<TKmlRowFill> AssignKmlPoints(const std::vector<TCommonRowKey>& rows,
                                         const std::vector<TKmlNamedPoint>& entries);

} // namespace companion
