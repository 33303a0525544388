#pragma once
// Survey point blocks placed from the terrain model: one at a clicked point,
// or many on a randomised grid filling a region, at the model's elevation or
// at a control elevation spread by a small random difference.
//
// Regions are given as the program's survey lists: X northings, Y eastings
// (metres); the drawing's x is the easting and y the northing.

#include "terrain/dtm.h"

#include <QString>

#include <random>
#include <vector>

namespace platform::cad {
class CadDocument;
struct Entity;
} // namespace platform::cad

namespace terrain {

// The values of the point-insertion settings form.
struct PointInsertSettings {
    double InsertPointSize = 2;          // block scale
    double InsertPointRotation = 0;      // radians
    int InsertPointDecimals = 2;         // of a single point's elevation text
    double InsertSpacing = 20;           // s, m
    double InsertRandomOffset = 5;       // o, m
    double InsertHeightDeviation = 0.20; // m
    double InsertSurfaceJitter = 3;      // cm
    int InsertPointCounter = 0;          // the last number a region point used
    double InsertControlHeight = 0;      // m
    int BlockKind = 0;                   // 0 "point", 1 "pointx", 2 "pointx1"
    bool AdjustToSurface = false;        // "Hiệu chỉnh độ cao điểm thêm theo bề mặt"
    QString SupportFolder;               // where point.dxf … lie; the program's "Support" when empty
};

// One polyline region.
struct tDiemB {
    std::vector<double> X, Y;
    bool Chen = false;
};

// The grid steps must be positive: a spacing above 0 and above the random
// offset. False with the message to show otherwise.
bool InsertStepsValid(const PointInsertSettings& s, QString* message);

// Places the blocks, loading each block file once per inserter.
class PointInserter {
public:
    PointInserter(platform::cad::CadDocument& doc, PointInsertSettings& settings);
    // Inserts block kind `kind` at (northing, easting, z) named `name`; false
    // when its block file cannot be added.
    bool insert(int kind, double x, double y, double z, const QString& name, int decimals);
    // Region points go to the layer "DiemBD" (colour 7), by layer.
    void useRegionLayer();
    // A uniform integer from lo up to hi - 1 (lo when the range is empty).
    int uniform(int lo, int hi);

private:
    platform::cad::CadDocument& doc_;
    PointInsertSettings& s_;
    int blocks_[3] = {-2, -2, -2};
    std::mt19937_64 rng_;
};

// The grid nodes of a region that lie inside it, in fill order. Nothing when
// the region has fewer than 3 corners or the steps are not positive.
std::vector<std::pair<double, double>> RegionNodes(const std::vector<double>& X, const std::vector<double>& Y,
                                                   const PointInsertSettings& s, PointInserter& in);

// One point at the clicked drawing point (x east, y north) with the model's
// elevation, named `number`; false outside the model or without triangles.
bool ChendiemDTM(const TDTM& dtm, platform::cad::CadDocument& doc, PointInsertSettings& s, int mode, double pickedX,
                 double pickedY, int number, double* z = nullptr);

// Fills a region at the model's elevations (jittered when AdjustToSurface);
// the number of points placed.
int FillRegionFromModel(const TDTM& dtm, PointInserter& in, PointInsertSettings& s, const std::vector<double>& X,
                        const std::vector<double>& Y);
// Fills a region at the control elevation, each point spread within ± the
// height deviation in whole centimetres.
int FillRegionAtControl(PointInserter& in, PointInsertSettings& s, const std::vector<double>& X,
                        const std::vector<double>& Y);

// The control elevation an entity carries (a number text, or a survey point
// block's elevation), with its point as (northing, easting).
bool ControlElevationOf(const platform::cad::CadDocument& doc, const platform::cad::Entity& e, double& z,
                        double& northing, double& easting);

// Appends a region for every selected polyline of 3 vertices or more that
// the list does not hold yet (northings from the drawing's y, eastings from
// its x); the number appended.
int SelectVungChenDiem(const platform::cad::CadDocument& doc, std::vector<tDiemB>& regions);

// The control elevation of the first entity, in drawing order, that carries
// one and lies inside the region; false when none does.
bool FirstControlElevationIn(const platform::cad::CadDocument& doc, const std::vector<double>& X,
                             const std::vector<double>& Y, double& z);

// Fills every polyline region holding an entity with a control elevation at
// that elevation (one entity fills one region); the number of points.
int FillRegionsAtTheirControl(platform::cad::CadDocument& doc, PointInserter& in, PointInsertSettings& s,
                              std::vector<tDiemB>& regions);

// The first number the next fill should take: the one after the last used.
inline int NextPointNumber(const PointInsertSettings& s) { return s.InsertPointCounter + 1; }

} // namespace terrain
