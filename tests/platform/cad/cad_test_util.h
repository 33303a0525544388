#pragma once
// Shared helpers of the drawing-engine tests: the ezdxf and ogrinfo oracles.

#include "platform/core/shell_ops.h"
#include "support/oracles.h"
#include "support/test_paths.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

#include <chrono>

namespace cadtest {

// ezdxf's reading of a DXF file (see ezdxf_dump.py), or an empty object.
inline QJsonObject ezdxfDump(const QString& path)
{
    using namespace std::chrono_literals;
    const auto r = testing_support::runPython(testing_support::fixture(QStringLiteral("platform/cad/ezdxf_dump.py")), {path},
                                              {path}, {QStringLiteral("ezdxf")}, QString(), 60s);
    if (!r.finished || r.exitCode != 0) {
        qWarning("ezdxf: %s", r.standardError.constData());
        return {};
    }
    return QJsonDocument::fromJson(r.standardOutput).object();
}

inline bool ezdxfMake(const QString& path, const QString& version = QStringLiteral("R2000"))
{
    using namespace std::chrono_literals;
    // made in a folder of the run's own under the file's name, then copied beside
    const QFileInfo target(path);
    const auto r = testing_support::runPython(testing_support::fixture(QStringLiteral("platform/cad/ezdxf_make.py")),
                                              {QStringLiteral("{out}/") + target.fileName(), version}, {},
                                              {QStringLiteral("ezdxf")}, target.absolutePath(), 60s);
    if (!r.finished || r.exitCode != 0)
        qWarning("ezdxf: %s", r.standardError.constData());
    return r.finished && r.exitCode == 0;
}

// GDAL's count of features per layer of a DXF file, the "\\U+XXXX" of the
// older versions in layer names decoded (GDAL shows them as they stand).
inline std::map<QString, int> ogrLayerCounts(const QString& path)
{
    using namespace std::chrono_literals;
    // GDAL 3.6 takes the code page of the header even for R2007 files, which are UTF-8 by definition
    const auto r = testing_support::runOracle(QStringLiteral("ogrinfo"),
                                              {QStringLiteral("--config"), QStringLiteral("DXF_ENCODING"), QStringLiteral("UTF-8"),
                                               QStringLiteral("-ro"), QStringLiteral("-al"), path},
                                              {path}, QString(), testing_support::programBuild(QStringLiteral("ogrinfo")), 120s);
    if (r.exitCode != 0) {
        qWarning("ogrinfo: %s", r.standardError.constData());
        return {};
    }
    std::map<QString, int> n;
    static const QRegularExpression escape(QStringLiteral("\\\\U\\+([0-9A-Fa-f]{4})"));
    for (const QString& line : QString::fromUtf8(r.standardOutput).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("  Layer (String) = ")))
            continue;
        QString name = line.mid(19);
        for (auto m = escape.match(name); m.hasMatch(); m = escape.match(name))
            name.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toUInt(nullptr, 16))));
        ++n[name];
    }
    return n;
}

} // namespace cadtest
