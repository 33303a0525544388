/*
 * Converts a point between VN2000 and HN72 by a quadratic fitted to the common points around it.
 * The archive member is decoded and parsed into a list, which the selection then searches for one
 * place at a time. GetDiemTrung fills `fit` and `chosenNames`, the solver turns them into the
 * coefficients A and B, and convert() evaluates these about the same centroid. The order is
 * therefore fixed: choose, fit, convert. XacdinhesoVN2000HN72 does the first two after bringing
 * the point into the zone of the common points.
 */
#include "datum/local_fit.h"

#include "common/column_rules.h"
#include "datum/projection/ellipsoid.h"
#include "datum/projection/transverse_mercator.h"
#include "platform/core/encoding.h"
#include "platform/core/numtext.h"

#include <QSet>
#include <cmath>

namespace datum {

CommonPointList parseCommonPoints(const QString& text)
{
    CommonPointList list;
    ColumnLayout c;
    // The lines after the first, each up to its line feed (a carriage return
    // is a separator), as views of the text.
    const QStringView all(text);
    // Starting at the first line feed skips the header, so a text without any line feed gives an
    // empty list. After a final line feed `from` equals the text size, which is still a valid
    // start for an empty view, and `from` = -1 then ends the loop.
    for (qsizetype from = all.indexOf(u'\n'); from >= 0;) {
        ++from;
        const qsizetype lf = all.indexOf(u'\n', from);
        const QStringView line = all.sliced(from, (lf < 0 ? all.size() : lf) - from);
        from = lf;
        // Columns by the program's rule, as the list reads the archive.
        ComputeColumns(line, ColumnRule::Normal, c);
        if (c.count != 5)
            continue;
        bool ok[4];
        TDiemGoc p;
        p.Ten = c.column(line, 0).toString();
        p.X2 = platform::parseDouble(c.column(line, 1), &ok[0]);
        p.Y2 = platform::parseDouble(c.column(line, 2), &ok[1]);
        p.X7 = platform::parseDouble(c.column(line, 3), &ok[2]);
        p.Y7 = platform::parseDouble(c.column(line, 4), &ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3])
            list.push_back(p);
    }
    return list;
}

// An empty list is a failure here, so a caller that gets a list back can count on at least one
// point.
CommonPointList LoadFileDATA(const platform::ArchiveReader& archive)
{
    // the national list is a few megabytes; a member far above that is no such list
    constexpr qint64 kMaxCommonPointBytes = qint64(64) << 20;
    const std::optional<QByteArray> bytes = archive.readMemberAtMost(kCommonPointMember, kMaxCommonPointBytes);
    if (!bytes)
        platform::fail(QStringLiteral("Tệp dữ liệu điểm trùng VN2000-HN72 không có \"%1\"").arg(kCommonPointMember));
    CommonPointList list = parseCommonPoints(platform::decodeText(*bytes).text);
    if (list.empty())
        platform::fail(QStringLiteral("Tệp dữ liệu điểm trùng VN2000-HN72 không có điểm nào"));
    return list;
}

void TLocalFit::GetDiemTrung(const CommonPointList& points, double X, double Y, const QString& ma)
{
    // The reset comes before the early return, so an unknown direction or an empty list leaves no
    // points from the previous place and the fit that follows refuses to run.
    fit = TPlaneFit{};
    chosenNames.clear();
    const bool fromVn2000 = ma == kVN2000toHN72;
    if (points.empty() || (!fromVn2000 && ma != kHN72toVN2000))
        return;

    // Distances are measured in the source system of the direction, X2/Y2 or X7/Y7, so (X, Y) must
    // already lie in that system's 105 degree zone. They do not change between passes and are
    // computed once.
    std::vector<double> distance(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const TDiemGoc& p = points[i];
        distance[i] = fromVn2000 ? std::hypot(p.X2 - X, p.Y2 - Y) : std::hypot(p.X7 - X, p.Y7 - Y);
    }
    QSet<QString> chosen;
    double sx = 0, sy = 0, tx = 0, ty = 0, sumX = 0, sumY = 0;
    for (int pass = 0; pass < 8; ++pass) {
        // Both the search limit and the running minimum: the strict comparison leaves out a point
        // at exactly 2400000 m and lets the earlier of two equally distant points win.
        double best = 2400000.0;
        int candidate = -1;
        for (size_t i = 0; i < points.size(); ++i)
            if (distance[i] < best && !chosen.contains(points[i].Ten)) {
                best = distance[i];
                candidate = int(i);
            }
        QString name;
        if (candidate >= 0) {
            const TDiemGoc& p = points[size_t(candidate)];
            sx = fromVn2000 ? p.X2 : p.X7;
            sy = fromVn2000 ? p.Y2 : p.Y7;
            tx = fromVn2000 ? p.X7 : p.X2;
            ty = fromVn2000 ? p.Y7 : p.Y2;
            name = p.Ten;
            chosen.insert(p.Ten);
        }
        // Without a candidate, sx to ty still hold the previous choice, or zeros if nothing was
        // ever found. The empty name keeps such filler out of distinctPointCount: 5 points in
        // range give 8 places but a count of 5, and the fit is refused.
        fit.addPoint(sx, sy, tx, ty);
        chosenNames << name;
        sumX += sx;
        sumY += sy;
    }
    fit.Xtb = sumX / fit.FitPointCount;
    fit.Ytb = sumY / fit.FitPointCount;
}

