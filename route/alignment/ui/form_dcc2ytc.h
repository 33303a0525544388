#pragma once
// The control-point and curve-element table form: one table in a grid,
// typed, opened from or saved to a text file (".xyh", ".tdd", ".bdc") or an
// Excel 97-2003 workbook, and inserted into the drawing in front by a click
// at every place the user picks. Mode 1 is the control-point table, mode 2
// the apex and curve-element table.
#include "route/alignment/route_tables.h"

#include "platform/grid/grid_model.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QPushButton;

namespace Ui {
class TDCC2YTC;
}
namespace platform {
class GridView;
}
namespace platform::cad {
class CadDocument;
}

class TDCC2YTC : public QDialog {
    Q_OBJECT
public:
    explicit TDCC2YTC(QWidget* parent = nullptr);
    ~TDCC2YTC() override;

    int ShowID = 1;
    int SaveIP = 0;
    int Idon = 0;
    int ChenB = 0;
    int Be = 0, En = 0;
    double Scale = 1;
    QString FileName;
    QString TCT = QStringLiteral("Tọa độ đỉnh");
    QString Scaption;

    platform::GridModel Grid1{12, 25};
    platform::GridView* gridView() const { return gridView_; }

    // The file choices (the main window's open and save dialogs): title,
    // filter ("text|*.x|..."), and the chosen name with its filter index
    // (1 or 2); an empty name is a cancel.
    std::function<QString(const QString& title, const QString& filter, int* index)> chooseOpenFile, chooseSaveFile;
    // Starts the insertion tool on the drawing in front; false without one.
    std::function<bool()> startInsertTool;

    void GridShow(int Id);
    void NhapGrid(int Id);
    void LoadXYHgoc(platform::GridModel& Grid, const QString& fName);
    void MoXLS(const QString& fName);
    void Ghitext(const QString& fName);
    void GhiXLS(const QString& fName);
    void Save1();
    void SaveAS1();
    // The save question; Cancel raises platform::Abort.
    void CheckFileSave();
    void TinhYTDC();
    // The table at `PickedPoint` of the drawing (x east, y north).
    void ChenVebang(platform::cad::CadDocument& doc, double x, double y);
    // The options of the insertion as the controls hold them.
    route_alignment::FormTableOptions insertOptions() const;

    void TaomoiClick();
    void MotepClick();
    void ChenClick();
    void CheckBox1Click();
    // The main window's commands: mode 1 or 2, then shown modally.
    void ShowMode(int mode);

    QToolButton *Taomoi = nullptr, *Motep = nullptr, *Ghitep = nullptr, *Ghitepkhac = nullptr, *Tinhytc = nullptr;
    QCheckBox *CheckBox1 = nullptr, *sCheckBox1 = nullptr, *CheckBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QPushButton *Chen = nullptr, *Thoat = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void newLine();
    void numberRows();
    void setCaption();
    int lastMode_ = 1;
    std::unique_ptr<Ui::TDCC2YTC> ui_;
    platform::GridView* gridView_ = nullptr;
};

extern TDCC2YTC* DCC2YTC;

namespace route_alignment_ui {
// The form, made once with the main window; the insertion tool's click is
// registered with the drawing tool protocol (mode 1001).
void CreateDCC2YTC(QWidget* mainWindow);
// The two "Chèn bảng …" commands of the ribbon.
void InsertControlPointTableCommand();
void InsertCurveTableCommand();
} // namespace route_alignment_ui
