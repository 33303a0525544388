// A whole check of a 30-point network from the page's tables: the closure
// report "_kl.rtf" holds the traverse, loop and triangle closures, and
// LibreOffice and unrtf read it back as the Vietnamese lines it holds.
#include "network/plane_engine/run/plane_run.h"

#include "tests/network/plane_engine/reports/report_test_support.h"
#include "tests/network/plane_engine/run/table_network.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using plane_engine::testing::TruePoint;

// Both tests start from known true coordinates, turn them into the tables of the input page, run
// the whole network calculation and read the closure report back. PlugPlaneRunSteps has to come
// before RunPlaneNetwork, since it connects the calculation steps and the results object that the
// tests query afterwards. The grid network has small planted angle errors, so its closures are not
// zero. The single traverse is exact, so it must close to zero and the adjustment must return the
// true points. The same name function serves points and route rows, because routes refer to points
// by name.
QString gridName(int i, int j) { return QStringLiteral("Đ%1%2").arg(i).arg(j); }

// A 5 x 6 grid of points 400 m apart; two fixed sides at opposite corners.
std::vector<TruePoint> grid30()
{
    std::vector<TruePoint> p;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) {
            // The fixed points are Đ00 and Đ01 in the first row and Đ44 and Đ45 in the last, so a
            // route between the corners has a known direction at both ends.
            const bool fixed = (i == 0 && j <= 1) || (i == 4 && j >= 4);
            p.push_back({gridName(i, j), 2300000.0 + 400 * i, 500000.0 + 400 * j, fixed});
        }
    return p;
}

TEST(PlaneClosureReport, ACheckOfAThirtyPointNetworkReadsBackInLibreOfficeAndUnrtf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::testing::ScriptedPlaneHost host;
    plane_engine::run::PlaneRunResults results;
    plane_engine::run::PlugPlaneRunSteps(host.host, results);
    host.config.fileName = dir.filePath(QStringLiteral("lưới30.mb"));
    host.config.projection = plane_engine::ProjectionChoice::Vn2000Zone3;
    host.config.checkOnlyRun = true;
    // Every fifth angle is 3" off.
    auto tables = plane_engine::testing::tablesOfTruth(grid30(), {}, [](int k) {
        // Dividing by the number of seconds in a radian turns 3" into about 0.0000145 rad.
        return k % 5 == 0 ? 3.0 / 206264.806247096363 : 0.0;
    });
    // Row 0 is blank and the first cell is the route number. The first route joins the two fixed
    // sides. The second has four new points and does not return to its start, so the report has to
    // close it on Đ12 by itself.
    tables.grids.routeRows = {
        {},
        {"1", gridName(0, 0), gridName(0, 1), gridName(1, 1), gridName(2, 2), gridName(3, 3), gridName(4, 4), gridName(4, 5)},
        {"2", gridName(1, 2), gridName(2, 2), gridName(2, 3), gridName(1, 3)},
    };
    plane_engine::PlaneRun run(data, state, host);
    plane_engine::run::RunPlaneNetwork(run, tables);
    ASSERT_TRUE(results.reports.closure.written());
    const QString path = dir.filePath(QStringLiteral("lưới30_kl.rtf"));
    const QStringList expected = {
        QStringLiteral("KẾT QUẢ KIỂM TRA KHÉP LƯỚI MẶT BẰNG"),
        QStringLiteral("Kiểm tra sai số khép tuyến:"),
        QStringLiteral("Tuyến thứ 1:  Đ00  Đ01  Đ11  Đ22  Đ33  Đ44  Đ45"),
        QStringLiteral("1. Tổng chiều dài tuyến  [S]="),
        QStringLiteral("2. Sai số khép tọa độ:"),
        QStringLiteral("3. Sai số khép tương đối Fs/[s]= 1/"),
        QStringLiteral("4. Sai số khép phương vị: Wa = "),
        QStringLiteral("Tuyến thứ 2:  Đ12  Đ22  Đ23  Đ13  Đ12"),
        QStringLiteral("Đường chuyền treo. Tự động khép vòng..."),
        QStringLiteral("4. Sai số khép góc: Wg = "),
        QStringLiteral("Tam giác:"),
    };
    // unrtf renders the letters beyond ASCII as "?": the figures and the
    // ASCII parts of the lines.
    const QString unrtf = report_test::unrtfText(path);
    // The sides from Đ01 to Đ44 add up to 400 + 3 · 565.685 = 2097.056 m, and the reported
    // 2096.847 is 0.9999 of that, the central scale of a 3-degree VN-2000 zone. The closures are
    // multiples of the planted 3": -21 is seven of them. The limits follow 20 · √n: 44.72 for five
    // stations, 40 for the loop's four.
    for (const QString& part : {QStringLiteral("[S]= 2096.847(m) [S](g/h)=3000(m)"), QStringLiteral("a. Fx(m)= -0.163 (m)"),
                                QStringLiteral("Fs/[s]= 1/10500 Fs/[s](g/h)=1/5000"), QStringLiteral("Wa = -21.00\" W(g/h) = 44.72\""),
                                QStringLiteral("Wg = -3.00\" W(g/h) = 40.00\""), QStringLiteral("Wg = 3.00\"")})
        EXPECT_TRUE(unrtf.simplified().contains(part)) << part.toStdString();
    // The approximate coordinates were written beside the data file.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("lưới30.xy"))));
    // The conversion comes last, so the figures above are still checked on a machine where it
    // gives no text and the test is skipped.
    const QStringList office = report_test::libreOfficeTexts({path}, dir.path());
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice did not convert the report in time";
    for (const QString& line : expected)
        EXPECT_TRUE(office[0].contains(line)) << line.toStdString();
}

