#include "monitoring/settlement_files.h"

#include "monitoring/rows_by_name.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace monitoring {

namespace {

bool isWholeNonZero(const QString& s)
{
    bool ok = false;
    const long long v = s.toLongLong(&ok);
    return ok && v != 0;
}

bool isMissingMark(QStringView s)
{
    bool ok = false;
    const double v = platform::parseDouble(s, &ok);
    return ok && v == kMissing;
}

QString upperAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 128)
            c = c.toUpper();
    return out;
}

void readAxisKind(SettlementDocument& d, QStringView text)
{
    d.chart = ChartKind::Axis;
    // The lines are walked twice as views of the text: once to count the
    // axes and their points, then each point's three columns go straight to
    // the grid. No list of the blocks and their points is held beside it.
    std::vector<QStringView> cols;
    auto eachLine = [&](auto title, auto point) {
        bool inBlock = false;
        platform::forEachLine(text, [&](int, QStringView view) {
            if (view.isEmpty())
                return;
            if (IsAxisTitle(view)) {
                inBlock = true;
                title(view.trimmed());
                return;
            }
            if (!inBlock)
                return;
            SplitColumnViews(view, cols);
            if (cols.size() >= 3)
                point();
        });
    };
    qsizetype blocks = 0, points = 0, longest = 0;
    eachLine([&](QStringView) { ++blocks, points = 0; }, [&] { longest = std::max(longest, ++points); });
    // As many axes as "Số trục" takes.
    const int taken = int(std::min<qsizetype>(blocks, 10000));
    platform::GridModel& g = d.GridT;
    const int n = std::max(1, taken);
    if (g.columnCount() < 3 * n + 1)
        d.PEditTruc = n;
    g.setColumnCount(std::max(g.columnCount(), 3 * n + 1));
    g.setRowCount(std::max(g.rowCount(), int(longest) + 2));
    ArrangeGrids(d);
    int k = -1, p = 0;
    eachLine(
        [&](QStringView title) {
            ++k, p = 0;
            if (k < taken)
                g.setCell(1 + 3 * k, 0, title);
        },
        [&] {
            if (k < taken) {
                for (int j = 0; j < 3; ++j)
                    g.setCell(1 + 3 * k + j, 2 + p, cols[size_t(j)]);
            }
            ++p;
        });
}

