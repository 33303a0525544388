// External references: another drawing's model space shown as a block of
// this one. The block is filled from the file each time the drawing is opened
// (or the user reloads it); what the file brings (its layers and blocks, named
// "<reference>|<name>") is drawn but never written back: the drawing keeps the
// reference's name and path only.

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace platform::cad {
namespace {

// References of references followed at most this deep.
constexpr int kMaxXrefDepth = 16;
// Files read for one reference with all it refers to: plans that refer to one
// another many times over (each to the next two, and so on) stop here rather
// than be read again and again.
constexpr int kMaxXrefFiles = 256;
thread_local int tFilesLeft = -1;   // -1: no reference is being loaded

// The outermost load of a reference holds the count of files left.
struct FileBudget {
    // Set before the constructor body runs, so it shows whether a count was already going. A
    // nested load sees 255 or less, even 0, is not the owner and leaves the count alone; the
    // outermost puts back -1 on whichever return loadXref takes.
    bool owner = tFilesLeft < 0;
    FileBudget()
    {
        if (owner) tFilesLeft = kMaxXrefFiles;
    }
    ~FileBudget()
    {
        if (owner) tFilesLeft = -1;
    }
    FileBudget(const FileBudget&) = delete;
    FileBudget& operator=(const FileBudget&) = delete;
};

QString prefixed(const QString& xref, const QString& name) { return xref + QLatin1Char('|') + name; }

// Works on the path text alone, so callers pass canonical paths. With folder /a/b, the file
// /a/b/c/x.dxf gives c/x.dxf and counts as below; /a/x.dxf gives ../x.dxf and does not. An
// absolute result means there is no relative way, as between Windows drives.
bool isBelow(const QString& file, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString rel = QDir(folder).relativeFilePath(file);
    return !rel.startsWith(QLatin1String("..")) && !QFileInfo(rel).isAbsolute();
}

QString canonical(const QString& file)
{
    const QFileInfo fi(file);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

// A reference detached and brought back by an undo shows what it showed before.
void comeBack(Block* b)
{
    // DetachXref leaves the block's entities in place, so their presence tells which state to go
    // back to. Null and other states are left as they are.
    if (b && b->xrefState == XrefState::Detached)
        b->xrefState = b->entities.empty() ? XrefState::NotLoaded : XrefState::Loaded;
}

} // namespace

QString CadDocument::xrefStateText(XrefState s)
{
    switch (s) {
    case XrefState::None: return QString();
    case XrefState::Loaded: return QStringLiteral("Đã nạp");
    case XrefState::Missing: return QStringLiteral("Không tìm thấy tệp");
    case XrefState::Unreadable: return QStringLiteral("Không đọc được tệp");
    case XrefState::Circular: return QStringLiteral("Tham chiếu vòng");
    case XrefState::NotLoaded: return QStringLiteral("Chưa nạp");
    case XrefState::Detached: return QStringLiteral("Đã gỡ");
    }
    return QString();
}

QString CadDocument::xrefFileFrom(const QString& stored, const QString& folder) const
{
    // With the folder /d/p, a stored plans\a.dxf becomes /d/p/plans/a.dxf. Without a folder, a
    // relative path is taken from the process's current directory.
    QString p = stored.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return QString();
    if (QFileInfo(p).isAbsolute() || folder.isEmpty())
        return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    return QDir::cleanPath(QDir(folder).absoluteFilePath(p));
}

QString CadDocument::xrefFile(int block) const
{
    const Block* b = blocks_.at(block);
    if (!b || !b->isXref())
        return QString();
    const QString folder = fileName_.isEmpty() ? QString() : QFileInfo(fileName_).absolutePath();
    return xrefFileFrom(b->xrefPath, folder);
}

// Gives the block indexes, in table order, of the references this drawing makes itself; blocks
// brought in by a reference are left out.
std::vector<int> CadDocument::xrefs() const
{
    std::vector<int> out;
    std::vector<char> inserted;
    for (int i = 0; i < blocks_.size(); ++i) {
        const Block* b = blocks_.at(i);
        if (!b->isXref() || b->xrefDependent)
            continue;
        if (b->xrefState == XrefState::Detached) {
            // detached, then undone: its inserts are back, and so is the reference
            if (inserted.empty()) {
                inserted.assign(size_t(blocks_.size()), 0);
                forEachEntity([&](const Entity& e) {
                    if (e.type == EntityType::Insert && e.shape().block >= 0 && e.shape().block < int(inserted.size()))
                        inserted[size_t(e.shape().block)] = 1;
                });
            }
            if (!inserted[size_t(i)])
                continue;
        }
        out.push_back(i);
    }
    return out;
}

// Copies the read drawing into this one. Indexes of src mean nothing here, so layers and block
// entries come first and yield the maps, and entities follow with their layer, style, linetype and
// block numbers translated.
void CadDocument::importXref(int block, const CadDocument& src)
{
    const QString xname = blocks_.at(block)->name;
    // the file's layers, but for "0" (what stands on it takes the insert's layer)
    std::vector<int> layerMap(src.layers_.size(), 0);
    for (int i = 0; i < src.layers_.size(); ++i) {
        const Layer& l = *src.layers_.at(i);
        if (l.name == QLatin1String("0"))
            continue;
        Layer d = l;
        d.name = prefixed(xname, l.name);
        d.xrefDependent = true;
        const Linetype* lt = src.GetLinetypeByID(l.linetype);
        d.linetype = lt ? AddLinetype(lt->name, lt->definition, lt->description) : 0;
        layerMap[size_t(i)] = layers_.put(std::move(d));
    }
    const std::vector<Block>& srcBlocks = src.blocks_.all();
    std::vector<int> blockMap(srcBlocks.size(), -1);
    // All blocks are entered before any gets its entities, because an insert in one may refer to a
    // block later in the list.
    for (size_t i = 0; i < srcBlocks.size(); ++i) {
        Block d;
        d.name = prefixed(xname, srcBlocks[i].name);
        d.base = srcBlocks[i].base;
        // Bits 4 and 8, which AttachXref sets on references, are dropped here: a reference inside
        // the file arrives as a plain dependent block with its loaded content.
        d.flags = srcBlocks[i].flags & 2;
        d.attribs = srcBlocks[i].attribs;
        d.xrefDependent = true;
        blockMap[i] = blocks_.put(std::move(d));
    }
    auto mapLayer = [&](int l) { return l >= 0 && l < int(layerMap.size()) ? layerMap[size_t(l)] : 0; };
    auto mapEntity = [&](const Entity& in) {
        Entity e = in;
        e.id = 0;
        e.selected = false;
        e.layer = mapLayer(e.layer);
        if (const TextStyle* s = src.textStyle(e.shape().style))
            e.shape().style = AddTStyle(s->name, s->font);
        if (const Linetype* lt = src.GetLinetypeByID(e.linetype()))
            e.setLinetype(AddLinetype(lt->name, lt->definition, lt->description));
        // An insert whose block is not in the source gets -1 rather than a number that would hit
        // an unrelated block here.
        if (e.type == EntityType::Insert)
            e.shape().block = e.shape().block >= 0 && e.shape().block < int(blockMap.size()) ? blockMap[size_t(e.shape().block)] : -1;
        if (e.hasAttribs())
            for (AttribValue& a : e.ownAttribs())
                if (a.layer() >= 0) a.ownLook().layer = mapLayer(a.layer());
        return e;
    };
    for (size_t i = 0; i < srcBlocks.size(); ++i) {
        Block* d = blocks_.at(blockMap[i]);
        for (const Entity& e : srcBlocks[i].entities)
            d->entities.push_back(mapEntity(e));
        for (AttribDef& a : d->attribs)
            a.layer = mapLayer(a.layer);
    }
    Block* b = blocks_.at(block);
    // Cleared only now, after the file was read, so a reload replaces the content instead of
    // adding to it.
    b->entities.clear();
    src.forEachEntity([&](const Entity& e) { b->entities.push_back(mapEntity(e)); });
}

// Reads the file into a drawing of its own, loads the references in that, then imports the whole.
// chain holds the canonical files open above this one, outermost first. allowOutside lifts the
// folder test: true from AttachXref and ReloadXref, false on opening and for nested references.
bool CadDocument::loadXref(int block, QStringList& chain, bool allowOutside, QString* why)
{
    Block* b = blocks_.at(block);
    if (!b || !b->isXref())
        return false;
    const QString folder = fileName_.isEmpty() ? QString() : QFileInfo(fileName_).absolutePath();
    const QString file = xrefFileFrom(b->xrefPath, folder);
    // Records the state and note on the block but leaves its entities, so a failed reload still
    // shows the earlier content.
    auto fail = [&](XrefState s, const QString& text) {
        Block* bb = blocks_.at(block);
        bb->xrefState = s;
        bb->xrefNote = text;
        if (why) *why = text;
        return false;
    };
    if (file.isEmpty())
        return fail(XrefState::Missing, QStringLiteral("Tham chiếu ngoài \"%1\" không ghi tên tệp.").arg(b->name));
    if (!QFileInfo(file).isFile())
        return fail(XrefState::Missing, QStringLiteral("Không tìm thấy tệp \"%1\" của tham chiếu ngoài \"%2\".")
                                            .arg(QDir::toNativeSeparators(file), b->name));
    // Both sides are canonical, so a link in the folder that points elsewhere counts as outside. A
    // drawing without a file name has no folder to compare with.
    if (!allowOutside && !folder.isEmpty() && !isBelow(canonical(file), canonical(folder)))
        return fail(XrefState::NotLoaded,
                    QStringLiteral("Tệp \"%1\" của tham chiếu ngoài \"%2\" nằm ngoài thư mục của bản vẽ nên chưa được "
                                   "nạp; hãy chọn \"Nạp lại\" trong Quản lý tham chiếu ngoài nếu tin tệp này.")
                        .arg(QDir::toNativeSeparators(file), b->name));
    const QString key = canonical(file);
    // If A refers to B and B back to A, the chain is A, B when A comes up again. A file met twice
    // side by side is no loop, as it has left the chain by then.
    if (chain.contains(key, Qt::CaseInsensitive))
        return fail(XrefState::Circular, QStringLiteral("Tham chiếu ngoài \"%1\" trỏ về một bản vẽ đang tham chiếu "
                                                        "đến nó (tham chiếu vòng): không nạp.").arg(b->name));
    // The drawing itself counts when it has a file name: its own references then see a size of 1,
    // and the sixteenth level is refused.
    if (chain.size() >= kMaxXrefDepth)
        return fail(XrefState::Circular, QStringLiteral("Tham chiếu ngoài \"%1\" lồng quá %2 tầng: không nạp.")
                                             .arg(b->name).arg(kMaxXrefDepth));
    const FileBudget budget;
    if (tFilesLeft <= 0)
        return fail(XrefState::NotLoaded, QStringLiteral("Tham chiếu ngoài \"%1\" không được nạp: các bản vẽ tham chiếu "
                                                         "lồng nhau đã quá %2 tệp.").arg(b->name).arg(kMaxXrefFiles));
    // Taken before reading, so a file that cannot be read counts too.
    --tFilesLeft;
    CadDocument src;
    QString error;
    if (!readDxfFile(file, src, &error))
        return fail(XrefState::Unreadable, QStringLiteral("Không đọc được tệp \"%1\" của tham chiếu ngoài \"%2\": %3")
                                               .arg(QDir::toNativeSeparators(file), b->name, error));
    // the file's own references, each within the file's folder only
    chain.push_back(key);
    // Done before the import, so nested content is copied along: wall in B, referred to by A,
    // becomes B|wall in src and A|B|wall here. A nested failure is ignored and the rest of the
    // file still loads.
    for (int i = 0; i < src.blocks_.size(); ++i)
        if (src.blocks_.at(i)->isXref())
            src.loadXref(i, chain, false, nullptr);
    chain.pop_back();
    importXref(block, src);
    // importXref has added blocks to the table, so the earlier pointer may no longer hold.
    b = blocks_.at(block);
    b->xrefState = XrefState::Loaded;
    b->xrefNote.clear();
    blockChanged(block);
    return true;
}

void CadDocument::resolveXrefs()
{
    QStringList notes;
    const QString self = fileName_.isEmpty() ? QString() : canonical(fileName_);
    // The size is read on each pass because loads add blocks; those are marked dependent and
    // skipped.
    for (int i = 0; i < blocks_.size(); ++i) {
        if (!blocks_.at(i)->isXref() || blocks_.at(i)->xrefDependent)
            continue;
        // A fresh chain for each reference, beginning with this drawing so that a file pointing
        // back to it is refused.
        QStringList chain;
        if (!self.isEmpty()) chain << self;
        QString why;
        if (!loadXref(i, chain, false, &why))
            notes << why;
    }
    if (notes.isEmpty())
        return;
    if (!readNote_.isEmpty()) readNote_ += QLatin1Char('\n');
    readNote_ += notes.join(QLatin1Char('\n')) +
                 QStringLiteral("\nCác đối tượng khác của bản vẽ vẫn được giữ nguyên.");
}

EntityId CadDocument::AttachXref(const QString& path, QString* error, bool overlay)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        if (error) *error = QStringLiteral("Không tìm thấy tệp \"%1\".").arg(QDir::toNativeSeparators(path));
        return 0;
    }
    const QString file = canonical(path);
    const QString self = fileName_.isEmpty() ? QString() : canonical(fileName_);
    if (!self.isEmpty() && file.compare(self, Qt::CaseInsensitive) == 0) {
        if (error) *error = QStringLiteral("Không thể tham chiếu bản vẽ đến chính nó.");
        return 0;
    }
    const QString folder = fileName_.isEmpty() ? QString() : canonical(QFileInfo(fileName_).absolutePath());
    // A path below the drawing's folder is stored relative, so the two can be moved together;
    // otherwise the full path is kept.
    const QString stored = isBelow(file, folder) ? QDir(folder).relativeFilePath(file) : file;
    // the same file attached again: reloaded, inserted once more
    int block = -1;
    for (int i : xrefs())
        if (canonical(xrefFile(i)).compare(file, Qt::CaseInsensitive) == 0) block = i;
    const bool fresh = block < 0;
    if (fresh) {
        QString name = validXrefName(fi.completeBaseName());
        const QString base = name;
        // A taken name gets a number from 2 up: plan, plan2, plan3.
        for (int k = 2; blocks_.indexOf(name) >= 0; ++k) name = base + QString::number(k);
        Block b;
        b.name = name;
        b.flags = 4 | (overlay ? 8 : 0);
        b.xrefPath = stored;
        block = blocks_.put(std::move(b));
    } else {
        Block* b = blocks_.at(block);
        // Lifts a Detached state left from before; loadXref then sets the outcome. The entry keeps
        // its flags and stored path, so overlay matters only for a new one.
        b->xrefState = XrefState::None;
    }
    QStringList chain;
    if (!self.isEmpty()) chain << self;
    QString why;
    if (!loadXref(block, chain, true, &why)) {
        if (fresh) {
            // nothing of it stays: the block is taken off the list again
            Block* b = blocks_.at(block);
            // The entry keeps its index; xrefs() passes over it because it is Detached and no
            // insert uses it.
            b->xrefState = XrefState::Detached;
            b->entities.clear();
        }
        if (error) *error = why;
        return 0;
    }
    return AddInsBlock(block, 0, 0, 0, 1, 0);
}

