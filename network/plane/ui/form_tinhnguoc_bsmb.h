#pragma once
// The network data builder window (FTinhnguocBSMB, stays on top): the
// coordinate list and the figure's angle and side names in three grids, the
// figure kind and the automatic figure's lengths, and the commands that read
// and write builder files, make the figure, draw it into the plane page's
// drawing and turn it into adjustment data ("Tạo tệp BSMB").

#include "network/plane/builder_core.h"
#include "network/plane/ui/network_page_common.h"
#include "network/plane/ui/radio_group.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFTinhnguocBSMB;
}
namespace platform {
class GridView;
}
class TFrameDrawing;

class TFTinhnguocBSMB : public QDialog {
    Q_OBJECT
public:
    explicit TFTinhnguocBSMB(QWidget* parent = nullptr);
    ~TFTinhnguocBSMB() override;

    Ui::TFTinhnguocBSMB& form() { return *ui_; }
    plane::BuilderDocument& document() { return doc_; }
    platform::GridView* Gridtoado = nullptr;
    platform::GridView* Gridtengoc = nullptr;
    platform::GridView* GridTencanh = nullptr;
    plane_ui::RadioGroup RadioGroupDH;

    // Commands (the window's buttons).
    void New();
    void Open();
    void Save();
    bool SaveAS();
    void CheckFileSave();
    void LoadFile(const QString& path);
    void TuTaodohinh();          // "Tự tạo đồ hình" and "Dừng"
    void TaoBSMB();              // "Tạo tệp BSMB"
    void Raidiem();              // "Rải điểm"
    void VeKTLuoi();             // "Vẽ lưới kiểm tra"
    void DWGtoGrid();            // "Cập nhật đồ hình từ BV"
    void DatCaichinh();          // "Đặt cải chính"
    // The selection of a drawing (tool mode 1055) into the grids.
    void EntityBySelect(TFrameDrawing& frame);
    // Shows the window (restored when it is shown already).
    void ShowBuilder();

    // Dialogs, replaced by tests.
    std::function<FileChoice(const FileRequest&)> chooseOpenFile;
    std::function<FileChoice(const FileRequest&)> chooseSaveFile;

    // Control values into the document's settings and back.
    void readControls();
    void showControls();
    void RadioGroupDHChange();

private:
    void connectControls();
    platform::GridView* makeGrid(platform::GridModel& model, const char* name, QWidget* box);
    void setRunning(bool on);
    TFrameDrawing* planeDrawing(bool create);

    std::unique_ptr<Ui::TFTinhnguocBSMB> ui_;
    plane::BuilderDocument doc_;
    bool running_ = false;
    bool stop_ = false;
};

extern TFTinhnguocBSMB* FTinhnguocBSMB;
// Creates the builder window once (for the main window's start-up).
TFTinhnguocBSMB* BuilderWindow(QWidget* mainWindow);
