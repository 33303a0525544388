#pragma once
// The pieces round the page view: the rulers and the find-and-replace window.
// Each knows only the little of the editor it needs (TRulerSource,
// TSearchTarget), so the editor frame can own them without a loop.

#include <QDialog>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTextDocument;
class TPageView;

// What the rulers read of the editor they stand beside.
class TRulerSource {
public:
    virtual ~TRulerSource() = default;
    // The document shown (its page set-up and the caret paragraph's indents).
    virtual QTextDocument* document() const = 0;
    // The caret's position in the document.
    virtual int caretPosition() const = 0;
    // The page the caret is on, from 1.
    virtual int currentPage() const = 0;
};

// What the find-and-replace window does to the editor it searches.
class TSearchTarget {
public:
    virtual ~TSearchTarget() = default;
    virtual QString selectedText() const = 0;
    virtual bool isReadOnly() const = 0;
    // Finds `text` from the caret (wrapping once); false when absent.
    virtual bool findNext(const QString& text, bool caseSensitive, bool wholeWords) = 0;
    // Replaces the selection by `with` when it is `text`; false otherwise.
    virtual bool replaceSelection(const QString& text, const QString& with, bool caseSensitive) = 0;
    // Replaces every `text` by `with`; the number replaced.
    virtual int replaceAll(const QString& text, const QString& with, bool caseSensitive, bool wholeWords) = 0;
};

// A ruler beside the page view: centimetres along the page, the margins
// shaded; the horizontal one (above the page) also marks the caret
// paragraph's indents, the vertical one measures the caret's page. Follows
// the view's zoom and scrolling.
class TRuler : public QWidget {
    Q_OBJECT
public:
    TRuler(Qt::Orientation orientation, const TRulerSource* source, TPageView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor back = QColor(240, 240, 240);
    QColor margin = QColor(200, 200, 200);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintHorizontal(QPainter& p);
    void paintVertical(QPainter& p);

    Qt::Orientation orientation_;
    const TRulerSource* source_;
    TPageView* view_;
};

// Non-modal find and replace on one editor.
class TFindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    TFindReplaceDialog(TSearchTarget* target, QWidget* parent);
    // Shows the window for finding only, or for replacing too.
    void showFor(bool replace);
    QLineEdit* findEdit() const { return find_; }
    QLineEdit* replaceEdit() const { return replace_; }
    QLabel* message() const { return message_; }

private:
    void findNext();
    void replaceOne();
    void replaceAll();

    TSearchTarget* target_;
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
