// The commands that cut, extend and fill what is drawn (trim, extend,
// hatch) and the shapes drawn from a centre (polygon, ellipse).

#include "platform/cad/command.h"
#include "platform/cad/controller.h"
#include "platform/cad/geometry.h"

#include <cmath>
#include <optional>

namespace platform::cad {
namespace {

bool isCutter(const Entity& e)
{
    // The test lists what doesn't cut, so any type not named here, inserts included, counts as a
    // cutting edge.
    return e.type != EntityType::Text && e.type != EntityType::MText && e.type != EntityType::Attrib
           && e.type != EntityType::Hatch && e.type != EntityType::Point;
}

// The parameters t along a -> b (as a line without ends) where the other
// drawn entities cross it.
std::vector<double> crossings(const CadDocument& doc, EntityId self, const XY& a, const XY& b, double tol)
{
    std::vector<double> ts;
    const double dx = b.x - a.x, dy = b.y - a.y;
    doc.forEachEntity([&](const Entity& e) {
        if (e.id == self || !isCutter(e) || !doc.LayerGetVisible(e.layer))
            return;
        std::vector<LineString> parts;
        // Curves are flattened to short segments first, so a crossing with an arc is exact only to
        // within tol.
        flattenEntity(doc, e, tol, parts);
        for (const LineString& s : parts)
            for (size_t i = 0; i + 1 < s.size(); ++i) {
                const double ex = s[i + 1].x - s[i].x, ey = s[i + 1].y - s[i].y;
                const double den = dx * ey - dy * ex;
                // Near-zero den means the segment is parallel to the line, or lies on it, and has
                // no single crossing point.
                if (std::fabs(den) < 1e-15)
                    continue;
                const double qx = s[i].x - a.x, qy = s[i].y - a.y;
                // For a line (0,0) to (10,0) and a segment (4,-1) to (4,3), den is 40, t is 0.4
                // and u is 0.25. Only u is held to the segment, with a little slack at its ends; t
                // may lie outside 0..1, which Extend depends on. The results are unsorted, and a
                // crossing where two segments meet can appear twice.
                const double t = (qx * ey - qy * ex) / den;
                const double u = (qx * dy - qy * dx) / den;
                if (u >= -1e-12 && u <= 1 + 1e-12)
                    ts.push_back(t);
            }
    });
    return ts;
}

// Projects p onto the line: for (0,0) to (10,0) the point (3,7) gives 0.3. The result isn't
// clamped, so a point beyond an end gives a value below 0 or above 1; a line without length gives
// 0.
double paramOf(const XY& a, const XY& b, const Point3& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    return l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
}

// A line picked by a click; 0 (with a message) when the click holds none.
class LinePickCommand : public CadCommand {
public:
    using CadCommand::CadCommand;
    // Clicks go to onLine() and are not collected as points, so the command goes on until the user
    // ends it. Subclasses may count on a Line with at least two vertices, passed as a reference
    // into the document.
    void clicked(const Point3& p) override
    {
        const EntityId id = doc().pick(p.x, p.y, pickTolerance());
        const Entity* e = id ? doc().entity(id) : nullptr;
        if (!e || e->type != EntityType::Line || e->v.size() < 2) {
            say(QStringLiteral("Chọn một đoạn thẳng (Line)."));
            return;
        }
        onLine(*e, p);
    }

protected:
    virtual void onLine(const Entity& line, const Point3& p) = 0;
    // A tenth of the pick tolerance keeps the flattening finer than what a click can tell apart,
    // and the lower bound keeps it above zero.
    double tol() const { return std::max(pickTolerance() / 10, 1e-9); }
};

class Trim : public LinePickCommand {
public:
    using LinePickCommand::LinePickCommand;
    QString firstPrompt() const override { return QStringLiteral("Chọn phần đoạn thẳng cần cắt bỏ:"); }

protected:
    // The piece removed is the one between the nearest crossings on either side of the click. With
    // crossings at 0.2, 0.5 and 0.8 and a click at 0.6, the original keeps 0 to 0.5, a new line
    // takes 0.8 to 1, and the crossing at 0.2 plays no part.
    void onLine(const Entity& line, const Point3& p) override
    {
        const XY a{line.v[0].x, line.v[0].y}, b{line.v[1].x, line.v[1].y};
        const double tc = paramOf(a, b, p);
        std::optional<double> lo, hi;
        for (double t : crossings(doc(), line.id, a, b, tol())) {
            // Crossings at the line's own ends don't count: there is nothing beyond them to keep,
            // and a cut at 1 would leave a rest without length.
            if (t <= 1e-9 || t >= 1 - 1e-9)
                continue;
            if (t < tc && (!lo || t > *lo)) lo = t;
            if (t > tc && (!hi || t < *hi)) hi = t;
        }
        if (!lo && !hi) {
            say(QStringLiteral("Đoạn thẳng không cắt đối tượng nào, không cắt được."));
            return;
        }
        // The end points and the id are copied before anything changes, because line refers to the
        // entity being modified and at() must go on measuring along the original line.
        const Vertex va = line.v[0], vb = line.v[1];
        const auto at = [&](double t) {
            return PolyVertex{va.x + (vb.x - va.x) * t, va.y + (vb.y - va.y) * t, va.z + (vb.z - va.z) * t, 0, 0, 0};
        };
        const EntityId id = line.id;
        doc().beginUndoGroup();
        if (lo && hi) {
            const PolyVertex h = at(*hi);
            // The copy is taken while the line still has its far end; its start then moves to hi
            // and the original's end to lo. Shortening first would lose that end.
            const EntityId rest = doc().EntityCopy(id);
            doc().modifyEntity(rest, [&](Entity& e) { e.v.setVertex(0, h); });
            doc().modifyEntity(id, [&](Entity& e) { e.v.setVertex(1, at(*lo)); });
            created(rest);
        } else if (lo) {
            doc().modifyEntity(id, [&](Entity& e) { e.v.setVertex(1, at(*lo)); });
        } else {
            doc().modifyEntity(id, [&](Entity& e) { e.v.setVertex(0, at(*hi)); });
        }
        doc().endUndoGroup();
        ask(QStringLiteral("Chọn phần cần cắt bỏ tiếp (chuột phải để kết thúc):"));
    }
};

class Extend : public LinePickCommand {
public:
    using LinePickCommand::LinePickCommand;
    QString firstPrompt() const override { return QStringLiteral("Chọn đầu đoạn thẳng cần kéo dài:"); }

protected:
    void onLine(const Entity& line, const Point3& p) override
    {
        const XY a{line.v[0].x, line.v[0].y}, b{line.v[1].x, line.v[1].y};
        // The half of the line that was clicked decides which end moves; the middle counts as the
        // end.
        const bool atEnd = paramOf(a, b, p) >= 0.5;
        std::optional<double> best;
        for (double t : crossings(doc(), line.id, a, b, tol())) {
            // Of the crossings beyond the chosen end the nearest wins: at 1.5 and 2 a line (0,0)
            // to (10,0) grows to (15,0). The small margin skips an edge the end already touches,
            // so another click carries on to the next one.
            if (atEnd && t > 1 + 1e-9 && (!best || t < *best)) best = t;
            if (!atEnd && t < -1e-9 && (!best || t > *best)) best = t;
        }
        if (!best) {
            say(QStringLiteral("Không có đối tượng nào để kéo dài tới."));
            return;
        }
        const Vertex va = line.v[0], vb = line.v[1];
        const double t = *best;
        const PolyVertex to{va.x + (vb.x - va.x) * t, va.y + (vb.y - va.y) * t, va.z + (vb.z - va.z) * t, 0, 0, 0};
        doc().modifyEntity(line.id, [&](Entity& e) { e.v.setVertex(atEnd ? 1 : 0, to); });
        ask(QStringLiteral("Chọn đầu đoạn thẳng cần kéo dài tiếp (chuột phải để kết thúc):"));
    }
};

// Counts how often a ray to the right of the point crosses the ring; an odd count means inside.
// Comparing with > on both ends counts a vertex at exactly height y once, and it rules out level
// edges, so the division never meets a zero. Starting j at the last point includes the closing
// edge.
bool inside(const LineString& ring, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const XY& p = ring[i];
        const XY& q = ring[j];
        if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x)
            in = !in;
    }
    return in;
}

