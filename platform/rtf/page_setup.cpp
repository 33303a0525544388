/*
 * Keeps a document's page in two forms: the exact twips as dynamic properties, and the same
 * lengths in layout units on the root frame, the page size and the tab option. applyPageSetup
 * writes both and then has the page breaks worked out again. pageSetupOf reads the properties
 * alone, so the values come back without rounding through layout units.
 */
#include "page_setup.h"

#include "paged_output.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <QVariant>

namespace platform::rtf {

namespace {
constexpr const char* kPaperWidth = "rtfPaperWidth";
constexpr const char* kPaperHeight = "rtfPaperHeight";
constexpr const char* kMarginLeft = "rtfMarginLeft";
constexpr const char* kMarginRight = "rtfMarginRight";
constexpr const char* kMarginTop = "rtfMarginTop";
constexpr const char* kMarginBottom = "rtfMarginBottom";
constexpr const char* kDefaultTab = "rtfDefaultTab";
} // namespace

QSizeF paperSizeUnits(const PageSetup& setup)
{
    // A4, 11906 by 16838 twips, gives about 793.7 by 1122.5 units.
    return {twipsToUnits(setup.paperWidth), twipsToUnits(setup.paperHeight)};
}

void applyPageSetup(QTextDocument* document, const PageSetup& setup)
{
    document->setProperty(kPaperWidth, setup.paperWidth);
    document->setProperty(kPaperHeight, setup.paperHeight);
    document->setProperty(kMarginLeft, setup.marginLeft);
    document->setProperty(kMarginRight, setup.marginRight);
    document->setProperty(kMarginTop, setup.marginTop);
    document->setProperty(kMarginBottom, setup.marginBottom);
    document->setProperty(kDefaultTab, setup.defaultTab);

    // Tabs without a stop of their own go to the next multiple of the
    // default distance, as in every RTF reader; Qt's own default is wider.
    QTextOption option = document->defaultTextOption();
    // The default 720 twips become 48 units, half an inch.
    option.setTabStopDistance(twipsToUnits(setup.defaultTab));
    document->setDefaultTextOption(option);

    // Has to come before the frame format is read: setDocumentMargin sets all four margins of the
    // root frame and would overwrite the ones set below.
    document->setDocumentMargin(0);
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setLeftMargin(twipsToUnits(setup.marginLeft));
    root.setRightMargin(twipsToUnits(setup.marginRight));
    root.setTopMargin(twipsToUnits(setup.marginTop));
    root.setBottomMargin(twipsToUnits(setup.marginBottom));
    root.setPadding(0);
    root.setBorder(0);
    document->rootFrame()->setFrameFormat(root);
    // A positive page height makes Qt paginate, and keepBlocksOnPages does nothing without one, so
    // this precedes it.
    document->setPageSize(paperSizeUnits(setup));
    // new margins or paper move the page breaks: headings go with what follows again
    keepBlocksOnPages(document, true);
}

PageSetup pageSetupOf(const QTextDocument* document)
{
    PageSetup setup;
    auto read = [document](const char* name, int fallback) {
        const QVariant v = document->property(name);
        // Each field falls back to its own default when its property was never set.
        return v.isValid() ? v.toInt() : fallback;
    };
    setup.paperWidth = read(kPaperWidth, setup.paperWidth);
    setup.paperHeight = read(kPaperHeight, setup.paperHeight);
    setup.marginLeft = read(kMarginLeft, setup.marginLeft);
    setup.marginRight = read(kMarginRight, setup.marginRight);
    setup.marginTop = read(kMarginTop, setup.marginTop);
    setup.marginBottom = read(kMarginBottom, setup.marginBottom);
    setup.defaultTab = read(kDefaultTab, setup.defaultTab);
    return setup;
}

} // namespace platform::rtf
