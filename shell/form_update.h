#pragma once
// The download window of the update check and the window of its news. The
// check (shell/update) fetches and verifies; these windows only show it.

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

namespace Ui {
class TFUpdate;
class TFViewUpdate;
} // namespace Ui
namespace shell {
class UpdateCheck;
}

class TFUpdate : public QDialog {
    Q_OBJECT
public:
    TFUpdate(QWidget* parent, shell::UpdateCheck* check);
    ~TFUpdate() override;
    Ui::TFUpdate& form() const { return *ui_; }
    // "Tải về": the installer again, with progress.
    void IconDownloadClick();
    // "Cài đặt": the downloaded installer, after its signature checks.
    void InstallButtonClick();
    // "Mở thư mục": the folder of the downloaded installer.
    void OpenFolderButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFUpdate> ui_;
    shell::UpdateCheck* check_;
    QElapsedTimer started_;
};

class TFViewUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TFViewUpdate(QWidget* parent);
    ~TFViewUpdate() override;
    // Shows the news text.
    void showNews();

private:
    std::unique_ptr<Ui::TFViewUpdate> ui_;
};

extern TFUpdate* FUpdate;
