// The selection and editing commands, undo and redo, the drawing's facts and
// the commands that open a window of the host.

#include "platform/cad/command.h"
#include "platform/cad/controller.h"
#include <cmath>
#include <functional>

namespace platform::cad {
namespace {

// ---- selection ----

// Each click makes the entity under it the selection (or none).
class Pick : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Chọn đối tượng:"); }
    void pressed(const Point3& p) override
    {
        EntityId id = doc().pick(p.x, p.y, pickTolerance());
        if (!id)
            id = doc().pick(cursor().x, cursor().y, pickTolerance());
        setPicked(id);
        doc().SelClear();
        if (id) doc().SelectEntity(id);
    }
};

// Two corners per window, added to the selection: left to right what lies
// inside, right to left whatever the window crosses.
class WindowSelect : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Góc thứ nhất của cửa sổ chọn:"); }
    void pointGiven(const Point3&, size_t n) override
    {
        if (n == 1) { ask(QStringLiteral("Góc đối diện:")); return; }
        const Point3 a = pts()[0], b = pts()[1];
        Box w;
        w.add(a.x, a.y);
        w.add(b.x, b.y);
        for (EntityId id : doc().selectWindow(w, b.x < a.x)) doc().SelectEntity(id, true);
        say(QStringLiteral("Đã chọn %1 đối tượng.").arg(doc().SelCount()));
        pts().clear();
        ask(QStringLiteral("Góc thứ nhất của cửa sổ chọn (chuột phải để kết thúc):"));
    }
};

// ---- done as they start ----

class OneShot : public CadCommand {
public:
    using CadCommand::CadCommand;
    void started() override
    {
        run();
        finish();
    }

protected:
    virtual void run() = 0;
};

class UndoRedo : public OneShot {
public:
    using OneShot::OneShot;

protected:
    void run() override
    {
        if (number() == CmdUndo) {
            if (!doc().Undo()) say(QStringLiteral("Không còn gì để hoàn tác."));
        } else if (!doc().Redo()) {
            say(QStringLiteral("Không còn gì để làm lại."));
        }
    }
};

class SelectLayer : public OneShot {
public:
    using OneShot::OneShot;

protected:
    void run() override
    {
        CadDocument& d = doc();
        d.forEachEntity([&](const Entity& e) {
            if (e.layer == d.curLayer() && d.LayerGetVisible(e.layer)) d.SelectEntity(e.id);
        });
        say(QStringLiteral("Đã chọn %1 đối tượng.").arg(d.SelCount()));
    }
};

class DrawingFacts : public OneShot {
public:
    using OneShot::OneShot;

protected:
    void run() override
    {
        const CadDocument& d = doc();
        const Box b = d.GetExtentRect();
        say(QStringLiteral("Số đối tượng: %1; số lớp: %2; số khối: %3").arg(d.CountEntities())
                .arg(d.layers().size()).arg(d.CountBlocks()));
        if (b.valid())
            say(QStringLiteral("Phạm vi: X %1 .. %2, Y %3 .. %4").arg(num3(b.minX), num3(b.maxX), num3(b.minY), num3(b.maxY)));
    }
};

class HostDialog : public OneShot {
public:
    using OneShot::OneShot;

protected:
    void run() override { requestDialog(number()); }
};

// ---- editing the selection ----

// With nothing selected an edit first gathers entities by clicks until a
// right click; then it takes its two points.
class EditCommand : public TwoPointCommand {
public:
    using TwoPointCommand::TwoPointCommand;
    int steps() const override { return 0; }
    void started() override
    {
        if (doc().SelCount() == 0) {
            selecting_ = true;
            ask(QStringLiteral("Chọn đối tượng (chuột phải để kết thúc chọn):"));
        } else {
            selectionReady();
        }
    }
    void clicked(const Point3& p) override
    {
        if (!selecting_) {
            CadCommand::clicked(p);
            return;
        }
        const EntityId id = doc().pick(p.x, p.y, pickTolerance());
        if (id) doc().SelectEntity(id, true);
        ask(QStringLiteral("Đã chọn %1 đối tượng; chọn tiếp hoặc chuột phải để tiếp tục:").arg(doc().SelCount()));
    }
    void rightClicked() override
    {
        if (!selecting_) {
            CadCommand::rightClicked();
            return;
        }
        selecting_ = false;
        if (doc().SelCount() == 0) {
            say(QStringLiteral("Chưa chọn đối tượng nào."));
            finish();
            return;
        }
        selectionReady();
    }

protected:
    // The selection is there: ask for the first point (or act at once).
    virtual void selectionReady() { ask(QStringLiteral("Điểm gốc:")); }
    QString secondPrompt() const override { return {}; }
    void made(const Point3&, const Point3&) override {}
    // `edit` for each selected entity, as one step to undo.
    void editSelection(const std::function<void(EntityId)>& edit) const
    {
        const std::vector<EntityId> ids = doc().selection();
        if (ids.empty())
            return;
        doc().beginUndoGroup();
        for (EntityId id : ids) edit(id);
        doc().endUndoGroup();
    }

private:
    bool selecting_ = false;
};

