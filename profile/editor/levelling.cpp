/*
 * Computes heights, height differences and misclosures from rod readings kept as text in two kinds
 * of table, and writes them back to the cells and to result files. A detail run closes each loop
 * between benchmarks, spreads the misclosure over its readings and gives heights to the side
 * shots. A general run first fills the section and difference cells, which its closures and the
 * network file then read, so that order matters. A cell that holds no number ends a run through
 * platform::Failure. The last part carries detail heights over to a profile's stakes by name.
 */
#include "profile/editor/levelling.h"

#include "profile/editor/profile_document.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/text_lines.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace profile {

using platform::GridModel;

namespace {

const QString kBadRowNoHeight = QStringLiteral("Lỗi dòng này: nhập không đúng: Chưa nhập độ cao gốc");
const QString kBack = QStringLiteral("Số đọc mia sau");
const QString kFore = QStringLiteral("Số đọc mia trước");

QString text(const GridModel& g, int col, int row) { return g.cell(col, row).trimmed(); }
bool has(const GridModel& g, int col, int row) { return !text(g, col, row).isEmpty(); }
// Names are compared in this form, so case and outer blanks do not tell two points apart.
QString key(const GridModel& g, int col, int row) { return text(g, col, row).toUpper(); }

QString fixed(long double v, int decimals) { return LevellingFixed(v, decimals); }

// How a number cell is read: the run selects the bad cell, typing does not.
long double number(GridModel& g, int col, const QString& label, int row, const LevellingHooks& h, bool select)
{
    const QString t = text(g, col, row);
    // An empty cell reads as 0, so a caller that must tell a missing reading from a zero one asks
    // has() first.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = ParseColumnDouble(t, &ok);
    if (ok)
        return v;
    if (select && h.select)
        h.select(col, row);
    // The cell turns red whether or not it is selected; `select` governs only the move of the
    // selection.
    g.setCellColor(col, row, kLevelRed);
    throw platform::Failure(label + QStringLiteral(" nhập không đúng số thực"));
}

void warn(const LevellingHooks& h, const QString& message)
{
    if (h.warn)
        h.warn(message);
}

void countsMessage(const LevellingHooks& h, const QString& lead, const QString& a, const QString& b, int backs, int fores)
{
    // Unequal counts only give a warning and the computation goes on; equal counts say nothing.
    if (fores < backs)
        warn(h, lead + a + QStringLiteral(" -> ") + b + QStringLiteral("> tổng số đọc sau lớn hơn tổng số đọc trước"));
    else if (backs < fores)
        warn(h, lead + a + QStringLiteral(" -> ") + b + QStringLiteral("> tổng số đọc trước lớn hơn tổng số đọc sau"));
}

// A row message in the detail table: written, marked red, the row selected.
void rowMessage(GridModel& g, int row, const QString& message, const LevellingHooks& h)
{
    g.setCell(dNote, row, message);
    g.setCellColor(dNote, row, kLevelRed);
    if (h.select)
        h.select(dName, row);
}

[[noreturn]] void stopAt(GridModel& g, int row, const QString& message, const LevellingHooks& h)
{
    rowMessage(g, row, message, h);
    throw platform::Failure(message);
}

// Walks rows S..E with the instrument height, correcting each back reading
// by -v and each fore reading by +v, and writes the side-shot heights.
void walkLoop(GridModel& g, int S, int E, long double v, bool mark, bool select, const LevellingHooks& h)
{
    // HI is the height of the sight line. With v = 0, a benchmark at 10.000 with back 1500 gives
    // HI 11.500; a turning point with fore 1200 and back 1400 stands at 10.300 and gives HI
    // 11.700; a side shot of 700 is then at 11.000.
    long double HI = 0;
    for (int r = S; r <= E; ++r) {
        const bool name = has(g, dName, r);
        if (name && has(g, dBack, r) && has(g, dHeight, r)) {
            HI = number(g, dBack, r == S ? kBack : kBack, r, h, select) / 1000 - v +
                 number(g, dHeight, QStringLiteral("Cao độ mốc"), r, h, select);
        } else if (!name && has(g, dBack, r) && has(g, dFore, r)) {
            // Both readings of a turning point carry the correction, so each one lowers the
            // heights after it by 2v.
            const long double Ht = HI - (number(g, dFore, kFore, r, h, select) / 1000 + v);
            HI = number(g, dBack, kBack, r, h, select) / 1000 - v + Ht;
        } else if (name && has(g, dSide, r)) {
            // A side shot takes no correction of its own; it inherits those already in HI.
            const long double height = HI - number(g, dSide, QStringLiteral("Số đọc mia tỏa"), r, h, select) / 1000;
            g.setCell(dHeight, r, fixed(height, 3));
            if (mark)
                g.setCellColor(dHeight, r, kLevelRose);
        }
    }
}

long double closeLoop(GridModel& g, int S, QString* name, int E, bool mark, bool select, const LevellingHooks& h)
{
    long double sumBack = 0, sumFore = 0;
    int i = 0, j = 0;
    for (int r = S; r <= E; ++r) {
        if (has(g, dBack, r)) {
            sumBack += number(g, dBack, kBack, r, h, select);
            ++i;
        }
        if (has(g, dFore, r)) {
            sumFore += number(g, dFore, kFore, r, h, select);
            ++j;
        }
    }
    const QString A = text(g, dName, S), B = text(g, dName, E);
    countsMessage(h, QStringLiteral("Trong vòng khép mốc: <"), A, B, i, j);
    const long double Hs = number(g, dHeight, QStringLiteral("Cao độ mốc đầu"), S, h, select);
    const long double He = number(g, dHeight, QStringLiteral("Cao độ mốc cuối"), E, h, select);
    if (name)
        *name = A + QStringLiteral(" - ") + B;
    // Start height plus backs minus fores, less the given end height. Backs 1500 and 1400, fores
    // 1200 and 1680, from 10.000 to 10.016 give 2.900 + 10.000 - 2.880 - 10.016 = 0.004.
    const long double f = sumBack / 1000 + Hs - sumFore / 1000 - He;
    // The misclosure is shared evenly, counting one fore to each back: 0.004 over 2 backs gives v
    // = 0.001, and four readings corrected by it bring the loop to 10.016. A loop without back
    // readings gets v = 0 instead of a division by zero.
    const long double v = i > 0 ? f / i / 2 : 0;
    walkLoop(g, S, E, v, mark, select, h);
    return f;
}

void saveClosures(const GridModel& g, int col, const QString& fileName)
{
    aStringList lines;
    // Row 0 holds the headings, so the data rows start at 1 here and in the other loops.
    for (int r = 1; r < g.rowCount(); ++r)
        if (has(g, col, r))
            lines.Add(text(g, col, r));
    try {
        lines.SaveToFile(fileName, platform::TextEncoding::Utf16LE);
    } catch (const platform::Failure&) {
        // The failure is raised again with a message that names the file, for the user to read.
        throw platform::Failure(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu từ tệp tin: \"%1\"")
                                    .arg(fileName));
    }
}

