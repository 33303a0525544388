#pragma once
// Draws a drawing document into a QImage or onto any QPainter (screen, PDF).
// Level of detail: entities smaller than about a pixel become one pixel,
// texts too small to read become their base line, so that 10^6 entities
// redraw fast enough to pan.

#include "platform/cad/document.h"
#include "platform/cad/viewport.h"

#include <QColor>
#include <QFont>
#include <QImage>

class QPainter;

namespace platform::cad {

struct RenderOptions {
    QColor background = Qt::black;
    bool printing = false;            // colour 7 and white draw black on paper
    bool showLineweights = false;
    double minTextPixels = 3;         // texts lower than this are drawn as a line
};

struct RenderStats {
    int drawn = 0;      // entities drawn in full
    int dots = 0;       // entities drawn as a pixel
    int skipped = 0;    // entities off the view or on layers that are off
};

class CadRenderer {
public:
    // Fills `image` (the viewport's size) with the view of `doc`.
    static RenderStats render(QImage& image, const CadDocument& doc, const CadViewport& view,
                              const RenderOptions& options = {});
    // Draws on a painter already set up for the viewport's pixel space.
    static RenderStats paint(QPainter& p, const CadDocument& doc, const CadViewport& view,
                             const RenderOptions& options = {}, std::vector<std::pair<QPoint, QRgb>>* dots = nullptr);
    // Draws block-local entities (a page's) through `view`, with the layers of `doc`.
    static void paintEntities(QPainter& p, const CadDocument& doc, const std::vector<Entity>& entities,
                              const CadViewport& view, const RenderOptions& options = {});
    static QColor colorOf(int aci, const RenderOptions& options);
    // A true colour 0xRRGGBB as drawn on the view's ground.
    static QColor colorOfRgb(std::uint32_t rgb, const RenderOptions& options);
    // The font a text of `heightPx` pixels is drawn in.
    static QFont textFont(double heightPx);
    // Texts' boxes follow this font's glyphs from then on (setTextMeasure).
    static void useDrawnTextMetrics();
};

} // namespace platform::cad
