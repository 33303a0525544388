// The triangulation against scipy's (qhull) and the contours against
// matplotlib's, on sets in general position.
#include "terrain/contours.h"
#include "terrain/delaunay.h"
#include "terrain/dtm.h"

#include "platform/core/shell_ops.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

// Goes through a file because 100000 points and their triangles are too long for a command line.
// The script gets the mode and the path, and its answer is read from standard output.
QJsonObject oracle(const QString& mode, const QJsonObject& input)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.json"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // The file is closed before the script starts, since bytes still in the write buffer would be
    // absent from what it reads.
    f.close();
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {testing_support::fixture(QStringLiteral("terrain/oracle.py")), mode, path}, {},
                                        300s);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

} // namespace

TEST(Oracles, SameTrianglesAsQhull)
{
    for (int n : {50, 3000, 100000}) {
        // Seeding with n gives each size its own point set, the same on every run, so a failure
        // can be repeated.
        std::mt19937_64 rng(static_cast<uint64_t>(n));
        std::uniform_real_distribution<double> u(0, 2000);
        std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        QJsonArray pts;
        for (int i = 0; i < n; ++i) {
            // Eastings lie near 500000 and northings near 2300000 with a spread of only 2000, so
            // the triangulation has to work from small differences between large numbers.
            x[size_t(i)] = 500000 + u(rng);
            y[size_t(i)] = 2300000 + u(rng);
            pts.append(QJsonArray{x[size_t(i)], y[size_t(i)]});
        }
        terrain::Triangulation t;
        t.build(x, y);
        QJsonArray tris;
        // Indices go out unshifted because they count from 0 like the points array.
        t.forEachTriangle([&](int a, int b, int c) { tris.append(QJsonArray{a, b, c}); });
        const QJsonObject r = oracle(QStringLiteral("delaunay"), {{"points", pts}, {"triangles", tris}});
        EXPECT_TRUE(r.value(QStringLiteral("same")).toBool())
            << n << ": " << QJsonDocument(r).toJson(QJsonDocument::Compact).constData();
    }
}

TEST(Oracles, SameContoursAsMatplotlib)
{
    terrain::TDTM m;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0, 500), noise(-0.3, 0.3);
    for (int i = 0; i < 4000; ++i) {
        const double x = u(rng), y = u(rng);
        m.AddPoint(x, y, 20 + 8 * std::sin(x / 70) * std::cos(y / 90) + noise(rng));
    }
    terrain::SurfaceSettings s;
    s.LimitTriangleEdges = false;
    m.Mesh(s);
    const int levels = terrain::GetContour(m, s);
    terrain::ScatterContour(m, levels, m.DM);
    QJsonArray pts, z, tris, lv, segs;
    // Vertex 0 is not a point: the model counts from 1 and tPoints is one past the last vertex in
    // use. The triangle corners below lose 1 to match the arrays sent, which count from 0.
    for (int i = 1; i < m.tPoints; ++i) {
        pts.append(QJsonArray{m.Vertex[size_t(i)].x, m.Vertex[size_t(i)].y});
        z.append(m.Vertex[size_t(i)].z);
    }
    for (size_t t = 1; t < m.Triangle.size(); ++t)
        tris.append(QJsonArray{m.Triangle[t].vv0 - 1, m.Triangle[t].vv1 - 1, m.Triangle[t].vv2 - 1});
    // Levels and segments are parallel arrays, so a level without segments still appends its empty
    // list to keep the indices in step.
    for (const auto& l : m.FLevers) {
        lv.append(l.FZ);
        QJsonArray one;
        for (const auto& p : l.Points) one.append(QJsonArray{p.x1, p.y1, p.x2, p.y2});
        segs.append(one);
    }
    const QJsonObject r =
        oracle(QStringLiteral("contours"), {{"points", pts}, {"z", z}, {"triangles", tris}, {"levels", lv}, {"segments", segs}});
    EXPECT_LT(r.value(QStringLiteral("worst")).toDouble(), 1e-9) << QJsonDocument(r).toJson(QJsonDocument::Compact).constData();
    // The heights run from about 12 to 28, since the sine and cosine both reach 1 and -1 over 500
    // m. At an interval of 1 that gives some 17 levels, and 15 leaves room for peaks the random
    // points miss.
    EXPECT_GE(levels, 15);
}
