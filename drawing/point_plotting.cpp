/*
 * Turns rows of point text into drawing entities, and grid rows back into a file. LoadPointFile
 * splits a text into rows and records the line each row came from, which SavePointFile needs to
 * put them back in place. The Plot runs get their column numbers from box roles or a text layout,
 * load blocks, set layers, then draw inside one undo group and return a count. Three of them share
 * ResumeRow and FlaggedColumn: a stop at an elevation out of bounds leaves both set, so the next
 * run clears the mark and goes on from that row, while a completed run resets them.
 */
#include "drawing/point_plotting.h"

#include "common/column_rules.h"
#include "common/list_text.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"
#include "platform/grid/grid_model.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace drawing {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Rotations are held in radians; the direct AddInsBlock and AddText2 calls below are given degrees
// through this factor.
constexpr double kDegPerRad = 180.0 / kPi;
const QString kCaptionX = QStringLiteral("Tọa độ X (Bắc)");
const QString kCaptionY = QStringLiteral("Tọa độ Y (Đông)");
const QString kCaptionH = QStringLiteral("Độ cao H");

// One undo step for a whole run, also when the run ends with a message.
struct UndoGroup {
    // Held by reference, so the document must outlive the group. The destructor closes the group
    // on an early return or an exception as well.
    CadDocument& doc;
    explicit UndoGroup(CadDocument& d) : doc(d) { doc.beginUndoGroup(); }
    ~UndoGroup() { doc.endUndoGroup(); }
};

// Brings an angle into one turn from 0. fmod keeps the sign of its argument, so a negative
// remainder gets a full turn added: -π/2 becomes 3π/2.
double wrap(double a)
{
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

// Column 0 stands for a role that no box holds, and reads as empty text instead of the grid's row
// number column.
QString trimmedCell(const GridModel& grid, int col, int row) { return col > 0 ? grid.cell(col, row).trimmed() : QString(); }

// A role without a column gives 0.0, so a run without an elevation column still plots, at height
// 0, and that 0 is what the bounds check sees.
double number(GridModel& grid, int col, int row, const QString& caption)
{
    return col > 0 ? GridCellToFloat(grid, col, row, caption) : 0.0;
}

// Looks at the fixed columns 2 and 3, whatever roles they hold. Both must be blank to end the
// points; a row with only one of them filled is not the end.
bool endOfPoints(const GridModel& grid, int row)
{
    return grid.cell(2, row).trimmed().isEmpty() && grid.cell(3, row).trimmed().isEmpty();
}

void useLayer(CadDocument& doc, const QString& name, int color)
{
    doc.AddLayer(name.trimmed(), color, 1, 1);
    doc.SetCurLayerByName(name.trimmed());
    doc.SetCurColor(256);
}

// Blanks around the number are allowed. Anything else that does not parse, empty text included,
// raises the failure, so callers get a usable value or do not go on.
double readNumber(const QString& text)
{
    bool ok = false;
    const double v = platform::parseDouble(text.trimmed(), &ok);
    if (!ok)
        platform::fail(QLatin1Char('"') + text.trimmed() + QStringLiteral("\" không phải là số thực"));
    return v;
}

} // namespace

