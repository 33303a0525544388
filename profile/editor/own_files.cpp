// The current formats: ".dcfx" (heights) and ".dcx1" to ".dcx6" (measured).
#include "profile/editor/file_lines.h"
#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace profile {

using namespace detail;
using platform::GridModel;

namespace {

// A cell's text as a grid can hold it (the grid keeps a row's cells apart
// by the unit separator).
QString gridText(const QString& text)
{
    return text.contains(QChar(0x1F)) ? QString(text).replace(QChar(0x1F), QLatin1Char(' ')) : text;
}

// The decimal text of n, in `digits`.
QStringView numberText(char16_t (&digits)[24], int n)
{
    int k = 24;
    unsigned v = unsigned(std::max(0, n));
    do {
        digits[--k] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    return QStringView(digits + k, 24 - k);
}

const QString kKindLine = QStringLiteral("KIEUKC");

void cutRows(ProfileDocument& d)
{
    if (d.GridTracdoc.rowCount() > d.stakeCount())
        d.GridTracdoc.setRowCount(d.stakeCount());
}

QString withoutExtension(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= 0)
        return path;
    return path.left(path.size() - (name.size() - dot));
}

// The ends of a read: stake records from the grid, the distance kind, the
// first stake shown, the curves of the companion.
void finishRead(ProfileDocument& d, const QString& fileName, bool hadCurves, bool dcx, ReadFaults* faults)
{
    d.GridTracdoc.setRowCount(std::max(2, d.stakeCount()));
    AddNewStakes(d, d.GridTracdoc.rowCount() - d.stakeCount());
    const StakeHeadings headings = HeadingsOf(d.GridTracdoc);
    for (int r = 1; r < d.GridTracdoc.rowCount(); ++r)
        GetRowValues(d, r, headings);
    LoadGrid(d);
    readCompanionCurves(d, fileName, hadCurves, dcx, dcx, faults);
    d.Modified = false;
}

// A height row of a section as the grid keeps it: one cell per grid column.
CellRow heightRow(const GridModel& g, const QString& number, const QString& dist, const QString& h, const QString& desc)
{
    CellRow row(g.columnCount());
    const QString cells[] = {number, dist, h, desc};
    for (int c = 0; c < 4 && c < row.size(); ++c)
        row[c] = gridText(cells[c]);
    return row;
}

void angleFault(ProfileDocument& d, int q, int line0, ReadFaults* faults)
{
    QString fault;
    GetGocc(d.GridTracdoc.cell(kColGoc, q), &fault);
    if (!fault.isEmpty() && faults)
        faults->add(QStringLiteral("* Cọc %1, dòng thứ: %2, %3").arg(d.GridTracdoc.cell(kColTen, q).trimmed()).arg(line0 + 1).arg(fault),
                    line0);
}

} // namespace

// ---- ".dcfx"

void SaveFileTDTN(ProfileDocument& d, const QString& fileName)
{
    cutRows(d);
    WrittenLines lines;
    for (int i = 1; i < d.GridTracdoc.rowCount(); ++i) {
        const TTDTN& s = d.ListTDTN[size_t(i)];
        if (s.Ten.isEmpty())
            continue;
        addPoleLine(d, i, lines);
        if (!s.CheckTN)
            continue;
        for (bool left : {true, false}) {
            const StoredRows& rows = left ? s.LIT : s.LIP;
            for (qsizetype r = 1; r < rows.size(); ++r) {
                const CellRow row = rows[r];
                const QString dist = CellOf(row, 1), h = CellOf(row, 2), desc = CellOf(row, 3);
                if (dist.trimmed().isEmpty() || h.trimmed().isEmpty())
                    continue;
                QStringList f{left ? QStringLiteral("L") : QStringLiteral("R"), dist, h};
                if (!desc.trimmed().isEmpty())
                    f.append(desc);
                lines.Add(f.join(QLatin1Char('\t')));
            }
        }
    }
    writeCurves(d, lines);
    lines.Add(kKindLine + QLatin1Char('\t') + QString::number(d.settings.sComboBox2 == 1 ? 1 : 0));
    lines.save(d, fileName);
}

