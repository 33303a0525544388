#pragma once
// The stages of a plane run: the wall time of each, the processor time of
// the thread that runs it and of the whole process (the workers and the
// report's writer included), and its own peak resident memory, printed as a
// table on the standard error. A stage whose wall time is well above its
// thread's time waited: for the disk, a worker, or a core the machine gave
// to another process.

#include "bench/network/plane_engine/peak_memory.h"
#include "network/plane_engine/plane_engine_host.h"

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace plane_engine::bench {

// The stages of one run, cut where the run calls the steps plugged into its
// host: the time of each and its own peak resident memory (the high-water
// mark is reset at the start of every stage; where the kernel refuses, the
// process's peak so far).
class StageClock {
public:
    StageClock() { start(); }
    // Ends the stage that ran up to now under `name`, and starts the next.
    void mark(std::string name)
    {
        stages_.push_back({std::move(name), clock_.nsecsElapsed() / 1e9, cpu(CLOCK_THREAD_CPUTIME_ID) - threadCpu_,
                           cpu(CLOCK_PROCESS_CPUTIME_ID) - processCpu_, peakRssKb() / 1024.0});
        start();
    }
    double peakMiB() const
    {
        double peak = 0;
        for (const Stage& s : stages_)
            peak = std::max(peak, s.peakMiB);
        return peak;
    }
    void print(const char* title) const
    {
        double total = 0, thread = 0, process = 0;
        for (const Stage& s : stages_) {
            total += s.seconds;
            thread += s.threadCpu;
            process += s.processCpu;
        }
        std::fprintf(stderr, "%s\n", title);
        std::fprintf(stderr, "  %-58s %10s %7s %10s %10s   %13s\n", "stage", "wall", "", "its thread", "process",
                     "peak");
        for (const Stage& s : stages_)
            std::fprintf(stderr, "  %-58s %8.3f s %5.1f %% %8.3f s %8.3f s   peak %8.1f MiB\n", s.name.c_str(),
                         s.seconds, total > 0 ? 100 * s.seconds / total : 0.0, s.threadCpu, s.processCpu, s.peakMiB);
        std::fprintf(stderr, "  %-58s %8.3f s         %8.3f s %8.3f s   peak %8.1f MiB\n", "whole run", total, thread,
                     process, peakMiB());
    }

private:
    struct Stage {
        std::string name;
        double seconds;
        double threadCpu, processCpu; // seconds
        double peakMiB;
    };
    void start()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        threadCpu_ = cpu(CLOCK_THREAD_CPUTIME_ID);
        processCpu_ = cpu(CLOCK_PROCESS_CPUTIME_ID);
        clock_.start();
    }
    static double cpu(clockid_t which)
    {
        timespec t{};
        clock_gettime(which, &t);
        return double(t.tv_sec) + t.tv_nsec / 1e9;
    }
    QElapsedTimer clock_;
    double threadCpu_ = 0, processCpu_ = 0;
    std::vector<Stage> stages_;
};

// Every plugged step of `host` ends the stage before it ("up to ...") and
// is a stage of its own. In a constrained run from tables: the data checks
// and closure angles, the approximate coordinates, the closure report, the
// adjustment (normal equations, factor, inverse, accuracy) with the .xy and
// .xyh files, then the reports and the figure file.
inline void TimePlaneRunStages(plane_engine::PlaneEngineHost& host, StageClock& clock)
{
    const auto wrap = [&clock](auto& step, const char* name) {
        step = [&clock, name, inner = step](auto&&... args) {
            clock.mark(std::string("up to the ") + name);
            inner(args...);
            clock.mark(name);
        };
    };
    wrap(host.computeApproximateCoordinates, "approximate coordinates");
    wrap(host.writeClosureReport, "closure report");
    wrap(host.writeAdjustedCoordinateReport, "adjusted-coordinate report");
    wrap(host.writeAdjustmentReport, "adjustment report");
    wrap(host.writeNetworkDrawingData, "network figure file");
}

} // namespace plane_engine::bench
