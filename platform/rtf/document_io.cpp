/*
 * Moves report documents between files and a QTextDocument, choosing the reader or writer by
 * extension, except that RTF content overrides the extension on loading. HTML and plain text pass
 * a size check, fill the document, then get the default page and an empty undo history. Loading
 * and saving share one piece of state: the encoding found on loading stays with the document as a
 * property, and saving as plain text reads it back. Saving builds all the bytes in memory before
 * the file is touched.
 */
#include "document_io.h"

#include "html_load.h"
#include "paged_output.h"
#include "rtf_reader.h"
#include "rtf_writer.h"

#include "platform/core/encoding.h"
#include "platform/core/file_io.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QVariant>

namespace platform::rtf {

namespace {
constexpr const char* kTextEncoding = "rtfTextEncoding";
}

DocumentFormat formatForPath(const QString& path)
{
    // Just the part after the last dot counts: "a.b.RTF" is RTF, while ".doc" or no extension at
    // all gives Text.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("rtf"))
        return DocumentFormat::Rtf;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return DocumentFormat::Html;
    if (ext == QLatin1String("docx"))
        return DocumentFormat::Docx;
    return DocumentFormat::Text;
}

QString docxCannotOpenMessage(const QString& path)
{
    return QStringLiteral("Không mở được tệp tin: %1\nChương trình không đọc được định dạng DOCX; "
                          "hãy lưu tệp dưới dạng RTF rồi mở lại.").arg(path);
}

QString docxCannotSaveMessage(const QString& path)
{
    return QStringLiteral("Không ghi được tệp tin: %1\nChương trình không ghi được định dạng DOCX; "
                          "hãy ghi dưới dạng RTF.").arg(path);
}

LoadResult loadDocument(const QString& path, QTextDocument* document)
{
    LoadResult result;
    result.format = formatForPath(path);
    if (result.format == DocumentFormat::Docx) {
        result.error = docxCannotOpenMessage(path);
        return result;
    }
    QByteArray bytes;
    QString error;
    if (!platform::readFile(path, &bytes, &error)) {
        result.error = QStringLiteral("Không đọc được tệp tin: %1\n%2").arg(path, error);
        return result;
    }
    // A report named .txt or .doc may still be RTF: the content decides.
    if (looksLikeRtf(bytes)) {
        // Drops an encoding left by a text file opened earlier in the same document, so a later
        // save as text starts from Legacy.
        document->setProperty(kTextEncoding, QVariant());
        const ReadResult read = readRtf(bytes, document);
        if (!read.ok) {
            result.error = read.error;
            return result;
        }
        // opened to be shown: headings go with what follows
        keepBlocksOnPages(document);
        // Tells the caller what was really read, since the extension may have said Text or Html.
        result.format = DocumentFormat::Rtf;
        result.ok = true;
        return result;
    }
    const bool html = result.format == DocumentFormat::Html;
    // The editor lays out what it opens at once: past these sizes that takes
    // longer than anyone waits, so such a file is said to be too big.
    const qint64 limit = html ? kMaxHtmlBytes : kMaxTextBytes;
    // Measured on the raw bytes, before any decoding: HTML of 5767168 bytes is refused as 5.5 MB
    // against 4 MB. RTF content has already returned above and is not held to these limits.
    if (bytes.size() > limit) {
        result.error = tooBigForEditorMessage(QFileInfo(path).fileName(),
                                              QStringLiteral("%1 MB, tối đa %2 MB")
                                                  .arg(double(bytes.size()) / (1 << 20), 0, 'f', 1)
                                                  .arg(limit >> 20));
        return result;
    }
    const platform::DecodedText decoded = platform::decodeText(bytes);
    const QString& text = decoded.text;
    if (html) {
        const HtmlLoad loaded = loadHtmlBounded(text, document, QFileInfo(path).fileName());
        if (!loaded.ok) {
            result.error = loaded.error;
            return result;
        }
        result.tablesFlattened = loaded.tablesFlattened;
    } else {
        document->clear();
        document->setPlainText(text);
    }
    // a text file is written back in the encoding it came in
    document->setProperty(kTextEncoding, int(decoded.encoding));
    // The page comes before the undo stacks are cleared: it changes the root frame's format, which
    // would otherwise stay behind as an undo step and leave the document marked as modified.
    applyPageSetup(document, PageSetup{});
    document->clearUndoRedoStacks();
    document->setModified(false);
    result.ok = true;
    return result;
}

bool saveDocument(const QString& path, const QTextDocument& document, QString* error)
{
    QByteArray bytes;
    switch (formatForPath(path)) {
    case DocumentFormat::Docx:
        if (error)
            *error = docxCannotSaveMessage(path);
        return false;
    case DocumentFormat::Rtf:
        bytes = writeRtf(document);
        break;
    case DocumentFormat::Html:
        bytes = document.toHtml().toUtf8();
        break;
    case DocumentFormat::Text: {
        // Plain text in the legacy code page where it holds the text, else UTF-8 with a mark.
        const QVariant stored = document.property(kTextEncoding);
        // A document that was not loaded from text or HTML has no stored encoding and asks for
        // Legacy.
        const auto encoding = stored.isValid() ? platform::TextEncoding(stored.toInt()) : platform::TextEncoding::Legacy;
        bytes = platform::encodeForWrite(document.toPlainText().replace(QChar(0x2028), QLatin1Char('\n')), encoding);
        break;
    }
    }
    QString why;
    if (!platform::writeFileAtomically(path, bytes, &why)) {
        if (error)
            *error = QStringLiteral("Không ghi được tệp tin: %1\n%2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace platform::rtf
