#pragma once
// Loop building: every triangle and quadrilateral the measured baselines
// close, with the closure of each variant (one measured baseline per side,
// side 1 changing slowest) in the three earth-centred components, the
// linear closure, the perimeter and the height closure (metres).
//
// Discovery order (the row order of the tables) is that of the nested
// search over ListB1: baselines i, then j sharing a point with i, then the
// closing baselines, all in ListB1 order. The search walks a point-to-
// baselines index kept in ListB1 order and tests duplicates by the set of
// corners, so it is linear in the baselines times the local degree.

#include "gnss/report/records.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gnss_report {

// What the loop search reads of a list of baselines: each baseline's end
// points as places in one table of names (each text once), its components
// and its height difference; its symbol is asked for only where a kept
// variant takes the baseline.
struct LoopBaselines {
    struct Baseline {
        uint32_t T1 = 0, T2 = 0;       // into names
        double DX = 0, DY = 0, DZ = 0; // m
        double DH = MissingValue;      // m, MissingValue when none
    };
    std::vector<QString> names;
    std::vector<Baseline> list;
    std::function<QString(size_t)> symbol; // of list[i]

    // The loop search's view of a baseline list (names spelt alike share
    // one place); the symbols are read from the list, which must outlive it.
    static LoopBaselines of(const std::vector<TTridocanhB1>& list);
};

// SSKhepT: ListTamgiac with its variants.
void SSKhepT(TGnssResults& results);
// SSKhepTG: ListTugiac with its variants.
void SSKhepTG(TGnssResults& results);
// SSKhepTGKT: the limits of every quadrilateral, and ListTugiac2 (those of
// which neither diagonal is a measured baseline).
void SSKhepTGKT(TGnssResults& results, int standard);
// SSKhep: the loop work of the full report.
void SSKhep(TGnssResults& results, int standard);
// SSKhepKBTG: the loop search of the check run.
void SSKhepKBTG(TGnssResults& results);
// The search and the quadrilaterals' check over baselines given apart from
// ListB1 (which they leave as it is).
void SSKhepKBTG(TGnssResults& results, const LoopBaselines& baselines);
void SSKhepTGKT(TGnssResults& results, int standard, const LoopBaselines& baselines);
// SSKhepTKDLon / SSKhepTGKDLon: the limits of every loop, and every variant
// of every loop judged against its limit, whatever the loop kept of them;
// each failing variant is counted (TLoop::variantsFailing), tallied for the
// suspect baselines (TGnssResults::Suspects) and, up to kMaxPrintedVariants
// a loop, made a record of its own (ListTamgiac2, ListTugiac3). A run judges
// kCheckVariantBudget variants at most, each loop's in their order.
// `baselines` are those the loop search went over (ListB1 when not given).
void SSKhepTKDLon(TGnssResults& results, int standard);
void SSKhepTGKDLon(TGnssResults& results, int standard);
void SSKhepTKDLon(TGnssResults& results, int standard, const LoopBaselines& baselines);
void SSKhepTGKDLon(TGnssResults& results, int standard, const LoopBaselines& baselines);

inline constexpr size_t kCheckVariantBudget = size_t(1) << 20;
inline constexpr size_t kMaxPrintedVariants = 64;

// The hits of the failing variants that ListTamgiac2 and ListTugiac3 hold as
// records (loops made without the check's tally), over `baselines`.
std::shared_ptr<struct TSuspectTally> TallyFailingRecords(const TGnssResults& results, const LoopBaselines& baselines);

} // namespace gnss_report
