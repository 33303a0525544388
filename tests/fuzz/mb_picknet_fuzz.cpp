// The PICKNET/APNET/PRONET plane reader over any bytes, then the writer on what was read.
#include "network/plane/plane_foreign.h"
#include "tests/fuzz/fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dat"));
    const QString again = path + QStringLiteral(".out");
    try {
        plane::PlaneDocument doc;
        plane::LoadFilePickNet(doc, path);
        doc.ShowKieu();
        QString error;
        plane::SavePickNet(doc, again, plane::ForeignFormat::ApNet, &error);
    } catch (const std::exception&) {
        // A read abandoned at a bad number or point number is an answer, not a fault.
    }
    return 0;
}
