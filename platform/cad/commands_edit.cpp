// The selection and editing commands, undo and redo, the drawing's facts and
// the commands that open a window of the host.

#include "platform/cad/command.h"
#include "platform/cad/controller.h"
#include "platform/cad/geometry.h"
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
        // The given point is tried first and the raw cursor position second, so a click whose
        // point p lies away from the cursor can still hit the entity the cursor is on.
        EntityId id = doc().pick(p.x, p.y, pickTolerance());
        if (!id)
            id = doc().pick(cursor().x, cursor().y, pickTolerance());
        // The picked id is stored even when it is 0, so a miss replaces the earlier pick. The
        // selection is cleared before the new entity goes in, which keeps it at one entity at
        // most.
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
        // The box has lost the order of its corners, so the direction is read from the points
        // themselves: (8,0) then (2,5) gives the crossing mode, (2,5) then (8,0) the inside mode,
        // over the same area.
        for (EntityId id : doc().selectWindow(w, b.x < a.x)) doc().SelectEntity(id, true);
        say(QStringLiteral("Đã chọn %1 đối tượng.").arg(doc().SelCount()));
        // Emptying the points makes the next click count as the first corner again, so one run of
        // the command can take many windows. The count reported above is that of the whole
        // selection, not of the last window.
        pts().clear();
        ask(QStringLiteral("Góc thứ nhất của cửa sổ chọn (chuột phải để kết thúc):"));
    }
};

// ---- done as they start ----

class OneShot : public CadCommand {
public:
    using CadCommand::CadCommand;
    // Subclasses put their work in run() and leave the ending to this method; run() has to
    // complete without waiting for a click or typed text, because finish() follows at once.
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
        // Any number other than CmdUndo is treated as redo. Undo() and Redo() report false when
        // there is no step left, and only then is a message shown.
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
            // A hidden current layer adds nothing, so entities the user can't see don't slip into
            // a later edit. The message gives the size of the whole selection afterwards.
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
        // The extent is printed only when the box is valid; a drawing without a usable extent gets
        // the counts alone.
        if (b.valid())
            say(QStringLiteral("Phạm vi: X %1 .. %2, Y %3 .. %4").arg(num3(b.minX), num3(b.maxX), num3(b.minY), num3(b.maxY)));
    }
};

// One class serves every command that opens a window: it passes its own command number on, and the
// receiver of requestDialog tells the windows apart by it. A new window command needs no class of
// its own, only its number in the table below.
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
    // There are two ways in. A selection made beforehand goes straight to selectionReady();
    // without one, clicks are diverted to picking until a right click. Subclasses override
    // selectionReady() rather than this method, so both ways lead to the same code.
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
        // Once gathering is over, clicks take the base class's normal route and become points.
        // Before that they must not, or the picking clicks would be taken for the base and target
        // points.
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
        // The flag drops before selectionReady() runs, so that the next click is already read as a
        // point. With nothing gathered the command ends here, and selectionReady() can count on a
        // selection that isn't empty.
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
        // The ids are copied because the edit may erase entities or add new ones, and the loop
        // must not walk a list that changes under it. The early return keeps an empty selection
        // from opening an undo group.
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
        // The count is taken before erasing, since afterwards the selection can no longer be
        // relied on to tell how many there were.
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
        // Only the difference of the points counts: base (2,3) and target (12,8) shift by (10,5),
        // wherever the entities stand. The shift is flat; z stays as it is.
        const double dx = b.x - a.x, dy = b.y - a.y;
        editSelection([&](EntityId id) {
            if (number() == CmdMove) doc().EntityMove(id, dx, dy, 0);
            else created(doc().EntityCopy(id, dx, dy, 0));
        });
        if (number() == CmdMove) {
            finish();
        } else {
            // Only the target is dropped, so the next click is again a second point and is
            // measured from the first base, not from the last copy. Each target runs editSelection
            // anew and so makes its own undo step.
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
    // A typed number is turned into the point that would have given it, so made() needs only one
    // path. With base (5,5), a rotation of 90 gives (5,6), which atan2 reads back as 90 degrees; a
    // factor of 2 gives (7,5), at distance 2. A typed 270 comes back as -90, which is the same
    // turn.
    bool pointFromNumber(double v, const Point3& a, Point3* b) const override
    {
        *b = a;
        if (number() == CmdRotate) { b->x += std::cos(v * kPi / 180); b->y += std::sin(v * kPi / 180); }
        else b->x += v;
        return true;
    }
    // Zero and negative angles are meaningful, but a factor is read back as a distance, which
    // loses its sign: -2 would scale by 2. Scaling therefore refuses such numbers.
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
            // A second point on the base gives a factor of 0, which would collapse the entities
            // into a point; nothing is scaled then, though the command still ends.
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
        // The copy is made first and only the copy is mirrored, so the originals stay untouched
        // and selected entity by entity the pair shares one undo step.
        editSelection([&](EntityId id) {
            const EntityId copy = doc().EntityCopy(id);
            doc().EntityMirror(copy, a.x, a.y, b.x, b.y);
            created(copy);
        });
        finish();
    }
};

