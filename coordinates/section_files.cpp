#include "coordinates/section_files.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "coordinates/file_table.h"
#include "coordinates/project_files.h"
#include "coordinates/held_lines.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace coordinates {

namespace {

// One line split into fields. The program's own tagged files split a line
// that holds a TAB on TABs (so an empty cell keeps its place, trailing empty
// fields dropped); any other line by the column rule. Made for a line as it
// is read, not kept: `text` is a view of the file's text.
// The fields are kept as the bounds of their text (eight bytes a field: a
// long line of short words costs about its own size again, not a string a
// word). A TAB-separated line keeps the bounds of its first kKept cells
// only: no reader asks for a later cell on its own, and the tail of a line
// of many cells is walked again where it is joined.
struct Fields {
    using Span = ColumnLayout::Span;
    static constexpr int kKept = 24;
    QStringView text;
    std::vector<Span> spans; // the column rule's starts, or the first TAB-separated cells
    int n = 0;               // the fields before a drop
    int dropped = -1;        // the field dropped, -1 for none
    int trimEnd = 0;         // where a column-rule tail ends
    bool tabbed = false;

    Fields(QStringView line, bool ownFormat) : text(line)
    {
        tabbed = ownFormat && line.contains(QLatin1Char('\t'));
        if (tabbed) {
            int begin = 0, cells = 0;
            for (QStringView cell : line.tokenize(QLatin1Char('\t'))) {
                ++cells;
                if (!cell.trimmed().isEmpty())
                    n = cells; // trailing blank cells are no fields
                if (cells <= kKept)
                    spans.push_back(Span{begin, begin + int(cell.size())});
                begin += int(cell.size()) + 1;
            }
        } else {
            ColumnLayout layout;
            ComputeColumns(line, ColumnRule::Normal, layout);
            n = std::max(0, layout.count);
            trimEnd = layout.trimEnd;
            spans = std::move(layout.spans);
        }
    }
    int count() const { return dropped < 0 ? n : n - 1; }
    QString at(int k) const { return has(k) ? field(k).toString() : QString(); }
    bool has(int k) const { return k >= 0 && k < count(); }
    QString rest(int k) const
    {
        if (!has(k))
            return QString();
        if (tabbed) {
            qsizetype size = 0;
            forEachField(k, [&](QStringView f) { size += f.size() + 1; });
            QString joined;
            joined.reserve(size);
            forEachField(k, [&](QStringView f) {
                joined += f;
                joined += QLatin1Char(' ');
            });
            joined.chop(1);
            return std::move(joined).trimmed(); // in place: a long tail is not copied again
        }
        // The line's tail from its k-th column as laid out (a dropped field
        // leaves the layout as it was).
        if (size_t(k) >= spans.size())
            return QString();
        const int begin = spans[size_t(k)].begin;
        return text.mid(begin, trimEnd - begin).toString().trimmed();
    }
    // rest(k) put at the end of `out`, and the characters it may take there
    // (its blanks included): a long tail joined once, in the string that
    // keeps it.
    qsizetype restSize(int k) const
    {
        if (!has(k))
            return 0;
        if (tabbed) {
            qsizetype size = 0;
            forEachField(k, [&](QStringView f) { size += f.size() + 1; });
            return size - 1;
        }
        return size_t(k) < spans.size() ? trimEnd - spans[size_t(k)].begin : 0;
    }
    void appendRest(int k, QString& out) const
    {
        if (!has(k))
            return;
        const qsizetype at = out.size();
        if (tabbed) {
            bool first = true;
            forEachField(k, [&](QStringView f) {
                if (!first)
                    out += QLatin1Char(' ');
                out += f;
                first = false;
            });
        } else if (size_t(k) < spans.size()) {
            const int begin = spans[size_t(k)].begin;
            out += text.mid(begin, trimEnd - begin);
        }
        qsizetype end = out.size();
        while (end > at && out.at(end - 1).isSpace())
            --end;
        out.truncate(end);
        qsizetype lead = at;
        while (lead < end && out.at(lead).isSpace())
            ++lead;
        out.remove(at, lead - at);
    }
    QString word() const { return has(0) ? field(0).trimmed().toString().toUpper() : QString(); }
    // Removes field k (the empty field of the double TAB after "L" and "R").
    void drop(int k)
    {
        if (has(k) && dropped < 0)
            dropped = k;
    }
    // Lets the bounds go once the line's cells are made; no field is asked
    // after it.
    void release() { std::vector<Span>().swap(spans); }

private:
    QStringView view(const Span& s) const { return text.mid(s.begin, s.end - s.begin); }
    // The cell of index m counted before the drop.
    QStringView cell(size_t m) const
    {
        if (m < spans.size())
            return view(spans[m]);
        if (!tabbed || spans.size() < size_t(kKept))
            return QStringView();
        size_t at = spans.size();
        for (QStringView c : text.sliced(spans.back().end + 1).tokenize(QLatin1Char('\t')))
            if (at++ == m)
                return c;
        return QStringView();
    }
    QStringView field(int k) const { return cell(size_t(dropped >= 0 && k >= dropped ? k + 1 : k)); }
    // f(field) for the fields from k to the last, in order, each cell of the
    // line's tail met once.
    template <typename F>
    void forEachField(int k, F&& f) const
    {
        const int last = count();
        int c = k;
        for (; c < last && (dropped < 0 || c < dropped ? c : c + 1) < int(spans.size()); ++c)
            f(field(c));
        if (c >= last)
            return;
        // The cells past the kept bounds, walked once.
        size_t m = spans.size();
        const size_t wanted = size_t(dropped >= 0 && c >= dropped ? c + 1 : c);
        for (QStringView cellText : text.sliced(spans.back().end + 1).tokenize(QLatin1Char('\t'))) {
            if (c >= last)
                break;
            if (m++ < wanted)
                continue;
            f(cellText);
            ++c;
        }
    }
};

double numberOf(const QString& t, bool* ok = nullptr)
{
    bool good = false;
    const double v = ParseColumnDouble(t.trimmed(), &good);
    if (ok)
        *ok = good && !t.trimmed().isEmpty();
    return good ? v : 0.0;
}

bool isZero(const QString& t)
{
    bool ok = false;
    const double v = numberOf(t, &ok);
    return ok && v == 0.0;
}

QString upperExt(const QString& file) { return PathExt(file).toUpper(); }

// The lines of `file`, held as coordinates::HeldLines holds them. False when
// it does not exist.
bool readLines(const QString& file, HeldLines* lines, platform::TextEncoding* encoding = nullptr)
{
    if (!QFileInfo(file).isFile())
        return false;
    SetLogFileName(file);
    QString error;
    switch (lines->read(file, encoding, &error)) {
    case HeldLines::Read::Ok: break;
    case HeldLines::Read::Unreadable:
        platform::fail(QStringLiteral("Không đọc được tệp: ") + file + QStringLiteral(" (") + error + QLatin1Char(')'));
    case HeldLines::Read::TooLong: platform::fail(stakeReadFailureText(file));
    }
    return true;
}

// The lines with two fields or more (the rows a stake grid may take) and
// those of them that are "POLE" lines (the stakes).
struct LineCounts {
    int rows = 0, poles = 0, curves = 0;
};
LineCounts countLines(const HeldLines& lines, bool ownFormat)
{
    LineCounts n;
    for (int k = 0; k < lines.size(); ++k) {
        const Fields f(lines[k], ownFormat);
        if (f.count() < 2)
            continue;
        ++n.rows;
        const QString w = f.word();
        n.poles += w == QLatin1String("POLE");
        n.curves += w == QLatin1String("T") || w == QLatin1String("P");
    }
    return n;
}

// Room in the stake list for a record a stake: a list grown by doubling
// would hold up to twice the stakes, and both copies while it moves.
void reserveStakes(int poles)
{
    TStakeList& list = StakeSectionList();
    list.reserve(std::max(list.size(), qsizetype(poles) + 1));
}

// A stake's entry lists, once the reader is done with them, shared with an
// equal earlier stake's (the sides whose entries were stored).
void shareEntries(EntryListPool& pool, TTDOTN& stake, bool left, bool right)
{
    if (left)
        pool.share(stake.LIT);
    if (right)
        pool.share(stake.LIP);
}

void ensureRows(GridModel& g, int rows)
{
    if (g.rowCount() < rows)
        g.setRowCount(rows);
}

// The grid's columns by heading, from one read of the heading row: for each
// heading asked, the first column after "TT" whose heading is it, blanks
// around either side aside; 0 when none. Looking each heading up in the grid
// would cut every heading cell out of its row again for every heading asked.
class Headings {
public:
    explicit Headings(const GridModel& g) : cells_(g.rowCells(0)) {}
    int of(QStringView header) const
    {
        const QStringView wanted = header.trimmed();
        for (int c = 1; c < cells_.size(); ++c)
            if (QStringView(cells_[c]).trimmed() == wanted)
                return c;
        return 0;
    }

private:
    QStringList cells_;
};

// The stake grid's columns by heading, each looked up once per read: the
// layout is set before the lines are read and stays while they are, so the
// heading row is read at the first heading asked.
class StakeColumns {
public:
    explicit StakeColumns(GridModel& g) : g_(g) {}
    GridModel& grid() const { return g_; }
    int of(const QString& header)
    {
        for (const auto& [h, c] : known_)
            if (h == header)
                return c;
        if (!headings_)
            headings_.emplace(g_);
        known_.emplace_back(header, headings_->of(header));
        return known_.back().second;
    }

private:
    GridModel& g_;
    std::optional<Headings> headings_;
    std::vector<std::pair<QString, int>> known_;
};

void setIf(StakeColumns& columns, const QString& header, int row, const Fields& f, int k, const QString& value)
{
    const int c = columns.of(header);
    if (c > 0 && f.has(k))
        columns.grid().setCell(c, row, value);
}

void layoutFor(TStakeGrids& page, bool section, bool twoSide)
{
    if (section)
        SetSectionStakeColumns(page.GridTracdoc);
    if (twoSide)
        SetTwoSideStakeColumns(page.GridTracdoc);
}

// A cell whose number lies outside what its field can hold: the read stops
// and names the line (from 1), the field (from 1) and the text.
class BadCell : public platform::Failure {
public:
    using Failure::Failure;
};

[[noreturn]] void badCell(int line, int field, const QString& what, const QString& text, const QString& range)
{
    throw BadCell(QStringLiteral("Dòng %1 cột %2: %3 \"%4\" nằm ngoài phạm vi %5")
                      .arg(line)
                      .arg(field)
                      .arg(what, text.trimmed(), range));
}

// A whole number of a field (truncated, as the readers take it) within
// [low, high]; an empty or unreadable cell counts as 0.
int wholeField(const Fields& f, int k, int low, int high, int line, const QString& what)
{
    const double v = std::trunc(numberOf(f.at(k)));
    if (!(v >= low && v <= high))
        badCell(line, k + 1, what, f.at(k), QStringLiteral("%1 đến %2").arg(low).arg(high));
    return int(v);
}

// Reads a curve line's fields from `first` (kind, chainage, degrees,
// minutes, seconds, radius, transition, apex); true when one was missing.
// `line` (from 1) names the line when a part of the angle is out of range.
bool curveOf(const Fields& f, int first, int line, CurveInput* c)
{
    c->kind = f.at(first).trimmed().toUpper();
    c->chainage = numberOf(f.at(first + 1));
    c->degrees = wholeField(f, first + 2, 0, 360, line, QStringLiteral("độ của góc đường cong"));
    c->minutes = wholeField(f, first + 3, 0, 59, line, QStringLiteral("phút của góc đường cong"));
    c->seconds = numberOf(f.at(first + 4));
    // 60 itself is left by older writers that did not carry the rounding.
    if (!(c->seconds >= 0 && c->seconds <= 60))
        badCell(line, first + 5, QStringLiteral("giây của góc đường cong"), f.at(first + 4), QStringLiteral("0 đến 60"));
    c->radius = f.at(first + 5).trimmed();
    c->transition = f.at(first + 6).trimmed();
    c->apex = f.at(first + 7).trimmed();
    return !f.has(first + 6);
}

// Runs a reader; on failure the page is put back and the failure named.
template <typename Read>
auto guarded(TStakeGrids& page, const QString& file, Read read)
{
    TStakeSnapshot before(page);
    try {
        return read();
    } catch (const platform::Abort&) {
        before.restore();
        throw;
    } catch (const BadCell& f) {
        before.restore();
        throw platform::Failure(stakeReadFailureText(file) + QLatin1Char('\n') + f.message());
    } catch (const platform::Failure& f) {
        before.restore();
        if (f.message() == compressedOlderProjectText(file))
            throw;
        throw platform::Failure(stakeReadFailureText(file));
    } catch (const std::exception&) {
        before.restore();
        throw platform::Failure(stakeReadFailureText(file));
    }
}

QString partner(const QString& file, const QString& ext)
{
    const QString base = StripPathExt(file);
    for (const QString& e : {ext.toLower(), ext.toUpper()})
        if (QFileInfo(base + e).isFile())
            return base + e;
    return QString();
}

} // namespace

