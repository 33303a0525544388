#pragma once
// Loading and saving the lines of the profile files (internal to the readers
// and writers of profile_files.h).

#include "common/a_string_list.h"
#include "common/line_text.h"
#include "profile/editor/profile_document.h"

#include <QHash>

#include <functional>

#include <vector>

namespace profile::detail {

// Loads `fileName` into `lines`, names it to the input-error window and
// keeps its encoding in the document; false when the file does not exist.
bool loadLines(ProfileDocument& d, const QString& fileName, aStringList& lines);
// The same as the file's text and its line starts, for a reader that only
// reads its lines.
bool loadLines(ProfileDocument& d, const QString& fileName, aLineText& lines);
// The lines of a file as loadLines would give them (the same encoding, the
// same breaks: CR LF, LF or a lone CR), read in blocks of 1 MB: a pass holds
// only the line it is on, never the whole file. A file whose encoding is not
// cut as bytes (UTF-16 and the like) is loaded whole instead.
class BlockLines {
public:
    // Opens the file, names it to the input-error window and keeps its
    // encoding in the document; false when it does not exist.
    bool open(ProfileDocument& d, const QString& fileName);
    // Calls line(i, text) for each line from the first, one pass over the
    // file; `last`: no pass follows (a whole-file load lets its lines go).
    void forEach(const std::function<void(int, QString&)>& line, bool last = false);
    // The same until line(i, text) returns false: the pass ends there, and
    // count() is left as it was.
    void forEachWhile(const std::function<bool(int, QString&)>& line);
    // The number of lines, after a whole pass.
    int count() const { return count_; }

private:
    // One pass; false when `line` ended it.
    bool pass(const std::function<bool(int, QString&)>& line, bool last);