// Inserts become their block's entities (attributes their texts), polylines
// and rectangles their lines and arcs.
class Explode : public EditCommand {
public:
    using EditCommand::EditCommand;

protected:
    void selectionReady() override
    {
        int parts = 0;
        int xrefs = 0;
        editSelection([&](EntityId id) {
            const Entity* found = doc().entity(id);
            if (!found)
                return;
            // The entity is copied by value because the explode methods add entities to the
            // document and erase this one while they still read its data.
            const Entity e = *found;
            // Only inserts look up a block; for other types the shape's block index has no
            // meaning. An external reference is counted but left whole, and types not named below
            // are passed over without being erased.
            const Block* b = e.type == EntityType::Insert ? doc().GetBlockByID(e.shape().block) : nullptr;
            if (b && (b->isXref() || b->xrefDependent))
                ++xrefs;   // its parts belong to another drawing's file
            else if (e.type == EntityType::Insert)
                parts += explodeInsert(e);
            else if (e.type == EntityType::Polyline || e.type == EntityType::Rectangle)
                parts += explodeOutline(e);
        });
        say(QStringLiteral("Đã phá thành %1 đối tượng.").arg(parts));
        if (xrefs > 0)
            say(QStringLiteral("Không phá tham chiếu ngoài (%1): hãy gắn hẳn tham chiếu vào bản vẽ trong Quản lý tham "
                               "chiếu ngoài trước.").arg(xrefs));
        finish();
    }

private:
    int explodeInsert(const Entity& ins)
    {
        const Block* b = doc().GetBlockByID(ins.shape().block);
        if (!b || ins.v.empty())
            return 0;
        // The order matters: the block's base goes to the origin, then scale, then rotation, then
        // the insertion point. With base (1,1), scale 2, a counter-clockwise quarter turn and
        // insertion at (10,0), the point (2,1) goes through (1,0), (2,0) and (0,2) to (10,2).
        const Affine m = Affine::translation(-b->base.x, -b->base.y)
                             .then(Affine{ins.shape().sx, 0, 0, 0, ins.shape().sy, 0})
                             .then(Affine::rotation(0, 0, ins.shape().rotation))
                             .then(Affine::translation(ins.v[0].x, ins.v[0].y));
        int n = 0;
        for (const Entity& part : b->entities) {
            // Attributes inside the block are skipped; the values carried by the insert itself are
            // turned into texts in the second loop.
            if (part.type == EntityType::Attrib)
                continue;
            Entity c = part;
            transformEntity(c, m);
            // The affine map works on x and y only, so the insert's height is added to each vertex
            // separately.
            for (Vertex& v : c.v)
                v.z += ins.v[0].z;
            // Parts on layer 0 take the insert's layer, and parts with colour 0 and no true colour
            // take its colour. This keeps them looking as they did inside the block; parts with
            // their own layer or colour keep them.
            if (c.layer == 0)
                c.layer = ins.layer;
            if (c.color == 0 && !hasTrueColor(c.trueColor())) {
                c.color = ins.color;
                c.setTrueColor(ins.trueColor());
            }
            created(doc().addEntity(std::move(c)));
            ++n;
        }
        for (const AttribValue& a : ins.attribs()) {
            if (a.flags() & 1 || a.value.isEmpty())
                continue;
            Entity t;
            t.type = EntityType::Text;
            // A negative layer means the attribute has none of its own, and the text falls back to
            // the insert's layer.
            t.layer = a.layer() >= 0 ? a.layer() : ins.layer;
            t.color = a.color();
            t.shape().text = a.value;
            t.v = {{a.position.x, a.position.y, a.position.z, 0, 0, 0}, {a.alignPoint().x, a.alignPoint().y, a.alignPoint().z, 0, 0, 0}};
            t.shape().height = a.height();
            t.shape().rotation = a.rotation();
            t.shape().widthFactor = a.widthFactor();
            t.shape().align = a.align();
            t.shape().style = a.style();
            created(doc().addEntity(std::move(t)));
            ++n;
        }
        // The insert is erased only after its parts are in the document. The early return above
        // leaves an insert without a block or position in place.
        doc().EntityErase(ins.id);
        return n;
    }

