// The displacement file reader (".cdn") over any text: the table it fills
// is then turned into the data list, the report, the diagrams and written again.
#include "monitoring/displacement.h"
#include "platform/cad/document.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    monitoring::DisplacementDocument doc;
    monitoring::LoadCdnText(doc, platform::decodeText(fuzz_support::bytes(data, size)).text);
    monitoring::CdnSaveLines(doc);
    try {
        const std::vector<monitoring::Tdatcdn> list = monitoring::GetValues(doc);
        doc.dMax = monitoring::GetdMax(list);
        platform::cad::CadDocument cad;
        monitoring::MakeLayers(cad);
        monitoring::DrawVectors(cad, doc, list);
        monitoring::SaveKQLines(doc, list);
    } catch (const std::exception&) {
        // A bad cell or cycles out of order refuse the run: an answer, not a fault.
    }
    return 0;
}
