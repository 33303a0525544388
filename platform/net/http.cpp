/*
 * Sends GET requests through one shared, lazily created manager and hands each outcome to a
 * callback. The manager's redirect and timeout settings also hold for callers that use it
 * directly.
 */
#include "http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace platform::net {

QNetworkAccessManager& networkAccess()
{
    // Held by a pointer that is not deleted, so no destructor runs during static teardown.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        m->setTransferTimeout(kTransferTimeoutMs);
        return m;
    }();
    return *manager;
}

void fetch(const QString& url, std::function<void(const FetchResult&)> done)
{
    const QUrl address(url);
    // Text without a scheme, such as "host/x.txt", is refused here, and done runs before fetch()
    // returns.
    if (!address.isValid() || address.scheme().isEmpty()) {
        FetchResult r;
        r.error = QStringLiteral("Địa chỉ không hợp lệ: ") + url;
        done(r);
        return;
    }
    QNetworkReply* reply = networkAccess().get(QNetworkRequest(address));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        FetchResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A missing length is accepted; an announced one must match the body.
        const bool whole = !length.isValid() || length.toLongLong() == r.body.size();
        r.ok = reply->error() == QNetworkReply::NoError && r.status == 200 && whole;
        if (!r.ok)
            r.error = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                               : QStringLiteral("HTTP %1").arg(r.status);
        reply->deleteLater();
        done(r);
    });
}

QString joinUrl(const QString& base, const QString& path)
{
    // Only the base loses its end slashes: "base//" and "x.txt" give "base/x.txt".
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return path.startsWith(QLatin1Char('/')) ? b + path : b + QLatin1Char('/') + path;
}

} // namespace platform::net