// The single-traverse layout: the table's traverse is the one route; it
// closes on its fixed directions, and the run goes on to the adjustment.
TEST(PlaneClosureReport, ASingleTraverseClosesOnItsFixedDirectionsAndIsAdjusted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The points stand in traverse order with two fixed ones at each end, because the loop below
    // takes each station's neighbours from this order.
    const std::vector<TruePoint> p = {{"A", 2300000, 500000, true},      {"B", 2300500, 500200, true},
                                      {"P1", 2300700, 500650, false},    {"P2", 2300650, 501150, false},
                                      {"C", 2300900, 501600, true},      {"D", 2301400, 501450, true}};
    plane_engine::run::PlaneNetworkTables tables;
    for (const TruePoint& q : p)
        if (q.fixed)
            tables.fixedPoints.push_back({q.name, q.x, q.y});
    tables.grids.traverseRows.push_back({});
    // The first and last points lack a neighbour on one side, so they are no stations. B, P1, P2
    // and C become the four rows.
    for (int i = 1; i + 1 < int(p.size()); ++i) {
        const TruePoint &l = p[i - 1], &m = p[i], &r = p[i + 1];
        // The angle turns from the left point to the right one as a difference of azimuths, which
        // can be negative. Adding a full circle brings it into the range from 0 to 2π.
        double beta = Azimuth(m.x, m.y, r.x, r.y) - Azimuth(m.x, m.y, l.x, l.y);
        if (beta < 0)
            beta += 2 * std::numbers::pi;
        // The last station, C, gets an empty cell, since the side from C to D is not measured.
        const QString side = i + 2 < int(p.size()) ? QString::number(PlaneDistance(m.x, m.y, r.x, r.y), 'f', 4) : QString();
        tables.grids.traverseRows.push_back({QString::number(i), QString::number(plane_engine::testing::packedAngle(beta), 'f', 4),
                                             side, m.name, QString()});
    }
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::testing::ScriptedPlaneHost host;
    plane_engine::run::PlaneRunResults results;
    plane_engine::run::PlugPlaneRunSteps(host.host, results);
    host.config.layout = plane_engine::DataLayout::SingleTraverse;
    host.config.fileName = dir.filePath(QStringLiteral("tuyen.mb"));
    // Without a projection the table's distances are already grid distances. A reduction would
    // change the sides and the traverse would no longer close to zero.
    host.config.projection = plane_engine::ProjectionChoice::None;
    host.config.lengthDecimals = 4;
    plane_engine::PlaneRun run(data, state, host);
    plane_engine::run::RunPlaneNetwork(run, tables);
    ASSERT_TRUE(results.reports.closure.written());
    const QString rtf = report_test::readAll(dir.filePath(QStringLiteral("tuyen_kl.rtf")));
    // The raw RTF is searched here, where ế is written as its code 7871 followed by a substitute
    // character.
    EXPECT_TRUE(rtf.contains(QStringLiteral("Tuy\\u7871 ?n:  A  B  P1  P2  C  D\\par"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("c. Fs(m)=  0.0000 (m)")));
    EXPECT_TRUE(rtf.contains(QStringLiteral(": Wa = 0.00\"")));
    // A single traverse has no triangles, so the heading of that section must be absent.
    EXPECT_FALSE(rtf.contains(QStringLiteral("Tam gi\\u225 ?c")));
    // The adjustment reproduces the traverse.
    ASSERT_TRUE(results.reports.adjustment.written());
    for (const TruePoint& q : p) {
        if (q.fixed)
            continue;
        // The run numbers the points itself, so each one is found by name before its coordinates
        // are compared to within 1 mm.
        for (int i = 1; i <= data.PointCount; ++i)
            if (data.PointName[i] == q.name) {
                EXPECT_NEAR(data.PointX[i], q.x, 1e-3) << q.name.toStdString();
                EXPECT_NEAR(data.PointY[i], q.y, 1e-3) << q.name.toStdString();
            }
    }
}

} // namespace