// Works in two passes over the text: the first counts lines to bound the grid's size, the second
// splits each line and fills a row for those with at least three columns. The result is gathered
// in a local PointFile and handed over at the end, so `file` may be null.
bool LoadPointFile(const QString& path, GridModel& grid, PointFile* file)
{
    if (!QFileInfo::exists(path))
        return false;
    PointFile f;
    f.fileName = path;
    // The text is kept whole and its lines walked as views of it: a line
    // that is no point costs nothing beyond its bytes.
    LoadListText(path, &f.text);
    // A placeholder for the header row, so that rowLine can be indexed by grid row number
    // directly. SavePointFile passes over negative entries.
    f.rowLine.push_back(-1);
    int count = 0;
    platform::forEachLine(f.text, [&](int, QStringView) { ++count; });
    grid.setColumnCount(std::max(grid.columnCount(), 6));
    // The grid's rows are cleared (cut to a row a line first), and rows past
    // them are made as points come: lines that are no point make no row, past
    // the blank rows a file of few lines shows below its points.
    const int lineRows = std::max(count + 1, 24);
    // Cutting the grid before the clearing loop saves blanking rows left by a much longer earlier
    // file.
    if (grid.rowCount() > lineRows)
        grid.setRowCount(lineRows);
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c <= 5; ++c)
            grid.setCell(c, r, QString());
    const int heldRows = std::max(grid.rowCount(), 24);
    const bool tdd = QFileInfo(path).suffix().toUpper() == QLatin1String("TDD");
    int row = 0, b = 0;
    ColumnLayout l;
    platform::forEachLine(f.text, [&](int i, QStringView line) {
        // The header line gets no rowLine entry, so SavePointFile later copies it unchanged.
        if (tdd && i == 0)
            return;
        ComputeColumns(line, ColumnRule::Normal, l);
        const int n = l.count;
        if (n < 3)
            return;
        ++row;
        if (row >= grid.rowCount()) {
            // Doubles the rows but never past lineRows, which is enough because a line gives at
            // most one row. With 1000 lines and 24 rows held, point 24 grows the grid to 48. The
            // sums are done in 64 bits so that doubling cannot overflow an int.
            const int grown = int(std::min<qint64>(lineRows, std::max<qint64>(qint64(row) + 1, 2 * qint64(grid.rowCount()))));
            grid.reserveRows(grown);
            grid.setRowCount(grown);
        }
        // Has to be pushed once for each row made, in step with `row`, or saved rows would land on
        // the wrong lines.
        f.rowLine.push_back(i);
        grid.setCell(0, row, QString::number(row));
        for (int c = 0; c < 3; ++c)
            grid.setCell(c + 1, row, l.column(line, c).toString());
        int fields = n;
        if (!tdd) {
            const QStringView fourth = n >= 4 ? l.column(line, 3) : QStringView();
            if (n >= 4)
                grid.setCell(4, row, fourth.toString());
            // A lone "*" as the fourth and last field is blanked and the line counts as three
            // fields. With five or more fields the "*" stays in column 4.
            if (n == 4 && fourth == QLatin1String("*")) {
                grid.setCell(4, row, QString());
                fields = 3;
            }
            // Column 5 takes the whole rest of the line from the fifth field on, so a description
            // of several words is kept together.
            if (n >= 5)
                grid.setCell(5, row, l.tail(line, 4).toString());
        } else {
            // A TDD line shows its first three columns only, however many more it has.
            fields = 3;
        }
        if (n == 4 && fields == 3)
            b = b > 3 ? b : 3;
        else
            b = std::max(b, fields);
    });
    // Leaves blank rows below the points for typing, limited by the number of lines, and never
    // fewer rows than were held before loading. With 1000 lines, 10 points and 24 rows held, the
    // grid ends at 34 rows, header included.
    grid.setRowCount(std::max(heldRows, int(std::min<qint64>(lineRows, qint64(row) + 24))));
    f.fieldCount = b;
    if (file)
        *file = std::move(f);
    return true;
}

// Merges two ordered sequences: the loaded text's lines and the (line, row) pairs of the grid.
// Rows are matched by number, so rowLine must be kept in step if grid rows are inserted or removed
// between loading and saving.
bool SavePointFile(const PointFile& file, const GridModel& grid, QString* error)
{
    auto rowText = [&](int r) {
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << grid.cell(c, r);
        // Drops blank cells at the end only. Blank cells between filled ones keep their tabs so
        // later values stay in their columns, and a wholly blank row gives an empty string, which
        // the callers take as no line.
        while (!cells.isEmpty() && cells.back().trimmed().isEmpty())
            cells.removeLast();
        return cells.join(QLatin1Char('\t'));
    };
    // Each row's line and the row, in the lines' order: the file's text is
    // made as it goes, with no list of its lines beside it.
    const int loadedRows = int(file.rowLine.size()) - 1;
    std::vector<std::pair<int, int>> rows;
    rows.reserve(size_t(std::max(loadedRows, 0)));
    for (int r = 1; r <= loadedRows; ++r)
        rows.emplace_back(file.rowLine[size_t(r)], r);
    // Rows normally still follow the lines' order, so the sort is needed only if rowLine was
    // rearranged. The merge below relies on this order, as it never steps back.
    if (!std::is_sorted(rows.begin(), rows.end()))
        std::sort(rows.begin(), rows.end());
    // The file's bytes, UTF-8, made line by line: no text of the whole file
    // in UTF-16 beside them (a file of empty lines would be four times its size).
    QByteArray bytes;
    // Each line written ends in CR LF, whatever ending the loaded text had.
    const auto add = [&](QStringView line) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    };
    size_t k = 0;
    // Entries with a negative line match no line of the text, and one left at the front would
    // block the merge for all rows after it.
    while (k < rows.size() && rows[k].first < 0)
        ++k;
    platform::forEachLine(file.text, [&](int i, QStringView line) {
        // No row belongs to this line, so it is a header, a comment or a short line and is copied
        // as it was read.
        if (k == rows.size() || rows[k].first != i) {
            add(line);
            return;
        }
        // A line given to several rows takes the last one's text; a row the
        // grid no longer holds, or one emptied, leaves its line out.
        int last = 0;
        for (; k < rows.size() && rows[k].first == i; ++k)
            if (rows[k].second < grid.rowCount())
                last = rows[k].second;
        if (last > 0)
            if (const QString t = rowText(last); !t.isEmpty())
                add(t);
    });
    // Rows past the loaded ones have no line of their own and go after the whole text, blank ones
    // left out.
    for (int r = loadedRows + 1; r < grid.rowCount(); ++r)
        if (const QString t = rowText(r); !t.isEmpty())
            add(t);
    return platform::writeFileAtomically(file.fileName, bytes, error);
}

