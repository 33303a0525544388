#pragma once
// The data of one plane (or levelling) network run: the points, the
// observations, the a-priori errors and settings, the closure-check lists and
// the report data (`SharedAdjustmentData`), and the adjustment engine's own
// working data (`PlaneAdjustmentState`).
//
// Conventions, once for every list below:
// - Lists are indexed from 1 and sized count+1 by their writer; element 0
//   exists and holds nothing.
// - Point numbers: the new (unknown) points first, 1..NewCount, then the
//   fixed points, NewCount+1..PointCount. Every index list uses them.
// - X is the northing, Y the easting, in metres. Angles are radians unless a
//   unit is named; "seconds" are arc seconds. Reals are double.
// - A value not yet computed holds kNotComputed (-99999999999).

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace plane_engine {

using RealList = std::vector<double>;
using IntList = std::vector<int>;
using NameList = std::vector<QString>;

// "Not yet computed": coordinates of new points, closure figures.
inline constexpr double kNotComputed = -99999999999.0;
// An uncomputed round closure.
inline constexpr double kRoundNotComputed = 99999999999.0;
// Arc seconds per radian.
inline constexpr double kRho = 206264.806247096363; // geometry_constants::kRho

// One limit set of the accuracy criteria (one network class). Units: seconds
// for angles and azimuths, metres for lengths and errors, plain numbers for
// the denominators N of 1/N.
struct Thongso1 {
    double Mb = 10;        // standard error of a measured angle (s)
    double Msk = 5000;     // relative traverse misclosure 1/N
    double DsMin = 80;     // shortest side (m)
    double DsMax = 350;    // longest side (m)
    double KhTg = 40;      // triangle misclosure (s)
    double KhGoc = 20;     // angle misclosure coefficient, times sqrt(n) (s)
    double MsY = 5000;     // relative standard error 1/N of the weakest side
    double Mp = 0.05;      // standard position error of a point (m)
    double GocCD = 20;     // measured minus given fixed angle (s)
    double DsGocMax = 3000; // traverse length between two higher-order points (m)
    double MsM = 0;        // length error of a side under 400 m; 0 = not tested (m)
    double Mpv = 15;       // azimuth error of a side (s)
    double Mpv1 = 0;       // azimuth error of a side under 400 m, cadastral class (s)
    bool Check = true;     // limits tested and marked at all
};

// The test of an adjusted network (global_test.h): the global test of the
// model and the observations whose standardised residual is beyond its limit.
struct FlaggedObservation {
    enum Kind { Angle = 0, Distance = 1, Azimuth = 2 };
    Kind kind = Angle;
    int index = 0;           // in its own list (AngleLeft..., DistanceFrom..., AzimuthFrom...)
    double residual = 0;     // v: seconds (angles, azimuths) or metres (distances)
    double standardised = 0; // w = v / (mu * sqrt(qvv)), the a-priori mu
};
struct AdjustmentTestResult {
    bool evaluated = false;
    int redundancy = 0;       // observations minus the unknowns solved for
    double apriori = 0;       // mu, the a-priori unit-weight error
    double m0 = 0;            // the a-posteriori unit-weight error
    double m0Limit = 0;       // mu * sqrt(chi2(95 %, redundancy) / redundancy)
    bool passed = true;       // m0 <= m0Limit
    double residualLimit = 0; // the limit of |w|
    std::vector<FlaggedObservation> flagged; // |w| beyond the limit, largest first
    // The network fails: the global test or an observation.
    bool failed() const { return evaluated && (!passed || !flagged.empty()); }
};

struct SharedAdjustmentData {
    // ---- Point table ------------------------------------------------------
    int NewCount = 0;       // new points; the free adjustment sets it to PointCount
    int FixedCount = 0;     // fixed points
    int PointCount = 0;     // NewCount + FixedCount
    int FigureNewCount = 0; // NewCount at the start of an adjustment or design
    int FixedRowCount = 0;  // rows of the fixed-point grid (copy of FixedCount)
    int TickedFixedCount = 0; // design by coordinates: ticked rows
    NameList PointName;
    RealList PointX, PointY; // approximate, then adjusted (m)
    RealList PointH;         // heights (m), 0 unless the heights file names the point
    NameList FixedName;      // 1..FixedCount, upper case, in grid order
    RealList FixedX, FixedY, FixedH; // given coordinates and heights of the fixed points
    RealList LocationDirection; // per point: given direction when located by direction (rad)

    // ---- Observations -----------------------------------------------------
    int AngleCount = 0, DistanceCount = 0, AzimuthCount = 0;
    int ObservationCount = 0; // AngleCount + DistanceCount + AzimuthCount (adjustments)
    int TraverseRowCount = 0; // checks: traverse rows / count of DistanceNewName
    NameList AngleLeftName, AngleMiddleName, AngleRightName;
    NameList DistanceFromName, DistanceToName;
    NameList AzimuthFromName, AzimuthToName;
    NameList DistanceNewName; // distance ends that are not fixed points
    IntList AngleLeft, AngleMiddle, AngleRight;
    IntList DistanceFrom, DistanceTo;
    IntList AzimuthFrom, AzimuthTo;
    RealList AngleValue, AzimuthValue; // packed DDDMMSS.s as read, radians after the closure check
    IntList AngleDeg, AngleMin;        // the measured angle: whole degrees, minutes
    RealList AngleSec;                 // ... and seconds
    IntList AzimuthDeg, AzimuthMin;
    RealList AzimuthSec;
    RealList DistanceValue;            // m; the grid distance during an adjustment
    RealList DistanceHeightCorrection; // m
    RealList DistanceGridCorrection;   // m
    RealList DistanceGridValue;        // m; exchanged with DistanceValue by each adjustment
    RealList HeightReducedDistance;    // m
    RealList HeightDifference;         // m (slope distances; levelling segments)
    RealList AngleErrorOwn, DistanceErrorOwn, AzimuthErrorOwn; // s, m, s; 0 = common value
    RealList AngleWeight, DistanceWeight, AzimuthWeight;
    RealList AngleReduction, AzimuthReduction; // arc-to-chord corrections (s)

    // ---- A-priori errors and settings ----------------------------------------
    double AngleError = 0;     // mb (s)
    double DistanceErrorA = 0; // a (cm)
    double DistanceErrorB = 0; // b (cm per km)
    double AzimuthError = 0;   // (s); kept by the reset
    double UnitWeightError = 0; // a-priori mu
    int NoGridReduction = 0;   // 1: no reduction to the projection plane
    double GridScaleFactor = 1.0;
    double ReductionHeight = 0; // m
    double EarthRadius = 6371000.0; // m
    double SurveyMeanHeight = 0;    // m
    double FixedMeanY = 0;          // mean easting of the fixed points (m)
    QString ProjectName, ReportDate;
    int AngleDecimals = 2;  // 0..3
    int LengthDecimals = 3; // 0..4
    Thongso1 Thongso1Current;

    // ---- Heights file and output order --------------------------------------
    NameList HeightFileName; // upper case
    RealList HeightFileValue;
    int HeightFileCount = 0;
    NameList OutputNames;    // single-traverse layout: result order
    int OutputNameCount = 0;

    // ---- Closure-check lists --------------------------------------------------
    int RouteCount = 0;
    NameList RouteText;
    int StationAngleCount = 0;
    IntList StationAngleLeft, StationAngleAt, StationAngleRight;
    RealList StationAngleValue;
    int TriangleCount = 0;
    IntList TriangleA, TriangleB, TriangleC;
    RealList TriangleClosure;
    int FoundTriangleCount = 0;
    IntList FoundTriangleVertexA, FoundTriangleVertexB, FoundTriangleVertexC, FoundTrianglePointSum;
    RealList FoundTriangleAngleA, FoundTriangleAngleB, FoundTriangleAngleC;
    IntList WorkAngleLeft, WorkAngleAt, WorkAngleRight;
    RealList WorkAngleValue;
    RealList TraverseX, TraverseY; // per point number
    int TriangleRowCount = 0;
    NameList TriangleRowNameA, TriangleRowNameB, TriangleRowNameC;
    RealList TriangleRowClosure;
    int FixedAngleCheckCount = 0;
    QStringList FixedAngleCheckLines;
    int RoundPointCheckCount = 0;
    QStringList RoundPointCheckLines;
    QStringList ClosureChecklist;
    double LocalOriginX = kNotComputed, LocalOriginY = kNotComputed;

    // ---- Report data (written by the engine, read by the reports) -----------
    // The ...Text lists, StabilityConclusion and the closure-check lines
    // (ClosureChecklist, FixedAngleCheckLines, RoundPointCheckLines) are RTF
    // as the reports print them: their writers escape any point name with
    // rtfEscape (platform/report/rtf_escape.h). The ...Name lists hold plain names, escaped by
    // the reports.
    RealList PointErrorX, PointErrorY, PointErrorP; // m, 1..FigureNewCount
    double LastMx = 0, LastMy = 0, LastMp = 0;      // the last point evaluated
    int OrientationAzimuthOnly = 0;
    QString OrientationAzimuthText;
    int ReciprocalCount = 0;
    NameList ReciprocalFromName, ReciprocalToName;
    NameList ReciprocalDistanceText, ReciprocalMsText, ReciprocalRatioText;
    NameList ReciprocalAzimuthText, ReciprocalMaText;
    NameList AngleResidualText, AngleAdjustedText;
    NameList DistanceResidualText, DistanceAdjustedText;
    NameList AzimuthResidualText, AzimuthAdjustedText;
    NameList AccuracySummaryText = NameList(8); // 1..7
    NameList StabilityDxText, StabilityDyText, StabilityDsText;
    NameList StabilityVerdictText, StabilityDirectionText, StabilityDeviationText;
    QString StabilityConclusion;
    AdjustmentTestResult AdjustmentTest;
    // The free adjustment reached its iteration cap without converging: the
    // iterations done (the report says so); 0 when it converged.
    int NotConvergedIterations = 0;

    // ---- Network figure -------------------------------------------------------
    double ProposedDrawingScale = 0;
    double DrawingScale = 0;

    // ---- Levelling (same storage, levelling units) -------------------------------
    RealList PointHeightError, HeightDifferenceError;
    IntList SegmentStationCount;
    double LevellingTotalLength = 0;
    NameList LevellingAccuracyTexts = NameList(5);
    QStringList LevellingClosureLines;
    bool LevellingCheckOnlyRun = false;
    // The free levelling adjustment's base-point stability: per fixed point
    // (1..FixedCount) its height change, the error of that change and the
    // verdict, and the paragraphs of the stability standard and of the
    // stable and unstable counts (RTF, as the report prints them).
    NameList BaseDeviationText, BaseDeviationErrorText, BaseVerdictText;
    QString BaseStabilityStandardText, StableBaseCountText, UnstableBaseCountText;
};

// One observation equation: coefficients of dx, dy of each row point, then the
// free term (computed minus measured).
struct PlaneAdjustmentState {
    int EngineMethod = 0; // 0 constrained, 1 free, 2 constrained design, 3 free design
    RealList EquationRow = RealList(8); // 1..2k coefficients, 2k+1 free term
    int RowPoints[4] = {0, 0, 0, 0};   // 1..3
    int RowColumns[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // 1..7
    // Packed lower triangle of the augmented normal matrix, (i, j) with i >= j
    // at i(i-1)/2 + j; after the inversion the weight coefficients. Used by the
    // dense solution only; the sparse solution keeps its own factor.
    RealList NormalMatrix;
    long long NormalMatrixSize = 0; // (u+1)(u+2)/2
    std::vector<long long> FirstFillPositions;
    int FirstFillCount = 0;
    std::vector<long long> ZeroFillPositions;
    int ZeroFillCount = 0;
    int IterationNo = 0;
    double UnitWeightErrorResult = 0; // [pvv] while iterating, then m0
    std::vector<IntList> PointLinks;  // row i: [0] = 1 + neighbours, [1] = i, [2..] neighbours
    int NeighbourTotal = 0;
    int DirectionCount = 0;
    IntList DirectionFrom, DirectionTo;
    IntList DatumFlag;
    int DatumType[5] = {0, 0, 0, 0, 0};
    RealList DatumRow;
    double StabilityLimit = 5.0; // mm
    double RunEndTime = 0;       // seconds since midnight
    QStringList EngineErrorLog;  // collected messages; "exists" when not empty
    bool ApproxFailed = false;
    int PlaneRunMode = 0;
    // Outcome of the last iteration loop: false when the user ended it without
    // convergence (the reports may say so).
    bool Converged = false;
    // Unknowns held at their approximate values because their pivot was
    // singular and the user chose to go on (1-based unknown numbers).
    IntList HeldUnknowns;
};

// The process-wide instances the page, the engine and the reports share.
SharedAdjustmentData& sharedAdjustmentData();
PlaneAdjustmentState& planeAdjustmentState();

// Empties the run data so the next run starts clean; keeps AzimuthError, the
// settings (reductions, decimals, limit set) and the stability limit.
void ResetPlaneAdjustment(SharedAdjustmentData& data, PlaneAdjustmentState& state);
// Empties the closure-check lists.
void ResetClosureLists(SharedAdjustmentData& data);
// The same on the process-wide instances.
void ResetPlaneAdjustment();
void ResetClosureLists();
// Modules with working lists of their own (approximate coordinates, closure
// routes) register a function that empties them; every reset calls it.
// Returns a handle for removeResetHook.
int addResetHook(std::function<void()> hook);
void removeResetHook(int handle);

// Index helpers of the point table (radians, metres), over common's Azimuth
// and PlaneDistance (common/plane_geometry.h).
// Grid azimuth of (x1, y1) -> (x2, y2), 0 <= result < 2*pi, clockwise from
// north; 0 for equal points.
double Azimuth(double x1, double y1, double x2, double y2);
double AzimuthByIndex(const SharedAdjustmentData& data, int i, int j);
double DistanceByIndex(const SharedAdjustmentData& data, int i, int j);

} // namespace plane_engine