    QString fileName_;
    platform::TextEncoding encoding_ = platform::TextEncoding::Legacy;
    bool utf8_ = false;          // decoded as UTF-8, else windows-1258
    bool whole_ = false;         // loaded whole into `held_`
    aStringList held_;
    int count_ = 0;
};
// Writes the lines in the document's encoding; platform::Failure when the
// file cannot be written.
void saveLines(const ProfileDocument& d, aStringList& lines, const QString& fileName);
// The lines a writer puts down, held as blocks of their UTF-8 bytes (whole
// lines, about 64 KB each, never grown by copying the text before them; a
// long line is a block of its own) and written block by block to the file
// when saved: the very bytes a new line list of the same lines saves (CR LF
// after each line, the document's encoding, UTF-8 with a mark when the code
// page cannot hold the text), at the cost of the UTF-8 bytes, not of a string
// for each line nor of the file's bytes whole. A line with a lone half of a
// surrogate pair (which UTF-8 cannot hold) turns the lines into text blocks.
class WrittenLines {
public:
    void Add(QStringView line);
    void Add(const QString& line) { Add(QStringView(line)); }
    // The line that is `head`, `tail` and `end` in turn, without making it.
    void Add(QStringView head, QStringView tail, QStringView end = {});
    // platform::Failure when the file cannot be written.
    void save(const ProfileDocument& d, const QString& fileName) const;
    // The same in the given encoding.
    void save(platform::TextEncoding preferred, const QString& fileName) const;

private:
    void addText(QStringView line);
    std::vector<QByteArray> bytes_; // UTF-8, while no line has a lone surrogate
    std::vector<QString> text_;     // the text, once one has
    bool asText_ = false;
};
// The fields of `f` from `from` joined by tabs (from < f.size()), the
// text made once of its size and each field's own let go as it is taken.
QString takeJoined(QStringList& f, int from);
// The stake part of a "POLE" line from row i of the profile grid.
QString poleFields(const ProfileDocument& d, int i);
// The same line added to `lines`, its description not copied.
void addPoleLine(const ProfileDocument& d, int i, WrittenLines& lines);
// Row q of the profile grid from the fields of a "POLE" line (index 1 on).
void putPoleFields(ProfileDocument& d, int q, const QStringList& f);
// The same taking the fields' text (a reader done with them).
void putPoleFields(ProfileDocument& d, int q, QStringList&& f);
// Reads one "T"/"P" curve line into a new element and a curve-grid row.
// `shortestTexts`: the chainage and seconds are shown in the shortest form;
// `dcxSides`: "P" always means 2π minus the angle.
void readCurveLine(ProfileDocument& d, const QStringList& f, int line0, bool shortestTexts, bool dcxSides,
                   ReadFaults* faults);
// The companion ".AddC" when the file had no curve line; the curve grid's
// rows after the read.
void readCompanionCurves(ProfileDocument& d, const QString& fileName, bool hadCurves, bool shortestTexts,
                         bool dcxSides, ReadFaults* faults);
// Appends the curve lines of ListAddC (chainage above 0).
void writeCurves(const ProfileDocument& d, aStringList& lines);
void writeCurves(const ProfileDocument& d, WrittenLines& lines);
// A new stake row q for a "POLE" line: a record appended or reset, its boxes.
void startStake(ProfileDocument& d, int q, ClearedRows* cleared = nullptr);
// Grows a grid to hold row r.
void ensureRow(platform::GridModel& g, int r);
// The section rows of the stake (or block) a reader is on, by side. The
// section grids are only a read's work area: when the read ends they show the
// last stake's rows, as if each stake had been put there in turn.
class SectionRows {
public:
    // A new stake: both sides start again, and the grids are emptied at the end.
    void restart();
    // Row `row` (1 on) of a side; rows not put stay empty.
    void put(bool left, int row, CellRow cells);
    // Row `row` of a side is the stake's own stored row `row`: the grid
    // takes it from there when the read ends (a stake of a million points
    // is held once).
    void putStored(bool left, int row);
    // The text of row number n, made once for the read.
    const QString& rowNumber(int n);
    // Empties the grids when a stake was started and gives them their
    // headings by `show`, then puts the last stake's rows.
    // `stored` the last stake's rows of each side, or null.
    void finish(ProfileDocument& d, platform::GridModel& left, platform::GridModel& right,
                void (*show)(ProfileDocument&, platform::GridModel&), const StoredRows* storedLeft = nullptr,
                const StoredRows* storedRight = nullptr);

private:
    std::vector<CellRow> rows_[2];
    int stored_[2] = {0, 0};
    QStringList numbers_;
    bool emptied_ = false;
};
// The line from field k (0-based) to its end: the tab-separated fields joined
// again by tabs, or the trimmed line from column k by the column rule.
QString fieldsTail(QStringView line, int k);

// One side's stored height rows as cumulative distances from the centre:
// rows without a distance or a height are passed over, and end the side from
// the third row on; a distance that is no number is passed over.
struct SidePoint {
    double c = 0, e = 0;
    QString desc;
};
std::vector<SidePoint> sidePoints(const StoredRows& rows, bool cumulative);

// Matches the stake names of a section table to the profile rows: searching
// forward from the row after the last accepted stake, names compared trimmed
// and upper-cased, each later stake within the window of the one before.
struct StakeMatcher {
    double window = 900;
    int searchRow = 1;
    double lastChainage = 0;
    bool anyAccepted = false;
    // The window: the larger of the page's limit and the largest chainage
    // step of the profile, plus 0.5.
    void setWindow(const ProfileDocument& d);
    // The stake row of `name`, or -1: the fault is reported and the profile
    // row after the last accepted stake is marked red with a comment.
    int match(ProfileDocument& d, const QString& name, int line0, ReadFaults* faults);
    // The profile rows of each name (upper-cased, trimmed), ascending; made at
    // the first match, so a long table is not searched row by row per stake.
    QHash<QString, std::vector<int>> rowsByName;
    bool indexed = false;
};

} // namespace profile::detail
