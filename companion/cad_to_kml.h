#pragma once
// The drawing to Google Earth (KML, KMZ) and to Garmin receivers (GPX), as
// the "CAD to KML" page writes it: every entity of the model space, block
// references opened up, each in its own colour and width. Lines, curves and
// polylines become line strings (GPX tracks), solids filled polygons,
// hatches polygons with their holes, points and texts labels (GPX
// waypoints), raster images ground overlays that a KMZ carries.
//
// Drawing points are x east, y north, z height in metres of the page's plane
// system; the caller's conversion gives WGS-84 latitude and longitude in
// decimal degrees. The file is written beside the drawing and replaces an
// older one only when the whole run succeeds.

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
struct Entity;
}

namespace companion {

// The page's options that a run reads.
struct TKmlRunOptions {
    enum Output { KMZ = 0, KML = 1, GPX = 2 };
    int output = KMZ;                  // sRadioGroup1
    double widthMin = 1, widthMax = 10;  // "Nét từ", "Đến" (pixels)
    int lineAlpha = 255, fillAlpha = 128;  // "Độ mờ" as bytes (alphaOfPercent)
    bool symbols = false;              // "Chèn ký hiệu"
    QString symbolUrl;                 // the point icon's address (a setting)
    bool visibleOnly = false;          // CheckBoxTC: entities of shown, thawed layers only
    int altitudeMode = 0;              // CBoxViewElevation's item
    bool fillAll = false;              // CBoxTomaudagiac
    bool extrude = false;              // CBoxMorongMatdat (checked and enabled)
    QString codePage;                  // the drawing's code page for legacy font texts
    QDateTime clock;                   // GPX: the run's time; invalid: now
    QString makerUrl = QStringLiteral("http://www.garmin.com");
};

// Drawing point (X north, Y east, H) to WGS-84 (B, L degrees); false when it
// does not convert (it is written at 0, 0 as the program always has).
using PlaneToWgs84 = std::function<bool(double X, double Y, double H, double& B, double& L)>;

struct TKmlRunHost {
    PlaneToWgs84 toWgs84;
    std::function<bool()> stopRequested;      // true ends the run (platform::Abort)
    std::function<void(int percent)> progress;
    std::function<void(const QString&)> status;
};

struct TKmlRunResult {
    QString path;        // the file written
    int placemarks = 0;  // placemarks, waypoints and tracks
    int images = 0;
    int droppedPolygons = 0;  // polygons of fewer than three corners, not written
};

// An opacity in percent as a byte, halves to even (50 % -> 128, 70 % -> 178).
int alphaOfPercent(double percent);
// The KML colour text of a colour value 0x00BBGGRR: alpha then the value in
// six lower-case hex digits ((0x808080, 70) -> "46808080").
QString KmlColor(quint32 color, int alpha);
// A drawing colour index as 0x00BBGGRR.
quint32 aciToBgr(int index);
// A true colour 0xRRGGBB as 0x00BBGGRR.
quint32 rgbToBgr(quint32 rgb);
// The output file of a drawing: its path with the last extension replaced.
QString kmlOutputPath(const QString& drawingPath, int output);
// A coordinate label ("X: 2345678.12"): longer than 5 characters, second
// character " ", ":" or "=", last a digit. Returns its first letter, else 0.
QChar coordinateLabel(const QString& text);
// Two attribute values that form one label ("ELT" 12 and "ELP" .35 -> "12.35");
// empty when `firstTag` and `secondTag` are no pair.
QString joinAttributePair(const QString& firstTag, const QString& first, const QString& secondTag,
                          const QString& second);

class TCADToKML {
public:
    TCADToKML(const platform::cad::CadDocument& doc, TKmlRunOptions options, TKmlRunHost host);
    ~TCADToKML();

    // KML or KMZ (options.output). Throws platform::Failure with the reason,
    // platform::Abort when stopped; an older file is then left as it was.
    TKmlRunResult CadToKML(const QString& drawingPath);
    TKmlRunResult CadToGPX(const QString& drawingPath);
    // The one the options ask for.
    TKmlRunResult run(const QString& drawingPath);

private:
    struct Impl;
    Impl* d_;
};

} // namespace companion
