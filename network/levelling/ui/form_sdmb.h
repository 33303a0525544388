#pragma once
// The angle-and-distance field book dialog ("XÂY DỰNG SỐ ĐO GÓC CẠNH"): the
// limits of the simulated rounds and distances, and "Tạo sổ đo", which
// writes the book of the plane page's document beside it and shows it in
// the page's result tab. It stays on top of the main window and keeps the
// user's values for the rest of the run.

#include "network/levelling/fieldbook/angle_book.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormSDMB;
}
class TFrameAPNET;

class TFormSDMB : public QDialog {
    Q_OBJECT
public:
    explicit TFormSDMB(QWidget* parent = nullptr);
    ~TFormSDMB() override;
    Ui::TFormSDMB& form() { return *ui_; }

    fieldbook::AngleBookSettings settings() const;
    // Writes the book of `frame`'s document; the dialog closes once it is shown.
    void ChapthuanClick();
    // The page the book is made of (the program's plane page unless set).
    TFrameAPNET* frame = nullptr;

private:
    std::unique_ptr<Ui::TFormSDMB> ui_;
};

extern TFormSDMB* FormSDMB;

// Shows the one dialog (made on first use), restored and in front.
void ShowFormSDMB(QWidget* parent, TFrameAPNET* frame);
