// The "version 3.22" plane reader over any bytes (it hands DPSurvey files on), then its writer on what was read.
#include "network/plane/plane_older.h"
#include "network/plane/plane_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.mb"));
    const QString again = path + QStringLiteral(".out");
    try {
        plane::PlaneDocument doc;
        if (plane::LoadFileOld(doc, path).read) {
            doc.ShowKieu();
            QString error;
            plane::SaveFile322(doc, again, &error);
        }
    } catch (const std::exception&) {
        // A read abandoned at a bad number or point number is an answer, not a fault.
    }
    return 0;
}
