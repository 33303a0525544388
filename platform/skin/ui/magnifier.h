#pragma once
// The screen magnifier: a small window beside the mouse that shows the
// screen around it enlarged, until a click or Escape closes it.

#include <QWidget>

class QTimer;

namespace platform::skin {

class Magnifier : public QWidget {
    Q_OBJECT
public:
    explicit Magnifier(QWidget* parent = nullptr, int factor = 2);
    // Shows it at the mouse and follows the mouse.
    void start();
    int factor() const { return factor_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    QTimer* timer_;
    QPixmap view_;
    int factor_;
};

} // namespace platform::skin
