#include "route/alignment/centerline_run.h"

#include "route/alignment/centerline_report.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "common/names.h"

#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QSaveFile>

namespace route_alignment {

using platform::GridModel;

namespace {

// The report's bytes with each letter's fallback written "\'3f": readers
// that take a bare "?" after "\uN " for part of the next word then lose no
// letter.
bool saveReport(const platform::report::ReportDocument& doc, const QString& path)
{
    const QByteArray in = doc.toBytes();
    const char* p = in.constData();
    const qsizetype n = in.size();
    QByteArray out(n + n / 2 + 16, Qt::Uninitialized); // "\\uN ?" grows by two at most
    char* w = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        *w++ = p[i];
        if (p[i] != '\\' || i + 1 >= n)
            continue;
        if (p[i + 1] == '\\') { // an escaped backslash of the text
            *w++ = p[++i];
            continue;
        }
        if (p[i + 1] != 'u')
            continue;
        qsizetype j = i + 2;
        if (j < n && p[j] == '-')
            ++j;
        const qsizetype digits = j;
        while (j < n && p[j] >= '0' && p[j] <= '9')
            ++j;
        if (j == digits || j + 1 >= n || p[j] != ' ' || p[j + 1] != '?')
            continue;
        for (qsizetype k = i + 1; k < j; ++k)
            *w++ = p[k];
        for (const char c : {'\\', '\'', '3', 'f'})
            *w++ = c;
        i = j + 1;
    }
    out.truncate(w - out.constData());
    return platform::writeFileAtomically(path, out);
}

} // namespace

RouteFileNames SetRouteFileNames(const QString& apexFileName)
{
    const QString base = StripFileExt(apexFileName);
    RouteFileNames f;
    f.tdt = base + QStringLiteral(".tdt");
    f.bdc = base + QStringLiteral(".bdc");
    f.ytc = base + QStringLiteral(".ytc");
    f.dpf = base + QStringLiteral(".dpf");
    f.asc = base + QStringLiteral(".asc");
    f.ofsT = base + QStringLiteral("T.ofs");
    f.ofsP = base + QStringLiteral("P.ofs");
    f.report = base + QStringLiteral(".rtf");
    return f;
}

int CountApexRows(const GridModel& grid)
{
    for (int r = grid.rowCount() - 1; r >= 1; --r)
        if (!grid.cell(1, r).trimmed().isEmpty() && !grid.cell(2, r).trimmed().isEmpty()
            && !grid.cell(3, r).trimmed().isEmpty())
            return r;
    return 0;
}

std::vector<ApexRow> ReadApexRows(const GridModel& grid, int n, const std::function<void(int, int)>& showBad)
{
    std::vector<ApexRow> rows;
    for (int r = 1; r <= n; ++r) {
        ApexRow a;
        a.gridRow = r;
        a.name = grid.cell(1, r).trimmed();
        const bool first = r == 1;
        const bool apex = r > 1 && r < n;
        const auto read = [&](int col, bool emptyIsZero, const QString& tail) -> real {
            const QString text = grid.cell(col, r).trimmed();
            if (text.isEmpty() && emptyIsZero)
                return 0;
            bool ok = false;
            const double v = platform::parseDouble(text, &ok);
            if (!ok || text.isEmpty()) {
                if (showBad)
                    showBad(col, r);
                throw platform::Failure(QStringLiteral("Dòng ") + QString::number(r) + tail);
            }
            return v;
        };
        a.X = read(2, false, first ? QStringLiteral(" cột 2, tọa độ X, điểm đầu, không đúng số thực.")
                                   : QStringLiteral(" cột 2, tọa độ đỉnh (X), không đúng số thực."));
        a.Y = read(3, false, first ? QStringLiteral(" cột 3, tọa độ Y, điểm đầu, không đúng số thực.")
                                   : QStringLiteral(" cột 3, tọa độ đỉnh (Y), không đúng số thực."));
        if (apex) {
            a.R = read(4, true, QStringLiteral(" cột 4, bán kính (R), không đúng số thực."));
            a.L = read(5, true, QStringLiteral(" cột 5, Chiều dài đoạn nối (L), không đúng số thực."));
        }
        rows.push_back(a);
    }
    return rows;
}

