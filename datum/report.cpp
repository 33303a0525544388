/*
 * Builds the RTF report of a coordinate conversion as a run of strings and saves it together with
 * its plain-text result files. CreatRTF runs a Writer, which chooses titles and tables by the job
 * and by the conversion code in Matinh, reads the point grid and appends to one shared
 * ReportDocument. Free functions turn Table and Cell values into RTF words, and a brace opened by
 * one string is often closed by a later one, so the order of calls matters. The Writer also
 * gathers tab-separated result lines, which SaveReportFiles writes once the report itself is on
 * disk.
 */
#include "datum/report.h"

#include "common/names.h"
#include "datum/grid_values.h"
#include "datum/job.h"
#include "datum/point_files.h"
#include "datum/report_texts.h"
#include "platform/core/dialogs.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/run_host.h"

#include <QFileInfo>

#include <array>
#include <algorithm>
#include <cmath>

namespace datum {

using platform::report::ReportDocument;
using platform::report::ReportLanguage;
using platform::report::ReportText;
using platform::report::rtfEscape;
namespace tx = report_text;

namespace {

const QString kCaption = QStringLiteral("TÍNH CHUYỂN HỆ TỌA ĐỘ");

// ---- One table: rows of cells with their preferred widths and right edges --------

struct Cell {
    // Both numbers are twips. `pref` is written as the preferred width and `right` as the cell's
    // right edge, counted along the row from the same origin as the row's left. They are set
    // independently: a first cell 960 wide in a row starting at -108 has its right edge at 852.
    int pref = 0;
    int right = 0;
    // One letter for each side that gets a line: bottom, right, top, left. The order of the
    // letters has no effect, since rowDefinition tests the sides in its own order. Leaving out "b"
    // in one heading row and "t" in the next makes two stacked cells look like one.
    QString borders = QStringLiteral("brtl");
    QString merge;       // "\clvmgf", "\clvmrg"
    QString para;        // paragraph words up to and including \wpparflgN
    bool bold = false;
    QString text;        // RTF
    // When set, content() returns `text` untouched, so `para`, the font words and the bold flag
    // are ignored for this cell.
    bool raw = false;    // `text` is the whole content, paragraph words included
};

struct Table {
    // The brace at the end opens the group of the first heading row, which is why tableBody opens
    // none for heading 0. A replacement string must end with the same open brace.
    QString start = QStringLiteral("\\tblstart1{");
    // Left edge of the row in twips; a negative value starts the table to the left of the text
    // margin. The right edges of the cells have to be counted from this same value.
    int left = -108;
    int width = 0;
    QString valign = QStringLiteral("\\clvertalc");
    // The position in this list matters: tableBody writes an opening brace before heading rows
    // with an index above 0. A table whose first heading row is written by hand keeps an empty
    // entry at index 0.
    std::vector<std::vector<Cell>> headers;
    bool repeatHeaders = true;
    std::vector<Cell> data;         // the definition and paragraphs of every data row
    // Empty means that the later rows use the same paragraph words as the first one.
    QString laterFirstPara;         // first cell's paragraph from the second data row on
    std::vector<QStringList> rows;  // data texts (RTF)
    // Runs parallel to `rows` but may be shorter or empty; a row without an entry here is written
    // in normal weight.
    std::vector<bool> boldRows;     // rows written bold (the construction origin)
};

// Builds the words that must stand before a row's text: row position, optional heading flag, then
// one definition per cell. The number of definitions fixes the number of columns, so rowText has
// to be given the same cells.
QString rowDefinition(const Table& t, const std::vector<Cell>& cells, bool header)
{
    QString out = QStringLiteral("\\trowd\\trleft") + QString::number(t.left);
    if (header && t.repeatHeaders)
        out += QStringLiteral("\\trhdr");
    // The table's width is appended directly to the style's row words, so those words have to end
    // with the control word that takes the width as its number.
    out += platform::report::ruledTableStyle().rowWords + QString::number(t.width);
    for (const Cell& c : cells) {
        // A border is written as a side word followed by its line style and a width of 10 twips,
        // half a point.
        for (QChar side : {u'b', u'r', u't', u'l'})
            if (c.borders.contains(side))
                out += QStringLiteral("\\clbrdr") + side + QStringLiteral("\\brdrs\\brdrw10");
        // \cellx ends a cell's definition in RTF, so borders, shading, width, merge and vertical
        // alignment have to be written before it. Words placed after it would apply to the next
        // cell.
        out += QStringLiteral("\\clshdnil\\clftsWidth3\\clwWidth") + QString::number(c.pref) + c.merge + t.valign +
               QStringLiteral("\\cellx") + QString::number(c.right);
    }
    return out;
}

// Writes one cell's paragraph and font words followed by its text, without the closing \cell,
// which the callers add. `text` must already be RTF, with user data escaped. \fs26 counts half
// points, so the text is 13 points high.
QString content(const Cell& c, const QString& text, bool bold, const QString& para = {})
{
    if (c.raw)
        return text;
    // The single space after the last control word is its delimiter and is not printed. Without it
    // a text starting with a letter or digit would be read as part of the control word.
    return (para.isEmpty() ? c.para : para) + QStringLiteral("\\clshdnil\\plain\\fs26") +
           (bold ? QStringLiteral("\\b") : QString()) + QStringLiteral(" ") + text;
}

// Joins the cells of one row. With `texts` null it is a heading row and takes text and weight from
// the cells; otherwise the cells give only the paragraph words, and `bold` holds for the whole
// row. `firstPara`, when not empty, replaces the paragraph words of the first cell.
QString rowText(const std::vector<Cell>& cells, const QStringList* texts, bool bold, const QString& firstPara = {})
{
    QString out;
    for (size_t k = 0; k < cells.size(); ++k) {
        // \cell is written between cells and not after the last one. The caller closes the row
        // with "\cell\row}", so three cells give two \cell words here and the third comes from the
        // row's end.
        if (k > 0)
            out += QStringLiteral("\\cell");
        // A row with fewer texts than the table has columns is filled up with empty cells, so the
        // count of cells still matches the row definition.
        const QString text = texts ? (qsizetype(k) < texts->size() ? (*texts)[qsizetype(k)] : QString()) : cells[k].text;
        out += content(cells[k], text, texts ? bold : cells[k].bold, k == 0 ? firstPara : QString());
    }
    return out;
}

// The heading rows (from `fromHeader`), the data rows and the end.
QString tableBody(const Table& t, size_t fromHeader, const QString& end)
{
    QString out;
    for (size_t h = fromHeader; h < t.headers.size(); ++h) {
        // Heading 0 uses the brace at the end of Table::start. When the body starts from heading
        // 1, the caller has already closed the first row with "\cell\row}", and this brace opens
        // the next group.
        if (h > 0)
            out += QStringLiteral("{");
        out += rowDefinition(t, t.headers[h], true) + rowText(t.headers[h], nullptr, false) + QStringLiteral("\\cell\\row}");
    }
    // The same definition is repeated before each data row, because every RTF row carries its own
    // \trowd.
    const QString def = rowDefinition(t, t.data, false);
    out += QStringLiteral("{") + def;
    if (t.rows.empty()) {
        // No row: one data row with a single empty cell.
        out += content(t.data.front(), {}, false);
    }
    for (size_t r = 0; r < t.rows.size(); ++r) {
        // Closes the previous row and opens the next. The last row is left open on purpose: `end`
        // must begin with "\cell\row}" to close it. Two data rows thus give "{", row 1,
        // "\cell\row}{", row 2, then `end`.
        if (r > 0)
            out += QStringLiteral("\\cell\\row}{") + def;
        const bool bold = r < t.boldRows.size() && t.boldRows[r];
        out += rowText(t.data, &t.rows[r], bold, r > 0 ? t.laterFirstPara : QString());
    }
    return out + end;
}

QString tableText(const Table& t, const QString& end) { return t.start + tableBody(t, 0, end); }

Cell cell(int pref, int right, const QString& para, bool bold = false, const QString& text = {})
{
    Cell c;
    c.pref = pref;
    c.right = right;
    c.para = para;
    c.bold = bold;
    c.text = text;
    return c;
}

// ---- What the writers read --------------------------------------------------------

struct Columns {
    // `R` is the column where the block of results begins; the results themselves are read from
    // R+1, R+2 and, for three-value tables, R+3. None of these numbers may be used unless `valid`
    // is true.
    TBlockColumns c;
    int R = 0;
    bool valid = false;
};

// Reads the headings from grid row 1, so points start at row 2. The result is invalid for a null
// grid, for fewer than two name headings (one for each block of points), or when the name, X or Y
// column is missing. A missing H column matters only when `needH` is set. The writers drop their
// table when this fails.
Columns columnsOf(const platform::GridModel* g, bool needH)
{
    Columns r;
    if (!g)
        return r;
    const QStringList h = g->rowCells(1);
    r.c = FineColCu(h);
    int names = 0;
    for (const QString& s : h)
        if (s.trimmed() == kHeaderName)
            ++names;
    r.R = r.c.newBlock;
    r.valid = names >= 2 && r.c.name > 0 && r.c.X > 0 && r.c.Y > 0 && (!needH || r.c.H > 0);
    return r;
}

class Writer {
public:
    // `sL` is the document inside `out`, so text added through it lands directly in the result.
    // The Writer holds references and owns neither argument; both must outlive it.
    Writer(const TReportInput& in, TReportOutput& out) : in_(in), out_(out), sL(out.document) {}

