// The hydrology table, its file and the water-level marks on the profile.

#include "profile/drawing/hydrology.h"

#include "profile/drawing/profile_sheet.h"

#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cmath>

namespace profile_drawing {

namespace {

// The position in this list is the column in a new table. EnterCellTV and WaterMarks find their
// columns by these texts, so a changed header must be changed there too.
const std::array<const char16_t*, 7> kHeaders = {u"TT", u"Lý trình", u"Năm", u"Hmax", u"Htb", u"Hmin", u"Htx"};

// An empty cell passes, since a level may be left out. Infinity and NaN are refused even if they
// parse.
bool isReal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = platform::parseDouble(t, &ok);
    return ok && std::isfinite(v);
}

bool isWhole(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = platform::parseDouble(t, &ok);
    // Whole values written with decimals, such as 2005.0, pass. The size limit keeps the value
    // within the range of a 32-bit int.
    return ok && std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 2147483648.0;
}

// Files bigger than this are no hydrology table.
constexpr qint64 kMaxFileBytes = 64 << 20;
// readHydrologyBytes checks the declared size against these before it resizes the grid, so a short
// file cannot demand a huge table.
constexpr int kMaxColumns = 256, kMaxRows = 1000000;

} // namespace

HydrologyTable::HydrologyTable()
{
    GridTV.setFixedRows(1);
    GridTV.setFixedColumns(1);
    InitGridTV(GridTV);
    GridTV.setCurrentCell(1, 1);
}

// The one table shared by the program, created on first use; LoadHydrologyBeside fills it and
// DrawWaterMarks draws from it.
HydrologyTable& Thuyvan()
{
    static HydrologyTable t;
    return t;
}

// Rewrites the headers and the row numbers but leaves the data cells alone. Columns are only added
// up to seven; a wider grid keeps its extra ones.
void InitGridTV(platform::GridModel& g)
{
    if (g.columnCount() < 7)
        g.setColumnCount(7);
    for (int c = 0; c < 7; ++c)
        g.setCell(c, 0, QString::fromUtf16(kHeaders[size_t(c)]));
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(0, r, QString::number(r));
}

// Starts an empty table with the header row and one blank row. Clearing fileName cuts the link to
// the file loaded before.
void TaoMoiTV(HydrologyTable& t)
{
    platform::GridModel& g = t.GridTV;
    g.clear();
    g.setRowCount(2);
    InitGridTV(g);
    g.setCurrentCell(1, 1);
    t.fileName.clear();
}

// Checks the current cell and moves the cursor on. The column is recognised by its header and not
// by its number, so another column order works too. A bad value returns a message and keeps the
// cursor on the cell; an empty result means there was nothing to report.
QString EnterCellTV(platform::GridModel& g)
{
    const int c = g.col(), r = g.row();
    const QString header = g.cell(c, 0).trimmed();
    const QString text = g.cell(c, r);
    auto bad = [&](const char16_t* caption, bool whole) {
        g.setCurrentCell(c, r);
        return QString::fromUtf16(caption) +
               (whole ? QStringLiteral(" nhập không đúng số nguyên") : QStringLiteral(" nhập không đúng số thực"));
    };
    if (header == u"Lý trình") {
        if (!isReal(text))
            return bad(u"Lý trình,", false);
        g.setCurrentCell(c + 1, r);
        // Carries the value of the next column down from the row above, so a year need not be
        // typed again for each row. Row 1 is left out because the row above it holds the headers.
        if (r > 1 && !g.cell(c + 1, r - 1).trimmed().isEmpty())
            g.setCell(c + 1, r, g.cell(c + 1, r - 1));
    } else if (header == u"Năm") {
        if (!isWhole(text))
            return bad(u"Năm,", true);
        g.setCurrentCell(c + 1, r);
    } else if (header == u"Hmax" || header == u"Htb" || header == u"Hmin") {
        if (!isReal(text))
            return bad(header == u"Hmax" ? u"H lớn nhất," : header == u"Htb" ? u"H trung bình," : u"H nhỏ nhất,",
                       false);
        g.setCurrentCell(c + 1, r);
    } else if (header == u"Htx") {
        if (!isReal(text))
            return bad(u"H thường xuyên,", false);
        // Leaving the last row adds a new one. With 2 rows and r = 1 the count becomes 3 and the
        // new row is numbered 2, which gives the cursor move below a row to land on.
        if (r == g.rowCount() - 1) {
            g.setRowCount(r + 2);
            g.setCell(0, r + 1, QString::number(r + 1));
        }
        g.setCurrentCell(1, r + 1);
    }
    return {};
}

