#pragma once
// The splash shown while the program starts, with its progress bar. Escape or
// its close button ends the program at the next progress step.

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TFormWait;
}

class TFormWait : public QWidget {
    Q_OBJECT
public:
    explicit TFormWait(QWidget* parent = nullptr);
    ~TFormWait() override;

    // "Đang khởi động...", the bar at `percent`, and the pending events once.
    void Loading(int percent);
    int percent() const;

    // What ends the program when the user asked to; by default exit code 1.
    std::function<void()> quit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void requestQuit();

    std::unique_ptr<Ui::TFormWait> ui_;
    bool quitRequested_ = false;
};

extern TFormWait* FormWait;
