#pragma once
// Bounds-checked reads of the 1-based lists of the adjustment data: a report
// prints an empty cell or 0 for an element its writer did not fill, rather
// than reading past a list.

#include <QString>
#include <QStringList>

#include <vector>

namespace plane_engine::reports {

template <class T>
const T& itemAt(const std::vector<T>& list, long long i)
{
    static const T none{};
    return i >= 0 && i < (long long)list.size() ? list[size_t(i)] : none;
}

inline QString itemAt(const QStringList& list, long long i)
{
    return i >= 0 && i < list.size() ? list[qsizetype(i)] : QString();
}

} // namespace plane_engine::reports