// Writes a size line, one "cw" line with the width of each column, then a "column,row,text" line
// for each cell that is not empty. The text comes last, so it may contain commas.
QByteArray hydrologyFileBytes(const platform::GridModel& g, const std::vector<int>& widths)
{
    QString out = QStringLiteral("%1,%2\r\n").arg(g.columnCount()).arg(g.rowCount());
    for (int c = 0; c < g.columnCount(); ++c)
        out += QStringLiteral("cw %1,%2\r\n").arg(c).arg(size_t(c) < widths.size() ? widths[size_t(c)] : 64);
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c) {
            QString t = g.cell(c, r);
            if (t.isEmpty())
                continue;
            // cells are single lines
            t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += QStringLiteral("%1,%2,").arg(c).arg(r) + t + QStringLiteral("\r\n");
        }
    // The byte order mark is what readHydrologyBytes uses to recognise UTF-16.
    QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return enc(out);
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
// keeps the old file. An error during write also makes commit return false.
bool SaveHydrologyFile(const HydrologyTable& t, const QString& path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(hydrologyFileBytes(t.GridTV, t.widths));
    return f.commit();
}

// Reads the whole text into local lists first and touches the grid only when everything has
// parsed, so a rejected file leaves g and widths as they were.
bool readHydrologyBytes(const QByteArray& bytes, platform::GridModel& g, std::vector<int>* widths)
{
    QString text;
    // The mark at the start chooses the decoding and is cut off, as it would otherwise stick to
    // the first number. Without a mark the bytes are read as UTF-8.
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    else
        text = QStringDecoder(QStringDecoder::Utf8)(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return false;
    const QStringList size = lines[0].trimmed().split(QLatin1Char(','));
    if (size.size() != 2)
        return false;
    bool okc = false, okr = false;
    const int columns = size[0].trimmed().toInt(&okc), rows = size[1].trimmed().toInt(&okr);
    if (!okc || !okr || columns < 1 || rows < 1 || columns > kMaxColumns || rows > kMaxRows)
        return false;
    struct Cell {
        int c, r;
        QString t;
    };
    std::vector<Cell> cells;
    std::vector<int> w;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Width lines have to be caught before the cell lines, which would reject them for lacking
        // a second comma. A malformed width is ignored, since it only affects the display.
        if (line.startsWith(QLatin1String("cw "))) {
            const QStringList p = line.mid(3).split(QLatin1Char(','));
            bool a = false, b = false;
            const int col = p.value(0).toInt(&a), width = p.value(1).toInt(&b);
            if (a && b && col >= 0 && col < columns) {
                // Columns without a width of their own get 64, the writer's default: a first line
                // "cw 3,80" gives 64, 64, 64, 80.
                if (w.size() <= size_t(col))
                    w.resize(size_t(col) + 1, 64);
                w[size_t(col)] = width;
            }
            continue;
        }
        // Only the first two commas separate fields, so "1,2,5,3" puts the text "5,3" in column 1,
        // row 2.
        const qsizetype k1 = line.indexOf(QLatin1Char(','));
        const qsizetype k2 = k1 < 0 ? -1 : line.indexOf(QLatin1Char(','), k1 + 1);
        if (k2 < 0)
            return false;
        bool a = false, b = false;
        const int col = QStringView(line).left(k1).toInt(&a);
        const int row = QStringView(line).mid(k1 + 1, k2 - k1 - 1).toInt(&b);
        if (!a || !b)
            return false;
        if (col < 0 || row < 0 || col >= columns || row >= rows)
            continue;   // outside the table the file declares
        cells.push_back({col, row, line.mid(k2 + 1)});
    }
    g.clear();
    g.setColumnCount(columns);
    g.setRowCount(rows);
    for (const Cell& c : cells)
        g.setCell(c.c, c.r, c.t);
    // A table with a single column or row has no index 1, so the cursor then goes to 0.
    g.setCurrentCell(std::min(1, columns - 1), std::min(1, rows - 1));
    if (widths)
        *widths = std::move(w);
    return true;
}

// The size is checked before anything is read into memory. fileName changes only after a
// successful load, so it keeps matching the contents.
bool LoadHydrologyFile(HydrologyTable& t, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes)
        return false;
    if (!readHydrologyBytes(f.readAll(), t.GridTV, &t.widths))
        return false;
    t.fileName = path;
    return true;
}

// Looks for a .tv file with the same base name as the section file. If there is none, the shared
// table keeps what it holds.
void LoadHydrologyBeside(const QString& sectionFile)
{
    if (sectionFile.isEmpty())
        return;
    const QString tv = ::StripFileExt(sectionFile) + QStringLiteral(".tv");
    if (QFileInfo::exists(tv))
        LoadHydrologyFile(Thuyvan(), tv);
}

