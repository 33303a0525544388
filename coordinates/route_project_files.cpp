// Apex (".tdd" with ".ltb"), traverse (".slg") and polar (".xyh") project
// files, the older compressed projects, and the page's file table.

#include "coordinates/project_files.h"
#include "coordinates/held_lines.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/names.h"
#include "coordinates/entry_checks.h"
#include "coordinates/field/field_files.h"
#include "coordinates/file_table.h"
#include "coordinates/section_files.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace coordinates {

namespace {

// A line's fields by the column rule, as the bounds of their text in it: a
// long line of short words costs eight bytes a word, not a string each.
class LineFields {
public:
    explicit LineFields(QStringView line) : line_(line) { ComputeColumns(line, ColumnRule::Normal, layout_); }
    int size() const { return std::max(0, layout_.count); }
    bool isEmpty() const { return size() == 0; }
    QString operator[](int k) const { return layout_.column(line_, k).toString(); }
    // The line from field k on, blanks around it dropped; empty past the fields.
    QString tail(int k) const { return k < size() ? layout_.tail(line_, k).trimmed().toString() : QString(); }

private:
    QStringView line_;
    ColumnLayout layout_;
};

LineFields fieldsOf(QStringView line) { return LineFields(line); }

// The file's lines as HeldLines holds them: a line as a view is valid until
// the next is asked, so each reader here reads one line at a time.
HeldLines readLines(const QString& file)
{
    HeldLines lines;
    if (lines.read(file) != HeldLines::Read::Ok)
        platform::fail(readFailureText(file));
    return lines;
}

void writeLines(const QStringList& lines, const QString& file, platform::TextEncoding encoding)
{
    QString text = lines.join(QStringLiteral("\r\n"));
    if (!lines.isEmpty())
        text += QStringLiteral("\r\n");
    if (!platform::writeFileAtomically(file, platform::encodeForWrite(text, encoding)))
        platform::fail(writeFailureText(file));
}

void ensureColumns(GridModel& g, int columns)
{
    if (g.columnCount() < columns)
        g.setColumnCount(columns);
}

// Cells `from`..`to` that are not empty, trimmed and joined by single blanks.
QString blankJoined(const GridModel& g, int row, int from, int to)
{
    QStringList cells;
    for (int c = from; c <= to && c < g.columnCount(); ++c)
        if (!g.cell(c, row).trimmed().isEmpty())
            cells << g.cell(c, row).trimmed();
    return cells.join(QLatin1Char(' '));
}

bool isNumber(const QString& t)
{
    bool ok = false;
    ParseColumnDouble(t.trimmed(), &ok);
    return ok && !t.trimmed().isEmpty();
}

void refuseCompressed(const QString& file)
{
    if (IsCompressedOlderProject(file))
        platform::fail(compressedOlderProjectText(file));
}

} // namespace

ApexHeader& apexHeader()
{
    static ApexHeader header;
    return header;
}

// ---- Apexes

void SaveFiletoadodinh(GridModel& apexes, GridModel& special, const QString& file)
{
    const ApexHeader& h = apexHeader();
    QStringList lines{h.name.trimmed(), h.startChainage.trimmed() + QLatin1Char(' ') + h.interval.trimmed()};
    // A row a line; the name the grid proposed last is no apex.
    const int apexEnd = RowsToWrite(apexes, apexes.columnCount() - 1);
    for (int r = 1; r < apexes.rowCount(); ++r)
        lines << (r < apexEnd ? blankJoined(apexes, r, 1, apexes.columnCount() - 1) : QString());
    writeLines(lines, file, platform::TextEncoding::Utf16LE);

    const QString ltb = StripPathExt(file) + QStringLiteral(".ltb");
    bool any = false;
    for (int r = 1; r < special.rowCount() && !any; ++r)
        for (int c = 1; c < special.columnCount() && !any; ++c)
            any = !special.cell(c, r).trimmed().isEmpty();
    if (!any) {
        // No special stakes: an old side file must not bring its stakes back.
        if (QFileInfo::exists(ltb) && !QFile::remove(ltb))
            platform::fail(writeFailureText(ltb));
        return;
    }
    QStringList stakes;
    const int stakeEnd = RowsToWrite(special, special.columnCount() - 1);
    for (int r = 1; r < stakeEnd; ++r)
        stakes << blankJoined(special, r, 1, special.columnCount() - 1);
    while (!stakes.isEmpty() && stakes.last().isEmpty())
        stakes.removeLast();
    writeLines(stakes, ltb, platform::TextEncoding::Legacy);
}

