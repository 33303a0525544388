/*
 * Adjusts a levelling network by least squares, either with the base heights held (constrained) or
 * with the bases as unknowns too (free). Both runs follow one path through the shared `run.data`
 * and `run.state`: weights, repeated solutions, the redundancy question, inversion, the global
 * test, errors, summary texts, kept results, files, the report and at last the reset. The
 * constrained run works in centimetres and the free run in millimetres, so the shared helpers take
 * conversion factors that must match the caller's unit. The free run also decides which bases are
 * stable and repeats until the set that holds the datum settles.
 */
#include "network/levelling/levelling_adjustment.h"

#include "common/a_string_list.h"
#include "common/names.h"
#include "network/levelling/levelling_equations.h"
#include "network/levelling/levelling_texts.h"
#include "network/plane_engine/global_test.h"
#include "network/plane_engine/checks/levelling_file.h"
#include "platform/core/encoding.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/report/rtf_document.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace levelling {

namespace {

using platform::report::F;
using platform::report::rtfEscape;

// Stands for an accuracy that is undefined for want of redundancy. A product with it is NaN as
// well, so errors computed from such an m0 cannot pass for real numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kStopText = QStringLiteral("Dừng tính toán bình sai");
const QString kStopWarning = QStringLiteral("Cảnh báo: Dừng tính toán bình sai");

// Reads with a bounds check: an index outside the list gives 0 or an empty text instead of
// undefined behaviour, which matters for lists shorter than the point or observation count.
template <class T>
T at(const std::vector<T>& list, int i)
{
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : T();
}

QString tr(const LevellingRun& run, const text::ReportText& t) { return t.in(run.settings().language); }

QString pointName(const SharedAdjustmentData& d, int k) { return at(d.PointName, k).trimmed(); }

// The stop test at the start of every pass.
void passStopTest(LevellingRun& run)
{
    run.pump();
    if (!run.window().stopRequested())
        return;
    run.host.setErrorText(kStopWarning);
    run.stop(kStopText);
}

// One build and solution with n unknowns: every observation with its
// weight, then the datum constraint when asked for.
void solveOnce(LevellingRun& run, int n, bool datum, int B, int c, int u)
{
    // Starts from empty normals on each call, so nothing of an earlier pass is summed twice. The
    // caller finds the result in `run.state` as Corrections and Pvv. `B` is the number of bases,
    // `c` the number of new points numbered before them and `u` how many entries of UnstableBases
    // count.
    SharedAdjustmentData& d = run.data;
    LevellingNormals normals(n);
    for (int i = 1; i <= d.ObservationCount; ++i)
        normals.add(BuildHeightDifferenceRow(d, i), run.state.Weights[i]);
    // Height differences alone leave a common shift of all points open. When the bases are
    // unknowns too, the normal matrix would be singular without this constraint.
    if (datum)
        normals.addBaseDatumConstraint(B, c, u, run.state.UnstableBases);
    SolveLevellingNormalEquations(run, normals);
}

// The question when nothing is redundant: Yes ends the run; No goes on,
// with the accuracy undefined.
void goOnWithoutRedundancy(LevellingRun& run)
{
    run.host.setErrorText(run.state.LevellingRunKind == 0 ? QStringLiteral("Lỗi thiếu tri đo: Không có trị đo thừa")
                                                          : QStringLiteral("Lỗi thiếu trị đo: Không có trị đo thừa"));
    if (!run.askWithHint(kLevellingCaption, run.host.errorText(), QStringLiteral(" Dừng tính toán")))
        return;
    // The reset has to come before the throw, because the exception skips the one at the end of
    // the adjustment.
    run.host.runStopped();
    ResetLevellingAdjustment(run.data, run.state);
    run.data.SegmentStationCount.clear();
    throw platform::Failure(QStringLiteral("Dừng chạy"));
}

// Text of an error in the result unit.
QString errorValue(const LevellingRun& run, double metres, int width)
{
    // Expects metres whatever unit the run works in, so callers convert first: 0.0023 is written
    // from 2.3 when errors are shown in millimetres.
    const double v = run.settings().errorsInMm ? metres * 1000.0 : metres;
    return F(v, width, run.settings().errorDecimals);
}

QString unitOfErrors(const LevellingRun& run, const char* metres, const char* millimetres)
{
    return QString::fromUtf8(run.settings().errorsInMm ? millimetres : metres);
}

// The summary of the free run, with the errors passed in millimetres, where SetPlainSummaryTexts
// converts to metres. Each text ends its own RTF paragraph. When the accuracy is undefined only
// the first of the five says so and the other four stay empty.
void writeFreeSummaryTexts(LevellingRun& run, double m0mm, bool undefined, int n, int stable, int unstable)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    d.LevellingAccuracyTexts.assign(5, QString());
    d.StableBaseCountText.clear();
    d.UnstableBaseCountText.clear();
    d.BaseStabilityStandardText.clear();
    const QString end = unitOfErrors(run, " (m)\\par", " (mm)\\par");
    auto value = [&](double mm) { return F(c.errorsInMm ? mm : mm / 1000.0, 5, c.errorDecimals); };
    const QString undefinedText = tr(run, text::Undefined);
    QString unitEnd;
    if (c.byLength())
        unitEnd = c.errorsInMm ? QStringLiteral(" (mm)/Km)\\par") : QStringLiteral(" (m)/Km)\\par");
    else
        unitEnd = c.errorsInMm ? QStringLiteral(" (mm)/Tr)\\par") : QStringLiteral(" (m)/Tr)\\par");
    if (undefined) {
        d.LevellingAccuracyTexts[0] = tr(run, text::FreeUnitError) + undefinedText + QStringLiteral("\\par");
    } else {
        d.LevellingAccuracyTexts[0] = tr(run, text::FreeUnitError) + value(m0mm) + unitEnd;
        const ErrorExtremes h = PointErrorExtremes(d.PointHeightError, 1, n);
        const ErrorExtremes e = DifferenceErrorExtremes(d, d.HeightDifferenceError);
        d.LevellingAccuracyTexts[1] = tr(run, text::FreeLargestHeight) + rtfEscape(pointName(d, h.largestAt))
                                      + QStringLiteral(") = ") + value(h.largest) + end;
        // An index of 0 means that no point was picked, so 0 is written instead of the search's
        // starting value; the smallest difference is treated the same way.
        d.LevellingAccuracyTexts[2] = tr(run, text::FreeSmallestHeight) + rtfEscape(pointName(d, h.smallestAt))
                                      + QStringLiteral(") = ") + value(h.smallestAt ? h.smallest : 0) + end;
        auto names = [&](int i) {
            return rtfEscape(at(d.DistanceFromName, i).trimmed()) + QString::fromUtf16(text::kArrow)
                   + rtfEscape(at(d.DistanceToName, i).trimmed());
        };
        d.LevellingAccuracyTexts[3] =
            tr(run, text::FreeLargestDifference) + names(e.largestAt) + QStringLiteral(") = ") + value(e.largest) + end;
        d.LevellingAccuracyTexts[4] = tr(run, text::FreeSmallestDifference) + names(e.smallestAt)
                                      + QStringLiteral(") = ") + value(e.smallestAt ? e.smallest : 0) + end;
    }
    d.StableBaseCountText = tr(run, text::StableCount) + QString::number(stable) + QStringLiteral("\\par");
    d.UnstableBaseCountText = tr(run, text::UnstableCount) + QString::number(unstable) + QStringLiteral("\\par");
    // One base alone cannot be compared with another, so no standard is written for it. The limit
    // itself is held in millimetres.
    if (d.FixedCount > 1) {
        const double limit = run.state.StabilityLimit;
        d.BaseStabilityStandardText = tr(run, text::StabilityStandard)
                                      + (c.errorsInMm ? F(limit, 4, c.errorDecimals) + QStringLiteral(" (mm)")
                                                      : F(limit / 1000.0, 4, c.errorDecimals) + QStringLiteral(" (m)"))
                                      + QStringLiteral("\\par");
    }
}

