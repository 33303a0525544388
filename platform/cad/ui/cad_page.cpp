/*
 * Draws a paper page through a painter, on screen or into a PDF, with the same routine. The caller
 * supplies the sheet's rectangle: fitSheet() computes one that fits a given area, while
 * printPageToPdf() derives it from the paper size and the print resolution. paintPage() turns that
 * rectangle into a scale per millimetre, paints the model through each usable viewport, then
 * paints the page's own entities over them.
 */
#include "platform/cad/ui/cad_page.h"

#include "platform/cad/ui/cad_renderer.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace platform::cad {

QRectF fitSheet(const PaperLayout& page, const QRectF& area)
{
    if (!(page.paperWidth > 0) || !(page.paperHeight > 0) || area.isEmpty())
        return {};
    // The tighter side decides: a 420 x 297 sheet in an 840 x 400 area has ratios 2 and 1.347, so
    // it becomes about 566 x 400, centred.
    const double k = std::min(area.width() / page.paperWidth, area.height() / page.paperHeight);
    const QSizeF size(page.paperWidth * k, page.paperHeight * k);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void paintPage(QPainter& p, const CadDocument& doc, const PaperLayout& page, const QRectF& sheet, bool frames)
{
    if (sheet.isEmpty() || !(page.paperWidth > 0) || !(page.paperHeight > 0))
        return;
    // The width alone sets the scale, so the rectangle must have the paper's proportions.
    const double perMm = sheet.width() / page.paperWidth;   // painter units per mm of paper
    RenderOptions opt;
    opt.printing = true;
    opt.background = Qt::white;
    opt.minTextPixels = 1;
    p.save();
    p.fillRect(sheet, Qt::white);
    p.setClipRect(sheet, Qt::IntersectClip);
    // each window onto the model, clipped to its outline
    for (const PaperViewport& v : page.viewports) {
        if (!v.on || v.id == 1 || !(v.width > 0) || !(v.height > 0) || !(v.viewHeight > 0))
            continue;
        // Paper heights count up from the bottom edge, painter units down from the top. On a sheet
        // 297 mm high, a window 200 mm high centred at 150 starts 297 - 150 - 100 = 47 mm below
        // the top.
        const QRectF r(sheet.left() + (v.centerX - v.width / 2) * perMm,
                       sheet.top() + (page.paperHeight - v.centerY - v.height / 2) * perMm, v.width * perMm,
                       v.height * perMm);
        CadViewport view;
        // Rounding up covers the whole window: 100.4 units become 101, and the clip cuts the 0.3
        // left over on each side.
        view.width = std::max(1, int(std::ceil(r.width())));
        view.height = std::max(1, int(std::ceil(r.height())));
        view.centerX = v.viewX;
        view.centerY = v.viewY;
        view.scale = r.height() / v.viewHeight;
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        // the view's pixel grid is whole; its middle stays on the window's middle
        p.translate(r.center() - QPointF(view.width / 2.0, view.height / 2.0));
        CadRenderer::paint(p, doc, view, opt);
        p.restore();
        if (frames) {
            QPen pen(QColor(90, 90, 90), 0, Qt::DashLine);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }
    // what stands on the sheet itself, in its millimetres
    CadViewport paper;
    paper.width = std::max(1, int(std::ceil(sheet.width())));
    paper.height = std::max(1, int(std::ceil(sheet.height())));
    paper.scale = perMm;
    paper.centerX = page.paperWidth / 2;
    paper.centerY = page.paperHeight / 2;
    p.translate(sheet.center() - QPointF(paper.width / 2.0, paper.height / 2.0));
    CadRenderer::paintEntities(p, doc, page.entities, paper, opt);
    p.restore();
}

bool printPageToPdf(const CadDocument& doc, int index, const QString& path, QString* error)
{
    const PaperLayout* page = doc.page(index);
    if (!page) {
        if (error) *error = QStringLiteral("Bản vẽ không có trang in này.");
        return false;
    }
    CadRenderer::useDrawnTextMetrics();
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QSizeF(page->paperWidth, page->paperHeight), QPageSize::Millimeter, page->name,
                              QPageSize::ExactMatch));
    // The page size already has its width first, so a 420 x 297 sheet lies wide as it is;
    // Landscape would swap the sides.
    pdf.setPageOrientation(QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    pdf.setCreator(QStringLiteral("Brelko"));
    pdf.setTitle(page->name);
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error) *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(QFileInfo(path).fileName());
        return false;
    }
    // Must use the same 300 dots per inch as setResolution(): about 11.81 dots per mm, so 420 mm
    // span about 4961 dots.
    const double perMm = 300 / 25.4;
    paintPage(p, doc, *page, QRectF(0, 0, page->paperWidth * perMm, page->paperHeight * perMm), false);
    p.end();
    // A successful begin() does not prove that the output was written, so a missing or empty file
    // counts as a failure too.
    if (!QFileInfo(path).exists() || QFileInfo(path).size() == 0) {
        if (error) *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

} // namespace platform::cad
