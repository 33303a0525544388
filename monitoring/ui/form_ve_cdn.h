#pragma once
// The displacement window ("VẼ BIỂU ĐỒ CHUYỂN DỊCH NGANG"): the points'
// coordinates per cycle, their ".cdn" file and the folder of cycle coordinate
// files, the displacement report and the vector diagrams drawn into the
// plane network page's tabs. It stays on top of the main window.

#include "monitoring/displacement.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TFormVeCDN;
}
namespace platform {
class GridView;
}
class TFrameDrawing;
class QAction;
class QMenu;

class TFormVeCDN : public QWidget {
    Q_OBJECT
public:
    explicit TFormVeCDN(QWidget* parent = nullptr);
    ~TFormVeCDN() override;
    Ui::TFormVeCDN& form() { return *ui_; }
    monitoring::DisplacementDocument& document() { return doc_; }

    platform::GridView* GridTD = nullptr;
    QMenu* PopupOpen = nullptr;
    QAction* Chnct1 = nullptr;   // "Mở thư mục chứa tệp tọa độ các chu kỳ"
    QAction* Chndng1 = nullptr;  // "Mở tệp số liệu chuyển dịch ngang"

    void New();
    void CheckFileSave();
    void OpenFile();
    void OpenFileName(const QString& path);
    void OpenFolder();
    void OpenFolderName(const QString& path);
    void ReadFolder(const QString& folder);
    // False when cancelled.
    bool SaveAS();
    void SaveFile(const QString& path);
    void SaveKQ();
    void VeBDBTClick();
    void GridTDEnterKey();

    // The dialogs and the tabs; unset: Qt's and the plane network page's.
    static std::function<QString(const QString& title, const QString& filter, const QString& proposed, bool save)>& fileDialog();
    static std::function<QString()>& folderDialog();
    static std::function<TFrameDrawing*()>& drawingTarget();
    // Told of every report written (unset: the plane network page's report tab).
    static std::function<void(const QString& path)>& reportShown();

private:
    void controlsToDocument();
    void documentToControls();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Ui::TFormVeCDN> ui_;
    monitoring::DisplacementDocument doc_;
    bool syncing_ = false;
};

extern TFormVeCDN* FormVeCDN;
TFormVeCDN* CreateFormVeCDN(QWidget* parent);
TFormVeCDN* ShowFormVeCDN(QWidget* parent);
