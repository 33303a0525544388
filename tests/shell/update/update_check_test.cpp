// The update check against a local server: no address, no request; a newer
// release downloaded, checked and offered; the installer started only when
// its signature checks.

#include "net_test_support.h"

#include "shell/update/update_check.h"

#include "platform/core/dialogs.h"

#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using shell::UpdateCheck;
using shell::UpdateSettings;

namespace {

// Runs UpdateCheck against files served from a local folder. publish() lays out the release text,
// the news and a signed installer; check() builds the object under test and copies its signals
// into the fixture's fields. A test then calls start() and lets net_test::waitFor run until
// done(), a signal or the installer's trace shows up. The installer is a shell script that appends
// to marker, so whether and how often it was executed can be read from that file. Release files
// and dialog answers have to be in place before start().
class UpdateCheckTest : public ::testing::Test {
protected:
    net_test::Server server;
    // Has to stay above key, downloads, program and marker: their initialisers call it, and
    // members are initialised in declaration order.
    QTemporaryDir dir;
    net_test::KeyPair key = net_test::makeKey(dir.path());
    QString downloads = dir.filePath(QStringLiteral("data/Downloads"));
    QString program = dir.filePath(QStringLiteral("program"));
    QString marker = dir.filePath(QStringLiteral("installed.txt"));
    platform::ScriptedDialogs dialogs;

    // Icon caption and enabled, title item 20, status texts.
    QString icon;
    bool iconEnabled = false;
    QString item20;
    bool item20Shown = false;
    QStringList status;

    void SetUp() override
    {
        // A global that outlives each fixture, so news left by one test could otherwise satisfy
        // another's expectation.
        shell::UpdateNewsText.clear();
        QDir().mkpath(program);
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner); // companion left alone
    }
    // Write permission comes back before dir is destroyed, because entries in a folder without it
    // could not be deleted.
    void TearDown() override { QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::WriteOwner); }

    // Without autoInstall the text says Auto=1, not FALSE, so the tests also hold that 1 does not
    // start the install.
    void publish(const QString& version, bool autoInstall, bool goodSignature = true)
    {
        net_test::writeFile(server.path(QStringLiteral("versioncheck/versioninfo.txt")),
                            QStringLiteral("LatestVersion=%1\r\nUpdateURL=%2/u/setup\r\nDateUpdate=10/07/2021\r\n"
                                           "ProductVersion=BRELKO 2019\r\nAuto=%3\r\n")
                                .arg(version, server.url(), autoInstall ? QStringLiteral("TRUE") : QStringLiteral("1"))
                                .toUtf8());
        net_test::writeFile(server.path(QStringLiteral("versioncheck/NewUpdate.txt")), "Tin mới");
        const QString installer = server.path(QStringLiteral("u/setup"));
        net_test::writeFile(installer, ("#!/bin/sh\necho run >> '" + marker + "'\n").toUtf8());
        net_test::sign(installer, key);
        // Overwriting after signing means the bytes served are no longer those that were signed.
        // This script writes "tampered", which runs() does not count.
        if (!goodSignature)
            net_test::writeFile(installer, ("#!/bin/sh\necho tampered >> '" + marker + "'\n").toUtf8());
    }

    std::unique_ptr<UpdateCheck> check(const QString& address, const QString& own = QStringLiteral("3.0.5.120"))
    {
        UpdateSettings s;
        s.address = address;
        s.publicKey = key.publicKey;
        s.maxRestarts = 1;
        auto c = std::make_unique<UpdateCheck>(s, platform::net::ParseVersion(own), downloads, program);
        // The lambdas hold this, so the returned object must not outlive the fixture; as a local
        // of the test body it is gone first. icon and item20 keep the latest signal only, while
        // status collects every text.
        QObject::connect(c.get(), &UpdateCheck::iconChanged, [this](const QString& caption, bool enabled) {
            icon = caption;
            iconEnabled = enabled;
        });
        QObject::connect(c.get(), &UpdateCheck::installItemChanged, [this](const QString& caption, bool shown) {
            item20 = caption;
            item20Shown = shown;
        });
        QObject::connect(c.get(), &UpdateCheck::statusText, [this](const QString& t) { status << t; });
        return c;
    }

    // Each execution appends one line, so a second start would give 2; with no marker yet the
    // count is 0.
    int runs() const { return QString::fromUtf8(net_test::readFile(marker)).count(QStringLiteral("run")); }
};

} // namespace

