#pragma once
// The reports the user edited, so that a run asks before it replaces one.

#include <QString>

namespace editor_reports {

// A report the user edited: a report editor holds it with unsaved changes,
// or an editor saved it and it was not replaced since.
bool userEdited(const QString& path);
// The question before a run replaces `path` (platform::mayReplaceReport):
// true when it was not edited, or the user lets the new report replace it
// (the editors that hold it then give their edits up).
bool askToReplaceReport(const QString& path);

} // namespace editor_reports
