#pragma once
// A longitudinal profile from a 3D polyline: every vertex a profile point,
// its chainage the plan length along the polyline from the first vertex,
// its height the vertex's elevation; written as a profile table ".dpf" and
// a NOVA 3.5 file ".ntd" named after the drawing and the polyline's layer.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace route_setup {

struct ProfileLineFiles {
    QStringList dpf, ntd;
};

// The two files' lines from vertices (easting, northing, elevation).
ProfileLineFiles ProfileFromPolyline(const std::vector<double>& e, const std::vector<double>& n, const std::vector<double>& z);

// The base of the files: the drawing's file without its last extension,
// "_" and the layer (characters a file name cannot hold become "_"); an
// unsaved drawing's files go to `dataFolder`.
QString ProfileLineBase(const QString& drawingFile, const QString& layer, const QString& dataFolder);

// Writes both files of polyline `entity`; false (nothing written) when it
// is no polyline, with the reason of a failed write in `error`.
bool VetracdoctuPline(const platform::cad::CadDocument& doc, std::uint32_t entity, const QString& layer, const QString& base,
                      QString* error);

} // namespace route_setup