void readBenchmarkKind(SettlementDocument& d, QStringView text, ReadNotes* notes)
{
    d.chart = ChartKind::Benchmark;
    d.sEdit1 = d.sEdit2 = QStringLiteral("1");
    // The project, an optional line of two whole numbers and the dates head
    // the file; the benchmark rows follow. The lines are walked as views of
    // the text: a flood of empty lines is counted, not kept, and the date
    // line of a run of many cycles is read where it lies.
    QStringView head[3];
    int lineCount = 0;
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (i < 3)
            head[i] = line;
        lineCount = i + 1;
    });
    d.EditTCT = head[0].trimmed().toString();
    std::vector<QStringView> cols;
    int i = 1;
    SplitColumnViews(head[1], cols);
    if (cols.size() == 2 && isWholeNonZero(cols[0].toString()) && isWholeNonZero(cols[1].toString()))
        i = 2;
    SplitColumnViews(head[i], cols);
    const qsizetype dates = qsizetype(cols.size());
    ++i;
    d.GridCK.setRowCount(int(std::max<qsizetype>(2, dates + 1)));
    double first = 1e300, last = -1e300;
    for (qsizetype k = 0; k < dates; ++k) {
        const QString t = NormalizeDateText(cols[size_t(k)].toString());
        d.GridCK.setCell(0, int(k) + 1, QString::number(k + 1));
        d.GridCK.setCell(1, int(k) + 1, t);
        QString err;
        const double v = TextToDate(t, &err);
        if (!err.isEmpty() && notes)
            notes->dateErrors.append(err);
        if (v != kNoDate) {
            first = std::min(first, v);
            last = std::max(last, v);
        }
    }
    // The benchmark lines are walked twice as views of the text: once to
    // count them and size the grid, then each line becomes its row's text
    // whole, made once at its size (a wide row grown a cell at a time takes
    // room beyond its text). No list of the lines' columns is held beside
    // the grid.
    const int firstRow = i;
    int rowsRead = 0, firstWidth = 0, widest = 0;
    auto eachBenchmark = [&](auto put) {
        platform::forEachLine(text, [&](int k, QStringView line) {
            if (k < firstRow || line.isEmpty())
                return;
            SplitColumnViews(line, cols);
            if (cols.size() >= 2)
                put(line);
        });
    };
    eachBenchmark([&](QStringView) {
        if (rowsRead++ == 0)
            firstWidth = int(cols.size());
        widest = std::max(widest, int(cols.size()));
    });
    const int b = rowsRead == 0 ? int(dates) + 1 : firstWidth;
    d.input = b > dates ? InputKind::Height : InputKind::Settlement;
    platform::GridModel& g = d.GridDC;
    g.setColumnCount(std::max({3, b + 1, widest + 1}));
    const int rowCount = rowsRead > 3 ? rowsRead + 1 : std::max(rowsRead + 1, lineCount);
    g.setRowCount(std::max(2, rowCount));
    int r = 0;
    QString row;
    eachBenchmark([&](QStringView line) {
        row.clear();
        row.reserve(line.size() + 8);
        row += QString::number(r + 1);
        for (size_t j = 0; j < cols.size(); ++j) {
            row += QChar(platform::GridModel::kCellSeparator);
            if (j == 0 || !isMissingMark(cols[j]))
                row += cols[j];
        }
        const bool plain = std::none_of(cols.begin(), cols.end(), [](QStringView c) {
            return c.contains(QChar(platform::GridModel::kCellSeparator));
        });
        if (plain) {
            g.setStoredRowText(r + 1, row);
        } else {
            // a column that holds the grid's own separator goes cell by cell
            g.setCell(0, r + 1, QString::number(r + 1));
            for (size_t j = 0; j < cols.size(); ++j)
                g.setCell(int(j) + 1, r + 1, j == 0 || !isMissingMark(cols[j]) ? cols[j] : QStringView());
        }
        ++r;
    });
    g.setCell(0, 0, QStringLiteral("TT"));
    g.setCell(1, 0, QStringLiteral("Tên điểm"));
    for (int c = 2; c < g.columnCount(); ++c)
        g.setCell(c, 0, ValueHeader(d.input, c));
    if (last >= first) {
        const int days = int((last - first) / 120);
        d.sEdit2 = QString::number(days == 0 ? 1 : days);
    }
}

QString joinTabs(const QStringList& fields) { return fields.join(u'\t'); }

} // namespace

void ReadSettlementText(SettlementDocument& d, const QString& text, ReadNotes* notes)
{
    const QString name = d.filename;
    d.clear();
    d.filename = name;
    // An axis file has an axis title among its first three lines, and a fourth.
    bool axis = false;
    platform::forEachLine(text, [&](int k, QStringView line) {
        if (k < 3 && IsAxisTitle(line))
            axis = true;
        return k < 3;
    });
    int count = 0;
    platform::forEachLine(text, [&](int k, QStringView) {
        count = k + 1;
        return count < 4;
    });
    if (axis && count >= 4)
        readAxisKind(d, text);
    else
        readBenchmarkKind(d, text, notes);
    d.setModified(false);
}

bool ReadSettlementFile(SettlementDocument& d, const QString& path, ReadNotes* notes, QString* error)
{
    platform::DecodedText text;
    if (!platform::readTextFile(path, &text, error))
        return false;
    d.filename = path;
    ReadSettlementText(d, text.text, notes);
    return true;
}

