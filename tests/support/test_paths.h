#pragma once
// Paths the tests use: the fixtures folder and a fresh temporary folder.

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A file under tests/fixtures ("platform/core/x.txt").
inline QString fixture(const QString& relative)
{
    return QString(BRELKO_FIXTURES_DIR) + "/" + relative;
}

} // namespace testing_support
