#pragma once
// The grids' find and replace dialogs, with their Vietnamese texts. Each is
// bound to one grid at a time (the current grid); searching starts after the
// grid's current cell and moves it to the cell found.

#include "platform/grid/grid_search.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {

class GridView;

class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    // `replace`: the replace dialog ("Thay thế văn bản"); else find ("Tìm văn bản").
    explicit GridFindDialog(bool replace, QWidget* parent = nullptr);

    void setGrid(GridView* grid) { grid_ = grid; }
    GridView* grid() const { return grid_; }

    QLineEdit* findEdit() const { return findEdit_; }
    QLineEdit* replaceEdit() const { return replaceEdit_; }
    GridSearchOptions options() const;
    void setOptions(const GridSearchOptions& o);

    // The find button: the next match after the current cell; false (with
    // the message "Không tìm thấy văn bản" or, after an earlier match, "Không
    // có văn bản xuất hiện thêm nữa") when there is none.
    bool findNext();
    // Replaces in the current match and finds the next one (asking "Thay thế
    // này xuất hiện?" first when "Nhắc về thay thế" is ticked).
    bool replaceNext();
    // "Thay thế tất cả"; the number of cells changed.
    int replaceAll();

private:
    bool replace_;
    GridView* grid_ = nullptr;
    GridCellPos last_;
    QLineEdit* findEdit_ = nullptr;
    QLineEdit* replaceEdit_ = nullptr;
    QRadioButton* dir_[4] = {};
    QRadioButton* scope_[4] = {};
    QCheckBox* caseBox_ = nullptr;
    QCheckBox* wordBox_ = nullptr;
    QCheckBox* firstBox_ = nullptr;
    QCheckBox* htmlBox_ = nullptr;
    QCheckBox* fixedBox_ = nullptr;
    QCheckBox* wildBox_ = nullptr;
    QCheckBox* promptBox_ = nullptr;
};

} // namespace platform
