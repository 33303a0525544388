#pragma once
// The report files of one folder tree, as the package detection and the
// readers see them: the names in a fixed order (a folder's own files, sorted
// case-insensitively, before those of its subfolders, which are taken in the
// same order; subfolders whose names begin with "." are left out), and each
// file loaded at most once per run.

#include "common/line_text.h"
#include "common/a_string_list.h"
#include "common/names.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace gnss_import {

// A report file's text and where each of its lines starts, its lines those a
// loaded aStringList holds (platform::forEachLine's cut). The lines are views
// of the text, so a file of many short lines costs its text and four bytes a
// line, not a string of its own for each.
class TReportText : public aLineText {
public:
    explicit TReportText(QString text) : aLineText(std::move(text)) {}
};

// The folder listings are the program's one pair (common/names.h): a folder's
// own files, sorted without regard to case, before its subfolders'.
using ::FindFilesRecursive;
using ::IsFolderEmpty;

// The upper-cased extension of `path` with its dot (".HTM"), empty without one.
QString UpperExtension(const QString& path);

class TReportFiles {
public:
    explicit TReportFiles(QString folder = QString());

    const QString& folder() const { return folder_; }
    // Every file of the tree (mask "*.*"), listed once.
    const QStringList& names();
    // The files of another mask, listed once per mask.
    const QStringList& names(const QString& mask);
    // The lines of `path` as a loaded aStringList would hold them, loaded on
    // first use; null when the file is gone or cannot be read. A file reached
    // by two names (a link) is loaded and held once.
    std::shared_ptr<const TReportText> load(const QString& path);
    // Forgets every loaded file (lists handed out stay with their holders).
    void clear();
    // Every file loaded since this list was made, in the order first loaded
    // (kept across clear()): what a run tells the user it read.
    const QStringList& loadedFiles() const { return loadedOrder_; }

private:
    QString folder_;
    std::map<QString, QStringList> lists_;
    std::map<QString, std::shared_ptr<const TReportText>> loaded_;
    std::map<QString, std::shared_ptr<const TReportText>> byFile_; // by the file's own path, its links resolved
    qint64 loadedBytes_ = 0;
    QStringList loadedOrder_;
};

} // namespace gnss_import