QString stakeReadFailureText(const QString& file)
{
    return QStringLiteral("Có lỗi trong khi mở tệp tin: \"") + file + QLatin1Char('"');
}

QString stakeWriteFailureText(const QString& file)
{
    return QStringLiteral("Có lỗi trong khi ghi tệp tin: \"") + file + QLatin1Char('"');
}

QString missingCurveFieldsText(int lines, const QString& file)
{
    return QStringLiteral("Có %1 dòng đường cong thiếu số liệu trong tệp tin \"%2\"; số liệu thiếu được lấy bằng 0.")
        .arg(lines)
        .arg(file);
}

// ---- ".dcfx" and ".opex"

int LoadFileTDTN(TStakeGrids& page, const QString& file)
{
    return guarded(page, file, [&] {
        HeldLines lines;
        if (!readLines(file, &lines, &page.encoding))
            return 0;
        // The curves are this file's own: a file without curve lines has
        // none, whatever the file read before it held (a failed read puts
        // them back with the page).
        StakeCurveList() = TCurveList();
        const QString E = upperExt(file);
        const bool section = page.kind == ProjectKind::SectionStakes || E == QLatin1String(".DCFX");
        const bool twoSide = page.kind == ProjectKind::TwoSideStakes || E == QLatin1String(".OPEX");
        layoutFor(page, section, twoSide);
        GridModel& g = page.GridTracdoc;
        // Room for the lines that may fill a row, not for the file's every
        // line, and a record for each stake.
        const LineCounts counts = countLines(lines, true);
        g.setRowCount(std::max(2, counts.rows + 1));
        reserveStakes(counts.poles);
        StakeCurveList().reserve(counts.curves);
        StakeColumns columns(g);
        TStakeList& list = StakeSectionList();
        int s = 0, i = 0, j = 0, missing = 0, lineNumber = 0;
        EntryListPool pool;
        const auto stakeDone = [&] {
            if (s >= 1 && s < int(list.size()))
                shareEntries(pool, list[s], i > 0, j > 0);
        };
        for (int k = 0; k < lines.size(); ++k) {
            ++lineNumber;
            Fields f(lines[k], true);
            if (f.count() < 2)
                continue;
            const QString w = f.word();
            if (w == QLatin1String("POLE")) {
                stakeDone();
                ++s;
                ensureRows(g, s + 1);
                g.setCell(0, s, QString::number(s));
                using namespace stakecol;
                setIf(columns, Name, s, f, 1, f.at(1));
                if (f.has(2))
                    g.setCell(2, s, f.at(2));
                setIf(columns, Height, s, f, 3, f.at(3));
                {
                    bool ok = false;
                    const double a = numberOf(f.at(4), &ok);
                    setIf(columns, Angle, s, f, 4, ok && (a == 1800000 || a == 18000 || a == 180) ? QString() : f.at(4));
                }
                setIf(columns, Radius, s, f, 5, isZero(f.at(5)) ? QString() : f.at(5));
                setIf(columns, Transition, s, f, 6, isZero(f.at(6)) ? QString() : f.at(6));
                setIf(columns, Apex, s, f, 7, f.at(7).trimmed() == QLatin1String("NO") ? QString() : f.at(7));
                // The description, the line's tail, is made while the bounds
                // are there and set once they are gone: a long one is not
                // held beside them and its cell at once.
                if (twoSide) {
                    setIf(columns, Left, s, f, 8, f.at(8));
                    setIf(columns, Right, s, f, 9, f.at(9));
                }
                const int tail = twoSide && f.has(10) ? 10 : section && f.has(9) ? 9 : -1;
                const int cDesc = tail >= 0 ? columns.of(Description) : 0;
                if (cDesc > 0 && f.restSize(tail) > HeldLines::kShortLine) {
                    // A long description is joined straight into the row's
                    // text as the grid stores it, and the grid takes that
                    // text whole: the tail is not held as a cell beside the
                    // row made of it.
                    const QStringList cells = g.rowCells(s);
                    const QChar sep(GridModel::kCellSeparator);
                    qsizetype size = f.restSize(tail);
                    for (const QString& c : cells)
                        size += c.size() + 1;
                    QString row;
                    row.reserve(size);
                    for (int c = 0; c < cDesc; ++c) {
                        row += cells.value(c);
                        row += sep;
                    }
                    const qsizetype at = row.size();
                    f.appendRest(tail, row);
                    f.release();
                    // As a cell written on its own is kept: a separator in
                    // it becomes a blank.
                    for (qsizetype k = at; k < row.size(); ++k)
                        if (row.at(k) == sep)
                            row[k] = QLatin1Char(' ');
                    for (int c = cDesc + 1; c < cells.size(); ++c) {
                        row += sep;
                        row += cells.at(c);
                    }
                    g.setStoredRowText(s, std::move(row));
                } else {
                    // The description, the line's tail, is made while the
                    // bounds are there and set once they are gone: a long
                    // one is not held beside them and its cell at once.
                    std::optional<QString> description;
                    if (tail >= 0)
                        description = f.rest(tail);
                    f.release();
                    if (description && cDesc > 0)
                        g.setCell(cDesc, s, *description);
                }
                while (int(list.size()) <= s)
                    page.AddNew();
                page.RefreshStakeFromRow(s);
                i = j = 0;
            } else if (w == QLatin1String("L") || w == QLatin1String("R")) {
                const bool left = w == QLatin1String("L");
                // The writer puts a second TAB after the tag; the fields follow it.
                if (f.tabbed && f.at(1).isEmpty())
                    f.drop(1);
                GridModel& e = left ? page.TNTGrid : page.TNPGrid;
                const int k = left ? ++i : ++j;
                ensureRows(e, k + 1);
                {
                    const QStringList cells{QString::number(k), f.at(1), f.at(2), f.rest(3)};
                    f.release();
                    e.setRowCells(k, cells);
                }
                if (s >= 1)
                    StoreEntryRow(left ? list[size_t(s)].LIT : list[size_t(s)].LIP, e, k);
            } else if (w == QLatin1String("T") || w == QLatin1String("P")) {
                CurveInput c;
                if (curveOf(f, 0, lineNumber, &c))
                    ++missing;
                StakeCurveList().push_back(MakeCurve(c));
            }
        }
        stakeDone();
        g.setRowCount(std::max<int>(2, int(list.size())));
        page.ShowFirstStake();
        return missing;
    });
}

