/*
 * Holds one drawing in memory: its entities in a vector where an id is the index plus one, the
 * tables they refer to by index, and data derived from both. New entities end up in added(), and
 * edits go through modifyEntity or replaceEntity; outside a bulk load these record an undo step,
 * refresh the entity's box and report the change. Erasing sets a flag and leaves the slot in
 * place, so ids held by undo steps and the spatial index keep their meaning. Boxes and index are
 * made at the first query; later queries join the index with a list of entities changed since. A
 * bulk load switches undo, index marks and notices off, and endBulkLoad brings the derived data up
 * to date.
 */
#include "document.h"

#include "platform/cad/dxf.h"
#include "platform/cad/geometry.h"
#include "platform/cad/spatial_index.h"
#include "platform/cad/tcvn3.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace platform::cad {

// ---- entity helpers ----

Entity& Entity::operator=(const Entity& o)
{
    // Assigning an entity to itself leaves it untouched.
    if (this == &o)
        return *this;
    // The id and the selected flag are copied like the rest, so code that overwrites a stored
    // entity must put back what belongs to the slot, as replaceEntity does with the id and replay
    // with the selection.
    id = o.id; type = o.type; erased = o.erased; selected = o.selected; closed = o.closed; is3d = o.is3d;
    layer = o.layer; color = o.color; line_ = o.line_; v = o.v;
    shape_ = o.shape_;
    extra = o.extra;
    return *this;
}

// One constant instance, made at the first call and kept until the program ends, so a reference to
// it never dangles.
const EntityExtra& EntityExtra::none()
{
    static const EntityExtra defaults;
    return defaults;
}

// Makes sure the extra fields exist, then gives them for writing. p_ has three states: 0 for
// nothing, an even pointer to a plain EntityExtra, or a pointer to a Node with the low bit set
// once attribute values have a block. In the last state the extra fields hang off the node and may
// still be null.
EntityExtra& EntityExtraHolder::own()
{
    if (withAttribs()) {
        Node* n = node();
        if (!n->extra)
            n->extra = new EntityExtra;
        return *n->extra;
    }
    if (!p_)
        p_ = reinterpret_cast<std::uintptr_t>(new EntityExtra);
    return *plain();
}

