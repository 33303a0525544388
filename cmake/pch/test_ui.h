// The shared headers of the tests of the widget libraries.
#include "ui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
