// The web page tab against a local HTTP server: pages shown, the history, the
// addresses of the settings and a download that is saved and never run.
#include "shell/frame_web_brows.h"
#include "tests/platform/net/net_test_support.h"

#include "platform/core/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

bool load(TFrameWebBrows& w, const QString& address)
{
    bool done = false, ok = false;
    auto c = QObject::connect(&w, &TFrameWebBrows::navigationDone, [&](bool good) { done = true; ok = good; });
    w.sComboEdit1->setText(address);
    w.showW();
    net_test::waitFor([&] { return done; });
    QObject::disconnect(c);
    return ok;
}

} // namespace

TEST(WebTab, PagesHistoryAndDownload)
{
    net_test::Server server;
    ASSERT_TRUE(server.running());
    net_test::writeFile(server.path("a.html"), "<html><body><p>Trang A</p></body></html>");
    net_test::writeFile(server.path("b.html"), "<html><body><p>Trang B</p></body></html>");
    net_test::writeFile(server.path("setup.exe"), "MZ installer bytes");

    TFrameWebBrows w;
    // no addresses in the settings: the three fixed buttons are off and say why
    for (QToolButton* b : {w.sSpeedButton5, w.sSpeedButton6, w.sSpeedButton1}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(b->toolTip().contains(QStringLiteral("chưa đặt địa chỉ")));
    }
    const QString a = server.url() + "/a.html", b = server.url() + "/b.html";
    ASSERT_TRUE(load(w, a));
    EXPECT_TRUE(w.WebBrowser1->toPlainText().contains(QStringLiteral("Trang A")));
    // one address: Back and Forward do nothing
    w.BackClick();
    w.ForwardClick();
    EXPECT_EQ(w.History.entries(), QStringList{a});
    EXPECT_FALSE(w.sSpeedButton2->isEnabled());

    ASSERT_TRUE(load(w, b));
    ASSERT_TRUE(load(w, a));  // known: the selection stays on b
    EXPECT_EQ(w.History.entries(), (QStringList{b, a}));
    EXPECT_EQ(w.History.selectedAddress(), b);
    EXPECT_EQ(w.sComboEdit1->text(), b);

    // Home twice leaves it newest once
    w.HomeAddress = a;
    w.HomeClick();
    w.HomeClick();
    net_test::waitFor([&] { return w.status() == a; });
    EXPECT_EQ(w.History.entries(), (QStringList{a, b}));
    EXPECT_TRUE(w.sSpeedButton2->isEnabled());

    EXPECT_FALSE(load(w, server.url() + "/missing.html"));
    EXPECT_FALSE(load(w, "file:///etc/passwd"));
    EXPECT_FALSE(w.WebBrowser1->toPlainText().contains("root:"));

    // the installer is saved where the user says, as a file nobody runs from here
    platform::ScriptedDialogs dialogs;
    w.InstallerAddress = server.url() + "/setup.exe";
    QTemporaryDir dir;
    const QString target = dir.filePath("setup.exe");
    bool done = false, ok = false;
    QObject::connect(&w, &TFrameWebBrows::downloadDone, [&](bool good, const QString&) { done = true; ok = good; });
    w.DownloadClick(target);
    ASSERT_TRUE(net_test::waitFor([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(net_test::readFile(target), QByteArray("MZ installer bytes"));
    EXPECT_FALSE(QFileInfo(target).isExecutable());
}

TEST(WebTab, WithoutADisplayPagesShowAsTextAndTheTabSaysWhy)
{
    TFrameWebBrows w;
    EXPECT_EQ(w.WebView, nullptr);
    ASSERT_NE(w.WebBrowser1, nullptr);
    EXPECT_TRUE(w.PageTitle->text().startsWith(QStringLiteral("Không có màn hình cho trình duyệt nhúng")));
    EXPECT_EQ(w.PageTitle->textFormat(), Qt::PlainText);
}
