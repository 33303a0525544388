/*
 * Prepares the observations for the closure checks, runs these and saves the approximate
 * coordinates. CheckClosuresAndApproximateCoords drives the sequence: it files the given
 * coordinates by point number, calls RunClosureChecks, lets the host compute the coordinates,
 * writes them out and files the fixed ones by fixed-point number again. State passes between the
 * steps in SharedAdjustmentData, whose lists start at index 1, with new points first and fixed
 * points after them. The order matters, since angles and distances are converted in place and
 * later steps read the converted values.
 */
#include "network/plane_engine/closure/closure_check.h"

#include "network/plane_engine/closure/closure_texts.h"
#include "network/plane_engine/closure/fixed_angle_checks.h"
#include "network/plane_engine/closure/station_angles.h"
#include "network/plane_engine/result_files.h"

#include "common/angles.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFile>
#include <QFileInfo>

#include <unordered_map>

namespace plane_engine::closure {

namespace {

// Values already in the list stay as they are; fill reaches only added elements. The size is at
// least 1, so element 0 exists.
void resizeKeeping(RealList& list, int size, double fill = 0.0) { list.resize(std::max(size, 1), fill); }

} // namespace

// Replaces packed degree-minute-second values by radians in the same lists and keeps the parts
// beside them. It must run once per set of observations: a second pass would read radians as
// packed angles.
void ConvertObservationAngles(SharedAdjustmentData& d)
{
    d.AngleValue.resize(d.AngleCount + 1, 0.0);
    d.AngleDeg.assign(d.AngleCount + 1, 0);
    d.AngleMin.assign(d.AngleCount + 1, 0);
    d.AngleSec.assign(d.AngleCount + 1, 0.0);
    for (int k = 1; k <= d.AngleCount; ++k)
        d.AngleValue[k] = PackedDmsToRadFromNorth(d.AngleValue[k], &d.AngleDeg[k], &d.AngleMin[k], &d.AngleSec[k]);
    d.AzimuthValue.resize(d.AzimuthCount + 1, 0.0);
    d.AzimuthDeg.assign(d.AzimuthCount + 1, 0);
    d.AzimuthMin.assign(d.AzimuthCount + 1, 0);
    d.AzimuthSec.assign(d.AzimuthCount + 1, 0.0);
    for (int k = 1; k <= d.AzimuthCount; ++k)
        d.AzimuthValue[k] =
            PackedDmsToRadFromNorth(d.AzimuthValue[k], &d.AzimuthDeg[k], &d.AzimuthMin[k], &d.AzimuthSec[k]);
}

// Corrects each distance by -(Hs - H0) * D / R and stores the correction beside it. With D = 1000,
// Hs = 637.1, H0 = 0 and R = 6371000 the correction is -0.1 and the distance becomes 999.9.
// DistanceValue is overwritten, so a second call would correct the corrected lengths.
void ReduceDistancesForHeight(plane_engine::PlaneRun& run, int pointCount, int distanceCount, double H0)
{
    SharedAdjustmentData& d = run.data;
    const PlaneEngineSettings& cfg = run.settings();
    const double R = d.EarthRadius;
    d.DistanceHeightCorrection.resize(std::max<size_t>(d.DistanceHeightCorrection.size(), distanceCount + 1), 0.0);
    const auto correct = [&](int k, double Hs) {
        const double D = d.DistanceValue[k];
        const double c = -(Hs - H0) * D / R;
        d.DistanceHeightCorrection[k] = c;
        d.DistanceValue[k] = D + c;
    };
    // One height serves all distances here, and the height table is not looked at.
    if (cfg.heightSource == HeightSource::SurveyMean) {
        d.SurveyMeanHeight = cfg.surveyMeanHeight;
        for (int k = 1; k <= distanceCount; ++k)
            correct(k, d.SurveyMeanHeight);
        return;
    }
    const auto& rows = cfg.heightRows;
    const bool anyCell = std::any_of(rows.begin(), rows.end(), [](const auto& row) {
        return !row.first.trimmed().isEmpty() || !row.second.trimmed().isEmpty();
    });
    // An entirely blank table leaves the distances as observed.
    if (!anyCell)
        return;
    d.SurveyMeanHeight = 0;
    // Names compare trimmed and upper-cased, as the point table holds them;
    // the first row of a name with a height other than 0 gives its height.
    std::unordered_map<QString, double> heightOf;
    int pairs = 0;
    for (int r = 1; r <= int(rows.size()); ++r) {
        const QString name = rows[r - 1].first.trimmed();
        const QString text = rows[r - 1].second.trimmed();
        // A row with only a name or only a height is passed over and not treated as an error.
        if (name.isEmpty() || text.isEmpty())
            continue;
        bool ok = false;
        const double h = platform::parseDouble(text, &ok);
        // The mark uses grid numbering: r counts rows from 1, and column 2 holds the height.
        if (!ok || !std::isfinite(h)) {
            run.host.markGridCell(PlaneGrid::Heights, r, 2);
            run.StopBS();
        }
        ++pairs;
        // A height of 0 stands for no height and is not stored, so a later row of the same name
        // can still supply one. emplace leaves an existing entry alone, which makes the first such
        // row win.
        if (h != 0)
            heightOf.emplace(name.toUpper(), h);
    }
    d.PointH.assign(std::max(pointCount, pairs) + 1, 0.0);
    for (int p = 1; p <= pointCount && p < int(d.PointName.size()); ++p) {
        const auto it = heightOf.find(d.PointName[p].trimmed().toUpper());
        if (it != heightOf.end())
            d.PointH[p] = it->second;
    }
    const bool mean = cfg.sideHeight == SideHeight::Mean;
    // Hs is kept from one distance to the next: a side without a height at either end uses the
    // height of the side before it, or 0 while none has been found.
    double Hs = 0;
    for (int k = 1; k <= distanceCount; ++k) {
        const int p = d.DistanceFrom[k], q = d.DistanceTo[k];
        const double Hp = p >= 0 && p < int(d.PointH.size()) ? d.PointH[p] : 0.0;
        const double Hq = q >= 0 && q < int(d.PointH.size()) ? d.PointH[q] : 0.0;
        // With 100 and 120 at the ends, the mean setting gives 110 and the other setting 100, the
        // height of the from point. If one end has no height, the other end's is used in both
        // cases.
        if (mean && Hp != 0 && Hq != 0)
            Hs = (Hp + Hq) / 2;
        else if (Hp != 0)
            Hs = Hp;
        else if (Hq != 0)
            Hs = Hq;
        correct(k, Hs);
    }
    d.PointH.clear();
}

QString ApproxCoordinateLine(const QString& name, double x, double y)
{
    QString line = name;
    const auto append = [&line](const QString& field, int width) {
        // A field as wide as its column gets no padding and would run into the text before it, so
        // a blank is put in. A y of 12345678.1234 has 13 characters and needs it; 500000.0000 has
        // 11 and is padded by two blanks.
        if (field.size() >= width && !line.isEmpty() && !line.endsWith(u' '))
            line += u' ';
        line += field.rightJustified(width, u' ');
    };
    append(platform::formatFixed(x, 4), 14);
    append(platform::formatFixed(y, 4), 13);
    return line;
}

// Writes one line per point, new points first, to the ".xy" file named after the plane data.
// Failures are shown in a box and the run goes on.
void WriteApproxCoordinatesFile(plane_engine::PlaneRun& run)
{
    const SharedAdjustmentData& d = run.data;
    const PlaneEngineSettings& cfg = run.settings();
    if (cfg.fileName.trimmed().isEmpty())
        return;
    const QString path = plane_engine::StripFileExt(cfg.fileName) + QStringLiteral(".xy");
    // A file the user prepared and the run read is kept before it is replaced.
    if (cfg.useApproxFile && QFileInfo::exists(path)) {
        const QString backup = path + QStringLiteral(".bak");
        QByteArray bytes;
        QString error;
        // The bytes are copied unchanged, without decoding. If the copy cannot be made, the
        // function returns before the write, so the user's file stays as it was.
        if (!platform::readFile(path, &bytes, &error) || !platform::writeFileAtomically(backup, bytes, &error)) {
            run.showErrorBox(kPlaneCaption, text::ApproxFileBackupFailure(backup, error));
            return;
        }
    }
    QString content;
    for (int i = 1; i <= d.PointCount; ++i) {
        const QString name = i < int(d.PointName.size()) ? d.PointName[i] : QString();
        const double x = i < int(d.PointX.size()) ? d.PointX[i] : kNotComputed;
        const double y = i < int(d.PointY.size()) ? d.PointY[i] : kNotComputed;
        content += ApproxCoordinateLine(name, x, y) + QStringLiteral("\r\n");
    }
    QString error;
    if (!platform::writeTextFile(path, content, platform::TextEncoding::Legacy, &error))
        run.showErrorBox(kPlaneCaption, text::ApproxFileWriteFailure(path, error));
}

// Expects PointCount to be set and FixedX and FixedY to be filed by point number, as
// CheckClosuresAndApproximateCoords leaves them. Everything the routes read is prepared first, and
// the routes run last.
void RunClosureChecks(plane_engine::PlaneRun& run, ClosureState& st)
{
    SharedAdjustmentData& d = run.data;
    PlaneEngineHost& host = run.host;
    // 1. One fixed point and one azimuth, or no distances: no reduction to
    // the grid.
    if (d.FixedCount == 1 && d.AzimuthCount == 1)
        d.NoGridReduction = 1;
    if (d.DistanceCount == 0)
        d.NoGridReduction = 1;
    resizeKeeping(d.PointX, d.PointCount + 1);
    resizeKeeping(d.PointY, d.PointCount + 1);
    // 3. Such a network is located by its azimuth.
    if (d.FixedCount == 1 && d.AzimuthCount == 1 && host.settings.location == LocationMode::ByPosition) {
        // The mode is switched before byDirection is worked out below, and the host is told once
        // its settings are complete.
        host.settings.location = LocationMode::ByDirection;
        host.settings.fixedGridColumns = 5;
        // The list needs a first entry before that entry can be tested. A direction already typed
        // there is kept; only a blank becomes "0".
        if (host.settings.fixedGridDirections.isEmpty())
            host.settings.fixedGridDirections << QString();
        if (host.settings.fixedGridDirections[0].trimmed().isEmpty())
            host.settings.fixedGridDirections[0] = QStringLiteral("0");
        host.locationSwitchedToDirection();
    }
    const PlaneEngineSettings& cfg = run.settings();
    const bool byDirection = cfg.location == LocationMode::ByDirection;
    if (byDirection)
        d.LocationDirection.assign(d.PointCount + 1, 0.0);
    // 5. The fixed points, their directions and mean easting.
    d.FixedMeanY = 0;
    for (int j = 1; j <= d.FixedCount; ++j) {
        // With 10 new and 3 fixed points, the fixed ones are points 11 to 13, while their grid
        // cells are counted from 0.
        const int p = d.NewCount + j;
        const QString cell = j - 1 < cfg.fixedGridDirections.size() ? cfg.fixedGridDirections[j - 1].trimmed() : QString();
        if (byDirection && cfg.fixedGridColumns == 6 && !cell.isEmpty())
            d.LocationDirection[p] = PackedDmsToRadFromNorth(platform::parseDoubleOr(cell, 0.0));
        d.PointX[p] = d.FixedX[p];
        d.PointY[p] = d.FixedY[p];
        d.FixedMeanY += d.FixedY[p];
    }
    if (d.NoGridReduction != 1 && d.FixedCount > 0)
        d.FixedMeanY /= d.FixedCount;
    // 6-8.
    ConvertObservationAngles(d);
    st.ClosureDistanceCount = d.DistanceCount;
    // 9. Station angles.
    if (cfg.layout == DataLayout::General) {
        // Needs the angles in radians, so it comes after ConvertObservationAngles.
        BuildStationAngles(run);
    } else {
        // In this layout each observed angle is taken as a station angle under the same number.
        // The lists are then brought to AngleCount + 1 so that every number can be indexed.
        d.StationAngleCount = d.AngleCount;
        d.StationAngleLeft = d.AngleLeft;
        d.StationAngleAt = d.AngleMiddle;
        d.StationAngleRight = d.AngleRight;
        d.StationAngleValue = d.AngleValue;
        for (auto* list : {&d.StationAngleLeft, &d.StationAngleAt, &d.StationAngleRight})
            list->resize(d.AngleCount + 1, 0);
        d.StationAngleValue.resize(d.AngleCount + 1, 0.0);
    }
    // 10, 11. Distances reduced for height; the copy the approximation reads.
    d.DistanceValue.resize(d.DistanceCount + 1, 0.0);
    // Starts from zero, so a distance that gets no height reduction has a correction of 0.
    d.DistanceHeightCorrection.assign(d.DistanceCount + 1, 0.0);
    if (cfg.distanceReduction == DistanceReduction::Ellipsoid || cfg.distanceReduction == DistanceReduction::SurfaceHeight)
        ReduceDistancesForHeight(run, d.PointCount, d.DistanceCount, d.ReductionHeight);
    d.DistanceGridCorrection.assign(d.DistanceCount + 1, 0.0);
    d.DistanceGridValue.assign(d.DistanceCount + 1, 0.0);
    d.HeightReducedDistance.assign(st.ClosureDistanceCount + 1, 0.0);
    // Copied after the height step, so it holds the reduced lengths, or the observed ones when no
    // reduction was chosen.
    for (int k = 1; k <= d.DistanceCount; ++k)
        d.HeightReducedDistance[k] = d.DistanceValue[k];
    // 12, 13.
    for (int i = 1; i <= d.NewCount; ++i)
        d.PointX[i] = d.PointY[i] = 0;
    CheckClosureRoutes(run, st);
}

void CheckClosuresAndApproximateCoords(plane_engine::PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    // 1, 2. The point table with the fixed points; the given coordinates by
    // point number while the closures run.
    d.PointCount = d.NewCount + d.FixedCount;
    // Only added elements are filled with the not-computed value; the fixed points are overwritten
    // with their given coordinates just below.
    resizeKeeping(d.PointX, d.PointCount + 1, kNotComputed);
    resizeKeeping(d.PointY, d.PointCount + 1, kNotComputed);
    d.PointX[0] = d.PointY[0] = 0;
    // Separate lists are needed because old and new indices can overlap. With one new and two
    // fixed points, entry 1 moves to 2 and entry 2 to 3; moved in place, the first step would
    // destroy the value the second still has to read.
    RealList givenX(d.PointCount + 1, 0.0), givenY(d.PointCount + 1, 0.0);
    for (int j = 1; j <= d.FixedCount; ++j) {
        const int p = d.NewCount + j;
        d.PointX[p] = givenX[p] = j < int(d.FixedX.size()) ? d.FixedX[j] : 0.0;
        d.PointY[p] = givenY[p] = j < int(d.FixedY.size()) ? d.FixedY[j] : 0.0;
    }
    d.FixedX = givenX;
    d.FixedY = givenY;
    if (int(d.PointName.size()) < d.PointCount + 1)
        d.PointName.resize(d.PointCount + 1);
    // Must be set before RunClosureChecks, because the height reduction divides by it.
    d.EarthRadius = 6371000.0;
    ClosureState st;
    RunClosureChecks(run, st);
    if (run.settings().layout == DataLayout::General) {
        CheckFixedAngles(d, run.settings().language);
        CheckRoundPoints(d, run.settings().language);
    }
    // Has to come before the file is written, which takes its values from PointX and PointY.
    run.host.computeApproximateCoordinates(run);
    WriteApproxCoordinatesFile(run);
    // 7, 8. The given coordinates by fixed-point number again.
    d.FixedX.assign(d.FixedCount + 1, 0.0);
    d.FixedY.assign(d.FixedCount + 1, 0.0);
    for (int j = 1; j <= d.FixedCount; ++j) {
        // Read back from the point table: with 10 new points, fixed point 1 takes its coordinates
        // from point 11.
        d.FixedX[j] = d.PointX[d.NewCount + j];
        d.FixedY[j] = d.PointY[d.NewCount + j];
    }
    d.HeightReducedDistance.clear();
    d.RouteText.clear();
    // The height reduction may have emptied this list, so it is set up again with a zero for each
    // point.
    d.PointH.assign(d.PointCount + 1, 0.0);
}

} // namespace plane_engine::closure
