#pragma once
// "Chèn điểm": the point dialog of the click-by-click point tools (modes 1
// to 7). At each click it proposes the point's number, coordinates,
// elevation and name in a one-row grid; "Thêm điểm" (or Enter in the last
// column) inserts the block and closes it, Esc closes it without a point.
// One instance for the run (drawing/add_point.h holds what it carries on).

#include "drawing/add_point.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace Ui {
class TFormAdd;
}
namespace platform {
class GridModel;
class GridView;
}
namespace platform::cad {
class CadDocument;
}

class TFormAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdd(QWidget* parent = nullptr);
    ~TFormAdd() override;

    // Proposes the row for a click of tool `mode` and shows the dialog
    // modally over `doc` (nothing without one). True when a point went in.
    bool ShowFor(int mode, platform::cad::CadDocument* doc);
    // Fills the row (FormShow without the window).
    void Propose(int mode);
    // "Thêm điểm": inserts the row's point, closes. False with the message
    // shown when a box does not read (the dialog stays open).
    bool InsertPoint();

    platform::GridModel& grid() { return *grid_; }
    platform::GridView* Grid1 = nullptr;
    QLineEdit *Edit1, *Edit2, *EditNN, *Edit4;
    QCheckBox *CheckBoxRandom, *CBoxH0;
    QComboBox* CBox3;
    QPushButton* OK;
    // The whole numbers of the random elevation; tests give their own.
    drawing::RandomBelow random = drawing::DefaultRandomBelow();
    // Where the block files are (the program's "Support" folder).
    QString supportFolder;
    // What the last InsertPoint did.
    drawing::AddPointOutcome lastOutcome = drawing::AddPointOutcome::NoBlock;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormAdd> ui_;
    std::unique_ptr<platform::GridModel> grid_;
    platform::cad::CadDocument* doc_ = nullptr;
    int mode_ = 1;
};

extern TFormAdd* FormAdd;
TFormAdd& formAdd();

// The dialog a click of modes 1..7 shows: installed by TFormAdd; tests set
// their own. True when a point went in.
std::function<bool(int mode, platform::cad::CadDocument& doc)>& pointInsertDialog();
