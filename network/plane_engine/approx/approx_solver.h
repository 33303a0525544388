#pragma once
// The approximate coordinates of a plane network: the driver
// (computeApproximateCoordinates), the point-fixing members it calls in
// passes, the local systems and the free solution, the ".xy" input and the
// failure report. Everything works on ApproxData in the engine's numbering;
// coordinates in metres (X north, Y east), angles in radians.
//
// Scan order is the contract: members run in their pass order, each scans
// its observation list in list order, and where several observations could
// place a point the first in that order does. ApproxIndex answers those
// "first in order" questions without rescanning the lists.
//
// Every placement is checked as it is made: against each observation that
// joins the point to points already placed (in the same frame), the point
// must agree within a few times the observation's a-priori error plus a
// slack for the approximate positions themselves (kCheckSlack, kCheckSlope).
// A placement that disagrees is refused and the scan goes on to the next way.
// A placement that agrees and that more observations reach than its member
// used is fitted to all of them by least squares in its two coordinates, so
// the errors of noisy observations do not grow from point to point. A member
// with two geometric solutions (the station by an angle and a distance, the
// intersection of two distances) takes the one the other observations agree
// with; when they do not decide, the point waits for a later pass or another
// member instead of being guessed. A weak placement (one that a small change
// of its observations, or of the known points' own approximate positions,
// moves far) waits too. When stages 1 and 2 end with points that only
// refused or weak placements reached (a gross error in one observation
// refuses every way), the best of those is taken and the stages go on from
// it, so the adjustment and its tests can name the observation; only then
// is the orientation of a distance triangle asked.

#include "network/plane_engine/approx/approx_data.h"
#include "network/plane_engine/approx/approx_host.h"
#include "network/plane_engine/approx/approx_index.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <set>

struct ColumnLayout;

namespace plane_engine::approx {

struct ApproxOptions {
    // "Sử dụng tọa độ gần đúng từ tệp": read the new points from the ".xy"
    // file beside the data file instead of computing them.
    bool useFile = false;
    // Full name of the plane data file (the ".xy" name is formed from it).
    QString dataFileName;
};

// The texts of the questions and report lines, as the user sees them.
inline const QString kApproxCaption = QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG");
inline const QString kTriangleCaption = QStringLiteral("TÍNH TỌA ĐỘ GẦN ĐÚNG THEO PP GIAO HỘI CẠNH");
inline const QString kProgressFree = QStringLiteral("Đang tính tọa độ gần đúng...");
inline const QString kOthersHeader = QStringLiteral("CÁC ĐIỂM KHÁC LIÊN QUAN CŨNG CHƯA TÍNH ĐƯỢC TỌA ĐỘ GẦN ĐÚNG SAU:");

// The checks of a placement: an observation disagrees when its misfit (m;
// angles and azimuths as the sideways shift of the point) exceeds
// kCheckSigmas times its a-priori error plus kCheckSlack plus kCheckSlope
// times its length. Two solutions closer than kCloseRoots (m) are one.
inline constexpr double kCheckSigmas = 5.0;
inline constexpr double kCheckSlack = 1.0;       // m
inline constexpr double kCheckSlope = 1.0 / 50;  // m per m
inline constexpr double kCloseRoots = 0.5;       // m
// A placement is weak when one of its angles moved by kCheckSigmas a-priori
// errors moves the point more than kWeakFactor times what that moves a point
// sighted at the same distance S (S the nearest known point joined to it;
// at least kLeastWeakShift metres): a forward intersection at a grazing
// angle, stations near the circle through the points of a resection, the
// tangent case of an angle and a distance.
inline constexpr double kWeakFactor = 20.0;
inline constexpr double kLeastWeakShift = 0.1; // m
// It is weak too when it multiplies a shift of a known point's approximate
// position (by kPositionStep metres) more than kWeakAmplification times.
inline constexpr double kWeakAmplification = 3.0;
inline constexpr double kPositionStep = 0.01; // m

// What the observations joining a point to the points already placed say of
// one position of it: how many there are and the largest misfit as a
// fraction of its tolerance (above 1: that observation disagrees).
struct PlacementCheck {
    int checks = 0;
    double worst = 0.0;
    bool agrees() const { return worst <= 1.0; }
};

class ApproxSolver {
public:
    ApproxSolver(ApproxData& data, ApproxState& state, const ApproxHost& host);

    // The whole driver: file option or computation, the failure report, the tail.
    void run(const ApproxOptions& options);

    // Stages 1-9 of the driver (no file option, no tail).
    void computeAll();
    // The tail: fixed points back to their given coordinates, grid-reduced
    // distances, distances back to their height-reduced-minus-correction values.
    void tail();