// Sums signed trapezoids edge by edge and drops the sign, so the ring's direction doesn't matter.
// A 2 by 1 rectangle sums to 4 in size and gives 2.
double ringArea(const LineString& r)
{
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        a += (r[j].x + r[i].x) * (r[j].y - r[i].y);
    return std::fabs(a) / 2;
}

// A click inside a closed polyline, rectangle or circle fills the smallest
// one around it with a solid hatch.
class Hatch : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Chọn điểm bên trong vùng cần tô:"); }
    void pointGiven(const Point3& p, size_t) override
    {
        const Entity* best = nullptr;
        double bestArea = 0;
        const double tol = std::max(pickTolerance() / 10, 1e-9);
        doc().forEachEntity([&](const Entity& e) {
            // A polyline counts as closed by its flag or when its first and last vertices match
            // exactly; a tiny gap is enough to leave it out.
            const bool closed = (e.type == EntityType::Polyline && (e.closed || (e.v.size() > 2 && e.v.front().x == e.v.back().x && e.v.front().y == e.v.back().y)))
                                || e.type == EntityType::Rectangle
                                || (e.type == EntityType::Arc && e.shape().arcKind == ArcKind::Circle);
            if (!closed || !doc().LayerGetVisible(e.layer))
                return;
            std::vector<LineString> parts;
            flattenEntity(doc(), e, tol, parts);
            if (parts.empty() || parts[0].size() < 3 || !inside(parts[0], p.x, p.y))
                return;
            const double area = ringArea(parts[0]);
            // With nested outlines the smallest one holding the click wins. Only that outline is
            // used, so smaller shapes inside it that don't hold the click are filled over.
            if (!best || area < bestArea) {
                best = &e;
                bestArea = area;
            }
        });
        pts().clear();
        if (!best) {
            say(QStringLiteral("Điểm chọn không nằm trong vùng khép kín nào."));
            return;
        }
        // The document's vertex list is shared by the drawing calls, so leftovers are dropped
        // before the outline goes in and again once AddHatchPath has taken it.
        doc().ClearVertices();
        if (best->type == EntityType::Arc) {
            const Vertex& c = best->v[0];
            // Two opposite points with bulge 1 describe the circle exactly, since each bulge is a
            // half turn (4 atan 1 = 180 degrees); the flattened outline served only for the
            // search.
            doc().AddVertex2(c.x + best->shape().radius, c.y, c.z, 1, 0, 0);
            doc().AddVertex2(c.x - best->shape().radius, c.y, c.z, 1, 0, 0);
        } else if (best->type == EntityType::Rectangle) {
            std::vector<LineString> parts;
            flattenEntity(doc(), *best, tol, parts);
            // The last point of the flattened ring is left out, as it repeats the first.
            for (size_t i = 0; i + 1 < parts[0].size(); ++i)
                doc().AddVertex(parts[0][i].x, parts[0][i].y, 0);
        } else {
            for (size_t i = 0; i < best->v.size(); ++i)
                doc().AddVertex2(best->v[i].x, best->v[i].y, best->v[i].z, best->v.bulge(i), 0, 0);
        }
        doc().AddHatchPath();
        doc().ClearVertices();
        created(doc().AddHatch(QString(), QStringLiteral("SOLID"), 1, 0));
        ask(QStringLiteral("Chọn điểm bên trong vùng cần tô tiếp (chuột phải để kết thúc):"));
    }
};

