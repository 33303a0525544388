#pragma once
// What the kernel says of this process's memory, for tests that bound a
// reader's peak: a field of /proc/self/status in kB ("VmHWM:", "VmRSS:"),
// -1 when the field is not there.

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

} // namespace test_support
