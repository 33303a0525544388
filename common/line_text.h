#pragma once
// aLineText: a file's lines as the line list reads them, with the list's
// typed access (the same columns, numbers and "UASTRINGLIST" questions, lines
// and columns counted from 0), held as the file's text and where each line
// starts instead of a string for each line. For readers that only read: a
// file of a million empty lines costs its text and four bytes a line.
#include "common/a_string_list.h"
#include "common/column_rules.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class aLineText {
public:
    // The longest text whose lines' starts fit their places.
    static constexpr qsizetype kMaxSize = qsizetype(UINT32_MAX);

    aLineText() = default;
    // The lines of `text` (at most kMaxSize characters), cut as
    // platform::forEachLine cuts them.
    explicit aLineText(QString text) { SetText(std::move(text)); }
    void SetText(QString text);

    // Loads by the line list's reading rule (aStringList::LoadFromFile): the
    // very lines a loaded list holds. A file that cannot be read raises
    // platform::Failure; false (no lines, LoadOutOfMemory set) when memory
    // ran out.
    bool LoadFromFile(const QString& FileName);

    int Count() const { return int(starts_.size()); }
    int size() const { return Count(); }
    bool isEmpty() const { return starts_.empty(); }
    // Line mLine as a view of the text (valid while the text is loaded), and
    // as a string of its own. A line index outside the list fails with
    // platform::Failure.
    QStringView line(int mLine) const;
    QString at(int mLine) const { return line(mLine).toString(); }

    // The typed access of the line list, read on a view of the line: only as
    // many of its columns are laid out as the reads of it ask for, and a line
    // is copied only for a question.
    QString GetString(int mLine, int mColumn);
    QString GetString1(int mLine, int mColumn);
    QString GetStringDC(int mLine, int mColumn);
    double GetDouble(int mLine, int mColumn);
    double GetDoubleDC(int mLine, int mColumn);
    int GetInteger(int mLine, int mColumn);
    int64_t GetInteger64(int mLine, int mColumn);
    int GetIntegerDC(int mLine, int mColumn);
    int NumberOfColumn(int mLine);
    int NumberOfColumnDC(int mLine);

    // Lets go of lines mLine to the last and of their text, for a reader that
    // reads a file's last lines from the end: what it has read of them goes
    // as it reads on. Lines before mLine read as before.
    void DropFrom(int mLine);

    // The characters of all lines, their breaks left out.
    qsizetype characters() const { return characters_; }
    QString LoadedFileName() const { return loadedFile_; }
    // The encoding the last load read the file in, as a loaded list's
    // Encoding() (the code page for a text not loaded from a file).
    platform::TextEncoding Encoding() const { return encoding_; }

private:
    void checkIndex(int mLine) const;

    // The columns of the line read last by one rule, laid out as far as the
    // reads asked: the runs of column characters found up to `scanned`.
    struct Columns {
        int line = -1;
        QStringView text;  // the line
        int trimEnd = 0;   // the line without the characters up to U+0020 at its end
        int trimBegin = 0; // ... and at its start
        bool lead = false; // it begins with a separator
        int scanned = 0;   // where the search for runs goes on
        bool inRun = false; // the character before `scanned` is a column character
        bool done = false;  // every run is found
        int count = -1;     // the number of runs, once counted
        std::vector<ColumnLayout::Span> runs; // the last one's end is open until the next starts
    };
    Columns& columnsOf(int mLine, ColumnRule rule);
    // Finds runs until there are `n` of them (or all there are).
    static void findRuns(Columns& c, ColumnRule rule, size_t n);
    // Column k of the line as the list's layout cuts it; false when the line
    // has no such column (its last index below k).
    static bool column(Columns& c, ColumnRule rule, int k, bool toEnd, QStringView* out);
    static int count(Columns& c, ColumnRule rule);
    // The question the list asks about column mColumn of line mLine.
    void ask(int mLine, int mColumn, aStringList::Kind kind, aStringList::Fault fault, ColumnRule rule,
             QStringView column, bool marker, bool modal);

    QString text_;
    std::vector<uint32_t> starts_;
    qsizetype characters_ = 0;
    QString loadedFile_;
    platform::TextEncoding encoding_ = platform::TextEncoding::Legacy;
    Columns columns_[2]; // normal, DC
};

// Reads `file` into `list` as the file the readers are reading (for the
// input-error window), as LoadLoggedFile does a line list: false, and nothing
// set, when the file does not exist; false too when it holds nothing.
bool LoadLoggedFile(aLineText& list, const QString& file);