// A base point's shift (mm) beyond the stability standard (mm). A shift
// equal to the standard is stable; the rounding of the solution (far below
// a micrometre) does not decide.
bool beyond(double shift, double limit) { return shift > limit + 1e-9; }

// The latest cycle file among `files`: the greatest date on a second line
// (the first such file in the listing's name order wins a tie).
struct CycleFile {
    QString path;
    QDate date;
};

// An invalid date means "not a usable cycle file" and makes the caller pass over it, whether the
// file cannot be opened, is too short or has no date on its second line.
QDate cycleFileDate(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QDate();
    // Only the first lines matter: read a small head of the file.
    const QByteArray head = f.read(8192);
    const QString text = platform::decodeText(head).text;
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The break that ends the last line starts no line of its own.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // A cycle file has a name line, a date line and at least one point, hence three lines.
    if (lines.size() < 3)
        return QDate();
    const QString second = lines[1].trimmed();
    // The strict form is tried first, then the one that lets day and month have a single digit.
    QDate date = QDate::fromString(second, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(second, QStringLiteral("d/M/yyyy"));
    return date;
}

// Raises the number at the end of the file name: CK_9 gives CK_10.hh, and a name without digits
// starts at 1. The new file goes to the folder of the latest one, which may be a subfolder of the
// document's.
QString nextCycleName(const QString& latest)
{
    const QFileInfo info(latest);
    const QString folder = info.absolutePath();
    QString stem = info.completeBaseName();
    // Walks back over the trailing digits. The test below 128 keeps out digits of other scripts,
    // which isDigit also accepts.
    qsizetype cut = stem.size();
    while (cut > 0 && stem[cut - 1].isDigit() && stem[cut - 1].unicode() < 128)
        --cut;
    const QString prefix = stem.left(cut);
    bool ok = false;
    // A digit run too long for a long long fails to convert, and counting then starts again from
    // 1.
    long long k = cut < stem.size() ? stem.mid(cut).toLongLong(&ok) : 0;
    if (!ok)
        k = 0;
    // Never over another cycle's file.
    QString target;
    do {
        ++k;
        target = folder + QLatin1Char('/') + prefix + QString::number(k) + QStringLiteral(".hh");
    } while (QFileInfo::exists(target));
    return target;
}

} // namespace

