/*
 * Shows web pages in a tab, with an address box, a history and buttons for fixed addresses from
 * the settings. The constructor makes either an engine view or a plain text browser, and the other
 * pointer stays null. Commands put an address in sComboEdit1 and call showW, which loads it in the
 * engine or fetches it; engineLoaded or showPage then records a page that opened in History and
 * emits navigationDone. History's stateChanged signal brings the buttons up to date. Downloads
 * take two separate ways, one for files linked from engine pages and one for the installer, and
 * both report through downloadDone.
 */
#include "shell/frame_web_brows.h"

#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/net/http.h"
#include "shell/pages.h"
#include "shell/services/page_frames.h"
#include "webmap/ui/web_engine.h"

#include <QComboBox>
#include <QLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSaveFile>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QLabel>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

const QString kNoAddress = QStringLiteral(" (chưa đặt địa chỉ trong tệp thiết lập brelko.ini)");

// QUrl keeps the scheme in lower case, so these two comparisons also cover an address typed in
// capitals. An invalid or empty URL has no scheme and fails the test.
bool webScheme(const QUrl& url) { return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"); }

// Pages open http and https addresses only, in this tab (never a new window).
class TabPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
protected:
    // The main-frame flag is ignored, so frames inside a page are held to the same two schemes.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return webScheme(url); }
    QWebEnginePage* createWindow(WebWindowType) override { return this; }
};

} // namespace

TFrameWebBrows::TFrameWebBrows(QWidget* parent) : TWorkFrame(QStringLiteral("FrameWebBrows"), QString(), parent)
{
    const platform::Settings s;
    HomeAddress = s.text(shell::settings::WebHome).trimmed();
    SearchAddress = s.text(shell::settings::WebSearch).trimmed();
    InstallerAddress = s.text(shell::settings::WebInstaller).trimmed();

    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    sSpeedButton5 = toolButton(page, "sSpeedButton5", QStringLiteral("Trang đầu"), QStringLiteral("Trở về trang đầu"));
    sSpeedButton2 = toolButton(page, "sSpeedButton2", QStringLiteral("Lùi"), QStringLiteral("Quay lại trước"));
    sSpeedButton3 = toolButton(page, "sSpeedButton3", QStringLiteral("Tiến"), QStringLiteral("Tiến trang tiếp"));
    sSpeedButton4 = toolButton(page, "sSpeedButton4", QStringLiteral("Tải lại"), QStringLiteral("Tải lại trang này"));
    sComboEdit1 = new QLineEdit(HomeAddress, page);
    sComboEdit1->setObjectName(QStringLiteral("sComboEdit1"));
    sComboEdit1->setPlaceholderText(QStringLiteral("Nhập địa chỉ trang web"));
    sGo = toolButton(page, "sComboEdit1Go", QStringLiteral("Đi"), QStringLiteral("Mở địa chỉ"));
    sSpeedButton6 = toolButton(page, "sSpeedButton6", QStringLiteral("Tìm kiếm"), QStringLiteral("Vào trang Google"));
    sSpeedButton1 = toolButton(page, "sSpeedButton1", QStringLiteral("Tải phần mềm bản mới nhất"),
                               QStringLiteral("Tải phần mềm bản mới nhất"));
    for (QWidget* w : std::initializer_list<QWidget*>{sSpeedButton5, sSpeedButton2, sSpeedButton3, sSpeedButton4})
        row->addWidget(w);
    row->addWidget(sComboEdit1, 1);
    row->addWidget(sGo);
    row->addWidget(sSpeedButton6);
    row->addStretch();
    row->addWidget(sSpeedButton1);
    column->addLayout(row);
    sComboBox1 = new QComboBox(page);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    sComboBox1->setModel(&History);
    sComboBox1->setVisible(false);
    column->addWidget(sComboBox1);
    PageTitle = new QLabel(page);
    PageTitle->setObjectName(QStringLiteral("PageTitle"));
    PageTitle->setTextFormat(Qt::PlainText);
    column->addWidget(PageTitle);
    const QString noEngine = webmap_ui::webEngineUnavailableReason();
    if (noEngine.isEmpty()) {
        webmap_ui::prepareWebEngine();
        WebView = new QWebEngineView(page);
        WebView->setObjectName(QStringLiteral("WebBrowser1"));
        // setPage does not take ownership; the view as parent is what deletes the page. Made
        // without a profile, the page uses the default one, which other pages may share.
        auto* tabPage = new TabPage(WebView);
        WebView->setPage(tabPage);
        tabPage->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        column->addWidget(WebView, 1);
        connect(WebView, &QWebEngineView::loadFinished, this, &TFrameWebBrows::engineLoaded);
        connect(WebView, &QWebEngineView::titleChanged, this, [this](const QString& title) { PageTitle->setText(title); });
        connect(tabPage->profile(), &QWebEngineProfile::downloadRequested, this, &TFrameWebBrows::download);
    } else {
        WebBrowser1 = new QTextBrowser(page);
        WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
        // With its own link handling off, the browser just reports a click through anchorClicked,
        // and the link goes through showW and its scheme test.
        WebBrowser1->setOpenLinks(false);
        WebBrowser1->setOpenExternalLinks(false);
        column->addWidget(WebBrowser1, 1);
        PageTitle->setText(noEngine + QStringLiteral(": trang được hiện như văn bản, không chạy mã của trang"));
    }
    ensureTab(QStringLiteral("Trang web"))->layout()->addWidget(page);

    connect(sGo, &QToolButton::clicked, this, &TFrameWebBrows::showW);
    connect(sComboEdit1, &QLineEdit::returnPressed, this, &TFrameWebBrows::showW);
    connect(sSpeedButton2, &QToolButton::clicked, this, &TFrameWebBrows::BackClick);
    connect(sSpeedButton3, &QToolButton::clicked, this, &TFrameWebBrows::ForwardClick);
    connect(sSpeedButton4, &QToolButton::clicked, this, &TFrameWebBrows::ReloadClick);
    connect(sSpeedButton5, &QToolButton::clicked, this, &TFrameWebBrows::HomeClick);
    connect(sSpeedButton6, &QToolButton::clicked, this, &TFrameWebBrows::SearchClick);
    // The lambda drops the signal's checked flag and leaves the target empty, so the user is asked
    // where to save.
    connect(sSpeedButton1, &QToolButton::clicked, this, [this] { DownloadClick(); });
    if (WebBrowser1)
        connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            // A relative link needs the address of the shown page as its base: "b.html" on a page
            // at "/a/index.html" becomes "/a/b.html" on the same host.
            const QUrl base(History.selectedAddress());
            sComboEdit1->setText(base.resolved(link).toString());
            showW();
        });
    connect(&History, &shell::WebHistory::stateChanged, this, &TFrameWebBrows::refreshButtons);
    // The connection above acts on later changes, so this call sets the first enabled states and
    // hints.
    refreshButtons();
}

