// The displacement file reader (".cdn") over any text: the table it fills
// is then turned into the data list, the diagrams and the report (written to
// its file in the run's folder as the window writes it, then removed), and
// written again.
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
    doc.filename = fuzz_support::runFolder().filePath(QStringLiteral("input.cdn"));
    monitoring::LoadCdnText(doc, platform::decodeText(fuzz_support::bytes(data, size)).text);
    monitoring::CdnSaveLines(doc);
    try {
        const std::vector<monitoring::Tdatcdn> list = monitoring::GetValues(doc);
        doc.dMax = monitoring::GetdMax(list);
        platform::cad::CadDocument cad;
        monitoring::MakeLayers(cad);
        monitoring::DrawVectors(cad, doc, list);
        QString report;
        monitoring::WriteReport(doc, list, &report);
        QFile::remove(report);
    } catch (const std::exception&) {
        // A bad cell or cycles out of order refuse the run: an answer, not a fault.
    }
    return 0;
}