    int CountComputedPoints(int n) const;
    void CountFixedEndDistances();

    // Point-fixing members; n is the target count (the member returns at once
    // when ComputedCount >= n, except ApproxFromAzimuths).
    void ApproxFromAzimuths();
    void PolarFromStationAngles(int n);
    void TriangleSineRule(int n);
    void ForwardIntersectionStation(int n);
    void ForwardIntersectionMeasured(int n);
    void TwoStationResection(int n);
    void StationByAngleAndDistance(int n);
    void StationByThreeAngles(int n);
    void DistanceIntersection(int n);
    // A point sighted from two known stations that need not sight each
    // other: each station is oriented on a known point it sighted too, and
    // the point is where the two rays meet (ahead of both stations).
    void RayIntersection(int n);
    // A point that measured angles itself to three known points (directly or
    // chained through other directions of its station): the resection, as
    // the second meeting point of the two circles through the first known
    // point on which the angles between the known points are seen.
    void ResectionFromOwnAngles(int n);

    // Local systems and the free solution.
    bool SeedLocalSystem(int startPoint);
    bool TransformLocalSystem(bool seededByDistance);
    void ResetUnlessStation(int p);
    void FreeNetworkSolution();
    void FreePropagation();

    // ".xy" input (name X Y per line) and the failure report.
    void ReadApproxCoordinatesFile(const QString& dataFileName);
    void ReportApproxFailures();

    // Starts the methods on a prepared state (tests): new points uncomputed,
    // fixed points at their given coordinates.
    void startFromFixedPoints();

    bool known(int p) const { return p > 0 && p < int(d_.PointX.size()) && d_.PointX[p] != kNotComputed; }
    const ApproxIndex& index() const { return index_; }

    // Yes/No/Cancel question of the distance intersection (6 Yes, 7 No, 2 Cancel).
    int AskTriangleOrientation(const QString& text);

    // The observations joining p to the points already placed, at position q.
    PlacementCheck checkPlacement(int p, PlanePoint q) const;
    // q fitted by least squares to every observation joining p to the points
    // already placed (when there are more than two); q itself when they
    // agree already, are too few or fix no point.
    PlanePoint fitToObservations(int p, PlanePoint q) const;
    // Of two solutions a and b of a placement of p, the one the other
    // observations agree with.
    enum class RootChoice { First, Second, Undecided, NeitherAgrees };
    RootChoice chooseRoot(int p, PlanePoint a, PlanePoint b) const;

private:
    // One list of angles (left point, station, right point, value) and the
    // index's look-up of an angle of that list by its three points.
    struct AngleList {
        const std::vector<int>& left;
        const std::vector<int>& at;
        const std::vector<int>& right;
        const std::vector<double>& value;
        double (ApproxIndex::*valueOf)(int, int, int) const;
    };
    // The forward intersection over one list: a point seen from two known
    // points, along an angle at one and the angle of the same list at the
    // other. `localOnly`: in a local system, only from points of that system.
    void forwardIntersection(int n, const AngleList& angles, bool localOnly, ApproxMethod how);

