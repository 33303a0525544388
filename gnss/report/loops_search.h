#pragma once
// The closest and the farthest closing variant of a loop with more variants
// than it keeps. A variant takes one measurement of every side; variants are
// numbered with the last side's measurement changing fastest, and the
// closure of a variant is its sides' components summed side after side from
// the first, and the root of the sum of their squares, exactly as the loop's
// record computes it. Of equal closures the variant numbered first counts.

#include <array>
#include <cstddef>
#include <memory>

namespace gnss_report {

// The measurements of each side, signed in the loop's direction.
struct LoopSides {
    int count = 0; // 3 or 4
    std::array<const double*, 4> x{}, y{}, z{};
    std::array<size_t, 4> size{};
};

struct ClosureExtremes {
    size_t best = 0, worst = 0;
};

enum class LoopSearch {
    Chosen, // the cheaper of the two for the loop at hand
    Walk,   // every variant in turn
    Split,  // the sides split in two: every first part against a tree of the rest
};

// Among variants 0 .. looked - 1 (looked >= 1, every side measured), the
// first of least and the first of greatest closure. A closure that is no
// number is neither, unless variant 0's is (then both are variant 0). The
// split search takes only finite values of a bounded size: the variants
// taking another are walked whatever is asked, the others split (or all
// walked where they are few). The chosen search also walks a loop whose
// closures lie so close together that splitting would not pay.
ClosureExtremes loopExtremes(const LoopSides& sides, size_t looked, LoopSearch how = LoopSearch::Chosen);

// The working room of the searches (the split search's tree and sets): a
// run over many loops passes one to every search, which reuses what the
// loops before it allocated.
class LoopSearchRoom {
public:
    LoopSearchRoom();
    ~LoopSearchRoom();
    LoopSearchRoom(const LoopSearchRoom&) = delete;
    LoopSearchRoom& operator=(const LoopSearchRoom&) = delete;
    struct Buffers;
    Buffers& buffers() { return *buffers_; }

private:
    std::unique_ptr<Buffers> buffers_;
};
ClosureExtremes loopExtremes(const LoopSides& sides, size_t looked, LoopSearchRoom& room, LoopSearch how = LoopSearch::Chosen);

// The closure of the variant taking measurement at[n] on side n.
double variantClosure(const LoopSides& sides, const std::array<size_t, 4>& at);

} // namespace gnss_report