// Compares the boxes pair by pair, then inverts the list from box to role into role to column. On
// a clash `out` is left untouched, and the message counts boxes from 1.
bool Tachdinhdang(const std::array<int, 5>& roles, RoleColumns* out, QString* message)
{
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            if (roles[size_t(i)] == roles[size_t(j)]) {
                if (message)
                    *message = QStringLiteral("Định dạng số liệu cột %1 và cột %2 giống nhau").arg(i + 1).arg(j + 1);
                return false;
            }
    RoleColumns rc;
    for (int i = 0; i < 5; ++i) {
        // The slots must stand in the order of PlotRole, as the role is the index. Roles {0, 2, 3,
        // 4, 5} give nP=1, nN=2, nE=3, nH=4, nD=5 and leave nT at 0.
        int* slot[] = {&rc.nP, &rc.nT, &rc.nN, &rc.nE, &rc.nH, &rc.nD};
        const int role = roles[size_t(i)];
        if (role >= 0 && role <= 5)
            *slot[role] = i + 1;
    }
    if (out)
        *out = rc;
    return true;
}

double DmsTextToRadians(const QString& text)
{
    const double a = readNumber(text);
    const double d = std::trunc(a);
    const double m = std::trunc((a - d) * 100);
    const double s = ((a - d) * 100 - m) * 100;
    return (d + m / 60 + s / 3600) * kPi / 180;
}

PlotSettings ReadPlotSettings(const QString& textSize, const QString& rotationDms, const QString& maxH,
                              const QString& minH, const QString& defaultDesc, const QString& counter,
                              int decimals)
{
    PlotSettings s;
    s.PlotTextSize = readNumber(textSize);
    s.PlotRotation = DmsTextToRadians(rotationDms);
    s.PlotMaxH = readNumber(maxH);
    s.PlotMinH = readNumber(minH);
    // The limits are also kept as typed, because the bounds message quotes the text and not the
    // parsed number.
    s.PlotMaxText = maxH;
    s.PlotMinText = minH;
    s.PlotDefaultDesc = defaultDesc.trimmed();
    bool ok = false;
    const qint64 c = platform::parseInt(counter.trimmed(), &ok);
    // The range is tested on the 64-bit value, before the narrowing below could change it.
    if (!ok || c < INT_MIN || c > INT_MAX)
        platform::fail(QLatin1Char('"') + counter.trimmed() + QStringLiteral("\" không phải là số nguyên"));
    s.PlotCounter = int(c);
    s.PlotDecimals = std::clamp(decimals, 0, 9);
    return s;
}