    PlanePoint pt(int p) const { return {d_.PointX[p], d_.PointY[p]}; }
    PlanePoint given(int p) const { return {d_.FixedX[p], d_.FixedY[p]}; }
    int status(int p) const { return p >= 0 && p < int(s_.PointStatus.size()) ? s_.PointStatus[p] : 0; }
    bool qualifies(int a, int b) const { return !s_.LocalMode || (status(a) == 0 && status(b) == 0); }
    bool isFixed(int p) const { return p > d_.NewCount; }
    bool pair(int p, int q, double* v) const { return index_.pairValue(p, q, v); }
    // Writes a point and counts it; refuses coordinates that are not finite
    // and positions an observation disagrees with.
    bool place(int p, PlanePoint q, ApproxMethod how);
    // Places p, then p2 (which may see p); both or neither.
    bool placeBoth(int p, PlanePoint q, int p2, PlanePoint q2, ApproxMethod how);
    // Places p at the solution chooseRoot picks; false when none.
    bool placeByRoot(int p, PlanePoint a, PlanePoint b, ApproxMethod how);
    // The station M by the angle at M (beta) and the distance dd to the known
    // point `near`, `far` being the other known point of the angle; its
    // solutions (0, 1 or 2) in roots.
    void stationByAngleAndDistance(int M, int near, int far, double beta, double dd, bool nearIsRight);
    int angleAndDistanceRoots(PlanePoint nearP, PlanePoint farP, double beta, double dd, bool nearIsRight,
                              PlanePoint* roots) const;
    // A member's construction with its angles moved by delta (rad): the
    // number of points it gives and the points.
    using Solution = std::function<int(const double* delta, PlanePoint* out)>;
    // The largest shift (m) of the points when one of the first `count`
    // angles moves by kCheckSigmas a-priori errors either way (infinite when
    // a moved angle gives no point).
    double angleShift(int count, const Solution& solve) const;
    // The shift (m) beyond which a placement of p at q, made from the known
    // point `anchor` (0: none), is weak.
    double weakShift(int p, PlanePoint q, int anchor) const;
    // A weak placement (in the fixed frame) is not made: its points are kept
    // as refused ones, and true is returned. By the shift of its points, or
    // by a ratio to its limit (above 1: weak).
    // A construction found weak stays weak (its known points never move), so
    // it is remembered by its member, observations and points and not formed
    // again in later passes.
    using WeakKey = std::array<int, 4>;
    bool weakBefore(const WeakKey& key) const;
    bool deferIfWeak(double shift, int anchor, std::initializer_list<std::pair<int, PlanePoint>> points,
                     ApproxMethod how, const WeakKey& key);
    bool deferIfWeakRatio(double ratio, std::initializer_list<std::pair<int, PlanePoint>> points, ApproxMethod how,
                          const WeakKey& key);
    // Takes the best refused placement of a point still unplaced; false when none.
    bool placeBestRefused();
    void unplace(int p);
    void stopTest();
    void passLoop(int bound, const std::function<bool()>& members);
    // The members of a pass that work from angles, in their pass order, with
    // TargetCount: polar, sine rule, forward intersection, two-station
    // resection, angle and distance, three angles.
    void angleMembers();
    void localCycles(bool distanceOnly);
    // After a local system was turned onto the fixed points: the passes of
    // the fixed frame from every point now in it.
    void continueInFixedFrame();
    bool distanceIntersectionFor(int i, int n);
    // Column `column` of line l (`layout` its columns) as a number; one that
    // is none asks whether to stop and show the file (Yes fails the run), and
    // No reads as NaN.
    double readCoordinate(QStringView line, const ColumnLayout& layout, int l, int column, const QString& fileName);

    ApproxData& d_;
    ApproxState& s_;
    const ApproxHost& host_;
    ApproxIndex index_;
    std::vector<char> isStation_;
    // The station angles by their station, in list order: those of p are
    // stationItems_[stationStart_[p] .. stationStart_[p + 1]).
    std::vector<int> stationStart_, stationItems_;
    ApproxIndex::List stationsAt(int p) const
    {
        if (p < 0 || p + 1 >= int(stationStart_.size()))
            return {};
        return ApproxIndex::List(stationItems_.data() + stationStart_[size_t(p)],
                                 size_t(stationStart_[size_t(p) + 1] - stationStart_[size_t(p)]));
    }
    void directionsAt(int m, int start, std::vector<std::pair<int, double>>& out);
    // The frame the points being placed are in: the fixed points' own, a
    // local system or the free solution's seed frame; a frame seeded by an
    // angle has no true scale. It decides which observations a check reads.
    enum class Frame { Fixed, LocalTrueScale, LocalFreeScale, FreeTrueScale, FreeFreeScale };
    Frame frame_ = Frame::Fixed;
    // Whether the distance intersection may ask for a triangle's orientation.
    bool askOrientation_ = true;
    // The best refused placement of each point in the fixed frame.
    struct Refused {
        bool valid = false;
        PlanePoint q;
        ApproxMethod how = ApproxMethod::None;
        double worst = 0.0;
    };
    std::vector<Refused> refused_;
    std::set<WeakKey> weak_;
    // The free solution: whether it ran, the fixed points it reached, and
    // whether its points were moved onto them.
    bool freeRan_ = false;
    bool freeMoved_ = false;
    int freeReachedFixed_ = 0;
    // The direction (rad, clockwise from the first one) of each point sighted
    // from station p by the angles at p, chained through them; scratch.
    std::vector<double> directionScratch_;
    std::vector<int> directionSeen_;
    int directionStamp_ = 0;
    // The reason line of a point the approximations did not reach.
    QString unreachedReason(int p) const;
};

// The ".xy" file beside a data file: its name without the last extension plus ".xy".
QString approxCoordinatesFileName(const QString& dataFileName);

// The engine's entry point on the working data: runs the driver.
void computeApproximateCoordinates(ApproxData& data, ApproxState& state, const ApproxHost& host,
                                   const ApproxOptions& options);

} // namespace plane_engine::approx
