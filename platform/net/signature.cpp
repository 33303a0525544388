/*
 * Decides whether data carries a valid Ed25519 signature, using OpenSSL. Key text and signature
 * are first brought to their binary forms, and each stage that fails has its own outcome, which
 * signatureMessage() turns into text for the user. The file variant only reads both files and
 * passes their contents on.
 */
#include "signature.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace platform::net {
namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Returns null for text that yields no Ed25519 key; verifyEd25519() reports that as BadKey.
Pkey publicKeyOf(const QString& text)
{
    QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty())
        return nullptr;
    if (t.contains("-----BEGIN")) {
        // A whole PEM text (a setting keeps it on one line: rebuild the breaks).
        QByteArray body = t;
        // Only public key markers are removed. Any other PEM label leaves its dashes in the text,
        // and the strict decoding below then fails.
        body.replace("-----BEGIN PUBLIC KEY-----", "").replace("-----END PUBLIC KEY-----", "");
        t = body.trimmed();
    }
    // Strict base64 decoding stops at blanks and line breaks, so they are taken out first.
    t.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    const QByteArray der = QByteArray::fromBase64(t, QByteArray::AbortOnBase64DecodingErrors);
    if (der.isEmpty())
        return nullptr;
    // 32 bytes are the bare key; any other length has to parse as a DER public key structure.
    if (der.size() == 32)
        return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(der.constData()), 32));
    // d2i_PUBKEY moves the pointer it is given, hence a separate variable. It also accepts other
    // key types, such as RSA, so the type is checked afterwards.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    Pkey key(d2i_PUBKEY(nullptr, &p, long(der.size())));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

QByteArray signatureBytes(const QByteArray& raw)
{
    // Raw bytes are tested before any trimming, since a binary signature may end in a byte that
    // looks like a blank. Base64 of 64 bytes takes 88 characters, so the two forms cannot be
    // confused.
    if (raw.size() == 64)
        return raw;
    const QByteArray decoded = QByteArray::fromBase64(raw.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded.size() == 64 ? decoded : QByteArray();
}

} // namespace

SignatureCheck verifyEd25519(const QByteArray& data, const QByteArray& signature, const QString& publicKey)
{
    if (publicKey.trimmed().isEmpty())
        return SignatureCheck::NoKey;
    const Pkey key = publicKeyOf(publicKey);
    if (!key)
        return SignatureCheck::BadKey;
    const QByteArray sig = signatureBytes(signature);
    if (sig.isEmpty())
        return SignatureCheck::BadSignature;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return SignatureCheck::BadKey;
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                                    reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    // Zero means a mismatch and a negative value an error; neither counts as valid.
    return ok == 1 ? SignatureCheck::Valid : SignatureCheck::BadSignature;
}

SignatureCheck verifyFileEd25519(const QString& file, const QString& signatureFile, const QString& publicKey)
{
    // Tested before the files are opened, so a missing key is reported as NoKey even when a file
    // is unreadable too.
    if (publicKey.trimmed().isEmpty())
        return SignatureCheck::NoKey;
    QFile f(file), s(signatureFile);
    if (!f.open(QIODevice::ReadOnly) || !s.open(QIODevice::ReadOnly))
        return SignatureCheck::Unreadable;
    return verifyEd25519(f.readAll(), s.readAll(), publicKey);
}

QString signatureMessage(SignatureCheck check, const QString& file)
{
    const QString name = QDir::toNativeSeparators(file);
    switch (check) {
    case SignatureCheck::Valid:
        return {};
    case SignatureCheck::NoKey:
        return QStringLiteral("Chưa có khóa công khai để kiểm tra chữ ký bản cập nhật; tệp không được chạy: ") + name;
    case SignatureCheck::BadKey:
        return QStringLiteral("Khóa công khai trong thiết lập không đúng dạng Ed25519; tệp không được chạy: ") + name;
    case SignatureCheck::BadSignature:
        return QStringLiteral("Chữ ký của tệp không đúng, tệp không được chạy: ") + name;
    case SignatureCheck::Unreadable:
        return QStringLiteral("Không đọc được tệp hoặc chữ ký của tệp: ") + name;
    }
    return {};
}

} // namespace platform::net
