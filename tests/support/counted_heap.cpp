// The counting C allocator of the test programs (counted_heap.h): the
// program's own malloc family, over the C library's, so every block of the
// process (its libraries' too) passes the counters. Built into each test
// program through its main; off under a sanitizer, whose heap comes first.

#include "support/counted_heap.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <malloc.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define BRELKO_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC tells of its sanitizers by these macros, where clang answers __has_feature.
#define BRELKO_SANITIZED_HEAP 1
#endif

namespace {

// Constant-initialised, so blocks made by static constructors before main are counted too.
std::atomic<std::int64_t> inUse{0}, peak{0}, allocations{0}, allocated{0};

void raisePeak(std::int64_t held)
{
    // A failed exchange loads the newer peak into p, so the loop ends once this thread's value is
    // stored or another thread has stored one at least as high.
    std::int64_t p = peak.load(std::memory_order_relaxed);
    while (held > p && !peak.compare_exchange_weak(p, held, std::memory_order_relaxed))
        ;
}

void made(void* p, std::size_t asked)
{
    if (!p)
        return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocated.fetch_add(std::int64_t(asked), std::memory_order_relaxed);
    // fetch_add gives the count before the addition, so the block's size is added again: 100 bytes
    // held and a block of 24 offer 124 as the peak.
    raisePeak(inUse.fetch_add(std::int64_t(malloc_usable_size(p)), std::memory_order_relaxed)
              + std::int64_t(malloc_usable_size(p)));
}

void gone(void* p)
{
    if (p)
        inUse.fetch_sub(std::int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

} // namespace

namespace test_support {

namespace counted_heap {

Counts now()
{
    // Four separate loads, not one snapshot: a thread allocating meanwhile may show in one count
    // and not in another.
    return {inUse.load(), peak.load(), allocations.load(), allocated.load()};
}

std::int64_t restartPeak() { return peak.exchange(inUse.load()); }

void keepPeak(std::int64_t p) { raisePeak(p); }

} // namespace counted_heap

bool countedHeapWorks()
{
#ifdef BRELKO_SANITIZED_HEAP
    return false;
#else
    // a block made here must be counted
    const std::int64_t before = allocations.load();
    // The volatile pointer keeps the compiler from dropping the unused malloc and free pair, which
    // would leave the count unchanged.
    void* volatile p = malloc(24);
    free(p);
    return allocations.load() > before;
#endif
}

} // namespace test_support

#ifndef BRELKO_SANITIZED_HEAP

extern "C" {
// The C library's own entry points; calling malloc from the functions below would recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n)
{
    void* p = __libc_malloc(n);
    made(p, n);
    return p;
}

void* calloc(std::size_t n, std::size_t size)
{
    void* p = __libc_calloc(n, size);
    made(p, n * size);
    return p;
}

void free(void* p)
{
    // The size must be read while the block still exists, so the count comes before the release.
    gone(p);
    __libc_free(p);
}

void* realloc(void* old, std::size_t n)
{
    if (!old)
        return malloc(n);
    // Read before the call, since the old block may be gone after it.
    const std::int64_t was = std::int64_t(malloc_usable_size(old));
    void* p = __libc_realloc(old, n);
    if (!p) {
        // realloc(p, 0) gives the block back; a failed one keeps it
        if (n == 0)
            inUse.fetch_sub(was, std::memory_order_relaxed);
        return p;
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocated.fetch_add(std::int64_t(n), std::memory_order_relaxed);
    const std::int64_t now = std::int64_t(malloc_usable_size(p));
    // Only the difference counts: a block growing from 24 to 40 usable bytes adds 16, and a
    // shrinking one lowers the count.
    raisePeak(inUse.fetch_add(now - was, std::memory_order_relaxed) + now - was);
    return p;
}

void* reallocarray(void* old, std::size_t n, std::size_t size)
{
    // Dividing tests the product without overflowing it; on refusal the old block stays as it was.
    if (size != 0 && n > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(old, n * size);
}

void* memalign(std::size_t alignment, std::size_t n)
{
    void* p = __libc_memalign(alignment, n);
    made(p, n);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, std::size_t alignment, std::size_t n)
{
    // A power of two shares no bit with the number below it: 32 & 31 is 0, while 24 & 23 is 16 and
    // is refused. The error is returned and *out stays untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t n) { return memalign(std::size_t(sysconf(_SC_PAGESIZE)), n); }

void* pvalloc(std::size_t n)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with pages of 4096, 5000 bytes become 8192.
    return memalign(page, (n + page - 1) / page * page);
}
}

#endif
