// The side file of a ".cdn" (title, scale, text size, grid cell) over any text.
#include "monitoring/displacement.h"
#include "platform/core/encoding.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    monitoring::DisplacementDocument doc;
    monitoring::LoadIniText(doc, platform::decodeText(fuzz_support::bytes(data, size)).text);
    monitoring::ScaleChanged(doc);
    monitoring::IniText(doc);
    return 0;
}