TEST_F(UpdateCheckTest, WithoutAnAddressNothingIsAsked)
{
    ASSERT_TRUE(server.running());
    publish(QStringLiteral("3.0.6.120"), true);
    auto c = check(QString());
    EXPECT_FALSE(c->start());
    // There is no event to wait for when nothing should happen, so a stray request gets 200 ms,
    // and processEvents then delivers whatever queued up during the sleep.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_TRUE(icon.isEmpty());
}

TEST_F(UpdateCheckTest, AnOlderReleaseOffersNothing)
{
    ASSERT_TRUE(server.running());
    publish(QStringLiteral("2.9.9.121"), true);
    auto c = check(server.url());
    ASSERT_TRUE(c->start());
    ASSERT_TRUE(net_test::waitFor([&] { return c->done(); }));
    EXPECT_EQ(icon, QStringLiteral("Chưa có bản cập nhật mới"));
    EXPECT_FALSE(iconEnabled);
    EXPECT_FALSE(item20Shown);
    // Only the release text was asked for. The companion's own check may follow
    // (the program folder is read-only to the tests, but not to root), and it
    // asks for its text alone, never an installer.
    QStringList asked = server.requests();
    asked.removeAll(QStringLiteral("/versioncheck/versioninfodxf.txt"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("/versioncheck/versioninfo.txt")});
}

TEST_F(UpdateCheckTest, ANewerReleaseIsDownloadedCheckedAndWaitsToBeInstalled)
{
    ASSERT_TRUE(server.running());
    publish(QStringLiteral("3.0.6.120"), false);
    auto c = check(server.url());
    bool downloaded = false;
    // The signal also reports the companion's download, which must not end this wait.
    QObject::connect(c.get(), &UpdateCheck::downloadFinished, [&](bool companion, bool ok, const QString&) {
        downloaded = !companion && ok;
    });
    ASSERT_TRUE(c->start());
    ASSERT_TRUE(net_test::waitFor([&] { return downloaded; }));
    EXPECT_EQ(shell::UpdateNewsText, QStringLiteral("Tin mới"));
    // The saved name is the last part of UpdateURL: /u/setup becomes setup in downloads.
    const QString installer = QDir(downloads).filePath(QStringLiteral("setup"));
    EXPECT_TRUE(QFileInfo(installer).isExecutable());
    EXPECT_EQ(c->installerPath(), installer);
    EXPECT_TRUE(item20Shown);
    EXPECT_EQ(item20, QStringLiteral("Cài đặt cập nhật 3.0.6.120"));
    EXPECT_EQ(icon, QStringLiteral("Cài đặt cập nhật: BRELKO 2019 - V.3.0.6.120, ngày: 10/07/2021"));
    EXPECT_TRUE(iconEnabled);
    EXPECT_EQ(runs(), 0);

    // The next check finds it current and does not fetch it again.
    auto again = check(server.url());
    // Counted after the first download, so the comparison shows only what the second check adds.
    // That check has the same own version and download folder, so the release is still newer but
    // its file is already there.
    const int before = server.requests().count(QStringLiteral("/u/setup"));
    ASSERT_TRUE(again->start());
    ASSERT_TRUE(net_test::waitFor([&] { return again->done(); }));
    EXPECT_EQ(server.requests().count(QStringLiteral("/u/setup")), before);
    EXPECT_EQ(again->installerPath(), installer);
}

