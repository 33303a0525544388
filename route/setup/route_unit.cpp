/*
 * Holds one route in memory and derives its data step by step: the alignment comes from the picked
 * pieces or the side file, the stakes from the alignment, and ListYTC from the stakes.
 * StakesComputed links the steps: the methods here that replace the route or a placing setting
 * lower it, and ensureStakes then computes again. nameStakes takes ListTD as it stands, so the
 * stakes must be computed before it.
 */
#include "route_unit.h"

#include "route/setup/aline_file.h"
#include "route/setup/centreline_pick.h"
#include "route/setup/point_on_route.h"
#include "route/setup/stake_naming.h"

namespace route_setup {

QString RouteSetup::alineFile() const { return SideFileName(drawingFile, QStringLiteral(".Aline"), dataFolder); }
QString RouteSetup::tdtimFile() const { return SideFileName(drawingFile, QStringLiteral(".tdtim"), dataFolder); }

void RouteSetup::applySettings(const RouteSettings& s)
{
    RouteSettings next = s;
    next.SetInFValue();
    // Compared before the old settings are overwritten; afterwards no difference could be seen and
    // outdated stakes would stay.
    if (next.stakesDiffer(settings))
        StakesComputed = false;
    settings = next;
}

bool RouteSetup::ensureAlignment()
{
    if (!ListAline.empty())
        return true;
    AlineList route;
    AlineStart start;
    if (LoadAline(alineFile(), &route, &start) && !route.empty()) {
        ListAline = std::move(route);
        // A file without a start point leaves the present start point alone; the start chainage is
        // taken either way.
        if (start.hasPoint)
            RouteStartX = start.RouteStartX, RouteStartY = start.RouteStartY;
        RouteStartChainage = start.RouteStartChainage;
        StakesComputed = false;
    }
    return !ListAline.empty();
}

bool RouteSetup::ensureStakes()
{
    if (!ensureAlignment())
        return false;
    if (StakesComputed && !ListTD.empty())
        return true;
    ListTD = TinhtoadochitietDTM(ListAline, StakeGeometry::from(settings));
    // The table belonged to the former stakes, so it stays empty until nameStakes runs again.
    ListYTC.clear();
    StakesComputed = !ListTD.empty();
    return StakesComputed;
}

QString RouteSetup::build(const AskFirstCurveChainage& askTD, QString* saveError)
{
    if (pieces.empty())
        return PickFailedText();
    BuildResult r = LytrinhdauAliment(std::move(pieces), RouteStartX, RouteStartY, RouteStartChainage, askTD);
    // The pieces were moved into the builder, so the member is reset to a known empty state.
    pieces = PickedPieces();
    ListAline = std::move(r.route);
    FirstCurveTDChainage = r.FirstCurveTDChainage;
    ListTD.clear();
    ListYTC.clear();
    StakesComputed = false;
    if (ListAline.empty())
        return PickFailedText();
    QString error;
    // A failed write does not stop the build: the route stays in memory and its stakes are still
    // computed.
    if (!SaveAline(ListAline, alineFile(), &error) && saveError)
        *saveError = error;
    ensureStakes();
    return {};
}

void RouteSetup::GetLytrinhKcOffset(const QString& drawing, double X, double Y, double ds, double* Lt, double* Ds)
{
    if (ListAline.empty())
        drawingFile = drawing;
    ensureAlignment();
    route_setup::GetLytrinhKcOffset(ListAline, X, Y, ds, Lt, Ds);
}

void RouteSetup::nameStakes() { ListYTC = Ganten(ListTD, settings.CBoxName); }

void RouteSetup::clear()
{
    pieces = PickedPieces();
    ListAline.clear();
    ListTD.clear();
    ListYTC.clear();
    StakesComputed = false;
}

RouteSetup& routeSetup()
{
    static RouteSetup r;
    return r;
}

} // namespace route_setup
