#pragma once
// The automatic network figure ("Tự tạo đồ hình"): sides chosen by length,
// short ones first, growing the length window by 100 m a pass, so that no
// two sides cross and no side closes a triangle; optionally base sides
// between known points (not measured, not crossing-tested). Then the angle
// stations of the sides. The figure read back from the drawing's point
// blocks and lines ("Cập nhật đồ hình từ BV"), the blocks placed for the
// points ("Rải điểm") and the side table drawn ("Vẽ lưới kiểm tra").
//
// Lengths in metres; drawing X = east (Y), drawing Y = north (X), Z = height.

#include "network/plane/builder_core.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace plane {

struct FigureLimits {
    double smin = 20, smax = 350;   // sides
    double bmin = 100, bmax = 800;  // base sides
    bool baseSides = false;         // "Tạo cạnh gốc"
};

// The limits of the builder's length boxes. Settings the passes cannot run
// on (a longest side of 0 or less, a shortest side above the longest, base
// sides with a shortest above the longest) end with platform::Failure.
FigureLimits ReadFigureLimits(const BuilderSettings& s);

// Progress of the passes ("Xử lý tạo cạnh thứ: n, Cạnh: A→B").
using FigureProgress = std::function<void(const QString&)>;

// TaodohinhduongchuyentheoKC over doc.ListPointMB: the side list (base sides
// with G set), in the order the passes add them. The side counts (OK) of
// the points are updated. A stop request ends the passes with the sides
// found so far.
std::vector<TTenCanh> TaodohinhduongchuyentheoKC(BuilderDocument& doc, const FigureLimits& limits,
                                                 const FigureProgress& progress = {});

// TuTaodohinh after its question: reads the coordinate grid, makes the
// figure and writes the side and angle tables (the angle table only when
// not stopped). The sides are returned for the drawing.
std::vector<TTenCanh> TuTaodohinh(BuilderDocument& doc, const FigureProgress& progress = {});

// CapNhatDohinhtuluoi on a drawing: point blocks (name from the DESC, DESP,
// DCC2 or GPS attribute, known by GPS), lines longer than 10 m whose ends lie
// within 0.0001 m of a block; duplicate names reported through `duplicate`
// (one call a pair), and so is each block left out for lying beyond 1e15 m
// (or at no number). Fills the three grids; false when no side was found.
bool CapNhatDohinhtuluoi(BuilderDocument& doc, const platform::cad::CadDocument& drawing,
                         const std::function<void(const QString&)>& duplicate = {});

// RaidiemKC: a block per point on layer "DIEMKC" ("gps" for a known point,
// "dcc2" otherwise, the name in the tag "GPS" or "DCC2", height with 3
// decimals) at (Y, X, H), scale from EditCC. The block definitions are
// made in the drawing when it has none of those names.
void RaidiemKC(BuilderDocument& doc, platform::cad::CadDocument& drawing, const QString& supportFolder);
// XoaLuoiMB: every line on layer "LuoiMB" erased.
void XoaLuoiMB(platform::cad::CadDocument& drawing);
// VeCanhDohinh: the drawn network erased, then one line per side on "LuoiMB".
void VeCanhDohinh(platform::cad::CadDocument& drawing, const std::vector<TTenCanh>& sides);
// VeLuoiKiemtra: the side table drawn between the points of the list
// (names compared exactly).
void VeLuoiKiemtra(BuilderDocument& doc, platform::cad::CadDocument& drawing);

} // namespace plane