namespace {

// The lines of a save, each handed to `put(line)` as it is made.
template <typename Put>
void settlementLines(SettlementDocument& d, const QString& fileName, Put put)
{
    if (d.chart == ChartKind::Axis) {
        const platform::GridModel& g = d.GridT;
        for (int a = 1; a + 2 < g.columnCount(); a += 3) {
            if (g.cell(a, 1).trimmed().toCaseFolded() != QStringLiteral("Tên điểm").toCaseFolded())
                continue;
            put(g.cell(a, 0));
            for (int r = 2; r < g.rowCount(); ++r) {
                const QString n = g.cell(a, r).trimmed(), s = g.cell(a + 1, r).trimmed(),
                              k = g.cell(a + 2, r).trimmed();
                if (!n.isEmpty() && !s.isEmpty() && !k.isEmpty())
                    put(joinTabs({n, s, k}));
            }
        }
        return;
    }
    put(d.EditTCT.trimmed());
    QString dates;
    for (int r = 1; r < d.GridCK.rowCount(); ++r) {
        const QString t = d.GridCK.cell(1, r).trimmed();
        if (!t.isEmpty())
            dates += u'\t' + t;
    }
    put(dates);
    platform::GridModel& g = d.GridDC;
    const bool lun = QFileInfo(fileName).suffix().toUpper() == QLatin1String("LUN");
    const QString mark = QStringLiteral("99999999");
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString name = g.cell(1, r).trimmed();
        if (!lun) {
            // Every other name gets the ".dca" layout, so no benchmark is lost.
            if (name.isEmpty()) {
                put(QString());
                continue;
            }
            QString line;
            for (int c = 1; c < g.columnCount(); ++c) {
                const QString v = g.cell(c, r).trimmed();
                line += u'\t' + (v.isEmpty() ? mark : v);
            }
            put(line);
            continue;
        }
        if (name.isEmpty())
            continue;
        int n = 2;
        while (n < g.columnCount() && g.cell(n, r).trimmed().isEmpty())
            ++n;
        const bool hasRef = n < g.columnCount();
        if (!hasRef)
            n = 2;
        QString line = name;
        for (int k = 0; k < n - 2; ++k)
            line += u'\t' + mark;
        if (d.input == InputKind::Height) {
            double h0 = 0;
            if (hasRef)
                h0 = GridCellToFloat(g, n, r, g.cell(n, 0));
            for (int c = n + 1; c < g.columnCount(); ++c) {
                const QString v = g.cell(c, r).trimmed();
                if (v.isEmpty() || !hasRef)
                    line += u'\t' + mark;
                else
                    line += u'\t' + platform::formatFixedAway(platform::roundHalfAway((GridCellToFloat(g, c, r, g.cell(c, 0)) - h0) * 1000.0, 6), 2, 2);
            }
        } else {
            for (int c = n; c < g.columnCount(); ++c) {
                const QString v = g.cell(c, r).trimmed();
                line += u'\t' + (v.isEmpty() ? mark : v);
            }
        }
        put(line);
    }
}

} // namespace

QStringList SettlementSaveLines(SettlementDocument& d, const QString& fileName)
{
    QStringList out;
    settlementLines(d, fileName, [&](const QString& line) { out.append(line); });
    return out;
}

QByteArray SettlementSaveBytes(SettlementDocument& d, const QString& fileName)
{
    // UTF-8 with a byte-order mark, each line encoded as it is made and
    // ended by CR LF: no list of the lines nor a text of the whole file.
    QByteArray bytes("\xEF\xBB\xBF");
    bool any = false;
    settlementLines(d, fileName, [&](const QString& line) {
        bytes += line.toUtf8();
        bytes += "\r\n";
        any = true;
    });
    // A file of no lines is one empty line, as the lines joined give.
    if (!any)
        bytes += "\r\n";
    return bytes;
}

bool WriteSettlementFile(SettlementDocument& d, const QString& fileName, QString* error)
{
    if (!platform::writeFileAtomically(fileName, SettlementSaveBytes(d, fileName), error))
        return false;
    d.setModified(false);
    return true;
}

