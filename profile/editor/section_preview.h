#pragma once
// The cross-section preview beside the section grids: the current stake's
// section drawn as a line through its points, each point with a line down to
// the base line, from what the grids hold as the user types.
//
// Drawing coordinates: 2 drawing units a metre both ways; the stake's centre
// point, standing for its height Hdt, at (50, 55); left points to the left of
// it (x decreasing), right points to the right; the base line at y = 10.
// Layers: "Tim" 1 (the base block), "TN" 3 (the ground line), "C" 8 (the
// lines down to the base), "D" 9.
//
// Rows are read as the user left them: a cell that is not a number counts as
// 0 and nothing is ever asked or shown; the computation that writes heights
// (Tinhdocaotracngang) is the one that checks.

#include "profile/editor/section_computations.h"

namespace platform::cad {
class CadDocument;
}

namespace profile {

inline constexpr double kPreviewCentreX = 50, kPreviewCentreY = 55, kPreviewBaseY = 10, kPreviewUnitsPerMetre = 2;

// The base drawing "ViewTN" (its axes) into `doc`, with the four layers,
// "Tim" current, inserted at (50, 10). Nothing when `blockFile` (X.dwg found
// as X.dxf) does not exist; false then, or when it cannot be read.
bool InsertPreviewBlock(platform::cad::CadDocument& doc, const QString& blockFile);

// The preview's state, carried from row to row and from drawing to drawing.
class TSectionPreview {
public:
    double hh = 0;       // reference height the current row is measured from (m)
    double Tss = 0;      // distance accumulated from the centre or the last reference point (m)
    double Cmm = 0, Cgg = 0; // carried instrument and target heights ("Cao máy", "Cao gương")
    double XX = 0, YY = 0;   // the pen: drawing coordinates of the previous point
    int Maa = 0;         // code ("Mã tính") of the last row drawn
    double Hpre = 0;     // height of the previous point of the side (m)

    // One measured row: its code, the distance x from the previous point and
    // the height y, the instrument and target heights it carries on, and the
    // walk after it.
    struct MeasuredLine {
        int code = 0;
        double x = 0, y = 0, Cm = 0, Cg = 0;
        SectionWalk walk;
    };
    MeasuredLine TinhdoccaoTNLine(const platform::GridModel& grid, int ARow, int Ik) const;
    // One height row (distance kind 0 individual, 1 cumulative): the distance
    // from the previous point and the height.
    SectionStep GetTNDC(const platform::GridModel& grid, int ARow, double accumulated, int distanceKind) const;

    // Row ARow of `grid` (one of d's four section grids) drawn into `view`
    // and the state moved on; nothing at all without a view.
    void VeTNView(platform::cad::CadDocument* view, const ProfileDocument& d, const platform::GridModel& grid, int ARow,
                  double StakeHeight);
    // One side of stake StakeIndex from `grid`: every row whose first two
    // cells hold something, the first of them from the centre point.
    void VeTNViewAll(platform::cad::CadDocument* view, const ProfileDocument& d, const platform::GridModel& grid,
                     int StakeIndex);

private:
    bool sideStart_ = false;
};

} // namespace profile
