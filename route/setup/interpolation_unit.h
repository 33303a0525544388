#pragma once
// The interpolation run on the program's route: the stakes made when they
// are missing, their heights sampled from the terrain model (and 3D lines),
// the stakes named, and the profile, section, coordinate and chainage files
// written on one base name.

#include "route/setup/interpolation_run.h"
#include "route/setup/route_unit.h"
#include "route/setup/section_heights.h"

namespace terrain {
class TDTM;
}

namespace route_setup {

struct InterpolationResult {
    // For the user when the run stopped before writing (empty otherwise).
    QString message;
    QStringList written, errors;
    int profileStakes = 0, sectionStakes = 0;
    int stakes = 0;
    // Section sides that end short of their width because the model ends
    // before it (heights from the terrain model only).
    int shortSides = 0;
    // Chainages of the chainage file off the route (in no file).
    std::vector<double> outside;
};

// The base name of the files: the section drawing's file without its last
// extension when there is a section drawing (an unsaved one "Drawing" in
// the data folder); otherwise "Tracdoctracngang" beside the route's drawing,
// or in the data folder for an unsaved route drawing.
QString InterpolationBase(const RouteSetup& u, const QString* sectionDrawingFile);

// The run. `dtm` may be null (no drawing: no stake gets a height). With
// CBoxLoadTD the stakes come from `chainageFile` (".dpf" or ".sta"); a
// ".dpf" keeps its centre heights.
InterpolationResult Ghitep(RouteSetup& u, const terrain::TDTM* dtm, const BreaklineList3D& lines, const QString& base,
                           bool chainageList, const QString& chainageFile = QString());

} // namespace route_setup
