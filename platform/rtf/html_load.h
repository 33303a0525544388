#pragma once
// HTML into the report editor with a bounded cost.
//
// Qt lays a table out by laying each cell out several times to learn its
// widths, so every level of tables inside tables about doubles the work of
// what lies inside. Reports written by other programs often leave cells and
// tables unclosed (a "<td>" closed by "</th>", tables without rows), and Qt's
// parser then puts each following table inside the one before: a 20 KB
// baseline report becomes seventy levels deep and its layout never ends.
// So the text is parsed first into a document that is never laid out; tables
// deeper than kMaxTableNesting are turned into their paragraphs, cell after
// cell; and the layout work of what remains is counted before the document
// is shown. A text whose work is past the bound is refused with a message.

#include <QString>

class QTextDocument;

namespace platform::rtf {

// Tables inside tables kept as tables; deeper ones become paragraphs.
inline constexpr int kMaxTableNesting = 3;
// The largest HTML and plain-text files the editor opens (bytes).
inline constexpr qint64 kMaxHtmlBytes = qint64(4) << 20;
inline constexpr qint64 kMaxTextBytes = qint64(16) << 20;
// The most layout work the editor takes on (layoutWork units): a few seconds
// of layout on an ordinary machine.
inline constexpr qint64 kMaxLayoutWork = qint64(12) << 20;

struct HtmlLoad {
    bool ok = false;
    QString error;          // why the text was refused, when !ok
    int deepestTable = 0;   // nesting of the deepest table the text made (1: a table at the top)
    int tablesFlattened = 0; // tables turned into paragraphs
    qint64 work = 0;        // layoutWork of what is shown
};

// The layout work of a document's structure: each character, paragraph and
// table cell weighted by 2 to the number of tables it lies in.
qint64 layoutWork(const QTextDocument& document);

// The deepest table nesting of a document (0: no table).
int deepestTableNesting(const QTextDocument& document);

// Replaces `document` with the HTML `html` as described above; `name` names
// the file in the message. On refusal `document` is left as it was.
HtmlLoad loadHtmlBounded(const QString& html, QTextDocument* document, const QString& name);

// The message of a file too big for the editor.
QString tooBigForEditorMessage(const QString& name, const QString& why);

} // namespace platform::rtf
