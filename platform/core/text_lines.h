#pragma once
// The lines of a text as views of it: a line ends at its line break (CR LF,
// CR or LF), and a final line break ends the text, not a line. A reader walks
// a file's lines this way without a string of its own for each.

#include <QStringView>

#include <type_traits>

namespace platform {

// Calls f(index, line) for each line of `text`, in order; an f that returns
// bool stops the walk by returning false.
template <typename F>
void forEachLine(QStringView text, F&& f)
{
    int index = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.sliced(start, end - start);
        if constexpr (std::is_same_v<std::invoke_result_t<F&, int, QStringView>, bool>) {
            if (!f(index++, line))
                return;
        } else {
            f(index++, line);
        }
        if (end == text.size())
            return;
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
}

} // namespace platform
