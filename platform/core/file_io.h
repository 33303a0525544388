#pragma once
// Whole-file reading and writing. Writers never leave a file half written:
// the bytes go to a temporary file beside the target, which then replaces it.

#include "encoding.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Reads the whole file; false (with the reason) when it cannot be read.
bool readFile(const QString& path, QByteArray* bytes, QString* error = nullptr);
// Writes `bytes` to `path` through a temporary file and a rename. On failure
// the old file is left whole and `error` says why.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Reads a text file by the reading rule of encoding.h.
bool readTextFile(const QString& path, DecodedText* text, QString* error = nullptr);
// Writes text by the writing rule of encoding.h; `used` gets the encoding written.
bool writeTextFile(const QString& path, const QString& text, TextEncoding encoding,
                   QString* error = nullptr, TextEncoding* used = nullptr);

} // namespace platform