// Gives each stake an azimuth pointing away from the line. End stakes use the normal of their only
// segment; inner ones halve the angle between the segments to both neighbours. On a straight line
// due north, stake 1 gets 3π/2 (west, the left side) and stake 2 gets π/2 (east). Extra entries in
// the longer of the two lists are ignored.
std::vector<double> StakeDirections(const std::vector<double>& X, const std::vector<double>& Y)
{
    const size_t n = std::min(X.size(), Y.size());
    std::vector<double> dirs(n, 0.0);
    if (n < 2)
        return dirs;   // one stake has no line to stand beside
    for (size_t k = 0; k < n; ++k) {
        const size_t j = k + 1;   // 1-based, as the labels alternate
        double s;
        if (j == 1)
            s = Azimuth(X[0], Y[0], X[1], Y[1]) + 3 * kPi / 2;
        else if (j == n)
            s = Azimuth(X[n - 2], Y[n - 2], X[n - 1], Y[n - 1]) + 3 * kPi / 2;
        else {
            const double b = Azimuth(X[k], Y[k], X[k - 1], Y[k - 1]);
            const double f = Azimuth(X[k], Y[k], X[k + 1], Y[k + 1]);
            // Half the turn from the back direction b to the forward direction f, added to b.
            // Going straight north, b=π and f=0, the wrapped difference is π and s is 3π/2, the
            // same side as the end stakes. Without the wrap a negative difference would put the
            // label on the other side.
            s = b + wrap(f - b) / 2;
        }
        if (j % 2 == 0)
            s += kPi;
        dirs[k] = wrap(s);
    }
    return dirs;
}

// Needs ResumeRow and FlaggedColumn as the stopped run left them, so it must run before reset().
// It leaves both in place, because the run that follows starts from ResumeRow. The row test covers
// a grid that has been shortened since.
void TPointPlotter::clearFlag(GridModel& grid)
{
    if (FlaggedColumn >= 0 && ResumeRow > 0 && ResumeRow < grid.rowCount()) {
        grid.setCellColor(FlaggedColumn, ResumeRow, platform::kGridWindow);
        grid.removeComment(FlaggedColumn, ResumeRow);
    }
}

// A height equal to a limit is in bounds. For one outside, the cell is marked and selected and the
// position stored before the question is asked, so on Yes the caller only has to return without
// reset() to make the next run resume here.
int TPointPlotter::checkBounds(GridModel& grid, int row, int col, double H, const PlotSettings& s)
{
    const bool high = H > s.PlotMaxH;
    if (!high && !(H < s.PlotMinH))
        return 0;
    const QString limit = high ? s.PlotMaxText : s.PlotMinText;
    // With no elevation column there is no cell to mark, but the question is still asked.
    if (col > 0) {
        grid.setCellColor(col, row, platform::kGridRed);
        grid.setComment(col, row,
                        (high ? QStringLiteral("Độ cao lớn hơn độ cao cho phép lớn nhất ")
                              : QStringLiteral("Độ cao nhỏ hơn độ cao cho phép nhỏ nhất "))
                            + limit + QStringLiteral("m"));
        grid.setCurrentCell(col, row);
        grid.setSelection(platform::GridRect{col, row, col, row});
    }
    ResumeRow = row;
    FlaggedColumn = col;
    Flagged = true;
    const QString text = QStringLiteral("Kiểm tra lại độ cao dòng ") + QString::number(row + 1) + QStringLiteral(", H =")
                         + trimmedCell(grid, col, row) + (high ? QStringLiteral("m > ") : QStringLiteral("m < "))
                         + limit + QStringLiteral("m \"Dừng để kiểm tra\"?");
    const auto answer = platform::Dialogs::current().ask(QStringLiteral("RẢI TEXT ĐỘ CAO"), text,
                                                         platform::DialogButtons::YesNo, platform::DialogIcon::Error);
    return answer == platform::DialogAnswer::Yes ? 2 : 1;
}

// Looks the file up in supportFolder. A negative index from AddBlockFile means failure, and then
// `name` becomes empty; either output may be null.
bool TPointPlotter::loadBlock(CadDocument& doc, const QString& file, int* index, QString* name)
{
    const int b = doc.AddBlockFile(QDir(supportFolder).filePath(file.trimmed()));
    if (index)
        *index = b;
    if (name)
        *name = b >= 0 ? doc.BlockGetName(b) : QString();
    return b >= 0;
}