    int explodeOutline(const Entity& pl)
    {
        // Outlines are worked on as a copied vertex list, so the closing point can be added
        // without touching the entity.
        std::vector<PolyVertex> v = pl.v;
        if (pl.type == EntityType::Rectangle) {
            std::vector<LineString> rings;
            flattenEntity(doc(), pl, 1e-9, rings);
            if (rings.empty())
                return 0;
            v.clear();
            for (const XY& p : rings[0])
                v.push_back({p.x, p.y, pl.v.empty() ? 0 : pl.v[0].z, 0, 0, 0});
        } else if (pl.closed && !v.empty()) {
            // The loop below joins neighbours only, so the first vertex is repeated to get the
            // closing edge: a closed polyline with 4 distinct vertices gives 4 pieces, an open one
            // 3.
            v.push_back(v.front());
        }
        int n = 0;
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            const PolyVertex& a = v[i];
            const PolyVertex& b = v[i + 1];
            // Repeated vertices make no piece. For a curved edge they would also give a chord of
            // 0, by which the centre calculation divides.
            if (a.x == b.x && a.y == b.y)
                continue;
            Entity c;
            c.layer = pl.layer;
            c.color = pl.color;
            c.setTrueColor(pl.trueColor());
            c.setLinetype(pl.linetype());
            c.setLineweight(pl.lineweight());
            if (a.bulge == 0 || pl.type == EntityType::Rectangle) {
                c.type = EntityType::Line;
                c.v = {{a.x, a.y, a.z, 0, 0, 0}, {b.x, b.y, b.z, 0, 0, 0}};
            } else {
                // the arc of the bulge: sweep 4 atan(bulge), counter-clockwise when positive
                const double sweep = 4 * std::atan(a.bulge);
                const double chord = std::hypot(b.x - a.x, b.y - a.y);
                const double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
                // the centre lies off the chord's middle along its left normal
                const double h = chord * (1 - a.bulge * a.bulge) / (4 * a.bulge);
                const double cx = (a.x + b.x) / 2 - (b.y - a.y) / chord * h;
                const double cy = (a.y + b.y) / 2 + (b.x - a.x) / chord * h;
                // The arc is stored with a positive, counter-clockwise sweep, so for a negative
                // bulge it has to start from b and run back to a.
                const PolyVertex& from = a.bulge > 0 ? a : b;
                c.type = EntityType::Arc;
                c.shape().arcKind = ArcKind::Arc;
                c.v = {{cx, cy, a.z, 0, 0, 0}};
                c.shape().radius = std::fabs(r);
                c.shape().startAngle = std::atan2(from.y - cy, from.x - cx) * 180 / kPi;
                c.shape().sweep = std::fabs(sweep) * 180 / kPi;
            }
            created(doc().addEntity(std::move(c)));
            ++n;
        }
        doc().EntityErase(pl.id);
        return n;
    }
};

