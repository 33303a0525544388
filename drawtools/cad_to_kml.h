#pragma once
// The drawing to Google Earth (KML, KMZ) and to GPS receivers (GPX): every
// entity of the drawing, or of its selection, in WGS-84. Lines and areas become
// line and polygon placemarks (GPX tracks) in their colours and widths, solid
// hatches polygons with their holes, pattern hatches the fill of the figure
// they lie in, texts and points labels (GPX waypoints), block inserts their
// block's figures and labels placed by the insert, survey blocks' attributes
// labels near the insert, and raster images ground overlays that travel in the
// KMZ.
//
// The block table holds every block's figures in block coordinates with its
// curves sampled once; inserts reuse it. In the lists below x is the north
// (drawing Y), y the east (drawing X), after the program's convention.

#include "drawtools/point_transform_wgs84.h"

#include "platform/cad/entity.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace platform {
class StopFlag;
}
namespace platform::cad {
class CadDocument;
}

namespace drawtools {

// The export's settings, as the drawing-to-KML form has them.
struct TCadToKmlSettings {
    enum Format { KMZ = 0, KML = 1, GPX = 2 };
    int format = KMZ;
    bool selectionOnly = false;   // the drawing's selection instead of every entity
    bool visibleOnly = true;      // "Chỉ tính chuyển các đối tượng xuất hiện trên màn hình"
    bool symbols = false;         // "Chèn ký hiệu": points exported, labels with icons
    QString symbolScale = QStringLiteral("0.7");
    bool hatchFill = true;        // "Tô Hatch"
    bool fillAll = false;         // "Tô màu tất cả đa giác"
    bool extrude = false;         // "Mở rộng các chiều xuống mặt đất"
    int altitudeMode = 0;         // the height box's item
    int lineAlpha = 255, fillAlpha = 127;  // opacities 0-255
    double widthMin = 1, widthMax = 10;    // line widths in pixels
    bool split = true;            // "Cắt file lớn, số dòng tối đa:"
    qint64 maxLines = 1000000;
    // Where a plain KML finds the two label icons ("<base>/text_0.png"); empty:
    // labels without icon. A KMZ carries the icons itself.
    QString symbolBase;
    QString makerUrl = QStringLiteral("http://www.garmin.com");  // the GPX metadata link
    QDateTime clock;              // the run's time; invalid: now
    const platform::StopFlag* stop = nullptr;
    std::function<void(int)> progress;   // percent, told every ~1000 entities
    std::function<void(const QString&)> status;  // what the run is doing
};

// --- the block table ---------------------------------------------------------

struct TPLineK {
    int Sty = 1;        // 1 line, 2 filled polygon
    int Fi = 0;         // fill flag
    int Close = 0;
    int Cl = 7;         // colour index 0-255
    QString Layer;
    QString Color, CoLorF;  // KML line colour; fill colour, empty unless filled
    double Net = 0;     // width as read: line weight, or polyline width
    double Xtr = 0, Ytr = 0, Xbl = 0, Ybl = 0;  // extents (with 1e-6 margin)
    std::vector<double> x, y, H;  // north, east, height
};

struct TPointK {
    int Cl = 7;
    QString Text;       // trimmed; empty for points
    QString Layer;
    QString Color;
    QString Symbol;     // "text_0.png" or "Point.png" (the icon's file name)
    double x = 0, y = 0, H = 0;
};

struct TBlockK {
    QString Block_Name;
    double Xb = 0, Yb = 0, Zb = 0;  // base point: north, east, height
    std::vector<TPLineK> Pl;
    std::vector<TPointK> Text;
    bool Ibl = false;   // an insert of the drawing used it
};

// The two label icons, as packed into a KMZ.
inline const QString kTextIcon = QStringLiteral("text_0.png");
inline const QString kPointIcon = QStringLiteral("Point.png");
QByteArray labelIconPng(const QString& name);

struct TBlockTable {
    std::vector<TBlockK> blocks;
    QHash<QString, int> byName;  // exact name
    const TBlockK* find(const QString& name) const;
};

// Every block definition of the drawing; layers "DEFPOINTS" (any case) and
// "DIM LONG", unnamed layers and (visibleOnly) hidden ones are left out.
TBlockTable ReadBlockDefinitions(const platform::cad::CadDocument& doc, const TCadToKmlSettings& settings);

// Sampling step (radians) of an arc of radius r: 3° from r 200 on, coarser below.
double ArcStepAngle(double r);
// A full circle from `start` (radians): n + 1 points with the last on the first.
void CircleToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double start, double r,
                    double z, double cx, double cy);
// An arc counter-clockwise from `start` over `sweep` (radians): both ends included.
void ArcToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H, double sweep, double start,
                 double r, double z, double cx, double cy);
// An ellipse of the drawing (its centre, major axis end, ratio and parameters),
// at most 150 steps; both ends included, a closed one ends on its start.
void EllipseToPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& H,
                     const platform::cad::Entity& ellipse);
// The centre, radius and start and end angles of a bulged segment; false for a
// straight one. The arc runs counter-clockwise from start to end.
bool BulgeArcCentre(double x1, double y1, double x2, double y2, double bulge, double& cx, double& cy, double& R,
                    double& start, double& end);
// A polyline's vertices with its bulged segments sampled, from each segment's
// first vertex to its second; a closed one ends on its first point (two
// bulged vertices make the circle they draw).
void BulgePolylineToPoints(const std::vector<platform::cad::Vertex>& v, bool closed, std::vector<double>& x,
                           std::vector<double>& y, std::vector<double>& H);
void GetBoundingBox(const std::vector<double>& x, const std::vector<double>& y, double& Xbl, double& Ybl,
                    double& Xtr, double& Ytr);

// --- texts and images ----------------------------------------------------------

// A drawing text as a label: "&" to "+", control characters and "<", ">" out,
// a multi-line text's format codes out, and TCVN3 byte strings to Unicode:
// those of a multi-line text whose font is a ".Vn" one, the others when
// `tcvn3Font` says their style's font is (a text with letters beyond U+00FF
// is Unicode already and stays).
QString CleanCadText(const QString& text, bool tcvn3Font = true);

// Pixel width and height from an image's first bytes; false when the bytes do
// not hold them. GetImageSize takes BMP and JPEG.
bool GetPngSize(QByteArrayView bytes, quint16& width, quint16& height);
bool GetGifSize(QByteArrayView bytes, quint16& width, quint16& height);
bool GetImageSize(QByteArrayView bytes, quint16& width, quint16& height);

// A block point (north x, east y, height) placed by an insert:
// insert + R(angle)·S·(p − base).
void BlockPointToDrawing(double x, double y, double h, double insX, double insY, double insZ, double baseX,
                         double baseY, double baseZ, double sx, double sy, double sz, double angle, double& X,
                         double& Y, double& Z);

// --- the run -------------------------------------------------------------------

// The file a drawing's export goes to: its path with the last extension
// replaced by ".kml", ".kmz" or ".gpx".
QString exportPath(const QString& drawingPath, int format);

struct TCadToKmlResult {
    QString path;       // the file written
    int placemarks = 0; // placemarks, overlays, tracks and waypoints written
    int images = 0;
    int droppedPolygons = 0;  // polygons of fewer than three corners, not written
};

// Writes the drawing (`drawingPath` names it and places the output) in the
// settings' format. The old file is replaced only when the whole run
// succeeds. Throws platform::Failure with the reason, platform::Abort when
// stopped.
TCadToKmlResult CadToKML(const platform::cad::CadDocument& doc, const QString& drawingPath, TKmlTransform& transform,
                         const TCadToKmlSettings& settings);

} // namespace drawtools
