#pragma once
// INI files as the programs use them: sections and keys matched without regard
// to letter case, values read with defaults, keys written in place so that the
// rest of the file (comments, order, other sections) stays as it was. A file is
// written back in the encoding it was read in; a new file in the encoding the
// caller names (the legacy code page unless told otherwise).

#include "encoding.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class IniFile {
public:
    enum class SaveMode {
        OnSave,        // changes are kept in memory until save()
        EveryWrite,    // every write goes to the file at once
    };

    IniFile() = default;
    // Work, counted for the tests that guard it: the names looked at to
    // find a section or a key (each a slot of the index, so a look-up costs
    // a few, not a scan of the file), every file's together.
    static uint64_t namesLookedAt();
    // Loads `path` when it exists; a missing file is an empty one.
    explicit IniFile(const QString& path, SaveMode mode = SaveMode::OnSave,
                     TextEncoding newFileEncoding = TextEncoding::Legacy);

    const QString& path() const { return path_; }
    bool load(const QString& path);
    // Writes through a temporary file; false (with the reason) when it cannot.
    bool save(QString* error = nullptr) const;
    bool modified() const { return modified_; }
    // In EveryWrite mode: why the last write could not reach the file (empty when it did).
    const QString& lastError() const { return lastError_; }

    TextEncoding encoding() const { return encoding_; }
    void setEncoding(TextEncoding encoding) { encoding_ = encoding; }

    // Text form, for files held elsewhere (archives, side files in memory).
    void parse(const QString& text);
    QString text() const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // Integers also read in hexadecimal with a "0x" or "$" prefix.
    int readInteger(const QString& section, const QString& key, int fallback = 0) const;
    // "1"/"0", "true"/"false", "yes"/"no"; any other number is true when not 0.
    bool readBool(const QString& section, const QString& key, bool fallback = false) const;
    // Reals with "." as the decimal separator, at full precision.
    double readFloat(const QString& section, const QString& key, double fallback = 0.0) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int64_t value);
    void writeBool(const QString& section, const QString& key, bool value);   // "1" / "0"
    void writeFloat(const QString& section, const QString& key, double value); // shortest exact form

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    // A line of the file: a span of the text it was read from or, once
    // written, one of the written lines. A run of lines without a key (blank
    // lines, comments, other text) is one span, line breaks and all, so a
    // file of empty lines costs its text and little more.
    static constexpr int32_t kRun = -1;
    static constexpr int32_t kHeader = -2;
    struct Line {
        qsizetype start = 0; // >= 0: in text_; < 0: written_[-start - 1]
        int32_t length = 0;
        int32_t info = kRun; // >= 0: a key's line, its first '=' at `info`
        bool written() const { return start < 0; }
        bool isKey() const { return info >= 0; }
    };
    // Each key's first line, by its case-folded key: open addressing over
    // the lines' places in their section, so a section of 10^5 keys is
    // not scanned for each and its index holds no copy of the keys.
    struct Slot {
        uint32_t hash = 0;
        int32_t at = -1; // the line's place after its section's header; -1: free
    };
    // A section's index is made at its first look-up and only then: a file
    // of many small sections costs a few bytes for each until it is read.
    struct Section {
        int first = -1;        // its header's line; -1 for the lines before the first header
        mutable int32_t keys = 0; // in the index
        mutable std::unique_ptr<std::vector<Slot>> keyIndex; // null until made

        Section() = default;
        explicit Section(int firstLine) : first(firstLine) {}
        Section(Section&&) noexcept = default;
        Section& operator=(Section&&) noexcept = default;
        // A copy (of a file copied whole) is indexed afresh at its first look-up.
        Section(const Section& o) : first(o.first) {}
        Section& operator=(const Section& o)
        {
            first = o.first;
            keys = 0;
            keyIndex.reset();
            return *this;
        }
    };

    // The text in blocks of whole lines, each ended by CR LF, while `take` says go on.
    void eachBlock(const std::function<bool(const QString&)>& take) const;
    QStringView raw(const Line& l) const;
    QString keyOf(const Line& l) const;   // empty for a line without a key
    QString valueOf(const Line& l) const;
    QString nameOf(const Line& header) const;
    int sectionEnd(size_t section) const; // the line after its last
    size_t sectionAt(const QString& name) const; // sections_.size() when none
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    int findLine(const QString& section, const QString& key) const; // -1 when none
    void indexKeys(const Section& s) const;
    void addKey(const Section& s, uint32_t hash, int at) const;
    qsizetype addWritten(const QString& raw);
    void dropWritten(const Line& l);
    void shiftSections(size_t after, int by);
    void changed();

    QString path_;
    SaveMode mode_ = SaveMode::OnSave;
    TextEncoding encoding_ = TextEncoding::Legacy;
    QString text_;                 // the text read, shared with the caller's
    std::vector<Line> lines_;      // every section's lines, in file order
    std::vector<QString> written_; // the lines written, by their place
    std::vector<qsizetype> freeWritten_;
    std::vector<Section> sections_;
    // Each section name's first section, as above, by its place in sections_.
    mutable std::vector<Slot> sectionIndex_;
    mutable bool sectionsIndexed_ = false;
    bool modified_ = false;
    QString lastError_;
};

} // namespace platform
