// The pixel-size readers of exported images (PNG, GIF, BMP, JPEG) over any
// bytes: a size or a refusal, never a read past the bytes or a hang.

#include "drawtools/cad_to_kml.h"

#include <QByteArrayView>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    quint16 w = 0, h = 0;
    drawtools::GetPngSize(bytes, w, h);
    drawtools::GetGifSize(bytes, w, h);
    drawtools::GetImageSize(bytes, w, h);
    return 0;
}
