#include "drawtools/kml_import.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>

namespace drawtools {

namespace dk = datum::drawing_kml;

std::vector<TLineD> ListLineD(const datum::exchange::TFeatureRead& read)
{
    datum::exchange::TFeatureRead copy = read;
    return ListLineD(std::move(copy));
}

std::vector<TLineD> ListLineD(datum::exchange::TFeatureRead&& read)
{
    return dk::ListLineD(std::move(read), dk::brelkoImportRules());
}

int DrawFeatures(platform::cad::CadDocument& doc, const std::vector<TLineD>& lines, TKmlTransform& t,
                 const TDrawFeaturesOptions& options)
{
    t.check();
    t.reset();
    dk::TImportOptions o;
    o.textHeight = options.textHeight;
    o.pointMarks = options.pointMarks;
    if (const platform::StopFlag* stop = options.stop)
        o.stopRequested = [stop] { return platform::pollStop(*stop); };
    o.stopMessage = kStoppedReading;
    o.progress = options.progress;
    return dk::DrawFeatures(
        doc, lines,
        [&t](double B, double L, double H, double& x, double& y, double& z) {
            double north = 0, east = 0, h = 0;
            if (!t.Wgs84ToDrawing(H, B, L, north, east, h))
                return false;
            x = east;
            y = north;
            z = h;
            return true;
        },
        dk::brelkoImportRules(), o);
}

QString importedDrawingName(const QString& sourceFile)
{
    const QFileInfo fi(sourceFile);
    const QString base = fi.dir().filePath(fi.completeBaseName());
    QString name = base + QStringLiteral(".dxf");
    for (int k = 1; QFileInfo::exists(name); ++k)
        name = base + QStringLiteral("_%1.dxf").arg(k);
    return name;
}

} // namespace drawtools
