#pragma once
// Whole-file reading and writing. Writers never leave a file half written:
// the bytes go to a temporary file beside the target, which then replaces it.

#include "encoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace platform {

// Reads the whole file; false (with the reason) when it cannot be read.
bool readFile(const QString& path, QByteArray* bytes, QString* error = nullptr);
// Writes `bytes` to `path` through a temporary file and a rename. On failure
// the old file is left whole and `error` says why.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// How one writing of writeFileInPieces went.
enum class PiecesWritten {
    Whole,      // every piece written: the file is replaced
    Failed,     // a write failed: the old file is left whole
    Lossy,      // the code page cannot hold a character: written again
    Unchanged,  // nothing to write: the file is left as it was
};
// Writes `path` a piece at a time through a temporary file that replaces it
// once whole, with writeFileAtomically's messages: write(device, again)
// writes the pieces and says how it went. After Lossy the temporary file is
// thrown away and write is called once more with `again` true (to write the
// text as UTF-8 with its mark). True when the file was replaced or left
// unchanged; false (`error` says why) when it could not be written.
bool writeFileInPieces(const QString& path, const std::function<PiecesWritten(QIODevice& device, bool again)>& write,
                       QString* error = nullptr);

// Reads a text file by the reading rule of encoding.h.
bool readTextFile(const QString& path, DecodedText* text, QString* error = nullptr);
// Writes text by the writing rule of encoding.h; `used` gets the encoding written.
bool writeTextFile(const QString& path, const QString& text, TextEncoding encoding,
                   QString* error = nullptr, TextEncoding* used = nullptr);

} // namespace platform
