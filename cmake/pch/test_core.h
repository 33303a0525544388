// The shared headers of the tests of the core libraries.
#include "core.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// the folders the tests read from, known when they run
#include "../../tests/support/test_folders.h"
