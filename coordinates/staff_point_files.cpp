// Staff-point project files: the five fixed layouts and the self-describing one.

#include "coordinates/project_files.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/names.h"
#include "coordinates/coordinate_kinds.h"
#include "coordinates/entry_checks.h"
#include "coordinates/field/field_files.h"
#include "coordinates/file_table.h"
#include "coordinates/side_settings.h"
#include "coordinates/held_lines.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace coordinates {

namespace {

const QString kCaption = QStringLiteral("TÍNH TỌA ĐỘ");

// A line's fields: on TABs when it holds one (the program's own files), else
// by the column rule. Trailing empty fields do not count. Made for a line as
// it is read, not kept: `line` is a view of the file's text, and the fields
// are the bounds of their text in it (eight bytes a field, so a long line of
// short words costs about its own size again, not a string a word).
struct Fields {
    using Span = ColumnLayout::Span;
    // A TAB-separated line keeps the bounds of its first kKept cells only:
    // no reader asks for a later cell on its own, and the tail of a line of
    // many cells is walked again where it is joined.
    static constexpr int kKept = 32;
    // On a TAB line this holds at most kKept cells while n may be larger, so an index below n is
    // not always an index into spans.
    std::vector<Span> spans; // the first TAB cells trimmed, or the column rule's starts
    int n = 0;
    // Where the text ends under the column rule. It is set only for lines without TABs, and only
    // tail() reads it.
    int trimEnd = 0;
    bool tabs = false;
    QStringView line;

