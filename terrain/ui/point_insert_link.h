#pragma once
// What the point insertion tools take from the point-insertion settings form
// ("Đặt thông số chèn điểm"): its values, the running number of single
// points, the region state of the region tools, and the few showings of the
// form they need. The form binds itself to the link; while it has not, the
// values held here stand and nothing is shown.

#include "terrain/point_insertion.h"

#include <functional>
#include <vector>

struct PointInsertLink {
    terrain::PointInsertSettings settings;
    int ChenD = 0;                   // the number of the next single point (0: none placed yet)
    int RegionInsertKind = 0;        // 1 to 4: clicked / polyline region, model / control elevations
    int RadioItem = 0;               // 0: control elevation typed, 1: taken from the region
    std::vector<double> RegionX, RegionY;    // corners of the clicked region: northings, eastings
    std::vector<terrain::tDiemB> RegionList; // the picked polyline regions

    // The spacing confirmed in the form; 0 until it was first confirmed.
    std::function<double()> confirmedSpacing;
    // Lays the form out (`full`: with the control elevation group), sets its
    // option to `radioItem` when that is 0 or 1, shows it modally and reads
    // its values back into `settings`.
    std::function<void(bool full, int radioItem)> showSettings;
    // The reduced layout for the control elevation, modally; the value is in
    // settings.InsertControlHeight afterwards.
    std::function<void()> askControlHeight;
    // Closes the form when it shows, reading its values back.
    std::function<void()> closeSettings;
    // Writes `next` into the form's first-number box.
    std::function<void(int next)> showNextNumber;
};

// The one link of the program.
PointInsertLink& pointInsertLink();
