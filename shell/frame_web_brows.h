#pragma once
// The web page tab "Xem trang Web": a browser with its own history. Pages
// show in the web engine; where it cannot run (no display), they are fetched
// over HTTP(S) and shown as rich text without script, and the tab says why.
// Only http and https pages open; the page's title is shown as text. The
// product's home, the search site and the latest installer are addresses
// of the settings, empty by default (their buttons are then disabled and say
// why). A downloaded installer is saved where the user says and never opened
// or run: installing stays with the signed update.

#include "platform/core/settings.h"
#include "shell/core/web_history.h"
#include "shell/services/work_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QWebEngineView;
class QWebEngineDownloadRequest;

namespace shell::settings {
inline constexpr platform::SettingKey WebHome{"brelko", "WebHomeAddress", ""};
inline constexpr platform::SettingKey WebSearch{"brelko", "WebSearchAddress", ""};
inline constexpr platform::SettingKey WebInstaller{"brelko", "WebInstallerAddress", ""};
// The maker's web site and web-mail page, opened by the File page's IconWeb and IconMail.
inline constexpr platform::SettingKey WebSite{"brelko", "WebSiteAddress", ""};
inline constexpr platform::SettingKey WebMail{"brelko", "WebMailAddress", ""};
} // namespace shell::settings

namespace shell {
struct PageRow;
}
// The File page's web-site and mail buttons, on the web page's row.
void AddWebPageCommands(shell::PageRow& row);

class TFrameWebBrows : public TWorkFrame {
    Q_OBJECT
public:
    explicit TFrameWebBrows(QWidget* parent = nullptr);

    shell::WebHistory History;
    QToolButton *sSpeedButton5 = nullptr, *sSpeedButton2 = nullptr, *sSpeedButton3 = nullptr, *sSpeedButton4 = nullptr,
                *sSpeedButton6 = nullptr, *sSpeedButton1 = nullptr, *sGo = nullptr;
    QLineEdit* sComboEdit1 = nullptr;
    QComboBox* sComboBox1 = nullptr;
    // The page: in the web engine, or (where it cannot run) as rich text.
    QWebEngineView* WebView = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    // The page's title, as text.
    QLabel* PageTitle = nullptr;
    QString HomeAddress, SearchAddress, InstallerAddress;

    // Shows the address box's address.
    void showW();
    void BackClick();
    void ForwardClick();
    void ReloadClick();
    void HomeClick();
    void SearchClick();
    // IconWeb, IconMail: `address` first in the history, then shown.
    void OpenAddress(const QString& address);
    // Fetches the installer and saves it under `target` (asked of the user when
    // empty); it is not opened or run.
    void DownloadClick(const QString& target = {});

    // The last page's outcome (the address shown, or why it could not be).
    QString status() const { return status_; }
    // Where downloads of the engine's pages go when asked in a test; empty: the user says.
    QString downloadTarget;

Q_SIGNALS:
    void navigationDone(bool ok);
    void downloadDone(bool ok, const QString& message);

private:
    void refreshButtons();
    void showPage(const QString& address, const QByteArray& body, bool ok, const QString& error);
    void engineLoaded(bool ok);
    void download(QWebEngineDownloadRequest* request);
    QString status_;
    int generation_ = 0;
    QString downloading_;  // where a download of a link goes, while it runs
};
