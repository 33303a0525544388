#pragma once
// A paper page drawn and printed: the sheet, the windows of its viewports
// onto the model at their scales, and what is drawn on the sheet itself.

#include "platform/cad/document.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace platform::cad {

// Draws page `page` of `doc` on `p` with its sheet at `sheet` (painter units;
// the sheet's millimetres are scaled evenly to fit it, `sheet` is its top left
// and its width). `frames`: the viewports' outlines drawn (on screen).
void paintPage(QPainter& p, const CadDocument& doc, const PaperLayout& page, const QRectF& sheet, bool frames = true);

// The sheet of `page` fitted (aspect kept, centred) into `area`.
QRectF fitSheet(const PaperLayout& page, const QRectF& area);

// Prints page `index` of `doc` to a PDF of the page's own sheet size, so each
// viewport comes out at its scale (1 mm of paper is 1 mm of the PDF). False
// with the reason when there is no such page or the file cannot be written.
bool printPageToPdf(const CadDocument& doc, int index, const QString& path, QString* error = nullptr);

} // namespace platform::cad
