#pragma once
// The centreline of a route from its apex table: every stake at the stake
// interval, the main points of each curve (ND, TD, P, TC, NC), the special
// stakes that restart the chainage, the start and end points, each with its
// two side stakes; the per-apex curve elements and the lines of the route
// files, computed over plain records (no grid, no file).
//
// X northing, Y easting, metres; angles in radians unless a field says
// degrees. See route_geometry.h for the formulas of one apex.
#include "route/alignment/route_geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace route_alignment {

// One row of the apex table: the start point, an apex with its radius R and
// transition length L, or the end point (R, L unused).
struct ApexRow {
    QString name;
    real X = 0;
    real Y = 0;
    real R = 0;
    real L = 0;
    int gridRow = 0; // the grid row it came from (messages)
};

// "Tọa độ", "Lý trình thông toàn tuyến  ", "Đúng lý trình đặc biệt ".
enum class SpecialStakeMode { Coordinates, ThroughChainage, OwnChainage };

struct SpecialStake {
    QString name;      // upper-cased
    real chainage = 0; // given (chainage modes) or found (coordinate mode)
    real X = 0;
    real Y = 0;
    bool used = false;
};

struct CenterlineOptions {
    QString projectName;
    QString calculator;       // "Người tính:" of the report
    real startChainage = 0;
    real interval = 20;
    real offset = 50;         // side stakes, plain plane distance
    QString dateText;         // "dd/mm/yyyy"
    int correction = 3;       // RadioGroup17
    bool chainageLabels = true; // CheckBox2: first field of .tdt and .dpf
    SpecialStakeMode mode = SpecialStakeMode::Coordinates;
    // More stakes than any road has (1000 km staked every metre): a walk that
    // would write more is refused before it writes one.
    real maxStakes = 1e6L;
};

// One written stake.
struct StakeRecord {
    int number = 0;
    QString name; // as generated (blank names are 9 blanks)
    real L = 0;
    RoutePoint centre, left, right;
};

// What one apex gave, for the report, the .bdc line and the drawing.
// The points before and after an apex (P0, P2) and their names are the
// walk's: CenterlineResult gives them.
struct ApexResult {
    QString name;
    QString side;     // "P" right, "T" left
    QString relation; // 7 blanks, " THUẬN " or " NGHỊCH"
    bool transition = false;
    RoutePoint P1;
    real az10Deg = 0, az12Deg = 0, beta = 0, alphaDeg = 0;
    real D01 = 0, D12 = 0;
    CurveElements curve;
    real Tprev = 0;
    RoutePoint ND, TD, P, TC, NC, C;
    real chND = 0, chTD = 0, chP = 0, chTC = 0, chNC = 0, midChainage = 0;
    real ytcChainage = 0; // chP as the curve-file line gives it: when the midpoint was staked (a later break shifts chP)

    // The angles in degrees, minutes and seconds, split from the degrees
    // above when they are read (a walk of many apexes holds the degrees
    // alone). apexAngle: 179 − αD, 59 − αM, 60 − αS.
    DmsParts az10() const { return SplitDegrees(az10Deg); }
    DmsParts az12() const { return SplitDegrees(az12Deg); }
    DmsParts alpha() const { return SplitDegrees(alphaDeg); }
    DmsParts apexAngle() const
    {
        const DmsParts a = alpha();
        return {179 - a.D, 59 - a.M, 60 - a.S};
    }
};
// An apex result holds its long-double records and its texts, no more (a
// walk holds one an apex).
static_assert(sizeof(ApexResult) <= 656);

struct CenterlineResult {
    std::vector<StakeRecord> stakes;
    std::vector<ApexResult> apexes;
    // the route's first and last points (the rows before the first apex and
    // after the last)
    QString startName, endName;
    RoutePoint start, end;
    // The report's stake rows leg by leg: legStakes[i] are the stakes written
    // while the leg of index i (first apex 0, ..., last leg n) was walked.
    std::vector<std::vector<int>> legStakes;
    QStringList messages;
    int errorCount = 0;
    bool chainageLabels = true; // the options' first field of the .tdt and .dpf lines

    // The point before apex i (P0) and the point after it (P2), and their
    // names: the apexes' neighbours, or the route's ends.
    const RoutePoint& previousPoint(size_t i) const { return i == 0 ? start : apexes[i - 1].P1; }
    const RoutePoint& nextPoint(size_t i) const { return i + 1 >= apexes.size() ? end : apexes[i + 1].P1; }
    const QString& previousName(size_t i) const { return i == 0 ? startName : apexes[i - 1].name; }
    const QString& nextName(size_t i) const { return i + 1 >= apexes.size() ? endName : apexes[i + 1].name; }
};

// The route files of a walk. Their lines are made from the stakes and the
// apexes when a file is written, one file at a time: a walk of many stakes
// holds its records, not seven formatted lines of each.
enum class RouteList { Tdt, Bdc, Ytc, Dpf, Asc, OfsT, OfsP };
QStringList RouteFileLines(const CenterlineResult& result, RouteList list);
// Calls f(line) for each of them, in order, with no list of them made.
void ForEachRouteFileLine(const CenterlineResult& result, RouteList list, const std::function<void(const QString&)>& f);

// The fixed-width curve-file line of one apex: side letter and 9 blanks,
// Str(P:13:3), the apex angle Str(D:4:0) Str(M:3:0) Str(S:5:1), Str(R:11:3),
// Str(L:11:3), the apex stake name " D" + apex number and 9 blanks.
QString YtcLine(const QString& side, real midChainage, const DmsParts& apexAngle, real R, real L, const QString& apexName);

// The walk over rows (start point, apexes, end point; at least three).
CenterlineResult ComputeCenterline(const std::vector<ApexRow>& rows, std::vector<SpecialStake> specials,
                                   const CenterlineOptions& options);

// The chainages of the special stakes typed in the mode "Lý trình thông toàn
// tuyến  " (through chainage), re-based after each break: entry j keeps its
// distance from entry j−1 in the chainage system entry j−1 sets.
void RebaseThroughChainages(std::vector<SpecialStake>& specials);

} // namespace route_alignment
