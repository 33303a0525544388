#pragma once
// The drawing to Google Earth (KML, KMZ) and to Garmin receivers (GPX), as
// the "CAD to KML" page writes it, by the walker both programs share
// (datum/drawing_kml) with this program's rules: block references opened up
// at any depth, each entity in its own colour (true colours kept) and width,
// solids, traces, 3D faces, leaders and multilines drawn, texts at their
// alignment points, attribute pairs joined, images copied beside the file.
//
// Drawing points are x east, y north, z height in metres of the page's plane
// system; the caller's conversion gives WGS-84 latitude and longitude in
// decimal degrees. The file is written beside the drawing and replaces an
// older one only when the whole run succeeds.

#include "datum/drawing_kml/drawing_to_kml.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace platform::cad {
class CadDocument;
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
    // How the walk draws the drawing: this program's rules.
    datum::drawing_kml::TKmlRules rules = datum::drawing_kml::vostelRules();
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

using TKmlRunResult = datum::drawing_kml::TKmlResult;

using datum::drawing_kml::aciToBgr;
using datum::drawing_kml::alphaOfPercent;
using datum::drawing_kml::coordinateLabel;
using datum::drawing_kml::joinAttributePair;
using datum::drawing_kml::KmlColor;
using datum::drawing_kml::rgbToBgr;
// The output file of a drawing: its path with the last extension replaced.
inline QString kmlOutputPath(const QString& drawingPath, int output)
{
    return datum::drawing_kml::exportPath(drawingPath, output);
}

// The options of the shared walk these give.
datum::drawing_kml::TKmlOptions kmlOptions(const TKmlRunOptions& options);

class TCADToKML {
public:
    TCADToKML(const platform::cad::CadDocument& doc, TKmlRunOptions options, TKmlRunHost host);

    // KML or KMZ (options.output). Throws platform::Failure with the reason,
    // platform::Abort when stopped; an older file is then left as it was.
    TKmlRunResult CadToKML(const QString& drawingPath);
    TKmlRunResult CadToGPX(const QString& drawingPath);
    // The one the options ask for.
    TKmlRunResult run(const QString& drawingPath);

private:
    TKmlRunResult write(const QString& drawingPath, int output);

    const platform::cad::CadDocument& doc_;
    TKmlRunOptions o_;
    TKmlRunHost host_;
};

} // namespace companion
