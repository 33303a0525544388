#pragma once
// The records of route set-up: the pieces picked from the drawing, the
// elements of the route, the stakes and the rows of the curve table.
//
// Conventions, said once for the whole library: x is the northing and y the
// easting, in metres (the drawing's Y and X). Azimuths run clockwise from
// north in [0, 2π); angles are radians. A point at distance d in azimuth a
// from (x, y) is (x + d·cos a, y + d·sin a). "T" names the left side and "P"
// the right side, seen towards increasing chainage. kUnset marks a
// coordinate that has not been given.

#include "platform/core/made_on_write.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace route_setup {

inline constexpr double kUnset = -9999999999.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;

// A straight piece.
struct Tline {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double l = 0;   // plane length
    bool operator==(const Tline&) const = default;
};

// A circular arc piece; b is where the route enters it.
struct TArc {
    double xb = 0, yb = 0, xm = 0, ym = 0, xe = 0, ye = 0;
    double r = 0;    // radius
    double l = 0;    // arc length
    double Xtam = 0, Ytam = 0;   // centre
    bool operator==(const TArc&) const = default;
};

// A polyline piece (a drawn transition), vertices in route order; `t` the
// bulge of the segment that starts at each vertex.
struct TPline {
    double Lnd = 0;
    double xnd = 0, ynd = 0, xnc = 0, ync = 0;
    double l = 0;
    std::vector<double> x, y, t;
    bool operator==(const TPline&) const = default;
};

