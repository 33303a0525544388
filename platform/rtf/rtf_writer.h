#pragma once
// Writing a QTextDocument as RTF, for saving edited reports. The output is
// 7-bit: every character outside ASCII is a \uN? escape (with "?" as the
// fallback of readers that do not know Unicode), so it reads the same in any
// code page. Written: fonts, colours, character and paragraph formatting,
// tables (column edges, borders, shading, vertical alignment, merged cells,
// header rows), pictures as PNG or JPEG, page size and margins.

#include "page_setup.h"

#include <QByteArray>

class QTextDocument;

namespace platform::rtf {

// The RTF text of `document` on the page stored with it (pageSetupOf).
QByteArray writeRtf(const QTextDocument& document);

// `text` escaped for RTF body text by the one RTF escape of the reports
// (platform/report/rtf_escape.h), with the compact spelling "\uN?".
QByteArray escapeRtfText(const QString& text);

} // namespace platform::rtf