// Compares the unit-weight error with its a priori value, then looks for sections whose residual
// is too large. `unitPerMm` holds the millimetres in one working unit: 10 for the constrained run
// in centimetres, 1 for the free run. It needs the inverted normal matrix, and heights and
// differences still in the working unit.
void TestLevellingAdjustment(LevellingRun& run, int n, int redundancy, double unitPerMm)
{
    using namespace plane_engine;
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    AdjustmentTestResult t;
    // A third of the closure criterion: a criterion of 15 gives 5 mm.
    const double apriori = plane_engine::checks::GetInFValue(run.settings().criterionText, 30.0) / 3.0; // mm
    t.apriori = apriori;
    t.redundancy = redundancy;
    t.residualLimit = kStandardisedResidualLimit;
    t.m0 = redundancy > 0 ? std::sqrt(std::fabs(s.Pvv) / redundancy) * unitPerMm : kNaN;
    t.evaluated = redundancy > 0 && apriori > 0 && std::isfinite(t.m0);
    // Stored before the early return, so a run that cannot be tested still leaves its redundancy
    // and limits in the results.
    s.results.test = t;
    s.results.testLines.clear();
    if (!t.evaluated)
        return;
    // The quantile over the redundancy is the largest accepted ratio of variances, and the root
    // turns it into a ratio of errors. At 95% and redundancy 4 the quantile is about 9.49, so 10
    // mm a priori gives a limit of 10 * sqrt(9.49 / 4) = 15.4 mm.
    t.m0Limit = apriori * std::sqrt(ChiSquareQuantile(kGlobalTestProbability, redundancy) / redundancy);
    t.passed = t.m0 <= t.m0Limit;
    const double mu = apriori / unitPerMm; // in the run's unit
    for (int i = 1; i <= d.ObservationCount; ++i) {
        const double p = at(s.Weights, i);
        // Written as a negation so that NaN is skipped together with zero and negative weights; 1
        // / p below needs a positive one.
        if (!(p > 0))
            continue;
        const int a = d.DistanceFrom[i], b = d.DistanceTo[i];
        // Cofactor of the residual: that of the measurement less that of the adjusted difference.
        // Times p it is the share of the section that other observations check.
        const double qvv = 1.0 / p - HeightDifferenceCofactor(run, a, b, n);
        // A section that alone carries a point has a share near 0: with p = 2 and an adjusted
        // cofactor of 0.5, qvv is 0.5 - 0.5 = 0. Its residual says nothing, and the division by
        // sqrt(qvv) would blow up.
        if (!(p * qvv >= kLeastTestedRedundancy))
            continue;
        // Adjusted less measured, so both terms must be in the same unit. The constrained run
        // therefore calls this test before it turns its differences back into metres.
        const double v = (at(d.PointH, b) - at(d.PointH, a)) - d.HeightDifference[i];
        const double w = v / (mu * std::sqrt(qvv));
        if (std::fabs(w) > t.residualLimit || !std::isfinite(w))
            t.flagged.push_back({FlaggedObservation::Distance, i, v * unitPerMm, w});
    }
    // Largest first, whatever the sign; equal values keep the order of the observations.
    std::stable_sort(t.flagged.begin(), t.flagged.end(), [](const FlaggedObservation& x, const FlaggedObservation& y) {
        return std::fabs(x.standardised) > std::fabs(y.standardised);
    });
    const QString unit = run.settings().byLength() ? QStringLiteral(" mm/km") : QStringLiteral(" mm/trạm");
    QStringList& lines = s.results.testLines;
    lines << QStringLiteral("Kiểm định toàn cục (mức 95%): Mo = ") + platform::formatFixed(t.m0, 2, 0)
                 + (t.passed ? QStringLiteral(" ≤ ") : QStringLiteral(" > ")) + platform::formatFixed(t.m0Limit, 2, 0) + unit
                 + QStringLiteral(" (Mo tiên nghiệm = ") + platform::formatFixed(apriori, 2, 0) + unit
                 + QStringLiteral(", một phần ba chỉ tiêu sai số khép; số trị đo thừa ") + QString::number(redundancy)
                 + (t.passed ? QStringLiteral("): đạt") : QStringLiteral("): không đạt"));
    const auto section = [&](const FlaggedObservation& f) {
        return QStringLiteral("đoạn ") + pointName(d, d.DistanceFrom[f.index]) + QStringLiteral("-")
               + pointName(d, d.DistanceTo[f.index]) + QStringLiteral(" (dòng %1, v = ").arg(f.index)
               + platform::formatFixed(f.residual, 2, 0) + QStringLiteral(" mm, w = ")
               + platform::formatFixed(f.standardised, 2, 0) + QStringLiteral(")");
    };
    QStringList names;
    for (const FlaggedObservation& f : t.flagged)
        names << section(f);
    if (!names.isEmpty())
        lines << QString::number(names.size()) + QStringLiteral(" chênh cao có số hiệu chỉnh chuẩn hóa vượt giới hạn ")
                     + platform::formatFixed(t.residualLimit, 2, 0) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    // Stored a second time because the first copy was taken before the limit, the verdict and the
    // flagged sections were known.
    s.results.test = t;
    if (!t.failed())
        return;
    const QString warning = QStringLiteral("Cảnh báo: Kết quả bình sai không đạt kiểm định: ") + lines.join(QStringLiteral("; "));
    run.host.setErrorText(warning);
    // Yes gives up the run and clears its data; No keeps the failed result and lets the adjustment
    // go on to its report.
    if (run.askWithHint(kLevellingCaption, warning, QStringLiteral(" Dừng tính toán"))) {
        run.host.runStopped();
        ResetLevellingAdjustment(d, s);
        d.SegmentStationCount.clear();
        throw platform::Failure(QStringLiteral("Dừng chạy"));
    }
}

