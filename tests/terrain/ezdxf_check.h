/*
 * Saves a drawing as DXF into a temporary directory, has a Python script read the saved path, and
 * hands back the JSON object the script prints, so a test can compare what it drew with what a
 * second reader finds.
 */
#pragma once
// The drawing written as DXF and read back, audited, by ezdxf (ezdxf_audit.py).

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

inline QJsonObject ezdxfAudit(platform::cad::CadDocument& doc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tin.dxf"));
    QString error;
    EXPECT_TRUE(doc.FileSaveAs(path, &error)) << error.toStdString();
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("terrain/ezdxf_audit.py")), path}, {},
                                        120s);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    // Output that does not parse as a JSON object comes back as an empty object.
    return QJsonDocument::fromJson(r.standardOutput).object();
}
