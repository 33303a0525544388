#pragma once
// Data text as RTF, for the texts the engine prepares for its reports (the
// accuracy summary carries point names beside its red marks) and for the
// report writers, which use the same function (plane_reports::rtfEscape).

#include <QString>
#include <QStringView>

namespace plane_engine {

// "\", "{" and "}" get a backslash, every character above ASCII becomes
// "\uN ?" (N the UTF-16 unit, negative above 32767 as RTF wants it; the
// report header's \uc1 makes readers skip the "?"), and control characters
// become blanks. The text is brought to composed form (NFC) first, so a name
// decoded from windows-1258 with combining tone marks gives the same letters
// as one typed on the keyboard. Apply it once, where data text joins RTF.
QString rtfEscape(QStringView text);

} // namespace plane_engine
