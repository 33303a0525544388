#pragma once
// Names in order (cycles, benchmarks, points): one string of all their
// characters and where each ends, a few bytes a name however many there are.
// A copy shares both with the list it was made from until either changes, so
// the cycles of a chart by cycle hold their benchmarks' names once.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

namespace monitoring {

class NameList {
public:
    NameList() = default;
    NameList(std::initializer_list<QString> names);

    qsizetype size() const { return ends_.size(); }
    bool isEmpty() const { return ends_.isEmpty(); }
    // A view of the list's own text, valid until the list next changes.
    QStringView at(qsizetype i) const
    {
        const qsizetype b = i == 0 ? 0 : ends_[i - 1];
        return QStringView(text_).sliced(b, ends_[i] - b);
    }
    QString operator[](qsizetype i) const { return at(i).toString(); }
    QString value(qsizetype i) const { return i >= 0 && i < size() ? operator[](i) : QString(); }
    QString last() const { return operator[](size() - 1); }
    bool contains(QStringView name) const;
    QStringList toList() const;

    void append(QStringView name)
    {
        text_.append(name);
        ends_.append(text_.size());
    }
    void clear();
    void reserve(qsizetype names) { ends_.reserve(names); }
    void reserve(qsizetype names, qsizetype characters)
    {
        ends_.reserve(names);
        text_.reserve(characters);
    }
    // Gives back the room grown past the names held.
    void squeeze();

    friend bool operator==(const NameList& a, const QStringList& b);
    friend bool operator==(const NameList& a, const NameList& b) { return a.ends_ == b.ends_ && a.text_ == b.text_; }

private:
    QString text_;
    QList<qsizetype> ends_;
};

} // namespace monitoring
