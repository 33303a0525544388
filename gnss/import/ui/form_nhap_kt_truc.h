#pragma once
// The coordinate-system dialog: asked when a report's geodetic and grid
// coordinates fit none of the grids in use. What the user picks takes effect
// only after "Có"; "Không" changes nothing.

#include "gnss/import/reader_context.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormNhapKTtruc;
}

class TFormNhapKTtruc : public QDialog {
public:
    explicit TFormNhapKTtruc(QWidget* parent = nullptr);
    ~TFormNhapKTtruc() override;

    Ui::TFormNhapKTtruc& form() { return *ui_; }
    // Shows the choice's label, degrees and minutes (the datum and zone as
    // the user left them); true after "Có", with the choice filled in.
    bool Ask(gnss_import::TCoordSystemChoice& choice);

    bool check = false;

private:
    void datumClicked();
    std::unique_ptr<Ui::TFormNhapKTtruc> ui_;
};

// The one instance, made on first use.
extern TFormNhapKTtruc* FormNhapKTtruc;

namespace gnss_import_ui {
// The dialog as the readers ask it (FormNhapKTtruc over the active window).
gnss_import::CoordSystemDialog CoordSystemDialog();
} // namespace gnss_import_ui
