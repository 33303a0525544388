/*
 * Converts a drawing's points in two passes over the same entities. walkDrawing first drives a
 * collecting PointWalk that lists the points in range; TinhchuyenDxf lays them out as a point
 * grid, hands it to the caller's engine, and a second walk puts the results back by position in
 * the list. That position is the one link between the passes, so both must meet the points in the
 * same order and judge their range alike. An engine result other than Completed ends the job
 * before the second walk.
 */
#include "datum/dxf_conversion.h"

#include "common/names.h"
#include "platform/core/numtext.h"

#include <cmath>

namespace datum {

namespace cad = platform::cad;

namespace {

constexpr double kDegree = M_PI / 180.0;

// The points of a drawing in a fixed order: the first walk collects them,
// the second, after the conversion, takes their results in the same order.
class PointWalk {
public:
    explicit PointWalk(bool collecting) : collecting_(collecting) {}

    // An absolute point (x east, y north).
    void point(double& x, double& y)
    {
        // The arguments swap here: drawing x is east and goes second, since take and Result put
        // north first.
        const int k = take(y, x);
        if (!collecting_ && k >= 0) {
            x = results_[size_t(k)].east;
            y = results_[size_t(k)].north;
        }
    }

    void entity(cad::Entity& e)
    {
        switch (e.type) {
        case cad::EntityType::Arc:
            arc(e);
            break;
        case cad::EntityType::Hatch:
            if (e.extra)
                for (auto& path : e.extra->paths)
                    for (cad::Vertex& v : path)
                        point(v.x, v.y);
            break;
        case cad::EntityType::Text:
        case cad::EntityType::MText:
        case cad::EntityType::Point:
        case cad::EntityType::Line:
        case cad::EntityType::Polyline:
        case cad::EntityType::Rectangle:
        case cad::EntityType::Insert:
        case cad::EntityType::Multiline:
        case cad::EntityType::Leader:
        case cad::EntityType::Dimension:
        case cad::EntityType::Unknown:
            for (cad::Vertex& v : e.v)
                point(v.x, v.y);
            break;
        // Of an image's vertices just the first is converted; the others stay as they are.
        case cad::EntityType::Image:
            if (!e.v.empty())
                point(e.v[0].x, e.v[0].y);
            break;
        default:
            break;
        }
        if (e.hasAttribs())
            for (cad::AttribValue& a : e.ownAttribs()) {
                // The alignment point comes out as a copy, so it has to be set back after point
                // has changed it.
                cad::Point3 align = a.alignPoint();
                point(a.position.x, a.position.y);
                point(align.x, align.y);
                a.setAlignPoint(align);
            }
        if (e.extra)
            raw(e);
    }

    struct Result {
        double north = 0, east = 0;
        bool converted = false;
    };
    std::vector<Result> sources_;  // as collected (north, east)
    std::vector<Result> results_;  // by the same index, after the conversion
    int kept = 0;

private:
    // The index of the point when it converts, -1 when it is kept.
    int take(double north, double east)
    {
        // Decided from the coordinates still in the drawing, so both walks reach the same answer.
        // A kept point takes no index in either.
        if (!convertsInDrawing(north, east)) {
            if (collecting_)
                ++kept;
            return -1;
        }
        if (collecting_) {
            sources_.push_back({north, east, true});
            return int(sources_.size()) - 1;
        }
        // The index moves on even when the engine gave no result: if point 3 of 5 failed, it stays
        // put and point 4 still reads its own.
        const int k = next_++;
        return k < int(results_.size()) && results_[size_t(k)].converted ? k : -1;
    }

