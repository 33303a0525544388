#pragma once
// The drawing frame of the drawing page and of every drawing tab: one drawing
// shown in the drawing engine's view, with the layer, colour, line type and
// line weight boxes above it and the command window below.
//
// Coordinates: the drawing's x is the easting and its y the northing; a
// surveying point (X north, Y east) is drawn at (Y, X).

#include <QFrame>

#include <memory>

class QToolButton;

namespace platform::cad {
class CadCommandWindow;
class CadController;
class CadDocument;
class CadPropertyBoxes;
class CadView;
} // namespace platform::cad

class TFrameDrawing : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDrawing(QWidget* parent = nullptr);
    ~TFrameDrawing() override;

    // The drawing's file; a bare "Drawing.dwg" for a new drawing never saved.
    QString FileNameDWG = QStringLiteral("Drawing.dwg");

    // A new, empty drawing in this frame.
    void MakeNewDrawing();
    // Opens a DXF drawing (a DWG gets the engine's plain message). False,
    // with the reason shown to the user, when it cannot be read; the drawing
    // shown before stays.
    bool OpenFile(const QString& fName);
    // Writes the drawing to `path` (a ".dwg" name is written as ".dxf", and
    // the user is told). False, with the reason shown, when it fails.
    bool SaveTo(const QString& path);
    // Asks to save unsaved changes: Yes saves (asking for a name when the
    // drawing was never saved), No goes on, Cancel raises platform::Abort.
    void CheckFileDrawing();
    // After program code has drawn into the frame: zoom to everything and
    // count the figure as saved, so it is not asked about as a user change.
    void VecadUpdate();
    // True while the drawing holds changes not saved.
    bool isModified() const;

    // S up to (not including) its last "."; S itself when it has none.
    static QString Filenamecut(const QString& S);

    platform::cad::CadDocument* document() const { return doc_.get(); }
    platform::cad::CadController* controller() const { return controller_; }
    platform::cad::CadView* view() const { return view_; }

Q_SIGNALS:
    // A text for status panel `panel` of the main window.
    void statusText(int panel, const QString& text);
    // The file name the window title should show changed.
    void fileNameChanged(const QString& fileName);

private:
    // Asks for a file name and saves; false when the user cancelled.
    bool SaveASVeCAD1();
    void showLoadSave(int mode, int step, int percent);

    std::unique_ptr<platform::cad::CadDocument> doc_;
    platform::cad::CadController* controller_ = nullptr;
    platform::cad::CadView* view_ = nullptr;
    platform::cad::CadCommandWindow* commandWindow_ = nullptr;
    platform::cad::CadPropertyBoxes* boxes_ = nullptr;
};