bool LoadFileTDTN(ProfileDocument& d, const QString& fileName, ReadFaults* faults)
{
    // The file is read twice in blocks, never held: a first pass counts its
    // lines, and the second reads them.
    BlockLines lines;
    if (!lines.open(d, fileName))
        return false;
    d.IdSave = 0;
    // Rows past the stakes are cut when the read ends (finishRead), so the
    // grid needs no row per line: one per stake line at most, every line
    // naming POLE counted, and the document's own stakes.
    // Each stake's lines of a side are counted too (about: by the first
    // letter), so its stored rows are made at their size.
    int poles = 0;
    // Per stake: the left and right lines, then their characters.
    std::vector<std::array<qsizetype, 4>> sidePoints(1);
    lines.forEach([&](int, QString& line) {
        if (line.contains(QLatin1String("POLE"), Qt::CaseInsensitive)) {
            ++poles;
            sidePoints.push_back({0, 0, 0, 0});
            return;
        }
        qsizetype k = 0;
        while (k < line.size() && line[k].isSpace())
            ++k;
        const QChar c = k < line.size() ? line[k].toUpper() : QChar();
        if (c == QLatin1Char('L') || c == QLatin1Char('R')) {
            const int side = c == QLatin1Char('L') ? 0 : 1;
            ++sidePoints.back()[size_t(side)];
            sidePoints.back()[size_t(side) + 2] += line.size();
        }
    });
    // The section grids are the read's work area, grown a row at a time to
    // the longest side of a stake: room for that many rows from the start.
    {
        qsizetype longest[2] = {0, 0};
        for (const auto& counted : sidePoints)
            for (int side = 0; side < 2; ++side)
                longest[side] = std::max(longest[side], counted[size_t(side)]);
        d.TNTGrid.reserveRows(int(std::min<qsizetype>(longest[0] + 1, std::numeric_limits<int>::max())));
        d.TNPGrid.reserveRows(int(std::min<qsizetype>(longest[1] + 1, std::numeric_limits<int>::max())));
    }
    // An empty file (or one of no stake line) is no document to open.
    if (poles == 0)
        throw platform::Failure(QStringLiteral("Tệp tin \"%1\" không có cọc nào (dòng POLE): không có gì để mở.")
                                    .arg(QFileInfo(fileName).fileName()));
    d.GridTracdoc.setRowCount(std::min(lines.count() + 1, std::max({2, d.stakeCount(), poles + 1})));
    ShowTD(d);
    ShowYTC(d);
    d.GridBYTC.clear();
    ShowYTC(d);
    int q = 0, t = 0, o = 0, m = 0, n = 0, l = 0;
    double previous = 0;
    bool hadCurves = false;
    int kind = -1;
    // The section grids are the read's work area: their rows are made here
    // and stored, and when the read ends the grids show the last stake's,
    // as if each stake had been put there in turn.
    SectionRows block;
    ClearedRows cleared;
    d.ListTDTN.reserve(size_t(poles) + 1);
    lines.forEach([&](int i, QString& line) {
        QStringList f = OwnFieldsUpTo(line, kReadFields);
        const bool tabbed = line.contains(QLatin1Char('\t'));
        line = QString(); // read: its fields hold what is kept
        if (f.size() < 2)
            return;
        const QString k = f[0].trimmed().toUpper();
        if (k == QLatin1String("POLE")) {
            ++q;
            putPoleFields(d, q, std::move(f));
            bool ok = false;
            const double lt = NumberOf(d.GridTracdoc.cell(kColLt, q), &ok);
            if (q == 1)
                d.LTmin = d.LTmax = lt;
            else if (ok) {
                d.LTmin = std::min(d.LTmin, lt);
                d.LTmax = std::max(d.LTmax, lt);
            }
            startStake(d, q, &cleared);
            angleFault(d, q, i, faults);
            t = o = n = 0;
            block.restart();
            for (GridModel* g : {&d.TNTGrid, &d.TNPGrid})
                if (g->columnCount() < 4)
                    g->setColumnCount(4);
        } else if (k == QLatin1String("L") || k == QLatin1String("R")) {
            // The coordinate page writes its entries with two tabs after the
            // letter; the distance, height and description follow the empty
            // field. An entry with no distance is never written, so an empty
            // second field always means that layout.
            if (f.size() > 2 && f[1].trimmed().isEmpty() && tabbed)
                f.removeAt(1);
            const bool left = k == QLatin1String("L");
            const int j = left ? ++t : ++o;
            if (q > 0 && (left ? t == 1 : !d.ListTDTN[size_t(q)].CheckTN))
                MarkCrossSection(d, q);
            if (left && t == 1) {
                ++m;
                previous = 0;
            }
            if (!left && o == 1 && t > 0 && t == n + 1)
                ++l;
            GridModel& g = left ? d.TNTGrid : d.TNPGrid;
            ensureRow(g, j);
            const QString desc = f.size() > 3 ? f.mid(3).join(QLatin1Char('\t')) : QString();
            if (left) {
                const double dist = NumberOf(f.value(1));
                if (t > 1 && dist >= previous)
                    ++n;
                previous = dist;
            }
            if (q > 0) {
                // Stored where the row's cells are kept for good; the grid
                // shows them when the read ends.
                TTDTN& s = d.ListTDTN[size_t(q)];
                StoredRows& rows = left ? s.LIT : s.LIP;
                // (a file grown since the first pass has stakes not counted)
                static constexpr std::array<qsizetype, 4> uncounted{};
                const auto& counted = size_t(q) < sidePoints.size() ? sidePoints[size_t(q)] : uncounted;
                if (j == 1)
                    rows.reserve(counted[left ? 0 : 1] + 1, counted[left ? 2 : 3] + 3 * counted[left ? 0 : 1]);
                char16_t digits[24];
                rows.set(j, {numberText(digits, j), gridText(f.value(1)), gridText(f.value(2)), gridText(desc)},
                         g.columnCount());
                block.putStored(left, j);
            } else {
                block.put(left, j, heightRow(g, block.rowNumber(j), f.value(1), f.value(2), desc));
            }
        } else if (k == QLatin1String("T") || k == QLatin1String("P")) {
            if (!hadCurves)
                d.ListAddC.emplace();
            hadCurves = true;
            readCurveLine(d, f, i, false, false, faults);
        } else if (k == kKindLine) {
            kind = NumberOf(f[1]) == 1 ? 1 : 0;
        }
    }, true);
    const TTDTN* last = q > 0 ? &d.ListTDTN[size_t(q)] : nullptr;
    block.finish(d, d.TNTGrid, d.TNPGrid, ShowTNDC, last ? &last->LIT : nullptr, last ? &last->LIP : nullptr);
    // The line of the distance kind decides; files without it get the guess.
    if (kind >= 0)
        d.settings.sComboBox2 = kind;
    else
        d.settings.sComboBox2 = (l > 0 && m > 0 && l >= m - 1) ? 1 : 0;
    ShowTNDC(d, d.TNTGrid);
    ShowTNDC(d, d.TNPGrid);
    finishRead(d, fileName, hadCurves, false, faults);
    return true;
}

