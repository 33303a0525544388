#pragma once
// The object snap settings: one box per snap mode and the switch for all.
// The controller takes them when the user accepts.

#include "platform/cad/controller.h"

#include <QDialog>

#include <vector>

class QCheckBox;

namespace platform::cad {

class CadSnapDialog : public QDialog {
    Q_OBJECT
public:
    explicit CadSnapDialog(CadController* controller, QWidget* parent = nullptr);
    QCheckBox* box(int bit) const;
    QCheckBox* onBox() const { return on_; }
    // Gives the controller the boxes' modes (also done by OK).
    void apply();

private:
    CadController* ctl_;
    QCheckBox* on_;
    std::vector<std::pair<int, QCheckBox*>> boxes_;
};

// What is selected, as one line of text per entity kind and layer
// ("Đường: 3 trên lớp Duong"); the properties command shows it.
QString selectionSummary(const CadDocument& doc);

} // namespace platform::cad
