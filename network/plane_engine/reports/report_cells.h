#pragma once
// The cell texts of the report's big tables, built in one reused buffer: a
// name that is plain ASCII (no RTF special, no control character) is its own
// escape and its own composed form, so it is copied as it stands; any other
// name goes through the one escape (and padCut) as before.

#include "network/plane_engine/accuracy_text.h"
#include "platform/report/rtf_document.h"
#include "platform/report/rtf_escape.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace plane_engine::reports {

// True when rtfEscape(text) and its composed form are `text` itself.
inline bool plainRtfText(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E || u == u'\\' || u == u'{' || u == u'}')
            return false;
    }
    return true;
}

// rtfEscape(name)
inline void addEscapedName(AccuracyText& t, const QString& name)
{
    if (plainRtfText(name))
        t.add(name);
    else
        t.add(platform::report::rtfEscape(name));
}

// rtfEscape(padCut(name, n, m))
inline void addEscapedPadCut(AccuracyText& t, const QString& name, int n, int m)
{
    if (n < 0 || m < 0 || !plainRtfText(name)) {
        t.add(platform::report::rtfEscape(platform::report::padCut(name, n, m)));
        return;
    }
    const int length = int(name.size());
    const int kept = std::min(length, m);
    t.add(QStringView(name).left(kept));
    t.add(u' ', std::min(length + n, m) - kept);
}

// One data row of a big table, its cells as ASCII bytes in one buffer kept
// from row to row, handed to the table with no text made of them
// (RtfTable::addRow of byte cells). A row with a cell above ASCII goes as
// texts, the cells as they were given.
class ByteRow {
public:
    void clear()
    {
        bytes_.clear();
        ends_.clear();
        wide_.clear();
    }
    void add(QStringView text)
    {
        const size_t start = bytes_.size();
        bytes_.resize(start + size_t(text.size()));
        char* out = bytes_.data() + start;
        bool wide = false;
        for (QChar c : text) {
            wide |= c.unicode() > 0x7F;
            *out++ = char(c.unicode());
        }
        ends_.push_back(bytes_.size());
        if (wide) {
            wide_.resize(ends_.size());
            wide_.back() = text.toString();
        }
    }
    void addTo(platform::report::RtfTable& table)
    {
        cells_.clear();
        size_t start = 0;
        for (size_t end : ends_) {
            cells_.emplace_back(bytes_.data() + start, end - start);
            start = end;
        }
        if (wide_.empty()) {
            table.addRow(std::span<const std::string_view>(cells_));
            return;
        }
        QStringList texts;
        for (size_t c = 0; c < cells_.size(); ++c)
            texts << (c < wide_.size() && !wide_[c].isNull() ? wide_[c]
                                                             : QString::fromLatin1(cells_[c].data(), qsizetype(cells_[c].size())));
        table.addRow(texts);
    }

private:
    std::string bytes_;
    std::vector<size_t> ends_;
    std::vector<std::string_view> cells_;
    std::vector<QString> wide_; // the texts of cells above ASCII (null for the others)
};

} // namespace plane_engine::reports