// Moves the list into a fresh block with room for `cap` values: a Node header with the values
// right behind it in one allocation. `cap` must not be below size(), because the loop moves every
// old value without checking; reserve() sees to this with its max().
void AttribList::remake(size_t cap)
{
    // the low bit of a pointer to either is free to tell them apart
    static_assert(alignof(EntityExtra) >= 2 && alignof(Node) >= 2);
    if (cap > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("attribute values");
    // Raw memory: values are constructed in it one by one, and just the first `size` of them are
    // alive, so they are also destroyed by hand before the block is released.
    void* block = ::operator new(sizeof(Node) + cap * sizeof(AttribValue));
    Node* made = new (block) Node;
    made->cap = std::uint32_t(cap);
    if (withAttribs()) {
        Node* old = node();
        // The pointer changes hands and the fields stay where they are; they must not be deleted
        // together with the old node.
        made->extra = old->extra;
        for (std::uint32_t i = 0; i < old->size; ++i) {
            new (made->values() + i) AttribValue(std::move(old->values()[i]));
            old->values()[i].~AttribValue();
        }
        made->size = old->size;
        old->~Node();
        ::operator delete(old);
    } else {
        // No block until now: p_ is either 0 or the plain extra fields, and both become the node's
        // `extra`.
        made->extra = plain();
    }
    // Set last, when the new node is complete. The low bit is what withAttribs() goes by from here
    // on.
    p_ = reinterpret_cast<std::uintptr_t>(made) | 1u;
}

void AttribList::reserve(size_t n)
{
    // Without a block one is made even for n = 0. An existing block is replaced just when it is
    // too small, so reserving less never shrinks it.
    if (!withAttribs() || n > node()->cap)
        remake(std::max(n, size()));
}

// Destroys the values from the last to the first but keeps the block, its room and the extra
// fields, so the list can be filled again without allocating.
void AttribList::clear()
{
    if (!withAttribs())
        return;
    Node* n = node();
    for (std::uint32_t i = n->size; i > 0; --i)
        n->values()[i - 1].~AttribValue();
    n->size = 0;
}

// Does not return. The reference type lets the call stand where an expression has to yield a
// value.
AttribValue& AttribList::outOfRange()
{
    throw std::out_of_range("attribute value");
}

// The holder is itself the list, so a block with room 0 is enough to switch it to the node state;
// plain extra fields it had move onto the node.
AttribList& EntityExtraHolder::ownAttribs()
{
    if (!withAttribs())
        remake(0);
    return *this;
}

// Drops the extra fields and keeps the attribute values. Without a block there is nothing else to
// keep, so the whole holder is emptied.
void EntityExtraHolder::resetExtra()
{
    if (withAttribs()) {
        delete node()->extra;
        node()->extra = nullptr;
    } else {
        reset();
    }
}

// Frees whichever of the states p_ is in. Values go first, since releasing the raw block runs no
// destructors. With p_ back at 0, a second call has nothing left to delete.
void EntityExtraHolder::reset()
{
    if (withAttribs()) {
        clear();
        Node* n = node();
        delete n->extra;
        n->~Node();
        ::operator delete(n);
    } else {
        delete plain();
    }
    p_ = 0;
}

// This holder must be empty on entry: p_ is overwritten without freeing what it pointed to.
void EntityExtraHolder::copyFrom(const EntityExtraHolder& o)
{
    // made whole before it is held: a copy that fails leaves this empty
    if (o.withAttribs()) {
        // Owned here while the steps below may still throw, and released to the node when all
        // values have been copied.
        std::unique_ptr<EntityExtra> x;
        if (o.node()->extra)
            x = std::make_unique<EntityExtra>(*o.node()->extra);
        EntityExtraHolder made;
        made.remake(o.size());
        for (const AttribValue& v : o)
            made.emplace_back(v);
        made.node()->extra = x.release();
        // Takes the finished block over from `made`; its p_ is zeroed so that the block keeps a
        // single owner.
        p_ = made.p_;
        made.p_ = 0;
    } else if (o.p_) {
        p_ = reinterpret_cast<std::uintptr_t>(new EntityExtra(*o.plain()));
    }
}

const EntityShape& EntityShape::none()
{
    static const EntityShape defaults;
    return defaults;
}

namespace {
// Compares doubles by their bit pattern: 0.0 and -0.0 count as different, and a NaN equals an
// identical NaN. Sharing fields on this basis cannot change a stored number, not even its sign.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Every bit of a hash into the low ones, which choose a slot (shapes and
// looks that are alike may differ by a sign or a high bit alone).
std::size_t spread(std::uint64_t x)
{
    // Shift-xor and multiplication by an odd number can both be undone, so different 64-bit inputs
    // stay different here; the right shifts bring the high bits down to where the slot mask looks.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return std::size_t(x);
}
} // namespace

// Decides whether two entities may hold one set of fields, so a new field of EntityShape has to be
// added here: left out, one entity would silently take over another's value. isNull() is compared
// as well, because QString treats a null and an empty text as equal.
bool EntityShape::sameBits(const EntityShape& o) const
{
    return fit == o.fit && bits(width) == bits(o.width) && arcKind == o.arcKind && style == o.style
           && bits(radius) == bits(o.radius) && bits(startAngle) == bits(o.startAngle) && bits(sweep) == bits(o.sweep)
           && bits(height) == bits(o.height) && bits(widthFactor) == bits(o.widthFactor)
           && bits(rotation) == bits(o.rotation) && bits(oblique) == bits(o.oblique) && align == o.align
           && block == o.block && bits(sx) == bits(o.sx) && bits(sy) == bits(o.sy) && bits(sz) == bits(o.sz)
           && text.size() == o.text.size() && text.isNull() == o.text.isNull() && text == o.text;
}

// Must give equal results for shapes that sameBits calls equal. The reverse is not needed: a clash
// merely lands two shapes in one slot, where sameBits tells them apart.
std::size_t EntityShape::hashBits() const
{
    std::size_t h = qHash(text);
    auto mix = [&h](std::uint64_t v) { h ^= std::size_t(v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); };
    // Packs two ints into one 64-bit value. The step through uint32 stops a negative number from
    // filling the upper half: fit = -1 becomes 0xFFFFFFFF in the low half and leaves style in the
    // high half intact.
    mix(std::uint64_t(std::uint32_t(fit)) | std::uint64_t(std::uint32_t(style)) << 32);
    mix(std::uint64_t(std::uint32_t(int(arcKind))) | std::uint64_t(std::uint32_t(align)) << 32);
    mix(std::uint64_t(std::uint32_t(block)));
    for (double d : {width, radius, startAngle, sweep, height, widthFactor, rotation, oblique, sx, sy, sz})
        mix(bits(d));
    return spread(h);
}

const EntityLine& EntityLine::none()
{
    static const EntityLine defaults;
    return defaults;
}

// Same contract as EntityShape::sameBits: each field that can differ has to be compared, or shared
// line looks would mix.
bool EntityLine::sameBits(const EntityLine& o) const
{
    return bits(linetypeScale) == bits(o.linetypeScale) && trueColor == o.trueColor && linetype == o.linetype
           && lineweight == o.lineweight;
}

std::size_t EntityLine::hashBits() const
{
    return spread(bits(linetypeScale) ^ (std::uint64_t(trueColor) * 0x9e3779b97f4a7c15ull)
                  ^ (std::uint64_t(std::uint32_t(linetype)) << 32 | std::uint32_t(lineweight)));
}

const AttribLook& AttribLook::none()
{
    static const AttribLook defaults;
    return defaults;
}

// Compares the tag's null state too, as EntityShape does for its text. Position and value of an
// attribute are not part of its look, so attributes of many inserts can share one.
bool AttribLook::sameBits(const AttribLook& o) const
{
    return bits(height) == bits(o.height) && bits(rotation) == bits(o.rotation)
           && bits(widthFactor) == bits(o.widthFactor) && align == o.align && style == o.style && flags == o.flags
           && layer == o.layer && color == o.color && tag.size() == o.tag.size() && tag.isNull() == o.tag.isNull()
           && tag == o.tag;
}

std::size_t AttribLook::hashBits() const
{
    std::size_t h = qHash(tag);
    auto mix = [&h](std::uint64_t v) { h ^= std::size_t(v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); };
    mix(std::uint64_t(std::uint32_t(align)) | std::uint64_t(std::uint32_t(style)) << 32);
    mix(std::uint64_t(std::uint32_t(flags)) | std::uint64_t(std::uint32_t(layer)) << 32);
    mix(std::uint64_t(std::uint32_t(color)));
    for (double d : {height, rotation, widthFactor})
        mix(bits(d));
    return spread(h);
}

// Reading creates nothing: an entity without attribute values gives one shared empty list, so
// callers can loop over the result without a check. Use ownAttribs() to write.
const AttribList& Entity::attribs() const
{
    static const AttribList none;
    const AttribList* held = extra.attribs();
    return held ? *held : none;
}

// Codes 0 to 5 are the horizontal modes themselves; 6 to 14 are a grid of three rows by three
// columns. Code 10 gives (10 - 6) % 3 = 1, the middle column. Unknown codes count as 0.
int TextAlign::horizontal(int code)
{
    if (code >= 0 && code <= 5) return code;
    if (code >= 6 && code <= 14) return (code - 6) % 3;
    return 0;
}

// The row of the same grid in DXF terms: 3 top, 2 middle, 1 bottom, and 0 for the codes without a
// row. Code 10 gives 2.
int TextAlign::vertical(int code)
{
    if (code >= 6 && code <= 8) return 3;
    if (code >= 9 && code <= 11) return 2;
    if (code >= 12 && code <= 14) return 1;
    return 0;
}

// The inverse of horizontal() and vertical(): h = 1, v = 2 gives 9 + 1 = 10, which reads back as 1
// and 2. Modes 3 and up have no place in the grid, so v is ignored for them: h = 4, v = 3 gives 4.
int TextAlign::fromDxf(int h, int v)
{
    if (v <= 0 || h >= 3) return std::clamp(h, 0, 5);
    const int row = v == 3 ? 6 : v == 2 ? 9 : 12;
    return row + std::clamp(h, 0, 2);
}

// ---- document ----

CadDocument::CadDocument() { FileNew(); }
// Defined here, where SpatialIndex is a complete type, because destroying the document destroys
// the index it owns.
CadDocument::~CadDocument() = default;

// Empties the tables that entities and the current settings point into by index. FileNew therefore
// drops the entities as well and calls resetCurrent() afterwards.
void CadDocument::resetTables()
{
    layers_.reset();
    linetypes_.reset();
    styles_.reset();
    dimStyles_.clear();
    blocks_.clear();
    blocks_.clearBoxes();
}

void CadDocument::resetCurrent()
{
    // Colour 256 lies outside 1 to 255, so effectiveColor takes the layer's; linetype -1 is
    // ByLayer, as in SetCurLinetypeByName.
    curLayer_ = 0; curColor_ = 256; curLinetype_ = -1; curLineweight_ = -1; curStyle_ = 0;
}

// Also run by the constructor, so it sets the starting state as well as clearing an old drawing.
// The callback comes last, when a listener that reads the document finds it wholly empty.
void CadDocument::FileNew()
{
    entities_.clear();
    boxes_.clear();
    boxesMade_ = false;
    shapes_.reset();
    lines_.reset();
    liveCount_ = 0;
    readNote_.clear();
    resetTables();
    vertices_.clear();
    hatchPaths_.clear();
    keptSections_.clear();
    keptHeader_.clear();
    appIds_.clear();
    modelAttribDefs_.clear();
    pages_.clear();
    curPage_ = -1;
    resetCurrent();
    fileName_.clear();
    fileVersion_ = DxfVersion::R2007;
    modified_ = false;
    undo_.reset();
    index_.reset();
    dirty_.clear();
    dirtyMark_.clear();
    extentsValid_ = false;
    selection_.reset();
    if (onChanged)
        onChanged();
}

QString CadDocument::GetShortFileName() const { return QFileInfo(fileName_).fileName(); }

bool CadDocument::FileOpen(const QString& path, QString* error, const std::function<bool(int)>& progress)
{
    // Refused by its name alone, before anything is read.
    if (path.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive)) {
        if (error) *error = dwgCannotBeReadMessage(path);
        return false;
    }
    // A second document takes the read, so a file that fails half way is thrown away with it.
    CadDocument tmp;
    QString why, note;
    if (!readDxfFile(path, tmp, &why, progress, &note)) {
        if (error) *error = why;
        return false;
    }
    readNote_ = note;
    // take the loaded drawing over whole; on failure nothing here changed
    entities_ = std::move(tmp.entities_);
    // Boxes are matched to entities by position, so the two vectors and the boxesMade_ flag move
    // together.
    boxes_ = std::move(tmp.boxes_);
    boxesMade_ = tmp.boxesMade_;
    shapes_ = std::move(tmp.shapes_);
    lines_ = std::move(tmp.lines_);
    liveCount_ = tmp.liveCount_;
    layers_ = std::move(tmp.layers_);
    linetypes_ = std::move(tmp.linetypes_);
    styles_ = std::move(tmp.styles_);
    dimStyles_ = std::move(tmp.dimStyles_);
    blocks_ = std::move(tmp.blocks_);
    keptSections_ = std::move(tmp.keptSections_);
    keptHeader_ = std::move(tmp.keptHeader_);
    appIds_ = std::move(tmp.appIds_);
    modelAttribDefs_ = std::move(tmp.modelAttribDefs_);
    pages_ = std::move(tmp.pages_);
    curPage_ = -1;
    blocks_.clearBoxes();
    resetCurrent();
    // Vertices and hatch paths collected so far, undo steps and the index all belong to the
    // previous drawing; an old undo step would hit an unrelated entity with the same id.
    vertices_.clear();
    hatchPaths_.clear();
    undo_.clear();
    index_.reset();
    dirty_.clear();
    dirtyMark_.assign(entities_.size(), 0);
    extentsValid_ = false;
    selection_.reset(entities_);
    fileName_ = path;
    fileVersion_ = tmp.fileVersion_;
    // Placed before modified_ is cleared, so changes made while resolving references do not leave
    // a freshly opened drawing marked as modified.
    resolveXrefs();
    modified_ = false;
    if (onChanged)
        onChanged();
    return true;
}

