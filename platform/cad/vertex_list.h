#pragma once
// The vertices of an entity. Points, lines, arcs, texts and inserts have one
// or two: those stay in the entity itself, so the common entities of a big
// drawing make no allocation of their own; longer lists go to the heap. The
// interface is the part of std::vector the drawing code uses.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <vector>

namespace platform::cad {

struct Vertex {
    double x = 0, y = 0, z = 0;
    double bulge = 0;        // tan(sweep/4) of the arc to the next vertex
    double startWidth = 0;
    double endWidth = 0;
    bool operator==(const Vertex&) const = default;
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
    VertexList(std::initializer_list<Vertex> l) { assign(l.begin(), l.end()); }
    VertexList(const std::vector<Vertex>& v) { assign(v.data(), v.data() + v.size()); }
    template <typename It>
    VertexList(It first, It last) { assign(first, last); }
    VertexList(const VertexList& o) { assign(o.begin(), o.end()); }
    VertexList(VertexList&& o) noexcept { take(o); }
    ~VertexList() { release(); }

    VertexList& operator=(const VertexList& o)
    {
        if (this != &o) assign(o.begin(), o.end());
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
    VertexList& operator=(const std::vector<Vertex>& v)
    {
        assign(v.data(), v.data() + v.size());
        return *this;
    }
    VertexList& operator=(std::initializer_list<Vertex> l)
    {
        assign(l.begin(), l.end());
        return *this;
    }
    operator std::vector<Vertex>() const { return std::vector<Vertex>(begin(), end()); }

    template <typename It>
    void assign(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        if (n > capacity()) {
            // `first` may point into this list: copy before the old room goes
            VertexList fresh;
            fresh.reserve(n);
            for (; first != last; ++first) fresh.data()[fresh.size_++] = *first;
            *this = std::move(fresh);
            return;
        }
        Vertex* d = data();
        size_t i = 0;
        for (; first != last; ++first, ++i) d[i] = *first;
        size_ = std::uint32_t(n);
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

    // The arc to the next vertex and the widths of vertex i.
    double bulge(size_t i) const { return data()[i].bulge; }
    double startWidth(size_t i) const { return data()[i].startWidth; }
    double endWidth(size_t i) const { return data()[i].endWidth; }

    void reserve(size_t n)
    {
        if (n <= cap_) return;
        if (n > 0xFFFFFFFFu) throw std::length_error("VertexList::reserve");
        Vertex* p = static_cast<Vertex*>(::operator new(n * sizeof(Vertex)));
        const std::uint32_t count = size_;
        if (count) std::memcpy(static_cast<void*>(p), data(), count * sizeof(Vertex));
        release();
        heap_.p = p;
        cap_ = std::uint32_t(n);
        size_ = count;
    }
    void clear() { size_ = 0; }
    void resize(size_t n) { resize(n, Vertex{}); }
    void resize(size_t n, const Vertex& value)
    {
        if (n > cap_) {
            const Vertex copy = value;
            grow(n);
            std::fill(data() + size_, data() + n, copy);
        } else if (n > size_) {
            std::fill(data() + size_, data() + n, value);
        }
        size_ = std::uint32_t(n);
    }
    void push_back(const Vertex& value)
    {
        if (size_ == cap_) {
            const Vertex copy = value;   // `value` may stand in this list
            grow(size_t(size_) + 1);
            data()[size_++] = copy;
            return;
        }
        data()[size_++] = value;
    }
    template <typename... Args>
    Vertex& emplace_back(Args&&... args)
    {
        push_back(Vertex{std::forward<Args>(args)...});
        return back();
    }
    void pop_back() { --size_; }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        Vertex* d = data();
        const size_t from = size_t(first - d), to = size_t(last - d);
        std::copy(d + to, d + size_, d + from);
        size_ -= std::uint32_t(to - from);
        return d + from;
    }
    iterator insert(const_iterator pos, const Vertex& value)
    {
        const size_t at = size_t(pos - data());
        const Vertex copy = value;
        if (size_ == cap_) grow(size_t(size_) + 1);
        Vertex* d = data();
        std::copy_backward(d + at, d + size_, d + size_ + 1);
        d[at] = copy;
        ++size_;
        return d + at;
    }
    template <typename It>
    iterator insert(const_iterator pos, It first, It last)
    {
        const size_t at = size_t(pos - data());
        const std::vector<Vertex> items(first, last);   // the items may stand in this list
        const size_t n = items.size();
        if (size_ + n > cap_) grow(size_ + n);
        Vertex* d = data();
        std::copy_backward(d + at, d + size_, d + size_ + n);
        std::copy(items.begin(), items.end(), d + at);
        size_ += std::uint32_t(n);
        return d + at;
    }
    void swap(VertexList& o) noexcept
    {
        VertexList t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }

    bool operator==(const VertexList& o) const { return size_ == o.size_ && std::equal(begin(), end(), o.begin()); }
    bool operator==(const std::vector<Vertex>& o) const
    {
        return size_ == o.size() && std::equal(begin(), end(), o.begin());
    }

private:
    Vertex* inlineData() { return std::launder(reinterpret_cast<Vertex*>(inline_)); }
    const Vertex* inlineData() const { return std::launder(reinterpret_cast<const Vertex*>(inline_)); }
    void grow(size_t n) { reserve(std::max(n, size_t(cap_) * 2)); }
    void release()
    {
        if (cap_ > kInline) ::operator delete(heap_.p);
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
        cap_ = o.cap_;
        size_ = o.size_;
        o.cap_ = kInline;
        o.size_ = 0;
    }

    union {
        alignas(Vertex) unsigned char inline_[kInline * sizeof(Vertex)];
        struct { Vertex* p; } heap_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = kInline;
};

static_assert(sizeof(VertexList) == VertexList::kInline * sizeof(Vertex) + 8);

} // namespace platform::cad
