/*
 * Predicts the accuracy of a planned network. Both entry points take the same path: number the
 * points, form the weights, build and solve the normal equations, invert them, and let
 * finishDesign turn the result into errors, a report and a reset. They share everything through
 * run.data and run.state, whose lists count from 1. Solving must come before inversion, inversion
 * before the errors, and the report before the reset. A constrained design without new points can
 * hand over to the free one.
 */
#include "network/levelling/levelling_design.h"

#include "network/levelling/levelling_adjustment.h"
#include "network/levelling/levelling_equations.h"
#include "network/plane_engine/checks/levelling_file.h"

#include <cmath>

namespace levelling {

namespace {

// An index outside the list gives T(), so a missing name reads as empty and a missing length as 0.
template <class T>
T at(const std::vector<T>& list, int i)
{
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : T();
}

const QString kDesignStop = QStringLiteral("Dừng tính toán thiết kế lưới");

bool byHeights(const LevellingRun& run) { return run.settings().designBasis == DesignBasis::Heights; }

// Design by heights: the point numbers of the planned observations by their
// names (the last point of a name), and the planned differences from the
// planned heights. A name the point table does not hold is shown on its
// cell and ends the run.
void numberPlannedObservations(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    QHash<QString, int> number;
    for (int k = 1; k <= d.PointCount; ++k)
        number.insert(at(d.PointName, k).trimmed(), k);
    d.DistanceFrom.assign(d.ObservationCount + 1, 0);
    d.DistanceTo.assign(d.ObservationCount + 1, 0);
    d.HeightDifference.resize(size_t(d.ObservationCount) + 1, 0.0);
    for (int i = 1; i <= d.ObservationCount; ++i) {
        const int from = number.value(at(d.DistanceFromName, i).trimmed(), 0);
        const int to = number.value(at(d.DistanceToName, i).trimmed(), 0);
        // Point numbers start at 1, so 0 can only mean that the name was not found. When both
        // names fail, the first one is reported.
        if (from == 0 || to == 0) {
            const int row = at(run.state.ObservationGridRow, i) > 0 ? run.state.ObservationGridRow[i] : i;
            run.markCell(LevellingGrid::Differences, from == 0 ? 1 : 2, row);
            run.stop(from == 0 ? QStringLiteral("Tên chênh cao (điểm trước) dòng: %1, cột: 1 không hợp lệ").arg(row)
                               : QStringLiteral("Tên chênh cao (điểm sau) dòng: %1, cột: 2 không hợp lệ").arg(row),
                     true);
        }
        d.DistanceFrom[i] = from;
        d.DistanceTo[i] = to;
        // The sign runs from the first point to the second: heights 10.25 and 12.50 give +2.25.
        // The result is in the unit PointH has at this moment, so the heights must not be scaled
        // earlier.
        d.HeightDifference[i] = d.PointH[to] - d.PointH[from];
    }
}

double totalLength(const LevellingRun& run)
{
    double sum = 0;
    if (run.settings().byLength())
        for (int i = 1; i <= run.data.ObservationCount; ++i)
            sum += at(run.data.DistanceValue, i);
    return sum;
}

void buildAndSolve(LevellingRun& run, int n, bool datum, int B, int c)
{
    SharedAdjustmentData& d = run.data;
    run.window().showText(QStringLiteral("Lập và giải hệ phương trình chuẩn"));
    LevellingNormals normals(n);
    for (int i = 1; i <= d.ObservationCount; ++i)
        normals.add(BuildHeightDifferenceRow(d, i), run.state.Weights[i]);
    // Observations see only differences, so shifting all heights together changes none of them.
    // When every point is unknown, this constraint removes that freedom, without which the
    // equations have no single solution.
    if (datum)
        normals.addBaseDatumConstraint(B, c, 0, run.state.UnstableBases);
    SolveLevellingNormalEquations(run, normals);
}

// The errors (m0 in metres; a free design keeps millimetres, as its heights
// are), the summary, the results, the report and the reset. `toMetres`
// turns the run's heights and differences into metres, `errorToMetres` its
// errors.
void finishDesign(LevellingRun& run, double m0, int n, double toMetres, double errorToMetres)
{
    SharedAdjustmentData& d = run.data;
    // The division puts m0 in the run's error unit: 0.03 m stays 0.03 when errorToMetres is 1 and
    // becomes 30 mm when it is 0.001.
    EvaluateLevellingErrors(run, m0 / errorToMetres, n);
    SetPlainSummaryTexts(run, m0, errorToMetres, false);
    d.ReportDate = run.state.ComputationDate;
    KeepLevellingResults(run, toMetres, toMetres, errorToMetres, m0, d.ObservationCount - n, n, 1);
    run.host.writeDesignReport(run);
    ResetLevellingAdjustment(d, run.state);
    d.SegmentStationCount.clear();
}

double aprioriUnitError(const LevellingRun& run)
{
    return plane_engine::checks::GetInFValue(run.settings().criterionText, 30.0) / 1000.0;
}

} // namespace

void DesignLevellingConstrained(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const int n = d.NewCount;
    // With no unknown height there is nothing to solve. If the offer is accepted, the free design
    // does the whole job, including its own report and reset, so this function must return at
    // once.
    if (n < 1) {
        if (OfferFreeMethod(run, LevellingTask::Design, QStringLiteral("THIẾT KẾ LƯỚI ĐỘ CAO PHỤ THUỘC"),
                            QStringLiteral("Lỗi: Đang chọn phương pháp thiết kế lưới phụ thuộc, tuy nhiên có số điểm "
                                           "mới lập = 0, không thể thiết kế lưới được bằng phương pháp này"),
                            QStringLiteral(" Có tiếp tục thiết kế lưới theo phương pháp tự do"))) {
            DesignLevellingFree(run);
            return;
        }
        run.host.setErrorText(QStringLiteral("Cảnh báo: Dừng tính toán thiết kế lưới"));
        run.stop(kDesignStop);
    }
    s.LevellingRunKind = 2;
    d.FigureNewCount = n;
    if (byHeights(run)) {
        numberPlannedObservations(run);
    } else {
        d.PointCount = n + d.FixedCount;
        NamesFromPointNumbers(d);
    }
    d.LevellingTotalLength = totalLength(run);
    FormWeights(run);
    // Differences and heights are scaled alike, after the differences were derived: 2.25 m and
    // 12.50 m become 225 and 1250 cm. The 0.01 given to finishDesign undoes this, so the factors
    // must change together.
    for (int i = 1; i <= d.ObservationCount; ++i)
        d.HeightDifference[i] *= 100.0;
    d.PointH.resize(size_t(d.PointCount) + 1, 0.0);
    for (int k = 1; k <= d.PointCount; ++k)
        d.PointH[k] *= 100.0;
    buildAndSolve(run, n, false, 0, 0);
    const double m0 = aprioriUnitError(run);
    d.UnitWeightError = m0;
    run.window().showText(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    InvertLevellingNormalMatrix(run);
    finishDesign(run, m0, n, 0.01, 1.0);
}

void DesignLevellingFree(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const int B = d.FixedCount;
    s.LevellingRunKind = 3;
    // Without a base point the free network has no datum at all.
    if (B < 1)
        run.stop(QStringLiteral("Thiết kế lưới tự do cần ít nhất một điểm gốc (mốc cơ sở): hãy đánh dấu điểm gốc"),
                 true);
    if (byHeights(run)) {
        d.FigureNewCount = d.NewCount;
        numberPlannedObservations(run);
    } else {
        d.PointCount = d.NewCount + B;
        NamesFromPointNumbers(d);
    }
    PrepareFreeUnknowns(run);
    const int n = d.NewCount;
    const int c = d.FigureNewCount;
    run.pump();
    if (run.window().stopRequested()) {
        run.host.setErrorText(QStringLiteral("Cảnh báo: Dừng tính toán thiết kế lưới"));
        run.stop(kDesignStop);
    }
    d.LevellingTotalLength = totalLength(run);
    // A line between two base points weighs 4.84 times as much.
    FormWeights(run, 4.84, c);
    // A single base point is the datum by itself, so the constraint is added only from two
    // upwards.
    buildAndSolve(run, n, B > 1, B, c);
    for (int k = 1; k <= n; ++k)
        d.PointH[k] += s.Corrections[k];
    const double m0 = aprioriUnitError(run); // m
    d.UnitWeightError = m0;
    // Joining P points takes P - 1 differences: with 5 points, 4 observations leave none to spare
    // and 5 leave one. The run may still go on, as m0 comes from the criterion and not from
    // residuals.
    if (d.ObservationCount <= d.PointCount - 1) {
        run.host.setErrorText(QStringLiteral("Lỗi thiếu trị đo: Không có trị đo thừa"));
        if (run.askWithHint(kLevellingCaption, QStringLiteral("Không có trị đo thừa  "),
                            QStringLiteral(" Dừng tính toán"))) {
            // The reset comes before the throw, because nothing after the throw runs here and this
            // run's lists would otherwise stay filled.
            run.host.runStopped();
            ResetLevellingAdjustment(d, s);
            d.SegmentStationCount.clear();
            d.DistanceValue.clear();
            throw platform::Failure(QStringLiteral("Dừng bình sai"));
        }
    }
    run.window().showText(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    InvertLevellingNormalMatrix(run);
    NamesFromPointNumbers(d);
    finishDesign(run, m0, n, 0.001, 0.001);
}

} // namespace levelling
