#pragma once
// How a reader's time and memory grow with its input: the reader run on
// generated inputs of n, 2n, 4n and 8n items, printed as a table of the
// input's size, the time, the peak memory above what the program held before
// the read (the input's text among it) and both per item, so a column that
// stays flat down the table is a reader linear in its input.

#include "tests/support/process_memory.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>

namespace bench_scaling {

using test_support::statusKb;

// Starts the peak memory afresh at what the process holds now (what the
// allocator kept of earlier tables given back first, so a read cannot hide
// in it).
inline void resetPeak() { test_support::startPeakAfresh(); }

// The tables a run prints: all, or those whose title holds the text of
// the environment's BENCH_ONLY (to profile one reader alone).
inline bool wanted(const char* title)
{
    const char* only = std::getenv("BENCH_ONLY");
    return !only || std::string(title).find(only) != std::string::npos;
}

// make(n) gives the input (with a size() in bytes), read(input) reads it.
template <typename Make, typename Read>
void table(const char* title, const char* unit, long long n, Make make, Read read)
{
    if (!wanted(title))
        return;
    std::printf("\n%s\n%12s %10s %10s %10s %12s %12s\n", title, unit, "input MB", "seconds", "peak MB", "us/item",
                "peak B/item");
    for (int k = 0; k < 4; ++k, n *= 2) {
        auto input = make(n);
        const double inputMb = double(input.size()) / 1e6;
        resetPeak();
        const long before = statusKb("VmRSS:");
        const auto t0 = std::chrono::steady_clock::now();
        read(input);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double peakKb = double(statusKb("VmHWM:") - before);
        std::printf("%12lld %10.2f %10.3f %10.1f %12.3f %12.1f\n", n, inputMb, seconds, peakKb / 1024,
                    seconds * 1e6 / double(n), peakKb * 1024 / double(n));
        std::fflush(stdout);
    }
}

} // namespace bench_scaling
