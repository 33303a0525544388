// The network figure reader over any text, and the drawing of what it reads.
#include "network/plane/network_diagram.h"
#include "network/plane_engine/network_figure.h"

#include "common/line_text.h"
#include "platform/cad/document.h"
#include "platform/core/encoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const platform::DecodedText text =
        platform::decodeText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The lines as a figure file's are cut, held as the text itself.
    aLineText lines(text.text);
    plane_engine::NetworkFigure figure;
    QString error;
    try {
        if (!plane_engine::ReadNetworkDrawingText(lines, &figure, &error))
            return 0;
        // Small figures are drawn as well: every index the file gave is used.
        if (figure.pointCount() <= 200) {
            platform::cad::CadDocument doc;
            plane::DiagramOptions options;
            plane::DrawNetworkDiagram(doc, figure, options, &error);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
