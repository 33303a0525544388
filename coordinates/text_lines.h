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

// Where each line of a text starts: for each block of kBlock lines the start
// of its first line, and for each line its distance from that (two bytes a
// line, so a flood of empty lines costs about its own size); a text with a
// block longer than two bytes reach keeps each line's start whole.
class LineStarts {
public:
    // `walk(f)` calls f(start) for the start of each line in order; it is
    // walked twice, first to count the lines and their reach.
    template <typename Walk>
    void index(Walk&& walk)
    {
        *this = LineStarts();
        size_t lines = 0;
        qsizetype base = 0;
        bool narrow = true;
        walk([&](qsizetype start) {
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
        walk([&](qsizetype at) {
            const uint32_t start = uint32_t(at);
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
    size_t size() const { return size_; }
    qsizetype operator[](size_t k) const
    {
        return starts_.empty() ? qsizetype(bases_[k / kBlock]) + offsets_[k] : qsizetype(starts_[k]);
    }

private:
    static constexpr size_t kBlock = 64;
    size_t size_ = 0;
    std::vector<uint32_t> bases_;
    std::vector<uint16_t> offsets_;
    std::vector<uint32_t> starts_;
};

class TextLines {
public:
    // The longest text whose lines' starts fit their places.
    static constexpr qsizetype kMaxSize = qsizetype(UINT32_MAX);

    explicit TextLines(QString text) : text_(std::move(text))
    {
        const QStringView t(text_);
        starts_.index([&](auto&& f) { platform::forEachLine(t, [&](int, QStringView line) { f(line.data() - t.data()); }); });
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
    LineStarts starts_;
};

} // namespace coordinates
