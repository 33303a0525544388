#pragma once
// The readers the file dispatcher hands files to. The page (or form) that
// owns a reader registers it when it is created and unregisters it when it
// goes; until then the dispatcher treats the page as missing and tries its
// later rules.

#include "shell/core/dispatch.h"

#include <QString>
#include <functional>

namespace shell {

using FileReaderFn = std::function<void(const QString& path, const QString& upperExt)>;
// Registers `fn` for `reader` (an empty `fn` unregisters it).
void registerFileReader(FileReader reader, FileReaderFn fn);
void unregisterFileReader(FileReader reader);
bool hasFileReader(FileReader reader);
// Calls the reader; false when none is registered.
bool callFileReader(FileReader reader, const QString& path, const QString& upperExt);

// The coordinate page's acceptance test of ".txt" files and the GNSS
// importer's recognition of reports; unset: nothing is accepted.
void setCoordinateTxtCheck(std::function<bool(const QString& path)> check);
void setGnssReportCheck(std::function<bool(const QString& path, const QString& upperExt)> check);
// A GNSS package report (as the GNSS importer recognises it) handed to the
// GNSS page's compiler: true when it was a package report and the compiler
// took it. "Mở tệp" on the GNSS page's report tab sends its file here first.
bool openPackageReport(const QString& path);
// What the dispatcher knows of the readers while `currentPage` shows.
DispatchContext dispatchContext(int currentPage);

} // namespace shell
