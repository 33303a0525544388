#pragma once
// The drawing document: entities, layers, line types, text styles and blocks,
// with the selection set, an undo history and a spatial index. No widgets: the
// view (platform/cad/ui) draws it, the controller (controller.h) edits it
// through the numbered commands, and programs fill it through the Add...
// operations below, named as the drawing tools call them. The tables
// (tables.h), the selection set (selection.h) and the undo history
// (undo_history.h) are classes of their own that the document composes.
//
// Entities keep their ID for life; IDs are never reused, and enumeration runs
// in creation order. Every change sets the modified flag and is recorded for
// undo (entities only; table edits are not undone, but for a bind of an
// external reference, one step with the tables as they were).

#include "platform/cad/entity.h"
#include "platform/cad/paper.h"
#include "platform/cad/selection.h"
#include "platform/cad/tables.h"
#include "platform/cad/undo_history.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::cad {

class SpatialIndex;
namespace dxf_detail { class Reader; }
// DXF versions written: R12 (AC1009), R2000 (AC1015), R2007 (AC1021, UTF-8).
enum class DxfVersion { R12, R2000, R2007 };

class CadDocument {
public:
    CadDocument();
    ~CadDocument();
    CadDocument(const CadDocument&) = delete;
    CadDocument& operator=(const CadDocument&) = delete;

    // ---- document ----
    void FileNew();                                     // empty drawing, not modified
    // Reads a DXF; a DWG or an unreadable file gives false with the reason.
    // `progress` (percent) is told while the file is read; false from it stops the read.
    bool FileOpen(const QString& path, QString* error = nullptr, const std::function<bool(int)>& progress = {});
    // What the user should know of the last drawing read (a block without its
    // end, a hatch drawn coarsely); empty when it was read as it stands.
    const QString& readNote() const { return readNote_; }
    // Writes DXF in the drawing's own version (the one it was read in, R2007 for a new
    // drawing) unless told another, which becomes its own. A ".dwg" name writes the ".dxf"
    // name beside it; `writtenPath` gets the name actually written, `note` what the
    // user should be told about it.
    bool FileSaveAs(const QString& path, QString* error = nullptr, QString* writtenPath = nullptr,
                    QString* note = nullptr, std::optional<DxfVersion> version = std::nullopt);
    DxfVersion fileVersion() const { return fileVersion_; }
    void setFileVersion(DxfVersion v) { fileVersion_ = v; }
    QString GetFileName() const { return fileName_; }
    QString GetShortFileName() const;
    void setFileName(const QString& path) { fileName_ = path; }
    bool readOnly() const { return readOnly_; }
    void PutReadOnly(bool on) { readOnly_ = on; }

    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    // Raised after every change (the view repaints, the frame's marks follow).
    std::function<void()> onChanged;

    // ---- entities ----
    int CountEntities() const { return liveCount_; }   // O(1), erased ones not counted
    EntityId lastEntityId() const { return EntityId(entities_.size()); }
    const Entity* entity(EntityId id) const;            // nullptr when no such or erased
    const Entity* entityAny(EntityId id) const;         // erased ones too
    EntityId GetFirstEntity() const;                     // 0 when empty
    EntityId GetNextEntity(EntityId after) const;        // creation order; 0 at the end
    void forEachEntity(const std::function<void(const Entity&)>& fn) const;

    // Room for `n` more entities, their boxes and index marks, so that a run
    // which knows what it draws grows each list once, not by doubling (the
    // undo records of their creation need none: a run of creations is one
    // step of their ids' range). Nothing else changes; `n` is a hint, more
    // or fewer may follow.
    void reserveEntities(size_t n);
    // Room for `n` more undo records in the open undo group (a run that
    // changes that many entities of its own).
    void reserveUndoSteps(size_t n) { undo_.reserve(n); }