namespace {

// A line of a stake file as the texts it is made of, in order: views of
// the grid's cells and of texts the line's maker holds until it is handed on.
using LinePieces = QVarLengthArray<QStringView, 32>;

// The lines of a stake file, each handed to `emit` as it is made.
template <typename Emit>
void forEachStakeFileLine(TStakeGrids& page, const QString& file, Emit&& emit)
{
    using namespace stakecol;
    const GridModel& g = page.GridTracdoc;
    const QString E = upperExt(file);
    const bool section = page.kind == ProjectKind::SectionStakes || E == QLatin1String(".DCFX");
    const Headings headings(g);
    const int cName = headings.of(Name);
    const struct {
        QString header;
        const char16_t* empty;
    } poleColumns[] = {{Name, nullptr},      {Chainage, nullptr}, {Height, nullptr}, {Angle, u"1800000"},
                       {Radius, u"0"},       {Transition, u"0"},  {Apex, u"NO"}};
    const int cLeft = headings.of(Left), cRight = headings.of(Right), cDesc = headings.of(Description);
    const TStakeList& list = StakeSectionList();
    const auto whole = [&emit](const QString& l) { emit(LinePieces{QStringView(l)}); };
    const auto entryLines = [&whole](const QStringList& entries, const char* tag) {
        for (int k = 1; k < entries.size(); ++k) {
            const QStringList cells = RowTextCells(entries[k]);
            int fields = 0;
            for (const QString& c : cells)
                fields += ColumnCount(c.trimmed());
            if (fields < 2)
                continue;
            const QString dist = cells.value(1), height = cells.value(2), desc = cells.value(3);
            if (dist.trimmed().isEmpty() && height.trimmed().isEmpty() && desc.trimmed().isEmpty())
                continue;
            QString l = QLatin1String(tag) + QStringLiteral("\t\t") + dist + QLatin1Char('\t') + height;
            if (!desc.trimmed().isEmpty())
                l += QLatin1Char('\t') + desc;
            whole(l);
        }
    };
    int poleColumn[std::size(poleColumns)];
    for (size_t k = 0; k < std::size(poleColumns); ++k)
        poleColumn[k] = headings.of(poleColumns[k].header);
    for (int r = 1; r < g.rowCount(); ++r) {
        if (cName <= 0 || g.cell(cName, r).trimmed().isEmpty())
            continue;
        // The line is handed on as the cells it is made of, read in place: a
        // line of a long cell is not made again beside the cell.
        LinePieces l{QStringView(u"POLE")};
        const auto put = [&l](QStringView v, const char16_t* empty) {
            l.append(QStringView(u"\t"));
            l.append(empty && v.trimmed().isEmpty() ? QStringView(empty) : v);
        };
        for (size_t k = 0; k < std::size(poleColumns); ++k)
            if (poleColumn[k] > 0)
                put(g.cellView(poleColumn[k], r), poleColumns[k].empty);
        if (section)
            l.append(QStringView(u"\t0"));
        for (int c : {cLeft, cRight})
            if (c > 0)
                put(g.cellView(c, r), u"0");
        if (cDesc > 0 && !g.cellView(cDesc, r).trimmed().isEmpty())
            put(g.cellView(cDesc, r), nullptr);
        emit(std::as_const(l));
        if (section && r < int(list.size())) {
            entryLines(list[size_t(r)].LIT, "L");
            entryLines(list[size_t(r)].LIP, "R");
        }
    }
    // The curves that stand in no stake row go back as curve lines.
    for (const TAddC& c : StakeCurveList()) {
        const bool right = c.Gocc > std::numbers::pi;
        QString D, M, S;
        RadToDmsTexts(right ? 2 * std::numbers::pi - c.Gocc : c.Gocc, 4, &D, &M, &S);
        whole(QStringList{right ? QStringLiteral("P") : QStringLiteral("T"), platform::formatShortest(c.LT), D, M, S,
                          platform::formatShortest(c.BK), platform::formatShortest(c.LN), c.Di}
                  .join(QLatin1Char('\t')));
    }
}

} // namespace

