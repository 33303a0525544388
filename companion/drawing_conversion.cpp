#include "companion/drawing_conversion.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/geometry.h"
#include "platform/core/errors.h"
#include "common/names.h"
#include "datum/common_points.h"

#include <QFileInfo>
#include <memory>

#include <cmath>

namespace companion {

namespace cad = platform::cad;

void companionInsertRule(cad::Entity& e, const cad::Box& box, const datum::DrawingPointFunction& T)
{
    if (e.v.empty())
        return;
    const double px = e.v[0].x, py = e.v[0].y;
    double p1x = px, p1y = py;
    T(p1x, p1y);
    cad::Affine m = cad::Affine::translation(p1x - px, p1y - py);
    const double cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
    if (box.valid() && std::fabs(px - cx) >= 10.0 && std::fabs(py - cy) >= 10.0) {
        // The diagonal of the box, from its lower left to its upper right corner.
        double bx = box.minX, by = box.minY, tx = box.maxX, ty = box.maxY;
        const double d0 = std::hypot(tx - bx, ty - by);
        T(bx, by);
        T(tx, ty);
        const double d1 = std::hypot(tx - bx, ty - by);
        if (d0 > 0 && d1 > 0 && std::isfinite(d1)) {
            const double s = d1 / d0;
            const double soft = (s - 1) / 2 + 1;
            const double turn = std::atan2(ty - by, tx - bx) - std::atan2(box.maxY - box.minY, box.maxX - box.minX);
            m = cad::Affine::scaling(px, py, soft * soft)
                    .then(cad::Affine::rotation(px, py, turn * 180.0 / M_PI))
                    .then(cad::Affine::translation(p1x - px, p1y - py));
        }
    }
    cad::transformEntity(e, m);
}

namespace {

constexpr double kDeg = M_PI / 180.0;

// The direction from (ox, oy) to (x, y), counter-clockwise from the easting axis, in [0, 2 pi).
double direction(double ox, double oy, double x, double y)
{
    double a = std::atan2(y - oy, x - ox);
    if (a < 0)
        a += 2 * M_PI;
    return a >= 2 * M_PI ? 0.0 : a;
}

} // namespace

void companionArcRule(cad::Entity& e, const datum::DrawingPointFunction& T, const EastingLimits& limits)
{
    if (e.v.empty())
        return;
    const double cx = e.v[0].x, cy = e.v[0].y;
    double ncx = cx, ncy = cy;
    switch (e.shape().arcKind) {
    case cad::ArcKind::Circle: {
        T(ncx, ncy);
        double ex = cx + e.shape().radius, ey = cy, wx = cx - e.shape().radius, wy = cy;
        T(ex, ey);
        T(wx, wy);
        const double r = (std::hypot(ex - ncx, ey - ncy) + std::hypot(wx - ncx, wy - ncy)) / 2;
        e.v[0].x = ncx, e.v[0].y = ncy;
        if (std::isfinite(r) && r > 0)
            e.shape().radius = r;
        return;
    }
    case cad::ArcKind::Arc: {
        T(ncx, ncy);
        const double a0 = e.shape().startAngle * kDeg, a1 = (e.shape().startAngle + e.shape().sweep) * kDeg;
        double sx = cx + e.shape().radius * std::cos(a0), sy = cy + e.shape().radius * std::sin(a0);
        double fx = cx + e.shape().radius * std::cos(a1), fy = cy + e.shape().radius * std::sin(a1);
        T(sx, sy);
        T(fx, fy);
        const double r = (std::hypot(sx - ncx, sy - ncy) + std::hypot(fx - ncx, fy - ncy)) / 2;
        e.v[0].x = ncx, e.v[0].y = ncy;
        if (!(std::isfinite(r) && r > 0))
            return;
        e.shape().radius = r;
        const double s = direction(ncx, ncy, sx, sy), f = direction(ncx, ncy, fx, fy);
        if (std::fabs(f - s) < 1e-13) {
            e.shape().startAngle = 0;
            e.shape().sweep = 360;
            return;
        }
        double sweep = f - s;
        if (sweep < 0)
            sweep += 2 * M_PI;
        e.shape().startAngle = s / kDeg;
        e.shape().sweep = sweep / kDeg;
        return;
    }
    case cad::ArcKind::Ellipse: {
        // An ellipse whose centre lies outside the limits is left whole: its
        // outline is not pulled apart from its centre.
        if (!limits.inside(cx))
            return;
        T(ncx, ncy);
        e.v[0].x = ncx, e.v[0].y = ncy;
        if (!e.extra)
            return;
        double mx = cx + e.extra->majorX, my = cy + e.extra->majorY;
        T(mx, my);
        if (std::isfinite(mx) && std::isfinite(my) && (mx != ncx || my != ncy)) {
            e.extra->majorX = mx - ncx;
            e.extra->majorY = my - ncy;
        }
        return;
    }
    }
}

datum::TWalkOptions companionWalkOptions(const EastingLimits& limits)
{
    datum::TWalkOptions o;
    o.insertRule = companionInsertRule;
    o.arcRule = [limits](cad::Entity& e, const cad::Box&, const datum::DrawingPointFunction& T) {
        companionArcRule(e, T, limits);
    };
    return o;
}

namespace {

// The drawing `from` written to `target` with every entity moved by `walk`
// on the way, one entity's copy at a time, `from` left as it is. A ".dwg"
// name is written as the ".dxf" beside it, as saving does; the name written
// is returned.
QString writeMoved(const cad::CadDocument& from, const QString& target, datum::DrawingWalkCopies& walk)
{
    QString path = target;
    if (path.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive)) {
        path.chop(4);
        path += QLatin1String(".dxf");
    }
    cad::DxfEntityChange change;
    change.restart = [&walk] { walk.restart(); };
    change.change = [&walk](cad::EntityId id, cad::Entity& e, QString* why) {
        if (walk.change(id, e))
            return true;
        *why = walk.error().isEmpty() ? datum::kTransformStopped : walk.error();
        return false;
    };
    change.extents = [&walk] { return walk.extents(); };
    cad::DxfWriteOptions version;
    version.version = from.fileVersion();
    QString error;
    if (!cad::writeChangedDxfFile(path, from, change, version, &error))
        throw platform::Failure(error);
    return path;
}

// What saving the drawing shown would write, read back: the copy a run
// changes when the drawing holds entities that do not read back as they
// stand (kinds the version writes otherwise, kept tags).
std::unique_ptr<cad::CadDocument> workingCopy(const cad::CadDocument& shown)
{
    QString error;
    cad::DxfWriteOptions version;
    version.version = shown.fileVersion();
    const QByteArray bytes = cad::writeDxf(shown, version, &error);
    if (bytes.isEmpty())
        throw platform::Failure(error);
    auto doc = std::make_unique<cad::CadDocument>();
    if (!cad::readDxf(bytes, *doc, &error))
        throw platform::Failure(error);
    doc->setFileVersion(shown.fileVersion());
    return doc;
}

QString saveCopy(cad::CadDocument& doc, const QString& target)
{
    QString error, written;
    if (!doc.FileSaveAs(target, &error, &written))
        throw platform::Failure(error);
    return written.isEmpty() ? target : written;
}

// Whether the drawing shown is written moved entity by entity: when its
// entities read back as they stand (each then moves as the DXF written of it
// reads back). Else the run changes the copy that saving it gives.
bool movedOnTheWay(const cad::CadDocument& shown)
{
    return cad::entitiesReadBackAsTheyStand(shown, shown.fileVersion());
}

} // namespace

