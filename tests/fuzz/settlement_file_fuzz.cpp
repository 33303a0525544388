// The settlement file reader (".lun", ".dca", ".sl") over any text: the grids
// it fills are then processed, drawn and made into a file's bytes again, as
// "Vẽ" and a save do.
#include "monitoring/settlement_charts.h"
#include "monitoring/settlement_files.h"
#include "platform/cad/document.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    monitoring::SettlementDocument doc;
    {
        // The text goes once it is read, as the window's reading lets it go.
        const QString text = platform::decodeText(fuzz_support::bytes(data, size)).text;
        monitoring::ReadSettlementText(doc, text);
    }
    for (const auto kind : {monitoring::ChartKind::Benchmark, monitoring::ChartKind::Cycle}) {
        if (doc.chart != monitoring::ChartKind::Axis)
            doc.chart = kind;
        try {
            const monitoring::SettlementRun run = monitoring::VeBieudoData(doc);
            platform::cad::CadDocument cad;
            monitoring::DrawSettlementCharts(cad, run);
        } catch (const std::exception&) {
            // A bad cell or date refuses the run: an answer, not a fault.
        }
    }
    try {
        monitoring::SettlementSaveBytes(doc, QStringLiteral("again.lun"));
        monitoring::SettlementSaveBytes(doc, QStringLiteral("again.dca"));
    } catch (const std::exception&) {
    }
    return 0;
}
