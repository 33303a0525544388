/*
 * Keeps, for each pair of points, the number of hits and the hit with the largest excess, then
 * turns these slots into report records. hit() may be called in any order, since the first
 * baseline and the winner of a tie are settled by comparison, and ordered() reads the slots
 * without changing them. Danhgiacanh takes the tally out of the results, so a later call has to
 * rebuild one from the failing records.
 */
#include "gnss/report/doubtful_baselines.h"

#include "gnss/report/loops.h"

#include <algorithm>
#include <utility>

namespace gnss_report {

void TSuspectTally::hit(size_t pair, uint32_t baseline, const HitOrder& order, double excess, const std::array<uint32_t, 4>& variant,
                        int sides, const QString& loopName)
{
    Pair& p = slots_[pair];
    if (p.frequency == 0 || baseline < p.first)
        p.first = baseline;
    // The earliest hit keeps a tie.
    if (p.better(excess, order)) {
        p.max = excess;
        p.maxOrder = order;
        p.maxVariant = variant;
        p.maxSides = sides;
        p.maxLoop = loopName;
        p.maxSymbols.clear();
    }
    // Counted last, because the tests above read a frequency of 0 as a slot without a hit.
    ++p.frequency;
}

void TSuspectTally::hit(size_t pair, uint32_t baseline, const HitOrder& order, double excess, const QString& symbols,
                        const QString& loopName)
{
    Pair& p = slots_[pair];
    // Asked before the call below stores this hit: afterwards the same excess and order no longer
    // compare as better, and the symbols would be lost.
    const bool better = p.better(excess, order);
    hit(pair, baseline, order, excess, {}, 0, loopName);
    if (better)
        p.maxSymbols = symbols;
}

std::vector<Canhdanhgia> TSuspectTally::ordered(const LoopBaselines& b) const
{
    std::vector<const Pair*> hit;
    for (const Pair& p : slots_)
        if (p.frequency > 0 && p.first < b.list.size())
            hit.push_back(&p);
    std::sort(hit.begin(), hit.end(), [](const Pair* a, const Pair* c) { return a->first < c->first; });
    const auto symbol = [&](uint32_t i) { return b.symbol && i < b.list.size() ? b.symbol(i) : QString(); };
    std::vector<Canhdanhgia> out;
    out.reserve(hit.size());
    for (const Pair* p : hit) {
        Canhdanhgia& c = out.emplace_back();
        c.T1 = b.names[b.list[p->first].T1];
        c.T2 = b.names[b.list[p->first].T2];
        c.Kyhieu = symbol(p->first);
        c.SSMax = p->max;
        QStringList k;
        for (int n = 0; n < p->maxSides; ++n)
            k << symbol(p->maxVariant[size_t(n)]);
        c.KyKHMax = p->maxSides > 0 ? k.join(QLatin1Char('_')) : p->maxSymbols;
        c.TKHMax = p->maxLoop;
        c.Frequency = p->frequency;
    }
    // Exchange passes until one changes nothing: records of equal excess end
    // in the order this gives (not a stable sort), as the report always had it.
    bool exchanged = true;
    // Excesses A 5, B 5, C 9 become C, B, A, where a stable sort would give C, A, B.
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                if (out[j].SSMax > out[i].SSMax) {
                    std::swap(out[i], out[j]);
                    exchanged = true;
                }
    }
    return out;
}

void Danhgiacanh(TGnssResults& r, const LoopBaselines& baselines)
{
    // Moved out ahead of the early return, so the results hold no tally afterwards on either path.
    std::shared_ptr<TSuspectTally> tally = std::move(r.Suspects);
    if (baselines.list.empty() || (!hasItems(r.ListTamgiac2) && !hasItems(r.ListTugiac3)))
        return;
    // Without the check's tally (or one over other baselines): the failing
    // variants the records hold.
    if (!tally || tally->pairs() == 0)
        tally = TallyFailingRecords(r, baselines);
    r.ListCanhdanhgia = tally->ordered(baselines);
}

void Danhgiacanh(TGnssResults& r)
{
    if (!hasItems(r.ListB1)) {
        r.Suspects.reset();
        return;
    }
    // The symbols are read from ListB1 in place, so that list must stay as it is during the call.
    Danhgiacanh(r, LoopBaselines::of(*r.ListB1));
}

} // namespace gnss_report