std::vector<SpecialStake> ReadSpecialStakes(const GridModel& grid, SpecialStakeMode mode)
{
    std::vector<SpecialStake> list;
    for (int r = 1; r < grid.rowCount(); ++r) {
        bool ok = false;
        const double v = platform::parseDouble(grid.cell(2, r).trimmed(), &ok);
        if (!ok || grid.cell(2, r).trimmed().isEmpty())
            continue;
        SpecialStake s;
        s.name = grid.cell(1, r).trimmed().toUpper();
        if (mode == SpecialStakeMode::Coordinates) {
            s.X = v;
            bool okY = false;
            const double y = platform::parseDouble(grid.cell(3, r).trimmed(), &okY);
            if (okY && !grid.cell(3, r).trimmed().isEmpty())
                s.Y = y;
        } else {
            s.chainage = v;
        }
        list.push_back(s);
    }
    if (mode == SpecialStakeMode::ThroughChainage)
        RebaseThroughChainages(list);
    return list;
}

namespace {

// One route file written a piece at a time as its lines are made: each line
// and CR LF in the legacy code page, or, when a line has a letter the code
// page has no byte for, the whole file again as UTF-8 with its mark (as a
// list saved in the legacy code page is). The file is replaced only once it
// is all written. False when it could not be written.
bool writeRouteFile(const CenterlineResult& r, RouteList which, const QString& name)
{
    // Only the program's own code page is known to spell each letter apart
    // from its neighbours: another one is given the file's text whole.
    const QString page = platform::legacyCodePage();
    if (page.compare(QLatin1String("windows-1258"), Qt::CaseInsensitive) != 0) {
        try {
            aStringList(RouteFileLines(r, which)).SaveToFile(name, platform::TextEncoding::Legacy);
        } catch (const platform::Failure&) {
            return false;
        }
        return true;
    }
    constexpr qsizetype kPiece = 64 * 1024;
    const auto write = [&](bool utf8) {
        QSaveFile out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return 0;
        QByteArray piece;
        bool ok = true, lossless = true;
        if (utf8)
            piece = QByteArrayLiteral("\xEF\xBB\xBF");
        ForEachRouteFileLine(r, which, [&](const QString& line) {
            if (!ok || !lossless)
                return;
            if (utf8) {
                piece += line.toUtf8();
            } else {
                bool spelt = true;
                piece += platform::encodeWindows1258(line, &spelt);
                lossless = spelt;
            }
            piece += "\r\n";
            if (piece.size() >= kPiece) {
                ok = out.write(piece) == piece.size();
                piece.clear();
            }
        });
        if (!lossless) {
            out.cancelWriting();
            return -1;
        }
        if (ok && !piece.isEmpty())
            ok = out.write(piece) == piece.size();
        if (!ok) {
            out.cancelWriting();
            return 0;
        }
        return out.commit() ? 1 : 0;
    };
    int written = write(false);
    if (written < 0)
        written = write(true);
    return written > 0;
}

} // namespace

void SaveRouteLists(const CenterlineResult& r, const RouteFileNames& f)
{
    // one file at a time, its lines made from the stakes and apexes as it is
    // written
    const std::pair<RouteList, QString> files[] = {{RouteList::Tdt, f.tdt}, {RouteList::Bdc, f.bdc}, {RouteList::Ytc, f.ytc},
                                                   {RouteList::Dpf, f.dpf}, {RouteList::Asc, f.asc}, {RouteList::OfsT, f.ofsT},
                                                   {RouteList::OfsP, f.ofsP}};
    for (const auto& [which, name] : files)
        if (!writeRouteFile(r, which, name))
            throw platform::Failure(QStringLiteral("Không thể ghi vào tệp: [") + name
                                    + QStringLiteral("], kết quả tính tọa độ tim tuyến chưa được ghi đủ."));
}

