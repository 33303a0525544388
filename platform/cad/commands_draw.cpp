// The drawing commands (points, lines, polylines, rectangles, circles, arcs,
// texts) and the measuring ones.

#include "platform/cad/command.h"
#include "platform/cad/controller.h"
#include "platform/cad/geometry.h"

#include <cmath>

namespace platform::cad {
namespace {

// A point entity at each click, there before the click's event.
class PointInput : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Chọn điểm:"); }
    void pressed(const Point3& p) override
    {
        // With markers off the click still stores its point, but no entity is made. The entity
        // takes the position from before the event's handlers run, while clicked() stores the one
        // they leave.
        if (controller().pointMarkers())
            created(doc().AddPoint(p.x, p.y, p.z));
    }
};

// Joins each new point to the one before it, so four clicks give three separate line entities.
class LineChain : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Điểm đầu:"); }
    void pointGiven(const Point3& p, size_t n) override
    {
        if (n >= 2) {
            // n already counts p, so n - 2 is the point before it.
            const Point3& a = pts()[n - 2];
            created(doc().AddLine(a.x, a.y, a.z, p.x, p.y, p.z));
            // the chain is undone as one, unless an undo came in between
            if (n >= 3 && doc().undoLevels() == levels_ + 1)
                doc().joinLastUndo();
            // Read after any join, as the base for the next line: with 5 kept here, the next line
            // is joined only if it brings the count to exactly 6.
            levels_ = doc().undoLevels();
        }
        ask(QStringLiteral("Điểm tiếp theo (chuột phải để kết thúc):"));
    }

private:
    // The undo level after the last line; not read until the third point, when the first line has
    // set it.
    size_t levels_ = 0;
};

// One vertex per click; the polyline is made when the command ends (right
// click or Esc: what was clicked is kept), or closed by a typed "C".
class Polyline : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Điểm đầu của đường:"); }
    void pointGiven(const Point3&, size_t) override
    {
        ask(QStringLiteral("Điểm tiếp theo (C: khép kín, chuột phải: kết thúc):"));
    }
    bool typed(const QString&, const QString& line) override
    {
        if (line.compare(QLatin1String("C"), Qt::CaseInsensitive) != 0)
            return false;
        // A closed outline needs three points. With fewer, C ends the command and makes nothing.
        if (pts().size() >= 3)
            make(true);
        pts().clear();
        finish();
        return true;
    }
    // The points become an entity only in complete(), which the default Esc does not call; going
    // through the right click keeps them.
    void escaped() override { rightClicked(); }

protected:
    void complete() override
    {
        if (pts().size() >= 2)
            make(false);
    }

private:
    void make(bool closed)
    {
        // The document gathers vertices in a list of its own, so it is emptied before this
        // polyline's points go in.
        doc().ClearVertices();
        for (const Point3& p : pts()) doc().AddVertex(p.x, p.y, p.z);
        created(doc().AddPolyline(0, closed));
    }
};

class Rectangle : public TwoPointCommand {
public:
    using TwoPointCommand::TwoPointCommand;
    QString firstPrompt() const override { return QStringLiteral("Góc thứ nhất:"); }

protected:
    QString secondPrompt() const override { return QStringLiteral("Góc đối diện:"); }
    void made(const Point3& a, const Point3& b) override
    {
        // The corners may come in any order: (10, 2) and (4, 6) give width 6, height 4 and centre
        // (7, 4).
        const double w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
        // Corners in line with an axis enclose nothing: no entity is made, but the command still
        // ends.
        if (w > 0 && h > 0)
            created(doc().AddRect((a.x + b.x) / 2, (a.y + b.y) / 2, a.z, w, h, 0));
        finish();
    }
};

