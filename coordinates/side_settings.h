#pragma once
// The side settings file of a coordinate project: the project's path with
// ".ini" for its last extension, one section "TOADO" holding the kind, the
// options and the observation layout, so a project reopens as it was left.

#include "coordinates/column_layout.h"

#include <QString>

namespace coordinates {

// What the file holds, as item indices of the page's choices.
struct SideSettings {
    int kind = 0;               // "Tinhtoado": 0..5 (coordinate_kinds.h)
    int correction = 3;         // "RadioGroup17": projection correction, 4 items
    QString layoutCaption;      // "Kieusolieu": from the layout tab's caption
    int angleFormat = 0;        // "RadioGroup19": angle format, 4 items
    int heightsMode = 1;        // "RadioGroup22": 2 items
    int verticalCircle = 0;     // "RGBddung": 2 items
};

// The side file's name for a project path.
QString sideSettingsFileName(const QString& projectPath);

// Writes the keys in order; "Format" (the layout's role codes, `formatText`)
// only for a layout of index 5 and a text that is not empty. A failed write
// raises platform::Failure.
void SaveIniF(const QString& iniName, const SideSettings& settings, const QString& formatText);

// Reads the file into `settings` when it exists (false when it does not).
// Indices are clamped to -1 .. item count - 1; a kind outside 0..5 leaves the
// kind, a layout index outside 0..5 leaves the caption. A missing correction
// key leaves the correction as it was, so a missing key never switches a
// reduction on. With layout index 5 the role positions of "Format" (0-based,
// -1 absent) go to `roles`; otherwise `roles` is left as given.
bool LoadIniF(const QString& iniName, SideSettings& settings, ColumnRoles& roles, bool* customLayout = nullptr);

// The 0-based index of the first field of `line` (column rule) equal to
// `word`, both upper-cased; -1 when none.
int GetNumCol(const QString& line, const QString& word);

} // namespace coordinates
