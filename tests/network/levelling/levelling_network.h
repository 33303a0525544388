#pragma once
// A made-up levelling network for the tests and benchmarks: benchmarks on a
// jittered square grid (a few of them fixed, spread over the area), lines
// to the grid neighbours and some diagonals, each observed in a random
// direction, the differences the true ones plus a noise of about 1 mm per
// sqrt(km), the rows shuffled. It fills the page's grids (general layout)
// and writes the same network for the numpy reference.

#include "platform/core/numtext.h"
#include "platform/grid/grid_model.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace levelling::testing {

struct NetworkPoint {
    QString name;
    double height = 0; // m, the true height
    bool fixed = false;
};

struct NetworkLine {
    int from = 0, to = 0; // indexes into points
    double dh = 0; // m, measured
    double weighting = 0; // km, or a whole number of set-ups
};

struct LevellingNetwork {
    std::vector<NetworkPoint> points;
    std::vector<NetworkLine> lines;
    bool byLength = true;

    // `count` points about `fixedCount` of them fixed; lines about twice the
    // points.
    static LevellingNetwork make(int count, int fixedCount, unsigned seed, bool byLength = true)
    {
        LevellingNetwork net;
        net.byLength = byLength;
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> height(5.0, 60.0), jitter(-0.3, 0.3), uniform(0.0, 1.0);
        std::normal_distribution<double> noise(0.0, 1.0);
        const int side = std::max(2, int(std::ceil(std::sqrt(double(count)))));
        std::vector<double> x, y;
        for (int k = 0; k < count; ++k) {
            NetworkPoint p;
            p.name = QStringLiteral("M%1").arg(k + 1);
            p.height = height(random);
            net.points.push_back(p);
            x.push_back(k % side + jitter(random));
            y.push_back(k / side + jitter(random));
        }
        // Fixed points spread along the diagonal and the corners.
        for (int f = 0; f < fixedCount && f < count; ++f)
            net.points[size_t((long long)f * (count - 1) / std::max(1, fixedCount - 1))].fixed = true;
        auto add = [&](int a, int b) {
            if (a == b || b >= count)
                return;
            NetworkLine line;
            const double km = 0.4 * std::hypot(x[a] - x[b], y[a] - y[b]) + 0.05;
            const bool forward = uniform(random) < 0.5;
            line.from = forward ? a : b;
            line.to = forward ? b : a;
            line.weighting = byLength ? std::round(km * 1000.0) / 1000.0 : double(1 + int(km * 10));
            const double sigma = 0.001 * std::sqrt(byLength ? line.weighting : line.weighting / 10.0);
            line.dh = net.points[size_t(line.to)].height - net.points[size_t(line.from)].height + sigma * noise(random);
            line.dh = std::round(line.dh * 1e5) / 1e5;
            net.lines.push_back(line);
        };
        for (int k = 0; k < count; ++k) {
            if (k % side + 1 < side)
                add(k, k + 1);
            add(k, k + side);
            if (uniform(random) < 0.1 && k % side + 1 < side)
                add(k, k + side + 1);
        }
        std::shuffle(net.lines.begin(), net.lines.end(), random);
        return net;
    }

    // The given heights of the fixed points, moved by `shift` metres for the
    // fixed point number `which` (counted among the fixed ones from 0).
    void moveFixedPoint(int which, double shift)
    {
        int f = 0;
        for (NetworkPoint& p : points)
            if (p.fixed && f++ == which)
                p.height += shift;
    }

    static QString number(double v) { return platform::formatShortest(v); }

    // The page's grids: fixed heights, then the lines.
    void fill(platform::GridModel& fixedHeights, platform::GridModel& differences) const
    {
        std::vector<QStringList> fixedRows, lineRows;
        for (const NetworkPoint& p : points)
            if (p.fixed)
                fixedRows.push_back({p.name, number(p.height)});
        for (const NetworkLine& l : lines)
            lineRows.push_back(
                {points[size_t(l.from)].name, points[size_t(l.to)].name, number(l.dh), number(l.weighting)});
        auto put = [](platform::GridModel& g, const std::vector<QStringList>& rows) {
            g.setRowCount(int(rows.size()) + 2);
            for (int r = 1; r < g.rowCount(); ++r)
                g.setRowCells(r, {});
            for (size_t r = 0; r < rows.size(); ++r)
                g.setRowCells(int(r) + 1, QStringList{QString::number(r + 1)} + rows[r]);
        };
        put(fixedHeights, fixedRows);
        put(differences, lineRows);
    }

    // The reference's input (levelling_reference.py).
    bool writeReference(const QString& path, bool free, const QStringList& unstable = {}) const
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QString text =
            QStringLiteral("M %1\nW %2\n").arg(free ? "free" : "constrained", byLength ? "length" : "setups");
        for (const NetworkPoint& p : points)
            text += QStringLiteral("P %1 %2 %3\n").arg(p.name, number(p.fixed ? p.height : 0.0)).arg(p.fixed ? 1 : 0);
        for (const NetworkLine& l : lines)
            text += QStringLiteral("O %1 %2 %3 %4\n")
                        .arg(points[size_t(l.from)].name, points[size_t(l.to)].name, number(l.dh), number(l.weighting));
        for (const QString& u : unstable)
            text += QStringLiteral("U %1\n").arg(u);
        return f.write(text.toUtf8()) > 0;
    }
};

} // namespace levelling::testing
