// The "Vertex" reader over any text, then the model it leaves: triangulated,
// sampled, written back and contoured when its levels are few.
#include "terrain/contours.h"
#include "terrain/dtm.h"
#include "terrain/dtm_files.h"

#include "platform/cad/document.h"
#include "platform/core/encoding.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Decoded input becomes a vertex model, which must keep its point count through a write and a
// second read. The first model is then meshed, sampled at its own vertices and contoured.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const platform::DecodedText text =
        platform::decodeText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    terrain::TDTM dtm;
    terrain::ReadVertexLines(dtm, text.text);
    // Dropping larger models here bounds the cost of the second read and the mesh.
    if (dtm.vertexCount() > 5000) return 0;
    const QString written = terrain::VertexFileText(dtm);
    terrain::TDTM again;
    terrain::ReadVertexLines(again, written);
    if (again.tPoints != dtm.tPoints) __builtin_trap();
    dtm.Mesh();
    double z;
    // Sampling every seventh vertex from index 1 keeps this cheap: with tPoints at 20 it visits 1,
    // 8 and 15.
    for (int i = 1; i < dtm.tPoints; i += 7) dtm.ElevationAt(dtm.Vertex[size_t(i)].x, dtm.Vertex[size_t(i)].y, z);
    terrain::SurfaceSettings s;
    if (terrain::GetContour(dtm, s) <= 200) {
        platform::cad::CadDocument doc;
        terrain::ScatterContour(dtm, dtm.DMCount, dtm.DM);
        for (const auto& l : dtm.FLevers) terrain::NoiDoanDM(l.Points);
    }
    return 0;
}
