/*
 * Turns the vertices of a drawing polyline into the lines of two text files and writes them.
 * VetracdoctuPline checks the entity, copies its vertices into three parallel lists, has
 * ProfileFromPolyline format them and writes both results under the base path it is given.
 * ProfileLineBase makes such a base from the drawing and layer names.
 */
#include "section_profile_line.h"

#include "route/setup/aline_file.h"
#include "route/setup/interpolation_run.h"
#include "route/setup/route_records.h"

#include "platform/cad/document.h"

#include <QDir>
#include <QFileInfo>

namespace route_setup {

ProfileLineFiles ProfileFromPolyline(const std::vector<double>& e, const std::vector<double>& n, const std::vector<double>& z)
{
    ProfileLineFiles f;
    // ParseDpfStakes passes over this one-column line, since a short line ends its block only from
    // the third line on.
    f.dpf << QStringLiteral("0");
    f.ntd << QStringLiteral("TDN\tVersion 3.5") << QStringLiteral("SYMBOLS\tND\tTD\tP\tTC\tNC")
          << QStringLiteral("TYPEINPUT\t0\t0\t0\t0\t0");
    const size_t count = std::min({e.size(), n.size(), z.size()});
    double s = 0;
    for (size_t k = 0; k < count; ++k) {
        // Only plan distances add up: vertices (0,0), (3,4), (3,10) get 0.000, 5.000 and 11.000
        // whatever their heights.
        if (k > 0)
            s += PlaneDistance(e[k - 1], n[k - 1], e[k], n[k]);
        const QString no = QString::number(k + 1);
        f.dpf << no + QLatin1Char('\t') + FixedText(s, 3) + QLatin1Char('\t') + FixedText(z[k], 3) + QStringLiteral("\t0.000");
        f.ntd << QStringLiteral("POLE\t") + no + QLatin1Char('\t') + FixedText(s, 3) + QLatin1Char('\t') + FixedText(z[k], 3)
                     + QStringLiteral("\t0.00000\t0.00000\t") + QString::number(kPi, 'f', 10);
    }
    return f;
}

QString ProfileLineBase(const QString& drawingFile, const QString& layer, const QString& dataFolder)
{
    QString safe = layer;
    for (QChar& c : safe)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("_");
    // The extension ".x" is only a placeholder of known length, which chop(2) takes off again.
    QString side = SideFileName(drawingFile, QStringLiteral(".x"), dataFolder);
    side.chop(2);
    if (drawingFile.trimmed().isEmpty())
        side = QDir(dataFolder).filePath(QString());
    return side + QLatin1Char('_') + safe;
}

bool VetracdoctuPline(const platform::cad::CadDocument& doc, std::uint32_t entity, const QString& layer, const QString& base,
                      QString* error)
{
    if (layer.isEmpty() || entity == 0)
        return false;
    const platform::cad::Entity* en = doc.entity(platform::cad::EntityId(entity));
    if (!en || en->type != platform::cad::EntityType::Polyline)
        return false;
    std::vector<double> e, n, z;
    for (const platform::cad::Vertex& v : en->v)
        e.push_back(v.x), n.push_back(v.y), z.push_back(v.z);
    const ProfileLineFiles f = ProfileFromPolyline(e, n, z);
    // The .dpf goes first: if it fails, the .ntd is not tried; if the .ntd fails, the .dpf stays
    // written.
    return WriteLines(f.dpf, base + QStringLiteral(".dpf"), error) && WriteLines(f.ntd, base + QStringLiteral(".ntd"), error);
}

} // namespace route_setup
