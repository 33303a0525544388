#include "common/line_text.h"

#include "common/list_text.h"
#include "platform/core/errors.h"
#include "platform/core/text_lines.h"

#include <algorithm>


void aLineText::SetText(QString text)
{
    // the column reads hold views of the text about to go
    columns_[0] = Columns();
    columns_[1] = Columns();
    text_ = std::move(text);
    starts_.clear();
    characters_ = 0;
    encoding_ = platform::TextEncoding::Legacy;
    const QStringView t(text_);
    size_t lines = 0;
    platform::forEachLine(t, [&](int, QStringView) { ++lines; });
    starts_.reserve(lines);
    platform::forEachLine(t, [&](int, QStringView line) {
        starts_.push_back(uint32_t(line.data() - t.data()));
        characters_ += line.size();
    });
}

bool aLineText::LoadFromFile(const QString& FileName)
{
    SetText(QString());
    QString text;
    platform::TextEncoding encoding = platform::TextEncoding::Legacy;
    if (!LoadListText(FileName, &text, &encoding))
        return false;
    if (text.size() > kMaxSize)
        platform::fail(QStringLiteral("Không đọc được tệp: ") + FileName + QStringLiteral(" (quá lớn)"));
    SetText(std::move(text));
    loadedFile_ = FileName;
    encoding_ = encoding;
    return true;
}

void aLineText::DropFrom(int mLine)
{
    mLine = std::max(mLine, 0);
    if (mLine >= Count())
        return;
    // the column reads may hold views of the lines about to go
    columns_[0] = Columns();
    columns_[1] = Columns();
    for (int i = mLine; i < Count(); ++i)
        characters_ -= line(i).size();
    text_.truncate(starts_[size_t(mLine)]);
    text_.squeeze(); // shrinks where it is
    starts_.resize(size_t(mLine));
    // The starts are copied when their room is given back: only once half
    // of it is spare, so dropping a file's lines a block at a time copies
    // them a few times in all.
    if (starts_.size() < starts_.capacity() / 2)
        starts_.shrink_to_fit();
}

void aLineText::checkIndex(int mLine) const
{
    if (mLine < 0 || mLine >= Count())
        platform::fail(QStringLiteral("Chỉ số dòng ngoài danh sách: %1 (danh sách có %2 dòng)")
                           .arg(mLine)
                           .arg(Count()));
}

QStringView aLineText::line(int mLine) const
{
    checkIndex(mLine);
    // A line ends before the break in front of the next line's start (or
    // before the text's final break); a break is CR LF, LF or CR.
    const QStringView t(text_);
    const qsizetype start = starts_[size_t(mLine)];
    qsizetype end = size_t(mLine) + 1 < starts_.size() ? qsizetype(starts_[size_t(mLine) + 1]) : t.size();
    if (end > start && (t[end - 1] == u'\n' || t[end - 1] == u'\r')) {
        --end;
        if (end > start && t[end] == u'\n' && t[end - 1] == u'\r')
            --end;
    }
    return t.sliced(start, end - start);
}

// ---- Column reads

aLineText::Columns& aLineText::columnsOf(int mLine, ColumnRule rule)
{
    Columns& c = columns_[rule == ColumnRule::DC ? 1 : 0];
    if (c.line != mLine || mLine < 0) { // -1 is "no line yet"
        const QStringView l = line(mLine);
        const char16_t* p = l.utf16();
        int b = 0;
        int e = int(l.size());
        while (b < e && p[b] <= 0x20)
            ++b;
        while (e > b && p[e - 1] <= 0x20)
            --e;
        c.runs.clear();
        c.line = mLine;
        c.text = l;
        c.trimBegin = b;
        c.trimEnd = e;
        c.lead = b < e && ColumnCharTable(rule)[p[b]] == 0;
        c.scanned = b;
        c.inRun = false;
        c.done = b == e;
        c.count = b == e ? 0 : -1;
    }
    return c;
}

void aLineText::findRuns(Columns& c, ColumnRule rule, size_t n)
{
    if (c.done || c.runs.size() >= n)
        return;
    const uint8_t* in = ColumnCharTable(rule);
    const char16_t* p = c.text.utf16();
    const int e = c.trimEnd;
    bool inRun = c.inRun;
    for (int i = c.scanned; i < e; ++i) {
        const bool here = in[p[i]] != 0;
        if (here && !inRun) {
            c.runs.push_back({i, e});
            if (c.runs.size() >= n) {
                c.scanned = i + 1;
                c.inRun = true;
                return;
            }
        } else if (!here && inRun) {
            c.runs.back().end = i;
        }
        inRun = here;
    }
    c.scanned = e;
    c.inRun = inRun;
    c.done = true;
    c.count = int(c.runs.size());
}

int aLineText::count(Columns& c, ColumnRule rule)
{
    if (c.count < 0) {
        // counted on from where the reads stopped, without keeping the runs
        const uint8_t* in = ColumnCharTable(rule);
        const char16_t* p = c.text.utf16();
        int n = int(c.runs.size());
        bool inRun = c.inRun;
        for (int i = c.scanned; i < c.trimEnd; ++i) {
            const bool here = in[p[i]] != 0;
            n += here && !inRun;
            inRun = here;
        }
        c.count = n;
    }
    return c.count;
}