class Polygon : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Số cạnh <6> hoặc tâm đa giác:"); }
    bool typed(const QString&, const QString& line) override
    {
        bool ok = false;
        const int n = line.toInt(&ok);
        // The number of sides is accepted only before the centre is given. Text that isn't a whole
        // number returns false and is left to the caller, while a number out of range is answered
        // here and the old value stays.
        if (!ok || !pts().empty())
            return false;
        if (n < 3 || n > 1024) {
            say(QStringLiteral("Số cạnh từ 3 đến 1024."));
            return true;
        }
        sides_ = n;
        ask(QStringLiteral("Tâm đa giác:"));
        return true;
    }
    void pointGiven(const Point3& p, size_t n) override
    {
        if (n == 1) {
            ask(QStringLiteral("Một đỉnh của đa giác:"));
            return;
        }
        const Point3 c = pts()[0];
        const double r = std::hypot(p.x - c.x, p.y - c.y);
        if (r <= 0) {
            // A vertex on the centre gives no radius; dropping it keeps the centre, and the next
            // click is again the second point.
            pts().resize(1);
            return;
        }
        const double a0 = std::atan2(p.y - c.y, p.x - c.x);
        doc().ClearVertices();
        // Starting at the angle of the clicked point puts the first vertex on it. With 4 sides,
        // centre (0,0) and click (1,0), the vertices are (1,0), (0,1), (-1,0) and (0,-1).
        for (int i = 0; i < sides_; ++i)
            doc().AddVertex(c.x + r * std::cos(a0 + 2 * kPi * i / sides_), c.y + r * std::sin(a0 + 2 * kPi * i / sides_), c.z);
        created(doc().AddPolyline(0, true));
        doc().ClearVertices();
        finish();
    }

private:
    int sides_ = 6;
};

class Ellipse : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Tâm e líp:"); }
    void pointGiven(const Point3& p, size_t n) override
    {
        if (n == 1) { ask(QStringLiteral("Đầu trục thứ nhất:")); return; }
        const Point3 c = pts()[0];
        const double mx = pts()[1].x - c.x, my = pts()[1].y - c.y, major = std::hypot(mx, my);
        if (n == 2) {
            if (major <= 0) { pts().resize(1); return; }
            ask(QStringLiteral("Khoảng cách nửa trục thứ hai:"));
            return;
        }
        // the other half axis: the distance of the point from the first axis
        const double minor = std::fabs((p.x - c.x) * my - (p.y - c.y) * mx) / major;
        if (minor <= 0) { pts().resize(2); return; }
        // The ratio handed on stays at most 1. If the second half axis is longer, it becomes the
        // main one by a quarter turn of the first: axis (4,0) with distance 6 gives (0,6) and
        // ratio 4/6.
        if (minor <= major)
            created(doc().AddEllipse(c.x, c.y, c.z, mx, my, minor / major));
        else
            created(doc().AddEllipse(c.x, c.y, c.z, -my * minor / major, mx * minor / major, major / minor));
        finish();
    }
};

} // namespace

void addModifyCommands(CommandTable& t)
{
    t.add<Trim>({CmdTrim});
    t.add<Extend>({CmdExtend});
    t.add<Hatch>({CmdHatch});
    t.add<Polygon>({CmdPolygon});
    t.add<Ellipse>({CmdEllipse});
}

} // namespace platform::cad
