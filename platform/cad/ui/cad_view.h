#pragma once
// The drawing view: shows a CadController's document and feeds it the mouse
// and keyboard. Wheel zooms about the cursor, the middle button pans (the last
// picture moves along and is redrawn when the button is let go), the left
// button clicks for the running command or, with none running, picks and
// drags windows (left to right: inside; right to left: crossing).

#include "platform/cad/controller.h"
#include "platform/cad/ui/cad_renderer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

class QKeyEvent;

namespace platform::cad {

// CmdUndo for Ctrl+Z, CmdRedo for Ctrl+Y or Ctrl+Shift+Z, else 0.
int undoRedoKey(const QKeyEvent* k);

class CadView : public QWidget {
    Q_OBJECT
public:
    explicit CadView(CadController* controller, QWidget* parent = nullptr);

    CadController* controller() const { return ctl_; }
    RenderOptions& renderOptions() { return options_; }
    const RenderStats& lastStats() const { return stats_; }
    double lastRenderMs() const { return renderMs_; }
    // Redraws everything at the next paint (WndRedraw / Update / regenerate).
    void regen();

Q_SIGNALS:
    void OnRegen(int step, int percent, int counter);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void ensureCache();
    void drawOverlay(QPainter& p);

    CadController* ctl_;
    RenderOptions options_;
    RenderStats stats_;
    QImage cache_;
    bool cacheValid_ = false;
    double renderMs_ = 0;
    // middle-button pan
    bool panning_ = false;
    QPoint panFrom_, panOffset_;
    // selection window dragged with no command running
    bool dragging_ = false;
    QPoint dragFrom_, dragTo_;
    QPoint mouse_;
};

} // namespace platform::cad
