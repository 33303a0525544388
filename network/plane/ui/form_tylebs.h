#pragma once
// The drawing options dialog of a network figure ("Chọn tỷ lệ lưới"): paper
// size, scale, the blocks of fixed and computed points, grid spacing and
// style, and the times of the last run. Made once, kept until the program
// ends, so it keeps the user's last choices between drawings. Any way of
// closing it accepts it.

#include "network/plane/network_diagram.h"
#include "network/plane/ui/radio_group.h"

#include <QDialog>
#include <QTime>
#include <functional>
#include <memory>

namespace Ui {
class TTylebs;
}

class TTylebs : public QDialog {
    Q_OBJECT
public:
    explicit TTylebs(QWidget* parent = nullptr);
    ~TTylebs() override;

    Ui::TTylebs& form() { return *ui_; }
    plane_ui::RadioGroup RadioGroup6;

    // SuggestedDrawingScale, NetworkDrawingScale, DrawingGridSpacing, PaperSizeCode.
    double SuggestedDrawingScale = 0;
    double NetworkDrawingScale = 0;
    double DrawingGridSpacing = 5;
    int PaperSizeCode = 0;

    // The three time labels from the last run's start and end.
    void ShowTime(const QTime& start, const QTime& end);
    // The insert-block factor proposed from SuggestedDrawingScale.
    void FormShow();
    void RadioGroup6Click();
    void Edit52Change();
    // Takes the scale and spacing (every close).
    void takeChoices();
    void ReadNetworkDrawingOptions() { PaperSizeCode = RadioGroup6.ItemIndex() + 1; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    std::unique_ptr<Ui::TTylebs> ui_;
};

extern TTylebs* Tylebs;
// The end of the last adjustment or design (invalid before the first).
extern QTime PlaneRunEndTime;

// Shows the dialog modally (tests replace it: any close accepts).
extern std::function<void(TTylebs& dialog)> ShowDrawingOptionsModal;

// The options of a drawing of `figure`: the dialog shown with the proposed
// scale (when it is not showing already), then read. False, after telling
// the user, when a box the drawing needs holds no number.
bool RunDrawingOptions(const plane_engine::NetworkFigure& figure, plane::DiagramOptions* options);
