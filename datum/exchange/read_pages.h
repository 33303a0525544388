#pragma once
// Memory read for the last time, given back to the system as reading goes
// on: a long line's text and points are dropped page by page behind where
// it is read, so what it is read into is never held beside the whole of it.
//
// Only whole pages strictly inside the range go, and the memory stays the
// owner's to free (read again, it holds zeros): give back only what nothing
// reads again. Where the system cannot drop pages of the heap, nothing goes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datum::exchange {

void giveBackPages(const void* from, const void* to);
// The bytes given back so far, every reader's together: counted, for the
// tests that check a read lets go of its text and points as it goes.
std::uint64_t bytesGivenBack();

// Behind a reader of one run of memory: every `step` bytes read, what lies
// before the reader goes back.
class PagesBehind {
public:
    PagesBehind() = default;
    PagesBehind(const char* start, size_t step = size_t(1) << 19) : start_(start), next_(start ? start + step : nullptr), step_(step) {}
    void passed(const char* at)
    {
        if (next_ && at >= next_) {
            giveBackPages(start_, at);
            start_ = at;
            next_ = at + step_;
        }
    }

private:
    const char* start_ = nullptr;
    const char* next_ = nullptr;
    size_t step_ = 0;
};

} // namespace datum::exchange
