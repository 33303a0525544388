#pragma once
// The entities of a drawing. One record type for every kind keeps the storage
// flat (10^6 entities load in one vector). The record holds what every kind
// has and up to two vertices; the fields of texts, inserts, arcs and
// polylines stand apart (EntityShape), so that the lines and points most of a
// big drawing is made of stay small. Coordinates are drawing units: x
// easting, y northing, z height. Angles are degrees, counter-clockwise from
// the x axis.

#include "platform/cad/vertex_list.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform::cad {

using EntityId = std::uint32_t;  // 1-based, stable, never reused; 0 = none

// A true colour 0xRRGGBB beside the colour index; kNoTrueColor when there is none.
inline constexpr std::uint32_t kNoTrueColor = 0xFFFFFFFFu;
inline constexpr bool hasTrueColor(std::uint32_t c) { return (c >> 24) == 0; }

// The type codes the drawing tools test.
enum class EntityType : std::uint8_t {
    Unknown = 0,     // a kind this engine does not model; kept for the round trip
    Point = 1,
    Line = 2,
    Polyline = 3,
    Arc = 4,         // circle, arc or ellipse: see Entity::arcKind
    Text = 5,
    Insert = 6,
    Image = 10,
    Hatch = 12,
    Leader = 13,
    Multiline = 14,
    Dimension = 16,
    Attrib = 17,
    Rectangle = 18,
    MText = 19,
};

enum class ArcKind : int { Circle = 1, Arc = 2, Ellipse = 3 };

struct Point3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Point3&) const = default;
};

struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    bool valid() const { return minX <= maxX && minY <= maxY; }
    void add(double x, double y)
    {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    void add(const Box& b)
    {
        if (b.valid()) { add(b.minX, b.minY); add(b.maxX, b.maxY); }
    }
    bool intersects(const Box& b) const
    {
        return minX <= b.maxX && b.minX <= maxX && minY <= b.maxY && b.minY <= maxY;
    }
    bool contains(const Box& b) const
    {
        return minX <= b.minX && b.maxX <= maxX && minY <= b.minY && b.maxY <= maxY;
    }
};

// A group code and its value as it stood in the file (unknown data kept).
using RawTag = std::pair<int, QByteArray>;
using RawTags = std::vector<RawTag>;

// Fields held by every holder that has the same ones: the shapes of the
// entities (and undo steps) that are alike, the looks of an attribute's
// values. Reading costs nothing (none reads as T::none(), every field at its
// default); changing makes the holder's own copy first when another holds it
// too. The count sits in the room T leaves at its end, so shared fields cost
// what fields of one's own did.
template <typename T>
class SharedFields {
public:
    SharedFields() = default;
    SharedFields(const SharedFields& o) : n_(o.n_) { if (n_) n_->refs.fetch_add(1, std::memory_order_relaxed); }
    SharedFields(SharedFields&& o) noexcept : n_(o.n_) { o.n_ = nullptr; }
    ~SharedFields() { release(); }
    SharedFields& operator=(const SharedFields& o)
    {
        if (o.n_) o.n_->refs.fetch_add(1, std::memory_order_relaxed);
        release();
        n_ = o.n_;
        return *this;
    }
    SharedFields& operator=(SharedFields&& o) noexcept
    {
        if (this != &o) {
            release();
            n_ = o.n_;
            o.n_ = nullptr;
        }
        return *this;
    }
    explicit operator bool() const { return n_ != nullptr; }
    const T& get() const { return n_ ? *n_ : T::none(); }
    // The fields to change, this holder's alone (made when there are none).
    T& own()
    {
        if (!n_) {
            n_ = new Node;
        } else if (n_->refs.load(std::memory_order_acquire) != 1) {
            Node* mine = new Node(*n_);
            release();
            n_ = mine;
        }
        return *n_;
    }
    bool sameAs(const SharedFields& o) const { return n_ == o.n_; }
    std::uint32_t holders() const { return n_ ? n_->refs.load(std::memory_order_relaxed) : 0; }
    void reset() { release(); }

private:
    struct Node : T {
        Node() = default;
        Node(const Node& o) : T(o) {}
        std::atomic<std::uint32_t> refs{1};
    };
    static_assert(sizeof(Node) == sizeof(T));
    void release()
    {
        if (n_ && n_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete n_;
        n_ = nullptr;
    }
    Node* n_ = nullptr;
};

// The fields of an attribute value beside its text and its points. The
// values of one block's attribute in the inserts of one scale and rotation
// have them alike, tag and all, so a drawing holds them once for all of
// those (see AttribValue).
struct AttribLook {
    double height = 0;
    double rotation = 0;
    double widthFactor = 1;
    QString tag;
    int align = 0;           // text alignment code, see TextAlign
    int style = 0;           // text style index
    int flags = 0;           // 1 invisible, 2 constant, 4 verify, 8 preset
    int layer = -1;          // -1: the insert's layer
    int color = 256;

