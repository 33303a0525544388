/*
 * Fits a plane transform to pairs of picked and true points by least squares, and applies such a
 * transform to an image entity. fitCalibration settles the kind, checks count and values, solves
 * on coordinates centred about their means, then puts the shift back and measures the residuals.
 * Each refusal returns early with ok false and an error text. calibrateImage is a separate step:
 * the fit itself changes nothing in the document.
 */
#include "platform/cad/calibrate.h"

#include "platform/cad/document.h"

#include <cmath>

namespace platform::cad {
namespace {

// The points' means, so that the sums below stay small for coordinates of
// millions of metres and the fit keeps its digits.
struct Centred {
    XY p0, t0;
    std::vector<XY> p, t;
};

// p[i] and t[i] keep the index of input point i, which the residuals rely on. The caller has
// already made sure there are at least two points.
Centred centre(const std::vector<CalibrationPoint>& pts)
{
    Centred c;
    const double n = double(pts.size());
    for (const CalibrationPoint& q : pts) {
        c.p0.x += q.picked.x / n; c.p0.y += q.picked.y / n;
        c.t0.x += q.target.x / n; c.t0.y += q.target.y / n;
    }
    for (const CalibrationPoint& q : pts) {
        c.p.push_back({q.picked.x - c.p0.x, q.picked.y - c.p0.y});
        c.t.push_back({q.target.x - c.t0.x, q.target.y - c.t0.y});
    }
    return c;
}

bool finite(const std::vector<CalibrationPoint>& pts)
{
    for (const CalibrationPoint& q : pts)
        if (!std::isfinite(q.picked.x) || !std::isfinite(q.picked.y) || !std::isfinite(q.target.x) ||
            !std::isfinite(q.target.y))
            return false;
    return true;
}

} // namespace

CalibrationResult fitCalibration(const std::vector<CalibrationPoint>& pts, CalibrationKind kind)
{
    CalibrationResult r;
    // Auto is settled before r.kind is set, so a refused result also tells which kind was tried.
    if (kind == CalibrationKind::Auto)
        kind = pts.size() >= 3 ? CalibrationKind::Affine : CalibrationKind::Similarity;
    r.kind = kind;
    const size_t need = kind == CalibrationKind::Affine ? 3 : 2;
    if (pts.size() < need) {
        r.error = kind == CalibrationKind::Affine ? QStringLiteral("Phép affine cần ít nhất ba điểm.")
                                                  : QStringLiteral("Cần ít nhất hai điểm để hiệu chỉnh.");
        return r;
    }
    if (!finite(pts)) {
        r.error = QStringLiteral("Có tọa độ không phải là số.");
        return r;
    }
    const Centred c = centre(pts);
    double spread = 0;
    for (const XY& p : c.p) spread = std::max({spread, std::abs(p.x), std::abs(p.y)});
    // The threshold grows with the square of the spread because it is compared with sums of
    // squares: a spread of 1000 gives 1e-6.
    const double tiny = 1e-12 * std::max(1.0, spread) * std::max(1.0, spread);
    Affine m;
    if (kind == CalibrationKind::Similarity) {
        // x' = a x - b y, y' = b x + a y on the centred points
        double sxx = 0, sa = 0, sb = 0;
        for (size_t i = 0; i < c.p.size(); ++i) {
            const XY p = c.p[i], t = c.t[i];
            sxx += p.x * p.x + p.y * p.y;
            sa += p.x * t.x + p.y * t.y;
            // Picked (1,0) and (-1,0) with targets (0,1) and (0,-1) give sxx 2, sa 0 and sb 2, so
            // a = 0 and b = 1: a quarter turn at scale 1.
            sb += p.x * t.y - p.y * t.x;
        }
        if (sxx <= tiny) {
            r.error = QStringLiteral("Các điểm trên ảnh trùng nhau: không xác định được phép biến đổi.");
            return r;
        }
        const double a = sa / sxx, b = sb / sxx;
        m = {a, -b, 0, b, a, 0};
    } else {
        // normal equations of each row on the centred points: [sxx sxy; sxy syy]
        double sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
        for (size_t i = 0; i < c.p.size(); ++i) {
            const XY p = c.p[i], t = c.t[i];
            sxx += p.x * p.x; sxy += p.x * p.y; syy += p.y * p.y;
            sxu += p.x * t.x; syu += p.y * t.x;
            sxv += p.x * t.y; syv += p.y * t.y;
        }
        const double det = sxx * syy - sxy * sxy;
        // The determinant is judged relative to sxx * syy, so nearly collinear points are refused
        // at any scale. Written as a negated "greater than", the test also catches a NaN.
        if (!(std::abs(det) > 1e-12 * std::max(tiny, sxx * syy))) {
            r.error = QStringLiteral("Các điểm trên ảnh thẳng hàng: không xác định được phép affine.");
            return r;
        }
        // Cramer's rule, with u for the target x and v for the target y; both rows share one
        // determinant.
        m.a = (sxu * syy - syu * sxy) / det;
        m.b = (syu * sxx - sxu * sxy) / det;
        m.d = (sxv * syy - syv * sxy) / det;
        m.e = (syv * sxx - sxv * sxy) / det;
    }
    // back from the means: t0 = M p0 + shift
    m.c = c.t0.x - (m.a * c.p0.x + m.b * c.p0.y);
    m.f = c.t0.y - (m.d * c.p0.x + m.e * c.p0.y);
    // A zero determinant would flatten the image and a non-finite one comes of overflow. Both
    // return before r.transform is set.
    if (std::abs(m.det()) <= 0 || !std::isfinite(m.det())) {
        r.error = QStringLiteral("Tọa độ thật của các điểm trùng nhau: không xác định được phép biến đổi.");
        return r;
    }
    r.transform = m;
    double ss = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // residuals from the centred form: no loss on large coordinates
        const XY p = c.p[i], t = c.t[i];
        // The shift is not needed here, because the fit carries the mean of the picked points onto
        // the mean of the targets.
        const XY v{t.x - (m.a * p.x + m.b * p.y), t.y - (m.d * p.x + m.e * p.y)};
        r.residuals.push_back(v);
        ss += v.x * v.x + v.y * v.y;
    }
    // Divides by the number of points, so a fit on the least number of points shows an rms near
    // zero whatever the quality of the picks.
    r.rms = std::sqrt(ss / double(pts.size()));
    // For an affine transform this is the mean scale by area: 2 along x and 8 along y give 4.
    r.scale = std::sqrt(std::abs(m.det()));
    r.rotationDeg = std::atan2(m.d, m.a) * 180 / 3.14159265358979323846;
    r.ok = true;
    return r;
}

bool calibrateImage(CadDocument& doc, EntityId id, const Affine& transform, QString* error)
{
    const Entity* e = doc.entity(id);
    if (!e || e->type != EntityType::Image) {
        if (error) *error = QStringLiteral("Đối tượng chọn không phải là ảnh chèn.");
        return false;
    }
    // Refused before the undo group opens, so a degenerate transform leaves no undo step.
    if (!std::isfinite(transform.det()) || transform.det() == 0) {
        if (error) *error = QStringLiteral("Phép biến đổi suy biến: ảnh không được di chuyển.");
        return false;
    }
    doc.beginUndoGroup();
    const bool ok = doc.modifyEntity(id, [&](Entity& x) { transformEntity(x, transform); });
    doc.endUndoGroup();
    if (!ok && error)
        *error = QStringLiteral("Đối tượng chọn không phải là ảnh chèn.");
    return ok;
}

} // namespace platform::cad
