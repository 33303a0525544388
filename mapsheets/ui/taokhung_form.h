#pragma once
// The map sheet dialog "TẠO KHUNG BẢN ĐỒ": the kind and scale of the sheets,
// a free frame or the national sheets over an area, the datum and meridian
// of topographic sheets, the grid and line settings, and "Tạo khung", which
// draws every sheet into the active drawing.

#include "mapsheets/sheets.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TFrameDrawing;

// Where the sheets drawn apart are put, as the dialog says it.
extern const QString kApartSheetsPlace;

class TFTaokhungBando : public QDialog {
    Q_OBJECT
public:
    explicit TFTaokhungBando(QWidget* parent = nullptr);
    ~TFTaokhungBando() override;

    // Places the dialog at the main window's top right and shows it.
    void Shows(QWidget* mainWindow);
    // One run: the sheets of the settings drawn into the active drawing.
    void OKClick();
    // The corner pick in the drawing (tool mode 2109).
    void ClickCorner();
    // The selections of the side settings file.
    void LoadIniF(const QString& iniName);
    void SaveIniF(const QString& iniName);

    // What the controls hold.
    mapsheets::SheetDialogTexts texts() const;
    // The sheets the last run drew (names), and whether a run is going.
    const QStringList& lastSheets() const { return lastSheets_; }
    bool running() const { return running_; }

    // The drawing frame a run works on; unset: ActiveDrawingFrame.
    std::function<TFrameDrawing*()> activeFrame;

    QComboBox *CBoBoxKieuBD, *CboBoxTyLe, *CboBoxTyleDC, *ComboBox1, *ComboBox12;
    QRadioButton *RGroupKieuKhung0, *RGroupKieuKhung1, *RadioGroup1_3, *RadioGroup1_6, *RadioButton1, *RadioButton2;
    QCheckBox *CheckBoxAutoGetcoordinate, *CheckTachkhung, *sCheckBox1;
    QLabel* LTachkhung;  // where the sheets drawn apart go, shown while they are
    QPushButton *BTButtonGetCorner, *OK;
    QWidget *PanelTDkhungbv, *GroupBoxTDBV;
    QLineEdit *EditXTL, *EditYTL, *EditXBR, *EditYBR, *EditXTL1, *EditYTL1, *EditXBR1, *EditYBR1;
    QLineEdit *EKTdo, *EKTPhut, *EditCochu, *EditDayBaoKhung, *EditKCLuoi, *EditDCong, *EKCtachKhung;

    // The handlers, as the user's changes run them.
    void CBoBoxKieuBDChange();
    void CboBoxTyLeChange();
    void RGroupKieuKhungChange();
    void ComboBox12Change();
    void ComboBox1Change();
    void CheckBoxAutoGetcoordinateClick();
    void CheckTachkhungClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFrameDrawing* frame() const;
    void setMeridian(bool completeText);
    void fillCorners(bool topLeft, bool bottomRight);
    void takeDrawingExtent();
    bool standard() const;

    QStringList lastSheets_;
    bool running_ = false;
};

extern TFTaokhungBando* FTaokhungBando;
void CreateFTaokhungBando(QWidget* mainWindow);
