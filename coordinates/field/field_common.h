#pragma once
// What the field-file readers share inside coordinates/field: the lines of a
// file, the stop at a bad record, the known-point side file and number texts.

#include "coordinates/field/field_files.h"
#include "common/column_rules.h"
#include "coordinates/text_lines.h"

#include <QString>
#include <QStringList>

namespace coordinates::field::detail {

// A file's lines, each made as a string when asked: the file's text and four
// bytes a line are kept, not a string of its own for each line, so a file
// flooded with empty lines costs little more than its text.
class FileLines {
public:
    FileLines() : lines_(QString()) {}
    explicit FileLines(QString text) : lines_(std::move(text)) {}
    int size() const { return lines_.size(); }
    bool isEmpty() const { return lines_.size() == 0; }
    QString operator[](int i) const { return lines_[i].toString(); }
    QStringView view(int i) const { return lines_[i]; }

    class const_iterator {
    public:
        const_iterator(const FileLines* lines, int i) : lines_(lines), i_(i) {}
        QString operator*() const { return (*lines_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const FileLines* lines_;
        int i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    TextLines lines_;
};

// The file's lines (reading rule of the text encodings); false when the file
// does not exist. A file that cannot be read raises platform::Failure.
bool readLines(const QString& path, FileLines* lines);

// Stops the read at line `lineIndex` (0-based) of `file`: the input-error
// window shows the file at that line with "Tệp : <file>, dòng <n>: <reason>".
[[noreturn]] void badRecord(const QString& file, int lineIndex, const QString& reason);

// Fields of a line by the column rule (blanks, tabs, commas...), trailing
// separators of the last one dropped.
QStringList columns(const QString& line);
// A line's columns as columns() gives them, laid out over a view of the line
// and each made as a string when asked: a long line of many words costs its
// layout, not a string for every word. The line must outlive it.
class LineColumns {
public:
    LineColumns() = default;
    explicit LineColumns(QStringView line);
    int size() const { return layout_.count; }
    bool isEmpty() const { return layout_.count == 0; }
    QString operator[](int k) const;

private:
    QStringView line_;
    ColumnLayout layout_;
};
// Fields split on commas exactly, each trimmed (an empty field keeps its place).
QStringList commaFields(const QString& line);

// The known-point side file beside `fieldFile` (".csv", else ".tdg") when it
// has more than one line: each line's first four columns joined by TABs; a
// line with fewer leaves the missing fields empty and counts in `incomplete`.
// With `numbers`, X, Y and H are written in the shortest form (0 when not a number).
QStringList sideFileRows(const QString& fieldFile, bool numbers, int* incomplete);

// A number of the text, or stop at the line.
double number(const QString& file, int lineIndex, const QString& text, const QString& what);
bool isNumber(const QString& text);

QString shortest(double x);
QString fixed3(double x);

inline const QString kHeader = QStringLiteral("Pt Ha Sd Va Ht Desc");
inline const QString kCaption = QStringLiteral("TÍNH TỌA ĐỘ");

// Starts a conversion of `path`: its ".slk" path set.
Conversion begin(const QString& path);

} // namespace coordinates::field::detail
