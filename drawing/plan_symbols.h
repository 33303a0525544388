#pragma once
// The symbols of a topographic plan: houses drawn from clicked corners with
// the mark of their building kind, and slope hachures (rows of short and long
// ticks) along one edge or between two edges.
//
// Survey terms for the house corners and azimuths: X northing, Y easting;
// an azimuth runs from north towards east, in [0, 2π). The drawing gets them
// as (easting, northing, height).

#include "platform/cad/entity.h"

#include <QString>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace drawing {

using platform::cad::CadDocument;
using platform::cad::EntityId;

// Azimuth from point 1 to point 2 (0 for one point twice).
double DirectionAzimuth(double X1, double Y1, double X2, double Y2);

// The house being drawn: corners 1 to 4 (clicked or computed), the ridge
// ends 5 and 6; element 0 unused.
struct HouseState {
    double X[7] = {}, Y[7] = {}, H[7] = {};
    double DirectionX = 0, DirectionY = 0;   // the side click of the two-point house
    double Width = 0;                        // its typed width
    double CornerDeviation[4] = {};          // 1..3: |corner angle − π/2|
    double CentreX = 0, CentreY = 0;
    double RidgeInset = 0;
};
HouseState& houseState();

// Azimuth from corner i to corner j of houseState() (3π/2 for one place twice).
double HouseCornerAzimuth(int i, int j);

// The kind a typed house text names: 'B' flat, 'N' tiled, 'T' temporary,
// 0 any other text (drawn as a label).
char HouseKindOf(const QString& text);

// The text height of the house labels (`TypedTextHeight`; 2 for 0).
struct HouseLabelHeight {
    double height = 0;
};
HouseLabelHeight& houseLabelHeight();

// The outline 1-2-4-3-1 of houseState() and its mark.
void DrawHouseOutline(CadDocument& doc, const QString& kind);
// The three dispatches: computes the corner deviations and draws by mode
// (107 two clicks and a side, 108 three corners, 109 four corners). False
// when nothing was drawn (three corners without one nearest a right angle).
bool DispatchHouseDrawing(CadDocument& doc, int mode, const QString& kind);
void DrawHouseFromTwoPoints(CadDocument& doc, const QString& kind);
bool DrawHouseFromThreePoints(CadDocument& doc, const QString& kind);
void DrawHouseFromFourPoints(CadDocument& doc, const QString& kind);

// ---- crossings ----

// The crossing of the infinite lines P1P2 and P3P4; false when parallel.
bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double* x, double* y);
// The same, true only when the crossing lies on the segment P3P4, ends included.
bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double* x, double* y);

// ---- slopes ----

// The single-slope settings ("ĐẶT TALUY ĐƠN").
struct SlopeSettings {
    int LongEvery = 2;          // entry + 1: every LongEvery-th tick is long
    double ShortLength = 1;
    double LongLength = 2;
    double Spacing = 1;
    QString Layer = QStringLiteral("Taluy");
};
// The double-slope settings ("ĐẶT TALUY KÉP").
struct DoubleSlopeSettings {
    int LongEvery = 2;
    double MinShort = 1;
    double MaxShort = 2;
    double Spacing = 1;
    QString Layer = QStringLiteral("Taluy");
};
// The program's values, kept between uses.
SlopeSettings& slopeSettings();
DoubleSlopeSettings& doubleSlopeSettings();

// Why settings cannot draw ("" when they can): a spacing of 0 or less, a
// period below 1, lengths that are no numbers.
QString SlopeSettingsError(const SlopeSettings& s);
QString SlopeSettingsError(const DoubleSlopeSettings& s);

// Drawing terms from here on: x easting, y northing.
struct PlanPoint {
    double x = 0, y = 0;
};

// Ticks along P1 -> P2 on the side of `side`; the count drawn.
int SingleSlopeAlongLine(CadDocument& doc, PlanPoint p1, PlanPoint p2, PlanPoint side, const SlopeSettings& s);
// Ticks along a polyline, on the side of `side` found at the first segment
// (from the start) whose perpendicular foot the side point has; nothing when none.
int SingleSlopeAlongPolyline(CadDocument& doc, const std::vector<PlanPoint>& vertices, PlanPoint side,
                             const SlopeSettings& s);
// Every line and polyline of `entities`, in order.
int DrawSingleSlopes(CadDocument& doc, const std::vector<EntityId>& entities, PlanPoint side, const SlopeSettings& s);

// From line A towards line B: long ticks reach the line through B.
int DoubleSlopeBetweenLines(CadDocument& doc, PlanPoint a1, PlanPoint a2, PlanPoint b1, PlanPoint b2,
                            const DoubleSlopeSettings& s);
// From polyline A towards polyline B: long ticks reach the nearest crossing
// with a segment of B; short ticks are half the shortest long tick, within
// the settings' bounds.
int DoubleSlopeBetweenPolylines(CadDocument& doc, const std::vector<PlanPoint>& a, const std::vector<PlanPoint>& b,
                                const DoubleSlopeSettings& s);
// The first two lines or polylines of `entities`; a line beside a polyline
// is taken as a polyline of two vertices. The count of ticks drawn.
int DrawDoubleSlope(CadDocument& doc, const std::vector<EntityId>& entities, const DoubleSlopeSettings& s);

} // namespace drawing
