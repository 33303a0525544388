#include "datum/drawing_walk.h"

#include "common/names.h"
#include "platform/cad/geometry.h"
#include "platform/core/errors.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace datum {

namespace cad = platform::cad;

namespace {

constexpr double kDeg = M_PI / 180.0;

// The similarity that takes P to P1 and the direction P->Q to P1->Q1, scaled
// by |P1Q1| / |PQ|: a turn by the old azimuth minus the new one about P, a
// scale about P, then the move P -> P1.
cad::Affine similarity(double px, double py, double qx, double qy, double p1x, double p1y, double q1x, double q1y)
{
    const double d0 = std::hypot(qx - px, qy - py), d1 = std::hypot(q1x - p1x, q1y - p1y);
    if (!(d0 > 0) || !(d1 > 0) || !std::isfinite(d1))
        return cad::Affine::translation(p1x - px, p1y - py);
    const double turn = std::atan2(q1y - p1y, q1x - p1x) - std::atan2(qy - py, qx - px);
    const double s = d1 / d0, c = s * std::cos(turn), n = s * std::sin(turn);
    cad::Affine m;
    m.a = c, m.b = -n, m.d = n, m.e = c;
    m.c = p1x - (c * px - n * py);
    m.f = p1y - (n * px + c * py);
    return m;
}

void moveAll(cad::Entity& e, const DrawingPointFunction& T)
{
    for (cad::Vertex& v : e.v)
        T(v.x, v.y);
}

// Text kinds: the insertion point moves; the alignment point goes along.
void moveByFirst(cad::Entity& e, const DrawingPointFunction& T)
{
    if (e.v.empty())
        return;
    double x = e.v[0].x, y = e.v[0].y;
    T(x, y);
    const double dx = x - e.v[0].x, dy = y - e.v[0].y;
    for (cad::Vertex& v : e.v)
        v.x += dx, v.y += dy;
}

void arcFamily(cad::Entity& e, const DrawingPointFunction& T)
{
    if (e.v.empty())
        return;
    const double cx = e.v[0].x, cy = e.v[0].y;
    double ncx = cx, ncy = cy;
    T(ncx, ncy);
    switch (e.shape().arcKind) {
    case cad::ArcKind::Circle: {
        // Start and end as points on the circle east and west of the centre.
        double sx = cx + e.shape().radius, sy = cy, ex = cx - e.shape().radius, ey = cy;
        T(sx, sy);
        T(ex, ey);
        const double r = (std::hypot(sx - ncx, sy - ncy) + std::hypot(ex - ncx, ey - ncy)) / 2;
        e.v[0].x = ncx, e.v[0].y = ncy;
        if (std::isfinite(r) && r > 0)
            e.shape().radius = r;
        return;
    }
    case cad::ArcKind::Arc: {
        const double a0 = e.shape().startAngle * kDeg, am = (e.shape().startAngle + e.shape().sweep / 2) * kDeg,
                     a1 = (e.shape().startAngle + e.shape().sweep) * kDeg;
        double sx = cx + e.shape().radius * std::cos(a0), sy = cy + e.shape().radius * std::sin(a0);
        double mx = cx + e.shape().radius * std::cos(am), my = cy + e.shape().radius * std::sin(am);
        double fx = cx + e.shape().radius * std::cos(a1), fy = cy + e.shape().radius * std::sin(a1);
        T(sx, sy);
        T(mx, my);
        T(fx, fy);
        double ox, oy, r;
        if (!cad::circleThrough(sx, sy, mx, my, fx, fy, &ox, &oy, &r) || !std::isfinite(r)) {
            e.v[0].x = ncx, e.v[0].y = ncy;
            return;
        }
        auto dir = [&](double x, double y) {
            double a = std::atan2(y - oy, x - ox) / kDeg;
            return a < 0 ? a + 360.0 : a;
        };
        const double start = dir(sx, sy), mid = dir(mx, my), end = dir(fx, fy);
        auto ccw = [](double from, double to) {
            double d = std::fmod(to - from, 360.0);
            return d < 0 ? d + 360.0 : d;
        };
        // Counter-clockwise from start through the middle to the end, or the other way round.
        double sweep = ccw(start, end);
        double first = start;
        if (ccw(start, mid) > sweep) {
            first = end;
            sweep = ccw(end, start);
        }
        if (sweep == 0)
            sweep = 360.0;
        e.v[0].x = ox, e.v[0].y = oy;
        e.shape().radius = r;
        e.shape().startAngle = first;
        e.shape().sweep = sweep;
        return;
    }
    case cad::ArcKind::Ellipse: {
        if (!e.extra) {
            e.v[0].x = ncx, e.v[0].y = ncy;
            return;
        }
        const cad::EntityExtra& x = *e.extra;
        const double mnx = -x.majorY * x.ratio, mny = x.majorX * x.ratio;
        const double sx0 = cx + std::cos(x.param0) * x.majorX + std::sin(x.param0) * mnx;
        const double sy0 = cy + std::cos(x.param0) * x.majorY + std::sin(x.param0) * mny;
        double sx = sx0, sy = sy0;
        T(sx, sy);
        cad::transformEntity(e, similarity(cx, cy, sx0, sy0, ncx, ncy, sx, sy));
        return;
    }
    }
}

// The reference-point rule: moved by its reference point, and turned and
// scaled about it when its extents reach far from it.
void referencePoint(cad::Entity& e, const cad::Box& box, const DrawingPointFunction& T, double reach, bool image)
{
    double px, py;
    if (!e.v.empty()) {
        px = e.v[0].x, py = e.v[0].y;
    } else if (e.extra && !e.extra->paths.empty() && !e.extra->paths[0].empty()) {
        px = e.extra->paths[0][0].x, py = e.extra->paths[0][0].y;
    } else {
        return;
    }
    double p1x = px, p1y = py;
    T(p1x, p1y);
    cad::Affine m = cad::Affine::translation(p1x - px, p1y - py);
    if (box.valid() && (std::fabs(box.maxY - py) > reach || std::fabs(box.maxX - px) > reach)) {
        double q1x = box.maxX, q1y = box.maxY;
        T(q1x, q1y);
        m = similarity(px, py, box.maxX, box.maxY, p1x, p1y, q1x, q1y);
    }
    cad::transformEntity(e, m);
    if (image && !e.v.empty()) {
        e.v[0].x = p1x, e.v[0].y = p1y, e.v[0].z = 0;
    }
}

// Rectangles: the centre moves; size and turn follow the corner 0.
void rectangle(cad::Entity& e, const DrawingPointFunction& T)
{
    if (e.v.empty())
        return;
    double cx = 0, cy = 0;
    for (const cad::Vertex& v : e.v)
        cx += v.x, cy += v.y;
    cx /= double(e.v.size()), cy /= double(e.v.size());
    double ncx = cx, ncy = cy, vx = e.v[0].x, vy = e.v[0].y;
    T(ncx, ncy);
    T(vx, vy);
    cad::transformEntity(e, similarity(cx, cy, e.v[0].x, e.v[0].y, ncx, ncy, vx, vy));
}

} // namespace