    // A line of held lines: the fields keep its decoded text (when it has
    // one of its own) while they are kept.
    explicit Fields(HeldLines::Line l) : Fields(l.view) { own_ = std::move(l.own); }
    explicit Fields(QStringView text) : line(text)
    {
        tabs = text.contains(QLatin1Char('\t'));
        if (tabs) {
            qsizetype begin = 0;
            int cells = 0;
            for (QStringView s : text.tokenize(QLatin1Char('\t'))) {
                const Span cell = trimmedCell(s, begin);
                ++cells;
                // Inner empty cells do count: "a", "", "c", "", "" gives n = 3, so the later cells
                // keep their positions.
                if (cell.begin != cell.end)
                    n = cells; // trailing empty cells are no fields
                if (cells <= kKept)
                    spans.push_back(cell);
                // Advances by the untrimmed cell and its TAB, so the trimmed bounds remain offsets
                // into the whole line.
                begin += s.size() + 1;
            }
            if (n <= kKept)
                spans.resize(size_t(n));
        } else {
            ColumnLayout layout;
            ComputeColumns(text, ColumnRule::Normal, layout);
            n = std::max(0, layout.count);
            trimEnd = layout.trimEnd;
            spans = std::move(layout.spans);
        }
    }
    int count() const { return n; }
    QString at(int k) const { return k >= 0 && k < n ? field(k).toString() : QString(); }
    // The text from field k to the end of the line.
    QString tail(int k) const
    {
        if (k >= n)
            return {};
        if (tabs) {
            qsizetype size = 0;
            // A first walk measures and a second one joins, so the text is allocated once. Each
            // field brings a TAB with it, and the last one is chopped at the end. Fields come out
            // trimmed, and inner empty ones still leave their TAB.
            forEachField(k, [&](QStringView f) { size += f.size() + 1; });
            QString joined;
            joined.reserve(size);
            forEachField(k, [&](QStringView f) {
                joined += f;
                joined += QLatin1Char('\t');
            });
            joined.chop(1);
            return joined;
        }
        if (k < 0 || size_t(k) >= spans.size())
            return {};
        // Without TABs the raw text is taken from the field's start, so the blanks between words
        // survive as they stand in the line.
        const int begin = spans[size_t(k)].begin;
        return line.mid(begin, trimEnd - begin).toString();
    }

private:
    // Keeps a line's own decoded text alive. The constructor splits the view first and moves the
    // text here afterwards; a moved QString hands over its buffer, so `line` still points into
    // valid characters.
    QString own_;
    // The cell without its blanks, as bounds in the line.
    static Span trimmedCell(QStringView s, qsizetype begin)
    {
        qsizetype b = 0, e = s.size();
        while (b < e && s[b].isSpace())
            ++b;
        while (e > b && s[e - 1].isSpace())
            --e;
        return Span{int(begin + b), int(begin + e)};
    }
    QStringView view(const Span& s) const { return line.mid(s.begin, s.end - s.begin); }
    // The text after the kept cells' TAB, and the first cell it starts.
    qsizetype pastKept() const
    {
        // Valid only when n is above kKept, which means the line has at least kKept TABs. With
        // fewer, indexOf would give -1, the position would wrap to 0 and the walk would start
        // over.
        qsizetype at = 0;
        for (int c = 0; c < kKept; ++c)
            at = line.indexOf(QLatin1Char('\t'), at) + 1;
        return at;
    }
    QStringView field(int k) const
    {
        if (k < 0 || k >= n)
            return QStringView();
        if (size_t(k) < spans.size())
            return view(spans[size_t(k)]);
        if (!tabs)
            return QStringView();
        // Cells past the kept ones are found by walking: for k = 40 the walk starts at cell 32 and
        // passes eight cells first. The cost grows with k, so loops over many cells belong in
        // forEachField.
        qsizetype begin = pastKept();
        int c = kKept;
        for (QStringView s : line.sliced(begin).tokenize(QLatin1Char('\t'))) {
            if (c++ == k)
                return view(trimmedCell(s, begin));
            begin += s.size() + 1;
        }
        return QStringView();
    }
    // f(field) for the fields from k to the last, in order, the cells past
    // the kept ones walked once.
    template <typename F>
    void forEachField(int k, F&& f) const
    {
        int c = k;
        for (; c < n && size_t(c) < spans.size(); ++c)
            f(view(spans[size_t(c)]));
        if (c >= n)
            return;
        qsizetype begin = pastKept();
        int m = kKept;
        for (QStringView s : line.sliced(begin).tokenize(QLatin1Char('\t'))) {
            if (c >= n)
                break;
            // m is the index of the cell at hand and c the next one wanted. Starting from k = 35,
            // cells 32 to 34 are passed over, and from then on the two advance together.
            if (m++ >= c) {
                f(view(trimmedCell(s, begin)));
                ++c;
            }
            begin += s.size() + 1;
        }
    }
};

HeldLines readText(const QString& file)
{
    // Past four billion characters a line's start no longer fits its place.
    HeldLines lines;
    // Any result other than Ok goes to platform::fail with a message that names the file.
    if (lines.read(file) != HeldLines::Read::Ok)
        platform::fail(readFailureText(file));
    return lines;
}

void writeText(const QStringList& lines, const QString& file, platform::TextEncoding encoding)
{
    // The last line gets its line end too, while an empty list writes an empty file and not a
    // single blank line.
    QString text = lines.join(QStringLiteral("\r\n"));
    if (!lines.isEmpty())
        text += QStringLiteral("\r\n");
    QString error;
    if (!platform::writeFileAtomically(file, platform::encodeForWrite(text, encoding), &error))
        platform::fail(writeFailureText(file));
}

bool isDecimal(const QString& t)
{
    bool ok = false;
    ParseColumnDouble(t.trimmed(), &ok);
    // Blank text is refused separately, so an empty cell doesn't pass as a number whatever the
    // parser says of it.
    return ok && !t.trimmed().isEmpty();
}

void paintStation(GridModel& g, int row, int lastCol)
{
    // Column 0, the row number, keeps its colours, and the range is cut at the grid's width.
    for (int c = 1; c <= lastCol && c < g.columnCount(); ++c) {
        g.setCellColor(c, row, kStationBackground);
        g.setFontColor(c, row, kStationText);
    }
}

void ensureRows(GridModel& g, int rows)
{
    // Only grows the grid: rows beyond those being loaded stay as they are.
    if (g.rowCount() < rows)
        g.setRowCount(rows);
}

void setCell(GridModel& g, int col, int row, const QString& text)
{
    // Columns are added on demand but rows are not, so callers run ensureRows before they fill a
    // row.
    if (col >= g.columnCount())
        g.setColumnCount(col + 1);
    g.setCell(col, row, text);
}

// One layout as the numbers readFixed works with. A line of exactly s fields is a station; known
// points need more than k fields and detail lines more than m. knownCells and detailCells say how
// many fields are copied, detailFirst the grid column where a detail's fields begin. D is the
// field where the description starts, descCol its column, and readingCol the station row's column
// for its reading. With `numbered`, column 1 gets a running count of the details.
struct FixedLayout {
    int s, k, knownCells, m, detailFirst, detailCells, D, descCol, readingCol;
    bool numbered;
};

// Reads in two passes, the first counting rows and the second filling them. The file splits at the
// first station line: known points above it, stations and details from it on. Lines that fit
// neither test are dropped without a row.
void readFixed(GridModel& known, GridModel& obs, const QString& file, const FixedLayout& L, bool needTwoLines)
{
    if (IsCompressedOlderProject(file))
        platform::fail(compressedOlderProjectText(file));
    SetLogFileName(file);
    const HeldLines lines = readText(file);
    const int N = lines.size();
    if (needTwoLines && N < 2)
        return;
    // Each line's fields are made as the line is read; the grids grow to
    // the rows the lines fill, not to the file's every line.
    const auto fields = [&](int i) { return Fields(lines.line(i)); };
    int S = 0, knownRows = 0, obsRows = 0;
    // Without any station line S stays 0, so the whole file is treated as observations and no
    // known point is read.
    for (int i = 0; i < N; ++i)
        if (fields(i).count() == L.s) {
            S = i;
            break;
        }
    // These tests must match those of the filling loops below, because setCell relies on the rows
    // being there already.
    for (int i = 0; i < N; ++i) {
        const int count = fields(i).count();
        if (i < S)
            knownRows += count > L.k;
        else
            obsRows += count == L.s || count > L.m;
    }
    ensureRows(known, knownRows + 1);
    int n = 0;
    for (int i = 0; i < S; ++i) {
        const Fields x = fields(i);
        if (x.count() <= L.k)
            continue;
        ++n;
        setCell(known, 0, n, QString::number(n));
        for (int c = 0; c < L.knownCells; ++c)
            setCell(known, c + 1, n, x.at(c));
        // The note, kept in its column.
        if (x.count() > L.knownCells)
            setCell(known, L.knownCells + 1, n, x.tail(L.knownCells));
    }
    // Row 0 is the heading, and one more row is left blank below the last observation.
    ensureRows(obs, obsRows + 2);
    int row = 0, p = 0;
    for (int d = S; d < N; ++d) {
        const Fields x = fields(d);
        if (x.count() == L.s) {
            ++row;
            setCell(obs, 0, row, QString::number(row));
            setCell(obs, 1, row, QStringLiteral("*"));
            for (int c = 0; c < L.s; ++c)
                setCell(obs, c + 2, row, x.at(c));
            // A station's reading is stored after a '*' at the end of the line below it, so the
            // station row looks one line ahead. A description field of "tree*12.5" puts 12.5 in
            // readingCol; when the text after the star is empty or not a number, "PV" goes there.
            if (const Fields next = d + 1 < N ? fields(d + 1) : Fields(QStringView()); next.count() > L.D) {
                const QString tail = next.tail(L.D);
                const qsizetype star = tail.indexOf(QLatin1Char('*'));
                if (star >= 0) {
                    const QString t = tail.mid(star + 1);
                    setCell(obs, L.readingCol, row, t.trimmed().isEmpty() || !isDecimal(t) ? QStringLiteral("PV") : t.trimmed());
                }
            }
            // Painted after the cells are set, so columns that setCell has just added are coloured
            // as well.
            paintStation(obs, row, obs.columnCount() - 1);
            continue;
        }
        // In the first layout 3 fields make a station and 5 or more a detail, so a line of 4 is
        // skipped. In the second, 4 fields are already a detail.
        if (x.count() > L.m) {
            ++row;
            setCell(obs, 0, row, QString::number(row));
            if (L.numbered)
                setCell(obs, 1, row, QString::number(++p));
            for (int c = 0; c < L.detailCells; ++c)
                setCell(obs, L.detailFirst + c, row, x.at(c));
            if (x.count() > L.D) {
                QString desc = x.tail(L.D);
                // Directly below a station, the star and what follows belong to that station's
                // reading and are cut from the description. On other lines a star is part of the
                // description and stays.
                if (d > S && fields(d - 1).count() == L.s) {
                    const qsizetype star = desc.indexOf(QLatin1Char('*'));
                    if (star >= 0)
                        desc = desc.left(star);
                }
                setCell(obs, L.descCol, row, desc.trimmed());
            }
        }
    }
}

// Searches the heading row. Column 0 is not examined, so 0 can stand for "no such column".
int xColumn(const GridModel& obs)
{
    for (int c = 1; c < obs.columnCount(); ++c)
        if (obs.cell(c, 0).trimmed() == QLatin1String("X(m)"))
            return c;
    return 0;
}

// Cells `from`..`to` trimmed and joined by TABs, up to the last filled one.
QString joined(const GridModel& g, int row, int from, int to)
{
    QStringList cells;
    for (int c = from; c <= to && c < g.columnCount(); ++c)
        cells << g.cell(c, row).trimmed();
    // Only trailing blanks go; an empty cell between filled ones keeps its TAB, so later values
    // hold their positions when read back. A blank range gives an empty string.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(QLatin1Char('\t'));
}

bool isRoleCode(const QString& t)
{
    static const QStringList codes = {"PT", "HT", "HD", "SD", "HA", "VA", "VD", "DESC"};
    return codes.contains(t.toUpper());
}

} // namespace

