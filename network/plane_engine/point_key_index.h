#pragma once
// Keys of ordered triples and unordered pairs of point numbers, and a flat
// map of such keys to an int, for the look-ups of the closure check and of
// the approximate coordinates over the observation lists of large networks.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plane_engine {

// Key of an ordered triple or an unordered pair of point numbers.
inline std::uint64_t tripleKey(int a, int b, int c)
{
    return (std::uint64_t(std::uint32_t(a) & 0x1FFFFF) << 42) | (std::uint64_t(std::uint32_t(b) & 0x1FFFFF) << 21)
           | std::uint64_t(std::uint32_t(c) & 0x1FFFFF);
}
inline std::uint64_t pairKey(int a, int b) { return a < b ? tripleKey(0, a, b) : tripleKey(0, b, a); }

// A map of such keys to an int, with open addressing: the closure passes
// look keys up millions of times in large networks, where a node per entry
// costs more than the work itself.
class KeyIndex {
public:
    // The value of `key`, or `missing`.
    int find(std::uint64_t key, int missing = 0) const
    {
        if (keys_.empty())
            return missing;
        const std::uint64_t stored = key | kUsed;
        for (size_t i = slot(key);; i = (i + 1) & mask_) {
            if (keys_[i] == stored)
                return values_[i];
            if (keys_[i] == 0)
                return missing;
        }
    }
    bool contains(std::uint64_t key) const { return findSlot(key) != npos; }
    // Inserts key -> value unless the key is there; true when inserted.
    bool insert(std::uint64_t key, int value)
    {
        if ((size_ + 1) * 2 > keys_.size())
            grow();
        const std::uint64_t stored = key | kUsed;
        size_t i = slot(key);
        for (; keys_[i] != 0; i = (i + 1) & mask_)
            if (keys_[i] == stored)
                return false;
        keys_[i] = stored;
        values_[i] = value;
        ++size_;
        return true;
    }
    // Sets key -> value, inserting or replacing.
    void set(std::uint64_t key, int value)
    {
        if (!insert(key, value))
            values_[findSlot(key)] = value;
    }
    void clear()
    {
        keys_.clear();
        values_.clear();
        size_ = 0;
        mask_ = 0;
        shift_ = 64;
    }
    size_t size() const { return size_; }
    // Room for `count` keys without growing.
    void reserve(size_t count)
    {
        size_t n = keys_.empty() ? 64 : keys_.size();
        while ((count + 1) * 2 > n)
            n *= 2;
        if (n > keys_.size())
            rehash(n);
    }

private:
    static constexpr std::uint64_t kUsed = std::uint64_t(1) << 63;
    static constexpr size_t npos = size_t(-1);
    size_t slot(std::uint64_t key) const
    {
        // The keys of one middle point (the angles of one station, the
        // pairs of one smaller point) land in one window of 64 slots: the
        // passes over a station's angles then look up memory they have just
        // touched instead of a slot anywhere in a table far larger than the
        // caches. The window by the middle point, the slot in it by the whole
        // key, both mixed (the 64-bit finalizer of MurmurHash3).
        const auto mix = [](std::uint64_t x) {
            x ^= x >> 33;
            x *= 0xFF51AFD7ED558CCDULL;
            x ^= x >> 33;
            x *= 0xC4CEB9FE1A85EC53ULL;
            return x ^ (x >> 33);
        };
        const size_t window = size_t(mix((key >> 21) & 0x1FFFFF) >> shift_);
        return (window + size_t(mix(key) & 63)) & mask_;
    }
    size_t findSlot(std::uint64_t key) const
    {
        if (keys_.empty())
            return npos;
        const std::uint64_t stored = key | kUsed;
        for (size_t i = slot(key);; i = (i + 1) & mask_) {
            if (keys_[i] == stored)
                return i;
            if (keys_[i] == 0)
                return npos;
        }
    }
    void grow() { rehash(keys_.empty() ? 64 : keys_.size() * 2); }
    void rehash(size_t n)
    {
        std::vector<std::uint64_t> keys = std::move(keys_);
        std::vector<int> values = std::move(values_);
        keys_.assign(n, 0);
        values_.assign(n, 0);
        mask_ = n - 1;
        shift_ = 64;
        for (size_t m = n; m > 1; m >>= 1)
            --shift_;
        size_ = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != 0)
                insert(keys[i] & ~kUsed, values[i]);
    }
    std::vector<std::uint64_t> keys_;
    std::vector<int> values_;
    size_t size_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
};

} // namespace plane_engine
