#pragma once
// Printing a drawing to PDF (the PDF printer counts as a printer here).

#include "platform/cad/document.h"

#include <QString>

namespace platform::cad {

// Writes `region` of the drawing (its extents when invalid) fitted on one A4
// or A3 page, landscape when the region is wider than high. False with the
// reason when the file cannot be written.
bool printDrawingToPdf(const CadDocument& doc, const Box& region, const QString& path, QString* error = nullptr,
                       bool a3 = false);

} // namespace platform::cad
