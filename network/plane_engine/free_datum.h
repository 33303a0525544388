#pragma once
// The datum of a free network: every point is unknown and the position,
// orientation (and, without distances, the scale) of the network is fixed
// by conditions on the base points instead of by held points.
//
// Conditions (one row d over the u = 2 * count unknowns each; point j owns
// dx at 2j-1 and dy at 2j; X north, Y east in metres, centred on the base
// points; f = 1 for a base point, 0 for a new one; k base points;
// R = sqrt(sum of X^2 + Y^2 over the base points)):
//   by point positions   shift X   f/sqrt(k), 0
//                        shift Y   0, f/sqrt(k)
//                        rotation  f*Y/R, -f*X/R
//                        scale     f*X/R, f*Y/R          (no distance measured)
//   by directions        the same four projected on the normal (s, -c) of
//                        each base point's direction theta (s = sin, c = cos,
//                        U = X*c + Y*s, V = X*s - Y*c):
//                        1: f*s*s, -f*s*c   2: -f*s*c, f*c*c
//                        3: f*U*s/R, -f*U*c/R   4: f*V*s/R, -f*V*c/R
// The shifts and the rotation are always conditions, also when azimuths are
// measured (the rotation then holds the base points' mean orientation
// against the azimuths).
//
// The solution holds the conditions exactly: the coordinates and the weight
// coefficients are those of the least-squares solution subject to D x = 0,
// i.e. the minimum-norm solution over the base points when the conditions
// only remove the datum defect. They are computed without a datum block in
// the normal matrix: the normal equations get two held points of moderate
// weight (four diagonal elements, so no fill), and the exact solution
// follows by a correction of rank r = conditions + 4 (bordered system,
// Schur complement of r x r):
//   M0 = N + E W E^T,  B = [D^T, -E],  C = diag(0, W^-1),  Y = M0^-1 B,
//   G = C - B^T Y,  K = G^-1:
//   x = x0 + Y K (B^T x0),  [pvv] = [pvv]0 - (B^T x0)^T K (B^T x0),
//   Q = Q0 + Y K Y^T.
// So memory and work stay those of the constrained adjustment of the same
// network. A datum that does not fix the network (conditions that leave a
// defect) makes G singular.

#include "network/plane_engine/normal_solver.h"

#include <Eigen/Dense>

#include <memory>
#include <vector>

namespace plane_engine {

// The weight of the datum pseudo-observations in the matrix the design
// writes to its ".R" file (the matrix "as formed": N + w d^T d).
inline constexpr double kDatumWeight = 1e6;

using DatumRow = std::vector<double>; // u values, unknown j at j-1

// DatumType[1..4]: shifts and rotation always, scale only without distances.
void SetDatumTypes(PlaneAdjustmentState& state, int distanceCount);
// Sum of DatumType[1..4] (the d of the redundancy n - u + d).
int DatumConditionCount(const PlaneAdjustmentState& state);

// The centroid of the base points (DatumFlag) and R after centring.
struct DatumCentre {
    double x = 0, y = 0; // m
    double R = 0;        // m
    int k = 0;           // base points
};
// Subtracts the base points' centroid from every point 1..PointCount.
DatumCentre CentreOnBasePoints(SharedAdjustmentData& data, const PlaneAdjustmentState& state);
// Adds it back.
void Uncentre(SharedAdjustmentData& data, const DatumCentre& centre);

// The active conditions (DatumType) on the current, centred coordinates of
// points 1..count. A rotation or scale row is left out when R = 0.
std::vector<DatumRow> PositionDatum(const SharedAdjustmentData& data, const PlaneAdjustmentState& state, int count,
                                    double R, int k);
// LocationDirection[p] is the base point's direction (rad); 0 when not given.
std::vector<DatumRow> DirectionDatum(const SharedAdjustmentData& data, const PlaneAdjustmentState& state, int count,
                                     double R);

// The normal system of a free network: an inner dense or sparse system of
// the observations, held exactly to datum conditions (see above).
class FreeNormalSystem final : public NormalSystem {
public:
    explicit FreeNormalSystem(std::unique_ptr<NormalSystem> inner) : inner_(std::move(inner)) {}

    void begin(PlaneRun& run, int u) override;
    void addRow(PlaneRun& run, int k, double p) override;
    // The conditions of this iteration, after every observation row. Adds
    // the two held points (a base point and the point farthest from it).
    void setDatum(PlaneRun& run, std::vector<DatumRow> rows);
    // Solves; stops the run with a message when the datum leaves the network
    // undetermined.
    void solve(PlaneRun& run) override;
    double correction(int j) const override { return x_[j - 1]; }
    double pvv() const override { return pvv_; }
    void invert(PlaneRun& run) override { inner_->invert(run); }
    double Q(int i, int j) const override;
    int unknowns() const override { return u_; }
    bool isSparse() const override { return inner_->isSparse(); }
    std::vector<double> solveWith(std::vector<double> rhs) const override;

    // The conditions as used (independent rows, orthonormal).
    const std::vector<DatumRow>& datum() const { return datum_; }
    const NormalSystem& inner() const { return *inner_; }

private:
    using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    std::vector<double> solveWithInner(const Eigen::VectorXd& rhs) const;

    std::unique_ptr<NormalSystem> inner_;
    int u_ = 0;
    std::vector<double> diagonal_;  // of N, for the weight of the held points
    std::vector<DatumRow> datum_;
    int anchors_[4] = {0, 0, 0, 0}; // the held unknowns (1-based)
    double anchorWeight_[4] = {0, 0, 0, 0};
    RowMatrix Y_, YK_;              // u x r
    Eigen::MatrixXd K_;             // r x r
    std::vector<double> x_;
    double pvv_ = 0;
};

// The message of a datum that does not fix the network.
inline const QString kDatumRefusal =
    QStringLiteral("Lỗi: Các điểm cơ sở không đủ điều kiện định vị lưới tự do (lưới còn tự do dịch chuyển hoặc xoay), "
                   "không thể bình sai được");

} // namespace plane_engine