QString CadDocument::validXrefName(const QString& base)
{
    QString n = base.trimmed();
    // The bar separates reference and name in dependent names, and the dollar sign appears in the
    // names BindXref makes, so neither may come from the file name. A|B gives A_B.
    for (QChar& c : n)
        if (QStringLiteral("<>/\\\":;?*=`|$").contains(c)) c = QLatin1Char('_');
    return n.isEmpty() ? QStringLiteral("XREF") : n;
}

bool CadDocument::ReloadXref(int block, QString* error)
{
    if (const std::vector<int> listed = xrefs(); std::find(listed.begin(), listed.end(), block) != listed.end())
        comeBack(blocks_.at(block));
    const Block* b = blocks_.at(block);
    if (!b || !b->isXref() || b->xrefDependent) {
        if (error) *error = QStringLiteral("Khối này không phải tham chiếu ngoài.");
        return false;
    }
    QStringList chain;
    if (!fileName_.isEmpty()) chain << canonical(fileName_);
    return loadXref(block, chain, true, error);
}

// Erases the inserts as one undo step and keeps the block with its entities, so an undo has
// something to show; xrefs() and comeBack then put the state right.
bool CadDocument::DetachXref(int block, QString* error)
{
    if (const std::vector<int> listed = xrefs(); std::find(listed.begin(), listed.end(), block) != listed.end())
        comeBack(blocks_.at(block));
    Block* b = blocks_.at(block);
    if (!b || !b->isXref() || b->xrefDependent) {
        if (error) *error = QStringLiteral("Khối này không phải tham chiếu ngoài.");
        return false;
    }
    beginUndoGroup();
    for (EntityId id = GetFirstEntity(); id; id = GetNextEntity(id)) {
        const Entity* e = entity(id);
        if (e && e->type == EntityType::Insert && e->shape().block == block)
            EntityErase(id);
    }
    endUndoGroup();
    blocks_.at(block)->xrefState = XrefState::Detached;
    changed();
    return true;
}

