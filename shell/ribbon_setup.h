#pragma once

// The ribbon's forms, each set up in a file of its own: the generated code of
// a tab's form is large, and one file for all of them would compile for minutes.

class QAction;
class QMainWindow;
class QToolBar;
class QWidget;

namespace shell::ribbon {

// Each tab's form is set up on its page of the ribbon; the page owns what it makes.
void setupEditorTab(QWidget* page);
void setupDrawingTab(QWidget* page);
void setupPlaneNetTab(QWidget* page);
void setupLevelNetTab(QWidget* page);
void setupCoordinateTab(QWidget* page);
void setupTransformTab(QWidget* page);
void setupProfileTab(QWidget* page);
void setupGnssTab(QWidget* page);
void setupMapsTab(QWidget* page);
void setupWebTab(QWidget* page);

// The shared drop-down menus and the title bar, made on a hidden holder window.
// The items the main window places itself:
struct MenuItems {
    QToolBar* titleBar = nullptr;     // sTitleBar1
    QAction* titleBarEnd = nullptr;   // sTitleBar1Items20: the caption goes before it
    QAction* help = nullptr;
    QAction* newItem = nullptr;       // sTitleBar1Items1
    QAction* openItem = nullptr;      // sTitleBar1Items3
    QAction* saveItem = nullptr;      // sTitleBar1Items5
};
MenuItems setupMenus(QMainWindow* holder);

} // namespace shell::ribbon
