#include "companion/drawing_conversion.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/geometry.h"
#include "platform/core/errors.h"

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

datum::TWalkOptions companionWalkOptions()
{
    datum::TWalkOptions o;
    o.insertRule = companionInsertRule;
    return o;
}

QString TransformDrawing(const cad::CadDocument& shown, const QString& drawing, const datum::TTransformControls& controls,
                         const datum::CommonPointList* commonPoints, const std::function<bool(int percent)>& progress)
{
    // The copy: what saving the drawing shown would write, read back.
    QString error;
    cad::DxfWriteOptions version;
    version.version = shown.fileVersion();
    const QByteArray bytes = cad::writeDxf(shown, version, &error);
    if (bytes.isEmpty())
        throw platform::Failure(error);
    cad::CadDocument doc;
    if (!cad::readDxf(bytes, doc, &error))
        throw platform::Failure(error);
    doc.setFileVersion(shown.fileVersion());
    const datum::TWalkResult r = datum::ChangeTD(doc, controls, commonPoints, progress, companionWalkOptions());
    if (!r.completed)
        throw platform::Failure(r.error.isEmpty() ? datum::kTransformStopped : r.error);
    const QString target = datum::transformedFileName(drawing, r.settings.OutputSuffix);
    QString written;
    if (!doc.FileSaveAs(target, &error, &written))
        throw platform::Failure(error);
    return written.isEmpty() ? target : written;
}

} // namespace companion