namespace {

// The rule of each kind of entity.
enum class KindRule { Vertices, ByFirst, ArcFamily, Rectangle, Insert, Image, ReferencePoint, None };

KindRule ruleOf(cad::EntityType type)
{
    switch (type) {
    case cad::EntityType::Point:
    case cad::EntityType::Line:
    case cad::EntityType::Polyline:
    case cad::EntityType::Leader:
    case cad::EntityType::Multiline:
        return KindRule::Vertices;
    case cad::EntityType::Arc:
        return KindRule::ArcFamily;
    case cad::EntityType::Text:
    case cad::EntityType::MText:
    case cad::EntityType::Attrib:
        return KindRule::ByFirst;
    case cad::EntityType::Rectangle:
        return KindRule::Rectangle;
    case cad::EntityType::Insert:
        return KindRule::Insert;
    case cad::EntityType::Image:
        return KindRule::Image;
    case cad::EntityType::Hatch:
    case cad::EntityType::Dimension:
    case cad::EntityType::Unknown:
        return KindRule::ReferencePoint;
    }
    return KindRule::None;
}

} // namespace

bool transformDrawingEntity(cad::Entity& e, const cad::Box& box, const DrawingPointFunction& T, const TWalkOptions& o)
{
    switch (ruleOf(e.type)) {
    case KindRule::Vertices:
        moveAll(e, T);
        return true;
    case KindRule::ArcFamily:
        if (o.arcRule)
            o.arcRule(e, box, T);
        else
            arcFamily(e, T);
        return true;
    case KindRule::ByFirst:
        moveByFirst(e, T);
        return true;
    case KindRule::Rectangle:
        rectangle(e, T);
        return true;
    case KindRule::Insert:
        if (o.insertRule)
            o.insertRule(e, box, T);
        else
            referencePoint(e, box, T, o.referenceReach, false);
        return true;
    case KindRule::Image:
        referencePoint(e, box, T, o.referenceReach, true);
        return true;
    case KindRule::ReferencePoint:
        referencePoint(e, box, T, o.referenceReach, false);
        return true;
    case KindRule::None:
        break;
    }
    return false;
}

