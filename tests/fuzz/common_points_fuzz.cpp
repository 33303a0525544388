// The common-point table of the local fit (the archive member's text).

#include "datum/local_fit.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    datum::parseCommonPoints(platform::decodeText(fuzz_support::bytes(data, size)).text);
    return 0;
}
