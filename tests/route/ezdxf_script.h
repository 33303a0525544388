#pragma once
// Runs a Python script with ezdxf over a DXF file (Debian's /usr/bin/python3)
// and gives its output lines.
#include "platform/core/shell_ops.h"
#include "support/oracles.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>

inline QStringList RunEzdxf(const QString& file, const char* script)
{
    using namespace std::chrono_literals;
    const auto r = testing_support::runOracle(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), file},
                                              {file}, QString(), testing_support::pythonBuild({QStringLiteral("ezdxf")}), 60s);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();
    return QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
