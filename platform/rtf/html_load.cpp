#include "html_load.h"

#include "page_setup.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::rtf {

namespace {

// Work of one table cell besides its text: the cell's own boxes, laid out
// with the cell (about as much as 64 characters of plain text).
constexpr qint64 kCellWork = 64;

// Every table with its nesting (1: in no other table), walked without
// recursion: a broken text nests as deep as it has tables.
std::vector<std::pair<QTextTable*, int>> tablesByNesting(const QTextDocument& document)
{
    std::vector<std::pair<QTextTable*, int>> out;
    std::vector<std::pair<QTextFrame*, int>> todo{{document.rootFrame(), 0}};
    while (!todo.empty()) {
        const auto [frame, depth] = todo.back();
        todo.pop_back();
        for (QTextFrame* child : frame->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(child);
            const int d = depth + (table ? 1 : 0);
            if (table)
                out.emplace_back(table, d);
            todo.emplace_back(child, d);
        }
    }
    return out;
}

int tablesAround(const QTextBlock& block)
{
    int n = 0;
    for (QTextFrame* f = QTextCursor(block).currentFrame(); f; f = f->parentFrame())
        n += qobject_cast<QTextTable*>(f) != nullptr;
    return n;
}

qint64 weight(int nesting) { return qint64(1) << std::min(nesting, 40); }

// A format as another document takes it: without the index of a list or
// frame of this one.
template <class Format>
Format portable(Format f)
{
    f.clearProperty(QTextFormat::ObjectIndex);
    return f;
}

// The paragraphs of `table` (and of every table inside it), in the order
// they stand, one paragraph a cell paragraph, empty ones left out.
QTextDocumentFragment paragraphsOf(const QTextDocument& document, const QTextTable& table)
{
    QTextDocument flat;
    flat.setUndoRedoEnabled(false);
    QTextCursor out(&flat);
    bool first = true;
    const int end = table.lastPosition();
    for (QTextBlock b = document.findBlock(table.firstPosition()); b.isValid() && b.position() <= end; b = b.next()) {
        if (b.length() <= 1)
            continue;
        if (first) {
            out.setBlockFormat(portable(b.blockFormat()));
            out.setBlockCharFormat(portable(b.charFormat()));
            first = false;
        } else {
            out.insertBlock(portable(b.blockFormat()), portable(b.charFormat()));
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (!piece.isValid())
                continue;
            const QTextCharFormat f = portable(piece.charFormat());
            if (f.isImageFormat())
                out.insertImage(f.toImageFormat());
            else
                out.insertText(piece.text(), f);
        }
    }
    return QTextDocumentFragment(&flat);
}

// Tables nested deeper than kMaxTableNesting become their paragraphs; each
// character is copied once, whatever the depth. The number turned.
int flattenDeepTables(QTextDocument& document)
{
    std::vector<QTextTable*> deep;
    for (const auto& [table, depth] : tablesByNesting(document))
        if (depth == kMaxTableNesting + 1)
            deep.push_back(table);
    // From the last: the positions of those before stay where they were.
    std::sort(deep.begin(), deep.end(), [](const QTextTable* a, const QTextTable* b) { return a->firstPosition() > b->firstPosition(); });
    for (QTextTable* table : deep) {
        const QTextDocumentFragment paragraphs = paragraphsOf(document, *table);
        QTextCursor at(&document);
        at.setPosition(table->firstPosition() - 1);
        at.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
        at.removeSelectedText();
        at.insertFragment(paragraphs);
    }
    return int(deep.size());
}

} // namespace

int deepestTableNesting(const QTextDocument& document)
{
    int deepest = 0;
    for (const auto& entry : tablesByNesting(document))
        deepest = std::max(deepest, entry.second);
    return deepest;
}

qint64 layoutWork(const QTextDocument& document)
{
    qint64 work = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        work += qint64(b.length()) * weight(tablesAround(b));
    for (const auto& [table, depth] : tablesByNesting(document))
        work += qint64(table->rows()) * table->columns() * kCellWork * weight(depth);
    return work;
}

QString tooBigForEditorMessage(const QString& name, const QString& why)
{
    return QStringLiteral("Tệp tin \"%1\" quá lớn để mở trong trình soạn thảo báo cáo (%2). "
                          "Hãy mở tệp bằng trình duyệt web hoặc một chương trình soạn thảo khác.")
        .arg(name, why);
}

HtmlLoad loadHtmlBounded(const QString& html, QTextDocument* document, const QString& name)
{
    HtmlLoad result;
    // Parsed where nothing lays it out.
    QTextDocument parsed;
    parsed.setUndoRedoEnabled(false);
    parsed.setHtml(html);
    result.deepestTable = deepestTableNesting(parsed);
    if (result.deepestTable > kMaxTableNesting)
        result.tablesFlattened = flattenDeepTables(parsed);
    result.work = layoutWork(parsed);
    if (result.work > kMaxLayoutWork) {
        int cells = 0;
        for (const auto& entry : tablesByNesting(parsed))
            cells += entry.first->rows() * entry.first->columns();
        result.error = tooBigForEditorMessage(
            name, QStringLiteral("%1 ký tự, %2 ô bảng: quá nhiều để dàn trang").arg(parsed.characterCount()).arg(cells));
        return result;
    }
    document->clear();
    // Qt writes its own tables whole: read again, they nest as they stand.
    document->setHtml(result.tablesFlattened > 0 ? parsed.toHtml() : html);
    result.ok = true;
    return result;
}

} // namespace platform::rtf
