#pragma once
// Text encodings of the files the programs read and write.
//
// Reading: a byte-order mark (UTF-8, UTF-16 LE/BE) decides; else valid UTF-8
// is read as UTF-8; else the legacy code page, a setting (windows-1258 unless
// changed). windows-1258 spells most toned letters as a letter and a tone
// byte; such a pair is read as the one precomposed letter ("ô" + acute gives
// "ố"), so names compare equal to typed ones. A pair whose letter the code
// page also has a byte of its own for (an "a" + acute, where "á" has a byte)
// stays as written. Either way, writing the text back gives the same bytes.
//
// Writing: in the encoding the text was read in, or the one the caller
// names; text the legacy code page cannot hold is written as UTF-8 with a
// byte-order mark (encodeForWrite), so nothing is lost.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

enum class TextEncoding {
    Utf8,     // UTF-8 without byte-order mark
    Utf8Bom,  // UTF-8 with byte-order mark
    Utf16LE,  // with byte-order mark
    Utf16BE,  // with byte-order mark
    Legacy,   // the legacy code page setting
};

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(QByteArrayView bytes);

// The encoding a byte-order mark names, with the mark's length; false without one.
bool detectByteOrderMark(QByteArrayView bytes, TextEncoding* encoding, int* markLength);

// Decodes by the reading rule above.
DecodedText decodeText(QByteArrayView bytes);
// Decodes as `encoding`, skipping its byte-order mark when present.
QString decodeAs(QByteArrayView bytes, TextEncoding encoding);

// Encodes `text` as `encoding`, with the byte-order mark where the encoding has
// one. `lossless` tells whether every character survived (only Legacy can lose).
QByteArray encodeText(const QString& text, TextEncoding encoding, bool* lossless = nullptr);

// Encodes by the writing rule: `preferred`, unless that is Legacy and the code
// page cannot hold the text; then UTF-8 with a byte-order mark. `used` gets
// the encoding actually written.
QByteArray encodeForWrite(const QString& text, TextEncoding preferred, TextEncoding* used = nullptr);

// The legacy code page setting ("windows-1258" by default). Other names are
// served by Qt's converters where Qt knows them.
QString legacyCodePage();
void setLegacyCodePage(const QString& name);

QString decodeLegacy(QByteArrayView bytes);
QByteArray encodeLegacy(QStringView text, bool* lossless = nullptr);

// windows-1258 itself, whatever the setting.
QString decodeWindows1258(QByteArrayView bytes);
QByteArray encodeWindows1258(QStringView text, bool* lossless = nullptr);

} // namespace platform
