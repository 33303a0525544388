/*
 * Adjusts a plane network with every point unknown, base points included, and judges how far the
 * base points moved. AdjustPlaneNetworkFree drives the run: MakeEveryPointUnknown recounts and
 * flags the points, a loop forms and solves the normals under a datum, then inversion, stability,
 * accuracy and result files follow. The shared data is changed in place, so the order matters:
 * FigureNewCount keeps the number of new points, and base point j is point FigureNewCount + j. In
 * a network oriented by one azimuth a second base point is held during the iterations and released
 * before the results are formed.
 */
#include "network/plane_engine/free_adjustment.h"

#include "common/angles.h"
#include "common/names.h"
#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/apriori.h"
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/equations.h"
#include "network/plane_engine/free_datum.h"
#include "network/plane_engine/global_test.h"
#include "network/plane_engine/result_files.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <numbers>

namespace plane_engine {

namespace {

const QString kFreeCaption = QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG TỰ DO");
const QString kStopWarning = QStringLiteral("Cảnh báo: Dừng tính toán bình sai");
constexpr double kStabilityRounding = 1e-9; // m

QString pointName(const SharedAdjustmentData& d, int p)
{
    return p >= 1 && p < int(d.PointName.size()) ? d.PointName[p].trimmed() : QString();
}

// Swaps the two point numbers in one pass; replacing a by b and then b by a would merge them.
// Entries count from 1.
void exchangeIndex(IntList& list, int count, int a, int b)
{
    for (int k = 1; k <= count && k < int(list.size()); ++k) {
        if (list[k] == a)
            list[k] = b;
        else if (list[k] == b)
            list[k] = a;
    }
}

} // namespace

// Returns the text of the first refusal that applies, or an empty string. It has to run before
// NewCount is raised to PointCount, because the single base point's name is looked up at NewCount
// + 1.
QString FreeDatumRefusal(const PlaneRun& run)
{
    const SharedAdjustmentData& d = run.data;
    const bool design = run.state.EngineMethod >= 2;
    const QString task = design ? QStringLiteral("thiết kế lưới") : QStringLiteral("bình sai");
    if (d.FixedCount <= 0)
        return QStringLiteral("Lỗi: Lưới không có điểm cơ sở nào (số điểm gốc = 0), không thể %1 theo phương pháp tự do")
            .arg(task);
    const bool byDirection = run.settings().location == LocationMode::ByDirection;
    if (d.FixedCount == 1 && !byDirection)
        return QStringLiteral("Lỗi: Lưới chỉ có một điểm cơ sở (%1); định vị lưới theo vị trí điểm cần ít nhất hai điểm "
                              "cơ sở để giữ hướng của lưới, không thể %2 theo phương pháp tự do. Hãy nhập thêm điểm "
                              "cơ sở hoặc định vị lưới theo hướng")
            .arg(pointName(d, d.NewCount + 1), task);
    if (d.FixedCount == 1 && byDirection && d.AzimuthCount == 1) {
        const int base = d.PointCount;
        const int from = d.AzimuthFrom.size() > 1 ? d.AzimuthFrom[1] : 0;
        const int to = d.AzimuthTo.size() > 1 ? d.AzimuthTo[1] : 0;
        if (from != base && to != base)
            return QStringLiteral("Lỗi: Lưới có một điểm cơ sở (%1) và một phương vị (%2-%3) không đi qua điểm cơ sở đó, "
                                  "không định vị được lưới theo hướng, không thể %4 theo phương pháp tự do")
                .arg(pointName(d, base), pointName(d, from), pointName(d, to), task);
    }
    return QString();
}

// Gives a network of one base point and one azimuth a second base point, the far end of the
// azimuth, with its approximate coordinates as the given ones. Base points must stand together at
// the end of the table, so that point trades places with the last new point, P - 1. Returns false,
// with nothing changed, when the case does not apply.
bool HoldAzimuthFarEnd(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    if (!(d.FixedCount == 1 && d.AzimuthCount == 1 && run.settings().location == LocationMode::ByDirection))
        return false;
    const int P = d.PointCount;
    const int target = P - 1;
    int p = 0;
    if (d.AzimuthFrom[1] == P) {
        p = d.AzimuthTo[1];
        d.AzimuthTo[1] = target;
    } else if (d.AzimuthTo[1] == P) {
        p = d.AzimuthFrom[1];
        d.AzimuthFrom[1] = target;
    } else {
        return false;
    }
    // With 6 points, base point 6 and azimuth 6-2, point 2 trades places with point 5, and the
    // angles and distances naming 2 or 5 follow. The azimuth itself was renumbered above, as the
    // exchange does not cover its lists.
    if (p != target) {
        std::swap(d.PointName[p], d.PointName[target]);
        std::swap(d.PointX[p], d.PointX[target]);
        std::swap(d.PointY[p], d.PointY[target]);
        if (int(d.PointH.size()) > std::max(p, target))
            std::swap(d.PointH[p], d.PointH[target]);
        for (IntList* list : {&d.AngleLeft, &d.AngleMiddle, &d.AngleRight})
            exchangeIndex(*list, d.AngleCount, p, target);
        for (IntList* list : {&d.DistanceFrom, &d.DistanceTo})
            exchangeIndex(*list, d.DistanceCount, p, target);
    }
    const double givenX = d.FixedX[1], givenY = d.FixedY[1];
    // FigureNewCount drops by one so that FigureNewCount + j still finds base point j: 1 is now
    // the far end, 2 the given point. Index 0 of the coordinate lists is filler.
    d.FigureNewCount -= 1;
    d.FixedCount += 1;
    d.FixedX = {0.0, d.PointX[target], givenX};
    d.FixedY = {0.0, d.PointY[target], givenY};
    if (int(d.LocationDirection.size()) < P + 1)
        d.LocationDirection.resize(P + 1, 0.0);
    // EvaluateBaseStability reads these angles back; 0 degrees at the given point makes |dY| its
    // deviation.
    d.LocationDirection[target] = std::numbers::pi / 2;
    d.LocationDirection[P] = 0;
    return true;
}

// Turns the base points into flagged unknowns; PointCount must be set already. When it returns
// true, the caller has to undo the held far end with ReleaseAzimuthFarEnd once the system is
// inverted.
bool MakeEveryPointUnknown(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    if (const QString refusal = FreeDatumRefusal(run); !refusal.isEmpty())
        StopWithError(run, refusal);
    CheckAdjustmentInput(run);
    // The number of new points is saved before NewCount is overwritten. HoldAzimuthFarEnd may then
    // lower it, so the flags are set after that call and include the far end.
    d.FigureNewCount = d.NewCount;
    d.NewCount = d.PointCount;
    const bool farEndHeld = HoldAzimuthFarEnd(run);
    s.DatumFlag.assign(d.NewCount + 1, 0);
    for (int p = d.FigureNewCount + 1; p <= d.PointCount; ++p)
        s.DatumFlag[p] = 1;
    d.PointH.resize(d.PointCount + 1, 0.0);
    return farEndHeld;
}

// Undoes the counts of HoldAzimuthFarEnd but leaves the points in their exchanged places. The
// given base point was entry 2 of the coordinate lists and becomes entry 1.
void ReleaseAzimuthFarEnd(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    const double givenX = d.FixedX.size() > 2 ? d.FixedX[2] : 0.0;
    const double givenY = d.FixedY.size() > 2 ? d.FixedY[2] : 0.0;
    d.FixedCount = 1;
    d.FixedX = {0.0, givenX};
    d.FixedY = {0.0, givenY};
    d.FigureNewCount += 1;
}

// Compares the adjusted coordinates of the base points with the given ones and fills the text
// columns of the stability table. PointX and PointY must be uncentred again by then, or the
// differences would include the shift.
void EvaluateBaseStability(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    const double Ds = run.state.StabilityLimit; // mm
    const int L = d.LengthDecimals, A = d.AngleDecimals;
    const bool english = run.settings().language == ReportLanguage::English;
    const bool byDirection = run.settings().location == LocationMode::ByDirection;
    const int n = d.FixedCount;
    for (NameList* list : {&d.StabilityDxText, &d.StabilityDyText, &d.StabilityDsText, &d.StabilityVerdictText,
                           &d.StabilityDirectionText, &d.StabilityDeviationText})
        list->assign(n + 1, QString());
    using platform::formatFixed;
    using platform::formatInt;
    for (int j = 1; j <= n; ++j) {
        const int p = d.FigureNewCount + j;
        const double dX = d.PointX[p] - d.FixedX[j];
        const double dY = d.PointY[p] - d.FixedY[j];
        const double D = std::sqrt(dX * dX + dY * dY);
        // Coordinates of a few thousand kilometres carry about 1e-10 m of
        // rounding: a displacement of exactly Ds is stable.
        const bool unstable = D > Ds / 1000.0 + kStabilityRounding;
        // With Ds = 5 mm a displacement of 0.005 m is stable and one of 0.006 m is not.
        d.StabilityVerdictText[j] = english ? (unstable ? QStringLiteral("Unstable") : QStringLiteral("Stable"))
                                            : (unstable ? QStringLiteral("Không ổn định") : QStringLiteral("Ổn định"));
        if (byDirection) {
            const double theta = p < int(d.LocationDirection.size()) ? d.LocationDirection[p] : 0.0;
            int deg = 0, min = 0;
            double sec = 0;
            ::RadToDms(theta, &deg, &min, &sec);
            // The deviation is the component across the point's direction: |dY| at 0 degrees, |dX|
            // at 90, and 0 for other directions. Just the whole degrees are tested.
            const double q = deg == 0 ? std::fabs(dY) : deg == 90 ? std::fabs(dX) : 0.0;
            d.StabilityDxText[j] = formatFixed(dX, L, 7);
            d.StabilityDyText[j] = formatFixed(dY, L, 7);
            d.StabilityDsText[j] = formatFixed(D, L, 7);
            d.StabilityDirectionText[j] = formatInt(deg, 2) + formatInt(min, 3) + formatFixed(sec, L, 4);
            d.StabilityDeviationText[j] = formatFixed(q, A, 7);
        } else {
            d.StabilityDxText[j] = formatFixed(dX, L, 9);
            d.StabilityDyText[j] = formatFixed(dY, L, 10);
            d.StabilityDsText[j] = formatFixed(D, L, 10);
        }
    }
    d.StabilityConclusion =
        QStringLiteral("\\pard\\plain\\fi0\\sb60\\wpparflg96\\plain\\fs24 ") +
        (english ? QStringLiteral("The standard to evaluate of stable control points Ds: ")
                 : QStringLiteral("Tiêu chuẩn đánh giá ổn định Ds: ")) +
        platform::formatShortest(Ds) + QStringLiteral(" (mm)");
}

// Saves the adjusted coordinates as the next numbered cycle file beside the data file and returns
// its path. The result is an empty string, and nothing is written, when the data file has no
// absolute path or its folder is missing or reported empty.
QString WriteCycleFile(const SharedAdjustmentData& d, const QString& dataFileName)
{
    const QFileInfo data(dataFileName);
    if (dataFileName.trimmed().isEmpty() || data.isRelative())
        return QString();
    const QString folder = data.absolutePath();
    if (!QFileInfo(folder).isDir() || IsFolderEmpty(folder))
        return QString();
    QStringList files;
    FindFilesRecursive(files, folder, QStringLiteral("*.OXY"));
    int n = -1;
    QStringList taken;
    for (const QString& path : files) {
        const QFileInfo f(path);
        if (f.isSymLink() || !f.isFile())
            continue;
        // Cycle numbers are gathered from subfolders too, but a name counts as taken just in this
        // folder. Upper case makes the later comparison ignore case.
        if (f.absolutePath() == QFileInfo(folder).absoluteFilePath())
            taken << f.fileName().toUpper();
        platform::DecodedText text;
        if (!platform::readTextFile(path, &text))
            continue;
        const QStringList lines = text.text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        int count = int(lines.size());
        while (count > 0 && lines[count - 1].isEmpty())
            --count;
        // Trailing blank lines do not count; a file needs its first line and at least two more to
        // have its cycle read.
        if (count <= 2)
            continue;
        // The cycle of a file: the number after "Chu_ky" on its first line
        // (whatever follows it, a date or a note), else the first whole
        // number of that line; and the number of a "CK_n" name. The
        // greatest counts, so a cycle is never numbered twice.
        static const QRegularExpression tagged(QStringLiteral("chu[_ ]?ky\\s*:?\\s*(\\d{1,9})(?!\\d)"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Digits touching another digit or a decimal point are passed over, so "2.5 7" gives 7.
        // The limit of nine digits keeps toInt within range.
        static const QRegularExpression whole(QStringLiteral("(?<![\\d.])(\\d{1,9})(?![\\d.])"));
        static const QRegularExpression named(QStringLiteral("^CK_(\\d{1,9})\\.OXY$"), QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = tagged.match(lines[0]);
        if (!m.hasMatch())
            m = whole.match(lines[0]);
        if (m.hasMatch())
            n = std::max(n, m.captured(1).toInt());
        if (const QRegularExpressionMatch byName = named.match(f.fileName()); byName.hasMatch())
            n = std::max(n, byName.captured(1).toInt());
    }
    // If one file says 6 on its first line and another is named CK_4, the new cycle is 7. With no
    // number found n stays -1 and the cycles start at 1.
    int c = n > 0 ? n + 1 : 1;
    auto nameOf = [](int cycle) { return QStringLiteral("CK_%1.OXY").arg(cycle); };
    // A cycle file of that name (in any case) is never replaced.
    while (taken.contains(nameOf(c)) || QFileInfo::exists(QDir(folder).filePath(nameOf(c))))
        ++c;
    QStringList lines;
    lines << QStringLiteral("Chu_ky: ") + QString::number(c);
    for (int p = 1; p <= d.PointCount; ++p)
        lines << pointName(d, p) + QLatin1Char('\t') + platform::formatFixed(d.PointX[p], 4) + QLatin1Char('\t') +
                     platform::formatFixed(d.PointY[p], 4);
    const QString path = QDir(folder).filePath(nameOf(c));
    SaveLines(path, lines);
    return path;
}

void AdjustPlaneNetworkFree(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    PlaneAdjustmentState& s = run.state;
    // The report and the page follow the method that runs.
    run.host.settings.adjustmentMethod = PlaneMethod::Free;
    const PlaneEngineSettings& cfg = run.settings();

    // 1. A stopped run, or approximate coordinates that failed.
    if (EndsOnStopOrApproxFailure(run))
        return;
    if (const QString refusal = ResultFolderRefusal(cfg.fileName); !refusal.isEmpty())
        StopWithError(run, refusal);
    // 2. Counts: every point unknown.
    s.EngineMethod = 1;
    d.OrientationAzimuthOnly = 0;
    d.OrientationAzimuthText.clear();
    d.NotConvergedIterations = 0;
    s.HeldUnknowns.clear();
    s.Converged = false;
    d.ObservationCount = d.AngleCount + d.DistanceCount + d.AzimuthCount;
    d.PointCount = d.NewCount + d.FixedCount;
    // 3.-4. Every point unknown, the base points flagged.
    const bool farEndHeld = MakeEveryPointUnknown(run);
    // 5. Weights; the equations use the grid distances from here on.
    EnsureGridDistances(d);
    FormWeights(run, true);
    // 6.-7. Iterate.
    const int u = 2 * d.PointCount;
    // The number of elements in one triangle of order u + 1: two points give u = 4 and 5 * 6 / 2 =
    // 15. The cast comes first so that the product is formed in 64 bits.
    s.NormalMatrixSize = (long long)(u + 1) * (u + 2) / 2;
    s.IterationNo = 0;
    FreeNormalSystem system(MakeNormalSystem(cfg.solver, u));
    const bool byPosition = cfg.location == LocationMode::ByPosition;
    const int cap = std::max(1, cfg.iterationCap);
    double previousPvv = 0;
    for (;;) {
        s.FirstFillCount = 0;
        s.FirstFillPositions.clear();
        if (s.IterationNo > 0)
            previousPvv = s.UnitWeightErrorResult;
        run.StopTest(kStopWarning);
        // The centre is found anew in each iteration because the coordinates have moved; Uncentre
        // must undo it before the loop is left or repeated.
        const DatumCentre centre = CentreOnBasePoints(d, s);
        ++s.IterationNo;
        run.host.showStatus(QStringLiteral("Lập và giải hệ phương trình chuẩn, lần lặp thứ: ") +
                            QString::number(s.IterationNo));
        AccumulateNormals(run, system, u);
        SetDatumTypes(s, d.DistanceCount);
        // The position datum needs at least two base points. A held far end brings the count to
        // two but belongs to location by direction, so it takes the other branch.
        system.setDatum(run, byPosition && d.FixedCount > 1 ? PositionDatum(d, s, d.PointCount, centre.R, centre.k)
                                                             : DirectionDatum(d, s, d.PointCount, centre.R));
        system.solve(run);
        bool converged = true;
        // A value that is no number ends the pass over the points at once. Corrections already
        // added stay in the coordinates, and the run stops below after uncentring.
        bool finite = std::isfinite(system.pvv());
        for (int i = 1; i <= d.PointCount && finite; ++i) {
            const double dx = system.correction(2 * i - 1), dy = system.correction(2 * i);
            if (!std::isfinite(dx) || !std::isfinite(dy)) {
                finite = false;
                break;
            }
            d.PointX[i] += dx;
            d.PointY[i] += dy;
            if (std::fabs(dx) > kFreeConvergenceLimit || std::fabs(dy) > kFreeConvergenceLimit)
                converged = false;
        }
        Uncentre(d, centre);
        if (!finite)
            StopWithError(run, QStringLiteral("Lỗi: Kết quả tính lặp lần thứ ") + QString::number(s.IterationNo) +
                                   QStringLiteral(" không xác định (số liệu hoặc tọa độ gần đúng sai), không bình sai được"));
        // During the loop this field holds [pvv], which the next iteration reads back as
        // previousPvv; m0 replaces it after the loop.
        s.UnitWeightErrorResult = system.pvv();
        if (converged) {
            s.Converged = true;
            break;
        }
        // Asked at iterations 50, 100 and so on, and just when [pvv] grew since the iteration
        // before. Answering No leaves the loop unconverged, and the run continues with the last
        // coordinates.
        if (s.UnitWeightErrorResult > previousPvv && s.IterationNo % 50 == 0) {
            const QString err = QStringLiteral("Lỗi sai số: Phương pháp bình sai tự do; số lần tính lặp lên tới ") +
                                QString::number(s.IterationNo) + QStringLiteral(" lần, nhưng chưa đạt");
            run.host.setErrorText(err);
            if (!run.askYes(kPlaneCaption,
                            err + QStringLiteral(" \"%1\"?")
                                      .arg(QStringLiteral(" Có tiếp tục tính lặp nữa không. Hoặc có thể chuyển sang "
                                                          "PP bình sai phụ thuộc")))) {
                break;
            }
        }
        if (s.IterationNo >= cap)
            break;
    }
    // The run goes on with the last coordinates; the report says so.
    if (!s.Converged)
        d.NotConvergedIterations = s.IterationNo;
    // 8. m0 with d datum conditions.
    const int conditions = DatumConditionCount(s);
    // With u = 20, no held unknowns and 3 conditions, 17 observations determine the network, and
    // 25 of them leave a redundancy of 25 - 20 + 3 = 8. Without redundancy m0 would divide by 0 or
    // less, so the run stops.
    const int rank = u - int(s.HeldUnknowns.size());
    if (d.ObservationCount > rank - conditions) {
        s.UnitWeightErrorResult =
            std::sqrt(std::fabs(system.pvv()) / double(d.ObservationCount - rank + conditions));
    } else {
        const QString err = QStringLiteral("Lỗi thiếu trị đo: Không có trị đo thừa");
        run.host.setErrorText(err);
        run.showErrorBox(kPlaneCaption, err + QStringLiteral("..."));
        ResetPlaneAdjustment(d, s);
        run.StopBS();
    }
    // 9. Inversion.
    run.host.showStatus(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    if (!system.isSparse())
        KeepZeroFillPositions(s);
    system.invert(run);
    // 10. The given base point alone again.
    if (farEndHeld)
        ReleaseAzimuthFarEnd(run);
    // 12. Orientation azimuth text and heights.
    if (d.AzimuthCount == 1 && d.FixedCount == 1) {
        // This case relies on the release above, which brings FixedCount back to 1 when a far end
        // was held.
        d.OrientationAzimuthOnly = 1;
        d.OrientationAzimuthText = OrientationAzimuthTextOf(d);
    }
    ReadHeightsFile(run);
    AssignHeightsFromFile(run);
    // 13.-15. Accuracy of every point, stability of the base points, sides and tables.
    run.host.showStatus(QStringLiteral("Đang viết báo cáo kết quả..."));
    // Runs after the release, so the far end, whose given coordinates were approximate, is not
    // judged as a base point.
    EvaluateBaseStability(run);
    EvaluateAccuracy(run, system, kStopWarning);
    TestAndAskAboutNetwork(run, system, d.ObservationCount - rank + conditions);
    // 16. Result files, the cycle file, the report and the figure.
    WriteResultFilesOfLayout(run);
    // The question about failed tests comes before this, so a result the user rejects there leaves
    // no cycle file to raise the next number.
    WriteCycleFile(d, cfg.fileName);
    run.host.writeAdjustmentReport(run, d.NewCount);
    s.RunEndTime = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    run.host.writeNetworkDrawingData(run, cfg.fileName);
    d.TriangleA.clear();
    d.TriangleB.clear();
    d.TriangleC.clear();
    run.host.showStatus(QStringLiteral("Viết xong báo cáo kết quả..."));
    run.host.clearStatus();
    s.PlaneRunMode = 0;
}

} // namespace plane_engine
