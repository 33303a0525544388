/*
 * Hands a drawing to the shared KML walk, translating this program's options and callbacks into
 * the walk's own types. The public methods differ only in the output format they pass to write.
 */
#include "companion/cad_to_kml.h"

namespace companion {

namespace dk = datum::drawing_kml;

// A new run option has to be copied here as well, or the walk keeps its default.
dk::TKmlOptions kmlOptions(const TKmlRunOptions& o)
{
    dk::TKmlOptions k;
    k.format = o.output;
    k.visibleOnly = o.visibleOnly;
    k.symbols = o.symbols;
    k.fillAll = o.fillAll;
    k.extrude = o.extrude;
    k.altitudeMode = o.altitudeMode;
    k.lineAlpha = o.lineAlpha;
    k.fillAlpha = o.fillAlpha;
    k.widthMin = o.widthMin;
    k.widthMax = o.widthMax;
    k.symbolUrl = o.symbolUrl;
    k.codePage = o.codePage;
    k.makerUrl = o.makerUrl;
    k.clock = o.clock;
    k.rules = o.rules;
    return k;
}

// The document is held by reference and must outlive the converter.
TCADToKML::TCADToKML(const platform::cad::CadDocument& doc, TKmlRunOptions options, TKmlRunHost host)
    : doc_(doc), o_(std::move(options)), host_(std::move(host))
{
}

TKmlRunResult TCADToKML::run(const QString& drawingPath)
{
    return write(drawingPath, o_.output);
}

TKmlRunResult TCADToKML::CadToKML(const QString& drawingPath)
{
    // KMZ stays KMZ; GPX falls back to KML.
    return write(drawingPath, o_.output == TKmlRunOptions::GPX ? int(TKmlRunOptions::KML) : o_.output);
}

TKmlRunResult TCADToKML::CadToGPX(const QString& drawingPath)
{
    return write(drawingPath, TKmlRunOptions::GPX);
}

TKmlRunResult TCADToKML::write(const QString& drawingPath, int output)
{
    dk::TKmlOptions k = kmlOptions(o_);
    k.format = output;
    dk::TKmlHost h;
    if (const PlaneToWgs84 toWgs84 = host_.toWgs84)
        h.toWgs84 = [toWgs84](double x, double y, double z, double& B, double& L, double& H) {
            // The walk gives east first, the page's conversion wants north first: x 500000, y
            // 2300000 is passed as 2300000, 500000. The height goes through unchanged.
            H = z;
            return toWgs84(y, x, z, B, L);
        };
    h.stopRequested = host_.stopRequested;
    h.progress = host_.progress;
    h.status = host_.status;
    return dk::DrawingToKml(doc_, drawingPath, k, h);
}

} // namespace companion