CenterlineRunResult RunCenterlineComputation(const GridModel& apexGrid, const GridModel& specialGrid,
                                             const CenterlineRunOptions& o, const platform::RunHost& host)
{
    CenterlineRunResult out;
    const int n = CountApexRows(apexGrid);
    if (n < 3)
        return out;
    if (!(o.interval > 0))
        throw platform::Failure(QStringLiteral("Khoảng cách các cọc phải lớn hơn 0"));
    std::vector<SpecialStake> specials = ReadSpecialStakes(specialGrid, o.mode);
    const std::vector<ApexRow> rows = ReadApexRows(apexGrid, n, o.showBadApexCell);
    QStringList resetting;
    for (const SpecialStake& s : specials)
        if (!StakeNameCarriesChainage(s.name))
            resetting << s.name;
    if (!resetting.isEmpty()
        && !host.askYes(QStringLiteral("Tính tọa độ tim tuyến"),
                        QStringLiteral("Cọc đặc biệt ") + resetting.join(QStringLiteral(", "))
                            + QStringLiteral(" không bắt đầu bằng K hoặc H: lý trình sau cọc này tính lại từ 0. Tiếp tục tính?")))
        throw platform::Abort();
    out.result = ComputeCenterline(rows, std::move(specials), o);
    out.computed = true;
    out.files = SetRouteFileNames(o.apexFileName);
    try {
        SaveRouteLists(out.result, out.files);
    } catch (const platform::Failure& f) {
        out.writeError = f.message();
        out.stopped = true;
        return out;
    }

    const platform::report::ReportDocument doc = CenterlineReport(out.result, o);
    QString report = out.files.report;
    CurrentReportPath = report;
    if (!saveReport(doc, report)) {
        const QString other = StripFileExt(report) + QStringLiteral("1.rtf");
        const QString question = QStringLiteral("Tệp kết quả: [") + report + QStringLiteral("], Word đang mở không ghi đè lên được ")
                               + QStringLiteral(" \"Ghi sang tên khác: [") + other + QStringLiteral("]\"?");
        if (!host.askYes(QStringLiteral("BRELKO"), question)) {
            out.stopped = true;
            return out;
        }
        report = other;
        CurrentReportPath = report;
        if (!saveReport(doc, report)) {
            host.showError(QStringLiteral("BRELKO"), QStringLiteral("Không ghi được báo cáo: [") + report
                                                         + QStringLiteral("]. Các tệp kết quả của tuyến đã được ghi."));
            out.stopped = true;
            return out;
        }
    }
    out.files.report = report;
    out.reportShown = true;
    return out;
}

bool LoadStakeTableIntoGrid(GridModel& grid, const QString& tdtFile)
{
    // The lines are walked as views of the file's text: a file of many short
    // lines costs its text and its rows, not a string of its own for each line.
    QString text;
    try {
        if (!LoadListText(tdtFile, &text))
            return false;
    } catch (const platform::Failure&) {
        return false;
    }
    SetLogFileName(tdtFile);
    // A row a line, numbered by its line; but where more than kFloodLines
    // lines hold no point (two fields or fewer) and they outnumber the lines
    // that do, the file is a flood, and only the lines with a point get rows
    // (still numbered by their lines).
    constexpr int kFloodLines = 1000;
    ColumnLayout columns;
    int lines = 0, filled = 0;
    platform::forEachLine(text, [&](int, QStringView line) {
        ++lines;
        ComputeColumns(line, ColumnRule::Normal, columns);
        filled += columns.count > 2;
    });
    const int empty = lines - filled;
    const bool flood = empty > kFloodLines && empty > filled;
    grid.setRowCount(std::max(2, (flood ? filled : lines) + 1));
    int r = 0;
    platform::forEachLine(text, [&](int k, QStringView line) {
        ComputeColumns(line, ColumnRule::Normal, columns);
        if (flood && columns.count <= 2)
            return;
        ++r;
        const QString number = QString::number(k + 1);
        grid.setCell(0, r, number);
        grid.setCell(1, r, number);
        if (columns.count > 2)
            grid.setCell(2, r, columns.column(line, 2).toString());
        if (columns.count > 3)
            grid.setCell(3, r, columns.column(line, 3).toString());
        if (columns.count > 4)
            grid.setCell(5, r, columns.tail(line, 4).toString());
    });
    return true;
}

} // namespace route_alignment
