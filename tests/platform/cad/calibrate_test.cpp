// Fitting a scanned image to picked points, checked against numpy's least squares.

#include "platform/cad/calibrate.h"
#include "platform/cad/controller.h"
#include "platform/core/shell_ops.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace platform::cad;

namespace {

// numpy.linalg.lstsq of the similarity (a, b, c, f: x' = a x - b y + c, y' = b x + a y + f)
// or the affine (a, b, c, d, e, f) through the points; the coefficients in the Affine's order.
std::vector<double> numpyFit(const std::vector<CalibrationPoint>& pts, bool affine)
{
    // One row per point: picked x, picked y, target x, target y, in the order in which the script
    // unpacks its columns.
    QJsonArray arr;
    for (const auto& p : pts)
        arr.append(QJsonArray{p.picked.x, p.picked.y, p.target.x, p.target.y});
    // The means are taken off before solving because targets in the millions beside coefficients
    // below 1 would cost lstsq digits; the last lines put them back into c and f. The similarity
    // solves for four unknowns, a, bb, c and f, and then fills the six places as b = -bb, d = bb,
    // e = a.
    const QString script = QStringLiteral(R"(
import json, sys, numpy as np
P = np.array(json.loads(sys.argv[1]), dtype=float)
x, y, X, Y = P[:,0], P[:,1], P[:,2], P[:,3]
mx, my, mX, mY = x.mean(), y.mean(), X.mean(), Y.mean()
x, y, X, Y = x-mx, y-my, X-mX, Y-mY
o, z = np.ones_like(x), np.zeros_like(x)
if sys.argv[2] == 'affine':
    A = np.vstack([np.column_stack([x, y, o, z, z, z]), np.column_stack([z, z, z, x, y, o])])
    a, b, c, d, e, f = np.linalg.lstsq(A, np.concatenate([X, Y]), rcond=None)[0]
else:
    A = np.vstack([np.column_stack([x, -y, o, z]), np.column_stack([y, x, z, o])])
    a, bb, c, f = np.linalg.lstsq(A, np.concatenate([X, Y]), rcond=None)[0]
    b, d, e = -bb, bb, a
c = mX + c - (a*mx + b*my)
f = mY + f - (d*mx + e*my)
print(json.dumps([a, b, c, d, e, f]))
)");
    using namespace std::chrono_literals;
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral("-c"), script,
                                         QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact)),
                                         affine ? QStringLiteral("affine") : QStringLiteral("similarity")},
                                        {}, 60s);
    // If python or numpy is missing, the output is no JSON array and the result stays empty, so
    // callers must check for six values before indexing.
    std::vector<double> out;
    for (const auto& v : QJsonDocument::fromJson(r.standardOutput).array()) out.push_back(v.toDouble());
    return out;
}

// Row by row: x' = a x + b y + c, y' = d x + e y + f. Indices 2 and 5 are therefore the offsets,
// which the comparisons below treat with their own tolerance.
std::vector<double> coefficients(const Affine& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// Image corners on a scanner's pixel grid, their true places near a VN2000 origin.
const Affine kTrueAffine{0.2513, -0.0121, 587654.321, 0.0134, 0.2487, 2345678.912};

// Gives the picked points with their targets under `m`. With noise 0 the targets are exact;
// otherwise the errors depend just on the position in the list, so a failure repeats exactly. For
// noise 0.35 the first point is moved by 0.35 sin 1.7 = 0.347 in x and 0.35 cos 2.3 = -0.233 in y.
std::vector<CalibrationPoint> pointsThrough(const Affine& m, const std::vector<XY>& picked, double noise = 0)
{
    std::vector<CalibrationPoint> pts;
    int k = 0;
    for (const XY& p : picked) {
        XY t = m.apply(p.x, p.y);
        // a fixed pattern of small errors, as from reading a scanned grid
        t.x += noise * std::sin(1.7 * ++k);
        // k was already raised in the statement for x, so both errors of a point use the same
        // number.
        t.y += noise * std::cos(2.3 * k);
        pts.push_back({p, t});
    }
    return pts;
}

} // namespace

TEST(Calibrate, FourPointsOfAKnownAffineGiveItBackWithZeroResiduals)
{
    // Four points give eight equations for six unknowns, so zero residuals show that the surplus
    // equations agree too.
    const auto pts = pointsThrough(kTrueAffine, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}});
    const CalibrationResult r = fitCalibration(pts);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.kind, CalibrationKind::Affine);
    const auto got = coefficients(r.transform), want = coefficients(kTrueAffine);
    // Near 2345678.912 neighbouring doubles lie about 4.7e-10 apart, so 1e-9 leaves the offset f
    // roughly two steps of rounding.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    ASSERT_EQ(r.residuals.size(), 4u);
    for (const XY& v : r.residuals) {
        EXPECT_NEAR(v.x, 0, 1e-9);
        EXPECT_NEAR(v.y, 0, 1e-9);
    }
    EXPECT_NEAR(r.rms, 0, 1e-9);
}

