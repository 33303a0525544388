/*
 * Runs a body over independent items, either one by one on the calling thread or in blocks that
 * several threads take from a shared counter. RowBlockCount and ForEachRowBlock both decide
 * through threadsFor, so a caller can size its per-block storage beforehand, provided
 * SetRowBlockThreads is not called in between.
 */
#include "network/plane_engine/row_blocks.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plane_engine {

namespace {

constexpr int kMostThreads = 4;

std::atomic<int> chosenThreads{0};

int threadsFor(int count)
{
    // A chosen number comes before the size test, so even a short list can be threaded.
    if (const int chosen = chosenThreads.load(); chosen > 0)
        return chosen;
    if (count < kThreadedRows)
        return 1;
    return std::clamp(QThread::idealThreadCount(), 1, kMostThreads);
}

} // namespace

void SetRowBlockThreads(int threads) { chosenThreads = std::max(0, threads); }

int RowBlockCount(int count)
{
    if (threadsFor(count) < 2)
        return 1;
    // Rounded up so a part block counts: 20000 items give 22047 / 2048 = 10 blocks, the last
    // holding items 18432 to 19999.
    return (count + kRowBlock - 1) / kRowBlock;
}

void ForEachRowBlock(PlaneRun& run, int count, const QString* stopWarning,
                     const std::function<void(PlaneRun& local, int block, int first, int last)>& body)
{
    if (count <= 0)
        return;
    const int threads = threadsFor(count);
    if (threads < 2) {
        for (int k = 0; k < count; ++k) {
            if (stopWarning)
                run.StopTest(*stopWarning);
            body(run, 0, k, k + 1);
        }
        return;
    }
    const int blocks = RowBlockCount(count);
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex failedMutex;
    std::exception_ptr failed;
    const auto take = [&](PlaneRun& local) {
        for (;;) {
            const int b = next.fetch_add(1);
            if (b >= blocks || stop.load(std::memory_order_relaxed))
                return;
            body(local, b, b * kRowBlock, std::min(count, (b + 1) * kRowBlock));
        }
    };
    std::vector<std::thread> workers;
    // Covers an exception from StopTest or the body on the calling thread: the workers use this
    // function's locals, and destroying a joinable std::thread ends the program.
    struct Join {
        std::vector<std::thread>& workers;
        std::atomic<bool>& stop;
        ~Join()
        {
            stop = true;
            for (std::thread& t : workers)
                t.join();
        }
    } join{workers, stop};
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&] {
            PlaneAdjustmentState state;
            PlaneRun local(run.data, state, run.host);
            try {
                take(local);
            } catch (...) {
                // Several workers may fail together; the lock lets only the first exception be
                // kept.
                std::lock_guard lock(failedMutex);
                if (!failed)
                    failed = std::current_exception();
                stop = true;
            }
        });
    PlaneAdjustmentState state;
    PlaneRun local(run.data, state, run.host);
    for (;;) {
        if (stopWarning)
            run.StopTest(*stopWarning);
        const int b = next.fetch_add(1);
        if (b >= blocks || stop.load(std::memory_order_relaxed))
            break;
        body(local, b, b * kRowBlock, std::min(count, (b + 1) * kRowBlock));
    }
    stop = true;
    for (std::thread& t : workers)
        t.join();
    // Join's destructor still runs after this, and a thread cannot be joined twice.
    workers.clear();
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace plane_engine
