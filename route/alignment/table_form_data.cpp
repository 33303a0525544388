#include "route/alignment/table_form_data.h"

#include "route/alignment/route_geometry.h"
#include "route/alignment/route_tables.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace route_alignment {

namespace {

QString joined(const platform::GridModel& g, int row, std::initializer_list<int> columns, bool stripMarks)
{
    QStringList parts;
    for (int c : columns) {
        QString v = g.cell(c, row);
        if (stripMarks)
            v.replace(QLatin1Char('"'), QLatin1Char(' ')).replace(QLatin1Char('\''), QLatin1Char(' ')).replace(QChar(0xB0), QLatin1Char(' '));
        v = v.trimmed();
        if (!v.isEmpty())
            parts << v;
    }
    return parts.join(QLatin1Char(' '));
}

QString f3(double v) { return platform::formatFixed(v, 3); }

} // namespace

namespace {

// Calls f(line) for each line of the table's text file, in order.
template <typename F>
void forEachTableFileLine(const platform::GridModel& g, int mode, const QString& extension, const QString& title, F&& f)
{
    if (mode == 1) {
        for (int r = 1; FilledRow(g, r); ++r)
            f(joined(g, r, {1, 2, 3, 4}, false));
        return;
    }
    if (extension.toUpper() == QLatin1String(".TDD")) {
        f(title);
        f(g.cell(1, 2).trimmed().isEmpty() ? QStringLiteral("0   20") : g.cell(2, 1).trimmed() + QStringLiteral("  20"));
        for (int r = 1; FilledRow(g, r); ++r)
            f(joined(g, r, {1, 3, 4, 7, 8}, true));
        return;
    }
    for (int r = 1; FilledRow(g, r); ++r)
        if (!g.cell(10, r).trimmed().isEmpty() || !g.cell(11, r).trimmed().isEmpty())
            f(joined(g, r, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true));
}

} // namespace

QStringList TableFileLines(const platform::GridModel& g, int mode, const QString& extension, const QString& title)
{
    QStringList out;
    forEachTableFileLine(g, mode, extension, title, [&](const QString& line) { out << line; });
    return out;
}

namespace {

// The file's bytes in pieces, in order, to put(QByteArrayView): UTF-16 LE
// with a byte-order mark, each line ended by CR LF; an empty table gives the
// mark alone. A UTF-16 text keeps every letter, so the encoding is the one
// asked for. The pieces come out of one buffer of some 64 KB: the text of
// the table is never held whole beside its grid.
template <typename Put>
void putTableFileBytes(const platform::GridModel& g, int mode, const QString& extension, const QString& title, Put&& put)
{
    static const QString kBreak = QStringLiteral("\r\n");
    constexpr qsizetype kChunk = 64 * 1024;
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QByteArray buffer;
    bool any = false;
    const auto add = [&](QStringView text) {
        if (buffer.size() >= kChunk) {
            put(QByteArrayView(buffer));
            buffer.resize(0);
        }
        const qsizetype at = buffer.size();
        buffer.resize(at + encoder.requiredSpace(text.size()));
        char* end = encoder.appendToBuffer(buffer.data() + at, text);
        buffer.truncate(end - buffer.constData());
    };
    forEachTableFileLine(g, mode, extension, title, [&](const QString& line) {
        any = true;
        add(line);
        add(kBreak);
    });
    if (!any) {
        put(QByteArrayView(platform::encodeText(QString(), platform::TextEncoding::Utf16LE)));
        return;
    }
    if (!buffer.isEmpty())
        put(QByteArrayView(buffer));
}

} // namespace

