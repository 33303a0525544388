#pragma once
// The drawing to Google Earth (KML, KMZ) and to GPS receivers (GPX), as the
// drawing page's form asks for it: every entity of the drawing, or of its
// selection, in WGS-84, written by the walker both programs share
// (datum/drawing_kml) with this program's rules: block inserts through the
// block table, pattern hatches filling the figure they lie in, survey
// blocks' attributes placed off the insert, big files split, label icons
// packed into the KMZ.

#include "datum/drawing_kml/drawing_to_kml.h"
#include "drawtools/point_transform_wgs84.h"

#include <QDateTime>
#include <QString>

#include <functional>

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
    std::function<void(int)> progress;   // percent
    std::function<void(const QString&)> status;  // what the run is doing
    // How the walk draws the drawing: this program's rules.
    datum::drawing_kml::TKmlRules rules = datum::drawing_kml::brelkoRules();
};

using datum::drawing_kml::TBlockK;
using datum::drawing_kml::TBlockTable;
using datum::drawing_kml::TPLineK;
using datum::drawing_kml::TPointK;
using datum::drawing_kml::kPointIcon;
using datum::drawing_kml::kTextIcon;
using datum::drawing_kml::labelIconPng;
using datum::drawing_kml::ArcStepAngle;
using datum::drawing_kml::ArcToPoints;
using datum::drawing_kml::BlockPointToDrawing;
using datum::drawing_kml::BulgeArcCentre;
using datum::drawing_kml::BulgePolylineToPoints;
using datum::drawing_kml::CircleToPoints;
using datum::drawing_kml::CleanCadText;
using datum::drawing_kml::EllipseToPoints;
using datum::drawing_kml::GetBoundingBox;
using datum::drawing_kml::GetGifSize;
using datum::drawing_kml::GetImageSize;
using datum::drawing_kml::GetPngSize;
using datum::drawing_kml::exportPath;

// Every block definition of the drawing as the export's walk reads it.
TBlockTable ReadBlockDefinitions(const platform::cad::CadDocument& doc, const TCadToKmlSettings& settings);

// The options of the shared walk these settings give.
datum::drawing_kml::TKmlOptions kmlOptions(const TCadToKmlSettings& settings);

using TCadToKmlResult = datum::drawing_kml::TKmlResult;

// Writes the drawing (`drawingPath` names it and places the output) in the
// settings' format. The old file is replaced only when the whole run
// succeeds. Throws platform::Failure with the reason, platform::Abort when
// stopped.
TCadToKmlResult CadToKML(const platform::cad::CadDocument& doc, const QString& drawingPath, TKmlTransform& transform,
                         const TCadToKmlSettings& settings);

} // namespace drawtools
