#pragma once
// aStringList: the list of text lines every reader of both programs reads
// through, with typed access by line and column (both counted from 0) under
// the column rules of column_rules.h.
//
// A missing column, or a number the strict DC accessors cannot read, asks the
// "UASTRINGLIST" question (through platform::Dialogs). On Yes the faulty file
// is shown at its line in the input-error window and the read is abandoned
// with platform::Failure("Đã dừng và mở lại"); on No the accessor gives empty
// text or 0 and the reader goes on.
//
// Encodings: a load decides by byte-order mark, then valid UTF-8, then the
// legacy code page (windows-1258 unless set); ".DXF" files are tried as
// strict UTF-8 first. A save writes back in the encoding the list was loaded
// with (the legacy code page for a new list), and text the code page cannot
// hold goes out as UTF-8 with a byte-order mark. Line breaks are written as
// they were read (CR LF for a new list).

#include "common/column_rules.h"
#include "platform/core/encoding.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// ---- Program-wide state kept with the list.

// Set when a load fails for lack of memory; never reset by the list. The DXF
// reader of the conversion page reads it and hands the drawing on.
extern bool LoadOutOfMemory;
// Failed one-argument saves in a row; 0 after a successful one. The main
// window sets it to 0 at start-up.
extern int RedirectedSaveCount;
// The path of the last result report written; a redirected ".rtf" save
// replaces it.
extern QString CurrentReportPath;

// The file the readers are reading, as they tell the input-error window
// (`Log`'s FileName). The question names it and Yes opens it; when it is
// empty, the file the list was loaded from is used.
QString LogFileName();
void SetLogFileName(const QString& fileName);

// Where a failed save may go instead. The main window installs its rule (a
// writable folder of the user's); the default is the file's name in the data
// folder. Empty text means there is no substitute.
using SubstitutePathProvider = std::function<QString(const QString& fileName)>;
SubstitutePathProvider SetSubstitutePathProvider(SubstitutePathProvider provider);
// Told of every redirected save (the main window points its save dialog there).
using RedirectedSaveListener = std::function<void(const QString& substitute)>;
RedirectedSaveListener SetRedirectedSaveListener(RedirectedSaveListener listener);
// The caption of the save-failure box (the main window's caption).
void SetSaveFailureCaption(const QString& caption);

// Which program's wording the list uses: the companion's questions have no
// file part and open no window; its save boxes are titled "Pomvard" and its
// UTF-8 save reports in status panel 0.
enum class StringListFlavour { Brelko, Companion };
void SetStringListFlavour(StringListFlavour flavour);
StringListFlavour CurrentStringListFlavour();

class aStringList : public QStringList {
public:
    aStringList() = default;
    aStringList(const QStringList& lines) : QStringList(lines) {}

    int Count() const { return int(size()); }
    void Add(const QString& line) { append(line); }
    // The lines joined by the list's line break, with a break after the last.
    QString Text() const;
    // Replaces the lines by those of `text` (CR LF, LF or CR breaks).
    void SetText(QStringView text);

    // ---- Typed access. Lines and columns count from 0. A line index outside
    // the list fails with platform::Failure.
    QString GetString(int mLine, int mColumn);
    QString GetString1(int mLine, int mColumn);   // the tail from the column
    QString GetStringDC(int mLine, int mColumn);
    // Number accessors read the column without the separators a last column
    // keeps at its end ('1.5;' is 1.5).
    // "." decimal point; text that is not a number gives 0 without a question.
    double GetDouble(int mLine, int mColumn);
    // Strict: text that is not a number asks the question (No gives 0).
    double GetDoubleDC(int mLine, int mColumn);
    int GetInteger(int mLine, int mColumn);
    int64_t GetInteger64(int mLine, int mColumn);
    int GetIntegerDC(int mLine, int mColumn);
    int NumberOfColumn(int mLine);
    int NumberOfColumnDC(int mLine);

    // Lays out all lines in aligned columns, MinSpace blanks apart at least;
    // then trims the whole text. Never fails.
    void AutoFormat(int MinSpace, bool TrimLines);
    // The same for lines StartLine to EndLine; a section of 256 or more
    // columns stays as it is.
    void AutoFormatSection(int StartLine, int EndLine, int MinSpace, bool TrimLines);