    // Adds an entity as given (id, erased, selected are set here). Layer,
    // colour, line type and line weight are taken as given.
    EntityId addEntity(Entity e);
    // Changes an entity through `edit`, with undo. False when it is gone.
    bool modifyEntity(EntityId id, const std::function<void(Entity&)>& edit);
    // Puts `e` in the place of entity `id` (the id kept), with undo: the
    // entity as it was moves into the undo step, it is not copied. False when it is gone.
    bool replaceEntity(EntityId id, Entity&& e);
    // Erasing twice is harmless (false the second time).
    bool EntityErase(EntityId id);
    EntityId EntityCopy(EntityId id, double dx = 0, double dy = 0, double dz = 0);
    bool EntityMove(EntityId id, double dx, double dy, double dz = 0);
    bool EntityRotate(EntityId id, double cx, double cy, double angleDeg);
    bool EntityScale(EntityId id, double cx, double cy, double factor);
    bool EntityMirror(EntityId id, double x1, double y1, double x2, double y2);
    Box entityBox(EntityId id) const;

    // ---- current drawing state used by the Add... operations ----
    int AddLayer(const QString& name, int color = 7, int linetype = 0, int lineweight = -3);
    int layerIndex(const QString& name) const;           // case-insensitive; -1 when missing
    bool SetCurLayerByName(const QString& name);
    void SetCurLayer(int index) { curLayer_ = index; }
    int curLayer() const { return curLayer_; }
    void SetCurColor(int color) { curColor_ = color; }
    int curColor() const { return curColor_; }
    int AddLinetype(const QString& name, const QString& definition, const QString& description = {});
    int linetypeIndex(const QString& name) const;        // case-insensitive; -1 missing
    bool SetCurLinetypeByName(const QString& name);      // also "ByLayer", "ByBlock"
    int GetCurLinetype() const { return curLinetype_; }
    void SetCurLinetype(int index) { curLinetype_ = index; }
    void SetCurLineweight(int weight) { curLineweight_ = weight; }
    int AddTStyle(const QString& name, const QString& font);
    int textStyleIndex(const QString& name) const;       // case-insensitive; -1 missing
    bool SetCurTStyleByName(const QString& name);
    int curTextStyle() const { return curStyle_; }

    // ---- creation, as the drawing tools call it ----
    EntityId AddPoint(double x, double y, double z = 0);
    EntityId AddLine(double x1, double y1, double z1, double x2, double y2, double z2);
    // A vertex buffer filled by AddVertex and used by AddPolyline (kept after use,
    // as the drawing tools expect, until ClearVertices).
    void ClearVertices() { vertices_.clear(); }
    // Room in the buffer for `n` vertices, so a long ring added vertex by vertex is made once at its size.
    void ReserveVertices(size_t n) { vertices_.reserve(n); }
    void AddVertex(double x, double y, double z = 0) { vertices_.push_back({x, y, z, 0, 0, 0}); }
    void AddVertex2(double x, double y, double z, double bulge, double startWidth, double endWidth)
    {
        vertices_.push_back({x, y, z, bulge, startWidth, endWidth});
    }
    const std::vector<PolyVertex>& vertices() const { return vertices_; }
    EntityId AddPolyline(int smoothing, bool closed);
    EntityId AddPolylineW(int smoothing, bool closed, double width);
    // A polyline of `vertices`, taken rather than copied (a long line made
    // once at its size is held once), in the current layer, colour,
    // linetype and lineweight. The vertex buffer is left as it is.
    EntityId AddPolylineOf(VertexList&& vertices, bool closed);
    EntityId AddPolylineFromArrays(int n, const double* x, const double* y);
    EntityId AddCircle(double x, double y, double z, double radius);
    // Counter-clockwise arc from `startAngleDeg` over `sweepDeg`.
    EntityId AddArc(double x, double y, double z, double radius, double startAngleDeg, double sweepDeg);
    // Arc through three points; 0 when they are collinear.
    EntityId AddArc3P(double x1, double y1, double x2, double y2, double x3, double y3, double z = 0);
    EntityId AddEllipse(double cx, double cy, double z, double majorX, double majorY, double ratio,
                        double startParam = 0, double endParam = 6.283185307179586);
    // Rectangle of `width` by `height` centred on (x, y), turned by `angleDeg`.
    EntityId AddRect(double x, double y, double z, double width, double height, double angleDeg);
    EntityId AddText2(const QString& text, double x, double y, double z, int align, double height,
                      double widthFactor, double rotationDeg, double obliqueDeg);
    EntityId AddText(const QString& text, double x, double y, double z, double height)
    {
        return AddText2(text, x, y, z, 0, height, 1, 0, 0);
    }
    EntityId AddMText(const QString& text, double x, double y, double z, double height, double width = 0,
                      int attachment = 1);
    // Hatch: AddHatchPath closes the current vertex buffer into a boundary;
    // AddHatch makes the hatch of the paths gathered so far.
    void AddHatchPath();
    // As AddHatchPath, the buffer let go once its vertices are in the boundary: it is left empty.
    // The boundary made (empty when the buffer was), until the next one.
    const VertexList& TakeHatchPath();
    EntityId AddHatch(const QString& patternFile, const QString& patternName, double scale, double angleDeg);

