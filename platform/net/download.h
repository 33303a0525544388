#pragma once
// One verified download. The body goes to a temporary name beside the target
// ("<target>.part"); it is complete when its size is the length the server
// announced. An incomplete or failed body is removed and the download starts
// again, a bounded number of times. A complete body is then checked against
// its detached signature (the address followed by ".sig") with the public
// key of the settings, and only a body that checks is renamed over the
// target, with its signature kept beside it ("<target>.sig") so that it can
// be checked again before it runs. Nothing partial or unchecked is left.

#include <QObject>
#include <QString>

class QFile;
class QNetworkReply;

namespace platform::net {

struct DownloadRequest {
    QString url;
    QString target;         // the final path
    QString publicKey;      // the settings' Ed25519 key
    int maxRestarts = 3;    // full new downloads after the first
    bool executable = false; // the target may be run (its owner's execute bit)
};

class Download : public QObject {
    Q_OBJECT
public:
    explicit Download(DownloadRequest request, QObject* parent = nullptr);
    ~Download() override;

    const DownloadRequest& request() const { return request_; }
    // Starts (or, after a finish, starts again); returns at once.
    void start();
    // How many times the body was fetched so far.
    int attempts() const { return attempts_; }
    QString partialPath() const { return request_.target + QStringLiteral(".part"); }

Q_SIGNALS:
    // Bytes so far and the announced length (-1 unknown).
    void progress(qint64 received, qint64 total);
    // `ok`: the checked file is in place. Otherwise `message` says why, in
    // words for the user.
    void finished(bool ok, const QString& message);

private:
    void attempt();
    void bodyFinished();
    void verify(const QByteArray& signature);
    void fail(const QString& message);
    void removePartial();

    DownloadRequest request_;
    int attempts_ = 0;
    QNetworkReply* reply_ = nullptr;
    QFile* file_ = nullptr;
    qint64 announced_ = -1;
    bool writeFailed_ = false;
};

} // namespace platform::net
