#pragma once
// The one-value dialog that shifts a whole stake table by a constant: the
// chainages ("Nhập giá trị cộng trừ lý trình cọc tim") or the centre
// elevations, and optionally the cross-section elevations ("Nhập giá trị
// cộng trừ cao độ tim"), of the stake grid that has the focus; with any
// other caption it only asks for a value ("Nhập giá trị lý trình đầu").
#include "platform/grid/grid_model.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;

namespace Ui {
class TLTForm;
}

// What the dialog changes: a page's stake grid with its stake records (row r
// of the grid is record r) and the page's two cross-section grids.
class TStakeTable {
public:
    virtual ~TStakeTable() = default;
    virtual platform::GridModel& stakeGrid() = 0;
    // Record r's centre elevation became h (after a shift of v).
    virtual void elevationShifted(int row, double h, double v) = 0;
    virtual void chainageShifted(int row, double l) = 0;
    // The cross-section rows of record r ("TT", "K/cách", "Độ cao", "Mô tả",
    // one cell per line; entry 0 the grids' header row), left or right.
    virtual QStringList* sideRows(int row, bool left) = 0;
    virtual platform::GridModel* sideGrid(bool left) = 0;
    // False when the page's cross sections are not given by elevation.
    virtual bool crossSectionsShiftable() const { return true; }
};

class TLTForm : public QWidget {
    Q_OBJECT
public:
    explicit TLTForm(QWidget* parent = nullptr);
    ~TLTForm() override;

    // The stake table of the grid that has the focus; null when none.
    std::function<TStakeTable*()> currentStakeTable;

    // The entered value (0 until one was accepted).
    double value() const { return value_; }
    // Applies the value by the caption; false when the dialog stays open.
    bool OKClick();

    QLineEdit* Edit1 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;

private:
    void shiftSides(TStakeTable& table, int row, double v);

    std::unique_ptr<Ui::TLTForm> ui_;
    double value_ = 0;
};

extern TLTForm* LTForm;