bool CadDocument::FileSaveAs(const QString& path, QString* error, QString* writtenPath, QString* note,
                             std::optional<DxfVersion> version)
{
    // Drawings are written as DXF: "site.dwg" loses its last four characters and becomes
    // "site.dxf", and the caller learns this through `note` and `writtenPath`.
    QString target = path;
    if (target.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive)) {
        target.chop(4);
        target += QLatin1String(".dxf");
        if (note)
            *note = dwgSavedAsDxfMessage(target);
    } else if (note) {
        note->clear();
    }
    DxfWriteOptions opt;
    // Without a version asked for, the drawing keeps the one it was opened or last saved with.
    opt.version = version.value_or(fileVersion_);
    QString left;
    if (!writeDxfFile(target, *this, opt, error, &left))
        return false;
    // The note may already hold the message about the changed name; what the writer reports is
    // then added on a line of its own.
    if (note && !left.isEmpty())
        *note = note->isEmpty() ? left : *note + QLatin1Char('\n') + left;
    if (writtenPath)
        *writtenPath = target;
    // Reached after a successful write. A failed one returns earlier and leaves name, version and
    // the modified flag as they were.
    fileName_ = target;
    fileVersion_ = opt.version;
    modified_ = false;
    return true;
}

// ---- entity access ----

const Entity* CadDocument::entity(EntityId id) const
{
    // Id n lives at index n - 1 and 0 means no entity. The pointer goes into the vector, so it
    // lasts only until an entity is added, which may move the storage.
    if (id == 0 || id > entities_.size())
        return nullptr;
    const Entity& e = entities_[id - 1];
    return e.erased ? nullptr : &e;
}

// Like entity(), but gives erased entities too.
const Entity* CadDocument::entityAny(EntityId id) const
{
    if (id == 0 || id > entities_.size())
        return nullptr;
    return &entities_[id - 1];
}

EntityId CadDocument::GetFirstEntity() const { return GetNextEntity(0); }

// `after` is an id, and as an index it already names the entity behind it: 0 starts at index 0 (id
// 1), 3 starts at index 3 (id 4). 0 is returned at the end. Since ids are not reused on erasing, a
// loop may erase the entity it stands on and carry on from its id.
EntityId CadDocument::GetNextEntity(EntityId after) const
{
    for (EntityId i = after; i < entities_.size(); ++i)
        if (!entities_[i].erased)
            return i + 1;
    return 0;
}

// `fn` must not add entities: growth of the vector would invalidate the loop's iterators.
void CadDocument::forEachEntity(const std::function<void(const Entity&)>& fn) const
{
    for (const Entity& e : entities_)
        if (!e.erased)
            fn(e);
}

// To be called after each alteration. During a bulk load the modified flag is still set, but
// listeners are not told.
void CadDocument::changed()
{
    modified_ = true;
    extentsValid_ = false;
    if (!bulk_ && onChanged)
        onChanged();
}

// Steps arriving during a bulk load are dropped.
void CadDocument::record(UndoStep step)
{
    if (!bulk_)
        undo_.record(std::move(step));
}

void CadDocument::beginUndoGroup() { undo_.beginGroup(); }
void CadDocument::endUndoGroup() { undo_.endGroup(); }
void CadDocument::clearUndo() { undo_.clear(); }

void CadDocument::touch(EntityId id)
{
    // With no boxes made yet the first query makes them of the entities as
    // they are then, and with no index yet it makes it of every box: nothing
    // to mark until then.
    if (!boxesMade_)
        return;
    Entity& e = slot(id);
    boxes_[id - 1] = e.erased ? Box() : platform::cad::entityBox(*this, e);
    // The box above is kept right even in a bulk load, but index marks are not needed then:
    // endBulkLoad throws the index away.
    if (bulk_ || !index_)
        return;
    if (dirtyMark_.size() < entities_.size())
        dirtyMark_.resize(entities_.size(), 0);
    // The mark keeps an id from entering dirty_ twice, which would make queryBox report the entity
    // twice.
    if (!dirtyMark_[id - 1]) {
        dirtyMark_[id - 1] = 1;
        dirty_.push_back(id);
    }
}

// The text style is not among these; the text functions take curStyle_ themselves.
void CadDocument::applyCurrent(Entity& e) const
{
    e.layer = curLayer_;
    e.color = curColor_;
    e.setLinetype(curLinetype_);
    e.setLineweight(curLineweight_);
}

namespace {
// Asks for exactly n more places, so it suits one large batch whose size is known. Calling it
// before many small ones may reallocate each time.
template <class T>
void reserveMore(std::vector<T>& v, size_t n)
{
    if (v.capacity() - v.size() < n)
        v.reserve(v.size() + n);
}
} // namespace

void CadDocument::reserveEntities(size_t n)
{
    reserveMore(entities_, n);
    if (boxesMade_)
        reserveMore(boxes_, n);
    if (bulk_ || !index_)
        return;   // a bulk load marks nothing, nor a drawing not yet queried
    // the marks follow the entities (touch widens them to the entities' count)
    if (dirtyMark_.capacity() < entities_.size() + n)
        dirtyMark_.reserve(entities_.size() + n);
    reserveMore(dirty_, n);
}

// Takes the entity's layer, colour and line look as given; applyCurrent is up to the caller.
EntityId CadDocument::addEntity(Entity e)
{
    entities_.push_back(std::move(e));
    return added();
}

// Builds the entity in its final place instead of moving it there. `fill` must not add entities,
// since `e` refers into the vector.
template <typename Fill>
EntityId CadDocument::addMade(EntityType type, Fill&& fill)
{
    Entity& e = entities_.emplace_back();
    try {
        e.type = type;
        applyCurrent(e);
        fill(e);
    } catch (...) {
        // Neither the id nor the live count has been given out yet, so removing the half-made
        // entity restores the document.
        entities_.pop_back();
        throw;
    }
    return added();
}

namespace {

// Shares `held` (the fields of one entity alone) with the alike fields last
// seen in its slot of `slots` (made of `count` slots at first need), or
// leaves it in the slot for the next alike ones.
template <typename T>
void shareInSlots(SharedFields<T>& held, std::unique_ptr<SharedFields<T>[]>& slots, size_t count)
{
    if (!held || held.holders() != 1)
        return;   // none, or held with others already
    if (!slots)
        slots = std::make_unique<SharedFields<T>[]>(count);
    // `count` must be a power of two for the mask to work: with 8 slots, hash 21 & 7 is slot 5. A
    // slot remembers a single set of fields, so a different one landing there replaces it. That
    // costs a missed chance to share and nothing else, as earlier holders keep theirs.
    SharedFields<T>& slot = slots[held.get().hashBits() & (count - 1)];
    if (slot && slot.get().sameBits(held.get()))
        held = slot;
    else
        slot = held;
}

} // namespace

void CadDocument::shareShape(Entity& e) { shareInSlots(e.shape_, shapes_, kShapeSlots); }

void CadDocument::shareLine(Entity& e) { shareInSlots(e.line_, lines_, kLineSlots); }