// The selection and a base point make a block, inserted where they stood.
class CreateBlock : public EditCommand {
public:
    using EditCommand::EditCommand;

protected:
    void selectionReady() override { ask(QStringLiteral("Điểm gốc của khối:")); }
    // Overriding this method makes the first point enough; the two-point route of the base class
    // isn't used. The entities are copied into the block before the originals are erased, and the
    // insert goes to the same p that serves as the block's base, so the drawing looks unchanged.
    void pointGiven(const Point3& p, size_t) override
    {
        int k = 1;
        // The first free number is taken: with Khoi1 and Khoi3 present the new block is Khoi2.
        // GetBlockByName gives a negative index for an unknown name.
        while (doc().GetBlockByName(QStringLiteral("Khoi%1").arg(k)) >= 0)
            ++k;
        Block b;
        b.name = QStringLiteral("Khoi%1").arg(k);
        b.base = p;
        const std::vector<EntityId> ids = doc().selection();
        for (EntityId id : ids)
            if (const Entity* e = doc().entity(id))
                b.entities.push_back(*e);
        if (b.entities.empty()) {
            finish();
            return;
        }
        for (Entity& e : b.entities) {
            // The copies inside the block are no longer entities of the drawing, so they must not
            // keep the id or the selected mark of the originals.
            e.id = 0;
            e.selected = false;
        }
        // Adding the block, erasing the originals and inserting the block form one undo step, so a
        // single undo can't leave the entities missing.
        doc().beginUndoGroup();
        const int block = doc().addBlock(std::move(b));
        for (EntityId id : ids)
            doc().EntityErase(id);
        created(doc().AddInsBlock(block, p.x, p.y, p.z, 1, 0));
        doc().endUndoGroup();
        say(QStringLiteral("Đã tạo khối %1.").arg(doc().BlockGetName(block)));
        finish();
    }
};

// The engine's clipboard: entities with their layers and blocks by name, so
// they paste into another drawing too. Its base is the lower left corner of
// what was copied.
struct Clipboard {
    // The three lists run in parallel: index i in each belongs to the same entity, so they must be
    // filled and skipped together.
    std::vector<Entity> entities;
    std::vector<QString> layers;   // the layer name of each entity
    std::vector<QString> blocks;   // the block name of each insert ("" for others)
    Point3 base;
};
Clipboard& clipboard()
{
    // One clipboard serves the whole program and outlives the command that filled it, which is
    // what lets a later Paste find the content.
    static Clipboard c;
    return c;
}

class CopyClip : public EditCommand {
public:
    using EditCommand::EditCommand;

protected:
    void selectionReady() override
    {
        // The content is gathered in a local object and moved in at the end, so a new copy
        // replaces the old one whole.
        Clipboard c;
        Box box;
        for (EntityId id : doc().selection())
            if (const Entity* e = doc().entity(id)) {
                Entity copy = *e;
                copy.selected = false;
                c.entities.push_back(copy);
                c.layers.push_back(doc().LayerGetName(e->layer));
                c.blocks.push_back(e->type == EntityType::Insert ? doc().BlockGetName(e->shape().block) : QString());
                box.add(doc().entityBox(id));
            }
        if (box.valid())
            c.base = {box.minX, box.minY, 0};
        // The size is read before the move, which may leave the list empty. For a cut, erasing
        // comes last, when the clipboard already holds its own copies.
        const size_t n = c.entities.size();
        clipboard() = std::move(c);
        if (number() == CmdCut)
            editSelection([&](EntityId id) { doc().EntityErase(id); });
        say(QStringLiteral("Đã chép %1 đối tượng.").arg(n));
        finish();
    }
};

