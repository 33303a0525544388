/*
 * Drops whole pages of memory already read, using madvise on Linux, and adds the bytes dropped to
 * one process-wide counter; elsewhere nothing is dropped.
 */
#include "datum/exchange/read_pages.h"

#include <atomic>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace datum::exchange {

namespace {
std::atomic<std::uint64_t> givenBack{0};
} // namespace

std::uint64_t bytesGivenBack() { return givenBack.load(std::memory_order_relaxed); }

void giveBackPages(const void* from, const void* to)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0)
        return;
    // The start rounds up and the end rounds down, so pages shared with neighbouring data stay:
    // with 4096-byte pages, 5000 to 13000 drops 8192 to 12288.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
    if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0)
        givenBack.fetch_add(last - first, std::memory_order_relaxed);
#else
    (void)from;
    (void)to;
#endif
}

} // namespace datum::exchange
