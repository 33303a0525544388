/*
 * Runs a least-squares adjustment of a plane network with its fixed points held, from the checks
 * of the input to the reports. Binhsaimatbang picks the task and method; the constrained run then
 * checks the data, forms weights, and repeats building and solving the normal equations, moving
 * the new points each time, until the corrections are small. It then derives the unit weight
 * error, inverts, evaluates accuracy, tests the network and writes the results. The steps share
 * the data and state held in PlaneRun, with lists counted from 1, so their order matters.
 */
#include "network/plane_engine/constrained_adjustment.h"

#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/apriori.h"
#include "network/plane_engine/equations.h"
#include "network/plane_engine/global_test.h"
#include "network/plane_engine/result_files.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <cmath>

namespace plane_engine {

namespace {

const QString kConstrainedCaption = QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG PHỤ THUỘC");
const QString kStopWarning = QStringLiteral("Cảnh báo: Dừng tính toán bình sai !");

} // namespace

// Ends a run that cannot go on: the message goes to the host, the log and a message box, then the
// adjustment is reset. Callers in this code put no return after it and go on to index lists or use
// values it has just refused, so they count on StopBS not coming back.
void StopWithError(PlaneRun& run, const QString& message)
{
    run.host.setErrorText(message);
    run.logError(message);
    run.showErrorBox(kPlaneCaption, message);
    ResetPlaneAdjustment(run.data, run.state);
    run.StopBS();
}

namespace {

// A point counts as computed when both coordinates exist, are finite and differ from kNotComputed.
// The size tests come first so that a short list gives false instead of a read past its end. The
// lower bound of i is left to the caller.
bool finitePoint(const SharedAdjustmentData& d, int i)
{
    return i < int(d.PointX.size()) && i < int(d.PointY.size()) && std::isfinite(d.PointX[i]) &&
           std::isfinite(d.PointY[i]) && d.PointX[i] != kNotComputed && d.PointY[i] != kNotComputed;
}

} // namespace

// Checks in stages, each relying on the one before: the network as a whole, the approximate
// coordinates, the list sizes and point numbers, and last the distances between observed points.
// PointCount must already be NewCount + FixedCount, because observations are matched against it.
void CheckAdjustmentInput(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    if (const QString refusal = NetworkRefusal(d); !refusal.isEmpty())
        StopWithError(run, refusal);
    // Collects all new points without coordinates before stopping, so the user gets the whole list
    // in one message. A point beyond the end of the name list is shown by its number.
    QStringList missing;
    for (int i = 1; i <= d.NewCount; ++i)
        if (!finitePoint(d, i))
            missing << (i < int(d.PointName.size()) ? d.PointName[i].trimmed() : QString::number(i));
    if (!missing.isEmpty())
        StopWithError(run, QStringLiteral("Lỗi: Chưa tính được tọa độ gần đúng của điểm: ") +
                               missing.join(QStringLiteral(", ")));
    auto valid = [&](int p) { return p >= 1 && p <= d.PointCount && finitePoint(d, p); };
    // Lists are used from index 1, so a count of n needs n + 1 elements: three angles need a size
    // of at least 4. A count of 0 accepts an empty list.
    auto sized = [](const auto& list, int count) { return count == 0 || int(list.size()) > count; };
    bool ok = sized(d.AngleLeft, d.AngleCount) && sized(d.AngleMiddle, d.AngleCount) &&
              sized(d.AngleRight, d.AngleCount) && sized(d.AngleDeg, d.AngleCount) &&
              sized(d.AngleMin, d.AngleCount) && sized(d.AngleSec, d.AngleCount) &&
              sized(d.DistanceFrom, d.DistanceCount) && sized(d.DistanceTo, d.DistanceCount) &&
              sized(d.DistanceValue, d.DistanceCount) && sized(d.AzimuthFrom, d.AzimuthCount) &&
              sized(d.AzimuthTo, d.AzimuthCount) && sized(d.AzimuthDeg, d.AzimuthCount) &&
              sized(d.AzimuthMin, d.AzimuthCount) && sized(d.AzimuthSec, d.AzimuthCount) &&
              sized(d.PointName, d.PointCount);
    // The loops start only if the sizes passed, since they index up to the counts, and they stop
    // at the first bad row. An angle may have the same left and right point but neither may be the
    // station. A distance from a point to itself passes here and is caught by the coordinate test
    // below.
    for (int k = 1; ok && k <= d.AngleCount; ++k)
        ok = valid(d.AngleLeft[k]) && valid(d.AngleMiddle[k]) && valid(d.AngleRight[k]) &&
             d.AngleLeft[k] != d.AngleMiddle[k] && d.AngleRight[k] != d.AngleMiddle[k];
    for (int k = 1; ok && k <= d.DistanceCount; ++k)
        ok = valid(d.DistanceFrom[k]) && valid(d.DistanceTo[k]) && std::isfinite(d.DistanceValue[k]);
    for (int k = 1; ok && k <= d.AzimuthCount; ++k)
        ok = valid(d.AzimuthFrom[k]) && valid(d.AzimuthTo[k]);
    if (!ok)
        StopWithError(run, QStringLiteral("Lỗi số liệu: trị đo có điểm không nằm trong bảng điểm hoặc trùng điểm"));
    // Coincident ends make the equations undefined.
    auto apart = [&](int i, int j) { return DistanceByIndex(d, i, j) > 0; };
    // Different point numbers can still share the same coordinates, so the lengths are tested as
    // well as the numbers. Both sides of an angle are tested from its station. The message indexes
    // PointName directly, which the size and number checks above have made possible.
    for (int k = 1; k <= d.AngleCount; ++k)
        if (!apart(d.AngleLeft[k], d.AngleMiddle[k]) || !apart(d.AngleRight[k], d.AngleMiddle[k]))
            StopWithError(run, QStringLiteral("Lỗi số liệu: góc ") + d.PointName[d.AngleLeft[k]].trimmed() +
                                   QStringLiteral("-") + d.PointName[d.AngleMiddle[k]].trimmed() +
                                   QStringLiteral("-") + d.PointName[d.AngleRight[k]].trimmed() +
                                   QStringLiteral(" có hai điểm trùng tọa độ"));
    for (int k = 1; k <= d.DistanceCount; ++k)
        if (!apart(d.DistanceFrom[k], d.DistanceTo[k]))
            StopWithError(run, QStringLiteral("Lỗi số liệu: cạnh ") + d.PointName[d.DistanceFrom[k]].trimmed() +
                                   QStringLiteral("-") + d.PointName[d.DistanceTo[k]].trimmed() +
                                   QStringLiteral(" có hai điểm trùng tọa độ"));
    for (int k = 1; k <= d.AzimuthCount; ++k)
        if (!apart(d.AzimuthFrom[k], d.AzimuthTo[k]))
            StopWithError(run, QStringLiteral("Lỗi số liệu: phương vị ") + d.PointName[d.AzimuthFrom[k]].trimmed() +
                                   QStringLiteral("-") + d.PointName[d.AzimuthTo[k]].trimmed() +
                                   QStringLiteral(" có hai điểm trùng tọa độ"));
}

// Builds the text of the first azimuth, as in (A-B): 45°07'03.5". It reads index 1 of the azimuth
// lists, so the caller must have at least one azimuth.
QString OrientationAzimuthTextOf(const SharedAdjustmentData& d)
{
    const int A = d.AngleDecimals;
    const QString from = d.PointName[d.AzimuthFrom[1]].trimmed();
    const QString to = d.PointName[d.AzimuthTo[1]].trimmed();
    QString D = platform::formatInt(d.AzimuthDeg[1], 3);
    QString M = platform::formatInt(d.AzimuthMin[1], 2);
    // A single-digit minute is trimmed of its padding before the zero goes in front, so 7 becomes
    // 07 and not 0 followed by a space and 7.
    if (d.AzimuthMin[1] < 10)
        M = QStringLiteral("0") + M.trimmed();
    QString S = platform::formatFixed(d.AzimuthSec[1], A, 5);
    // The number of decimals matters as well as the value: 9.96 rounded to one decimal is 10.0,
    // which already has two digits before the point.
    if (SecondsNeedLeadingZero(d.AzimuthSec[1], A))
        S = QStringLiteral("0") + S.trimmed();
    return QStringLiteral("(") + from + QStringLiteral("-") + to + QStringLiteral("): ") + D + QStringLiteral("°") +
           M + QStringLiteral("'") + S + QStringLiteral("\"");
}

// Returns true when the run must end quietly, either on a stop request or after failed approximate
// coordinates. Unlike StopWithError it neither resets the adjustment nor calls StopBS; the caller
// simply returns.
bool EndsOnStopOrApproxFailure(PlaneRun& run)
{
    PlaneAdjustmentState& s = run.state;
    const PlaneEngineSettings& cfg = run.settings();
    if (!run.host.stopRequested() && !s.ApproxFailed)
        return false;
    // The log file is written for a failure of the approximate coordinates, not for a plain stop,
    // and needs both logged lines and a file name. The log is then emptied so the same lines are
    // not written again later.
    if (s.ApproxFailed && !s.EngineErrorLog.isEmpty() && !cfg.fileNameErr.isEmpty()) {
        QString text = s.EngineErrorLog.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        QString error;
        platform::writeTextFile(cfg.fileNameErr, text, platform::TextEncoding::Utf16LE, &error);
        s.EngineErrorLog.clear();
    }
    return true;
}

// Gives each distance a grid value where none exists yet, starting from the measured length.
// Values already present are kept. With a list of size 3 and five distances, the list grows to 6
// and entries 3 to 5 are copied; an empty list starts at 1, leaving index 0 unused.
void EnsureGridDistances(SharedAdjustmentData& d)
{
    if (int(d.DistanceGridValue.size()) >= d.DistanceCount + 1)
        return;
    const int from = int(d.DistanceGridValue.size());
    d.DistanceGridValue.resize(d.DistanceCount + 1, 0.0);
    for (int k = std::max(from, 1); k <= d.DistanceCount; ++k)
        d.DistanceGridValue[k] = d.DistanceValue[k];
}

// Tests the adjusted network and, if it fails, lets the user decide. Yes logs the warning, resets
// and stops; otherwise the run continues with the failed result still in AdjustmentTest and the
// warning left as the host's error text.
void TestAndAskAboutNetwork(PlaneRun& run, const NormalSystem& system, int redundancy)
{
    SharedAdjustmentData& d = run.data;
    TestAdjustedNetwork(run, system, redundancy);
    if (!d.AdjustmentTest.failed())
        return;
    const QString warning = AdjustmentTestWarning(d);
    run.host.setErrorText(warning);
    if (run.askYes(kPlaneCaption, warning + QStringLiteral(" \"%1\"?").arg(QStringLiteral(" Dừng tính toán")))) {
        run.logError(warning);
        ResetPlaneAdjustment(d, run.state);
        run.StopBS();
    }
}

void WriteResultFilesOfLayout(PlaneRun& run)
{
    if (run.settings().layout == DataLayout::SingleTraverse)
        WriteResultFilesInOrder(run);
    else
        WriteResultFiles(run);
}

// Returns an empty string when results can be written beside the data file, otherwise the message
// to show. The data file itself need not exist, but its folder must exist and be writable. A
// relative name is refused because it would resolve against the current directory, which may have
// nothing to do with the data.
QString ResultFolderRefusal(const QString& dataFileName)
{
    const QFileInfo file(dataFileName);
    if (dataFileName.trimmed().isEmpty() || file.isRelative())
        return QStringLiteral("Lỗi: Tệp số liệu chưa được ghi vào thư mục nào, không ghi được kết quả. "
                              "Hãy ghi tệp số liệu rồi chạy bình sai lại");
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return QStringLiteral("Lỗi: Không ghi được kết quả vào thư mục: [") + QDir::toNativeSeparators(folder.filePath()) +
               QStringLiteral("]. Hãy ghi tệp số liệu vào thư mục khác rồi chạy bình sai lại");
    return QString();
}

// Returns the first reason found not to adjust this network, or an empty string. It changes
// nothing in the data and guards its indexing, so it can run before the list sizes are checked.
QString NetworkRefusal(const SharedAdjustmentData& d)
{
    if (d.FixedCount <= 0)
        return kNoFixedPointRefusal;
    // Gives the index of the first value that is not finite, or 0 when there is none; 0 is free
    // for this because rows start at 1. A list shorter than the count is checked as far as it
    // goes.
    const auto finite = [](const RealList& list, int count) {
        for (int k = 1; k <= count && k < int(list.size()); ++k)
            if (!std::isfinite(list[k]))
                return k;
        return 0;
    };
    const auto name = [&](int p) { return p >= 0 && p < int(d.PointName.size()) ? d.PointName[p].trimmed() : QString(); };
    const auto at = [](const IntList& list, int k) { return k < int(list.size()) ? list[k] : 0; };
    const auto fixedX = [&](int j) { return j < int(d.FixedX.size()) ? d.FixedX[j] : 0.0; };
    const auto fixedY = [&](int j) { return j < int(d.FixedY.size()) ? d.FixedY[j] : 0.0; };
    // The earlier rows of each name, so a network of thousands of base
    // points is checked in one pass.
    QHash<QString, std::vector<int>> earlier;
    for (int j = 1; j <= d.FixedCount && j < int(d.FixedName.size()); ++j) {
        const double x = fixedX(j), y = fixedY(j);
        if (!std::isfinite(x) || !std::isfinite(y))
            return QStringLiteral("Lỗi số liệu: tọa độ điểm gốc ") + d.FixedName[j].trimmed() +
                   QStringLiteral(" không phải là số");
        // Names are compared trimmed and in upper case, so " a1" and "A1" are the same base point.
        // The current row joins the group before the comparison, hence the skip of i == j below.
        std::vector<int>& same = earlier[d.FixedName[j].trimmed().toUpper()];
        same.push_back(j);
        // The row is compared with all earlier rows of its name, not just the first, because small
        // differences can add up: two rows may each lie within the limit of a third but not of
        // each other. A repeated point within the limit in both X and Y is accepted.
        for (int i : same) {
            if (i == j)
                continue;
            if (std::fabs(fixedX(i) - x) > kSameFixedCoordinate || std::fabs(fixedY(i) - y) > kSameFixedCoordinate)
                return QStringLiteral("Lỗi số liệu: điểm gốc ") + d.FixedName[j].trimmed() +
                       QStringLiteral(" được nhập hai lần với tọa độ khác nhau");
        }
    }
    // The largest of the three results is nonzero if any list has a bad value. With first bad rows
    // 4, 0 and 2, angle 4 is reported, and angle 2 comes up once that one is corrected.
    if (const int k = std::max({finite(d.AngleSec, d.AngleCount), finite(d.AngleValue, d.AngleCount),
                                finite(d.AngleErrorOwn, d.AngleCount)}))
        return QStringLiteral("Lỗi số liệu: góc ") + name(at(d.AngleLeft, k)) + QStringLiteral("-") +
               name(at(d.AngleMiddle, k)) + QStringLiteral("-") + name(at(d.AngleRight, k)) +
               QStringLiteral(" không phải là số");
    if (const int k = std::max({finite(d.DistanceValue, d.DistanceCount), finite(d.DistanceGridValue, d.DistanceCount),
                                finite(d.DistanceErrorOwn, d.DistanceCount)}))
        return QStringLiteral("Lỗi số liệu: cạnh ") + name(at(d.DistanceFrom, k)) + QStringLiteral("-") +
               name(at(d.DistanceTo, k)) + QStringLiteral(" không phải là số");
    if (const int k = std::max({finite(d.AzimuthSec, d.AzimuthCount), finite(d.AzimuthValue, d.AzimuthCount),
                                finite(d.AzimuthErrorOwn, d.AzimuthCount)}))
        return QStringLiteral("Lỗi số liệu: phương vị ") + name(at(d.AzimuthFrom, k)) + QStringLiteral("-") +
               name(at(d.AzimuthTo, k)) + QStringLiteral(" không phải là số");
    return QString();
}

// Joins up to two reasons: m0 over its limit, and observations with too large a standardised
// residual. It expects a failed test; with neither reason the text would end after its heading.
QString AdjustmentTestWarning(const SharedAdjustmentData& d)
{
    const AdjustmentTestResult& t = d.AdjustmentTest;
    QStringList parts;
    if (!t.passed)
        parts << QStringLiteral("Mo = ") + platform::formatFixed(t.m0, 4, 0) + QStringLiteral(" vượt giới hạn ") +
                     platform::formatFixed(t.m0Limit, 4, 0) +
                     QStringLiteral(" của kiểm định toàn cục (mức 95%, Mo tiên nghiệm = ") +
                     platform::formatFixed(t.apriori, 4, 0) + QStringLiteral(", số trị đo thừa ") +
                     QString::number(t.redundancy) + QStringLiteral(")");
    if (!t.flagged.empty()) {
        QStringList names;
        // The message names at most kWarnedObservations observations and adds dots if there are
        // more, which keeps the question box readable. The number put in front is still the full
        // count.
        for (size_t i = 0; i < t.flagged.size() && i < kWarnedObservations; ++i)
            names << FlaggedObservationName(d, t.flagged[i]) + QStringLiteral(" (w = ") +
                         platform::formatFixed(t.flagged[i].standardised, 2, 0) + QStringLiteral(")");
        if (t.flagged.size() > kWarnedObservations)
            names << QStringLiteral("...");
        parts << QString::number(t.flagged.size()) +
                     QStringLiteral(" trị đo có số hiệu chỉnh chuẩn hóa vượt giới hạn ") +
                     platform::formatFixed(t.residualLimit, 2, 0) + QStringLiteral(": ") +
                     names.join(QStringLiteral(", "));
    }
    return QStringLiteral("Cảnh báo: Kết quả bình sai không đạt kiểm định: ") + parts.join(QStringLiteral("; "));
}

// Copies the settings the calculation needs into the shared data and state. Decimals are clamped
// to 0 to 3 for angles and 0 to 4 for lengths, and an invalid report date becomes today's.
void ApplySettingsToData(PlaneRun& run)
{
    const PlaneEngineSettings& s = run.settings();
    SharedAdjustmentData& d = run.data;
    d.NoGridReduction = s.projection == ProjectionChoice::None ? 1 : 0;
    // The factor must agree with the flag above: without a projection the flag is 1 and the factor
    // 1.0, so lengths keep their scale. A projection that is neither of the two zones also gets
    // 1.0, but with the flag at 0.
    d.GridScaleFactor = s.projection == ProjectionChoice::Vn2000Zone3   ? 0.9999
                        : s.projection == ProjectionChoice::Vn2000Zone6 ? 0.9996
                                                                        : 1.0;
    d.ReductionHeight = s.distanceReduction == DistanceReduction::SurfaceHeight ? s.reductionSurfaceHeight : 0.0;
    d.ProjectName = s.networkTitle.trimmed();
    d.ReportDate = (s.reportDate.isValid() ? s.reportDate : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"));
    d.AngleDecimals = std::clamp(s.angleDecimals, 0, 3);
    d.LengthDecimals = std::clamp(s.lengthDecimals, 0, 4);
    d.SurveyMeanHeight = s.surveyMeanHeight;
    run.state.StabilityLimit = s.stabilityLimit;
}

// Rebuilds the normal equations for u unknowns at the current coordinates. Each equation is passed
// to addRow through run, so it must be added before the next one is formed. The 3 and 2 match the
// number of points in the observation. The weights must have been formed beforehand.
void AccumulateNormals(PlaneRun& run, NormalSystem& system, int u)
{
    SharedAdjustmentData& d = run.data;
    system.begin(run, u);
    for (int k = 1; k <= d.AngleCount; ++k) {
        // Keeps the window responsive during long sums. A stop requested here takes effect at the
        // next StopTest, not inside these loops.
        run.host.processEvents();
        AngleEquation(run, k, nullptr);
        system.addRow(run, 3, d.AngleWeight[k]);
    }
    for (int k = 1; k <= d.DistanceCount; ++k) {
        run.host.processEvents();
        DistanceEquation(run, k);
        system.addRow(run, 2, d.DistanceWeight[k]);
    }
    for (int k = 1; k <= d.AzimuthCount; ++k) {
        run.host.processEvents();
        AzimuthEquation(run, k, nullptr);
        system.addRow(run, 2, d.AzimuthWeight[k]);
    }
}

// Runs the whole constrained adjustment. The new points come first in the point list, so point i
// owns unknowns 2i - 1 and 2i, and the fixed points behind them get no corrections. Some endings
// return normally, others go through StopBS; the cleanup at the end is reached only by a complete
// run.
void AdjustPlaneNetworkConstrained(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    const PlaneEngineSettings& cfg = run.settings();

    // 1. A stopped run, or approximate coordinates that failed.
    if (EndsOnStopOrApproxFailure(run))
        return;
    // 2. No new point: offer the free method.
    if (d.NewCount <= 0) {
        const QString err = QStringLiteral("Lỗi: Đang chọn phương pháp bình sai phụ thuộc, tuy nhiên có số điểm mới "
                                           "lập = 0, không thể bình sai được bằng phương pháp này");
        run.host.setErrorText(err);
        if (run.askYes(kConstrainedCaption,
                       err + QStringLiteral(" \"%1\"?").arg(QStringLiteral(" Có tiếp tục bình sai theo phương pháp tự do")))) {
            // The method is switched in the host before the free adjustment starts, and that call
            // then takes over the whole run; this function returns straight after it.
            run.host.setMethodFree(PlaneTask::Adjustment);
            run.host.adjustPlaneNetworkFree(run);
        } else {
            ResetPlaneAdjustment(d, s);
            run.StopBS();
        }
        return;
    }
    // The result files and the reports go beside the data file, all or none.
    if (const QString refusal = ResultFolderRefusal(cfg.fileName); !refusal.isEmpty())
        StopWithError(run, refusal);
    // 3. Counts.
    s.EngineMethod = 0;
    d.OrientationAzimuthOnly = 0;
    d.OrientationAzimuthText.clear();
    d.ObservationCount = d.AngleCount + d.DistanceCount + d.AzimuthCount;
    // Must be set before CheckAdjustmentInput, which accepts point numbers up to PointCount.
    d.PointCount = d.NewCount + d.FixedCount;
    d.PointH.resize(d.PointCount + 1, 0.0);
    d.FigureNewCount = d.NewCount;
    // Left-over entries from an earlier run would lower the rank below and so overstate the
    // redundancy.
    s.HeldUnknowns.clear();
    s.Converged = false;
    CheckAdjustmentInput(run);
    // Comes after the input check, which guarantees a measured value for each distance, and before
    // the weights and equations, which need a grid value for each.
    EnsureGridDistances(d);
    // 4. Weights; the equations use the grid distances from here on.
    FormWeights(run, true);
    // 5. One fixed point and no azimuth: no orientation.
    if (d.FixedCount == 1 && d.AzimuthCount == 0) {
        // With one fixed point and no azimuth the network can still turn about that point. The
        // user may continue all the same; only a yes to stopping ends the run.
        const QString err = QStringLiteral("Lỗi: Lưới không đủ số liệu gốc để tính toán bình sai ");
        run.host.setErrorText(err);
        if (run.askYes(kPlaneCaption, err + QStringLiteral(" \"%1\"?").arg(QStringLiteral(" Dừng tính toán")))) {
            ResetPlaneAdjustment(d, s);
            run.StopBS();
        }
    }
    // 6. Iterate.
    const int u = 2 * d.NewCount;
    // The size of a packed triangle of order u + 1: two new points give u = 4 and 5 * 6 / 2 = 15
    // elements. The cast comes before the product because it would overflow an int at u = 50000.
    s.NormalMatrixSize = (long long)(u + 1) * (u + 2) / 2;
    s.IterationNo = 0;
    double previousPvv = 0;
    std::unique_ptr<NormalSystem> system = MakeNormalSystem(cfg.solver, u);
    // A cap of zero or less still allows one pass.
    const int cap = std::max(1, cfg.iterationCap);
    for (;;) {
        s.FirstFillCount = 0;
        s.FirstFillPositions.clear();
        // Within the loop UnitWeightErrorResult holds the weighted sum of squares, not the unit
        // weight error; that replaces it after the loop. The first pass has no earlier value to
        // keep.
        if (s.IterationNo > 0)
            previousPvv = s.UnitWeightErrorResult;
        run.StopTest(kStopWarning);
        ++s.IterationNo;
        run.host.showStatus(QStringLiteral("Lập và giải hệ phương trình chuẩn, lần lặp thứ: ") +
                            QString::number(s.IterationNo));
        AccumulateNormals(run, *system, u);
        system->solve(run);
        bool converged = true;
        // One value that is not finite spoils the pass. Points before it may already have been
        // moved, which does not matter because the run is then stopped and reset.
        bool finite = std::isfinite(system->pvv());
        for (int i = 1; i <= d.NewCount; ++i) {
            const double dx = system->correction(2 * i - 1);
            const double dy = system->correction(2 * i);
            if (!std::isfinite(dx) || !std::isfinite(dy)) {
                finite = false;
                break;
            }
            // The corrections are applied even in the pass that converges, so the final
            // coordinates include them. Convergence needs both corrections of each new point to be
            // within the limit.
            d.PointX[i] += dx;
            d.PointY[i] += dy;
            if (std::fabs(dx) > kConvergenceLimit || std::fabs(dy) > kConvergenceLimit)
                converged = false;
        }
        if (!finite)
            StopWithError(run, QStringLiteral("Lỗi: Kết quả tính lặp lần thứ ") + QString::number(s.IterationNo) +
                                   QStringLiteral(" không xác định (số liệu hoặc tọa độ gần đúng sai), không bình sai được"));
        s.UnitWeightErrorResult = system->pvv();
        if (converged) {
            s.Converged = true;
            break;
        }
        // Asks only at passes 10, 20, 30 and so on, and only if the sum of squares has grown since
        // the pass before. A slow but falling sum goes on unasked until the cap.
        if (s.UnitWeightErrorResult > previousPvv && s.IterationNo % 10 == 0) {
            const QString err = QStringLiteral("Lỗi sai số: Số lần tính lặp lên tới ") + QString::number(s.IterationNo) +
                                QStringLiteral(" lần, nhưng chưa đạt");
            run.host.setErrorText(err);
            if (!run.askYes(kPlaneCaption,
                            err + QStringLiteral(" \"%1\"?").arg(QStringLiteral(" Có tiếp tục tính lặp nữa không")))) {
                // Coordinates that did not converge are no result: nothing is written.
                const QString stopped = QStringLiteral("Lỗi sai số: Bình sai không hội tụ sau ") +
                                        QString::number(s.IterationNo) +
                                        QStringLiteral(" lần lặp, đã dừng tính toán, không ghi kết quả");
                run.host.setErrorText(stopped);
                run.logError(stopped);
                ResetPlaneAdjustment(d, s);
                run.StopBS();
            }
        }
        // Tested after convergence, so the last permitted pass can still succeed. A yes to the
        // question above does not extend the cap.
        if (s.IterationNo >= cap)
            StopWithError(run, QStringLiteral("Lỗi sai số: Số lần tính lặp lên tới ") + QString::number(s.IterationNo) +
                                   QStringLiteral(" lần, nhưng chưa hội tụ (số hiệu chỉnh tọa độ còn lớn hơn 0.0001m)"));
    }
    // 8. m0. An unknown held after a singular pivot is no unknown of the
    // solution: the redundancy is counted over the rank.
    const double pvv = system->pvv();
    // With three new points u is 6. Ten observations and no held unknown leave a redundancy of 4,
    // so a sum of 8 gives sqrt(8 / 4) = 1.41; one held unknown makes the rank 5 and the redundancy
    // 5.
    const int rank = u - int(s.HeldUnknowns.size());
    // The comparison is strict because equality would divide by zero. The absolute value keeps a
    // tiny negative sum from rounding out of the square root.
    if (d.ObservationCount > rank) {
        s.UnitWeightErrorResult = std::sqrt(std::fabs(pvv) / (d.ObservationCount - rank));
    } else {
        run.host.setErrorText(QStringLiteral("Lỗi trị đo: Không có trị đo thừa "));
        run.showErrorBox(kPlaneCaption, QStringLiteral("Lỗi trị đo: Không có trị đo thừa"));
        ResetPlaneAdjustment(d, s);
        run.StopBS();
    }
    // 9. Inversion.
    run.host.showStatus(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    if (!system->isSparse())
        KeepZeroFillPositions(s);
    system->invert(run);
    // 10. One fixed point oriented by its one azimuth.
    if (d.AzimuthCount == 1 && d.FixedCount == 1) {
        // Set when there is exactly one fixed point and one azimuth, so the azimuth alone orients
        // the network. Other cases keep the 0 and empty text set at the start.
        d.OrientationAzimuthOnly = 1;
        d.OrientationAzimuthText = OrientationAzimuthTextOf(d);
    }
    // 11. Heights.
    ReadHeightsFile(run);
    AssignHeightsFromFile(run);
    // 12. Accuracy and tables.
    run.host.showStatus(QStringLiteral("Đang viết báo cáo kết quả..."));
    EvaluateAccuracy(run, *system, kStopWarning);
    // The network is tested before anything is written; a failure is asked
    // about here and said in the report.
    TestAndAskAboutNetwork(run, *system, d.ObservationCount - rank);
    // 13. Result files.
    WriteResultFilesOfLayout(run);
    // 14. The report.
    run.host.writeAdjustmentReport(run, d.FigureNewCount);
    // 15. The figure file.
    s.RunEndTime = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    run.host.writeNetworkDrawingData(run, cfg.fileName);
    // 16. Clean up.
    d.TriangleA.clear();
    d.TriangleB.clear();
    d.TriangleC.clear();
    d.AngleReduction.clear();
    d.AzimuthReduction.clear();
    run.host.showStatus(QStringLiteral("Viết xong báo cáo kết quả..."));
    run.host.clearStatus();
    s.PlaneRunMode = 0;
}

// Entry point of the calculation: sends the run to the design or to one of the two adjustment
// methods. The method is read after the approximate coordinates have been computed.
void Binhsaimatbang(PlaneRun& run)
{
    const PlaneEngineSettings& cfg = run.settings();
    run.host.showStatus(QStringLiteral("Đang tính toán bình sai mặt bằng "));
    if (cfg.task == PlaneTask::Adjustment) {
        // Coordinates that have already failed are not computed again. The constrained method
        // still gets called after a failure, since its first step writes the error log and ends
        // the run.
        if (!run.state.ApproxFailed)
            run.host.computeApproximateCoordinates(run);
        if (cfg.adjustmentMethod == PlaneMethod::Constrained)
            AdjustPlaneNetworkConstrained(run);
        else
            run.host.adjustPlaneNetworkFree(run);
    } else {
        run.host.designPlaneNetwork(run, cfg.designMethod);
    }
    run.host.showStatus(QStringLiteral("Kết thúc bình sai lưới mặt bằng "));
}

} // namespace plane_engine