    // Circles and arcs: centre, radius and angles; ellipses: centre and major axis.
    void arc(cad::Entity& e)
    {
        if (e.v.empty())
            return;
        cad::Vertex& c = e.v[0];
        // The old centre is saved because point overwrites c in the second walk, while the other
        // points of the curve must still be computed from the old one.
        const double cx = c.x, cy = c.y;
        if (e.shape().arcKind == cad::ArcKind::Ellipse && e.extra) {
            // The major axis is stored as a vector from the centre, so its end is made absolute
            // for the conversion. With the centre at east 500000 and majorX 20, the point offered
            // lies at east 500020.
            double ex = cx + e.extra->majorX, ey = cy + e.extra->majorY;
            const bool inRange = convertsInDrawing(cy, cx);
            point(c.x, c.y);
            if (inRange) {
                point(ex, ey);
                if (!collecting_) {
                    e.extra->majorX = ex - c.x;
                    e.extra->majorY = ey - c.y;
                    e.shape().radius = std::hypot(e.extra->majorX, e.extra->majorY);
                }
            }
            return;
        }
        // An ellipse without extra data arrives here too and is treated as a full circle. A centre
        // out of range keeps the whole curve, and no index is used for it.
        const bool inRange = convertsInDrawing(cy, cx);
        point(c.x, c.y);
        if (!inRange)
            return;
        // A point on the circle north of the centre gives the new radius.
        double nx = cx, ny = cy + e.shape().radius;
        point(nx, ny);
        if (e.shape().arcKind != cad::ArcKind::Arc) {
            if (!collecting_)
                e.shape().radius = std::hypot(nx - c.x, ny - c.y);
            return;
        }
        // Both end points come from the old radius and angles, which is why these are replaced
        // only after the points have been taken.
        const double a0 = e.shape().startAngle * kDegree, a1 = (e.shape().startAngle + e.shape().sweep) * kDegree;
        double sx = cx + e.shape().radius * std::cos(a0), sy = cy + e.shape().radius * std::sin(a0);
        double fx = cx + e.shape().radius * std::cos(a1), fy = cy + e.shape().radius * std::sin(a1);
        point(sx, sy);
        point(fx, fy);
        if (collecting_)
            return;
        e.shape().radius = std::hypot(nx - c.x, ny - c.y);
        auto direction = [&](double x, double y) {
            // Brings the angle into 0 up to but not including 360: -90 becomes 270. A tiny
            // negative angle can round to exactly 360.0 when 360 is added, and the return turns
            // that into 0.
            double a = std::atan2(y - c.y, x - c.x) / kDegree;
            if (a < 0)
                a += 360.0;
            return a >= 360.0 ? a - 360.0 : a;
        };
        const double start = direction(sx, sy);
        double sweep = direction(fx, fy) - start;
        // From 350 to 10 degrees the difference is -340, made 20 here. Equal directions give a
        // full 360, not a sweep of zero.
        while (sweep <= 0)
            sweep += 360.0;
        e.shape().startAngle = start;
        e.shape().sweep = sweep;
    }

    // The tags kept as they stood (dimensions, images, kinds the model does
    // not know): their point pairs, a code 10..18 followed by its 20..28.
    void raw(cad::Entity& e)
    {
        cad::RawTags& r = e.extra->raw;
        const bool image = e.type == cad::EntityType::Image;
        for (size_t i = 0; i + 1 < r.size(); ++i) {
            const int code = r[i].first;
            // The pair must stand in adjacent tags, as 11 followed by 21; a code without its
            // partner right behind it is passed over.
            if (code < 10 || code > 18 || r[i + 1].first != code + 10)
                continue;
            if (image && code != 10)
                continue;  // the pixel vectors and the size are no points
            bool okX = false, okY = false;
            double x = r[i].second.trimmed().toDouble(&okX);
            double y = r[i + 1].second.trimmed().toDouble(&okY);
            if (!okX || !okY)
                continue;
            const double x0 = x, y0 = y;
            point(x, y);
            // Text is rewritten just for a point that moved, so kept points retain their original
            // digits.
            if (!collecting_ && (x != x0 || y != y0)) {
                r[i].second = platform::formatGeneral(x).toLatin1();
                r[i + 1].second = platform::formatGeneral(y).toLatin1();
            }
            ++i;
        }
    }

