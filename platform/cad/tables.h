#pragma once
// The named tables of a drawing: layers, line types, text styles and blocks.
// Each is a list in the order the records came (the index is what entities
// hold) with a look-up by name that ignores letter case and blanks around it.

#include "platform/cad/entity.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

namespace platform::cad {

struct Layer {
    QString name;
    int color = 7;          // colour index 1..255
    std::uint32_t trueColor = kNoTrueColor;   // 0xRRGGBB over the index when set
    int linetype = 0;       // line type index
    int lineweight = -3;    // hundredths of mm, -3 default
    bool visible = true;    // off layers are not drawn
    bool frozen = false;
    bool locked = false;
    bool xrefDependent = false; // came with an external reference ("plan|roads"); not written
    RawTags xdata;
};

// A shape or a text drawn along a line type, after the dash it follows: a
// definition's "[ltypeshp.vcf, U=84, X=-0.2, S=0.2]" or "[txt.vcf, T=X, ...]".
struct LinetypeShape {
    int element = 0;        // index of the dash it follows
    bool text = false;      // a text (else a shape of the shape file)
    int shape = 0;          // the shape's number in `file`
    QString textValue;
    QString file;           // shape file or text font ("ltypeshp.vcf", "txt.shx")
    double scale = 1;
    double rotation = 0;    // degrees, to the line's direction (absolute when `absolute`)
    bool absolute = false;
    double x = 0, y = 0;    // offset along the line and to its left
    QByteArray styleHandle; // while a DXF is read: the style record it names
};

struct Linetype {
    QString name;
    QString description;
    QString definition;         // as given: "A,1.0,-1.0" (shapes "[...]" kept as text)
    std::vector<double> dashes; // positive dash, negative gap, 0 dot
    std::vector<LinetypeShape> shapes;
    RawTags raw;                // kept for callers; not written
};

struct TextStyle {
    QString name;
    QString font;               // font file or family ("vnArial", "arial.ttf")
    QString bigFont;
    double height = 0;          // 0: given per text
    double widthFactor = 1;
    double oblique = 0;
};

// A dimension style as read: its variables kept as their groups, the text
// style, arrow blocks and line types it names by name (files refer to them by
// handle or by name, as the version has it).
struct DimStyle {
    QString name;
    int flags = 0;
    RawTags raw;                // the dimension variables (DIMTXT 140, DIMASZ 41, ...)
    QString textStyle;          // DIMTXSTY
    QString blocks[4];          // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2
    QString linetypes[3];       // DIMLTYPE, DIMLTEX1, DIMLTEX2
};

// What became of an external reference when it was last loaded.
enum class XrefState {
    None,          // an ordinary block
    Loaded,        // its file read; the block holds the file's model space
    Missing,       // no file at its path
    Unreadable,    // the file is there but could not be read
    Circular,      // the file refers back to a drawing that refers to it
    NotLoaded,     // left unloaded (a path outside the drawing's folder, not yet chosen)
    Detached,      // taken off the drawing; kept only while an insert of it may come back by undo
};

struct Block {
    QString name;
    Point3 base;
    int flags = 0;                    // 2: has attributes, 4: external reference, 8: overlay
    std::vector<Entity> entities;     // block-local entities (id 0)
    std::vector<AttribDef> attribs;   // in definition order
    QString description;
    // External reference: the file as stored in the drawing (relative to the
    // drawing's folder where it lies below it), its state and what was said
    // of it when it was loaded. `xrefDependent`: a block that came with an
    // external reference's file ("plan|tree"): drawn, never written.
    QString xrefPath{};
    XrefState xrefState = XrefState::None;
    QString xrefNote{};
    bool xrefDependent = false;
    bool isXref() const { return (flags & 4) != 0; }
    Box extents() const;              // of the entities, relative to the origin
};

// The key a table finds a name by.
QString tableKey(const QString& name);

template <class T>
class NamedTable {
public:
    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    const std::vector<T>& all() const { return items_; }
    const T* at(int i) const { return (i >= 0 && i < size()) ? &items_[size_t(i)] : nullptr; }
    T* at(int i) { return (i >= 0 && i < size()) ? &items_[size_t(i)] : nullptr; }
    int indexOf(const QString& name) const { return byName_.value(tableKey(name), -1); }
    // Appends a record whose name is not there yet; its index.
    int append(T item)
    {
        items_.push_back(std::move(item));
        byName_.insert(tableKey(items_.back().name), size() - 1);
        return size() - 1;
    }
    // As put, `key` being tableKey(item.name), for a reader of many records.
    int put(T&& item, const QString& key)
    {
        // one look-up of the key: its slot, made for a new record
        const qsizetype had = byName_.size();
        int& slot = byName_[key];
        if (byName_.size() == had) {
            const int i = slot;
            replace(i, std::move(item));
            return i;
        }
        slot = size();
        try {
            items_.push_back(std::move(item));
        } catch (...) {
            byName_.remove(key);
            throw;
        }
        return size() - 1;
    }
    // Replaces the record of the same name, else appends; its index.
    int put(T item)
    {
        const int i = indexOf(item.name);
        if (i < 0)
            return append(std::move(item));
        replace(i, std::move(item));
        return i;
    }
    // Replaces record `i`, following a change of its name.
    void replace(int i, T item)
    {
        const QString old = tableKey(items_[size_t(i)].name);
        items_[size_t(i)] = std::move(item);
        const QString now = tableKey(items_[size_t(i)].name);
        if (old != now) {
            byName_.remove(old);
            byName_.insert(now, i);
        }
    }
    void clear()
    {
        items_.clear();
        byName_.clear();
    }
    // Room for `n` records in all, made at once (a reader that knows how many come).
    void reserve(int n)
    {
        items_.reserve(size_t(std::max(n, 0)));
        byName_.reserve(std::max(n, 0));
    }
    // The look-up again after the records were changed in place.
    void reindex()
    {
        byName_.clear();
        for (int i = 0; i < size(); ++i) byName_.insert(tableKey(items_[size_t(i)].name), i);
    }

protected:
    std::vector<T> items_;
    QHash<QString, int> byName_;
};

class LayerTable : public NamedTable<Layer> {
public:
    // Layer "0", the one every drawing has.
    void reset();
    // Shown: on and not frozen; false for no such layer.
    bool visible(int i) const;
};

class LinetypeTable : public NamedTable<Linetype> {
public:
    void reset();   // "Continuous"
    // A line type from its definition text ("A,2.0,-1.5"), dashes parsed.
    static Linetype fromDefinition(const QString& name, const QString& definition, const QString& description);
};

class TextStyleTable : public NamedTable<TextStyle> {
public:
    void reset();   // "Standard"
};

// Dimension styles other than "Standard" live here only as read: the engine
// draws no dimensions, it keeps them for the round trip.
class DimStyleTable : public NamedTable<DimStyle> {};

// Blocks, with the extents of each kept until the block changes.
class BlockTable : public NamedTable<Block> {
public:
    int put(Block b)
    {
        const int i = NamedTable::put(std::move(b));
        invalidate(i);
        return i;
    }
    int put(Block&& b, const QString& key)
    {
        const int i = NamedTable::put(std::move(b), key);
        invalidate(i);
        return i;
    }
    void clearBoxes() { boxValid_.assign(items_.size(), 0); boxes_.assign(items_.size(), Box()); }
    void invalidate(int i) { if (i >= 0 && i < int(boxValid_.size())) boxValid_[size_t(i)] = 0; }
    void invalidateAll() { boxValid_.assign(items_.size(), 0); boxes_.resize(items_.size()); }
    bool hasBox(int i) const { fit(); return boxValid_[size_t(i)] != 0; }
    const Box& box(int i) const { return boxes_[size_t(i)]; }
    void setBox(int i, const Box& b) const { fit(); boxes_[size_t(i)] = b; boxValid_[size_t(i)] = 1; }

private:
    void fit() const
    {
        if (boxValid_.size() != items_.size() || boxes_.size() != items_.size()) {
            boxValid_.resize(items_.size(), 0);
            boxes_.resize(items_.size());
        }
    }
    mutable std::vector<Box> boxes_;
    mutable std::vector<char> boxValid_;
};

} // namespace platform::cad