QStringList StakeFileLines(TStakeGrids& page, const QString& file)
{
    QStringList out;
    forEachStakeFileLine(page, file, [&](const LinePieces& pieces) {
        QString l;
        for (QStringView p : pieces)
            l += p;
        out << std::move(l);
    });
    return out;
}

QByteArray StakeFileBytes(TStakeGrids& page, const QString& file)
{
    using platform::TextEncoding;
    try {
        const TextEncoding preferred = page.encoding;
        if (preferred == TextEncoding::Utf16LE || preferred == TextEncoding::Utf16BE) {
            // The two-byte forms have one mark for the whole text: made
            // whole, as the text is.
            QString text;
            forEachStakeFileLine(page, file, [&](const LinePieces& pieces) {
                for (QStringView p : pieces)
                    text += p;
                text += QStringLiteral("\r\n");
            });
            return platform::encodeForWrite(text, preferred);
        }
        // Each line is encoded as it is made, a part of a piece at a time,
        // and its bytes put after the last's: no text of the whole file, nor
        // of a long line, is held beside its bytes. A line the legacy code
        // page cannot hold makes the whole file UTF-8 with its mark, as the
        // writing rule has it, so the lines are made again. (A part never
        // ends between the two halves of a surrogate pair, and the pieces
        // of a line meet at a tab: each part is encoded as the whole line's
        // encoding encodes it.)
        const auto bytesIn = [&](TextEncoding encoding, QByteArray* out) {
            *out = encoding == TextEncoding::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            bool whole = true;
            const auto append = [&](QStringView t) {
                constexpr qsizetype kPart = 16 * 1024;
                for (qsizetype at = 0; whole && at < t.size();) {
                    qsizetype n = std::min(kPart, t.size() - at);
                    if (at + n < t.size() && t[at + n - 1].isHighSurrogate())
                        ++n;
                    const QStringView part = t.sliced(at, n);
                    bool lossless = true;
                    const QByteArray b = encoding == TextEncoding::Legacy ? platform::encodeLegacy(part, &lossless)
                                                                          : part.toUtf8();
                    if (!lossless)
                        whole = false;
                    else
                        out->append(b);
                    at += n;
                }
            };
            forEachStakeFileLine(page, file, [&](const LinePieces& pieces) {
                if (!whole)
                    return;
                for (QStringView p : pieces)
                    append(p);
                append(u"\r\n");
                if (!whole)
                    *out = QByteArray();
            });
            return whole;
        };
        QByteArray bytes;
        if (!bytesIn(preferred, &bytes))
            bytesIn(TextEncoding::Utf8Bom, &bytes);
        return bytes;
    } catch (const std::exception&) {
        throw platform::Failure(stakeWriteFailureText(file));
    }
}

