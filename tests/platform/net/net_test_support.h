#pragma once
// A local HTTP server (python3's http.server on 127.0.0.1) over a temporary
// folder, and Ed25519 keys and signatures made with openssl, for the tests of
// the update check and its downloads.

#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace net_test {

inline QByteArray runOpenssl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}

// A key pair in `folder`: the private key file and the public key as the
// settings hold it (the base64 line of `openssl pkey -pubout`).
struct KeyPair {
    QString privateFile;
    QString publicKey;
};

inline KeyPair makeKey(const QString& folder, const QString& name = QStringLiteral("key"))
{
    KeyPair k;
    k.privateFile = QDir(folder).filePath(name + QStringLiteral(".pem"));
    runOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"), QStringLiteral("-out"), k.privateFile});
    const QByteArray pem = runOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), k.privateFile, QStringLiteral("-pubout")});
    for (const QByteArray& line : pem.split('\n'))
        if (!line.startsWith("-----") && !line.trimmed().isEmpty())
            k.publicKey += QString::fromLatin1(line.trimmed());
    return k;
}

// Writes `file` + ".sig": the detached signature of `file` with `key`.
inline void sign(const QString& file, const KeyPair& key)
{
    runOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                key.privateFile, QStringLiteral("-in"), file, QStringLiteral("-out"), file + QStringLiteral(".sig")});
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Server {
public:
    Server()
    {
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {testing_support::fixture(QStringLiteral("platform/net/server.py")), root_.path()});
        if (process_.waitForReadyRead(20000))
            port_ = QString::fromLatin1(process_.readLine()).trimmed().toInt();
    }
    ~Server()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool running() const { return port_ > 0; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString path(const QString& relative) const { return QDir(root_.path()).filePath(relative); }
    // The request paths so far, in order.
    QStringList requests() const
    {
        return QString::fromUtf8(readFile(path(QStringLiteral("requests.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
};

// Runs the event loop until `done` or 20 s.
inline bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace net_test
