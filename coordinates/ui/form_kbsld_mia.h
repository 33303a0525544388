#pragma once
// The observation column layout form "Khai báo định dạng số liệu đo": six
// column selectors and the heights choice over the page's one
// ObservationColumns. Shown without being modal, on top, without a border.

#include "coordinates/column_layout.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QRadioButton;

namespace Ui {
class TFormKBSLDMia;
}

class TFormKBSLDMia : public QWidget {
    Q_OBJECT
public:
    explicit TFormKBSLDMia(coordinates::ObservationColumns& columns, QWidget* parent = nullptr);
    ~TFormKBSLDMia() override;

    QComboBox* CCot[6] = {};
    QRadioButton* RadioGroup22[2] = {};

    // The selectors and the choice shown from the model, and back.
    void showColumns();
    void readColumns();

    // Shows the form at the given top-left corner (the main window's + 10, + 160).
    void FormShow(const QPoint& at);
    void OKClick();
    void CancelClick();
    void RadioGroup22Click(int index);

    // Told of an accepted layout (its description) and of a changed mode.
    std::function<void(const QString& description)> accepted;
    std::function<void(int mode)> modeChanged;

private:
    std::unique_ptr<Ui::TFormKBSLDMia> ui_;
    coordinates::ObservationColumns& columns_;
};

// The form, set while it exists.
extern TFormKBSLDMia* FormKBSLDMia;