TEST_F(UpdateCheckTest, AGoodSignatureRunsTheInstallerOnceWhenTheUserSaysYes)
{
    ASSERT_TRUE(server.running());
    publish(QStringLiteral("3.0.6.120"), true);
    // Queued before start() because the question comes up while waitFor is running.
    dialogs.queue(platform::DialogAnswer::Yes);
    auto c = check(server.url());
    ASSERT_TRUE(c->start());
    ASSERT_TRUE(net_test::waitFor([&] { return runs() > 0; }));
    // Leaves time for a second start to append its line; without the pause a double run could be
    // missed.
    QThread::msleep(300);
    EXPECT_EQ(runs(), 1);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("CẬP NHẬT PHẦN MỀM"));
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Phần mềm có cập nhật mới: BRELKO 2019 - V.3.0.6.120, ngày: 10/07/2021\r\n")));
    EXPECT_TRUE(dialogs.asked()[0].text.endsWith(QStringLiteral("\"Có cài đặt luôn không\"?")));
    EXPECT_EQ(icon, QStringLiteral("Chưa có bản cập nhật mới"));
    EXPECT_FALSE(item20Shown);
}

TEST_F(UpdateCheckTest, ABadSignatureRunsNothingAndSaysSo)
{
    ASSERT_TRUE(server.running());
    publish(QStringLiteral("3.0.6.120"), true, false);
    auto c = check(server.url());
    QString failure;
    QObject::connect(c.get(), &UpdateCheck::downloadFinished, [&](bool, bool ok, const QString& m) {
        if (!ok)
            failure = m;
    });
    ASSERT_TRUE(c->start());
    ASSERT_TRUE(net_test::waitFor([&] { return !failure.isEmpty(); }));
    EXPECT_TRUE(failure.contains(QStringLiteral("Chữ ký"))) << failure.toStdString();
    EXPECT_TRUE(status.contains(failure));
    EXPECT_FALSE(QFileInfo::exists(QDir(downloads).filePath(QStringLiteral("setup"))));
    EXPECT_TRUE(dialogs.asked().empty());
    QThread::msleep(200);
    EXPECT_EQ(runs(), 0);
    // Needed besides runs(), since the tampered script would create marker without adding to that
    // count.
    EXPECT_FALSE(QFileInfo::exists(marker));

    // An installer placed by hand whose signature does not check is not started.
    const QString placed = QDir(downloads).filePath(QStringLiteral("placed"));
    net_test::writeFile(placed, ("#!/bin/sh\necho run >> '" + marker + "'\n").toUtf8());
    // Made executable so that a missing permission cannot be the reason it does not start.
    QFile::setPermissions(placed, QFile::permissions(placed) | QFileDevice::ExeOwner);
    QString message;
    EXPECT_FALSE(shell::startVerifiedInstaller(placed, key.publicKey, &message));
    EXPECT_TRUE(message.contains(placed));
    QThread::msleep(200);
    EXPECT_EQ(runs(), 0);
}

TEST_F(UpdateCheckTest, AnUnreachableServerIsReportedWithoutABox)
{
    // Nothing normally listens on port 1, so the connection fails. An address is set, so start()
    // still returns true and the failure arrives later, by the time done() holds.
    auto c = check(QStringLiteral("http://127.0.0.1:1"));
    ASSERT_TRUE(c->start());
    ASSERT_TRUE(net_test::waitFor([&] { return c->done(); }));
    EXPECT_EQ(icon, QStringLiteral("Mạng Internet không hoạt động"));
    EXPECT_FALSE(iconEnabled);
    EXPECT_TRUE(status.contains(QStringLiteral("Lỗi: kết nối mạng kiểm tra cập nhật")));
    EXPECT_TRUE(dialogs.asked().empty());
}

// The expected speed fits 5242880 bytes / 2000 ms / 1024 = 2.56, and the remaining 15 MiB at that
// rate take 6.0 s. Sizes show three significant digits: 5.00 but 20.0.
TEST(UpdateTexts, DownloadProgress)
{
    // 5 MiB of 20 MiB in 2 s.
    EXPECT_EQ(shell::downloadProgressText(5 * 1048576, 20 * 1048576, 1999),
              QStringLiteral("Tải về: 5.00Mb/20.0Mb  | Thời gian còn lại: 6.0s | Tốc độ: 2.56Mb/s"));
    // The first 17 characters end inside the total, leaving out the time and speed.
    EXPECT_EQ(shell::downloadProgressText(12 * 1048576, 20 * 1048576, 999).left(17), QStringLiteral("Tải về: 12.0Mb/20"));
}
