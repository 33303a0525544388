#pragma once
// A project file's text and where each of its lines starts, for the readers
// of the coordinate page, its lines cut as platform::forEachLine cuts them.
// The lines are views of the text, so a file of many short lines costs its
// text and four bytes a line, not a string of its own for each.

#include "platform/core/text_lines.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace coordinates {

class TextLines {
public:
    // The longest text whose lines' starts fit their places.
    static constexpr qsizetype kMaxSize = qsizetype(UINT32_MAX);

    explicit TextLines(QString text) : text_(std::move(text))
    {
        const QStringView t(text_);
        // Counted first: room for exactly the lines (a CR LF is one break).
        size_t lines = 0;
        platform::forEachLine(t, [&](int, QStringView) { ++lines; });
        starts_.reserve(lines);
        platform::forEachLine(t, [&](int, QStringView line) { starts_.push_back(uint32_t(line.data() - t.data())); });
    }
    int size() const { return int(starts_.size()); }
    QStringView operator[](int i) const
    {
        const qsizetype start = starts_[size_t(i)];
        return QStringView(text_).sliced(start, lineEnd(start) - start);
    }

private:
    qsizetype lineEnd(qsizetype start) const
    {
        const QStringView t(text_);
        qsizetype end = start;
        while (end < t.size() && t[end] != u'\n' && t[end] != u'\r')
            ++end;
        return end;
    }

    QString text_;
    std::vector<uint32_t> starts_;
};

} // namespace coordinates
