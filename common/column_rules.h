#pragma once
// The column rules of all text reading. A column is a run of column
// characters; everything else (blanks, tabs, commas, semicolons, quotes, most
// punctuation) separates columns, so one reader accepts blank-, tab-, comma-
// and semicolon-separated files with ragged spacing.
//
// Column characters of the normal rule (`ColumnCharSet`): % * + - . / 0-9 = ?
// A-Z a-z _ and every Unicode letter, decimal digit and combining mark, so
// Vietnamese names stay whole ("Mốc 1" has the columns "Mốc" and "1", also
// when the text came from windows-1258 with combining tone marks). The
// ordinal indicators ª and º are not letters here: users type them as degree
// marks. The DC rule (`ColumnCharSetDC`) adds "(" and ")".
//
// Columns of one line: T is the line without the characters up to U+0020 at
// both ends. Column starts are position 0 of T and every later column
// character that follows a separator. Column k runs from the k-th start to the
// end of its run; the last column runs to the end of T (it keeps trailing
// separators: 'A 1.5;' ends with '1.5;'). When T begins with a separator,
// column 0 is that separator together with the first run (',a,b' has the
// columns ',a', 'a', 'b'), while the number of columns counts runs only (2).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

enum class ColumnRule { Normal, DC };

// True when `c` is a column character of the rule.
bool IsColumnChar(char16_t c, ColumnRule rule);
// The rule as one byte a UTF-16 code unit, 1 for a column character, for
// readers that walk long lines.
const uint8_t* ColumnCharTable(ColumnRule rule);
inline bool InColumnCharSet(char16_t c) { return IsColumnChar(c, ColumnRule::Normal); }
inline bool InColumnCharSetDC(char16_t c) { return IsColumnChar(c, ColumnRule::DC); }

// The columns of one line, as positions in the line itself (not in T).
struct ColumnLayout {
    struct Span {
        int begin; // first character
        int end;   // one past the last character
    };
    int trimBegin = 0;  // T = line.mid(trimBegin, trimEnd - trimBegin)
    int trimEnd = 0;
    int count = 0;       // number of columns (the rule's NumberOfColumn)
    std::vector<Span> spans; // one per start; empty for an empty T

    // The last column index: starts - 1, 0 for an empty T.
    int lastIndex() const { return spans.empty() ? 0 : int(spans.size()) - 1; }
    // Column k (0-based) of `line`; empty below 0 or past the last index.
    QStringView column(QStringView line, int k) const;
    // The tail of `line` from column k.
    QStringView tail(QStringView line, int k) const;
};

// Lays out `line` by `rule`, reusing `layout`'s storage.
void ComputeColumns(QStringView line, ColumnRule rule, ColumnLayout& layout);

// Program-wide names of the two rules, for readers that want to test a
// character the way the list does.
bool ColumnCharSet(char16_t c);
bool ColumnCharSetDC(char16_t c);

// ---- Free functions on one line. Columns count from 1 here. They never ask
// the "UASTRINGLIST" question.

int ColumnCount(QStringView text);
int ColumnCountDC(QStringView text);

// Column k; a missing column shows the error box "BRELKO" / "Cột nhập vào lớn
// hơn số cột của chuỗi "<text>"" and gives empty text.
QString GetStrColumn(QStringView text, int k);
// The tail of the line from column k; same box.
QString GetStrColumnToEnd(QStringView text, int k);
// Column k by the DC rule; same box.
QString GetStrColumnDC(QStringView text, int k);

// Column k read as a number ("." decimal point); 0 when it is not a number.
// A missing column raises platform::Failure("Cột nhập vào lớn hơn số cột của
// chuỗi "<text>"").
double GetFloatColumn(QStringView text, int k);
double GetFloatColumnDC(QStringView text, int k);
int GetIntColumn(QStringView text, int k);
int GetIntColumnDC(QStringView text, int k);

// ---- Layout helpers (columns from 0, normal rule).

// The length of column k.
int ColumnLength(QStringView text, int k);
// `text` followed by blanks up to `width` characters; longer text unchanged.
QString PadColumn(QStringView text, int width);
// Columns 0 to the last index, each padded to widths[k], joined with nothing
// between them. `widths` has 256 entries.
QString FormatColumns(QStringView text, const int* widths);
// Column k with its first and last position (1-based) in the trimmed line;
// false (and empty) when there is no such column.
bool ColumnSpan(QStringView text, int k, QString* column, int* first, int* last);

// ---- Tab-separated lines of the program's own formats.

// A line that holds a tab is split on tabs (empty fields and fields with
// blanks survive); any other line is split by the normal column rule.
QStringList SplitFields(QStringView line);

// f(k, field) for each field SplitFields makes, as views of the line.
template <typename F>
void ForEachSplitField(QStringView line, F&& f)
{
    if (line.contains(QLatin1Char('\t'))) {
        QStringView t = line;
        while (!t.isEmpty() && (t.back() == QLatin1Char('\r') || t.back() == QLatin1Char('\n')))
            t.chop(1);
        for (qsizetype from = 0, k = 0;; ++k) {
            const qsizetype tab = t.indexOf(QLatin1Char('\t'), from);
            f(int(k), tab < 0 ? t.sliced(from) : t.sliced(from, tab - from));
            if (tab < 0)
                return;
            from = tab + 1;
        }
    }
    ColumnLayout l;
    ComputeColumns(line, ColumnRule::Normal, l);
    // Count-many runs; a leading separator is not a field of its own.
    const int first = int(l.spans.size()) - l.count;
    for (int k = first; k < int(l.spans.size()); ++k) {
        auto s = l.spans[size_t(k)];
        if (k == int(l.spans.size()) - 1) {
            // The last field without its trailing separators.
            int e = s.end;
            while (e > s.begin && !IsColumnChar(line[e - 1].unicode(), ColumnRule::Normal))
                --e;
            s.end = e;
        }
        f(k - first, line.sliced(s.begin, s.end - s.begin));
    }
}

// ---- Numbers as the accessors read them.

// A column as a number reads it: the separators the last column keeps at its
// end are not part of the number ('1.5;' reads as 1.5).
QStringView NumberText(QStringView column, ColumnRule rule);

// "." decimal point, leading and trailing blanks allowed, sign and exponent
// accepted; anything else fails (`ok` false, result 0). Full precision.
double ParseColumnDouble(QStringView text, bool* ok);
// A whole number in 32 or 64 bits; "12.0" is not one.
int32_t ParseColumnInt(QStringView text, bool* ok);
int64_t ParseColumnInt64(QStringView text, bool* ok);