// The same scheme as shareInSlots, applied to each attribute value, because one insert may carry
// several looks. Entities without values leave early, before ownAttribs() could give them an empty
// block.
void CadDocument::shareAttribs(Entity& e)
{
    if (!e.hasAttribs())
        return;
    if (!looks_)
        looks_ = std::make_unique<SharedLook[]>(kLookSlots);
    for (AttribValue& a : e.ownAttribs()) {
        if (!a.look_ || a.look_.holders() != 1)
            continue;   // none, or held with others already
        SharedLook& slot = looks_[a.look_.get().hashBits() & (kLookSlots - 1)];
        if (slot && slot.get().sameBits(a.look_.get()))
            a.look_ = slot;
        else
            slot = a.look_;
    }
}

// The common last step of adding: the entity already stands at the back of the vector, so its id
// is the new size. Incoming id and flags are overwritten, so a copy of a selected entity starts
// unselected.
EntityId CadDocument::added()
{
    const EntityId id = EntityId(entities_.size());
    Entity& e = entities_.back();
    e.id = id;
    e.erased = false;
    e.selected = false;
    // An index outside the table falls back to layer 0, so later lookups find a layer.
    if (e.layer < 0 || e.layer >= int(layers_.size()))
        e.layer = 0;
    // The placeholder must exist before touch() writes to boxes_[id - 1]. In a bulk load it stays
    // empty until endBulkLoad fills it.
    if (boxesMade_)
        boxes_.emplace_back();
    ++liveCount_;
    shareShape(e);
    shareLine(e);
    shareAttribs(e);
    if (!bulk_) {
        touch(id);
        undo_.recordRun(UndoStep::Created, id);
        changed();
    }
    return id;
}

bool CadDocument::modifyEntity(EntityId id, const std::function<void(Entity&)>& edit)
{
    if (!entity(id))
        return false;
    // Saves the whole entity as it was, before `edit` sees it. `edit` may change any field, but
    // must not add entities, as it works on a reference into the vector.
    record({UndoStep::Modified, id, std::make_unique<Entity>(slot(id))});
    edit(slot(id));
    // Put back in case `edit` assigned a whole entity over this one.
    slot(id).id = id;
    touch(id);
    changed();
    return true;
}

bool CadDocument::replaceEntity(EntityId id, Entity&& e)
{
    if (!entity(id))
        return false;
    // The old entity is moved into the undo step, which spares a copy of its vertices. `e` must
    // therefore not be the stored entity itself: its contents are gone by the next line.
    record({UndoStep::Modified, id, std::make_unique<Entity>(std::move(slot(id)))});
    slot(id) = std::move(e);
    slot(id).id = id;
    touch(id);
    changed();
    return true;
}

bool CadDocument::EntityErase(EntityId id)
{
    if (!entity(id))
        return false;
    Entity& e = slot(id);
    // Deselected while still live, so the selection does not count an erased entity. Undo brings
    // the entity back unselected.
    selection_.set(e, false);
    e.erased = true;
    --liveCount_;
    touch(id);
    if (!bulk_)
        undo_.recordRun(UndoStep::Erased, id);
    changed();
    return true;
}

EntityId CadDocument::EntityCopy(EntityId id, double dx, double dy, double dz)
{
    const Entity* src = entity(id);
    if (!src)
        return 0;
    // A copy by value first: addEntity may move the storage that `src` points into.
    Entity c = *src;
    transformEntity(c, Affine::translation(dx, dy));
    // The affine transform works in the plane, so heights are shifted separately.
    for (Vertex& p : c.v) p.z += dz;
    return addEntity(std::move(c));
}

bool CadDocument::EntityMove(EntityId id, double dx, double dy, double dz)
{
    return modifyEntity(id, [&](Entity& e) {
        transformEntity(e, Affine::translation(dx, dy));
        for (Vertex& p : e.v) p.z += dz;
    });
}

bool CadDocument::EntityRotate(EntityId id, double cx, double cy, double angleDeg)
{
    return modifyEntity(id, [&](Entity& e) { transformEntity(e, Affine::rotation(cx, cy, angleDeg)); });
}

bool CadDocument::EntityScale(EntityId id, double cx, double cy, double factor)
{
    // Written this way round so that a NaN factor is refused along with zero and negative ones.
    if (!(factor > 0))
        return false;
    return modifyEntity(id, [&](Entity& e) { transformEntity(e, Affine::scaling(cx, cy, factor)); });
}

bool CadDocument::EntityMirror(EntityId id, double x1, double y1, double x2, double y2)
{
    // Two equal points give no direction for a mirror line.
    if (x1 == x2 && y1 == y2)
        return false;
    return modifyEntity(id, [&](Entity& e) { transformEntity(e, Affine::mirror(x1, y1, x2, y2)); });
}

Box CadDocument::entityBox(EntityId id) const
{
    const Entity* e = entity(id);
    if (!e)
        return Box();
    // Before the first query the box is worked out for this entity alone, which avoids making all
    // of them for one question.
    return boxesMade_ ? boxes_[id - 1] : platform::cad::entityBox(*this, *e);
}

void CadDocument::makeBoxes() const
{
    if (boxesMade_)
        return;
    boxes_.clear();
    boxes_.reserve(entities_.size());
    // Erased entities get an empty box, because the vector has to stay in step with entities_.
    for (const Entity& e : entities_)
        boxes_.push_back(e.erased ? Box() : platform::cad::entityBox(*this, e));
    boxesMade_ = true;
}

// ---- undo ----

void CadDocument::recordAction(std::function<void(bool undoing)> action)
{
    // `action` is called with true to undo and false to redo. replay() casts `held` back to
    // exactly this function type, so the two must change together. An empty action still makes a
    // step, which does nothing.
    UndoStep step{UndoStep::Action, 0, nullptr};
    if (action)
        step.held = std::make_shared<std::function<void(bool)>>(std::move(action));
    record(std::move(step));
}

// Applies one step in either direction. Swapping instead of copying leaves the other state in the
// step, so the same step serves undo and redo in turn.
void CadDocument::replay(UndoStep& step, bool undoing)
{
    if (step.kind == UndoStep::Action) {
        if (auto* action = static_cast<std::function<void(bool)>*>(step.held.get()))
            (*action)(undoing);
        return;
    }
    if (step.kind == UndoStep::Tables) {
        // the layers and blocks as they were before (or after) a bind
        auto* t = static_cast<std::pair<LayerTable, BlockTable>*>(step.held.get());
        // Afterwards the step holds the tables that were in use until now.
        std::swap(layers_, t->first);
        std::swap(blocks_, t->second);
        blocks_.invalidateAll();
        // the blocks swapped in may differ from those the inserts were boxed
        // with (a reference reloaded since, a bound block drawn on since)
        touchInserts();
        extentsValid_ = false;
        return;
    }
    Entity& e = slot(step.id);
    // undoing a creation or redoing an erasure takes the entity away, and back the other way
    const bool remove = (step.kind == UndoStep::Created) == undoing;
    switch (step.kind) {
    case UndoStep::Created:
    case UndoStep::Erased:
        // The checks on `erased` keep the live count right if the entity is already in the wanted
        // state.
        if (remove && !e.erased) {
            e.erased = true;
            --liveCount_;
            selection_.set(e, false);
        } else if (!remove && e.erased) {
            e.erased = false;
            ++liveCount_;
        }
        break;
    case UndoStep::Action:
        break;
    case UndoStep::Modified: {
        // Selecting is not part of the undo history, so the entity keeps its present flag, and the
        // selection's own count stays in agreement with it.
        const bool sel = e.selected;
        std::swap(e, *step.before);
        e.selected = sel;
        break;
    }
    case UndoStep::Tables:
        break;
    }
    touch(step.id);
}

