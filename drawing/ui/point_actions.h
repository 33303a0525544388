#pragma once
// The drawing's point export and flattening actions, and the block and layer
// list window that writes the points of the ticked blocks or layers.

#include <QDialog>
#include <QString>

#include <memory>

class TFrameDrawing;
namespace drawing {
class ToolProtocol;
}
namespace Ui {
class TFViewBlock;
}
namespace platform {
class GridModel;
class GridView;
}

// True when `name` is one of these actions; it has then run on `frame`.
bool RunPointAction(const QString& name, TFrameDrawing& frame);

// The click and completion steps of the point modes (registerDrawingPageTools
// sets them once, as the first drawing frame is made).
void registerPointTools(drawing::ToolProtocol& protocol);

class TFViewBlock : public QDialog {
    Q_OBJECT
public:
    explicit TFViewBlock(QWidget* parent = nullptr);
    ~TFViewBlock() override;

    // Lists the drawing's blocks (or the layers of its lines, polylines and
    // circles) and shows the window modally; nothing when there are none.
    void ViewBlock(TFrameDrawing& frame);
    void ViewLayer(TFrameDrawing& frame);
    // "Xuất ra tệp": the ticked rows' points to the drawing's ".xyz".
    void ExportTicked();

    platform::GridModel& grid() { return *grid_; }
    bool blocks() const { return blocks_; }
    // Set the list without showing the window (the window's tests).
    void list(TFrameDrawing& frame, bool blocks);

private:
    std::unique_ptr<Ui::TFViewBlock> ui_;
    std::unique_ptr<platform::GridModel> grid_;
    platform::GridView* view_ = nullptr;
    TFrameDrawing* frame_ = nullptr;
    bool blocks_ = true;
};

extern TFViewBlock* FViewBlock;
TFViewBlock& viewBlock();
