#pragma once
// The process's peak resident memory so far (VmHWM of /proc/self/status), in
// kilobytes; 0 where the kernel does not say.

#include <fstream>
#include <string>

namespace plane_engine::bench {

inline long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace plane_engine::bench
