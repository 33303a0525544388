#pragma once
// Profile and section data laid back onto the route: every named stake of
// the profile page placed on the route by its chainage, every section point
// at its offset along the stake's section line; the points plotted as survey
// point blocks (all of them, or thinned) with the centreline stake list
// ".tdotim" beside the profile files.

#include "route/setup/route_records.h"
#include "route/setup/route_stakes.h"
#include "route/setup/setup_settings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::cad {
class CadDocument;
}
namespace profile {
class ProfileDocument;
}

namespace route_setup {

// The named stakes of the profile page (entry 0 is none) with their
// heights and section points: offsets the running sums of the distances.
StakeList StakesOfProfile(const profile::ProfileDocument& d);

// Places `stakes` on `route` by chainage (their sections kept); the
// chainages off the route go to `outside` and the stakes stay out.
StakeList PlaceProfileStakes(const AlineList& route, const StakeGeometry& g, const StakeList& stakes,
                             std::vector<double>* outside);

// The positions of every stake's section points along its section lines.
void TinhtoadoTNLoadiem(StakeList& stakes);

// Which points of one side are plotted when thinning: distances d (each
// from the point before), heights h, the stake's height hc, the plan
// distance L and the height difference H (ignored when `lengthOnly`). The
// last point always; a point whose height differs by H or more from the
// point before it; a point L or more from the last plotted one (1.3·L for
// the one next to the last).
std::vector<bool> ThinnedPoints(const std::vector<double>& d, const std::vector<double>& h, double hc, double L,
                                double H, bool lengthOnly);

// The lines of ".tdotim": its header, then number, name, chainage, x, y and
// height (three decimals) of every named stake, tab-separated.
QStringList TdotimLines(const StakeList& stakes);

struct PlotOptions {
    bool thin = false;         // only the thinned points, layer "DiemBD"
    double L = 5, H = 0.3;
    bool lengthOnly = true;
};

// Plots the section points as "pointx" blocks numbered on from the number
// of stakes + 1; the number of points plotted.
int RaiDiemTN(platform::cad::CadDocument& doc, const StakeList& stakes, const RouteSettings& s,
              const QString& supportFolder, const PlotOptions& o);

} // namespace route_setup
