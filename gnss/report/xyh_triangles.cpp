#include "gnss/report/xyh_triangles.h"

#include "common/grid_cells.h"
#include "gnss/report/xyh_table.h"
#include "terrain/delaunay.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <set>

namespace gnss_report {

namespace {

constexpr double kSamePlace = 1e-6;

// The vertex of every point: points within kSamePlace of an earlier vertex
// share it. Neighbours are found through a grid of cells of that size.
std::vector<int> vertexOfPoints(const std::vector<double>& X, const std::vector<double>& Y, std::vector<int>& firstPoint)
{
    QHash<QPair<qint64, qint64>, std::vector<int>> cells;
    std::vector<int> vertex(X.size(), -1);
    auto key = [](double v) { return qint64(std::floor(v / kSamePlace)); };
    for (size_t i = 0; i < X.size(); ++i) {
        const qint64 cx = key(X[i]), cy = key(Y[i]);
        int found = -1;
        for (qint64 dx = -1; dx <= 1 && found < 0; ++dx)
            for (qint64 dy = -1; dy <= 1 && found < 0; ++dy) {
                const auto it = cells.constFind({cx + dx, cy + dy});
                if (it == cells.constEnd())
                    continue;
                for (int v : *it) {
                    const int p = firstPoint[size_t(v)];
                    if (std::fabs(X[size_t(p)] - X[i]) <= kSamePlace && std::fabs(Y[size_t(p)] - Y[i]) <= kSamePlace) {
                        found = v;
                        break;
                    }
                }
            }
        if (found < 0) {
            found = int(firstPoint.size());
            firstPoint.push_back(int(i));
            cells[{cx, cy}].push_back(found);
        }
        vertex[i] = found;
    }
    return vertex;
}

} // namespace

std::vector<TXyhPair> TriangleBaselines(const std::vector<QString>& names, const std::vector<double>& X,
                                        const std::vector<double>& Y, QStringList* coincident)
{
    std::vector<TXyhPair> pairs;
    std::vector<int> firstPoint;
    const std::vector<int> vertex = vertexOfPoints(X, Y, firstPoint);
    std::vector<std::vector<int>> pointsAt(firstPoint.size());
    for (size_t i = 0; i < vertex.size(); ++i)
        pointsAt[size_t(vertex[i])].push_back(int(i));
    if (coincident)
        for (const std::vector<int>& at : pointsAt)
            if (at.size() > 1) {
                QStringList group;
                for (int p : at)
                    group << names[size_t(p)];
                *coincident << group.join(QStringLiteral(" - "));
            }
    if (firstPoint.size() < 3)
        return pairs;
    std::vector<double> ex, ny;
    for (int p : firstPoint) {
        ex.push_back(Y[size_t(p)]);
        ny.push_back(X[size_t(p)]);
    }
    terrain::Triangulation t;
    t.build(ex, ny);
    std::set<std::pair<QString, QString>> seen;
    auto add = [&](const QString& a, const QString& b) {
        if (seen.count({a, b}) || seen.count({b, a}))
            return;
        seen.insert({a, b});
        pairs.emplace_back(a, b);
    };
    // A side's pairs in table order: a name at one end joined to the first
    // name at the other.
    auto side = [&](int P, int Q) {
        std::vector<int> both = pointsAt[size_t(P)];
        both.insert(both.end(), pointsAt[size_t(Q)].begin(), pointsAt[size_t(Q)].end());
        std::sort(both.begin(), both.end());
        for (int j : both) {
            const int other = vertex[size_t(j)] == P ? Q : P;
            add(names[size_t(j)], names[size_t(pointsAt[size_t(other)].front())]);
        }
    };
    t.forEachTriangle([&](int a, int b, int c) {
        side(a, b);
        side(b, c);
        side(c, a);
    });
    return pairs;
}

TTriangleBuild BuildTriangleNetwork(platform::GridModel& points, platform::GridModel& baselines)
{
    TTriangleBuild build;
    for (int r = 1; r <= 3; ++r)
        if (r < baselines.rowCount() && (!XyhCell(baselines, 1, r).isEmpty() || !XyhCell(baselines, 2, r).isEmpty()))
            return build;
    build.ran = true;
    std::vector<QString> names;
    std::vector<double> X, Y;
    for (int r = 1; r < points.rowCount(); ++r) {
        if (XyhCell(points, 1, r).isEmpty() || XyhCell(points, 2, r).isEmpty() || XyhCell(points, 3, r).isEmpty()
            || XyhCell(points, 4, r).isEmpty())
            continue;
        X.push_back(GridCellToFloat(points, 2, r, points.cell(2, 0)));
        Y.push_back(GridCellToFloat(points, 3, r, points.cell(3, 0)));
        GridCellToFloat(points, 4, r, points.cell(4, 0));
        names.push_back(XyhCell(points, 1, r));
    }
    const std::vector<TXyhPair> pairs = TriangleBaselines(names, X, Y, &build.coincident);
    if (pairs.empty())
        return build;
    if (baselines.rowCount() < int(pairs.size()) + 1)
        baselines.setRowCount(int(pairs.size()) + 1);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int r = int(i) + 1;
        baselines.setCell(0, r, QString::number(r));
        baselines.setCell(1, r, pairs[i].first);
        baselines.setCell(2, r, pairs[i].second);
        baselines.removeCheckBox(3, r);
        baselines.setCell(3, r, QString());
        baselines.addCheckBox(3, r, false);
    }
    PrepareXyhBaselineRows(baselines);
    build.baselines = int(pairs.size());
    return build;
}

bool BaselineTableIncomplete(const platform::GridModel& points, const platform::GridModel& baselines)
{
    if (points.rowCount() < 3 || baselines.rowCount() <= 2)
        return true;
    for (int r = 1; r <= 2; ++r)
        if (XyhCell(points, 1, r).isEmpty() || XyhCell(points, 2, r).isEmpty() || XyhCell(baselines, 1, r).isEmpty()
            || XyhCell(baselines, 2, r).isEmpty())
            return true;
    return false;
}

} // namespace gnss_report
