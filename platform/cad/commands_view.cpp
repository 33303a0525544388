// The view commands (zooms, pan) and the object-snap switches.

#include "platform/cad/command.h"
#include "platform/cad/controller.h"

#include <algorithm>
#include <cmath>

namespace platform::cad {
namespace {

// ---- run at once ----

class ZoomStep : public CadCommand {
public:
    using CadCommand::CadCommand;
    // Execute() runs an instant command without ending the active one, so a zoom in the middle of
    // drawing keeps the points given so far.
    bool instant() const override { return true; }
    void started() override
    {
        switch (number()) {
        case CmdZoomExtents: controller().zoomExtents(); break;
        // The factors 2 and 0.5 cancel out: within the scale limits, one step in and one step out
        // restore the scale.
        case CmdZoomIn: controller().zoomBy(2); break;
        case CmdZoomOut: controller().zoomBy(0.5); break;
        case CmdZoomPrevious: controller().zoomPrevious(); break;
        default: break;
        }
    }
};

class ZoomSelection : public CadCommand {
public:
    using CadCommand::CadCommand;
    bool instant() const override { return true; }
    void started() override
    {
        Box b;
        for (EntityId id : doc().selection()) b.add(doc().entityBox(id));
        // The test comes before pushView(), so a selection without a valid box adds no entry to
        // the view history.
        if (b.valid()) { pushView(); view().zoomToBox(b); viewChanged(); }
    }
};

// Gives the bit that snapPoint() tests in the snap mode. The kinds are separate bits, so several
// can be on together; 0 means the command has no snap kind.
int snapBitOf(int command)
{
    switch (command) {
    case CmdSnapNode: return SnapNode;
    case CmdSnapEnd: return SnapEnd;
    case CmdSnapMiddle: return SnapMid;
    case CmdSnapCentre: return SnapCenter;
    case CmdSnapNearest: return SnapNearest;
    case CmdSnapIntersection: return SnapIntersection;
    case CmdSnapPerpendicular: return SnapPerpendicular;
    case CmdSnapTangent: return SnapTangent;
    case CmdSnapInsertion: return SnapInsertion;
    default: return 0;
    }
}

class SnapSwitch : public CadCommand {
public:
    using CadCommand::CadCommand;
    bool instant() const override { return true; }
    void started() override
    {
        // CmdSnapOff has no bit of its own and must be caught before snapBitOf(), which would
        // return 0 for it.
        if (number() == CmdSnapOff) snapOff();
        else toggleSnap(snapBitOf(number()));
    }
};

// ---- fed by clicks ----

class ZoomWindow : public TwoPointCommand {
public:
    using TwoPointCommand::TwoPointCommand;
    QString firstPrompt() const override { return QStringLiteral("Góc thứ nhất của cửa sổ phóng:"); }

protected:
    QString secondPrompt() const override { return QStringLiteral("Góc đối diện:"); }
    void made(const Point3& a, const Point3& b) override
    {
        // The box sorts the corners, so they may be clicked in either order. zoomWindow() stores
        // the old view itself and ignores a window without area; the command ends in both cases.
        Box w;
        w.add(a.x, a.y);
        w.add(b.x, b.y);
        controller().zoomWindow(w);
        finish();
    }
};

class ZoomDrag : public TwoPointCommand {
public:
    using TwoPointCommand::TwoPointCommand;
    QString firstPrompt() const override { return QStringLiteral("Điểm gốc (kéo lên phóng to, xuống thu nhỏ):"); }

protected:
    QString secondPrompt() const override { return QStringLiteral("Điểm thứ hai:"); }
    void made(const Point3& a, const Point3& b) override
    {
        // upwards zooms in: one view height doubles the scale
        CadViewport& v = view();
        // The drag as a fraction of the view height: drawing units times scale gives pixels. At
        // scale 2 and height 600, 150 units up is 300 pixels, so dy = 0.5 and the factor is
        // 2^(0.5*2) = 2; the same drag down gives 0.5. The max() keeps a view without height from
        // dividing by zero.
        const double dy = (b.y - a.y) * v.scale / std::max(1, v.height);
        // The old view has to be stored before it is changed, or zoomPrevious() would return to
        // the new one.
        pushView();
        v.zoomAbout(std::pow(2.0, dy * 2), a.x, a.y);
        viewChanged();
        finish();
    }
};

class Pan : public TwoPointCommand {
public:
    using TwoPointCommand::TwoPointCommand;
    QString firstPrompt() const override { return QStringLiteral("Điểm gốc dịch chuyển màn hình:"); }

protected:
    QString secondPrompt() const override { return QStringLiteral("Điểm đến:"); }
    void made(const Point3& a, const Point3& b) override
    {
        pushView();
        view().panBy(b.x - a.x, b.y - a.y);
        viewChanged();
        finish();
    }
};

// Needs one point, so it handles pointGiven() itself rather than building on TwoPointCommand. The
// scale stays as it was.
class Centre : public CadCommand {
public:
    using CadCommand::CadCommand;
    int steps() const override { return 1; }
    QString firstPrompt() const override { return QStringLiteral("Điểm đặt giữa màn hình:"); }
    void pointGiven(const Point3& p, size_t) override
    {
        pushView();
        view().centerX = p.x;
        view().centerY = p.y;
        viewChanged();
        finish();
    }
};

} // namespace

void addViewCommands(CommandTable& t)
{
    t.add<ZoomStep>({CmdZoomExtents, CmdZoomIn, CmdZoomOut, CmdZoomPrevious});
    t.add<ZoomSelection>({CmdZoomSelection});
    t.add<ZoomWindow>({CmdZoomWindow});
    t.add<ZoomDrag>({CmdZoomDrag});
    t.add<Pan>({CmdPan});
    t.add<Centre>({CmdCentre});
    // A snap number added here also needs a case in snapBitOf(), and likewise a ZoomStep number
    // needs one in its switch; otherwise the command runs without effect.
    t.add<SnapSwitch>({CmdSnapNode, CmdSnapEnd, CmdSnapMiddle, CmdSnapCentre, CmdSnapNearest, CmdSnapIntersection,
                       CmdSnapPerpendicular, CmdSnapTangent, CmdSnapInsertion, CmdSnapOff});
}

} // namespace platform::cad