    void run();

private:
    // Fixed texts come in the report's language and are ready RTF; they are not escaped again.
    // Grid and input strings, in contrast, go through rtfEscape.
    QString T(const ReportText& t) const { return t.in(in_.language); }
    bool english() const { return in_.language == ReportLanguage::English; }
    QString cellOf(const platform::GridModel& g, int c, int r) const { return rtfEscape(g.cell(c, r)); }
    QString trimmedOf(const platform::GridModel& g, int c, int r) const { return rtfEscape(g.cell(c, r).trimmed()); }
    QString resultPath(const QString& suffix) const { return StripPathExt(in_.FileNameTrf) + suffix; }
    // Last grid row to print, limited to the rows that exist. With LineTF 5 and enough rows, rows
    // 2 to 5 are printed, which is four points; with LineTF 1 the loops do not run. It
    // dereferences in_.points, so columnsOf has to have accepted the grid first.
    int lastRow() const { return std::min(in_.LineTF, in_.points->rowCount() - 1); }

    void projectionTitle();
    void resultTableTitle();
    void methodTitle();
    void tableTitle(const QString& lead, const ReportText& title, const QString& after);
    void dateLines();

    void projectionParameters(bool vn2000);
    void sameSystemPlaneGeodetic();
    void sameSystemGeocentric();
    void otherDatum();
    void vn2000Hn72();
    void construction();
    void commonPointsTable(const platform::GridModel& g, bool results);
    void parameters();
    Table fitTable(const std::vector<int>& widths, const QStringList& head) const;
    void residuals();

    QStringList latLon(bool input, bool narrow) const;
    // The rows 2 to LineTF of the tables with heights: number, name, old X, Y,
    // H, and the three results trimmed; returns the result file's lines.
    QStringList threeResultRows(const Columns& c, Table& t) const;
    // The same with the name trimmed and two results (the plane tables).
    QStringList twoResultRows(const Columns& c, Table& t) const;
    // The portrait table of two plane blocks: widths of the name and the two
    // group cells, of the four coordinate cells, and their headings.
    Table planeTable(const std::array<int, 3>& heads, const std::array<int, 4>& coords, const QStringList& groups,
                     const QStringList& columns) const;
    // Degrees are followed by a raised letter "o" in place of a degree sign, and the superscript
    // is switched off again before the minutes. Both arguments are escaped as they are text typed
    // in by the user.
    QString meridian(const QString& d, const QString& m) const
    {
        return rtfEscape(d) + QStringLiteral("\\super1 o\\nosupersub1  ") + rtfEscape(m) + QStringLiteral(" '");
    }
    // The path comes from FileNameTrf, not from the path the report is saved under. If the report
    // goes to another name, the result files still keep these paths.
    void addResultFile(const QString& suffix, const QStringList& lines) { out_.resultFiles.push_back({resultPath(suffix), lines}); }

