#pragma once
// The layer, colour, line type and line weight boxes of the drawing frame
// (CboxCreate 101..104). They show the current drawing state; choosing in a
// box sets it, and changes the selected entities when there are any.

#include "platform/cad/controller.h"

#include <QWidget>

class QComboBox;

namespace platform::cad {

class CadPropertyBoxes : public QWidget {
    Q_OBJECT
public:
    explicit CadPropertyBoxes(CadController* controller, QWidget* parent = nullptr);
    QComboBox* layerBox() const { return layer_; }
    QComboBox* colorBox() const { return color_; }
    QComboBox* linetypeBox() const { return linetype_; }
    QComboBox* lineweightBox() const { return lineweight_; }
    void refresh();

private:
    void applyToSelection(const std::function<void(Entity&)>& edit);
    CadController* ctl_;
    QComboBox* layer_;
    QComboBox* color_;
    QComboBox* linetype_;
    QComboBox* lineweight_;
    bool filling_ = false;
};

} // namespace platform::cad
