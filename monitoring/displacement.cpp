#include "monitoring/displacement.h"

#include "platform/cad/edit_run.h"
#include "monitoring/rows_by_name.h"
#include "monitoring/settlement_document.h"

#include "common/angles.h"
#include "common/column_rules.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "platform/cad/document.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"
#include "platform/report/rtf_document.h"
#include "platform/report/rtf_escape.h"

#include <QDir>
#include <QSaveFile>
#include <QSet>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace monitoring {

namespace {

QStringList lines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList l = t.split(u'\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

using platform::forEachLine;

// The words of the column rule (tabs and blanks alike).
QStringList words(const QString& line)
{
    QStringList out;
    QString cur;
    for (QChar c : line) {
        if (IsColumnChar(c.unicode(), ColumnRule::Normal))
            cur.append(c);
        else if (!cur.isEmpty()) {
            out.append(cur);
            cur.clear();
        }
    }
    if (!cur.isEmpty())
        out.append(cur);
    return out;
}

// f(k, word) for each word of the line in turn (the column rule, tabs and
// blanks alike), as views of the line, until f returns false.
template <typename F>
void forEachWord(QStringView line, F&& f)
{
    qsizetype start = -1, k = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (IsColumnChar(line[i].unicode(), ColumnRule::Normal)) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            if (!f(k++, line.mid(start, i - start)))
                return;
            start = -1;
        }
    }
    if (start >= 0)
        f(k, line.mid(start));
}

// f(k, column) for each column of the line as SplitColumnViews() gives them,
// until f returns false, with no list of them made; the count of columns.
template <typename F>
qsizetype forEachColumn(QStringView line, F&& f)
{
    if (!line.contains(u'\t')) {
        qsizetype n = 0;
        forEachWord(line, [&](qsizetype k, QStringView w) {
            n = k + 1;
            return f(k, w);
        });
        return n;
    }
    // The tab-separated fields, trimmed; the empty ones at both ends left out.
    qsizetype fields = 0, firstFull = -1, lastFull = -1;
    for (qsizetype from = 0;; ++fields) {
        const qsizetype tab = line.indexOf(u'\t', from);
        if (!line.mid(from, (tab < 0 ? line.size() : tab) - from).trimmed().isEmpty()) {
            if (firstFull < 0)
                firstFull = fields;
            lastFull = fields;
        }
        if (tab < 0)
            break;
        from = tab + 1;
    }
    if (firstFull < 0)
        return 0;
    qsizetype k = 0;
    for (qsizetype from = 0, field = 0; field <= lastFull; ++field) {
        const qsizetype tab = line.indexOf(u'\t', from);
        if (field >= firstFull && !f(k++, line.mid(from, (tab < 0 ? line.size() : tab) - from).trimmed()))
            break;
        from = tab + 1;
    }
    return lastFull - firstFull + 1;
}

bool isCycleWord(QStringView w)
{
    // Upper case never makes a text shorter: a longer word is none of them.
    if (w.size() > 5)
        return false;
    const QString u = w.toString().toUpper();
    return u == QLatin1String("CK") || u == QLatin1String("CHUKY") || u == QLatin1String("CHUKI");
}

int lastWordNumber(const QString& header, bool* ok = nullptr)
{
    const QStringList w = words(header);
    bool good = false;
    const int n = w.isEmpty() ? 0 : w.last().toInt(&good);
    if (ok)
        *ok = good && w.size() >= 2;
    return good ? n : 0;
}

bool readNumber(const QString& s, double* v)
{
    bool ok = false;
    *v = platform::parseDouble(s.trimmed(), &ok);
    return ok && std::isfinite(*v);
}

// The largest coordinate a table takes (metres): displacements of such points
// in millimetres, and the diagrams' grid counts and labels made of them, stay
// whole numbers of int64 whatever the scale.
constexpr double kCoordinateLimit = 1e9;

QString valueFault(const platform::GridModel& g, int r, int c, const QString& axis, double v)
{
    const QString at = QStringLiteral("Dòng thứ ") + g.cell(0, r).trimmed() + QStringLiteral(", Cột ") + QString::number(c);
    if (std::fabs(v) > kCoordinateLimit)
        return at + QStringLiteral(", giá trị tọa độ ") + axis + QStringLiteral(" vượt quá ±1000000000 m !");
    return {};
}

// The cells of a row as the grid stores them, read one after another in one
// walk of the row's text: reading a wide row's cells by their column would
// make and keep the row's cell starts. The cells after the stored ones read
// empty. For a row with text (a row kept as its number alone would be made
// a row of text); valid while the grid is not changed.
class RowCells {
public:
    RowCells(const platform::GridModel& g, int row) : text_(g.storedRowView(row)) {}
    QStringView next()
    {
        if (at_ > text_.size())
            return {};
        qsizetype e = text_.indexOf(QChar(platform::GridModel::kCellSeparator), at_);
        if (e < 0)
            e = text_.size();
        const QStringView v = text_.sliced(at_, e - at_);
        at_ = e + 1;
        return v;
    }

private:
    QStringView text_;
    qsizetype at_ = 0;
};

// The data of the named row r of the table (GetValues). Raises
// platform::Failure on a coordinate that is not a number or out of range.
Tdatcdn rowValues(const platform::GridModel& g, int r, const QString& name)
{
    Tdatcdn p;
    p.Ten = name;
    const size_t pairs = size_t(std::max(0, (g.columnCount() - 2) / 2));
    p.cK.reserve(pairs);
    p.X.reserve(pairs);
    p.Y.reserve(pairs);
    // The pairs from column 2, beside their headings in row 0.
    RowCells heads(g, 0), cells(g, r);
    for (int c = 0; c < 2; ++c) {
        heads.next();
        cells.next();
    }
    for (int c = 2; c + 1 < g.columnCount(); c += 2) {
        p.cK.push_back(lastWordNumber(heads.next().toString()));
        heads.next();
        double v = 0;
        const QString x = cells.next().trimmed().toString(), y = cells.next().trimmed().toString();
        if (x.isEmpty()) {
            p.X.push_back(kNoCoord);
        } else if (!readNumber(x, &v)) {
            throw platform::Failure(QStringLiteral("Dòng thứ ") + g.cell(0, r).trimmed() + QStringLiteral(", Cột ")
                                    + QString::number(c) + QStringLiteral(", giá trị tọa độ X không phải số thực !"));
        } else if (const QString fault = valueFault(g, r, c, QStringLiteral("X"), v); !fault.isEmpty()) {
            throw platform::Failure(fault);
        } else {
            ++p.Ic;
            p.X.push_back(v);
            if (p.Id < 0)
                p.Id = int(p.X.size()) - 1;
        }
        if (y.isEmpty()) {
            p.Y.push_back(kNoCoord);
        } else if (!readNumber(y, &v)) {
            throw platform::Failure(QStringLiteral("Dòng thứ ") + g.cell(0, r).trimmed() + QStringLiteral(", Cột ")
                                    + QString::number(c + 1) + QStringLiteral(", giá trị tọa độ Y không phải số thực !"));
        } else if (const QString fault = valueFault(g, r, c + 1, QStringLiteral("Y"), v); !fault.isEmpty()) {
            throw platform::Failure(fault);
        } else {
            p.Y.push_back(v);
        }
    }
    return p;
}

