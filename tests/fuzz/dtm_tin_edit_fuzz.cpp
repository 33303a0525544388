// The "TinEdit" reader over any text, beside a small fixed pair of files;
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
    terrain::TDTM dtm;
    terrain::ReadVertexLines(dtm, u"h\n0 0 1\n10 0 2\n10 10 3\n0 10 4\n5 5 9\n0 0 0\n");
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