int TLocalFit::distinctPointCount() const
{
    QSet<QString> names;
    for (const QString& n : chosenNames)
        if (!n.isEmpty())
            names.insert(n);
    return int(names.size());
}

namespace {

// The 12-unknown fit about the centroid of the chosen points (already in
// fit.Xtb/Ytb), targets about their own centroid. Returns [vv].
long double fitQuadratic(TPlaneFit& fit)
{
    const int n = fit.FitPointCount;
    long double tx = 0, ty = 0;
    for (int i = 1; i <= n; ++i) {
        tx += fit.FitTargetX[size_t(i)];
        ty += fit.FitTargetY[size_t(i)];
    }
    const double txm = double(tx / n), tym = double(ty / n);
    TNormalEquations eq(12);
    for (int i = 1; i <= n; ++i) {
        // The row's free term is in column 13. Adding the target mean there makes the solved
        // constants relative to the target centroid, which keeps the large plane coordinates out
        // of the solution.
        PtshcVN2000X(fit, i, fit.Xtb, fit.Ytb, eq);
        eq.ObservationRow[13] += txm;
        eq.NhanMatran();
        PtshcVN2000Y(fit, i, fit.Xtb, fit.Ytb, eq);
        eq.ObservationRow[13] += tym;
        eq.NhanMatran();
    }
    if (!eq.GiaihePTC())
        platform::fail(kSingularFit);
    for (int k = 1; k <= 6; ++k) {
        // Unknowns 1 to 6 belong to X and 7 to 12 to Y. Only the constant term, k = 1, gets the
        // target mean back, so the coefficients yield full coordinates again.
        fit.A[size_t(k)] = eq.unknown(k) + (k == 1 ? txm : 0.0);
        fit.B[size_t(k)] = eq.unknown(k + 6) + (k == 1 ? tym : 0.0);
    }
    fit.FitParamNames.clear();
    fit.FitParamValues.clear();
    for (int k = 1; k <= 12; ++k) {
        // The table runs on through both sets, so "A(7)" shows B[1] and "A(12)" shows B[6].
        fit.FitParamNames << QStringLiteral("A(%1)").arg(k);
        fit.FitParamValues << platform::formatFixed(k <= 6 ? fit.A[size_t(k)] : fit.B[size_t(k - 6)], 8, 10);
    }
    fit.FitParamCount = 12;
    long double vv = 0;
    for (int i = 1; i <= n; ++i) {
        double X, Y;
        ToadoAffine2(fit, fit.FitSourceX[size_t(i)], fit.FitSourceY[size_t(i)], fit.Xtb, fit.Ytb, X, Y);
        const long double vx = (long double)X - fit.FitTargetX[size_t(i)];
        const long double vy = (long double)Y - fit.FitTargetY[size_t(i)];
        vv += vx * vx + vy * vy;
    }
    return vv;
}

} // namespace

void TLocalFit::Giainghiem1()
{
    if (fit.FitPointCount < kLocalFitFewestPoints || distinctPointCount() < kLocalFitFewestPoints)
        platform::fail(kLocalFitTooFewPoints);
    fitQuadratic(fit);
}

void TLocalFit::Danhgiadochinhxac1()
{
    if (fit.FitPointCount < kLocalFitFewestPoints || distinctPointCount() < kLocalFitFewestPoints)
        platform::fail(kLocalFitTooFewPoints);
    const long double vv = fitQuadratic(fit);
    const int n = fit.FitPointCount;
    if (n > 6) {
        // Repeated places count once: the degrees of freedom are those of the distinct points.
        const int distinct = distinctPointCount();
        // Six distinct points give 12 equations for 12 unknowns and leave nothing to estimate m0
        // from, so it is not set. Seven give a divisor of 2, eight a divisor of 4.
        if (2 * distinct > 12) {
            const double m0 = double(std::sqrt(vv / (2 * distinct - 12)));
            fit.m0 = m0;
            fit.FitM0Text = platform::formatFixed(m0, 4);
        }
    }
}

void TLocalFit::XacdinhesoVN2000HN72(const CommonPointList& points, double X, double Y, double L0, double Heso,
                                     bool OKChuyen, const QString& ma, double& x1, double& y1)
{
    x1 = X;
    y1 = Y;
    if (OKChuyen && ma == kVN2000toHN72) {
        double B, L;
        // XYtoBL returns degrees while BLtoXY takes radians, hence the factors in the second call.
        XYtoBL(kWgs84A, kWgs84E2, X, Y, L0, Heso, 0.0, B, L);
        BLtoXY(kWgs84A, kWgs84E2, B * kRadiansPerDegree, L * kRadiansPerDegree, kCommonPointMeridian,
               kScale6DegreeZone, 0.0, x1, y1);
    } else if (OKChuyen && ma == kHN72toVN2000) {
        double B, L;
        XYtoBL(kKrasovskyA, kKrasovskyE2, X, Y, L0, 1.0, 0.0, B, L);
        BLtoXY(kKrasovskyA, kKrasovskyE2, B * kRadiansPerDegree, L * kRadiansPerDegree, kCommonPointMeridian, 1.0,
               0.0, x1, y1);
    }
    // The search uses the reprojected x1, y1, not X, Y: measured from another zone, the distances
    // would pick the wrong neighbours.
    GetDiemTrung(points, x1, y1, ma);
    Danhgiadochinhxac1();
}

void TLocalFit::convert(double x1, double y1, double& X2, double& Y2) const
{
    ToadoAffine2(fit, x1, y1, fit.Xtb, fit.Ytb, X2, Y2);
}

} // namespace datum
