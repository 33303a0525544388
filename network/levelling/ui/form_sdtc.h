#pragma once
// The levelling field book dialog ("Tạo sổ đo thủy chuẩn"): two instrument
// pages (mm and 0.01 mm) with the limits, the staff and the kind of book;
// "Tạo sổ đo" writes the book of the levelling page's document beside it
// and shows it in the page's result tab. It stays on top.

#include "network/levelling/fieldbook/level_book.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormSdtc;
}
class TFrameADNET;

class TFormSdtc : public QDialog {
    Q_OBJECT
public:
    explicit TFormSdtc(QWidget* parent = nullptr);
    ~TFormSdtc() override;
    Ui::TFormSdtc& form() { return *ui_; }

    // The settings of the page in front (Docthongso).
    fieldbook::LevelBookSettings Docthongso() const;
    void ChapthuanClick();
    void KieuMiaChange();
    void KieuMiaCXChange();
    // The instrument page that suits the decimals of the height differences.
    void chooseInstrument(int decimals);
    TFrameADNET* frame = nullptr;

private:
    std::unique_ptr<Ui::TFormSdtc> ui_;
};

extern TFormSdtc* FormSdtc;

void ShowFormSdtc(QWidget* parent, TFrameADNET* frame);
