#pragma once
// The external references of a drawing: one row each with its name, its
// state and its file; attach another, reload, detach or bind the chosen one.
// What went wrong is said under the list; the drawing keeps everything else.

#include "platform/cad/document.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace platform::cad {

class CadXrefDialog : public QDialog {
    Q_OBJECT
public:
    explicit CadXrefDialog(CadDocument* doc, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    QLabel* note() const { return note_; }
    // The reference of the chosen row (a block index), -1 when none.
    int chosen() const;
    // What the buttons do; false with the reason under the list.
    bool attach(const QString& path);
    bool reloadChosen();
    bool detachChosen();
    bool bindChosen();
    void refresh();

Q_SIGNALS:
    // The drawing changed (the view redraws).
    void drawingChanged();

private:
    void say(const QString& text, bool bad);
    void showNote();

    CadDocument* doc_;
    QTableWidget* table_;
    QLabel* note_;
    QPushButton *reload_, *detach_, *bind_;
};

} // namespace platform::cad