int TPointPlotter::PlotPointBlocks(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles,
                                   const PlotSettings& s, const QString& blockFile, const QString& layer)
{
    note.clear();
    Flagged = false;
    RoleColumns rc;
    QString message;
    if (!Tachdinhdang(roles, &rc, &message))
        platform::fail(message);
    clearFlag(grid);
    QString block;
    if (!loadBlock(doc, blockFile, nullptr, &block)) {
        reset();
        return 0;
    }
    useLayer(doc, layer, 7);
    // The name of the loaded block, not the file name, decides which insert function is used
    // below.
    const bool plain = block.toUpper() == QLatin1String("POINT");
    if (ResumeRow >= grid.rowCount()) {
        reset();
        return 0;
    }
    UndoGroup undo(doc);
    // An insert a row at most: the entities' list grows once, not by
    // doubling. Only for a plot as big as the drawing, so that many small
    // plots into a big drawing do not copy the list each time.
    const size_t rows = size_t(grid.rowCount() - ResumeRow);
    if (rows >= size_t(doc.lastEntityId()))
        doc.reserveEntities(rows);
    // Starts one below because the loop adds one before use. The counter advances for named rows
    // too: from 1, the labels "A", blank, "B", blank come out as A, 2, B, 4.
    int counter = s.PlotCounter - 1, plotted = 0;
    for (int row = ResumeRow; row < grid.rowCount(); ++row) {
        if (endOfPoints(grid, row))
            break;
        QString desc = s.PlotDefaultDesc;
        ++counter;
        QString label = trimmedCell(grid, rc.nP, row);
        if (label.isEmpty())
            label = QString::number(counter);
        const double X = number(grid, rc.nN, row, kCaptionX);
        const double Y = number(grid, rc.nE, row, kCaptionY);
        const double H = number(grid, rc.nH, row, kCaptionH);
        // A description column replaces the default text even where its cell is blank.
        if (rc.nD > 0)
            desc = trimmedCell(grid, rc.nD, row);
        const int bounds = checkBounds(grid, row, rc.nH, H, s);
        // Returns without reset(), so ResumeRow stays on this row for the next run.
        if (bounds == 2)
            return plotted;
        if (bounds == 1)
            continue;
        const EntityId id = plain ? InsertSurveyPointBlock(doc, block, X, Y, H, s.PlotTextSize, s.PlotRotation, label,
                                                           desc, s.PlotDecimals)
                                  : InsertPointxBlock(doc, label, X, Y, H, s.PlotTextSize, s.PlotRotation, desc, block,
                                                      s.PlotDecimals);
        plotted += id != 0;
    }
    reset();
    return plotted;
}

int TPointPlotter::PlotControlPoints(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles,
                                     const PlotSettings& s, const QString& blockFile, const QString& layer)
{
    note.clear();
    Flagged = false;
    RoleColumns rc;
    QString message;
    if (!Tachdinhdang(roles, &rc, &message))
        platform::fail(message);
    clearFlag(grid);
    const bool paired = blockFile.trimmed().toUpper() == QLatin1String("DCC2-1.DWG");
    QString traverse, gps;
    int traverseCompanion = -1, gpsCompanion = -1;
    // Both main blocks must load before anything is drawn, even if no row turns out to need the
    // GPS one.
    if (!loadBlock(doc, blockFile, nullptr, &traverse)
        || !loadBlock(doc, paired ? QStringLiteral("gps-1.dwg") : QStringLiteral("gps.dwg"), nullptr, &gps))
        return 0;
    if (paired) {
        // The companions are optional: if one does not load, its index is negative and the main
        // blocks are plotted without it.
        loadBlock(doc, QStringLiteral("dcc2-2.dwg"), &traverseCompanion);
        loadBlock(doc, QStringLiteral("gps-2.dwg"), &gpsCompanion);
    }
    useLayer(doc, layer, 7);
    if (ResumeRow >= grid.rowCount()) {
        reset();
        return 0;
    }
    UndoGroup undo(doc);
    int plotted = 0;
    for (int row = ResumeRow; row < grid.rowCount(); ++row) {
        if (endOfPoints(grid, row))
            break;
        const QString name = rc.nT > 0 ? trimmedCell(grid, rc.nT, row) : s.PlotDefaultDesc;
        const bool isGps = rc.nD > 0 && grid.cell(rc.nD, row).contains(QLatin1Char('*'));
        const double X = number(grid, rc.nN, row, kCaptionX);
        const double Y = number(grid, rc.nE, row, kCaptionY);
        const double H = number(grid, rc.nH, row, kCaptionH);
        if (checkBounds(grid, row, rc.nH, H, s) == 2)
            return plotted;
        const EntityId id = InsertControlPointBlock(doc, name, X, Y, H, s.PlotTextSize, s.PlotRotation,
                                                    isGps ? QStringLiteral("GPS") : QStringLiteral("DCC2"),
                                                    isGps ? gps : traverse, s.PlotDecimals);
        plotted += id != 0;
        const int companion = isGps ? gpsCompanion : traverseCompanion;
        // The companion takes its height from the entity just inserted, so the two stand at the
        // same z. This direct call wants easting first and the rotation in degrees.
        if (id != 0 && companion >= 0)
            doc.AddInsBlock(companion, Y, X, doc.entity(id)->v.front().z, s.PlotTextSize, s.PlotRotation * kDegPerRad);
    }
    reset();
    return plotted;
}

