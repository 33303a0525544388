/*
 * Adapts the form's export settings to the shared KML walk in datum::drawing_kml. CadToKML
 * prepares the coordinate transform, wraps it with the stop, progress and status hooks in a host
 * object, and lets the walk do the export. Block definitions can also be read separately, with the
 * same visibility, symbol and opacity settings.
 */
#include "drawtools/cad_to_kml.h"

#include "platform/core/progress.h"

namespace drawtools {

namespace dk = datum::drawing_kml;

TBlockTable ReadBlockDefinitions(const platform::cad::CadDocument& doc, const TCadToKmlSettings& s)
{
    if (s.status)
        s.status(QStringLiteral("Đang đọc Block để xử lý..."));
    dk::TBlockTableOptions o;
    o.visibleOnly = s.visibleOnly;
    o.symbols = s.symbols;
    o.fillAll = s.fillAll;
    o.lineAlpha = s.lineAlpha;
    o.fillAlpha = s.fillAlpha;
    return dk::ReadBlockDefinitions(doc, o);
}

dk::TKmlOptions kmlOptions(const TCadToKmlSettings& s)
{
    dk::TKmlOptions o;
    o.format = s.format;
    o.selectionOnly = s.selectionOnly;
    o.visibleOnly = s.visibleOnly;
    o.symbols = s.symbols;
    o.symbolScale = s.symbolScale;
    o.hatchFill = s.hatchFill;
    o.fillAll = s.fillAll;
    o.extrude = s.extrude;
    o.altitudeMode = s.altitudeMode;
    o.lineAlpha = s.lineAlpha;
    o.fillAlpha = s.fillAlpha;
    o.widthMin = s.widthMin;
    o.widthMax = s.widthMax;
    // 0 is passed only when splitting is off. With splitting on, a limit of 0 or less becomes 1,
    // so it cannot be mistaken for "off".
    o.maxLines = s.split ? std::max<qint64>(s.maxLines, 1) : 0;
    o.symbolBase = s.symbolBase;
    o.makerUrl = s.makerUrl;
    o.clock = s.clock;
    o.rules = s.rules;
    return o;
}

TCadToKmlResult CadToKML(const platform::cad::CadDocument& doc, const QString& drawingPath, TKmlTransform& transform,
                         const TCadToKmlSettings& settings)
{
    // An unnamed drawing is refused by the walk before the system is looked at.
    if (!drawingPath.trimmed().isEmpty()) {
        transform.check();
        transform.reset();
    }
    dk::TKmlHost host;
    // The transform is captured by reference and takes the height first, so the arguments are
    // reordered here; swapping them would still compile.
    host.toWgs84 = [&transform](double x, double y, double z, double& B, double& L, double& H) {
        return transform.DrawingToWgs84(z, x, y, B, L, H);
    };
    // Without a stop flag the hook stays empty. The flag is held by pointer and must outlive the
    // run.
    if (const platform::StopFlag* stop = settings.stop)
        host.stopRequested = [stop] { return platform::pollStop(*stop, 0); };
    host.progress = settings.progress;
    host.status = settings.status;
    return dk::DrawingToKml(doc, drawingPath, kmlOptions(settings), host);
}

} // namespace drawtools