void TFrameWebBrows::refreshButtons()
{
    sSpeedButton2->setEnabled(History.backEnabled());
    sSpeedButton3->setEnabled(History.forwardEnabled());
    sSpeedButton4->setEnabled(!History.selectedAddress().isEmpty());
    const struct { QToolButton* b; const QString& address; QString hint; } fixed[] = {
        {sSpeedButton5, HomeAddress, QStringLiteral("Trở về trang đầu")},
        {sSpeedButton6, SearchAddress, QStringLiteral("Vào trang Google")},
        {sSpeedButton1, InstallerAddress, QStringLiteral("Tải phần mềm bản mới nhất")},
    };
    for (const auto& f : fixed) {
        f.b->setEnabled(!f.address.isEmpty());
        f.b->setToolTip(f.address.isEmpty() ? f.hint + kNoAddress : f.hint);
    }
    sComboBox1->setCurrentIndex(History.selected());
}

// Takes its address from the box, which is why the history and button handlers fill the box before
// calling. An empty box does nothing, and a refused scheme emits navigationDone(false) at once;
// otherwise the result comes when the load or fetch ends.
void TFrameWebBrows::showW()
{
    QString address = sComboEdit1->text().trimmed();
    if (address.isEmpty())
        return;
    // fromUserInput completes a bare host name with http, while an absolute file path becomes a
    // file URL and is turned away by the next test.
    QUrl url = QUrl::fromUserInput(address);
    if (!webScheme(url)) {
        status_ = QStringLiteral("Chỉ mở được các trang web (http, https): ") + address;
        if (WebBrowser1)
            WebBrowser1->setPlainText(status_);
        else
            PageTitle->setText(status_);
        Q_EMIT navigationDone(false);
        return;
    }
    address = url.toString();
    // Numbers each accepted navigation so that a late reply can be told apart: if fetch 1 answers
    // after fetch 2 began, its mine is 1 while generation_ is 2, and its page is dropped.
    const int mine = ++generation_;
    if (WebView) {
        status_ = QStringLiteral("Đang tải ") + address;
        WebView->load(url);
        return;
    }
    status_ = QStringLiteral("Đang tải ") + address;
    platform::net::fetch(address, [this, address, mine](const platform::net::FetchResult& r) {
        if (mine != generation_)
            return;  // a later navigation took over
        showPage(address, r.body, r.ok, r.error);
    });
}

