/*
 * Keeps the frame pointers by page and links other code to the main window's page control through
 * two callbacks, one that reads the current page and one that changes it. Until these are
 * installed, reading gives -1 and selecting does nothing.
 */
#include "page_frames.h"

TFrameFile* FrameFile = nullptr;
TFrameEditors* EditorFrameMain = nullptr;
TFrameDrawing* DrawingFrameMain = nullptr;
TWorkFrame* FrameAPNET = nullptr;
TWorkFrame* FrameADNET = nullptr;
TWorkFrame* FrameCoordinate = nullptr;
TWorkFrame* FFrameChangeCoordinate = nullptr;
TWorkFrame* FrameProfileSection = nullptr;
TWorkFrame* FrameGPS = nullptr;
TWorkFrame* FGmaps = nullptr;
TWorkFrame* FrameWebBrows = nullptr;

TWorkFrame* workFrameOfPage(int page)
{
    // Pages 0 to 2 give null: their pointers are declared with types of their own, not as
    // TWorkFrame.
    switch (page) {
    case 3: return FrameAPNET;
    case 4: return FrameADNET;
    case 5: return FrameCoordinate;
    case 6: return FFrameChangeCoordinate;
    case 7: return FrameProfileSection;
    case 8: return FrameGPS;
    case 9: return FGmaps;
    case 10: return FrameWebBrows;
    default: return nullptr;
    }
}

QString workFrameName(int page)
{
    static const char* names[] = {"FrameFile", "EditorFrameMain", "DrawingFrameMain", "FrameAPNET", "FrameADNET",
                                  "FrameCoordinate", "FFrameChangeCoordinate", "FrameProfileSection", "FrameGPS",
                                  "FGmaps", "FrameWebBrows"};
    // The table includes pages 0 to 2, so a page can have a name here and still no work frame.
    return page >= 0 && page < 11 ? QString::fromLatin1(names[page]) : QString();
}

namespace shell {
namespace {
std::function<int()> pageSource;
std::function<void(int)> pageSelector;
// A plain pointer does not follow the widget's life, so it must be reset when the widget goes.
QWidget* area = nullptr;
} // namespace

void setCurrentPageSource(std::function<int()> source) { pageSource = std::move(source); }

int currentPage() { return pageSource ? pageSource() : -1; }

void setPageSelector(std::function<void(int)> selector) { pageSelector = std::move(selector); }

void selectPage(int page)
{
    if (pageSelector)
        pageSelector(page);
}

void setFrameArea(QWidget* a) { area = a; }

QWidget* frameArea() { return area; }

} // namespace shell
