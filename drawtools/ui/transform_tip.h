#pragma once
// The cursor tip: a one-line prompt next to the mouse while a multi-click
// drawing tool waits for picks. The drawing frame's mouse move chooses the
// text and the place; the window decides nothing itself.

#include <QFrame>

class QLabel;
class QLineEdit;

class TFViewCAD : public QFrame {
    Q_OBJECT
public:
    explicit TFViewCAD(QWidget* parent = nullptr);
    ~TFViewCAD() override;
    // Shows `Text` with the window's top-left corner at (X, Y) on the screen.
    void FviewerFormView(int X, int Y, const QString& Text);
    QLabel* Lbel = nullptr;
    QLineEdit* Edit = nullptr;
};

extern TFViewCAD* FViewCAD;
void CreateFViewCAD(QWidget* mainWindow);

// The tip's prompt for a tool mode and the picks made so far; empty: no tip.
QString cursorTipText(int toolMode, int clicks, bool finished);
// Installs the frame's hooks: a mouse move shows and closes the tip, the end
// of a command closes it.
void installCursorTip();
