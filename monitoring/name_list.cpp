/*
 * Builds, searches, converts and compares the packed list through append() and at(), which keep
 * the offset arithmetic in one place.
 */
#include "monitoring/name_list.h"

namespace monitoring {

NameList::NameList(std::initializer_list<QString> names)
{
    ends_.reserve(qsizetype(names.size()));
    for (const QString& n : names)
        append(n);
}

bool NameList::contains(QStringView name) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) == name)
            return true;
    return false;
}

QStringList NameList::toList() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i).toString());
    return out;
}

void NameList::clear()
{
    // Both must empty together: with "CK1" left in text_, appending "A" would record end 4 and
    // read back as "CK1A".
    text_.clear();
    ends_.clear();
}

void NameList::squeeze()
{
    text_.squeeze();
    ends_.squeeze();
}

bool operator==(const NameList& a, const QStringList& b)
{
    // Equal sizes keep b[i] in range in the loop.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != b[i])
            return false;
    return true;
}

} // namespace monitoring
