// Fuzz target of the styled KML and GPX feature readers: any bytes are read or
// refused with a message, never a crash or a hang, and every feature read has
// as many heights as latitudes and longitudes. What is read, written back as a
// web map's KML and GPX, reads again into as many objects.

#include "datum/exchange/features.h"
#include "datum/exchange/map_document.h"

#include "platform/core/errors.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace datum::exchange;

std::vector<TMapVertex> pathOf(const TFeature& f)
{
    std::vector<TMapVertex> v;
    for (size_t i = 0; i < f.B.size(); ++i)
        v.push_back({f.B[i], f.L[i]});
    return v;
}

// The features as map objects: points as markers, lines and rings of two points or more.
TMapDocument mapOf(const TFeatureRead& read)
{
    TMapDocument d;
    for (const TFeature& f : read.features) {
        if (f.kind == TFeatureKind::Point)
            d.markers.push_back({f.name, f.B[0], f.L[0], f.look.icon});
        else if (f.B.size() < 2)
            continue;
        else if (f.kind == TFeatureKind::Ring)
            d.polygons.push_back({pathOf(f), 0xFF, 0xFF00, 255, 128, 1, f.garminColor});
        else
            d.polylines.push_back({pathOf(f), 0xFF0000, 255, 2, f.garminColor});
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TReadLimits limits;
    limits.maxBytes = 1 << 20;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool gpx : {false, true}) {
        TFeatureRead read;
        try {
            read = gpx ? readGpxFeatures(bytes, QStringLiteral("fuzz.gpx"), limits)
                       : readKmlFeatures(bytes, QStringLiteral("fuzz.kml"), limits);
        } catch (const platform::Failure&) {
            continue;
        }
        for (const TFeature& f : read.features)
            if (f.B.size() != f.L.size() || f.B.size() != f.H.size() || (f.kind == TFeatureKind::Point && f.B.size() > 1))
                __builtin_trap();
        const TMapDocument map = mapOf(read);
        try {
            const TFeatureRead kml = readKmlFeatures(writeMapKml(map, {}));
            if (kml.features.size() != map.polygons.size() + map.polylines.size() + map.markers.size())
                __builtin_trap();
            size_t waypoints = 0;
            for (const TMapMarker& m : map.markers)
                waypoints += m.B != 0 && m.L != 0;
            TMapGpxOptions o;
            o.start = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
            if (readGpxFeatures(writeMapGpx(map, o)).features.size() != waypoints + map.polygons.size() + map.polylines.size())
                __builtin_trap();
        } catch (const platform::Failure&) {
            __builtin_trap();  // our own output must always read
        }
    }
    return 0;
}
