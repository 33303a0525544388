#pragma once
// Looking into documents the RTF reader built: tables, cells, runs.

#include "platform/core/file_io.h"
#include "support/test_paths.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <functional>
#include <vector>

namespace rtf_test {

inline QByteArray fixtureBytes(const QString& name)
{
    QByteArray bytes;
    platform::readFile(testing_support::fixture(QStringLiteral("platform/rtf/") + name), &bytes);
    return bytes;
}

inline std::vector<QTextTable*> tables(const QTextDocument& doc)
{
    std::vector<QTextTable*> out;
    std::function<void(QTextFrame*)> walk = [&](QTextFrame* f) {
        for (QTextFrame* child : f->childFrames()) {
            if (auto* t = qobject_cast<QTextTable*>(child))
                out.push_back(t);
            walk(child);
        }
    };
    walk(doc.rootFrame());
    return out;
}

// The text of a cell, its paragraphs joined by "\n".
inline QString cellText(QTextTable* table, int row, int col)
{
    const QTextTableCell cell = table->cellAt(row, col);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')).trimmed();
}

// Text blocks outside tables, in order.
inline QStringList bodyParagraphs(const QTextDocument& doc)
{
    QStringList out;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (!it.currentFrame())
            out << it.currentBlock().text();
    }
    return out;
}

// The character format at the first occurrence of `text`.
inline QTextCharFormat formatOf(const QTextDocument& doc, const QString& text, bool* found = nullptr)
{
    const QTextCursor c = doc.find(text);
    if (found)
        *found = !c.isNull();
    if (c.isNull())
        return {};
    QTextCursor at(c);
    at.setPosition(c.selectionStart() + 1);
    return at.charFormat();
}

} // namespace rtf_test
