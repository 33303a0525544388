#pragma once
// Placemarks of a KML or KMZ file as the system-2 points (WGS-84 latitude and
// longitude) of the common-point table.

#include "datum/grid_values.h"

#include <QString>
#include <vector>

namespace drawtools {

struct TPlacemarkPoint {
    QString name;
    double B = 0, L = 0;  // degrees
};

// The first point of every placemark, in file order. Throws platform::Failure
// when the file cannot be read.
std::vector<TPlacemarkPoint> ReadPlacemarkPoints(const QString& path);

// Fills the table: a row with name, X1 and Y1 takes latitude and longitude
// from the first placemark of its name (compared in upper case); any other
// row takes the next placemark not yet in the table, with its number and
// name. Rows are added for placemarks left over. Returns the rows filled.
int FillPlacemarks(datum::TCellTable& grid, const std::vector<TPlacemarkPoint>& placemarks);

} // namespace drawtools

namespace drawtools_ui {
// ReadPlacemarkPoints and FillPlacemarks of a file; the count of rows filled.
int LoadKMLDiemTrung(datum::TCellTable& grid, const QString& path);
} // namespace drawtools_ui
