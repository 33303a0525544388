#pragma once
// The settings dialog of the stake-list computations ("Toạ độ tim tuyến theo
// file trắc dọc va toạ độ các cọc hai bên"): the two start points of a route
// built from a stake list, the drawing options, the side-stake offsets and
// the road-edge joining. Its values are read when it is created and at each
// "Chấp thuận"; the start points are kept in the .dau file beside the
// document.
#include "route/alignment/stake_settings.h"

#include "platform/grid/grid_model.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace Ui {
class TFormtdtd2b;
}
namespace platform {
class GridView;
}

class TFormtdtd2b : public QDialog {
    Q_OBJECT
public:
    explicit TFormtdtd2b(QWidget* parent = nullptr);
    ~TFormtdtd2b() override;

    // The start-point grid: headers " TT", "Tên điểm", " X (m)", " Y(m)"; rows
    // "Điểm đầu 1", "Điểm đầu 2"; X and Y as typed in columns 2 and 3.
    platform::GridModel Grid{4, 3};
    platform::GridView* gridView() const { return gridView_; }

    // The values of the last creation or "Chấp thuận".
    const route_alignment::StakeSettings& values() const { return values_; }
    // The start point of a row (1 or 2) as numbers, after "Chấp thuận".
    double startX(int row) const { return start_[row - 1][0]; }
    double startY(int row) const { return start_[row - 1][1]; }

    // The document of the current page (the coordinate or the profile page);
    // the .dau is written beside it. Unset: none.
    std::function<QString()> currentDocument;

    // Fills the start points from a .dau file; its failure ("Không mở được
    // tệp tin "…"") reaches the caller.
    void LoadFileDD(const QString& fileName);
    // A point picked in the drawing, written into a start-point row.
    void SetPickedStartPoint(int row, double X, double Y);

    // "Chấp thuận": false (the dialog stays open) with the message shown
    // when a value is refused.
    bool OKClick();
    void ComboBox1Change();

    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr,
              *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr,
              *Edit13 = nullptr, *Edit14 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr, *CheckBox5 = nullptr,
              *CheckBox6 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readValues(bool strict);
    void drawingToggled();
    void interlock(QAbstractButton* box);

    std::unique_ptr<Ui::TFormtdtd2b> ui_;
    platform::GridView* gridView_ = nullptr;
    route_alignment::StakeSettings values_;
    double start_[2][2] = {};
    bool edgeByDescription_ = true;
};

// The dialog, set while it exists.
extern TFormtdtd2b* Formtdtd2b;
