// HPGL plots into the drawing engine's document, then written again as a
// plot and read back: the writer's output must always be a plot.

#include "platform/cad/hpgl.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray written;
    {
        platform::cad::CadDocument document;
        if (!platform::cad::readHpgl(fuzz_support::bytes(data, size), document))
            return 0;
        document.GetExtentRect();
        written = platform::cad::writeHpgl(document);
    }
    // read back once the first drawing is let go: one drawing at a time
    platform::cad::CadDocument again;
    if (!platform::cad::readHpgl(written, again))
        std::abort();
    return 0;
}
