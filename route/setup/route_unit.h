#pragma once
// The state of route set-up for the whole run: the settings, the picked
// pieces, the route, its stakes and curve table, and the drawing the route
// belongs to (its side files ".Aline", ".tdtim" are named after it). The
// route commands of the drawing window call the operations below.

#include "route/setup/alignment_build.h"
#include "route/setup/route_records.h"
#include "route/setup/route_stakes.h"
#include "route/setup/setup_settings.h"
#include "route/setup/survey_points.h"

#include <QString>

#include <functional>

namespace platform::cad {
class CadDocument;
}

namespace route_setup {

class RouteSetup {
public:
    RouteSettings settings;
    PickedPieces pieces;
    AlineList ListAline;
    StakeList ListTD;
    CurveTable ListYTC;
    bool StakesComputed = false;
    // The surveyed points read from the drawing for the centreline (TD) and
    // the sections (TN).
    SurveyPointList ListPDatTD, ListPDatTN;
    double RouteStartX = 0, RouteStartY = 0;
    double RouteStartChainage = 0;
    double FirstCurveTDChainage = 0;
    // The drawing that holds the route ("" while unsaved) and where unsaved
    // drawings keep their side files.
    QString drawingFile;
    QString dataFolder;
    QString supportFolder;

    QString alineFile() const;
    QString tdtimFile() const;
    // The side files of an unsaved drawing go to the data folder.
    bool sideFilesInDataFolder() const { return drawingFile.trimmed().isEmpty(); }

    // New settings from the dialog: the values refreshed, and the stakes
    // dropped when a setting that places them changed.
    void applySettings(const RouteSettings& s);

    // Loads the alignment file when no route is in memory; true when there
    // is a route afterwards.
    bool ensureAlignment();
    // Computes the stakes when there are none or they are out of date; true
    // when there are stakes afterwards.
    bool ensureStakes();

    // Builds the route from the picked pieces from the start point and
    // chainage, writes ".Aline" and computes the stakes. The message for the
    // user when nothing could be built (empty on success); `saveError` gets
    // the reason a written file failed.
    QString build(const AskFirstCurveChainage& askTD, QString* saveError = nullptr);

    // The chainage and offset of point (X northing, Y easting) on the route
    // of `drawing` (its ".Aline" read when no route is in memory), with
    // tolerance ds (metres); both −9999 when it is not on the route.
    void GetLytrinhKcOffset(const QString& drawing, double X, double Y, double ds, double* Lt, double* Ds);

    // Names the stakes and rebuilds the curve table.
    void nameStakes();

    // Forgets the route and its stakes (another drawing, a new pick).
    void clear();
};

// The program's one route set-up.
RouteSetup& routeSetup();

} // namespace route_setup