bool CadDocument::Undo()
{
    if (!undo_.undo([this](UndoStep& step, bool undoing) { replay(step, undoing); }))
        return false;
    // One notice for the whole undo, however many steps were replayed.
    changed();
    return true;
}

bool CadDocument::Redo()
{
    if (!undo_.redo([this](UndoStep& step, bool undoing) { replay(step, undoing); }))
        return false;
    changed();
    return true;
}

// A plain flag and not a counter: pairs do not nest, and the first endBulkLoad ends the load.
void CadDocument::beginBulkLoad()
{
    bulk_ = true;
    undo_.setRecording(false);
}

// Direct write access without an undo step or a refreshed box, which is why it is refused outside
// a bulk load; endBulkLoad makes up for it. The pointer lasts until the next entity is added.
Entity* CadDocument::bulkEntity(EntityId id)
{
    if (!bulk_ || !entity(id))
        return nullptr;
    return &slot(id);
}

void CadDocument::endBulkLoad()
{
    bulk_ = false;
    undo_.setRecording(true);
    extentsValid_ = false;
    // Block boxes must go before the loop below, since the box of an insert is made from the box
    // of its block.
    blocks_.invalidateAll();
    // the blocks' and the sheets' entities hold the line looks alike once too
    for (int b = 0; b < blocks_.size(); ++b)
        for (Entity& e : blocks_.at(b)->entities)
            shareLine(e);
    for (PaperLayout& page : pages_)
        for (Entity& e : page.entities)
            shareLine(e);
    for (size_t i = 0; i < entities_.size(); ++i) {
        shareShape(entities_[i]);
        shareLine(entities_[i]);
        // Done for all entities, as the ones added in bulk have only placeholders and those
        // reached through bulkEntity may have changed unnoticed.
        if (boxesMade_)
            boxes_[i] = entities_[i].erased ? Box() : platform::cad::entityBox(*this, entities_[i]);
    }
    // The next query builds the index anew from these boxes.
    index_.reset();
    dirty_.clear();
    dirtyMark_.assign(entities_.size(), 0);
}

// ---- tables ----

int CadDocument::AddLayer(const QString& name, int color, int linetype, int lineweight)
{
    const int found = layerIndex(name);
    if (found >= 0)
        return found;  // adding again is harmless: the layer stays as it is
    Layer l;
    l.name = name.trimmed();
    // A colour outside 1 to 255 becomes 7 (300 gives 7), and an unknown linetype index becomes 0,
    // so the layer never refers to a missing entry.
    l.color = (color >= 1 && color <= 255) ? color : 7;
    l.linetype = (linetype >= 0 && linetype < linetypes_.size()) ? linetype : 0;
    l.lineweight = lineweight;
    const int i = layers_.append(std::move(l));
    changed();
    return i;
}

int CadDocument::layerIndex(const QString& name) const { return layers_.indexOf(name); }

bool CadDocument::SetCurLayerByName(const QString& name)
{
    const int i = layerIndex(name);
    if (i < 0)
        return false;
    curLayer_ = i;
    return true;
}

int CadDocument::AddLinetype(const QString& name, const QString& definition, const QString& description)
{
    const int found = linetypeIndex(name);
    if (found >= 0)
        return found;
    const int i = linetypes_.append(LinetypeTable::fromDefinition(name, definition, description));
    changed();
    return i;
}

int CadDocument::linetypeIndex(const QString& name) const { return linetypes_.indexOf(name); }

bool CadDocument::SetCurLinetypeByName(const QString& name)
{
    // -1 and -2 stand for ByLayer and ByBlock; real linetypes have indices from 0 up. An unknown
    // name leaves the current linetype as it is.
    if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0) { curLinetype_ = -1; return true; }
    if (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0) { curLinetype_ = -2; return true; }
    const int i = linetypeIndex(name);
    if (i < 0)
        return false;
    curLinetype_ = i;
    return true;
}

int CadDocument::AddTStyle(const QString& name, const QString& font)
{
    const int found = textStyleIndex(name);
    if (found >= 0) {
        // Unlike AddLayer, adding again can alter the entry: a different, non-empty font replaces
        // the old one, also for texts that already use the style.
        TextStyle* s = styles_.at(found);
        if (!font.isEmpty() && s->font != font) {
            s->font = font;
            changed();
        }
        return found;
    }
    TextStyle s;
    s.name = name.trimmed();
    s.font = font;
    const int i = styles_.append(std::move(s));
    changed();
    return i;
}

int CadDocument::textStyleIndex(const QString& name) const { return styles_.indexOf(name); }

bool CadDocument::SetCurTStyleByName(const QString& name)
{
    const int i = textStyleIndex(name);
    if (i < 0)
        return false;
    curStyle_ = i;
    return true;
}

const Layer* CadDocument::GetLayerByID(int i) const { return layers_.at(i); }

QString CadDocument::LayerGetName(int i) const
{
    const Layer* l = GetLayerByID(i);
    return l ? l->name : QString();
}

bool CadDocument::LayerGetVisible(int i) const { return layers_.visible(i); }

void CadDocument::LayerPutVisible(int i, bool on)
{
    Layer* l = layers_.at(i);
    // Setting the state it already has does not mark the drawing as modified.
    if (!l || l->visible == on)
        return;
    l->visible = on;
    changed();
}

void CadDocument::setLayer(int i, const Layer& l)
{
    if (!layers_.at(i))
        return;
    layers_.replace(i, l);
    changed();
}

const Linetype* CadDocument::GetLinetypeByID(int i) const { return linetypes_.at(i); }

const TextStyle* CadDocument::textStyle(int i) const { return styles_.at(i); }

// The entity's own colour counts from 1 to 255; others, such as 256, fall through to the layer's,
// and a missing layer gives 7.
int CadDocument::effectiveColor(const Entity& e) const
{
    if (e.color >= 1 && e.color <= 255)
        return e.color;
    const Layer* l = GetLayerByID(e.layer);
    return l ? l->color : 7;
}

QString CadDocument::displayText(const Entity& e) const
{
    // The stored text stays as it is and is converted for display by the font of its style, so a
    // new font in the style can change what is shown.
    const TextStyle* s = textStyle(e.shape().style);
    return s ? displayTextForFont(e.shape().text, s->font) : e.shape().text;
}

// ---- creation ----

EntityId CadDocument::AddPoint(double x, double y, double z)
{
    return addMade(EntityType::Point, [&](Entity& e) { e.v.push_back({x, y, z, 0, 0, 0}); });
}

EntityId CadDocument::AddLine(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return addMade(EntityType::Line, [&](Entity& e) {
        e.v.push_back({x1, y1, z1, 0, 0, 0});
        e.v.push_back({x2, y2, z2, 0, 0, 0});
    });
}

EntityId CadDocument::AddPolyline(int smoothing, bool closed) { return AddPolylineW(smoothing, closed, 0); }

EntityId CadDocument::AddPolylineW(int smoothing, bool closed, double width)
{
    if (vertices_.empty())
        return 0;
    Entity e;
    e.type = EntityType::Polyline;
    applyCurrent(e);
    // Copied, not taken: the collected vertices remain for another call until they are cleared.
    e.v = vertices_;
    // A plain polyline sets no shape fields.
    if (smoothing != 0 || width != 0) {
        e.shape().fit = smoothing;
        e.shape().width = width;
    }
    e.closed = closed;
    // With width 0.5, a vertex of 0.5 to 0.5 has its own widths set to 0, while one of 0.5 to 0.8
    // keeps them.
    if (width > 0)
        for (size_t i = 0; i < e.v.size() && e.v.hasArcs(); ++i)
            if (e.v.startWidth(i) == width && e.v.endWidth(i) == width)
                e.v.setWidths(i, 0, 0);  // the constant width says it already
    // Three-dimensional means heights that differ from the first one; a polyline lying wholly at z
    // = 12 is flat.
    const double z0 = e.v.front().z;
    e.is3d = std::any_of(e.v.begin(), e.v.end(), [&](const Vertex& p) { return p.z != z0; });
    return addEntity(std::move(e));
}

