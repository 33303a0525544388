#pragma once
// The vertices of an entity. Points, lines, arcs, texts and inserts have one
// or two: those stay in the entity itself, so the common entities of a big
// drawing make no allocation of their own; longer lists go to the heap.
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
        out.reserve(size_);
        for (size_t i = 0; i < size_; ++i) out.push_back(vertex(i));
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

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return cap_; }
    Vertex* data() { return cap_ <= kInline ? inlineData() : heap_.p; }
    const Vertex* data() const { return cap_ <= kInline ? inlineData() : heap_.p; }
    Vertex& operator[](size_t i) { return data()[i]; }
    const Vertex& operator[](size_t i) const { return data()[i]; }
    Vertex& at(size_t i)
    {
        if (i >= size_) throw std::out_of_range("VertexList::at");
        return data()[i];
    }
    const Vertex& at(size_t i) const
    {
        if (i >= size_) throw std::out_of_range("VertexList::at");
        return data()[i];
    }
    Vertex& front() { return data()[0]; }
    const Vertex& front() const { return data()[0]; }
    Vertex& back() { return data()[size_ - 1]; }
    const Vertex& back() const { return data()[size_ - 1]; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
    std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

    // ---- the arcs and widths, by vertex ----
    // True once some vertex has had an arc or a width (it may be 0 again).
    bool hasArcs() const { return arcs_ != nullptr; }
    VertexArc arc(size_t i) const { return arcs_ ? arcs_[i] : VertexArc{}; }
    double bulge(size_t i) const { return arcs_ ? arcs_[i].bulge : 0.0; }
    double startWidth(size_t i) const { return arcs_ ? arcs_[i].startWidth : 0.0; }
    double endWidth(size_t i) const { return arcs_ ? arcs_[i].endWidth : 0.0; }
    void setArc(size_t i, const VertexArc& a)
    {
        if (!arcs_ && !a.held()) return;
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
        if (n <= cap_) return;
        if (n > 0xFFFFFFFFu) throw std::length_error("VertexList::reserve");
        Vertex* p = static_cast<Vertex*>(::operator new(n * sizeof(Vertex)));
        VertexArc* a = nullptr;
        if (arcs_) {
            a = static_cast<VertexArc*>(::operator new(n * sizeof(VertexArc)));
            std::memcpy(static_cast<void*>(a), arcs_, size_t(size_) * sizeof(VertexArc));
            std::memset(static_cast<void*>(a + size_), 0, (n - size_) * sizeof(VertexArc));
        }
        const std::uint32_t count = size_;
        if (count) std::memcpy(static_cast<void*>(p), data(), count * sizeof(Vertex));
        release();
        heap_.p = p;
        arcs_ = a;
        cap_ = std::uint32_t(n);
        size_ = count;
    }
    void clear()
    {
        size_ = 0;
        dropArcs();
    }
    void resize(size_t n) { resize(n, PolyVertex{}); }
    void resize(size_t n, const PolyVertex& value)
    {
        const size_t old = size_;
        if (n > cap_) grow(n);
        for (size_t i = old; i < n; ++i) put(i, value);
        if (n < old && arcs_) std::memset(static_cast<void*>(arcs_ + n), 0, (old - n) * sizeof(VertexArc));
        size_ = std::uint32_t(n);
    }
    void push_back(const PolyVertex& value)
    {
        const PolyVertex copy = value;   // `value` may stand in a vector made of this list
        if (size_ == cap_) grow(size_t(size_) + 1);
        put(size_, copy);
        ++size_;
    }
    // Appends `count` whole vertices at once (they stand outside this list):
    // the positions in one pass that looks at their arcs and widths too, the
    // arcs copied only when some vertex of the list has one. A long path
    // costs a pass over its vertices, not a push_back each.
    void append(const PolyVertex* from, size_t count)
    {
        if (count == 0) return;
        if (size_t(size_) + count > cap_) grow(size_t(size_) + count);
        Vertex* d = data() + size_;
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
        if (arcs_ || bits) {
            VertexArc* a = arcsMade() + size_;
            for (size_t k = 0; k < count; ++k) a[k] = from[k].arc();
        }
        size_ += std::uint32_t(count);
    }
    template <typename... Args>
    Vertex& emplace_back(Args&&... args)
    {
        push_back(PolyVertex{std::forward<Args>(args)...});
        return back();
    }
    void pop_back()
    {
        --size_;
        if (arcs_) arcs_[size_] = {};
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        Vertex* d = data();
        const size_t from = size_t(first - d), to = size_t(last - d);
        std::memmove(static_cast<void*>(d + from), d + to, (size_ - to) * sizeof(Vertex));
        if (arcs_) {
            std::memmove(static_cast<void*>(arcs_ + from), arcs_ + to, (size_ - to) * sizeof(VertexArc));
            std::memset(static_cast<void*>(arcs_ + size_ - (to - from)), 0, (to - from) * sizeof(VertexArc));
        }
        size_ -= std::uint32_t(to - from);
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
        if (size_ != o.size_ || !std::equal(begin(), end(), o.begin())) return false;
        for (size_t i = 0; i < size_; ++i)
            if (!(arc(i) == o.arc(i))) return false;
        return true;
    }
    bool operator==(const std::vector<PolyVertex>& o) const
    {
        if (size_ != o.size()) return false;
        for (size_t i = 0; i < size_; ++i)
            if (!(vertex(i) == o[i])) return false;
        return true;
    }

private:
    Vertex* inlineData() { return std::launder(reinterpret_cast<Vertex*>(inline_)); }
    const Vertex* inlineData() const { return std::launder(reinterpret_cast<const Vertex*>(inline_)); }
    void grow(size_t n) { reserve(std::max(n, size_t(cap_) * 2)); }
    // Room for `count` vertices at `at`, the ones after moved up with their arcs.
    void openGap(size_t at, size_t count)
    {
        if (size_ + count > cap_) grow(size_ + count);
        Vertex* d = data();
        std::memmove(static_cast<void*>(d + at + count), d + at, (size_ - at) * sizeof(Vertex));
        if (arcs_) {
            std::memmove(static_cast<void*>(arcs_ + at + count), arcs_ + at, (size_ - at) * sizeof(VertexArc));
            std::memset(static_cast<void*>(arcs_ + at), 0, count * sizeof(VertexArc));
        }
        size_ += std::uint32_t(count);
    }
    // Writes vertex i within the room; its arc slot is zero or made.
    void put(size_t i, const PolyVertex& v)
    {
        Vertex* p = data() + i;
        p->x = v.x;
        p->y = v.y;
        p->z = v.z;
        const VertexArc a = v.arc();
        if (arcs_ || a.held()) arcsMade()[i] = a;
    }
    VertexArc* arcsMade()
    {
        if (!arcs_) {
            arcs_ = static_cast<VertexArc*>(::operator new(size_t(cap_) * sizeof(VertexArc)));
            std::memset(static_cast<void*>(arcs_), 0, size_t(cap_) * sizeof(VertexArc));
        }
        return arcs_;
    }
    void dropArcs()
    {
        ::operator delete(arcs_);
        arcs_ = nullptr;
    }
    void copyFrom(const VertexList& o)
    {
        if (&o == this) return;
        release();
        reserve(o.size_);
        if (o.size_) std::memcpy(static_cast<void*>(data()), o.data(), size_t(o.size_) * sizeof(Vertex));
        if (o.arcs_) std::memcpy(static_cast<void*>(arcsMade()), o.arcs_, size_t(o.size_) * sizeof(VertexArc));
        size_ = o.size_;
    }
    void release()
    {
        if (cap_ > kInline) ::operator delete(heap_.p);
        dropArcs();
        cap_ = kInline;
        size_ = 0;
    }
    void take(VertexList& o) noexcept
    {
        if (o.cap_ > kInline) {
            heap_.p = o.heap_.p;
        } else if (o.size_) {
            std::memcpy(inline_, o.inline_, o.size_ * sizeof(Vertex));
        }
        arcs_ = o.arcs_;
        cap_ = o.cap_;
        size_ = o.size_;
        o.arcs_ = nullptr;
        o.cap_ = kInline;
        o.size_ = 0;
    }

    union {
        alignas(Vertex) unsigned char inline_[kInline * sizeof(Vertex)];
        struct { Vertex* p; } heap_;
    };
    VertexArc* arcs_ = nullptr;   // cap_ of them, or none
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = kInline;
};

static_assert(sizeof(Vertex) == 24);
static_assert(offsetof(PolyVertex, x) == 0 && offsetof(PolyVertex, z) == 2 * sizeof(double));   // append copies a position as bytes
static_assert(sizeof(VertexList) == VertexList::kInline * sizeof(Vertex) + 16);

} // namespace platform::cad