    // ---- blocks and attributes ----
    int CountBlocks() const { return blocks_.size(); }
    const Block* GetBlockByID(int index) const;
    Block* blockAt(int index);                            // edit, then call blockChanged
    void blockChanged(int index);                         // inserts of it take the new shape
    int GetBlockByName(const QString& name) const;       // case-insensitive; -1 missing
    QString BlockGetName(int index) const;
    int addBlock(Block b);                                // replaces one of the same name
    // Loads a drawing file as a block named after the file's base name; the
    // file's attribute definitions become the block's. Loading a name that is
    // already there gives the existing block. -1 (with the reason) on failure.
    int AddBlockFile(const QString& path, QString* error = nullptr);
    // The definition with `tag` in block `block` (case-insensitive); nullptr when none.
    AttribDef* BlockGetAttrib(int block, const QString& tag);
    static void AttPutDefValue(AttribDef* def, const QString& value)
    {
        if (def) def->defaultValue = value;
    }
    // An insert of `block`; its attributes take the definitions' current defaults.
    EntityId AddInsBlock(int block, double x, double y, double z, double scale, double angleDeg);
    bool InsBlockHasAttribs(EntityId id) const;
    QString insertAttribValue(EntityId id, const QString& tag) const;  // "" when none
    bool setInsertAttribValue(EntityId id, const QString& tag, const QString& value);

    // ---- external references ----
    // A drawing file attached as a block of its own (named after the file)
    // and inserted at the origin, scale 1: a neighbour's plan in the same
    // coordinates. The user chose the file, so it may lie anywhere; the path
    // is stored relative when the file lies in or below the drawing's folder.
    // Attaching a file already attached reloads it. The insert's id, 0 (with
    // the reason) when the file cannot be read or refers back to this drawing.
    EntityId AttachXref(const QString& path, QString* error = nullptr, bool overlay = false);
    // The external references, detached ones left out (block indices).
    std::vector<int> xrefs() const;
    // The file an external reference's stored path names (absolute).
    QString xrefFile(int block) const;
    // Reads the reference's file again (the user asked: a path outside the
    // drawing's folder is followed). False with the reason; the block keeps
    // what it showed when the file is gone.
    bool ReloadXref(int block, QString* error = nullptr);
    // Takes the reference off: its inserts are erased (one undo step).
    bool DetachXref(int block, QString* error = nullptr);
    // Makes the reference an ordinary block of this drawing: its layers and
    // blocks become this drawing's own ("plan$0$roads"), in one undo step.
    bool BindXref(int block, QString* error = nullptr);
    // Loads every external reference read with the drawing; what could not be
    // loaded is said in readNote(). A path outside the drawing's folder is not
    // followed until the user reloads it.
    void resolveXrefs();
    static QString xrefStateText(XrefState s);
    // A block name made of a file's base name ("|" and "$" are the reference's own signs).
    static QString validXrefName(const QString& base);

