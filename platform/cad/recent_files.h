#pragma once
// The drawing engine's recent-file list: newest first, at most `limit` names,
// kept in "recent.txt" (UTF-8, one path a line) in the program's data folder.

#include <QString>
#include <QStringList>

namespace platform::cad {

class RecentFiles {
public:
    explicit RecentFiles(QString filePath = {}, int limit = 10);   // empty: the data folder's recent.txt
    void RecentAdd(const QString& path);      // moves a name already there to the front
    QStringList files() const { return files_; }
    QString RecentGetFileName(int index = 0) const;   // "" outside the list
    void remove(const QString& path);
    bool save(QString* error = nullptr) const;
    QString filePath() const { return path_; }

private:
    QString path_;
    int limit_;
    QStringList files_;
};

} // namespace platform::cad
