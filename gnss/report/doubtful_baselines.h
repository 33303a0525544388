#pragma once
// Suspect baselines of the check run: every pair of end points whose
// measured baselines take part in loop variants over the linear-closure
// limit, with the number of such hits and the largest excess (percent).
//
// The check goes through every variant of every loop (loops.h) and hands
// each failing one to a tally as it comes, so a ring of repeated sides
// counts all of its variants without holding them. A hit carries its place
// in the order the evaluation takes them (baseline by baseline in list
// order; triangles, then quadrilaterals, loops in list order; sides in
// order; variants by rising number), so that whatever the order they come
// in, a tie in the largest excess goes to the earliest.

#include "gnss/report/records.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace gnss_report {

struct LoopBaselines;

struct TSuspectTally {
    // Over `pairs` pairs of points: the pairs of the loop search's index of
    // the baselines (0 .. pairs - 1).
    explicit TSuspectTally(size_t pairs) : slots_(pairs) {}

    // Baseline, kind (0 triangle, 1 quadrilateral), loop, side, variant.
    using HitOrder = std::array<uint32_t, 5>;
    // A failing variant, excess `excess` (percent), takes `baseline` of pair
    // `pair`; `variant` holds the baselines it takes on its sides, in side
    // order (a triangle's fourth unused), `loopName` the loop's name.
    void hit(size_t pair, uint32_t baseline, const HitOrder& order, double excess, const std::array<uint32_t, 4>& variant,
             int sides, const QString& loopName);
    // The same for a variant a loop holds as a record, named by its symbols.
    void hit(size_t pair, uint32_t baseline, const HitOrder& order, double excess, const QString& symbols, const QString& loopName);

    // The records over the baselines the hits name, in the order of their
    // first baseline, then ordered by the largest excess, largest first, by
    // the evaluation's exchange passes.
    std::vector<Canhdanhgia> ordered(const LoopBaselines& baselines) const;

    size_t pairs() const { return slots_.size(); }
    // The kinds of loop (0 triangles, 1 quadrilaterals) tallied so far.
    std::array<bool, 2> tallied{false, false};

private:
    struct Pair {
        uint64_t frequency = 0;
        double max = 0;
        uint32_t first = 0;                // the first baseline (list order) with a hit
        HitOrder maxOrder{};
        std::array<uint32_t, 4> maxVariant{};
        int maxSides = 0;
        QString maxLoop, maxSymbols; // the symbols, for a variant held as a record
        bool better(double excess, const HitOrder& order) const
        {
            return frequency == 0 || excess > max || (excess == max && order < maxOrder);
        }
    };
    std::vector<Pair> slots_;
};

// Danhgiacanh: ListCanhdanhgia from the tally of the check run (or, without
// one, from the variants of ListTamgiac2 and ListTugiac3), ordered by the
// largest excess, largest first. Nothing happens when there is no baseline
// or no loop over the limit. The baselines are ListB1, or `baselines` given
// apart from it (those the check went over).
void Danhgiacanh(TGnssResults& results);
void Danhgiacanh(TGnssResults& results, const LoopBaselines& baselines);

} // namespace gnss_report
