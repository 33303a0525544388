// The network figure file reader (".gc", tagged or counted) over any bytes,
// against a small coordinate table.
#include "network/plane/builder_files.h"
#include "tests/fuzz/fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.gc"));
    try {
        plane::BuilderDocument doc;
        const char* names[] = {"A", "B", "C"};
        for (int r = 1; r <= 3; ++r) {
            doc.Gridtoado.setCell(1, r, QString::fromLatin1(names[r - 1]));
            doc.Gridtoado.setCell(2, r, QString::number(r * 100));
            doc.Gridtoado.setCell(3, r, QString::number(r * 50));
        }
        plane::LoadFileGC(doc, path);
    } catch (const std::exception&) {
    }
    return 0;
}
