#pragma once
// The data grid on screen: a table view bound to a platform::GridModel (the
// model holds the cells; a grid of 10^6 rows shows without a widget per
// cell). Fixed rows are the column headings and fixed columns the row
// headings; column 0 holds the row numbers.
//
// What it adds to a table view: check boxes showing the grid's check texts,
// cell buttons, comments as tool tips with a mark in the cell's corner,
// read-only cells, the active-cell look and the selection rectangle of the
// grid colour style, Enter moving to the next column, clipboard copy, cut
// and paste of rectangles as tab-separated text (paste grows the grid), and
// undo and redo through the model's history.
//
// The events every data grid passes to the main window are signals here:
// entered, clicked (also a selection by keys), left, keyDown (before the
// view's own handling, so a row appended on Down is moved into), wheelDown /
// wheelUp (before scrolling).

#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_table_model.h"
#include "platform/skin/skin_tables.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <memory>

class QPrinter;

namespace platform {

class GridView : public QTableView {
    Q_OBJECT
public:
    // A grid with its own model of `columns` x `rows` (one fixed row and column).
    explicit GridView(int columns = 5, int rows = 5, QWidget* parent = nullptr);
    // A view of a model owned elsewhere (a page's), which must outlive it.
    // The view takes the model's change listener (one per model).
    explicit GridView(GridModel* model, QWidget* parent = nullptr);
    ~GridView() override;

    GridModel& grid() const { return *grid_; }
    GridTableModel* tableModel() const { return table_; }

    // ---- Size and layout (grid coordinates).
    // Call after changing the model's fixed rows or columns.
    void fixedChanged();
    void setColumnWidth(int gridCol, int width);
    int columnWidthOf(int gridCol) const;
    void setDefaultColumnWidth(int width);
    void setDefaultRowHeight(int height);
    void setDefaultAlignment(Qt::Alignment a) { table_->setDefaultAlignment(a); }
    void setCellAlignment(int col, int row, Qt::Alignment a) { table_->setCellAlignment(col, row, a); }
    void addButton(int col, int row, const QString& caption, int width, int height)
    {
        table_->addButton(col, row, caption, width, height);
    }

    // ---- Current cell and selection (grid coordinates), kept in the model.
    void setCurrentCell(int col, int row);
    void selectCells(const GridRect& rect);
    // The cell editor is open.
    bool editorOpen() const { return state() == QAbstractItemView::EditingState; }
    // Opens the editor on the current cell (as a key or double click does).
    bool openEditor();
    QWidget* cellEditor() const;
    // Puts the open editor's text into the cell and closes it, the cursor
    // staying where it is (Enter without its move to the next column).
    void finishEditing();

    // ---- Fonts: normal cells, fixed cells, the active cell.
    void setFontSizes(int pointSize);
    QFont activeCellFont() const { return activeFont_; }
    QFont fixedFont() const;

    // ---- Colour style (24 to 35); others reset to the palette's colours.
    void setGridStyle(int style);
    int gridStyle() const { return style_; }
    const std::optional<skin::GridStyleColors>& styleColors() const { return colors_; }
    void setActiveCellShown(bool on);
    bool activeCellShown() const { return activeShown_; }

    // ---- Clipboard, as tab-separated lines.
    QString selectionText() const;
    void copySelection();
    void cutSelection();
    // Pastes the clipboard at the selection's top left; the grid grows to
    // hold the text. One undo step. False when the clipboard holds no text.
    bool pasteClipboard();
    bool pasteText(const QString& text);
    // Clears the selected cells (read-only cells keep theirs); one undo step.
    void clearSelectedCells();
    bool undo();
    bool redo();

    // ---- Printing the whole grid or the selection (fixed rows on every page).
    void print(QPrinter* printer, bool selectionOnly) const;

Q_SIGNALS:
    void entered();
    void clicked();
    void left();
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void wheelDown();
    void wheelUp();
    void editorOpened();
    void editorClosed();
    void checkBoxClicked(int col, int row, bool state);
    void buttonClicked(int col, int row);
    void cellEdited(int col, int row);
    void pasted(const GridRect& area);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class GridDelegate;
    void init();
    void restoreFromModel();
    // A column left at the default width is widened to show its header whole;
    // with `chosenToo` (a style sizing columns to their contents) every column
    // is kept at least as wide as its header and the width it was given.
    int headerWidth(int section) const;
    void fitHeaders(int first, int last, bool chosenToo = false);
    void headingsChanged(int first, int last);
    void commitOpenEditor();
    void moveToNextColumn();
    void applyStyleSheet();

    // The editor commitOpenEditor closed, whose own queued close may follow.
    QPointer<QWidget> committed_;
    std::unique_ptr<GridModel> own_;
    GridModel* grid_ = nullptr;
    GridTableModel* table_ = nullptr;
    std::vector<int> widths_; // by grid column; 0: default
    int defaultWidth_ = 64;
    int style_ = 0;
    std::optional<skin::GridStyleColors> colors_;
    bool activeShown_ = true;
    QFont activeFont_;
    bool syncing_ = false;
    // Headings changed in a grid of many columns, fitted when the events next run.
    int fitFirst_ = -1, fitLast_ = -1;
    bool wasEditing_ = false;
    QColor sheetBase_; // the cell background the style sheet was made for
    // The cell that was current when the mouse went down: a click on it
    // opens its editor at once, so keys typed right after land in it.
    QPersistentModelIndex pressedOnCurrent_;
};

} // namespace platform