QStringList sectionNames(const QString& section)
{
    // ChenhcaoT joins the two names with a tab, so names with blanks in them come apart correctly.
    // A section without a tab is read by its first two columns.
    if (section.contains(QLatin1Char('\t')))
        return section.split(QLatin1Char('\t'));
    return {GetStrColumn(section, 1), GetStrColumn(section, 2)};
}

QStringList routeNames(const QString& route)
{
    // Empty parts are dropped, so doubled blanks between names do not add nameless points to the
    // route.
    return route.trimmed().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString resultName(const QString& fileNameDC, const char* ext)
{
    return StripFileExt(fileNameDC) + QLatin1String(ext);
}

} // namespace

QString LevellingFixed(long double v, int decimals)
{
    // For example, -0.0004 to 3 places prints as "-0.000"; without its sign and zeros only the
    // point is left, so the sign goes. -0.0006 prints as "-0.001" and keeps it.
    QString s = QString::number(double(v), 'f', decimals);
    // No "-0.000" for a value that rounds to zero.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).remove(QLatin1Char('0')) == QLatin1String("."))
        s.remove(0, 1);
    return s;
}

void ShowDCCT(GridModel& g)
{
    g.setColumnCount(7);
    // Keeps the rows already there and makes sure of one data row below the headings.
    g.setRowCount(std::max(2, g.rowCount()));
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("Số đọc sau"),
                      QStringLiteral("Số đọc tỏa"), QStringLiteral("Số đọc trước"), QStringLiteral("Độ cao(m)"),
                      QStringLiteral("Sai số khép")});
}

