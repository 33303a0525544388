#pragma once
// File, folder and version services of the main window that other modules
// call: whole-file and folder copies, renames, sizes, the substitute path for
// a file that cannot be written where it was asked for, and version numbers.

#include "platform/net/version.h"

#include <QString>
#include <cstdint>

namespace shell {

// A version as four parts (major, minor, release, build).
using TVersionNumber = platform::net::TVersionNumber;

// Copies one file over `target`; nothing when `source` does not exist. False
// when the copy failed.
bool copybigfile(const QString& source, const QString& target);
// Renames or moves one file; nothing when `source` does not exist.
bool renamebigfile(const QString& source, const QString& target);
// Copies the folder `source` with its contents into the folder `target`, as
// its subfolder of the same name; files already there are replaced.
bool copyfolder(const QString& source, const QString& target);
// Size in bytes; -1 when there is no such file.
int64_t FileSize(const QString& fileName);
// Where a file that cannot be written at `path` goes instead: the same name in
// the user's data folder (empty when that is where it failed already).
QString GetfileName(const QString& path);
// The running program's version ("1.0.0" gives 1.0.0.0). Files carry no
// version resource here; GetFileVersion leaves `version` unchanged.
void GetProgramVersion(TVersionNumber& version);
void GetFileVersion(const QString& path, TVersionNumber& version);

} // namespace shell
