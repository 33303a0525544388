// The height-anomaly model over any two members (the input split at the first
// NUL byte), and lookups across it.
#include "gnss/report/anomaly_model.h"
#include "platform/core/errors.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    const size_t split = nul ? size_t(static_cast<const char*>(nul) - bytes) : size;
    const QByteArrayView vertices(bytes, qsizetype(split));
    const QByteArrayView triangles = split < size ? QByteArrayView(bytes + split + 1, qsizetype(size - split - 1)) : QByteArrayView();
    gnss_report::TAnomalyModel model;
    try {
        model = gnss_report::TAnomalyModel::parse(vertices, triangles);
    } catch (const platform::Failure&) {
        return 0; // refused with its message
    }
    for (int i = 0; i < 50; ++i)
        model.lookup(2300000.0 + 37.0 * i, 500000.0 + 41.0 * i);
    model.lookup(0, 0);
    model.lookup(-1e300, 1e300);
    return 0;
}