namespace {

// Whether the program's rule for the kind of `e` moves its vertices alone
// (x and y), and for a circle or an arc its shape beside.
bool movesVerticesAlone(const cad::Entity& e, const TWalkOptions& o)
{
    switch (ruleOf(e.type)) {
    case KindRule::Vertices:
    case KindRule::ByFirst:
        return true;
    case KindRule::ArcFamily:
        return !o.arcRule && e.shape().arcKind != cad::ArcKind::Ellipse;
    default:
        return false;
    }
}

// What the walk changed, as it was: the old x and y of the vertices of the
// entities that move them alone (and the shapes of circles and arcs), the
// other entities whole. Swapping it with the drawing puts either state in
// the place of the other.
struct KeptGeometry {
    std::vector<cad::EntityId> ids;   // entities kept by their vertices
    std::vector<size_t> starts;       // where each one's x and y begin in xy
    std::vector<double> xy;
    std::vector<std::pair<size_t, cad::SharedShape>> shapes;  // index in ids, the shape
    std::vector<cad::Entity> whole;   // entities kept whole

    size_t size() const { return ids.size() + whole.size(); }
    void keep(const cad::Entity& e, bool vertices)
    {
        if (!vertices) {
            whole.push_back(e);
            return;
        }
        if (e.type == cad::EntityType::Arc)
            shapes.emplace_back(ids.size(), e.shape_);
        ids.push_back(e.id);
        starts.push_back(xy.size());
        for (size_t k = 0; k < e.v.size(); ++k) {
            xy.push_back(e.v[k].x);
            xy.push_back(e.v[k].y);
        }
    }
    // Inside a bulk load of `doc`.
    void swapWith(cad::CadDocument& doc)
    {
        size_t shape = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            cad::Entity* e = doc.bulkEntity(ids[i]);
            if (!e)
                continue;
            double* p = xy.data() + starts[i];
            const size_t n = std::min(e->v.size(), ((i + 1 < ids.size() ? starts[i + 1] : xy.size()) - starts[i]) / 2);
            for (size_t k = 0; k < n; ++k) {
                std::swap(e->v[k].x, p[2 * k]);
                std::swap(e->v[k].y, p[2 * k + 1]);
            }
            for (; shape < shapes.size() && shapes[shape].first <= i; ++shape)
                if (shapes[shape].first == i)
                    std::swap(e->shape_, shapes[shape].second);
        }
        for (cad::Entity& k : whole)
            if (cad::Entity* e = doc.bulkEntity(k.id)) {
                // the selection is the drawing's, not the step's
                const bool selected = e->selected;
                std::swap(*e, k);
                e->selected = selected;
            }
    }
};

// The walk over a working copy: each entity changes where it stands. The
// same order, the same percentages and the same stops as the staged walk.
// One entity's step of the walk: its percentage to `progress`; false (the
// walk stopped) when `progress` asks for a stop.
bool walkStep(const std::function<bool(int)>& progress, int& counter, TWalkResult& out)
{
    const int percent = int(std::trunc(double(counter + 1) / double(out.total) * 100.0));
    if (progress && !progress(percent)) {
        out.stopped = true;
        out.error = kTransformStopped;
        return false;
    }
    ++counter;
    if (percent > out.lastPercent && percent <= 100)
        out.lastPercent = percent;
    return true;
}

TWalkResult& walkWorkingCopy(cad::CadDocument& doc, const std::vector<cad::EntityId>& ids,
                             const DrawingPointFunction& T, const std::function<bool(int)>& progress,
                             const TWalkOptions& options, TWalkResult& out)
{
    doc.beginBulkLoad();
    struct EndBulk {
        cad::CadDocument& doc;
        ~EndBulk() { doc.endBulkLoad(); }
    } endBulk{doc};
    int counter = 0;
    try {
        for (cad::EntityId id : ids) {
            if (!walkStep(progress, counter, out))
                return out;
            cad::Entity* e = doc.bulkEntity(id);
            if (!e)
                continue;
            // the box as it was read: boxes follow only at the end of the walk
            if (transformDrawingEntity(*e, doc.entityBox(id), T, options))
                ++out.changed;
        }
    } catch (const platform::Failure& f) {
        out.error = f.message();
        return out;
    }
    doc.setModified(true);
    out.completed = true;
    return out;
}

} // namespace