void LoadFiletoadodinh(GridModel& apexes, GridModel& special, const QString& file)
{
    refuseCompressed(file);
    SetLogFileName(file);
    const HeldLines lines = readLines(file);
    const int N = lines.size();
    if (N < 2 || fieldsOf(lines[1]).size() < 2)
        platform::fail(readFailureText(file));
    ApexHeader& h = apexHeader();
    h.name = lines[0].toString();
    const LineFields l2 = fieldsOf(lines[1]);
    h.startChainage = l2[0];
    h.interval = l2[1];
    h.specialChoice = -1;
    // Room for the apexes, not for the file's every line.
    int rows = 0;
    for (int d = 2; d < N; ++d)
        rows += fieldsOf(lines[d]).size() >= 3;
    if (apexes.rowCount() < rows + 1)
        apexes.setRowCount(rows + 1);
    int i = 0;
    for (int d = 2; d < N; ++d) {
        const LineFields f = fieldsOf(lines[d]);
        if (f.size() < 3)
            continue;
        ++i;
        apexes.setCell(0, i, QStringLiteral(" ") + QString::number(i));
        for (int c = 0; c < 5 && c < f.size(); ++c)
            apexes.setCell(c + 1, i, f[c]);
    }
    apexes.setRowCount(std::max(i + 1, 20));

    const QString ltb = StripPathExt(file) + QStringLiteral(".ltb");
    if (!QFileInfo(ltb).isFile())
        return;
    SetLogFileName(ltb);
    const HeldLines stakes = readLines(ltb);
    const int M = stakes.size();
    special.setRowCount(M + 1);
    for (int m = 1; m <= M; ++m) {
        const LineFields f = fieldsOf(stakes[m - 1]);
        special.setCell(0, m, QStringLiteral(" ") + QString::number(m));
        if (f.isEmpty())
            continue;
        special.setCell(1, m, f[0]);
        if (f.size() >= 2)
            special.setCell(2, m, f[1]);
        if (f.size() == 2)
            h.specialChoice = 1;
        else if (f.size() >= 3) {
            h.specialChoice = 0;
            ensureColumns(special, 4);
            special.setCell(3, m, f[2]);
        }
    }
    special.setRowCount(std::max(M + 1, 20));
}

// ---- Traverse

