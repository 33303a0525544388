#pragma once
// A small text builder for the accuracy tables, which make several texts for
// each side and observation of a network: the characters go into a buffer
// on the stack (it grows on the heap only for a rare long text) and the
// finished text is made in one allocation. Numbers give the
// same characters as platform::formatFixed / formatInt.

#include <QString>
#include <QVarLengthArray>
#include <QStringView>
#include <cstdint>

namespace plane_engine {

class AccuracyText
{
public:
    void clear() { chars_.clear(); }
    int size() const { return int(chars_.size()); }
    // The text so far; the builder stays as it is.
    QStringView view() const { return QStringView(chars_.data(), chars_.size()); }
    QString text() const { return QString(reinterpret_cast<const QChar*>(chars_.data()), chars_.size()); }

    AccuracyText& add(QStringView s);
    AccuracyText& add(char16_t c, int count = 1);
    // Str(x:width:decimals), halves to even on the shortest digits of x.
    AccuracyText& addFixed(double x, int decimals, int width = 0);
    // The integer right-aligned in `width` characters.
    AccuracyText& addInt(int64_t value, int width = 0);

private:
    // Appends formatFixed's text itself (non-finite values, the rare long text).
    AccuracyText& addSlow(double x, int decimals, int width);

    QVarLengthArray<char16_t, 128> chars_;
};

} // namespace plane_engine
