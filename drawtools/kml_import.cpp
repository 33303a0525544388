/*
 * Prepares the shared importer for this program: it supplies the import rules, copies the options
 * over and wraps the transformation as a callback. Both DrawFeatures overloads end in drawThrough,
 * which forwards the lines as they came, so a moved list can be consumed and a const one is left
 * intact.
 */
#include "drawtools/kml_import.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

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

namespace {

// The options and the transformation of a run, the system checked first.
template <typename Lines>
int drawThrough(platform::cad::CadDocument& doc, Lines&& lines, TKmlTransform& t, const TDrawFeaturesOptions& options)
{
    // The check comes first, so a refused system throws before the lines are handed on; the reset
    // then makes the local fit start from this job's own points.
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
        doc, std::forward<Lines>(lines),
        [&t](double B, double L, double H, double& x, double& y, double& z) {
            // The transformation takes height first and answers north before east, whereas the
            // importer wants x east and y north.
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

} // namespace

int DrawFeatures(platform::cad::CadDocument& doc, const std::vector<TLineD>& lines, TKmlTransform& t,
                 const TDrawFeaturesOptions& options)
{
    return drawThrough(doc, lines, t, options);
}

int DrawFeatures(platform::cad::CadDocument& doc, std::vector<TLineD>&& lines, TKmlTransform& t,
                 const TDrawFeaturesOptions& options)
{
    return drawThrough(doc, std::move(lines), t, options);
}

// For "plan.kml" tries "plan.dxf", then "plan_1.dxf", "plan_2.dxf" and so on. The file is not
// created here, so the name is only free at the moment of the call.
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