// Reads all stakes first and draws afterwards, because a direction depends on both neighbours. It
// starts at row 1 each time and takes no part in the resume state.
int TPointPlotter::PlotStakeNames(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles,
                                  const PlotSettings& s, double offset, const QString& layer)
{
    note.clear();
    RoleColumns rc;
    QString message;
    if (!Tachdinhdang(roles, &rc, &message))
        platform::fail(message);
    QString left, right;
    if (!loadBlock(doc, QStringLiteral("TimT.dwg"), nullptr, &left)
        || !loadBlock(doc, QStringLiteral("TimP.dwg"), nullptr, &right))
        return 0;
    useLayer(doc, layer, 1);
    std::vector<double> X, Y;
    QStringList names;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (endOfPoints(grid, row))
            break;
        // A half-filled row is left out of the line altogether, so it affects neither the
        // directions nor the alternation of sides.
        if (grid.cell(2, row).trimmed().isEmpty() || grid.cell(3, row).trimmed().isEmpty())
            continue;
        X.push_back(number(grid, rc.nN, row, kCaptionX));
        Y.push_back(number(grid, rc.nE, row, kCaptionY));
        names << trimmedCell(grid, rc.nT, row);
    }
    if (X.size() == 1)
        note = QStringLiteral("Chỉ có một cọc: tên cọc được đặt theo hướng 0");
    const std::vector<double> dirs = StakeDirections(X, Y);
    UndoGroup undo(doc);
    int plotted = 0;
    for (size_t k = 0; k < X.size(); ++k) {
        const double a = dirs[k];
        // k counts from 0, so even k is an odd stake and takes the left block, in agreement with
        // StakeDirections. At direction 3π/2 and offset 5, a stake at X=100, Y=200 gets its label
        // at X=100, Y=195.
        plotted += InsertDescBlock(doc, k % 2 == 0 ? left : right, names[qsizetype(k)], X[k] + offset * std::cos(a),
                                   Y[k] + offset * std::sin(a), s.PlotTextSize, -a)
                   != 0;
    }
    return plotted;
}

// Goes through the grid from row 1 with no elevation check, so it neither uses nor changes
// ResumeRow.
int TPointPlotter::PlotDescBlocks(CadDocument& doc, GridModel& grid, const std::array<int, 5>& roles,
                                  const PlotSettings& s, const QString& blockFile, const QString& layer)
{
    note.clear();
    RoleColumns rc;
    QString message;
    if (!Tachdinhdang(roles, &rc, &message))
        platform::fail(message);
    QString block;
    if (!loadBlock(doc, blockFile, nullptr, &block))
        return 0;
    useLayer(doc, layer, 7);
    UndoGroup undo(doc);
    int plotted = 0;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (endOfPoints(grid, row))
            break;
        const double X = number(grid, rc.nN, row, kCaptionX);
        const double Y = number(grid, rc.nE, row, kCaptionY);
        plotted += InsertDescBlock(doc, block, trimmedCell(grid, rc.nT, row), X, Y, s.PlotTextSize, s.PlotRotation)
                   != 0;
    }
    return plotted;
}

