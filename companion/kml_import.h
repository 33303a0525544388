#pragma once
// Google Earth KML and KMZ files and Garmin GPX files drawn into a drawing:
// named points become texts, tracks, routes and outlines lines and 3D
// polylines, filled polygons hatches with their holes, each on a layer named
// from the file and in the file's colours (the nearest colour index). Reading and drawing are two
// steps, so the user may set the page's plane system between them.
//
// Files are read by the exchange codec (a KMZ in memory, nothing extracted);
// latitude and longitude are WGS-84 decimal degrees, heights metres.
// Drawing points are x east, y north, z height of the page's plane system.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace companion {

// One read object: a placemark's coordinates, a waypoint, a route, a track.
struct TLineD {
    QString Ten;     // its name in the file (style key of a placemark)
    QString Layer;   // layer for the drawing
    QString Text;    // the text drawn at a single point
    double Net = 0;  // line width from the file; line weight Net/10 mm
    std::vector<double> B, L, H;
    bool F = false, BOut = false, Bin = false;  // a filled ring, outer or inner boundary
    int Polygon = -1;  // the rings of one polygon share it
    int Color = 0;   // outline and text colour index; 0 when the file gives none
    int ColorF = 0;  // fill colour index of a filled ring; 0 none
    int Rgb = -1;    // the file's outline colour 0xRRGGBB; -1 none
    int RgbF = -1;   // the file's fill colour 0xRRGGBB of a filled ring; -1 none
};

// 0xRRGGBB of a KML "aabbggrr" colour: -1 for an empty or unreadable text,
// white for a text of another length than 8.
int kmlColourRgb(const QString& text);
// 0xRRGGBB of a Garmin display colour name; white for a name not known, -1
// for none.
int garminColourRgb(const QString& name);

struct TReadObjects {
    std::vector<TLineD> objects;
    bool gpx = false;      // GPXImportFlag
    QString file;
    QStringList problems;  // items the reader passed over
};

// The first word of a description as a layer name ("Đường 2" -> "Đường").
QString firstWord(const QString& text);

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

// The line weight of the drawing nearest to `mm` (hundredths of mm); -3
// (default) for 0 or less.
int nearestLineweight(double mm);

// Draws every read object into `doc`'s model space. Returns the number of
// entities added. Throws platform::Failure when the system gives no
// conversion, "Dừng vẽ giữa chừng" when stopped (what was drawn stays).
int DrawCAD(platform::cad::CadDocument& doc, const TReadObjects& read, const Wgs84ToPlane& toPlane,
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