void ShowDCTQ(GridModel& g)
{
    g.setColumnCount(8);
    g.setRowCount(std::max(2, g.rowCount()));
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("Số đọc sau"),
                      QStringLiteral("Số đọc trước"), QStringLiteral("Độ cao gốc"), QStringLiteral("Tên đoạn"),
                      QStringLiteral("Chênh cao"), QStringLiteral("Sai số khép")});
}

long double GetDoubleG(GridModel& g, int col, const QString& label, int row, const LevellingHooks& h)
{
    return number(g, col, label, row, h, true);
}

long double sskhepT(GridModel& g, int S, QString* name, int E, const LevellingHooks& h)
{
    return closeLoop(g, S, name, E, true, true, h);
}

void Tinhcaodo(GridModel& g, int S, const LevellingHooks& h)
{
    // The value is not used; the read is there to stop on a bad start height under the label of a
    // first benchmark.
    GetDoubleG(g, dHeight, QStringLiteral("Cao độ mốc đầu"), S, h);
    // Without a closing benchmark there is no misclosure to spread, so the readings are taken
    // uncorrected, down to the last row.
    walkLoop(g, S, g.rowCount() - 1, 0, true, true, h);
}

void TinhDCCT(GridModel& g, const QString& fileNameDC, const LevellingHooks& h)
{
    // Old notes must go first: every filled note is saved as a closure at the end, so one from an
    // earlier run would be written again.
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(dNote, r, QString());
    // Start row of the loop now open; 0 while none is.
    int S = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        const bool name = has(g, dName, r), back = has(g, dBack, r), side = has(g, dSide, r),
                   fore = has(g, dFore, r);
        // A benchmark that closes one loop and starts the next: the start row
        // takes the height of the closing row above it.
        if (r > 1 && name && key(g, dName, r) == key(g, dName, r - 1) && back && has(g, dFore, r - 1) &&
            has(g, dHeight, r - 1) && !has(g, dHeight, r))
            g.setCell(dHeight, r, g.cell(dHeight, r - 1));
        // Read after the copy above, so that a start row which has just taken its height passes
        // the checks below.
        const bool height = has(g, dHeight, r);
        if (name && back)
            S = r;
        if (name && back && side)
            stopAt(g, r, QStringLiteral("Lỗi dòng này: nhập không đúng: tên điểm, số dọc sau, số đọc tỏa"), h);
        // A named point with both readings is refused: a turning point stays unnamed, and a
        // benchmark between two loops takes two rows, one closing and one starting.
        if (name && back && fore)
            stopAt(g, r, QStringLiteral("Lỗi dòng này: nhập không đúng: tên điểm, số dọc sau, số đọc trước"), h);
        if (name && fore && !height)
            stopAt(g, r, kBadRowNoHeight, h);
        // This one only marks the row and goes on; walkLoop gives side-shot heights to named rows
        // alone.
        if (!name && side)
            rowMessage(g, r, QStringLiteral("Xem dòng này: Chưa nhập tên điểm"), h);
        // A start benchmark needs its height, the first row's too.
        if (name && back && !height && (r == 1 || key(g, dName, r) != key(g, dName, r - 1)))
            stopAt(g, r, kBadRowNoHeight, h);
        if (name && fore) {
            if (S == 0)
                stopAt(g, r, QStringLiteral("Lỗi dòng này: mốc cuối không có mốc đầu của vòng khép"), h);
            QString loop;
            // Besides returning the misclosure, this writes the heights of the side shots between
            // the two benchmarks.
            const long double f = sskhepT(g, S, &loop, r, h);
            g.setCell(dNote, r, QStringLiteral("Sai số khép mốc (") + loop + QStringLiteral(") fh = ") + fixed(f, 3));
            S = 0;
        }
    }
    // A loop still open after the last row is worked out from its start benchmark alone.
    if (S > 0)
        Tinhcaodo(g, S, h);
    // A stop above leaves by exception, so neither file is written then, though cells already
    // filled keep their new values.
    GhicaodochitietGrid(g, resultName(fileNameDC, ".cdo"));
    Ghicaodokhep(g, resultName(fileNameDC, ".ktr"));
}