// The largest |dX| or |dY| of one point in mm from its first cycle (GetdMax).
double pointDMax(const Tdatcdn& p)
{
    double m = 0;
    if (p.Id < 0 || p.Ic <= 1 || p.Y[size_t(p.Id)] == kNoCoord)
        return m;
    for (size_t a = size_t(p.Id) + 1; a < p.X.size(); ++a) {
        if (p.X[a] == kNoCoord || p.Y[a] == kNoCoord)
            continue;
        m = std::max({m, std::abs((p.X[a] - p.X[size_t(p.Id)]) * 1000), std::abs((p.Y[a] - p.Y[size_t(p.Id)]) * 1000)});
    }
    return m;
}

// GetdMax(GetValues(d)), each row's data made and let go in turn: a reading
// sets the scale from its table without holding the data list beside it.
double tableDMax(const DisplacementDocument& d)
{
    const platform::GridModel& g = d.GridTD;
    double m = 0;
    for (int r = 2; r < g.rowCount(); ++r) {
        const QString name = g.cell(1, r).trimmed();
        if (!name.isEmpty())
            m = std::max(m, pointDMax(rowValues(g, r, name)));
    }
    return m;
}

// The cycle boxes' items as a read adds them: each cycle once (names compared
// trimmed), found by an open table of the items' places in the list, a few
// bytes a cycle, however many cycles the file names.
class CycleItems {
public:
    explicit CycleItems(DisplacementDocument& d) : d_(d)
    {
        for (int i = 0; i < d.cycles.size(); ++i)
            if (find(d.cycles.at(i).trimmed()) < 0)
                place(i);
    }
    void add(QStringView n)
    {
        const QStringView key = n.trimmed();
        if (find(key) >= 0)
            return;
        d_.cycles.append(n);
        place(int(d_.cycles.size()) - 1);
    }
    // Room for n items in all, so the table is not made again as they come.
    void reserve(size_t n)
    {
        const size_t size = std::bit_ceil(std::max<size_t>(64, 2 * (n + 1)));
        if (size <= slots_.size())
            return;
        std::vector<int> old(size, 0);
        old.swap(slots_);
        for (const int s : old)
            if (s != 0)
                put(s - 1);
    }

private:
    int find(QStringView key) const
    {
        if (slots_.empty())
            return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = qHash(key) & mask; slots_[i] != 0; i = (i + 1) & mask)
            if (d_.cycles.at(slots_[i] - 1).trimmed() == key)
                return slots_[i] - 1;
        return -1;
    }
    void place(int item)
    {
        if (2 * (count_ + 1) > slots_.size()) {
            std::vector<int> old(std::max<size_t>(64, 2 * slots_.size()), 0);
            old.swap(slots_);
            for (const int s : old)
                if (s != 0)
                    put(s - 1);
        }
        put(item);
        ++count_;
    }
    void put(int item)
    {
        const size_t mask = slots_.size() - 1;
        size_t i = qHash(d_.cycles.at(item).trimmed()) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = item + 1;
    }

    DisplacementDocument& d_;
    std::vector<int> slots_;  // item + 1; 0 an empty slot
    size_t count_ = 0;
};

// A row's stored text made in two walks of its cells: the first counts its
// characters, the second writes them into a string of that size, so a wide
// row is made once. cells(put) calls put(a, b) for each cell in order, the
// cell's text being a then b; a separator inside a cell becomes a blank, as
// in a cell written alone.
template <typename Cells>
QString storedRow(Cells&& cells)
{
    constexpr char16_t sep = platform::GridModel::kCellSeparator;
    qsizetype size = -1;
    cells([&](QStringView a, QStringView b) { size += 1 + a.size() + b.size(); });
    QString out(std::max<qsizetype>(0, size), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    bool first = true;
    cells([&](QStringView a, QStringView b) {
        if (!first)
            *p++ = sep;
        first = false;
        for (const QStringView v : {a, b})
            p = std::replace_copy(v.utf16(), v.utf16() + v.size(), p, sep, u' ');
    });
    return out;
}

void numberRows(platform::GridModel& g)
{
    // A row that holds its number already is left as it is, its text not
    // made again.
    for (int r = 2; r < g.rowCount(); ++r) {
        const QString n = QString::number(r - 1);
        if (g.cellView(0, r) != n)
            g.setCell(0, r, n);
    }
}

QString upperAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 128)
            c = c.toUpper();
    return out;
}

} // namespace

DisplacementDocument::DisplacementDocument() : GridTD(10, 19)
{
    GridTD.setFixedRows(2);
    GridTD.setCell(0, 0, QStringLiteral("STT"));
    GridTD.setCell(1, 0, QStringLiteral("Tên điểm "));
    for (int c = 2; c + 1 < GridTD.columnCount(); c += 2) {
        SetPairHeader(GridTD, c, QString::number(c / 2));
        cycles.append(QString::number(c / 2));
    }
    numberRows(GridTD);
    SelectCycles(*this);
    GridTD.setModified(false);
}

void DisplacementDocument::clear()
{
    filename.clear();
    // Each row keeps its column 0 alone, written whole: a wide row emptied a
    // cell at a time was moved up once for each of its cells.
    constexpr QChar sep(platform::GridModel::kCellSeparator);
    for (int r = 2; r < GridTD.rowCount(); ++r) {
        const QString stored = GridTD.storedRowText(r); // a row kept as its number is not made
        const qsizetype first = stored.indexOf(sep);
        if (first >= 0)
            GridTD.setStoredRowText(r, stored.left(first));
    }
    GridTD.clearUndoHistory();
    GridTD.setModified(false);
}

void SetPairHeader(platform::GridModel& g, int c, const QString& number)
{
    g.setCell(c, 0, QStringLiteral("Chu kỳ ") + number);
    g.setCell(c + 1, 0, QString());
    g.setCell(c, 1, QStringLiteral("X(m)"));
    g.setCell(c + 1, 1, QStringLiteral("Y(m)"));
}

