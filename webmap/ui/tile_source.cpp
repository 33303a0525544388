/*
 * Supplies background map tiles from a folder on disk or over HTTP, and holds the functions and
 * dialog that change where they come from. A request first looks for the tile's file; without one
 * it fetches the address and stores the answer, and storing may lead to a trim of the folder.
 * Failed and successful fetches set an offline flag and a status text, and a signal goes out when
 * these change. New settings are checked, then saved, then given to the shared source.
 */
#include "webmap/ui/tile_source.h"

#include "platform/core/settings.h"
#include "platform/net/http.h"

#include "platform/core/dialogs.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QUrl>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace webmap_ui {

// Built on first use from the stored settings and not deleted afterwards, so callers may keep the
// reference.
TileSource& TileSource::shared()
{
    static TileSource* source = [] {
        auto* s = new TileSource;
        const platform::Settings settings;
        s->setAddress(TileKind::Street, settings.text(platform::settings::MapTileAddress),
                      settings.text(platform::settings::MapTileAttribution));
        s->setAddress(TileKind::Imagery, settings.text(platform::settings::MapImageryAddress),
                      settings.text(platform::settings::MapImageryAttribution));
        const int mb = settings.integer(platform::settings::MapTileCacheMegabytes);
        // Megabytes to bytes: 200 becomes 209715200. The shift is done in 64 bits because 100000
        // MB would overflow an int. A negative setting becomes 0, with which store() keeps
        // nothing.
        s->setCacheLimit(qint64(std::max(0, mb)) << 20);
        return s;
    }();
    return *source;
}

TileSource::TileSource(QObject* parent) : QObject(parent)
{
    folder_ = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath(QStringLiteral("brelko/tiles"));
}

void TileSource::setAddress(TileKind kind, const QString& address, const QString& attribution)
{
    address_[int(kind)] = address.trimmed();
    attribution_[int(kind)] = attribution.trimmed();
    // The old status spoke of the former address, so it is dropped here.
    setState(false, QString());
}

void TileSource::setCacheFolder(const QString& folder)
{
    folder_ = folder;
    // The count belonged to the old folder; -1 makes the next store() count the new one.
    used_ = -1;
}