void SaveFiletinhchuyentoado(GridModel& grid, const QString& file)
{
    QStringList lines;
    const int last = grid.columnCount() - 2;
    const int end = RowsToWrite(grid, last); // not the name the grid proposed last
    for (int r = 1; r < end; ++r) {
        QString line;
        for (int c = 1; c <= last; ++c) {
            QString cell = grid.cell(c, r).trimmed();
            if (c == last && cell == QStringLiteral("Điểm gốc"))
                cell = QStringLiteral("*");
            line += QLatin1Char(' ') + cell;
        }
        lines << line.trimmed();
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    writeLines(lines, file, platform::TextEncoding::Legacy);
}

void LoadFilechuyentoado(GridModel& grid, const QString& file)
{
    refuseCompressed(file);
    SetLogFileName(file);
    const HeldLines lines = readLines(file);
    const int N = lines.size();
    if (N < 2)
        platform::fail(readFailureText(file));
    // A row for each line, to the last that fills one.
    int L = N;
    while (L > 2 && fieldsOf(lines[L - 1]).size() < 3)
        --L;
    grid.setRowCount(L + 1);
    const int n2 = int(fieldsOf(lines[1]).size());
    // The remarks go to the last column of the layout the second line
    // chooses; the page narrows a wider grid to it once the file is read.
    int remark = grid.columnCount() - 1;
    if (n2 == 4) {
        coordinatePage().setHeightsMode(1);
        ensureColumns(grid, 6); // the heights layout's columns
        remark = 5;
    }
    else if (n2 == 3) {
        coordinatePage().setHeightsMode(0);
        ensureColumns(grid, 5);
        remark = 4;
    }
    const QString labels[] = {QStringLiteral("Điểm gốc đ.hướng"), QStringLiteral("Điểm gốc đặt máy"),
                              QStringLiteral("Bắt đầu điểm đo")};
    for (int k = 1; k <= L; ++k) {
        const LineFields f = fieldsOf(lines[k - 1]);
        if (f.size() < 3)
            continue;
        grid.setCell(0, k, QStringLiteral(" ") + QString::number(k));
        for (int c = 0; c < 3; ++c)
            grid.setCell(c + 1, k, f[c]);
        if (f.size() == 4)
            grid.setCell(4, k, f[3]);
        if (k <= 3)
            grid.setCell(remark, k, labels[k - 1]);
    }
    grid.setRowCount(L + 2);
}

// ---- Polar points

void Ghiteptoadocuc(GridModel& grid, const QString& file)
{
    QStringList lines;
    const int end = RowsToWrite(grid, grid.columnCount() - 1); // not the name the grid proposed last
    for (int r = 1; r < end; ++r) {
        QString line;
        for (int c = 1; c < grid.columnCount(); ++c)
            line += QLatin1Char(' ') + grid.cell(c, r).trimmed();
        lines << line.trimmed();
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    writeLines(lines, file, platform::TextEncoding::Legacy);
}

void LoadFiletoadocuc(GridModel& grid, const QString& file)
{
    if (!QFileInfo(file).isFile())
        return;
    refuseCompressed(file);
    SetLogFileName(file);
    const HeldLines lines = readLines(file);
    const int N = lines.size();
    // A fourth field is a height only when it is a number; otherwise it
    // starts the note, as the writer writes a project without heights.
    // The grid gets a row for each line with a field, not for every line.
    bool heights = false;
    int rows = 0;
    for (int d = 0; d < N; ++d) {
        const LineFields f = fieldsOf(lines[d]);
        if (f.size() >= 4 && isNumber(f[3]))
            heights = true;
        rows += !f.isEmpty();
    }
    grid.setRowCount(rows + 1);
    if (heights)
        ensureColumns(grid, 6);
    const int noteCol = heights ? 5 : 4;
    int i = 0;
    for (int d = 1; d <= N; ++d) {
        const QStringView line = lines[d - 1];
        const LineFields f = fieldsOf(line);
        if (f.isEmpty())
            continue;
        ++i;
        grid.setCell(0, i, QStringLiteral(" ") + QString::number(d));
        for (int c = 0; c < 3 && c < f.size(); ++c)
            grid.setCell(c + 1, i, f[c]);
        if (f.size() >= 4) {
            const bool h = isNumber(f[3]);
            if (h)
                grid.setCell(4, i, f[3]);
            const QString note = f.tail(h ? 4 : 3);
            if (!note.isEmpty()) {
                ensureColumns(grid, noteCol + 1);
                grid.setCell(noteCol, i, note);
            }
        }
    }
    coordinatePage().setHeightsMode(heights ? 1 : 0);
    grid.setRowCount(i + 1);
}

// ---- Older compressed projects

bool IsCompressedOlderProject(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) // six bytes: no 16 KB buffer for them
        return false;
    // The first line of such a file: 'a', '\', 4, 5, 0x14, 'A'.
    static const QByteArray marker("a\\\x04\x05\x14" "A");
    return f.read(marker.size()) == marker;
}

QString compressedOlderProjectText(const QString& file)
{
    return QStringLiteral("Tệp \"") + file +
           QStringLiteral("\" được ghi ở dạng nén của phiên bản cũ; chương trình không đọc được dạng này. "
                          "Hãy lưu lại tệp ở dạng văn bản bằng phiên bản cũ rồi mở lại.");
}

// ---- The page's file table

void InstallProjectFiles()
{
    CoordinateFiles& f = coordinateFiles();
    f.LoadFiletoadodiemmia = [](GridModel& k, GridModel& o, const QString& p) {
        LoadFiletoadodiemmia(k, o, p);
        return true;
    };
    f.LoadFiletoadodiemmiaK = [](GridModel& k, GridModel& o, const QString& p) {
        LoadFiletoadodiemmiaK(k, o, p);
        return true;
    };
    f.LoadFiletoadodiemmiaNen = [](GridModel&, GridModel&, const QString& p) {
        refuseCompressed(p);
        return false;
    };
    f.SaveFiletoadodiemmia = [](GridModel& k, GridModel& o, const QString& p) { SaveFiletoadodiemmia(k, o, p); };
    f.LoadFiletoadodinh = [](GridModel& a, GridModel& s, const QString& p) {
        // A SoftDesk alignment report needs its converter; it is never read as an apex file.
        if (PathExt(p).compare(QLatin1String(".con"), Qt::CaseInsensitive) == 0)
            platform::fail(cannotReadText(p));
        LoadFiletoadodinh(a, s, p);
        return true;
    };
    f.SaveFiletoadodinh = [](GridModel& a, GridModel& s, const QString& p) { SaveFiletoadodinh(a, s, p); };
    f.LoadFileNenTDCvaCTD = [](GridModel& g, const QString& p) {
        if (PathExt(p).compare(QLatin1String(".slg"), Qt::CaseInsensitive) == 0)
            LoadFilechuyentoado(g, p);
        else
            LoadFiletoadocuc(g, p);
        return true;
    };
    f.SaveFiletinhchuyentoado = [](GridModel& g, const QString& p) { SaveFiletinhchuyentoado(g, p); };
    f.Ghiteptoadocuc = [](GridModel& g, const QString& p) { Ghiteptoadocuc(g, p); };
    f.LoadFieldFile = [](const QString& p) { return field::LoadFieldFile(p); };
    f.LoadFileTDTN = [](TStakeGrids& s, const QString& p) {
        const int missing = LoadStakeFile(s, p);
        if (missing > 0)
            platform::showMessage(QStringLiteral("TÍNH TỌA ĐỘ"), missingCurveFieldsText(missing, p), platform::DialogIcon::Warning);
        return true;
    };
    f.SaveFileTDTN = [](TStakeGrids& s, const QString& p) { SaveFileTDTN(s, p); };
    // Workbooks need the whole page (workbooks.h); the page fills these.
    f.LoadFileXLS = [](const QString& p) -> bool { throw platform::Failure(cannotReadText(p)); };
    f.SaveFileXLS = [](const QString& p) { throw platform::Failure(cannotWriteText(p)); };
}

} // namespace coordinates
