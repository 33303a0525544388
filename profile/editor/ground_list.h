#pragma once
// A stake's list of ground values (distances or heights of one side). Most
// stakes hold only the placeholder element 0, so such a list points to one
// placeholder shared by all and costs no block of its own; any other list
// holds its count and elements in one block, as a std::vector does. The
// part of the std::vector interface the stake's users need, with the same
// meaning; iterators are pointers, so a list is a contiguous range
// (std::span<const double> views it).

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace profile {

class GroundList {
public:
    using value_type = double;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = double&;
    using const_reference = const double&;
    using pointer = double*;
    using const_pointer = const double*;
    using iterator = double*;
    using const_iterator = const double*;

    GroundList() noexcept = default;
    GroundList(std::initializer_list<double> values) { assign(values.begin(), values.end()); }
    GroundList(size_type count, double value) { assign(count, value); }
    GroundList(const GroundList& o) { assign(o.begin(), o.end()); }
    GroundList(GroundList&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    ~GroundList() { release(); }
    GroundList& operator=(const GroundList& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }
    GroundList& operator=(GroundList&& o) noexcept
    {
        if (this != &o) {
            release();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    GroundList& operator=(std::initializer_list<double> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    size_type size() const noexcept { return h_ ? h_->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    size_type capacity() const noexcept { return !h_ ? 0 : onHeap() ? h_->capacity : 1; }
    // Writable access first gives a placeholder list a block of its own.
    double* data() { return h_ ? (own(), values(h_)) : nullptr; }
    const double* data() const noexcept { return h_ ? values(h_) : nullptr; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    double& operator[](size_type i) { return data()[i]; }
    const double& operator[](size_type i) const noexcept { return data()[i]; }
    double& at(size_type i)
    {
        if (i >= size())
            throw std::out_of_range("GroundList::at");
        return data()[i];
    }
    const double& at(size_type i) const
    {
        if (i >= size())
            throw std::out_of_range("GroundList::at");
        return data()[i];
    }
    double& front() { return data()[0]; }
    const double& front() const noexcept { return data()[0]; }
    double& back() { return data()[size() - 1]; }
    const double& back() const noexcept { return data()[size() - 1]; }

    void reserve(size_type n)
    {
        if (n > capacity() || (n > 0 && !onHeap()))
            regrow(std::max(n, size_type(size())));
    }
    void clear() noexcept
    {
        if (onHeap())
            h_->size = 0;
        else
            h_ = nullptr;
    }
    void push_back(double v)
    {
        const size_type n = size();
        if (!onHeap() || n == h_->capacity)
            regrow(grown(n + 1));
        values(h_)[h_->size++] = v;
    }
    void pop_back() noexcept
    {
        if (onHeap())
            --h_->size;
        else
            h_ = nullptr;
    }
    void resize(size_type n, double v = 0.0)
    {
        const size_type had = size();
        if (n == had)
            return;
        if (n == 0) {
            clear();
            return;
        }
        reserve(n);
        if (n > had)
            std::fill(values(h_) + had, values(h_) + n, v);
        h_->size = checked(n);
    }
    void assign(size_type count, double v)
    {
        if (count == 1 && isPlaceholder(v)) {
            release();
            h_ = placeholder();
            return;
        }
        clear();
        resize(count, v);
    }
    template <typename It>
    void assign(It first, It last)
    {
        const size_type n = size_type(std::distance(first, last));
        if (n == 1 && isPlaceholder(double(*first))) {
            release();
            h_ = placeholder();
            return;
        }
        if (n == 0) {
            clear();
            return;
        }
        if (onHeap() && n <= h_->capacity) {
            // in place; a range of the list's own elements moves down or stays
            double* out = values(h_);
            for (; first != last; ++first)
                *out++ = *first;
            h_->size = checked(n);
            return;
        }
        // a new block, filled before the old one (the range may be in it) goes
        Head* block = make(n);
        std::copy(first, last, values(block));
        block->size = uint32_t(n);
        release();
        h_ = block;
    }
    void assign(std::initializer_list<double> values) { assign(values.begin(), values.end()); }
    iterator insert(const_iterator pos, double v)
    {
        const difference_type k = pos - static_cast<const GroundList*>(this)->begin();
        const size_type n = size();
        if (!onHeap() || n == h_->capacity)
            regrow(grown(n + 1));
        double* p = values(h_) + k;
        std::memmove(p + 1, p, (n - size_type(k)) * sizeof(double));
        *p = v;
        ++h_->size;
        return p;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const difference_type at = first - static_cast<const GroundList*>(this)->begin();
        const difference_type n = last - first;
        if (n == 0)
            return data() + at;
        own();
        double* b = values(h_) + at;
        std::memmove(b, b + n, size_type(values(h_) + h_->size - (b + n)) * sizeof(double));
        h_->size -= uint32_t(n);
        return b;
    }

    friend bool operator==(const GroundList& a, const GroundList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const GroundList& a, const std::vector<double>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // A block: its count and room, then the elements. The placeholder list
    // {0.0} (the bits of +0.0) points to one block shared by every such
    // list, of room 0, which no list writes.
    struct Head {
        uint32_t size;
        uint32_t capacity;
    };
    struct Placeholder {
        Head head;
        double value;
    };
    static_assert(sizeof(Head) == sizeof(double) && offsetof(Placeholder, value) == sizeof(Head));
    static Head* placeholder() noexcept
    {
        alignas(double) static Placeholder one{{1, 0}, 0.0};
        return &one.head;
    }
    static bool isPlaceholder(double v) noexcept
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits == 0;
    }
    static double* values(Head* h) noexcept { return reinterpret_cast<double*>(h + 1); }
    bool onHeap() const noexcept { return h_ && h_->capacity > 0; }
    static uint32_t checked(size_type n)
    {
        if (n > std::numeric_limits<uint32_t>::max())
            throw std::length_error("GroundList");
        return uint32_t(n);
    }
    size_type grown(size_type n) const { return std::max(n, 2 * size()); }
    // A placeholder list takes a block of its own before it is written.
    void own()
    {
        if (h_ && !onHeap())
            regrow(2);
    }
    // A block of room for `n` (n > 0) and no elements.
    static Head* make(size_type n)
    {
        const uint32_t room = checked(std::max<size_type>(n, 1));
        Head* block = static_cast<Head*>(::operator new(sizeof(Head) + size_type(room) * sizeof(double)));
        block->size = 0;
        block->capacity = room;
        return block;
    }
    // Moves the elements into a block of room for `n` (n > 0).
    void regrow(size_type n)
    {
        Head* block = make(n);
        const uint32_t had = h_ ? h_->size : 0;
        block->size = had;
        if (had)
            std::memcpy(values(block), values(h_), size_type(had) * sizeof(double));
        release();
        h_ = block;
    }
    void release() noexcept
    {
        // (the placeholder has no room, so it is never on the heap; said
        // outright for the compiler, which cannot see it through the inlining)
        if (onHeap() && h_ != placeholder())
            ::operator delete(h_);
        h_ = nullptr;
    }

    Head* h_ = nullptr; // null: no elements
};

static_assert(sizeof(GroundList) == sizeof(void*));

} // namespace profile