// ---- ".dcx1" to ".dcx6"

namespace {

// The grid columns of a measured layout number: height value, vertical angle
// or target height (the third field), instrument height, code, description.
struct MeasuredColumns {
    int third = -1;     // "Góc đứng" (3) or "Cao gương" (6)
    int instrument = -1;
    int code = 4;
    int desc = 3;
};

MeasuredColumns columnsOf(int Ik)
{
    switch (Ik) {
    case 4: return {-1, 3, 5, 4};
    case 3: return {3, 4, 6, 5};
    case 6: return {3, 4, 6, 5};
    default: return {-1, -1, 4, 3};
    }
}

int columnCountOf(int Ik)
{
    return (Ik == 3 || Ik == 6) ? 7 : Ik == 4 ? 6 : 5;
}

bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    const int v = ParseColumnInt(text.trimmed(), &ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace

void SaveFileDCXX(ProfileDocument& d, const QString& fileName, int Ik)
{
    Ik = std::clamp(Ik, 1, 6);
    cutRows(d);
    const MeasuredColumns mc = columnsOf(Ik);
    WrittenLines lines;
    for (int q = 1; q < d.GridTracdoc.rowCount(); ++q) {
        const TTDTN& s = d.ListTDTN[size_t(q)];
        if (s.Ten.isEmpty())
            continue;
        addPoleLine(d, q, lines);
        if (!s.CheckTN)
            continue;
        QString lastInstrument;
        for (bool left : {true, false}) {
            const StoredRows& rows = left ? s.LITC : s.LIPC;
            for (qsizetype r = 1; r < rows.size(); ++r) {
                const CellRow& row = rows[r];
                const QString dist = CellOf(row, 1), h = CellOf(row, 2);
                if (dist.trimmed().isEmpty() || h.trimmed().isEmpty())
                    continue;
                QStringList f{left ? QStringLiteral("L") : QStringLiteral("R"), dist, h};
                if (mc.third >= 0) {
                    const QString v = CellOf(row, mc.third);
                    f.append(v.trimmed().isEmpty() ? (Ik == 3 ? QStringLiteral("90") : QStringLiteral("0")) : v);
                }
                if (mc.instrument >= 0) {
                    const QString i = CellOf(row, mc.instrument);
                    if (!i.trimmed().isEmpty())
                        lastInstrument = i;
                    f.append(lastInstrument);
                }
                const QString code = CellOf(row, mc.code);
                f.append(code.trimmed().isEmpty() ? QStringLiteral("0") : code);
                const QString desc = CellOf(row, mc.desc);
                if (!desc.trimmed().isEmpty())
                    f.append(desc);
                lines.Add(f.join(QLatin1Char('\t')));
            }
        }
    }
    LoadGrid(d);
    writeCurves(d, lines);
    const QString target = withoutExtension(fileName) + QStringLiteral(".dcx%1").arg(Ik);
    try {
        lines.save(d, target);
    } catch (const platform::Failure&) {
        throw platform::Failure(QStringLiteral("Có lỗi trong khi ghi tệp tin: \"%1\"").arg(target));
    }
}

bool LoadFileDCXX(ProfileDocument& d, const QString& fileName, int Ik, ReadFaults* faults)
{
    Ik = std::clamp(Ik, 1, 6);
    // The file is read twice in blocks, never held: a first pass counts its
    // lines and stakes, and the second reads them.
    BlockLines lines;
    int poles = 0;
    try {
        if (!QFileInfo(fileName).isFile())
            return false;
        d.IdSave = 0;
        d.settings.sComboBox1 = Ik - 1;
        d.settings.RadioGSLTN = 1;
        d.TNTCGrid.setColumnCount(columnCountOf(Ik));
        d.TNPCGrid.setColumnCount(columnCountOf(Ik));
        ShowTNCC(d, d.TNTCGrid);
        ShowTNCC(d, d.TNPCGrid);
        if (!lines.open(d, fileName))
            return false;
        lines.forEach([&](int, QString& line) {
            if (line.contains(QLatin1String("POLE"), Qt::CaseInsensitive))
                ++poles;
        });
    } catch (const platform::Abort&) {
        throw;
    } catch (const std::exception&) {
        throw platform::Failure(QStringLiteral("Có lỗi trong khi mở tệp tin: \"%1\"").arg(fileName));
    }
    const MeasuredColumns mc = columnsOf(Ik);
    // Rows past the stakes are cut when the read ends (finishRead): one row
    // per line naming POLE at most, and the document's own stakes.
    d.GridTracdoc.setRowCount(std::min(lines.count() + 1, std::max({2, d.stakeCount(), poles + 1})));
    ShowTD(d);
    d.GridBYTC.clear();
    ShowYTC(d);
    int p = 0, jl = 0, jr = 0;
    bool hadCurves = false, firstOfStake = true;
    QString previousInstrument;
    ClearedRows cleared;
    d.ListTDTN.reserve(size_t(std::max(d.stakeCount(), poles + 1)));
    lines.forEach([&](int i, QString& line) {
        QStringList f = OwnFieldsUpTo(line, kReadFields);
        line = QString(); // read: its fields hold what is kept
        if (f.size() < 2)
            return;
        const QString k = f[0].trimmed().toUpper();
        if (k == QLatin1String("POLE")) {
            ++p;
            putPoleFields(d, p, std::move(f));
            bool ok = false;
            const double lt = NumberOf(d.GridTracdoc.cell(kColLt, p), &ok);
            if (p == 1)
                d.LTmin = d.LTmax = lt;
            else if (ok) {
                d.LTmin = std::min(d.LTmin, lt);
                d.LTmax = std::max(d.LTmax, lt);
            }
            startStake(d, p, &cleared);
            angleFault(d, p, i, faults);
            jl = jr = 0;
            firstOfStake = true;
            d.TNTCGrid.clear();
            d.TNPCGrid.clear();
            ShowTNCC(d, d.TNTCGrid);
            ShowTNCC(d, d.TNPCGrid);
        } else if (k == QLatin1String("L") || k == QLatin1String("R")) {
            const bool left = k == QLatin1String("L");
            const int j = left ? ++jl : ++jr;
            GridModel& g = left ? d.TNTCGrid : d.TNPCGrid;
            ensureRow(g, j);
            if (p > 0 && left && j == 1)
                MarkCrossSection(d, p);
            if (p > 0 && !left && j == 1 && !d.ListTDTN[size_t(p)].CheckTN)
                MarkCrossSection(d, p);
            g.setCell(0, j, QString::number(j));
            g.setCell(1, j, f.value(1));
            g.setCell(2, j, f.value(2));
            int next = 3;
            if (mc.third >= 0) {
                const QString v = f.value(3);
                bool ok = false;
                const double x = NumberOf(v, &ok);
                const bool unset = ok && (Ik == 3 ? (x == 0 || x == 90 || x == 9000 || x == 900000) : x == 0);
                g.setCell(mc.third, j, unset ? QString() : v);
                next = 4;
            }
            if (mc.instrument >= 0) {
                const QString ih = f.value(next);
                // The first row of a stake always shows its instrument height,
                // so the carry of the computation starts from it.
                const bool show = firstOfStake || ih != previousInstrument;
                g.setCell(mc.instrument, j, show ? ih : QString());
                previousInstrument = ih;
                ++next;
            }
            int code = 0;
            if (wholeNumber(f.value(next), &code)) {
                g.setCell(mc.code, j, (code == 1 || code == 2) ? QString::number(code) : QString());
                ++next;
            }
            g.setCell(mc.desc, j, f.size() > next ? f.mid(next).join(QLatin1Char('\t')) : QString());
            firstOfStake = false;
            if (p >= 1) {
                TTDTN& s = d.ListTDTN[size_t(p)];
                StoreRow(left ? s.LITC : s.LIPC, j, RowOf(g, j));
            }
        } else if (k == QLatin1String("T") || k == QLatin1String("P")) {
            if (!hadCurves)
                d.ListAddC.emplace();
            hadCurves = true;
            readCurveLine(d, f, i, true, true, faults);
        }
    }, true);
    finishRead(d, fileName, hadCurves, true, faults);
    return true;
}

int LayoutOfExtension(const QString& extension)
{
    const QString e = extension.toUpper();
    if (e.size() < 2)
        return 0;
    const QChar last = e.back();
    if (!last.isDigit())
        return 0;
    const int n = last.digitValue();
    if (n < 1 || n > 6)
        return 0;
    if (e == QStringLiteral(".DC%1").arg(n) || e == QStringLiteral(".DCX%1").arg(n))
        return n;
    return 0;
}

} // namespace profile