void SelectCycles(DisplacementDocument& d)
{
    const CycleList& c = d.cycles;
    d.CBoxCkcs = c.value(0);
    if (c.size() >= 3) {
        d.CBoxCKi = c[2];
        d.CBoxCKJ = c[1];
    } else if (c.size() == 2) {
        d.CBoxCKi = c[1];
        d.CBoxCKJ = c[0];
    } else {
        d.CBoxCKi = d.CBoxCKJ = c.value(0);
    }
}

void LoadCdnText(DisplacementDocument& d, const QString& text)
{
    const QString name = d.filename;
    d.clear();
    d.filename = name;
    platform::GridModel& g = d.GridTD;
    // The lines are walked as views of the text, not kept: a flood of empty
    // lines costs no more than its text. The grid gets a row for each line
    // up to the last that holds anything, the rows of the table at the
    // places of their lines.
    int count = 0, lastWithText = -1;
    forEachLine(text, [&](int i, QStringView line) {
        count = i + 1;
        if (!line.trimmed().isEmpty())
            lastWithText = i;
        return true;
    });
    if (count > 0) {
        g.setRowCount(std::max(g.rowCount(), lastWithText + 3));
        d.cycles.clear();
        // The boxes' items' table is needed while the header is read only.
        std::optional<CycleItems> cycleItems(std::in_place, d);
        // The header: the first line that names cycles ("CK 1 ..."), so
        // files of one or two cycles read back too; else the first line of
        // more than four words.
        int header = -1;
        bool cycleWords = false;
        QStringView headerLine;
        // A word that is not the line's last one is a cycle word.
        forEachLine(text, [&](int i, QStringView line) {
            bool found = false;
            QStringView previous;
            forEachWord(line, [&](qsizetype k, QStringView word) {
                if (k > 0 && isCycleWord(previous))
                    found = true;
                previous = word;
                return !found;
            });
            if (!found)
                return true;
            header = i;
            headerLine = line;
            cycleWords = true;
            return false;
        });
        if (header < 0)
            forEachLine(text, [&](int i, QStringView line) {
                qsizetype n = 0;
                forEachWord(line, [&](qsizetype, QStringView) { return ++n <= 4; });
                if (n <= 4)
                    return true;
                header = i;
                headerLine = line;
                return false;
            });
        if (header >= 0) {
            auto setColumns = [&](int n) { g.setColumnCount(n); };
            // The cycles' columns are found first; their headings are then
            // written into the two heading rows whole, each made once.
            auto pairHeader = [&](int, QStringView number) { cycleItems->add(number); };
            qsizetype words = 0;
            QStringView firstWord;
            forEachWord(headerLine, [&](qsizetype k, QStringView word) {
                if (k == 0)
                    firstWord = word;
                ++words;
                return true;
            });
            // A cycle takes two words: the boxes' items are given their room once.
            d.cycles.reserve(words / 2 + 1);
            cycleItems->reserve(size_t(words / 2 + 1));
            if (cycleWords) {
                int cols = isCycleWord(firstWord) ? int(words) + 2 : int(words) + 1;
                setColumns(std::max(4, cols + (cols % 2)));
                QStringView previous;
                forEachWord(headerLine, [&](qsizetype k, QStringView word) {
                    if (k > 0 && isCycleWord(previous)) {
                        const qsizetype p = k - 1;
                        const int c = p % 2 == 0 ? int(p) + 2 : int(p) + 1;
                        if (c + 1 >= g.columnCount())
                            setColumns(c + 2);
                        pairHeader(c, word);
                    }
                    previous = word;
                    return true;
                });
            } else {
                const int cols = int(words) + 1;
                setColumns(std::max(4, cols + (cols % 2)));
                for (int c = 2; c + 1 < g.columnCount(); c += 2)
                    pairHeader(c, QString::number(c / 2));
            }
            cycleItems.reset();
            d.cycles.squeeze();
            const int columns = g.columnCount();
            // f(c, number) for each cycle's pair of columns from c, in order
            // (c never falls; of two at one c the later holds).
            auto forEachPair = [&](auto&& f) {
                if (cycleWords) {
                    QStringView previous;
                    forEachWord(headerLine, [&](qsizetype k, QStringView word) {
                        if (k > 0 && isCycleWord(previous)) {
                            const qsizetype p = k - 1;
                            f(p % 2 == 0 ? int(p) + 2 : int(p) + 1, word);
                        }
                        previous = word;
                        return true;
                    });
                } else {
                    for (int c = 2; c + 1 < columns; c += 2)
                        f(c, QString::number(c / 2));
                }
            };
            // A heading row: its own cells, those of each cycle's pair made
            // as SetPairHeader() makes them.
            auto headingRow = [&](int row) {
                const QStringView own = g.storedRowView(row);
                return storedRow([&](auto&& put) {
                    qsizetype at = 0;
                    int col = 0;
                    auto next = [&] {
                        QStringView v;
                        if (at <= own.size()) {
                            qsizetype e = own.indexOf(QChar(platform::GridModel::kCellSeparator), at);
                            if (e < 0)
                                e = own.size();
                            v = own.sliced(at, e - at);
                            at = e + 1;
                        }
                        ++col;
                        return v;
                    };
                    int pending = -1;
                    QString number;
                    auto flush = [&] {
                        while (col < pending)
                            put(next(), {});
                        next();
                        next();
                        if (row == 0) {
                            put(u"Chu kỳ ", number);
                            put({}, {});
                        } else {
                            put(u"X(m)", {});
                            put(u"Y(m)", {});
                        }
                    };
                    forEachPair([&](int c, QStringView n) {
                        if (pending >= 0 && c != pending)
                            flush();
                        pending = c;
                        number = n.toString();
                    });
                    if (pending >= 0)
                        flush();
                    while (col < columns)
                        put(next(), {});
                });
            };
            for (const int row : {0, 1})
                g.setStoredRowText(row, headingRow(row));
            const int first = cycleWords ? header + 1 : 0;
            // Each line's cells as views of the text, walked three times
            // (counted, then the row's text sized and written): only the
            // row's text goes to the grid.
            forEachLine(text, [&](int i, QStringView line) {
                if (i < first)
                    return true;
                const bool tabbed = line.contains(u'\t');
                if (forEachColumn(line, [](qsizetype, QStringView) { return true; }) < (cycleWords ? 2 : 5))
                    return true;
                // A name of a blank-separated line keeps the first quote of the line.
                QString name;
                bool quoted = false;
                const int row = cycleWords ? 2 + (i - first) : i + 2;
                if (row >= g.rowCount())
                    g.setRowCount(row + 1);
                // The row is its number (column 0, as the numbering after the
                // read gives it, so the row is not written again for it) and
                // the line's cells, written whole.
                const QString number = QString::number(row - 1);
                QString cells = storedRow([&](auto&& put) {
                    put(number, {});
                    forEachColumn(line, [&](qsizetype k, QStringView cell) {
                        if (int(k) + 1 >= columns)
                            return false;
                        if (k == 0 && !tabbed) {
                            const QStringView t = line.trimmed();
                            const qsizetype q = std::min(t.indexOf(u'\'') < 0 ? t.size() : t.indexOf(u'\''),
                                                         t.indexOf(u'"') < 0 ? t.size() : t.indexOf(u'"'));
                            if (q < t.size()) {
                                name = cell.toString() + t[q];
                                quoted = true;
                            }
                        }
                        if (k == 0 && quoted)
                            cell = name;
                        put(cell.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0 ? QStringView() : cell, {});
                        return true;
                    });
                });
                g.setStoredRowText(row, std::move(cells));
                return true;
            });
        }
        d.cycles.squeeze();
    }
    numberRows(g);
    SelectCycles(d);
    d.dMax = 0;
    try {
        d.dMax = tableDMax(d);
    } catch (const platform::Failure&) {
        // A bad cell is shown when the table or the chart is asked for.
    }
    SetTyle(d);
    g.setModified(false);
}

