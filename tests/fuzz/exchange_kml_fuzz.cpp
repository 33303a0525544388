// Fuzz target of the KML reader: any bytes are read or refused with a
// message, never a crash or a hang; whatever is read, written back as KML,
// reads again with the same number of points.

#include "datum/exchange/exchange.h"

#include "platform/core/errors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace datum::exchange;
    TReadLimits limits;
    limits.maxBytes = 1 << 20;
    TExchangeRead read;
    try {
        read = readKml(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz.kml"),
                       limits);
    } catch (const platform::Failure&) {
        return 0;
    }
    std::vector<TExchangeRow> rows;
    for (const TPlacedPoint& p : placePoints(read.ListLine1)) {
        TExchangeRow r;
        r.name = p.name;
        r.description = p.description;
        r.B = p.B;
        r.L = p.L;
        r.height = QString::number(p.H, 'g', 17);
        rows.push_back(r);
    }
    TKmlOptions options;
    options.join = TKmlJoin::Pline;
    const QByteArray written = writeKml(rows, options);
    try {
        size_t points = 0;
        for (const TLine1& g : readKml(written).ListLine1)
            if (g.kind == TGroupKind::Point)
                points += g.B.size();
        if (points != rows.size())
            __builtin_trap();
    } catch (const platform::Failure&) {
        __builtin_trap();  // our own output must always read
    }
    return 0;
}