QString readFailureText(const QString& file)
{
    return QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc đọc dữ liệu từ tệp tin: \"") + file +
           QLatin1Char('"');
}

QString writeFailureText(const QString& file)
{
    return QStringLiteral("Chương trình khác đang mở, hoặc có lỗi trong việc ghi dữ liệu vào tệp tin: \"") + file +
           QLatin1Char('"');
}

void LoadFiletoadodiemmia1(GridModel& known, GridModel& obs, const QString& file)
{
    readFixed(known, obs, file, {3, 3, 4, 4, 1, 5, 5, 6, 5, false}, true);
    coordinatePage().setCaption(layoutCaption(ObservationLayout::DH1));
}

void LoadFiletoadodiemmia2(GridModel& known, GridModel& obs, const QString& file)
{
    readFixed(known, obs, file, {3, 3, 4, 3, 2, 4, 4, 6, 5, true}, false);
    // The three extensions share one line format and differ only in the caption set here. With
    // another extension the page keeps the caption it had.
    const QString e = PathExt(file).toUpper();
    if (e == QLatin1String(".SLB"))
        coordinatePage().setCaption(layoutCaption(ObservationLayout::DH2));
    else if (e == QLatin1String(".SLC"))
        coordinatePage().setCaption(layoutCaption(ObservationLayout::DH3));
    else if (e == QLatin1String(".SLD"))
        coordinatePage().setCaption(layoutCaption(ObservationLayout::DH4));
}

