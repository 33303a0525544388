#pragma once
// The vertices of an entity. Points, lines, arcs, texts and inserts have one
// or two: those stay in the entity itself, so the common entities of a big
// drawing make no allocation of their own; longer lists go to the heap.
// A short list's count shares a word with the pointer to its arcs; a longer
// one keeps its count and room on the room its vertices leave in the list.
//
// A vertex in a list is its position only (Vertex, 24 bytes). The arc to the
// next vertex and the two widths (VertexArc) are held beside, in a list of
// their own made only once some vertex of the list has one, so the common
// lists (lines, points, a read KML line, most LWPOLYLINEs) cost their
// positions alone. A whole vertex goes in and comes out as a PolyVertex.
//
// What the compiler sees: a list's element is no PolyVertex and turns into
// none, and elements cannot be assigned to one another. So nothing moves a
// position within a list or between lists without its arc and widths: the
// list's own calls (push_back, insert, erase, assign, setVertex) move both,
// and anything else has to ask for them by name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace platform::cad {

struct Vertex {
    double x = 0, y = 0, z = 0;
    Vertex& operator=(const Vertex&) = delete;  // a position alone would leave its arc and widths behind
    bool operator==(const Vertex&) const = default;
};

// What a vertex carries beside its position.
struct VertexArc {
    double bulge = 0;        // tan(sweep/4) of the arc to the next vertex
    double startWidth = 0;
    double endWidth = 0;
    bool operator==(const VertexArc&) const = default;
    // Any bit set (a -0 or a NaN kept as read).
    bool held() const
    {
        std::uint64_t b[3];
        std::memcpy(b, this, sizeof b);
        return (b[0] | b[1] | b[2]) != 0;
    }
};

// A whole vertex: its position, the arc to the next vertex and its widths.
struct PolyVertex {
    double x = 0, y = 0, z = 0;
    double bulge = 0;
    double startWidth = 0;
    double endWidth = 0;
    bool operator==(const PolyVertex&) const = default;
    VertexArc arc() const { return {bulge, startWidth, endWidth}; }
};

class VertexList {
public:
    static constexpr std::uint32_t kInline = 2;
    using value_type = Vertex;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Vertex&;
    using const_reference = const Vertex&;
    using pointer = Vertex*;
    using const_pointer = const Vertex*;
    using iterator = Vertex*;
    using const_iterator = const Vertex*;

    VertexList() = default;
    VertexList(std::initializer_list<PolyVertex> l) { assign(l.begin(), l.end()); }
    VertexList(const std::vector<PolyVertex>& v) { assign(v.begin(), v.end()); }
    template <typename It>
    VertexList(It first, It last) { assign(first, last); }
    VertexList(const VertexList& o) { copyFrom(o); }
    VertexList(VertexList&& o) noexcept { take(o); }
    ~VertexList() { release(); }