bool LoadCdnFile(DisplacementDocument& d, const QString& path, QString* error)
{
    platform::DecodedText text;
    if (!platform::readTextFile(path, &text, error))
        return false;
    d.filename = path;
    LoadCdnText(d, text.text);
    const QString ini = IniFileOf(path);
    platform::DecodedText iniText;
    if (QFileInfo::exists(ini) && platform::readTextFile(ini, &iniText)) {
        const QString s1 = d.sEdit1, s3 = d.sEdit3;
        LoadIniText(d, iniText.text);
        // The scale and the cell follow the data, as after every reading.
        d.sEdit1 = s1;
        d.sEdit3 = s3;
        ScaleChanged(d);
    }
    return true;
}

namespace {

// The lines of the ".cdn" file, each handed to `put` in pieces as it is
// made: put(piece, ends) with ends true on a line's last piece. A line is
// cut only before a tab, into pieces of a few ten thousand characters, so
// the header of many cycles or a point of many cycles is never held whole.
// Each row's cells are read in one walk of the row.
template <typename Put>
void cdnLines(const DisplacementDocument& d, Put put)
{
    constexpr qsizetype kPiece = 32768;
    const platform::GridModel& g = d.GridTD;
    const int columns = g.columnCount();
    QString line;
    line.reserve(kPiece + 256);
    auto cellDone = [&] {
        if (line.size() >= kPiece) {
            put(QStringView(line), false);
            line.resize(0);
        }
    };
    auto lineDone = [&] {
        put(QStringView(line), true);
        line.resize(0);
    };
    line += u'\t';
    int previous = 0;
    {
        RowCells heads(g, 0);
        heads.next();
        heads.next();
        for (int c = 2; c + 1 < columns; c += 2) {
            bool ok = false;
            int n = lastWordNumber(heads.next().toString(), &ok);
            heads.next();
            if (!ok)
                n = previous + 1;
            line += QLatin1String("\t\tCK ");
            line += QString::number(n);
            previous = n;
            cellDone();
        }
    }
    lineDone();
    // Every named row, blank rows passed over, to the last.
    // (The name is looked at first: a row the grid keeps as its number
    // alone is passed over without being made a row of text.)
    for (int r = 2; r < g.rowCount(); ++r) {
        const QStringView name = g.cellView(1, r).trimmed();
        if (name.isEmpty())
            continue;
        RowCells cells(g, r);
        cells.next();
        cells.next();
        line += name;
        for (int c = 2; c < columns; ++c) {
            const QStringView v = cells.next().trimmed();
            line += u'\t';
            if (v.isEmpty())
                line += QLatin1String("NO");
            else
                line += v;
            cellDone();
        }
        lineDone();
    }
}

} // namespace

QStringList CdnSaveLines(const DisplacementDocument& d)
{
    QStringList out;
    QString line;
    cdnLines(d, [&](QStringView piece, bool ends) {
        line += piece;
        if (ends)
            out.append(std::exchange(line, QString()));
    });
    return out;
}

QString CdnSaveText(const DisplacementDocument& d)
{
    QString text;
    cdnLines(d, [&](QStringView piece, bool ends) {
        text += piece;
        if (ends)
            text += QStringLiteral("\r\n");
    });
    return text;
}

QString IniFileOf(const QString& path) { return StripFileExt(path) + QStringLiteral(".ini"); }

QString IniText(const DisplacementDocument& d)
{
    return QStringLiteral("Tencongtrinh = ") + d.Etct + QStringLiteral("\r\nTyle = ") + d.sEdit1
           + QStringLiteral("\r\nCochu = ") + d.sEdit2 + QStringLiteral("\r\nThangghi = ") + d.sEdit3 + QStringLiteral("\r\n");
}

void LoadIniText(DisplacementDocument& d, const QString& text)
{
    for (const QString& line : lines(text)) {
        const QStringList w = words(line);
        if (w.size() < 2)
            continue;
        if (w[0] == QLatin1String("Tencongtrinh"))
            d.Etct = line.trimmed().mid(15).trimmed();
        else if (w[0] == QLatin1String("Tyle"))
            d.sEdit1 = w.last();
        else if (w[0] == QLatin1String("Cochu"))
            d.sEdit2 = w.last();
        else if (w[0] == QLatin1String("Thangghi"))
            d.sEdit3 = w.last();
    }
}

bool SaveCdnFile(DisplacementDocument& d, const QString& path, QString* error)
{
    // Each line's bytes go to the file as the line is made, each followed by
    // CR LF, through a temporary file that replaces `path` only when all is
    // written: in the code page, or, when a line holds a letter the code page
    // has not, the whole file in UTF-8 with a byte-order mark, as every text
    // file the program writes.
    bool lossless = true;
    cdnLines(d, [&](QStringView piece, bool) {
        if (lossless)
            platform::encodeLegacy(piece, &lossless);
    });
    QSaveFile file(path);
    auto failed = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    bool written = lossless || file.write("\xEF\xBB\xBF") == 3;
    cdnLines(d, [&](QStringView piece, bool ends) {
        if (!written)
            return;
        const QByteArray bytes = lossless ? platform::encodeLegacy(piece) : piece.toUtf8();
        written = file.write(bytes) == bytes.size() && (!ends || file.write("\r\n") == 2);
    });
    if (!written)
        return failed();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!platform::writeTextFile(IniFileOf(path), IniText(d), platform::TextEncoding::Utf16LE, error))
        return false;
    d.filename = path;
    d.GridTD.setModified(false);
    return true;
}