// A record held by one counted pointer and shared by every copy; null when
// never set. edit() gives the holder a record of its own first.
template <typename T>
class SharedRecord {
public:
    SharedRecord() = default;
    SharedRecord(const SharedRecord& o) : p_(o.p_) { ref(); }
    SharedRecord(SharedRecord&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    SharedRecord& operator=(const SharedRecord& o)
    {
        SharedRecord c(o);
        std::swap(p_, c.p_);
        return *this;
    }
    SharedRecord& operator=(SharedRecord&& o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    ~SharedRecord() { unref(); }
    const T* get() const { return p_ ? &p_->value : nullptr; }
    T& edit()
    {
        if (!p_ || p_->refs.load(std::memory_order_acquire) != 1)
            reset(new Rep{{1}, p_ ? p_->value : T{}});
        return p_->value;
    }
    void set(const T& v) { reset(new Rep{{1}, v}); }
    void clear() { reset(nullptr); }
    bool sharedWith(const SharedRecord& o) const { return p_ && p_ == o.p_; }

private:
    struct Rep {
        std::atomic<int> refs;
        T value;
    };
    void ref()
    {
        if (p_)
            p_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void unref()
    {
        if (p_ && p_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete p_;
        p_ = nullptr;
    }
    void reset(Rep* r)
    {
        unref();
        p_ = r;
    }
    Rep* p_ = nullptr;
};

// A text held by one pointer and shared by every copy (a vertex name that
// many elements of a route repeat); null when never set.
class SharedText {
public:
    const QString& text() const { return rec_.get() ? *rec_.get() : none(); }
    void set(const QString& t)
    {
        if (t.isNull())
            rec_.clear();
        else
            rec_.edit() = t;
    }
    bool sharedWith(const SharedText& o) const { return rec_.sharedWith(o.rec_); }
    bool operator==(const SharedText& o) const { return text() == o.text(); }

private:
    static const QString& none()
    {
        static const QString n;
        return n;
    }
    SharedRecord<QString> rec_;
};

// The vertex values of a route element: the vertex (a straight's end, a
// curve's apex), the radius and transition length of the curve there, the
// interior angle at the vertex in [0, π] and the turn clockwise from the
// back ray to the forward ray (< π a left turn).
struct ElementVertex {
    double Xd = kUnset, Yd = kUnset;
    double BK = 0, Ln = 0;
    double GocA = kPi, GocB = kPi;
    bool operator==(const ElementVertex&) const = default;
    // equal to the last bit (-0 is not 0, a NaN is itself)
    bool sameBits(const ElementVertex& o) const { return std::memcmp(this, &o, sizeof(ElementVertex)) == 0; }
};

// The shape of a route element, held by one pointer: a straight, an arc or
// a transition, made when first written; read while not made, all zeros. An
// element written as more than one kind keeps each of them. The top byte of
// the word is the element's own (an address of user space leaves it clear):
// copied, moved and kept with the word, never part of the shape.
class ElementShape {
public:
    ElementShape() = default;
    ElementShape(const ElementShape& o) : p_(o.copy() | (o.p_ & kTop)) {}
    ElementShape(ElementShape&& o) noexcept : p_(std::exchange(o.p_, 0)) {}
    ElementShape& operator=(const ElementShape& o)
    {
        if (this != &o) {
            const std::uintptr_t c = o.copy();
            release();
            p_ = c | (o.p_ & kTop);
        }
        return *this;
    }
    ElementShape& operator=(ElementShape&& o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ElementShape() { release(); }

    const Tline& l() const { return read<Tline, kLine>(&Several::l); }
    const TArc& AC() const { return read<TArc, kArc>(&Several::AC); }
    const TPline& Pl() const { return read<TPline, kPline>(&Several::Pl); }
    Tline& l() { return write<Tline, kLine>(&Several::l); }
    TArc& AC() { return write<TArc, kArc>(&Several::AC); }
    TPline& Pl() { return write<TPline, kPline>(&Several::Pl); }
    bool hasL() const { return has<kLine>(&Several::l); }
    bool hasAC() const { return has<kArc>(&Several::AC); }
    bool hasPl() const { return has<kPline>(&Several::Pl); }
    // equal when each kind is (a kind not made is all zeros)
    bool operator==(const ElementShape& o) const { return l() == o.l() && AC() == o.AC() && Pl() == o.Pl(); }

private:
    // the low bits of the pointer tell the kind; 0 with a pointer: several
    static constexpr std::uintptr_t kLine = 1, kArc = 2, kPline = 3, kTag = 3;
    static constexpr std::uintptr_t kTop = ~((std::uintptr_t(1) << 56) - 1);
    struct Several {
        platform::MadeOnWrite<Tline> l;
        platform::MadeOnWrite<TArc> AC;
        platform::MadeOnWrite<TPline> Pl;
    };
    std::uintptr_t body() const { return p_ & ~kTop; }
    std::uintptr_t tag() const { return p_ & kTag; }
    void* ptr() const { return reinterpret_cast<void*>(p_ & ~(kTag | kTop)); }
    template <typename T>
    static std::uintptr_t tagged(T* p, std::uintptr_t t)
    {
        static_assert(alignof(T) >= 4 || alignof(std::max_align_t) >= 4);
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        if ((a & kTop) != 0) {
            delete p;
            throw std::bad_alloc();
        }
        return a | t;
    }
    void setBody(std::uintptr_t b) { p_ = b | (p_ & kTop); }
    template <typename T>
    static const T& zero()
    {
        static const T z{};
        return z;
    }
    template <typename T, std::uintptr_t K>
    const T& read(platform::MadeOnWrite<T> Several::*m) const
    {
        if (tag() == K)
            return *static_cast<const T*>(ptr());
        if (body() && tag() == 0)
            return (static_cast<const Several*>(ptr())->*m).get();
        return zero<T>();
    }
    template <std::uintptr_t K, typename M>
    bool has(M Several::*m) const
    {
        return tag() == K || (body() && tag() == 0 && (static_cast<const Several*>(ptr())->*m).made());
    }
    template <typename T, std::uintptr_t K>
    T& write(platform::MadeOnWrite<T> Several::*m)
    {
        if (tag() == K)
            return *static_cast<T*>(ptr());
        if (!body()) {
            T* t = new T();
            setBody(tagged(t, K));
            return *t;
        }
        if (tag() != 0) {
            // a second kind: each kept in a record of several
            auto* s = new Several();
            switch (tag()) {
            case kLine: s->l = std::move(*static_cast<Tline*>(ptr())); break;
            case kArc: s->AC = std::move(*static_cast<TArc*>(ptr())); break;
            default: s->Pl = std::move(*static_cast<TPline*>(ptr())); break;
            }
            release();
            setBody(tagged(s, 0));
        }
        return (static_cast<Several*>(ptr())->*m).get();
    }
    std::uintptr_t copy() const
    {
        if (!body())
            return 0;
        switch (tag()) {
        case kLine: return tagged(new Tline(*static_cast<const Tline*>(ptr())), kLine);
        case kArc: return tagged(new TArc(*static_cast<const TArc*>(ptr())), kArc);
        case kPline: return tagged(new TPline(*static_cast<const TPline*>(ptr())), kPline);
        default: return tagged(new Several(*static_cast<const Several*>(ptr())), 0);
        }
    }
    void release()
    {
        if (!body())
            return;
        switch (tag()) {
        case kLine: delete static_cast<Tline*>(ptr()); break;
        case kArc: delete static_cast<TArc*>(ptr()); break;
        case kPline: delete static_cast<TPline*>(ptr()); break;
        default: delete static_cast<Several*>(ptr()); break;
        }
        p_ &= kTop;
    }
    std::uintptr_t p_ = 0;
};

// A bit of the top byte of a word that also holds an address (an address
// of user space leaves that byte clear), read and written as a `Value`. The
// word is read and written as bytes: the marks are members of one union with
// it, each of a type of its own.
template <int K, typename Value>
struct TopByteMark {
    std::uintptr_t word;
    static constexpr std::uintptr_t kBit = std::uintptr_t(1) << (56 + K);
    TopByteMark(const TopByteMark&) = default;
    operator Value() const { return (load() & kBit) != 0; }
    TopByteMark& operator=(Value v)
    {
        const std::uintptr_t w = load();
        store(v != 0 ? w | kBit : w & ~kBit);
        return *this;
    }
    TopByteMark& operator=(const TopByteMark& o) { return *this = Value(o); }

private:
    std::uintptr_t load() const
    {
        std::uintptr_t w;
        std::memcpy(&w, this, sizeof w);
        return w;
    }
    void store(std::uintptr_t w) { std::memcpy(this, &w, sizeof w); }
};

// One of the kind marks of a route element (Cl, CAc, CPl), 0 or 1: a bit of
// the top byte of the element's shape word.
template <int K>
using ElementKind = TopByteMark<K, std::int8_t>;


// The vertex values of an element and its vertex name, held once for the
// elements that share them.
struct ElementVertexName {
    ElementVertex v;
    SharedText Di;
};

// One element of the route: exactly one of Cl, CAc, CPl is 1 and that
// piece carries the geometry (l(), AC(), Pl()).
struct TAline {
    TAline() : shape_() {}
    TAline(const TAline& o) : Le(o.Le), Lt(o.Lt), vertex_(o.vertex_), shape_(o.shape_) {}
    TAline(TAline&& o) noexcept : Le(o.Le), Lt(o.Lt), vertex_(std::move(o.vertex_)), shape_(std::move(o.shape_)) {}
    TAline& operator=(const TAline& o)
    {
        vertex_ = o.vertex_;
        shape_ = o.shape_;
        Le = o.Le, Lt = o.Lt;
        return *this;
    }
    TAline& operator=(TAline&& o) noexcept
    {
        vertex_ = std::move(o.vertex_);
        shape_ = std::move(o.shape_);
        Le = o.Le, Lt = o.Lt;
        return *this;
    }
    ~TAline() { shape_.~ElementShape(); }

    // The vertex values and the vertex name, one record shared with the
    // elements copied from this one and with the element read before it
    // when both are the same, the values bit for bit (a file of bare
    // keyword lines holds them once). Written through a changeable element
    // the element gets its own first: a reference from a changeable
    // accessor is good until the element is next copied.
    double Xd() const { return vertex().Xd; }
    double Yd() const { return vertex().Yd; }
    double BK() const { return vertex().BK; }
    double Ln() const { return vertex().Ln; }
    double GocA() const { return vertex().GocA; }
    double GocB() const { return vertex().GocB; }
    double& Xd() { return vertex_.edit().v.Xd; }
    double& Yd() { return vertex_.edit().v.Yd; }
    double& BK() { return vertex_.edit().v.BK; }
    double& Ln() { return vertex_.edit().v.Ln; }
    double& GocA() { return vertex_.edit().v.GocA; }
    double& GocB() { return vertex_.edit().v.GocB; }
    const ElementVertex& vertex() const { return vertex_.get() ? vertex_.get()->v : noVertex(); }
    void setVertex(const ElementVertex& v, const TAline* like = nullptr)
    {
        const SharedText name = vertex_.get() ? vertex_.get()->Di : SharedText();
        if (like && like->vertex_.get() && like->vertex_.get()->v.sameBits(v) && like->Di() == name.text()
            && like->Di().isNull() == name.text().isNull())
            vertex_ = like->vertex_;
        else if (v.sameBits(noVertex()) && name.text().isNull())
            vertex_.clear();
        else if (!vertex_.get() || !vertex_.get()->v.sameBits(v))
            vertex_.set(ElementVertexName{v, name});
    }
    bool sharesVertexWith(const TAline& o) const { return vertex_.sharedWith(o.vertex_); }
    double Le = 0;   // length
    double Lt = 0;   // chainage at the start
    // The shape of its kind, made when first written: an element read with
    // no values for it (a keyword line of a damaged file) holds none.
    const Tline& l() const { return shape_.l(); }
    const TArc& AC() const { return shape_.AC(); }
    const TPline& Pl() const { return shape_.Pl(); }
    Tline& l() { return shape_.l(); }
    TArc& AC() { return shape_.AC(); }
    TPline& Pl() { return shape_.Pl(); }
    bool hasL() const { return shape_.hasL(); }
    bool hasAC() const { return shape_.hasAC(); }
    bool hasPl() const { return shape_.hasPl(); }
    // the vertex name, "D1", "D2", ...: elements copied from one another or
    // read with the same name share its text
    const QString& Di() const { return vertex_.get() ? vertex_.get()->Di.text() : noName(); }
    void setDi(const QString& t)
    {
        if (vertex_.get() || !t.isNull())
            vertex_.edit().Di.set(t);
        dropEmptyRecord();
    }
    void shareDi(const TAline& o)
    {
        if (o.vertex_.get())
            vertex_.edit().Di = o.vertex_.get()->Di;
        else if (vertex_.get())
            vertex_.edit().Di = SharedText();
        dropEmptyRecord();
    }
    bool sharesDiWith(const TAline& o) const
    {
        return vertex_.get() && o.vertex_.get() && vertex_.get()->Di.sharedWith(o.vertex_.get()->Di);
    }
    bool operator==(const TAline& o) const
    {
        return vertex() == o.vertex() && Le == o.Le && Lt == o.Lt && shape_ == o.shape_ && Di() == o.Di() && Cl == o.Cl
            && CAc == o.CAc && CPl == o.CPl;
    }

private:
    static const ElementVertex& noVertex()
    {
        static const ElementVertex none{};
        return none;
    }
    static const QString& noName()
    {
        static const QString none;
        return none;
    }
    // a record of no name and the values of none is no record
    void dropEmptyRecord()
    {
        if (vertex_.get() && vertex_.get()->Di.text().isNull() && vertex_.get()->v.sameBits(noVertex()))
            vertex_.clear();
    }
    SharedRecord<ElementVertexName> vertex_;

public:
    // The shape and the kind marks, in one word.
    union {
        ElementShape shape_;
        ElementKind<0> Cl;
        ElementKind<1> CAc;
        ElementKind<2> CPl;
    };

    double endChainage() const { return Lt + Le; }
    // The start and end points of the element's piece.
    double startX() const { return Cl ? l().x1 : CAc ? AC().xb : Pl().xnd; }
    double startY() const { return Cl ? l().y1 : CAc ? AC().yb : Pl().ynd; }
    double endX() const { return Cl ? l().x2 : CAc ? AC().xe : Pl().xnc; }
    double endY() const { return Cl ? l().y2 : CAc ? AC().ye : Pl().ync; }
};
static_assert(sizeof(TAline) == 32, "a route element holds 32 bytes");
using AlineList = std::vector<TAline>;

// The pieces picked from the drawing, unordered.
struct PickedPieces {
    std::vector<Tline> ListTline;
    std::vector<TArc> ListTArc;
    std::vector<TPline> ListTPline;
    bool empty() const { return ListTline.empty() && ListTArc.empty() && ListTPline.empty(); }
};

// The cross-section points of a stake, filled by the height computations:
// left (t) and right (p) feet on the section line, their chainage along the
// section, distances, heights and codes.
struct StakeSections {
    std::vector<double> xt, yt, st, dst, ht, xp, yp, sp, dsp, hp;
    QStringList ct, cp;
    // surveyed section points: where each point itself lies (its foot is
    // in xt, yt or xp, yp)
    std::vector<double> xdot, ydot, xdop, ydop;
    bool operator==(const StakeSections&) const = default;
};

// The values of the curve a stake lies on, which every stake of one element
// shares: the radius and transition length, the vertex, the arc's centre,
// the transitions' outer ends (nd: before the arc, nc: after it), the arc's
// ends (td, tc) and their chainages, the vertex angles.
struct StakeCurve {
    double BK = 0, Ln = 0;
    double Xd = kUnset, Yd = kUnset;
    double Xtam = kUnset, Ytam = kUnset;
    double xnd = kUnset, ynd = kUnset, xnc = kUnset, ync = kUnset;
    double Xtd = kUnset, Ytd = kUnset, Xtc = kUnset, Ytc = kUnset;
    double Lnd = 0, Lnc = 0, Ltd = 0, Ltc = 0;
    double GocA = kPi, GocB = kPi;
    // equal to the last bit (-0 is not 0, a NaN is itself)
    bool sameBits(const StakeCurve& o) const { return std::memcmp(this, &o, sizeof(StakeCurve)) == 0; }
};

// A text of its own characters in one word (a stake's name: 8 bytes for a
// stake with none): null when never set, an empty text kept apart from a
// null one. A text of up to seven Latin-1 characters is held in the word
// itself, its length in the top byte (an address of user space leaves that
// byte clear); a longer one by a counted pointer shared by every copy.
class CompactText {
public:
    CompactText() = default;
    CompactText(const CompactText& o) : w_(o.w_) { ref(); }
    CompactText(CompactText&& o) noexcept : w_(std::exchange(o.w_, 0)) {}
    CompactText& operator=(const CompactText& o)
    {
        CompactText c(o);
        std::swap(w_, c.w_);
        return *this;
    }
    CompactText& operator=(CompactText&& o) noexcept
    {
        std::swap(w_, o.w_);
        return *this;
    }
    ~CompactText() { unref(); }
    QString text() const
    {
        if (!w_)
            return QString();
        if (inHere()) {
            const int n = int(w_ >> 56) & 7;
            char c[7];
            for (int i = 0; i < n; ++i)
                c[i] = char((w_ >> (8 * i)) & 0xff);
            return n ? QString::fromLatin1(c, n) : QString(QLatin1StringView(""));
        }
        const Rep* r = rep();
        return QString(reinterpret_cast<const QChar*>(chars(r)), qsizetype(r->size));
    }
    void set(const QString& t)
    {
        unref();
        if (t.isNull())
            return;
        if (t.size() <= 7 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x100; })) {
            std::uintptr_t w = kHere | (std::uintptr_t(t.size()) << 56);
            for (qsizetype i = 0; i < t.size(); ++i)
                w |= std::uintptr_t(t[i].unicode()) << (8 * i);
            w_ = w;
            return;
        }
        if (size_t(t.size()) > UINT32_MAX)
            throw std::length_error("stake name too long");
        void* m = ::operator new(sizeof(Rep) + sizeof(char16_t) * size_t(t.size()));
        const auto a = reinterpret_cast<std::uintptr_t>(m);
        if ((a & kTop) != 0) {
            ::operator delete(m);
            throw std::bad_alloc();
        }
        Rep* r = new (m) Rep{{1}, std::uint32_t(t.size())};
        std::memcpy(chars(r), t.utf16(), sizeof(char16_t) * size_t(t.size()));
        w_ = a;
    }
    bool isNull() const { return !w_; }
    bool isEmpty() const { return !w_ || (inHere() ? (w_ >> 56 & 7) == 0 : rep()->size == 0); }
    // the same text held once (a text in the word: the same word)
    bool sharedWith(const CompactText& o) const { return w_ && w_ == o.w_; }

private:
    struct Rep {
        std::atomic<std::uint32_t> refs;
        std::uint32_t size;
    };
    static constexpr std::uintptr_t kTop = ~((std::uintptr_t(1) << 56) - 1);
    static constexpr std::uintptr_t kHere = std::uintptr_t(0x80) << 56;
    bool inHere() const { return (w_ & kHere) != 0; }
    Rep* rep() const { return reinterpret_cast<Rep*>(w_); }
    static char16_t* chars(Rep* r) { return reinterpret_cast<char16_t*>(r + 1); }
    static const char16_t* chars(const Rep* r) { return reinterpret_cast<const char16_t*>(r + 1); }
    void ref()
    {
        if (w_ && !inHere())
            rep()->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void unref()
    {
        if (w_ && !inHere() && rep()->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            rep()->~Rep();
            ::operator delete(rep());
        }
        w_ = 0;
    }
    std::uintptr_t w_ = 0;
};

// What a stake shares with the other stakes of its element: the curve
// values, and the half-widths and name offset its section line was laid out
// with.
struct StakeShared {
    StakeCurve curve;
    double wL = 0, wR = 0, wN = 0;
    bool sameBits(const StakeShared& o) const { return std::memcmp(this, &o, sizeof(StakeShared)) == 0; }
};

// One of a stake's eight marks: a bit of the top byte of the word that also
// holds the stake's rarer values.
template <int K>
using StakeMark = TopByteMark<K, bool>;

// One stake of the route.
//
// Its section line and name positions are laid out from its heading
// (layOutSection: each end at its half-width square to the heading from x,
// y, the names at the name offset) and worked out from x and y when read, so
// x and y are set before the section is laid out; an end or a name position
// written on its own holds all eight values as given from then on.
struct TTD {
    double x = kUnset, y = kUnset;
    double h = 0;
    double Lt = 0;

    TTD() : word_(0) {}
    TTD(const TTD& o)
        : x(o.x), y(o.y), h(o.h), Lt(o.Lt), ten_(o.ten_), shared_(o.shared_), heading_(o.heading_), word_(o.word_ & ~kExtra)
    {
        if (const Extra* e = o.extraPtr())
            setExtraPtr(new Extra(*e));
    }
    TTD(TTD&& o) noexcept
        : x(o.x), y(o.y), h(o.h), Lt(o.Lt), ten_(std::move(o.ten_)), shared_(std::move(o.shared_)), heading_(o.heading_),
          word_(o.word_)
    {
        o.word_ &= ~kExtra;
    }
    TTD& operator=(const TTD& o)
    {
        if (this != &o) {
            TTD c(o);
            swap(c);
        }
        return *this;
    }
    TTD& operator=(TTD&& o) noexcept
    {
        swap(o);
        return *this;
    }
    ~TTD() { delete extraPtr(); }

    QString Ten() const { return ten_.text(); }
    void setTen(const QString& t) { ten_.set(t); }
    void setTen(CompactText t) { ten_ = std::move(t); }
    bool hasTen() const { return !ten_.isEmpty(); }
    void shareTen(const TTD& o) { ten_ = o.ten_; }
    bool sharesTenWith(const TTD& o) const { return ten_.sharedWith(o.ten_); }

    // the distance of a surveyed point from the route
    double ds() const { return extraRead().ds; }
    void setDs(double v)
    {
        if (extraPtr() || v != 0 || std::signbit(v))
            extra().ds = v;
    }

    // cross-section points (made when first written; a stake staked from a
    // chainage list has none and holds no lists)
    StakeSections& sec() { return extra().sec.get(); }
    const StakeSections& sec() const { return extraRead().sec.get(); }
    bool hasSections() const { return extraPtr() && extraPtr()->sec.made(); }

    // The curve values: shared with the other stakes of the element while
    // they are the same; editCurve() gives the stake a copy of its own.
    const StakeCurve& curve() const { return shared_.get() ? shared_.get()->curve : noShared().curve; }
    StakeCurve& editCurve() { return shared_.edit().curve; }
    // Sets the values to `c`, sharing the record of `like` when it holds
    // the same values bit for bit (and was laid out with the same widths).
    void setCurve(const StakeCurve& c, const TTD* like = nullptr)
    {
        StakeShared s = shared_.get() ? *shared_.get() : noShared();
        s.curve = c;
        if (like && like->shared_.get() && like->shared_.get()->sameBits(s))
            shared_ = like->shared_;
        else if (s.sameBits(noShared()))
            shared_.clear();
        else if (!shared_.get() || !shared_.get()->sameBits(s))
            shared_.set(s);
    }
    bool sharesCurveWith(const TTD& o) const { return shared_.sharedWith(o.shared_); }

    // Lays the section line and the name positions out square to `heading`
    // (the left end at wL, the right end at wR, the names at wN) and sets
    // the curve values to `c`, sharing the record of `like` when it holds
    // the same values and widths bit for bit.
    void layOutSection(const StakeCurve& c, double heading, double wL, double wR, double wN, const TTD* like = nullptr)
    {
        StakeShared s{c, wL, wR, wN};
        if (like && like->shared_.get() && like->shared_.get()->sameBits(s))
            shared_ = like->shared_;
        else if (!shared_.get() || !shared_.get()->sameBits(s))
            shared_.set(s);
        heading_ = heading;
        word_ |= kLaidOut;
        if (Extra* e = extraPtr())
            e->endsGiven = false;
    }
    bool sectionLaidOut() const { return laidOut() || (extraPtr() && extraPtr()->endsGiven); }

    // left end of the section line, right end (kUnset until laid out)
    double Xct() const { return end(0); }
    double Yct() const { return end(1); }
    double Xcp() const { return end(2); }
    double Ycp() const { return end(3); }
    // left name position, right name position (0 until laid out or drawn)
    double XtenT() const { return end(4); }
    double YtenT() const { return end(5); }
    double XtenP() const { return end(6); }
    double YtenP() const { return end(7); }
    void setXct(double v) { giveEnd(0, v); }
    void setYct(double v) { giveEnd(1, v); }
    void setXcp(double v) { giveEnd(2, v); }
    void setYcp(double v) { giveEnd(3, v); }
    void setXtenT(double v) { giveEnd(4, v); }
    void setYtenT(double v) { giveEnd(5, v); }
    void setXtenP(double v) { giveEnd(6, v); }
    void setYtenP(double v) { giveEnd(7, v); }

    // The vertex name (a main point's) and the description (a surveyed
    // point's): most stakes have neither, and hold no texts for them.
    const QString& Di() const { return extraRead().Di; }
    const QString& Desp() const { return extraRead().Desp; }
    void setDi(const QString& t)
    {
        if (extraPtr() || !t.isNull())
            extra().Di = t;
    }
    void setDesp(const QString& t)
    {
        if (extraPtr() || !t.isNull())
            extra().Desp = t;
    }

private:
    static const StakeShared& noShared()
    {
        static const StakeShared none{};
        return none;
    }
    struct Extra {
        platform::MadeOnWrite<StakeSections> sec;
        QString Di, Desp;
        double ds = 0;
        bool endsGiven = false;
        double ends[8] = {kUnset, kUnset, kUnset, kUnset, 0, 0, 0, 0};
    };
    // The value of end i as laid out: the section ends (0-3) and the name
    // positions (4-7), left at heading − π/2 and right at heading + π/2.
    double laidOutEnd(int i) const
    {
        const StakeShared& s = *shared_.get();
        const bool right = (i & 2) != 0;
        const double a = right ? heading_ + kPi / 2 : heading_ - kPi / 2;
        const double w = i >= 4 ? s.wN : right ? s.wR : s.wL;
        return (i & 1) ? y + w * std::sin(a) : x + w * std::cos(a);
    }
    double end(int i) const
    {
        if (const Extra* e = extraPtr(); e && e->endsGiven)
            return e->ends[i];
        if (laidOut())
            return laidOutEnd(i);
        return i < 4 ? kUnset : 0;
    }
    void giveEnd(int i, double v)
    {
        Extra& e = extra();
        if (!e.endsGiven) {
            for (int k = 0; k < 8; ++k)
                e.ends[k] = end(k);
            e.endsGiven = true;
        }
        e.ends[i] = v;
    }

    // The word below: the rarer values' address in its low 56 bits (bit 0
    // telling whether the section is laid out, the record being aligned to
    // 8), the marks in its top byte.
    static constexpr std::uintptr_t kLaidOut = 1;
    static constexpr std::uintptr_t kExtra = ((std::uintptr_t(1) << 56) - 1) & ~std::uintptr_t(7);
    static_assert(alignof(Extra) >= 8);
    Extra* extraPtr() const { return reinterpret_cast<Extra*>(word_ & kExtra); }
    void setExtraPtr(Extra* e)
    {
        const auto a = reinterpret_cast<std::uintptr_t>(e);
        if ((a & ~kExtra) != 0) {
            delete e;
            throw std::bad_alloc();
        }
        word_ = (word_ & ~kExtra) | a;
    }
    const Extra& extraRead() const
    {
        static const Extra none{};
        const Extra* e = extraPtr();
        return e ? *e : none;
    }
    Extra& extra()
    {
        if (!extraPtr())
            setExtraPtr(new Extra());
        return *extraPtr();
    }
    bool laidOut() const { return (word_ & kLaidOut) != 0; }
    void swap(TTD& o) noexcept
    {
        std::swap(x, o.x), std::swap(y, o.y), std::swap(h, o.h), std::swap(Lt, o.Lt);
        std::swap(ten_, o.ten_), std::swap(shared_, o.shared_), std::swap(heading_, o.heading_);
        std::swap(word_, o.word_);
    }

    CompactText ten_;
    SharedRecord<StakeShared> shared_;
    double heading_ = 0;

public:
    // The marks, each a bool; the word holds them and the rarer values.
    union {
        std::uintptr_t word_;
        StakeMark<0> ND;
        StakeMark<1> TD;
        StakeMark<2> PG;
        StakeMark<3> TC;
        StakeMark<4> NC;
        StakeMark<5> CheckTD;
        StakeMark<6> CheckTN;
        StakeMark<7> TinhTD;
    };
};
static_assert(sizeof(TTD) == 64, "a stake staked from a chainage list holds 64 bytes");
using StakeList = std::vector<TTD>;

// The main-point marks of a stake, for code that picks which one to set.
enum class MainPoint { ND, TD, PG, TC, NC };
inline void Mark(TTD& t, MainPoint m)
{
    switch (m) {
    case MainPoint::ND: t.ND = true; break;
    case MainPoint::TD: t.TD = true; break;
    case MainPoint::PG: t.PG = true; break;
    case MainPoint::TC: t.TC = true; break;
    case MainPoint::NC: t.NC = true; break;
    }
}

// One row of the curve table.
struct TYTC {
    double lp = 0, Xd = 0, Yd = 0, gA = 0, gB = 0, r = 0, l = 0;
    QString Sltp, SXd, SYd, Hr, SgA, sgA1, Sr, Sl, st, Spg, Skt, Di;
};
using CurveTable = std::vector<TYTC>;

// ---- plane helpers of the whole unit ----

// Azimuth from (x1, y1) to (x2, y2) in [0, 2π); coincident points give 0.
double Azimuth(double x1, double y1, double x2, double y2);
double PlaneDistance(double x1, double y1, double x2, double y2);
// `a` brought into [0, 2π).
double Norm2Pi(double a);

} // namespace route_setup
