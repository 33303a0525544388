#pragma once
// The pieces round the page view: the rulers and the find-and-replace window.

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrameEditors;
class TPageView;

// Centimetres along the page, the margins shaded, the caret paragraph's
// indents marked. Follows the view's zoom and scrolling.
class THorizontalRuler : public QWidget {
    Q_OBJECT
public:
    THorizontalRuler(TFrameEditors* frame, TPageView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor back = QColor(240, 240, 240);
    QColor margin = QColor(200, 200, 200);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFrameEditors* frame_;
    TPageView* view_;
};

class TVerticalRuler : public QWidget {
    Q_OBJECT
public:
    TVerticalRuler(TFrameEditors* frame, TPageView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor back = QColor(240, 240, 240);
    QColor margin = QColor(200, 200, 200);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFrameEditors* frame_;
    TPageView* view_;
};

// Non-modal find and replace on one editor frame.
class TFindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindReplaceDialog(TFrameEditors* frame);
    // Shows the window for finding only, or for replacing too.
    void showFor(bool replace);
    QLineEdit* findEdit() const { return find_; }
    QLineEdit* replaceEdit() const { return replace_; }
    QLabel* message() const { return message_; }

private:
    void findNext();
    void replaceOne();
    void replaceAll();

    TFrameEditors* frame_;
    QLineEdit* find_;
    QLineEdit* replace_;
    QCheckBox* caseSensitive_;
    QCheckBox* wholeWords_;
    QPushButton* replaceButton_;
    QPushButton* replaceAllButton_;
    QLabel* message_;
    QLabel* replaceLabel_;
};

// The table-size picker: a grid of cells under the mouse; a click picks
// rows × columns.
class TTableSizePicker : public QDialog {
    Q_OBJECT
public:
    explicit TTableSizePicker(QWidget* parent = nullptr);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Picks as a click on the cell of row `rows`, column `columns` would.
    void pick(int rows, int columns);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kRows = 10;
    static constexpr int kColumns = 10;
    static constexpr int kCell = 18;
    int rows_ = 0;
    int columns_ = 0;
};
