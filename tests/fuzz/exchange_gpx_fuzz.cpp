// Fuzz target of the GPX reader: any bytes are read or refused with a
// message, never a crash or a hang; whatever is read, written back as GPX,
// reads again with the same number of points. The same bytes read from a
// file, where each item is parsed in place in a window that moves over the
// file (of a few bytes too), give the same reading or the same refusal.

#include "datum/exchange/exchange.h"

#include "platform/core/errors.h"
#include "tests/fuzz/exchange_file_outcome.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace datum::exchange;
    TReadLimits limits;
    limits.maxBytes = 1 << 20;
    const fuzz_support::ExchangeOutcome inMemory = fuzz_support::exchangeOutcome([&] {
        return readGpx(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz.gpx"), limits);
    });
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.gpx"));
    if (!fuzz_support::sameOutcome(inMemory, fuzz_support::exchangeOutcome([&] { return LoadfileGPX(path, limits); })))
        __builtin_trap();
    // Read through a window of a few bytes, the markup lies across its edges.
    TReadLimits small = limits;
    small.readChunk = 16 + (size > 0 ? data[0] % 48 : 0);
    if (!fuzz_support::sameOutcome(inMemory, fuzz_support::exchangeOutcome([&] { return LoadfileGPX(path, small); })))
        __builtin_trap();
    if (inMemory.refused)
        return 0;
    const TExchangeRead& read = inMemory.read;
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
    const QByteArray written = writeGpx(rows, 1, TGpxOptions{});
    try {
        if (placePoints(readGpx(written).ListLine1).size() != rows.size())
            __builtin_trap();
    } catch (const platform::Failure&) {
        __builtin_trap();  // our own output must always read
    }
    return 0;
}
