#pragma once
// The go-to-page window ("Tới trang"): a small window without title, on top,
// centred on the desktop, with the page box and OK. OK, Enter or the space
// bar in the box shows the page in the editor in front and closes; with no
// editor in front nothing happens and the window stays.

#include <QDialog>

#include <functional>

class QLineEdit;
class TFrameEditors;

class TFormPageNumber : public QDialog {
    Q_OBJECT
public:
    // `editorInFront` gives the editor in front (ActiveEditorFrame when set and visible), or null.
    TFormPageNumber(QWidget* parent, std::function<TFrameEditors*()> editorInFront);

    QLineEdit* sEdit1;
    // The OK button's action.
    void ok();
    // Shows the window, or restores it when it is already shown (the GotoPage command).
    void showOrRestore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<TFrameEditors*()> editorInFront_;
};

// Shows a tool window centred on `centreOn` (the desktop when null), or, when
// it is shown already, restores and raises it.
void showOrRestoreWindow(QWidget* window, QWidget* centreOn);

// The program-wide instance; the main window creates it at start-up.
extern TFormPageNumber* FormPageNumber;
