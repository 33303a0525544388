#pragma once
// The update check, run once when the main window first shows. It never
// holds up the window: every request is asynchronous and an error only
// changes what the File page's download button and the status bar say.
//
// Without an update address no request is made at all. The release text
// "/versioncheck/versioninfo.txt" on the server names the newest release; when
// it is newer than the program (compared major, minor, release, build), the
// news text "/versioncheck/NewUpdate.txt" is fetched and the installer
// ("UpdateURL") is downloaded into the data folder's "Downloads", checked
// against its signature and kept there with its version beside it. With the
// release's Auto flag the user is asked at once whether to install. The
// companion's text "/versioncheck/versioninfodxf.txt" decides whether a newer
// companion ("/pm/Vostel") replaces the one beside the program, which happens
// only after its signature checks too. When the server cannot be reached the
// share folder of the settings is looked at instead (installer, its
// signature and "versioncheck/versioninfo.txt", "versioncheck/NewUpdate.txt"),
// and the companion is left alone.

#include "platform/net/version.h"

#include <QObject>
#include <QString>

namespace platform::net {
class Download;
}

namespace shell {

using platform::net::TVersionNumber;

struct UpdateSettings {
    QString address;      // the update server; empty: no check
    QString publicKey;    // Ed25519, base64
    QString share;        // a folder; empty: none
    int maxRestarts = 3;
    // Reads the four keys of brelko.ini.
    static UpdateSettings fromSettingsFile();
};

// The news text of the update source; empty when there is none.
extern QString UpdateNewsText;

// The File page's download button captions.
QString downloadCaption(const QString& product, const QString& version, const QString& date); // "Tải bản cập nhật: ..."
QString installCaption(const QString& product, const QString& version, const QString& date);  // "Cài đặt cập nhật: ..."
inline const char* const kNoUpdateCaption = "Chưa có bản cập nhật mới";
inline const char* const kOfflineCaption = "Mạng Internet không hoạt động";
inline const char* const kLatestCaption = "Tải phần mềm bản mới nhất";

// The download window's status text: "Tải về: D Mb/T Mb  | Thời gian còn
// lại: R s | Tốc độ: S Mb/s" for `received` of `total` bytes after
// `elapsedMs` milliseconds.
QString downloadProgressText(qint64 received, qint64 total, qint64 elapsedMs);

// Starts the installer `path` after its signature ("<path>.sig") checks with
// `publicKey`. False, with the reason in `message`, when it does not check or
// cannot start; nothing runs then.
bool startVerifiedInstaller(const QString& path, const QString& publicKey, QString* message);

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(UpdateSettings settings, TVersionNumber own, QString downloadsFolder, QString programFolder,
                QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Starts the check; false when there is nothing to check (no address, no share).
    bool start();
    // The check has ended (also with an error); background downloads may still run.
    bool done() const { return done_; }

    const platform::net::VersionInfo& latest() const { return latest_; }
    // The installer last downloaded or found, waiting to be started.
    QString installerPath() const { return installer_; }
    // The installer's address and the companion's.
    QString installerUrl() const { return latest_.updateUrl; }
    QString companionUrl() const;
    // Downloads the installer again with progress (the download window's
    // "Tải về"); false when there is no installer address.
    bool downloadInstaller();
    // Starts the waiting installer after its signature checks.
    bool startInstaller(QString* message = nullptr);
    const UpdateSettings& settings() const { return settings_; }

Q_SIGNALS:
    // The File page's download button: its caption and whether it can be pressed.
    void iconChanged(const QString& caption, bool enabled);
    // Title-bar item 20 ("Cài đặt cập nhật <v>"): shown with the caption, or hidden.
    void installItemChanged(const QString& caption, bool visible);
    // Title-bar item 21: shown exactly while there is news.
    void newsChanged(bool hasNews);
    // A text for the status bar (errors included), never a modal box.
    void statusText(const QString& text);
    void downloadProgress(qint64 received, qint64 total);
    // A download ended: the installer (`companion` false) or the companion.
    void downloadFinished(bool companion, bool ok, const QString& message);
    void finished();

private:
    void versionArrived(bool ok, const QByteArray& text);
    void newsArrived(const QByteArray& text);
    void offerInstaller();
    void checkShare();
    void checkCompanion();
    void startDownload(bool companion);
    void installerReady();
    void askToInstall(const QString& notes);
    void end();

    UpdateSettings settings_;
    TVersionNumber own_;
    QString downloads_;
    QString program_;
    platform::net::VersionInfo latest_;
    QString installer_;
    bool fromShare_ = false;
    QString companionLatest_;
    bool done_ = false;
    platform::net::Download* installerDownload_ = nullptr;
    platform::net::Download* companionDownload_ = nullptr;
};

} // namespace shell
