#pragma once
// Stake names from a name file (".ten"): line k names the stake of profile
// grid row k, line 0 is never read (it may hold a heading), and the name is
// the line's first column under the column rule, so it holds no blank.
//
// Only rows that hold a stake are named: a name for an empty row would make
// a stake at chainage 0 that every writer then writes. Names left over and
// stakes left without a name are told in `message`.

#include "profile/editor/profile_document.h"

class aStringList;

namespace profile {

struct StakeNameFill {
    int named = 0;     // stakes that got a name from the file
    int unused = 0;    // names of the file with no stake to name
    int kept = 0;      // stakes the file has no name for (they keep theirs)
    QString message;   // what the user is told; empty when names and stakes matched
};

StakeNameFill FillStakeNames(ProfileDocument& d, aStringList& lines, const QString& fileName);
// Reads `fileName` (told to the input-error window as the file read) and
// fills the names. platform::Failure when the file cannot be read.
StakeNameFill ReadStakeNames(ProfileDocument& d, const QString& fileName);

} // namespace profile