class Paste : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Điểm chèn:"); }
    void started() override
    {
        if (clipboard().entities.empty()) {
            say(QStringLiteral("Chưa có đối tượng nào được chép."));
            finish();
        }
    }
    void pointGiven(const Point3& p, size_t) override
    {
        const Clipboard& c = clipboard();
        doc().beginUndoGroup();
        for (size_t i = 0; i < c.entities.size(); ++i) {
            Entity e = c.entities[i];
            if (!c.blocks[i].isEmpty()) {
                // The stored block and layer indices belong to the source drawing, so both are
                // looked up again by name. An insert whose block is unknown here is skipped; a
                // missing layer is added by name.
                e.shape().block = doc().GetBlockByName(c.blocks[i]);
                if (e.shape().block < 0)
                    continue;   // a block this drawing does not hold
            }
            const int layer = doc().layerIndex(c.layers[i]);
            e.layer = layer >= 0 ? layer : doc().AddLayer(c.layers[i]);
            // The shift carries the lower left corner onto the clicked point: base (10,20) and
            // click (100,50) move everything by (90,30). Heights don't change.
            transformEntity(e, Affine::translation(p.x - c.base.x, p.y - c.base.y));
            created(doc().addEntity(std::move(e)));
        }
        doc().endUndoGroup();
        finish();
    }
};

// A block of the drawing by its typed name; one insert at each click.
class InsertBlock : public CadCommand {
public:
    using CadCommand::CadCommand;
    QString firstPrompt() const override { return QStringLiteral("Tên khối:"); }
    bool typed(const QString&, const QString& line) override
    {
        // Text is taken as a block name only until one has been found; later or empty lines return
        // false and are left to the caller. An unknown name returns true, as it has been answered,
        // and block_ stays negative so another name can be typed.
        if (block_ >= 0 || line.isEmpty())
            return false;
        block_ = doc().GetBlockByName(line);
        if (block_ < 0) {
            say(QStringLiteral("Bản vẽ không có khối \"%1\".").arg(line));
            return true;
        }
        ask(QStringLiteral("Điểm chèn khối %1:").arg(doc().BlockGetName(block_)));
        return true;
    }
    void pointGiven(const Point3& p, size_t) override
    {
        // Points aren't collected here: each click stands alone, and clearing first covers clicks
        // made before a name was given as well.
        pts().clear();
        if (block_ < 0) {
            say(QStringLiteral("Gõ tên khối trước."));
            return;
        }
        created(doc().AddInsBlock(block_, p.x, p.y, p.z, 1, 0));
        ask(QStringLiteral("Điểm chèn tiếp (chuột phải để kết thúc):"));
    }

private:
    int block_ = -1;
};

} // namespace

// The classes are hidden in the unnamed namespace, so this table is how they are reached. A class
// listed with several numbers tells them apart by number(), mostly by testing one and treating the
// rest as the other; adding a number to such a list needs a look at those tests.
void addEditCommands(CommandTable& t)
{
    t.add<Pick>({CmdPick});
    t.add<WindowSelect>({CmdWindowSelect});
    t.add<SelectLayer>({CmdSelectLayer});
    t.add<UndoRedo>({CmdUndo, CmdRedo});
    t.add<DrawingFacts>({CmdDrawingFacts});
    t.add<HostDialog>({CmdProperties, CmdSnapSettings, CmdLayers, CmdPrint, CmdPrintPreview, CmdInsertXref, CmdXrefManager,
                      CmdCreatePage, CmdSelectPage});
    t.add<Erase>({CmdErase});
    t.add<CopyMove>({CmdCopy, CmdMove});
    t.add<RotateScale>({CmdRotate, CmdScale});
    t.add<Mirror>({CmdMirror});
    t.add<Explode>({CmdExplode});
    t.add<CopyClip>({CmdCut, CmdCopyClip});
    t.add<Paste>({CmdPaste});
    t.add<InsertBlock>({CmdInsertBlock});
    t.add<CreateBlock>({CmdCreateBlock});
}

} // namespace platform::cad
