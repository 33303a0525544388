// The one object that knows where the tree and the build are: compiled with
// their paths, so it is the only test object a build at another path cannot
// take from the compiler cache.

#include "test_folders.h"

namespace brelko_folders {

const char* source() { return BRELKO_FOLDER_SOURCE; }
const char* fixtures() { return BRELKO_FOLDER_FIXTURES; }
const char* bin() { return BRELKO_FOLDER_BIN; }
const char* build() { return BRELKO_FOLDER_BUILD; }

} // namespace brelko_folders