    // ---- paper pages (layouts) ----
    int CountPages() const { return int(pages_.size()); }
    const PaperLayout* page(int i) const { return i >= 0 && i < CountPages() ? &pages_[size_t(i)] : nullptr; }
    PaperLayout* pageAt(int i) { return i >= 0 && i < CountPages() ? &pages_[size_t(i)] : nullptr; }
    int pageIndex(const QString& name) const;            // case-insensitive; -1 missing
    // Adds a page, or replaces the one of the same name; its index.
    int addPage(PaperLayout page);
    bool removePage(int i);
    // The page shown: -1 the model space.
    int currentPage() const { return curPage_; }
    bool setCurrentPage(int i);
    std::vector<PaperLayout>& pages() { return pages_; }
    const std::vector<PaperLayout>& pages() const { return pages_; }

    // ---- tables ----
    const std::vector<Layer>& layers() const { return layers_.all(); }
    const Layer* GetLayerByID(int index) const;
    QString LayerGetName(int index) const;
    bool LayerGetVisible(int index) const;
    void LayerPutVisible(int index, bool on);
    void setLayer(int index, const Layer& l);
    const std::vector<Linetype>& linetypes() const { return linetypes_.all(); }
    const Linetype* GetLinetypeByID(int index) const;
    const std::vector<TextStyle>& textStyles() const { return styles_.all(); }
    const DimStyleTable& dimStyles() const { return dimStyles_; }
    DimStyleTable& dimStyles() { return dimStyles_; }
    const TextStyle* textStyle(int index) const;
    // Effective colour (1..255) of an entity: by-layer resolved.
    int effectiveColor(const Entity& e) const;
    // The text as it shows: TCVN3 byte strings decoded for the ".Vn" fonts.
    QString displayText(const Entity& e) const;

    // Sections and objects of a DXF that the engine does not model, written back.
    RawTags& keptSections() { return keptSections_; }
    const RawTags& keptSections() const { return keptSections_; }
    RawTags& keptHeader() { return keptHeader_; }
    const RawTags& keptHeader() const { return keptHeader_; }
    // Attribute definitions standing in the model space (a block drawing's own).
    std::vector<AttribDef>& modelAttribDefs() { return modelAttribDefs_; }
    const std::vector<AttribDef>& modelAttribDefs() const { return modelAttribDefs_; }
    QStringList& appIds() { return appIds_; }
    const QStringList& appIds() const { return appIds_; }

    // ---- selection ----
    void SelClear();
    bool SelectEntity(EntityId id, bool on = true);
    int SelCount() const;
    std::vector<EntityId> selection() const;              // in creation order

    // ---- extents, picking, window selection ----
    Box GetExtentRect() const;                            // of the visible entities; invalid when none
    // The topmost visible entity within `tolerance` of (x, y); 0 when none.
    EntityId pick(double x, double y, double tolerance) const;
    // Entities of visible layers wholly inside `w` (window), or touching it (crossing).
    std::vector<EntityId> selectWindow(const Box& w, bool crossing) const;
    // Ids whose boxes meet `w` (for drawing); unordered.
    void queryBox(const Box& w, const std::function<void(EntityId)>& fn) const;

    // ---- undo ----
    void beginUndoGroup();
    void endUndoGroup();
    // An action of the drawing's owner undone and redone with the open group
    // (or as a group of its own): `action(true)` on undo, `action(false)` on redo.
    void recordAction(std::function<void(bool undoing)> action);
    bool canUndo() const { return undo_.canUndo(); }
    bool canRedo() const { return undo_.canRedo(); }
    bool Undo();
    bool Redo();
    void clearUndo();
    size_t undoLevels() const { return undo_.levels(); }
    bool joinLastUndo() { return undo_.joinLast(); }

