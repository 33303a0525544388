#pragma once
// The one question before a set of files written together replaces any of
// them.

#include <QStringList>

namespace profile {

// True when none of `targets` exists, or when the user answers Yes to the
// overwrite question asked once for the first of them that does (caption
// "TRẮC DỌC, TRẮC NGANG"; Yes, No, Cancel).
bool AskOverwriteOnce(const QStringList& targets);

} // namespace profile