// Takes the given list over without copying it and leaves the collected vertices alone, unlike
// AddPolyline.
EntityId CadDocument::AddPolylineOf(VertexList&& vertices, bool closed)
{
    if (vertices.empty())
        return 0;
    Entity e;
    e.type = EntityType::Polyline;
    applyCurrent(e);
    e.v = std::move(vertices);
    e.closed = closed;
    const double z0 = e.v.front().z;
    e.is3d = std::any_of(e.v.begin(), e.v.end(), [&](const Vertex& p) { return p.z != z0; });
    return addEntity(std::move(e));
}

EntityId CadDocument::AddPolylineFromArrays(int n, const double* x, const double* y)
{
    // Replaces whatever vertices were being collected, and leaves the new ones there afterwards.
    ClearVertices();
    for (int i = 0; i < n; ++i)
        AddVertex(x[i], y[i], 0);
    return AddPolyline(0, false);
}

// A circle is an Arc entity with a sweep of 360. A negative radius loses its sign.
EntityId CadDocument::AddCircle(double x, double y, double z, double radius)
{
    return addMade(EntityType::Arc, [&](Entity& e) {
        EntityShape& s = e.shape();
        s.arcKind = ArcKind::Circle;
        e.v.push_back({x, y, z, 0, 0, 0});
        s.radius = std::fabs(radius);
        s.startAngle = 0;
        s.sweep = 360;
    });
}

EntityId CadDocument::AddArc(double x, double y, double z, double radius, double startAngleDeg, double sweepDeg)
{
    // The same arc read from its other end: start 30 with sweep -90 becomes start -60 with sweep
    // 90, and the start is then stored as 300.
    if (sweepDeg < 0) {  // keep arcs counter-clockwise
        startAngleDeg += sweepDeg;
        sweepDeg = -sweepDeg;
    }
    return addMade(EntityType::Arc, [&](Entity& e) {
        EntityShape& s = e.shape();
        s.arcKind = ArcKind::Arc;
        e.v.push_back({x, y, z, 0, 0, 0});
        s.radius = std::fabs(radius);
        s.startAngle = std::fmod(startAngleDeg, 360.0);
        // fmod keeps the sign of its first argument, so negative angles need one more turn to lie
        // in 0 to 360.
        if (s.startAngle < 0) s.startAngle += 360;
        s.sweep = sweepDeg;
    });
}

// Gives 0 when no circle passes through the points. For (1,0), (0,1), (-1,0) the angles are 0, 90
// and 180; 90 <= 180, so the arc starts at 0 and sweeps 180. With (0,-1) in the middle, ccw(a1,
// a2) is 270, so it starts at point 3, at 180, and sweeps 180.
EntityId CadDocument::AddArc3P(double x1, double y1, double x2, double y2, double x3, double y3, double z)
{
    double cx, cy, r;
    if (!circleThrough(x1, y1, x2, y2, x3, y3, &cx, &cy, &r))
        return 0;
    const double a1 = std::atan2(y1 - cy, x1 - cx) * 180 / M_PI;
    const double a2 = std::atan2(y2 - cy, x2 - cx) * 180 / M_PI;
    const double a3 = std::atan2(y3 - cy, x3 - cx) * 180 / M_PI;
    auto ccw = [](double from, double to) { double d = std::fmod(to - from, 360.0); return d < 0 ? d + 360 : d; };
    // counter-clockwise from 1 to 3 when 2 lies on that way, else from 3 to 1
    if (ccw(a1, a2) <= ccw(a1, a3))
        return AddArc(cx, cy, z, r, a1, ccw(a1, a3));
    return AddArc(cx, cy, z, r, a3, ccw(a3, a1));
}

EntityId CadDocument::AddEllipse(double cx, double cy, double z, double majorX, double majorY, double ratio,
                                 double startParam, double endParam)
{
    Entity e;
    e.type = EntityType::Arc;
    e.shape().arcKind = ArcKind::Ellipse;
    applyCurrent(e);
    e.v.push_back({cx, cy, z, 0, 0, 0});
    EntityExtra& x = e.ext();
    x.majorX = majorX; x.majorY = majorY; x.ratio = ratio; x.param0 = startParam; x.param1 = endParam;
    // The major axis is a vector from the centre, so its length is the larger radius when ratio is
    // at most 1.
    e.shape().radius = std::hypot(majorX, majorY);
    return addEntity(std::move(e));
}

// (x, y) is the centre, and the corners are turned about it. Width 4, height 2 at (10, 5) with
// angle 90: the first corner (-2, -1) lands on (11, 3).
EntityId CadDocument::AddRect(double x, double y, double z, double width, double height, double angleDeg)
{
    Entity e;
    e.type = EntityType::Rectangle;
    applyCurrent(e);
    const double c = std::cos(angleDeg * M_PI / 180), s = std::sin(angleDeg * M_PI / 180);
    const double hx[4] = {-width / 2, width / 2, width / 2, -width / 2};
    const double hy[4] = {-height / 2, -height / 2, height / 2, height / 2};
    for (int i = 0; i < 4; ++i)
        e.v.push_back({x + hx[i] * c - hy[i] * s, y + hx[i] * s + hy[i] * c, z, 0, 0, 0});
    e.closed = true;
    // The corners above are already turned; this records the angle and must not be applied to them
    // again.
    e.shape().rotation = angleDeg;
    return addEntity(std::move(e));
}

EntityId CadDocument::AddText2(const QString& text, double x, double y, double z, int align, double height,
                               double widthFactor, double rotationDeg, double obliqueDeg)
{
    return addMade(EntityType::Text, [&](Entity& e) {
        EntityShape& s = e.shape();
        s.style = curStyle_;
        s.text = text;
        e.v.push_back({x, y, z, 0, 0, 0});
        e.v.push_back({x, y, z, 0, 0, 0});
        s.align = align;
        // A height or width factor that is not positive gets a default, so the text cannot vanish.
        s.height = height > 0 ? height : 2.5;
        s.widthFactor = widthFactor > 0 ? widthFactor : 1;
        s.rotation = rotationDeg;
        s.oblique = obliqueDeg;
    });
}

EntityId CadDocument::AddMText(const QString& text, double x, double y, double z, double height, double width,
                               int attachment)
{
    Entity e;
    e.type = EntityType::MText;
    applyCurrent(e);
    e.shape().style = curStyle_;
    e.shape().text = text;
    e.v.push_back({x, y, z, 0, 0, 0});
    e.shape().height = height > 0 ? height : 2.5;
    e.shape().width = width;
    // Attachment points run from 1 to 9; values outside take the nearer end.
    e.shape().align = std::clamp(attachment, 1, 9);
    return addEntity(std::move(e));
}

void CadDocument::AddHatchPath()
{
    if (!vertices_.empty())
        hatchPaths_.push_back(vertices_);
}

// Stores the collected vertices as a path, as AddHatchPath does, but also empties them. The
// reference points into hatchPaths_ and holds until another path is added or AddHatch takes the
// paths.
const VertexList& CadDocument::TakeHatchPath()
{
    static const VertexList none{};
    const bool any = !vertices_.empty();
    if (any)
        hatchPaths_.emplace_back(vertices_);
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<PolyVertex>().swap(vertices_);
    return any ? hatchPaths_.back() : none;
}

EntityId CadDocument::AddHatch(const QString& patternFile, const QString& patternName, double scale, double angleDeg)
{
    Q_UNUSED(patternFile);
    if (hatchPaths_.empty())
        return 0;
    Entity e;
    e.type = EntityType::Hatch;
    applyCurrent(e);
    // The hatch takes all paths collected so far. Clearing afterwards puts the moved-from vector
    // into a known state for the next hatch.
    e.ext().paths = std::move(hatchPaths_);
    hatchPaths_.clear();
    e.ext().name = patternName.isEmpty() ? QStringLiteral("SOLID") : patternName;
    e.shape().sx = scale > 0 ? scale : 1;
    e.shape().rotation = angleDeg;
    e.closed = true;
    return addEntity(std::move(e));
}