TEST(Calibrate, NoisyPointsGiveNumpysLeastSquares)
{
    // a rotated, scaled sheet without shear for the similarity cases
    const Affine sim{0.5 * std::cos(0.3), -0.5 * std::sin(0.3), 512345.6, 0.5 * std::sin(0.3), 0.5 * std::cos(0.3), 1234567.8};
    struct Case { const char* name; CalibrationKind kind; std::vector<XY> picked; };
    const std::vector<Case> cases = {
        {"two points, similarity", CalibrationKind::Auto, {{120, 80}, {3900, 2950}}},
        {"five points, similarity", CalibrationKind::Similarity, {{0, 0}, {4000, 10}, {3990, 3000}, {5, 2990}, {2000, 1500}}},
        {"five points, affine", CalibrationKind::Auto, {{0, 0}, {4000, 10}, {3990, 3000}, {5, 2990}, {2000, 1500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeats the rule expected of Auto: two points give a similarity, three or more an
        // affine. An explicit Similarity stays one even with five points.
        const bool affine = c.picked.size() >= 3 && c.kind == CalibrationKind::Auto;
        const auto pts = pointsThrough(affine ? kTrueAffine : sim, c.picked, 0.35);
        const CalibrationResult r = fitCalibration(pts, c.kind);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.kind, affine ? CalibrationKind::Affine : CalibrationKind::Similarity);
        const auto want = numpyFit(pts, affine);
        ASSERT_EQ(want.size(), 6u) << "numpy did not answer";
        const auto got = coefficients(r.transform);
        // The offsets are in the hundred thousands and millions and get 1e-6; the other four
        // coefficients are below 1 and are held to 1e-12.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], i == 2 || i == 5 ? 1e-6 : 1e-12) << i;
        // the residuals are what the fit leaves, and their squares are least
        double ss = 0;
        // Residuals are target minus fitted position. They are computed again from the transform,
        // so the reported ones can't drift from the fit they belong to.
        for (size_t i = 0; i < pts.size(); ++i) {
            const XY t = r.transform.apply(pts[i].picked.x, pts[i].picked.y);
            EXPECT_NEAR(r.residuals[i].x, pts[i].target.x - t.x, 1e-6);
            EXPECT_NEAR(r.residuals[i].y, pts[i].target.y - t.y, 1e-6);
            ss += r.residuals[i].x * r.residuals[i].x + r.residuals[i].y * r.residuals[i].y;
        }
        // The sum of squares is divided by the number of points, not of coordinates: two points
        // with residuals (3, 4) each give sqrt(50 / 2) = 5.
        EXPECT_NEAR(r.rms, std::sqrt(ss / double(pts.size())), 1e-9);
        // Two points give four equations for four unknowns, so even noisy targets are met exactly.
        // With five points the noise must remain visible, or the comparison with numpy would prove
        // little.
        if (c.picked.size() == 2) EXPECT_NEAR(r.rms, 0, 1e-9);   // two points fix a similarity
        else EXPECT_GT(r.rms, 0.01);
    }
}

TEST(Calibrate, TooFewOrDegeneratePointsAreRefusedWithTheReason)
{
    struct Case { const char* name; std::vector<CalibrationPoint> pts; CalibrationKind kind; const char* says; };
    // Each case breaks one condition. Three collinear points under Auto are refused rather than
    // fitted as a similarity, and equal targets are refused although the picked points differ. NaN
    // compares unequal even to itself, so a test for coinciding points would not catch it.
    const std::vector<Case> cases = {
        {"one point", {{{0, 0}, {10, 10}}}, CalibrationKind::Auto, "ít nhất hai"},
        {"affine of two", {{{0, 0}, {10, 10}}, {{1, 0}, {11, 10}}}, CalibrationKind::Affine, "ít nhất ba"},
        {"same picked twice", {{{5, 5}, {10, 10}}, {{5, 5}, {20, 20}}}, CalibrationKind::Auto, "trùng nhau"},
        {"collinear", {{{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}, {{2, 2}, {2, 2}}}, CalibrationKind::Auto, "thẳng hàng"},
        {"same targets", {{{0, 0}, {7, 7}}, {{10, 0}, {7, 7}}}, CalibrationKind::Auto, "trùng nhau"},
        {"not a number", {{{0, 0}, {NAN, 0}}, {{10, 0}, {7, 7}}}, CalibrationKind::Auto, "không phải là số"},
    };
    for (const Case& c : cases) {
        const CalibrationResult r = fitCalibration(c.pts, c.kind);
        EXPECT_FALSE(r.ok) << c.name;
        // The reason is matched by a fragment of the Vietnamese message shown to the user, so
        // rewording those messages means changing this table.
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << c.name << ": " << r.error.toStdString();
    }
}

namespace {

// An image of 400 by 300 pixels at 0.1 drawing units a pixel, with its corner at (100, 200). It
// covers x 100 to 140 and y 200 to 230, and the clicks and corner checks below rely on these
// numbers.
EntityId addImage(CadDocument& d)
{
    Entity e;
    e.type = EntityType::Image;
    e.v = {PolyVertex{100, 200, 0}};
    EntityExtra& x = e.ext();
    x.name = QStringLiteral("to_ban_do_1985.jpg");
    x.param0 = 400;
    x.param1 = 300;
    x.ux = 0.1; x.uy = 0; x.vx = 0; x.vy = 0.1;
    return d.addEntity(e);
}

} // namespace

TEST(Calibrate, TheImageMovesInOneUndoStepAndOnlyAnImageIsTaken)
{
    CadDocument d;
    const EntityId img = addImage(d);
    Entity line;
    line.type = EntityType::Line;
    line.v = {PolyVertex{0, 0}, PolyVertex{1, 1}};
    const EntityId ln = d.addEntity(line);
    // A copy, because the document's own entity is changed by the calibration.
    const Entity before = *d.entity(img);
    const size_t levels = d.undoLevels();
    ASSERT_TRUE(calibrateImage(d, img, kTrueAffine));
    // A reference into the document, used just until Undo; the checks after that fetch the entity
    // again.
    const Entity& after = *d.entity(img);
    // The corner goes to x = 25.13 - 2.42 + 587654.321 = 587677.031 and y = 1.34 + 49.74 +
    // 2345678.912 = 2345729.992.
    const XY o = kTrueAffine.apply(100, 200);
    EXPECT_NEAR(after.v[0].x, o.x, 1e-9);
    EXPECT_NEAR(after.v[0].y, o.y, 1e-9);
    // the far corner lands where the transform puts the old one
    const XY far = kTrueAffine.apply(100 + 40, 200 + 30);
    EXPECT_NEAR(after.v[0].x + after.extra->ux * 400 + after.extra->vx * 300, far.x, 1e-6);
    EXPECT_NEAR(after.v[0].y + after.extra->uy * 400 + after.extra->vy * 300, far.y, 1e-6);
    // The corner and both pixel vectors change, yet a single Undo must bring them back together.
    EXPECT_EQ(d.undoLevels(), levels + 1);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.entity(img)->v, before.v);
    const EntityExtra& x = *d.entity(img)->extra;
    EXPECT_EQ((std::vector<double>{x.ux, x.uy, x.vx, x.vy, x.param0, x.param1}),
              (std::vector<double>{0.1, 0, 0, 0.1, 400, 300}));

    QString why;
    EXPECT_FALSE(calibrateImage(d, ln, kTrueAffine, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("không phải là ảnh")));
    // With a, b, d and e zero the whole image would shrink to the point (1, 1), so such a
    // transform is refused.
    EXPECT_FALSE(calibrateImage(d, img, Affine{0, 0, 1, 0, 0, 1}, &why));
}

TEST(Calibrate, TheCommandTakesTheImageThenItsPointsAndAsksForTheDialog)
{
    CadDocument d;
    const EntityId img = addImage(d);
    CadController c(&d);
    QStringList messages;
    std::vector<int> dialogs;
    // The lambdas run directly inside the emitting call, so the lists can be checked right after a
    // click without an event loop.
    QObject::connect(&c, &CadController::commandMessage, [&](const QString& m) { messages << m; });
    QObject::connect(&c, &CadController::dialogRequested, [&](int n) { dialogs.push_back(n); });
    ASSERT_TRUE(CadController::isBuilt(CmdCalibrate));
    ASSERT_TRUE(c.Execute(CmdCalibrate));
    // A miss reports a message but leaves the command running, as the next click is still taken as
    // the choice of image.
    c.lbDown(50, 50);                    // outside the image
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Không có ảnh")));
    // This click only chooses the image; it does not count as a calibration point.
    c.lbDown(120, 210);                  // inside: the image
    EXPECT_EQ(c.calibrationPicks().image, img);
    c.lbDown(101, 201);
    c.rbDown();                          // one point is not enough
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("ít nhất hai")));

    // with the image selected the points come at once
    ASSERT_TRUE(c.Execute(CmdCalibrate));
    // Numbering starts again at 1, so the point picked in the run before is not carried over; the
    // count of three below confirms it.
    EXPECT_TRUE(c.prompt().contains(QStringLiteral("Điểm thứ 1")));
    c.lbDown(101, 201);
    c.lbDown(139, 229);
    c.lbDown(139, 201);
    c.rbDown();
    // The right button ends the picking with exactly one request, which carries the command's
    // number.
    ASSERT_EQ(dialogs, std::vector<int>{CmdCalibrate});
    EXPECT_EQ(c.calibrationPicks().image, img);
    ASSERT_EQ(c.calibrationPicks().points.size(), 3u);
    // Points are kept in the order of the clicks, in drawing coordinates with z = 0.
    EXPECT_EQ(c.calibrationPicks().points[1], (Point3{139, 229, 0}));
    // The command is over, yet the picks checked above are still held for the dialog to read.
    EXPECT_EQ(c.currentCommand(), 0);
}
