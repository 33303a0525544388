// The KMZ loader over any bytes: the input is a ".kmz" file, opened as a zip
// archive and its KML read from memory. Any input is read or refused with a
// message, never a crash, a hang or more memory than what inflates.

#include "datum/exchange/exchange.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.kmz"));
    datum::exchange::TReadLimits limits;
    limits.maxBytes = qint64(16) << 20;
    try {
        datum::exchange::LoadfileKML(path, limits);
    } catch (const platform::Failure&) {
        // refused with its message
    }
    return 0;
}
