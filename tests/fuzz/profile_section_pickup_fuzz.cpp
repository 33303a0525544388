// The section pick-up over any DXF: texts, centre lines, ground pieces (loops
// among them) read from the drawing's layers, the sections assembled and
// their files' lines made, and the profile read from its band texts.
#include "fuzz_support.h"

#include "platform/cad/document.h"
#include "profile/drawing/section_pickup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.dxf"));
    platform::cad::CadDocument doc;
    if (!doc.FileOpen(path))
        return 0;
    // Every layer is tried as each kind, the first two as names and chainages.
    QStringList layers;
    for (const auto& l : doc.layers())
        layers.append(l.name);
    if (layers.isEmpty())
        return 0;
    const QString a = layers.value(0), b = layers.value(1, a), c = layers.value(2, a);
    using namespace profile_drawing;
    SectionPickup p;
    p.nameInitial = QChar('C');
    p.stationInitial = QChar('K');
    p.scale = 100;
    p.ReadSectionNamesAndStations(doc, a);
    p.ReadSectionCentreLines(doc, b);
    p.ReadSectionElevationTexts(doc, c);
    if (p.AssembleSections(doc, a) || p.AssembleSections(doc, b))
        p.SectionFileLines();
    ReadDrawnProfile(doc, a, b, c, a, LowestLineEndOnLayer(doc, b));
    ReadDrawnProfile(doc, a, a, a, a, 1e300);
    return 0;
}
