#pragma once
// The coordinates a full control-point card shows: the point in its own
// system (plane and latitude/longitude), on WGS-84 and in UTM on WGS-84.

#include "datum/drawing_transform.h"
#include "datum/local_fit.h"

#include <QString>

namespace drawtools {

// Items of the card dialog's system box "Hệ tọa độ, độ cao mốc".
enum CardSystem { kCardVN2000 = 0, kCardWGS84 = 1, kCardHN72 = 2, kCardUTM1975 = 3 };
const QStringList& cardSystemNames();  // "VN2000", "WGS-84", " HN72", "UTM trước 75"

struct TCardCoordinates {
    QString sBL, sLL, sXL, sYL;  // own system
    QString sBW, sLW, sXW, sYW;  // WGS-84 and UTM
    int Zone = 48;
    bool wgsKnown = true;        // false: HN72 without common points
};

// A latitude or longitude as the cards write it: 21° 1' 36.59"N.
QString cardDegreeText(double degrees, bool latitude);
// The UTM zone of a longitude (degrees) and its central meridian (radians).
int UTMZone(double longitude, double& centralMeridian);

class CardProjection {
public:
    // SetProjection: the system item, the zone item (0 "3°", 1 "6°") and the
    // meridian texts; the common points serve " HN72" (may be null).
    void SetProjection(int system, int zone, const QString& degrees, const QString& minutes,
                       const datum::CommonPointList* commonPoints);
    TCardCoordinates ChuyenToado(double X, double Y, double H);

    double Heso = 0.9999, L0 = 0, BK = 6378137, FF = 0, EE = 0;
    QString EllipsoidName;
    double LastFitX = 0, LastFitY = 0;
    int fitsMade = 0;

private:
    int system_ = kCardVN2000;
    const datum::CommonPointList* points_ = nullptr;
    datum::TLocalFit fit_;
    datum::CommonPointIndex index_;
};

} // namespace drawtools
