#pragma once
// A file's text gathered a line at a time, each line ended by CR LF: what a
// list of the lines joined by CR LF, with one after the last, would give,
// without a string for each line.
#include <QString>
#include <QStringView>

namespace plane {

struct FileText {
    QString text;
    void add(QStringView line)
    {
        text += line;
        text += QStringLiteral("\r\n");
    }
    bool isEmpty() const { return text.isEmpty(); }
};

} // namespace plane