void ChenhcaoT(GridModel& g, int S, int E, const LevellingHooks& h)
{
    // S is 0 when an end row has no start above it; such a row gets neither a section nor a
    // difference.
    if (S <= 0 || E <= 0)
        return;
    long double sumBack = 0, sumFore = 0;
    int i = 0, j = 0;
    for (int r = S; r <= E; ++r) {
        if (has(g, gBack, r)) {
            sumBack += GetDoubleG(g, gBack, kBack, r, h);
            ++i;
        }
        if (has(g, gFore, r)) {
            sumFore += GetDoubleG(g, gFore, kFore, r, h);
            ++j;
        }
    }
    const QString A = text(g, gName, S), B = text(g, gName, E);
    countsMessage(h, QStringLiteral("Trong đoạn đo giữa 2 mốc: <"), A, B, i, j);
    g.setCell(gSection, E, A + QLatin1Char('\t') + B);
    // Backs of 2900 in all and fores of 2880 give "0.0200". The result stands in the end row,
    // where the closures and the network file look for it.
    g.setCell(gDh, E, fixed(sumBack / 1000 - sumFore / 1000, 4));
}

namespace {

long double generalClosure(GridModel& g, int B, int E, const LevellingHooks& h, bool select)
{
    const long double H1 = number(g, gKnown, QStringLiteral("Cao độ mốc đầu"), B, h, select);
    const long double H2 = number(g, gKnown, QStringLiteral("Cao độ mốc cuối"), E, h, select);
    // The two benchmark rows are coloured on each call, while typing as well as in a run.
    for (int r : {B, E}) {
        g.setCellColor(gName, r, kLevelHighlight);
        g.setCellColor(gKnown, r, kLevelSkyBlue);
    }
    long double sum = 0;
    for (int r = B; r <= E; ++r)
        if (has(g, gDh, r))
            sum += number(g, gDh, QStringLiteral("Chênh cao mốc"), r, h, select);
    // From 10.000 with differences 0.5200 and -0.3100 to a known 10.205 the misclosure is 0.005.
    // The differences are the cells' rounded values, not the raw readings.
    return H1 + sum - H2;
}

} // namespace

void sskhep1T(GridModel& g, int B, int E, const LevellingHooks& h)
{
    if (B <= 0 || E <= 0)
        return;
    const long double f = generalClosure(g, B, E, h, true);
    g.setCell(gNote, E, QStringLiteral("Khép mốc (") + text(g, gName, B) + QStringLiteral(" - ") + text(g, gName, E) +
                            QStringLiteral("): fh = ") + fixed(f, 3));
}

void TinhDCTQ(GridModel& g, const QString& fileNameDC, const LevellingHooks& h)
{
    int S = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (has(g, gName, r) && has(g, gBack, r))
            S = r;
        else if (has(g, gName, r) && has(g, gFore, r)) {
            ChenhcaoT(g, S, r, h);
            // The next section needs a start row of its own, a named one with a back reading.
            S = 0;
        }
    }
    // A second pass, because a closure may span several sections and needs all their differences
    // filled in.
    int B = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        // Points without a known height are passed over, so the closure runs on through them to
        // the next known one.
        if (!has(g, gName, r) || !has(g, gKnown, r))
            continue;
        if (has(g, gBack, r))
            B = r;
        else if (has(g, gFore, r)) {
            sskhep1T(g, B, r, h);
            B = 0;
        }
    }
    GhichenhcaoTQ(g, resultName(fileNameDC, ".dc"), h);
    GhicaodokhepTQ(g, resultName(fileNameDC, ".khc"));
}