    // ---- Files.
    // Loads by the reading rule. A file that cannot be read raises
    // platform::Failure; false (lines unchanged, LoadOutOfMemory set) when
    // memory ran out.
    bool LoadFromFile(const QString& FileName);
    // Loads in `Encoding` (its byte-order mark skipped); bytes that are not
    // valid in it fall back to the reading rule with UNicode false.
    bool LoadFromFile(const QString& FileName, platform::TextEncoding Encoding);
    // Writes in the list's encoding. When the target cannot be written, writes
    // to the substitute and says so (once until a save succeeds again); when
    // there is none either, says so every time and raises platform::Abort.
    void SaveToFile(const QString& FileName);
    // Creates or overwrites the file in `Encoding`; a failure raises
    // platform::Failure. A Legacy text the code page cannot hold is written as
    // UTF-8 with a byte-order mark.
    void SaveToFile(const QString& FileName, platform::TextEncoding Encoding);
    // UTF-8 without byte-order mark, with progress in the status bar.
    void SaveToFileNoBOM(const QString& FileName);
    // The encoding is not used: the text is always UTF-8 without a mark.
    void SaveToFileNoBOM(const QString& FileName, platform::TextEncoding) { SaveToFileNoBOM(FileName); }

    // True after a load decoded in the requested or detected encoding, false
    // after one that had to fall back.
    bool UNicode = false;

    // The encoding of the last load (Legacy for a new list), used by saves.
    platform::TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(platform::TextEncoding encoding) { encoding_ = encoding; }
    // The encoding the last save actually wrote.
    platform::TextEncoding SavedEncoding() const { return savedEncoding_; }
    // The file the last load read, and the path the last save wrote.
    QString LoadedFileName() const { return loadedFile_; }
    QString SavedFileName() const { return savedFile_; }
    QString LineBreak() const { return lineBreak_; }
    void SetLineBreak(const QString& lineBreak) { lineBreak_ = lineBreak; }

private:
    friend class aLineText; // reads its lines through a one-line list
    enum class Kind { Real, Whole, Text };
    enum class Fault { Missing, Conversion };

    const QString& lineAt(int mLine) const;
    // Columns of line mLine by `rule`, cached for the last line read.
    const ColumnLayout& layoutOf(int mLine, ColumnRule rule);
    // Asks the question; returns on No, abandons on Yes.
    void ask(int mLine, int mColumn, Kind kind, Fault fault, ColumnRule rule, QStringView column,
             bool marker, bool modal);
    bool load(const QString& fileName, bool forced, platform::TextEncoding forcedEncoding);
    void setFromText(QStringView text);
    void appendBytes(const char* begin, const char* end, int decoder, bool* styleSet);
    void appendBytesParallel(const char* begin, const char* end, int decoder, bool* styleSet);
    bool computeWidths(int a, int b);
    QByteArray encoded(platform::TextEncoding encoding, platform::TextEncoding* used) const;

    platform::TextEncoding encoding_ = platform::TextEncoding::Legacy;
    platform::TextEncoding savedEncoding_ = platform::TextEncoding::Legacy;
    QString lineBreak_ = QStringLiteral("\r\n");
    bool trailingBreak_ = true;
    QString loadedFile_;
    QString savedFile_;

    // Added to a line's index where the question names it: a one-line list
    // standing for a line of a longer file.
    int lineOffset_ = 0;
    int m_NumberOfColume = 0;
    int m_ColumeWidths[256] = {};

    struct Cache {
        QString line; // shares the list's text: equal data pointers mean unchanged
        ColumnLayout layout;
        bool valid = false;
        bool shared = false; // the line's layout is the other rule's
    };
    Cache cache_[2]; // normal, DC
};

// Reads `file` into `list` as the file the readers are reading (for the
// input-error window). False, and nothing set, when the file does not exist;
// false too when it holds nothing.
bool LoadLoggedFile(aStringList& list, const QString& file);
// The first step of such a read: false when `file` does not exist, else the
// file named as the one the readers are reading.
bool LogFileToRead(const QString& file);

