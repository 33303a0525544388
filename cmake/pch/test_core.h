// The shared headers of the tests of the core libraries.
#include "core.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
