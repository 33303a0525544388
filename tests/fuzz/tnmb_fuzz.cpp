// The builder file reader (".tnmb", ".xyh") over any bytes, then its writer
// on what was read.
#include "network/plane/builder_files.h"
#include "tests/fuzz/fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.tnmb"));
    try {
        plane::BuilderDocument doc;
        plane::LoadFile(doc, path);
        QString error;
        plane::SaveFile(doc, path + QStringLiteral(".out"), &error);
    } catch (const std::exception&) {
        // A read abandoned at a bad number is an answer, not a fault.
    }
    return 0;
}