    const TReportInput& in_;
    TReportOutput& out_;
    ReportDocument& sL;
};

// Fills the table and the result file in one pass so both have the same rows in the same order. It
// must run before tableText or tableBody turns `t` into a string. The column order here has to
// match the eight cells of the callers' `data`.
QStringList Writer::threeResultRows(const Columns& c, Table& t) const
{
    QStringList file;
    const platform::GridModel& g = *in_.points;
    for (int r = 2; r <= lastRow(); ++r) {
        t.rows.push_back({cellOf(g, 0, r), cellOf(g, c.c.name, r), cellOf(g, c.c.X, r), cellOf(g, c.c.Y, r),
                          cellOf(g, c.c.H, r), trimmedOf(g, c.R + 1, r), trimmedOf(g, c.R + 2, r),
                          trimmedOf(g, c.R + 3, r)});
        // The file is plain text, so the grid's strings go in without RTF escaping and without
        // trimming. The old coordinates are left out: a line is the number, the name and the three
        // results.
        file << QStringList{g.cell(0, r), g.cell(c.c.name, r), g.cell(c.R + 1, r), g.cell(c.R + 2, r),
                            g.cell(c.R + 3, r)}
                    .join(u'\t');
    }
    return file;
}

QStringList Writer::twoResultRows(const Columns& c, Table& t) const
{
    QStringList file;
    const platform::GridModel& g = *in_.points;
    for (int r = 2; r <= lastRow(); ++r) {
        t.rows.push_back({cellOf(g, 0, r), trimmedOf(g, c.c.name, r), cellOf(g, c.c.X, r), cellOf(g, c.c.Y, r),
                          trimmedOf(g, c.R + 1, r), trimmedOf(g, c.R + 2, r)});
        file << QStringList{g.cell(0, r), g.cell(c.c.name, r), g.cell(c.R + 1, r), g.cell(c.R + 2, r)}.join(u'\t');
    }
    return file;
}

// Builds two stacked heading rows over six columns. The group cells of the upper row end at 6333
// and 9892, the same edges as the 4th and 6th cells below, so each group covers its two coordinate
// columns. `groups` and `columns` may be shorter than expected; missing entries give empty
// headings.
Table Writer::planeTable(const std::array<int, 3>& heads, const std::array<int, 4>& coords, const QStringList& groups,
                         const QStringList& columns) const
{
    const QString para = QStringLiteral("\\pard\\intbl\\itap1\\li0\\fi0\\ri0\\sb0\\sa0\\qc\\wpparflg32");
    Table t;
    t.width = 10002;
    std::vector<Cell> h1{cell(960, 852, para, true, T(tx::No)), cell(heads[0], 2695, para, true, T(tx::PointName)),
                         cell(heads[1], 6333, para, true, groups.value(0)), cell(heads[2], 9892, para, true, groups.value(1))};
    // The number and name cells are drawn without a bottom line here and without a top line in the
    // second row. The pair looks like one tall cell although no vertical merge is used.
    h1[0].borders = h1[1].borders = QStringLiteral("trl");
    std::vector<Cell> h2{cell(960, 852, para, true), cell(heads[0], 2695, para, true)};
    const int rights[4] = {4490, 6333, 8176, 9892};
    for (int k = 0; k < 4; ++k)
        h2.push_back(cell(coords[size_t(k)], rights[k], para, true, columns.value(k)));
    h2[0].borders = h2[1].borders = QStringLiteral("brl");
    t.headers = {h1, h2};
    // Data cells reuse the widths and paragraph words of the second heading row, so they line up
    // with it. The borders have to be closed again on four sides, because the first two heading
    // cells lack a top line.
    t.data = h2;
    for (Cell& d : t.data) {
        d.borders = QStringLiteral("brtl");
        d.bold = false;
    }
    return t;
}

// ---- Title blocks -----------------------------------------------------------------

void Writer::projectionTitle()
{
    platform::report::AddHeading(sL, T(tx::ProjectionTitle));
    platform::report::AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg32\\plain\\fs26\\par"));
    // The position in this array is the system number, so the order must follow the numbering: 0
    // VN2000, 1 WGS84, 2 UTM, 3 HN72, 4 construction. A number outside 0 to 4 leaves the reference
    // line out.
    static const ReportText* refs[] = {&tx::ReferenceVN2000, &tx::ReferenceWGS84, &tx::ReferenceUTM, &tx::ReferenceHN72,
                                       &tx::ReferenceConstruction};
    if (in_.oldSystem >= 0 && in_.oldSystem <= 4)
        platform::report::AddHeading(sL, T(*refs[in_.oldSystem]));
    platform::report::AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg32\\plain\\fs26\\par"));
    platform::report::AddHeading(sL, T(tx::ParametersCaption));
    platform::report::AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg32\\plain\\fs26\\b\\par"));
}

void Writer::resultTableTitle()
{
    platform::report::AddHeading(sL, T(tx::ResultTableTitle));
    // "Công trình:" names the job: its file's name, as the page's title shows it.
    QString project = T(tx::ProjectLine);
    // The name is inserted before the closing "\par", which is four characters long: in a line of
    // 20 characters it goes in at index 16. Appending it would put it into the next paragraph.
    // With a template name the line stays as it is, without a project name.
    if (!isTemplateName(in_.FileNameTrf) && project.endsWith(QLatin1String("\\par")))
        project.insert(project.size() - 4,
                       platform::report::rtfEscape(platform::report::trimProjectName(QFileInfo(in_.FileNameTrf).completeBaseName())));
    platform::report::AddHeading(sL, project);
    platform::report::AddHeading(sL, QStringLiteral("\\pard\\plain\\sb60\\qc\\wpparflg64\\plain\\fs24\\par"));
}

void Writer::methodTitle()
{
    static const char* names[] = {"HELMERT", "AFFINE 1", "AFFINE 2", "AFFINE 3", "AFFINE 4", "AFFINE 5"};
    platform::report::AddHeading(sL, T(tx::MethodTitle));
    // Method 0 is Helmert and 1 to 5 are the affine variants. Any other number still writes the
    // paragraph, with an empty name.
    platform::report::AddHeading(sL, QString::fromLatin1(in_.method >= 0 && in_.method <= 5 ? names[in_.method] : "") + QStringLiteral("\\par"));
    platform::report::AddHeading(sL, QStringLiteral("\\pard\\plain\\qc\\wpparflg64\\plain\\fs26\\par"));
}

void Writer::tableTitle(const QString& lead, const ReportText& title, const QString& after)
{
    platform::report::AddHeading(sL, lead + T(title) + QStringLiteral("\\par"));
    platform::report::AddHeading(sL, after);
}

void Writer::dateLines()
{
    // The date and the program's line stay on one page.
    const QString d = in_.date.toString(QStringLiteral("dd/MM/yyyy"));
    // The pieces are cut from the fixed form dd/MM/yyyy: day at 0, month at 3, year at 6. Changing
    // the format string means changing these positions too. An invalid date gives an empty string,
    // and the words are then printed without figures.
    platform::report::AddKeptTogether(
        sL, {QStringLiteral("\\qc\\wpparflg96\\plain\\fs28 ") + T(tx::DateDay) + d.mid(0, 2) + T(tx::DateMonth) +
                 d.mid(3, 2) + T(tx::DateYear) + d.mid(6, 4) + QStringLiteral("\\par"),
             QStringLiteral("\\wpparflg32\\plain\\fs28 ") + T(tx::Software) + QStringLiteral("\\par")});
}

// Latitude and longitude headings of the input format or of the result format.
QStringList Writer::latLon(bool input, bool narrow) const
{
    // Source and result angle formats are numbered differently. For the source, 1 is degrees and 3
    // radians; for the result, 6 to 12 are degrees and 19 upward radians. Whatever is left is
    // headed as degrees, minutes and seconds, so result format 15 gets that heading. `narrow`
    // affects only this last case.
    const int f = input ? in_.sourceAngles : in_.resultAngles;
    const bool degrees = input ? f == 1 : (f >= 6 && f <= 12);
    const bool radians = input ? f == 3 : (f >= 19);
    if (degrees)
        return {T(tx::LatitudeDegrees), T(tx::LongitudeDegrees)};
    if (radians)
        return {T(tx::LatitudeRadians), T(tx::LongitudeRadians)};
    if (narrow)
        return {T(tx::LatitudeDmsNarrow), T(tx::LongitudeDmsNarrow)};
    return {T(tx::LatitudeDms), T(tx::LongitudeDms)};
}

// ---- The projection-parameter tables ------------------------------------------------

void Writer::projectionParameters(bool vn2000)
{
    const QString para = QStringLiteral("\\pard\\intbl\\itap1\\li0\\fi0\\ri0\\sb0\\sa0");
    const QString qc = para + QStringLiteral("\\qc\\wpparflg32"), ql = para + QStringLiteral("\\ql\\wpparflg32");
    Table t;
    t.width = vn2000 ? 9360 : 8472;
    t.valign = QStringLiteral("\\clvertalt");
    t.repeatHeaders = false;
    const int prefs[4] = {960, vn2000 ? 2800 : 2551, vn2000 ? 2800 : 2552, vn2000 ? 2800 : 2410};
    // Running sums from the left edge -108 with the narrower set of widths: -108 + 960 = 852, +
    // 2551 = 3403, + 2552 = 5955, + 2410 = 8365.
    const int rights[4] = {852, 3403, 5955, 8365};
    const QString& code = in_.Matinh;
    const bool newCt = in_.newSystem == kSystemConstruction;
    QString oldLabel, newLabel;
    // A construction target is tested before the conversion code, because its columns are named
    // after the systems and not after the kind of coordinates. A code that matches no branch, such
    // as BLtoBL, leaves both labels empty.
    if (newCt) {
        static const ReportText* names[] = {&tx::SystemVN2000, &tx::SystemWGS84, &tx::SystemUTM};
        oldLabel = vn2000 ? (in_.oldSystem >= 0 && in_.oldSystem <= 2 ? T(*names[in_.oldSystem]) : QString())
                          : T(tx::SystemHN72);
        newLabel = T(tx::SystemConstruction);
    } else if (code == QLatin1String("XYtoXY")) {
        oldLabel = T(tx::FirstZone);
        newLabel = T(tx::SecondZone);
    } else if (code == QLatin1String("BLtoXY")) {
        oldLabel = T(tx::GeodeticSystem);
        newLabel = T(tx::GridSystem);
    } else if (code == QLatin1String("XYtoBL")) {
        oldLabel = T(tx::GridSystem);
        newLabel = T(tx::GeodeticSystem);
    }
    std::vector<Cell> head;
    const QStringList headTexts{T(tx::No), T(tx::ProjectionParameter), oldLabel, newLabel};
    for (int k = 0; k < 4; ++k)
        head.push_back(cell(prefs[k], rights[k], qc, true, headTexts[k]));
    t.headers.push_back(head);
    t.data = head;
    for (Cell& c : t.data)
        c.bold = false;
    // The parameter names are set to the left; the other columns keep the centred paragraph of the
    // heading.
    t.data[1].para = ql;
    const bool oldPlane = in_.oldKind == kKindXY, newPlane = in_.newKind == kKindXY;
    const QString oldMeridian = oldPlane ? meridian(in_.EKTDoCu, in_.EKTPhutCu) : QString();
    // Going from a plane system to a construction system, the meridian is shown in the old column
    // alone. Otherwise the new column gets its own meridian whenever the new side is a plane
    // system.
    const QString newMeridian =
        newPlane && !(oldPlane && newCt) ? meridian(in_.EKTdoMoi, in_.EKTPhutMoi) : QString();
    // The height belongs to a projection, so a purely geodetic side has none: XYtoBL fills only
    // the old column and BLtoXY only the new one. XYtoXY and construction jobs fill both.
    const bool bothHeights = newCt || code == QLatin1String("XYtoXY");
    const QString oldHC = bothHeights || code == QLatin1String("XYtoBL") ? rtfEscape(in_.EditHCcu.trimmed()) : QString();
    const QString newHC = bothHeights || code == QLatin1String("BLtoXY") ? rtfEscape(in_.EditHCMoi.trimmed()) : QString();
    auto zone = [&](int item) { return T(item == 0 ? tx::Zone3 : tx::Zone6); };
    t.rows.push_back({QStringLiteral("1"), T(tx::CentralMeridianRow), oldMeridian, newMeridian});
    t.rows.push_back({QStringLiteral("2"), T(tx::ProjectionHeight), oldHC, newHC});
    if (vn2000)
        t.rows.push_back({QStringLiteral("3"), T(tx::ProjectionZoneRow), oldPlane ? zone(in_.zoneOld) : QString(),
                          newPlane && !newCt ? zone(in_.zoneNew) : QString()});
    sL.Add(tableText(t, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\plain\\fs26\\par")));
}

// ---- Same datum, plane and geodetic --------------------------------------------------

void Writer::sameSystemPlaneGeodetic()
{
    tableTitle(QStringLiteral("\\qc\\wpparflg32\\plain\\fs26\\b\\ul "), tx::Table2Results,
               QStringLiteral("\\pard\\plain\\qc\\wpparflg32\\plain\\fs26\\b\\ul\\par"));
    // The table title is already in the document at this point. With unusable columns the section
    // ends after its title, without table, date lines or result file.
    const Columns c = columnsOf(in_.points, false);
    if (!c.valid)
        return;
    const QString& code = in_.Matinh;
    QString oldGroup, newGroup;
    QStringList oldCols, newCols;
    const QStringList plane{T(tx::Northing), T(tx::Easting)};
    // Preferred widths of the name, the four coordinates and the two groups. A group has to equal
    // the sum of its two columns, here 1700 + 1800 = 3500. Each variant below also keeps the total
    // at 9953 with the 960 of the number column, for example 960 + 1993 + 3700 + 3300, giving the
    // angle columns more room.
    int name = 1993, ox = 1700, oy = 1800, nx = 1700, ny = 1800, og = 3500, ng = 3500;
    if (code == QLatin1String("BLtoXY")) {
        oldGroup = T(tx::GeodeticSystem), newGroup = T(tx::GridSystem);
        oldCols = latLon(true, false), newCols = plane;
        ox = 1800, oy = 1900, nx = 1700, ny = 1600, og = 3700, ng = 3300;
    } else if (code == QLatin1String("XYtoBL")) {
        oldGroup = T(tx::GridSystem), newGroup = T(tx::GeodeticSystem);
        oldCols = plane, newCols = latLon(false, false);
        ox = 1700, oy = 1600, nx = 1800, ny = 1900, og = 3300, ng = 3700;
    } else if (code == QLatin1String("XYtoXY")) {
        oldGroup = T(tx::FirstZone), newGroup = T(tx::SecondZone);
        oldCols = newCols = plane;
        name = 2193, ox = 1725, oy = 1675, nx = 1725, ny = 1675, og = 3400, ng = 3400;
    } else {
        oldGroup = newGroup = T(tx::GeodeticSystem);
        oldCols = latLon(true, false), newCols = latLon(false, false);
    }
    Table t = planeTable({name, og, ng}, {ox, oy, nx, ny}, {oldGroup, newGroup}, oldCols + newCols);
    const QStringList file = twoResultRows(c, t);
    sL.Add(tableText(t, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\plain\\fs26\\b\\ul\\par")));
    dateLines();
    addResultFile(QStringLiteral("_kq.xy"), file);
}

// ---- Geocentric tables (same datum with XYZ, and other datum) -------------------------

struct WideLayout {
    int width;
    int h1Pref[4], h1Right[4];
    int h2Pref[8], h2Right[8];
};

void Writer::sameSystemGeocentric()
{
    const Columns c = columnsOf(in_.points, true);
    if (!c.valid)
        return;
    const QString& code = in_.Matinh;
    const QStringList plane{T(tx::Northing), T(tx::Easting), T(tx::HeightOfGeocentricTable)};
    const QStringList geocentric{QStringLiteral("X(m)"), QStringLiteral("Y(m)"), QStringLiteral("Z(m)")};
    // The lambda returns its list by value, and that has to stay so: operator<< gives back a
    // reference to the temporary list from latLon, which is gone after the statement.
    auto geodetic = [&](bool input) { return latLon(input, true) << T(tx::Height); };
    QString og, ng, suffix;
    QStringList oc, nc;
    if (code == QLatin1String("BLtoXYZ"))
        og = T(tx::GeodeticSystemBare), ng = T(tx::GeocentricSystemBare), oc = geodetic(true), nc = geocentric,
        suffix = QStringLiteral("_kq.xyz");
    else if (code == QLatin1String("XYZtoBL"))
        og = T(tx::GeocentricSystemBare), ng = T(tx::GeodeticSystemBare), oc = geocentric, nc = geodetic(false),
        suffix = QStringLiteral("_kq.blh");
    else if (code == QLatin1String("XYtoXYZ"))
        og = T(tx::GridSystemBare), ng = T(tx::GeocentricSystemBare), oc = plane, nc = geocentric,
        suffix = QStringLiteral("_kq.xyz");
    else if (code == QLatin1String("XYZtoXY"))
        og = T(tx::GeocentricSystemBare), ng = T(tx::GridSystemBare), oc = geocentric, nc = plane,
        suffix = QStringLiteral("_kq.xyh");
    else
        og = ng = T(tx::GeocentricSystemBare), oc = nc = geocentric;
    const QString p = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0");
    Table t;
    t.start = QStringLiteral("\\pard\\tblstart1{");
    t.width = 14742;
    std::vector<Cell> h1{cell(900, 792, p + "\\sb0\\sa0\\qc\\wpparflg64", true, T(tx::No)),
                         cell(1969, 2761, p + "\\sb0\\sa0\\qc\\wpparflg64", true, T(tx::PointName)),
                         cell(5938, 8699, p + "\\sb0\\sa0\\qc\\wpparflg64", true, og),
                         cell(5937, 14636, p + "\\sb60\\sa60\\qc\\wpparflg64", true, ng)};
    // Here the number and name cells are merged vertically: \clvmgf starts the merge in the first
    // heading row and \clvmrg continues it in the second. Both words must be set on the same
    // columns, or the merge falls apart.
    h1[0].merge = h1[1].merge = QStringLiteral("\\clvmgf");
    const int prefs[8] = {900, 1969, 1980, 1980, 1980, 1980, 1979, 1979};
    const int rights[8] = {792, 2761, 4741, 6721, 8701, 10681, 12660, 14639};
    const QStringList texts = QStringList{QString(), QString()} + oc + nc;
    std::vector<Cell> h2, data;
    for (int k = 0; k < 8; ++k) {
        const QString sp = k < 2 ? QStringLiteral("\\sb120\\sa0") : QStringLiteral("\\sb60\\sa60");
        h2.push_back(cell(prefs[k], rights[k], p + sp + "\\qc\\wpparflg96", true, texts[k]));
        data.push_back(cell(prefs[k], rights[k], p + "\\sb60\\sa60\\qc\\wpparflg96"));
    }
    h2[0].merge = h2[1].merge = QStringLiteral("\\clvmrg");
    t.headers = {h1, h2};
    t.data = data;
    const QStringList file = threeResultRows(c, t);
    sL.Add(tableText(t, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs26\\par")));
    if (!suffix.isEmpty())
        addResultFile(suffix, file);
}

void Writer::otherDatum()
{
    const Columns c = columnsOf(in_.points, true);
    if (!c.valid)
        return;
    const QString& code = in_.Matinh;
    // Splits the code at "to": "XYHtoBLH" gives "XYH" for the old side and "BLH" for the new.
    // These halves choose both the group labels and the column headings.
    const QString oldHalf = code.section(QStringLiteral("to"), 0, 0), newHalf = code.section(QStringLiteral("to"), 1);
    auto kindLabel = [&](const QString& half) {
        if (half == QLatin1String("XYH")) return T(tx::GridSystemColon);
        if (half == QLatin1String("BLH")) return T(tx::GeodeticSystemColon);
        if (half == QLatin1String("XYZ")) return T(tx::GeocentricSystemColon);
        return QString();
    };
    auto systemName = [&](int system, bool oldSide) {
        switch (system) {
        case 0: return QStringLiteral("VN-2000");
        case 1: return QStringLiteral("WGS-84");
        case 2: return QStringLiteral("UTM");
        case 3: return QStringLiteral("HN72");
        case 6: return oldSide ? T(tx::OldName) : T(tx::NewName);
        default: return QString();
        }
    };
    // Gives the central meridian and zone width of a plane side. It is written only for the three
    // codes that combine XYH and BLH with a plane side; for other codes the paragraph stays empty.
    // For BLHtoXYH the old line is empty and the new one is filled.
    auto zoneLine = [&](bool oldSide) {
        const bool written = oldSide ? (code == QLatin1String("XYHtoBLH") || code == QLatin1String("XYHtoXYH"))
                                     : (code == QLatin1String("XYHtoXYH") || code == QLatin1String("BLHtoXYH"));
        if (!written)
            return QString();
        const double k = oldSide ? in_.Heso : in_.Heso1;
        // The factors are compared exactly, which works for values set from the same literals. A
        // factor that differs even in its last bit prints the line without a zone width.
        const QString digit = k == 0.9999 ? QStringLiteral("3°") : k == 0.9996 ? QStringLiteral("6°") : QString();
        return T(tx::CentralMeridian) + rtfEscape(oldSide ? in_.EKTDoCu : in_.EKTdoMoi) + QStringLiteral("° ") +
               rtfEscape(oldSide ? in_.EKTPhutCu : in_.EKTPhutMoi) + QStringLiteral("'") + T(tx::ProjectionZone) + digit;
    };
    const QStringList plane{T(tx::Northing), T(tx::Easting), T(tx::Elevation)};
    const QStringList geocentric{QStringLiteral("X(m)"), QStringLiteral("Y(m)"), QStringLiteral("Z(m)")};
    auto columns = [&](const QString& half, bool input) {
        if (half == QLatin1String("XYH")) return plane;
        if (half == QLatin1String("XYZ")) return geocentric;
        return latLon(input, false) << T(tx::Height);
    };
    const QString zonePara = QStringLiteral("\\sb60\\sa60\\vertalc\\wpparflg64\\bgbnil\\plain\\fs26\\b ");
    // Row 1 in the five strings of the report: up to the old group's label,
    // its zone line, the new group's label, its zone line, and the rest.
    sL.Add(QStringLiteral("\\pard\\tblstart1{") + [&] {
        Table t;
        t.width = 14567;
        std::vector<Cell> h1{cell(967, 859, "\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\qc\\wpparflg64", true, T(tx::No)),
                             cell(1978, 2837, "\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\qc\\wpparflg64", true,
                                  T(tx::PointName)),
                             cell(5954, 8791, {}), cell(5670, 14461, {})};
        h1[0].merge = h1[1].merge = QStringLiteral("\\clvmgf");
        return rowDefinition(t, h1, true) + content(h1[0], h1[0].text, true) + QStringLiteral("\\cell") +
               content(h1[1], h1[1].text, true) +
               QStringLiteral("\\cell\\pard\\intbl\\li0\\fi0\\ri0\\sb120\\sa0\\qc\\wpparflg64\\clshdnil\\pard\\intbl\\plain\\sb120\\qc\\vertalc\\wpparflg64\\bgbnil\\plain\\fs26\\b ") +
               kindLabel(oldHalf) + systemName(in_.oldSystem, true) + QStringLiteral("\\par");
    }());
    sL.Add(zonePara + zoneLine(true));
    sL.Add(QStringLiteral("\\cell\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\qc\\wpparflg64\\clshdnil\\pard\\intbl\\plain\\qc\\vertalc\\wpparflg64\\bgbnil\\plain\\fs26\\b ") +
           kindLabel(newHalf) + systemName(in_.newSystem, false) + QStringLiteral("\\par"));
    sL.Add(zonePara + zoneLine(false));
    const QString p = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0");
    const int prefs[8] = {967, 1978, 2127, 1985, 1843, 1985, 1985, 1701};
    const int rights[8] = {859, 2837, 4964, 6949, 8792, 10777, 12762, 14463};
    const QStringList texts = QStringList{QString(), QString()} + columns(oldHalf, true) + columns(newHalf, false);
    Table t;
    t.width = 14567;
    std::vector<Cell> h2, data;
    for (int k = 0; k < 8; ++k) {
        const QString sp = k < 2 ? QStringLiteral("\\sb120\\sa0") : QStringLiteral("\\sb60\\sa60");
        h2.push_back(cell(prefs[k], rights[k], p + sp + "\\qc\\wpparflg96", true, texts.value(k)));
        data.push_back(cell(prefs[k], rights[k], p + "\\sb60\\sa60\\qc\\wpparflg96"));
    }
    h2[0].merge = h2[1].merge = QStringLiteral("\\clvmrg");
    // The empty entry stands for the heading row already written above. It keeps h2 at index 1, so
    // that tableBody, started from 1, opens a new group for it.
    t.headers = {{}, h2};
    t.data = data;
    const QStringList file = threeResultRows(c, t);
    // The leading "\cell\row}" closes the hand-written heading row, so this must directly follow
    // the zone line of the new system.
    sL.Add(QStringLiteral("\\cell\\row}") + tableBody(t, 1, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs26\\par")));
    addResultFile(QStringLiteral("_kq.xyh"), file);
}

// ---- VN2000 <-> HN72 -------------------------------------------------------------------

void Writer::vn2000Hn72()
{
    const Columns c = columnsOf(in_.points, false);
    if (!c.valid)
        return;
    // Job 2 is the direction VN2000 to HN72; any other job that gets here is treated as the
    // reverse.
    const bool toHn72 = in_.job == 2;
    const QString groupPara = QStringLiteral(
        "\\pard\\intbl\\li0\\fi0\\ri0\\sb0\\sa0\\qc\\wpparflg64\\clshdnil\\pard\\intbl\\plain\\qc\\vertalc\\wpparflg64\\bgbnil\\plain\\fs26\\b ");
    const QString lead = QStringLiteral("\\vertalc\\wpparflg64\\bgbnil\\plain\\fs26\\b  ");
    const QString zoneLead = QStringLiteral("\\vertalc\\wpparflg64\\bgbnil\\plain\\fs26\\b    ");
    auto meridianText = [&](const QString& d, const QString& m) {
        return T(tx::CentralMeridianColon) + rtfEscape(d) + QStringLiteral("° ") + rtfEscape(m) + QStringLiteral("'");
    };
    // The zone width belongs to the VN2000 side, so it is taken from the old zone when converting
    // to HN72 and from the new zone otherwise. Item 0 is the 3 degree zone, anything else the 6
    // degree zone. The line is added under the matching group below.
    const int zoneItem = toHn72 ? in_.zoneOld : in_.zoneNew;
    const QString zoneText = T(zoneItem == 0 ? tx::ZoneLine3 : tx::ZoneLine6);
    Table t;
    t.left = -284;
    t.width = 9640;
    const QString p = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0");
    std::vector<Cell> h1{cell(720, 436, p + "\\sb60\\sa60\\qc\\wpparflg64", true, T(tx::No)),
                         cell(1947, 2383, p + "\\sb60\\sa60\\qc\\wpparflg64", true, T(tx::PointName)),
                         cell(3430, 5813, {}), cell(3544, 9357, {})};
    h1[0].merge = h1[1].merge = QStringLiteral("\\clvmgf");
    sL.Add(QStringLiteral("\\pard\\tblstart1{") + rowDefinition(t, h1, true) + content(h1[0], h1[0].text, true) +
           QStringLiteral("\\cell") + content(h1[1], h1[1].text, true) + QStringLiteral("\\cell") + groupPara +
           T(toHn72 ? tx::GridVN2000 : tx::GridHN72) + QStringLiteral("\\par"));
    sL.Add(lead + meridianText(in_.EKTDoCu, in_.EKTPhutCu) + QStringLiteral("\\par"));
    if (toHn72)
        sL.Add(zoneLead + zoneText);
    sL.Add(QStringLiteral("\\cell") + groupPara + T(toHn72 ? tx::GridHN72 : tx::GridVN2000) + QStringLiteral("\\par"));
    sL.Add(lead + meridianText(in_.EKTdoMoi, in_.EKTPhutMoi));
    if (!toHn72)
        sL.Add(zoneLead + zoneText);
    // The row starts at -284 and the right edges add up the widths from there: -284 + 720 = 436, +
    // 1947 = 2383, and so on up to 7657 + 1701 = 9358.
    const int prefs[6] = {720, 1947, 1729, 1702, 1843, 1701};
    const int rights[6] = {436, 2383, 4112, 5814, 7657, 9358};
    const QStringList texts{QString(), QString(), T(tx::Northing), T(tx::Easting), T(tx::Northing), T(tx::Easting)};
    std::vector<Cell> h2, data;
    for (int k = 0; k < 6; ++k) {
        h2.push_back(cell(prefs[k], rights[k], p + "\\sb60\\sa60\\qc\\wpparflg96", true, texts[k]));
        data.push_back(cell(prefs[k], rights[k], p + "\\sb60\\sa60\\qc\\wpparflg96"));
    }
    h2[0].merge = h2[1].merge = QStringLiteral("\\clvmrg");
    t.headers = {{}, h2};
    t.data = data;
    // The list of decimals starts at one, so item 0 means one decimal and item 2 means three.
    const int decimals = in_.lengthItem + 1;
    // A result is written as a number with the chosen decimals, X with seven
    // and Y with six digits before the point; an empty or unreadable result
    // stays an empty field rather than a made-up zero.
    auto padded = [&](const QString& text, double below) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return QString();
        const QString s = platform::formatFixed(v, decimals, 3);
        // A single zero is put in front of a value from 0 up to the limit. An X of 987654 is below
        // 1000000 and starts as 0987654; an X of 1234567 and negative values stay as formatted.
        return v < below && v >= 0 ? QStringLiteral("0") + s : s;
    };
    QStringList file;
    const platform::GridModel& g = *in_.points;
    for (int r = 2; r <= lastRow(); ++r) {
        t.rows.push_back({cellOf(g, 0, r), cellOf(g, c.c.name, r), cellOf(g, c.c.X, r), cellOf(g, c.c.Y, r),
                          trimmedOf(g, c.R + 1, r), trimmedOf(g, c.R + 2, r)});
        // The padding is for the result file. The table above shows the results as they stand in
        // the grid.
        file << QStringList{g.cell(0, r), g.cell(c.c.name, r), padded(g.cell(c.R + 1, r), 1000000.0),
                            padded(g.cell(c.R + 2, r), 100000.0)}
                    .join(u'\t');
    }
    sL.Add(QStringLiteral("\\cell\\row}") + tableBody(t, 1, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs24\\par")));
    addResultFile(toHn72 ? QStringLiteral("_kq.t72") : QStringLiteral("_kq.vn2"), file);
}

// ---- Construction systems -----------------------------------------------------------

void Writer::construction()
{
    tableTitle(QStringLiteral("\\qc\\wpparflg32\\plain\\fs26\\b\\ul "), tx::Table2Results,
               QStringLiteral("\\pard\\plain\\qc\\wpparflg32\\plain\\fs26\\b\\ul\\par"));
    const Columns c = columnsOf(in_.points, false);
    if (!c.valid)
        return;
    auto systemName = [&](int s) {
        static const ReportText* names[] = {&tx::SystemVN2000, &tx::SystemWGS84, &tx::SystemUTM, &tx::SystemHN72};
        return s >= 0 && s <= 3 ? T(*names[s]) : QString();
    };
    const bool oldCt = in_.oldSystem == kSystemConstruction, newCt = in_.newSystem == kSystemConstruction;
    const QString og = oldCt && newCt ? T(tx::SystemConstruction1) : oldCt ? T(tx::SystemConstruction) : systemName(in_.oldSystem);
    const QString ng = oldCt && newCt ? T(tx::SystemConstruction2) : newCt ? T(tx::SystemConstruction) : systemName(in_.newSystem);
    const QStringList plane{T(tx::Northing), T(tx::Easting)};
    Table t = planeTable({1943, 3550, 3550}, {1800, 1750, 1800, 1750}, {og, ng}, plane + plane);
    const QStringList file = twoResultRows(c, t);
    // Gives each point row an entry first, so that the entry pushed after the origin row lands on
    // that row. Without it the first point would be written bold.
    t.boldRows.assign(t.rows.size(), false);
    auto f = [&](double v) { return platform::formatFixed(v, in_.Tpdai, 3); };
    // Rows 2 to LineTF hold LineTF - 1 points, so LineTF is the next number: with LineTF 5 there
    // are four points and the origin is number 5. The origin has the same coordinates in both
    // systems. It is added after the file's lines were gathered, so it appears in the table but
    // not in the result file.
    t.rows.push_back({QString::number(in_.LineTF), T(tx::OriginPoint), f(in_.Xg), f(in_.Yg), f(in_.Xg), f(in_.Yg)});
    t.boldRows.push_back(true);
    sL.Add(tableText(t, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\plain\\fs26\\b\\ul\\par")));
    dateLines();
    addResultFile(QStringLiteral("_kq.xy"), file);
}

// ---- Common points --------------------------------------------------------------------

void Writer::commonPointsTable(const platform::GridModel& g, bool results)
{
    if (results)
        tableTitle(QStringLiteral("\\qc\\wpparflg96\\plain\\fs26\\b\\ul "), tx::Table3Results,
                   QStringLiteral("\\pard\\plain\\qc\\plain\\fs26\\b\\ul\\par"));
    else
        tableTitle(QStringLiteral("\\wpparflg64\\plain\\fs26\\b\\ul "), tx::Table1Common,
                   QStringLiteral("\\pard\\plain\\qc\\plain\\fs26\\b\\ul\\par"));
    const Columns c = columnsOf(&g, false);
    if (!c.valid)
        return;
    const QString p = QStringLiteral("\\pard\\intbl\\itap1\\li0\\fi0\\ri0\\sb0\\sa0\\qc");
    Table t;
    t.width = 9999;
    std::vector<Cell> h1{cell(960, 852, p + "\\wpparflg64", true, T(tx::No)),
                         cell(1843, 2695, p + "\\wpparflg64", true, T(tx::PointName)),
                         cell(3638, 6333, p + "\\wpparflg64", true, T(tx::OldGridSystem)),
                         cell(3559, 9892, p + "\\wpparflg64", true, T(tx::NewGridSystem))};
    h1[0].borders = h1[1].borders = QStringLiteral("trl");
    const int prefs[6] = {960, 1843, 1795, 1843, 1843, 1716};
    const int rights[6] = {852, 2695, 4490, 6333, 8176, 9892};
    const QStringList texts{QString(), QString(), T(tx::Northing), T(tx::Easting), T(tx::Northing), T(tx::Easting)};
    std::vector<Cell> h2, data;
    for (int k = 0; k < 6; ++k) {
        h2.push_back(cell(prefs[k], rights[k], p + "\\wpparflg96", true, texts[k]));
        data.push_back(cell(prefs[k], rights[k], p + "\\wpparflg32"));
        if (k < 2)
            h2.back().borders = QStringLiteral("brl");
    }
    t.headers = {h1, h2};
    t.data = data;
    t.laterFirstPara = p + QStringLiteral("\\wpparflg96");
    QStringList file;
    // Every row that holds a point, also after an empty row.
    for (int r = 2; r < g.rowCount(); ++r) {
        if (g.cell(c.c.X, r).trimmed().isEmpty())
            continue;
        const QString x2 = results ? trimmedOf(g, c.R + 1, r) : cellOf(g, c.R + 1, r);
        const QString y2 = results ? trimmedOf(g, c.R + 2, r) : cellOf(g, c.R + 2, r);
        t.rows.push_back({cellOf(g, 0, r), trimmedOf(g, c.c.name, r), cellOf(g, c.c.X, r), cellOf(g, c.c.Y, r), x2, y2});
        file << QStringList{g.cell(0, r), g.cell(c.c.name, r), g.cell(c.R + 1, r), g.cell(c.R + 2, r)}.join(u'\t');
    }
    sL.Add(tableText(t, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\plain\\fs26\\b\\ul\\par")));
    if (results) {
        dateLines();
        addResultFile(QStringLiteral("_kqmoi.xy"), file);
    }
}

// A table of the fit (its parameters, its residuals): indented 1134 twips,
// 8080 wide, one bold heading row, the first two columns centred and the
// numbers to the right; `widths` are the columns' preferred widths, which
// also place their right edges.
Table Writer::fitTable(const std::vector<int>& widths, const QStringList& head) const
{
    const QString p = QStringLiteral("\\pard\\intbl\\li0\\fi0\\ri0\\sb60\\sa60");
    Table t;
    t.start = QStringLiteral("\\pard\\tblstart1{");
    t.left = 1134;
    t.width = 8080;
    t.valign = QStringLiteral("\\clvertalt");
    std::vector<Cell> h, data;
    // Right edges are the running sum from the left edge. For the parameter widths 960, 1735, 2835
    // and 2551 starting at 1134 they are 2094, 3829, 6664 and 9215, so changing one width moves
    // the columns after it.
    int right = t.left;
    for (size_t k = 0; k < widths.size(); ++k) {
        right += widths[k];
        h.push_back(cell(widths[k], right, p + "\\qc\\wpparflg64", true, head.value(int(k))));
        data.push_back(cell(widths[k], right, p + (k >= 2 ? "\\qr" : "\\qc") + "\\wpparflg96"));
    }
    t.headers = {h};
    t.data = data;
    return t;
}

void Writer::parameters()
{
    tableTitle(QStringLiteral("\\qc\\wpparflg96\\plain\\fs26\\b\\ul "), tx::Table2Parameters,
               QStringLiteral("\\pard\\plain\\qc\\wpparflg96\\plain\\fs26\\b\\par"));
    Table t = fitTable({960, 1735, 2835, 2551}, {T(tx::No), T(tx::Parameter), T(tx::Value), T(tx::MeanSquareError)});
    t.repeatHeaders = false;
    QString m0;
    // Without a fit the table keeps its heading and one empty row, and the unit weight line below
    // is printed without a value. Lists shorter than FitParamCount give empty cells, since value()
    // returns a default for a missing index.
    if (in_.fit) {
        const TPlaneFit& f = *in_.fit;
        // The fit's lists count from 0; the table numbers its rows from 1.
        for (int i = 0; i < f.FitParamCount; ++i)
            t.rows.push_back({QString::number(i + 1), rtfEscape(f.FitParamNames.value(i)),
                              rtfEscape(f.FitParamValues.value(i)), rtfEscape(f.FitParamErrors.value(i))});
        m0 = rtfEscape(f.FitM0Text);
    }
    sL.Add(tableText(t, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs26\\par")));
    sL.Add(QStringLiteral("\\li1134\\plain\\fs26 ") + T(tx::UnitWeightError) + m0 + QStringLiteral("\\par"));
    sL.Add(QStringLiteral("\\pard\\plain\\wpparflg96\\plain\\fs26\\par"));
}

// Each common point's residual under the fit (fitted minus given, metres),
// so a point that does not fit the others shows.
void Writer::residuals()
{
    if (!in_.fit)
        return;
    const TPlaneFit& f = *in_.fit;
    // The residual vectors count points from 1 and leave element 0 unused, hence the - 1: four
    // points need vectors of five elements. Taking the smallest count keeps the index in range in
    // both vectors. An empty vector gives -1, and the section is left out together with its title.
    const int n = std::min({f.FitPointCount, int(f.FitResidualX.size()) - 1, int(f.FitResidualY.size()) - 1});
    if (n <= 0)
        return;
    tableTitle(QStringLiteral("\\qc\\wpparflg96\\plain\\fs26\\b\\ul "), tx::ResidualsTitle,
               QStringLiteral("\\pard\\plain\\qc\\wpparflg96\\plain\\fs26\\b\\par"));
    Table t = fitTable({960, 1735, 1795, 1795, 1795}, {T(tx::No), T(tx::PointName), QStringLiteral("vX (m)"),
                                                       QStringLiteral("vY (m)"), QStringLiteral("vS (m)")});
    for (int i = 1; i <= n; ++i) {
        const double vx = f.FitResidualX[size_t(i)], vy = f.FitResidualY[size_t(i)];
        // The names share the 1-based index of the residuals, but their list may be shorter; a
        // point without a name is still listed.
        const QString name = size_t(i) < f.FitPointNames.size() ? f.FitPointNames[size_t(i)] : QString();
        // The last column is the length of the residual vector: vX 0.003 and vY 0.004 give vS
        // 0.0050.
        t.rows.push_back({QString::number(i), rtfEscape(name.trimmed()), platform::formatFixed(vx, 4),
                          platform::formatFixed(vy, 4), platform::formatFixed(std::hypot(vx, vy), 4)});
    }
    sL.Add(tableText(t, QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\wpparflg96\\plain\\fs26\\par")));
    sL.Add(QStringLiteral("\\pard\\plain\\wpparflg96\\plain\\fs26\\par"));
}

// ---- The document ------------------------------------------------------------------------

void Writer::run()
{
    const QString& code = in_.Matinh;
    const bool planeGeodetic = code == QLatin1String("BLtoXY") || code == QLatin1String("XYtoBL") ||
                               code == QLatin1String("XYtoXY") || code == QLatin1String("BLtoBL");
    const bool geocentric = code == QLatin1String("BLtoXYZ") || code == QLatin1String("XYZtoBL") ||
                            code == QLatin1String("XYZtoXY") || code == QLatin1String("XYtoXYZ") ||
                            code == QLatin1String("XYZtoXYZ");
    // Systems 0 to 2 share the layout with a zone row, and HN72 has the one without it. For other
    // old systems no parameter table is written.
    auto parameterTable = [&] {
        if (in_.oldSystem >= 0 && in_.oldSystem <= 2)
            projectionParameters(true);
        else if (in_.oldSystem == kSystemHN72)
            projectionParameters(false);
    };
    // This job is handled before the test on LineTF, because its tables take their rows from the
    // grids and from the fit. in_.points has to be set here; in_.common may be null, and then the
    // table of given points is left out.
    if (in_.job == kJobCommonPoints) {
        out_.hasContent = true;
        DauRTFA4TimeNew(sL);
        methodTitle();
        if (in_.common)
            commonPointsTable(*in_.common, false);
        parameters();
        residuals();
        commonPointsTable(*in_.points, true);
        DuoiRTF(sL);
        return;
    }
    // A run that converted nothing has no report: nothing is written.
    if (in_.LineTF <= 0 || !in_.points || (in_.job == kJobSameSystem && !planeGeodetic && !geocentric))
        return;
    out_.hasContent = true;
    switch (in_.job) {
    case kJobSameSystem:
        if (planeGeodetic) {
            DauRTFA4TimeNew(sL);
            projectionTitle();
            parameterTable();
            sameSystemPlaneGeodetic();
        } else {
            // The geocentric tables have eight columns and are about 14700 twips wide, so they
            // need the landscape page. The plane and geodetic tables fit six columns on a portrait
            // page.
            DauRTFA4NATimeNew(sL);
            resultTableTitle();
            sameSystemGeocentric();
        }
        break;
    case kJobOtherDatum:
        DauRTFA4NATimeNew(sL);
        resultTableTitle();
        otherDatum();
        break;
    case kJobVN2000toHN72:
    case kJobHN72toVN2000:
        DauRTFA4TimeNew(sL);
        resultTableTitle();
        vn2000Hn72();
        break;
    case kJobConstruction:
        DauRTFA4TimeNew(sL);
        projectionTitle();
        parameterTable();
        construction();
        break;
    default: break;
    }
    DuoiRTF(sL);
}

// ---- Headers ----------------------------------------------------------------------------

void header(ReportDocument& sL, bool landscape)
{
    const QString fonts = landscape
        ? QStringLiteral(R"({\f1\fnil\fcharset238 Times New Roman;}{\f2\fnil\fcharset0 Times New Roman;})")
        : QStringLiteral(R"({\f1\fnil\fcharset0 Times New Roman;}{\f2\fnil\fcharset238 Times New Roman;})");
    const QString page = landscape
        ? QStringLiteral(R"(\landscape\wpprheadfoot1\paperw16839\paperh11907\margl1134\margr851\margt1134\margb992)")
        : QStringLiteral(R"(\wpprheadfoot1\paperw11907\paperh16839\margl1440\margr992\margt851\margb1134)");
    sL.Add(QStringLiteral(R"({\rtf1\ansi\deff0\uc1\ansicpg1252\deftab720{\fonttbl{\f0\fnil\fcharset1 Times New Roman;})") +
           fonts +
           QStringLiteral(R"({\f3\fnil\fcharset163 Times New Roman;}{\f4\fnil\fcharset2 Wingdings;}{\f5\fnil\fcharset2 Symbol;}{\f6\fnil\fcharset1 Arial;}{\f7\fnil\fcharset1 Calibri Light;}})") +
           platform::report::colourTable() + page +
           QStringLiteral(R"(\headery720\footery720\pgbrdrhead\pgbrdrfoot\pgbrdropt32\ftnbj\sftnbj\sftnrstcont\nocolbal\sftnnar\saftnnar\fet0\endnhere\sectdefaultcl{\*\generator WPTools_7.000-PRM;}{\info{\*\author BRELKO})"));
    sL.Add(QStringLiteral(R"({\*\operator BRELKO})"));
    // The first brace closes the \info group opened two strings earlier, and the second opens the
    // style sheet. That group is closed by the extra brace at the end of the last style, so a new
    // style has to go before that one.
    sL.Add(QStringLiteral(R"(}{\stylesheet)"));
    static const char* const styles[] = {
        R"({\s1\li0\fi0\ri0\sb0\sa0\qj\vertalt\f0\fs24 Normal;})",
        R"({\s2\li0\fi0\ri0\sb240\sa60\qj\vertalt\f6\fs26\b\i heading 2;})",
        R"({\s3\li0\fi0\ri0\sb240\sa60\qj\vertalt\f6\fs24\b heading 3;})",
        R"({\s4\li0\fi0\ri0\sb240\sa60\qj\vertalt\f0\fs26\b heading 4;})",
        R"({\s5\li0\fi0\ri0\sb240\sa60\qj\vertalt\f0\fs24\b\i heading 5;})",
        R"({\s6\li0\fi0\ri0\sb240\sa60\qj\vertalt\f0\fs22 heading 7;})",
        R"({\s7\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs26 Default Paragraph Font;})",
        R"({\s8\li0\fi0\ri0\sb0\sa0\ql\vertalt\f6\fs26\b\i\sbasedon7 Heading 2 Char;})",
        R"({\s9\li0\fi0\ri0\sb0\sa0\ql\vertalt\f7\fs26\b\sbasedon7 Heading 3 Char;})",
        R"({\s10\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs28\b\sbasedon7 Heading 4 Char;})",
        R"({\s11\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs26\b\i\sbasedon7 Heading 5 Char;})",
        R"({\s12\li0\fi0\ri0\sb0\sa0\ql\vertalt\fs24 Heading 7 Char;}})"};
    for (const char* s : styles)
        sL.Add(QString::fromLatin1(s));
}

} // namespace

void DauRTFA4TimeNew(ReportDocument& sL) { header(sL, false); }
void DauRTFA4NATimeNew(ReportDocument& sL) { header(sL, true); }
void DuoiRTF(ReportDocument& sL) { sL.Add(QStringLiteral("}}")); }

// The Writer keeps references to `input` and `out` and is destroyed at the end of the statement,
// before `out` is returned. For a run without a report the document is empty and hasContent is
// false, which the caller should test before saving.
TReportOutput CreatRTF(const TReportInput& input)
{
    TReportOutput out;
    Writer(input, out).run();
    return out;
}

QString reportNameOf(const QString& jobFile) { return ReplaceFileExt(jobFile, u".rtf"); }

// Saves the report and then its result files. Returns the path really written, which may differ
// from `path`, or an empty string when nothing was saved. Failures of the result files do not
// change the return value; they are reported through `problems`, which may be null.
QString SaveReportFiles(const TReportOutput& report, const QString& path, QStringList* problems)
{
    const QByteArray bytes = report.document.toBytes();
    QString written;
    QString error;
    if (platform::writeFileAtomically(path, bytes, &error)) {
        written = path;
    } else {
        // If the target cannot be written, for instance because it is open in Word, the user is
        // offered a second name made from the path without its extension plus "1.rtf". Declining
        // leaves `written` empty without a further message; a second failure shows an error.
        const QString other = StripPathExt(path) + QStringLiteral("1.rtf");
        const QString question = QStringLiteral("Tệp kết quả: [") + path +
                                 QStringLiteral("], Word đang mở không ghi đè lên được ") + QStringLiteral(" \"") +
                                 QStringLiteral("Ghi sang tên khác: [") + other + QStringLiteral("]\"?");
        if (platform::windowHost().askYes(kCaption, question)) {
            if (platform::writeFileAtomically(other, bytes, &error))
                written = other;
            else
                platform::windowHost().showError(kCaption, writeErrorMessage(other));
        }
    }
    // The result files depend on the report: if it was not saved, none of them is written, so no
    // new results appear beside an old report.
    if (written.isEmpty())
        return written;
    for (const TResultFile& f : report.resultFiles) {
        QString text;
        for (const QString& l : f.lines)
            text += l + QStringLiteral("\r\n");
        // The write stands first in the condition, so it is carried out even when `problems` is
        // null. A failed file does not stop the loop, and the remaining files are still tried.
        if (!platform::writeTextFile(f.path, text, platform::TextEncoding::Utf8Bom, &error) && problems)
            *problems << writeErrorMessage(f.path);
    }
    return written;
}

} // namespace datum
