/*
 * Turns the base points into condition rows for a free network and solves the normal equations so
 * that the solution meets them exactly. The coordinates are centred on the base points before the
 * rows are formed; after begin and the observation rows, setDatum makes the rows orthonormal and
 * ties two points with moderate weight. solve lets the inner system handle that matrix, then a
 * small dense correction takes the ties out and puts the conditions in. Q and solveWith reuse the
 * Y_ and YK_ that solve leaves, so they need it to have run.
 */
#include "network/plane_engine/free_datum.h"

#include "network/plane_engine/equations.h"

#include <cmath>

namespace plane_engine {

void SetDatumTypes(PlaneAdjustmentState& s, int distanceCount)
{
    s.DatumType[0] = 0;
    s.DatumType[1] = s.DatumType[2] = s.DatumType[3] = 1;
    s.DatumType[4] = distanceCount == 0 ? 1 : 0;
}

int DatumConditionCount(const PlaneAdjustmentState& s)
{
    return s.DatumType[1] + s.DatumType[2] + s.DatumType[3] + s.DatumType[4];
}

namespace {

int flag(const PlaneAdjustmentState& s, int p) { return p < int(s.DatumFlag.size()) ? s.DatumFlag[p] : 0; }

} // namespace

DatumCentre CentreOnBasePoints(SharedAdjustmentData& d, const PlaneAdjustmentState& s)
{
    DatumCentre c;
    for (int p = 1; p <= d.PointCount; ++p)
        if (flag(s, p)) {
            c.x += d.PointX[p];
            c.y += d.PointY[p];
            ++c.k;
        }
    // Without a base point the coordinates stay as they are and the centre is zero, so a later
    // Uncentre changes nothing.
    if (c.k == 0)
        return c;
    c.x /= c.k;
    c.y /= c.k;
    double sum = 0;
    // All points shift together, but base points alone make up R. Base points (0, 0) and (6, 8)
    // give the centre (3, 4), centred positions (-3, -4) and (3, 4), and R = sqrt(50) = 7.07.
    for (int p = 1; p <= d.PointCount; ++p) {
        d.PointX[p] -= c.x;
        d.PointY[p] -= c.y;
        if (flag(s, p))
            sum += d.PointX[p] * d.PointX[p] + d.PointY[p] * d.PointY[p];
    }
    c.R = std::sqrt(sum);
    return c;
}

void Uncentre(SharedAdjustmentData& d, const DatumCentre& c)
{
    for (int p = 1; p <= d.PointCount; ++p) {
        d.PointX[p] += c.x;
        d.PointY[p] += c.y;
    }
}

std::vector<DatumRow> PositionDatum(const SharedAdjustmentData& d, const PlaneAdjustmentState& s, int count, double R,
                                    int k)
{
    const int u = 2 * count;
    std::vector<DatumRow> rows;
    for (int c = 1; c <= 4; ++c) {
        if (!s.DatumType[c] || (c >= 3 && R == 0) || k <= 0)
            continue;
        DatumRow row(u, 0.0);
        for (int j = 1; j <= count; ++j) {
            const double f = flag(s, j);
            if (f == 0)
                continue;
            const double X = d.PointX[j], Y = d.PointY[j];
            switch (c) {
            // Dividing by sqrt(k) gives the row unit length: with k = 4 each base point has 0.5,
            // and four squares of 0.25 sum to 1.
            case 1: row[2 * j - 2] = f / std::sqrt(double(k)); break;
            case 2: row[2 * j - 1] = f / std::sqrt(double(k)); break;
            case 3:
                // A small turn about the centroid moves a point at right angles to its radius, in
                // proportion to (Y, -X). Centring makes the sums of X and Y over the base points
                // vanish, so this row is orthogonal to both shift rows.
                row[2 * j - 2] = f * Y / R;
                row[2 * j - 1] = -f * X / R;
                break;
            default:
                row[2 * j - 2] = f * X / R;
                row[2 * j - 1] = f * Y / R;
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DatumRow> DirectionDatum(const SharedAdjustmentData& d, const PlaneAdjustmentState& st, int count, double R)
{
    const int u = 2 * count;
    std::vector<DatumRow> rows;
    for (int c = 1; c <= 4; ++c) {
        if (!st.DatumType[c] || (c >= 3 && R == 0))
            continue;
        DatumRow row(u, 0.0);
        for (int j = 1; j <= count; ++j) {
            const double f = flag(st, j);
            if (f == 0)
                continue;
            // Only movement across the direction enters the rows. With theta = 0 for every base
            // point the normal is (0, -1), row 1 is all zeros and setDatum drops it.
            const double theta = j < int(d.LocationDirection.size()) ? d.LocationDirection[j] : 0.0;
            const double s = std::sin(theta), co = std::cos(theta);
            const double X = d.PointX[j], Y = d.PointY[j];
            const double U = X * co + Y * s, V = X * s - Y * co;
            switch (c) {
            case 1:
                row[2 * j - 2] = f * s * s;
                row[2 * j - 1] = -f * s * co;
                break;
            case 2:
                row[2 * j - 2] = -f * s * co;
                row[2 * j - 1] = f * co * co;
                break;
            case 3:
                row[2 * j - 2] = f * U * s / R;
                row[2 * j - 1] = -f * U * co / R;
                break;
            default:
                row[2 * j - 2] = f * V * s / R;
                row[2 * j - 1] = -f * V * co / R;
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void FreeNormalSystem::begin(PlaneRun& run, int u)
{
    u_ = u;
    diagonal_.assign(u, 0.0);
    datum_.clear();
    inner_->begin(run, u);
}

void FreeNormalSystem::addRow(PlaneRun& run, int k, double p)
{
    const PlaneAdjustmentState& s = run.state;
    for (int q = 1; q <= k; ++q) {
        const int P = s.RowPoints[q];
        if (P < 1 || 2 * P > u_)
            continue;
        const double a = s.EquationRow[2 * q - 1], b = s.EquationRow[2 * q];
        diagonal_[2 * P - 2] += p * a * a;
        diagonal_[2 * P - 1] += p * b * b;
    }
    inner_->addRow(run, k, p);
}

void FreeNormalSystem::setDatum(PlaneRun& run, std::vector<DatumRow> rows)
{
    // Independent conditions only: a condition that repeats others (or is
    // empty) holds nothing more, and the bordered system must stay regular.
    datum_.clear();
    for (DatumRow& row : rows) {
        double norm0 = 0;
        for (double v : row)
            norm0 += v * v;
        if (norm0 == 0)
            continue;
        // Accepted rows have unit length, so dot * q is the part of the new row that q already
        // covers. The second pass clears what rounding leaves when the row is nearly parallel to
        // earlier ones.
        for (int pass = 0; pass < 2; ++pass)
            for (const DatumRow& q : datum_) {
                double dot = 0;
                for (int i = 0; i < u_; ++i)
                    dot += row[i] * q[i];
                for (int i = 0; i < u_; ++i)
                    row[i] -= dot * q[i];
            }
        double norm = 0;
        for (double v : row)
            norm += v * v;
        // Squared lengths are compared, so 1e-18 means that a remainder below 1e-9 of the row's
        // original length counts as dependent.
        if (norm <= 1e-18 * norm0)
            continue;
        const double scale = 1.0 / std::sqrt(norm);
        for (double& v : row)
            v *= scale;
        datum_.push_back(std::move(row));
    }
    // Two held points against the free movement of the network: a base
    // point and the point farthest from it.
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const int count = u_ / 2;
    int a = 0;
    for (int p = 1; p <= count && !a; ++p)
        if (p < int(s.DatumFlag.size()) && s.DatumFlag[p])
            a = p;
    if (!a)
        a = 1;
    int b = a == 1 ? std::min(2, count) : 1;
    double far = -1;
    for (int p = 1; p <= count; ++p) {
        if (p == a)
            continue;
        const double dist = std::hypot(d.PointX[p] - d.PointX[a], d.PointY[p] - d.PointY[a]);
        if (dist > far) {
            far = dist;
            b = p;
        }
    }
    const int points[2] = {a, b};
    for (int n = 0; n < 4; ++n) {
        const int P = points[n / 2];
        const int j = 2 * P - 1 + n % 2;
        anchors_[n] = j;
        // The diagonal of N gives the tie the size of the observations' own terms, which keeps the
        // inner matrix well scaled. An unknown that no observation touches gets 1, since solve
        // divides by this weight.
        double w = j <= u_ ? diagonal_[j - 1] : 0.0;
        if (!(w > 0) || !std::isfinite(w))
            w = 1;
        anchorWeight_[n] = w;
        s.RowPoints[1] = P;
        // One coefficient of 1 and a zero absolute term ask for no movement of this unknown. The
        // row goes straight to the inner system, so diagonal_ stays that of N alone.
        s.EquationRow.assign(8, 0.0);
        s.EquationRow[1 + n % 2] = 1;
        inner_->addRow(run, 1, w);
    }
}

void FreeNormalSystem::solve(PlaneRun& run)
{
    inner_->solve(run);
    const int m = int(datum_.size());
    const int r = m + (u_ >= 4 ? 4 : 0);
    Eigen::MatrixXd B = Eigen::MatrixXd::Zero(u_, r);
    for (int i = 0; i < m; ++i)
        B.col(i) = Eigen::Map<const Eigen::VectorXd>(datum_[i].data(), u_);
    for (int n = 0; m + n < r; ++n)
        B(anchors_[n] - 1, m + n) = -1;
    Y_.resize(u_, r);
    for (int c = 0; c < r; ++c) {
        run.StopTest();
        const std::vector<double> y = solveWithInner(B.col(c));
        Y_.col(c) = Eigen::Map<const Eigen::VectorXd>(y.data(), u_);
    }
    Eigen::MatrixXd G = -(B.transpose() * Y_);
    for (int n = 0; m + n < r; ++n)
        G(m + n, m + n) += 1.0 / anchorWeight_[n];
    G = 0.5 * (G + G.transpose());
    Eigen::VectorXd x0(u_);
    for (int j = 1; j <= u_; ++j)
        x0[j - 1] = inner_->correction(j);
    // The misfit to repair: how far x0 misses each condition, and the negated corrections of the
    // four held unknowns.
    const Eigen::VectorXd Bx = B.transpose() * x0;
    // Scaled by the largest element of each row before the rank is judged
    // (the diagonal of a held unknown's row cancels to nothing when the held
    // points are all that fixes the network).
    Eigen::VectorXd scale(r);
    for (int i = 0; i < r; ++i) {
        const double largest = G.row(i).cwiseAbs().maxCoeff();
        scale[i] = largest > 0 ? 1.0 / std::sqrt(largest) : 1.0;
    }
    const Eigen::MatrixXd Gs = scale.asDiagonal() * G * scale.asDiagonal();
    Eigen::FullPivLU<Eigen::MatrixXd> lu(Gs);
    lu.setThreshold(1e-10);
    // A rank below r means that some movement is left open once the ties are taken away. The
    // inverse further down relies on StopBS leaving this function.
    if (m == 0 || lu.rank() < r) {
        run.host.setErrorText(kDatumRefusal);
        run.logError(kDatumRefusal);
        run.showErrorBox(kPlaneCaption, kDatumRefusal);
        ResetPlaneAdjustment(run.data, run.state);
        run.StopBS();
    }
    // Gs = S G S with a diagonal S, so the inverse of G is S times the inverse of Gs times S.
    K_ = scale.asDiagonal() * lu.inverse() * scale.asDiagonal();
    YK_ = Y_ * K_;
    const Eigen::VectorXd x = x0 + YK_ * Bx;
    x_.assign(x.data(), x.data() + u_);
    // Dropping the ties can only lower the least sum and imposing the conditions can only raise
    // it, so the result may lie on either side of the inner one.
    pvv_ = inner_->pvv() - Bx.dot(K_ * Bx);
}

std::vector<double> FreeNormalSystem::solveWithInner(const Eigen::VectorXd& rhs) const
{
    return inner_->solveWith(std::vector<double>(rhs.data(), rhs.data() + rhs.size()));
}

// Q(i, j) and Q(j, i) form different products here and may differ in their last bits.
double FreeNormalSystem::Q(int i, int j) const { return inner_->Q(i, j) + YK_.row(i - 1).dot(Y_.row(j - 1)); }

std::vector<double> FreeNormalSystem::solveWith(std::vector<double> rhs) const
{
    rhs.resize(u_, 0.0);
    const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(rhs.data(), u_);
    std::vector<double> z = inner_->solveWith(rhs);
    const Eigen::VectorXd t = YK_ * (Y_.transpose() * b);
    for (int i = 0; i < u_; ++i)
        z[i] += t[i];
    return z;
}

} // namespace plane_engine