    // Fast bulk loading (the DXF reader): no undo records, no change signal.
    void beginBulkLoad();
    void endBulkLoad();
    // Between those two: entity `id` itself, to be changed where it stands
    // (nullptr when none, erased, or no bulk load is open). Boxes and the
    // index follow at endBulkLoad; nothing is recorded for undo.
    Entity* bulkEntity(EntityId id);

private:
    using UndoStep = UndoHistory::Step;

    Entity& slot(EntityId id) { return entities_[id - 1]; }
    // An entity of `type` made where it is kept, in the current layer,
    // colour, line type and line weight, then filled by `fill`.
    template <typename Fill>
    EntityId addMade(EntityType type, Fill&& fill);
    // The entity last put in the list takes its id, box and undo step.
    EntityId added();
    void record(UndoStep step);
    void changed();
    void touch(EntityId id);          // box recomputed, index told
    void touchInserts();              // the same for every insert (a block changed)
    void applyCurrent(Entity& e) const;
    void resetTables();
    void resetCurrent();
    void replay(UndoStep& step, bool undoing);
    void flushIndex() const;
    // Gives `e` the shape of an entity made before it when the two are the
    // same to the bit, so that equal shapes are held once.
    void shareShape(Entity& e);
    // Gives the attribute values of `e` the looks of values made before them
    // that are the same to the bit, so that equal looks are held once.
    void shareAttribs(Entity& e);
    // The same for the entity's line type, line weight and true colour.
    void shareLine(Entity& e);

    std::vector<Entity> entities_;
    // The entities' boxes, made from them when first asked for (a query, the
    // extents, a pick), then kept up with every change. A drawing only made
    // and saved, as a reader's or a plot's, never holds them.
    mutable std::vector<Box> boxes_;
    mutable bool boxesMade_ = false;
    void makeBoxes() const;
    // The shapes last made, by their bits' hash: an entity made with a shape
    // found here holds that one. A slot keeps its shape until another of the
    // same hash comes, so what this costs stays fixed however big the drawing.
    static constexpr size_t kShapeSlots = 4096;
    std::unique_ptr<SharedShape[]> shapes_;
    // The attribute values' looks last made, kept as the shapes are.
    static constexpr size_t kLookSlots = 1024;
    std::unique_ptr<SharedLook[]> looks_;
    // The entities' EntityLine last made, kept as the shapes are.
    static constexpr size_t kLineSlots = 256;
    std::unique_ptr<SharedLine[]> lines_;
    int liveCount_ = 0;
    LayerTable layers_;
    LinetypeTable linetypes_;
    TextStyleTable styles_;
    DimStyleTable dimStyles_;
    BlockTable blocks_;
    std::vector<PolyVertex> vertices_;
    std::vector<VertexList> hatchPaths_;
    RawTags keptSections_, keptHeader_;
    std::vector<AttribDef> modelAttribDefs_;
    QStringList appIds_;
    std::vector<PaperLayout> pages_;
    int curPage_ = -1;

    // Reads the file of external reference `block` into it; `chain` holds the
    // files on the way here (a file met again is a circle), `allowOutside`
    // whether a path leading out of the referring drawing's folder is followed.
    bool loadXref(int block, QStringList& chain, bool allowOutside, QString* why);
    void importXref(int block, const CadDocument& src);
    QString xrefFileFrom(const QString& stored, const QString& folder) const;

    int curLayer_ = 0, curColor_ = 256, curLinetype_ = -1, curLineweight_ = -1, curStyle_ = 0;
    QString fileName_;
    QString readNote_;
    DxfVersion fileVersion_ = DxfVersion::R2007;
    bool readOnly_ = false;
    bool modified_ = false;
    bool bulk_ = false;

    UndoHistory undo_;
    SelectionSet selection_;

    mutable Box extents_;
    mutable bool extentsValid_ = false;
    mutable std::unique_ptr<SpatialIndex> index_;
    mutable std::vector<EntityId> dirty_;
    mutable std::vector<char> dirtyMark_;

    friend class dxf_detail::Reader;
public:
    Box blockBox(int block) const;    // extents of a block's entities (block units)
};

} // namespace platform::cad
