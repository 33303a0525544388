#pragma once
// The window of the report from coordinates ("Tọa độ X Y H -> 7 bảng GPS"):
// the point and baseline grids of one coordinate table, the limits of the
// simulation, the projection, the report's number formats, and its commands
// (new, open, save, the triangulated figure, the network from a drawing, the
// control points drawn back, and "Biên tập", the seven-table report). A stay-
// on-top tool window of the GNSS page, made once and kept until the program
// ends.

#include "gnss/report/xyh_run.h"
#include "gnss/report/xyh_table.h"
#include "network/plane/ui/radio_group.h"
#include "platform/core/run_host.h"
#include "platform/grid/grid_model.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFormXYHtoGPS;
}
namespace platform {
class GridView;
}
namespace platform::cad {
class CadDocument;
}

class TFormXYHtoGPS : public QDialog {
    Q_OBJECT
public:
    explicit TFormXYHtoGPS(QWidget* parent = nullptr, double scale = 1.0);
    ~TFormXYHtoGPS() override;

    Ui::TFormXYHtoGPS& form() { return *ui_; }

    platform::GridModel Gridtoado, Gridtencanh;
    platform::GridView* view(const platform::GridModel& grid) const;
    plane_ui::RadioGroup RadioGroupPDRA, RadioGroup1;

    // The open document ("" for a new one) and its settings side file.
    QString Filename;
    QString IniFName() const { return gnss_report::XyhIniFileName(Filename); }

    // The document.
    void New();
    void Open();
    void Save();
    void SaveAS();
    bool SaveFile(const QString& path);
    void LoadFile(const QString& path);
    void LoadIniFile();
    void SaveIniFile();
    // Asks to save changed grids; Cancel raises the silent platform::Abort.
    void CheckFileSave();

    // The settings as the controls hold them, and back.
    gnss_report::TXyhSettings settings() const;
    void applySettings(const gnss_report::TXyhSettings& s);

    void ComboBox12Change();
    void RadioGroupPDRAChange();
    void BuildTriangles();
    // "Biên tập".
    void sSpeedButton4Click();
    // "Nhập số liệu từ lưới": the selection tool on the GNSS drawing.
    void NhapSolieuTuLuoi();
    void EntityBySelect(platform::cad::CadDocument& doc);
    // "Rải điểm".
    void Raidiem();
    void Veluoi();
    void ShowTieuchuan();

    // Steps a test replaces: the file dialogs, the host of questions and the
    // report tab, the random generator.
    std::function<QString(const QString& title, const QString& filter, bool save)> chooseFile;
    std::function<platform::RunHost()> runHost;
    gnss_report::TXyhDraw draw;

    // The last compilation.
    gnss_report::TXyhCompile lastRun;

    // Lays the form out for a screen `width` wide (logical pixels, the
    // window's frame included): where the one row of tools and the one row
    // of settings are wider, the tools take two rows and the settings two by
    // two, so the form fits the width and only scrolls up and down (a small
    // screen at a large scale). Once; true when it was laid out anew.
    bool fitWidth(int width);
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireGrid(platform::GridView* v, bool points);
    void enterKey(platform::GridView* v);
    bool meridianIsDefault() const;
    void updateSaveButton();
    void alignNumbers();
    void applyColumnWidths();
    void mirrorDecimals();
    std::unique_ptr<Ui::TFormXYHtoGPS> ui_;
    platform::GridView* pointView_ = nullptr;
    platform::GridView* baselineView_ = nullptr;
    double scale_ = 1.0;
    bool placed_ = false;
    bool compact_ = false;
};

extern TFormXYHtoGPS* FormXYHtoGPS;
// Makes the form on first use.
TFormXYHtoGPS& EnsureFormXYHtoGPS(QWidget* parent);