// An error is m0 times the root of the cofactor: m0 = 2 and a cofactor of 2.25 give 3. The unit is
// that of `m0`, metres in the constrained run and millimetres in the free one. Points above `n`
// were not solved for and keep 0; the absolute value guards the root against a cofactor that
// rounding made slightly negative.
void EvaluateLevellingErrors(LevellingRun& run, double m0, int n)
{
    SharedAdjustmentData& d = run.data;
    d.PointHeightError.assign(d.PointCount + 1, 0.0);
    for (int k = 1; k <= n; ++k)
        d.PointHeightError[k] = m0 * std::sqrt(std::fabs(LevellingCofactor(run, k, k)));
    d.HeightDifferenceError.assign(d.ObservationCount + 1, 0.0);
    for (int i = 1; i <= d.ObservationCount; ++i)
        d.HeightDifferenceError[i] =
            m0 * std::sqrt(std::fabs(HeightDifferenceCofactor(run, d.DistanceFrom[i], d.DistanceTo[i], n)));
}

// The three factors are separate because the units differ at this moment. The constrained run
// passes 0.01, 1 and 1: its heights are still in centimetres while its differences and errors are
// already in metres. The free run passes 0.001 for all three.
void KeepLevellingResults(LevellingRun& run, double heightToMetres, double differenceToMetres, double errorToMetres,
                          double m0Metres, int redundancy, int n, int passes)
{
    const SharedAdjustmentData& d = run.data;
    LevellingResults& r = run.state.results;
    r.adjusted = true;
    r.unitWeightError = m0Metres;
    r.redundancy = redundancy;
    r.pvv = run.state.Pvv;
    r.passes = passes;
    r.points.clear();
    for (int k = 1; k <= d.PointCount; ++k) {
        LevellingPointResult p;
        p.name = pointName(d, k);
        p.height = at(d.PointH, k) * heightToMetres;
        // Bases are told by number, since they follow the new points. NewCount would not do,
        // because the free run raises it to include them.
        p.fixed = k > d.FigureNewCount;
        if (k <= n)
            p.error = at(d.PointHeightError, k) * errorToMetres;
        r.points.push_back(p);
    }
    r.observations.clear();
    for (int i = 1; i <= d.ObservationCount; ++i) {
        LevellingObservationResult o;
        o.from = pointName(d, d.DistanceFrom[i]);
        o.to = pointName(d, d.DistanceTo[i]);
        o.measured = d.HeightDifference[i] * differenceToMetres;
        // Taken from the adjusted heights rather than as measured plus residual, so the adjusted
        // differences of a loop sum to zero apart from rounding.
        o.adjusted = (at(d.PointH, d.DistanceTo[i]) - at(d.PointH, d.DistanceFrom[i])) * heightToMetres;
        o.error = at(d.HeightDifferenceError, i) * errorToMetres;
        r.observations.push_back(o);
    }
}

// Not repeatable: a second call would scale the same values again. The free adjustment does no
// scaling of its own and expects this to have been done.
void ToMillimetres(SharedAdjustmentData& d)
{
    for (double& h : d.PointH)
        h *= 1000.0;
    for (double& h : d.FixedH)
        h *= 1000.0;
    for (double& dh : d.HeightDifference)
        dh *= 1000.0;
}

// Sets the numbering of the free run: new points first, then the bases. With 5 new points and 3
// bases, FigureNewCount stays 5, NewCount becomes 8 and the bases are points 6 to 8. A single base
// stays out of the unknowns and fixes the height level. A second call on the same data would count
// the bases twice when there is more than one.
void PrepareFreeUnknowns(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const int B = d.FixedCount;
    d.PointCount = d.NewCount + B;
    d.FigureNewCount = d.NewCount;
    if (B > 1)
        d.NewCount = d.PointCount;
    d.PointH.resize(size_t(d.PointCount) + 1, 0.0);
    s.BaseGivenHeights.assign(B + 1, 0.0);
    // The given heights are set aside here because the passes overwrite PointH, and shifts are
    // measured against them.
    for (int j = 1; j <= B; ++j)
        s.BaseGivenHeights[j] = d.PointH[d.FigureNewCount + j];
    s.UnstableBases.assign(B + 1, 0);
}

