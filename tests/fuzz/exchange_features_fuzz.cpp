// Fuzz target of the styled KML and GPX feature readers: any bytes are read or
// refused with a message, never a crash or a hang, and every feature read has
// as many heights as latitudes and longitudes.

#include "datum/exchange/features.h"

#include "platform/core/errors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace datum::exchange;
    TReadLimits limits;
    limits.maxBytes = 1 << 20;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool gpx : {false, true}) {
        try {
            const TFeatureRead read = gpx ? readGpxFeatures(bytes, QStringLiteral("fuzz.gpx"), limits)
                                          : readKmlFeatures(bytes, QStringLiteral("fuzz.kml"), limits);
            for (const TFeature& f : read.features)
                if (f.B.size() != f.L.size() || f.B.size() != f.H.size() || (f.kind == TFeatureKind::Point && f.B.size() > 1))
                    __builtin_trap();
        } catch (const platform::Failure&) {
        }
    }
    return 0;
}
