#pragma once
// The page of a report document: paper size, margins and the default tab
// stops in twips (1/1440
// inch), as RTF states them. Inside a QTextDocument lengths are layout units
// of 1/96 inch, the unit Qt's text layout and printing scale from; one such
// unit is 15 twips.

#include <QSizeF>

class QTextDocument;

namespace platform::rtf {

constexpr double kTwipsPerUnit = 15.0;

inline double twipsToUnits(double twips) { return twips / kTwipsPerUnit; }
inline int unitsToTwips(double units) { return int(units * kTwipsPerUnit + (units >= 0 ? 0.5 : -0.5)); }

struct PageSetup {
    // A4 portrait with the report editor's default margins.
    int paperWidth = 11906;
    int paperHeight = 16838;
    int marginLeft = 1701;
    int marginRight = 1134;
    int marginTop = 1134;
    int marginBottom = 1134;
    // Distance between the default tab stops, twips (RTF's own default).
    int defaultTab = 720;

    bool landscape() const { return paperWidth > paperHeight; }
    // Width of the text between the left and right margins, in twips.
    int textWidth() const { return paperWidth - marginLeft - marginRight; }
    bool operator==(const PageSetup&) const = default;
};

// Stores `setup` with the document and lays the document out on it: the root
// frame takes the margins and the page size becomes the paper, so that the
// document is paginated as it will print, headings kept with what follows
// (keepBlocksOnPages).
void applyPageSetup(QTextDocument* document, const PageSetup& setup);
// The page setup stored with the document (the default one when none was).
PageSetup pageSetupOf(const QTextDocument* document);
// The paper in layout units.
QSizeF paperSizeUnits(const PageSetup& setup);

} // namespace platform::rtf