class Erase : public EditCommand {
public:
    using EditCommand::EditCommand;

protected:
    void selectionReady() override
    {
        const int count = doc().SelCount();
        editSelection([&](EntityId id) { doc().EntityErase(id); });
        say(QStringLiteral("Đã xóa %1 đối tượng.").arg(count));
        finish();
    }
};

// Move by base and target point; copy makes one copy per further target.
class CopyMove : public EditCommand {
public:
    using EditCommand::EditCommand;

protected:
    QString secondPrompt() const override { return QStringLiteral("Điểm đến:"); }
    void made(const Point3& a, const Point3& b) override
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        editSelection([&](EntityId id) {
            if (number() == CmdMove) doc().EntityMove(id, dx, dy, 0);
            else created(doc().EntityCopy(id, dx, dy, 0));
        });
        if (number() == CmdMove) {
            finish();
        } else {
            pts().erase(pts().begin() + 1);  // more copies from the same base
            ask(QStringLiteral("Điểm đến tiếp theo (chuột phải để kết thúc):"));
        }
    }
};

// Rotate by a point (or typed degrees) about the base point; scale by the
// distance to a point (or a typed factor).
class RotateScale : public EditCommand {
public:
    using EditCommand::EditCommand;
    bool pointFromNumber(double v, const Point3& a, Point3* b) const override
    {
        *b = a;
        if (number() == CmdRotate) { b->x += std::cos(v * kPi / 180); b->y += std::sin(v * kPi / 180); }
        else b->x += v;
        return true;
    }
    bool takesNonPositiveNumbers() const override { return number() == CmdRotate; }

protected:
    QString secondPrompt() const override
    {
        return number() == CmdRotate ? QStringLiteral("Góc quay (điểm hoặc số độ):") : QStringLiteral("Hệ số tỷ lệ (điểm hoặc số):");
    }
    void made(const Point3& a, const Point3& b) override
    {
        if (number() == CmdRotate) {
            const double angle = std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi;
            editSelection([&](EntityId id) { doc().EntityRotate(id, a.x, a.y, angle); });
        } else {
            const double k = std::hypot(b.x - a.x, b.y - a.y);
            if (k > 0) editSelection([&](EntityId id) { doc().EntityScale(id, a.x, a.y, k); });
        }
        finish();
    }
};

// Mirrored copies about the axis through two points.
class Mirror : public EditCommand {
public:
    using EditCommand::EditCommand;

protected:
    void selectionReady() override { ask(QStringLiteral("Điểm đầu của trục đối xứng:")); }
    QString secondPrompt() const override { return QStringLiteral("Điểm thứ hai của trục đối xứng:"); }
    void made(const Point3& a, const Point3& b) override
    {
        editSelection([&](EntityId id) {
            const EntityId copy = doc().EntityCopy(id);
            doc().EntityMirror(copy, a.x, a.y, b.x, b.y);
            created(copy);
        });
        finish();
    }
};

} // namespace

void addEditCommands(CommandTable& t)
{
    t.add<Pick>({CmdPick});
    t.add<WindowSelect>({CmdWindowSelect});
    t.add<SelectLayer>({CmdSelectLayer});
    t.add<UndoRedo>({CmdUndo, CmdRedo});
    t.add<DrawingFacts>({CmdDrawingFacts});
    t.add<HostDialog>({CmdProperties, CmdSnapSettings, CmdLayers, CmdPrint, CmdPrintPreview});
    t.add<Erase>({CmdErase});
    t.add<CopyMove>({CmdCopy, CmdMove});
    t.add<RotateScale>({CmdRotate, CmdScale});
    t.add<Mirror>({CmdMirror});
}

} // namespace platform::cad