void GhicaodochitietGrid(const GridModel& g, const QString& fileName)
{
    aStringList lines;
    // Only side shots are listed, name before height, the order in which applyDetailHeights takes
    // its two fields.
    for (int r = 1; r < g.rowCount(); ++r)
        if (has(g, dName, r) && has(g, dSide, r) && has(g, dHeight, r))
            lines.Add(text(g, dName, r) + QLatin1Char('\t') + text(g, dHeight, r));
    try {
        lines.SaveToFile(fileName);
    } catch (const platform::Failure&) {
        throw platform::Failure(QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu từ tệp tin: \"%1\"")
                                    .arg(fileName));
    }
}

void Ghicaodokhep(const GridModel& g, const QString& fileName) { saveClosures(g, dNote, fileName); }

void GhicaodokhepTQ(const GridModel& g, const QString& fileName) { saveClosures(g, gNote, fileName); }

QString Daochuoi(const QString& section)
{
    const QStringList n = sectionNames(section);
    // value() gives an empty text for a name that is missing, where an index would be out of
    // range.
    return n.value(1) + QLatin1Char('\t') + n.value(0);
}

QString Laychuoivongkhep(const QString& route)
{
    const QStringList n = routeNames(route);
    // Only the two names at either end count, so "A B C D E" becomes "A B D E" and routes that
    // differ just in between share a key.
    if (n.size() >= 4)
        return QStringList{n[0], n[1], n[n.size() - 2], n.back()}.join(QLatin1Char(' '));
    // Three names or fewer: the route itself.
    return n.join(QLatin1Char(' '));
}

QString Daochuoivongkhep(const QString& route)
{
    QStringList n = routeNames(route);
    // Reversing comes before shortening: "A B C D E" turns into "E D C B A" and then "E D B A".
    std::reverse(n.begin(), n.end());
    return Laychuoivongkhep(n.join(QLatin1Char(' ')));
}

QStringList LevellingNetworkLines(GridModel& g, const LevellingHooks& h)
{
    // Rows are looked up by name and by section, so a table of 10^4 rows is
    // written in one pass over it rather than one pass per row.
    const int rows = g.rowCount();
    QHash<QString, int> lastKnown; // name -> the last row with that name and a known height
    for (int i = 1; i < rows; ++i)
        if (has(g, gName, i) && has(g, gKnown, i))
            lastKnown[key(g, gName, i)] = i;
    // A benchmark found in several rows is listed once, at its last row and with the height given
    // there.
    QStringList known;
    for (int i = 1; i < rows; ++i)
        if (has(g, gName, i) && has(g, gKnown, i) && lastKnown.value(key(g, gName, i)) == i)
            known << text(g, gName, i) + QLatin1Char('\t') + text(g, gKnown, i);

    QHash<QString, QList<int>> bySection; // section -> its rows in order
    for (int i = 1; i < rows; ++i)
        if (has(g, gSection, i))
            bySection[key(g, gSection, i)].append(i);
    QStringList sections;
    for (int i = 1; i < rows; ++i) {
        if (!has(g, gSection, i))
            continue;
        const QString s = key(g, gSection, i), back = Daochuoi(text(g, gSection, i)).toUpper();
        const QList<int>& forward = bySection[s];
        // A section from a point to itself reads the same both ways; looking it up again would
        // count its rows twice.
        const QList<int> backward = back == s ? QList<int>() : bySection.value(back);
        // Written once, at the first row measuring the section either way.
        if (forward.front() < i || (!backward.isEmpty() && backward.front() < i))
            continue;
        long double sum = 0;
        int count = 0;
        // Both directions in row order, as they stand in the table.
        for (qsizetype a = 0, b = 0; a < forward.size() || b < backward.size(); ++count) {
            const bool ahead = b >= backward.size() || (a < forward.size() && forward[a] < backward[b]);
            const int k = ahead ? forward[a++] : backward[b++];
            const long double v = GetDoubleG(g, gDh, QStringLiteral("Chênh cao"), k, h);
            // A difference measured the other way has the opposite sign: 1.2500 from A to B and
            // -1.2480 from B to A give a mean of 1.2490.
            sum += ahead ? v : -v;
        }
        const QStringList n = sectionNames(text(g, gSection, i));
        // The count is at least 1 here, since row i is itself among the forward rows.
        sections << n.value(0) + QLatin1Char('\t') + n.value(1) + QLatin1Char('\t') + fixed(sum / count, 4) +
                        QStringLiteral("\t0.200");
    }
    // A route starts at a known point with a back reading, gains a name at each section end and is
    // finished at the next known point. A known, then B, then C known gives "A B C".
    QStringList routes;
    QString chain;
    for (int r = 1; r < rows; ++r) {
        if (!has(g, gName, r))
            continue;
        if (has(g, gBack, r) && has(g, gKnown, r))
            chain = text(g, gName, r);
        else if (has(g, gFore, r) && has(g, gSection, r)) {
            chain = (chain + QLatin1Char(' ') + text(g, gName, r)).trimmed();
            if (has(g, gKnown, r)) {
                routes << chain;
                chain.clear();
            }
        }
    }
    // A route is written at its last copy: the same text, or the same key
    // read from the other end, further down.
    QStringList kept;
    QSet<QString> laterSame, laterReversed;
    for (qsizetype i = routes.size() - 1; i >= 0; --i) {
        const QString same = routes[i].trimmed().toUpper();
        // The same direction is compared by the whole text, the opposite one by the short key: "A
        // B C D E" is dropped when "E D X B A" follows further down, as both come to "A B D E".
        if (!laterSame.contains(same) && !laterReversed.contains(Laychuoivongkhep(routes[i])))
            kept.prepend(routes[i]);
        laterSame.insert(same);
        laterReversed.insert(Daochuoivongkhep(routes[i]));
    }
    QStringList out{QStringLiteral("LƯỚI ĐỘ CAO"),
                    QStringLiteral("%1\t%2\t30\t2").arg(known.size()).arg(sections.size())};
    // Each count stands ahead of its list, so the number of routes is taken after the copies are
    // dropped.
    out << known << sections << QString::number(kept.size()) << kept;
    return out;
}

