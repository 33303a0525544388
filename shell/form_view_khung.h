#pragma once
// The map-sheet list: the sheets whose frames are drawn in the active
// drawing, one row each, and a tick that switches all layers of a sheet on
// or off together. A sheet's layers are named "Manh_" + sheet + "_" + part
// (drawings made before read "Manh: " + sheet + "_" + part, and switch too);
// the last layer of a sheet in layer order tells whether it shows.

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFormViewKhung;
}
namespace platform {
class GridView;
namespace cad {
class CadDocument;
}
} // namespace platform

class TFormViewKhung : public QDialog {
    Q_OBJECT
public:
    // `drawing` gives the active drawing (null without one); `regenerate`
    // redraws it after its layers were switched.
    TFormViewKhung(QWidget* parent, std::function<platform::cad::CadDocument*()> drawing,
                   std::function<void()> regenerate);
    ~TFormViewKhung() override;

    platform::GridView* Grid1 = nullptr;
    // Fills the list from a drawing; a drawing without sheet layers leaves
    // the list as it was.
    void Getlayers(platform::cad::CadDocument& drawing);
    // A tick in column 2 of `row` (0: the header, "Chọn cả") set to `state`.
    void checkClicked(int row, bool state);
    bool changed() const { return changed_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showRow(int row, bool on);
    void switchSheet(const QString& sheet, bool on);
    void headerFollowsRows();

    std::unique_ptr<Ui::TFormViewKhung> ui_;
    std::function<platform::cad::CadDocument*()> drawing_;
    std::function<void()> regenerate_;
    bool changed_ = false;
};

extern TFormViewKhung* FormViewKhung;