void SaveFileTDTN(TStakeGrids& page, const QString& file)
{
    if (!platform::writeFileAtomically(file, StakeFileBytes(page, file)))
        throw platform::Failure(stakeWriteFailureText(file));
}

// ---- ".dpf" and ".ope"

int LoadFilePDF(TStakeGrids& page, const QString& file)
{
    return guarded(page, file, [&] {
        HeldLines lines;
        if (!readLines(file, &lines))
            return 0;
        const int total = lines.size();
        // Each line's fields are made as the line is read.
        const auto fieldsAt = [&](int k) { return Fields(lines[k], false); };
        int h = -1, N = 0;
        for (int k = 0; k < total; ++k)
            if (const Fields fk = fieldsAt(k); fk.count() == 1) {
                h = k;
                // A count at or below 0 reads no stake; one beyond any int is a
                // bad cell, never a wrapped number.
                const double n = std::trunc(numberOf(fk.at(0)));
                if (n > double(std::numeric_limits<int>::max()))
                    badCell(k + 1, 1, QStringLiteral("số cọc"), fk.at(0),
                            QStringLiteral("0 đến %1").arg(std::numeric_limits<int>::max()));
                N = n > 0 ? int(n) : 0;
                break;
            }
        const QString E = upperExt(file);
        const bool section = page.kind == ProjectKind::SectionStakes || E == QLatin1String(".DPF");
        const bool twoSide = page.kind == ProjectKind::TwoSideStakes || E == QLatin1String(".OPE");
        layoutFor(page, section, twoSide);
        GridModel& g = page.GridTracdoc;
        int missing = 0;
        if (h >= 0 && N > 0) {
            N = std::min(N, total - h - 1);
            g.setRowCount(N + 1);
            ChainageRange range;
            StakeColumns columns(g);
            using namespace stakecol;
            for (int p = 1; p <= N; ++p) {
                const Fields s = fieldsAt(h + p);
                g.setCell(0, p, QStringLiteral("  ") + QString::number(p));
                setIf(columns, Name, p, s, 0, s.at(0));
                setIf(columns, Chainage, p, s, 1, s.at(1));
                setIf(columns, Height, p, s, 2, s.at(2));
                bool ok = false;
                const double lt = numberOf(s.at(1), &ok);
                if (ok) {
                    range.low = range.any ? std::min(range.low, lt) : lt;
                    range.high = range.any ? std::max(range.high, lt) : lt;
                    range.any = true;
                }
                if (section && s.count() > 4)
                    setIf(columns, Description, p, s, 4, s.rest(4));
                if (twoSide) {
                    setIf(columns, Left, p, s, 3, s.at(3));
                    // Field 4 is the right distance, marked with a star; the
                    // description follows it.
                    if (s.count() > 4) {
                        QString right = s.at(4);
                        const int star = int(right.lastIndexOf(QLatin1Char('*')));
                        if (star >= 0)
                            right.remove(star, 1);
                        setIf(columns, Right, p, s, 4, right.trimmed());
                    }
                    if (s.count() > 5)
                        setIf(columns, Description, p, s, 5, s.rest(5));
                }
            }
            const int m = h + N + 1;
            if (m < total && fieldsAt(m).count() == 1 && numberOf(fieldsAt(m).at(0)) > 0) {
                StakeCurveList() = TCurveList();
                for (int k = m + 1; k < total; ++k) {
                    const Fields fk = fieldsAt(k);
                    if (fk.count() < 6)
                        continue;
                    CurveInput c;
                    if (curveOf(fk, 0, k + 1, &c))
                        ++missing;
                    PlaceCurve(g, c, range);
                }
            }
        }
        page.FollowStakeRows();
        return missing;
    });
}