bool ReadOxyFolder(DisplacementDocument& d, const QString& folder)
{
    QStringList paths;
    if (QDir(folder).exists())
        FindFilesRecursive(paths, folder, QStringLiteral("*.oxy"));
    struct Entry {
        int cycle;
        int file;  // the entry's file in `texts`: a file of several cycle lines is read once
    };
    // Each file's text, its lines walked as views, not kept as a list.
    std::vector<QString> texts;
    std::vector<Entry> entries;
    auto isCycleLine = [](const QString& l) {
        const QString u = l.trimmed().toUpper();
        return u.size() >= 9 && u.startsWith(QLatin1String("CHU")) && QStringLiteral(" -_").contains(u[3]) && u[4] == u'K'
               && (u[5] == u'Y' || u[5] == u'I');
    };
    for (const QString& p : paths) {
        platform::DecodedText t;
        if (!platform::readTextFile(p, &t))
            continue;
        bool named = false;
        forEachLine(t.text, [&](int, QStringView view) {
            const QString l = view.toString();
            if (!isCycleLine(l))
                return true;
            const QStringList w = words(l);
            bool ok = false;
            const int n = w.size() >= 2 ? w.last().toInt(&ok) : 0;
            if (ok) {
                entries.push_back({n, int(texts.size())});
                named = true;
            }
            return true;
        });
        if (named)
            texts.push_back(std::move(t.text));
    }
    if (entries.empty())
        return false;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.cycle < b.cycle; });
    d.clear();
    d.filename = QDir(folder).filePath(QStringLiteral("ToadoCDN"));
    platform::GridModel& g = d.GridTD;
    const int m = int(entries.size());
    g.setColumnCount(std::max(g.columnCount(), 2 * m + 2));
    d.cycles.clear();
    CycleItems cycleItems(d);
    for (int s = 0; s < m; ++s) {
        SetPairHeader(g, 2 * s + 2, QString::number(entries[size_t(s)].cycle));
        cycleItems.add(QString::number(entries[size_t(s)].cycle));
    }
    // Extra pairs of a wider grid keep numbering on.
    for (int c = 2 * m + 2; c + 1 < g.columnCount(); c += 2)
        SetPairHeader(g, c, QString::number(entries.back().cycle + (c - 2 * m) / 2));
    struct PointLine {
        QString name, x, y;
    };
    // The point lines of a file, each handed to `put` as it is read. Whether
    // it is the first file only decides the title.
    auto pointLines = [&](const QString& text, bool first, auto put) {
        QString firstLine;
        forEachLine(text, [&](int i, QStringView view) {
            if (i == 0) {
                firstLine = view.toString();
                return true;
            }
            const QString line = view.toString();
            const QString u = line.trimmed().toUpper();
            if (isCycleLine(u))
                return true;
            if (u.size() >= 9 && u.startsWith(QLatin1String("SO")) && QStringLiteral(" -_").contains(u[2])
                && u.mid(3, 4) == QLatin1String("DIEM"))
                return true;
            const QStringList w = words(u);
            if (w.size() > 2 && w[0] == QLatin1String("NGAY") && w[1] == QLatin1String("DO"))
                return true;
            if (u.size() >= 7 && u[2] == u'/' && u[5] == u'/') {
                if (first)
                    d.Etct = firstLine.trimmed();
                return true;
            }
            QStringList f = line.contains(u'\t') ? SplitColumns(line) : w;
            for (QString& s : f)
                s = upperAscii(s);
            PointLine p;
            if (f.size() == 3)
                p = {f[0], f[1], f[2]};
            else if (f.size() == 4)
                p = {f[1], f[2], f[3]};
            else
                return true;
            if (u.contains(u'\'') && !p.name.endsWith(u'\''))
                p.name += u'\'';
            put(p);
            return true;
        });
    };
    // Each file is read once, however many cycles it names, and its values go
    // straight to the pair of its first cycle: a point's row is found by a
    // table of the names in the grid (RowsByName), a new name taking the next row, and a point
    // named twice in a file leaves its last values. The file's other cycles
    // then take the same values, once for each of its points. Only the grid
    // holds what was read.
    std::vector<std::vector<int>> columnsOf(texts.size());
    for (int s = 0; s < m; ++s)
        columnsOf[size_t(entries[size_t(s)].file)].push_back(2 * s + 2);
    std::vector<bool> read(texts.size(), false);
    std::optional<RowsByName> rowOf(std::in_place, g, 1);
    const int rowsBefore = g.rowCount();
    int named = 0;
    std::vector<int> lastFileOfRow, touched;  // by row: the file (+ 1) that last gave it values
    for (int s = 0; s < m; ++s) {
        const size_t file = size_t(entries[size_t(s)].file);
        if (read[file])
            continue;
        read[file] = true;
        const std::vector<int>& columns = columnsOf[file];
        const int c0 = columns.front();
        touched.clear();
        pointLines(texts[file], s == 0, [&](const PointLine& p) {
            int row = rowOf->find(p.name);
            if (row < 0) {
                row = named + 2;
                ++named;
                // The rows grow by doubling, few changes of the grid's shape
                // however many points; they end at the points' count below.
                if (row >= g.rowCount())
                    g.setRowCount(std::max(row + 1, 2 * g.rowCount()));
                // A new row is written whole, its number as numberRows()
                // writes it, its name and its pair: its text is made once.
                QStringList cells(c0 + 2);
                cells[0] = QString::number(row - 1);
                cells[1] = p.name;
                cells[c0] = p.x;
                cells[c0 + 1] = p.y;
                g.setRowCells(row, cells);
                rowOf->add(p.name, row);
            } else {
                g.setCell(c0, row, p.x);
                g.setCell(c0 + 1, row, p.y);
            }
            // Only a file of several cycles needs its points' rows again.
            if (columns.size() < 2)
                return;
            if (size_t(row) >= lastFileOfRow.size())
                lastFileOfRow.resize(size_t(row) + 1, 0);
            if (lastFileOfRow[size_t(row)] != int(file) + 1) {
                lastFileOfRow[size_t(row)] = int(file) + 1;
                touched.push_back(row);
            }
        });
        texts[file] = QString();
        for (size_t k = 1; k < columns.size(); ++k)
            for (const int row : touched) {
                g.setCell(columns[k], row, g.cell(c0, row));
                g.setCell(columns[k] + 1, row, g.cell(c0 + 1, row));
            }
    }
    rowOf.reset();
    g.setRowCount(std::max(rowsBefore, named + 2));
    numberRows(g);
    SelectCycles(d);
    d.dMax = 0;
    try {
        d.dMax = tableDMax(d);
    } catch (const platform::Failure&) {
    }
    SetTyle(d);
    g.setModified(false);
    return true;
}