// Yes switches the chosen method of the task to free and scales the data, so the caller can go
// straight into the free adjustment. No leaves method and data alone; only the error text has been
// set.
bool OfferFreeMethod(LevellingRun& run, LevellingTask task, const QString& caption, const QString& text,
                     const QString& hint)
{
    run.host.setErrorText(text);
    if (!run.askWithHint(caption, text, hint))
        return false;
    run.host.setMethodFree(task);
    (task == LevellingTask::Design ? run.host.settings.designMethod : run.host.settings.adjustmentMethod) =
        LevellingMethod::Free;
    ToMillimetres(run.data);
    return true;
}

// Needs the errors and the point names of the observations in place, so it comes after
// EvaluateLevellingErrors and NamesFromPointNumbers. `errorToMetres` brings the stored errors to
// metres before errorValue picks the unit shown. Unlike the free summary, an undefined accuracy
// fills all five texts.
void SetPlainSummaryTexts(LevellingRun& run, double m0Metres, double errorToMetres, bool undefined)
{
    SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    d.LevellingAccuracyTexts.assign(5, QString());
    if (undefined) {
        for (QString& t : d.LevellingAccuracyTexts)
            t = QStringLiteral(" ") + tr(run, text::Undefined);
        return;
    }
    const QString unit = unitOfErrors(run, "(m)", "(mm)");
    QString m0Unit;
    if (c.byLength())
        m0Unit = unitOfErrors(run, "(m/Km)", "(mm/Km)");
    else
        m0Unit = unitOfErrors(run, "(m/Tr)", "(mm/Tr)");
    d.LevellingAccuracyTexts[0] = QStringLiteral(" Mo = ") + errorValue(run, m0Metres, 4) + m0Unit;
    const int n = run.state.Unknowns;
    const ErrorExtremes h = PointErrorExtremes(d.PointHeightError, 1, n);
    d.LevellingAccuracyTexts[1] = QStringLiteral(" (") + rtfEscape(pointName(d, h.largestAt)) + QStringLiteral(") = ")
                                  + errorValue(run, h.largest * errorToMetres, 4) + unit;
    d.LevellingAccuracyTexts[2] = QStringLiteral(" (") + rtfEscape(pointName(d, h.smallestAt)) + QStringLiteral(") = ")
                                  + errorValue(run, (h.smallestAt ? h.smallest : 0) * errorToMetres, 4) + unit;
    const ErrorExtremes e = DifferenceErrorExtremes(d, d.HeightDifferenceError);
    auto names = [&](int i) {
        return QStringLiteral(" (") + rtfEscape(at(d.DistanceFromName, i).trimmed()) + QString::fromUtf16(text::kArrow)
               + rtfEscape(at(d.DistanceToName, i).trimmed()) + QStringLiteral(") = ");
    };
    d.LevellingAccuracyTexts[3] = names(e.largestAt) + errorValue(run, e.largest * errorToMetres, 4) + unit;
    d.LevellingAccuracyTexts[4] =
        names(e.smallestAt) + errorValue(run, (e.smallestAt ? e.smallest : 0) * errorToMetres, 4) + unit;
}

