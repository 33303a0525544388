/*
 * Moves a whole drawing from one plane system to another through a point function. ChangeTD first
 * walks the entities and computes moved copies without touching the document, then writes them
 * back as one undo step or, above kUndoLimit, as a bulk load. Kinds made of vertices are moved on
 * the spot; the others go through rewrite, which chooses the geometry for arcs, hatches and
 * entities placed by a base point. Mover sits between the two axis orders, as entities hold east
 * first and the function takes north first.
 */
#include "drawtools/common_points_transform.h"

#include "platform/cad/document.h"
#include "platform/cad/geometry.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <cmath>
#include <utility>
#include <vector>

namespace drawtools {

using namespace platform::cad;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Grid azimuth from north towards east, [0, 2 pi).
double azimuth(double X1, double Y1, double X2, double Y2)
{
    double a = std::atan2(Y2 - Y1, X2 - X1);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

struct Mover {
    const PointTransform& f;
    // A drawing point (x east, y north) moved.
    void point(double& x, double& y) const
    {
        double X = 0, Y = 0;
        // Swapped going in and coming out: a point at x 500, y 2000 is passed as (2000, 500).
        f(y, x, X, Y);
        x = Y;
        y = X;
    }
    void vertex(Vertex& v) const { point(v.x, v.y); }
    void vertex(PolyVertex& v) const { point(v.x, v.y); }
    void point3(Point3& p) const { point(p.x, p.y); }
};

double angleOf(double cx, double cy, double x, double y)
{
    double a = std::atan2(y - cy, x - cx) * 180.0 / kPi;
    if (a < 0)
        a += 360.0;
    return a;
}

// Moves the centre and both ends of the sweep, then rebuilds radius and angles from the three
// moved points. The result stays circular even where the function stretches unevenly, so the
// radius is a mean: end distances of 10.0 and 10.2 give 10.1.
void arcOrCircle(Entity& e, const Mover& m)
{
    if (e.v.empty())
        return;
    const double cx = e.v[0].x, cy = e.v[0].y;
    const double a0 = e.shape().startAngle * kPi / 180.0, a1 = (e.shape().startAngle + e.shape().sweep) * kPi / 180.0;
    double sx = cx + e.shape().radius * std::cos(a0), sy = cy + e.shape().radius * std::sin(a0);
    double ex = cx + e.shape().radius * std::cos(a1), ey = cy + e.shape().radius * std::sin(a1);
    m.vertex(e.v[0]);
    m.point(sx, sy);
    m.point(ex, ey);
    const double nx = e.v[0].x, ny = e.v[0].y;
    e.shape().radius = (std::hypot(sx - nx, sy - ny) + std::hypot(ex - nx, ey - ny)) / 2.0;
    // A full circle skips this: its two ends fall on one point, and a sweep worked out from them
    // would lose the full turn.
    if (e.shape().arcKind == ArcKind::Arc && std::fabs(e.shape().sweep) < 360.0) {
        const double s = angleOf(nx, ny, sx, sy), t = angleOf(nx, ny, ex, ey);
        // The plain difference can have the wrong sign, so a full turn is added or taken off to
        // keep the old direction: 350 to 20 gives -330, which becomes 30 for a positive sweep.
        double sweep = t - s;
        if (e.shape().sweep > 0 && sweep <= 0)
            sweep += 360.0;
        if (e.shape().sweep < 0 && sweep >= 0)
            sweep -= 360.0;
        e.shape().startAngle = s;
        e.shape().sweep = sweep;
    }
}

void ellipse(Entity& e, const Mover& m)
{
    if (e.v.empty())
        return;
    // The axis is stored as an offset from the centre, so its end is made absolute before the
    // centre moves and relative again afterwards.
    double mx = e.v[0].x + e.ext().majorX, my = e.v[0].y + e.ext().majorY;
    m.vertex(e.v[0]);
    m.point(mx, my);
    e.ext().majorX = mx - e.v[0].x;
    e.ext().majorY = my - e.v[0].y;
}

// Placed by a base point: rotated and scaled about it when it reaches far
// enough from it, then moved with it.
void byBasePoint(Entity& e, const Box& box, double bx, double by, const Mover& m)
{
    double nbx = bx, nby = by;
    m.point(nbx, nby);
    Affine a;
    // The box's upper right corner is the second point that shows turn and scale; when it lies
    // within 10 units of the base on both axes, the entity is only moved.
    if (box.valid() && (std::fabs(box.maxY - by) > 10.0 || std::fabs(box.maxX - bx) > 10.0)) {
        double cx = box.maxX, cy = box.maxY;
        m.point(cx, cy);
        const double d0 = std::hypot(box.maxX - bx, box.maxY - by), d1 = std::hypot(cx - nbx, cy - nby);
        const double azOld = azimuth(by, bx, box.maxY, box.maxX), azNew = azimuth(nby, nbx, cy, cx);
        // Azimuths grow clockwise, hence the minus: a corner going from azimuth 90 to 100 gives
        // -10. Crossing north needs no correction, as 350 to 10 gives 340, the same rotation as
        // -20.
        const double turn = -(azNew - azOld) * 180.0 / kPi;  // counter-clockwise degrees
        a = Affine::rotation(bx, by, turn);
        if (d0 > 0)
            a = a.then(Affine::scaling(bx, by, d1 / d0));
    }
    // Rotation and scaling keep the base point fixed, so the translation comes last and puts it
    // exactly on its moved position.
    a = a.then(Affine::translation(nbx - bx, nby - by));
    transformEntity(e, a);
}

// One entity rewritten; false when its kind is left as it is.
bool rewrite(const CadDocument& doc, Entity& e, const Mover& m)
{
    switch (e.type) {
    case EntityType::Point:
    case EntityType::Line:
    case EntityType::Polyline:
    case EntityType::Leader:
    case EntityType::Multiline:
        for (Vertex& v : e.v)
            m.vertex(v);
        return true;
    case EntityType::Arc:
        if (e.shape().arcKind == ArcKind::Ellipse)
            ellipse(e, m);
        else
            arcOrCircle(e, m);
        return true;
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Attrib:
        for (Vertex& v : e.v)
            m.vertex(v);
        return true;
    case EntityType::Hatch:
        for (Vertex& v : e.v)
            m.vertex(v);
        if (e.extra)
            for (auto& path : e.extra->paths)
                for (Vertex& v : path)
                    m.vertex(v);
        return true;
    case EntityType::Insert:
    case EntityType::Image:
    case EntityType::Dimension:
    case EntityType::Rectangle:
    case EntityType::Unknown: {
        if (e.v.empty())
            return false;
        double bx = e.v[0].x, by = e.v[0].y;
        // A rectangle turns about the mean of its first four corners; the other kinds here use
        // their first vertex.
        if (e.type == EntityType::Rectangle && e.v.size() >= 4) {
            bx = by = 0;
            for (size_t i = 0; i < 4; ++i) {
                bx += e.v[i].x / 4;
                by += e.v[i].y / 4;
            }
        }
        byBasePoint(e, entityBox(doc, e), bx, by, m);
        return true;
    }
    }
    return false;
}

} // namespace

PointTransform fitTransform(const datum::TPlaneFit& fit, datum::FitModel model)
{
    // The returned function holds `fit` by reference, so the fit must outlive it; `model` is
    // copied.
    return [&fit, model](double X0, double Y0, double& X1, double& Y1) { datum::applyFit(fit, model, X0, Y0, X1, Y1); };
}

int ChangeTD(CadDocument& doc, const PointTransform& f, const platform::StopFlag* stop,
             const std::function<void(int)>& progress)
{
    const Mover m{f};
    const int total = doc.CountEntities();
    // What changes: the vertices alone for the kinds that are nothing but
    // their vertices (most of a drawing), the whole entity for the others.
    struct Pending {
        EntityId id;
        VertexList v;  // with the arcs and widths, which the change leaves as they are
        std::unique_ptr<Entity> whole;
    };
    std::vector<Pending> changed;
    changed.reserve(size_t(total));
    int handled = 0, shown = 0;
    for (EntityId id = doc.GetFirstEntity(); id != 0; id = doc.GetNextEntity(id)) {
        // Failing here only discards `changed`, since nothing has been written to the document
        // yet.
        if (stop && (handled % 256 == 0) && platform::pollStop(*stop))
            platform::fail(kStoppedMidway);
        const Entity* src = doc.entity(id);
        ++handled;
        if (progress && total > 0) {
            const int p = int(qint64(handled) * 100 / total);
            if (p > shown && p <= 100) {
                shown = p;
                progress(p);
            }
        }
        if (!src)
            continue;
        switch (src->type) {
        case EntityType::Point:
        case EntityType::Line:
        case EntityType::Polyline:
        case EntityType::Leader:
        case EntityType::Multiline:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Attrib: {
            Pending p{id, src->v, nullptr};
            for (Vertex& v : p.v)
                m.vertex(v);
            changed.push_back(std::move(p));
            break;
        }
        default: {
            auto e = std::make_unique<Entity>(*src);
            if (rewrite(doc, *e, m))
                changed.push_back({id, {}, std::move(e)});
            break;
        }
        }
    }
    // Catches a stop requested after the last poll; once writing starts, no further stop is looked
    // at.
    if (stop && stop->requested())
        platform::fail(kStoppedMidway);
    // Everything is computed: now the drawing changes, in one undo step. A
    // very large drawing changes in one pass without undo records (they would
    // hold a second copy of the whole drawing); its older undo steps no longer
    // fit it and are dropped.
    const bool bulk = changed.size() > kUndoLimit;
    if (bulk)
        doc.beginBulkLoad();
    else
        doc.beginUndoGroup();
    for (Pending& p : changed)
        doc.modifyEntity(p.id, [&p](Entity& target) {
            if (p.whole)
                target = std::move(*p.whole);
            else
                target.v = std::move(p.v);
        });
    if (bulk) {
        doc.endBulkLoad();
        doc.clearUndo();
        doc.setModified(true);
    } else {
        doc.endUndoGroup();
    }
    return int(changed.size());
}

QString he2FileName(const QString& fileName)
{
    // Only the last extension is dropped, so "plan.v2.dxf" becomes "plan.v2_He2.dxf". A bare name
    // stays bare, while one given with a directory keeps it.
    const QFileInfo fi(fileName);
    const QString ext = fi.suffix().isEmpty() ? QStringLiteral("dxf") : fi.suffix();
    const QString base = fi.completeBaseName() + QStringLiteral("_He2.") + ext;
    return fi.path() == QLatin1String(".") && !fileName.startsWith(QLatin1String("./")) ? base : fi.dir().filePath(base);
}

} // namespace drawtools
