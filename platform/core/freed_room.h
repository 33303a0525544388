#pragma once
// After a list or a text of `size` bytes was let go: the room the allocator
// keeps of it goes back to the system. Blocks below the allocator's mapping
// threshold (which grows up to 32 MB) stay with it otherwise, and what is
// read or drawn next comes beside them. Nothing below a megabyte.

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

inline void giveBackFreedRoom(std::size_t size)
{
#if defined(__GLIBC__)
    if (size >= (std::size_t(1) << 20))
        malloc_trim(0);
#else
    (void)size;
#endif
}

} // namespace platform
