#pragma once
// aLineText: a file's lines as the line list reads them, with the list's
// typed access (the same columns, numbers and "UASTRINGLIST" questions, lines
// and columns counted from 0), held as the file's text and where each line
// starts instead of a string for each line. For readers that only read: a
// file of a million empty lines costs its text and four bytes a line.
#include "common/a_string_list.h"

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

    QString GetString(int mLine, int mColumn) { return one(mLine).GetString(0, mColumn); }
    QString GetString1(int mLine, int mColumn) { return one(mLine).GetString1(0, mColumn); }
    QString GetStringDC(int mLine, int mColumn) { return one(mLine).GetStringDC(0, mColumn); }
    double GetDouble(int mLine, int mColumn) { return one(mLine).GetDouble(0, mColumn); }
    double GetDoubleDC(int mLine, int mColumn) { return one(mLine).GetDoubleDC(0, mColumn); }
    int GetInteger(int mLine, int mColumn) { return one(mLine).GetInteger(0, mColumn); }
    int64_t GetInteger64(int mLine, int mColumn) { return one(mLine).GetInteger64(0, mColumn); }
    int GetIntegerDC(int mLine, int mColumn) { return one(mLine).GetIntegerDC(0, mColumn); }
    int NumberOfColumn(int mLine) { return one(mLine).NumberOfColumn(0); }
    int NumberOfColumnDC(int mLine) { return one(mLine).NumberOfColumnDC(0); }

    // The characters of all lines, their breaks left out.
    qsizetype characters() const { return characters_; }
    QString LoadedFileName() const { return loadedFile_; }
    // The encoding the last load read the file in, as a loaded list's
    // Encoding() (the code page for a text not loaded from a file).
    platform::TextEncoding Encoding() const { return encoding_; }

private:
    void checkIndex(int mLine) const;
    // A one-line list holding line mLine, which the typed access reads and
    // whose questions name the line by its place in the file.
    aStringList& one(int mLine);

    QString text_;
    std::vector<uint32_t> starts_;
    qsizetype characters_ = 0;
    QString loadedFile_;
    platform::TextEncoding encoding_ = platform::TextEncoding::Legacy;
    aStringList one_;
    int current_ = -1;
};

// Reads `file` into `list` as the file the readers are reading (for the
// input-error window), as LoadLoggedFile does a line list: false, and nothing
// set, when the file does not exist; false too when it holds nothing.
bool LoadLoggedFile(aLineText& list, const QString& file);