QString TransformDrawing(const cad::CadDocument& shown, const QString& drawing, const datum::TTransformControls& controls,
                         const datum::CommonPointList* commonPoints, const std::function<bool(int percent)>& progress,
                         QString* systemsUsed)
{
    if (!movedOnTheWay(shown)) {
        const std::unique_ptr<cad::CadDocument> doc = workingCopy(shown);
        EastingLimits limits;
        {
            const cad::Box extents = doc->GetExtentRect();
            datum::TDrawingTransform t;
            if (!datum::ReadTransformSettings(controls, &extents, commonPoints, t)) {
                datum::PrepareDrawingWalk(controls, extents, t);
                limits.left = t.LimitLeft;
                limits.right = t.LimitRight;
            }
        }
        // the run's own copy, thrown away when the walk stops or fails
        datum::TWalkOptions options = companionWalkOptions(limits);
        options.workingCopy = true;
        const datum::TWalkResult r = datum::ChangeTD(*doc, controls, commonPoints, progress, options);
        if (!r.completed)
            throw platform::Failure(r.error.isEmpty() ? datum::kTransformStopped : r.error);
        if (systemsUsed)
            *systemsUsed = datum::TransformSystemsText(r.settings);
        return saveCopy(*doc, datum::transformedFileName(drawing, r.settings.OutputSuffix));
    }
    const cad::Box extents = shown.GetExtentRect();
    datum::TDrawingTransform settings;
    if (const std::optional<QString> refused = datum::ReadTransformSettings(controls, &extents, commonPoints, settings))
        throw platform::Failure(*refused);
    datum::PrepareDrawingWalk(controls, extents, settings);
    // the easting limits of the run, as the walk finds them
    EastingLimits limits;
    limits.left = settings.LimitLeft;
    limits.right = settings.LimitRight;
    datum::DrawingWalkCopies walk(shown, settings, companionWalkOptions(limits));
    walk.progress = progress;
    walk.asCopied = cad::asReadBack;
    const QString written = writeMoved(shown, datum::transformedFileName(drawing, settings.OutputSuffix), walk);
    if (systemsUsed)
        *systemsUsed = datum::TransformSystemsText(settings);
    return written;
}