// Centre and radius, centre and diameter, or the two ends of a diameter. A
// typed radius or diameter stands for the second point.
class Circle2 : public TwoPointCommand {
public:
    using TwoPointCommand::TwoPointCommand;
    QString firstPrompt() const override
    {
        return number() == CmdCircle2P ? QStringLiteral("Điểm đầu đường kính:") : QStringLiteral("Tâm đường tròn:");
    }
    bool pointFromNumber(double v, const Point3& first, Point3* second) const override
    {
        // A number gives no direction for the other end of a diameter, so this form waits for a
        // point.
        if (number() == CmdCircle2P)
            return false;
        *second = first;
        // The second point lies v to the east, so made() measures v again: a centre at x 100 and a
        // typed 25 give x 125 and a distance of 25.
        second->x += v;
        return true;
    }

protected:
    QString secondPrompt() const override
    {
        return number() == CmdCircleRadius     ? QStringLiteral("Bán kính (điểm hoặc số):")
               : number() == CmdCircleDiameter ? QStringLiteral("Đường kính (điểm hoặc số):")
                                               : QStringLiteral("Điểm cuối đường kính:");
    }
    void made(const Point3& a, const Point3& b) override
    {
        double cx = a.x, cy = a.y;
        // The distance is the radius in one form and the diameter in the other two. Points (0, 0)
        // and (6, 8) are 10 apart: radius 10 or 5 around (0, 0), or radius 5 around the middle (3,
        // 4) for two ends.
        double r = std::hypot(b.x - cx, b.y - cy);
        if (number() == CmdCircleDiameter) r /= 2;
        if (number() == CmdCircle2P) { cx = (a.x + b.x) / 2; cy = (a.y + b.y) / 2; r /= 2; }
        if (r > 0) created(doc().AddCircle(cx, cy, a.z, r));
        finish();
    }
};

// A circle or an arc through three points.
class Through3 : public CadCommand {
public:
    using CadCommand::CadCommand;
    int steps() const override { return 3; }
    QString firstPrompt() const override { return QStringLiteral("Điểm thứ nhất:"); }
    void pointGiven(const Point3&, size_t n) override
    {
        if (n != 3) {
            ask(n == 1 ? QStringLiteral("Điểm thứ hai:") : QStringLiteral("Điểm thứ ba:"));
            return;
        }
        const std::vector<Point3>& p = pts();
        if (number() == CmdArc3P) {
            // An id of 0 means no arc was made, so it is not announced with created(). The first
            // point's height serves for the whole arc.
            const EntityId id = doc().AddArc3P(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[0].z);
            if (id) created(id);
            else say(QStringLiteral("Ba điểm thẳng hàng: không có cung tròn."));
        } else {
            // Left unset here and read only when circleThrough succeeds.
            double cx, cy, r;
            if (circleThrough(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, &cx, &cy, &r))
                created(doc().AddCircle(cx, cy, p[0].z, r));
            else
                say(QStringLiteral("Ba điểm thẳng hàng: không có đường tròn."));
        }
        // Ends after a failure too, so three new points need a new start of the command.
        finish();
    }
};

// An arc by start, centre and end, or by centre, start and end; counter-clockwise.
class ArcByCentre : public CadCommand {
public:
    using CadCommand::CadCommand;
    int steps() const override { return 3; }
    QString firstPrompt() const override
    {
        return startFirst() ? QStringLiteral("Điểm đầu cung:") : QStringLiteral("Tâm cung:");
    }
    void pointGiven(const Point3&, size_t n) override
    {
        if (n != 3) {
            ask(n == 1 ? (startFirst() ? QStringLiteral("Tâm cung:") : QStringLiteral("Điểm đầu cung:"))
                       : QStringLiteral("Điểm cuối cung:"));
            return;
        }
        // The two forms differ only in the order of the first two clicks; from here on they share
        // the same steps.
        const Point3 s = startFirst() ? pts()[0] : pts()[1];
        const Point3 ctr = startFirst() ? pts()[1] : pts()[0];
        const Point3 e = pts()[2];
        // The start alone sets the radius. The end point gives only a direction and need not lie
        // on the arc.
        const double r = std::hypot(s.x - ctr.x, s.y - ctr.y);
        const double a0 = std::atan2(s.y - ctr.y, s.x - ctr.x) * 180 / kPi;
        const double a1 = std::atan2(e.y - ctr.y, e.x - ctr.x) * 180 / kPi;
        // A difference of zero or less gains full turns until it is positive, which keeps the arc
        // counter-clockwise: from 90 to -90 gives -180, then 180. An end in the same direction as
        // the start gives 360, a full circle.
        double sweep = a1 - a0;
        while (sweep <= 0) sweep += 360;
        if (r > 0) created(doc().AddArc(ctr.x, ctr.y, ctr.z, r, a0, sweep));
        finish();
    }

private:
    bool startFirst() const { return number() == CmdArcStartCentreEnd; }
};