void GhichenhcaoTQ(GridModel& g, const QString& fileName, const LevellingHooks& h)
{
    // The lines are complete before the file is touched, so a bad difference cell stops the run
    // with nothing written.
    aStringList lines(LevellingNetworkLines(g, h));
    lines.SaveToFile(fileName, platform::TextEncoding::Utf16LE);
}

long double sskhepTDong(GridModel& g, int E, QString* name, const LevellingHooks& h)
{
    // The nearest start benchmark at or above E is used. Colours and selection are left out, but
    // closeLoop still writes side-shot heights. With no start the result is 0 and `name` stays as
    // it was.
    for (int S = E; S >= 1; --S)
        if (has(g, dName, S) && has(g, dBack, S) && has(g, dHeight, S))
            return closeLoop(g, S, name, E, false, false, h);
    return 0;
}

long double sskhep1TDong(GridModel& g, int E, QString* name, const LevellingHooks& h)
{
    // Searches upward like sskhepTDong, over the general table's columns and known heights.
    for (int B = E; B >= 1; --B)
        if (has(g, gName, B) && has(g, gBack, B) && has(g, gKnown, B)) {
            if (name)
                *name = QStringLiteral("(") + text(g, gName, B) + QStringLiteral(" - ") + text(g, gName, E) +
                        QStringLiteral(")");
            return generalClosure(g, B, E, h, false);
        }
    return 0;
}

void ChenhcaoDong(GridModel& g, int E, QString* dh, QString* section, const LevellingHooks& h)
{
    long double sumBack = 0, sumFore = 0;
    int start = 0;
    for (int r = E; r >= 1; --r) {
        // The back reading is added before the test for the start row and the fore reading after
        // it: the start row's back belongs to this section, its fore to the one before. Rows need
        // no has() test, as empty cells add 0.
        sumBack += GetDoubleG(g, gBack, kBack, r, h);
        if (r < E && has(g, gName, r)) {
            start = r;
            break;
        }
        sumFore += GetDoubleG(g, gFore, kFore, r, h);
    }
    if (start == 0) {
        if (dh)
            dh->clear();
        return;
    }
    // Written with up to 15 significant digits, unlike the fixed 4 places ChenhcaoT puts in the
    // table.
    if (dh)
        *dh = QString::number(double((sumBack - sumFore) / 1000), 'g', 15);
    if (section)
        *section = text(g, gName, start) + QLatin1Char('\t') + text(g, gName, E);
}

