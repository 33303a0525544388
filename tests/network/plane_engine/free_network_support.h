#pragma once
// Support of the free-network tests: the numpy reference (free_reference.py)
// run on the network of a run, and a fixture of one free run.

#include "network/plane_engine/result_files.h"
#include "scripted_plane_host.h"
#include "synthetic_network.h"

#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace plane_engine::testing {

struct ReferencePoint {
    double x = 0, y = 0, qxx = 0, qyy = 0;
};
struct FreeReference {
    double pvv = 0;
    int redundancy = 0;
    std::map<int, ReferencePoint> points;
    std::map<std::pair<int, int>, std::pair<double, double>> sides; // qS, qA
    bool ok = false;
    QString error;
};

// The network of `d` before the run (approximate coordinates, weights with
// mu = mb: angles 1, distances (mb/ms)^2 linear, azimuths (mb/ma)^2), the
// points after NewCount being base (free) or fixed (constrained) points.
// mode: "position", "direction" or "constrained"; iterate: adjust, or only
// the cofactors at the given coordinates (a design).
// `lastNew`: the points after it are base or fixed points (-1: NewCount).
inline FreeReference RunFreeReference(const SharedAdjustmentData& d, const QString& folder, const QString& mode,
                                      bool iterate, int lastNew = -1)
{
    if (lastNew < 0)
        lastNew = d.NewCount;
    const double mb = d.AngleError;
    QStringList lines;
    lines << QStringLiteral("MODE %1 %2").arg(mode).arg(iterate ? 1 : 0);
    for (int p = 1; p <= d.PointCount; ++p) {
        const double theta = p < int(d.LocationDirection.size()) ? d.LocationDirection[p] : 0.0;
        lines << QString("P %1 %2 %3 %4 %5").arg(p).arg(d.PointX[p], 0, 'f', 9).arg(d.PointY[p], 0, 'f', 9)
                     .arg(p > lastNew ? 1 : 0).arg(theta, 0, 'g', 17);
    }
    for (int k = 1; k <= d.AngleCount; ++k)
        lines << QString("A %1 %2 %3 %4 1").arg(d.AngleLeft[k]).arg(d.AngleMiddle[k]).arg(d.AngleRight[k])
                     .arg(d.AngleDeg[k] * 3600.0 + d.AngleMin[k] * 60.0 + d.AngleSec[k], 0, 'f', 9);
    for (int k = 1; k <= d.DistanceCount; ++k) {
        const double ms = d.DistanceErrorA / 100 + d.DistanceErrorB * d.DistanceValue[k] / 100000.0;
        lines << QString("D %1 %2 %3 %4").arg(d.DistanceFrom[k]).arg(d.DistanceTo[k]).arg(d.DistanceValue[k], 0, 'f', 10)
                     .arg((mb / ms) * (mb / ms), 0, 'g', 17);
    }
    for (int k = 1; k <= d.AzimuthCount; ++k)
        lines << QString("Z %1 %2 %3 %4").arg(d.AzimuthFrom[k]).arg(d.AzimuthTo[k])
                     .arg(d.AzimuthDeg[k] * 3600.0 + d.AzimuthMin[k] * 60.0 + d.AzimuthSec[k], 0, 'f', 9)
                     .arg((mb / d.AzimuthError) * (mb / d.AzimuthError), 0, 'g', 17);
    const QString input = folder + QStringLiteral("/free_reference.txt");
    SaveLines(input, lines);
    QProcess python;
    python.start("/usr/bin/python3", {QString(BRELKO_SOURCE_DIR) + "/tests/network/plane_engine/free_reference.py", input});
    FreeReference r;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        r.error = QString::fromUtf8(python.readAllStandardError());
        return r;
    }
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList v = line.split(' ');
        if (v[0] == "PVV")
            r.pvv = v[1].toDouble();
        else if (v[0] == "R")
            r.redundancy = v[1].toInt();
        else if (v[0] == "X")
            r.points[v[1].toInt()] = {v[2].toDouble(), v[3].toDouble(), v[4].toDouble(), v[5].toDouble()};
        else if (v[0] == "S")
            r.sides[{v[1].toInt(), v[2].toInt()}] = {v[3].toDouble(), v[4].toDouble()};
    }
    r.ok = true;
    return r;
}

struct FreeFixture {
    SharedAdjustmentData data;
    PlaneAdjustmentState state;
    ScriptedPlaneHost host;
    QTemporaryDir dir;
    PlaneRun run{data, state, host};

    explicit FreeFixture(SolverChoice solver = SolverChoice::Dense)
    {
        host.config.fileName = dir.filePath("net.mb");
        host.config.angleGridCorrection = false;
        host.config.projection = ProjectionChoice::None;
        host.config.solver = solver;
    }
};

} // namespace plane_engine::testing
