/*
 * Routes files to callbacks registered under a FileReader key. Registration fills a map,
 * callFileReader looks the key up at call time, and dispatchContext wraps the same lookups for a
 * caller that decides where a file goes.
 */
#include "file_readers.h"

#include <QFileInfo>
#include <map>

namespace shell {
namespace {

// A local static is built on first use, so registration works even during another file's static
// initialisation.
std::map<FileReader, FileReaderFn>& readers()
{
    static std::map<FileReader, FileReaderFn> map;
    return map;
}

std::function<bool(const QString&)> coordinateTxtCheck;
std::function<bool(const QString&, const QString&)> gnssReportCheck;

} // namespace

void registerFileReader(FileReader reader, FileReaderFn fn)
{
    // An empty function is never stored, so a key's presence means its reader can be called.
    if (fn)
        readers()[reader] = std::move(fn);
    else
        readers().erase(reader);
}

void unregisterFileReader(FileReader reader) { readers().erase(reader); }

bool hasFileReader(FileReader reader) { return readers().count(reader) > 0; }

bool callFileReader(FileReader reader, const QString& path, const QString& upperExt)
{
    auto it = readers().find(reader);
    if (it == readers().end())
        return false;
    // A copy: the reader may register or unregister readers while it runs.
    const FileReaderFn fn = it->second;
    fn(path, upperExt);
    // True means the reader was called, not that it succeeded, since readers return nothing.
    return true;
}

void setCoordinateTxtCheck(std::function<bool(const QString&)> check) { coordinateTxtCheck = std::move(check); }

void setGnssReportCheck(std::function<bool(const QString&, const QString&)> check) { gnssReportCheck = std::move(check); }

bool openPackageReport(const QString& path)
{
    const QString ext = upperExtension(path);
    // The recognition test comes last, so it runs only when a reader could take the file.
    if (!gnssReportCheck || !hasFileReader(FileReader::BientapGPS_RunBT) || !gnssReportCheck(path, ext))
        return false;
    return callFileReader(FileReader::BientapGPS_RunBT, path, ext);
}

DispatchContext dispatchContext(int page)
{
    DispatchContext c;
    c.currentPage = page;
    c.hasReader = hasFileReader;
    // The test is looked up at each call, so one set after the context was built still counts.
    c.coordinateAcceptsTxt = [](const QString& p) { return coordinateTxtCheck && coordinateTxtCheck(p); };
    c.gnssRecognises = [](const QString& p, const QString& e) { return gnssReportCheck && gnssReportCheck(p, e); };
    c.fileExists = [](const QString& p) { return QFileInfo(p).isFile(); };
    return c;
}

} // namespace shell
