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
    // The first layers are tried as each kind.
    QStringList layers;
    for (const auto& l : doc.layers())
        if (layers.size() < 6)
            layers.append(l.name);
    using namespace profile_drawing;
    for (const QString& text : layers) {
        SectionPickup p;
        p.nameInitial = QChar('C');
        p.stationInitial = QChar('K');
        p.scale = 100;
        p.ReadSectionNamesAndStations(doc, text);
        p.ReadSectionElevationTexts(doc, text);
        for (const QString& centre : layers) {
            p.ReadSectionCentreLines(doc, centre);
            for (const QString& ground : layers)
                if (p.AssembleSections(doc, ground))
                    p.SectionFileLines();
        }
        ReadDrawnProfile(doc, text, text, text, text, LowestLineEndOnLayer(doc, text));
    }
    return 0;
}
