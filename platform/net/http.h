#pragma once
// Asynchronous HTTP GETs of small texts (version texts, notes, news). Every
// request follows redirects that stay as safe as the first address, gives up
// after a transfer timeout and answers once, on the thread that asked.

#include <QByteArray>
#include <QString>
#include <functional>

class QNetworkAccessManager;

namespace platform::net {

// The program's one network access manager (created on first use).
QNetworkAccessManager& networkAccess();

struct FetchResult {
    bool ok = false;      // HTTP 200 with the whole body
    int status = 0;       // the HTTP status (0: no answer)
    QByteArray body;
    QString error;        // why not, in the network layer's words
};

// The milliseconds a transfer may stall before it is given up.
inline constexpr int kTransferTimeoutMs = 30000;

// GETs `url` and calls `done` with the outcome; returns at once.
void fetch(const QString& url, std::function<void(const FetchResult&)> done);

// An address under a base: "http://h:8000" + "/versioncheck/x.txt", without a
// doubled "/".
QString joinUrl(const QString& base, const QString& path);

} // namespace platform::net
