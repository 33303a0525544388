#pragma once
// Section heights from the terrain model and 3D breaklines: every stake's
// centre height and the ground points of its two section lines, where the
// lines cross the edges of the model's triangles (height along the edge) or
// the segments of 3D lines (height along the segment). The section lines are
// first cut back at the surface boundary and the holes. Triangles are kept
// in a grid by extent, so a section line only meets the triangles near it.

#include "route/setup/route_records.h"

#include "terrain/surface_limits.h"

#include <QString>

#include <vector>

namespace platform::cad {
class CadDocument;
}
namespace terrain {
class TDTM;
}

namespace route_setup {

// A 3D line of a chosen layer: northing x, easting y, height h per vertex.
struct TPlineBV {
    QString La;
    std::vector<double> x, y, h;
};
using BreaklineList3D = std::vector<TPlineBV>;

// Segment P1P2 against segment P3P4 (the same axis order for all four).
// Giaocat2: the crossing lies on both segments (1e-9). Giaocat: it lies on
// the first segment at least 0.5 from each of its ends, and on the second
// (1e-5). The crossing point in (*X, *Y); false for parallel lines.
bool Giaocat2(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double* X, double* Y);
bool Giaocat(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double* X, double* Y);

// The triangles of a model in a grid by extent.
class TriangleGrid {
public:
    explicit TriangleGrid(const terrain::TDTM& dtm);
    bool empty() const { return tris_.empty(); }
    // Calls f(triangle index) once for every triangle whose extent meets the
    // box of segment (e1, n1)-(e2, n2) (easting, northing).
    template <class F> void along(double e1, double n1, double e2, double n2, F&& f) const;
    const terrain::TDTM& dtm() const { return dtm_; }

private:
    void cellsOf(double e1, double n1, double e2, double n2, long* c0, long* c1, long* r0, long* r1) const;
    const terrain::TDTM& dtm_;
    std::vector<int> tris_;                 // triangle indices per cell, cells back to back
    std::vector<int> start_;                // first entry of each cell, cols·rows + 1
    double e0_ = 0, n0_ = 0, size_ = 1;
    long cols_ = 0, rows_ = 0;
    mutable std::vector<unsigned> seen_;
    mutable unsigned stamp_ = 0;
};

// The options of the heights step.
struct SectionHeightOptions {
    double wL = 50, wR = 50;
    bool CheckBox3D = false;     // only the 3D lines give section points
    bool CheckBoxLayTN = false;  // the 3D lines, and the model beyond them
    bool ProfileHeightsLoaded = false;
};

// The two section ends of `st` cut at the boundary and the holes: the
// crossing nearest to the centre on each side; the holes only when a side
// found no boundary crossing. Ends as (northing, easting).
void CutSectionAtLimits(const TTD& st, const std::vector<terrain::TPlines>& boundary,
                        const std::vector<terrain::TPlines>& holes, double* lx, double* ly, double* rx, double* ry);

// Samples stake `st` between its centre and the ends (lx, ly), (rx, ry)
// (northing, easting): its centre height and the ten section lists, every
// edge of every triangle along each line tested and crossings closer than
// 1e-5 to each other kept once, and each end point with its height in the
// model when the model covers it. False (the lists left as they were) when
// its centre lies in no triangle. `shortSides` (optional) grows by the
// sides whose end lies outside the model: they end at their last crossing.
bool ToadoDC_TN_DCTD_Chitiet(const TriangleGrid& grid, const BreaklineList3D& lines, const SectionHeightOptions& o, TTD& st,
                             double lx, double ly, double rx, double ry, int* shortSides = nullptr);

// The crossings of the section line from centre (cx, cy) to its end (ex, ey)
// with the 3D lines within half-width w, sorted by offset; codes are the
// lines' layers.
void Laydiemcat3D(const BreaklineList3D& lines, double w, double ex, double ey, double cx, double cy, std::vector<double>& xs,
                  std::vector<double>& ys, QStringList& cs, std::vector<double>& hs, std::vector<double>& ss);

// The heights step for all stakes: new lists, cut, sampled, `CheckTD` set.
// The number of stakes whose centre lies in the model; `shortSides`
// (optional) the sides of those stakes that end short of their width
// because the model ends first.
int SampleStakes(StakeList& stakes, const terrain::TDTM& dtm, const BreaklineList3D& lines,
                 const std::vector<terrain::TPlines>& boundary, const std::vector<terrain::TPlines>& holes,
                 const SectionHeightOptions& o, int* shortSides = nullptr);

// The layers of the drawing's lines and polylines, in the order they first
// appear.
QStringList Line3DLayers(const platform::cad::CadDocument& doc);
// Whether a layer listed for the first time is ticked: every layer but
// "TINVIEW", "TIN", "TIMTUYEN", "TIM", "DM_CON", "DM_CAI" (any case).
bool Line3DLayerTickedFirst(const QString& layer);
// The 3D lines of the drawing's lines and polylines on the `ticked` layers
// (compared trimmed, in upper case): northing = drawing Y, easting = X.
BreaklineList3D GetLine3D(const platform::cad::CadDocument& doc, const QStringList& ticked);

// ---- template ----
template <class F> void TriangleGrid::along(double e1, double n1, double e2, double n2, F&& f) const
{
    if (tris_.empty())
        return;
    long c0, c1, r0, r1;
    cellsOf(e1, n1, e2, n2, &c0, &c1, &r0, &r1);
    if (c0 > c1 || r0 > r1)
        return;
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        stamp_ = 1;
    }
    for (long r = r0; r <= r1; ++r)
        for (long c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r * cols_ + c);
            for (int k = start_[cell]; k < start_[cell + 1]; ++k) {
                const int t = tris_[size_t(k)];
                if (seen_[size_t(t)] == stamp_)
                    continue;
                seen_[size_t(t)] = stamp_;
                f(t);
            }
        }
}

} // namespace route_setup
