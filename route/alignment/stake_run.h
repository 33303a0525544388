#pragma once
// Stake-list coordinates: a route given as a stake list with its curve table
// and two start points is rebuilt apex by apex, and every named stake is
// placed on its tangent, transition or arc. The rebuilt apexes go to
// <base>.tdd (or are taken from it), the stakes to <base>.tdt; the stakes
// may be drawn (points, names, ticks, the centreline with its grid and apex
// table), then the offset stakes (<base>OS.tdt) or the cross-section points
// (<base>.tdcn, <base>.lbd) follow.
//
// X is the northing and Y the easting (metres); the start points give only
// the direction of the first leg. No projection scale correction is applied.
#include "route/alignment/stake_list.h"

#include <QString>

#include <functional>

namespace platform::cad {
class CadDocument;
}

namespace route_alignment {

// Which of the coordinate page's projects the run belongs to; only the
// both-sides project keeps its side points out of the road edges.
enum class StakeProjectKind { TwoSide, CrossSection, Profile };

// The settings form's boxes the runs read.
struct StakeRunOptions {
    bool insertControlPoints = false; // "Chèn điểm lưới khống chế mặt bằng"
    bool createDrawing = true;        // "Tạo bản vẽ"
    bool apexesFromFile = false;      // "Nhận tọa độ đỉnh từ file (*.tdd)"
    bool drawStakeNames = true;       // "Load tên cọc lên bản vẽ cách tim tuyến:"
    bool drawStakePoints = true;      // "Load điểm tim tuyến lên bản vẽ"
    bool plotAllPoints = true;        // "Load tất cả điểm lên bản vẽ:  tên lớp:"
};

// Everything one run works with.
struct StakeRun {
    StakeListState st;
    StakeSettings settings;
    StakeRunOptions options;
    StakeProjectKind kind = StakeProjectKind::CrossSection;
    RoutePoint start1, start2; // "Điểm đầu 1", "Điểm đầu 2"
    platform::cad::CadDocument* doc = nullptr; // the drawing in front (may be absent)
    QString supportFolder;
    // Shows the .tdd in the page's error memo after a count mismatch.
    std::function<void(const QString& tddFile)> showApexFileInMemo;
    // The point block of the stakes was loaded.
    bool stakeBlockLoaded = false;
};

// "Tổng số đỉnh trong tệp: " + file + " Lớn hơn …" / " Nhỏ hơn đường cong trong bảng đường cong".
QString ApexCountMismatchText(const QString& tddFile, bool more);

// The run: fills run.st from the stakes (already read from the grid), writes
// <base>.tdd (unless taken from it) and <base>.tdt, draws what the options
// ask. platform::Failure for input it cannot set out (unsorted stakes,
// overlapping curves, a clothoid that cannot close, a file that cannot be
// written); nothing is written then.
void ComputeCenterlineStakes(StakeRun& run, const QString& fileName, StakeList& stakes);

// Placement of stake s by curve j (1-based): sets run.st.working when the
// stake lies in a stretch curve j answers for.
void StakePointAtCircularApex(StakeRun& run, const StakeList& stakes, int s, int j);
void StakePointAtTransitionApex(StakeRun& run, const StakeList& stakes, int s, int j);

// Stake names alternately left ("TimT", odd indices) and right ("TimP"),
// and a tick ("gachtim") across the route at every stake.
void DrawStakeNamesAndTicks(StakeRun& run, const StakeList& stakes);

// The apex table under the route and the control-point table beside it.
void DrawApexTable(StakeRun& run);
void DrawControlPointTable(StakeRun& run, const QString& fileName);

} // namespace route_alignment

namespace route_alignment {

// The settings form as the coordinate page's stake runs use it.
class StakeRunDialog {
public:
    virtual ~StakeRunDialog() = default;
    // Fills the start-point grid from a .dau (platform::Failure when it cannot).
    virtual void loadStartPoints(const QString& dauFile) = 0;
    // The start-point cell of row 1 or 2, column 2 (X) or 3 (Y), trimmed.
    virtual QString startPointText(int row, int column) const = 0;
    // Ticks "Chèn điểm lưới khống chế mặt bằng" when the .xyh exists, enables
    // "Nhận tọa độ đỉnh từ file (*.tdd)" and the road-edge controls.
    virtual void prepare(bool controlPoints, bool apexFileChoice, bool edgeControls) = 0;
    // Shows it modally; false when the user left it without "Chấp thuận".
    virtual bool exec() = 0;
    virtual StakeSettings settings() const = 0;
    virtual StakeRunOptions options() const = 0;
};

// The runs of the both-sides (".opex") and the cross-section (".dcfx")
// projects: the settings form, the start points (read after it, checked, and
// kept in <base>.dau, asked before a changed one is replaced), `readStakes`
// (the stake grid into `stakes` and run.st), the stakes, the control-point
// table, then the offset-stake file or the cross-section points. A Cancel
// raises platform::Abort.
void ComputeTwoSideStakes(StakeRun& run, const QString& fileName, StakeList& stakes, StakeRunDialog& dialog,
                          const std::function<void(StakeRun&, StakeList&)>& readStakes);
void ComputeCrossSectionStakes(StakeRun& run, const QString& fileName, StakeList& stakes, StakeRunDialog& dialog,
                               const std::function<void(StakeRun&, StakeList&)>& readStakes);

} // namespace route_alignment
