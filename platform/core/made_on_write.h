#pragma once
// A record made when it is first written and held by one pointer, so that
// the many holders that never need it (a route element's straight, arc or
// transition values beside the one of its kind, a stake the profile drawing
// never touched) keep no more than the pointer. Copies copy it; read while
// not made, it is the record as constructed (one shared for all).

#include <memory>
#include <utility>

namespace platform {

template <typename T>
class MadeOnWrite {
public:
    MadeOnWrite() = default;
    MadeOnWrite(const MadeOnWrite& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    MadeOnWrite(MadeOnWrite&&) noexcept = default;
    MadeOnWrite& operator=(const MadeOnWrite& o)
    {
        if (this != &o)
            p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    MadeOnWrite& operator=(MadeOnWrite&&) noexcept = default;
    MadeOnWrite& operator=(T v)
    {
        get() = std::move(v);
        return *this;
    }
    T& get()
    {
        if (!p_)
            p_ = std::make_unique<T>();
        return *p_;
    }
    const T& get() const { return p_ ? *p_ : none(); }
    T& operator()() { return get(); }
    const T& operator()() const { return get(); }
    bool made() const { return p_ != nullptr; }
    void reset() { p_.reset(); }
    // equal when their records are (a record not made is the record as constructed)
    bool operator==(const MadeOnWrite& o) const { return get() == o.get(); }

private:
    static const T& none()
    {
        static const T z{};
        return z;
    }
    std::unique_ptr<T> p_;
};

} // namespace platform
