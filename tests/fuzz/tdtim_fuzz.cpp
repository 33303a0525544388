// Fuzz target of the centreline stake file (.tdtim) reader: any bytes give
// the rows that fit, never a crash.

#include "route/setup/point_on_route.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    route_setup::ParseTdtim(text);
    return 0;
}