// The insertion point, then the text typed in the command window.
class TextCommand : public CadCommand {
public:
    using CadCommand::CadCommand;
    // Counts clicks only; the command stays open after its one click to wait for the text.
    int steps() const override { return 1; }
    QString firstPrompt() const override { return QStringLiteral("Điểm chèn chữ:"); }
    void pointGiven(const Point3&, size_t) override { ask(QStringLiteral("Nội dung chữ (Enter để ghi):")); }
    bool typed(const QString& raw, const QString&) override
    {
        // Before the insertion point is given, a typed line is not the text and goes back to the
        // controller.
        if (pts().size() != 1)
            return false;
        // The raw line is used, so spaces at its ends stay in the text. An empty line ends the
        // command with no entity.
        if (!raw.isEmpty()) {
            const Point3 p = pts()[0];
            const double h = controller().textHeight();
            created(number() == CmdText ? doc().AddText2(raw, p.x, p.y, p.z, 0, h, 1, 0, 0)
                                        : doc().AddMText(raw, p.x, p.y, p.z, h));
        }
        finish();
        return true;
    }
};

class MeasureDistance : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Điểm đầu đo khoảng cách:"); }
    void pointGiven(const Point3& p, size_t n) override
    {
        if (n >= 2) {
            const Point3& a = pts()[n - 2];
            // Distance and running total are measured in plan; height stays apart. From (0, 0, 1)
            // to (3, 4, 3) the distance is 5 and the height difference 2, positive when the new
            // point is higher.
            const double d = std::hypot(p.x - a.x, p.y - a.y);
            total_ += d;
            say(QStringLiteral("Khoảng cách = %1; chênh cao = %2; cộng dồn = %3").arg(num3(d), num3(p.z - a.z), num3(total_)));
        }
        ask(QStringLiteral("Điểm tiếp theo (chuột phải để kết thúc):"));
    }

private:
    double total_ = 0;
};

// The area of the clicked vertices, or of the one selected polyline when none
// was clicked; told when the command completes.
class MeasureArea : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Đỉnh thứ nhất của vùng đo diện tích:"); }
    void pointGiven(const Point3&, size_t) override { ask(QStringLiteral("Đỉnh tiếp theo (chuột phải để tính):")); }

protected:
    // Runs on a right click only; Esc ends the command without telling an area.
    void complete() override
    {
        const size_t n = pts().size();
        if (n >= 3) {
            // A temporary outline that never enters the drawing, made so that clicked points and a
            // selected polyline are measured by the same functions.
            Entity e;
            e.type = EntityType::Polyline;
            e.closed = true;
            for (const Point3& p : pts()) e.v.push_back({p.x, p.y, p.z, 0, 0, 0});
            tell(e);
        } else if (n == 0 && doc().SelCount() == 1) {
            // Reached only with no clicks: one or two points give no result, even with a polyline
            // selected.
            const Entity* e = doc().entity(doc().selection().front());
            if (e && (e->type == EntityType::Polyline || e->type == EntityType::Rectangle))
                tell(*e);
        }
    }

private:
    void tell(const Entity& e) const
    {
        say(QStringLiteral("Diện tích = %1; chu vi = %2").arg(num3(polylineArea(e)), num3(polylineLength(e))));
    }
};

} // namespace

// Where several numbers share a class, each object gets its own number from the table and chooses
// its prompts and geometry by it.
void addDrawCommands(CommandTable& t)
{
    t.add<PointInput>({CmdPointInput});
    t.add<LineChain>({CmdLine});
    t.add<Polyline>({CmdPolyline});
    t.add<Rectangle>({CmdRectangle});
    t.add<Circle2>({CmdCircleRadius, CmdCircleDiameter, CmdCircle2P});
    t.add<Through3>({CmdCircle3P, CmdArc3P});
    t.add<ArcByCentre>({CmdArcStartCentreEnd, CmdArcCentreStartEnd});
    t.add<TextCommand>({CmdText, CmdMText});
    t.add<MeasureDistance>({CmdMeasureDistance});
    t.add<MeasureArea>({CmdMeasureArea});
}

} // namespace platform::cad