// Reached from showW's fetch, which runs when there is no WebView, so WebBrowser1 exists here. A
// failed fetch leaves the history and the address box as they were.
void TFrameWebBrows::showPage(const QString& address, const QByteArray& body, bool ok, const QString& error)
{
    if (!ok) {
        status_ = QStringLiteral("Không mở được trang %1: %2").arg(address, error);
        WebBrowser1->setPlainText(status_);
        Q_EMIT navigationDone(false);
        return;
    }
    const QString text = QString::fromUtf8(body);
    if (Qt::mightBeRichText(text))
        WebBrowser1->setHtml(text);
    else
        WebBrowser1->setPlainText(text);
    status_ = address;
    History.navigated(address);
    sComboEdit1->setText(History.selectedAddress());
    refreshButtons();
    Q_EMIT navigationDone(true);
}

void TFrameWebBrows::engineLoaded(bool ok)
{
    // The view's own URL is used, since after a redirect or a followed link it can differ from
    // what the box says.
    const QString address = WebView->url().toString();
    // A link that becomes a download ends its page load as a failure. downloading_, set in
    // download and cleared when the transfer ends, tells this case from a page that could not be
    // opened.
    if (!ok && !downloading_.isEmpty()) {
        // a link that is a file: the page stays, the line says where the file goes
        status_ = QStringLiteral("Đang tải về \"%1\"").arg(downloading_);
        PageTitle->setText(status_);
        Q_EMIT navigationDone(false);
        return;
    }
    if (!ok) {
        status_ = QStringLiteral("Không mở được trang %1").arg(address);
        PageTitle->setText(status_);
        Q_EMIT navigationDone(false);
        return;
    }
    // a link followed in the page is a navigation of the history too
    status_ = address;
    History.navigated(address);
    sComboEdit1->setText(History.selectedAddress());
    // Set again here because a failure or a download may have put its message in the label.
    PageTitle->setText(WebView->title());
    refreshButtons();
    Q_EMIT navigationDone(true);
}

void TFrameWebBrows::download(QWebEngineDownloadRequest* request)
{
    // The signal comes from the profile, which may serve other pages too; a request from one of
    // those is left alone here.
    if (request->page() != WebView->page())
        return;
    QString target = downloadTarget;
    if (target.isEmpty()) {
        target = QFileDialog::getSaveFileName(this, QStringLiteral("Lưu tệp tải về"), platform::dialogStartPath(request->downloadFileName()));
        if (target.isEmpty()) {
            request->cancel();
            return;
        }
        platform::rememberDialogChoice(target);
    }
    const QFileInfo fi(target);
    // The engine takes folder and name separately, and both must be set before accept, after which
    // they can no longer change.
    request->setDownloadDirectory(fi.absolutePath());
    request->setDownloadFileName(fi.fileName());
    downloading_ = target;
    status_ = QStringLiteral("Đang tải về \"%1\"").arg(target);
    PageTitle->setText(status_);
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request, target] {
        // Finishing also covers a cancelled or interrupted transfer, so the state decides whether
        // the file was saved.
        const bool ok = request->state() == QWebEngineDownloadRequest::DownloadCompleted;
        QString message;
        if (ok) {
            // saved as a plain file: nobody may run it from here
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            message = QStringLiteral("Đã lưu tệp tải về \"%1\". Chương trình không mở hay chạy tệp này.").arg(target);
        } else {
            message = QStringLiteral("Không tải được \"%1\": %2").arg(target, request->interruptReasonString());
        }
        // said where the page's title stood: the file, and where it went
        downloading_.clear();
        status_ = message;
        PageTitle->setText(message);
        Q_EMIT downloadDone(ok, message);
    });
    // Accepting starts the transfer, so it comes last, with the target set and the finish handler
    // connected.
    request->accept();
}