    static const AttribLook& none();   // every field at its default
    // Every field the same to the bit (a -0 is no 0, a NaN equals its own
    // bits, a null tag is no empty one).
    bool sameBits(const AttribLook& o) const;
    std::size_t hashBits() const;
};

// An attribute value's AttribLook, held by every value that has the same one.
using SharedLook = SharedFields<AttribLook>;

// A point held only where it is not the one beside it: an attribute
// value's alignment point, most often its insertion point itself (a value
// aligned left, a value read without one).
class SidePoint {
public:
    SidePoint() = default;
    SidePoint(const SidePoint& o) : p_(o.p_ ? new Point3(*o.p_) : nullptr) {}
    SidePoint(SidePoint&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~SidePoint() { delete p_; }
    SidePoint& operator=(const SidePoint& o)
    {
        if (this != &o) set(o.p_);
        return *this;
    }
    SidePoint& operator=(SidePoint&& o) noexcept
    {
        if (this != &o) {
            delete p_;
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    // The point, or `beside` when it is that one to the bit.
    const Point3& get(const Point3& beside) const { return p_ ? *p_ : beside; }
    void set(const Point3& p, const Point3& beside)
    {
        if (std::memcmp(&p, &beside, sizeof p) == 0) set(nullptr);
        else set(&p);
    }
    Point3* held() { return p_; }

private:
    void set(const Point3* p)
    {
        if (!p) {
            delete p_;
            p_ = nullptr;
        } else if (p_) {
            *p_ = *p;
        } else {
            p_ = new Point3(*p);
        }
    }
    Point3* p_ = nullptr;
};

// The value of one attribute of a block insert: its text and its insertion
// point as fields; its alignment point through alignPoint() (held apart only
// where it is not the insertion point); its tag and the rest (AttribLook)
// through the accessors, changed through ownLook() or setTag().
struct AttribValue {
    QString value;
    Point3 position;

    const Point3& alignPoint() const { return align_.get(position); }
    // Set after the position (a point the same as the position is not held twice).
    void setAlignPoint(const Point3& p) { align_.set(p, position); }
    // Both points moved by f, a function of the point alone: the alignment
    // point held as the position follows it.
    template <typename F>
    void movePoints(F&& f)
    {
        f(position);
        if (Point3* a = align_.held()) {
            f(*a);
            align_.set(Point3(*a), position);
        }
    }

    const AttribLook& look() const { return look_.get(); }
    // This value's own look to change (copied first when others hold it).
    AttribLook& ownLook() { return look_.own(); }
    const QString& tag() const { return look().tag; }
    void setTag(const QString& t) { ownLook().tag = t; }
    double height() const { return look().height; }
    double rotation() const { return look().rotation; }
    double widthFactor() const { return look().widthFactor; }
    int align() const { return look().align; }
    int style() const { return look().style; }
    int flags() const { return look().flags; }
    int layer() const { return look().layer; }
    int color() const { return look().color; }

    SharedLook look_;   // none: every field at its default

private:
    SidePoint align_;   // none: the position
};

// Text alignment codes of AddText2: 0 left, 1 centre, 2 right (on the base
// line), 3 aligned, 4 middle, 5 fit, then by (horizontal, vertical):
// 6 top left, 7 top centre, 8 top right, 9 middle left, 10 middle centre,
// 11 middle right, 12 bottom left, 13 bottom centre, 14 bottom right.
struct TextAlign {
    static int horizontal(int code);   // DXF 72: 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    static int vertical(int code);     // DXF 73: 0 base line, 1 bottom, 2 middle, 3 top
    static int fromDxf(int h72, int v73);
};

// What few entities need beyond the common fields and their shape.
struct EntityExtra {
    std::vector<VertexList> paths;             // hatch boundaries, multiline/leader extras
    QString name;                              // hatch pattern, image file, dimension block
    double majorX = 0, majorY = 0, ratio = 1;  // ellipse: major axis end (from centre), minor/major
    double param0 = 0, param1 = 0;             // ellipse parameters; image size in pixels
    double ux = 1, uy = 0, vx = 0, vy = 1;     // image pixel vectors
    RawTags raw;                               // tags of unknown kinds / data we do not model
    RawTags xdata;                             // extended entity data (1001 and on)
    bool operator==(const EntityExtra&) const = default;
    static const EntityExtra& none();          // every field at its default
};

// The attribute values of an insert, in one block of memory with the
// holder's pointer to the entity's EntityExtra (see EntityExtraHolder): a
// list of values as a std::vector is one, without a block of its own.
class AttribList {
public:
    using value_type = AttribValue;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = AttribValue&;
    using const_reference = const AttribValue&;
    using iterator = AttribValue*;
    using const_iterator = const AttribValue*;

    AttribList() = default;
    AttribList(const AttribList&) = delete;
    AttribList& operator=(const AttribList&) = delete;

    size_t size() const { return withAttribs() ? node()->size : 0; }
    size_t capacity() const { return withAttribs() ? node()->cap : 0; }
    bool empty() const { return size() == 0; }
    AttribValue* data() { return withAttribs() ? node()->values() : nullptr; }
    const AttribValue* data() const { return withAttribs() ? node()->values() : nullptr; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    AttribValue& operator[](size_t i) { return data()[i]; }
    const AttribValue& operator[](size_t i) const { return data()[i]; }
    AttribValue& at(size_t i) { return i < size() ? data()[i] : outOfRange(); }
    const AttribValue& at(size_t i) const { return i < size() ? data()[i] : outOfRange(); }
    AttribValue& front() { return data()[0]; }
    const AttribValue& front() const { return data()[0]; }
    AttribValue& back() { return data()[size() - 1]; }
    const AttribValue& back() const { return data()[size() - 1]; }

    void reserve(size_t n);
    void push_back(const AttribValue& v) { emplace_back(v); }
    void push_back(AttribValue&& v) { emplace_back(std::move(v)); }
    template <typename... A>
    AttribValue& emplace_back(A&&... a)
    {
        if (size() == capacity()) reserve(grown());
        Node* n = node();
        AttribValue* v = new (n->values() + n->size) AttribValue(std::forward<A>(a)...);
        ++n->size;
        return *v;
    }
    // The room cut to the values held.
    void shrink_to_fit()
    {
        if (withAttribs() && node()->cap > node()->size) remake(node()->size);
    }
    void clear();

protected:
    // The values follow the node in its block.
    struct Node {
        EntityExtra* extra = nullptr;
        std::uint32_t size = 0;
        std::uint32_t cap = 0;
        AttribValue* values() { return reinterpret_cast<AttribValue*>(this + 1); }
    };
    static_assert(sizeof(Node) % alignof(AttribValue) == 0);
    // an EntityExtra*, or a Node* with the low bit set
    bool withAttribs() const { return p_ & 1u; }
    Node* node() const { return reinterpret_cast<Node*>(p_ & ~std::uintptr_t(1)); }
    EntityExtra* plain() const { return reinterpret_cast<EntityExtra*>(p_); }
    // A node of room for cap values, the values moved into it.
    void remake(size_t cap);
    size_t grown() const { return capacity() < 2 ? capacity() + 1 : capacity() * 2; }
    static AttribValue& outOfRange();
    std::uintptr_t p_ = 0;
};

// An entity's EntityExtra and an insert's attribute values, each made when
// first set: an insert with values holds them alone, not the fields of the
// kinds it is not. It reads as a pointer to the entity's EntityExtra (true
// when there is one); through a const entity nothing is made, and a missing
// one reads as every field at its default.
class EntityExtraHolder : private AttribList {
public:
    EntityExtraHolder() = default;
    EntityExtraHolder(const EntityExtraHolder& o) : AttribList() { copyFrom(o); }
    EntityExtraHolder(EntityExtraHolder&& o) noexcept : AttribList() { p_ = o.p_; o.p_ = 0; }
    ~EntityExtraHolder() { reset(); }
    EntityExtraHolder& operator=(const EntityExtraHolder& o)
    {
        if (this != &o) {
            reset();
            copyFrom(o);
        }
        return *this;
    }
    EntityExtraHolder& operator=(EntityExtraHolder&& o) noexcept
    {
        if (this != &o) {
            reset();
            p_ = o.p_;
            o.p_ = 0;
        }
        return *this;
    }

    explicit operator bool() const { return get() != nullptr; }
    const EntityExtra* get() const { return withAttribs() ? node()->extra : plain(); }
    const EntityExtra& operator*() const
    {
        const EntityExtra* x = get();
        return x ? *x : EntityExtra::none();
    }
    const EntityExtra* operator->() const { return &**this; }
    // Through a changeable entity: its own, made when there is none.
    EntityExtra& operator*() { return own(); }
    EntityExtra* operator->() { return &own(); }
    EntityExtra& own();

    // The attribute values; nullptr when none were ever set.
    const AttribList* attribs() const { return withAttribs() ? this : nullptr; }
    AttribList& ownAttribs();
    // The EntityExtra let go, the attribute values kept.
    void resetExtra();
    // Both let go.
    void reset();

private:
    void copyFrom(const EntityExtraHolder& o);
};

// The fields of the kinds that have them: texts, inserts, arcs, polylines.
// Lines and points, most of a big drawing, carry none (see Entity::shape).
struct EntityShape {
    // polyline / rectangle / multiline
    double width = 0;           // constant width

    // circle / arc / ellipse
    double radius = 0;
    double startAngle = 0;      // degrees
    double sweep = 360;         // degrees, counter-clockwise

    // text / mtext / rectangle / insert rotation
    QString text;               // as given (TCVN3 byte strings stay bytes)
    double height = 2.5;
    double widthFactor = 1;
    double rotation = 0;        // degrees
    double oblique = 0;         // degrees

    // insert
    double sx = 1, sy = 1, sz = 1;

    // the codes of the kinds above, last, where they pack (and leave the
    // room a shared shape's count of holders takes, see SharedShape)
    int fit = 0;                // polyline: smoothing code: 0 none, 5/6 spline kinds, 8 curve fit...
    ArcKind arcKind = ArcKind::Circle;
    int style = 0;              // text style index
    int align = 0;              // TextAlign code; mtext: attachment 1..9
    int block = -1;             // insert: block index

    bool operator==(const EntityShape&) const = default;
    static const EntityShape& none();   // every field at its default
    // Every field the same to the bit (a -0 is no 0, a NaN equals its own
    // bits): two shapes alike so may be one.
    bool sameBits(const EntityShape& o) const;
    std::size_t hashBits() const;
};

// An entity's shape, held by every entity (and undo step) that has the same
// one: the texts of a chart that say the same, the inserts of a block at one
// scale and rotation.
using SharedShape = SharedFields<EntityShape>;

// How an entity is drawn beside its layer and colour index: true colour,
// line type, line weight and line type scale. Nearly every entity draws them
// by layer, and the few that do not share them by the thousand, so an entity
// holds them through a SharedLine (see Entity).
struct EntityLine {
    double linetypeScale = 1;
    std::uint32_t trueColor = kNoTrueColor;   // 0xRRGGBB over the index when set
    int linetype = -1;          // line type index; -1 by layer, -2 by block
    int lineweight = -1;        // hundredths of mm; -1 by layer, -2 by block, -3 default

    static const EntityLine& none();   // every field at its default
    // Every field the same to the bit (a -0 is no 0, a NaN equals its own bits).
    bool sameBits(const EntityLine& o) const;
    std::size_t hashBits() const;
};

// An entity's EntityLine, held by every entity (and undo step) that has the same one.
using SharedLine = SharedFields<EntityLine>;

struct Entity {
    EntityId id = 0;
    EntityType type = EntityType::Unknown;
    bool erased : 1 = false;
    bool selected : 1 = false;
    bool closed : 1 = false;    // polyline / rectangle / multiline
    bool is3d : 1 = false;      // 3D polyline (own z per vertex)
    int layer = 0;              // layer index
    int color = 256;            // colour index; 256 by layer, 0 by block

    // The fields of EntityLine, read and set one by one. Setting one to its
    // default on an entity that draws everything by layer makes nothing.
    std::uint32_t trueColor() const { return line_.get().trueColor; }
    int linetype() const { return line_.get().linetype; }
    int lineweight() const { return line_.get().lineweight; }
    double linetypeScale() const { return line_.get().linetypeScale; }
    void setTrueColor(std::uint32_t c)
    {
        if (line_ || c != kNoTrueColor) line_.own().trueColor = c;
    }
    void setLinetype(int lt)
    {
        if (line_ || lt != -1) line_.own().linetype = lt;
    }
    void setLineweight(int w)
    {
        if (line_ || w != -1) line_.own().lineweight = w;
    }
    void setLinetypeScale(double s)
    {
        if (line_ || std::memcmp(&s, &EntityLine::none().linetypeScale, sizeof s) != 0)
            line_.own().linetypeScale = s;
    }
    // All four taken from `o`.
    void setLineOf(const Entity& o) { line_ = o.line_; }

    SharedLine line_;     // none: every field at its default

    // Point, line (2), polyline, circle/arc centre (1), text (insertion,
    // alignment point), insert point, rectangle corners (4), image insertion,
    // multiline and leader vertices.
    VertexList v;

    SharedShape shape_;   // none: every field at its default
    EntityExtraHolder extra;

    Entity() = default;
    Entity(const Entity& o) { *this = o; }
    Entity(Entity&&) noexcept = default;
    Entity& operator=(const Entity& o);
    Entity& operator=(Entity&&) noexcept = default;

    // The kind's own fields. Reading through a const entity costs nothing;
    // the first change makes the entity's own (a shape held by other
    // entities too is copied for it then).
    const EntityShape& shape() const { return shape_ ? shape_.get() : EntityShape::none(); }
    EntityShape& shape() { return shape_.own(); }
    bool hasShape() const { return bool(shape_); }

    EntityExtra& ext() { return extra.own(); }
    const AttribList& attribs() const;
    // The attribute values to change (an insert's own).
    AttribList& ownAttribs() { return extra.ownAttribs(); }
    bool hasAttribs() const { return extra.attribs() && !extra.attribs()->empty(); }
};

// The attribute definition of a block: tag, prompt, default value.
struct AttribDef {
    QString tag;
    QString prompt;
    QString defaultValue;
    Point3 position;
    Point3 alignPoint;
    double height = 2.5;
    double rotation = 0;
    double widthFactor = 1;
    int align = 0;
    int style = 0;
    int flags = 0;
    int layer = 0;
    int color = 256;
};

} // namespace platform::cad
