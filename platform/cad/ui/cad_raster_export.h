#pragma once
// A drawing written as an image (PNG, JPEG or TIFF) with the world file
// beside it (.pgw, .jgw, .tfw) that GIS programs place it by: six lines,
// the pixel's size along x, the two turns (0), the pixel's size along y
// (negative: rows go south), and the centre of the upper left pixel.

#include "platform/cad/document.h"

#include <QColor>
#include <QString>

namespace platform::cad {

struct WorldFile {
    double a = 1;     // x size of a pixel
    double d = 0;     // rotation terms
    double b = 0;
    double e = -1;    // y size of a pixel (negative)
    double c = 0;     // x of the centre of the upper left pixel
    double f = 0;     // y of the centre of the upper left pixel
};

struct RasterRequest {
    Box window;                       // the part of the drawing; its extents when invalid
    double pixelSize = 0.1;           // drawing units per pixel
    QColor background = Qt::white;    // Qt::transparent keeps PNG's alpha
};

struct RasterResult {
    int width = 0, height = 0;        // pixels
    Box window;                       // the window as written (whole pixels from its upper left corner)
    WorldFile world;
    QString worldPath;
};

// Drawing units of one pixel when printing at `dpi` on a sheet of scale
// 1:`scale` with the drawing in metres.
double pixelSizeFor(double dpi, double scale);
// The world file's name for an image: .png .pgw, .jpg/.jpeg .jgw, .tif/.tiff .tfw.
QString worldFilePath(const QString& imagePath);
// The image's size in pixels for a request; false with the reason when it
// is empty or too large to write.
bool rasterSize(const CadDocument& doc, const RasterRequest& request, int* width, int* height, QString* error = nullptr);

bool rasterizeDrawing(const CadDocument& doc, const RasterRequest& request, const QString& path,
                      RasterResult* result = nullptr, QString* error = nullptr);

bool writeWorldFile(const QString& path, const WorldFile& w, QString* error = nullptr);

} // namespace platform::cad
