#pragma once
// The coordinate page's result grid: one grid `Gridtoado` of 9 columns below
// a 25-pixel margin. Its last three columns hold check boxes that exclude
// each other within a row ("Điểm đo vẽ", "Điểm ĐC", "Điểm tam giác").

#include <QFrame>

namespace platform {
class GridView;
}

class TFrameGrid : public QFrame {
    Q_OBJECT
public:
    explicit TFrameGrid(QWidget* parent = nullptr);
    ~TFrameGrid() override;

    platform::GridView* Gridtoado = nullptr;

    // A check box of row `row`, column `col` was ticked or cleared.
    void GridtoadoCheckBoxClick(int col, int row, bool state);
};

extern TFrameGrid* FrameGrid;