std::vector<Tdatcdn> GetValues(const DisplacementDocument& d)
{
    const platform::GridModel& g = d.GridTD;
    std::vector<Tdatcdn> list;
    for (int r = 2; r < g.rowCount(); ++r) {
        const QString name = g.cell(1, r).trimmed();
        if (!name.isEmpty())
            list.push_back(rowValues(g, r, name));
    }
    return list;
}

double GetdMax(const std::vector<Tdatcdn>& list)
{
    double m = 0;
    for (const Tdatcdn& p : list)
        m = std::max(m, pointDMax(p));
    return m;
}

void SetTyle(DisplacementDocument& d)
{
    const double m = d.dMax;
    const double v = m > 10000 ? 100 : m > 5000 ? 50 : m > 2500 ? 25 : m > 1000 ? 10 : m > 500 ? 5 : m > 200 ? 2
                   : m > 100 ? 1 : m > 50 ? 0.5 : 0.2;
    d.sEdit1 = v >= 1 ? QString::number(int(v)) : platform::formatFixed(v, 1);
    d.sEdit3 = QString::number(platform::roundToInt(10 * v));
    ScaleChanged(d);
}

void ScaleChanged(DisplacementDocument& d)
{
    bool ok = false;
    double s = platform::parseDouble(d.sEdit1.trimmed(), &ok);
    if (!ok)
        s = 0;
    if (s > 0 && s < 1) {
        const QString n = QString::number(platform::roundToInt(10 * s));
        d.sEdit1Hint = n + QStringLiteral("mm thực địa ứng với 1cm trên bản vẽ");
        d.sEdit3 = n;
    } else if (s >= 1) {
        d.sEdit1Hint = d.sEdit1 + QStringLiteral("cm thực địa ứng với 1cm trên bản vẽ");
        d.sEdit3 = QString::number(platform::roundToInt(10 * s));
    }
}

QString ReportFileName(const DisplacementDocument& d)
{
    return StripFileExt(d.filename) + QStringLiteral("_CK-") + d.CBoxCKi.trimmed() + QStringLiteral(" voi CK-")
           + d.CBoxCkcs.trimmed() + QStringLiteral(" va ") + d.CBoxCKJ.trimmed() + QStringLiteral(".rtf");
}

namespace {

QString rtf(const QString& s) { return platform::report::rtfEscape(s); }

QString dms(double az)
{
    QString D, M, S;
    RadToDmsTexts(az, 2, &D, &M, &S);
    return D + u' ' + M + u' ' + S;
}

QString one(double v) { return platform::formatFixedAway(platform::roundHalfAway(v, 6), 1); }

// The positions in the table of the report's base cycle, cycle i and cycle
// i - 1. Raises platform::Failure, before anything is written, when the table
// is empty or the chosen cycles are not in it in that order.
struct ReportCycles {
    int pb = -1, pi = -1, pj = -1;
};

ReportCycles reportCycles(const DisplacementDocument& d, const std::vector<Tdatcdn>& list)
{
    bool okB = false, okI = false, okJ = false;
    const int b = d.CBoxCkcs.trimmed().toInt(&okB), i = d.CBoxCKi.trimmed().toInt(&okI), j = d.CBoxCKJ.trimmed().toInt(&okJ);
    ReportCycles c;
    if (!list.empty())
        for (size_t k = 0; k < list[0].cK.size(); ++k) {
            if (c.pb < 0 && list[0].cK[k] == b)
                c.pb = int(k);
            if (c.pi < 0 && list[0].cK[k] == i)
                c.pi = int(k);
            if (c.pj < 0 && list[0].cK[k] == j)
                c.pj = int(k);
        }
    if (list.empty())
        throw platform::Failure(QStringLiteral("Bảng tọa độ chưa có điểm nào: không lập bảng chuyển dịch ngang."));
    if (!okB || !okI || !okJ || c.pb < 0 || c.pi < 0 || c.pj < 0 || !(c.pb <= c.pj && c.pj < c.pi))
        throw platform::Failure(QStringLiteral("Các chu kỳ đã chọn (cơ sở ") + d.CBoxCkcs.trimmed() + QStringLiteral(", i = ")
                                + d.CBoxCKi.trimmed() + QStringLiteral(", i-1 = ") + d.CBoxCKJ.trimmed()
                                + QStringLiteral(") không có trong bảng hoặc không theo thứ tự cơ sở ≤ i-1 < i."));
    return c;
}

// The report's lines into `doc`, its table a row at a time as the points
// come: a document that writes its file as it is made holds none of it.
void buildReport(platform::report::ReportDocument& doc, const DisplacementDocument& d, const std::vector<Tdatcdn>& list,
                 const ReportCycles& cycles)
{
    const int pb = cycles.pb, pi = cycles.pi, pj = cycles.pj;
    platform::report::WriteReportHeader(doc);
    // The title and its spacer keep with the table's head.
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\qc\\wpparflg64\\plain\\fs26\\b ")
            + rtf(QStringLiteral("CHUYỂN DỊCH NGANG GIỮA CHU KỲ: ") + d.CBoxCKi.trimmed() + QStringLiteral(" SO VỚI CHU KỲ ")
                  + d.CBoxCkcs.trimmed() + QStringLiteral(", ") + d.CBoxCKJ.trimmed())
            + QStringLiteral("\\par"));
    platform::report::AddHeading(doc, QStringLiteral("\\pard\\plain\\qc\\plain\\fs26\\b\\par"));
    using platform::report::TableCell;
    platform::report::RtfTable table(platform::report::ruledTableStyle(), -795, 10560, QStringLiteral("\\pard\\tblstart1{"));
    const int widths[] = {682, 1431, 951, 997, 879, 1402, 922, 920, 787, 1596};
    table.addHeaderRow({platform::report::headerCell(682, QStringLiteral("rtl"), QStringLiteral("TT")),
                        platform::report::headerCell(1431, QStringLiteral("rtl"), rtf(QStringLiteral("Tên điểm"))),
                        platform::report::headerCell(4229, QStringLiteral("brtl"),
                                                     rtf(QStringLiteral("Chuyển dịch chu kỳ ") + d.CBoxCKi.trimmed()
                                                         + QStringLiteral(" so với chu kỳ cơ sở"))),
                        platform::report::headerCell(4225, QStringLiteral("brtl"),
                                                     rtf(QStringLiteral("Chuyển dịch chu kỳ ") + d.CBoxCKi.trimmed()
                                                         + QStringLiteral(" so với chu kỳ ") + d.CBoxCKJ.trimmed()))});
    const QString pv = QStringLiteral("Pv(\\'B0 ' \")");
    const QString head[] = {QString(), QString(), QStringLiteral("Qx(mm)"), QStringLiteral("Qy(mm)"), QStringLiteral("Q(mm)"), pv,
                            QStringLiteral("Qx(mm)"), QStringLiteral("Qy(mm)"), QStringLiteral("Q(mm)"), pv};
    std::vector<TableCell> row2, data;
    for (int k = 0; k < 10; ++k) {
        row2.push_back(platform::report::headerCell(widths[k], k < 2 ? QStringLiteral("brl") : QStringLiteral("brtl"), head[k]));
        data.push_back(platform::report::dataCell(widths[k]));
    }
    table.addHeaderRow(row2);
    table.setDataCells(data);
    table.begin(doc);
    double sum[6] = {0, 0, 0, 0, 0, 0};
    int count[2] = {0, 0};
    for (size_t n = 0; n < list.size(); ++n) {
        const Tdatcdn& p = list[n];
        QStringList cells{QString::number(n + 1), rtf(p.Ten)};
        const int from[2] = {pb, pj};
        for (int g = 0; g < 2; ++g) {
            const size_t a = size_t(from[g]), e = size_t(pi);
            if (a < p.X.size() && e < p.X.size() && p.X[a] != kNoCoord && p.Y[a] != kNoCoord && p.X[e] != kNoCoord
                && p.Y[e] != kNoCoord) {
                const double qx = (p.X[e] - p.X[a]) * 1000, qy = (p.Y[e] - p.Y[a]) * 1000, q = std::hypot(qx, qy);
                cells << one(qx) << one(qy) << one(q) << dms(Azimuth(p.X[a], p.Y[a], p.X[e], p.Y[e]));
                sum[3 * g] += qx;
                sum[3 * g + 1] += qy;
                sum[3 * g + 2] += q;
                ++count[g];
            } else {
                cells << QString() << QString() << QString() << QString();
            }
        }
        table.addRow(cells);
    }
    QStringList mean{QString(), QStringLiteral("\\b ") + rtf(QStringLiteral("Trung bình:"))};
    for (int g = 0; g < 2; ++g) {
        for (int k = 0; k < 3; ++k)
            mean << (count[g] ? QStringLiteral("\\b ") + one(sum[3 * g + k] / count[g]) : QString());
        mean << QString();
    }
    table.addRow(mean);
    table.finish(QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\f4\\fs26\\par"));
    doc.Add(QStringLiteral("\\pard\\plain\\plain\\f4\\fs26\\par"));
    platform::report::CloseReport(doc);
}

} // namespace