    VertexList& operator=(const VertexList& o)
    {
        if (this != &o) copyFrom(o);
        return *this;
    }
    VertexList& operator=(VertexList&& o) noexcept
    {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    VertexList& operator=(const std::vector<PolyVertex>& v)
    {
        assign(v.begin(), v.end());
        return *this;
    }
    VertexList& operator=(std::initializer_list<PolyVertex> l)
    {
        assign(l.begin(), l.end());
        return *this;
    }
    operator std::vector<PolyVertex>() const
    {
        std::vector<PolyVertex> out;
        out.reserve(sizeHeld());
        for (size_t i = 0; i < sizeHeld(); ++i) out.push_back(vertex(i));
        return out;
    }

    // Whole vertices (PolyVertex) only: a position alone says nothing of its arc.
    template <typename It>
    void assign(It first, It last)
    {
        static_assert(std::is_same_v<std::remove_cvref_t<decltype(*first)>, PolyVertex>,
                      "a list is made of whole vertices (PolyVertex)");
        const std::vector<PolyVertex> items(first, last);   // `first` may point into a vector made of this list
        release();
        reserve(items.size());
        append(items.data(), items.size());
    }

    size_t size() const { return sizeHeld(); }
    bool empty() const { return sizeHeld() == 0; }
    size_t capacity() const { return onHeap() ? heap_.cap : kInline; }
    Vertex* data() { return onHeap() ? heap_.p : inlineData(); }
    const Vertex* data() const { return onHeap() ? heap_.p : inlineData(); }
    Vertex& operator[](size_t i) { return data()[i]; }
    const Vertex& operator[](size_t i) const { return data()[i]; }
    Vertex& at(size_t i)
    {
        if (i >= sizeHeld()) throw std::out_of_range("VertexList::at");
        return data()[i];
    }
    const Vertex& at(size_t i) const
    {
        if (i >= sizeHeld()) throw std::out_of_range("VertexList::at");
        return data()[i];
    }
    Vertex& front() { return data()[0]; }
    const Vertex& front() const { return data()[0]; }
    Vertex& back() { return data()[sizeHeld() - 1]; }
    const Vertex& back() const { return data()[sizeHeld() - 1]; }
    iterator begin() { return data(); }
    iterator end() { return data() + sizeHeld(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + sizeHeld(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
    std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

    // ---- the arcs and widths, by vertex ----
    // True once some vertex has had an arc or a width (it may be 0 again).
    bool hasArcs() const { return arcsHeld() != nullptr; }
    VertexArc arc(size_t i) const { return arcsHeld() ? arcsHeld()[i] : VertexArc{}; }
    double bulge(size_t i) const { return arcsHeld() ? arcsHeld()[i].bulge : 0.0; }
    double startWidth(size_t i) const { return arcsHeld() ? arcsHeld()[i].startWidth : 0.0; }
    double endWidth(size_t i) const { return arcsHeld() ? arcsHeld()[i].endWidth : 0.0; }
    void setArc(size_t i, const VertexArc& a)
    {
        if (!arcsHeld() && !a.held()) return;
        arcsMade()[i] = a;
    }
    void setBulge(size_t i, double b)
    {
        VertexArc a = arc(i);
        a.bulge = b;
        setArc(i, a);
    }
    void setWidths(size_t i, double startW, double endW)
    {
        VertexArc a = arc(i);
        a.startWidth = startW;
        a.endWidth = endW;
        setArc(i, a);
    }
    PolyVertex vertex(size_t i) const
    {
        const Vertex& p = data()[i];
        const VertexArc a = arc(i);
        return {p.x, p.y, p.z, a.bulge, a.startWidth, a.endWidth};
    }
    void setVertex(size_t i, const PolyVertex& v)
    {
        setPoint(i, v.x, v.y, v.z);
        setArc(i, v.arc());
    }
    // The position of vertex i; its arc and widths stay.
    void setPoint(size_t i, double x, double y, double z)
    {
        Vertex& p = data()[i];
        p.x = x;
        p.y = y;
        p.z = z;
    }
    void setPoint(size_t i, const Vertex& p) { setPoint(i, p.x, p.y, p.z); }

    void reserve(size_t n)
    {
        if (n <= capacity()) return;
        if (n > 0xFFFFFFFFu) throw std::length_error("VertexList::reserve");
        Vertex* p = static_cast<Vertex*>(::operator new(n * sizeof(Vertex)));
        const std::uint32_t count = sizeHeld();
        VertexArc* a = nullptr;
        if (const VertexArc* old = arcsHeld()) {
            a = static_cast<VertexArc*>(::operator new(n * sizeof(VertexArc)));
            std::memcpy(static_cast<void*>(a), old, size_t(count) * sizeof(VertexArc));
            std::memset(static_cast<void*>(a + count), 0, (n - count) * sizeof(VertexArc));
        }
        if (count) std::memcpy(static_cast<void*>(p), data(), count * sizeof(Vertex));
        release();
        heap_.p = p;
        heap_.arcs = a;
        heap_.size = count;
        heap_.cap = std::uint32_t(n);
        tail_ = kOnHeap;
    }
    void clear()
    {
        setSize(0);
        dropArcs();
    }
    void resize(size_t n) { resize(n, PolyVertex{}); }
    void resize(size_t n, const PolyVertex& value)
    {
        const size_t old = sizeHeld();
        if (n > capacity()) grow(n);
        for (size_t i = old; i < n; ++i) put(i, value);
        if (n < old && arcsHeld()) std::memset(static_cast<void*>(arcsHeld() + n), 0, (old - n) * sizeof(VertexArc));
        setSize(std::uint32_t(n));
    }
    void push_back(const PolyVertex& value)
    {
        const PolyVertex copy = value;   // `value` may stand in a vector made of this list
        if (sizeHeld() == capacity()) grow(size_t(sizeHeld()) + 1);
        put(sizeHeld(), copy);
        setSize(size_t(sizeHeld()) + 1);
    }
    // Appends `count` whole vertices at once (they stand outside this list):
    // the positions in one pass that looks at their arcs and widths too, the
    // arcs copied only when some vertex of the list has one. A long path
    // costs a pass over its vertices, not a push_back each.
    void append(const PolyVertex* from, size_t count)
    {
        if (count == 0) return;
        if (size_t(sizeHeld()) + count > capacity()) grow(size_t(sizeHeld()) + count);
        Vertex* d = data() + sizeHeld();
        std::uint64_t bits = 0;   // of every arc and width: zero while none has any
        // (as bytes: the position is a vertex's first three doubles, its arc
        // and widths the next three)
        const char* in = reinterpret_cast<const char*>(from);
        char* out = reinterpret_cast<char*>(d);
        for (size_t k = 0; k < count; ++k, in += sizeof(PolyVertex), out += sizeof(Vertex)) {
            std::memcpy(out, in, sizeof(Vertex));
            std::uint64_t b0, b1, b2;
            std::memcpy(&b0, in + offsetof(PolyVertex, bulge), 8);
            std::memcpy(&b1, in + offsetof(PolyVertex, startWidth), 8);
            std::memcpy(&b2, in + offsetof(PolyVertex, endWidth), 8);
            bits |= b0 | b1 | b2;
        }
        if (arcsHeld() || bits) {
            VertexArc* a = arcsMade() + sizeHeld();
            for (size_t k = 0; k < count; ++k) a[k] = from[k].arc();
        }
        setSize(size_t(sizeHeld()) + count);
    }
    template <typename... Args>
    Vertex& emplace_back(Args&&... args)
    {
        push_back(PolyVertex{std::forward<Args>(args)...});
        return back();
    }
    void pop_back()
    {
        setSize(size_t(sizeHeld()) - 1);
        if (arcsHeld()) arcsHeld()[sizeHeld()] = {};
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        Vertex* d = data();
        const size_t from = size_t(first - d), to = size_t(last - d);
        std::memmove(static_cast<void*>(d + from), d + to, (sizeHeld() - to) * sizeof(Vertex));
        if (arcsHeld()) {
            std::memmove(static_cast<void*>(arcsHeld() + from), arcsHeld() + to, (sizeHeld() - to) * sizeof(VertexArc));
            std::memset(static_cast<void*>(arcsHeld() + sizeHeld() - (to - from)), 0, (to - from) * sizeof(VertexArc));
        }
        setSize(size_t(sizeHeld()) - (to - from));
        return d + from;
    }
    iterator insert(const_iterator pos, const PolyVertex& value)
    {
        const size_t at = size_t(pos - data());
        const PolyVertex copy = value;
        openGap(at, 1);
        put(at, copy);
        return data() + at;
    }
    template <typename It>
    iterator insert(const_iterator pos, It first, It last)
    {
        static_assert(std::is_same_v<std::remove_cvref_t<decltype(*first)>, PolyVertex>,
                      "a list is made of whole vertices (PolyVertex)");
        const size_t at = size_t(pos - data());
        const std::vector<PolyVertex> items(first, last);   // the items may stand in a vector made of this list
        openGap(at, items.size());
        for (size_t k = 0; k < items.size(); ++k) put(at + k, items[k]);
        return data() + at;
    }
    // Vertices [first, last) of `from` (which may be this list), with their arcs and widths.
    iterator insert(const_iterator pos, const VertexList& from, size_t first, size_t last)
    {
        const size_t at = size_t(pos - data());
        std::vector<PolyVertex> items;
        items.reserve(last - first);
        for (size_t k = first; k < last; ++k) items.push_back(from.vertex(k));
        return insert(data() + at, items.begin(), items.end());
    }
    void swap(VertexList& o) noexcept
    {
        VertexList t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }

    bool operator==(const VertexList& o) const
    {
        if (sizeHeld() != o.sizeHeld() || !std::equal(begin(), end(), o.begin())) return false;
        for (size_t i = 0; i < sizeHeld(); ++i)
            if (!(arc(i) == o.arc(i))) return false;
        return true;
    }
    bool operator==(const std::vector<PolyVertex>& o) const
    {
        if (sizeHeld() != o.size()) return false;
        for (size_t i = 0; i < sizeHeld(); ++i)
            if (!(vertex(i) == o[i])) return false;
        return true;
    }

private:
    Vertex* inlineData() { return std::launder(reinterpret_cast<Vertex*>(inline_)); }
    const Vertex* inlineData() const { return std::launder(reinterpret_cast<const Vertex*>(inline_)); }
    void grow(size_t n) { reserve(std::max(n, size_t(capacity()) * 2)); }
    // Room for `count` vertices at `at`, the ones after moved up with their arcs.
    void openGap(size_t at, size_t count)
    {
        if (sizeHeld() + count > capacity()) grow(sizeHeld() + count);
        Vertex* d = data();
        std::memmove(static_cast<void*>(d + at + count), d + at, (sizeHeld() - at) * sizeof(Vertex));
        if (arcsHeld()) {
            std::memmove(static_cast<void*>(arcsHeld() + at + count), arcsHeld() + at, (sizeHeld() - at) * sizeof(VertexArc));
            std::memset(static_cast<void*>(arcsHeld() + at), 0, count * sizeof(VertexArc));
        }
        setSize(size_t(sizeHeld()) + count);
    }
    // Writes vertex i within the room; its arc slot is zero or made.
    void put(size_t i, const PolyVertex& v)
    {
        Vertex* p = data() + i;
        p->x = v.x;
        p->y = v.y;
        p->z = v.z;
        const VertexArc a = v.arc();
        if (arcsHeld() || a.held()) arcsMade()[i] = a;
    }
    VertexArc* arcsMade()
    {
        VertexArc* a = arcsHeld();
        if (!a) {
            a = static_cast<VertexArc*>(::operator new(capacity() * sizeof(VertexArc)));
            std::memset(static_cast<void*>(a), 0, capacity() * sizeof(VertexArc));
            setArcs(a);
        }
        return a;
    }
    void dropArcs()
    {
        ::operator delete(arcsHeld());
        setArcs(nullptr);
    }
    void copyFrom(const VertexList& o)
    {
        if (&o == this) return;
        release();
        reserve(o.sizeHeld());
        if (o.sizeHeld()) std::memcpy(static_cast<void*>(data()), o.data(), size_t(o.sizeHeld()) * sizeof(Vertex));
        if (o.arcsHeld()) std::memcpy(static_cast<void*>(arcsMade()), o.arcsHeld(), size_t(o.sizeHeld()) * sizeof(VertexArc));
        setSize(o.sizeHeld());
    }
    void release()
    {
        if (onHeap()) ::operator delete(heap_.p);
        ::operator delete(arcsHeld());
        tail_ = 0;   // in the list itself, empty, no arcs
    }
    // Into a list released (or never filled).
    void take(VertexList& o) noexcept
    {
        if (o.onHeap()) {
            heap_ = o.heap_;
        } else if (o.sizeHeld()) {
            std::memcpy(inline_, o.inline_, o.sizeHeld() * sizeof(Vertex));
        }
        tail_ = o.tail_;
        o.tail_ = 0;
    }

    // A list of up to kInline vertices holds them here, and its count and
    // the pointer to its arcs in tail_; a longer one holds all of that on the
    // room of the vertices (heap_), tail_ saying so.
    static constexpr std::uintptr_t kOnHeap = 1;
    static constexpr std::uintptr_t kCountBits = 6;   // the count of a list held here, times 2
    bool onHeap() const { return tail_ & kOnHeap; }
    std::uint32_t sizeHeld() const { return onHeap() ? heap_.size : std::uint32_t((tail_ & kCountBits) >> 1); }
    void setSize(size_t n)
    {
        if (onHeap()) heap_.size = std::uint32_t(n);
        else tail_ = (tail_ & ~kCountBits) | (std::uintptr_t(n) << 1);
    }
    VertexArc* arcsHeld() const
    {
        return onHeap() ? heap_.arcs : reinterpret_cast<VertexArc*>(tail_ & ~(kOnHeap | kCountBits));
    }
    void setArcs(VertexArc* a)
    {
        if (onHeap()) heap_.arcs = a;
        else tail_ = reinterpret_cast<std::uintptr_t>(a) | (tail_ & kCountBits);
    }

    union {
        alignas(Vertex) unsigned char inline_[kInline * sizeof(Vertex)];
        struct {
            Vertex* p;
            VertexArc* arcs;   // cap of them, or none
            std::uint32_t size;
            std::uint32_t cap;
        } heap_;
    };
    std::uintptr_t tail_ = 0;
};

static_assert(sizeof(Vertex) == 24);
static_assert(offsetof(PolyVertex, x) == 0 && offsetof(PolyVertex, z) == 2 * sizeof(double));   // append copies a position as bytes
static_assert(sizeof(VertexList) == VertexList::kInline * sizeof(Vertex) + 8);

} // namespace platform::cad
