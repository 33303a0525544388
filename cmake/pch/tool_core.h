// The shared headers of the programs of tests/ and bench/ that are not tests
// (benchmarks, fuzz replays, screenshot tools) over the core libraries.
#include "core.h"

// the folders they read from, known when they run
#include "../../tests/support/test_folders.h"
