#pragma once
// A stake's list of ground values (distances or heights of one side). Most
// stakes hold only the placeholder element 0, so a list of at most one
// element keeps it in the list itself and costs no block of its own; a
// longer list holds its elements in one block, as a std::vector does. The
// part of the std::vector interface the stake's users need, with the same
// meaning; iterators are pointers, so a list is a contiguous range
// (std::span<const double> views it).

#include <algorithm>
#include <cstddef>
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
    GroundList(GroundList&& o) noexcept { take(o); }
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
            take(o);
        }
        return *this;
    }
    GroundList& operator=(std::initializer_list<double> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return onHeap() ? capacity_ : 1; }
    double* data() noexcept { return onHeap() ? heap_ : &one_; }
    const double* data() const noexcept { return onHeap() ? heap_ : &one_; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    double& operator[](size_type i) noexcept { return data()[i]; }
    const double& operator[](size_type i) const noexcept { return data()[i]; }
    double& at(size_type i)
    {
        if (i >= size_)
            throw std::out_of_range("GroundList::at");
        return data()[i];
    }
    const double& at(size_type i) const { return const_cast<GroundList*>(this)->at(i); }
    double& front() noexcept { return data()[0]; }
    const double& front() const noexcept { return data()[0]; }
    double& back() noexcept { return data()[size_ - 1]; }
    const double& back() const noexcept { return data()[size_ - 1]; }

    void reserve(size_type n)
    {
        if (n > capacity())
            regrow(n);
    }
    void clear() noexcept { size_ = 0; }
    void push_back(double v)
    {
        if (size_ == capacity())
            regrow(grown(size_ + 1));
        data()[size_++] = v;
    }
    void pop_back() noexcept { --size_; }
    void resize(size_type n, double v = 0.0)
    {
        reserve(n);
        if (n > size_)
            std::fill(data() + size_, data() + n, v);
        size_ = checked(n);
    }
    void assign(size_type count, double v)
    {
        clear();
        resize(count, v);
    }
    template <typename It>
    void assign(It first, It last)
    {
        const size_type n = size_type(std::distance(first, last));
        if (n > capacity()) {
            // a range of the list's own elements is copied before they move
            const std::vector<double> copy(first, last);
            clear();
            regrow(n);
            std::copy(copy.begin(), copy.end(), data());
        } else {
            double* out = data();
            for (; first != last; ++first)
                *out++ = *first;
        }
        size_ = checked(n);
    }
    void assign(std::initializer_list<double> values) { assign(values.begin(), values.end()); }
    iterator insert(const_iterator pos, double v)
    {
        const difference_type k = pos - begin();
        if (size_ == capacity())
            regrow(grown(size_ + 1));
        double* p = data() + k;
        std::memmove(p + 1, p, (size_ - size_type(k)) * sizeof(double));
        *p = v;
        ++size_;
        return p;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        double* b = data() + (first - begin());
        const difference_type n = last - first;
        std::memmove(b, b + n, size_type(end() - (b + n)) * sizeof(double));
        size_ -= uint32_t(n);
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
    bool onHeap() const noexcept { return capacity_ > 1; }
    static uint32_t checked(size_type n)
    {
        if (n > std::numeric_limits<uint32_t>::max())
            throw std::length_error("GroundList");
        return uint32_t(n);
    }
    size_type grown(size_type n) const { return std::max(n, 2 * size_type(size_)); }
    // Moves the elements into a block of room for `n` (n > 1).
    void regrow(size_type n)
    {
        const uint32_t room = checked(std::max<size_type>(n, 2));
        double* block = static_cast<double*>(::operator new(size_type(room) * sizeof(double)));
        if (size_)
            std::memcpy(block, data(), size_ * sizeof(double));
        release();
        heap_ = block;
        capacity_ = room;
    }
    void release() noexcept
    {
        if (onHeap())
            ::operator delete(heap_);
        capacity_ = 1;
    }
    void take(GroundList& o) noexcept
    {
        if (o.onHeap())
            heap_ = o.heap_;
        else
            one_ = o.one_;
        size_ = o.size_;
        capacity_ = o.capacity_;
        o.capacity_ = 1;
        o.size_ = 0;
    }

    union {
        double one_ = 0.0;
        double* heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = 1; // above 1: the elements are in heap_
};

static_assert(sizeof(GroundList) == 16);

} // namespace profile
