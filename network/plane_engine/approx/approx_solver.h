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

#include "network/plane_engine/approx/approx_data.h"
#include "network/plane_engine/approx/approx_host.h"
#include "network/plane_engine/approx/approx_index.h"

#include <QString>
#include <functional>
#include <memory>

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
    // Writes a point and counts it; refuses coordinates that are not finite.
    bool place(int p, PlanePoint q, ApproxMethod how);
    void unplace(int p);
    void stopTest();
    void passLoop(int bound, const std::function<bool()>& members);
    void localCycles(bool distanceOnly);
    bool distanceIntersectionFor(int i, int n);
    double readCoordinate(const QStringList& lines, int line, int column, const QString& fileName);

    ApproxData& d_;
    ApproxState& s_;
    const ApproxHost& host_;
    ApproxIndex index_;
    std::vector<char> isStation_;
};

// The ".xy" file beside a data file: its name without the last extension plus ".xy".
QString approxCoordinatesFileName(const QString& dataFileName);

// The engine's entry point on the working data: runs the driver.
void computeApproximateCoordinates(ApproxData& data, ApproxState& state, const ApproxHost& host,
                                   const ApproxOptions& options);

} // namespace plane_engine::approx