bool CadDocument::BindXref(int block, QString* error)
{
    // Without this a reference whose detaching was undone would still read Detached and fail the
    // Loaded test below.
    if (const std::vector<int> listed = xrefs(); std::find(listed.begin(), listed.end(), block) != listed.end())
        comeBack(blocks_.at(block));
    Block* b = blocks_.at(block);
    if (!b || !b->isXref() || b->xrefDependent) {
        if (error) *error = QStringLiteral("Khối này không phải tham chiếu ngoài.");
        return false;
    }
    if (b->xrefState != XrefState::Loaded) {
        if (error)
            *error = QStringLiteral("Tham chiếu ngoài \"%1\" chưa được nạp (%2): không gắn vào bản vẽ được.")
                         .arg(b->name, xrefStateText(b->xrefState).toLower());
        return false;
    }
    // one undo step: the tables as they stand, swapped back by an undo
    record({UndoStep::Tables, 0, nullptr, std::make_shared<std::pair<LayerTable, BlockTable>>(layers_, blocks_)});
    b = blocks_.at(block);
    // Binding site turns site|wall into site$0$wall. The bar is part of the prefix, so names of a
    // reference called site2 do not match.
    const QString from = b->name + QLatin1Char('|');
    const QString to = b->name + QLatin1String("$0$");
    b->flags &= ~(4 | 8);
    b->xrefPath.clear();
    b->xrefState = XrefState::None;
    b->xrefNote.clear();
    // what came with it becomes this drawing's own, under names of its own
    for (int i = 0; i < layers_.size(); ++i) {
        Layer l = *layers_.at(i);
        if (!l.xrefDependent || !l.name.startsWith(from, Qt::CaseInsensitive))
            continue;
        l.name = to + l.name.mid(from.size());
        l.xrefDependent = false;
        // Put back at the same index, since entities refer to their layer by number.
        layers_.replace(i, std::move(l));
    }
    for (int i = 0; i < blocks_.size(); ++i) {
        Block d = *blocks_.at(i);
        if (!d.xrefDependent || !d.name.startsWith(from, Qt::CaseInsensitive))
            continue;
        d.name = to + d.name.mid(from.size());
        d.xrefDependent = false;
        blocks_.replace(i, std::move(d));
    }
    changed();
    return true;
}

} // namespace platform::cad
