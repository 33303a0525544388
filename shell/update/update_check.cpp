/*
 * Finds out whether a newer release exists and brings its installer to the point where it can be
 * started. The server route is a chain of asynchronous steps: start(), versionArrived(), the news
 * text, offerInstaller(), startDownload(), installerReady() and, with the Auto flag,
 * askToInstall(). checkShare() is the synchronous route through a folder and joins the chain at
 * installerReady(). Both fill latest_ first, because the later steps take captions and addresses
 * from it. Connect the signals before calling start(): the share route can emit finished() before
 * start() returns.
 */
#include "update_check.h"

#include "platform/core/dialogs.h"
#include "platform/core/settings.h"
#include "platform/core/shell_ops.h"
#include "platform/net/download.h"
#include "platform/net/http.h"
#include "platform/net/signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

QString shell::UpdateNewsText;

namespace shell {
namespace {

using platform::net::joinUrl;

const QString kVersionPath = QStringLiteral("/versioncheck/versioninfo.txt");
const QString kNotesPath = QStringLiteral("/versioncheck/UpdateView.txt");
const QString kNewsPath = QStringLiteral("/versioncheck/NewUpdate.txt");
const QString kCompanionVersionPath = QStringLiteral("/versioncheck/versioninfodxf.txt");
const QString kCompanionPath = QStringLiteral("/pm/Vostel");
const QString kShareInstaller = QStringLiteral("brelko2019_setup");
const QString kCompanionName = QStringLiteral("Vostel");
const QString kCaption = QStringLiteral("CẬP NHẬT PHẦN MỀM");
const QString kDefaultNotes = QStringLiteral("Cập nhật, fix lỗi một số ứng dụng...");

// The version a verified download was of, kept beside it.
QString versionFile(const QString& path) { return path + QStringLiteral(".version"); }

// An absent or unreadable record reads as empty; checkCompanion() then falls back on the program's
// own version.
QString readVersionFile(const QString& path)
{
    QFile f(versionFile(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Replaces the whole record. A file that cannot be opened is passed over in silence; at worst the
// download is repeated by a later check.
void writeVersionFile(const QString& path, const QString& version)
{
    QFile f(versionFile(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(version.toUtf8());
}

// A missing file and an empty one both give an empty array, so a caller that must tell them apart
// looks for the file first, as checkShare() does with the news.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString question(const QString& text) { return text + QStringLiteral("\"Có cài đặt luôn không\"?"); }

} // namespace

UpdateSettings UpdateSettings::fromSettingsFile()
{
    const platform::Settings s;
    UpdateSettings u;
    // Trimmed, so that an address or share made of blanks counts as empty and start() does not
    // take that route.
    u.address = s.text(platform::settings::UpdateAddress).trimmed();
    u.publicKey = s.text(platform::settings::UpdatePublicKey).trimmed();
    u.share = s.text(platform::settings::UpdateShare).trimmed();
    // A negative number in the settings becomes 0.
    u.maxRestarts = std::max(0, s.integer(platform::settings::UpdateRestarts));
    return u;
}

QString downloadCaption(const QString& product, const QString& version, const QString& date)
{
    return QStringLiteral("Tải bản cập nhật: ") + product + QStringLiteral(" - V.") + version + QStringLiteral(", ngày: ") + date;
}

QString installCaption(const QString& product, const QString& version, const QString& date)
{
    return QStringLiteral("Cài đặt cập nhật: ") + product + QStringLiteral(" - V.") + version + QStringLiteral(", ngày: ") + date;
}

QString downloadProgressText(qint64 received, qint64 total, qint64 elapsedMs)
{
    const double mb = 1048576.0;
    // The added millisecond keeps a first report at 0 ms from dividing by zero. For 5242880 of
    // 10485760 bytes after 1999 ms the speed is 2621.44, and the text shows 5.00 of 10.0, 2.0 s
    // left and a rate of 2.56.
    const double speed = double(received) / double(elapsedMs + 1); // bytes per millisecond
    const double d = received / mb;
    const QString done = QStringLiteral("%1").arg(d, 3, 'f', d < 10 ? 2 : 1);
    const QString all = QStringLiteral("%1").arg(total / mb, 3, 'f', 1);
    // Before the first byte the speed is 0, and the time left is shown as 0.0 instead of being
    // divided by it.
    const QString left = QStringLiteral("%1").arg(speed > 0 ? (total - received) / 1000.0 / speed : 0.0, 3, 'f', 1);
    const QString rate = QStringLiteral("%1").arg(speed / 1024.0, 2, 'f', 2);
    return QStringLiteral("Tải về: ") + done + QStringLiteral("Mb/") + all + QStringLiteral("Mb  | Thời gian còn lại: ") + left
         + QStringLiteral("s | Tốc độ: ") + rate + QStringLiteral("Mb/s");
}

bool startVerifiedInstaller(const QString& path, const QString& publicKey, QString* message)
{
    // The signature is checked at each start, also for a file whose download was checked earlier,
    // because the file may have lain on disk for some time in between. Any result but Valid ends
    // here, before the program is started.
    const platform::net::SignatureCheck check =
        platform::net::verifyFileEd25519(path, path + QStringLiteral(".sig"), publicKey);
    if (check != platform::net::SignatureCheck::Valid) {
        if (message)
            *message = platform::net::signatureMessage(check, path);
        return false;
    }
    // The installer gets no arguments and runs with its own folder as the working directory.
    if (!platform::startProgram(path, {}, QFileInfo(path).absolutePath())) {
        if (message)
            *message = QStringLiteral("Không chạy được tệp cài đặt: ") + QDir::toNativeSeparators(path);
        return false;
    }
    return true;
}

UpdateCheck::UpdateCheck(UpdateSettings settings, TVersionNumber own, QString downloadsFolder, QString programFolder,
                         QObject* parent)
    : QObject(parent), settings_(std::move(settings)), own_(own), downloads_(std::move(downloadsFolder)),
      program_(std::move(programFolder))
{
}

UpdateCheck::~UpdateCheck() = default;

QString UpdateCheck::companionUrl() const { return joinUrl(settings_.address, kCompanionPath); }

bool UpdateCheck::start()
{
    done_ = false;
    // Without an address the share is the only source; with one, the share is tried only after the
    // version fetch has failed.
    if (settings_.address.isEmpty()) {
        if (settings_.share.isEmpty())
            return false;
        checkShare();
        return true;
    }
    // The answer may arrive after this object is gone. The callback therefore tests the guarded
    // pointer before it touches a member; the other fetches here do the same.
    const QPointer<UpdateCheck> self(this);
    platform::net::fetch(joinUrl(settings_.address, kVersionPath), [this, self](const platform::net::FetchResult& r) {
        if (self)
            versionArrived(r.ok, r.body);
    });
    return true;
}

void UpdateCheck::versionArrived(bool ok, const QByteArray& text)
{
    if (!ok) {
        if (!settings_.share.isEmpty()) {
            checkShare();
            return;
        }
        Q_EMIT statusText(QStringLiteral("Lỗi: kết nối mạng kiểm tra cập nhật"));
        Q_EMIT iconChanged(QString::fromUtf8(kOfflineCaption), false);
        end();
        return;
    }
    // Must be set before anything below runs: the comparison, the captions and the installer's
    // address are read from it.
    latest_ = platform::net::parseVersionInfo(text);
    if (!platform::net::isNewer(latest_.latest, own_)) {
        Q_EMIT installItemChanged(QString(), false);
        Q_EMIT iconChanged(QString::fromUtf8(kNoUpdateCaption), false);
        Q_EMIT newsChanged(!UpdateNewsText.isEmpty());
        // This only sends a request, so end() follows at once and a companion download may run on
        // after finished().
        checkCompanion();
        end();
        return;
    }
    const QPointer<UpdateCheck> self(this);
    platform::net::fetch(joinUrl(settings_.address, kNewsPath), [this, self](const platform::net::FetchResult& r) {
        if (!self)
            return;
        // A failed news fetch keeps the earlier news text and does not hold back the installer.
        if (r.ok)
            newsArrived(r.body);
        Q_EMIT newsChanged(!UpdateNewsText.isEmpty());
        offerInstaller();
        checkCompanion();
        end();
    });
}

void UpdateCheck::newsArrived(const QByteArray& text) { UpdateNewsText = QString::fromUtf8(text); }

void UpdateCheck::offerInstaller()
{
    const QString name = platform::net::FileNameFromUrl(latest_.updateUrl);
    if (name.isEmpty()) {
        Q_EMIT statusText(QStringLiteral("Bản cập nhật mới không có địa chỉ tải về"));
        Q_EMIT iconChanged(downloadCaption(latest_.product, latest_.latestText, latest_.date), false);
        return;
    }
    const QString path = QDir(downloads_).filePath(name);
    const bool current = QFileInfo::exists(path) && QFileInfo::exists(path + QStringLiteral(".sig"))
                      && readVersionFile(path) == latest_.latestText;
    if (current) {
        installer_ = path;
        installerReady();
        return;
    }
    Q_EMIT iconChanged(downloadCaption(latest_.product, latest_.latestText, latest_.date), true);
    startDownload(false);
}

bool UpdateCheck::downloadInstaller()
{
    // An installer from the share is started from where it lies, so there is nothing to download
    // for it.
    if (platform::net::FileNameFromUrl(latest_.updateUrl).isEmpty() || fromShare_)
        return false;
    startDownload(false);
    return true;
}

void UpdateCheck::startDownload(bool companion)
{
    // A reference to the member pointer, so the same code serves both downloads and the new object
    // lands in the right member.
    platform::net::Download*& slot = companion ? companionDownload_ : installerDownload_;
    // The old object is deleted later, not now, since a listener of downloadFinished() may call
    // downloadInstaller() while that object is still emitting.
    if (slot)
        slot->deleteLater();
    platform::net::DownloadRequest req;
    req.url = companion ? companionUrl() : latest_.updateUrl;
    req.target = companion ? QDir(program_).filePath(kCompanionName)
                           : QDir(downloads_).filePath(platform::net::FileNameFromUrl(latest_.updateUrl));
    req.publicKey = settings_.publicKey;
    req.maxRestarts = settings_.maxRestarts;
    req.executable = true;
    slot = new platform::net::Download(req, this);
    connect(slot, &platform::net::Download::progress, this, &UpdateCheck::downloadProgress);
    const QString target = req.target;
    // The version record and installer_ are set before downloadFinished() goes out, so a listener
    // can already use installerPath(). installerReady() comes last, so listeners hear of the end
    // before any question is prepared. A failed download leaves both the record and installer_
    // untouched.
    connect(slot, &platform::net::Download::finished, this, [this, companion, target](bool ok, const QString& message) {
        if (!ok) {
            Q_EMIT statusText(message);
            Q_EMIT downloadFinished(companion, false, message);
            return;
        }
        if (companion) {
            writeVersionFile(target, companionLatest_);
        } else {
            writeVersionFile(target, latest_.latestText);
            installer_ = target;
        }
        Q_EMIT downloadFinished(companion, true, QString());
        if (!companion)
            installerReady();
    });
    // Started only after the signals are connected, so that none is missed.
    slot->start();
}

void UpdateCheck::installerReady()
{
    // Without the Auto flag the installer is merely offered, through the title-bar item and the
    // button.
    if (!latest_.autoInstall) {
        Q_EMIT installItemChanged(QStringLiteral("Cài đặt cập nhật ") + latest_.latestText, true);
        Q_EMIT iconChanged(installCaption(latest_.product, latest_.latestText, latest_.date), true);
        return;
    }
    if (fromShare_) {
        askToInstall(QString());
        return;
    }
    const QPointer<UpdateCheck> self(this);
    platform::net::fetch(joinUrl(settings_.address, kNotesPath), [this, self](const platform::net::FetchResult& r) {
        if (!self)
            return;
        // A failed fetch or a text of blanks gives empty notes, which the default text replaces.
        const QString notes = r.ok ? QString::fromUtf8(r.body).trimmed() : QString();
        askToInstall(notes.isEmpty() ? kDefaultNotes : notes);
    });
}

void UpdateCheck::askToInstall(const QString& notes)
{
    const QString head = QStringLiteral("Phần mềm có cập nhật mới: ") + latest_.product + QStringLiteral(" - V.")
                       + latest_.latestText + QStringLiteral(", ngày: ") + latest_.date;
    const QString text = fromShare_ ? head + QStringLiteral("-> cập nhật, fix lỗi một số ứng dụng... ")
                                    : head + QStringLiteral("\r\n") + notes;
    const platform::DialogAnswer answer = platform::Dialogs::current().ask(
        kCaption, question(text), platform::DialogButtons::YesNo,
        fromShare_ ? platform::DialogIcon::Error : platform::DialogIcon::Question);
    // "No" and a failed start both end in the offer below, so the user can still install later;
    // only a successful start withdraws it.
    if (answer == platform::DialogAnswer::Yes) {
        QString message;
        if (startInstaller(&message)) {
            Q_EMIT installItemChanged(QString(), false);
            Q_EMIT iconChanged(QString::fromUtf8(kNoUpdateCaption), false);
            return;
        }
        platform::showError(kCaption, message);
    }
    Q_EMIT installItemChanged(QStringLiteral("Cài đặt cập nhật ") + latest_.latestText, true);
    Q_EMIT iconChanged(installCaption(latest_.product, latest_.latestText, latest_.date), true);
}

bool UpdateCheck::startInstaller(QString* message)
{
    // Tested before the signature, so that a missing installer gets a message of its own.
    if (installer_.isEmpty() || !QFileInfo::exists(installer_)) {
        if (message)
            *message = QStringLiteral("Không tìm thấy tệp cài đặt: ") + QDir::toNativeSeparators(installer_);
        return false;
    }
    return startVerifiedInstaller(installer_, settings_.publicKey, message);
}

void UpdateCheck::checkShare()
{
    // From here on downloadInstaller() and checkCompanion() decline, and installerReady() asks
    // without fetching notes from the server.
    fromShare_ = true;
    const QDir share(settings_.share);
    const QString installer = share.filePath(kShareInstaller);
    if (!QFileInfo::exists(installer)) {
        Q_EMIT installItemChanged(QString(), false);
        Q_EMIT iconChanged(QString::fromUtf8(kOfflineCaption), false);
        end();
        return;
    }
    // The share's installer carries no version of its own: its release text tells it.
    latest_ = platform::net::parseVersionInfo(readFile(share.filePath(QStringLiteral("versioncheck/versioninfo.txt"))));
    if (!platform::net::isNewer(latest_.latest, own_)) {
        Q_EMIT installItemChanged(QString(), false);
        Q_EMIT iconChanged(QString::fromUtf8(kNoUpdateCaption), false);
        Q_EMIT newsChanged(!UpdateNewsText.isEmpty());
        end();
        return;
    }
    // The path inside the share itself: no local copy is made, so the share must still be
    // reachable when the installer is started.
    installer_ = installer;
    const QString news = share.filePath(QStringLiteral("versioncheck/NewUpdate.txt"));
    if (QFileInfo::exists(news))
        UpdateNewsText = QString::fromUtf8(readFile(news));
    Q_EMIT newsChanged(!UpdateNewsText.isEmpty());
    // With the Auto flag the question is put and answered inside this call, so finished() comes
    // after it. On the server route the notes are fetched first and finished() does not wait for
    // the answer.
    installerReady();
    end();
}

void UpdateCheck::checkCompanion()
{
    // The companion is replaced in the program's folder, so without write access there the request
    // is not worth sending.
    if (fromShare_ || !QFileInfo(program_).isWritable())
        return;
    const QPointer<UpdateCheck> self(this);
    platform::net::fetch(joinUrl(settings_.address, kCompanionVersionPath), [this, self](const platform::net::FetchResult& r) {
        if (!self || !r.ok)
            return;
        const TVersionNumber latest = platform::net::ParseVersion(platform::net::versionTextValue(r.body, QStringLiteral("LatestVersion")));
        const QString path = QDir(program_).filePath(kCompanionName);
        const QString recorded = readVersionFile(path);
        // A companion without a version record is taken to be as old as the program: with the
        // program at 2.0 and 2.1 on the server, it is replaced. A missing companion is downloaded
        // whatever the versions say.
        const TVersionNumber installed = recorded.isEmpty() ? own_ : platform::net::ParseVersion(recorded);
        if (QFileInfo::exists(path) && !platform::net::isNewer(latest, installed))
            return;
        // Kept in a member because the version record is written only when the download has
        // finished.
        companionLatest_ = platform::net::versionText(latest);
        startDownload(true);
    });
}

void UpdateCheck::end()
{
    if (done_)
        return;
    // Set before the signal, so that a listener asking done() gets true and a second end() emits
    // nothing.
    done_ = true;
    Q_EMIT finished();
}

} // namespace shell
