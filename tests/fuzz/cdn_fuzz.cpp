// The displacement file reader (".cdn") over any text: the table it fills is
// written again, then turned into the data list, the diagrams and the report,
// the files written in the run's folder as the window writes them and removed.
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
    {
        // The bytes go once decoded, the text once read, as the window's reading lets them go.
        const QString text = platform::decodeText(fuzz_support::bytes(data, size)).text;
        monitoring::LoadCdnText(doc, text);
    }
    const QString again = fuzz_support::runFolder().filePath(QStringLiteral("again.cdn"));
    monitoring::SaveCdnFile(doc, again);
    QFile::remove(again);
    QFile::remove(monitoring::IniFileOf(again));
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
