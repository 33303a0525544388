// The tool commands: a drawing to an image, and a scanned image fitted to
// the ground by points picked on it.

#include "platform/cad/command.h"
#include "platform/cad/controller.h"
#include "platform/cad/view3d.h"

namespace platform::cad {
namespace {

// Several numbers share this class, and number() tells which was asked for. Although the command
// is instant, setProjection() ends the running command, so a change of projection still stops
// whatever was being drawn.
class View3D : public CadCommand {
public:
    using CadCommand::CadCommand;
    bool instant() const override { return true; }
    void started() override
    {
        ViewPreset v;
        // The presets number asks for a dialog instead of setting a projection; a number that
        // presetOfCommand() does not know has no effect.
        if (number() == CmdViewpointPresets) {
            requestDialog(number());
        } else if (presetOfCommand(number(), &v)) {
            controller().setProjection(presetProjection(v));
            say(v == ViewPreset::Top ? QStringLiteral("Mặt bằng (xem từ đỉnh).")
                                     : QStringLiteral("Hình chiếu 3D: chỉ xem, thu phóng và kéo; các lệnh vẽ, sửa dùng trong mặt bằng."));
        }
    }
};

class RasterDialog : public CadCommand {
public:
    using CadCommand::CadCommand;
    bool instant() const override { return true; }
    void started() override { requestDialog(number()); }
};

// Solves for s and t by Cramer's rule on the edge vectors a = u*w and b = v*h, so turned images
// work too. With p0 = (0, 0), a = (4, 0) and b = (0, 2), the point (1, 1) gives det = 8, s = 2/8 =
// 0.25 and t = 4/8 = 0.5: inside. Points on the edge count as inside.
bool insideImage(const Entity& e, double x, double y)
{
    if (e.type != EntityType::Image || e.v.empty() || !e.extra)
        return false;
    const EntityExtra& k = *e.extra;
    // (x, y) = p0 + s*u*w + t*v*h with 0 <= s, t <= 1
    const double ax = k.ux * k.param0, ay = k.uy * k.param0, bx = k.vx * k.param1, by = k.vy * k.param1;
    // Zero when an edge has no length or both edges are parallel; such an image covers no area,
    // and the division below would fail.
    const double det = ax * by - ay * bx;
    if (det == 0)
        return false;
    const double dx = x - e.v[0].x, dy = y - e.v[0].y;
    const double s = (dx * by - dy * bx) / det, t = (ax * dy - ay * dx) / det;
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

// The image first (the one selected, or a click inside it), then the points
// on it; a right click with two or more asks the host for their true
// coordinates.
class Calibrate : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Chọn ảnh cần hiệu chỉnh (nhấn vào trong ảnh):"); }
    void started() override
    {
        // The picks live in the controller, so they outlast this command; what an earlier run left
        // there is dropped first.
        auto& picks = controller().calibrationPicks();
        picks = {};
        int images = 0;
        EntityId one = 0;
        for (EntityId id : doc().selection())
            if (const Entity* e = doc().entity(id); e && e->type == EntityType::Image) { ++images; one = id; }
        // Exactly one selected image is taken without a click. With none or several, the first
        // prompt stands and clicked() decides.
        if (images == 1) {
            picks.image = one;
            askPoint();
        }
    }
    void clicked(const Point3& p) override
    {
        auto& picks = controller().calibrationPicks();
        // The click that finds the image is not counted as a calibration point.
        if (!picks.image) {
            EntityId found = 0;
            doc().forEachEntity([&](const Entity& e) {
                if (insideImage(e, p.x, p.y)) found = e.id;   // the last drawn lies on top
            });
            if (!found) {
                say(QStringLiteral("Không có ảnh chèn tại điểm này."));
                return;
            }
            picks.image = found;
            doc().SelClear();
            doc().SelectEntity(found);
            askPoint();
            return;
        }
        picks.points.push_back(p);
        pts().push_back(p);
        askPoint();
    }
    void rightClicked() override
    {
        const auto& picks = controller().calibrationPicks();
        const bool enough = picks.image && picks.points.size() >= 2;
        if (!enough)
            say(QStringLiteral("Cần chọn ảnh và ít nhất hai điểm trên ảnh để hiệu chỉnh."));
        // The controller's finish() leaves the picks alone, so they are still there for the dialog
        // requested next.
        finish();
        if (enough)
            requestDialog(CmdCalibrate);
    }

private:
    void askPoint() const
    {
        const size_t n = controller().calibrationPicks().points.size();
        ask(QStringLiteral("Điểm thứ %1 trên ảnh (chuột phải để nhập tọa độ thật):").arg(n + 1));
    }
};

} // namespace

void addToolCommands(CommandTable& t)
{
    t.add<View3D>({130, 131, 132, 133, 134, 135, 136, 137, 138, 139, CmdViewpointPresets});
    t.add<RasterDialog>({CmdMakeRasterize});
    t.add<Calibrate>({CmdCalibrate});
}

} // namespace platform::cad