// Solves only the new points and holds the bases at their given heights. Input comes in metres, is
// worked on in centimetres, and only the differences are turned back before the results are kept.
void AdjustLevellingConstrained(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const int n = d.NewCount;
    const int m = d.ObservationCount;
    if (n < 1) {
        if (OfferFreeMethod(run, LevellingTask::Adjustment, QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO PHỤ THUỘC"),
                            QStringLiteral("Lỗi: Đang chọn phương pháp bình sai phụ thuộc, tuy nhiên có số điểm mới "
                                           "lập = 0, không thể bình sai được bằng phương pháp này"),
                            QStringLiteral(" Có tiếp tục bình sai theo phương pháp tự do"))) {
            // Nothing has been scaled yet at this point, so the step from metres to millimetres in
            // OfferFreeMethod is the only one.
            AdjustLevellingFree(run);
            return;
        }
        run.host.setErrorText(kStopWarning);
        // The code below divides and loops on the assumption of at least one new point, so this
        // stop must not return.
        run.stop(kStopText);
    }
    s.LevellingRunKind = 0;
    s.results.test = {};
    s.results.testLines.clear();
    d.LevellingTotalLength = 0;
    d.PointCount = n + d.FixedCount;
    d.FigureNewCount = n;
    FormWeights(run);
    for (int i = 1; i <= m; ++i) {
        if (run.settings().byLength())
            d.LevellingTotalLength += d.DistanceValue[i];
        // Metres to centimetres: 1.2345 becomes 123.45. The heights get the same factor just
        // below, and the two must stay together, since residuals mix them.
        d.HeightDifference[i] *= 100.0;
    }
    d.PointH.resize(size_t(d.PointCount) + 1, 0.0);
    for (int k = 1; k <= d.PointCount; ++k)
        d.PointH[k] *= 100.0;

    s.PassCount = 0;
    for (;;) {
        passStopTest(run);
        ++s.PassCount;
        run.window().showText(QStringLiteral("Lập và giải hệ phương trình chuẩn, lần lặp thứ: ")
                              + QString::number(s.PassCount));
        solveOnce(run, n, false, 0, 0, 0);
        bool converged = true;
        for (int k = 1; k <= n; ++k) {
            d.PointH[k] += s.Corrections[k];
            // The bound is in centimetres, so passes end once no height moves by more than 0.0001
            // mm.
            if (std::fabs(s.Corrections[k]) > 1e-5)
                converged = false;
        }
        if (converged)
            break;
        // From the tenth pass on the question comes back after each pass that has not converged.
        // No does not end the run: it goes on with the heights reached so far.
        if (s.PassCount >= 10) {
            run.host.setErrorText(
                QStringLiteral("Lỗi sai số: Số lần tính lặp lên tới %1 lần, nhưng chưa đạt").arg(s.PassCount));
            if (!run.askWithHint(kLevellingCaption, run.host.errorText(),
                                 QStringLiteral(" Có tiếp tục tính lặp nữa không")))
                break;
        }
    }
    const double pvv = s.Pvv;
    // Each section gives one equation and each new point one unknown, so m - n equations are left
    // over for checking.
    const bool redundant = n < m;
    if (!redundant)
        goOnWithoutRedundancy(run);
    // The division by 100 brings the error from centimetres to metres: Pvv 0.5 with m - n = 2
    // gives 0.5 cm, so 0.005.
    const double m0 = redundant ? std::sqrt(std::fabs(pvv) / (m - n)) / 100.0 : kNaN;
    d.UnitWeightError = m0;
    run.window().showText(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    if (redundant) {
        InvertLevellingNormalMatrix(run);
        TestLevellingAdjustment(run, n, m - n, 10.0);
    }
    NamesFromPointNumbers(d);
    EvaluateLevellingErrors(run, m0, n);
    // Back to metres only now, after the test, which compares the differences with heights in
    // centimetres. PointH stays in centimetres, hence the 0.01 passed on below.
    for (int i = 1; i <= m; ++i)
        d.HeightDifference[i] /= 100.0;
    SetPlainSummaryTexts(run, m0, 1.0, !redundant);
    KeepLevellingResults(run, 0.01, 1.0, 1.0, m0, m - n, n, s.PassCount);
    s.results.heightsFile = WriteLevellingHeightsFile(run, 0.01);
    run.host.writeAdjustmentReport(run, n);
    // Comes last because the results, the heights file and the report are all taken from this
    // data.
    ResetLevellingAdjustment(d, s);
    d.SegmentStationCount.clear();
}

// Expects heights and differences in millimetres. Each pass solves with the datum on the bases
// still thought stable, then judges the bases by their shifts; a change in that set calls for
// another pass.
void AdjustLevellingFree(LevellingRun& run)
{
    SharedAdjustmentData& d = run.data;
    LevellingState& s = run.state;
    const int B = d.FixedCount;
    const int m = d.ObservationCount;
    s.LevellingRunKind = 1;
    s.results.test = {};
    s.results.testLines.clear();
    if (B < 1)
        run.stop(QStringLiteral("Bình sai tự do cần ít nhất một điểm gốc (mốc cơ sở)"), true);
    PrepareFreeUnknowns(run);
    const int n = d.NewCount;
    const int c = d.FigureNewCount;
    // `S` and `U` count the stable and unstable bases and `worst` is a point number. Only entries
    // 1 to U of UnstableBases count, and they hold point numbers from c + 1 on, not base numbers
    // from 1.
    int S = B, U = 0, worst = 0;
    bool worstKept = false;
    const double limit = s.StabilityLimit;
    FormWeights(run);
    d.LevellingTotalLength = 0;
    if (run.settings().byLength())
        for (int i = 1; i <= m; ++i)
            d.LevellingTotalLength += d.DistanceValue[i];

    auto isUnstable = [&](int k) {
        for (int q = 1; q <= U; ++q)
            if (s.UnstableBases[q] == k)
                return true;
        return false;
    };
    s.PassCount = 0;
    bool converged = false;
    // The bound of 100 passes ends the loop even if the set of stable bases never settles.
    while (!converged && s.PassCount < 100) {
        passStopTest(run);
        ++s.PassCount;
        run.window().showText(QStringLiteral("Lập và giải hệ phương trình chuẩn, lần lặp thứ: ")
                              + QString::number(s.PassCount));
        // The bases restart from their given heights in each pass, so a base's correction is its
        // whole shift and can be compared with the limit. The new points keep what they have
        // gained.
        for (int j = 1; j <= B; ++j)
            d.PointH[c + j] = s.BaseGivenHeights[j];
        if (U == B && B > 1) {
            // Every base point moved: only the one that moved most stays out.
            // That one is kept from then on, so the datum settles.
            S = B - 1;
            U = 1;
            std::fill(s.UnstableBases.begin(), s.UnstableBases.end(), 0);
            s.UnstableBases[1] = worst;
            worstKept = true;
        }
        // A copy, because the list may grow below while the comparison needs the datum this pass
        // was solved with.
        const std::vector<int> datumBefore(s.UnstableBases.begin() + 1, s.UnstableBases.begin() + 1 + U);
        solveOnce(run, n, B > 1, B, c, U);
        for (int k = 1; k <= n; ++k)
            d.PointH[k] += s.Corrections[k];
        // With one base there is no choice of datum, and the equations are linear in the heights,
        // so one solution is enough.
        if (B < 2)
            break;
        double largest = -1;
        for (int k = c + 1; k <= c + B; ++k) {
            const double shift = std::fabs(s.Corrections[k]);
            if (!isUnstable(k) && beyond(shift, limit)) {
                // A base put on this list stays there in later passes; only the case where all
                // bases moved clears it.
                s.UnstableBases[++U] = k;
                --S;
                if (shift > largest && !worstKept) {
                    largest = shift;
                    worst = k;
                }
            }
        }
        converged = true;
        for (int k = 1; k <= c; ++k)
            if (std::fabs(s.Corrections[k]) > 1e-5)
                converged = false;
        // A base point judged unstable in this pass still held the datum of
        // this pass's solution: one more pass, unless the next datum is this
        // one again (every base point moved and the worst stays out).
        std::vector<int> datumNext(s.UnstableBases.begin() + 1, s.UnstableBases.begin() + 1 + U);
        if (U == B && B > 1)
            datumNext = {worst};
        // Sorted because only the membership matters: {7, 6} and {6, 7} are the same datum.
        std::sort(datumNext.begin(), datumNext.end());
        std::vector<int> sortedBefore = datumBefore;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        if (datumNext != sortedBefore)
            converged = false;
    }
    // The loop can end with every base on the list, before its own reset runs again. The counts
    // then follow the datum actually used, one base out: with 4 bases, 3 stable and 1 unstable.
    if (U == B && B > 1) {
        S = B - 1;
        U = 1;
    }
    const double pvv = s.Pvv;
    // Among P points only P - 1 height differences are independent, whether the level comes from
    // one base or from the datum constraint. With 8 points and 10 sections the redundancy is 10 -
    // 7 = 3.
    const int redundancy = m - (d.PointCount - 1);
    const bool redundant = redundancy > 0;
    if (!redundant)
        goOnWithoutRedundancy(run);
    const double m0 = redundant ? std::sqrt(std::fabs(pvv) / redundancy) : kNaN; // mm
    d.UnitWeightError = m0;
    run.window().showText(QStringLiteral("Bắt đầu đánh giá độ chính xác "));
    if (redundant) {
        InvertLevellingNormalMatrix(run);
        TestLevellingAdjustment(run, n, redundancy, 1.0);
    }
    NamesFromPointNumbers(d);

    // The base points' shifts from their given heights.
    const LevellingSettings& cs = run.settings();
    d.BaseDeviationText.assign(B + 1, QString());
    d.BaseDeviationErrorText.assign(B + 1, QString());
    d.BaseVerdictText.assign(B + 1, QString());
    s.results.bases.clear();
    if (B > 1) {
        for (int j = 1; j <= B; ++j) {
            const int k = c + j;
            // Positive when the point now lies above its given height, which is what separates
            // rising from sinking below.
            const double shift = d.PointH[k] - s.BaseGivenHeights[j];
            const double error = m0 * std::sqrt(std::fabs(LevellingCofactor(run, k, k)));
            const double toUnit = cs.errorsInMm ? 1.0 : 0.001;
            d.BaseDeviationText[j] = F(shift * toUnit, 5, cs.errorDecimals);
            // Without redundancy the error is NaN, and the cell is left empty rather than showing
            // it as a number.
            d.BaseDeviationErrorText[j] = std::isnan(error) ? QString() : F(error * toUnit, 5, cs.errorDecimals);
            // Judged from the final shift with the same test as in the passes, so a shift equal to
            // the limit is stable here too.
            const bool stable = !beyond(std::fabs(shift), limit);
            d.BaseVerdictText[j] = tr(run, stable ? text::Stable : (shift > 0 ? text::Rising : text::Sinking));
            s.results.bases.push_back({pointName(d, k), shift / 1000.0, error / 1000.0, stable});
        }
    }
    EvaluateLevellingErrors(run, m0, n);
    writeFreeSummaryTexts(run, m0, !redundant, n, S, U);
    KeepLevellingResults(run, 0.001, 0.001, 0.001, m0 / 1000.0, redundancy, n, s.PassCount);
    s.results.heightsFile = WriteLevellingHeightsFile(run, 0.001);
    s.results.cycleFile = WriteCycleHeightFile(run, cs.fileName);
    // The report gets `c`, the new points alone, because `n` includes the bases when there are
    // several; the constrained run also passes its number of new points.
    run.host.writeAdjustmentReport(run, c);
    ResetLevellingAdjustment(d, s);
    d.SegmentStationCount.clear();
    d.DistanceValue.clear();
}

// Writes bases first, then new points, in metres; `toMetres` must fit the unit PointH has at the
// call. An empty result means that no file was written.
QString WriteLevellingHeightsFile(LevellingRun& run, double toMetres)
{
    const SharedAdjustmentData& d = run.data;
    const LevellingSettings& c = run.settings();
    const QString document = c.fileName;
    // A document never saved has no folder: its files would land wherever
    // the program happens to run.
    if (document.isEmpty() || QFileInfo(document).isRelative())
        return QString();
    // The file is in metres even when the page shows millimetres, so at least 3 decimals are kept:
    // with 0 decimals chosen, 12345 mm is still written as 12.345.
    const int decimals = c.heightsInMm ? std::max(c.heightDecimals, 3) : c.heightDecimals;
    aStringList lines;
    auto line = [&](int k) {
        lines << pointName(d, k) + QStringLiteral("      \t") + F(at(d.PointH, k) * toMetres, 3, decimals);
    };
    for (int j = 1; j <= d.FixedCount; ++j)
        line(d.FigureNewCount + j);
    for (int k = 1; k <= d.FigureNewCount; ++k)
        line(k);
    const QString path = StripPathExt(document) + QStringLiteral(".h");
    lines.SaveToFile(path);
    return path;
}

// Keeps one file per measuring cycle. A run close in time to the latest cycle overwrites that
// cycle's file and a later run starts a new one. Heights must be in millimetres. A failure is
// shown to the user and gives an empty path instead of an exception, so the adjustment still
// reaches its report.
QString WriteCycleHeightFile(LevellingRun& run, const QString& documentName)
{
    const SharedAdjustmentData& d = run.data;
    const LevellingState& s = run.state;
    if (documentName.isEmpty() || QFileInfo(documentName).isRelative()) {
        run.window().showMessage(
            QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO TỰ DO"),
            QStringLiteral("Số liệu chưa được ghi vào thư mục nào: không tạo tệp chu kỳ (CK_n.hh). "
                           "Hãy ghi số liệu rồi chạy bình sai lại."),
            platform::DialogIcon::Warning);
        return QString();
    }
    const QString folder = QFileInfo(documentName).absolutePath();
    if (IsFolderEmpty(folder))
        return QString();
    QStringList files;
    FindFilesRecursive(files, folder, QStringLiteral("*.hh"));
    QString target;
    if (files.isEmpty()) {
        target = folder + QStringLiteral("/CK_1.hh");
    } else {
        CycleFile latest;
        for (const QString& f : files) {
            const QDate date = cycleFileDate(f);
            if (date.isValid() && (!latest.date.isValid() || date > latest.date))
                latest = {f, date};
        }
        // Files exist but none has a readable date, so it cannot be told which cycle this run
        // belongs to; nothing is written.
        if (!latest.date.isValid()) {
            run.window().showMessage(QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO TỰ DO"),
                                     QStringLiteral("Các tệp *.hh trong thư mục: ") + folder
                                         + QStringLiteral(" không có ngày ở dòng 2: không ghi tệp chu kỳ."),
                                     platform::DialogIcon::Warning);
            return QString();
        }
        // With CycleFileDays at 10, a latest file 4 days old is overwritten and one 11 days old
        // leads to a new name. A file dated after today gives a negative count and is overwritten
        // as well.
        if (latest.date.daysTo(run.today()) <= s.CycleFileDays)
            target = latest.path;
        else
            target = nextCycleName(latest.path);
    }
    // cycleFileDate looks for the date on the second line, so this order of project name, date and
    // points must stay for later runs to find the file.
    QString text = d.ProjectName + QStringLiteral("\r\n") + s.ComputationDate + QStringLiteral("\r\n");
    auto line = [&](int k) {
        text += pointName(d, k) + QLatin1Char('\t') + F(at(d.PointH, k) / 1000.0, 13, 6) + QStringLiteral("\r\n");
    };
    for (int j = 1; j <= d.FixedCount; ++j)
        line(d.FigureNewCount + j);
    for (int k = 1; k <= d.FigureNewCount; ++k)
        line(k);
    QString error;
    if (!platform::writeTextFile(target, text, platform::TextEncoding::Utf8Bom, &error)) {
        run.window().showError(QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO TỰ DO"),
                               QStringLiteral("Không thể ghi vào tệp: [") + target + QStringLiteral("], ") + error);
        return QString();
    }
    return target;
}

} // namespace levelling
