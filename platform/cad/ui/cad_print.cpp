/*
 * Prints a region of the model, or its whole extent when the region is not valid, onto one A4 or
 * A3 PDF page. The region is zoomed to the page, so the result has no fixed scale, unlike a paper
 * page printed through its viewports.
 */
#include "cad_print.h"

#include "platform/cad/ui/cad_renderer.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace platform::cad {

bool printDrawingToPdf(const CadDocument& doc, const Box& regionIn, const QString& path, QString* error, bool a3)
{
    CadRenderer::useDrawnTextMetrics();
    Box region = regionIn.valid() ? regionIn : doc.GetExtentRect();
    if (!region.valid()) {
        if (error) *error = QStringLiteral("Bản vẽ trống: không có gì để in.");
        return false;
    }
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(a3 ? QPageSize::A3 : QPageSize::A4));
    // The longer side picks the orientation; a square region gets portrait.
    const bool wide = region.maxX - region.minX > region.maxY - region.minY;
    pdf.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    pdf.setCreator(QStringLiteral("Brelko"));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error) *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(QFileInfo(path).fileName());
        return false;
    }
    CadViewport view;
    // Measured in dots at 300 per inch inside the 10 mm margins, so the view must be sized after
    // begin().
    const QRect page = p.viewport();
    view.width = page.width();
    view.height = page.height();
    view.zoomToBox(region, 0.01);
    RenderOptions opt;
    opt.printing = true;
    opt.background = Qt::white;
    opt.minTextPixels = 1;
    CadRenderer::paint(p, doc, view, opt);
    p.end();
    if (!QFileInfo(path).exists() || QFileInfo(path).size() == 0) {
        if (error) *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

} // namespace platform::cad