QStringList SaveKQLines(const DisplacementDocument& d, const std::vector<Tdatcdn>& list)
{
    const ReportCycles cycles = reportCycles(d, list);
    platform::report::ReportDocument doc;
    buildReport(doc, d, list, cycles);
    return doc.lines();
}

bool WriteReport(const DisplacementDocument& d, const std::vector<Tdatcdn>& list, QString* path, QString* error)
{
    const ReportCycles cycles = reportCycles(d, list);
    *path = ReportFileName(d);
    return platform::report::ReportDocument::write(
        *path, [&](platform::report::ReportDocument& doc) { buildReport(doc, d, list, cycles); }, error);
}


void MakeLayers(platform::cad::CadDocument& cad)
{
    const int before = cad.GetCurLinetype();
    cad.AddLinetype(QStringLiteral("HIDDENX"), QStringLiteral("A,1.0,-1.0"), QStringLiteral("Hidden - - - - - - -"));
    int dot = cad.AddLinetype(QStringLiteral("DOT"), QStringLiteral("A, 0,-1.0"), QStringLiteral("Dot . . . . . . . . . . . . ."));
    if (dot < 0)
        dot = cad.linetypeIndex(QStringLiteral("DOT"));
    if (dot < 0)
        dot = before;
    cad.SetCurLinetype(dot);
    cad.AddLayer(QStringLiteral("TrucXY"), 1);
    cad.AddLayer(QStringLiteral("Khung"), 7);
    cad.AddLayer(QStringLiteral("Bieudo"), 6);
    cad.AddTStyle(QStringLiteral("Bieudo"), QStringLiteral("Arial"));
    cad.AddLayer(QStringLiteral("Text_Tieude"), 7);
    cad.AddTStyle(QStringLiteral("Text_Tieude"), QStringLiteral("vnArialH"));
    cad.AddLayer(QStringLiteral("TextXY"), 3);
    cad.AddTStyle(QStringLiteral("TextXY"), QStringLiteral("Arial"));
    cad.AddLayer(QStringLiteral("TextGrid"), 8);
    cad.AddTStyle(QStringLiteral("TextGrid"), QStringLiteral("Arial"));
    cad.AddLayer(QStringLiteral("Grid"), 8, dot);
}

namespace {

// The diagrams' scale, grid step and text height, and the grid's cells a side.
struct VectorScale {
    double s = 0.2, h = 2, half = 0, c = 0;
    long long n = 0;
};

VectorScale vectorScale(const DisplacementDocument& d)
{
    // The scale, grid step and text height come from the window or the ".ini"
    // beside the table: a text that is no positive number of a sensible size
    // takes the default.
    auto value = [](const QString& t, double fallback) {
        bool ok = false;
        const double v = platform::parseDouble(t.trimmed(), &ok);
        return ok && v > 1e-6 && v < 1e6 ? v : fallback;
    };
    VectorScale v;
    v.s = value(d.sEdit1, 0.2);
    const double gmm = value(d.sEdit3, 2);
    v.h = value(d.sEdit2, 2);
    v.half = d.dMax / v.s;
    v.c = gmm / v.s;
    // A cell too small for the page would give a grid of millions of lines:
    // the count is bounded before it becomes an integer.
    const double cells = platform::roundHalfEven(v.half / v.c);
    v.n = !(cells > 0) ? 0 : cells < 2000 ? platform::roundToInt(cells) : 2000;
    return v;
}

} // namespace

