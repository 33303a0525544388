#pragma once
// Shared helpers of the drawing-engine tests: the ezdxf and ogrinfo oracles.

#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace cadtest {

// ezdxf's reading of a DXF file (see ezdxf_dump.py), or an empty object.
inline QJsonObject ezdxfDump(const QString& path)
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("platform/cad/ezdxf_dump.py")), path},
                                        {}, 60s);
    if (!r.finished || r.exitCode != 0) {
        qWarning("ezdxf: %s", r.standardError.constData());
        return {};
    }
    return QJsonDocument::fromJson(r.standardOutput).object();
}

inline bool ezdxfMake(const QString& path, const QString& version = QStringLiteral("R2000"))
{
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("platform/cad/ezdxf_make.py")), path, version},
                                        {}, 60s);
    if (!r.finished || r.exitCode != 0)
        qWarning("ezdxf: %s", r.standardError.constData());
    return r.finished && r.exitCode == 0;
}

} // namespace cadtest
