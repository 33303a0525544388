/*
 * Fetches a body into a partial file, checks its signature and renames it into place. Control runs
 * from start() through attempt() to bodyFinished(), which either tries again or fetches the
 * signature for verify(); the outcome leaves through the finished signal. The steps share one
 * partial path, file and reply, so start() must not be called while a transfer is running.
 */
#include "download.h"

#include "http.h"
#include "signature.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <cstdio>

namespace platform::net {

Download::Download(DownloadRequest request, QObject* parent) : QObject(parent), request_(std::move(request)) {}

Download::~Download()
{
    if (reply_) {
        // abort() emits finished at once, which would run bodyFinished() on an object being
        // destroyed, so the connections go first.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    delete file_;
    file_ = nullptr;
    removePartial();
}

void Download::start()
{
    attempts_ = 0;
    attempt();
}

void Download::removePartial()
{
    QFile::remove(partialPath());
}

// Each try begins with an empty file; nothing is resumed. If the file cannot be opened on the
// first try, finished is emitted before start() returns, so listeners must be connected by then.
void Download::attempt()
{
    ++attempts_;
    QDir().mkpath(QFileInfo(request_.target).absolutePath());
    delete file_;
    file_ = new QFile(partialPath());
    writeFailed_ = false;
    announced_ = -1;
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Không ghi được tệp tải về: ") + QDir::toNativeSeparators(partialPath()));
        return;
    }
    reply_ = networkAccess().get(QNetworkRequest(QUrl(request_.url)));
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        // -1 means no announced length, which bodyFinished() does not accept as complete.
        announced_ = length.isValid() ? length.toLongLong() : -1;
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        const QByteArray chunk = reply_->readAll();
        // A short write is only noted here; bodyFinished() reports it when the transfer ends.
        if (file_->write(chunk) != chunk.size())
            writeFailed_ = true;
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, &Download::progress);
    connect(reply_, &QNetworkReply::finished, this, &Download::bodyFinished);
}

void Download::bodyFinished()
{
    QNetworkReply* reply = reply_;
    // Cleared early so that attempt() can store a new reply and the destructor leaves this one
    // alone.
    reply_ = nullptr;
    // Takes the bytes no readyRead has collected yet; without them the size below could fall
    // short.
    const QByteArray rest = reply->readAll();
    if (file_->write(rest) != rest.size())
        writeFailed_ = true;
    const qint64 written = file_->size();
    file_->close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    // A local write error ends the download at once; only an incomplete body is fetched again.
    if (writeFailed_) {
        fail(QStringLiteral("Không ghi được tệp tải về: ") + QDir::toNativeSeparators(partialPath()));
        return;
    }
    // Complete: an answer 200 whose body has the announced length.
    const bool complete = error == QNetworkReply::NoError && status == 200 && announced_ >= 0 && written == announced_;
    if (!complete) {
        removePartial();
        // With maxRestarts 3, tries 1 to 3 lead to another and the fourth reports the failure.
        if (attempts_ <= request_.maxRestarts) {
            attempt();
            return;
        }
        // The first cause that applies is named. An answer 200 that ends without a network error
        // after 600 of 1000 announced bytes gives 600/1000.
        const QString why = status > 0 && status != 200 ? QStringLiteral("HTTP %1").arg(status)
                          : error != QNetworkReply::NoError ? errorText
                          : announced_ < 0                  ? QStringLiteral("không rõ độ dài tệp")
                                                            : QStringLiteral("nhận %1/%2 byte").arg(written).arg(announced_);
        Q_EMIT finished(false, QStringLiteral("Tải về không thành công sau %1 lần: %2 (%3)")
                                   .arg(attempts_)
                                   .arg(FileNameFromUrl(request_.url), why));
        return;
    }
    // fetch() ties its callback to its own reply, so this object may be gone when the signature
    // arrives.
    const QPointer<Download> self(this);
    fetch(request_.url + QStringLiteral(".sig"), [this, self](const FetchResult& r) {
        if (!self)
            return;
        if (!r.ok) {
            fail(QStringLiteral("Không tải được chữ ký của tệp (") + r.error + QStringLiteral("): ")
                 + QDir::toNativeSeparators(request_.target));
            return;
        }
        verify(r.body);
    });
}

void Download::verify(const QByteArray& signature)
{
    QFile body(partialPath());
    if (!body.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Không đọc được tệp tải về: ") + QDir::toNativeSeparators(partialPath()));
        return;
    }
    const SignatureCheck check = verifyEd25519(body.readAll(), signature, request_.publicKey);
    body.close();
    if (check != SignatureCheck::Valid) {
        fail(signatureMessage(check, request_.target));
        return;
    }
    // The signature goes beside the target first, then the body replaces the
    // target in one rename.
    const QString sigPath = request_.target + QStringLiteral(".sig");
    QFile sig(sigPath + QStringLiteral(".part"));
    const bool sigWritten = sig.open(QIODevice::WriteOnly | QIODevice::Truncate) && sig.write(signature) == signature.size();
    sig.close();
    // On POSIX systems std::rename replaces an existing file in one step, while QFile::rename
    // refuses a name that is taken.
    if (!sigWritten || std::rename(QFile::encodeName(sig.fileName()).constData(), QFile::encodeName(sigPath).constData()) != 0) {
        QFile::remove(sig.fileName());
        fail(QStringLiteral("Không ghi được chữ ký của tệp: ") + QDir::toNativeSeparators(sigPath));
        return;
    }
    // A rename keeps the permissions, so they are set under the partial name.
    if (request_.executable)
        QFile::setPermissions(partialPath(), QFile::permissions(partialPath()) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    if (std::rename(QFile::encodeName(partialPath()).constData(), QFile::encodeName(request_.target).constData()) != 0) {
        fail(QStringLiteral("Không thay được tệp: ") + QDir::toNativeSeparators(request_.target));
        return;
    }
    Q_EMIT finished(true, QString());
}

void Download::fail(const QString& message)
{
    if (file_)
        file_->close();
    removePartial();
    Q_EMIT finished(false, message);
}

} // namespace platform::net
