// The "Triangle" reader over any text, on a small fixed set of vertices;
// then every use of the triangles it kept: the walk, contours, the drawing,
// the edits and the file written back.
#include "terrain/contours.h"
#include "terrain/dtm.h"
#include "terrain/dtm_files.h"
#include "terrain/tin_drawing.h"

#include "platform/cad/document.h"
#include "platform/core/encoding.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const platform::DecodedText text =
        platform::decodeText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    terrain::TDTM dtm;
    terrain::ReadVertexLines(dtm, u"h\n0 0 1\n10 0 2\n10 10 3\n0 10 4\n5 5 9\n0 0 0\n");
    terrain::ReadTriangleLines(dtm, text.text);
    if (dtm.Triangle.size() > 20000) return 0;
    double z;
    for (double x = -1; x <= 11; x += 2.5)
        for (double y = -1; y <= 11; y += 2.5) dtm.ElevationAt(x, y, z);
    terrain::SurfaceSettings s;
    platform::cad::CadDocument doc;
    terrain::Vedongmuc(dtm, doc, s);
    terrain::Draw(dtm, doc, s);
    QString message;
    dtm.FlipEdge(0, 0, 10, 10, &message);
    dtm.FlipEdge(10, 0, 0, 10, &message);
    dtm.RemoveTriangleWithEdge(0, 0, 1, 5, 5, 9);
    terrain::TDTM again;
    terrain::ReadVertexLines(again, terrain::VertexFileText(dtm));
    if (terrain::ReadTriangleLines(again, terrain::TriangleFileText(dtm)) != 0)
        __builtin_trap();
    return 0;
}
