// The plane network page's heights side file (".h": name and height a line)
// over any bytes, into the heights grid; never a crash or a hang.
#include "fuzz_support.h"

#include "network/plane/plane_file.h"

#include "platform/core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("net.h"));
    plane::PlaneDocument doc;
    try {
        plane::LoadHeightsFile(doc, path);
    } catch (const platform::Failure&) {
    }
    return 0;
}
