// The shared headers of the tests of the widget libraries.
#include "ui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// the folders the tests read from, known when they run
#include "../../tests/support/test_folders.h"
