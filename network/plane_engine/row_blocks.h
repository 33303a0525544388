#pragma once
// The work of an adjusted network that is the same for every observation or
// direction and independent of the others (the accuracy tables, the residual
// test), spread over the cores in blocks. Each item writes its own slots, and
// what a block gathers (flagged observations, extremes) is kept by block, so
// the results are those of one pass in order.

#include "network/plane_engine/plane_engine_host.h"

#include <functional>

namespace plane_engine {

// From this many items on the work is shared by several threads.
inline constexpr int kThreadedRows = 20000;
// Items in one block of shared work.
inline constexpr int kRowBlock = 2048;

// The threads of the blocks: 0 (as it starts) as many as the cores the
// process may run on, at most four, from kThreadedRows items on; 1 one
// thread; 2 and more that many threads for any count (the tests compare).
void SetRowBlockThreads(int threads);

// The blocks ForEachRowBlock calls its body with for `count` items.
int RowBlockCount(int count);

// Calls body(local, block, first, last) for the items [first, last) of
// [0, count). Below kThreadedRows items, or where the process may run on one
// core only, every item is a call of its own on the calling thread, all of
// block 0, with `run` itself, and the stop is tested before each item when
// `stopWarning` is given, as a plain loop would. Otherwise blocks of
// kRowBlock items go to up to four threads, the calling thread among them,
// each with a run of its own (the run's data and host, an engine state of
// its own for the equation rows); the calling thread tests the stop before
// each block it takes. The body must leave the shared data alone but for the
// slots of its own items.
void ForEachRowBlock(PlaneRun& run, int count, const QString* stopWarning,
                     const std::function<void(PlaneRun& local, int block, int first, int last)>& body);

} // namespace plane_engine
