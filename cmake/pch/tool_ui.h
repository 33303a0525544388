// The shared headers of the programs of tests/ and bench/ that are not tests
// (benchmarks, screenshot tools) over the widget libraries.
#include "ui.h"

// the folders they read from, known when they run
#include "../../tests/support/test_folders.h"