namespace {

// The lines of a cycle height file as views of its text: `head(i, line)` gets
// the trimmed first two lines (the project, the date), `put(name, height)`
// each benchmark line's name (trimmed) and height. A flood of empty lines
// costs no more than its text.
template <typename Head, typename Put>
void cycleLines(QStringView text, Head head, Put put)
{
    std::vector<QStringView> cols;
    platform::forEachLine(text, [&](int i, QStringView line) {
        if (i < 2) {
            head(i, line.trimmed());
            return;
        }
        const QStringView t = line.trimmed();
        if (i == 2 && t.size() >= 4 && t[0].toUpper() == u'S' && t[1] == QChar(0x1ED0))
            return; // the heading of the columns
        SplitColumnViews(line, cols);
        if (cols.size() == 2)
            put(cols[0].trimmed(), cols[1]);
        else if (cols.size() == 3)
            put(cols[1].trimmed(), cols[2]);
    });
}

} // namespace

CycleFile ParseCycleFile(const QString& text)
{
    CycleFile f;
    cycleLines(
        text,
        [&](int i, QStringView line) { (i == 0 ? f.project : f.dateText) = line.toString(); },
        [&](QStringView name, QStringView h) {
            f.names.append(upperAscii(name.toString()));
            f.heights.append(h.toString());
        });
    return f;
}

bool ReadCycleFolder(SettlementDocument& d, const QString& folder, ReadNotes* notes)
{
    QStringList paths;
    if (QDir(folder).exists())
        FindFilesRecursive(paths, folder, QStringLiteral("*.hh"));
    if (paths.isEmpty())
        return false;
    // Each file's text, its head read for the date order; its benchmark lines
    // are walked once, in that order, straight into the grid, and the text
    // let go: no list of the files' names and heights is held.
    struct FileText {
        QString text, project, dateText;
        double date = kNoDate;
    };
    std::vector<FileText> files;
    for (const QString& p : paths) {
        platform::DecodedText read;
        if (!platform::readTextFile(p, &read))
            continue;
        FileText f;
        f.text = std::move(read.text);
        platform::forEachLine(f.text, [&](int i, QStringView line) {
            if (i < 2)
                (i == 0 ? f.project : f.dateText) = line.trimmed().toString();
            return i < 1;
        });
        QString err;
        f.date = TextToDate(f.dateText, &err);
        if (!err.isEmpty() && notes)
            notes->dateErrors.append(QFileInfo(p).fileName() + QStringLiteral(": ") + err);
        files.push_back(std::move(f));
    }
    if (files.empty())
        return false;
    std::stable_sort(files.begin(), files.end(), [](const FileText& a, const FileText& b) { return a.date < b.date; });

    d.clear();
    d.filename = QDir(folder).filePath(QStringLiteral("DocaoLun"));
    d.input = InputKind::Height;
    d.chart = ChartKind::Benchmark;
    d.GridCK.setRowCount(int(files.size()) + 1);
    for (int k = 0; k < int(files.size()); ++k) {
        d.GridCK.setCell(0, k + 1, QString::number(k + 1));
        d.GridCK.setCell(1, k + 1, files[k].date == kNoDate ? files[k].dateText : DateToText(files[k].date));
    }
    SetValueColumns(d);
    d.EditTCT = files.front().project;
    // Each benchmark's row, in the order the files first name it, found by a
    // hash: a cycle of 10^5 benchmarks must not look each one up in a list.
    // The rows grow by doubling and end at the benchmarks' count.
    platform::GridModel& g = d.GridDC;
    int named = 0;
    {
        RowsByName rowOf(g, 1);
        for (int k = 0; k < int(files.size()); ++k) {
            cycleLines(
                files[size_t(k)].text, [](int, QStringView) {},
                [&](QStringView name, QStringView h) {
                    const QString key = upperAscii(name.toString());
                    int row = rowOf.find(key);
                    if (row < 0) {
                        row = ++named;
                        if (row >= g.rowCount())
                            g.setRowCount(std::max(row + 1, 2 * g.rowCount()));
                        g.setCell(1, row, key);
                        rowOf.add(key, row);
                    }
                    g.setCell(k + 2, row, h.toString());
                });
            files[size_t(k)].text = QString();
        }
    }
    g.setRowCount(std::max(2, named + 1));
    ArrangeGrids(d);
    d.setModified(false);
    return true;
}

} // namespace monitoring
