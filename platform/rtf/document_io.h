#pragma once
// Loading and saving report documents by file type: RTF through our own
// reader and writer, HTML and plain text through Qt. DOCX cannot be read or
// written here (no library for it on these machines); both say so.

#include "page_setup.h"

#include <QString>

class QTextDocument;

namespace platform::rtf {

enum class DocumentFormat { Rtf, Html, Text, Docx };

// The format a file name asks for by its extension, any letter case:
// ".rtf", ".htm"/".html", ".docx"; anything else is plain text.
DocumentFormat formatForPath(const QString& path);

struct LoadResult {
    bool ok = false;
    QString error;     // the message for the user when !ok
    DocumentFormat format = DocumentFormat::Rtf;
    // HTML tables nested too deep to lay out, shown as their paragraphs
    // (html_load.h): the document is not the file's whole layout.
    int tablesFlattened = 0;
};

// Replaces the document with the file's contents and lays it out on its page
// (RTF: the file's page; other formats: the default A4 page). The document is
// left unmodified with an empty undo history. On failure the document is
// unchanged. HTML and plain text have bounds of size and layout work
// (html_load.h): a file past them is refused with the message.
LoadResult loadDocument(const QString& path, QTextDocument* document);

// Writes the document in the format of `path`'s extension, through a
// temporary file, so a failed save leaves the old file whole. False, with
// the message in `error`, when it cannot.
bool saveDocument(const QString& path, const QTextDocument& document, QString* error = nullptr);

// The messages for DOCX.
QString docxCannotOpenMessage(const QString& path);
QString docxCannotSaveMessage(const QString& path);

} // namespace platform::rtf