    bool collecting_;
    int next_ = 0;
};

// Walks every entity of the model space and of the blocks, with the block base points.
void walkDrawing(cad::CadDocument& doc, PointWalk& walk, bool change)
{
    // `change` has to match the mode of the walk: false for collecting, true for applying.
    // Reordering entities, blocks or base points for one pass alone would give points the results
    // of others.
    for (cad::EntityId id = doc.GetFirstEntity(); id; id = doc.GetNextEntity(id)) {
        if (!change) {
            cad::Entity copy = *doc.entity(id);
            walk.entity(copy);
        } else {
            doc.modifyEntity(id, [&](cad::Entity& e) { walk.entity(e); });
        }
    }
    for (int b = 0; b < doc.CountBlocks(); ++b) {
        cad::Block* block = doc.blockAt(b);
        if (!block)
            continue;
        walk.point(block->base.x, block->base.y);
        for (cad::Entity& e : block->entities)
            walk.entity(e);
        if (change)
            doc.blockChanged(b);
    }
}

// The engines accept a table only if it has at least two name headings. The rows below put north
// and east in columns 2 and 3, and the results are read from 6 and 7.
QStringList pointHeader()
{
    QStringList h{QStringLiteral("TT"), kHeaderName};
    h << kindHeaders(kKindXY, kSourcePacked) << kHeaderName << kindHeaders(kKindXY, kSourcePacked) << kHeaderNote;
    return h;
}

} // namespace

// The easting limits are inclusive, the northing limit is not. Easting 500000 with northing
// 1200000 converts, a block point at (0, 0) does not, and a NaN fails the comparisons and is kept.
bool convertsInDrawing(double northing, double easting)
{
    return easting >= 100000.0 && easting <= 1600000.0 && std::fabs(northing) < 9999999.0;
}

TDrawingConversion TinhchuyenDxf(cad::CadDocument& doc, const DrawingEngine& engine)
{
    TDrawingConversion out;
    PointWalk collect(true);
    walkDrawing(doc, collect, false);
    out.kept = collect.kept;
    if (collect.sources_.empty())
        return out;
    TPointTable table;
    table.rows.reserve(qsizetype(collect.sources_.size() + 2));
    table.rows << QStringList{QString(), QStringLiteral("old"), {}, {}, {}, QStringLiteral("new"), {}, {}, {}, {}};
    table.rows << pointHeader();
    for (size_t k = 0; k < collect.sources_.size(); ++k) {
        const QString name = QString::number(k + 1);
        table.rows << QStringList{name, name, platform::formatGeneral(collect.sources_[k].north),
                                  platform::formatGeneral(collect.sources_[k].east), {}, name, {}, {}, {}, {}};
    }
    TRunState run;
    out.result = engine(table, out.marks, run);
    if (out.result != RunResult::Completed)
        return out;
    PointWalk apply(false);
    apply.results_.resize(collect.sources_.size());
    for (size_t k = 0; k < collect.sources_.size(); ++k) {
        // Two heading rows stand above the points, so source 0 is row 2.
        const int row = int(k) + 2;
        bool okX = false, okY = false;
        // A cell the engine left empty fails to parse, so the point counts as failed and is not
        // moved.
        const double X = table.cell(6, row).toDouble(&okX), Y = table.cell(7, row).toDouble(&okY);
        if (okX && okY && std::isfinite(X) && std::isfinite(Y)) {
            apply.results_[k] = {X, Y, true};
            ++out.points;
        } else {
            ++out.failed;
        }
    }
    doc.beginBulkLoad();
    walkDrawing(doc, apply, true);
    doc.endBulkLoad();
    doc.setModified(true);
    return out;
}

// Both outputs are left untouched when the drawing has no valid extents.
bool drawingCentre(const cad::CadDocument& doc, double& northing, double& easting)
{
    const cad::Box box = doc.GetExtentRect();
    if (!box.valid())
        return false;
    northing = (box.minY + box.maxY) / 2.0;
    easting = (box.minX + box.maxX) / 2.0;
    return true;
}

QString dxfResultName(const QString& source, int job, const QString& newSystemText)
{
    const QString stem = StripPathExt(source);
    switch (job) {
    // Leading blanks are skipped: the stem "plan" with "UTM zone 48" gives plan_UTM.dxf.
    case 1: return stem + QStringLiteral("_") + newSystemText.section(u' ', 0, 0, QString::SectionSkipEmpty) + QStringLiteral(".dxf");
    case 2: return stem + QStringLiteral("_HN72.dxf");
    case 3: return stem + QStringLiteral("_VN2000.dxf");
    case 5: return stem + QStringLiteral("He2.dxf");
    default: return stem + QStringLiteral("_T.dxf");
    }
}

} // namespace datum
