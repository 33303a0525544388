#pragma once
// The drawing transformation form "Chuyển hệ tọa độ bản vẽ": the old and the
// new system of the drawing in front, and its run and stop button. It sits
// inside the active drawing frame; F9 runs it while it shows.

#include "datum/drawing_transform.h"
#include "drawtools/transform_form_logic.h"

#include <QFrame>
#include <memory>

class QButtonGroup;
class TFrameDrawing;
namespace datum_ui {
class TSystemGroup;
}

namespace Ui {
class TFTransCoordinate;
}

class TFTransCoordinate : public QFrame {
    Q_OBJECT
public:
    explicit TFTransCoordinate(QWidget* parent = nullptr);
    ~TFTransCoordinate() override;

    // The command "Chuyển hệ tọa độ bản vẽ": into `frame` at 23, 23, the run
    // button enabled when the drawing holds an entity.
    void ShowIn(TFrameDrawing* frame);
    // The run and stop command (the button and F9).
    void RunTC();
    // A drawing with entities was opened in a frame while the form shows.
    void drawingOpened(TFrameDrawing& frame);
    bool canRun() const;
    bool running() const { return running_; }

    // What the controls hold, and setting them (as a user would, handlers included).
    datum::TTransformControls controls() const;
    void setSystems(int oldSystem, int newSystem);
    void setProvince(bool oldGroup, const QString& text);
    void RefreshSystemControls();

    // The drawing frame the run works on; unset: ActiveDrawingFrame.
    std::function<TFrameDrawing*()> activeFrame;
    // The VN2000-HN72 common points; unset: read from the data archive.
    std::function<const datum::CommonPointList*()> commonPoints;
    // Shows a message (the stop and refusals); unset: a message box.
    std::function<void(const QString&)> showMessage;

    Ui::TFTransCoordinate* ui() const { return ui_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setIdle();
    void setRunning();
    QIcon runIcon() const;
    const datum::CommonPointList* loadCommonPoints();
    TFrameDrawing* frame() const;

    std::unique_ptr<Ui::TFTransCoordinate> ui_;
    QButtonGroup *zoneOld_, *zoneNew_, *limit_, *origin_;
    bool running_ = false;
    bool stopRequested_ = false;
    int lastPercent_ = 0;
    datum::CommonPointList loaded_;
    bool loadedOnce_ = false;
    // The old and the new system, province and meridian boxes.
    std::unique_ptr<datum_ui::TSystemGroup> groupOld_, groupNew_;
};

extern TFTransCoordinate* FTransCoordinate;
// The national VN2000-HN72 common points of the data archive; empty when it cannot be read.
datum::CommonPointList ReadCommonPointArchive();
// Makes FTransCoordinate (owner: the main window) and registers it with F9.
void CreateFTransCoordinate(QWidget* mainWindow);
// The main window the tool windows of the drawing tools belong to (null before start-up).
QWidget* drawtoolsMainWindow();