QString TileSource::cachePath(TileKind kind, int z, int x, int y) const
{
    // One folder an address: another address never shows this one's tiles.
    const QByteArray id = QCryptographicHash::hash(address(kind).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    // Zoom 3, x 5, y 2 gives <folder>/<12 hex digits>/3/5/2.tile. trim() finds the files by this
    // ending.
    return QStringLiteral("%1/%2/%3/%4/%5.tile").arg(folder_, QString::fromLatin1(id)).arg(z).arg(x).arg(y);
}

void TileSource::setState(bool offline, const QString& status)
{
    // A screenful of tiles failing for the same reason signals once, not once a tile.
    if (offline == offline_ && status == status_)
        return;
    offline_ = offline;
    status_ = status;
    Q_EMIT stateChanged();
}

void TileSource::get(TileKind kind, int z, int x, int y, Done done)
{
    const QString templ = address(kind);
    // Zoom z has 2^z tiles a side: at zoom 3, x and y run from 0 to 7. A zoom outside 0 to 22
    // gives n = 0, which refuses every x and y. A refusal or a cached tile calls done before get()
    // returns, so callers must be ready for an immediate answer.
    const int n = z >= 0 && z <= 22 ? 1 << z : 0;
    if (templ.isEmpty() || x < 0 || y < 0 || x >= n || y >= n) {
        done({});
        return;
    }
    const QString path = cachePath(kind, z, x, y);
    QFile cached(path);
    if (cached.open(QIODevice::ReadOnly)) {
        const QByteArray image = cached.readAll();
        cached.close();
        // An empty file counts as no tile and is fetched again.
        if (!image.isEmpty()) {
            // used now: the last to go when the cache is trimmed
            cached.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
            done(image);
            return;
        }
    }
    QString url = templ;
    url.replace(QLatin1String("{z}"), QString::number(z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(y));
    // The source may be gone when the answer comes; the caller still gets its empty image, and
    // nothing is stored.
    QPointer<TileSource> self(this);
    platform::net::fetch(url, [self, path, url, done = std::move(done)](const platform::net::FetchResult& r) {
        if (!self) {
            done({});
            return;
        }
        if (r.ok && !r.body.isEmpty()) {
            self->store(path, r.body);
            self->setState(false, QString());
            done(r.body);
            return;
        }
        // Status 0 is taken as no network at all. With another status a server did answer, so the
        // source is not offline and the text names the tile that failed.
        if (r.status == 0)
            self->setState(true, QStringLiteral("Không có mạng: bản đồ nền chỉ có các ô đã xem trước đây; các đối tượng vẫn được vẽ"));
        else
            self->setState(false, QStringLiteral("Không tải được ô bản đồ: ") + url);
        done({});
    });
}

void TileSource::store(const QString& path, const QByteArray& image)
{
    // A limit of 0 turns storing off, and an image larger than the whole limit is not kept. The
    // caller of get() receives the image in either case.
    if (limit_ <= 0 || image.size() > limit_)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so get() cannot read a
    // half-written tile.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size() || !f.commit())
        return;
    // A running sum that spares a scan for each tile; trim() replaces it with a real count. While
    // it is still -1, the first stored tile starts that count.
    if (used_ >= 0)
        used_ += image.size();
    if (used_ < 0 || used_ > limit_)
        trim();
}

void TileSource::trim()
{
    struct Entry { QDateTime used; qint64 size; QString path; };
    std::vector<Entry> entries;
    qint64 total = 0;
    // The scan takes in the folders of all addresses, so tiles of an address no longer in use
    // count towards the limit too.
    QDirIterator it(folder_, {QStringLiteral("*.tile")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        entries.push_back({fi.lastModified(), fi.size(), fi.filePath()});
        total += fi.size();
    }
    if (total > limit_) {
        // down to nine tenths, so that a full cache is not scanned at every tile
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
        // Oldest modification time first. With a limit of 1000 bytes and 1050 on disk, files go
        // until 900 or less remain. A file that cannot be removed stays in the total.
        for (const Entry& e : entries) {
            if (total <= limit_ * 9 / 10)
                break;
            if (QFile::remove(e.path))
                total -= e.size;
        }
    }
    used_ = total;
}

// ---- the options

TileSettings currentTileSettings()
{
    const TileSource& t = TileSource::shared();
    TileSettings s;
    s.street = t.address(TileKind::Street);
    s.streetAttribution = t.attribution(TileKind::Street);
    s.imagery = t.address(TileKind::Imagery);
    s.imageryAttribution = t.attribution(TileKind::Imagery);
    s.cacheMegabytes = int(t.cacheLimit() >> 20);
    return s;
}

QString tileAddressProblem(const QString& address)
{
    const QString a = address.trimmed();
    // Empty is allowed: get() then answers without a tile for that map.
    if (a.isEmpty())
        return QString();
    const QUrl url(a);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    for (const char* part : {"{z}", "{x}", "{y}"})
        if (!web || !a.contains(QLatin1String(part)))
            return QStringLiteral("Địa chỉ ô bản đồ phải là địa chỉ http hoặc https có {z}, {x} và {y}: ") + a;
    return QString();
}

bool applyTileSettings(const TileSettings& s, QString* error)
{
    // Both addresses are checked before anything is written, so a bad second one does not leave
    // the first one changed.
    for (const QString& a : {s.street, s.imagery})
        if (const QString why = tileAddressProblem(a); !why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
    platform::Settings settings;
    settings.setText(platform::settings::MapTileAddress, s.street.trimmed());
    settings.setText(platform::settings::MapTileAttribution, s.streetAttribution.trimmed());
    settings.setText(platform::settings::MapImageryAddress, s.imagery.trimmed());
    settings.setText(platform::settings::MapImageryAttribution, s.imageryAttribution.trimmed());
    settings.setInteger(platform::settings::MapTileCacheMegabytes, std::max(0, s.cacheMegabytes));
    // If saving fails the shared source is left as it was, and the running maps keep their present
    // addresses.
    if (!settings.save(error))
        return false;
    TileSource& t = TileSource::shared();
    t.setAddress(TileKind::Street, s.street, s.streetAttribution);
    t.setAddress(TileKind::Imagery, s.imagery, s.imageryAttribution);
    t.setCacheLimit(qint64(std::max(0, s.cacheMegabytes)) << 20);
    return true;
}

bool editTileSettings(QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("FTileSettings"));
    d.setWindowTitle(QStringLiteral("Bản đồ nền"));
    const TileSettings now = currentTileSettings();
    auto* form = new QFormLayout(&d);
    auto edit = [&](const QString& text, const char* name) {
        auto* e = new QLineEdit(text, &d);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(520);
        return e;
    };
    QLineEdit* street = edit(now.street, "EdStreet");
    QLineEdit* streetText = edit(now.streetAttribution, "EdStreetAttribution");
    QLineEdit* imagery = edit(now.imagery, "EdImagery");
    QLineEdit* imageryText = edit(now.imageryAttribution, "EdImageryAttribution");
    auto* cache = new QSpinBox(&d);
    cache->setObjectName(QStringLiteral("EdCache"));
    cache->setRange(0, 100000);
    cache->setSuffix(QStringLiteral(" MB"));
    cache->setValue(now.cacheMegabytes);
    form->addRow(QStringLiteral("Bản đồ đường phố ({z}/{x}/{y}):"), street);
    form->addRow(QStringLiteral("Ghi nguồn bản đồ:"), streetText);
    form->addRow(QStringLiteral("Ảnh vệ tinh ({z}/{x}/{y}):"), imagery);
    form->addRow(QStringLiteral("Ghi nguồn ảnh:"), imageryText);
    form->addRow(QStringLiteral("Bộ nhớ đệm ô bản đồ:"), cache);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // OK is tied to this check and not to accept() directly: a refused address shows the reason
    // and leaves the window open with the typed text. The captures by reference hold because
    // exec() runs inside this function.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        QString why;
        if (applyTileSettings({street->text(), streetText->text(), imagery->text(), imageryText->text(), cache->value()}, &why))
            d.accept();
        else
            platform::showMessage(QStringLiteral("Bản đồ nền"), why, platform::DialogIcon::Error);
    });
    return d.exec() == QDialog::Accepted;
}

} // namespace webmap_ui
