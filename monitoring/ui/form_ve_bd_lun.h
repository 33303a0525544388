#pragma once
// The settlement chart window ("VẼ BIỂU ĐỒ LÚN"): the cycle, benchmark and
// axis grids of a monitoring project, their files and cycle folders, and
// "Vẽ", which draws the charts of the chosen kind into the levelling page's
// drawing tab. It stays on top of the main window and keeps its grids while
// hidden.

#include "monitoring/settlement_document.h"
#include "monitoring/settlement_processing.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TFormVeBDLun;
}
namespace platform {
class GridView;
}
class TFrameDrawing;
class QAction;
class QMenu;

class TFormVeBDLun : public QWidget {
    Q_OBJECT
public:
    explicit TFormVeBDLun(QWidget* parent = nullptr);
    ~TFormVeBDLun() override;
    Ui::TFormVeBDLun& form() { return *ui_; }
    monitoring::SettlementDocument& document() { return doc_; }

    platform::GridView* GridCK = nullptr;
    platform::GridView* GridDC = nullptr;
    platform::GridView* GridT = nullptr;
    QMenu* PopupOpen = nullptr;
    QAction* Chnct1 = nullptr;   // "Mở thư mục chứa tệp chu kỳ"
    QAction* Chndng1 = nullptr;  // "Mở tệp số liệu độ lún"

    // Commands.
    void New();
    void CheckFileSave();
    void OpenFile();
    void OpenFileName(const QString& path);
    void OpenFolder();
    void OpenFolderName(const QString& path);
    void ReadFolder(const QString& folder);
    void SaveAS();
    void Save();
    void ButtonRunClick();
    void ArrangeGrids();

    // Grid keys (Enter or Space, Esc) at the grid's current cell.
    void GridCKEnterKey();
    void GridCKEscKey();
    void GridDCEnterKey();
    void GridDCEscKey();
    void GridTEnterKey();

    // The file dialogs; unset: Qt's. `save` chooses the save dialog;
    // `filterIndex` goes in as the proposed filter and comes back chosen.
    // An empty path is a cancel.
    static std::function<QString(const QString& title, const QString& filter, const QString& proposed,
                                 bool save, int* filterIndex)>& fileDialog();
    // The folder chooser; unset: Qt's. Empty: cancelled.
    static std::function<QString()>& folderDialog();
    // The drawing the charts go to; unset: the levelling page's drawing tab.
    static std::function<TFrameDrawing*()>& drawingTarget();

    // What the last run drew (for the window's status and for tests).
    QString lastStatus;

private:
    void controlsToDocument();
    void documentToControls();
    void refreshGrids();
    bool filterKey(QObject* watched, QKeyEvent* e);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void gridRowFollows(int col);

    std::unique_ptr<Ui::TFormVeBDLun> ui_;
    monitoring::SettlementDocument doc_;
    bool syncing_ = false;
};

extern TFormVeBDLun* FormVeBDLun;
// Makes the window on first use (owned by `parent`) and shows it, or brings
// it back to its normal state.
TFormVeBDLun* ShowFormVeBDLun(QWidget* parent);
TFormVeBDLun* CreateFormVeBDLun(QWidget* parent);
