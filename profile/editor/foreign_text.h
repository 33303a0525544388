#pragma once
// The foreign and levelling files of the profile page read as their text and
// views of its lines and columns, not a string for each line and field: a
// file of a million empty or one-word lines costs about its text.

#include "profile/editor/profile_document.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"

#include <QString>
#include <QStringView>

namespace profile::detail {

// The text of `fileName` as a line list loaded from it holds it (its lines
// cut by platform::forEachLine), and, when `encoding` is given, the encoding
// such a list takes: a byte-order mark, then valid UTF-8, then the code page.
// Raises platform::Failure when the file cannot be read; false (text empty)
// when memory ran out.
inline bool loadForeignText(const QString& fileName, QString* text, platform::TextEncoding* encoding = nullptr)
{
    text->clear();
    return LoadListText(fileName, text, encoding);
}

// The columns of a foreign line by the column rule, a tab a separator as a
// blank is (the fields SplitFields makes of the line with its tabs made
// blanks): how many there are, the first kMax and the last, as views of the
// line.
struct ForeignColumns {
    static constexpr int kMax = 6;
    int count = 0;
    QStringView first[kMax];
    QStringView last;
    // Column k (from 0); empty past the last.
    QStringView value(int k) const
    {
        if (k < 0 || k >= count)
            return {};
        return k < kMax ? first[k] : k == count - 1 ? last : QStringView();
    }
    QStringView operator[](int k) const { return value(k); }
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
};

inline ForeignColumns foreignColumns(QStringView line)
{
    thread_local ColumnLayout l;
    ComputeColumns(line, ColumnRule::Normal, l);
    ForeignColumns c;
    c.count = l.count;
    // Count-many runs; a leading separator is not a column of its own.
    const int first = int(l.spans.size()) - l.count;
    for (int k = first; k < int(l.spans.size()); ++k) {
        auto s = l.spans[size_t(k)];
        const bool lastOne = k == int(l.spans.size()) - 1;
        if (lastOne) {
            // The last column without its trailing separators.
            int e = s.end;
            while (e > s.begin && !IsColumnChar(line[e - 1].unicode(), ColumnRule::Normal))
                --e;
            s.end = e;
        }
        const QStringView v = line.sliced(s.begin, s.end - s.begin);
        if (k - first < ForeignColumns::kMax)
            c.first[k - first] = v;
        if (lastOne)
            c.last = v;
    }
    return c;
}

// Room for the stake records of `stakes` stake lines and the placeholder,
// made once: grown one stake at a time, the list would hold up to twice its
// stakes and copy them all at each step.
inline void reserveStakes(ProfileDocument& d, size_t stakes)
{
    if (d.ListTDTN.capacity() < stakes + 1)
        d.ListTDTN.reserve(stakes + 1);
}

} // namespace profile::detail
