#pragma once
// Where the file dialogs start.

#include <QString>

namespace platform {

// Where a file dialog starts, as a full path (folder, and the name when one
// is given). `name` is the file the dialog proposes, a bare name or a path;
// `document` the data file of the page that asks. The folder is the proposed
// file's own when it names an existing folder, else the data file's, else
// the folder last chosen in a file dialog, else the user's home folder; the
// program's own folder only when it was chosen.
QString dialogStartPath(const QString& name, const QString& document = {});
// The folder of a path chosen in a file dialog, for the next dialog.
void rememberDialogChoice(const QString& path);
// For tests: forgets the folder last chosen.
void forgetDialogChoice();

} // namespace platform
