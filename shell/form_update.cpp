/*
 * Shows the state of an update download and offers the steps that follow it. IconDownloadClick
 * starts the download, the signals of the UpdateCheck drive the bar and the text, and a good
 * finish either starts the installer at once or swaps the check box for the install and folder
 * buttons. The second window only shows the news text. The UpdateCheck is not owned and must not
 * be null.
 */
#include "form_update.h"

#include "ui_form_update.h"
#include "ui_form_view_update.h"

#include "shell/update/update_check.h"

#include "platform/core/dialogs.h"
#include "platform/core/shell_ops.h"

#include <QFileInfo>

TFUpdate* FUpdate = nullptr;

TFUpdate::TFUpdate(QWidget* parent, shell::UpdateCheck* check)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::TFUpdate>()), check_(check)
{
    ui_->setupUi(this);
    connect(ui_->IconDownload, &QPushButton::clicked, this, &TFUpdate::IconDownloadClick);
    connect(ui_->InstallButton, &QPushButton::clicked, this, &TFUpdate::InstallButtonClick);
    connect(ui_->OpenFolderButton, &QPushButton::clicked, this, &TFUpdate::OpenFolderButtonClick);
    // The title and the state of the download button are read once here, so the check needs its
    // version data before this window is created.
    const platform::net::VersionInfo& v = check_->latest();
    setWindowTitle(QStringLiteral("Bản cập nhật mới: ") + v.product + QStringLiteral(" - V.") + v.latestText
                   + QStringLiteral(", ngày: ") + v.date);
    ui_->IconDownload->setEnabled(!check_->installerUrl().isEmpty());
    connect(check_, &shell::UpdateCheck::downloadProgress, this, [this](qint64 received, qint64 total) {
        // The clock starts with the first progress report, not with the click, so the wait for the
        // server does not lower the speed shown.
        if (!started_.isValid())
            started_.start();
        if (total > 0) {
            ui_->Progress->setRange(0, 1000);
            // The bar counts in thousandths because byte counts can exceed an int: 3 MB of 12 MB
            // gives 250. An unknown size, total 0 or less, leaves the bar alone.
            ui_->Progress->setValue(int(received * 1000 / total));
            ui_->SpeedLabel->setText(shell::downloadProgressText(received, total, started_.elapsed()));
        }
    });
    connect(check_, &shell::UpdateCheck::downloadFinished, this, [this](bool companion, bool ok, const QString& message) {
        if (companion)
            return;
        // An invalid timer makes the next download start its own clock.
        started_.invalidate();
        if (!ok) {
            ui_->SpeedLabel->setText(message);
            return;
        }
        ui_->SpeedLabel->clear();
        ui_->Progress->setValue(ui_->Progress->maximum());
        // The automatic start needs the window still open; if the user closed it meanwhile, the
        // buttons wait for the next showing.
        if (isVisible() && ui_->sCheckBox1->isChecked()) {
            InstallButtonClick();
            return;
        }
        ui_->sCheckBox1->hide();
        ui_->InstallButton->show();
        ui_->OpenFolderButton->show();
    });
}

TFUpdate::~TFUpdate() = default;

void TFUpdate::showEvent(QShowEvent* event)
{
    if (!shell::UpdateNewsText.isEmpty())
        ui_->msg->setPlainText(shell::UpdateNewsText);
    QDialog::showEvent(event);
}

void TFUpdate::IconDownloadClick()
{
    ui_->InstallButton->hide();
    ui_->OpenFolderButton->hide();
    ui_->sCheckBox1->show();
    ui_->SpeedLabel->clear();
    ui_->Progress->setValue(0);
    check_->downloadInstaller();
}

void TFUpdate::InstallButtonClick()
{
    QString message;
    if (!check_->startInstaller(&message)) {
        // After a failed start the window stays open, so the user can try again.
        platform::showError(QStringLiteral("CẬP NHẬT PHẦN MỀM"), message);
        return;
    }
    ui_->InstallButton->hide();
    ui_->OpenFolderButton->hide();
    ui_->sCheckBox1->show();
    close();
}

void TFUpdate::OpenFolderButtonClick()
{
    const QString installer = check_->installerPath();
    if (!QFileInfo::exists(installer))
        return;
    platform::showInFolder(installer);
    ui_->InstallButton->hide();
    ui_->OpenFolderButton->hide();
    ui_->sCheckBox1->show();
    close();
}

TFViewUpdate::TFViewUpdate(QWidget* parent)
    : QDialog(parent, Qt::Popup), ui_(std::make_unique<Ui::TFViewUpdate>())
{
    ui_->setupUi(this);
}

TFViewUpdate::~TFViewUpdate() = default;

void TFViewUpdate::showNews()
{
    if (!shell::UpdateNewsText.isEmpty())
        ui_->Memo->setPlainText(shell::UpdateNewsText);
    show();
    raise();
}