// Turns each row whose chainage lies between ltdd and ltdc, both included, into up to four marks
// in paper coordinates. Metres are multiplied by 1000 and divided by the scale: with tl2 = 100,
// mss = 10 and a level of 12.5, the mark lies 25 units above ydau.
std::vector<WaterMark> WaterMarks(platform::GridModel& g, double xdau, double ydau, double tl1, double tl2,
                                  double ltdd, double ltdc, double mss)
{
    std::vector<WaterMark> marks;
    if (GridIsEmpty(g))
        return marks;
    const int cLt = FindGridColumn(g, u"Lý trình"), cNam = FindGridColumn(g, u"Năm"),
              cMax = FindGridColumn(g, u"Hmax"), cTb = FindGridColumn(g, u"Htb"), cMin = FindGridColumn(g, u"Hmin"),
              cTx = FindGridColumn(g, u"Htx");
    // A table without its chainage column has no marks.
    if (cLt <= 0)
        return marks;
    // A missing column counts as empty. The 0.0 that real returns for it is never drawn, because
    // add skips empty levels.
    auto empty = [&](int c, int r) { return c <= 0 || TrimToToken(g.cell(c, r)).isEmpty(); };
    auto real = [&](int c, int r, const char16_t* caption) {
        return c <= 0 ? 0.0 : GridCellToFloat(g, c, r, QString::fromUtf16(caption));
    };
    for (int r = 1; r < g.rowCount(); ++r) {
        const double lt = GridCellToFloat(g, cLt, r, QStringLiteral("Lý trình cụm mực nước thủy văn,"));
        // Rows outside the range are dropped before their year and levels are read.
        if (lt < ltdd || lt > ltdc)
            continue;
        const int year = cNam > 0 ? GridCellToInt(g, cNam, r, QStringLiteral("Năm,")) : 0;
        const double hMax = real(cMax, r, u"H lớn nhất,"), hTb = real(cTb, r, u"H trung bình,"),
                     hMin = real(cMin, r, u"H nhỏ nhất,"), hTx = real(cTx, r, u"H thường xuyên,");
        const bool eMax = empty(cMax, r), eTb = empty(cTb, r), eMin = empty(cMin, r), eTx = empty(cTx, r);
        const double x0 = xdau + (lt - ltdd) * 1000 / tl1;
        double xMax = x0, xTb = x0, xMin = x0, xTx = x0;
        // Spreads the marks of one row 12 units apart around x0. The blocks run in order and a
        // later one overrides an earlier one; whichever levels are empty, those present end up at
        // different places. With only Htb empty, Htx stands at x0, Hmax at +12 and Hmin at -12.
        if (eTb) {
            xTx = x0;
            xMax = x0 + 12;
            xMin = x0 - 12;
        }
        if (eTx) {
            xTb = x0;
            xMax = x0 + 12;
            xMin = x0 - 12;
        }
        if (eMax) {
            xTb = x0;
            xTx = x0 + 12;
            xMin = x0 - 12;
        }
        if (eMin) {
            xTb = x0;
            xMax = x0 + 12;
            xTx = x0 - 12;
        }
        // All four levels need a fourth place: Hmax at +12, Htb at 0, Htx at -12 and Hmin at -24.
        if (!eTb && !eTx && !eMax && !eMin) {
            xTb = x0;
            xMax = x0 + 12;
            xTx = x0 - 12;
            xMin = x0 - 24;
        }
        auto add = [&](bool e, double x, double h, const QString& kind) {
            if (!e)
                marks.push_back({x, ydau + (h - mss) * 1000 / tl2, platform::formatFixed(h, 3, 3), kind});
        };
        add(eTb, xTb, hTb, QStringLiteral("tb"));
        add(eMax, xMax, hMax, QStringLiteral("max") + QString::number(year));
        add(eMin, xMin, hMin, QStringLiteral("min"));
        add(eTx, xTx, hTx, QStringLiteral("tx"));
    }
    return marks;
}

// Draws the marks as inserts of the tv.dwg block. Layer and text style are made current first, and
// an empty table returns before either is added.
void ProfileDrawing::DrawWaterMarks(double xdau, double ydau, double tl1, double tl2, double ltdd, double ltdc,
                                    double mss)
{
    platform::GridModel& g = Thuyvan().GridTV;
    if (GridIsEmpty(g))
        return;
    Canvas& c = *canvas;
    c.AddLayer(QStringLiteral("Thuy_van"), 6, 1, 1);
    c.AddTStyle(QStringLiteral("TextTV"), QStringLiteral("Arial"));
    c.SetCurLayerByName(QStringLiteral("Thuy_van"));
    c.SetCurTStyleByName(QStringLiteral("TextTV"));
    const int block = c.AddBlockFile(QDir(runHost().supportFolder).filePath(QStringLiteral("tv.dwg")));
    // The rows are read and checked even when the mark block is missing.
    const std::vector<WaterMark> marks = WaterMarks(g, xdau, ydau, tl1, tl2, ltdd, ltdc, mss);
    if (block < 0)
        return;
    platform::cad::CadDocument& doc = c.document();
    using platform::cad::CadDocument;
    for (const WaterMark& m : marks) {
        // The insert call receives only the block and its position, so the texts have to be in the
        // block's attribute defaults beforehand. They are rewritten for each mark, and setting
        // them after the insert would be too late for that mark.
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("H")), QStringLiteral("H"));
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("CAODO")), m.level);
        CadDocument::AttPutDefValue(doc.BlockGetAttrib(block, QStringLiteral("TB")), m.kind);
        c.AddInsBlock(block, m.x, m.y, 0, 1, 0);
    }
}

} // namespace profile_drawing
