#pragma once
// The reduction options pop-up: the plane page's five reduction choices
// repeated for the network data builder. A click here goes straight into the
// plane page, whose controls stay the settings the runs read; both forms end
// with the same choices enabled.

#include "network/plane/ui/radio_group.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFCaichinh;
}
namespace plane {
class PlaneDocument;
}

class TFCaichinh : public QDialog {
    Q_OBJECT
public:
    explicit TFCaichinh(QWidget* parent = nullptr);
    ~TFCaichinh() override;

    Ui::TFCaichinh& form() { return *ui_; }
    plane_ui::RadioGroup RadioGroup3, RadioGroup9, RadioGroup32, RadioGroup4, RadioGroup12;

    // The page's choices and enabled states shown here (no handler runs).
    void showPage(const plane::PlaneDocument& doc);

private:
    void clicked(plane_ui::RadioGroup& group);
    std::unique_ptr<Ui::TFCaichinh> ui_;
    bool syncing_ = false;
};

extern TFCaichinh* FCaichinh;

// The page's reduction choices into the pop-up, when it exists.
void MirrorReductionChoices(const plane::PlaneDocument& doc);