namespace {

// ApplyDetailHeights over the lines walk(line) hands over: one pass over
// them, each line's first two fields looked up among the stakes' names, so
// neither a long file nor many stakes costs a pass for each stake.
template <typename Walk>
int applyDetailHeights(ProfileDocument& d, Walk walk)
{
    struct Height {
        bool found = false;
        QString text;
    };
    QHash<QString, Height> wanted; // a stake's name, upper-cased -> its first line's height
    for (size_t i = 1; i < d.ListTDTN.size(); ++i) {
        const QString name = d.ListTDTN[i].Ten.trimmed().toUpper();
        // Stakes with the same name share one entry, so one line gives its height to all of them.
        if (!name.isEmpty())
            wanted.insert(name, Height());
    }
    if (wanted.isEmpty())
        return 0;
    // Names still without a line. At 0 the visitor returns false, which lets the walk end before
    // the last line.
    qsizetype open = wanted.size();
    walk([&](QStringView l) {
        QStringView first, second;
        int fields = 0;
        ForEachSplitField(l, [&](int k, QStringView f) {
            if (k == 0)
                first = f;
            else if (k == 1)
                second = f;
            fields = k + 1;
        });
        // A line without a second field has no height to give; true asks for the next line.
        if (fields < 2)
            return true;
        const auto it = wanted.find(first.trimmed().toString().toUpper());
        // The first line with a name wins; later ones are ignored.
        if (it != wanted.end() && !it->found) {
            it->found = true;
            // Copied out of the view, because the entry is used after the walk is over.
            it->text = second.trimmed().toString();
            --open;
        }
        return open > 0;
    });
    int taken = 0;
    for (size_t i = 1; i < d.ListTDTN.size(); ++i) {
        TTDTN& s = d.ListTDTN[i];
        const QString name = s.Ten.trimmed().toUpper();
        if (name.isEmpty())
            continue;
        // The key is there already, as the first loop put in every non-empty name in the same
        // form.
        const Height& found = wanted[name];
        if (!found.found)
            continue;
        const QString& h = found.text;
        // The grid may have fewer rows than there are stakes, so it grows to take this one.
        if (int(i) >= d.GridTracdoc.rowCount())
            d.GridTracdoc.setRowCount(int(i) + 1);
        d.GridTracdoc.setCell(kColH, int(i), h);
        // The new height replaces the old height and its shift together; a shift left in the cell
        // or the record could later be added to it.
        d.GridTracdoc.setCell(kColdH, int(i), QString());
        s.Hi = NumberOf(h);
        s.setdHH(0);
        // Counts stakes, not lines: two stakes with one name make 2.
        ++taken;
    }
    return taken;
}

} // namespace

int ApplyDetailHeights(ProfileDocument& d, const QStringList& lines)
{
    return applyDetailHeights(d, [&](const auto& line) {
        for (const QString& l : lines)
            if (!line(l))
                return;
    });
}

bool OpenFiledocaoCTtoTD(ProfileDocument& d, const QString& fileName)
{
    // The file's text, walked line by line: no string a line.
    QString text;
    // False means only that the text was not loaded; a file in which no stake is found still gives
    // true.
    if (!LoadListText(fileName, &text))
        return false;
    SetLogFileName(fileName);
    if (d.ListTDTN.size() <= 1)
        return true;
    // The visitor's answer is passed on to the line walk, so it can stop early here too. The views
    // point into `text`, which has to live until the walk ends.
    applyDetailHeights(d, [&](const auto& line) { platform::forEachLine(text, [&](int, QStringView l) { return line(l); }); });
    return true;
}

} // namespace profile
