// DXF drawings into the drawing engine's document, and its extents, which
// opening a drawing takes to show it whole.

#include "platform/cad/dxf.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::cad::CadDocument document;
    QString error;
    if (platform::cad::readDxf(fuzz_support::bytes(data, size), document, &error))
        document.GetExtentRect();
    return 0;
}