void LoadFiletoadodiemmia3(GridModel& known, GridModel& obs, const QString& file)
{
    readFixed(known, obs, file, {2, 2, 3, 2, 1, 3, 3, 4, 4, false}, false);
    coordinatePage().setCaption(layoutCaption(ObservationLayout::DH5));
}

void LoadFiletoadodiemmia(GridModel& known, GridModel& obs, const QString& file)
{
    // The layout is chosen by the caption the page shows now, not by the file's extension. An
    // index outside 0 to 4 goes to the self-describing reader.
    switch (layoutIndexOfCaption(coordinatePage().caption())) {
    case 0: LoadFiletoadodiemmia1(known, obs, file); break;
    case 1:
    case 2:
    case 3: LoadFiletoadodiemmia2(known, obs, file); break;
    case 4: LoadFiletoadodiemmia3(known, obs, file); break;
    default: LoadFiletoadodiemmiaK(known, obs, file); break;
    }
}

namespace {

// Finds out how the file is written, loads or asks for the known points, settles the column roles,
// then fills the observation grid. handOverAllowed is true on the first call and false when a
// converted file is read, so a conversion can't lead to another one.
void readSelfDescribing(GridModel& known, GridModel& obs, const QString& file, bool handOverAllowed)
{
    CoordinatePageHooks& page = coordinatePage();
    if (IsCompressedOlderProject(file))
        platform::fail(compressedOlderProjectText(file));
    SetLogFileName(file);
    const HeldLines lines = readText(file);
    const int N = lines.size();
    ColumnRoles roles;
    enum class Notation { Star, Tram, TwoLine } notation = Notation::Star;
    bool given = false;
    if (QFileInfo(sideSettingsFileName(file)).isFile())
        page.loadSideRoles(sideSettingsFileName(file), roles);
    // One of these five roles is enough to accept the side file's layout. A file that yields only
    // va, vd or the description still counts as having no layout.
    if (roles.pt >= 0 || roles.ht >= 0 || roles.sd >= 0 || roles.ha >= 0 || roles.hd >= 0)
        given = true;
    if (N >= 2) {
        // A Topcon GTS export under a text name is converted beside it and read
        // instead; the conversion never goes onto the file being read.
        const QString first = (lines[0].trimmed().isEmpty() ? lines[1] : lines[0]).trimmed().toString();
        int marks = 0;
        for (QChar ch : first)
            if (ch == QLatin1Char('_') || ch == QLatin1Char('*') || ch == QLatin1Char(',') || ch == QLatin1Char('?'))
                ++marks;
        // The first line, or the second when the first is blank, is taken as instrument output if
        // it holds at least five of the characters _ * , ? in all.
        if (marks >= 5 && handOverAllowed) {
            field::Conversion c = field::ConvertGTS(file);
            // Paths are compared without regard to case. If job.slk would be converted onto
            // itself, the result goes to job_GTS.slk and the source stays intact.
            if (QFileInfo(c.slkPath).absoluteFilePath().compare(QFileInfo(file).absoluteFilePath(), Qt::CaseInsensitive) == 0)
                c.slkPath = StripPathExt(file) + QStringLiteral("_GTS.slk");
            field::WriteConversion(c);
            // The page is pointed at the converted file before that file is read.
            page.setFileName(c.slkPath);
            readSelfDescribing(known, obs, c.slkPath, false);
            return;
        }
    }
    // Each line's fields are made as the line is read, not kept.
    const auto fields = [&](int i) { return Fields(lines.line(i)); };
    int F = 0;
    // The first line that matches one of the three tests decides both where the observations start
    // and their notation. If none matches, F stays 0 and the notation Star, so every line is
    // treated as an observation.
    for (int i = 0; i < N; ++i) {
        const Fields x = fields(i);
        const QString f0 = x.at(0);
        if (x.count() >= 2 && (f0 == QLatin1String("*") || f0.toUpper() == QLatin1String("TRAM"))) {
            F = i;
            notation = f0 == QLatin1String("*") ? Notation::Star : Notation::Tram;
            break;
        }
        // A heading such as "PT HT SD" names the columns itself. It is looked for only when the
        // side file gave no roles; the data then starts on the line after it, and the notation
        // remains Star.
        if (!given && x.count() >= 3 && i < N - 1 && isRoleCode(x.at(0)) && isRoleCode(x.at(1))) {
            const QString h = lines[i].trimmed().toString();
            roles.pt = GetNumCol(h, QStringLiteral("PT"));
            roles.ht = GetNumCol(h, QStringLiteral("HT"));
            roles.sd = GetNumCol(h, QStringLiteral("SD"));
            roles.hd = GetNumCol(h, QStringLiteral("HD"));
            roles.ha = GetNumCol(h, QStringLiteral("HA"));
            roles.va = GetNumCol(h, QStringLiteral("VA"));
            roles.vd = GetNumCol(h, QStringLiteral("VD"));
            roles.de = GetNumCol(h, QStringLiteral("DESC"));
            F = i + 1;
            given = true;
            break;
        }
        // Two fields followed by a line with a single field mark a station written over two lines.
        if (i < N - 1 && x.count() == 2 && fields(i + 1).count() == 1) {
            F = i;
            notation = Notation::TwoLine;
            break;
        }
    }
    int mode = -1;
    if (notation == Notation::Star) {
        int n = 0;
        for (int i = 0; i < F; ++i) {
            const Fields x = fields(i);
            // The number test also drops text lines in this part, such as a heading of role codes
            // when the side file has already given the roles: its second field is "HT", not a
            // number.
            if (x.count() < 3 || !isDecimal(x.at(1)))
                continue;
            ++n;
            ensureRows(known, n + 1);
            setCell(known, 0, n, QString::number(n));
            setCell(known, 1, n, x.at(0));
            setCell(known, 2, n, x.at(1));
            setCell(known, 3, n, x.at(2));
            // Each point overwrites mode, so the last one to set it decides: a numeric fourth
            // field gives 1, exactly three fields give 0. A fourth field that is not a number is
            // not copied and leaves mode unchanged.
            if (x.count() >= 4 && isDecimal(x.at(3))) {
                setCell(known, 4, n, x.at(3));
                mode = 1;
            } else if (x.count() == 3)
                mode = 0;
            if (x.count() > 4)
                setCell(known, 5, n, x.tail(4).trimmed());
        }
    } else {
        // In the other two notations the lines above F are not read as known points; the user is
        // asked for a separate file. If the question or the file choice is cancelled, the known
        // grid and the heights mode stay as they were and the observations still load.
        const QString q = QStringLiteral("Không tìm thấy tọa độ gốc trong tệp :  \"") + file +
                          QStringLiteral(" Mở số liệu điểm tọa độ gốc\"");
        if (platform::Dialogs::current().ask(kCaption, q, platform::DialogButtons::OkCancel, platform::DialogIcon::Question) ==
            platform::DialogAnswer::Ok) {
            const bool tram = notation == Notation::Tram;
            const QString chosen = page.chooseKnownPointFile(
                QStringLiteral("Mở tệp tọa độ gốc"), tram ? QStringLiteral("*.slg") : QStringLiteral("*.kc"),
                tram ? QStringLiteral("Định dạng tọa độ gốc (*.slg)|*.slg|Tất cả (*.*)|*.*")
                     : QStringLiteral("Định dạng tọa độ gốc (*.kc)|*.kc|Tất cả (*.*)|*.*"));
            if (!chosen.isEmpty()) {
                SetLogFileName(chosen);
                const HeldLines kl = readText(chosen);
                int n = 0;
                for (int i = 0; i < kl.size(); ++i) {
                    const Fields k(kl.line(i));
                    if (k.count() < 3)
                        continue;
                    ++n;
                    ensureRows(known, n + 1);
                    setCell(known, 0, n, QString::number(n));
                    for (int c = 0; c < std::min(4, k.count()); ++c)
                        setCell(known, c + 1, n, k.at(c));
                    // Here the field count alone decides, and again the last accepted line wins.
                    mode = k.count() >= 4 ? 1 : 0;
                }
                // The log name followed the chosen file while it was being read; from here on it
                // is the project's again.
                SetLogFileName(file);
            }
        }
    }
    // -1 means that no known point settled the matter, so the page's own choice is kept.
    if (mode >= 0)
        page.setHeightsMode(mode);
    // Roles from the side file or a heading hold only for the Star notation. The other two have a
    // fixed column order, which replaces them, and they also set the page's angle format.
    if (notation == Notation::Star && !given)
        roles = {0, 1, 2, -1, 3, 4, -1, 5};
    else if (notation == Notation::Tram) {
        roles = {0, 4, 1, -1, 2, 3, -1, 5};
        page.setAngleFormat(1);
        page.setVerticalCircle(1);
    } else if (notation == Notation::TwoLine) {
        roles = {0, 4, 3, -1, 1, 2, -1, 5};
        page.setAngleFormat(1);
    }
    // The caption is built from the final roles, so it has to come after the three cases above.
    page.setCaption(page.columns().SetnameItem(roles.pt, roles.ht, roles.sd, roles.hd, roles.ha, roles.va, roles.vd, roles.de));

    int c = 0;
    for (int h = F; h < N; ++h) {
        const Fields x = fields(h);
        const QString f0 = x.at(0);
        // A station line must have three fields here, though two were enough to recognise the
        // notation in the scan above.
        if (x.count() >= 3 && (f0 == QLatin1String("*") || f0.toUpper() == QLatin1String("TRAM"))) {
            ++c;
            ensureRows(obs, c + 1);
            setCell(obs, 0, c, QString::number(c));
            setCell(obs, 1, c, QStringLiteral("*"));
            setCell(obs, 2, c, x.at(1));
            setCell(obs, 3, c, x.at(2));
            // The two notations carry their fourth and fifth fields in opposite order. Star puts
            // them in columns 4 and 5, Tram in 5 and 4, so both end up in the same grid columns.
            const bool star = f0 == QLatin1String("*");
            if (x.count() > 3)
                setCell(obs, star ? 4 : 5, c, x.at(3));
            if (x.count() > 4)
                setCell(obs, star ? 5 : 4, c, x.at(4));
            paintStation(obs, c, obs.columnCount() - 1);
            continue;
        }
        // A station of two lines: its name and height, then the backsight alone.
        if (const Fields next = x.count() == 2 && h < N - 1 ? fields(h + 1) : Fields(QStringView()); next.count() == 1) {
            // "S1 1.5" followed by "B2" becomes the row *, S1, B2, 1.5. The second line is used up
            // by the extra ++h below, or it would be examined again as a line of its own.
            ++c;
            ensureRows(obs, c + 1);
            setCell(obs, 0, c, QString::number(c));
            setCell(obs, 1, c, QStringLiteral("*"));
            setCell(obs, 2, c, x.at(0));
            setCell(obs, 3, c, next.at(0));
            setCell(obs, 4, c, x.at(1));
            paintStation(obs, c, obs.columnCount() - 1);
            ++h;
            continue;
        }
        // Shorter lines are dropped without using up a row number.
        if (x.count() >= 3) {
            ++c;
            ensureRows(obs, c + 1);
            setCell(obs, 0, c, QString::number(c));
            // A description in the last place keeps its blanks ("TREE 2").
            const int top = std::max({roles.pt, roles.ht, roles.sd, roles.hd, roles.ha, roles.va, roles.vd, roles.de});
            // Field k goes to column k + 1, since column 0 holds the row number. Only a
            // description placed after all other roles may take the rest of the line; anywhere
            // else that would swallow the fields behind it.
            for (int k : {roles.pt, roles.ht, roles.sd, roles.hd, roles.ha, roles.va, roles.vd, roles.de})
                if (k >= 0 && k < x.count())
                    setCell(obs, k + 1, c, k == roles.de && k == top ? x.tail(k).trimmed() : x.at(k));
        }
    }
    ensureRows(obs, c + 2);
    // The rows are already loaded under the default roles by now. The user is told that the
    // columns could not be determined and gets the form to choose them.
    if (notation == Notation::Star && !given) {
        platform::showError(kCaption, QStringLiteral("Không xác định được kiểu các cột dữ liệu :  \"Hãy chọn kiểu trị đo từng cột theo bảng\""));
        page.showLayoutForm();
    }
}

} // namespace

