#pragma once
// The state of the point insertion tools beside the settings of the
// point-insertion form (drawing/add_point_auto.h): the running number of
// single points and the regions of the region tools.

#include "terrain/point_insertion.h"

#include <QString>

#include <vector>

struct PointInsertState {
    int ChenD = 0;                           // the number of the next single point (0: none placed yet)
    int RegionInsertKind = 0;                // 1 to 4: clicked / polyline region, model / control elevations
    std::vector<double> RegionX, RegionY;    // corners of the clicked region: northings, eastings
    std::vector<terrain::tDiemB> RegionList; // the picked polyline regions
    QString SupportFolder;                   // where the point blocks lie; the program's "Support" when empty
};

// The one state of the program.
PointInsertState& pointInsertState();

// The form's settings as the inserters take them.
terrain::PointInsertSettings CurrentInsertSettings();
