#pragma once
// The RTF report writer of every subsystem's reports.
//
// A report is a list of RTF lines (`ReportDocument`); the building blocks
// append whole lines and the file is the lines in order, each ended by CR LF.
// A line is RTF: control words and groups as written, the report's own texts
// in plain UTF-8 (from its table of texts, report_language.h), whose letters
// above ASCII Add() escapes once. Text that comes from data or from the user
// (point names, the project name) always goes through rtfEscape() first, so
// a "{", "}" or "\" in a name never changes the document's structure.

#include "platform/report/report_language.h"
#include "platform/report/rtf_escape.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <QByteArray>

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform::report {

// A report that save() or write() replaces is freed after the commit on a
// thread of its own (a file of gigabytes takes seconds to free): this waits
// until every one replaced so far is freed.
void waitForReplacedReports();
// How many replaced reports were freed that way since the program started.
int replacedReportsReleased();

class ReportDocument {
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(ReportDocument&&) noexcept;
    ReportDocument& operator=(ReportDocument&&) noexcept;

    // Appends one line. It is kept as ASCII: its letters above ASCII are
    // escaped here, as \uN ? (rtf_escape.h).
    void Add(const QString& line);
    // One line made piece by piece, the same as Add() of the pieces joined:
    // a table of many rows is written as its rows come, never held whole.
    void BeginLine();
    void AddToLine(QStringView part);
    // A part kept ready for the file (MakePiece); the same as its text.
    struct Piece {
        QByteArray ascii;    // as a line keeps it
        QByteArray file;     // as it goes to the file when it starts clean
        bool clean = false;  // its own escapes end within it
    };
    static Piece MakePiece(QStringView text);
    void AddToLine(const Piece& part);
    // A part given as bytes: the same as AddToLine() of their text. ASCII
    // bytes go as they are, with no text made of them; bytes above ASCII
    // are read as UTF-8.
    void AddBytesToLine(std::string_view bytes);
    void EndLine();

    // Lines of a document that keeps them (every one but those of write()).
    QStringList lines() const;
    int count() const { return count_; }

    // The file's text: every line followed by CR LF.
    QString text() const;
    // The file's bytes: plain ASCII, so the file reads the same in every code
    // page. A "\'hh" escape of a letter above ASCII that a line brought along
    // is written as its \uN ? escape too.
    QByteArray toBytes() const;
    // Writes those bytes to `path` as they are made, through a temporary file
    // that replaces `path` only when the whole report is written, so a big
    // report is never held twice. False with the reason when it fails.
    bool save(const QString& path, QString* error = nullptr) const;

    // The report that `build` adds to a document, written to `path` as it is
    // made, line by line, through a temporary file as save() does: the bytes
    // are those save() writes of the same lines, and no line is held. False
    // with the reason when it fails (the file is then left as it was).
    static bool write(const QString& path, const std::function<void(ReportDocument&)>& build,
                      QString* error = nullptr);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_; // set while write() builds
    std::vector<QByteArray> lines_;
    QByteArray open_;                // the line being made
    bool lineOpen_ = false;
    int count_ = 0;
};

// Trims blanks and control characters at both ends, as the project line does.
QString trimProjectName(QStringView text);

// Number fields of the tables.
// F(w, d): exactly d decimals (halves to even), "." separator, padded on the
// left with blanks to at least w characters, never cut.
QString F(double x, int width, int decimals);
// I(w): an integer right-aligned in w characters.
QString I(long long value, int width);
// A name followed by n blanks and cut to its first m characters.
QString padCut(const QString& name, int n, int m);

// The six header lines: fonts, colour table (colour 1 is red), A4 page,
// style sheet, and the opening of the body group that CloseReport closes.
void WriteReportHeader(ReportDocument& document);
// "}}": closes the body group and the document.
void CloseReport(ReportDocument& document);

// The colour table of every report: 17 entries, black first, red second.
QString colourTable();

// The red mark of a value beyond its limit.
inline QString redMark() { return QStringLiteral("\\cf1 "); }

// ---- Tables ----------------------------------------------------------
// A table is one RTF line: table start, header rows, the definition of a
// data row, the first-cell paragraph, the data rows, and the table end. The
// header rows' paragraphs keep with the next (\keepn), so the head goes to
// the page of the first data row.

struct TableStyle {
    QString rowWords;       // words after the indent, ending "\trwWidth"
    int borderWidth = 10;   // width of the cell borders
    QString verticalAlign;  // "\clvertalc" or "\clvertalt"
    QString paragraph;      // paragraph words of every cell
    QString headerRowHeight; // optional "\trrhN" after the indent of header rows
    QString dataRowHeight;   // optional "\trrhN" after the indent of data rows
};

TableStyle ruledTableStyle();
TableStyle lightTableStyle();
TableStyle listTableStyle();

struct TableCell {
    int width = 0;
    QString borders;        // the borders present, letters of "brtl"
    QString text;           // RTF text of a header cell
    QString paragraph;      // paragraph words; empty: the style's
    QString verticalAlign;  // empty: the style's
    QString merge;          // "\clvmgf", "\clvmrg" or empty
};

// Header cell with its borders and texts, chosen by the language.
TableCell headerCell(ReportLanguage language, int width, const QString& borders,
                     const QString& english, const QString& vietnamese);
// Header cell with the text of a report's table of texts.
TableCell headerCell(ReportLanguage language, int width, const QString& borders, const ReportText& text);
// Header cell with one text for both languages.
TableCell headerCell(int width, const QString& borders, const QString& text);
// Data cell: all four borders.
TableCell dataCell(int width);

class RtfTable {
public:
    RtfTable(TableStyle style, int indent, int width,
             QString start = QStringLiteral("\\tblstart1{"));

    void addHeaderRow(const std::vector<TableCell>& cells);
    // The cells of every data row (widths, borders, paragraph words).
    void setDataCells(std::vector<TableCell> cells);
    // One data row; texts are RTF (escape data text first). Missing texts are
    // empty, extra ones are dropped.
    void addRow(const QStringList& texts);
    // One data row of cells given as bytes (ReportDocument::AddBytesToLine),
    // the same as addRow() of their texts: for the tables of many rows, whose
    // cells are ASCII and need no text of their own.
    void addRow(std::span<const std::string_view> cells);
    int rowCount() const { return rowCount_; }

    // The whole table line, ended by `end`.
    QString build(const QString& end = usualEnd()) const;

    // The table written into `document` as its rows come, the same line that
    // document.Add(build(end)) adds: begin() once the header rows and the data
    // cells are set writes the table's start, every addRow() then writes its
    // row, finish() the end. The document takes no other line in between.
    void begin(ReportDocument& document);
    void finish(const QString& end = usualEnd());
    static QString usualEnd() { return QStringLiteral("\\cell\\row}\\tblend1\\pard\\plain\\plain\\fs24\\b\\par"); }

private:
    QString rowDefinition(const std::vector<TableCell>& cells, bool header) const;
    QString paragraphOf(const TableCell& cell) const;

    TableStyle style_;
    int indent_;
    int width_;
    QString start_;
    std::vector<std::vector<TableCell>> headerRows_;
    std::vector<TableCell> dataCells_;
    std::vector<QStringList> rows_;
    int rowCount_ = 0;
    // While streaming: the document, and the parts written before each row
    // after the first and before each cell after the first.
    ReportDocument* target_ = nullptr;
    int streamedRows_ = 0;
    ReportDocument::Piece rowLead_;
    std::vector<ReportDocument::Piece> cellLeads_;
    void writeRow(const QStringList& texts);
    void writeRow(std::span<const std::string_view> cells);
    // A row of `given` cells, `put(c)` writing cell c; the missing ones empty.
    template <typename Put>
    void writeCells(size_t given, Put put);
};

// The spacer after a table title: kept with the table, so that the title and
// its table's head never stand alone at the foot of a page.
inline QString tableSpacerLine() { return QStringLiteral("\\pard\\plain\\keepn\\wpparflg64\\plain\\fs24\\b\\par"); }

// ---- Headings and blocks that stay on one page ------------------------
// A heading goes to the page of what follows it: its paragraph keeps with
// the next (\keepn). The word goes among the line's paragraph words: after a
// leading \pard (and the \plain after it), else first. A paragraph's words
// hold until the next \pard, so the line after a heading starts its own with
// \pard, or belongs to the heading (a title's project line, a spacer) and
// is kept with the next as well. A line that keeps already is left as it is.
QString keptWithNext(const QString& line);
// Lines that stay on one page (a signature block): every line but the last
// keeps together (\keep) and with the next (\keepn); the last is as given
// and should start its paragraph with \pard, so nothing passes on.
QStringList keptTogether(const QStringList& lines);

// A heading line: document.Add(keptWithNext(line)).
void AddHeading(ReportDocument& document, const QString& line);
// The lines of a block that stays on one page, as keptTogether() marks them.
void AddKeptTogether(ReportDocument& document, const QStringList& lines);

} // namespace platform::report