// ---- ".dcf"

void LoadFileDCF(TStakeGrids& page, const QString& file)
{
    guarded(page, file, [&] {
        HeldLines lines;
        if (!readLines(file, &lines))
            return 0;
        const int N = lines.size();
        // Each line's field count (past 255 it counts as 255: only 0, 1 and
        // more are asked), its fields made again where a line is read.
        std::vector<uint8_t> n(static_cast<size_t>(N));
        for (int k = 0; k < N; ++k)
            n[size_t(k)] = uint8_t(std::min(255, Fields(lines[k], false).count()));
        GridModel& g = page.GridTracdoc;
        const Headings headings(g);
        const int cName = headings.of(stakecol::Name), cLT = headings.of(stakecol::Chainage);
        TStakeList& list = StakeSectionList();
        int s = 0, nextSearch = 1, counterL = 0, counterR = 0;
        bool left = true, matched = false;
        double previous = 0;
        // A block's entries are shared once the next block starts; the
        // right side's counter starts again at its first line, so the left
        // side's stored entries are marked apart.
        EntryListPool pool;
        bool storedLeft = false, storedRight = false;
        const auto stakeDone = [&] {
            if (s >= 1 && s < int(list.size()))
                shareEntries(pool, list[s], storedLeft, storedRight);
            storedLeft = storedRight = false;
        };
        for (int i = 0; i < N; ++i) {
            const bool nameLine = n[size_t(i)] == 1 && (i == 0 || (i + 2 < N && n[size_t(i + 1)] == 1));
            const bool rightStart = !nameLine && i >= 1 && n[size_t(i)] == 1 && i + 1 < N && n[size_t(i + 1)] > 1 &&
                                    n[size_t(i - 1)] > 1;
            if (nameLine) {
                stakeDone();
                s = 0;
                const QString name = Fields(lines[i], false).at(0).trimmed();
                for (int r = std::max(1, nextSearch); cName > 0 && r < g.rowCount(); ++r) {
                    if (g.cell(cName, r).trimmed().compare(name, Qt::CaseInsensitive) != 0)
                        continue;
                    const double lt = cLT > 0 ? numberOf(g.cell(cLT, r)) : 0.0;
                    if (matched && !(lt - previous < 500.0))
                        continue;
                    s = r;
                    ClearDataCells(page.TNTGrid);
                    ClearDataCells(page.TNPGrid);
                    nextSearch = r + 1;
                    previous = lt;
                    matched = true;
                    break;
                }
                left = true;
                counterL = counterR = 0;
            } else if (rightStart) {
                left = false;
                counterL = counterR = 0;
            } else if (n[size_t(i)] >= 2) {
                GridModel& e = left ? page.TNTGrid : page.TNPGrid;
                const int k = left ? ++counterL : ++counterR;
                ensureRows(e, k + 1);
                {
                    Fields p(lines[i], false);
                    const QStringList cells{QString::number(k), p.at(0), p.at(1), p.rest(2)};
                    p.release();
                    e.setRowCells(k, cells);
                }
                if (s >= 1) {
                    while (int(list.size()) <= s)
                        page.AddNew();
                    StoreEntryRow(left ? list[size_t(s)].LIT : list[size_t(s)].LIP, e, k);
                    (left ? storedLeft : storedRight) = true;
                }
            }
        }
        stakeDone();
        return 0;
    });
}

