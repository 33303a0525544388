// The national control point list (the archive's member "WGS84.BL") and the
// finder's search of it with each of its own names and lines.

#include "tests/fuzz/fuzz_support.h"
#include "webmap/control_points.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // the input itself, not a copy of it
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto points = webmap::ParseControlPoints(bytes);
    int asked = 0;
    for (const auto& p : points) {
        if (++asked > 32)
            break;
        webmap::FindControlPoint(points, p.Ten);
    }
    // the first 16 lines, each made a string only when asked (the text up to
    // the 16th line break decodes as the whole text's first 16 lines do)
    qsizetype cut = -1;
    for (int k = 0; k < 16; ++k)
        if ((cut = bytes.indexOf('\n', cut + 1)) < 0)
            break;
    const QString text = QString::fromUtf8(cut < 0 ? bytes : bytes.first(cut));
    QStringView rest(text);
    for (int k = 0; k < 16; ++k) {
        const qsizetype end = rest.indexOf(u'\n');
        webmap::FindControlPoint(points, (end < 0 ? rest : rest.first(end)).toString());
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    return 0;
}
