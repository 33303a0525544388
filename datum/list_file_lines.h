#pragma once
// The lines of a text file read by the rule of the program's line lists (a
// byte-order mark, else UTF-8 when the whole file is, else the code page),
// the same lines as a walk of the list's text gives, but read from the file
// a block of lines at a time: the text is never held whole, only the line
// being read. A file the list decodes whole (UTF-16, a code page other than
// windows-1258) is held whole, as the list holds it.

#include "platform/core/encoding.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <type_traits>

namespace datum {

class TListFileLines {
public:
    // Reads the file once for its encoding and its lines. Raises the list's
    // read failure ("Không đọc được tệp: ...") when it cannot be read, and
    // std::bad_alloc when its text does not fit.
    explicit TListFileLines(const QString& fileName);

    // The lines of the file.
    int count() const { return lines_; }
    // Calls f(index, line) for each line in order; an f that returns bool
    // stops the walk by returning false. The file is read again each time.
    template <typename F>
    void forEach(F&& f) const
    {
        walk([&](int n, QStringView line) {
            if constexpr (std::is_same_v<std::invoke_result_t<F&, int, QStringView>, bool>)
                return bool(f(n, line));
            else {
                f(n, line);
                return true;
            }
        });
    }

private:
    void walk(const std::function<bool(int, QStringView)>& line) const;

    enum class Decoder { Whole, Utf8, Cp1258 };
    QString fileName_;
    platform::TextEncoding encoding_ = platform::TextEncoding::Utf8;
    Decoder decoder_ = Decoder::Whole;
    int lines_ = 0;
    QString whole_;  // the text of a file decoded whole
};

} // namespace datum