// ---- blocks ----

const Block* CadDocument::GetBlockByID(int i) const { return blocks_.at(i); }

// Meant for changing a block, so its stored box is dropped at once. Boxes of inserts, and of
// blocks that contain it, are not renewed here; blockChanged() does that.
Block* CadDocument::blockAt(int i)
{
    Block* b = blocks_.at(i);
    if (b)
        blocks_.invalidate(i);
    return b;
}

void CadDocument::blockChanged(int index)
{
    if (!blocks_.at(index))
        return;
    blocks_.invalidateAll();  // nested blocks may hold it
    // After the block boxes are dropped, as touch() works out the new box of an insert from them.
    touchInserts();
    changed();
}

// Goes over all live inserts, since any of them may reach the changed block through nested ones.
void CadDocument::touchInserts()
{
    if (!boxesMade_)
        return;   // the first query makes them of the blocks as they are then
    for (const Entity& e : entities_)
        if (!e.erased && e.type == EntityType::Insert)
            touch(e.id);
}

int CadDocument::GetBlockByName(const QString& name) const { return blocks_.indexOf(name); }

QString CadDocument::BlockGetName(int i) const
{
    const Block* b = GetBlockByID(i);
    return b ? b->name : QString();
}

int CadDocument::addBlock(Block b)
{
    for (Entity& e : b.entities)
        shareLine(e);
    const int i = blocks_.put(std::move(b));
    changed();
    return i;
}

Box CadDocument::blockBox(int i) const
{
    if (!blocks_.at(i))
        return Box();
    if (blocks_.hasBox(i))
        return blocks_.box(i);
    // The blocks it inserts first, depth first with a stack of our own (blocks
    // may nest deeper than the call stack goes): a block's box is made once
    // the boxes of the blocks in it are known, so entityBox never walks down.
    std::vector<int> stack{i};
    // 0 not seen, 1 its inner blocks are pushed, 2 box made. If block 0 inserts block 1 twice, the
    // stack becomes 0, 1, 1: the upper 1 is expanded, then boxed, the lower 1 is found at 2 and
    // skipped, and 0 is boxed last.
    std::vector<char> expanded(size_t(blocks_.size()), 0);
    while (!stack.empty()) {
        const int b = stack.back();
        if (!expanded[size_t(b)]) {
            expanded[size_t(b)] = 1;
            // empty for now: an insert that leads back to this block adds nothing
            blocks_.setBox(b, Box());
            for (const Entity& e : blocks_.at(b)->entities)
                if (e.type == EntityType::Insert && blocks_.at(e.shape().block) && !blocks_.hasBox(e.shape().block))
                    stack.push_back(e.shape().block);
            continue;
        }
        stack.pop_back();
        if (expanded[size_t(b)] == 2)
            continue;   // inserted twice: made already
        expanded[size_t(b)] = 2;
        Box box;
        for (const Entity& e : blocks_.at(b)->entities)
            box.add(platform::cad::entityBox(*this, e));
        blocks_.setBox(b, box);
    }
    return blocks_.box(i);
}

int CadDocument::AddBlockFile(const QString& path, QString* error)
{
    // No file named is no block (not the current folder's listing and a read
    // of nothing).
    if (path.trimmed().isEmpty()) {
        if (error) *error = QStringLiteral("No file name specified");
        return -1;
    }
    // The block is named after the file without folder and last extension, and a block of that
    // name already here is returned without reading the file.
    const QString base = QFileInfo(path).completeBaseName();
    const int existing = GetBlockByName(base);
    if (existing >= 0)
        return existing;
    QString file = path;
    if (file.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
        file = file.left(file.size() - 4) + QLatin1String(".dxf");  // drawings are DXF: X.dwg is found as X.dxf
    if (!QFileInfo::exists(file)) {
        // the tools name the Support files in any letter case
        const QFileInfo fi(file);
        const QStringList names = fi.dir().entryList(QDir::Files);
        for (const QString& n : names)
            if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0) {
                file = fi.dir().filePath(n);
                break;
            }
    }
    CadDocument src;
    QString why;
    if (!readDxfFile(file, src, &why)) {
        if (error) *error = why;
        return -1;
    }
    Block b;
    b.name = base;
    // the inserted file's own blocks come along (nested inserts need them)
    const std::vector<Block>& srcBlocks = src.blocks_.all();
    // Maps the source's block indices to this drawing's. It is filled in passes: -2 marks blocks
    // to be made, then these are made empty, and entities follow once each index is known, so an
    // insert may refer to a block further down the list.
    std::vector<int> blockMap(srcBlocks.size(), -1);
    // An attribute definition names its layer and text style by the source's
    // indices: both become this drawing's, else its texts would take
    // whatever style stands at that index here (another font, another code).
    auto mapAttribDef = [&](AttribDef& d) {
        d.layer = AddLayer(src.LayerGetName(d.layer));
        const TextStyle* s = src.textStyle(d.style);
        d.style = s ? AddTStyle(s->name, s->font) : 0;
    };
    for (size_t i = 0; i < srcBlocks.size(); ++i) {
        const int have = GetBlockByName(srcBlocks[i].name);
        blockMap[i] = have >= 0 ? have : -2;
    }
    for (size_t i = 0; i < srcBlocks.size(); ++i)
        if (blockMap[i] == -2) {
            Block nb;
            nb.name = srcBlocks[i].name;
            nb.base = srcBlocks[i].base;
            // In DXF the bits 4 and 8 mark external references; the copy becomes an ordinary
            // block, so flags 6 leave 2.
            nb.flags = srcBlocks[i].flags & ~(4 | 8);
            nb.attribs = srcBlocks[i].attribs;
            for (AttribDef& d : nb.attribs)
                mapAttribDef(d);
            blockMap[i] = addBlock(std::move(nb));
        }
    // Works on a copy and replaces indices into the source's tables by indices here, looked up or
    // added by name. ByLayer and ByBlock linetypes have no table entry and pass unchanged.
    auto mapEntity = [&](Entity e) {
        e.id = 0;
        e.layer = AddLayer(src.LayerGetName(e.layer));
        if (const TextStyle* s = src.textStyle(e.shape().style))
            e.shape().style = AddTStyle(s->name, s->font);
        if (const Linetype* lt = src.GetLinetypeByID(e.linetype()))
            e.setLinetype(AddLinetype(lt->name, lt->definition));
        if (e.type == EntityType::Insert && e.shape().block >= 0 && e.shape().block < int(blockMap.size()))
            e.shape().block = blockMap[e.shape().block];
        return e;
    };
    for (size_t i = 0; i < srcBlocks.size(); ++i) {
        Block* dst = blockAt(blockMap[i]);
        // Fills the blocks just made; one that already has content here keeps it. mapEntity adds
        // layers, styles and linetypes but no blocks, so `dst` stays valid during the loop.
        if (dst && dst->entities.empty())
            for (const Entity& e : srcBlocks[i].entities)
                dst->entities.push_back(mapEntity(e));
    }
    src.forEachEntity([&](const Entity& e) { b.entities.push_back(mapEntity(e)); });
    b.attribs = src.modelAttribDefs_;
    for (AttribDef& d : b.attribs)
        mapAttribDef(d);
    if (!b.attribs.empty())
        b.flags |= 2;
    return addBlock(std::move(b));
}