void LoadFiletoadodiemmiaK(GridModel& known, GridModel& obs, const QString& file)
{
    readSelfDescribing(known, obs, file, true);
}

// Builds the file's lines without writing them. `file` serves only for its extension, which
// selects the line format: known points come first, then the observations in grid order.
QStringList StaffPointLines(GridModel& known, GridModel& obs, const QString& file)
{
    const QString E = PathExt(file).toUpper();
    // Output stops before the "X(m)" column; without such a heading all columns are written.
    const int XCol = xColumn(obs);
    const int last = XCol > 0 ? XCol - 1 : obs.columnCount() - 1;
    const bool layout5 = E == QLatin1String(".SLE");
    QStringList out;
    // Known points: a point without H keeps an empty H field, so it is not
    // taken for a station line when read back.
    const int minKnown = layout5 ? 3 : 4;
    // The name the grids proposed last is no point.
    const int knownEnd = RowsToWrite(known, known.columnCount() - 1);
    const int obsEnd = RowsToWrite(obs, last, true);
    for (int r = 1; r < knownEnd; ++r) {
        QStringList cells;
        for (int c = 1; c < known.columnCount(); ++c)
            cells << known.cell(c, r).trimmed();
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        if (cells.isEmpty())
            continue;
        while (cells.size() < minKnown)
            cells << QString();
        out << cells.join(QLatin1Char('\t'));
    }
    const auto isStation = [&](int r) { return obs.cell(1, r).trimmed() == QLatin1String("*"); };
    // A leaves out column 1, which the reader numbers again by itself. B starts at column 1. C,
    // for all other extensions, writes rows as they stand, with the '*' of a station in its first
    // field.
    enum class Block { A, B, C } block = Block::C;
    if (E == QLatin1String(".SLB") || E == QLatin1String(".SLC") || E == QLatin1String(".SLD"))
        block = Block::A;
    else if (E == QLatin1String(".SLA") || E == QLatin1String(".SLE"))
        block = Block::B;
    // The heading of role codes stands between the known points and the observations, where the
    // self-describing reader looks for it.
    if (block == Block::C) {
        ColumnRoles roles;
        QString header;
        coordinatePage().columns().GetnameItem(roles, &header);
        out << header;
    }
    QString pending;
    for (int r = 1; r < obsEnd; ++r) {
        QString line;
        if (block == Block::C) {
            line = joined(obs, r, 1, last);
        } else if (isStation(r)) {
            // A station's reading is not written on its own line. It waits in `pending` and is
            // added to the next detail line that isn't empty, which is where readFixed looks for
            // it.
            const int readingCol = layout5 ? 4 : 5;
            if (!obs.cell(readingCol, r).trimmed().isEmpty())
                pending = obs.cell(readingCol, r).trimmed();
            QStringList cells;
            for (int c = 2; c <= (layout5 ? 3 : 4); ++c)
                cells << obs.cell(c, r).trimmed();
            line = cells.join(QLatin1Char('\t'));
        } else {
            line = joined(obs, r, block == Block::A ? 2 : 1, last);
            if (!line.isEmpty() && !pending.isEmpty()) {
                // The reading follows the description, or a TAB when there is none.
                const int descCol = block == Block::B && layout5 ? 4 : 6;
                const bool hasDesc = descCol <= last && !obs.cell(descCol, r).trimmed().isEmpty();
                if (!hasDesc) {
                    // Counts the fields in front of the description: 6 - 2 = 4 for block A, 6 - 1
                    // = 5 for .SLA and 4 - 1 = 3 for .SLE. These equal D in the matching
                    // FixedLayout, so after padding and one more TAB the '*' lands in the field
                    // where the reader expects it.
                    const int fields = descCol - (block == Block::A ? 2 : 1);
                    QStringList cells = line.split(QLatin1Char('\t'));
                    while (cells.size() < fields)
                        cells << QString();
                    line = cells.join(QLatin1Char('\t')) + QLatin1Char('\t');
                }
                line += QLatin1Char('*') + pending;
                pending.clear();
            }
        }
        out << line;
    }
    // Empty rows at the end of the grid add nothing.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

void SaveFiletoadodiemmia(GridModel& known, GridModel& obs, const QString& file)
{
    // All lines are built before the file is touched, and they are written in the legacy encoding.
    writeText(StaffPointLines(known, obs, file), file, platform::TextEncoding::Legacy);
}

// ---- Shared with the other project files

void MarkStationRows(GridModel& grid, int k)
{
    for (int r = 1; r < grid.rowCount(); ++r) {
        grid.setCell(0, r, QString::number(r));
        // A row counts as a station when its cell in column k + 1 is blank. Other rows are
        // numbered but keep whatever colour they have, so a row filled in later isn't reset here.
        if (grid.cell(k + 1, r).trimmed().isEmpty())
            for (int c = 0; c <= k && c < grid.columnCount(); ++c)
                grid.setCellColor(c, r, kStationBackground);
    }
}

} // namespace coordinates
