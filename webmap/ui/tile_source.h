#pragma once
// The map's background tiles for both views: the street map and the imagery,
// each an address with {z}, {x} and {y}, fetched once and kept on disk (up to
// a size; the tiles used longest ago go first), so that a map seen once shows
// again without a network. Without a network the source says so and the maps
// keep drawing their objects.

#include <QObject>
#include <QString>

#include <functional>

namespace webmap_ui {

enum class TileKind { Street = 0, Imagery = 1 };

class TileSource : public QObject {
    Q_OBJECT
public:
    // The addresses, attributions, cache size and folder of the settings.
    static TileSource& shared();
    explicit TileSource(QObject* parent = nullptr);

    QString address(TileKind kind) const { return address_[int(kind)]; }
    QString attribution(TileKind kind) const { return attribution_[int(kind)]; }
    void setAddress(TileKind kind, const QString& address, const QString& attribution);
    QString cacheFolder() const { return folder_; }
    void setCacheFolder(const QString& folder);
    qint64 cacheLimit() const { return limit_; }
    void setCacheLimit(qint64 bytes) { limit_ = bytes; }
    // The last fetch failed: the maps work from the cache alone.
    bool offline() const { return offline_; }
    // What the status line says about the tiles (empty when all is well).
    QString statusText() const { return status_; }

    using Done = std::function<void(const QByteArray& image)>;  // empty: no tile
    // The tile from the cache, else from its address (and then cached).
    void get(TileKind kind, int z, int x, int y, Done done);

Q_SIGNALS:
    void stateChanged();

private:
    QString cachePath(TileKind kind, int z, int x, int y) const;
    void store(const QString& path, const QByteArray& image);
    void trim();
    void setState(bool offline, const QString& status);

    QString address_[2], attribution_[2];
    QString folder_;
    qint64 limit_ = qint64(200) << 20;
    qint64 used_ = -1;  // bytes in the cache, -1 not counted yet
    bool offline_ = false;
    QString status_;
};

// The tile choices of the map page's options, kept in brelko.ini.
struct TileSettings {
    QString street, streetAttribution, imagery, imageryAttribution;
    int cacheMegabytes = 200;
};
TileSettings currentTileSettings();
// Why an address cannot serve tiles (empty: it can, or it is empty): an
// http or https address with {z}, {x} and {y}.
QString tileAddressProblem(const QString& address);
// Stores the choices and gives them to the shared source; false, with the
// reason, when an address cannot serve tiles (nothing is changed then).
bool applyTileSettings(const TileSettings& s, QString* error = nullptr);
// The options window "Bản đồ nền": the two addresses, their attributions and
// the cache's size; true when the user applied a change.
bool editTileSettings(QWidget* parent);

} // namespace webmap_ui
