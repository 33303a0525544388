#pragma once
// Detached Ed25519 signatures of downloaded files. The public key is a
// setting: the base64 text of the key as `openssl pkey -pubout` writes it
// (the line between the PEM markers), of the whole PEM text, or of the raw
// 32 key bytes. A signature is the 64 signature bytes, raw or in base64.

#include <QByteArray>
#include <QString>

namespace platform::net {

enum class SignatureCheck {
    Valid,
    NoKey,          // no public key in the settings
    BadKey,         // the key text is not an Ed25519 public key
    BadSignature,   // not 64 bytes, or it does not match the file
    Unreadable,     // the file or the signature cannot be read
};

// Checks `data` against `signature` with `publicKey` (the setting's text).
SignatureCheck verifyEd25519(const QByteArray& data, const QByteArray& signature, const QString& publicKey);
// The same for a file and its signature file.
SignatureCheck verifyFileEd25519(const QString& file, const QString& signatureFile, const QString& publicKey);

// What the user reads for an outcome other than Valid, naming `file`.
QString signatureMessage(SignatureCheck check, const QString& file);

} // namespace platform::net