// Works out the columns from the layout number instead of box roles. Layouts 0 and 1 write the
// third column as text at height 0; the others write a formatted elevation, with a name from
// layout 4 on and a description from 6 on, where those are enabled.
int TPointPlotter::PlotTexts(CadDocument& doc, GridModel& grid, const PlotSettings& s, const TextPlotOptions& o)
{
    note.clear();
    Flagged = false;
    clearFlag(grid);
    const int layout = std::clamp(o.layout, 0, 7);
    const bool plainText = layout <= 1;
    const bool named = layout >= 4;
    const bool showNames = named && o.namesEnabled && o.names;
    const bool showDescs = layout >= 6 && o.descriptionsEnabled && o.descriptions;
    const QString textLayer = plainText ? QStringLiteral("Text") : QStringLiteral("Elev");
    doc.AddLayer(textLayer, plainText ? 7 : 1, 1, 1);
    if (showNames)
        doc.AddLayer(QStringLiteral("Point"), 2, 1, 1);
    if (showDescs)
        doc.AddLayer(QStringLiteral("Desp"), 3, 1, 1);
    if (o.marker)
        doc.AddLayer(QStringLiteral("Point"), 8, 1, 1);
    doc.AddTStyle(QStringLiteral("chu"), o.font.trimmed());
    doc.SetCurTStyleByName(QStringLiteral("chu"));
    int marker = -1;
    if (o.marker)
        loadBlock(doc, QStringLiteral("nutdiem.dwg"), &marker);
    const double markerScale = o.markerScale == 0 ? 0.7 : o.markerScale;
    // Columns of the name, north, east and height (or text) by layout.
    const bool eastFirst = layout % 2 == 1;
    // Names take column 1 and push the coordinates along by one; odd layouts swap north and east.
    // Layout 0 gives colN=1, colE=2, colH=3, and layout 5 gives colE=2, colN=3, colH=4.
    const int first = named ? 2 : 1;
    const int colN = eastFirst ? first + 1 : first, colE = eastFirst ? first : first + 1;
    const int colH = first + 2, colD = 5;
    const double rotation = s.PlotRotation * kDegPerRad;
    auto add = [&](const QString& layer, const QString& text, double x, double y, double z) {
        doc.SetCurLayerByName(layer);
        doc.SetCurColor(256);
        doc.AddText2(text, x, y, z, o.align, s.PlotTextSize, o.widthFactor, rotation, 0);
    };
    UndoGroup undo(doc);
    int plotted = 0;
    for (int row = ResumeRow; row < grid.rowCount(); ++row) {
        // A row with a blank among its first three columns is skipped and does not end the run,
        // unlike in the block runs, so points below a gap are still plotted.
        if (grid.cell(1, row).trimmed().isEmpty() || grid.cell(2, row).trimmed().isEmpty()
            || grid.cell(3, row).trimmed().isEmpty())
            continue;
        const double X = GridCellToFloat(grid, colN, row, kCaptionX);
        const double Y = GridCellToFloat(grid, colE, row, kCaptionY);
        double z = 0;
        if (plainText) {
            add(textLayer, UnicodeToTcvn3(grid.cell(colH, row)), Y, X, 0);
        } else {
            // Text that is not a number counts as 0, and a height of 0 is not checked against the
            // limits.
            const double H = platform::parseDoubleOr(grid.cell(colH, row).trimmed(), 0);
            if (H != 0 && checkBounds(grid, row, colH, H, s) == 2)
                return plotted;
            const QString text = platform::formatFixed(H, s.PlotDecimals, 2);
            // The height is read back from the formatted text, so the entity's z agrees with the
            // number shown.
            z = platform::parseDoubleOr(text, 0);
            add(textLayer, text, Y, X, z);
            const QString name = grid.cell(1, row).trimmed();
            // The name goes above the elevation and the description below it, each by the text
            // size plus 1: 3 units for a text size of 2.
            if (showNames && !name.isEmpty())
                add(QStringLiteral("Point"), name, Y, X + s.PlotTextSize + 1, z);
            const QString desc = grid.cell(colD, row).trimmed();
            if (showDescs && !desc.isEmpty())
                add(QStringLiteral("Desp"), UnicodeToTcvn3(desc), Y, X - s.PlotTextSize - 1, z);
        }
        if (marker >= 0) {
            doc.SetCurLayerByName(QStringLiteral("Point"));
            doc.SetCurColor(256);
            doc.AddInsBlock(marker, Y, X, z, s.PlotTextSize * markerScale, 0);
        }
        ++plotted;
    }
    reset();
    return plotted;
}

} // namespace drawing
