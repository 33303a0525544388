#pragma once
// The drawing frame of the drawing page and of every drawing tab: one drawing
// shown in the drawing engine's view, with three tool bars (formats and
// dimensions along the top, drawing and editing on the left, snaps, views and
// measures on the right), the command window along the bottom and, over it,
// the prompt of the running tool and the value box.
//
// Coordinates: the drawing's x is the easting and its y the northing; a
// surveying point (X north, Y east) is drawn at (Y, X).
//
// The frame is the host of the drawing tools (drawing/tool_protocol.h): its
// command events reach the tool whose command runs in it.
//
// Changes: the drawing counts as changed while it holds edits not saved.
// Figures that program code draws into it and then hands over with
// VecadUpdate do not count, unless the user had changed the drawing before.

#include "drawing/tool_protocol.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QToolBar;
class QToolButton;
class TFCmdView;
class TNhapDC;

namespace platform::cad {
class CadCommandWindow;
class CadController;
class CadDocument;
class CadPropertyBoxes;
class CadView;
class RecentFiles;
enum class DxfVersion;
} // namespace platform::cad

// A file dialog as the frame asks for it; tests answer it.
struct DrawingFileRequest {
    QString title;
    QString filter;        // "caption|pattern|caption|pattern"
    int filterIndex = 1;   // 1-based
    QString fileName;
};
struct DrawingFileChoice {
    QString path;          // empty: cancelled
    int filterIndex = 1;
};

class TFrameDrawing : public QFrame, public drawing::ToolHost {
    Q_OBJECT
public:
    explicit TFrameDrawing(QWidget* parent = nullptr);
    ~TFrameDrawing() override;

    // The drawing's file; a bare "Drawing.dwg" for a new drawing never saved.
    QString FileNameDWG = QStringLiteral("Drawing.dwg");
    // The name the drawing had before its first datum transform since it was
    // opened or made; empty until then. Every transform names the drawing
    // after it, so the suffixes of two transforms never pile up.
    QString TransformSourceName;

    // A new, empty drawing in this frame.
    void MakeNewDrawing();
    // The open dialog, then OpenFile.
    void OpenCAD1();
    // Opens a DXF drawing (a DWG gets the engine's plain message). False,
    // with the reason shown to the user, when it cannot be read; the drawing
    // shown before stays, and so does its name.
    bool OpenFile(const QString& fName);
    // After a successful open: the recent list, not read-only.
    void AfterOpen(const QString& FileName1);
    // Writes the drawing to `path` (a ".dwg" name is written as ".dxf", and
    // the user is told). False, with the reason shown, when it fails; the
    // drawing then still counts as changed.
    // `version`: the DXF version to write; none keeps the drawing's own.
    bool SaveTo(const QString& path, std::optional<platform::cad::DxfVersion> version = std::nullopt);
    // The save-as dialog and the save; false when cancelled or failed.
    bool SaveASVeCAD1();
    // The file a save-as writes for the name chosen under save filter
    // `filterIndex` (1-3 DXF R2007, R2000, R12; 4 DWG): the chosen name's own
    // extension gives way to the filter's; a "." in a folder name is left alone.
    static QString SaveAsTarget(const QString& chosen, int filterIndex);
    // The save filter that offers a drawing's own DXF version, and the version
    // a save filter writes (none for DWG: the drawing's own, as DXF).
    static int SaveFilterIndex(platform::cad::DxfVersion v);
    static std::optional<platform::cad::DxfVersion> SaveFilterVersion(int filterIndex);
    // Asks to save unsaved changes: Yes saves (asking for a name when the
    // drawing was never saved), No goes on, Cancel raises platform::Abort.
    void CheckFileDrawing();
    // After program code has drawn into the frame: zoom to everything; the
    // figure does not count as a change of the user's.
    void VecadUpdate();
    // True while the drawing holds changes not saved.
    bool isModified() const;
    // Shows or hides the drawing, its tool bars and its bottom strip.
    void showDrawing(bool bl);
    // The stop button "Dừng" of long drawing runs.
    void showStopButton(bool on);
    bool stopRequested() const { return stop_; }
    void clearStop() { stop_ = false; }

    // S up to (not including) its last "."; S itself when it has none.
    static QString Filenamecut(const QString& S);

    // The terrain model beside the drawing (kept by the terrain module):
    // `saveTerrain` is told the ".dtm" name after every save, `loadTerrain`
    // reads it back (LoadBeMat).
    std::function<void(const QString& dtmPath)> saveTerrain;
    std::function<void(const QString& drawingPath)> loadTerrain;
    void LoadBeMat();

    // The file dialogs; unset: Qt's.
    static std::function<DrawingFileChoice(const DrawingFileRequest&, bool save)>& fileDialog();
    // The recent-file list every frame shares.
    static platform::cad::RecentFiles& recentFiles();

    platform::cad::CadDocument* document() const { return doc_.get(); }
    platform::cad::CadController* controller() const { return controller_; }
    platform::cad::CadView* view() const { return view_; }
    TFCmdView* promptWindow() const { return prompt_; }
    TNhapDC* valueBox() const { return valueBox_; }
    QToolBar* toolBar(int which) const;   // 1 top, 2 left, 3 right

    // ---- the tools' host ----
    platform::cad::CadController& cadController() override { return *controller_; }
    void showPrompt(const QString& text) override;
    void closePrompt() override;
    bool askValue(const QString& prompt, int extraWidth, const QString& preset = {}) override;
    // The prompt is showing.
    bool showed() const;

    // Runs on every mouse move over the drawing, with the cursor in frame
    // pixels (the cursor tip of the multi-click tools).
    static std::function<void(TFrameDrawing&, int x, int y)>& mouseMoveHook();
    // Runs after a drawing file was opened in a frame.
    static std::function<void(TFrameDrawing&)>& openedHook();
    // Runs when a command of the frame has ended, its tool's completion done
    // (what a tool showed beside the cursor goes with it).
    static std::function<void(TFrameDrawing&)>& commandEndedHook();

    // Marks what follows as the user's own change (the action module does,
    // around the commands it runs).
    void beginUserChange() { ++userInput_; }
    void endUserChange() { --userInput_; }

Q_SIGNALS:
    // A text for status panel `panel` of the main window.
    void statusText(int panel, const QString& text);
    // The file name the window title should show changed.
    void fileNameChanged(const QString& fileName);
    // The frame was entered: it is the drawing in front.
    void entered();
    // The stop button was pressed.
    void stopPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBars();
    void showLoadSave(int mode, int step, int percent);
    void savedAs(const QString& written);
    int bottomStrip() const;

    std::unique_ptr<platform::cad::CadDocument> doc_;
    platform::cad::CadController* controller_ = nullptr;
    platform::cad::CadView* view_ = nullptr;
    platform::cad::CadCommandWindow* commandWindow_ = nullptr;
    platform::cad::CadPropertyBoxes* boxes_ = nullptr;
    QToolBar* toolBar1_ = nullptr;
    QToolBar* toolBar2_ = nullptr;
    QToolBar* toolBar3_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    TFCmdView* prompt_ = nullptr;
    TNhapDC* valueBox_ = nullptr;
    bool userChanged_ = false;
    bool promptOfCommand_ = false;   // the prompt was shown while a command ran
    int userInput_ = 0;
    bool stop_ = false;
    QList<QAction*> fileKeys_;   // Ctrl+O and Ctrl+S of a frame on its own
};
