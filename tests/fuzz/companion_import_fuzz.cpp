// A KML or GPX file drawn into a drawing by Vostel: any input is read and
// drawn, or refused with a message, never a crash or a hang. The input is
// taken as a GPX when it names the GPX namespace, else as a KML; the named
// placemarks also go the way of the common-point table.

#include "companion/geodesy.h"
#include "companion/kml_import.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <utility>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // looked at where it lies: the reader reads the file, not a copy of the input
    const bool gpx = QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)).contains("topografix");
    const QString path = fuzz_support::inputFile(data, size, gpx ? QStringLiteral("fuzz.gpx") : QStringLiteral("fuzz.kml"));
    static companion::TCompanionGeodesy geo(companion::kKmlVN2000, 105 * M_PI / 180, 0.9999);
    try {
        {
            // As the program draws: the objects let go as they are drawn,
            // and the drawing closed before the next file is read.
            companion::TReadObjects read = companion::LoadImportFile(path);
            platform::cad::CadDocument doc;
            doc.FileNew();
            companion::DrawCAD(doc, std::move(read),
                               [](double B, double L, double H, double& X, double& Y, double& H1) {
                                   return geo.BLWGS84toXY(B, L, H, X, Y, H1);
                               },
                               {});
        }
        if (!gpx) {
            std::vector<companion::TCommonRowKey> rows(3);
            rows[0] = {QStringLiteral("M1"), true};
            companion::AssignKmlPoints(rows, companion::LoadKmlNamedPoints(path));
        }
    } catch (const platform::Failure&) {
        // refused with its message
    }
    return 0;
}