int LoadFileTDTold(TStakeGrids& page, const QString& file)
{
    if (!QFileInfo(file).isFile())
        return 0;
    const QString E = upperExt(file);
    QString dpf, dcf;
    if (E == QLatin1String(".DPF")) {
        dpf = file;
        dcf = partner(file, QStringLiteral(".dcf"));
    } else if (E == QLatin1String(".DCF")) {
        dcf = file;
        dpf = partner(file, QStringLiteral(".dpf"));
    } else {
        return 0;
    }
    TStakeSnapshot before(page);
    try {
        int missing = 0;
        if (!dpf.isEmpty())
            missing = LoadFilePDF(page, dpf);
        if (!dcf.isEmpty())
            LoadFileDCF(page, dcf);
        page.ShowFirstStake();
        return missing;
    } catch (...) {
        before.restore();
        throw;
    }
}

// ---- NOVA ".ntd"

void LoadFileNTD(TStakeGrids& page, const QString& file)
{
    guarded(page, file, [&] {
        HeldLines lines;
        if (!readLines(file, &lines))
            return 0;
        GridModel& g = page.GridTracdoc;
        SetSectionStakeColumns(g);
        QString codeND = QStringLiteral("ND"), codeTD = QStringLiteral("TD"), codeTC = QStringLiteral("TC"),
                codeNC = QStringLiteral("NC");
        if (lines.size() > 1) {
            Fields c(lines[1], false);
            if (c.count() > 4) {
                codeND = c.at(1).toUpper();
                codeTD = c.at(2).toUpper();
                codeTC = c.at(3).toUpper();
                codeNC = c.at(4).toUpper();
            }
        }
        // Room for the lines that may fill a row, not for the file's every
        // line, and a record for each stake.
        const LineCounts counts = countLines(lines, false);
        g.setRowCount(std::max(2, counts.rows + 1));
        reserveStakes(counts.poles);
        TStakeList& list = StakeSectionList();
        using namespace stakecol;
        const Headings headings(g);
        const int cAngle = headings.of(Angle), cRadius = headings.of(Radius), cTransition = headings.of(Transition),
                  cApex = headings.of(Apex);
        // The transition search walks back over the earlier "POLE" lines; its
        // answers are kept as the lines go by, so every line costs the same:
        // `lastMark` is the nearest curve end, transition end or curve start
        // behind, and `starts` the transition starts since the last
        // transition end, by name.
        enum class Mark { None, End, CurveStart };
        Mark lastMark = Mark::None;
        double lastCurveL = 0;
        bool lastCurveHasL = false;
        QHash<QString, double> starts;
        int s = 0, i = 0, j = 0, lineIndex = -1;
        EntryListPool pool;
        const auto stakeDone = [&] {
            if (s >= 1 && s < int(list.size()))
                shareEntries(pool, list[s], i > 0, j > 0);
        };
        double prevL = 0, prevR = 0;
        const double piRounded = platform::roundHalfEven(std::numbers::pi, 10);
        for (int k = 0; k < lines.size(); ++k) {
            ++lineIndex;
            Fields f(lines[k], false);
            if (f.count() < 2)
                continue;
            const QString w = f.word();
            if (w == QLatin1String("POLE")) {
                stakeDone();
                ++s;
                ensureRows(g, s + 1);
                g.setCell(0, s, QString::number(s));
                g.setCell(1, s, f.at(1));
                if (f.has(2))
                    g.setCell(2, s, GetSb(f.at(2), 3));
                if (f.has(3))
                    g.setCell(3, s, GetSb(f.at(3), 3));
                if (f.count() > 6) {
                    double a = numberOf(f.at(6));
                    if (platform::roundHalfEven(a, 10) == piRounded) {
                        g.setCell(cAngle, s, QString());
                    } else {
                        if (a < 0)
                            a += 2 * std::numbers::pi;
                        g.setCell(cAngle, s, RadToPackedDmsText(a));
                        g.setCell(cRadius, s, isZero(f.at(5)) ? QString() : f.at(5));
                        const double L = lastMark == Mark::CurveStart && lastCurveHasL ? lastCurveL : 0.0;
                        if (L != 0)
                            g.setCell(cTransition, s, platform::formatFixed(L, 3));
                        g.setCell(cApex, s, GetTenND(g.cell(1, s)));
                    }
                }
                // This line becomes part of what later lines look back on.
                const QString code = GetTenYTC(f.at(1)).toUpper();
                const double lt = numberOf(f.at(2));
                if (code == codeTC || code == codeNC) {
                    lastMark = Mark::End;
                    if (code == codeNC)
                        starts.clear();
                } else if (code == codeTD && f.count() > 2) {
                    const auto it = starts.constFind(GetTenND(f.at(1)).toUpper());
                    lastMark = Mark::CurveStart;
                    lastCurveHasL = lineIndex > 0 && it != starts.cend();
                    lastCurveL = lastCurveHasL ? lt - it.value() : 0.0;
                } else if (code == codeND && f.count() > 2) {
                    starts.insert(GetTenND(f.at(1)).toUpper(), lt);
                }
                f.release();
                while (int(list.size()) <= s)
                    page.AddNew();
                page.RefreshStakeFromRow(s);
                i = j = 0;
            } else if (w == QLatin1String("TARGETL") || w == QLatin1String("TARGETR")) {
                const bool left = w == QLatin1String("TARGETL");
                GridModel& e = left ? page.TNTGrid : page.TNPGrid;
                const int k = left ? ++i : ++j;
                ensureRows(e, k + 1);
                const double d = numberOf(f.at(1));
                double& prev = left ? prevL : prevR;
                const double dist = left ? (k == 1 ? std::fabs(d) : std::fabs(d) - std::fabs(prev)) : (k == 1 ? d : d - prev);
                {
                    const QStringList cells{QString::number(k), platform::formatFixed(dist, 3), GetSb(f.at(2), 3), f.rest(4)};
                    f.release();
                    e.setRowCells(k, cells);
                }
                if (s >= 1)
                    StoreEntryRow(left ? list[size_t(s)].LIT : list[size_t(s)].LIP, e, k);
                prev = d;
            }
        }
        stakeDone();
        g.setRowCount(std::max<int>(2, int(list.size())));
        page.ShowFirstStake();
        return 0;
    });
}