// Finds the first definition with this tag in any letter case. The pointer goes into the block's
// own list.
AttribDef* CadDocument::BlockGetAttrib(int block, const QString& tag)
{
    Block* b = blocks_.at(block);
    if (!b)
        return nullptr;
    for (AttribDef& d : b->attribs)
        if (d.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

EntityId CadDocument::AddInsBlock(int block, double x, double y, double z, double scale, double angleDeg)
{
    const Block* b = GetBlockByID(block);
    if (!b)
        return 0;
    Entity e;
    e.type = EntityType::Insert;
    applyCurrent(e);
    e.shape().block = block;
    e.v.push_back({x, y, z, 0, 0, 0});
    // Zero would flatten the block to a point, so it counts as 1; negative scales are kept.
    e.shape().sx = e.shape().sy = e.shape().sz = scale != 0 ? scale : 1;
    e.shape().rotation = angleDeg;
    if (!b->attribs.empty()) {
        const double c = std::cos(angleDeg * M_PI / 180), s = std::sin(angleDeg * M_PI / 180);
        auto place = [&](const Point3& p) {
            // Relative to the block's base point, then scaled, turned and shifted. With base (0,
            // 0), scale 2, angle 90 and the insert at (10, 20), the point (3, 1) becomes (6, 2)
            // and lands on (8, 26).
            const double lx = (p.x - b->base.x) * e.shape().sx, ly = (p.y - b->base.y) * e.shape().sy;
            return Point3{x + lx * c - ly * s, y + lx * s + ly * c, z + (p.z - b->base.z) * e.shape().sz};
        };
        // room for the values at once: grown one by one, three attributes
        // would hold room for four, and a drawing may hold 10^6 inserts
        const size_t values = size_t(std::count_if(b->attribs.begin(), b->attribs.end(),
                                                   [](const AttribDef& d) { return !(d.flags & 2); }));
        if (values > 0)
            e.ownAttribs().reserve(values);
        for (const AttribDef& d : b->attribs) {
            if (d.flags & 2)
                continue;  // constant attributes live in the definition only
            // Values are copied from the definition at this moment; later changes to its defaults
            // do not reach this insert.
            AttribValue a;
            a.value = d.defaultValue;
            a.position = place(d.position);
            a.setAlignPoint(place(d.alignPoint));
            AttribLook& look = a.ownLook();
            look.height = d.height * e.shape().sy;
            look.rotation = d.rotation + angleDeg;
            look.widthFactor = d.widthFactor;
            look.align = d.align;
            look.style = d.style;
            look.flags = d.flags;
            look.layer = -1;
            look.color = d.color;
            look.tag = d.tag;
            e.ownAttribs().push_back(std::move(a));
        }
    }
    return addEntity(std::move(e));
}

bool CadDocument::InsBlockHasAttribs(EntityId id) const
{
    const Entity* e = entity(id);
    return e && e->type == EntityType::Insert && e->hasAttribs();
}

QString CadDocument::insertAttribValue(EntityId id, const QString& tag) const
{
    const Entity* e = entity(id);
    if (!e)
        return QString();
    for (const AttribValue& a : e->attribs())
        if (a.tag().compare(tag, Qt::CaseInsensitive) == 0)
            return a.value;
    return QString();
}

bool CadDocument::setInsertAttribValue(EntityId id, const QString& tag, const QString& value)
{
    const Entity* e = entity(id);
    if (!e)
        return false;
    // Searched before modifyEntity is called, so an unknown tag records no undo step and does not
    // mark the drawing as modified. An index is kept, because the write goes through ownAttribs()
    // later.
    int at = -1;
    for (int i = 0; i < int(e->attribs().size()); ++i)
        if (e->attribs()[i].tag().compare(tag, Qt::CaseInsensitive) == 0) { at = i; break; }
    if (at < 0)
        return false;
    return modifyEntity(id, [&](Entity& m) { m.ownAttribs()[at].value = value; });
}

// ---- selection ----

void CadDocument::SelClear()
{
    // Listeners are told only if something was selected. SelectEntity sends no such notice.
    if (selection_.clear(entities_) && onChanged)
        onChanged();
}

bool CadDocument::SelectEntity(EntityId id, bool on)
{
    if (!entity(id))
        return false;
    selection_.set(slot(id), on);
    return true;
}

int CadDocument::SelCount() const { return selection_.count(); }

std::vector<EntityId> CadDocument::selection() const { return selection_.ids(entities_); }

// ---- extents, picking ----

void CadDocument::flushIndex() const
{
    // How many changed entities are tolerated before rebuilding; until then queryBox tests them
    // one by one. With 10,000 entities the limit is 4096, with 200,000 it is 12,500.
    const size_t limit = std::max<size_t>(4096, entities_.size() / 16);
    makeBoxes();
    if (index_ && dirty_.size() <= limit)
        return;
    std::vector<EntityId> ids(entities_.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = EntityId(i + 1);
    std::vector<Box> boxes(boxes_);
    for (size_t i = 0; i < entities_.size(); ++i)
        if (entities_[i].erased)
            boxes[i] = Box();
    if (!index_)
        index_ = std::make_unique<SpatialIndex>();
    index_->build(ids, boxes);
    dirty_.clear();
    dirtyMark_.assign(entities_.size(), 0);
}

void CadDocument::queryBox(const Box& w, const std::function<void(EntityId)>& fn) const
{
    flushIndex();
    if (dirtyMark_.size() < entities_.size())
        dirtyMark_.resize(entities_.size(), 0);
    index_->query(w, [&](EntityId id) {
        // The index still holds the old box of a changed entity, so its answer is ignored; the
        // loop below tests such entities by their present box.
        if (!dirtyMark_[id - 1] && !entities_[id - 1].erased)
            fn(id);
        return true;
    });
    // `fn` must not change the document, as that could grow dirty_ during this loop. Hits come in
    // no particular order.
    for (EntityId id : dirty_)
        if (!entities_[id - 1].erased && boxes_[id - 1].intersects(w))
            fn(id);
}

Box CadDocument::GetExtentRect() const
{
    // The stored result is not used in a bulk load. Otherwise it holds until changed() is called,
    // which LayerPutVisible does too, since entities on hidden layers do not count.
    if (extentsValid_ && !bulk_)
        return extents_;
    makeBoxes();
    Box b;
    for (size_t i = 0; i < entities_.size(); ++i)
        if (!entities_[i].erased && LayerGetVisible(entities_[i].layer))
            b.add(boxes_[i]);
    extents_ = b;
    extentsValid_ = !bulk_;
    return b;
}

EntityId CadDocument::pick(double x, double y, double tol) const
{
    Box w;
    w.add(x - tol, y - tol);
    w.add(x + tol, y + tol);
    EntityId best = 0;
    double bestD = 1e300;
    queryBox(w, [&](EntityId id) {
        const Entity& e = entities_[id - 1];
        if (!LayerGetVisible(e.layer))
            return;
        const double d = distanceToEntity(*this, e, x, y, tol / 4);
        // The query covers a square, whose corners lie farther off than `tol`: with tol = 2, a
        // point at (2, 2) is 2.83 away and is refused. At equal distance the higher id wins, the
        // one added later.
        if (d <= tol && (d < bestD || (d == bestD && id > best))) {
            bestD = d;
            best = id;
        }
    });
    return best;
}

std::vector<EntityId> CadDocument::selectWindow(const Box& w, bool crossing) const
{
    std::vector<EntityId> out;
    // Scales with the window, a thousandth of its longer side: 0.2 for a window of 200 by 50.
    const double tol = std::max(w.maxX - w.minX, w.maxY - w.minY) * 1e-3;
    queryBox(w, [&](EntityId id) {
        const Entity& e = entities_[id - 1];
        if (!LayerGetVisible(e.layer))
            return;
        const Box& b = boxes_[id - 1];
        // The cheap box test comes first; the geometry is examined only for a crossing window that
        // does not hold the whole box.
        if (w.contains(b) || (crossing && entityTouchesBox(*this, e, w, tol)))
            out.push_back(id);
    });
    // queryBox gives no fixed order, so sorting makes the result the same whatever the state of
    // the index.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace platform::cad
