#pragma once
// The heap as the tests count it. Every block the process asks of the C
// allocator (malloc, calloc, realloc, the aligned ones, and so C++'s new and
// Qt's strings and lists, which take theirs there) is counted as it is made
// and given back, by the block's usable size. A test that guards growth
// counts with it: the most bytes held at once while a step ran, the bytes
// still held after it, how many blocks it asked for and how many bytes
// together. The counts are the program's own work, the same on a loaded
// machine and after any test before: no clock, no resident peak.
//
// Under a sanitizer, which keeps its own heap, nothing is counted
// (countedHeapWorks() is false) and the tests that need it skip.

#include <malloc.h>

#include <cstdint>
#include <utility>

namespace test_support {

struct HeapUse {
    double peak = 0;              // most bytes held at once above those held at the start
    double held = 0;              // bytes held at the end above those at the start
    long long allocations = 0;    // blocks asked for (a realloc counts as one)
    double allocated = 0;         // bytes asked for, every block together
};

namespace counted_heap {
struct Counts {
    std::int64_t inUse, peak, allocations, allocated;
};
Counts now();
// Starts the peak afresh at what is held now; gives the peak it had.
std::int64_t restartPeak();
// Puts back a peak at least `peak` (a count inside another).
void keepPeak(std::int64_t peak);
} // namespace counted_heap

bool countedHeapWorks();

// What `run` did to the heap.
template <typename Run>
HeapUse heapUseOf(Run&& run)
{
    const std::int64_t outer = counted_heap::restartPeak();
    const counted_heap::Counts before = counted_heap::now();
    std::forward<Run>(run)();
    const counted_heap::Counts after = counted_heap::now();
    counted_heap::keepPeak(outer);
    HeapUse u;
    u.peak = double(after.peak - before.inUse);
    u.held = double(after.inUse - before.inUse);
    u.allocations = after.allocations - before.allocations;
    u.allocated = double(after.allocated - before.allocated);
    return u;
}

// The bytes held now.
inline double heapHeld() { return double(counted_heap::now().inUse); }

// The same for tests that read the heap as they once read the kernel's
// fields: the bytes held now and the most held since the peak was last
// restarted, in kB (a peak above the start is the second less the first
// taken at the start).
enum class Heap { Held, Peak };
inline long heapKb(Heap what)
{
    const counted_heap::Counts c = counted_heap::now();
    return long((what == Heap::Held ? c.inUse : c.peak) / 1024);
}
// Restarts the peak at what is held now; false when the heap is not counted.
inline bool restartHeapPeak()
{
    if (!countedHeapWorks())
        return false;
    counted_heap::restartPeak();
    return true;
}

// The most bytes held at once above the start while run() ran; -1 when the
// heap is not counted.
template <typename Run>
double peakBytesOf(Run&& run)
{
    if (!countedHeapWorks())
        return -1;
    return heapUseOf(std::forward<Run>(run)).peak;
}

} // namespace test_support