// ---- Compressed older copies

bool LoadFileNenDPFDCF(TStakeGrids&, const QString& file)
{
    if (!QFileInfo(file).isFile())
        return false;
    QString archive = file;
    if (upperExt(file) == QLatin1String(".DCF")) {
        const QString dpf = partner(file, QStringLiteral(".dpf"));
        if (!dpf.isEmpty())
            archive = dpf;
    }
    if (IsCompressedOlderProject(archive))
        platform::fail(compressedOlderProjectText(archive));
    return false;
}

bool LoadFileNenOPE(TStakeGrids&, const QString& file)
{
    if (QFileInfo(file).isFile() && IsCompressedOlderProject(file))
        platform::fail(compressedOlderProjectText(file));
    return false;
}

int LoadStakeFile(TStakeGrids& page, const QString& file)
{
    const QString E = upperExt(file);
    if (E == QLatin1String(".DCFX") || E == QLatin1String(".OPEX")) {
        if (IsCompressedOlderProject(file))
            platform::fail(compressedOlderProjectText(file));
        return LoadFileTDTN(page, file);
    }
    if (E == QLatin1String(".DPF") || E == QLatin1String(".DCF")) {
        if (!LoadFileNenDPFDCF(page, file))
            return LoadFileTDTold(page, file);
        return 0;
    }
    if (E == QLatin1String(".OPE")) {
        if (!LoadFileNenOPE(page, file)) {
            const int missing = LoadFilePDF(page, file);
            page.ShowFirstStake();
            return missing;
        }
        return 0;
    }
    if (E == QLatin1String(".NTD")) {
        if (IsCompressedOlderProject(file))
            platform::fail(compressedOlderProjectText(file));
        LoadFileNTD(page, file);
        return 0;
    }
    throw platform::Failure(cannotReadText(file));
}

} // namespace coordinates
