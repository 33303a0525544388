// The "TinEdit" reader over any text, beside a small fixed vertex file;
// then the model rebuilt with the breaklines and hand edits it kept, and
// the file written back, which reads as the same edits.
#include "terrain/dtm.h"
#include "terrain/dtm_files.h"

#include "platform/core/encoding.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const platform::DecodedText text =
        platform::decodeText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // A lattice of 2.5 m (rows, columns and diagonals of collinear points),
    // a point a nanometre beside a row and one at decimals: breaklines
    // between them run through points, overlap and cross.
    static const QString vertices = [] {
        QString v = QStringLiteral("h\n");
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
                v += QStringLiteral("%1 %2 %3\n").arg(2.5 * i).arg(2.5 * j).arg(i + j);
        return v + QStringLiteral("3.75 5.000000001 7\n6.1 3.3 2\n0 0 0\n");
    }();
    terrain::TDTM dtm;
    terrain::ReadVertexLines(dtm, vertices);
    terrain::ReadTinEditLines(dtm, text.text);
    // a rebuild walks every breakline and edit: a few hundred keep a run short
    if (dtm.Breaklines.size() + dtm.HandEdits.size() > 400) return 0;
    const size_t breaklines = dtm.Breaklines.size(), edits = dtm.HandEdits.size();
    terrain::TDTM again;
    terrain::ReadTinEditLines(again, terrain::TinEditFileText(dtm));
    if (again.Breaklines.size() != breaklines || again.HandEdits.size() != edits) __builtin_trap();
    dtm.Mesh(terrain::SurfaceSettings{});
    double z;
    for (double x = -1; x <= 11; x += 2.5)
        for (double y = -1; y <= 11; y += 2.5) dtm.ElevationAt(x, y, z);
    return 0;
}
