// The coordinate table reader over any text, then the triangulated figure and
// the writer over what it read.
#include "gnss/report/xyh_table.h"
#include "gnss/report/xyh_triangles.h"

#include "platform/core/encoding.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What was read writes back and reads again to the same cells, as the
    // window opens a table it saved: the text read goes once the grids hold
    // it, and the grids once they are written.
    QString written;
    {
        platform::GridModel points, baselines;
        gnss_report::SetupXyhPointGrid(points);
        gnss_report::SetupXyhBaselineGrid(baselines);
        {
            const platform::DecodedText text = platform::decodeText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
            gnss_report::ReadXyhTableText(text.text, points, baselines);
        }
        try {
            if (points.rowCount() <= 2000)
                gnss_report::BuildTriangleNetwork(points, baselines);
        } catch (const std::exception&) {
        }
        written = gnss_report::XyhTableText(points, baselines);
    }
    platform::GridModel p2, b2;
    gnss_report::SetupXyhPointGrid(p2);
    gnss_report::SetupXyhBaselineGrid(b2);
    gnss_report::ReadXyhTableText(written, p2, b2);
    return 0;
}