size_t DisplacementChartEntities(const DisplacementDocument& d, const std::vector<Tdatcdn>& list)
{
    // A diagram: its grid lines and labels, the axes and their arrows, their
    // names, the frame and the title; then two strokes and a label at each
    // cycle's position and the line through them.
    const long long n = vectorScale(d).n;
    const size_t grid = n > 1 ? size_t(8 * (n - 1)) : 0;
    size_t total = 0;
    for (const Tdatcdn& p : list) {
        total += grid + 10;
        if (p.Id >= 0 && size_t(p.Id) < p.X.size())
            total += 3 * (p.X.size() - size_t(p.Id)) + 1;
    }
    return total;
}

void DrawVectors(platform::cad::CadDocument& cad, const DisplacementDocument& d, const std::vector<Tdatcdn>& list)
{
    // Refused before anything is drawn: many points, each with a grid of fine
    // cells, make more objects than a drawing can hold and show.
    const size_t objects = DisplacementChartEntities(d, list);
    if (objects > kMaxDisplacementChartEntities)
        platform::fail(QStringLiteral("Các biểu đồ chuyển dịch cần khoảng %1 đối tượng, vượt quá %2 đối tượng của một lần vẽ: "
                                      "chọn \"Thang ghi\" lớn hơn hoặc vẽ ít điểm hơn.")
                           .arg(objects)
                           .arg(kMaxDisplacementChartEntities));
    // One undo step for the diagrams, their watchers told once.
    const platform::cad::EditRun drawing(cad);
    cad.reserveEntities(objects);
    const VectorScale v = vectorScale(d);
    const double s = v.s, h = v.h, half = v.half, c = v.c;
    const long long n = v.n;
    auto use = [&](const QString& layer, int colour) {
        cad.SetCurLayerByName(layer);
        cad.SetCurColor(256);
        cad.SetCurColor(colour);
    };
    auto text = [&](const QString& t, double x, double y, int align, double height, double w) {
        cad.AddText2(t, x, y, 0, align, height, w, 0, 0);
    };
    const int dot = cad.linetypeIndex(QStringLiteral("DOT"));
    // The texts every diagram repeats (its grid's labels, the cycle names)
    // are made once and shared by all diagrams, not made again for each.
    std::vector<QString> gridLabel[2];
    for (int g = 0; g < 2; ++g) {
        const double sign = g == 0 ? -1.0 : 1.0;
        for (long long k = 1; k < n; ++k)
            gridLabel[g].push_back(QString::number(platform::roundToInt(sign * k * c * s)));
    }
    QHash<int, QString> cycleLabel;
    auto cycleName = [&](int ck) {
        auto it = cycleLabel.find(ck);
        if (it == cycleLabel.end())
            it = cycleLabel.insert(ck, QStringLiteral("CK") + QString::number(ck));
        return *it;
    };
    const QString yAxis = QStringLiteral("Y(mm)"), xAxis = QStringLiteral("X(mm)");
    for (size_t j = 0; j < list.size(); ++j) {
        const Tdatcdn& p = list[j];
        const double yc = 1000 - 2.0 * double(j) * (half + 15);
        use(QStringLiteral("Grid"), 8);
        if (dot >= 0)
            cad.SetCurLinetype(dot);
        for (long long k = 1; k < n; ++k) {
            for (const double sign : {-1.0, 1.0}) {
                cad.AddLine(100 - half, yc + sign * k * c, 0, 100 + half, yc + sign * k * c, 0);
                cad.AddLine(100 + sign * k * c, yc - half, 0, 100 + sign * k * c, yc + half, 0);
            }
        }
        cad.SetCurLinetypeByName(QStringLiteral("ByLayer"));
        use(QStringLiteral("TextGrid"), 8);
        cad.SetCurTStyleByName(QStringLiteral("TextGrid"));
        for (long long k = 1; k < n; ++k)
            for (int g = 0; g < 2; ++g) {
                const double sign = g == 0 ? -1.0 : 1.0;
                const QString& v = gridLabel[g][size_t(k - 1)];
                text(v, 100 - h, yc + sign * k * c, 1, h, 0.5);
                text(v, 100 + sign * k * c, yc - h, 1, h, 0.5);
            }
        use(QStringLiteral("TrucXY"), 1);
        cad.AddLine(100 - half, yc, 0, 100 + half + 8, yc, 0);
        cad.AddLine(100 + half + 4, yc - 1, 0, 100 + half + 8, yc, 0);
        cad.AddLine(100 + half + 4, yc + 1, 0, 100 + half + 8, yc, 0);
        cad.AddLine(100, yc - half, 0, 100, yc + half + 8, 0);
        cad.AddLine(99, yc + half + 4, 0, 100, yc + half + 8, 0);
        cad.AddLine(101, yc + half + 4, 0, 100, yc + half + 8, 0);
        use(QStringLiteral("TextXY"), 3);
        cad.SetCurTStyleByName(QStringLiteral("TextXY"));
        text(yAxis, 100 + half + 4, yc - 1.5 * h, 2, h, 0.5);
        text(xAxis, 100 - h, yc + half + 4, 2, h, 0.5);
        if (p.Id >= 0 && size_t(p.Id) < p.X.size() && p.Y[size_t(p.Id)] != kNoCoord) {
            use(QStringLiteral("Bieudo"), 6);
            cad.SetCurTStyleByName(QStringLiteral("Bieudo"));
            cad.ClearVertices();
            const size_t id = size_t(p.Id);
            for (size_t a = id; a < p.X.size(); ++a) {
                if (p.X[a] == kNoCoord || p.Y[a] == kNoCoord)
                    continue;
                const double x = 100 + (p.Y[a] - p.Y[id]) * 1000 / s, y = yc + (p.X[a] - p.X[id]) * 1000 / s;
                cad.AddLine(x - 0.5, y - 0.5, 0, x + 0.5, y + 0.5, 0);
                cad.AddLine(x - 0.5, y + 0.5, 0, x + 0.5, y - 0.5, 0);
                text(cycleName(p.cK[a]), x, y, 0, h, 0.5);
                cad.AddVertex(x, y, 0);
            }
            if (cad.vertices().size() >= 2)
                cad.AddPolylineW(0, false, 0.1);
            cad.ClearVertices();
        }
        use(QStringLiteral("Khung"), 7);
        cad.AddRect(100, yc + 5, 0, 2 * half + 20, 2 * half + 20, 0);
        use(QStringLiteral("Text_Tieude"), 7);
        cad.SetCurTStyleByName(QStringLiteral("Text_Tieude"));
        text(platform::cad::unicodeToTcvn3(QStringLiteral("Biểu đồ chuyển dịch ngang mốc ")) + p.Ten, 100, yc + half + 10, 1,
             1.25 * h, 1);
    }
}

} // namespace monitoring
