#pragma once
// Tests talk to 127.0.0.1 only: every other host goes to a proxy that is not
// there, so an address of the settings' defaults (tile servers, web sites) is
// never contacted. The tiles the maps cache go to a folder of the run.

#include <QNetworkProxyFactory>
#include <QTemporaryDir>
#include <QUrl>

namespace test_support {

class LoopbackOnly : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"))
            return {QNetworkProxy::NoProxy};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }
};

inline void loopbackOnly()
{
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnly);
    static QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    // the web engine's own requests (pages of the web tab): loopback is never proxied
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--proxy-server"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --proxy-server=127.0.0.1:9");
}

} // namespace test_support