QByteArray TableFileBytes(const platform::GridModel& g, int mode, const QString& extension, const QString& title)
{
    // The lines are made twice, first for their size and then for their
    // bytes: the bytes are held once, with one line beside them.
    qsizetype chars = 0;
    forEachTableFileLine(g, mode, extension, title, [&](const QString& line) { chars += line.size() + 2; });
    QByteArray bytes;
    bytes.reserve(2 * (chars + 1));
    putTableFileBytes(g, mode, extension, title, [&](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

void WriteTableFile(const platform::GridModel& g, int mode, const QString& file, const QString& title)
{
    // Written as they are made, a piece at a time: a save of many rows holds
    // its grid and one piece, not the file's bytes beside them. The file is
    // replaced only once every piece is written.
    QSaveFile out(file);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok)
        putTableFileBytes(g, mode, QStringLiteral(".") + QFileInfo(file).suffix(), title, [&](QByteArrayView piece) {
            ok = ok && out.write(piece.data(), piece.size()) == piece.size();
        });
    if (!ok)
        out.cancelWriting();
    if (!ok || !out.commit())
        throw platform::Failure(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") + file
                                + QStringLiteral("\""));
}

TableRead LoadTableFile(platform::GridModel& g, int mode, const QString& file)
{
    TableRead res;
    if (!QFileInfo::exists(file))
        return res;
    // The lines are walked as views of the file's text, and a line's fields
    // are made as they are read: a file of many short lines costs its text
    // and its rows, not a string of its own for each line or field.
    QString text;
    if (!LoadListText(file, &text))
        throw platform::Failure(QStringLiteral("Không đọc được tệp: ") + file);
    SetLogFileName(file);
    int lineCount = 0;
    platform::forEachLine(text, [&](int, QStringView) { ++lineCount; });
    const int minRows = 25;
    // The rows the grid has are cleared; rows past them are made as the file's
    // rows come, so lines that make no row (empty, a word or two) cost none.
    if (g.rowCount() > std::max(minRows, lineCount + 1))
        g.setRowCount(std::max(minRows, lineCount + 1));
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.columnCount(); ++c)
            g.setCell(c, r, QString());
    g.setRowCount(std::max(minRows, g.rowCount()));
    int row = 0;
    const auto nextRow = [&] {
        ++row;
        if (row >= g.rowCount()) {
            const int grown = int(std::min<qint64>(qint64(lineCount) + 1, std::max<qint64>(qint64(row) + 1, 2 * qint64(g.rowCount()))));
            g.reserveRows(grown);
            g.setRowCount(grown);
        }
    };
    // The fields of the line at hand, each made when read.
    ColumnLayout layout;
    QStringView at;
    struct Fields {
        const ColumnLayout& layout;
        const QStringView& line;
        int size() const { return int(layout.spans.size()); }
        QString operator[](int k) const { return layout.column(line, k).toString(); }
    } f{layout, at};
    const bool bdc = mode == 2 && QFileInfo(file).suffix().toUpper() == QLatin1String("BDC");
    res.apexes = mode == 2 && !bdc;
    QString startChainage;
    platform::forEachLine(text, [&](int i, QStringView line) {
        at = line;
        ComputeColumns(line, ColumnRule::Normal, layout);
        if (mode == 1) {
            if (f.size() <= 2)
                return;
            nextRow();
            g.setCell(1, row, f[0]);
            g.setCell(2, row, f[1]);
            g.setCell(3, row, f[2]);
            if (f.size() > 3)
                g.setCell(4, row, f[3]);
        } else if (bdc) {
            if (f.size() <= 12)
                return;
            bool ok = true;
            for (int k : {2, 3, 5, 6, 7})
                if (ok)
                    platform::parseDouble(f[k], &ok);
            if (!ok) {
                g.setRowCount(std::max(minRows, row + 1));
                throw platform::Failure(QStringLiteral("Tệp ") + file + QStringLiteral(", dòng ") + QString::number(i + 1)
                                        + QStringLiteral(": không đọc được số liệu của đỉnh ") + f[0]);
            }
            nextRow();
            for (int k = 0; k < 5; ++k)
                g.setCell(k + 1, row, f[k]);
            g.setCell(6, row, f[5] + QChar(0xB0) + f[6] + QLatin1Char('\'') + f[7] + QLatin1Char('"'));
            for (int k = 8; k <= 12; ++k)
                g.setCell(k - 1, row, f[k]);
        } else {
            if (i == 0) {
                res.title = line.toString();
                return;
            }
            if (f.size() == 2) {
                startChainage = f[0];
                return;
            }
            if (f.size() <= 2)
                return;
            nextRow();
            g.setCell(1, row, f[0]);
            g.setCell(3, row, f[1]);
            g.setCell(4, row, f[2]);
            if (f.size() > 3)
                g.setCell(7, row, f[3]);
            if (f.size() > 4)
                g.setCell(8, row, f[4]);
        }
    });
    if (res.apexes && row >= 1)
        g.setCell(2, 1, startChainage);
    res.rows = row;
    g.setRowCount(row < minRows ? minRows : row + 1);
    g.setModified(false);
    return res;
}

QString TinhCClothoidText(const QString& apexName)
{
    return QStringLiteral("Đỉnh: ") + apexName + QStringLiteral(" không thể đóng cong Clothoid với thông số này \" Lỗi chiều dài cong nhỏ hơn 2 lần đoạn nối\"");
}

TinhCResult TinhC(double Xi, double Yi, double Xd, double Yd, double Xc, double Yc, double Lt0, double L, double R)
{
    TinhCResult res;
    const RoutePoint prev{Xd, Yd}, apex{Xi, Yi}, next{Xc, Yc};
    real r = AzimuthRad(apex, next) - AzimuthRad(apex, prev);
    if (r >= 2 * kPi)
        r -= 2 * kPi;
    if (r < 0)
        r += 2 * kPi;
    res.Hr = QStringLiteral("T");
    if (r > kPi) {
        res.Hr = QStringLiteral("P");
        r = 2 * kPi - r;
    }
    // The vertex angle to a tenth of a second, carried so no 60 shows.
    const long long tenths = std::llround(double(r * kSecondsPerRadian * 10));
    const long long D = tenths / 36000, M = tenths / 600 % 60;
    res.SgocA = QString::number(D) + QChar(0xB0) + QString::number(M) + QLatin1Char('\'')
              + platform::formatFixed(double(tenths % 600) / 10, 1) + QLatin1Char('"');
    const real theta = kPi - r;
    const real s = PlaneDistance(prev, apex);
    CurveElements c;
    if (R > 0 && L > 0 && !ClothoidCanClose(R, L))
        res.clothoidOpen = true; // no angle closes it: no elements
    else if (R > 0 && L > 0)
        c = ClothoidCurveElements(R, L, theta);
    else if (R > 0)
        c = CircularCurveElements(R, theta);
    const real S = Lt0 + s - c.T, F = S + c.K;
    res.Slt = f3(double(S + c.K / 2));
    res.Stg = f3(double(c.T));
    res.Spg = f3(double(c.E));
    res.Skt = f3(double(c.K));
    res.Slc = f3(double(PlaneDistance(apex, next) + F - c.T));
    res.next = double(F - c.T);
    res.clothoidOpen = res.clothoidOpen || (R > 0 && L > 0 && c.K < 2 * L);
    return res;
}

void ComputeCurveTable(platform::GridModel& g, const std::function<void(const QString&)>& warn)
{
    if (g.rowCount() < 4)
        return;
    const auto num = [&](int col, int row, const char* label) {
        const QString t = g.cell(col, row).trimmed();
        if (t.isEmpty())
            return 0.0;
        bool ok = false;
        const double v = platform::parseDouble(t, &ok);
        if (!ok) {
            g.setCurrentCell(col, row);
            g.setCellColor(col, row, platform::kGridRed);
            throw platform::Failure(QString::fromUtf8(label) + QStringLiteral(", không đúng số thực"));
        }
        return v;
    };
    double Lt0 = 0;
    for (int row = 2, n = 0; n < g.rowCount() - 3 && FilledRow(g, row + 1); ++row, ++n) {
        if (row == 2)
            Lt0 = num(2, 1, "Lý trình đầu");
        const double Xd = num(3, row - 1, "Tọa độ X"), Yd = num(4, row - 1, "Tọa độ Y");
        const double Xi = num(3, row, "Tọa độ X"), Yi = num(4, row, "Tọa độ Y");
        const double Xc = num(3, row + 1, "Tọa độ X"), Yc = num(4, row + 1, "Tọa độ Y");
        const double R = num(7, row, "Bán kính R"), L = num(8, row, "Chiều dài cong chuyển tiếp L");
        const TinhCResult c = TinhC(Xi, Yi, Xd, Yd, Xc, Yc, Lt0, L, R);
        g.setCell(2, row, c.Slt);
        g.setCell(5, row, c.Hr);
        g.setCell(6, row, c.SgocA);
        g.setCell(9, row, c.Stg);
        g.setCell(10, row, c.Spg);
        g.setCell(11, row, c.Skt);
        g.setCell(2, row + 1, c.Slc);
        if (c.clothoidOpen) {
            g.setCellColor(1, row, platform::kGridRed);
            if (warn)
                warn(g.cell(1, row).trimmed());
        }
        Lt0 = c.next;
    }
}

} // namespace route_alignment