void TFrameWebBrows::BackClick()
{
    // back gives an address or nothing; when it gives nothing, the box and the page stay as they
    // are.
    if (const auto a = History.back()) {
        sComboEdit1->setText(*a);
        showW();
    }
}

void TFrameWebBrows::ForwardClick()
{
    if (const auto a = History.forward()) {
        sComboEdit1->setText(*a);
        showW();
    }
}

void TFrameWebBrows::ReloadClick()
{
    if (!History.selectedAddress().isEmpty()) {
        sComboEdit1->setText(History.selectedAddress());
        showW();
    }
}

void TFrameWebBrows::HomeClick()
{
    if (HomeAddress.isEmpty())
        return;
    sComboEdit1->setText(History.goTo(HomeAddress));
    showW();
}

void TFrameWebBrows::SearchClick()
{
    if (SearchAddress.isEmpty())
        return;
    sComboEdit1->setText(History.goTo(SearchAddress));
    showW();
}

// Fetches with platform::net instead of the engine, so it works the same whichever view was made.
// Cancelling the dialog ends it without a downloadDone.
void TFrameWebBrows::DownloadClick(const QString& chosen)
{
    if (InstallerAddress.isEmpty())
        return;
    QString target = chosen;
    if (target.isEmpty()) {
        const QString name = QUrl(InstallerAddress).fileName();
        target = QFileDialog::getSaveFileName(this, QStringLiteral("Lưu tệp tải về"), platform::dialogStartPath(name));
        if (target.isEmpty())
            return;
        platform::rememberDialogChoice(target);
    }
    platform::net::fetch(InstallerAddress, [this, target](const platform::net::FetchResult& r) {
        QString message;
        bool ok = false;
        if (!r.ok) {
            message = QStringLiteral("Không tải được %1: %2").arg(InstallerAddress, r.error);
        } else {
            // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
            // open, a short write or a failed commit leaves an existing file untouched. The &&
            // chain stops at the first failure, and without a commit the temporary file is
            // discarded.
            QSaveFile f(target);
            // saved as a plain file: nobody may run it from here
            if (f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size() && f.commit()) {
                // Done after commit, because until then the target is missing or still the old
                // file.
                QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                ok = true;
                message = QStringLiteral("Đã lưu tệp tải về \"%1\". Chương trình không mở hay chạy tệp này; "
                                         "hãy cập nhật bằng bản cập nhật có chữ ký.")
                              .arg(target);
            } else {
                message = QStringLiteral("Không ghi được tệp \"%1\": %2").arg(target, f.errorString());
            }
        }
        Q_EMIT downloadDone(ok, message);
        platform::showMessage(QStringLiteral("Tải phần mềm"), message,
                              ok ? platform::DialogIcon::Information : platform::DialogIcon::Error);
    });
}

void TFrameWebBrows::OpenAddress(const QString& address)
{
    if (address.isEmpty())
        return;
    sComboEdit1->setText(History.goTo(address));
    showW();
}

void AddWebPageCommands(shell::PageRow& row)
{
    const struct { const char* control; const platform::SettingKey* key; } icons[] = {
        {"FrameFile.IconWeb", &shell::settings::WebSite},
        {"FrameFile.IconMail", &shell::settings::WebMail},
    };
    // Each handler captures the key pointer, which stays valid after the local table is gone,
    // since the keys are constants at namespace scope.
    for (const auto& icon : icons)
        row.commands[QString::fromLatin1(icon.control)] = [key = icon.key] {
            // Looked up when the command runs, because the frame need not exist when the commands
            // are registered; the cast passes a null pointer through.
            auto* web = qobject_cast<TFrameWebBrows*>(FrameWebBrows);
            const QString address = platform::Settings().text(*key).trimmed();
            if (!web || address.isEmpty())
                return;
            web->OpenAddress(address);
            shell::selectPage(shell::PageWeb);
        };
}
