// The update's signature check over any bytes: byte 1 gives the length of a
// key text (none: the test's own public key), byte 2 that of the signature
// (raw or base64), the rest is the downloaded file. The check of the bytes
// as downloaded and of the file with its ".sig" beside it agree, and a file
// that checks stops checking once one of its bytes changes: the check is
// never weaker than the signature.
#include "platform/net/signature.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>

#include <algorithm>

namespace {

// The public half of the key that signs the seeds (make_seeds.py).
const QString kTestKey = QStringLiteral("MCowBQYDK2VwAyEAoX+J78NPmhu3/OVTcqbY/qImkDig/C3ySAalWHoEGfU=");

QByteArray part(const uint8_t*& at, size_t& left, size_t n)
{
    n = std::min(n, left);
    const QByteArray b(reinterpret_cast<const char*>(at), qsizetype(n));
    at += n;
    left -= n;
    return b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    using platform::net::SignatureCheck;
    const size_t keyLength = data[1], signatureLength = data[2];
    const uint8_t* at = data + 3;
    size_t left = size - 3;
    const QByteArray keyText = part(at, left, keyLength);
    const QByteArray signature = part(at, left, signatureLength);
    QByteArray body = part(at, left, left);
    const QString key = keyLength == 0 ? kTestKey : QString::fromLatin1(keyText);

    const SignatureCheck inMemory = platform::net::verifyEd25519(body, signature, key);
    platform::net::signatureMessage(inMemory, QStringLiteral("BrelkoSetup.run"));

    const QString file = fuzz_support::inputFile(reinterpret_cast<const uint8_t*>(body.constData()), size_t(body.size()),
                                                 QStringLiteral("BrelkoSetup.run"));
    fuzz_support::inputFile(reinterpret_cast<const uint8_t*>(signature.constData()), size_t(signature.size()),
                            QStringLiteral("BrelkoSetup.run.sig"));
    if (platform::net::verifyFileEd25519(file, file + QStringLiteral(".sig"), key) != inMemory)
        __builtin_trap();  // the file checked otherwise than its bytes

    if (inMemory == SignatureCheck::Valid) {
        // Every change of the body is refused: the first byte, the last, one more.
        QByteArray changed = body;
        if (!changed.isEmpty()) {
            changed[0] = char(changed[0] ^ (data[0] | 1));
            if (platform::net::verifyEd25519(changed, signature, key) == SignatureCheck::Valid)
                __builtin_trap();
            changed = body;
            changed[changed.size() - 1] = char(changed[changed.size() - 1] ^ 0x80);
            if (platform::net::verifyEd25519(changed, signature, key) == SignatureCheck::Valid)
                __builtin_trap();
        }
        if (platform::net::verifyEd25519(body + char(data[0]), signature, key) == SignatureCheck::Valid)
            __builtin_trap();
    }
    return 0;
}
