// A KMZ drawn into a drawing, as both programs draw it: the package read with
// its network links followed (LoadFeatures), the features made ready and
// drawn by the drawing tools (ListLineD, DrawFeatures) and by the companion
// (LoadImportFile, DrawCAD), each feature let go as it is drawn, as the
// programs draw them. Any input is drawn or refused with a message,
// never a crash, a hang or more memory than what inflates.

#include "companion/geodesy.h"
#include "companion/kml_import.h"
#include "datum/exchange/features.h"
#include "drawtools/kml_import.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("fuzz.kmz"));
    datum::exchange::TReadLimits limits;
    limits.maxBytes = qint64(16) << 20;
    try {
        drawtools::TKmlTransform t;
        t.system = drawtools::KmlSystem::VN2000;
        t.L0 = 105.0 * M_PI / 180;
        t.Heso = 0.9999;
        auto lines = drawtools::ListLineD(datum::exchange::LoadFeatures(path, limits));
        platform::cad::CadDocument doc;
        doc.FileNew();
        drawtools::DrawFeatures(doc, std::move(lines), t, {});
    } catch (const platform::Failure&) {
        // refused with its message
    }
    static companion::TCompanionGeodesy geo(companion::kKmlVN2000, 105 * M_PI / 180, 0.9999);
    try {
        companion::TReadObjects read = companion::LoadImportFile(path);
        platform::cad::CadDocument doc;
        doc.FileNew();
        companion::DrawCAD(doc, std::move(read),
                           [](double B, double L, double H, double& X, double& Y, double& H1) {
                               return geo.BLWGS84toXY(B, L, H, X, Y, H1);
                           },
                           {});
    } catch (const platform::Failure&) {
        // refused with its message
    }
    return 0;
}