TWalkResult ChangeTD(cad::CadDocument& doc, const TTransformControls& controls, const CommonPointList* commonPoints,
                     const std::function<bool(int)>& progress, const TWalkOptions& options)
{
    TWalkResult out;
    const cad::Box extents = doc.GetExtentRect();
    if (const std::optional<QString> refused = ReadTransformSettings(controls, &extents, commonPoints, out.settings)) {
        out.error = *refused;
        return out;
    }
    PrepareDrawingWalk(controls, extents, out.settings);
    DrawingPointTransform transform(out.settings);
    transform.resetFit();
    const DrawingPointFunction T = [&transform](double& x, double& y) {
        double X1, Y1;
        transform.X0Y0toX1Y1(y, x, X1, Y1);
        x = Y1, y = X1;
    };

    // The entities as they are before anything is added or changed.
    std::vector<cad::EntityId> ids;
    ids.reserve(size_t(doc.CountEntities()));
    for (cad::EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id))
        ids.push_back(id);
    out.total = int(ids.size());
    if (options.workingCopy)
        return walkWorkingCopy(doc, ids, T, progress, options, out);

    // Every entity changes where it stands, and what it was is kept: for
    // the kinds whose rules move their vertices alone (and a circle's or an
    // arc's shape), their old positions; the others whole. That is little
    // beside the drawing, where a moved copy of every entity beside an undo
    // record of each was twice the drawing again. A stop or a failed fit
    // puts it back; a walk that reaches the last entity makes it its one
    // undo step, swapped with the drawing's at every undo and redo.
    auto kept = std::make_shared<KeptGeometry>();
    {
        size_t vertices = 0, simple = 0;
        for (cad::EntityId id : ids)
            if (const cad::Entity* e = doc.entity(id); e && movesVerticesAlone(*e, options)) {
                vertices += e->v.size();
                ++simple;
            }
        kept->ids.reserve(simple);
        kept->starts.reserve(simple + 1);
        kept->xy.reserve(2 * vertices);
    }
    doc.beginBulkLoad();
    int counter = 0;
    for (cad::EntityId id : ids) {
        if (!walkStep(progress, counter, out)) {
            kept->swapWith(doc);
            doc.endBulkLoad();
            return out;
        }
        cad::Entity* e = doc.bulkEntity(id);
        if (!e)
            continue;
        // the box as it was read: boxes follow only at the end of the walk
        const cad::Box box = doc.entityBox(id);
        kept->keep(*e, movesVerticesAlone(*e, options));
        try {
            transformDrawingEntity(*e, box, T, options);
        } catch (const platform::Failure& f) {
            kept->swapWith(doc);
            doc.endBulkLoad();
            out.error = f.message();
            return out;
        }
    }
    doc.endBulkLoad();
    out.changed = int(kept->size());
    if (kept->size() > 0)
        doc.recordAction([&doc, kept](bool) {
            doc.beginBulkLoad();
            kept->swapWith(doc);
            doc.endBulkLoad();
        });
    doc.setModified(true);
    if (doc.onChanged)
        doc.onChanged();
    out.completed = true;
    return out;
}

DrawingWalkCopies::DrawingWalkCopies(const cad::CadDocument& doc, std::function<DrawingPointFunction()> transformation,
                                     TWalkOptions options)
    : doc_(doc), transformation_(std::move(transformation)), options_(std::move(options))
{
}

DrawingWalkCopies::DrawingWalkCopies(const cad::CadDocument& doc, const TDrawingTransform& settings, TWalkOptions options)
    : DrawingWalkCopies(
          doc,
          [settings]() -> DrawingPointFunction {
              auto transform = std::make_shared<DrawingPointTransform>(settings);
              transform->resetFit();
              return [transform](double& x, double& y) {
                  double X1, Y1;
                  transform->X0Y0toX1Y1(y, x, X1, Y1);
                  x = Y1, y = X1;
              };
          },
          std::move(options))
{
}

void DrawingWalkCopies::restart()
{
    T_ = transformation_();
    ++pass_;
    counter_ = 0;
    result_ = TWalkResult();
    result_.total = doc_.CountEntities();
    if (pass_ == 1)
        extents_ = cad::Box();
}

bool DrawingWalkCopies::change(cad::EntityId id, cad::Entity& e)
{
    if (!T_)
        restart();
    const bool first = pass_ == 1;
    if (first && !walkStep(progress, counter_, result_))
        return false;
    if (asCopied)
        asCopied(e);
    try {
        transformDrawingEntity(e, doc_.entityBox(id), T_, options_);
    } catch (const platform::Failure& f) {
        result_.error = f.message();
        return false;
    }
    if (first && doc_.LayerGetVisible(e.layer))
        extents_.add(cad::entityBox(doc_, e));
    return true;
}

QString transformedFileName(const QString& fileName, const QString& suffix)
{
    if (suffix.isEmpty())
        return fileName;
    return StripFileExt(fileName) + suffix;
}

} // namespace datum
