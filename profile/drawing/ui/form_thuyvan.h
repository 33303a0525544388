#pragma once
// The hydrology form "Nhập số liệu thủy văn" (TThuyvan): the table of high
// water levels along the route in the grid GridTV, opened from and saved to a
// ".tv" file. Shown without modality; Enter checks the cell and moves on.

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TThuyvan;
}
namespace platform {
class GridView;
}

namespace profile_drawing_ui {

class TThuyvan : public QWidget {
    Q_OBJECT
public:
    explicit TThuyvan(QWidget* parent = nullptr);
    ~TThuyvan() override;

    platform::GridView* GridTV = nullptr;
    // The section file of the profile page, for the name proposed by SaveAS.
    std::function<QString()> sectionFile;

    void TaoMoiTV();
    void MoTep();
    void GhiTep();
    void SaveAS();
    // Enter in the grid.
    void EnterCellTV();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TThuyvan> ui_;
};

// The program's one form, made on first use; shown when hidden, brought back
// to its normal state when it is there.
TThuyvan* ShowThuyvan(QWidget* mainWindow, std::function<QString()> sectionFile = {});

} // namespace profile_drawing_ui
