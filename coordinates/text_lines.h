#pragma once
// A project file's text and where each of its lines starts, for the readers
// of the coordinate page, its lines cut as platform::forEachLine cuts them.
// The lines are views of the text, so a file of many short lines costs its
// text and two bytes a line (four where its lines are long), not a string
// of its own for each.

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
        // Counted first: room for exactly the lines (a CR LF is one break),
        // and whether every line starts within reach of its block's first.
        size_t lines = 0;
        qsizetype base = 0;
        bool narrow = true;
        platform::forEachLine(t, [&](int, QStringView line) {
            const qsizetype start = line.data() - t.data();
            if (lines % kBlock == 0)
                base = start;
            else if (start - base > UINT16_MAX)
                narrow = false;
            ++lines;
        });
        size_ = lines;
        if (narrow) {
            bases_.reserve((lines + kBlock - 1) / kBlock);
            offsets_.reserve(lines);
        } else {
            starts_.reserve(lines);
        }
        size_t k = 0;
        platform::forEachLine(t, [&](int, QStringView line) {
            const uint32_t start = uint32_t(line.data() - t.data());
            if (!narrow) {
                starts_.push_back(start);
            } else {
                if (k % kBlock == 0)
                    bases_.push_back(start);
                offsets_.push_back(uint16_t(start - bases_.back()));
            }
            ++k;
        });
    }
    int size() const { return int(size_); }
    QStringView operator[](int i) const
    {
        const size_t k = size_t(i);
        const qsizetype start = starts_.empty() ? qsizetype(bases_[k / kBlock]) + offsets_[k] : qsizetype(starts_[k]);
        return QStringView(text_).sliced(start, lineEnd(start) - start);
    }

private:
    // Where a line starts: for each block of kBlock lines the start of its
    // first line, and for each line its distance from that (two bytes a line,
    // so a flood of empty lines costs about its own size); a file with a
    // block longer than two bytes reach keeps each line's start whole.
    static constexpr size_t kBlock = 64;

    qsizetype lineEnd(qsizetype start) const
    {
        const QStringView t(text_);
        qsizetype end = start;
        while (end < t.size() && t[end] != u'\n' && t[end] != u'\r')
            ++end;
        return end;
    }

    QString text_;
    size_t size_ = 0;
    std::vector<uint32_t> bases_;
    std::vector<uint16_t> offsets_;
    std::vector<uint32_t> starts_;
};

} // namespace coordinates
