/*
 * Lists the files under one folder and loads their text on demand, keeping both. Listings are
 * cached by mask; texts are cached by the path asked for and again by the path with its links
 * resolved, so two names of one file share one text. The characters held are counted, and load()
 * empties the text cache when a new file would pass the limit.
 */
#include "gnss/import/report_files.h"

#include "common/list_text.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace gnss_import {

namespace {

// Past this many characters held, a new file is loaded for its reader alone
// and not kept: a project folder of thousands of large HTML files would not
// fit otherwise.
constexpr qint64 kCacheCharacters = 200LL * 1024 * 1024;

} // namespace

QString UpperExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

TReportFiles::TReportFiles(QString folder) : folder_(std::move(folder)) {}

const QStringList& TReportFiles::names() { return names(QStringLiteral("*.*")); }

const QStringList& TReportFiles::names(const QString& mask)
{
    auto it = lists_.find(mask);
    if (it == lists_.end()) {
        QStringList list;
        if (!IsFolderEmpty(folder_))
            FindFilesRecursive(list, folder_, mask);
        // Later insertions do not move the elements of a std::map, so a list handed out stays
        // valid when another mask is listed.
        it = lists_.emplace(mask, list).first;
    }
    return it->second;
}

std::shared_ptr<const TReportText> TReportFiles::load(const QString& path)
{
    auto it = loaded_.find(path);
    if (it != loaded_.end())
        return it->second;
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    const QString own = info.canonicalFilePath();
    if (!own.isEmpty()) {
        const auto same = byFile_.find(own);
        if (same != byFile_.end()) {
            loaded_.emplace(path, same->second);
            if (!loadedOrder_.contains(path))
                loadedOrder_ << path;
            return same->second;
        }
    }
    QString text;
    try {
        // A text over kMaxSize counts as unreadable. Failures are not remembered, so the next call
        // tries the file again.
        if (!LoadListText(path, &text) || text.size() > TReportText::kMaxSize)
            return nullptr;
    } catch (const platform::Failure&) {
        return nullptr;
    }
    auto lines = std::make_shared<const TReportText>(std::move(text));
    const qint64 size = lines->characters();
    // With 180 million characters held, a file of 40 million passes the limit of 209,715,200:
    // everything held is dropped and the new file is kept. A single file above the limit is kept
    // too.
    if (loadedBytes_ + size > kCacheCharacters && !loaded_.empty())
        clear();
    loadedBytes_ += size;
    loaded_.emplace(path, lines);
    if (!own.isEmpty())
        byFile_.emplace(own, lines);
    if (!loadedOrder_.contains(path))
        loadedOrder_ << path;
    return lines;
}

void TReportFiles::clear()
{
    loaded_.clear();
    // Has to go together with loaded_, or the texts would stay in memory while the count restarts
    // at 0.
    byFile_.clear();
    loadedBytes_ = 0;
}

} // namespace gnss_import
