#pragma once
// What the kernel says of this process's memory, for the benches that
// measure a read's peak in a process of its own: a field of
// /proc/self/status in kB ("VmHWM:", "VmRSS:"), -1 when the field is not
// there; and the peak started afresh. (The tests count the heap instead:
// counted_heap.h.)

#include <malloc.h>

#include <fstream>
#include <string>

namespace test_support {

inline long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string k = key;
    while (std::getline(status, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}

// Starts the peak memory afresh at what the process holds now, what the
// allocator kept of earlier work given back first (so a read cannot hide in
// it); false when the kernel does not let it.
inline bool startPeakAfresh()
{
    malloc_trim(0);
    return bool(std::ofstream("/proc/self/clear_refs") << "5");
}

} // namespace test_support
