#pragma once
// The view transform, kept apart from any widget so that zooms and clicks can
// be driven from tests. Screen pixels: x right, y down; drawing: y up.

#include "platform/cad/entity.h"

#include <vector>

namespace platform::cad {

class CadViewport {
public:
    int width = 800, height = 600;   // pixels
    double centerX = 0, centerY = 0; // drawing point at the middle of the view
    double scale = 1;                // pixels per drawing unit

    void toDrawing(double px, double py, double* x, double* y) const
    {
        *x = centerX + (px - width / 2.0) / scale;
        *y = centerY - (py - height / 2.0) / scale;
    }
    void toScreen(double x, double y, double* px, double* py) const
    {
        *px = width / 2.0 + (x - centerX) * scale;
        *py = height / 2.0 - (y - centerY) * scale;
    }
    double pixelSize() const { return 1.0 / scale; }
    Box visibleBox() const;
    // Fits `b` with a small margin; an empty box leaves the view alone.
    void zoomToBox(const Box& b, double margin = 0.05);
    // Zooms by `factor` (>1 in) keeping drawing point (x, y) under the same pixel.
    void zoomAbout(double factor, double x, double y);
    void panBy(double dx, double dy) { centerX -= dx; centerY -= dy; }

    struct State { double cx, cy, scale; };
    State state() const { return {centerX, centerY, scale}; }
    void setState(const State& s) { centerX = s.cx; centerY = s.cy; scale = s.scale; }
};

} // namespace platform::cad
