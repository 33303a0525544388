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
#include <vector>

namespace platform {

class IniFile {
public:
    enum class SaveMode {
        OnSave,        // changes are kept in memory until save()
        EveryWrite,    // every write goes to the file at once
    };

    IniFile() = default;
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
    struct Line {
        QString raw;      // as read, for comments and blank lines
        QString key;      // empty for non-key lines
        QString value;
    };
    struct Section {
        QString name;     // empty for lines before the first header
        QString rawHeader;
        std::vector<Line> lines;
        // Each key's first line, by its case-folded key; made on the first
        // look-up, so a file of 10^5 keys is not scanned for each.
        mutable QHash<QString, int> keyLines;
        mutable bool indexed = false;
    };

    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    const Line* findLine(const QString& section, const QString& key) const;
    void changed();

    QString path_;
    SaveMode mode_ = SaveMode::OnSave;
    TextEncoding encoding_ = TextEncoding::Legacy;
    std::vector<Section> sections_;
    // Each section name's first section, by its case-folded name, as above.
    mutable QHash<QString, int> sectionIndex_;
    mutable bool sectionsIndexed_ = false;
    bool modified_ = false;
    QString lastError_;
};

} // namespace platform
