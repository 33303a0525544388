#pragma once
// "Đặt thông số": the job name, dates, times and default target height of an
// instrument file made from a point file (Nikon RAW, Sokkia SDR33, Leica
// GSI-16). Created once, stays on top; its fields keep the user's last entries.

#include "coordinates/field/field_files.h"

#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace Ui {
class TFXYHtoToandac;
}

// Which file the next export writes: 0 Nikon RAW, 1 Sokkia SDR, 2 Leica GSI.
extern int InstrumentExportKind;

class TFXYHtoToandac : public QWidget {
    Q_OBJECT
public:
    explicit TFXYHtoToandac(QWidget* parent = nullptr, unsigned seed = std::random_device{}());
    ~TFXYHtoToandac() override;

    QLineEdit *sEdit1 = nullptr, *sEdit2 = nullptr;
    QDateEdit *sDateEdit1 = nullptr, *sDateEdit2 = nullptr;
    QTimeEdit *sTimePicker1 = nullptr, *sTimePicker2 = nullptr;
    QPushButton* sButton1 = nullptr;

    // Dates today, the start now, the download time simulated from now.
    void FormCreate(const QTime& now);
    // Placed beside the coordinate page's side bar under the main window's top.
    void FormShow(const QPoint& mainTopLeft, int sideBarWidth);
    // Asks for the point file and writes the instrument file of InstrumentExportKind.
    void sButton1Click();
    // The fields as the writers read them.
    coordinates::field::ExportOptions options() const;

    static void TimeToInt(const QTime& t, int* h, int* m, int* s);
    static QTime IntToTime(int h, int m, int s);

    // The point file the user picks (empty when cancelled); the page's open dialog.
    std::function<QString()> choosePointFile;
    coordinates::field::ExportRandom& random() { return random_; }

private:
    std::unique_ptr<Ui::TFXYHtoToandac> ui_;
    coordinates::field::ExportRandom random_;
};

// The form, set while it exists.
extern TFXYHtoToandac* FXYHtoToandac;
// Sets InstrumentExportKind and shows the form (created on first use under `mainWindow`).
void ShowInstrumentExport(int kind, QWidget* mainWindow);
