#pragma once
// The layers that hold 3D lines, each with a "Chọn" box: the ticked ones
// give the section breaklines. Borderless, stays on top.

#include "platform/grid/grid_model.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QPushButton;

namespace Ui {
class TFGetLayerLine3D;
}
namespace platform {
class GridView;
}

class TFGetLayerLine3D : public QDialog {
    Q_OBJECT
public:
    explicit TFGetLayerLine3D(QWidget* parent = nullptr);
    ~TFGetLayerLine3D() override;

    platform::GridModel Grid1{2, 2};
    platform::GridView* Grid1View = nullptr;
    QPushButton* OK = nullptr;

    // Lists `layers` (rows left from an earlier, longer list go), keeping
    // the ticks of layers listed before.
    void setLayers(const QStringList& layers);
    QStringList tickedLayers() const;

private:
    std::unique_ptr<Ui::TFGetLayerLine3D> ui_;
};

extern TFGetLayerLine3D* FGetLayerLine3D;
TFGetLayerLine3D& fGetLayerLine3D();