bool aLineText::column(Columns& c, ColumnRule rule, int k, bool toEnd, QStringView* out)
{
    *out = {};
    if (c.trimBegin == c.trimEnd)
        return k <= 0; // an empty line has column 0, and it is empty
    if (k < 0)
        return true;
    // Column k is run k - 1 after a leading separator (column 0 is then the
    // separator with the first run), else run k. It ends where its run ends,
    // the last column at the end of the line: whether it is the last is
    // known once the next run is found or the line is searched to its end.
    const size_t run = c.lead ? size_t(k == 0 ? 0 : k - 1) : size_t(k);
    findRuns(c, rule, toEnd ? run + 1 : run + 2);
    const size_t runs = c.runs.size();
    int begin = 0;
    int end = c.trimEnd;
    if (c.lead && k == 0) {
        begin = c.trimBegin;
        if (runs >= 1)
            end = c.runs[0].end; // where the first run ends, also when it is the last
    } else {
        if (run >= runs)
            return false;
        begin = c.runs[run].begin;
        if (run + 1 < runs)
            end = c.runs[run].end;
    }
    *out = c.text.sliced(begin, (toEnd ? c.trimEnd : end) - begin);
    return true;
}

void aLineText::ask(int mLine, int mColumn, aStringList::Kind kind, aStringList::Fault fault, ColumnRule rule,
                    QStringView column, bool marker, bool modal)
{
    // A one-line list on the line's own characters (not copied) asks it and
    // names the line by its place in the file. A new list each time: its
    // layouts know a line by where its characters are.
    const QStringView l = line(mLine);
    aStringList one;
    one.append(QString::fromRawData(reinterpret_cast<const QChar*>(l.utf16()), l.size()));
    one.lineOffset_ = mLine;
    one.loadedFile_ = loadedFile_;
    one.ask(0, mColumn, kind, fault, rule, column, marker, modal);
}

QString aLineText::GetString(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::Normal), ColumnRule::Normal, mColumn, false, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Text, aStringList::Fault::Missing, ColumnRule::Normal, {}, true, false);
        return {};
    }
    return v.toString();
}

QString aLineText::GetString1(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::Normal), ColumnRule::Normal, mColumn, true, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Text, aStringList::Fault::Missing, ColumnRule::Normal, {}, true, false);
        return {};
    }
    return v.toString();
}

QString aLineText::GetStringDC(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::DC), ColumnRule::DC, mColumn, false, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Text, aStringList::Fault::Missing, ColumnRule::DC, {}, false, false);
        return {};
    }
    return v.toString();
}

double aLineText::GetDouble(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::Normal), ColumnRule::Normal, mColumn, false, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Real, aStringList::Fault::Missing, ColumnRule::Normal, {}, true, true);
        return 0.0;
    }
    return ParseColumnDouble(NumberText(v, ColumnRule::Normal), nullptr);
}

double aLineText::GetDoubleDC(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::DC), ColumnRule::DC, mColumn, false, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Real, aStringList::Fault::Missing, ColumnRule::DC, {}, true, true);
        return 0.0;
    }
    bool ok = false;
    const double value = ParseColumnDouble(NumberText(v, ColumnRule::DC), &ok);
    if (!ok) {
        ask(mLine, mColumn, aStringList::Kind::Real, aStringList::Fault::Conversion, ColumnRule::DC, v, true, true);
        return 0.0;
    }
    return value;
}

int aLineText::GetInteger(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::Normal), ColumnRule::Normal, mColumn, false, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Whole, aStringList::Fault::Missing, ColumnRule::Normal, {}, true, true);
        return 0;
    }
    return ParseColumnInt(NumberText(v, ColumnRule::Normal), nullptr);
}

int64_t aLineText::GetInteger64(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::Normal), ColumnRule::Normal, mColumn, false, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Whole, aStringList::Fault::Missing, ColumnRule::Normal, {}, true, true);
        return 0;
    }
    return ParseColumnInt64(NumberText(v, ColumnRule::Normal), nullptr);
}

int aLineText::GetIntegerDC(int mLine, int mColumn)
{
    QStringView v;
    if (!column(columnsOf(mLine, ColumnRule::DC), ColumnRule::DC, mColumn, false, &v)) {
        ask(mLine, mColumn, aStringList::Kind::Whole, aStringList::Fault::Missing, ColumnRule::DC, {}, false, false);
        return 0;
    }
    bool ok = false;
    const int value = ParseColumnInt(NumberText(v, ColumnRule::DC), &ok);
    if (!ok) {
        ask(mLine, mColumn, aStringList::Kind::Whole, aStringList::Fault::Conversion, ColumnRule::DC, v, false, false);
        return 0;
    }
    return value;
}

int aLineText::NumberOfColumn(int mLine)
{
    return count(columnsOf(mLine, ColumnRule::Normal), ColumnRule::Normal);
}

int aLineText::NumberOfColumnDC(int mLine)
{
    return count(columnsOf(mLine, ColumnRule::DC), ColumnRule::DC);
}

bool LoadLoggedFile(aLineText& list, const QString& file)
{
    if (!LogFileToRead(file))
        return false;
    list.LoadFromFile(file);
    return !list.isEmpty();
}