QString commonPointOutputName(const QString& drawingName)
{
    return StripFileExt(drawingName) + QStringLiteral("_F2.dxf");
}

QString TransformDrawingByCommonPoints(const cad::CadDocument& shown, const QString& drawingName,
                                       const datum::TPlaneFit& fit, datum::FitModel model,
                                       const std::function<bool(int percent)>& progress)
{
    const datum::DrawingPointFunction T = [&fit, model](double& x, double& y) {
        double X1, Y1;
        datum::X0Y0toX1Y1(fit, model, y, x, X1, Y1);
        x = Y1, y = X1;
    };
    if (movedOnTheWay(shown)) {
        datum::DrawingWalkCopies walk(shown, [T] { return T; }, companionWalkOptions());
        walk.progress = progress;
        walk.asCopied = cad::asReadBack;
        return writeMoved(shown, commonPointOutputName(drawingName), walk);
    }
    const std::unique_ptr<cad::CadDocument> doc = workingCopy(shown);
    const datum::TWalkOptions options = companionWalkOptions();
    // Staged as datum's walk is: the copies replace the entities only when
    // every entity is done.
    std::vector<cad::EntityId> ids;
    for (cad::EntityId id = doc->GetFirstEntity(); id; id = doc->GetNextEntity(id))
        ids.push_back(id);
    std::vector<std::pair<cad::EntityId, cad::Entity>> staged;
    staged.reserve(ids.size());
    int counter = 0;
    for (cad::EntityId id : ids) {
        const int percent = int(std::trunc(double(++counter) / double(ids.size()) * 100.0));
        if (progress && !progress(percent))
            throw platform::Failure(datum::kTransformStopped);
        const cad::Entity* src = doc->entity(id);
        if (!src)
            continue;
        cad::Entity copy = *src;
        if (datum::transformDrawingEntity(copy, doc->entityBox(id), T, options))
            staged.emplace_back(id, std::move(copy));
    }
    for (auto& step : staged) {
        cad::Entity& e = step.second;
        doc->replaceEntity(step.first, std::move(e));
    }
    return saveCopy(*doc, commonPointOutputName(drawingName));
}

QString commonPointReportName(const QString& commonPointFile, const QStringList& batch, const QString& drawing)
{
    if (!commonPointFile.isEmpty() && QFileInfo(commonPointFile).isFile())
        return StripFileExt(commonPointFile) + QStringLiteral(".rtf");
    if (!batch.isEmpty())
        return StripFileExt(batch.first()) + QStringLiteral(".rtf");
    if (!drawing.isEmpty() && QFileInfo(drawing).isAbsolute())
        return StripFileExt(drawing) + QStringLiteral(".rtf");
    return {};
}

} // namespace companion
